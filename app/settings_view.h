#pragma once
// What the settings tab shows besides its inputs, as plain data built from
// the settings model each frame, and the texts and limits of its rows.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/config.h"
#include "launch/runners.h"
#include "platform/system.h"

namespace ludorin {

class SettingsModel;

inline constexpr const char* kAddLabel = "Hinzufügen";
inline constexpr const char* kRemoveRowLabel = "Entfernen";

inline constexpr const char* kLibraryHeading = "Bibliothek";
inline constexpr const char* kLibraryDirsText = "Diese Ordner werden nach ludorin.toml durchsucht:";
inline constexpr bool kWindowsPaths = platform::kThisOs == platform::Os::Windows;
// Examples in the system's own path form.
inline constexpr const char* kLibraryDirHint = kWindowsPaths ? "z. B. C:\\C-Projekte" : "z. B. /home/anna/Projekte";
inline constexpr const char* kInstallDirLabel = "Installationsordner:";
inline constexpr const char* kManualHeading = "Programm von Hand hinzufügen";
inline constexpr const char* kManualNameHint = "Name";
inline constexpr const char* kManualPathHint = "Pfad zur .exe / Datei";
inline constexpr const char* kManualIsGameLabel = "Spiel";

inline constexpr const char* kUpdatesHeading = "Updates & Downloads";
inline constexpr const char* kCheckOnStartLabel = "Beim Start nach Updates suchen";
inline constexpr const char* kAutoInstallLabel = "Updates automatisch installieren";
inline constexpr const char* kKeepPreviousLabel = "Vorherige Version behalten (für Rollback)";
inline constexpr const char* kUnlimitedText = "(0 = unbegrenzt)";
inline constexpr const char* kServersHeading = "Update-Server";
inline constexpr const char* kServersText = kWindowsPaths
                                               ? "Ordner (lokal oder \\\\SERVER\\Freigabe) oder http(s)-Adresse"
                                               : "Ordner (lokal oder eingehängte Freigabe) oder http(s)-Adresse";
inline constexpr const char* kServerHint = kWindowsPaths ? "z. B. D:\\Ludorin-Server" : "z. B. /srv/ludorin-server";
inline constexpr const char* kPendingManualText = "Noch nicht gespeichert:";

inline constexpr const char* kSecurityHeading = "Sicherheit";
inline constexpr const char* kKeysText =
    "Öffentliche Schlüssel, deren Signaturen akzeptiert werden (von `ludorin-tool keygen`):";
inline constexpr const char* kKeyHint = "64 Hex-Zeichen";

inline constexpr const char* kLinuxHeading = "Linux";
inline constexpr const char* kRunnerLabel = "Windows-Programme starten mit:";
inline constexpr const char* kProtonPathLabel = "PROTONPATH (optional):";
inline constexpr const char* kProtonPathHint = "leer = UMU-Proton, oder \"GE-Proton\"";

inline constexpr const char* kSaveLabel = "Speichern";
inline constexpr const char* kDiscardLabel = "Verwerfen";

// A number field changed by dragging or typing; values outside [min, max]
// cannot be entered, but a stored one is shown as it is until it is changed.
// The field holds a signed number, so that a typed "-1" is below the range
// rather than the largest unsigned one.
struct NumberField {
  const char* label;
  std::int64_t min;
  std::int64_t max;
  float speed;         // change per pixel of dragging
  const char* format;  // printf form of the value, with its suffix

  // What the field shows of a stored value.
  static constexpr std::int64_t shown(std::uint64_t stored) {
    constexpr auto top = std::numeric_limits<std::int64_t>::max();
    return stored > static_cast<std::uint64_t>(top) ? top : static_cast<std::int64_t>(stored);
  }
  // A value typed or dragged into the field, into its range from either side.
  constexpr std::uint64_t clamp(std::int64_t entered) const {
    return static_cast<std::uint64_t>(entered < min ? min : entered > max ? max : entered);
  }
};

inline constexpr NumberField kScanDepthField{"Suchtiefe:", 1, 6, 0.25f, "%lld"};
inline constexpr NumberField kSpeedLimitField{"Speed-Limit:", 0, 10'000'000, 64.0f, "%lld KiB/s"};
inline constexpr NumberField kParallelField{"Gleichzeitige Downloads:", 1, 8, 0.25f, "%lld"};
inline constexpr NumberField kConnectionsField{"Verbindungen pro Download:", 1, kMaxConnectionsPerDownload, 0.25f,
                                               "%lld"};
// The unit follows the field as a text of its own: "1 Tage" would be wrong.
inline constexpr NumberField kStaleReleaseField{"Warnen, wenn ein Release älter ist als", 0, 3650, 1.0f, "%lld"};
inline constexpr const char* kStaleReleaseUnitText = "Tage";
inline constexpr const char* kStaleReleaseNeverText = "(0 = nie)";

struct RunnerChoice {
  LinuxRunner runner;
  const char* label;
};

inline constexpr std::array<RunnerChoice, 3> kRunnerChoices = {{
    {LinuxRunner::Auto, "Automatisch (Proton, sonst Wine)"},
    {LinuxRunner::Umu, "Proton (umu-launcher)"},
    {LinuxRunner::Wine, "Wine"},
}};

std::string_view runner_choice_label(LinuxRunner runner);

// A program added by hand since the last save: "{name} – {path}".
struct PendingManualRow {
  std::string label;
  std::size_t index;  // in the working copy's manual_entries
  bool operator==(const PendingManualRow&) const = default;
};

struct SettingsView {
  // One row each, with an "Entfernen" button.
  std::vector<std::string> library_dirs;
  std::vector<PendingManualRow> pending_manual;
  std::vector<std::string> servers;
  std::vector<std::string> trusted_keys;
  // "Hinzufügen" of the keys: only for 64 hexadecimal digits.
  bool add_key_enabled = false;
  std::string runner;          // the drop-down's closed state
  std::string runners_found;   // "Gefunden: umu-run {ja|nein}  ·  wine {ja|nein}"
  std::string config_folder;   // "Konfiguration: {data directory}"
  // Beside their fields, in the error colour; "Speichern" refuses while
  // either of the first two is set.
  std::optional<std::string> install_dir_problem;
  std::optional<std::string> library_dirs_problem;
  std::optional<std::string> new_library_dir_problem;
};

SettingsView settings_view(const SettingsModel& settings, const RunnerAvailability& runners = runner_availability());

}  // namespace ludorin

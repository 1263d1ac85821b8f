#include "launch/launch_plan.h"

#include <cstdio>

#include "platform/utf8_path.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

fs::path absolute_or_same(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }
// In the system's own characters: wide on Windows.
bool path_has_nul(const fs::path& path) { return path.native().find(fs::path::value_type{}) != fs::path::string_type::npos; }

// The manifest key of the first text that holds a NUL byte. The system cuts
// a text there, so the start would run another program or hand over other
// arguments than the entry names.
std::optional<std::string_view> key_with_nul(const LaunchTarget& target) {
  if (path_has_nul(target.exe)) return "exe";
  for (const auto& arg : target.args)
    if (has_nul(arg)) return "args";
  for (const auto& [name, value] : target.env)
    if (has_nul(name) || has_nul(value)) return "env";
  if (target.workdir && path_has_nul(*target.workdir)) return "workdir";
  return std::nullopt;
}

}  // namespace

std::string prefix_folder_name(std::string_view id) {
  // An empty id gets a name no non-empty id can produce.
  if (id.empty()) return "%";
  std::string out;
  for (const char ch : id) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
      out += ch;
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

Result<LaunchPlan> plan_launch(const LibraryEntry& entry, Os os, const LaunchSettings& settings,
                               const RunnerAvailability& runners) {
  const LaunchStatus status = launch_status(entry, os, settings.linux_runner, runners);
  if (status == LaunchStatus::Unavailable || status == LaunchStatus::RunnerMissing)
    return fail(std::string(launch_status_explanation(status)));
  const bool via_runner = status == LaunchStatus::Proton || status == LaunchStatus::Wine;
  const LaunchTarget& target = (os == Os::Windows || via_runner) ? *entry.windows : *entry.linux;
  if (const auto key = key_with_nul(target))
    return fail("Ungültiger Start-Eintrag: " + std::string(*key) + " enthält ein NUL-Zeichen");

  LaunchPlan plan;
  plan.exe = target.exe.is_absolute() ? target.exe : entry.dir / target.exe;
  plan.exe.make_preferred();  // shown in messages: "bin/x.exe" reads "bin\x.exe" on Windows
  std::error_code ec;
  if (!fs::is_regular_file(fs::status(plan.exe, ec)))
    return fail("Startdatei nicht gefunden: " + platform::utf8_text(plan.exe));

  fs::path workdir;
  if (target.workdir) workdir = entry.dir / *target.workdir;  // an absolute workdir replaces dir
  else if (plan.exe.has_parent_path()) workdir = plan.exe.parent_path();
  else workdir = entry.dir;
  workdir.make_preferred();

  plan.process.workdir = workdir;
  if (!via_runner) {
    plan.process.program = plan.exe;
    plan.process.args = target.args;
    plan.process.env = target.env;
    return plan;
  }

  plan.process.program = status == LaunchStatus::Proton ? *runners.umu_run : *runners.wine;
  // The runner starts in the working directory, so the paths it is handed
  // must not depend on ours: a relative exe, or the data folder below "."
  // when there is no application-data folder, would point elsewhere.
  plan.process.args.push_back(platform::utf8_text(absolute_or_same(plan.exe)));
  plan.process.args.insert(plan.process.args.end(), target.args.begin(), target.args.end());
  // Defaults first, so the manifest can choose its own prefix or game id;
  // the user's Proton choice from the settings wins over the manifest.
  plan.wine_prefix = absolute_or_same(settings.prefixes_dir / prefix_folder_name(entry.id));
  plan.process.env["WINEPREFIX"] = platform::utf8_text(*plan.wine_prefix);
  if (status == LaunchStatus::Proton) plan.process.env["GAMEID"] = kUmuGameId;
  for (const auto& [name, value] : target.env) plan.process.env[name] = value;
  if (target.env.contains("WINEPREFIX")) plan.wine_prefix.reset();  // the manifest's own prefix
  if (status == LaunchStatus::Proton && !settings.proton_path.empty())
    plan.process.env["PROTONPATH"] = settings.proton_path;
  return plan;
}

}  // namespace ludorin

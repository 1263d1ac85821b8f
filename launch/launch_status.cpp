/*
 * Decides how an entry can start and puts that decision into words. The decision itself depends
 * only on its arguments; the shorter launch_status overload supplies this system and the runners
 * found, then hands over to it. plan_launch builds on the result: it dereferences the target and
 * the runner path that a status implies, so a status may be returned only when both are present.
 */
#include "launch/launch_status.h"

namespace ludorin {

std::string_view launch_status_label(LaunchStatus status) {
  switch (status) {
    case LaunchStatus::Native: return "Nativ";
    case LaunchStatus::Proton: return "Proton";
    case LaunchStatus::Wine: return "Wine";
    case LaunchStatus::RunnerMissing: return "Proton/Wine fehlt";
    case LaunchStatus::Unavailable: return "Nicht verfügbar";
  }
  // Reached only by a value outside the enum. Without a default case, compilers can warn when a
  // new status has no text.
  return "";
}

std::string_view launch_status_explanation(LaunchStatus status) {
  switch (status) {
    case LaunchStatus::Native: return "Läuft direkt auf diesem System.";
    case LaunchStatus::Proton: return "Windows-Version, wird über umu-launcher (Proton) gestartet.";
    case LaunchStatus::Wine: return "Windows-Version, wird über Wine gestartet.";
    case LaunchStatus::RunnerMissing:
      return "Nur für Windows. Installiere umu-launcher (empfohlen) oder Wine, um es hier zu starten.";
    case LaunchStatus::Unavailable: return "Für dieses Betriebssystem gibt es keinen Start-Eintrag.";
  }
  return "";
}

std::string_view launch_status_name(LaunchStatus status) {
  switch (status) {
    case LaunchStatus::Native: return "Native";
    case LaunchStatus::Proton: return "Proton";
    case LaunchStatus::Wine: return "Wine";
    case LaunchStatus::RunnerMissing: return "RunnerMissing";
    case LaunchStatus::Unavailable: return "Unavailable";
  }
  return "";
}

bool allows_start(LaunchStatus status) {
  return status == LaunchStatus::Native || status == LaunchStatus::Proton || status == LaunchStatus::Wine;
}

LaunchStatus launch_status(const LibraryEntry& entry, Os os, LinuxRunner runner,
                           const RunnerAvailability& runners) {
  // The runner choice plays no part on Windows: an entry with only a linux target is Unavailable
  // there.
  if (os == Os::Windows) return entry.windows ? LaunchStatus::Native : LaunchStatus::Unavailable;
  // Asked before the runner, so an entry with both targets is Native even when the settings insist
  // on Wine.
  if (entry.linux) return LaunchStatus::Native;
  if (!entry.windows) return LaunchStatus::Unavailable;
  switch (runner) {
    case LinuxRunner::Auto:
      if (runners.umu_run) return LaunchStatus::Proton;
      if (runners.wine) return LaunchStatus::Wine;
      return LaunchStatus::RunnerMissing;
    case LinuxRunner::Umu: return runners.umu_run ? LaunchStatus::Proton : LaunchStatus::RunnerMissing;
    case LinuxRunner::Wine: return runners.wine ? LaunchStatus::Wine : LaunchStatus::RunnerMissing;
  }
  return LaunchStatus::RunnerMissing;
}

LaunchStatus launch_status(const LibraryEntry& entry, LinuxRunner runner) {
  return launch_status(entry, kThisOs, runner, runner_availability());
}

}  // namespace ludorin

// verify-install: an installed version checked against its installed-files
// index, and with --repair its damaged files fetched again through the
// download queue from the entry's update server. Exit status 0 when whole,
// 1 when damaged, 2 on an error.
#include <fmt/format.h>

#include <memory>

#include "core/config.h"
#include "core/format.h"
#include "core/saturating.h"
#include "core/text.h"
#include "install/verify_install.h"
#include "platform/utf8_path.h"
#include "tool/command.h"
#include "tool/queue_run.h"

namespace ludorin::tool {

namespace fs = std::filesystem;

namespace {

struct VerifyInstallOptions {
  std::string id;
  // Left empty when no --key is given; verify_install then uses the trusted keys from the
  // configuration.
  std::vector<std::string> keys;
  std::string install_dir;
  bool repair = false;
};

// These become the process result through ctx.status, and the help text of the command spells them
// out, so both must change together.
constexpr int kWhole = 0, kDamaged = 1, kError = 2;

int error(CommandContext& ctx, const Error& e) {
  ctx.err << "Fehler: " << printable(e.text()) << "\n";
  return kError;
}

void report(const InstallCheck& check, CommandContext& ctx) {
  for (const auto& path : check.changed) ctx.out << "Verändert: " << printable(path) << "\n";
  for (const auto& path : check.missing) ctx.out << "Fehlt: " << printable(path) << "\n";
  for (const auto& path : check.extra) ctx.out << "Zusätzlich (bleibt unberührt): " << printable(path) << "\n";
}

// Works in up to three passes: check the folder, queue a download of what is damaged, then check
// again. Without --repair it stops after the first pass, before any repair source is fetched. A
// failed check or source lookup gives 2; a repair that cannot be planned or does not finish gives
// 1, because the damage found earlier still stands.
int verify_install(const VerifyInstallOptions& o, CommandContext& ctx) {
  const Config config = load_config(DataDir(ctx.data_dir));
  const fs::path install_dir = o.install_dir.empty() ? config.install_dir : platform::path_from_utf8(o.install_dir);
  const fs::path folder = platform::join_utf8(install_dir, o.id);
  auto check = check_install(folder);
  if (!check) return error(ctx, check.error());
  report(*check, ctx);
  if (check->whole()) {
    ctx.out << "Alle Dateien von " << printable(o.id) << " " << printable(check->version) << " sind unverändert\n";
    return kWhole;
  }
  // Extra files are left out of the count: two changed, one missing and four extra files are
  // reported as 3.
  ctx.out << format_count(check->changed.size() + check->missing.size(), "Datei", "Dateien") << " beschädigt\n";
  if (!o.repair) return kDamaged;

  // Keys given with --key replace the configured ones, they are not added to them.
  const std::vector<std::string>& keys = o.keys.empty() ? config.trusted_keys : o.keys;
  auto source = fetch_repair_source(folder, o.id, keys);
  if (!source) return error(ctx, source.error());
  const std::string& server = source->server;
  auto request = plan_repair(install_dir, server, source->release, *check);
  if (!request) {
    // The installed version cannot be checked against anything any more:
    // what the server serves now is an update, not a repair.
    ctx.err << printable(request.error().text()) << "\n"
            << "Update: ludorin-tool install --server " << printable(server) << " --id " << printable(o.id) << "\n";
    return kDamaged;
  }
  // The limit is configured in KiB and handed on in bytes, so 500 becomes 512000. The request is
  // moved from here and must not be used afterwards.
  const int ran = run_queue({std::move(*request)}, saturating_mul(config.speed_limit_kib, 1024),
                            config.max_parallel_downloads, config.connections_per_download, ctx, "Repariert");
  if (ran != 0) return kDamaged;
  // A finished queue alone does not count as repaired; the folder is checked afresh, and that
  // result decides between 0 and 1.
  auto again = check_install(folder);
  if (!again) return error(ctx, again.error());
  if (!again->whole()) {
    report(*again, ctx);
    return kDamaged;
  }
  ctx.out << "Alle Dateien von " << printable(o.id) << " " << printable(again->version) << " sind wieder in Ordnung\n";
  return kWhole;
}

}  // namespace

void add_verify_install_command(CLI::App& app, CommandContext& ctx) {
  // Shared because the parser fills these fields and runs the callback only after this function
  // has returned; the callback's copy of the pointer keeps them alive.
  auto o = std::make_shared<VerifyInstallOptions>();
  CLI::App* cmd = app.add_subcommand(
      "verify-install",
      "Installierte Dateien gegen den Installationsindex prüfen; mit --repair beschädigte Dateien neu laden "
      "(Rückgabewert 0 in Ordnung, 1 beschädigt, 2 Fehler)");
  cmd->add_option("--id", o->id, "ID des installierten Eintrags")->required();
  cmd->add_flag("--repair", o->repair,
                "veränderte und fehlende Dateien vom Update-Server des Eintrags neu laden; zusätzliche Dateien "
                "bleiben unberührt");
  cmd->add_option("--key", o->keys, "vertrauenswürdiger öffentlicher Schlüssel (64 Hexadezimalziffern); "
                                    "ohne Angabe die aus den Einstellungen");
  cmd->add_option("--install-dir", o->install_dir, "Installationsordner; ohne Angabe der aus den Einstellungen");
  // ctx is captured by reference, so it must outlive the parsing of app.
  cmd->callback([o, &ctx] { ctx.status = verify_install(*o, ctx); });
}

}  // namespace ludorin::tool

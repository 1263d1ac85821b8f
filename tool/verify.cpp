// verify: the same fetch, signature check and planning the program runs
// before an installation, for checking a server from the command line.
#include <memory>

#include "core/config.h"
#include "core/format.h"
#include "install/plan_install.h"
#include "server/verified_release.h"
#include "tool/command.h"

namespace ludorin::tool {

namespace {

struct VerifyOptions {
  std::string server;
  std::string id;
  std::vector<std::string> keys;
};

// Stops at the first step that fails, so the line about a valid signature is printed only once
// planning has succeeded too. Planning yields the platform and the amount to fetch; no download is
// queued here.
Status verify(const VerifyOptions& o, CommandContext& ctx) {
  const Config config = load_config(DataDir(ctx.data_dir));
  // Keys from the command line replace the configured ones instead of adding to them.
  const std::vector<std::string>& keys = o.keys.empty() ? config.trusted_keys : o.keys;
  auto release = fetch_verified_release(parse_server_address(o.server), o.id, keys);
  if (!release) return fail(release.error());
  auto request = plan_install(config.install_dir, o.server, *release, config.keep_previous_version);
  if (!request) return fail(request.error());

  std::string builds;
  // The separator goes before every name but the first: a and b give "a, b".
  for (const auto& [platform, build] : release->platforms) builds += (builds.empty() ? "" : ", ") + platform;
  ctx.out << "Signatur gültig\n"
          << "Name: " << release->name << "\n"
          << "Version: " << release->version << "\n"
          << "Builds: " << builds << "\n"
          << "Build für dieses System: " << request->platform << "\n"
          << "Noch zu laden: " << format_size(request->fetch_bytes()) << " ("
          << format_count(request->files_to_fetch(), "Datei", "Dateien") << ")\n";
  return {};
}

}  // namespace

void add_verify_command(CLI::App& app, CommandContext& ctx) {
  // Shared because parsing fills the options after this function has returned; the callback's copy
  // of the pointer keeps them alive. ctx is held by reference and must outlive the parsing.
  auto o = std::make_shared<VerifyOptions>();
  CLI::App* cmd = app.add_subcommand("verify", "Release eines Servers prüfen wie vor einer Installation");
  cmd->add_option("--server", o->server, "Server-Adresse (Ordner oder http(s)://…)")->required();
  cmd->add_option("--id", o->id, "ID des Eintrags")->required();
  cmd->add_option("--key", o->keys, "vertrauenswürdiger öffentlicher Schlüssel (64 Hexadezimalziffern); "
                                    "ohne Angabe die aus den Einstellungen");
  cmd->callback([o, &ctx] {
    auto done = verify(*o, ctx);
    // The exit status travels through ctx, as the callback returns nothing.
    ctx.status = done ? 0 : report_error(ctx, done.error());
  });
}

}  // namespace ludorin::tool

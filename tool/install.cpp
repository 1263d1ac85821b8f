// install: a release from a server onto this machine through the same
// planning, queue, transfer and install code as the program. Its downloads
// go into the history of "state.json" as the program's do; the window, if
// open, merges them at its next save.
#include <algorithm>
#include <memory>

#include "core/config.h"
#include "core/hex.h"
#include "core/saturating.h"
#include "core/text.h"
#include "download/download_manager.h"
#include "download/object_store.h"
#include "install/install_folder_check.h"
#include "install/installed_index.h"
#include "install/plan_install.h"
#include "platform/utf8_path.h"
#include "server/releases_seen.h"
#include "server/verified_release.h"
#include "tool/command.h"
#include "tool/queue_run.h"

namespace ludorin::tool {

namespace fs = std::filesystem;

namespace {

struct InstallOptions {
  std::string server;
  std::vector<std::string> ids;
  std::vector<std::string> keys;
  std::string install_dir;
  // Signed, so that a negative number is seen as such and refused.
  std::int64_t limit_kib = 0;
  std::int64_t parallel = 0;
  std::int64_t connections = 0;
  CLI::Option* limit_option = nullptr;
  CLI::Option* parallel_option = nullptr;
  CLI::Option* connections_option = nullptr;
};

// A key of another form would only surface later as a signature that
// matches no key.
Status check_keys(const InstallOptions& o) {
  for (const std::string& key : o.keys)
    if (!is_sha256_text(key))
      return fail("--key " + key + ": kein öffentlicher Schlüssel (64 Hexadezimalziffern erwartet)");
  return {};
}

// A negative limit is no limit, and no download at a time none at all; a
// number of connections the settings could not hold is not quietly changed.
Status check_counts(const InstallOptions& o) {
  if (o.limit_option->count() && o.limit_kib < 0)
    return fail("--limit " + std::to_string(o.limit_kib) + ": die Grenze muss 0 (unbegrenzt) oder mehr KiB/s sein");
  if (o.parallel_option->count() && o.parallel < 1)
    return fail("--parallel " + std::to_string(o.parallel) + ": mindestens 1 Download gleichzeitig");
  if (o.connections_option->count() &&
      (o.connections < 1 || o.connections > static_cast<std::int64_t>(kMaxConnectionsPerDownload)))
    return fail("--connections " + std::to_string(o.connections) + ": 1 bis " +
                std::to_string(kMaxConnectionsPerDownload) + " Verbindungen pro Download");
  return {};
}

struct Plan {
  std::vector<InstallRequest> requests;
  std::vector<std::string> already;  // "{name} {version}" of releases installed as they are
};

// The folder as given on the command line (relative to the current folder)
// or the one of the settings.
fs::path install_folder(const InstallOptions& o, const Config& config) {
  if (o.install_dir.empty()) return config.install_dir;
  std::error_code ec;
  const fs::path given = platform::path_from_utf8(o.install_dir);
  const fs::path absolute = fs::absolute(given, ec);
  return ec ? given : absolute.lexically_normal();
}

Result<Plan> plan(const InstallOptions& o, const Config& config, const fs::path& data_dir) {
  const std::vector<std::string>& keys = o.keys.empty() ? config.trusted_keys : o.keys;
  const fs::path install_dir = install_folder(o, config);
  if (auto usable = check_install_folder(install_dir); !usable) return fail(usable.error());
  const ServerAddress server = parse_server_address(o.server);
  // In a run over several ids every error says which one it is about.
  const auto about = [&o](const std::string& id, Error error) {
    return o.ids.size() > 1 ? fail(error.wrap(id)) : fail(std::move(error));
  };
  Plan plan;
  for (const std::string& id : o.ids) {
    auto release = fetch_verified_release(server, id, keys);
    if (!release) return about(id, release.error());
    if (auto checked = check_not_older_than_seen(DataDir(data_dir), o.server, *release); !checked)
      return about(id, checked.error());
    auto request = plan_install(install_dir, o.server, *release, config.keep_previous_version);
    if (!request) return about(id, request.error());
    if (already_installed(*request)) {
      plan.already.push_back(release->name + " " + release->version);
      // What a run killed after its install left of the download, and its
      // job in the queue file.
      remove_idle_job_folder(job_folder(DataDir(data_dir).downloads_path(), id));
      (void)write_queue(DataDir(data_dir), {id}, {});
    } else {
      plan.requests.push_back(std::move(*request));
    }
  }
  return plan;
}

}  // namespace

void add_install_command(CLI::App& app, CommandContext& ctx) {
  auto o = std::make_shared<InstallOptions>();
  CLI::App* cmd = app.add_subcommand(
      "install",
      "Release eines Servers installieren oder aktualisieren, wie Ludorin es tut; Strg+C hält an, der "
      "nächste Aufruf setzt fort");
  cmd->add_option("--server", o->server, "Server-Adresse (Ordner oder http(s)://…)")->required();
  cmd->add_option("--id", o->ids, "ID des Eintrags (mehrfach für mehrere Einträge)")->required();
  cmd->add_option("--key", o->keys, "vertrauenswürdiger öffentlicher Schlüssel (64 Hexadezimalziffern); "
                                    "ohne Angabe die aus den Einstellungen");
  cmd->add_option("--install-dir", o->install_dir, "Installationsordner; ohne Angabe der aus den Einstellungen");
  o->limit_option = cmd->add_option("--limit", o->limit_kib,
                                    "Geschwindigkeitsgrenze in KiB/s, 0 = unbegrenzt; ohne Angabe die aus den "
                                    "Einstellungen");
  o->parallel_option = cmd->add_option("--parallel", o->parallel,
                                       "Downloads gleichzeitig; ohne Angabe die Zahl aus den Einstellungen");
  o->connections_option = cmd->add_option("--connections", o->connections,
                                          "Verbindungen pro Download (1 bis 32); ohne Angabe die Zahl aus den "
                                          "Einstellungen");
  cmd->callback([o, &ctx] {
    // One job per id, as the queue allows.
    std::vector<std::string> ids;
    for (const std::string& id : o->ids)
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    o->ids = std::move(ids);
    if (auto refused = check_keys(*o).and_then([&] { return check_counts(*o); }); !refused) {
      ctx.status = report_error(ctx, refused.error());
      return;
    }

    const Config config = load_config(DataDir(ctx.data_dir));
    auto planned = plan(*o, config, ctx.data_dir);
    if (!planned) {
      ctx.status = report_error(ctx, planned.error());
      return;
    }
    for (const std::string& name : planned->already) ctx.out << printable(name) << " ist bereits installiert\n";
    const std::uint64_t limit_kib =
        o->limit_option->count() ? static_cast<std::uint64_t>(o->limit_kib) : config.speed_limit_kib;
    const std::uint64_t parallel =
        o->parallel_option->count() ? static_cast<std::uint64_t>(o->parallel) : config.max_parallel_downloads;
    const std::uint64_t connections = o->connections_option->count() ? static_cast<std::uint64_t>(o->connections)
                                                                     : config.connections_per_download;
    ctx.status = planned->requests.empty() ? 0
                                           : run_queue(std::move(planned->requests), saturating_mul(limit_kib, 1024),
                                                       parallel, connections, ctx, "Installiert");
  });
}

}  // namespace ludorin::tool

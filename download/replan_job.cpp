/*
 * Turns a queued job's stub into a fresh install request: fetch the release, compare its version
 * with the queued one, plan, then look at the folder. The first step that fails returns its error
 * and skips the rest.
 */
#include "download/replan_job.h"

#include <fmt/format.h>

#include "server/releases_seen.h"
#include "server/verified_release.h"
#include "server/version_order.h"

namespace ludorin {

std::string other_version_note(const std::string& queued, const std::string& served) {
  return fmt::format("Version {} nicht mehr auf dem Server – installiert wird {}", queued, served);
}

Result<Replanned> replan_from_server(const InstallRequest& stub, const std::vector<std::string>& keys,
                                     const std::function<bool()>& abort) {
  auto release = fetch_verified_release(stub.server, stub.release.id, keys, abort);
  if (!release) return fail(release.error());
  // A server that serves less than it did when the job was queued is not
  // followed back.
  if (compare_versions(release->version, stub.release.version) == std::strong_ordering::less)
    return fail(older_release_text(release->version));
  auto request = plan_install(stub.install_dir, stub.server_text, *release, stub.keep_previous);
  if (!request) return fail(request.error());
  Replanned out{std::move(*request)};
  // Compares the text: a release that orders below the queued one has already returned, so what
  // differs here is not older.
  if (out.request.release.version != stub.release.version)
    out.note = other_version_note(stub.release.version, out.request.release.version);
  // Asks about `out.request`, as `request` has been moved from.
  out.installed = already_installed(out.request);
  return out;
}

}  // namespace ludorin

#pragma once
// Planning a job from the queue file again when it runs: against the signed
// release the server serves now and what is installed now, so nothing is
// fetched twice and a rollback or uninstall meanwhile is respected.

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "install/plan_install.h"

namespace ludorin {

struct Replanned {
  InstallRequest request;
  std::string note;         // said in the job's line; empty when as queued
  bool installed = false;   // the folder already holds exactly this build
};

using Replanner = std::function<Result<Replanned>(const InstallRequest& stub, const std::vector<std::string>& keys,
                                                  const std::function<bool()>& abort)>;

// Fetches and verifies the release the stub names from its server and plans
// it; when the server no longer offers the queued version, plans the
// current one and says so in the note. An older one than queued is refused
// ("Server liefert eine ältere Version als zuvor ({version})").
Result<Replanned> replan_from_server(const InstallRequest& stub, const std::vector<std::string>& keys,
                                     const std::function<bool()>& abort);

// "Version {queued} nicht mehr auf dem Server – installiert wird {served}"
std::string other_version_note(const std::string& queued, const std::string& served);

}  // namespace ludorin

#pragma once
// The result of the update check for one entry.

#include <memory>
#include <string>

#include "server/release.h"

namespace ludorin {

struct UpdateStatus {
  enum class Kind { Checking, UpToDate, Available, CheckFailed };
  Kind kind = Kind::Checking;
  std::string server;  // Available: where the newer release lies
  std::string error;   // CheckFailed: the whole error chain
  // Available: verified, so it installs without a second fetch; shared, as
  // the details panel copies the status every frame.
  std::shared_ptr<const Release> release;
};

}  // namespace ludorin

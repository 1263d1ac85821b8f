#pragma once
// The result of the update check for one entry.

#include <map>
#include <string>

#include "core/guarded.h"

namespace ludorin {

struct UpdateStatus {
  enum class Kind { Checking, UpToDate, Available, CheckFailed };
  Kind kind = Kind::Checking;
  std::string server;  // Available: where the newer release lies
  std::string error;   // CheckFailed: the whole error chain
};

using UpdateStatusMap = Guarded<std::map<std::string, UpdateStatus>>;

}  // namespace ludorin

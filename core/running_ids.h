#pragma once
#include <set>
#include <string>

#include "core/guarded.h"

namespace ludorin {

// Ids of the entries whose started program still runs.
using RunningIds = Guarded<std::set<std::string>>;

}  // namespace ludorin

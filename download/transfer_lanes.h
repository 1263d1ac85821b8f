#pragma once
// Several transfers of one job at once: each lane takes the next entry of
// the fetch list in order, so the objects still arrive roughly first to
// last while a slow round trip no longer holds up the rest.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "platform/error.h"

namespace ludorin {

// Runs `fetch` for every index below `count` on up to `lanes` lanes. A
// lane takes no further index once `go_on` is false or a fetch has failed;
// the first failure raises `halted`, which the running fetches watch, and
// is returned once every lane has ended. The calling thread is the first
// lane; the others are threads named "{name}-{lane}", joined before this
// returns. A lane whose thread cannot be created leaves its share to the
// others.
Status run_lanes(std::size_t count, std::size_t lanes, const std::string& name, std::atomic<bool>& halted,
                 const std::function<bool()>& go_on, const std::function<Status(std::size_t index)>& fetch);

}  // namespace ludorin

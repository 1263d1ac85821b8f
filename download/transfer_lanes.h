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

// How many lanes run: `connections` from the start, and up to `widened`
// once `widen` is raised (the server carries many requests on one
// connection, so more of them in flight cost no further connections).
struct LaneCount {
  std::size_t connections = 1;
  std::size_t widened = 1;
};

// The lanes for `connections` connections per download: over a multiplexed
// connection each connection's worth carries this many requests.
inline constexpr std::size_t kRequestsPerMultiplexedConnection = 4;
inline constexpr std::size_t kMostMultiplexedRequests = 64;
LaneCount lanes_for(std::size_t connections);

// Runs `fetch` for every index below `count`. A lane takes no further
// index once `go_on` is false or a fetch has failed; the first failure
// raises `halted`, which the running fetches watch, and is returned once
// every lane has ended. The calling thread is the first lane; the others
// are threads named "{name}-{lane}", joined before this returns. The lanes
// past `lanes.connections` wait until `widen` is raised and end unused if
// the first ones finish before. A lane whose thread cannot be created
// leaves its share to the others.
Status run_lanes(std::size_t count, LaneCount lanes, const std::string& name, std::atomic<bool>& halted,
                 const std::atomic<bool>& widen, const std::function<bool()>& go_on,
                 const std::function<Status(std::size_t index)>& fetch);

}  // namespace ludorin

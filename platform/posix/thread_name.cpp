#include "platform/thread_name.h"

#include <pthread.h>

#include <string>

namespace ludorin::platform {

void name_this_thread(std::string_view name) {
  // pthread_setname_np refuses a longer name outright instead of cutting it.
  constexpr std::size_t kMaxBytes = 15;
  (void)pthread_setname_np(pthread_self(), std::string(name.substr(0, kMaxBytes)).c_str());
}

}  // namespace ludorin::platform

#include <string>
#include <system_error>

#include "platform/error.h"

namespace ludorin {

std::string os_error_text(const std::error_code& ec) {
  return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

}  // namespace ludorin

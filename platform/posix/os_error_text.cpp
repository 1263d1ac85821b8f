/*
 * Turns an error code into text. Only values of the generic and system categories are classed as
 * errno numbers; others count as Other.
 */
#include <string>
#include <system_error>

#include "platform/error.h"
#include "platform/os_error_words.h"

namespace ludorin {

std::string os_error_text(const std::error_code& ec) {
  const auto kind = ec.category() == std::generic_category() || ec.category() == std::system_category()
                        ? platform::errno_class(ec.value())
                        : platform::OsErrorClass::Other;
  return platform::worded_os_error(kind, ec.message(), ec.value());
}

}  // namespace ludorin

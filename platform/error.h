#pragma once
// One error type for the whole program: a message with a chain of causes,
// shown outer message first, the parts joined by ": ".

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace ludorin {

class Error {
 public:
  Error() = default;
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }
  Error(std::string message, Error cause) {
    chain_.push_back(std::move(message));
    chain_.insert(chain_.end(), std::make_move_iterator(cause.chain_.begin()),
                  std::make_move_iterator(cause.chain_.end()));
  }

  // The outer message alone.
  const std::string& message() const {
    static const std::string empty;
    return chain_.empty() ? empty : chain_.front();
  }
  // Outer message first, then each cause.
  const std::vector<std::string>& chain() const { return chain_; }
  // The whole chain as the user sees it.
  std::string text() const {
    std::string out;
    for (const auto& part : chain_) {
      if (!out.empty()) out += ": ";
      out += part;
    }
    return out;
  }
  // This error as the cause of a new outer message.
  Error wrap(std::string outer) const& { return Error(std::move(outer), *this); }

  bool operator==(const Error&) const = default;

 private:
  std::vector<std::string> chain_;
};

// The system's description of a failure, as shown to the user: its text in
// UTF-8 and the code. Each system's platform code gives the text, as Windows
// words its own codes in the ANSI code page through std::error_code.
std::string os_error_text(const std::error_code& ec);
// An errno value (the C library's, on Windows too).
inline std::string os_error_text(int errno_value) {
  return os_error_text(std::error_code(errno_value, std::generic_category()));
}

template <class T>
using Result = tl::expected<T, Error>;
using Status = tl::expected<void, Error>;

inline tl::unexpected<Error> fail(std::string message) {
  return tl::unexpected<Error>(Error(std::move(message)));
}
inline tl::unexpected<Error> fail(std::string message, Error cause) {
  return tl::unexpected<Error>(Error(std::move(message), std::move(cause)));
}
inline tl::unexpected<Error> fail(Error error) {
  return tl::unexpected<Error>(std::move(error));
}

}  // namespace ludorin

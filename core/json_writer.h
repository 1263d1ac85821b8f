#pragma once
// Writes the JSON files and outputs of the program: compact on one line, or
// readable with two spaces of indentation per level, empty objects and arrays
// as {} and [].

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ludorin::json {

class Writer {
 public:
  enum class Layout { Compact, Indented };

  explicit Writer(Layout layout);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view key);
  // Quotes, backslashes and control characters escaped, everything else as
  // UTF-8; invalid UTF-8 becomes U+FFFD, so the text always reads back.
  Writer& string(std::string_view value);
  Writer& number(std::uint64_t value);
  // The shortest form that reads back to the same value, always with a
  // fraction or an exponent (3.0, 2.5, 1e21); the format has no NaN or
  // infinity, so those are written as 0.0.
  Writer& number(double value);
  Writer& boolean(bool value);
  Writer& strings(const std::vector<std::string>& values);

  // key(name) followed by the value.
  Writer& field(std::string_view name, std::string_view value) { return key(name).string(value); }
  Writer& field(std::string_view name, const char* value) { return key(name).string(value); }
  Writer& field(std::string_view name, const std::string& value) { return key(name).string(value); }
  Writer& field(std::string_view name, std::uint64_t value) { return key(name).number(value); }
  Writer& field(std::string_view name, double value) { return key(name).number(value); }
  Writer& field(std::string_view name, bool value) { return key(name).boolean(value); }
  Writer& field(std::string_view name, const std::vector<std::string>& values) { return key(name).strings(values); }

  // The text written so far.
  std::string text() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ludorin::json

/*
 * Builds JSON text in memory through RapidJSON. The layout given at construction decides which of
 * two RapidJSON writers the variant in Impl holds, and the writing methods reach it through apply.
 * They return the Writer so that calls can be chained. The caller keeps the structure valid: each
 * begin needs its matching end, and each value inside an object needs a key first.
 */
#include "core/json_writer.h"

#include <cmath>
#include <iterator>
#include <variant>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <utf8.h>

namespace ludorin::json {

using Buffer = rapidjson::StringBuffer;

struct Writer::Impl {
  Buffer buffer;
  // Declared after `buffer` because the writer keeps a pointer to it: members are destroyed in
  // reverse order, so the buffer outlives its user. Until the constructor emplaces a writer, the
  // variant holds one without a buffer.
  std::variant<rapidjson::Writer<Buffer>, rapidjson::PrettyWriter<Buffer>> writer;

  explicit Impl(Layout layout) {
    if (layout == Layout::Compact) {
      writer.emplace<0>(buffer);
    } else {
      writer.emplace<1>(buffer).SetIndent(' ', 2);
    }
  }

  template <class F>
  void apply(F&& f) {
    std::visit(f, writer);
  }
};

namespace {

rapidjson::SizeType size_of(std::string_view s) { return static_cast<rapidjson::SizeType>(s.size()); }

}  // namespace

Writer::Writer(Layout layout) : impl_(std::make_unique<Impl>(layout)) {}
// Defined here because unique_ptr can only delete Impl where the type is complete.
Writer::~Writer() = default;

Writer& Writer::begin_object() {
  impl_->apply([](auto& w) { w.StartObject(); });
  return *this;
}

Writer& Writer::end_object() {
  impl_->apply([](auto& w) { w.EndObject(); });
  return *this;
}

Writer& Writer::begin_array() {
  impl_->apply([](auto& w) { w.StartArray(); });
  return *this;
}

Writer& Writer::end_array() {
  impl_->apply([](auto& w) { w.EndArray(); });
  return *this;
}

Writer& Writer::key(std::string_view key) {
  // A key is written like any other string.
  return string(key);
}

Writer& Writer::string(std::string_view value) {
  if (utf8::is_valid(value.begin(), value.end())) {
    impl_->apply([&](auto& w) { w.String(value.data(), size_of(value)); });
    return *this;
  }
  std::string fixed;
  utf8::replace_invalid(value.begin(), value.end(), std::back_inserter(fixed));
  impl_->apply([&](auto& w) { w.String(fixed.data(), size_of(fixed)); });
  return *this;
}

Writer& Writer::number(std::uint64_t value) {
  impl_->apply([&](auto& w) { w.Uint64(value); });
  return *this;
}

Writer& Writer::number(double value) {
  // RapidJSON's Double refuses NaN and infinity by default and writes no number, which would leave
  // a key without its value.
  impl_->apply([&](auto& w) { w.Double(std::isfinite(value) ? value : 0.0); });
  return *this;
}

Writer& Writer::boolean(bool value) {
  impl_->apply([&](auto& w) { w.Bool(value); });
  return *this;
}

Writer& Writer::strings(const std::vector<std::string>& values) {
  begin_array();
  for (const auto& value : values) string(value);
  return end_array();
}

std::string Writer::text() const { return std::string(impl_->buffer.GetString(), impl_->buffer.GetSize()); }

}  // namespace ludorin::json

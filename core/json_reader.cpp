#include "core/json_reader.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <utf8.h>

#include "core/text.h"

namespace ludorin::json {

namespace {

// Deeper documents are refused: nothing the program reads nests this far, and
// the limit bounds the recursion of RapidJSON's reader on hostile input.
constexpr std::size_t kMaxDepth = 256;

// Code points of a text kept in a message.
constexpr std::size_t kExcerptLength = 40;

bool is_integer_text(std::string_view number) { return number.find_first_of(".eE") == std::string_view::npos; }

std::optional<double> to_double(std::string_view number) {
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Line and column (from 1) of the byte at `offset`.
std::string position(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return fmt::format("line {} column {}", line, offset - line_start + 1);
}

// Feeds RapidJSON's events to the sinks. Offsets come from the stream: at
// each event it stands just after the value or key that caused it.
class Dispatcher {
 public:
  Dispatcher(std::string_view text, const rapidjson::MemoryStream& stream, Sink& root)
      : text_(text), stream_(stream), root_(&root) {}

  bool Null() { return scalar(Scalar{Scalar::Kind::Null, false, {}}); }
  bool Bool(bool b) { return scalar(Scalar{Scalar::Kind::Bool, b, {}}); }
  bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
    const std::string_view number(s, length);
    if (!to_double(number)) return failed("number out of range");
    return scalar(Scalar{Scalar::Kind::Number, false, number});
  }
  // Only raw numbers are asked for.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }

  bool String(const char* s, rapidjson::SizeType length, bool) {
    const std::string_view string(s, length);
    // RapidJSON checks the raw bytes; an escaped lone surrogate only shows
    // after unescaping.
    if (!utf8::is_valid(string.begin(), string.end())) return failed("invalid unicode code point in string");
    return scalar(Scalar{Scalar::Kind::String, false, string});
  }
  bool Key(const char* s, rapidjson::SizeType length, bool) {
    const std::string_view key(s, length);
    if (!utf8::is_valid(key.begin(), key.end())) return failed("invalid unicode code point in key");
    Frame& frame = stack_.back();
    frame.member = nullptr;
    if (!frame.object) return true;
    auto sink = frame.object->member(key);
    if (!sink) return failed(sink.error().message());
    frame.member = *sink;
    return true;
  }
  bool StartObject() { return open(true); }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(false); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  bool too_deep() const { return too_deep_; }
  const std::optional<Error>& error() const { return error_; }

 private:
  struct Frame {
    bool is_object = false;
    ObjectSink* object = nullptr;
    ArraySink* array = nullptr;
    Sink* refused = nullptr;  // did not take this object or array: a type error at its end
    Sink* member = nullptr;   // where the current member's value goes
  };

  // Where the value that starts now goes; nullptr drops it.
  Sink* next_sink() {
    if (stack_.empty()) return std::exchange(root_, nullptr);
    Frame& frame = stack_.back();
    if (frame.is_object) return std::exchange(frame.member, nullptr);
    return frame.array ? frame.array->item() : nullptr;
  }

  bool scalar(const Scalar& value) {
    Sink* sink = next_sink();
    if (!sink) return true;
    auto taken = sink->scalar(value);
    return taken ? true : failed(taken.error().message());
  }

  bool open(bool is_object) {
    if (stack_.size() >= kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    Frame frame;
    frame.is_object = is_object;
    if (Sink* sink = next_sink()) {
      if (is_object) frame.object = sink->object();
      else frame.array = sink->array();
      if (!frame.object && !frame.array) frame.refused = sink;
    }
    stack_.push_back(frame);
    return true;
  }

  bool close() {
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (frame.refused) return failed(invalid_type(frame.is_object ? "map" : "sequence", frame.refused->expected()));
    if (frame.object) {
      auto ended = frame.object->end();
      if (!ended) return failed(ended.error().message());
    }
    return true;
  }

  // The message placed at the last byte read.
  bool failed(std::string_view message) {
    error_ = Error(fmt::format("{} at {}", message, position(text_, stream_.Tell() - 1)));
    return false;
  }

  std::string_view text_;
  const rapidjson::MemoryStream& stream_;
  Sink* root_;
  std::vector<Frame> stack_;
  std::optional<Error> error_;
  bool too_deep_ = false;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Status read(std::string_view text, Sink& root) {
  rapidjson::MemoryStream stream(text.data(), text.size());
  Dispatcher dispatcher(text, stream, root);
  rapidjson::Reader reader;
  // The recursive reader, not the iterative one: it consumes a closing
  // bracket before reporting the end of an object or array, so errors about
  // a container point at its last byte. kMaxDepth bounds its recursion.
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, dispatcher);
  if (dispatcher.error()) return fail(*dispatcher.error());
  if (dispatcher.too_deep())
    return fail(fmt::format("recursion limit exceeded at {}", position(text, result.Offset() - 1)));
  if (result.IsError())
    return fail(fmt::format("{} at {}", rapidjson::GetParseError_En(result.Code()), position(text, result.Offset())));
  // Only white space may follow the value. Checked here rather than by the
  // reader, which takes a NUL byte for the end of the input.
  std::size_t pos = stream.Tell();
  while (pos < text.size() && is_json_space(text[pos])) ++pos;
  if (pos != text.size()) return fail(fmt::format("trailing characters at {}", position(text, pos)));
  return {};
}

std::string excerpt(std::string_view text) { return printable(text, kExcerptLength); }

std::string describe(const Scalar& value) {
  switch (value.kind) {
    case Scalar::Kind::Null: return "null";
    case Scalar::Kind::Bool: return fmt::format("boolean `{}`", value.boolean);
    case Scalar::Kind::Number:
      if (is_integer_text(value.text)) return fmt::format("integer `{}`", excerpt(value.text));
      return fmt::format("floating point `{}`", to_double(value.text).value_or(0));
    case Scalar::Kind::String: return fmt::format("string \"{}\"", excerpt(value.text));
  }
  return "value";
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", excerpt(key)); }

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

Status Sink::scalar(const Scalar& value) { return fail(invalid_type(describe(value), expected())); }

Status StringReader::scalar(const Scalar& value) {
  if (value.kind != Scalar::Kind::String) return Sink::scalar(value);
  target_->assign(value.text);
  return {};
}

Status U64Reader::scalar(const Scalar& value) {
  if (value.kind != Scalar::Kind::Number || !is_integer_text(value.text)) return Sink::scalar(value);
  // "-0" is refused like any other negative number.
  const auto [end, ec] = std::from_chars(value.text.data(), value.text.data() + value.text.size(), *target_);
  if (value.text.front() == '-' || ec != std::errc() || end != value.text.data() + value.text.size())
    return fail(fmt::format("invalid value: {}, expected u64", describe(value)));
  return {};
}

Status F64Reader::scalar(const Scalar& value) {
  if (value.kind != Scalar::Kind::Number) return Sink::scalar(value);
  // Every number was checked to be finite when it was read.
  *target_ = to_double(value.text).value_or(0);
  return {};
}

Status BoolReader::scalar(const Scalar& value) {
  if (value.kind != Scalar::Kind::Bool) return Sink::scalar(value);
  *target_ = value.boolean;
  return {};
}

}  // namespace ludorin::json

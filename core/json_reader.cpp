#include "core/json_reader.h"

#include <fmt/format.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace ludorin::json {

namespace {

// Deeper documents are refused: nothing the program reads nests this far, and
// a limit keeps hostile input from exhausting memory or the stack.
constexpr std::size_t kMaxDepth = 256;

struct Frame {
  Node node;
  std::string key;
  std::size_t key_end = 0;
};

class TreeBuilder {
 public:
  explicit TreeBuilder(const rapidjson::MemoryStream& stream) : stream_(stream) {}

  bool Null() { return leaf(Node::Type::Null); }
  bool Bool(bool b) {
    Node n = make(Node::Type::Bool);
    n.boolean = b;
    return add(std::move(n));
  }
  bool Int(int i) { return i < 0 ? negative(i) : unsigned_value(static_cast<std::uint64_t>(i)); }
  bool Uint(unsigned u) { return unsigned_value(u); }
  bool Int64(std::int64_t i) {
    return i < 0 ? negative(i) : unsigned_value(static_cast<std::uint64_t>(i));
  }
  bool Uint64(std::uint64_t u) { return unsigned_value(u); }
  bool Double(double d) {
    Node n = make(Node::Type::Double);
    n.number = d;
    return add(std::move(n));
  }
  bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
  bool String(const char* s, rapidjson::SizeType len, bool) {
    Node n = make(Node::Type::String);
    n.string.assign(s, len);
    return add(std::move(n));
  }
  bool StartObject() { return open(Node::Type::Object); }
  bool Key(const char* s, rapidjson::SizeType len, bool) {
    stack_.back().key.assign(s, len);
    stack_.back().key_end = stream_.Tell();
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(Node::Type::Array); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  Node take_root() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }

 private:
  Node make(Node::Type type) const {
    Node n;
    n.type = type;
    n.end = stream_.Tell();
    return n;
  }
  bool leaf(Node::Type type) { return add(make(type)); }
  bool unsigned_value(std::uint64_t u) {
    Node n = make(Node::Type::Uint);
    n.uint = u;
    return add(std::move(n));
  }
  bool negative(std::int64_t i) {
    Node n = make(Node::Type::Int);
    n.sint = i;
    return add(std::move(n));
  }
  bool open(Node::Type type) {
    if (stack_.size() >= kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    Frame f;
    f.node.type = type;
    stack_.push_back(std::move(f));
    return true;
  }
  bool close() {
    Node n = std::move(stack_.back().node);
    stack_.pop_back();
    n.end = stream_.Tell();
    return add(std::move(n));
  }
  bool add(Node n) {
    if (stack_.empty()) {
      root_ = std::move(n);
      return true;
    }
    Frame& top = stack_.back();
    if (top.node.type == Node::Type::Array) {
      top.node.items.push_back(std::move(n));
    } else {
      top.node.members.push_back(Member{std::move(top.key), top.key_end, std::move(n)});
    }
    return true;
  }

  const rapidjson::MemoryStream& stream_;
  std::vector<Frame> stack_;
  Node root_;
  bool too_deep_ = false;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

Error Document::error_at(std::size_t offset, std::string_view message) const {
  std::size_t line = 1;
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
    if (text_[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  return Error(fmt::format("{} at line {} column {}", message, line, column));
}

Result<Document> Document::parse(std::string_view text) {
  Document doc;
  doc.text_.assign(text);
  rapidjson::MemoryStream stream(doc.text_.data(), doc.text_.size());
  TreeBuilder builder(stream);
  rapidjson::Reader reader;
  // The recursive reader, not the iterative one: it consumes a closing
  // bracket before reporting the end of an object or array, so the stored
  // end positions lie after the bracket. kMaxDepth bounds its recursion.
  constexpr unsigned kFlags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag |
                              rapidjson::kParseStopWhenDoneFlag;
  const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
  if (result.IsError()) {
    if (builder.too_deep()) return fail(doc.error_at(result.Offset(), "recursion limit exceeded"));
    return fail(doc.error_at(result.Offset(), rapidjson::GetParseError_En(result.Code())));
  }
  // Only white space may follow the value. Checked here rather than by the
  // reader, which takes a NUL byte for the end of the input; the position is
  // just after the first byte that does not belong.
  std::size_t pos = stream.Tell();
  while (pos < doc.text_.size() && is_json_space(doc.text_[pos])) ++pos;
  if (pos != doc.text_.size()) return fail(doc.error_at(pos + 1, "trailing characters"));
  doc.root_ = builder.take_root();
  return doc;
}

std::string describe(const Node& node) {
  switch (node.type) {
    case Node::Type::Null: return "null";
    case Node::Type::Bool: return fmt::format("boolean `{}`", node.boolean);
    case Node::Type::Uint: return fmt::format("integer `{}`", node.uint);
    case Node::Type::Int: return fmt::format("integer `{}`", node.sint);
    case Node::Type::Double: return fmt::format("floating point `{}`", node.number);
    case Node::Type::String: return fmt::format("string \"{}\"", node.string);
    case Node::Type::Array: return "sequence";
    case Node::Type::Object: return "map";
  }
  return "value";
}

Error invalid_type(const Document& doc, const Node& node, std::string_view expected) {
  return doc.error_at(node.end, fmt::format("invalid type: {}, expected {}", describe(node), expected));
}

Result<std::string> read_string(const Document& doc, const Node& node) {
  if (node.type != Node::Type::String) return fail(invalid_type(doc, node, "a string"));
  return node.string;
}

Result<std::uint64_t> read_u64(const Document& doc, const Node& node) {
  if (node.type == Node::Type::Uint) return node.uint;
  if (node.type == Node::Type::Int)
    return fail(doc.error_at(node.end, fmt::format("invalid value: {}, expected u64", describe(node))));
  return fail(invalid_type(doc, node, "u64"));
}

Result<double> read_f64(const Document& doc, const Node& node) {
  switch (node.type) {
    case Node::Type::Uint: return static_cast<double>(node.uint);
    case Node::Type::Int: return static_cast<double>(node.sint);
    case Node::Type::Double: return node.number;
    default: return fail(invalid_type(doc, node, "f64"));
  }
}

Result<bool> read_bool(const Document& doc, const Node& node) {
  if (node.type != Node::Type::Bool) return fail(invalid_type(doc, node, "a boolean"));
  return node.boolean;
}

Result<std::vector<std::string>> read_string_array(const Document& doc, const Node& node) {
  return read_array(doc, node, read_string);
}

ObjectReader::ObjectReader(const Document& doc, const Node& node, std::string_view expected)
    : doc_(doc), node_(node) {
  if (node.type != Node::Type::Object) error_ = invalid_type(doc, node, expected);
}

const std::vector<Member>& ObjectReader::members() const { return node_.members; }

Error ObjectReader::duplicate(const Member& m) const {
  return doc_.error_at(m.key_end, fmt::format("duplicate field `{}`", m.key));
}

Error ObjectReader::missing(std::string_view key) const {
  return doc_.error_at(node_.end, fmt::format("missing field `{}`", key));
}

}  // namespace ludorin::json

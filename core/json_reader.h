#pragma once
// Strict JSON reading shared by every file format the program reads (state
// file, release manifests, catalogs, installed-files index).
//
// `parse_json` reads the whole text with RapidJSON's SAX reader into a small
// tree that remembers, for every value, the byte offset right after it. The
// typed readers then walk that tree in document order, so every error is
// reported as "{message} at line {line} column {column}" at the place where
// reading stopped: after the offending value, after a repeated key, or after
// the closing brace of an object that lacks a required key.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/error.h"

namespace ludorin::json {

struct Member;

struct Node {
  enum class Type { Null, Bool, Uint, Int, Double, String, Array, Object };
  Type type = Type::Null;
  std::size_t end = 0;  // byte offset just after this value
  bool boolean = false;
  std::uint64_t uint = 0;  // Type::Uint
  std::int64_t sint = 0;   // Type::Int (always negative)
  double number = 0;       // Type::Double
  std::string string;
  std::vector<Node> items;       // Type::Array
  std::vector<Member> members;   // Type::Object, in document order
};

struct Member {
  std::string key;
  std::size_t key_end = 0;  // byte offset just after the key's closing quote
  Node value;
};

// A parsed document: the text (for positions) and its root value.
class Document {
 public:
  // Parses one JSON value; only white space may surround it. The text must
  // be valid UTF-8 inside strings. Errors carry line and column. The
  // document keeps its own copy of the text, so positions stay valid after
  // the caller's buffer is gone.
  static Result<Document> parse(std::string_view text);

  const Node& root() const { return root_; }
  // "{message} at line {line} column {column}" for a byte offset.
  Error error_at(std::size_t offset, std::string_view message) const;

 private:
  std::string text_;
  Node root_;
};

// Typed access to single values. Each error names what was found and what
// was expected, at the end of the value.
Result<std::string> read_string(const Document& doc, const Node& node);
Result<std::uint64_t> read_u64(const Document& doc, const Node& node);
Result<double> read_f64(const Document& doc, const Node& node);
Result<bool> read_bool(const Document& doc, const Node& node);
Result<std::vector<std::string>> read_string_array(const Document& doc, const Node& node);

// "invalid type: {found}, expected {expected}" at the end of the value.
Error invalid_type(const Document& doc, const Node& node, std::string_view expected);

// An array whose items `read_item` reads, in order; the first item that
// fails ends the reading with its error.
template <class Read>
auto read_array(const Document& doc, const Node& node, Read read_item)
    -> Result<std::vector<typename std::invoke_result_t<Read, const Document&, const Node&>::value_type>> {
  using Item = typename std::invoke_result_t<Read, const Document&, const Node&>::value_type;
  if (node.type != Node::Type::Array) return fail(invalid_type(doc, node, "a sequence"));
  std::vector<Item> out;
  out.reserve(node.items.size());
  for (const Node& item : node.items) {
    auto value = read_item(doc, item);
    if (!value) return fail(value.error());
    out.push_back(std::move(*value));
  }
  return out;
}

// Walks the members of an object in document order. Use it as
//
//   ObjectReader obj(doc, node, "struct Release");
//   if (!obj.ok()) return fail(obj.error());
//   std::optional<std::string> id;
//   for (const Member& m : obj.members()) {
//     if (m.key == "id") { if (auto s = obj.take(m, id, read_string); !s) return fail(s.error()); }
//   }
//   if (auto s = obj.require(id, "id"); !s) return fail(s.error());
//
// Keys nobody asks for are ignored with their values.
class ObjectReader {
 public:
  ObjectReader(const Document& doc, const Node& node, std::string_view expected);

  bool ok() const { return !error_.has_value(); }
  const Error& error() const { return *error_; }
  const std::vector<Member>& members() const;

  // Stores the member's value in `slot`; a second occurrence of the key is
  // "duplicate field `{key}`".
  template <class T, class Read>
  Status take(const Member& m, std::optional<T>& slot, Read read) const {
    if (slot.has_value()) return fail(duplicate(m));
    auto value = read(doc_, m.value);
    if (!value) return fail(value.error());
    slot = std::move(*value);
    return {};
  }

  // "missing field `{key}`" at the end of the object when `slot` is empty.
  template <class T>
  Status require(const std::optional<T>& slot, std::string_view key) const {
    if (slot.has_value()) return {};
    return fail(missing(key));
  }

  const Document& doc() const { return doc_; }
  const Node& node() const { return node_; }
  Error duplicate(const Member& m) const;
  Error missing(std::string_view key) const;

 private:
  const Document& doc_;
  const Node& node_;
  std::optional<Error> error_;
};

// serde-style description of a value for type errors: "integer `5`",
// "string \"x\"", "map", …
std::string describe(const Node& node);

}  // namespace ludorin::json

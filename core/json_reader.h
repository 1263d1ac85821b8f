#pragma once
// Strict JSON reading shared by every file format the program reads (state
// file, release manifests, catalogs, installed-files index).
//
// RapidJSON's SAX reader hands each value straight to a Sink that knows what
// it expects there, so only the records kept cost memory; values under keys
// nobody asks for are checked and dropped. Numbers arrive as their text and
// are converted with std::from_chars; one that a double cannot hold (too
// large, or too small to be told from 0) is an error wherever it stands.
// Every string and key must be valid UTF-8 after unescaping.
//
// Every error reads "{message} at line {line} column {column}", columns
// counting bytes from 1. An error about a value points at its last byte (the
// closing quote or bracket; for a repeated key, the key's closing quote; for
// a missing key, the object's closing brace); a syntax error points at the
// first byte that does not fit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace ludorin::json {

// One value that is neither object nor array.
struct Scalar {
  enum class Kind { Null, Bool, Number, String };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string_view text;  // a number as written, or a string after unescaping
};

class ObjectSink;
class ArraySink;

// Receives one value. Failures are plain messages; the reader adds the
// position. A kind of value the sink does not take is refused with
// "invalid type: {found}, expected {expected}".
class Sink {
 public:
  virtual ~Sink() = default;
  // As named in type errors: "a string", "u64", "struct Release", …
  virtual std::string_view expected() const = 0;
  virtual Status scalar(const Scalar& value);
  // Where the members or items go; nullptr refuses the object or array
  // (with a type error at its end).
  virtual ObjectSink* object() { return nullptr; }
  virtual ArraySink* array() { return nullptr; }
};

class ObjectSink {
 public:
  virtual ~ObjectSink() = default;
  // Where the value of `key` goes; nullptr drops it.
  virtual Result<Sink*> member(std::string_view key) = 0;
  // After the closing brace.
  virtual Status end() { return {}; }
};

class ArraySink {
 public:
  virtual ~ArraySink() = default;
  // Where the next item goes; nullptr drops it.
  virtual Sink* item() = 0;
};

// Reads one JSON value from `text` into `root`; only white space may
// surround it. The first failure, of the syntax or of a sink, ends reading.
Status read(std::string_view text, Sink& root);

// How a value is named in type errors: "integer `5`", "string \"x\"", "map", …
std::string describe(const Scalar& value);

// A text as it may appear inside a message: at most a short prefix followed
// by "…", with control characters escaped, so a huge or hostile value never
// reaches the screen whole.
std::string excerpt(std::string_view text);

// "invalid type: {found}, expected {expected}"
std::string invalid_type(std::string_view found, std::string_view expected);
// "duplicate field `{key}`" and "missing field `{key}`"
std::string duplicate_field(std::string_view key);
std::string missing_field(std::string_view key);

// Sinks for single values, each writing into a target set with `into`
// before the value arrives.

class StringReader : public Sink {
 public:
  StringReader& into(std::string& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return "a string"; }
  Status scalar(const Scalar& value) override;
 private:
  std::string* target_ = nullptr;
};

class U64Reader : public Sink {
 public:
  U64Reader& into(std::uint64_t& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return "u64"; }
  Status scalar(const Scalar& value) override;
 private:
  std::uint64_t* target_ = nullptr;
};

class F64Reader : public Sink {
 public:
  F64Reader& into(double& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return "f64"; }
  Status scalar(const Scalar& value) override;
 private:
  double* target_ = nullptr;
};

class BoolReader : public Sink {
 public:
  BoolReader& into(bool& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return "a boolean"; }
  Status scalar(const Scalar& value) override;
 private:
  bool* target_ = nullptr;
};

// An array whose items `ItemReader` reads, appended in order.
template <class T, class ItemReader>
class ArrayReader : public Sink, public ArraySink {
 public:
  ArrayReader& into(std::vector<T>& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return "a sequence"; }
  ArraySink* array() override { return this; }
  Sink* item() override { return &item_.into(target_->emplace_back()); }
 private:
  std::vector<T>* target_ = nullptr;
  ItemReader item_;
};

using StringArrayReader = ArrayReader<std::string, StringReader>;

// An object read into the record T by the reader Self. Each key is one
// Field: its name, whether it is required, and the sink that reads its value
// into its part of the record. A listed key given twice is "duplicate field
// `{key}`", a required one left out "missing field `{key}`", and other keys
// are dropped. Keys left out keep the target's value, so T's defaults are
// the defaults of the format.
//
//   class PlayStatsReader final : public json::RecordReader<PlayStats, PlayStatsReader> {
//    public:
//     PlayStatsReader() : RecordReader("struct PlayStats", fields()) {}
//    private:
//     static Fields fields() {
//       static constexpr Field kFields[] = {
//           {"seconds", true, bind<&PlayStatsReader::number_, &PlayStats::seconds>},
//           ...
//       };
//       return kFields;
//     }
//     json::U64Reader number_;
//   };
//
// A key whose value needs more than `into` on a member binds a lambda:
// {"transferred", false, [](Self& s, T& r) -> json::Sink& { return ...; }}.
template <class T, class Self>
class RecordReader : public Sink, public ObjectSink {
 public:
  struct Field {
    std::string_view name;
    bool required;
    Sink& (*bind)(Self& reader, T& target);
  };
  using Fields = std::span<const Field>;

  RecordReader& into(T& target) { target_ = &target; return *this; }
  std::string_view expected() const override { return expected_; }
  ObjectSink* object() override {
    seen_.assign(fields_.size(), false);
    return this;
  }
  Result<Sink*> member(std::string_view key) override {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (fields_[i].name != key) continue;
      if (seen_[i]) return fail(duplicate_field(key));
      seen_[i] = true;
      return &fields_[i].bind(static_cast<Self&>(*this), *target_);
    }
    return nullptr;
  }
  Status end() override {
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].required && !seen_[i]) return fail(missing_field(fields_[i].name));
    return {};
  }

 protected:
  RecordReader(std::string_view expected, Fields fields) : expected_(expected), fields_(fields) {}
  // The usual binding: the reader's sink `sink` writes into the record's
  // member `member`.
  template <auto sink, auto member>
  static Sink& bind(Self& reader, T& target) {
    return (reader.*sink).into(target.*member);
  }
  // The record being read, for checks across its fields in end().
  T& target() const { return *target_; }

 private:
  std::string_view expected_;
  Fields fields_;
  std::vector<bool> seen_;
  T* target_ = nullptr;
};

}  // namespace ludorin::json

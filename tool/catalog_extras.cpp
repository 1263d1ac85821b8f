#include "tool/catalog_extras.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <array>

namespace ludorin::tool {

namespace {

constexpr std::array<std::string_view, 6> kEntryKeys{"id", "name", "version", "kind", "description", "platforms"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks JSON text that is known to be well formed. Nesting is counted, not
// recursed into, so no depth can exhaust the stack.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool take(char c) {
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  // A string at the current position, quotes included.
  std::string_view string() {
    skip_space();
    const std::size_t begin = pos_;
    if (pos_ >= text_.size() || text_[pos_] != '"') return {};
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
    pos_ = std::min(pos_ + 1, text_.size());
    return text_.substr(begin, pos_ - begin);
  }

  // Any value at the current position, skipped and returned as text.
  std::string_view value() {
    skip_space();
    const std::size_t begin = pos_;
    std::size_t depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        string();
        if (depth == 0) break;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0) break;
        if (--depth == 0) {
          ++pos_;
          break;
        }
      } else if (depth == 0 && (c == ',' || is_space(c))) {
        break;
      }
      ++pos_;
    }
    return text_.substr(begin, pos_ - begin);
  }

  // Calls `member(key, *this)` for each member of the object at the current
  // position; `member` consumes the value.
  template <class F>
  void members(F&& member) {
    if (!take('{') || take('}')) return;
    do {
      const std::string key = unescape(string());
      if (!take(':')) return;
      member(key);
    } while (take(','));
    take('}');
  }

 private:
  static std::string unescape(std::string_view quoted) {
    if (quoted.size() >= 2 && quoted.find('\\') == std::string_view::npos)
      return std::string(quoted.substr(1, quoted.size() - 2));
    rapidjson::Document doc;
    doc.Parse(quoted.data(), quoted.size());
    if (!doc.IsString()) return std::string(quoted);
    return std::string(doc.GetString(), doc.GetStringLength());
  }

  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

CatalogExtras catalog_extras(std::string_view text) {
  CatalogExtras extras;
  Scanner scan(text);
  scan.members([&](const std::string& key) {
    if (key != "games") {
      extras.top.push_back({key, std::string(scan.value())});
      return;
    }
    if (!scan.take('[') || scan.take(']')) return;
    do {
      auto& entry = extras.entries.emplace_back();
      scan.members([&](const std::string& entry_key) {
        const std::string_view value = scan.value();
        if (std::find(kEntryKeys.begin(), kEntryKeys.end(), entry_key) == kEntryKeys.end())
          entry.push_back({entry_key, std::string(value)});
      });
    } while (scan.take(','));
    scan.take(']');
  });
  return extras;
}

}  // namespace ludorin::tool

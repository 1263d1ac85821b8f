#pragma once
// Whether an entry is a game or another program. Manifests, releases and
// catalogs all write it as "game" or "program".

#include <optional>
#include <string_view>

namespace ludorin {

enum class EntryKind { Game, Program };

inline std::string_view entry_kind_name(EntryKind kind) {
  return kind == EntryKind::Program ? "program" : "game";
}

// Only the two written forms are accepted, compared exactly.
inline std::optional<EntryKind> parse_entry_kind(std::string_view text) {
  if (text == "game") return EntryKind::Game;
  if (text == "program") return EntryKind::Program;
  return std::nullopt;
}

}  // namespace ludorin

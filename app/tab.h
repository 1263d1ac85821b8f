/*
 * Defines the four tabs, their order and their German labels; a new tab needs an entry in kTabs
 * and a case in tab_label() as well.
 */
#pragma once
#include <array>
#include <string_view>

namespace ludorin {

enum class Tab { Library, Server, Downloads, Settings };

inline constexpr std::array<Tab, 4> kTabs = {Tab::Library, Tab::Server, Tab::Downloads, Tab::Settings};

// "Bibliothek", "Server", "Downloads", "Einstellungen".
constexpr std::string_view tab_label(Tab tab) {
  switch (tab) {
    case Tab::Library: return "Bibliothek";
    case Tab::Server: return "Server";
    case Tab::Downloads: return "Downloads";
    case Tab::Settings: return "Einstellungen";
  }
  return "";
}

}  // namespace ludorin

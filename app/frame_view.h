#pragma once
// What the window frame shows: the top bar and the notice bar.

#include <optional>
#include <string>
#include <vector>

#include "app/colour.h"
#include "app/tab.h"

namespace ludorin {

class App;

// After "Einstellungen" while the working copy holds unsaved edits.
inline constexpr const char* kUnsavedMark = " •";

struct TabButton {
  Tab tab;
  std::string label;
  bool selected = false;
  bool operator==(const TabButton&) const = default;
};

struct TopBarView {
  std::string heading;  // "Ludorin"
  std::vector<TabButton> tabs;
  // "Download {speed}/s", only while a download is active.
  std::optional<std::string> speed;
};

struct NoticeBarView {
  std::string text;
  Rgb colour;
};

TopBarView top_bar_view(const App& app);
// The notice bar while a notice is younger than 6 seconds.
std::optional<NoticeBarView> notice_bar_view(const App& app);

}  // namespace ludorin

/*
 * Builds the top bar and the notice bar afresh from App's current state on each call and keeps
 * nothing in between.
 */
#include "app/frame_view.h"

#include "app/app.h"
#include "core/error_in_german.h"
#include "core/format.h"
#include "core/text.h"

namespace ludorin {

TopBarView top_bar_view(const App& app) {
  TopBarView view;
  view.heading = "Ludorin";
  for (Tab tab : kTabs) {
    std::string label(tab_label(tab));
    if (tab == Tab::Settings && app.settings().unsaved()) label += kUnsavedMark;
    view.tabs.push_back({tab, std::move(label), tab == app.tab()});
  }
  if (app.services().downloads->any_job_active()) {
    const auto& samples = app.downloads().speed_samples();
    // A download may be active before the first sample exists; the speed then reads as zero.
    const double speed = samples.empty() ? 0.0 : static_cast<double>(samples.back());
    view.speed = "Download " + format_size(speed) + "/s";
  }
  return view;
}

std::optional<NoticeBarView> notice_bar_view(const App& app) {
  const Notice* notice = app.current_notice();
  // No current notice means no bar at all, not an empty one.
  if (notice == nullptr) return std::nullopt;
  return NoticeBarView{printable(error_in_german(notice->text)), notice->is_error ? kNoticeErrorColour : kNoticeInfoColour};
}

}  // namespace ludorin

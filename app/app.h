#pragma once
// The application of the user-interface thread: the shared services, one
// model per tab, and what a frame does before drawing. Drawing lives in
// app/ui; everything here runs without a window.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/downloads_model.h"
#include "app/library_model.h"
#include "app/notices.h"
#include "app/server_model.h"
#include "app/services.h"
#include "app/settings_model.h"
#include "app/tab.h"

namespace ludorin {

class App {
 public:
  // The startup sequence: settings, state, shared containers, first scan.
  explicit App(AppContext context);
  // Stops every background job and waits for it: a started program keeps
  // running, unwatched.
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Everything a frame does before drawing: takes what the workers posted
  // to the inbox, retires an expired notice and samples the throughput.
  // Drawing then only reads.
  void begin_frame();

  // --- the tabs ----------------------------------------------------------------
  LibraryModel& library() { return library_; }
  ServerModel& server() { return server_; }
  DownloadsModel& downloads() { return downloads_; }
  SettingsModel& settings() { return settings_; }
  const LibraryModel& library() const { return library_; }
  const ServerModel& server() const { return server_; }
  const DownloadsModel& downloads() const { return downloads_; }
  const SettingsModel& settings() const { return settings_; }
  Tab tab() const { return services_.tab; }
  void select_tab(Tab tab);

  // --- notices -------------------------------------------------------------
  void notify_error(std::string text) { services_.notify_error(std::move(text)); }
  void notify_info(std::string text) { services_.notify_info(std::move(text)); }
  // The shown notice; begin_frame drops it once it is 6 seconds old.
  const Notice* current_notice() const { return notice_ ? &*notice_ : nullptr; }

  // --- the pointer -------------------------------------------------------------
  // The rest of a double click after an action that changed what lies under
  // the pointer does nothing: the window passes the left button through here
  // before the widgets see it.
  bool filter_mouse_button(bool down) { return services_.click_guard.filter(down, services_.clock().mono()); }

  // --- shared with the tabs and with background threads ----------------------
  const Services& services() const { return services_; }
  Services& services() { return services_; }

  // When the frame loop must wake at the latest; nullopt: sleep until input.
  // Reading it clears it, so each request wakes one frame.
  std::optional<std::chrono::steady_clock::time_point> take_wake_deadline() {
    return services_.scheduler->take_deadline();
  }

 private:
  void take(QueuedNotice notice);
  void expire_notice();

  Services services_;
  LibraryModel library_;
  ServerModel server_;
  DownloadsModel downloads_;
  SettingsModel settings_;
  std::optional<Notice> notice_;
};

}  // namespace ludorin

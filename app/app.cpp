#include "app/app.h"

namespace ludorin {

App::App(AppContext context)
    : services_(std::move(context)),
      library_(services_, [this](const std::string& server, const std::string& id) {
        server_.install_from_server(server, id);
      }),
      server_(services_, library_),
      downloads_(services_),
      settings_(services_, library_) {
  library_.follow_running_plays();
  if (services_.startup_problem) notify_error(*services_.startup_problem);
  library_.start_scan();
}

// The task runner's jobs go first: some report to the tab models.
App::~App() { services_.tasks.stop_and_join(); }

void App::begin_frame() {
  for (InboxMessage& message : services_.inbox->take()) {
    std::visit(
        [this](auto& m) {
          using Message = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<Message, QueuedNotice>) take(std::move(m));
          else if constexpr (std::is_same_v<Message, CatalogsFetched> || std::is_same_v<Message, InstallRefused>)
            server_.take(std::move(m));
          else library_.take(std::move(m));
        },
        message);
  }
  expire_notice();
  downloads_.sample_throughput();
}

void App::select_tab(Tab tab) {
  if (tab == Tab::Server && services_.tab != Tab::Server) server_.entered();
  // The settings' working copy outlives tab switches; "Verwerfen" drops it.
  services_.show(tab);
}

void App::take(QueuedNotice notice) {
  notice_ = Notice{std::move(notice.text), notice.is_error, services_.clock().mono()};
}

void App::expire_notice() {
  if (!notice_) return;
  const auto now = services_.clock().mono();
  // A clock that went backwards makes the age unknown: the notice stays.
  if (now < notice_->shown_at) return;
  const auto age = now - notice_->shown_at;
  if (age >= kNoticeLifetime) {
    notice_.reset();
    return;
  }
  services_.repaint_within(kNoticeLifetime - age);
}

}  // namespace ludorin

#pragma once
// The one way results of background work reach the UI thread.
//
// A worker never changes what the window shows: it posts its result here,
// which asks for a frame, and App::begin_frame takes every message at the
// start of that frame and applies it on the UI thread. So what only the UI
// shows (the library, catalogs, update statuses, file checks, refusals, removals, the
// filtered rows, notices) is touched by the UI thread alone and read by the
// views without locks. Only what workers read or change while they run (the
// shared state, the running set, the download manager) is shared under
// locks of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/library_view.h"
#include "app/notices.h"
#include "core/guarded.h"
#include "install/verify_install.h"
#include "server/catalog.h"
#include "server/update_status.h"

namespace ludorin {

// The library scan numbered `scan` is done.
struct ScanFinished {
  std::uint64_t scan = 0;
  std::vector<LibraryEntry> entries;
};

// Every server's catalog, in the order of the servers setting.
struct CatalogsFetched {
  std::vector<ServerCatalog> catalogs;
};

// The update check of one entry ended; the last to end decides.
struct UpdateChecked {
  std::string id;
  UpdateStatus status;
};

// "Installieren" or "Aktualisieren" of a catalog entry was refused.
struct InstallRefused {
  std::string server;
  std::string id;
  std::string reason;  // the error chain
};

// An installation was removed, or failed to be.
struct RemovalFinished {
  std::string id;
  bool removed = false;
};

// The file check of an installed entry ended.
struct FilesChecked {
  std::string id;
  Result<InstallCheck> result;
  bool cancelled = false;  // by "Abbrechen"
};

// "Reparieren" queued the repair, or says why it did not.
struct RepairPlanned {
  std::string id;
  std::optional<std::string> refusal;  // none: queued
  bool update_offered = false;         // the server serves a newer version now
};

// A download job installed its release.
struct InstallCompleted {};

// The filter job's rows for the library list's request `generation`.
struct LibraryRowsFiltered {
  std::uint64_t generation = 0;
  std::shared_ptr<const LibrarySnapshot> library;
  std::vector<LibraryRow> rows;
};

using InboxMessage = std::variant<QueuedNotice, ScanFinished, CatalogsFetched, UpdateChecked, InstallRefused,
                                  RemovalFinished, InstallCompleted, LibraryRowsFiltered, FilesChecked,
                                  RepairPlanned>;

class Inbox {
 public:
  // `repaint` wakes the frame loop; it is called from the posting thread.
  explicit Inbox(std::function<void()> repaint = [] {}) : repaint_(std::move(repaint)) {}

  // From any thread: queues the message and asks for the frame that takes it.
  void post(InboxMessage message) {
    messages_.lock()->push_back(std::move(message));
    repaint_();
  }
  // Every message so far, in the order posted; on the UI thread.
  std::vector<InboxMessage> take() {
    std::vector<InboxMessage> out;
    std::swap(out, *messages_.lock());
    return out;
  }
  // The notices among the messages not yet taken.
  std::vector<QueuedNotice> notices() {
    std::vector<QueuedNotice> out;
    // Held for the whole loop: a range-for would drop a temporary lock
    // before its first step.
    auto messages = messages_.lock();
    for (const InboxMessage& m : *messages)
      if (const auto* notice = std::get_if<QueuedNotice>(&m)) out.push_back(*notice);
    return out;
  }

 private:
  std::function<void()> repaint_;
  Guarded<std::vector<InboxMessage>> messages_;
};

}  // namespace ludorin

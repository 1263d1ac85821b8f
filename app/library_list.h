#pragma once
// The library list's rows, kept between frames and rebuilt only when what
// they show changes: the library, the search text, the filter, the running
// set or the update statuses. A large library is filtered by a job in the
// background, so a keystroke in the search field never waits for it; the
// previous rows stay on screen until the job's rows arrive through the inbox.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/inbox.h"
#include "app/library_view.h"
#include "core/guarded.h"
#include "core/task_runner.h"

namespace ludorin {

// Below this many entries a rebuild costs less than handing it to a job, and
// the new rows show in the same frame.
inline constexpr std::size_t kInlineFilterLimit = 2000;

class LibraryModel;

class LibraryList {
 public:
  // Runs a job in the background, as TaskRunner::start does.
  using StartJob = std::function<void(std::string name, TaskRunner::Job job)>;

  // Everything the rows show.
  struct Inputs {
    std::shared_ptr<const LibrarySnapshot> library;  // compared by identity: a new scan is a new snapshot
    std::string search_text;
    LibraryFilter filter = LibraryFilter::All;
    std::set<std::string> running;
    std::set<std::string> updates;
    bool operator==(const Inputs&) const = default;
  };

  // The job posts its rows to `inbox`; the UI thread hands them to deliver.
  LibraryList(StartJob start_job, std::shared_ptr<Inbox> inbox, std::size_t inline_limit = kInlineFilterLimit);

  // The rows for `inputs`; while a job filters for them, the previous rows.
  // `view.source` keeps whatever the rows point into alive.
  const LibraryListView& rows(Inputs inputs);
  // The same for the library tab's current state, with its spinner and empty-library text.
  const LibraryListView& view(const LibraryModel& library);
  // Rows the job posted; those for inputs that were superseded are dropped.
  void deliver(LibraryRowsFiltered filtered);

  // How often a rebuild was started; the tests read it.
  std::uint64_t rebuilds() const { return rebuilds_; }
  // Whether the rows shown are older than the last inputs.
  bool filtering() const { return shown_ != requested_; }

 private:
  struct Request {
    std::uint64_t generation = 0;
    Inputs inputs;
  };
  // The inputs from the UI thread to the one filter job.
  struct Exchange {
    std::uint64_t latest = 0;        // the generation worth delivering
    std::optional<Request> pending;  // the newest inputs no job has taken yet
    bool job_running = false;
  };

  static std::vector<LibraryRow> build(const Inputs& inputs);
  static void run_job(Guarded<Exchange>& exchange, Inbox& inbox, std::stop_token stop);
  void post(Request request);

  StartJob start_job_;
  std::shared_ptr<Inbox> inbox_;
  std::size_t inline_limit_;
  std::shared_ptr<Guarded<Exchange>> exchange_ = std::make_shared<Guarded<Exchange>>();

  std::optional<Inputs> requested_for_;
  std::uint64_t requested_ = 0;  // generation of requested_for_
  std::uint64_t shown_ = 0;      // generation of the rows in view_
  LibraryListView view_;
  std::uint64_t rebuilds_ = 0;
};

}  // namespace ludorin

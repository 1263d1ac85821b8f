/*
 * Keeps the filtered library rows in step with the library, search text, filter, running set and
 * updates. Unchanged inputs return the rows at hand; a small library is filtered on the spot, a
 * larger one by a background job whose rows come back through the inbox to deliver(). Each change
 * of inputs gets a number, and delivered rows are taken only if theirs is still the newest. Until
 * then the previous rows stay on view.
 */
#include "app/library_list.h"

#include "app/library_model.h"
#include "platform/lower_case.h"

namespace ludorin {

LibraryList::LibraryList(StartJob start_job, std::shared_ptr<Inbox> inbox, std::size_t inline_limit)
    : start_job_(std::move(start_job)), inbox_(std::move(inbox)), inline_limit_(inline_limit) {
  view_.source = make_library_snapshot({});
}

// Works on its arguments alone, so the UI thread and the filter job can both call it.
std::vector<LibraryRow> LibraryList::build(const Inputs& in) {
  return filter_rows(*in.library, in.filter, platform::lower_case(in.search_text), in.running, in.updates);
}

const LibraryListView& LibraryList::rows(Inputs inputs) {
  if (requested_for_ == inputs) return view_;
  ++rebuilds_;
  const std::uint64_t generation = ++requested_;
  if (inputs.library->entries.size() < inline_limit_) {
    view_.rows = build(inputs);
    view_.source = inputs.library;
    shown_ = generation;
    // Whatever a job still does for older inputs is thrown away when done.
    exchange_->lock()->latest = generation;
    requested_for_ = std::move(inputs);
  } else {
    requested_for_ = inputs;
    post(Request{generation, std::move(inputs)});
  }
  return view_;
}

const LibraryListView& LibraryList::view(const LibraryModel& library) {
  const LibraryViewState& ui = library.view_state();
  rows(Inputs{library.snapshot(), ui.search_text, ui.filter, running_set(library), ids_with_update(library)});
  // Read live rather than filtered: the spinner shows in the frame the scan starts.
  view_.spinner = library.scan_running();
  if (!library.entries().empty() || view_.spinner) view_.empty_text.reset();
  else if (!view_.empty_text) view_.empty_text = kEmptyLibraryText;
  return view_;
}

void LibraryList::deliver(LibraryRowsFiltered filtered) {
  // Posted before newer inputs came: the rows answer a question nobody asks.
  if (filtered.generation != requested_) return;
  view_.rows = std::move(filtered.rows);
  view_.source = std::move(filtered.library);
  shown_ = filtered.generation;
}

void LibraryList::post(Request request) {
  bool start = false;
  {
    auto exchange = exchange_->lock();
    exchange->latest = request.generation;
    // Overwrites inputs the job has not picked up yet, so at most one request waits: three changes
    // during one run lead to one further run.
    exchange->pending = std::move(request);
    start = !exchange->job_running;
    exchange->job_running = true;
  }
  if (!start) return;  // the running job takes the new inputs next
  try {
    start_job_("library-filter", [exchange = exchange_, inbox = inbox_](std::stop_token stop) {
      run_job(*exchange, *inbox, stop);
    });
  } catch (...) {
    // Otherwise each later post would wait for a job that never started.
    exchange_->lock()->job_running = false;
    throw;
  }
}

void LibraryList::run_job(Guarded<Exchange>& exchange, Inbox& inbox, std::stop_token stop) {
  for (;;) {
    Request request;
    {
      auto x = exchange.lock();
      // Finding nothing pending and clearing job_running share one lock; a request posted between
      // them would see a running job and never be taken.
      if (!x->pending || stop.stop_requested()) {
        x->job_running = false;
        return;
      }
      request = std::move(*x->pending);
      x->pending.reset();
    }
    // Runs without the lock, so filtering does not hold up post() on the UI thread.
    auto rows = build(request.inputs);
    if (request.generation != exchange.lock()->latest) continue;  // newer inputs came meanwhile
    inbox.post(LibraryRowsFiltered{request.generation, std::move(request.inputs.library), std::move(rows)});
  }
}

}  // namespace ludorin

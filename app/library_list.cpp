#include "app/library_list.h"

#include "app/app.h"
#include "platform/lower_case.h"

namespace ludorin {

LibraryList::LibraryList(StartJob start_job, std::function<void()> repaint, std::size_t inline_limit)
    : start_job_(std::move(start_job)), repaint_(std::move(repaint)), inline_limit_(inline_limit) {
  view_.source = make_library_snapshot({});
}

std::vector<LibraryRow> LibraryList::build(const Inputs& in) {
  return filter_rows(*in.library, in.filter, platform::lower_case(in.search_text), in.running, in.updates);
}

const LibraryListView& LibraryList::rows(Inputs inputs) {
  if (filtering()) take_result();
  if (requested_for_ == inputs) return view_;
  ++rebuilds_;
  const std::uint64_t generation = ++requested_;
  if (inputs.library->entries.size() < inline_limit_) {
    view_.rows = build(inputs);
    view_.source = inputs.library;
    shown_ = generation;
    {
      // Whatever a job still does for older inputs is thrown away when done.
      auto exchange = exchange_->lock();
      exchange->latest = generation;
      exchange->done.reset();
    }
    requested_for_ = std::move(inputs);
  } else {
    requested_for_ = inputs;
    post(Request{generation, std::move(inputs)});
  }
  return view_;
}

const LibraryListView& LibraryList::view(const App& app) {
  const LibraryViewState& ui = app.library_view_state();
  rows(Inputs{app.library_snapshot(), ui.search_text, ui.filter, running_set(app), ids_with_update(app)});
  // Read live rather than filtered: the spinner shows in the frame the scan starts.
  view_.spinner = app.scan_running();
  if (!app.library().empty() || view_.spinner) view_.empty_text.reset();
  else if (!view_.empty_text) view_.empty_text = kEmptyLibraryText;
  return view_;
}

void LibraryList::take_result() {
  std::optional<Result> result;
  std::swap(result, exchange_->lock()->done);
  // Every newer request clears `done`; the check only guards that rule.
  if (!result || result->generation != requested_) return;
  view_.rows = std::move(result->rows);
  view_.source = std::move(result->library);
  shown_ = result->generation;
}

void LibraryList::post(Request request) {
  bool start = false;
  {
    auto exchange = exchange_->lock();
    exchange->latest = request.generation;
    exchange->pending = std::move(request);
    exchange->done.reset();
    start = !exchange->job_running;
    exchange->job_running = true;
  }
  if (!start) return;  // the running job takes the new inputs next
  try {
    start_job_("library-filter", [exchange = exchange_, repaint = repaint_](std::stop_token stop) {
      run_job(*exchange, repaint, stop);
    });
  } catch (...) {
    exchange_->lock()->job_running = false;
    throw;
  }
}

void LibraryList::run_job(Guarded<Exchange>& exchange, const std::function<void()>& repaint, std::stop_token stop) {
  for (;;) {
    Request request;
    {
      auto x = exchange.lock();
      if (!x->pending || stop.stop_requested()) {
        x->job_running = false;
        return;
      }
      request = std::move(*x->pending);
      x->pending.reset();
    }
    auto rows = build(request.inputs);
    {
      auto x = exchange.lock();
      if (request.generation != x->latest) continue;  // newer inputs came meanwhile
      x->done = Result{request.generation, std::move(request.inputs.library), std::move(rows)};
    }
    repaint();
  }
}

}  // namespace ludorin

#include "app/app.h"

#include <algorithm>

#include "app/server_install.h"
#include "app/server_refresh.h"
#include "app/startup_notices.h"
#include "core/saturating.h"
#include "library/scan.h"

namespace ludorin {

namespace {

// Installed versions by id: what a rescan compares to drop update statuses
// that no longer fit.
std::map<std::string, std::string> installed_versions(const std::vector<LibraryEntry>& entries) {
  std::map<std::string, std::string> out;
  for (const LibraryEntry& e : entries)
    if (e.source == EntrySource::Installed) out.emplace(e.id, e.version);
  return out;
}

}  // namespace

App::App(AppContext context)
    : context_(std::move(context)),
      data_dir_(context_.data_dir),
      scheduler_(std::make_shared<RepaintScheduler>(context_.repaint, *context_.clock)),
      running_ids_(std::make_shared<RunningIds>()),
      inbox_(std::make_shared<Inbox>(context_.repaint)) {
  Loaded<Config> config = read_config(data_dir_);
  Loaded<State> state = read_state(data_dir_);
  config_ = std::move(config.value);
  state_ = std::make_shared<SharedState>(std::move(state.value));
  if (!context_.scanner) context_.scanner = [](const Config& config, std::stop_token) { return scan_library(config); };
  downloads_ = std::make_shared<DownloadManager>(
      *state_, *running_ids_, context_.repaint, tasks_,
      DownloadManagerOptions{.clock = context_.clock, .state_file = data_dir_, .downloads_dir = data_dir_.downloads_path(),
                             .running_dir = data_dir_.running_path(),
                             .installed = [inbox = inbox_] { inbox->post(InstallCompleted{}); },
                             .queue_file = data_dir_});
  apply_download_settings();
  // The jobs the last run left unfinished; an unreadable queue file is kept
  // as ".broken" and the queue starts empty.
  (void)downloads_->restore_queue();
  follow_running_plays();
  settings_form_.draft = config_;
  if (auto text = startup_notice(config.problem, state.problem)) notify_error(std::move(*text));
  last_sample_time_ = clock().mono();
  start_scan();
}

App::~App() { tasks_.stop_and_join(); }

void App::begin_frame() {
  for (InboxMessage& message : inbox_->take())
    std::visit([this](auto& m) { take(std::move(m)); }, message);
  expire_notice();
  sample_throughput();
}

// --- scan ----------------------------------------------------------------------

void App::start_scan() {
  // A scan still running delivers under its own number, which is then no
  // longer the one waited for.
  const std::uint64_t scan = ++scans_started_;
  scan_waiting_ = scan;
  context_.repaint();  // the spinner shows at once
  tasks_.start("library-scan", [config = config_, scan, scanner = context_.scanner,
                                inbox = inbox_](std::stop_token stop) mutable {
    auto entries = scanner(config, stop);
    if (stop.stop_requested()) return;  // App is going: nobody takes it
    inbox->post(ScanFinished{scan, std::move(entries)});
  });
}

void App::take(ScanFinished scan) {
  if (scan.scan != scan_waiting_) return;
  const bool was_empty = library().empty();
  // Whoever installed, updated, rolled back or removed a version meanwhile
  // (ludorin-tool too), its entry's status no longer fits.
  if (!was_empty) drop_changed_statuses(update_statuses_, installed_versions(library()), installed_versions(scan.entries));
  set_library(std::move(scan.entries));
  scan_waiting_.reset();
  if (was_empty && config_.check_updates_on_start) start_update_checks();
}

void App::set_library(std::vector<LibraryEntry> library) {
  library_ = make_library_snapshot(std::move(library));
  entry_index_.clear();
  const auto& entries = library_->entries;
  // The first of a repeated id wins, as a search from the front finds.
  for (std::size_t i = 0; i < entries.size(); ++i) entry_index_.emplace(entries[i].id, i);
}

const LibraryEntry* App::find_entry(const std::string& id) const {
  const auto it = entry_index_.find(id);
  return it == entry_index_.end() ? nullptr : &library_->entries[it->second];
}

void App::take(InstallCompleted) {
  update_statuses_.clear();
  // What a finished check found may have been installed over; a running
  // check or repair plan still delivers.
  std::erase_if(file_checks_, [](const auto& item) { return !item.second.under_way(); });
  start_scan();
}

void App::take(LibraryRowsFiltered filtered) { library_list_.deliver(std::move(filtered)); }

// --- notices -------------------------------------------------------------------

// Through the inbox like a worker's notice, so the order of all of them holds.
void App::notify_error(std::string text) { inbox_->post(QueuedNotice{std::move(text), true}); }
void App::notify_info(std::string text) { inbox_->post(QueuedNotice{std::move(text), false}); }

void App::take(QueuedNotice notice) { notice_ = Notice{std::move(notice.text), notice.is_error, clock().mono()}; }

void App::expire_notice() {
  if (!notice_) return;
  const auto now = clock().mono();
  // A clock that went backwards makes the age unknown: the notice stays.
  if (now < notice_->shown_at) return;
  const auto age = now - notice_->shown_at;
  if (age >= kNoticeLifetime) {
    notice_.reset();
    return;
  }
  repaint_within(kNoticeLifetime - age);
}

// --- tabs ----------------------------------------------------------------------

void App::select_tab(Tab tab) {
  if (tab == Tab::Server && tab_ != Tab::Server) refresh_catalogs(false);
  // The settings' working copy outlives tab switches; "Verwerfen" drops it.
  tab_ = tab;
  context_.repaint();
}

const State& App::state_snapshot() const {
  if (auto state = state_->try_lock()) state_snapshot_ = **state;
  return state_snapshot_;
}

// --- throughput ----------------------------------------------------------------

void App::sample_throughput() {
  const bool active = downloads_->any_job_active();
  const auto now = clock().mono();
  if (now >= last_sample_time_ && now - last_sample_time_ >= kSampleInterval) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_sample_time_);
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const float seconds = static_cast<float>(whole.count()) +
                          static_cast<float>((elapsed - whole).count()) / 1e9f;
    const std::uint64_t bytes = downloads_->bytes_this_run.load();
    const float rate = static_cast<float>(bytes - last_sample_bytes_) / seconds;
    // Zeros follow the last transfer until its samples have left the
    // buffer: "Aktuell" drops to 0 and the peak is at most a minute old.
    const bool any_nonzero =
        std::any_of(speed_samples_.begin(), speed_samples_.end(), [](float s) { return s > 0.0f; });
    if (active || rate > 0.0f || any_nonzero) {
      if (speed_samples_.size() == kSpeedSampleCapacity) speed_samples_.pop_front();
      speed_samples_.push_back(rate);
    }
    last_sample_bytes_ = bytes;
    last_sample_time_ = now;
  }
  const bool any_nonzero =
      std::any_of(speed_samples_.begin(), speed_samples_.end(), [](float s) { return s > 0.0f; });
  if (!active && !any_nonzero) return;
  // The next sample is due half a second after the last one, not after this
  // frame: without input no other frame comes to take it.
  const auto due = last_sample_time_ + kSampleInterval;
  repaint_within(due > now ? due - now : std::chrono::steady_clock::duration::zero());
}

// --- settings ------------------------------------------------------------------

void App::apply_download_settings() {
  downloads_->apply_download_settings(saturating_mul(config_.speed_limit_kib, 1024), config_.max_parallel_downloads);
  downloads_->set_trusted_keys(config_.trusted_keys);
}

// --- update checks and catalogs ------------------------------------------------

void App::refresh_catalogs(bool forget_refusals) {
  if (forget_refusals) refusals_.clear();
  if (catalog_loading_) return;
  catalog_loading_ = true;
  context_.repaint();  // the spinner shows at once
  tasks_.start("catalog-refresh", [servers = config_.servers, inbox = inbox_](std::stop_token stop) {
    auto results = fetch_catalogs(servers, stop);
    if (stop.stop_requested()) return;  // App is going: nobody reads them
    inbox->post(CatalogsFetched{std::move(results)});
  });
}

void App::take(CatalogsFetched fetched) {
  catalogs_ = std::move(fetched.catalogs);
  catalog_loading_ = false;
}

void App::install_from_server(const std::string& server, const std::string& id) {
  ServerInstall work{server, id, config_.trusted_keys, config_.install_dir, config_.keep_previous_version};
  work.memory = data_dir_;
  // The catalog's name and whether the click was "Aktualisieren" word a
  // refusal before the release itself could be read.
  work.name = id;
  for (const ServerCatalog& catalog : catalogs_) {
    if (catalog.server != server || !catalog.result) continue;
    for (const CatalogEntry& entry : *catalog.result)
      if (entry.id == id) work.name = entry.name;
  }
  if (const LibraryEntry* installed = find_entry(id); installed && installed->source == EntrySource::Installed)
    work.update = true;
  refusals_.erase({server, id});
  tasks_.start("server-install", [work = std::move(work), downloads = downloads_, inbox = inbox_](std::stop_token stop) {
    if (auto refused = ludorin::install_from_server(work, *downloads, *inbox, stop))
      inbox->post(InstallRefused{work.server, work.id, std::move(*refused)});
  });
  select_tab(Tab::Downloads);
  hold_back_double_click();
}

void App::take(InstallRefused refused) {
  refusals_.insert_or_assign({std::move(refused.server), std::move(refused.id)}, std::move(refused.reason));
}

std::optional<std::string> App::install_refusal(const std::string& server, const std::string& id) const {
  const auto it = refusals_.find({server, id});
  if (it == refusals_.end()) return std::nullopt;
  return it->second;
}

}  // namespace ludorin

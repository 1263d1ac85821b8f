#include "download/fetch_object.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/byte_pipeline.h"
#include "core/text.h"
#include "download/object_source.h"
#include "download/object_store.h"
#include "platform/append_file.h"
#include "platform/input_file.h"
#include "platform/utf8_path.h"
#include "server/sha256.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kHashBlock = 262144;
// Pieces arrive in at most 64 KiB; the writer takes them in buffers this
// large, fewer write calls, while the digest and the disk work beside the
// receiving thread. The ring bounds what waits in memory; 8 MiB are about
// 5 ms of a fast transfer, enough to ride out a stage's thread waiting for
// a core on a busy machine (with 4 MiB one 1 GiB object took 30 % longer
// than without the pipeline there, with 8 MiB 15 % less).
// Several transfers of a job share that: each gets a part, at least two
// buffers, so N transfers hold no more than about max(8, 2 N) MiB.
constexpr std::size_t kWriteBlock = 1 << 20;
constexpr std::size_t kRingBuffers = 8;
std::size_t ring_buffers(std::size_t transfers) {
  return std::max<std::size_t>(2, kRingBuffers / std::max<std::size_t>(transfers, 1));
}
// Written bytes are handed to the disk in steps this large, so the flush
// before the objects become visible finds little left to do.
constexpr std::uint64_t kWritebackStep = 8 << 20;

std::string incomplete(const FileEntry& entry, std::uint64_t received) {
  return fmt::format("{}: unvollständig ({} von {} Byte)", entry.path, received, entry.size);
}

// Feeds an existing partial file to the digest; its length, or 0 when
// there is none to open. Reading stops once it is longer than the object:
// such a file is thrown away anyway.
Result<std::uint64_t> hash_partial(const fs::path& partial, Sha256& digest, std::uint64_t size) {
  auto file = platform::InputFile::open(partial, platform::Links::Refuse);
  if (!file) return 0;
  auto buffer = std::make_unique<std::array<char, kHashBlock>>();
  std::uint64_t length = 0;
  while (length <= size) {
    auto n = file->read(buffer->data(), buffer->size());
    if (!n) return fail(platform::utf8_text(partial) + ": " + n.error().text());
    if (*n == 0) break;
    digest.update(buffer->data(), *n);
    length += *n;
  }
  return length;
}

Status remove_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::remove(path, ec) && ec) return fail(platform::utf8_text(path) + ": " + os_error_text(ec));
  return {};
}

void subtract(std::atomic<std::uint64_t>& counter, std::uint64_t n) {
  std::uint64_t current = counter.load();
  while (!counter.compare_exchange_weak(current, current >= n ? current - n : 0)) {
  }
}

// Appends what the source delivers to the partial file. The receiving
// thread only counts and copies; the digest and the file each take the
// bytes on a thread of their own (a ring of buffers between them), so a
// large object goes at the pace of the slowest of network, digest and disk.
class PartialWriter final : public ObjectSink {
 public:
  PartialWriter(const TransferContext& context, DownloadJob& job, const FileEntry& entry, fs::path partial)
      : context_(context), job_(job), entry_(entry), partial_(std::move(partial)) {}

  // Starts over with an empty digest at byte 0.
  void restart() {
    digest_.emplace();
    received_ = 0;
  }
  // Bytes already in the partial file, fed to the digest by the caller.
  void add_existing(std::uint64_t length) { received_ += length; }
  Sha256& digest() { return *digest_; }
  std::uint64_t received() const { return received_; }
  // Waits for the writer: every byte counted as received is in the partial
  // file afterwards, also when the transfer stopped early.
  Status close() {
    Status written;
    if (pipeline_) written = pipeline_->finish();
    pipeline_.reset();
    // The disk starts on the tail now, while the next objects arrive, so
    // the flush before publishing waits for little.
    if (file_ && written && unsynced_ > 0) file_->start_writeback();
    file_.reset();
    return written;
  }

  Status opened() override {
    if (auto earlier = close(); !earlier) return earlier;
    auto file = platform::AppendFile::open(partial_);
    if (!file) return fail(platform::utf8_text(partial_) + ": " + file.error().text());
    file_.emplace(std::move(*file));
    unsynced_ = 0;
    // A write that fails may have put part of its bytes in the file; the
    // pipeline then stops, so the file stays a prefix of the object. What
    // fits in one buffer is hashed and written by this thread once it is
    // all there (unless a speed limit hands it on piece by piece): two
    // threads for one buffer cost more than they overlap.
    const std::uint64_t remaining = entry_.size - received_;
    const bool one_buffer = remaining <= kWriteBlock;
    pipeline_.emplace(std::vector<BytePipeline::Stage>{[this](std::string_view bytes) -> Status {
                                                          digest_->update(bytes);
                                                          return {};
                                                        },
                                                        [this](std::string_view bytes) { return write(bytes); }},
                      one_buffer ? 1 : ring_buffers(context_.transfers), one_buffer ? remaining + 1 : kWriteBlock);
    job_.start_meter(context_.clock.mono());
    return {};
  }

  std::size_t read_size() override { return ludorin::read_size(context_.limit.load()); }

  Result<bool> piece(std::string_view bytes) override {
    if (!running()) return false;
    const std::uint64_t n = bytes.size();
    // A server that sends more than the object holds is cut off here, so
    // it cannot fill the disk.
    if (n > entry_.size - received_) return fail(incomplete(entry_, received_ + n));
    const bool limited = context_.limit.load() != 0;
    if (limited) context_.limiter.grant(bytes.size(), context_.limit, [this] { return running(); });
    if (auto taken = pipeline_->append(bytes); !taken) return fail(taken.error());
    // A limited transfer is slow anyway; its file keeps up with the count.
    if (limited) {
      if (auto handed = pipeline_->flush(); !handed) return fail(handed.error());
    }
    received_ += n;
    job_.done_bytes += n;
    context_.bytes_this_run += n;
    if (job_.count_received(n, context_.clock.mono())) context_.repaint();
    return running();
  }

  bool stop_requested() override { return !running(); }

  // Neither paused, cancelled nor halted by another transfer's failure.
  bool running() const {
    return job_.control.load() == JobControl::Run && (context_.halted == nullptr || !context_.halted->load());
  }

 private:
  // On the writer's thread.
  Status write(std::string_view bytes) {
    if (auto written = file_->write(bytes); !written) return written;
    unsynced_ += bytes.size();
    if (unsynced_ >= kWritebackStep) {
      file_->start_writeback();
      unsynced_ = 0;
    }
    return {};
  }

  const TransferContext& context_;
  DownloadJob& job_;
  const FileEntry& entry_;
  const fs::path partial_;
  std::optional<Sha256> digest_;
  std::uint64_t received_ = 0;
  std::optional<platform::AppendFile> file_;
  std::uint64_t unsynced_ = 0;  // the writer's
  // Declared last: gone, with its threads, before what its stages use.
  std::optional<BytePipeline> pipeline_;
};

}  // namespace

Status fetch_object(const TransferContext& context, DownloadJob& job, const FileEntry& entry,
                    const fs::path& job_folder, ObjectBatch& verified) {
  const fs::path object = object_path(job_folder, entry);
  const fs::path partial = partial_path(job_folder, entry);
  PartialWriter writer(context, job, entry, partial);

  while (true) {
    if (verified.holds(entry) || holds_file(object)) return {};
    // Only files this program wrote are read or appended to.
    if (auto cleared = clear_foreign_entry(object); !cleared) return cleared;
    if (auto cleared = clear_foreign_entry(partial); !cleared) return cleared;
    writer.restart();
    auto length = hash_partial(partial, writer.digest(), entry.size);
    if (!length) return fail(length.error());
    writer.add_existing(*length);
    if (*length <= entry.size) break;
    if (auto removed = remove_file(partial); !removed) return removed;
  }

  if (entry.size == 0) {
    // Nothing to fetch, but the object still needs its file.
    if (auto created = platform::AppendFile::open(partial); !created)
      return fail(platform::utf8_text(partial) + ": " + created.error().text());
  }
  if (writer.received() < entry.size) {
    const std::string relative = job.id + "/objects/" + entry.sha256;
    const ServerAddress server = job.request()->server;
    SourceEnd end = open_object_source(server, relative, writer.received(), entry.size, context.http, writer);
    if (end.multiplexed && context.multiplexed != nullptr) *context.multiplexed = true;
    if (!end.status && !end.opened && end.cannot_continue && writer.received() > 0) {
      // The server cannot continue this partial file: start over from byte
      // 0, once.
      if (auto removed = remove_file(partial); !removed) return removed;
      subtract(job.done_bytes, writer.received());
      writer.restart();
      end = open_object_source(server, relative, 0, entry.size, context.http, writer);
    }
    auto closed = writer.close();
    if (!end.status) return end.status;
    if (!closed) return closed;
    // A stop that came after the last byte still lets the object be
    // checked and kept: beside other transfers it often does.
    if (!writer.running() && writer.received() < entry.size) return {};
  }

  if (writer.received() != entry.size) return fail(incomplete(entry, writer.received()));
  if (!ascii_iequals(finish_hex(writer.digest()), entry.sha256)) {
    std::error_code ec;
    fs::remove(partial, ec);
    return fail(fmt::format("{}: Prüfsumme falsch, Datei wird beim nächsten Versuch neu geladen", entry.path));
  }
  verified.add(entry);
  return {};
}

}  // namespace ludorin

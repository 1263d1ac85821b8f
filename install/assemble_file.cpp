#include "install/assemble_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "core/byte_pipeline.h"
#include "core/text.h"
#include "install/copy_block.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/path_kind.h"
#include "server/safe_path.h"
#include "server/sha256.h"

namespace ludorin {

namespace fs = std::filesystem;

namespace {

// The digest of the whole file and the file itself take the bytes on
// threads of their own while this one reads and checks the next chunk.
constexpr std::size_t kRingBuffers = 4;
constexpr std::size_t kRingBuffer = 1 << 20;

class Assembler {
 public:
  // `check_ranges`: each range of the current version is hashed before it
  // is used; without, only the whole file's digest stands guard.
  Assembler(const FileEntry& file, const FileAssembly& assembly, const ChunkSources& sources, platform::NewFile out,
            bool check_ranges)
      : file_(file),
        assembly_(assembly),
        sources_(sources),
        check_ranges_(check_ranges),
        out_(std::move(out)),
        pipeline_(std::vector<BytePipeline::Stage>{[this](std::string_view bytes) -> Status {
                                                     whole_.update(bytes);
                                                     return {};
                                                   },
                                                   [this](std::string_view bytes) { return out_->write(bytes); }},
                  kRingBuffers, kRingBuffer) {}

  Result<bool> run() {
    for (std::size_t i = 0; i < file_.chunks.size(); ++i) {
      const bool listed = i < assembly_.local.size() && assembly_.local[i];
      if (listed && read_local(*assembly_.local[i], file_.chunks[i])) {
        if (auto written = write(buffer_); !written) return fail(written.error());
        continue;
      }
      if (auto copied = copy_object(i, listed); !copied) return fail(copied.error());
    }
    if (auto written = pipeline_.finish(); !written) return fail("Kopieren von " + file_.path, written.error());
    out_.reset();
    return size_ == file_.size && ascii_iequals(finish_hex(whole_), file_.sha256);
  }

 private:
  // The range into buffer_, true when it holds exactly the chunk. Whatever
  // keeps it from being read (gone, a link, shorter now) only means the
  // chunk comes from the server instead.
  bool read_local(const LocalRange& range, const Chunk& chunk) {
    if (chunk.size > kLargestLocalChunk) return false;
    platform::InputFile* input = open_local(range.path);
    if (input == nullptr || !input->seek(range.offset)) return false;
    buffer_.resize(static_cast<std::size_t>(chunk.size));
    std::size_t got = 0;
    while (got < buffer_.size()) {
      auto n = input->read(buffer_.data() + got, std::min(kInstallCopyBlock, buffer_.size() - got));
      if (!n || *n == 0) return false;
      got += *n;
    }
    if (!check_ranges_) return true;
    Sha256 digest;
    digest.update(buffer_);
    return ascii_iequals(finish_hex(digest), chunk.sha256);
  }

  platform::InputFile* open_local(const std::string& path) {
    auto [it, added] = inputs_.try_emplace(path);
    if (added) {
      if (auto rel = safe_relative_path(path))
        if (auto opened = platform::InputFile::open_below(sources_.current, *rel)) it->second.emplace(std::move(*opened));
    }
    return it->second ? &*it->second : nullptr;
  }

  // `changed`: the chunk was to come from the current version, whose
  // range no longer holds it.
  Status copy_object(std::size_t i, bool changed) {
    const Chunk& chunk = file_.chunks[i];
    const fs::path object = sources_.job_folder / chunk.sha256;
    auto kind = platform::path_kind(object);
    if (!kind || *kind != platform::PathKind::File) {
      if (!sources_.fetch && changed) return fail("Kopieren von " + file_.path, Error(std::string(kContentChanged)));
      if (!sources_.fetch) return fail("Datei fehlt: " + file_.path);
      if (auto fetched = sources_.fetch(chunk_entry(file_, i)); !fetched) return fetched;
    }
    auto input = platform::InputFile::open(object, platform::Links::Refuse);
    if (!input) return fail("Kopieren von " + file_.path, input.error());
    auto block = std::make_unique<char[]>(kInstallCopyBlock);
    std::uint64_t copied = 0;
    while (true) {
      auto n = input->read(block.get(), kInstallCopyBlock);
      if (!n) return fail("Kopieren von " + file_.path, n.error());
      if (*n == 0) break;
      copied += *n;
      if (auto written = write(std::string_view(block.get(), *n)); !written) return written;
    }
    // Objects were verified when stored; one of another length was changed since.
    if (copied != chunk.size) return fail("Kopieren von " + file_.path, Error(std::string(kContentChanged)));
    return {};
  }

  Status write(std::string_view bytes) {
    if (auto taken = pipeline_.append(bytes); !taken) return fail("Kopieren von " + file_.path, taken.error());
    size_ += bytes.size();
    return {};
  }

  const FileEntry& file_;
  const FileAssembly& assembly_;
  const ChunkSources& sources_;
  const bool check_ranges_;
  std::optional<platform::NewFile> out_;
  std::map<std::string, std::optional<platform::InputFile>> inputs_;  // by index path; none: unusable
  std::string buffer_;  // the local chunk being checked
  Sha256 whole_;  // the first stage's
  std::uint64_t size_ = 0;
  // Declared last: gone, with its threads, before what its stages use.
  BytePipeline pipeline_;
};

}  // namespace

Result<bool> assemble_file(const FileEntry& file, const FileAssembly& assembly, const fs::path& destination,
                           const ChunkSources& sources) {
  // Mostly the current version still holds what its index says: one pass
  // hashes only the whole file. Where that does not match, a second pass
  // checks every range and fetches just the chunks that changed.
  const bool any_local = std::any_of(assembly.local.begin(), assembly.local.end(), [](const auto& r) { return r.has_value(); });
  for (const bool check_ranges : {false, true}) {
    if (check_ranges && !any_local) break;
    auto out = platform::NewFile::create(destination, 0666);
    if (!out) return fail("Kopieren von " + file.path, out.error());
    Result<bool> built = Assembler(file, assembly, sources, std::move(*out), check_ranges).run();
    if (built && *built) return built;
    std::error_code ec;
    fs::remove(destination, ec);
    if (!built) return built;
  }
  return false;
}

}  // namespace ludorin

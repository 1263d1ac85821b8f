#include "install/assemble_file.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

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


class Assembler {
 public:
  Assembler(const FileEntry& file, const FileAssembly& assembly, const ChunkSources& sources, platform::NewFile out)
      : file_(file), assembly_(assembly), sources_(sources), out_(std::move(out)) {}

  Result<bool> run() {
    for (std::size_t i = 0; i < file_.chunks.size(); ++i) {
      const bool listed = i < assembly_.local.size() && assembly_.local[i];
      if (listed && read_local(*assembly_.local[i], file_.chunks[i])) {
        if (auto written = write(buffer_); !written) return fail(written.error());
        continue;
      }
      if (auto copied = copy_object(i, listed); !copied) return fail(copied.error());
    }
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
    if (auto written = out_->write(bytes); !written) return fail("Kopieren von " + file_.path, written.error());
    whole_.update(bytes);
    size_ += bytes.size();
    return {};
  }

  const FileEntry& file_;
  const FileAssembly& assembly_;
  const ChunkSources& sources_;
  std::optional<platform::NewFile> out_;
  std::map<std::string, std::optional<platform::InputFile>> inputs_;  // by index path; none: unusable
  std::string buffer_;  // the local chunk being checked
  Sha256 whole_;
  std::uint64_t size_ = 0;
};

}  // namespace

Result<bool> assemble_file(const FileEntry& file, const FileAssembly& assembly, const fs::path& destination,
                           const ChunkSources& sources) {
  auto out = platform::NewFile::create(destination, 0666);
  if (!out) return fail("Kopieren von " + file.path, out.error());
  Result<bool> built = Assembler(file, assembly, sources, std::move(*out)).run();
  if (!built || !*built) {
    std::error_code ec;
    fs::remove(destination, ec);
  }
  return built;
}

}  // namespace ludorin

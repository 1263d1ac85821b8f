/*
 * Turns the record of an installed version into compact JSON and back. Reading goes from the
 * file's bytes through the parser into a struct, and writing renders the complete text first and
 * hands it to an atomic file write. Both directions share one path function, and the keys in the
 * reader's field table must stay the same as those the renderer writes.
 */
#include "install/installed_index.h"

#include "core/atomic_file.h"
#include "core/json_reader.h"
#include "core/json_writer.h"
#include "core/read_file.h"

namespace ludorin {

namespace fs = std::filesystem;

fs::path installed_index_path(const fs::path& version_folder) {
  return version_folder / ".ludorin" / "files.json";
}

namespace {

class InstalledIndexReader final : public json::RecordReader<InstalledIndex, InstalledIndexReader> {
 public:
  InstalledIndexReader() : RecordReader("struct InstalledIndex", fields()) {}

 private:
  // Only chunking carries false, in step with the renderer, which leaves that key out when the
  // release had none.
  static Fields fields() {
    using S = InstalledIndexReader;
    static constexpr Field kFields[] = {
        {"version", true, bind<&S::text_, &InstalledIndex::version>},
        {"platform", true, bind<&S::text_, &InstalledIndex::platform>},
        {"build", true, bind<&S::build_, &InstalledIndex::build>},
        {"chunking", false, bind<&S::chunking_, &InstalledIndex::chunking>},
    };
    return kFields;
  }
  json::StringReader text_;
  PlatformBuildReader build_;
  ChunkingReader chunking_;
};

}  // namespace

Result<InstalledIndex> parse_installed_index(std::string_view text) {
  InstalledIndex index;
  InstalledIndexReader reader;
  if (auto read = json::read(text, reader.into(index)); !read) return fail(read.error());
  return index;
}

// Both failures drop their error. Without an index the installer has no list of old files, so it
// carries over what the new build does not list.
std::optional<InstalledIndex> read_installed_index(const fs::path& version_folder) {
  auto bytes = read_file(installed_index_path(version_folder));
  if (!bytes) return std::nullopt;
  auto index = parse_installed_index(*bytes);
  if (!index) return std::nullopt;
  return std::move(*index);
}

std::string render_installed_index(const InstalledIndex& index) {
  json::Writer w(json::Writer::Layout::Compact);
  w.begin_object();
  w.field("version", index.version).field("platform", index.platform);
  w.key("build");
  write_platform_build(w, index.build);
  if (index.chunking) {
    w.key("chunking");
    write_chunk_params(w, *index.chunking);
  }
  w.end_object();
  return w.text();
}

// The installer creates the .ludorin folder before it calls this.
Status write_installed_index(const fs::path& version_folder, const InstalledIndex& index) {
  return write_file_atomic(installed_index_path(version_folder), render_installed_index(index));
}

}  // namespace ludorin

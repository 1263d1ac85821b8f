#pragma once
// Putting a file of the new version together from its chunks: ranges of the
// current version's files and chunk objects in the job folder.

#include <filesystem>

#include "install/chunk_plan.h"
#include "install/install_release.h"
#include "platform/error.h"

namespace ludorin {

struct ChunkSources {
  const std::filesystem::path& current;     // the current version's folder
  const std::filesystem::path& job_folder;  // verified objects
  // Brings a chunk's object when the current version's range no longer
  // holds the chunk or the object is missing; may be empty.
  const FetchObject& fetch;
};

// Writes `file` at `destination` (nothing may stand there) in chunk order.
// Ranges of the current version are read without following links. The
// whole content is hashed on the way; where it does not match, the file is
// built again with every range checked against its chunk's digest and the
// chunks that no longer match fetched as objects. False, with nothing left
// at `destination`, when even that is not the file the release names.
// Errors are shaped for the install: "Kopieren von {path}" with the
// system's text, "Datei fehlt: {path}", or a failed fetch as it is.
Result<bool> assemble_file(const FileEntry& file, const FileAssembly& assembly,
                           const std::filesystem::path& destination, const ChunkSources& sources);

}  // namespace ludorin

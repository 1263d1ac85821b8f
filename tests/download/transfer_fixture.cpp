/*
 * Builds the data that download tests feed to transfers: repeatable bytes, entries whose size and
 * SHA-256 are computed from the content, and requests and stored objects that fit those entries.
 */
#include "transfer_fixture.h"

#include "server/server_address.h"
#include "server/sha256.h"
#include "support/temp_dir.h"

namespace ludorin::test {

std::string object_bytes(std::size_t size, int seed) {
  std::string bytes(size, '\0');
  // 251 is prime and does not divide 131, so the pattern repeats only after 251 bytes; with seed 1
  // it starts 7, 138, 18 (269 % 251).
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + static_cast<std::size_t>(seed) * 7) % 251);
  return bytes;
}

FileEntry entry_for(const std::string& path, const std::string& content) {
  return FileEntry{path, content.size(), sha256_hex(content)};
}

InstallRequest request_for(const std::string& id, const std::string& server_text, std::vector<FileEntry> files,
                           const std::filesystem::path& install_dir) {
  InstallRequest request;
  request.server_text = server_text;
  request.release.id = id;
  request.release.name = "Spiel";
  request.release.version = "1.0";
  // Copies the list, so this must come before the move into fetch_list below.
  request.release.platforms["linux"] = PlatformBuild{"spiel", {}, files};
  request.platform = "linux";
  request.fetch_list = std::move(files);
  request.install_dir = install_dir;
  request.server = parse_server_address(server_text);
  return request;
}

void publish(const std::filesystem::path& server_folder, const std::string& id, const std::string& content) {
  write_text(server_folder / id / "objects" / sha256_hex(content), content);
}

}  // namespace ludorin::test

#pragma once
// Installs of a release "demo" from objects in a job folder into a private
// install folder, for the install tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/install_release.h"
#include "server/sha256.h"
#include "support/temp_dir.h"

namespace ludorin::test {

namespace fs = std::filesystem;

// One release file: its path and content.
struct Content {
  std::string path;
  std::string bytes;
};

inline FileEntry entry(const Content& c) { return FileEntry{c.path, c.bytes.size(), sha256_hex(c.bytes)}; }

class InstallReleaseTest : public ::testing::Test {
 protected:
  fs::path install_dir() const { return dir_ / "games"; }
  fs::path current() const { return install_dir() / "demo"; }
  fs::path old() const { return install_dir() / "demo.old"; }
  fs::path staging() const { return install_dir() / "demo.staging"; }
  fs::path job() const { return dir_ / "downloads" / "demo"; }

  // The object of a content in the job folder, as the transfer leaves it.
  void put_object(const std::string& bytes) { write_text(job() / sha256_hex(bytes), bytes); }
  void clear_job() { fs::remove_all(job()); }

  InstallRequest request(const std::string& version, const std::vector<Content>& files,
                         std::string exe = "bin/run", std::string platform = "linux") {
    PlatformBuild build{std::move(exe), {"--vollbild", "a b"}, {}};
    for (const Content& c : files) build.files.push_back(entry(c));
    InstallRequest r;
    r.server_text = " https://spiele.example/ ";
    r.release.id = "demo";
    r.release.name = "Demo Spiel";
    r.release.version = version;
    r.release.kind = EntryKind::Program;
    r.release.description = "Ein \"Test\"\nmit Umbruch";
    r.release.platforms[platform] = build;
    r.platform = std::move(platform);
    r.install_dir = install_dir();
    r.keep_previous = keep_previous_;
    return r;
  }

  // An install as the worker runs it: every object present, then the job
  // folder removed.
  void install_with_objects(const std::string& version, const std::vector<Content>& files) {
    for (const Content& c : files) put_object(c.bytes);
    auto done = install_release(request(version, files), job());
    ASSERT_TRUE(done) << done.error().text();
    clear_job();
  }

  // The regular files below a version folder with their contents, leaving
  // out what the install writes itself.
  static std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const fs::path rel = fs::relative(e.path(), folder);
      if (e.is_regular_file() && *rel.begin() != ".ludorin" && rel != "ludorin.toml")
        out[rel.generic_string()] = read_text(e.path());
    }
    return out;
  }

  test::TempDir dir_;
  bool keep_previous_ = true;
};

}  // namespace ludorin::test

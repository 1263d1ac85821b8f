/*
 * Gives tests folders and environment variables that are put back when their object ends. TempDir
 * creates a randomly named folder under LUDORIN_TEST_TMP, or under the system's temporary folder
 * when that is unset or empty, and deletes it in its destructor. ScopedEnv remembers a variable's
 * former value and sets it again. write_text() and read_text() move whole files as raw bytes.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/env.h"
#include "support/set_env.h"

namespace ludorin::test {

namespace fs = std::filesystem;

static fs::path temp_root() {
  if (const auto root = platform::get_env("LUDORIN_TEST_TMP"); root && !root->empty()) {
    const fs::path path = platform::path_from_utf8(*root);
    fs::create_directories(path);
    return path;
  }
  return fs::temp_directory_path();
}

TempDir::TempDir() {
  const fs::path root = temp_root();
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  // create_directory() is false when the name is taken: another test's, or
  // one a crashed run left behind.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "ludorin-test-";
    for (int i = 0; i < 8; ++i) name += kLetters[pick(random)];
    if (fs::create_directory(root / name)) {
      // canonical() needs an existing folder, so it comes after the creation; it resolves symbolic
      // links, which keeps path_ comparable with paths that were resolved elsewhere.
      path_ = fs::canonical(root / name);
      return;
    }
  }
  throw std::runtime_error("cannot create a test folder");
}

TempDir::~TempDir() {
  // A destructor must not throw, so the file system calls report into ec; a folder that cannot be
  // removed stays behind.
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void write_text(const fs::path& path, std::string_view text) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) throw std::runtime_error("cannot write " + platform::utf8_text(path));
}

// A file that cannot be opened reads as an empty text, which read_shown_args() turns into no
// result.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScopedEnv::ScopedEnv(std::string name, const char* value) : name_(std::move(name)) {
  // had_value_ tells a variable that was unset from one that was empty: the destructor unsets the
  // first and gives the second its empty text back.
  if (const auto old = platform::get_env(name_.c_str())) {
    had_value_ = true;
    old_value_ = *old;
  }
  set_env(name_, value);
}

ScopedEnv::ScopedEnv(std::string name, const fs::path& value)
    : ScopedEnv(std::move(name), platform::utf8_text(value).c_str()) {}

ScopedEnv::~ScopedEnv() { set_env(name_, had_value_ ? old_value_.c_str() : nullptr); }

}  // namespace ludorin::test

#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/utf8_path.h"

namespace ludorin::test {

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return platform::join_utf8(path_, name); }

 private:
  std::filesystem::path path_;
};

// Writes a file, creating its folders.
void write_text(const std::filesystem::path& path, std::string_view text);
std::string read_text(const std::filesystem::path& path);

// Sets an environment variable for the lifetime of the object, then
// restores the previous value.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const char* value);  // nullptr unsets
  ScopedEnv(std::string name, const std::filesystem::path& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_value_ = false;
  std::string old_value_;
};

// A fresh home folder for one test, with a data directory below it that
// does not exist yet; the test hands data_dir() in where the program would
// resolve its own.
class TempHome {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path data_dir() const { return dir_.path() / "data" / "ludorin"; }

 private:
  TempDir dir_;
};

}  // namespace ludorin::test

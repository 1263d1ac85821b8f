// Every test binary runs with a temporary HOME, so no test can ever read or
// write the developer's real Ludorin data.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct PrivateHome {
  PrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ludorin-home-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      ::setenv("HOME", pattern.c_str(), 1);
      ::unsetenv("XDG_DATA_HOME");
      path = pattern;
    }
  }
  ~PrivateHome() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

const PrivateHome private_home;

}  // namespace

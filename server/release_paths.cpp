/*
 * Refuses releases whose names would collide or hit a device once installed. check_release_names()
 * checks the id, then each build on its own, so two platforms may list the same path. Within a
 * build, paths are compared by a key that depends on the target system.
 */
#include "server/release_paths.h"

#include <map>
#include <string>
#include <string_view>

#include "platform/utf8_path.h"
#include "server/release_id.h"
#include "server/safe_path.h"
#include "server/windows_names.h"

namespace ludorin {

namespace {

bool has_device_component(const std::filesystem::path& rel) {
  for (const auto& part : rel)
    if (is_windows_device_name(platform::utf8_text(part))) return true;
  return false;
}

// Folding each component separately keeps the folder structure in the key, so "a/b" and "ab" stay
// apart.
std::string windows_key(const std::filesystem::path& rel) {
  std::string key;
  for (const auto& part : rel) key += windows_name_key(platform::utf8_text(part)) + '/';
  return key;
}

Status check_build(const PlatformBuild& build, platform::Os os) {
  const bool windows = os == platform::Os::Windows;
  if (auto exe = safe_relative_path(build.exe); exe && windows && has_device_component(*exe))
    return fail("Gerätename im Release-Pfad: " + build.exe);
  struct Seen {
    const std::string* path;
    std::string normal;
  };
  std::map<std::string, Seen> seen;  // by the name the system stores
  for (const FileEntry& file : build.files) {
    auto rel = safe_relative_path(file.path);
    // A path the path rule rejects is skipped here, not accepted; this function reports only
    // devices and collisions.
    if (!rel) continue;
    if (windows && has_device_component(*rel)) return fail("Gerätename im Release-Pfad: " + file.path);
    std::string normal = platform::generic_utf8_text(*rel);
    std::string key = windows ? windows_key(*rel) : normal;
    const auto [it, added] = seen.emplace(std::move(key), Seen{&file.path, normal});
    if (added) continue;
    // Elsewhere than on Windows the key is the normal form itself, so a collision is a plain
    // duplicate. On Windows "Bin/a.dll" and "bin/A.dll" share a key but differ in normal form, and
    // the message names both.
    if (it->second.normal != normal)
      return fail("Pfade im Release benennen unter Windows dieselbe Datei: " + *it->second.path + " und " + file.path);
    return fail("Pfad doppelt im Release: " + file.path);
  }
  return {};
}

}  // namespace

Status check_release_names(const Release& release, platform::Os os) {
  if (auto id = check_release_id(release.id); !id) return id;
  for (const auto& [key, build] : release.platforms)
    if (auto checked = check_build(build, os); !checked) return checked;
  return {};
}

}  // namespace ludorin

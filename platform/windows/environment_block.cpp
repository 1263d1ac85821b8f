/*
 * Merges the process's environment with additions into the single string a new process is given.
 * current_environment splits the system's block into entries; environment_block drops those an
 * addition replaces, appends the additions, sorts and joins. Replacing and sorting both compare
 * through name_of and compare_names, so they agree on which names are the same.
 */
#include "platform/windows/environment_block.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/windows/wide_text.h"

namespace ludorin::platform {

namespace {

// The hidden per-drive entries ("=C:=C:\games") start with "=": their name
// runs to the second one.
std::wstring_view name_of(std::wstring_view entry) {
  // Searching from index 1 skips a leading "=": "PATH=x" gives "PATH", "=C:=C:\games" gives "=C:".
  // Without a further "=" the whole entry is the name.
  return entry.substr(0, entry.find(L'=', 1));
}

int compare_names(std::wstring_view a, std::wstring_view b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE);
}

}  // namespace

std::wstring environment_block(const std::vector<std::wstring>& inherited,
                               const std::map<std::string, std::string>& additions) {
  std::vector<std::wstring> entries;
  std::vector<std::wstring> added;
  for (const auto& [name, value] : additions) added.push_back(widen(name) + L"=" + widen(value));
  for (const auto& entry : inherited) {
    const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::wstring& a) {
      return compare_names(name_of(entry), name_of(a)) == CSTR_EQUAL;
    });
    if (!replaced) entries.push_back(entry);
  }
  entries.insert(entries.end(), added.begin(), added.end());
  std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
    return compare_names(name_of(a), name_of(b)) == CSTR_LESS_THAN;
  });
  std::wstring block;
  for (const auto& entry : entries) {
    block += entry;
    block += L'\0';
  }
  // An empty block still needs its two NULs.
  if (entries.empty()) block += L'\0';
  block += L'\0';
  return block;
}

std::vector<std::wstring> current_environment() {
  std::vector<std::wstring> out;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return out;
  // An empty entry marks the end of the block; the extra 1 steps over each entry's NUL.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wstring_view(entry).size() + 1)
    out.emplace_back(entry);
  ::FreeEnvironmentStringsW(block);
  return out;
}

}  // namespace ludorin::platform

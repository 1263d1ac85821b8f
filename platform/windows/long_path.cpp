#include "platform/windows/long_path.h"

#include <windows.h>

namespace ludorin::platform {

namespace {

// CreateDirectoryW stops 12 characters short of MAX_PATH (room for an 8.3
// name), and a pattern or a child name is often added to what this returns.
constexpr std::size_t kClassicLimit = MAX_PATH - 12 - 8;

bool already_extended(const std::wstring& text) {
  return text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\") || text.starts_with(L"\\??\\");
}

std::wstring full_path(const std::wstring& text) {
  std::wstring out(text.size() + MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetFullPathNameW(text.c_str(), static_cast<DWORD>(out.size()), out.data(), nullptr);
    if (n == 0) return text;  // left to the call that uses it to report
    if (n < out.size()) {
      out.resize(n);
      return out;
    }
    out.resize(n);
  }
}

}  // namespace

std::wstring extended_path(const std::filesystem::path& path, ExtendedWhen when) {
  const std::wstring& text = path.native();
  if (already_extended(text) || (when == ExtendedWhen::Needed && text.size() < kClassicLimit)) return text;
  const std::wstring full = full_path(text);
  if (already_extended(full)) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::wstring> short_path(const std::filesystem::path& path) {
  const std::wstring extended = extended_path(path);
  std::wstring out(extended.size() + 1, L'\0');
  const DWORD n = ::GetShortPathNameW(extended.c_str(), out.data(), static_cast<DWORD>(out.size()));
  if (n == 0 || n >= out.size()) return std::nullopt;
  out.resize(n);
  if (out.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + out.substr(8);
  if (out.starts_with(L"\\\\?\\")) return out.substr(4);
  return out;
}

}  // namespace ludorin::platform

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

std::wstring extended_path(const std::filesystem::path& path) {
  const std::wstring& text = path.native();
  if (text.size() < kClassicLimit || already_extended(text)) return text;
  const std::wstring full = full_path(text);
  if (already_extended(full)) return full;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace ludorin::platform

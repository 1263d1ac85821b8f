/*
 * Writes a whole buffer to a file handle and, as a separate last step, flushes and closes it.
 */
#include "platform/write_all.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/system_error.h"

namespace ludorin::platform {

Status write_all(NativeHandle file, std::string_view bytes) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) return fail_last_error();
    // Only what was really written is dropped, so the loop sends the rest after a short write.
    bytes.remove_prefix(written);
  }
  return {};
}

Status sync_and_close(NativeHandle file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  // The flush's code is saved at once, before CloseHandle can change the last error.
  const DWORD synced = ::FlushFileBuffers(handle) ? ERROR_SUCCESS : ::GetLastError();
  if (!::CloseHandle(handle) && synced == ERROR_SUCCESS) return fail_last_error();
  if (synced != ERROR_SUCCESS) return fail(system_error_text(synced));
  return {};
}

}  // namespace ludorin::platform

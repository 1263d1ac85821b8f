/*
 * Creates files under names not yet in use and writes them to disk. create and create_unique both
 * open through create_new, which fails when the name is taken. The NewFile they return is filled
 * by write and finished by sync_and_close, which gives up the handle, so it comes last.
 */
#include "platform/new_file.h"

#include <windows.h>

#include <string>
#include <utility>

#include "platform/windows/regular_handle.h"
#include "platform/windows/system_error.h"
#include "platform/windows/wide_text.h"
#include "platform/write_all.h"
#include "platform/windows/long_path.h"

namespace ludorin::platform {

namespace {

// CREATE_NEW also refuses a link at the name instead of creating its target
// somewhere else. There are no modes: the file takes its folder's rules.
HANDLE create_new(const std::filesystem::path& path) {
  return ::CreateFileW(extended_path(path).c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

Result<NewFile> NewFile::create(const std::filesystem::path& path, unsigned /*mode*/) {
  const HANDLE file = create_new(path);
  if (file == INVALID_HANDLE_VALUE) return fail_last_error();
  return NewFile(reinterpret_cast<NativeHandle>(file), path);
}

Result<NewFile> NewFile::create_unique(const std::filesystem::path& folder, std::string_view prefix,
                                       unsigned /*mode*/) {
  // Tries prefix0, prefix1 and so on up to prefix99999. CREATE_NEW checks and creates in one step,
  // so two processes cannot both get the same name; the later one moves on to the next number.
  for (unsigned n = 0; n < 100000; ++n) {
    const std::filesystem::path path = folder / widen(std::string(prefix) + std::to_string(n));
    const HANDLE file = create_new(path);
    if (file != INVALID_HANDLE_VALUE) return NewFile(reinterpret_cast<NativeHandle>(file), path);
    if (::GetLastError() != ERROR_FILE_EXISTS) return fail_last_error();
  }
  return fail(system_error_text(ERROR_FILE_EXISTS));
}

Status NewFile::write(std::string_view bytes) {
  if (!handle_.valid()) return fail(system_error_text(ERROR_INVALID_HANDLE));
  return write_all(handle_.get(), bytes);
}

Status NewFile::sync_and_close() {
  if (!handle_.valid()) return fail(system_error_text(ERROR_INVALID_HANDLE));
  // release gives up ownership first, so handle_ does not close the handle a second time. The bare
  // name would find this method, hence the `platform::`.
  return platform::sync_and_close(handle_.release());
}

}  // namespace ludorin::platform

/*
 * Takes the wording of three file errors from platform::system_error_text() by Windows error code,
 * so that tests need not spell it out.
 */
#include "support/os_texts.h"

#include <windows.h>

#include "platform/windows/system_error.h"

namespace ludorin::test {

std::string missing_file_text() { return platform::system_error_text(ERROR_FILE_NOT_FOUND); }
std::string missing_folder_text() { return platform::system_error_text(ERROR_PATH_NOT_FOUND); }
std::string write_to_folder_text() { return platform::system_error_text(ERROR_ACCESS_DENIED); }

}  // namespace ludorin::test

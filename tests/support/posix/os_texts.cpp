/*
 * Takes the expected texts from errno values, with ENOENT for both kinds of missing path.
 */
#include "support/os_texts.h"

#include <cerrno>

#include "platform/error.h"

namespace ludorin::test {

std::string missing_file_text() { return os_error_text(ENOENT); }
std::string missing_folder_text() { return os_error_text(ENOENT); }
std::string write_to_folder_text() { return os_error_text(EISDIR); }

}  // namespace ludorin::test

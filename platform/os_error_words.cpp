/*
 * Sorts errno values into a few classes and words a failure by its class, with the system's text
 * and code kept in the message.
 */
#include "platform/os_error_words.h"

#include <cerrno>

namespace ludorin::platform {

OsErrorClass errno_class(int value) {
  switch (value) {
    case ENOENT:
    case ENOTDIR:
      return OsErrorClass::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return OsErrorClass::AccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota counts as a full disk.
    case EDQUOT:
#endif
      return OsErrorClass::DiskFull;
    default:
      return OsErrorClass::Other;
  }
}

std::string worded_os_error(OsErrorClass kind, std::string_view system_text, long long code) {
  // Holds only the closing bracket, since each form opens its own: code 2 gives "... nicht
  // gefunden (text, os error 2)", or "text (os error 2)" for Other.
  const std::string tail = "os error " + std::to_string(code) + ")";
  switch (kind) {
    case OsErrorClass::NotFound:
      return "Datei oder Ordner nicht gefunden (" + std::string(system_text) + ", " + tail;
    case OsErrorClass::AccessDenied:
      return "Zugriff verweigert (" + std::string(system_text) + ", " + tail;
    case OsErrorClass::DiskFull:
      return "Datenträger voll (" + std::string(system_text) + ", " + tail;
    case OsErrorClass::Other:
      break;
  }
  return std::string(system_text) + " (" + tail;
}

}  // namespace ludorin::platform

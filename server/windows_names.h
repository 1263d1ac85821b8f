#pragma once
// How Windows reads a file-name component, which decides whether two
// names from a server land on one file there or on a device instead.

#include <string>
#include <string_view>

namespace ludorin {

// CON, PRN, AUX, NUL, COM1–COM9 and LPT1–LPT9, in any case, also with an
// extension or trailing spaces ("nul.txt", "Con "): Windows opens the
// device, not a file.
bool is_windows_device_name(std::string_view component);

// The name Windows stores: trailing dots and spaces dropped, and compared
// without regard to case. Two components with one key name the same file.
std::string windows_name_key(std::string_view component);

}  // namespace ludorin

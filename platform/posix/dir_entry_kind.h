#pragma once
// How a listed entry's kind is decided; apart from the walk so that the
// lookup taken where the listing gives no type can be tested on any file
// system.

#include "platform/dir_walk.h"

namespace ludorin::platform {

// From the listing's type byte (`d_type`); where that is DT_UNKNOWN, from a
// lookup of `name` in the folder `dir_fd` that does not follow a link. An
// entry that is gone by then is Other.
DirEntry::Kind entry_kind(int dir_fd, const char* name, unsigned char d_type);

}  // namespace ludorin::platform

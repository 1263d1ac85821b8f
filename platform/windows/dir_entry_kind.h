#pragma once
// How a listed entry's kind is decided; apart from the walk so that every
// case can be tested, also those Wine cannot create.

#include "platform/dir_walk.h"

namespace ludorin::platform {

// From the attributes and reparse tag a listing gives (dwReserved0 of
// WIN32_FIND_DATAW). A reparse point that stands for another name (symbolic
// link, junction) is a Link; other reparse points (cloud placeholders,
// deduplicated files) are the entry itself. A reparse point without a tag
// counts as a link: no real tag is 0, and Wine reports its links that way.
DirEntry::Kind entry_kind(unsigned long attributes, unsigned long reparse_tag);

}  // namespace ludorin::platform

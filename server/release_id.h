#pragma once
#include <string_view>

#include "platform/error.h"

namespace ludorin {

// A release id names folders ("{id}", "{id}.staging", ...) and the server
// folder of the release, so it must be one plain file-name component that
// names no other entry's folder on any system:
// - not empty, ".", or "..", and without "/", "\", ":" or NUL
//   ("Unsicherer Pfad im Release: {id}");
// - not ending in ".staging", ".old" or ".swap", the names of an install's
//   working folders, nor in a dot or a space, which Windows drops, nor a
//   Windows device name ("Ungültige Release-ID: {id} ({reason})").
Status check_release_id(std::string_view id);

}  // namespace ludorin

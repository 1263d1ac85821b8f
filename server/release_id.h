#pragma once
#include <string_view>

#include "core/error.h"

namespace ludorin {

// A release id names folders ("{id}", "{id}.staging", ...) and the server
// folder of the release, so it must be one plain file-name component: not
// empty, ".", or "..", and without "/", "\", ":" or NUL. Otherwise
// "Unsicherer Pfad im Release: {id}".
Status check_release_id(std::string_view id);

}  // namespace ludorin

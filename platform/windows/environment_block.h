#pragma once
#include <map>
#include <string>
#include <vector>

namespace ludorin::platform {

// The environment block CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT:
// `inherited` ("name=value" entries) with `additions` (UTF-8) put in place
// of variables of the same name, names compared without case as Windows
// does; sorted by name the same way, each entry ended by a NUL and the
// block by another.
std::wstring environment_block(const std::vector<std::wstring>& inherited,
                               const std::map<std::string, std::string>& additions);

// This process's environment as "name=value" entries.
std::vector<std::wstring> current_environment();

}  // namespace ludorin::platform

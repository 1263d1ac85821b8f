#pragma once
// Two Unicode properties that Windows does not offer: together they decide
// whether a capital sigma ends a word.

namespace ludorin::platform {

bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);

}  // namespace ludorin::platform

#pragma once
// How long after a click a second one still makes a double click.

#include <chrono>

namespace ludorin::platform {

std::chrono::milliseconds double_click_time();

}  // namespace ludorin::platform

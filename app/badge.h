#pragma once
#include <string>

#include "app/colour.h"

namespace ludorin {

// A small coloured label in view data.
struct Badge {
  std::string text;
  Rgb fill;
  bool operator==(const Badge&) const = default;
};

}  // namespace ludorin

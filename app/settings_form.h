#pragma once
// What the settings tab edits before "Speichern": a working copy of the
// settings.

#include "core/config.h"

namespace ludorin {

struct SettingsForm {
  Config draft;
};

}  // namespace ludorin

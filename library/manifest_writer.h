#pragma once
// Writes a project manifest as the text of a "ludorin.toml".

#include <string>

#include "library/manifest.h"

namespace ludorin {

// Top-level keys in the order id, name, version, kind, description, then the
// tables [launch.windows], [launch.linux] (exe, args, workdir, env) and
// [update]; absent parts are left out. load_manifest reads the text back to
// the same manifest.
std::string render_manifest(const ProjectManifest& manifest);

}  // namespace ludorin

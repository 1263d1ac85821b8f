#include "library/manifest.h"

namespace ludorin {

Result<ProjectManifest> load_manifest(const std::filesystem::path&) { return fail("not yet readable"); }
std::string slugify(std::string_view) { return {}; }

}  // namespace ludorin

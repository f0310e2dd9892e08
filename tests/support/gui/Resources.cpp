#include "support/gui/Resources.h"

#include "fwk/util/ImageCache.h"

namespace guitest {

std::string GeneratedResourceDir() { return STATION_RESOURCE_DIR; }

void UseGeneratedResources() { MyUtils::SetResourcePath(GeneratedResourceDir() + "/"); }

} // namespace guitest

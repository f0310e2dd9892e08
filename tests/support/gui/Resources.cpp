#include "support/gui/Resources.h"

#include "fwk/util/ImageCache.h"

#include <fstream>
#include <sstream>

namespace guitest {

std::string GeneratedResourceDir() { return STATION_RESOURCE_DIR; }

void UseGeneratedResources() { MyUtils::SetResourcePath(GeneratedResourceDir() + "/"); }

std::string LayoutResourceDir(const std::string& key)
{
    // Only the keys of the generator's list: the folder is never made from the text alone.
    std::ifstream keys(GeneratedResourceDir() + "/layouts/keys.txt");
    std::string line;
    while (std::getline(keys, line)) {
        std::istringstream fields(line);
        std::string listed;
        if (fields >> listed && listed == key)
            return GeneratedResourceDir() + "/layouts/" + listed;
    }
    return {};
}

bool UseLayoutResources(const std::string& key)
{
    const std::string dir = LayoutResourceDir(key);
    if (dir.empty())
        return false;
    MyUtils::SetResourcePath(dir + "/");
    return true;
}

} // namespace guitest

#pragma once
// Where a help picture draws its page and close buttons: on the areas where the layout's help takes
// their touches, the close of the layouts with the page column (which close on a touch anywhere
// below it) in the lower right corner.
#include "menu/overlays/HelpTables.h"

#include <vector>

namespace assetgen {

struct HelpButton {
    int x, y, w, h;
    help::Action action;
};

std::vector<HelpButton> HelpButtons(int layoutVariant, int screenW, int screenH);

} // namespace assetgen

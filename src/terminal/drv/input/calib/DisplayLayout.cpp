/*
 * Answers where the displays and the GUI window are, by default through SDL. Calibration code
 * reaches the current layout through DisplayLayout(), while SetDisplayLayout() swaps the shared
 * pointer behind it.
 */
#include "drv/input/calib/DisplayLayout.h"

#include "gui/TAppGuiModule.h"

#include <SDL.h>

#include <atomic>

namespace {

class SdlDisplayLayout final : public IDisplayLayout {
public:
    std::vector<CalibRect> displays() override
    {
        std::vector<CalibRect> out;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r{};
            // A display whose bounds can't be read is left out, so a position in the result need
            // not be SDL's display index.
            if (SDL_GetDisplayBounds(i, &r) == 0) out.push_back({r.x, r.y, r.w, r.h});
        }
        return out;
    }
    bool window_position(int32_t* x, int32_t* y) override
    {
        SDL_Renderer* renderer = GetGuiRenderer();
        SDL_Window* window = renderer ? SDL_RenderGetWindow(renderer) : nullptr;
        if (!window) return false;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window, &wx, &wy);
        *x = wx;
        *y = wy;
        return true;
    }
};

SdlDisplayLayout gSdlLayout;
std::atomic<IDisplayLayout*> gLayout{&gSdlLayout};

} // namespace

IDisplayLayout& DisplayLayout() { return *gLayout.load(); }
// The swap is atomic, but references handed out earlier still point to the old layout, which must
// outlive their use.
void SetDisplayLayout(IDisplayLayout* layout) { gLayout.store(layout ? layout : &gSdlLayout); }

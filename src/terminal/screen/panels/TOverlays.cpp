/*
 * Ties three overlay names to factory functions, one per overlay type, all made from one template.
 */
#include "screen/panels/TOverlays.h"

#include "menu/overlays/THelpSystem2.h"
#include "menu/overlays/TScreenSaver.h"

namespace screen {

namespace {
template <class T>
station::OverlayParts Make(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
{
    auto* overlay = new T(renderer, x, y, w, h, name);
    // Both parts refer to the one object made above, so it must be deleted only once.
    return {overlay, overlay};
}
} // namespace

void InstallPlayerOverlays()
{
    station::RegisterOverlayClass("Help1", Make<THelpSystem2>);
    station::RegisterOverlayClass("LastGames1", Make<TLastGames>);
    station::RegisterOverlayClass("ScreenSaver1", Make<TScreenSaver>);
}

} // namespace screen

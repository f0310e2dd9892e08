/*
 * Keeps two registries of maker functions, one for bottom panels by class name and one for
 * overlays by module name. Layouts register their makers first; the system GUI then asks for a
 * variant's panel or a named overlay, and the maker found is called to build it. One mutex guards
 * both registries.
 */
#include "app/PlayerLayout.h"

#include <map>
#include <mutex>

namespace station {

namespace {

std::mutex gMakersMutex;
// The map is created on first use. It does no locking itself, so hold gMakersMutex for as long as
// the reference or an iterator is in use.
std::map<std::string, BottomPanelMaker>& Makers()
{
    static std::map<std::string, BottomPanelMaker> makers;
    return makers;
}
std::map<std::string, OverlayMaker>& OverlayMakers()
{
    static std::map<std::string, OverlayMaker> makers;
    return makers;
}

} // namespace

std::string BottomPanelClassOf(int32_t layoutVariant)
{
    switch (layoutVariant) {
    case 1: return "TBottomPanelTREVIX";
    case 2: return "TBottomPanelPALVIN";
    case 3: return "TBottomPanelPALVIN2";
    case 4: return "TBottomPanelSIVRO";
    case 5: return "TBottomPanelOSKEL";
    case 6: return "TBottomPanelMARLET";
    case 7:
    case 9: return "TBottomPanelKORVA";   // TOLVANE shows exactly the KORVA panel
    case 8: return "TBottomPanelQUENDO";
    default: return "";
    }
}

bool HasRacetrackSkins(int32_t layoutVariant) { return layoutVariant != 5 && layoutVariant != 6; }

const char* DefaultGlobalFontSize(int32_t layoutVariant) { return layoutVariant == 8 ? "16" : "15"; }

void RegisterBottomPanelClass(const std::string& className, BottomPanelMaker maker)
{
    std::lock_guard<std::mutex> lock(gMakersMutex);
    Makers()[className] = std::move(maker);
}

bool HasBottomPanelClass(const std::string& className)
{
    std::lock_guard<std::mutex> lock(gMakersMutex);
    // True also for a registered but empty maker, for which MakeBottomPanel still returns null.
    return Makers().count(className) != 0;
}

IPlayerBottomPanel* MakeBottomPanel(int32_t layoutVariant, gcn::Container* parent, int x, int y, int w, int h)
{
    BottomPanelMaker maker;
    {
        std::lock_guard<std::mutex> lock(gMakersMutex);
        auto it = Makers().find(BottomPanelClassOf(layoutVariant));
        if (it == Makers().end())
            return nullptr;
        // The maker is copied and called after the lock is released. The mutex is not recursive,
        // so a maker that registers or looks up a class would otherwise block itself.
        maker = it->second;
    }
    // Calling an empty std::function would throw, so it is answered with null.
    return maker ? maker(parent, x, y, w, h) : nullptr;
}

void ClearBottomPanelClasses()
{
    std::lock_guard<std::mutex> lock(gMakersMutex);
    Makers().clear();
    OverlayMakers().clear();
}

void RegisterOverlayClass(const std::string& moduleName, OverlayMaker maker)
{
    std::lock_guard<std::mutex> lock(gMakersMutex);
    OverlayMakers()[moduleName] = std::move(maker);
}

OverlayParts MakeOverlay(const std::string& moduleName, SDL_Renderer* renderer, int x, int y, int w, int h)
{
    OverlayMaker maker;
    {
        std::lock_guard<std::mutex> lock(gMakersMutex);
        auto it = OverlayMakers().find(moduleName);
        if (it == OverlayMakers().end())
            return {};
        maker = it->second;
    }
    // The maker also receives the module name, so one maker can serve several overlays.
    return maker ? maker(renderer, x, y, w, h, moduleName) : OverlayParts{};
}

} // namespace station

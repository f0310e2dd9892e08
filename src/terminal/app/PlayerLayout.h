#pragma once
// What the system GUI needs of a player layout, and the factory through which it gets one. The
// layouts (their bottom panels and board modules) live in folders that build on this one: each
// registers its bottom panel class here under the class name the layout table gives, and the
// system GUI makes the one its layout variant names while it builds the player screen. The
// program's main installs the layouts of the build (InstallPlayerLayouts, defined by the layouts'
// library) before the start-up.
//
// Threads: registration before the draw thread starts (main), lookups and creation on the draw
// thread during the player-screen build.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gcn {
class Container;
class Widget;
} // namespace gcn

namespace station {

// What the system GUI reads and switches of the layout's bottom panel. Every widget may be null
// (a layout without it).
class IPlayerBottomPanel {
public:
    virtual ~IPlayerBottomPanel() = default;

    // The panel itself, a widget of the container it was made in.
    virtual gcn::Widget* GetPanelWidget() = 0;
    // Shows or hides the panel at once.
    virtual void SetPanelVisible(bool visible) = 0;
    // True once the layout's display of the finished round is over.
    virtual bool IsAfterGameDone() = 0;
    // The round's state line ("PLACE YOUR BETS", the number...) is hidden while a status box of the
    // system GUI covers the board, so that it never tells something the box contradicts.
    virtual void SetStateLineShown(bool /*shown*/) {}

    // The overlay shown while the station is locked.
    virtual gcn::Widget* GetClientLockOverlay() { return nullptr; }
    // The system GUI's box that tells the lock's reason: kept over the overlay whenever the panel
    // raises it.
    virtual void SetLockMessageBox(gcn::Widget* /*box*/) {}
    // The layout's own message box for the player (the round's notices, a critical error).
    virtual gcn::Widget* GetPlayerMessageBox() { return nullptr; }
    virtual gcn::Widget* GetStatisticsFrame() { return nullptr; }
    // The plain panel with the credit and bet meters, shown in round screenshots.
    virtual gcn::Widget* GetCreditsPanel() { return nullptr; }
    // The panels that take every touch while one of them is visible: payout, wheel choice, last
    // games, credit select, statistics, jackpot video, jackpot history, jackpot frame, presets,
    // client-lock overlay, kiosk tickets and its inner panel, in this order (missing ones left out).
    virtual std::vector<gcn::Widget*> GetTouchTakingPanels() { return {}; }
    // The panels a round screenshot hides (besides the lock overlay and the statistics frame):
    // wheel choice, last games, the jackpot video and its two labels, jackpot history, kiosk tickets.
    virtual std::vector<gcn::Widget*> GetScreenshotHiddenPanels() { return {}; }
};

// What the system GUI asks of the board module "BoardGraphics1".
class IPlayerBoard {
public:
    virtual ~IPlayerBoard() = default;
    // True once the board has shown the wins of the finished round.
    virtual bool AreWinsShown() = 0;
    // The next frame is drawn as a round screenshot's frame.
    virtual void SetScreenshotFrame(bool on) = 0;
};

// Makes the layout's bottom panel in the parent at (x, y), w x h; null when it cannot.
using BottomPanelMaker = std::function<IPlayerBottomPanel*(gcn::Container* parent, int x, int y, int w, int h)>;

// The bottom panel class of a layout variant (1 TREVIX ... 9 TOLVANE), "" for any other.
std::string BottomPanelClassOf(int32_t layoutVariant);
// Racetrack skins are loaded for every layout but OSKEL (5) and MARLET (6).
bool HasRacetrackSkins(int32_t layoutVariant);
// "16" for QUENDO (8), "15" for the others.
const char* DefaultGlobalFontSize(int32_t layoutVariant);

// A later registration of the same class replaces the earlier one.
void RegisterBottomPanelClass(const std::string& className, BottomPanelMaker maker);
bool HasBottomPanelClass(const std::string& className);
// The panel of the variant's class; null when the class is not registered or its maker fails.
IPlayerBottomPanel* MakeBottomPanel(int32_t layoutVariant, gcn::Container* parent, int x, int y, int w, int h);
// Forgets every registration (tests).
void ClearBottomPanelClasses();

// Defined by the layouts' library: registers the bottom panel of every layout of the build.
void InstallPlayerLayouts();

} // namespace station

class TGuiComponent;
struct SDL_Renderer;
namespace wsfwk_sdl2 {
class TAppModule;
}

namespace station {

// An overlay of the player screen ("Help1", "LastGames1", "ScreenSaver1"): a full-screen
// component that is also a module of its own.
struct OverlayParts {
    TGuiComponent* component = nullptr;
    wsfwk_sdl2::TAppModule* module = nullptr;
};
using OverlayMaker = std::function<OverlayParts(SDL_Renderer* renderer, int x, int y, int w, int h,
                                                const std::string& name)>;
void RegisterOverlayClass(const std::string& moduleName, OverlayMaker maker);
// Empty parts when no maker is registered under the name.
OverlayParts MakeOverlay(const std::string& moduleName, SDL_Renderer* renderer, int x, int y, int w, int h);

// What the system GUI asks of the last-games module "LastGames1".
class IRoundScreenshots {
public:
    virtual ~IRoundScreenshots() = default;
    // True once the finished round's screenshot has been saved.
    virtual bool IsScreenshotSaved() = 0;
};

} // namespace station

#pragma once
// A test layout for the player screen in a running station: a bottom panel with one plain
// widget for each panel the system GUI reads or switches, a board module and the three
// overlays, all made through the layout factory as the station's own layouts are. The flags
// are the answers the system GUI asks for; the widgets are there to be shown and hidden.
#include "app/PlayerLayout.h"
#include "fwk/app/TAppModule.h"
#include "gui/TGuiComponent.h"

#include <guichan/widgets/container.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace stationapp {

// The board module "BoardGraphics1" the test panel registers.
class TestBoard : public wsfwk_sdl2::TAppModule, public station::IPlayerBoard {
public:
    int32_t Load(void*) override { return 0; }
    bool AreWinsShown() override { return winsShown.load(); }
    void SetScreenshotFrame(bool on) override { screenshotFrames += on ? 1 : 0; }
    std::atomic<bool> winsShown{true};
    std::atomic<int> screenshotFrames{0};
};

// A plain panel that counts how often it was drawn.
class CountedPanel : public gcn::Container {
public:
    void draw(gcn::Graphics* graphics) override
    {
        ++draws;
        gcn::Container::draw(graphics);
    }
    int draws = 0;   // draw thread
};

class TestPanel : public gcn::Container, public station::IPlayerBottomPanel {
public:
    // The panel's own widgets, each a child of the panel, all hidden at first.
    enum Part { LOCK_OVERLAY, STATISTICS, CREDITS, PAYOUT, WHEEL_CHOICE, LAST_GAMES, PART_COUNT };
    static const char* const kPartNames[PART_COUNT];

    TestPanel(gcn::Container* parent, int x, int y, int w, int h);
    ~TestPanel() override;
    gcn::Widget* GetPanelWidget() override { return this; }
    void SetPanelVisible(bool visible) override { setVisible(visible); }
    bool IsAfterGameDone() override { return afterGameDone.load(); }
    void SetStateLineShown(bool shown) override { stateLineShown = shown; }
    gcn::Widget* GetClientLockOverlay() override { return parts[LOCK_OVERLAY]; }
    gcn::Widget* GetStatisticsFrame() override { return parts[STATISTICS]; }
    gcn::Widget* GetCreditsPanel() override { return parts[CREDITS]; }
    std::vector<gcn::Widget*> GetTouchTakingPanels() override
    {
        return {parts[PAYOUT], parts[WHEEL_CHOICE], parts[LAST_GAMES], parts[STATISTICS], parts[LOCK_OVERLAY]};
    }
    std::vector<gcn::Widget*> GetScreenshotHiddenPanels() override { return {parts[WHEEL_CHOICE], parts[LAST_GAMES]}; }

    CountedPanel* parts[PART_COUNT] = {};
    std::atomic<bool> afterGameDone{true};
    std::atomic<bool> stateLineShown{true};
};

// An overlay component that is a module of its own; "LastGames1" also answers for the round's
// screenshot.
class TestOverlay : public TGuiComponent, public wsfwk_sdl2::TAppModule, public station::IRoundScreenshots {
public:
    // Hidden until shown, as the station's overlays are.
    TestOverlay(SDL_Renderer* r, int x, int y, int w, int h, const std::string& name) : TGuiComponent(r, x, y, w, h, name)
    {
        SetVisible(false);
    }
    int Load() override { return 0; }
    int32_t Load(void*) override { return 0; }
    bool IsScreenshotSaved() override { return screenshotSaved.load(); }
    std::atomic<bool> screenshotSaved{false};
};

// Registers the test panel under the KORVA, SIVRO, TREVIX and OSKEL classes and, with overlays, the
// three overlays; without board the panel registers no board module. With menu the operator
// menu is a plain panel (open while visible) and the PIN dialog a plain widget.
void InstallTestLayout(bool overlays, bool board, bool menu = false);
// Forgets the test layout (the panel registers its board again from then on).
void RemoveTestLayout();
// The last test panel and board made, null before.
TestPanel* LastTestPanel();
// The stand-in menu's full-screen panel beside it in its parent (a side layer), while the menu lives.
CountedPanel* TestMenuSidePanel();
TestBoard* LastTestBoard();

} // namespace stationapp

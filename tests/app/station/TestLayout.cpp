#include "TestLayout.h"

#include "app/MenuLayer.h"
#include "app/TMenuGUI.h"
#include "fwk/app/TApplication.h"
#include "gui/comp/TPanelBase.h"

namespace stationapp {

namespace {

// Read when a TestPanel is constructed, not when its factory is registered, so it affects only
// panels built afterwards.
bool gRegisterBoard = true;
TestPanel* gLastPanel = nullptr;
TestBoard* gLastBoard = nullptr;
CountedPanel* gTestMenuSide = nullptr;

class TestMenu : public station::IOperatorMenu {
public:
    // With one full-screen panel beside it in its parent, as the station overview lies.
    TestMenu(gcn::Container* parent, int x, int y, int w, int h) : mPanel(parent, x, y, w, h), mParent(parent)
    {
        gTestMenuSide = &mSide;
        mSide.setDimension(gcn::Rectangle(0, 0, w, h));
        mSide.setVisible(false);
        parent->add(&mSide);
    }
    ~TestMenu() override
    {
        // The side panel is a member, so the parent must let go of it before it is destroyed with
        // the menu.
        mParent->remove(&mSide);
        gTestMenuSide = nullptr;
    }
    TPanelBase& Panel() override { return mPanel; }
    bool IsAnySubPanelVisible() override { return mPanel.isVisible() || mSide.isVisible(); }
    void GetBoxCorner(int& x, int& y) const override
    {
        x = 260;
        y = 60;
    }
    // The method is const but hands out widgets that callers may change, hence the cast.
    std::vector<gcn::Widget*> GetSideLayers() const override { return {const_cast<CountedPanel*>(&mSide)}; }

private:
    TPanelBase mPanel;
    CountedPanel mSide;
    gcn::Container* mParent;
};

class TestPinDialog : public station::IPinDialog {
public:
    TestPinDialog(gcn::Container* parent, int x, int y, int w, int h) : mParent(parent)
    {
        mWidget.setDimension(gcn::Rectangle(x, y, w, h));
        mWidget.setVisible(false);
        parent->add(&mWidget);
    }
    ~TestPinDialog() override { mParent->remove(&mWidget); }
    gcn::Widget& Widget() override { return mWidget; }
    // The three texts are ignored; opening only makes the widget visible.
    void Open(const std::string&, const std::string&, const std::string&) override { mWidget.setVisible(true); }

private:
    gcn::Container* mParent;
    gcn::Container mWidget;
};

class TestMenuLayer : public station::IMenuLayerFactory {
public:
    std::unique_ptr<station::IOperatorMenu> CreateMenu(gcn::Container* parent, int x, int y, int w, int h) override
    {
        return std::make_unique<TestMenu>(parent, x, y, w, h);
    }
    std::unique_ptr<station::IPinDialog> CreatePinDialog(gcn::Container* parent, int x, int y, int w, int h) override
    {
        return std::make_unique<TestPinDialog>(parent, x, y, w, h);
    }
    std::unique_ptr<station::IOnScreenKeyboard> CreateKeyboard(gcn::Container*, int, int, int, int) override
    {
        // A null result stands for a layout without a keyboard; the popup below is answered the
        // same way.
        return nullptr;
    }
    std::unique_ptr<station::IMenuPopup> CreatePopup(gcn::Container*, int, int, int, int, int, int, gcn::Image*,
                                                     gcn::SDLTrueTypeFont*, int, int) override
    {
        return nullptr;
    }
};

} // namespace

// The names follow the order of the parts array, so a new part needs its name at the same
// position.
const char* const TestPanel::kPartNames[PART_COUNT] = {"lock overlay", "statistics", "credits",
                                                       "payout",       "wheel choice", "last games"};

TestPanel::TestPanel(gcn::Container* parent, int x, int y, int w, int h)
{
    setDimension(gcn::Rectangle(x, y, w, h));
    parent->add(this);
    // The loop takes each pointer by reference so that the new panel is stored in the array. Sizes
    // use integer division: a 1920 by 1080 panel gets parts of 480 by 270.
    for (CountedPanel*& part : parts) {
        part = new CountedPanel();
        part->setDimension(gcn::Rectangle(0, 0, w / 4, h / 4));
        part->setVisible(false);
        add(part);
    }
    gLastPanel = this;
    // Static because its address is passed to Register and has to stay valid after the constructor
    // returns.
    static int loadNow = 1;
    if (gRegisterBoard) {
        auto* board = new TestBoard();
        board->Register(gApplication, "BoardGraphics1", &loadNow, -1);
        gLastBoard = board;
    }
}

TestPanel::~TestPanel()
{
    // If a newer panel was built before this one goes, the pointer already names that one and must
    // be kept.
    if (gLastPanel == this)
        gLastPanel = nullptr;
    for (CountedPanel*& part : parts) {
        remove(part);
        delete part;
        part = nullptr;
    }
}

void InstallTestLayout(bool overlays, bool board, bool menu)
{
    station::ClearBottomPanelClasses();
    station::SetMenuLayerFactory(menu ? std::make_shared<TestMenuLayer>() : nullptr);
    gRegisterBoard = board;
    gLastBoard = nullptr;
    for (const char* panel : {"TBottomPanelKORVA", "TBottomPanelSIVRO", "TBottomPanelTREVIX", "TBottomPanelOSKEL"})
        station::RegisterBottomPanelClass(panel, [](gcn::Container* parent, int x, int y, int w, int h) {
            // The cast makes the lambda return the interface type instead of TestPanel.
            return static_cast<station::IPlayerBottomPanel*>(new TestPanel(parent, x, y, w, h));
        });
    if (!overlays)
        return;
    for (const char* name : {"Help1", "LastGames1", "ScreenSaver1"})
        station::RegisterOverlayClass(name, [](SDL_Renderer* r, int x, int y, int w, int h, const std::string& n) {
            auto* overlay = new TestOverlay(r, x, y, w, h, n);
            // One object fills both places of the pair.
            return station::OverlayParts{overlay, overlay};
        });
}

void RemoveTestLayout()
{
    station::ClearBottomPanelClasses();
    station::SetMenuLayerFactory(nullptr);
    // Back to the initial value, so a later test that installs nothing still gets a board with its
    // panel.
    gRegisterBoard = true;
    gLastPanel = nullptr;
    gLastBoard = nullptr;
}

TestPanel* LastTestPanel() { return gLastPanel; }
CountedPanel* TestMenuSidePanel() { return gTestMenuSide; }
TestBoard* LastTestBoard() { return gLastBoard; }

} // namespace stationapp

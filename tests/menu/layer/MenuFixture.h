#pragma once
// The operator-menu layer on a hidden window (Xvfb): an application with in-memory parameters and
// a captured log, a stand-in "HID1", the station's texture graphics, image loader and GUI object
// over a top container of the screen's size, the generated artwork, and the menu GUI with a
// factory that records what it was asked to make and hands out this folder's real pieces.
#include "app/TMenuGUI.h"
#include "db/TDBEventHandler.h"
#include "fwk/app/TApplication.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "menu/StationMenuLayer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/gui/FakeHumanInputDevices.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace menutest {

// Also the application's command handler: it notes the commands it is handed ("RESTART", ...).
class MenuApp : public wsfwk_sdl2::TApplication, public TDBEventHandler {
public:
    explicit MenuApp(const std::string& logPath) { Open(logPath, nullptr, nullptr, false); }
    ~MenuApp() override { Close(); }
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override;
    std::vector<std::string> Lines();
    int Count(const std::string& part);
    // The level of the last line that holds the part; -1 without one.
    int LevelOf(const std::string& part);
    // The main loop's and the draw thread's action work, as one pass of each would run it.
    void Pass();
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override;
    std::vector<std::string> Commands();

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
    std::vector<int32_t> mLevels;   // of each line
    std::vector<std::string> mCommands;
};

// Every Create call ("menu 230 157 820 710"), and every call on the popup box it made.
class RecordingLayer : public menu::StationMenuLayer {
public:
    std::unique_ptr<station::IOperatorMenu> CreateMenu(gcn::Container* parent, int x, int y, int w, int h) override;
    std::unique_ptr<station::IPinDialog> CreatePinDialog(gcn::Container* parent, int x, int y, int w, int h) override;
    std::unique_ptr<station::IOnScreenKeyboard> CreateKeyboard(gcn::Container* parent, int x, int y, int w,
                                                               int h) override;
    std::unique_ptr<station::IMenuPopup> CreatePopup(gcn::Container* parent, int x, int y, int w, int h, int columns,
                                                     int rows, gcn::Image* background, gcn::SDLTrueTypeFont* font,
                                                     int topOffset, int margin) override;
    std::vector<std::string> calls;
};

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the layout and the screen size the menu layer is built for.
    void Screen(int32_t layout, int w, int h);
    // Builds the layer into the top container.
    void Build();
    // One drawn frame: the draw thread's deferred calls, the widgets' logic and the drawing.
    void Frame();

    MyUtils::InstalledClock clock{5000};
    stationtest::TempDir dir{"menu"};
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<MenuApp> app;
    guitest::FakeHumanInputDevices* hid = nullptr;   // owned by the application
    std::shared_ptr<RecordingLayer> layer;
    std::unique_ptr<TMenuGUI> menu;
    // Lends the canvas's renderer as the application's GUI module's (the keyboard draws with it).
    std::unique_ptr<wsfwk_sdl2::TAppGuiModule> rendererGui;
    int32_t savedLayout = 0;
};

} // namespace menutest

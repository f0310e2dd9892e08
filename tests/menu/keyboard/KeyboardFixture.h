#pragma once
// The on-screen keyboard on a hidden window (Xvfb): an application with in-memory parameters and a
// captured log, a GUI module that lends the window's renderer, the widget library's GUI object over
// a top container of 1920 x 1080, the generated fonts and key pictures beside a layout file the test
// writes (or the generated one), and the manual clock.
#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "menu/keyboard/TKeyboard.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/gui/Screenshot.h"

#include <guichan/mouseevent.hpp>
#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace keyboardtest {

constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

class KeyboardApp : public wsfwk_sdl2::TApplication {
public:
    explicit KeyboardApp(const std::string& logPath) { Open(logPath, nullptr, nullptr, false); }
    ~KeyboardApp() override { Close(); }
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override;
    int Count(const std::string& part);
    // The posted actions' handlers of every queue, as a pass of the loops runs them.
    void Pass();

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// A GUI module that only lends the canvas's renderer.
class LendingGui : public wsfwk_sdl2::TAppGuiModule {
public:
    explicit LendingGui(SDL_Renderer* renderer) { mpRenderer = renderer; }
    ~LendingGui() override { mpRenderer = nullptr; }
};

// A key event read back from SDL's queue.
struct SentKey {
    bool down;
    int32_t code;
    uint16_t mod;
    bool marked;
    bool operator==(const SentKey& o) const
    {
        return down == o.down && code == o.code && mod == o.mod && marked == o.marked;
    }
};
void PrintTo(const SentKey& k, std::ostream* os);

class KeyboardFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the layout file beside the generated fonts and pictures.
    void WriteLayout(const std::string& xml);
    // Builds a keyboard as the menu GUI does and loads it; Load's result.
    bool Make();
    // One drawn frame (the slide step and the drawing).
    void Frame();
    // The key events SDL's queue holds now, taken out of it.
    std::vector<SentKey> TakeKeys();
    // A left-button touch at (x, y) relative to the keyboard; whether it was consumed.
    bool Touch(int type, int x, int y);
    bool Press(int x, int y) { return Touch(gcn::MouseEvent::PRESSED, x, y); }
    bool Drag(int x, int y) { return Touch(gcn::MouseEvent::DRAGGED, x, y); }
    bool Lift(int x, int y) { return Touch(gcn::MouseEvent::RELEASED, x, y); }
    // The centre of a key, relative to the keyboard.
    SDL_Point Centre(const std::string& id);

    MyUtils::InstalledClock clock{5000};
    stationtest::TempDir dir{"keyboard"};
    std::unique_ptr<guitest::Canvas> canvas;
    std::unique_ptr<LendingGui> lending;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<KeyboardApp> app;
    std::unique_ptr<TKeyboard> keyboard;
    std::vector<std::string> actions;   // "pressed 97", "released 97"
    int32_t savedLayout = 0;
};

// A three-row layout: shift and alt glyphs, a colour, widths, an alignment, the small font and a
// disabled key, the modifiers and the arrows.
extern const char* const kThreeRows;

// The fixture with a keyboard loaded from the three-row layout.
class ThreeRowKeyboard : public KeyboardFixture {
protected:
    void SetUp() override;
};

} // namespace keyboardtest

/*
 * Runs the operator-menu layer in a test process with real widgets while noting what passes
 * through it. An application keeps copies of its log lines, levels and commands behind one mutex,
 * and a layer factory writes each Create call as text into its calls vector before handing on to
 * the real one. The popup alone comes back wrapped, so later calls on it land in the same vector.
 * SetUp wires canvas, graphics, application and factory, a test may then pick another screen
 * before it builds the layer, and TearDown removes the canvas after the parts that draw on it.
 */
#include "MenuFixture.h"

#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/TImage.h"
#include "support/gui/Resources.h"

#include <cstdlib>

namespace menutest {

void MenuApp::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining)
{
    // A null entry is not captured but still reaches the base class. Text and level go in under
    // one lock, so an index means the same line in both vectors.
    if (entry) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(entry->text);
        mLevels.push_back(entry->level);
    }
    wsfwk_sdl2::TApplication::OnWriteLog(entry, remaining);
}

std::vector<std::string> MenuApp::Lines()
{
    // Poll comes before the lock: if it delivers entries through OnWriteLog on this thread, that
    // method needs the same mutex.
    wsfwk_sdl2::TLogManager::Poll();
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
}

int MenuApp::Count(const std::string& part)
{
    int n = 0;
    for (const std::string& line : Lines())
        n += line.find(part) != std::string::npos;
    return n;
}

int MenuApp::LevelOf(const std::string& part)
{
    // Lines() takes the mutex itself, so it has to return before the lock below. Both vectors only
    // grow, so the copy's indexes still fit mLevels if more lines arrive in between.
    const std::vector<std::string> lines = Lines();
    std::lock_guard<std::mutex> lock(mMutex);
    // Walks back from the newest line. The comparison comes before the decrement, so three lines
    // give 2, 1, 0 and an empty log skips the body.
    for (size_t i = lines.size(); i-- > 0;)
        if (lines[i].find(part) != std::string::npos && i < mLevels.size())
            return mLevels[i];
    return -1;
}

int MenuApp::OnDBCommand(const DBCommand& command, const std::string& /*clientId*/)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCommands.push_back(command.name);
    return 1;
}

std::vector<std::string> MenuApp::Commands()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCommands;
}

void MenuApp::Pass()
{
    ProcessPostedActions();
    ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

namespace {

std::string Rect(const char* what, int x, int y, int w, int h)
{
    return std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
           std::to_string(h);
}

// Hands every call on to the real box and notes it.
class RecordingPopup : public station::IMenuPopup {
public:
    // Owns the real box but only refers to the calls vector, so the layer that holds the vector
    // must outlive the popup.
    RecordingPopup(std::unique_ptr<station::IMenuPopup> real, std::vector<std::string>& calls)
        : mReal(std::move(real)), mCalls(calls)
    {
    }
    gcn::Widget& Widget() override { return mReal->Widget(); }
    void ShowPopup(const std::string& a, const std::string& b, const std::string& c, int ms, int i1, int i2, int i3,
                   int reserved) override
    {
        // The reserved value is left out of this record, while ShowAt writes it as its last
        // number. Tests compare whole strings, so the format counts.
        mCalls.push_back("popup '" + a + "' '" + b + "' '" + c + "' " + std::to_string(ms) + " " +
                         std::to_string(i1) + " " + std::to_string(i2) + " " + std::to_string(i3));
        mReal->ShowPopup(a, b, c, ms, i1, i2, i3, reserved);
    }
    void ShowAt(int x, int y, const std::string& a, const std::string& b, const std::string& c, int ms, int i1,
                int i2, int i3, int reserved) override
    {
        mCalls.push_back("at " + std::to_string(x) + " " + std::to_string(y) + " '" + a + "' '" + b + "' '" + c +
                         "' " + std::to_string(ms) + " " + std::to_string(i1) + " " + std::to_string(i2) + " " +
                         std::to_string(i3) + " " + std::to_string(reserved));
        mReal->ShowAt(x, y, a, b, c, ms, i1, i2, i3, reserved);
    }
    void HidePopup() override
    {
        mCalls.push_back("hide");
        mReal->HidePopup();
    }

private:
    std::unique_ptr<station::IMenuPopup> mReal;
    std::vector<std::string>& mCalls;
};

// A GUI module that only lends a renderer.
class LendingGui : public wsfwk_sdl2::TAppGuiModule {
public:
    explicit LendingGui(SDL_Renderer* renderer) { mpRenderer = renderer; }
    // Runs before the base destructor, which therefore finds no renderer: the pointer is only
    // borrowed from the canvas.
    ~LendingGui() override { mpRenderer = nullptr; }
};

} // namespace

std::unique_ptr<station::IOperatorMenu> RecordingLayer::CreateMenu(gcn::Container* parent, int x, int y, int w, int h)
{
    calls.push_back(Rect("menu", x, y, w, h));
    return StationMenuLayer::CreateMenu(parent, x, y, w, h);
}

std::unique_ptr<station::IPinDialog> RecordingLayer::CreatePinDialog(gcn::Container* parent, int x, int y, int w,
                                                                     int h)
{
    calls.push_back(Rect("pin", x, y, w, h));
    return StationMenuLayer::CreatePinDialog(parent, x, y, w, h);
}

std::unique_ptr<station::IOnScreenKeyboard> RecordingLayer::CreateKeyboard(gcn::Container* parent, int x, int y,
                                                                           int w, int h)
{
    calls.push_back(Rect("keyboard", x, y, w, h));
    return StationMenuLayer::CreateKeyboard(parent, x, y, w, h);
}

std::unique_ptr<station::IMenuPopup> RecordingLayer::CreatePopup(gcn::Container* parent, int x, int y, int w, int h,
                                                                 int columns, int rows, gcn::Image* background,
                                                                 gcn::SDLTrueTypeFont* font, int topOffset, int margin)
{
    calls.push_back(Rect("popup", x, y, w, h) + " cells " + std::to_string(columns) + "x" + std::to_string(rows) +
                    " top " + std::to_string(topOffset) + " margin " + std::to_string(margin) +
                    (background != nullptr ? " picture" : " no picture") + (font != nullptr ? " font" : " no font"));
    return std::make_unique<RecordingPopup>(
        StationMenuLayer::CreatePopup(parent, x, y, w, h, columns, rows, background, font, topOffset, margin), calls);
}

void MenuFixture::SetUp()
{
    // GoogleTest still calls TearDown after a skip or a failed assertion in SetUp, so TearDown has
    // to cope with a null menu and app.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    savedLayout = LayoutVariant;
    canvas = std::make_unique<guitest::Canvas>(320, 240);
    ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
    guitest::UseGeneratedResources();
    graphics.setTarget(canvas->Renderer(), 320, 240);
    loader.SetRenderer(canvas->Renderer());
    gcn::Image::setImageLoader(&loader);
    top.setOpaque(false);
    gui.setGraphics(&graphics);
    gui.setTop(&top);
    app = std::make_unique<MenuApp>(dir / "menu.log");
    rendererGui = std::make_unique<LendingGui>(canvas->Renderer());
    app->SetGui(rendererGui.get());
    hid = new guitest::FakeHumanInputDevices();
    ASSERT_EQ(hid->Register(app.get(), "HID1", hid), 0);
    app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
    layer = std::make_shared<RecordingLayer>();
    station::SetMenuLayerFactory(layer);
    menu = std::make_unique<TMenuGUI>();
    Screen(7, 1920, 1080);
}

void MenuFixture::TearDown()
{
    if (menu)
        menu->Unload();
    menu.reset();
    station::SetMenuLayerFactory(nullptr);
    gui.setTop(nullptr);
    TPanelBase::ResetShared();
    if (app) {
        app->SetGui(nullptr);
        app->CloseModules();
        app.reset();
    }
    rendererGui.reset();
    // The caches are emptied while the canvas still exists, because an SDL texture must not be
    // destroyed after its renderer.
    MyUtils::FreeImageCaches();
    gcn::TImage::ClearCache();
    gcn::Image::setImageLoader(nullptr);
    MyUtils::SetResourcePath("");
    canvas.reset();
    LayoutVariant = savedLayout;
}

void MenuFixture::Screen(int32_t layout, int w, int h)
{
    LayoutVariant = layout;
    top.setDimension(gcn::Rectangle(0, 0, w, h));
    app->CreateParam("ScreenW", std::to_string(w), 1, "", "");
    app->CreateParam("ScreenH", std::to_string(h), 1, "", "");
}

// A failed ASSERT leaves only this helper; the calling test carries on with its next line.
void MenuFixture::Build() { ASSERT_EQ(menu->LoadMenu(&top), 0); }

void MenuFixture::Frame()
{
    app->ExecuteDeferredDrawMethods(nullptr);
    canvas->Clear();
    gui.draw();
}

} // namespace menutest

/*
 * Drives a real TKeyboard inside a test process by wiring it to global toolkit state, feeding it
 * touches and reading back what it sent. SetUp builds the chain canvas, loaders, GUI, application
 * and listeners, and TearDown undoes it in an order that respects who points at whom. A test
 * writes a layout, calls Make, then alternates touches with Frame. Results come back by two paths:
 * SDL key events through TakeKeys, and posted actions, which reach the actions list when Pass runs
 * the queues.
 */
#include "KeyboardFixture.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/util/ImageCache.h"
#include "gui/gcn/TImage.h"
#include "support/gui/Resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace keyboardtest {

// Tests look these keys up as KeyboardBtn plus the name, so Q is KeyboardBtnQ. Digit3 has a shift
// glyph and Digit1 has none, so both shift paths are covered; only keys with letter="true" are
// letters. Renaming or removing a key breaks the tests that look it up.
const char* const kThreeRows =
    "<keyboard buttonWidth=\"50\" buttonHeight=\"40\" verticalSpacing=\"4\" horizontalSpacing=\"2\" "
    "fontLarge=\"20\" fontSmall=\"10\" margin=\"5\">\n"
    "  <row>\n"
    "    <btn name=\"Escape\" symbol=\"Esc\" font=\"small\" color=\"255,0,0\"/>\n"
    "    <btn name=\"Digit1\" symbol=\"1\"/>\n"
    "    <btn name=\"Digit3\" symbol=\"3\" shiftSymbol=\"#\" altSymbol=\"3/4\"/>\n"
    "    <btn name=\"BackSlash\" symbol=\"\\\" shiftSymbol=\"|\" align=\"right\"/>\n"
    "    <btn name=\"Backspace\" symbol=\"&lt;-\" width=\"80\" align=\"left\"/>\n"
    "  </row>\n"
    "  <row height=\"30\">\n"
    "    <btn name=\"CapsLock\" symbol=\"Caps\" width=\"70\"/>\n"
    "    <btn name=\"Q\" symbol=\"q\" letter=\"true\"/>\n"
    "    <btn name=\"W\" symbol=\"w\" letter=\"true\"/>\n"
    "    <btn name=\"A\" symbol=\"a\" letter=\"true\"/>\n"
    "    <btn name=\"F\" symbol=\"f\" letter=\"true\"/>\n"
    "    <btn name=\"G\" symbol=\"g\" letter=\"true\"/>\n"
    "    <btn name=\"Fn\" symbol=\"Fn\" disabled=\"\"/>\n"
    "    <btn name=\"Nonsense\" symbol=\"?\"/>\n"
    "  </row>\n"
    "  <row>\n"
    "    <btn name=\"LeftShift\" symbol=\"Shift\" width=\"90\"/>\n"
    "    <btn name=\"UpArrow\" symbol=\"Up\"/>\n"
    "    <btn name=\"LeftArrow\" symbol=\"Left\"/>\n"
    "    <btn name=\"PageDown\" symbol=\"PgDn\"/>\n"
    "    <btn name=\"Return\" symbol=\"Enter\" width=\"70\"/>\n"
    "  </row>\n"
    "</keyboard>\n";

void KeyboardApp::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining)
{
    // A null entry is not stored but is still forwarded to the base class.
    if (entry) {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(entry->text);
    }
    wsfwk_sdl2::TApplication::OnWriteLog(entry, remaining);
}

int KeyboardApp::Count(const std::string& part)
{
    // Polled before locking: an entry delivered to OnWriteLog on this thread would take the same
    // mutex, which is not recursive.
    wsfwk_sdl2::TLogManager::Poll();
    std::lock_guard<std::mutex> lock(mMutex);
    int n = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
    // matches every line.
    for (const std::string& line : mLines)
        n += line.find(part) != std::string::npos;
    return n;
}

void KeyboardApp::Pass()
{
    // Posted actions are processed before the two queues run, so call this before looking at the
    // actions list.
    ProcessPostedActions();
    ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

// Used by GoogleTest when a comparison fails. A plain Q press prints as "down 113 mod 0x0 marked";
// std::dec puts the stream back so later numbers are not printed in hex.
void PrintTo(const SentKey& k, std::ostream* os)
{
    *os << (k.down ? "down " : "up ") << k.code << " mod 0x" << std::hex << k.mod << std::dec
        << (k.marked ? " marked" : " unmarked");
}

void KeyboardFixture::SetUp()
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    // LayoutVariant is global, so its value is kept for TearDown to put back.
    savedLayout = LayoutVariant;
    LayoutVariant = 7;
    canvas = std::make_unique<guitest::Canvas>(kScreenW, kScreenH);
    ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
    namespace fs = std::filesystem;
    const fs::path generated = guitest::GeneratedResourceDir();
    // The links put fonts and pictures into the temporary directory, so a single resource path
    // serves them and the layout file.
    for (const char* name : {"AppFont.ttf", "AppFontBold.ttf", "KeyboardKey.png", "KeyboardKeyPressed.png",
                             "KeyboardDownArrow.png", "LinuxPenguin.png", "DoubleArrowDown.png", "CrossExitIcon.png"})
        fs::create_symlink(generated / name, fs::path(dir.path()) / name);
    MyUtils::SetResourcePath(dir.path() + "/");
    graphics.setTarget(canvas->Renderer(), kScreenW, kScreenH);
    loader.SetRenderer(canvas->Renderer());
    // The loader is static in Guichan, shared by the whole process, and has to be in place before
    // an image is loaded.
    gcn::Image::setImageLoader(&loader);
    top.setDimension(gcn::Rectangle(0, 0, kScreenW, kScreenH));
    top.setOpaque(false);
    gui.setGraphics(&graphics);
    gui.setTop(&top);
    app = std::make_unique<KeyboardApp>(dir / "keyboard.log");
    lending = std::make_unique<LendingGui>(canvas->Renderer());
    app->SetGui(lending.get());
    app->CreateParam("ScreenW", std::to_string(kScreenW), 1, "", "");
    app->CreateParam("ScreenH", std::to_string(kScreenH), 1, "", "");
    // The data pointer carries the key code itself as an integer and is not to be dereferenced:
    // code 97 is recorded as "pressed 97".
    for (const char* name : {"screenKeyboardKeyPressed", "screenKeyboardKeyReleased"}) {
        const std::string word = std::string(name) == "screenKeyboardKeyPressed" ? "pressed " : "released ";
        app->AddActionListener(name, new wsfwk_sdl2::TahLambda([this, word](const std::string&, void* data) {
                                   actions.push_back(word + std::to_string(reinterpret_cast<intptr_t>(data)));
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    // Drops events queued while the window was set up, so TakeKeys returns only what the test
    // caused.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void KeyboardFixture::TearDown()
{
    // The keyboard goes first because it was built on top, which is a member and outlives this
    // function.
    keyboard.reset();
    gui.setTop(nullptr);
    // GoogleTest calls TearDown even when SetUp stopped early, and then there may be no
    // application.
    if (app) {
        app->SetGui(nullptr);
        app->CloseModules();
        app.reset();
    }
    lending.reset();
    // Cached images are released while the renderer still exists, since SDL destroys a renderer's
    // textures along with it.
    MyUtils::FreeImageCaches();
    gcn::TImage::ClearCache();
    gcn::Image::setImageLoader(nullptr);
    MyUtils::SetResourcePath("");
    canvas.reset();
    LayoutVariant = savedLayout;
}

void ThreeRowKeyboard::SetUp()
{
    KeyboardFixture::SetUp();
    // A skip or failed assertion only returns from the base SetUp, so control arrives here even
    // without a canvas or application.
    if (IsSkipped() || HasFatalFailure())
        return;
    WriteLayout(kThreeRows);
    ASSERT_FALSE(Make());
}

// The temporary stream closes at the end of the statement, so the text is on disk before Make
// reads it. An earlier layout is overwritten.
void KeyboardFixture::WriteLayout(const std::string& xml) { std::ofstream(dir / "KeyboardLayout.xml") << xml; }

bool KeyboardFixture::Make()
{
    // On a second call the new keyboard is constructed before the old one is destroyed. A true
    // result means that loading failed.
    keyboard = std::make_unique<TKeyboard>(&top, 0, kScreenH, kScreenW, 0);
    return keyboard->Load();
}

void KeyboardFixture::Frame()
{
    canvas->Clear();
    gui.draw();
}

std::vector<SentKey> KeyboardFixture::TakeKeys()
{
    std::vector<SentKey> keys;
    SDL_Event event;
    // The type range takes key downs and key ups and leaves other events queued. The loop ends on
    // an empty queue (0) and on an error (-1).
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYUP) > 0)
        keys.push_back(SentKey{event.type == SDL_KEYDOWN, event.key.keysym.sym, event.key.keysym.mod,
                               wsfwk_sdl2::TApplication::IsOnScreenKeyboardEvent(event)});
    return keys;
}

bool KeyboardFixture::Touch(int type, int x, int y)
{
    // Calls the keyboard's handler directly, past the GUI's own event dispatch, so the effect is
    // complete on return. Types other than PRESSED and DRAGGED are handled as a release.
    gcn::MouseEvent event(keyboard.get(), false, false, false, false, static_cast<unsigned int>(type),
                          gcn::MouseEvent::LEFT, x, y, 1);
    switch (type) {
    case gcn::MouseEvent::PRESSED: keyboard->mousePressed(event); break;
    case gcn::MouseEvent::DRAGGED: keyboard->mouseDragged(event); break;
    default: keyboard->mouseReleased(event); break;
    }
    return event.isConsumed();
}

SDL_Point KeyboardFixture::Centre(const std::string& id)
{
    TKeyboardButton* key = keyboard->FindKey(id);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // An unknown id fails the test and yields (-1, -1).
    EXPECT_NE(key, nullptr) << id;
    if (key == nullptr)
        return SDL_Point{-1, -1};
    return SDL_Point{key->GetRelativeX() + key->GetWidth() / 2, key->GetRelativeY() + key->GetHeight() / 2};
}

} // namespace keyboardtest

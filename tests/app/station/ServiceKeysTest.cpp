// The station's keyboard service keys: what each does, which need an authenticated attendant,
// that every one is logged, and the function keys switched off by the parameter.
#include "StationFixture.h"
#include "support/fwk/WaitFor.h"

#include "app/TSystemGUI.h"
#include "drv/console/SDL_console.h"
#include "drv/console/TConsole.h"
#include "drv/input/TInputDevices.h"
#include "fwk/core/TActionHandler.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace stationapp {
namespace {

// Every field not set here stays zero, windowID included. The on-screen keyboard test writes its
// mark there itself, so an event from this helper counts as a real key.
SDL_Event Key(SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

// One press and what must follow it. All rows run in order on the same station, so a row may build
// on the state the one before it left. A null check means the return value and the log line are
// the whole expectation.
struct KeyCase {
    const char* name;
    SDL_Keycode key;
    Uint16 mod;
    bool attendant;
    int32_t result;
    const char* logged;
    // What the key changed, read from the station after it.
    std::function<void(TestStation&, int showFps)> check;
};

class ServiceKeys : public StationFixture {};

TEST_F(ServiceKeys, EachKeyDoesItsOwnAndIsLogged)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    // Called directly instead of through Run(), so the test keeps the thread and decides when each
    // main-loop pass happens.
    app->OnRun();
    std::atomic<int> showFps{0};
    // Counts on the main queue, which gets its turn in the Pass() after each key. The F10 row
    // expects exactly 1, so it also proves that no earlier row asked for the frame rate.
    app->AddActionListener("ShowFPS", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++showFps; }),
                           wsfwk_sdl2::AHT_MAIN);
    TSystemGUI* gui = app->GetSystemGUI();
    TInputDevices* hid = app->GetInputDevices();
    auto* console = dynamic_cast<TConsole*>(app->FindModule("GUIConsole1"));
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(hid, nullptr);
    ASSERT_NE(console, nullptr);

    // Takes the second text line of the newest message. With nothing shown it gives an empty
    // string, so the F4 row fails by comparison instead of calling back() on an empty list.
    auto lastMessage = [gui] {
        auto shown = gui->GetShownMessages();
        return shown.empty() ? std::string() : shown.back().lines[1];
    };

    // Order matters: F7 is refused before it is allowed, because the refusal expects no
    // calibration running; the second F12 hides what the first showed; Escape comes last because
    // it leaves the station closed.
    const KeyCase cases[] = {
        {"F3 turns the picture", SDLK_F3, KMOD_NONE, false, 0, "Service key: F3",
         [](TestStation& s, int) {
             // Only checks that the station and its GUI agree on the picture's direction. That the
             // direction changed at all is checked after the loop.
             EXPECT_TRUE(s.IsFlipped() == s.GetSystemGUI()->IsFlipped());
         }},
        {"F4 toggles the cursor", SDLK_F4, KMOD_NONE, false, 0, "Service key: F4",
         [&](TestStation&, int) { EXPECT_EQ(lastMessage(), "CURSOR VISIBILITY TOGGLE"); }},
        {"F7 needs an attendant", SDLK_F7, KMOD_NONE, false, 0, "Service key: F7 refused",
         [&](TestStation&, int) { EXPECT_FALSE(hid->IsCalibrating()); }},
        {"F7 with an attendant calibrates", SDLK_F7, KMOD_NONE, true, 0, "Service key: F7",
         [&](TestStation&, int) {
             EXPECT_TRUE(hid->IsCalibrating());
             EXPECT_EQ(gui->GetComponents().back(), hid) << "brought to the front";
         }},
        {"F5 needs an attendant", SDLK_F5, KMOD_NONE, false, 0, "Service key: F5 refused", nullptr},
        {"Shift+F9 needs an attendant", SDLK_F9, KMOD_LSHIFT, false, 0, "Service key: Shift+F9 refused", nullptr},
        {"F10 asks for the frame rate", SDLK_F10, KMOD_NONE, false, 0, "Service key: F10",
         [](TestStation&, int fps) { EXPECT_EQ(fps, 1); }},
        {"Ctrl+F10 needs an attendant", SDLK_F10, KMOD_LCTRL, false, 0, "Service key: Ctrl+F10 refused", nullptr},
        {"F12 shows the console", SDLK_F12, KMOD_NONE, false, 0, "Service key: F12",
         [&](TestStation&, int) { EXPECT_TRUE(console->IsShown()); }},
        {"F12 again hides it", SDLK_F12, KMOD_NONE, false, 0, "Service key: F12",
         [&](TestStation&, int) { EXPECT_FALSE(console->IsShown()); }},
        {"Escape closes at once", SDLK_ESCAPE, KMOD_NONE, false, 1, "Service key: Escape",
         [](TestStation& s, int) { EXPECT_EQ(s.GetState(), wsfwk_sdl2::TApplication::AS_CLOSED); }},
    };
    const bool flippedBefore = app->IsFlipped();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for every row, so the attendant of the F7 row does not carry over to F5, which
        // must be refused.
        app->attendant = c.attendant;
        EXPECT_EQ(app->HandleServiceKey(Key(c.key, c.mod)), c.result);
        Pass();
        EXPECT_TRUE(app->LogHas(c.logged)) << c.logged;
        if (c.check)
            c.check(*app, showFps.load());
    }
    // This holds with one F3 row in the table; a second one that turned the picture back would
    // make both values equal.
    EXPECT_NE(app->IsFlipped(), flippedBefore);
}

// Hears every event the main loop hands out, as the widget library's input does.
class KeyEar : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void* /*startData*/) override { return 0; }
    // The event arrives as a pointer packed into the 64-bit argument. Only the key code is copied
    // out, so nothing here points to the event after the call returns.
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        if (code == wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT && data != 0) {
            const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
            if (event.type == SDL_KEYDOWN)
                keys.push_back(event.key.keysym.sym);
        }
        return 0;
    }
    std::vector<SDL_Keycode> keys;
};

TEST_F(ServiceKeys, KeysOfTheOnScreenKeyboardAreForTheFieldsNotTheStation)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    app->OnRun();
    auto* console = dynamic_cast<TConsole*>(app->FindModule("GUIConsole1"));
    ASSERT_NE(console, nullptr);
    // With an attendant present, Ctrl+F10 cannot be held back merely for lack of one, so the mark
    // on the event has to be what stops it.
    app->attendant = true;
    const bool flipped = app->IsFlipped();
    struct Marked {
        const char* name;
        SDL_Keycode key;
        Uint16 mod;
    };
    const Marked keys[] = {{"Escape", SDLK_ESCAPE, KMOD_NONE}, {"F3", SDLK_F3, KMOD_NONE},
                           {"F12", SDLK_F12, KMOD_NONE},       {"Ctrl+F10", SDLK_F10, KMOD_LCTRL},
                           {"F9", SDLK_F9, KMOD_NONE}};
    for (const Marked& k : keys) {
        SCOPED_TRACE(k.name);
        SDL_Event event = Key(k.key, k.mod);
        event.key.windowID = wsfwk_sdl2::TApplication::KEY_FROM_ON_SCREEN_KEYBOARD;
        // A real Escape returns 1 here, as the key table expects; a marked one must return 0 like
        // the rest.
        EXPECT_EQ(app->HandleServiceKey(event), 0);
        Pass();
        EXPECT_FALSE(app->LogHas(std::string("Service key: ") + k.name));
    }
    EXPECT_EQ(app->IsFlipped(), flipped);
    EXPECT_FALSE(console->IsShown());
    EXPECT_FALSE(app->IsClosing());

    // Through the event path: the listeners (the widgets' input among them) get the keyboard's
    // Escape, and the input step goes on; a real Escape still ends it.
    auto* ear = new KeyEar();
    ASSERT_EQ(ear->Register(app.get(), "KeyEar1", nullptr), 0);
    app->AddEventListener(ear);
    // Drops events left from the start, so that the ear's exact list below holds nothing but the
    // pushed Escape.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    app->PushKeyEvent(true, SDLK_ESCAPE, 0, wsfwk_sdl2::TApplication::KEY_FROM_ON_SCREEN_KEYBOARD);
    int32_t result = 0;
    // Also stops on a nonzero result, so an Escape that wrongly ends the input step shows up at
    // once in the check of result.
    EXPECT_TRUE(stationtest::WaitFor([&] {
        result = app->RunOnce();
        return !ear->keys.empty() || result != 0;
    })) << "waited for the Escape to reach the listeners";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ear->keys, std::vector<SDL_Keycode>{SDLK_ESCAPE});
    EXPECT_FALSE(app->IsClosing());
    app->PushKeyEvent(true, SDLK_ESCAPE, 0);
    EXPECT_TRUE(stationtest::WaitFor([&] { return app->RunOnce() != 0; })) << "a real Escape ends the input step";
    app->RemoveEventListener(ear);
}

// The log's lines reach the service console whole (stamp and tag) while it is shown, and only
// then; they wait for its draw step, whose lock the test holds while it looks.
TEST_F(ServiceKeys, LogLinesReachTheShownConsoleWhole)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    app->OnRun();
    auto* console = dynamic_cast<TConsole*>(app->FindModule("GUIConsole1"));
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(console->IsLoaded());
    // The line that holds the text, as printed into the console or still queued for it.
    auto find = [&](const std::string& text) {
        // One lock spans both reads, so the draw step cannot change either list halfway. The lines
        // are copied into strings, which lets the search run after the unlock.
        app->LockGui();
        std::vector<std::string> lines = console->PendingLines();
        ConsoleInfo* c = console->GetConsoleInfo();
        for (int i = 0; i < c->LineBuffer; ++i)
            lines.emplace_back(c->ConsoleLines[i]);
        app->UnlockGui();
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return line;
        return std::string();
    };
    Logf(LOG_INFO, 0, "console marker while hidden");
    Pass();
    EXPECT_EQ(app->HandleServiceKey(Key(SDLK_F12)), 0);
    ASSERT_TRUE(console->IsShown());
    // The text ends in a literal %s, passed as an argument. If a later step used the line as a
    // format string, the %s would not survive and find() would return nothing.
    Logf(LOG_INFO, 0, "%s", "console marker while shown %s");
    Pass();
    const std::string shown = find("console marker while shown %s");
    // The marker alone is 29 characters, so a longer line must carry something more; a line that
    // was not found is empty and fails too.
    EXPECT_GT(shown.size(), std::string("console marker while shown %s").size()) << "with its stamp: " << shown;
    // Also shows that opening the console does not bring in lines logged while it was hidden.
    EXPECT_EQ(find("console marker while hidden"), "");
    EXPECT_EQ(app->HandleServiceKey(Key(SDLK_F12)), 0);
    EXPECT_FALSE(console->IsShown());
}

TEST_F(ServiceKeys, CtrlF10ReRegistersAndQuitsASecondLater)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    app->attendant = true;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Taken before the key press, so the measured time can never come out shorter than the real
    // delay.
    const auto start = std::chrono::steady_clock::now();
    // The key itself returns 0; the request to quit comes later, out of RunOnce(). The right Ctrl
    // is used here, the left one in the key table.
    EXPECT_EQ(app->HandleServiceKey(Key(SDLK_F10, KMOD_RCTRL)), 0);
    int32_t result = 0;
    // If the quit never comes, the loop ends at the time bound with result still 0, and the next
    // check fails.
    while (result == 0 && std::chrono::steady_clock::now() - start < stationtest::Bound()) {
        Pass();
        result = app->RunOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(result, 1);
    // Allows 50 ms less than the full second; a quit after 300 ms, for example, would fail.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
}

TEST_F(ServiceKeys, DisabledFunctionKeysLeaveEscapeWorking)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    app->SetFunctionKeysDisabled(true);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    const bool flipped = app->IsFlipped();
    // Runs the input step until it asks to stop or the time is up; its last result.
    auto runFor = [this](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int32_t result = 0;
        while (result == 0 && std::chrono::steady_clock::now() < end) {
            result = app->RunOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return result;
    };
    // Pushed as an event and taken through RunOnce(), not handed to HandleServiceKey(), so the
    // whole input step is tested with the keys switched off.
    app->PushKeyEvent(true, SDLK_F3, 0);
    // Zero means the full 200 ms went by without a request to stop, which gives the F3 time to be
    // handled before the checks below.
    EXPECT_EQ(runFor(200), 0);
    EXPECT_EQ(app->IsFlipped(), flipped);
    EXPECT_FALSE(app->LogHas("Service key: F3"));
    app->PushKeyEvent(true, SDLK_ESCAPE, 0);
    // The long bound costs nothing when Escape works, since runFor returns at the first nonzero
    // result.
    EXPECT_EQ(runFor(stationtest::BoundMs()), 1) << "Escape never ended the input step";
}

} // namespace
} // namespace stationapp

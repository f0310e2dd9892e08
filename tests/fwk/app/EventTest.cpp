// Event polling and dispatch to the modules on the event listener list.
#include "support/fwk/AppTestSupport.h"

#include "fwk/app/TSharedEventPayload.h"

using namespace apptest;

namespace {

class EventTest : public CommandsFixture {
protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        // Without the sentinel every poll sees the events pushed just before it.
        SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        first = new JournalModule();
        second = new JournalModule();
        first->Register(&app, "First1", nullptr, -1);
        second->Register(&app, "Second1", nullptr, -1);
        app.AddEventListener(first);
        app.AddEventListener(second);
    }
    void TearDown() override
    {
        app.CloseModules();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        CommandsFixture::TearDown();
    }

    TestApp app;
    JournalModule* first = nullptr;
    JournalModule* second = nullptr;
};

TEST_F(EventTest, ListenersInOrderUntilOneConsumes)
{
    app.PushUserEvent(42, 7, nullptr);
    EXPECT_EQ(app.PollEvent(), 1);
    ASSERT_EQ(first->seen.size(), 1u);
    ASSERT_EQ(second->seen.size(), 1u);
    EXPECT_EQ(first->seen[0].type, SDL_USEREVENT);
    EXPECT_EQ(first->seen[0].user.code, 42);
    EXPECT_EQ(reinterpret_cast<intptr_t>(first->seen[0].user.data1), 7);

    first->consume = true;
    app.PushUserEvent(43, 0, nullptr);
    EXPECT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(first->seen.size(), 2u);
    EXPECT_EQ(second->seen.size(), 1u);   // the first listener took it
    EXPECT_EQ(app.PollEvent(), 0);        // queue empty
}

// A listener may change the list while it handles an event (a module that stops listening once
// it has what it waited for, or one that adds another); the event still reaches the others.
TEST_F(EventTest, ListenersMayChangeTheListWhileAnEventIsHandedOut)
{
    auto* third = new JournalModule();
    third->Register(&app, "Third1", nullptr, -1);
    app.AddEventListener(third);
    first->onEvent = [this] { app.RemoveEventListener(first); };
    second->onEvent = [this] { app.AddEventListener(second, true); };

    app.PushUserEvent(44, 0, nullptr);
    EXPECT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(first->seen.size(), 1u);
    EXPECT_EQ(second->seen.size(), 1u);
    EXPECT_EQ(third->seen.size(), 1u);
    EXPECT_EQ(app.GetEventListeners(), (std::vector<wsfwk_sdl2::TAppModule*>{second, third}));
}

TEST_F(EventTest, PushKeyEventFillsTheKeyRecord)
{
    app.PushKeyEvent(true, SDLK_F3, KMOD_LCTRL);
    app.PushKeyEvent(false, 'a', 0);
    ASSERT_EQ(app.PollEvent(), 1);
    const SDL_Event& down = app.GetLastEvent();
    EXPECT_EQ(down.type, SDL_KEYDOWN);
    EXPECT_EQ(down.key.state, SDL_PRESSED);
    EXPECT_EQ(down.key.keysym.sym, SDLK_F3);
    EXPECT_EQ(down.key.keysym.mod, KMOD_LCTRL);
    ASSERT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.GetLastEvent().type, SDL_KEYUP);
    EXPECT_EQ(app.GetLastEvent().key.state, SDL_RELEASED);
}

struct FunctionKeyCase {
    const char* name;
    bool disabled;
    bool down;
    SDL_Keycode key;
    int32_t result;
};

class FunctionKeyTest : public EventTest, public ::testing::WithParamInterface<FunctionKeyCase> {};

TEST_P(FunctionKeyTest, DisabledFunctionKeysStopAfterTheListeners)
{
    const FunctionKeyCase& c = GetParam();
    app.SetFunctionKeysDisabled(c.disabled);
    app.PushKeyEvent(c.down, c.key, 0);
    EXPECT_EQ(app.PollEvent(), c.result);
    EXPECT_EQ(first->seen.size(), 1u);   // the listeners see the key either way
}

const FunctionKeyCase kFunctionKeyCases[] = {
    {"F5DownDisabled", true, true, SDLK_F5, 0}, {"F1UpDisabled", true, false, SDLK_F1, 0},
    {"F12DownDisabled", true, true, SDLK_F12, 0}, {"F13Disabled", true, true, SDLK_F13, 1},
    {"EscapeDisabled", true, true, SDLK_ESCAPE, 1}, {"F5Enabled", false, true, SDLK_F5, 1},
};

INSTANTIATE_TEST_SUITE_P(App, FunctionKeyTest, ::testing::ValuesIn(kFunctionKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventTest, ClosedStateQueuesQuitAndEscapeBehindWaitingEvents)
{
    app.PushUserEvent(1, 0, nullptr);
    app.SetState(TApplication::AS_CLOSED);
    ASSERT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.GetLastEvent().type, SDL_USEREVENT);   // the oldest event first
    ASSERT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.GetLastEvent().type, SDL_QUIT);
    ASSERT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.GetLastEvent().type, SDL_KEYDOWN);
    EXPECT_EQ(app.GetLastEvent().key.keysym.sym, SDLK_ESCAPE);
    // Every poll in state 8 adds the pair again.
    int quits = 0;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(app.PollEvent(), 1);
        quits += app.GetLastEvent().type == SDL_QUIT;
    }
    EXPECT_GE(quits, 3);
}

TEST_F(EventTest, QuitPushesEscape)
{
    app.Quit();
    ASSERT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.GetLastEvent().type, SDL_KEYDOWN);
    EXPECT_EQ(app.GetLastEvent().key.keysym.sym, SDLK_ESCAPE);
}

TEST_F(EventTest, WindowSizeChangeReachesTheGuiModule)
{
    auto* gui = new FakeGui();
    gui->Register(&app, "GUI1", nullptr, -1);
    app.SetGui(gui);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&event);
    event.window.event = SDL_WINDOWEVENT_MOVED;
    SDL_PushEvent(&event);
    EXPECT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(app.PollEvent(), 1);
    EXPECT_EQ(gui->sizeChanges.load(), 1);
}

class CountedPayload : public wsfwk_sdl2::TSharedEventPayload {
public:
    explicit CountedPayload(bool* freed) : mFreed(freed) {}
    ~CountedPayload() override { *mFreed = true; }

private:
    bool* mFreed;
};

TEST_F(EventTest, SharedPayloadLosesOneReferencePerDispatch)
{
    bool freed = false;
    auto* payload = new CountedPayload(&freed);
    payload->AddRef();   // the widget side's reference
    const int32_t code = wsfwk_sdl2::kSharedPayloadEventBits | 0x5;
    app.PushUserEvent(code, reinterpret_cast<intptr_t>(payload), nullptr);
    EXPECT_EQ(app.PollEvent(), 1);
    EXPECT_FALSE(freed);
    EXPECT_EQ(payload->RefCount(), 1);
    payload->Release();
    EXPECT_TRUE(freed);

    // A code with only one of the bits carries no payload: data1 is left alone. Nor does a board
    // key whose code also has both payload bits: its data1 is a column, not a record.
    int plain = 0;
    for (int32_t other : {0x10000, 0x1000000, wsfwk_sdl2::kSharedPayloadEventBits | 0x20001}) {
        app.PushUserEvent(other, reinterpret_cast<intptr_t>(&plain), nullptr);
        EXPECT_EQ(app.PollEvent(), 1) << std::hex << other;
    }
}

} // namespace

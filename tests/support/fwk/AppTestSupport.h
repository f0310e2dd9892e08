/*
 * Supplies what tests need to drive the application framework without a window or real system
 * commands. TestApp forwards the framework's calls to optional hooks, and its DrawFrame goes to
 * the GUI module it holds, which may be a FakeGui that runs the queued draw work under the GUI
 * lock. JournalModule notes calls in a journal several modules can share, so a test can check
 * their order. Hooks and plain result fields have no lock of their own, so set them before other
 * threads use them.
 */
#pragma once
// A concrete application for the framework's tests: no window, every hook recorded.
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace apptest {

using wsfwk_sdl2::TApplication;

// Sets environment variables for the lifetime of the object and puts the old values back.
class ScopedEnv {
public:
    // Stores the old value anew on every call, even for a name set before; an empty value removes
    // the variable.
    void Set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
        // gave.
        mSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Newest first, so a name set twice ends at its first value: with X=1, setting 2 and then
        // 3 saves 1 and 2, and undoing restores 2, then 1.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

// An application whose behaviour the test supplies through std::function members. An empty hook
// gives a neutral answer: 0 from Init and RunOnce, true from OnGuiStarted.
class TestApp : public TApplication {
public:
    int32_t Init() override { return initHook ? initHook(*this) : 0; }
    int32_t RunOnce() override
    {
        ++runOnceCalls;
        return runOnceHook ? runOnceHook(*this) : 0;
    }
    // Gives 1 without a GUI module, the same value FakeGui returns once the application is closed.
    int32_t DrawFrame() override { return GetGui() ? GetGui()->DrawFrame() : 1; }
    void OnStateChange(ApplicationState state) override
    {
        // stateHook runs with this mutex held, so it must not call States(), which takes the same
        // mutex.
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
        if (stateHook)
            stateHook(state);
    }
    bool CanExit() override { return canExit.load(); }
    void OnRun() override { if (OnRunHook) OnRunHook(); }
    bool OnGuiStarted() override { return guiStartedHook ? guiStartedHook() : true; }
    void OnSignalUsr1() override { if (usr1Hook) usr1Hook(); }
    void OnSignalUsr2() override { if (usr2Hook) usr2Hook(); }
    void Shutdown() override
    {
        // Counts calls as they begin; the hook then runs ahead of the base class's own shutdown
        // work.
        shutdownRuns.fetch_add(1);
        if (shutdownHook)
            shutdownHook();
        TApplication::Shutdown();
    }
    std::vector<ApplicationState> States()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states;
    }

    std::function<int32_t(TestApp&)> initHook;
    std::function<int32_t(TestApp&)> runOnceHook;
    std::function<void(ApplicationState)> stateHook;
    std::function<void()> usr1Hook;
    std::function<void()> usr2Hook;
    std::function<void()> shutdownHook;
    std::function<void()> OnRunHook;
    std::function<bool()> guiStartedHook;
    std::atomic<int> runOnceCalls{0};
    std::atomic<int> shutdownRuns{0};
    std::atomic<bool> canExit{true};
    std::mutex mutex;
    std::vector<ApplicationState> states;
};

// A module that records what the application asks of it into a shared journal.
class JournalModule : public wsfwk_sdl2::TAppModule {
public:
    explicit JournalModule(std::vector<std::string>* journal = nullptr, std::mutex* journalMutex = nullptr)
        : mJournal(journal), mJournalMutex(journalMutex)
    {
    }
    // The flag behind `deleted` has to outlive the module, since it is written here.
    ~JournalModule() override { Note("delete"); if (deleted) *deleted = true; }
    int32_t Load(void*) override { Note("load"); return loadResult; }
    int32_t Unload() override
    {
        // Noted before the throw, so the journal shows the attempt even when unloading fails.
        Note("unload");
        if (throwOnUnload)
            throw std::runtime_error("unload failed");
        return unloadResult;
    }
    bool CanClose() override { Note("canclose"); return closeAllowed.load(); }
    int32_t Stop() override { Note("stop"); ++stops; return 0; }
    void RequestClose() override { Note("request"); ++closeRequests; }
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        // For this code, data carries the address of an SDL_Event. The event is copied into `seen`
        // before onEvent runs, so the hook already finds it there.
        if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT)
            return -1;
        seen.push_back(*reinterpret_cast<SDL_Event*>(data));
        if (onEvent)
            onEvent();
        return consume ? 1 : 0;
    }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }

    // Adds an entry of the form name:what, such as "A:load" for a module named A. Without a
    // journal it does nothing.
    void Note(const char* what)
    {
        if (mJournal == nullptr)
            return;
        // Starts out holding nothing, so a journal without a mutex is written unlocked; otherwise
        // the lock lasts until the entry is added.
        std::unique_lock<std::mutex> lock;
        if (mJournalMutex)
            lock = std::unique_lock<std::mutex>(*mJournalMutex);
        mJournal->push_back(GetName() + ":" + what);
    }

    int32_t loadResult = 0;
    int32_t unloadResult = 0;
    bool throwOnUnload = false;
    std::atomic<bool> closeAllowed{true};
    bool consume = false;
    std::function<void()> onEvent;   // runs inside the event hand-out
    bool* deleted = nullptr;
    int stops = 0;
    int closeRequests = 0;
    int enables = 0;
    int disables = 0;
    std::vector<SDL_Event> seen;

private:
    std::vector<std::string>* mJournal;
    std::mutex* mJournalMutex;
};

// A GUI module without a window: frames are counted and paced by a short sleep.
class FakeGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void* data) override
    {
        loadData = data;
        return loadResult;
    }
    // Draws one pretend frame. A closed application gets 1 and no frame is counted; otherwise the
    // test's frameResult decides.
    int32_t DrawFrame() override
    {
        TApplication* app = GetApplication();
        app->LockGui();
        if (app->GetState() == TApplication::AS_CLOSED) {
            app->UnlockGui();
            return 1;
        }
        // Queued work runs only in the running state, but the frame is counted in other states
        // too, except closed.
        if (app->GetState() == TApplication::AS_RUNNING) {
            app->ExecuteDeferredDrawMethods(nullptr);
            app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        }
        frames.fetch_add(1);
        app->SetLogicDone(false);
        app->UnlockGui();
        // Sleeps after unlocking, so other threads get a chance at the GUI lock between frames.
        SDL_Delay(frameDelayMs);
        return frameResult.load();
    }
    int32_t Logic() override { logicRuns.fetch_add(1); return 0; }
    void OnWindowSizeChanged() override { sizeChanges.fetch_add(1); }
    SDL_Renderer* GetRenderer() override { return nullptr; }

    void* loadData = nullptr;
    int32_t loadResult = 0;
    uint32_t frameDelayMs = 1;   // set before the draw thread runs
    std::atomic<int32_t> frameResult{0};
    std::atomic<int> frames{0};
    std::atomic<int> logicRuns{0};
    std::atomic<int> sizeChanges{0};
};

// Installs a recording command runner for a test so nothing touches the machine.
class CommandsFixture : public ::testing::Test {
protected:
    // The runner in force is a pointer to a member, so TearDown has to clear it before the fixture
    // is destroyed. A derived fixture that overrides either method must call this one as well.
    void SetUp() override { MyUtils::SetCommandRunner(&commands); }
    void TearDown() override { MyUtils::SetCommandRunner(nullptr); }
    // Texts of one kind in call order. The kind must match whole: "power" does not pick up
    // "power-detached".
    std::vector<std::string> CommandKinds(const std::string& kind)
    {
        std::vector<std::string> texts;
        for (const auto& call : commands.Calls())
            if (call.kind == kind)
                texts.push_back(call.text);
        return texts;
    }
    MyUtils::RecordingCommandRunner commands;
};

} // namespace apptest

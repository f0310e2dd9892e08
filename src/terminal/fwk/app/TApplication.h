#pragma once
// The one application object of the station: the log, the action bus, the parameters, the
// timed tasks and the sound machine in one, its ten states, the main loop on the main thread,
// the draw thread, the module registry and the closing sequence. Reached through gApplication.
#include "fwk/core/TActionMan.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TParamMan.h"
#include "fwk/app/TSoundMachine.h"
#include "fwk/core/TTaskMan.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

struct SDL_Renderer;
union SDL_Event;

namespace wsfwk_sdl2 {

class TAppModule;
class TAppGuiModuleBase;
struct TApplicationPrivate;

class TApplication : public TLogManager,
                     public TActionMan,
                     public TParamMan,
                     public TTaskMan,
                     public TSoundMachine {
public:
    enum ApplicationState : int32_t {
        AS_CREATED = 0,       // constructed; Init of the concrete application runs
        AS_GUI_CREATED = 1,   // the GUI module is created and registered
        AS_GUI_LOADING = 2,   // the draw thread loads the GUI module
        AS_GUI_LOADED = 3,    // the GUI module is loaded
        AS_POST_LOAD = 4,     // Run has started: post-load step and start-up loop
        AS_GUI_STARTING = 5,  // the draw thread runs OnGuiStarted
        AS_RUNNING = 6,       // normal operation
        AS_CLOSING = 7,       // orderly close: modules are asked to close
        AS_CLOSED = 8,        // the loops end
        AS_FINISHED = 9,      // the main loop has ended
    };
    static constexpr int kStateCount = 10;

    // Shell modes: which command the draw thread runs at the end.
    enum ShellMode : int32_t { SHELL_NONE = 0, SHELL_POWER_OFF = 1, SHELL_RESTART = 2 };

    TApplication();
    ~TApplication() override;

    // The action bus's form; the parameter manager's own PostAction reaches every queue.
    using TActionMan::PostAction;
    // The station's id is the parameter manager's own id.
    std::string GetOwnId() const override { return mAppId; }

protected:
    // Opens the crash back-trace file "<log name>.backtrace" beside the log just opened.
    void OnLogOpened(const std::string& name) override;

public:
    // ---- the concrete application's part -------------------------------------------------
    virtual int32_t Init() = 0;
    // The shutdown step: modules unloaded and deleted, audio and log closed, disks synced.
    virtual void Shutdown();
    // Post-load step, main thread, state 4.
    virtual void OnRun() {}
    // GUI-start step, draw thread, once the state has passed 4; true lets the state reach 6.
    virtual bool OnGuiStarted() { return true; }
    virtual std::string GetVersion() { return {}; }
    virtual std::string GetReleaseInfo() { return {}; }
    // Main thread, every RunOnce period and in every pass that read input; non-zero ends the main
    // loop.
    virtual int32_t RunOnce() = 0;
    // Draw thread, one frame; non-zero ends the draw loop.
    virtual int32_t DrawFrame() = 0;
    virtual void PrintUsage();
    // Main thread: hands the next event read to the event listeners (reading what SDL has first);
    // 0 when there was none.
    virtual int32_t PollEvent();
    // Main thread: moves the events SDL has into the input queue, which PollEvent empties; the
    // number of events queued now. Every pass of the main loop takes what is in SDL's queue without
    // the GUI lock; with pump it first reads the window system, which needs the GUI lock (the
    // draw thread composes with the renderer under it).
    size_t ReadInput(bool pump);
    // How many events were read from SDL so far.
    uint64_t GetEventsRead() const;
    // Any thread: the window's display is used by one thread at a time. SDL's event pumping (which
    // may touch the renderer on a window event), the main loop's GUI work under the GUI lock and the
    // drawing of a frame into the window outside the GUI lock each hold it (recursive: the event
    // pumping runs inside the GUI work too).
    std::recursive_mutex& DisplayMutex();
    // Any thread: pushes an SDL user event with the code and data.
    virtual void PushUserEvent(int32_t code, intptr_t data1, void* data2);
    // Any thread: pushes an SDL key-down (down true) or key-up event.
    virtual void PushKeyEvent(bool down, int32_t key, uint16_t modifiers);
    // Who made a pushed key event. The on-screen keyboard's events carry a mark (a window id no
    // window has), so the station's own service keys can leave them alone while the widgets still
    // receive them.
    enum KeyOrigin : uint32_t { KEY_FROM_DEVICE = 0, KEY_FROM_ON_SCREEN_KEYBOARD = 0x4b424431 };
    void PushKeyEvent(bool down, int32_t key, uint16_t modifiers, KeyOrigin origin);
    static bool IsOnScreenKeyboardEvent(const SDL_Event& event);
    // Pushes an Escape key-down, which the concrete application treats as a request to close at once.
    virtual void Quit();
    // Called with the new state under the state's lock, on the thread that changed it.
    virtual void OnStateChange(ApplicationState /*state*/) {}
    // Asked once every module may close; true lets the orderly close end.
    virtual bool CanExit() { return true; }
    virtual void OnSignalUsr1() {}
    virtual void OnSignalUsr2() {}
    // The concrete application's GUI module for CreateGui (the caller registers and owns it).
    virtual TAppGuiModuleBase* CreateGuiModule() { return nullptr; }

    // ---- states ----------------------------------------------------------------------------
    ApplicationState GetState() const;
    void SetState(ApplicationState state);
    void NextState();
    // Returns once the state is at least `state` (or is 8); consumes that state's token.
    void WaitForState(ApplicationState state);
    // As WaitForState with a bound; false when the bound passed first.
    bool WaitForStateFor(ApplicationState state, unsigned timeoutMs);
    // Tokens waiting on a state's semaphore (0 or 1), for diagnostics.
    unsigned GetStateTokens(ApplicationState state) const;
    bool IsClosing() const { return GetState() > AS_RUNNING; }
    void BeginQuit(int32_t shellMode, bool orderly);
    int32_t GetShellMode() const;

    // ---- threads and locks -----------------------------------------------------------------
    bool IsMainThread() const;
    bool IsDrawThread() const;
    void LockApp();
    void UnlockApp();
    void LockGui();
    void UnlockGui();
    bool TryLockDraw(uint32_t ms);

    // ---- GUI module ------------------------------------------------------------------------
    TAppGuiModuleBase* GetGui() const { return mpGui; }
    // The concrete application stores the GUI module it created and registered (not owned).
    void SetGui(TAppGuiModuleBase* gui) { mpGui = gui; }
    // Main thread, state 0: under the GUI lock, creates the GUI module (CreateGuiModule), registers
    // it as "GUI1" with the start data and priority -1 and moves the state to 1. A refused
    // registration closes at once (no shell command). The registration's result; -1 without a
    // module.
    int32_t CreateGui(void* startData);
    bool IsLogicDone() const;
    void SetLogicDone(bool done);
    // Time the last frame took to draw (ms), stored by the GUI module.
    void SetDrawTime(uint32_t ms);
    uint32_t GetDrawTime() const;

    // ---- identity and settings -------------------------------------------------------------
    const std::string& GetAppId() const { return mAppId; }
    void SetAppId(const std::string& id);
    int32_t GetLoopFrequency() const;
    bool GetVsync() const;
    uint32_t GetFps() const;
    uint32_t GetCpuFps() const;
    uint32_t GetStartTime() const;
    // The run's start on the tick counter without the wrap (MyUtils::GetTicks64).
    uint64_t GetStartTime64() const;
    bool GetRebootOnExit() const { return mRebootOnExit; }
    bool AreFunctionKeysDisabled() const;
    void SetFunctionKeysDisabled(bool disabled);
    uint32_t GetRunOncePeriod() const { return mRunOncePeriod; }
    void SetRunOncePeriod(uint32_t ms) { mRunOncePeriod = ms; }
    const std::string& GetLogFileName() const { return mLogFileName; }
    void SetLogFileName(const std::string& name) { mLogFileName = name; }
    static std::string GetExecutablePath();
    // Stores and returns the layout number of the player-screen layout key (0 for an unknown key).
    static int32_t SelectLayoutVariant(const std::string& key);
    // A parameter read as an integer (created with the default when missing), and as text.
    int32_t ReadIntParam(const std::string& name, const std::string& def, const std::string& caption,
                         const std::string& description, int mask);
    std::string ReadTextParam(const std::string& name, int mask = 15);
    // Work to run once when the application object is destroyed (the graphics library registers
    // the release of its bitmap fonts here; the framework cannot reach that library itself).
    static void AddDestroyHook(std::function<void()> hook);
    // How long the draw thread lets the modules finish an orderly close before it closes at once.
    void SetOrderlyCloseTimeout(unsigned ms);
    // How long the whole close after a quit signal (SIGTERM, SIGINT, SIGQUIT, SIGHUP) may take, to
    // the end of the process: past it the program says so in its log and ends with the signal's
    // number, whatever was left unfinished (a module that never stopped, a database that does not
    // answer). Counted from the first quit signal; the default covers the orderly close's own
    // bounds (the modules' time, the last database stores and the database's drain).
    void SetSignalCloseBound(unsigned ms);

    // ---- modules ---------------------------------------------------------------------------
    // The registry and the event list may be used from any thread (modules are registered from
    // the main and the draw thread and looked up from the DB thread).
    int32_t AddModule(TAppModule* module, int32_t priority);
    int32_t RemoveModule(TAppModule* module);
    int32_t RemoveModule(const std::string& name);
    TAppModule* FindModule(const std::string& name) const;
    // Unloads and deletes every module, empties the list; returns the number whose Unload threw
    // (each is logged, and deleted all the same).
    int32_t CloseModules();
    // Any thread; copies, so the caller may walk them while modules come and go.
    std::vector<std::pair<TAppModule*, int32_t>> GetModules() const;
    void AddEventListener(TAppModule* module, bool atFront = false);
    void RemoveEventListener(TAppModule* module);
    std::vector<TAppModule*> GetEventListeners() const;
    // The event PollEvent polled last.
    const SDL_Event& GetLastEvent() const { return *mpLastEvent; }

    // ---- loops -----------------------------------------------------------------------------
    // Main thread, state 1: hands the GUI load to the draw thread and waits; the Load result.
    int32_t LoadGui(void* loadData);
    int32_t Run();
    int32_t MainLoop();
    void ProcessTasksAndActions(bool endOfPass);
    // Runs a callable on the main thread: at once when called there (and not forced), else queued.
    void Defer(std::function<void()> call, bool forceQueue = false, bool wait = false);
    // Runs a callable on the main thread and waits for it (at once on the main thread). False,
    // without running it, once closing has begun, or when the main loop has not taken it by the
    // time closing begins: the call is then dropped, never run late, and its caller goes on.
    bool DeferWait(std::function<void()> call);
    // The same; the caller also stops waiting once giveUp answers true (asked every few ms from the
    // caller's thread), again only for a call the main loop has not taken yet.
    bool DeferWait(std::function<void()> call, const std::function<bool()>& giveUp);
    void DeferToDraw(std::function<void(SDL_Renderer*)> call, bool forceQueue = false);
    void DeferToDraw(std::function<void()> call, bool forceQueue = false);
    void ExecuteDeferredMethods();
    void ExecuteDeferredDrawMethods(SDL_Renderer* renderer);
    int32_t PollLogAndParams();
    // The application's signal handling in normal thread context; always true.
    bool OnSignal(int signal);
    // The signal whose orderly close ended the program (0 when none); Run exits with it.
    int GetExitSignal() const;
    // Ends the draw thread of an application that is deleted without a finished Run (Init failed,
    // tests). A concrete application whose Init may have loaded its GUI calls it from its own
    // destructor, while its DrawFrame can still run; the base destructor calls it as a last resort.
    void JoinDrawThread();

private:
    friend struct TApplicationPrivate;
    static int DrawThreadBody(void* application);
    int32_t DrawThreadRun();
    void RunCloseCommand();
    void InstallSignalHandlers();
    void StopSignalHandling();
    // Signal thread: the close after a quit signal outran its bound; logs it and ends the process.
    [[noreturn]] void EndStuckSignalClose(int signal);

    std::unique_ptr<TApplicationPrivate> d;
    uint32_t mRunOncePeriod = 10;
    TAppGuiModuleBase* mpGui = nullptr;
    std::string mLogFileName;
    std::string mAppId;
    bool mRebootOnExit = true;
    std::unique_ptr<SDL_Event> mpLastEvent;
};

// The process-wide handler that the constructor installs for the station's signals.
void SignalHandler(int signal);
// Runs a shell command through the command runner and returns its standard output.
// Throws std::runtime_error("popen() failed!") when the command cannot be started.
std::string RunCommandCapture(const std::string& command);

} // namespace wsfwk_sdl2

extern wsfwk_sdl2::TApplication* gApplication;
extern int32_t LayoutVariant;
extern void* gGuiLoadData;
extern int32_t gGuiLoadResult;

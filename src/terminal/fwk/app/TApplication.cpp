/*
 * Keeps the application's shared state: its lifecycle, settings, module registry and input queue.
 * The lifecycle only moves forward, and each step posts semaphores on which other threads wait.
 * Modules are listed by priority, and input goes from SDL's queue into one of the application's
 * own, from which PollEvent hands events to the listeners one at a time. The draw thread starts at
 * the end of construction and is joined first in destruction. Separate locks guard the state, the
 * module and listener lists, and the input.
 */
#include "fwk/app/TApplication.h"

#include "fwk/base/TextUtils.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplicationPrivate.h"
#include "fwk/app/TSharedEventPayload.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

// The application object: construction and destruction, the ten states, settings, the module
// registry and the event listeners. The loops are in TApplicationLoop.cpp, the signal and crash
// plumbing in TApplicationSignals.cpp.

wsfwk_sdl2::TApplication* gApplication = nullptr;
int32_t LayoutVariant = 0;
void* gGuiLoadData = nullptr;
int32_t gGuiLoadResult = -1;

namespace wsfwk_sdl2 {

namespace {

// A positive whole number from the environment as atoi reads it; values below 1 (including text
// that is no number) fall back to the default, since the loops divide 1000 by them.
uint32_t RateFromEnvironment(const char* name, uint32_t fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return fallback;
    int rate = std::atoi(value);
    if (rate < 1) {
        std::printf("%s=\"%s\" is not a usable rate, using %u\n", name, value, fallback);
        return fallback;
    }
    return static_cast<uint32_t>(rate);
}

// The hooks belong to the process, not to one application object, and running them empties the
// list.
std::mutex gDestroyHooksMutex;
std::vector<std::function<void()>> gDestroyHooks;

void RunDestroyHooks()
{
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(gDestroyHooksMutex);
        // Taken out under the lock but run without it, so a hook may itself call AddDestroyHook
        // without blocking; a hook added that way waits for the next run.
        hooks.swap(gDestroyHooks);
    }
    for (auto& hook : hooks) {
        // Caught one by one, so a failing hook neither stops the rest nor lets an exception out of
        // the destructor.
        try {
            hook();
        } catch (...) {
            std::printf("TApplication: a destroy hook failed\n");
        }
    }
}

using ModuleList = std::vector<std::pair<TAppModule*, int32_t>>;

// The module of that name, else the first whose name starts with it; the caller holds the lock.
TAppModule* FindIn(const ModuleList& modules, const std::string& name)
{
    // An empty name would match every module in the prefix pass.
    if (name.empty())
        return nullptr;
    // The exact pass goes first so that "DBManager1" finds its own module even when "DBManager10"
    // stands earlier in the list. In the prefix pass the list order decides, which means the
    // highest priority wins.
    for (const auto& [module, priority] : modules) {
        if (module->GetName() == name)
            return module;
    }
    for (const auto& [module, priority] : modules) {
        const std::string& own = module->GetName();
        if (own.size() >= name.size() && own.compare(0, name.size(), name) == 0)
            return module;
    }
    return nullptr;
}

} // namespace

void TApplication::AddDestroyHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(gDestroyHooksMutex);
    gDestroyHooks.push_back(std::move(hook));
}

TApplication::TApplication() : d(std::make_unique<TApplicationPrivate>()), mpLastEvent(std::make_unique<SDL_Event>())
{
    std::memset(mpLastEvent.get(), 0, sizeof(SDL_Event));
    d->mainThread = std::this_thread::get_id();

    const char* logName = std::getenv("LOG_FILENAME");
    // Only spaces are taken off the name's ends: a tab or any other character belongs to it.
    mLogFileName = logName ? MyUtils::TrimCopy(logName) : "tmpLog.txt";

    d->shellMode = SHELL_NONE;
    const char* noReboot = std::getenv("DISABLE_REBOOT_ON_EXIT");
    // Rebooting stays on when the variable is unset, empty or "0"; any other text turns it off.
    mRebootOnExit = noReboot == nullptr || noReboot[0] == '\0' || std::strcmp(noReboot, "0") == 0;
    d->functionKeysDisabled = false;

    gApplication = this;
    InstallSignalHandlers();

    // Posted by hand because SetState only posts states above the current one.
    d->stateSemaphores[AS_CREATED].Post();
    d->state = AS_CREATED;
    d->logicDone = false;
    d->loopFrequency = 0;
    mpGui = nullptr;
    mRunOncePeriod = 10;

    const char* vsync = std::getenv("VSYNC");
    d->vsync = vsync != nullptr && std::strcmp(vsync, "1") == 0;
    d->fps = RateFromEnvironment("FPS", 60);
    d->cpuFps = RateFromEnvironment("CPU_FPS", 1000);

    d->startTime = MyUtils::GetTicks64();
    mAppId.clear();
    SetActionBus(this);

    // Started last, because the thread receives this object and must find the state, the rates and
    // the start time already set.
    d->drawThreadHandle = SDL_CreateThread(&TApplication::DrawThreadBody, "draw", this);
}

TApplication::~TApplication()
{
    // The draw thread works on this object, so it has to end before anything else is taken down.
    // The hooks run later, while gApplication still points here.
    JoinDrawThread();
    StopSignalHandling();
    RunDestroyHooks();
    if (gApplication == this)
        gApplication = nullptr;
}

void TApplication::JoinDrawThread()
{
    if (d->drawThreadHandle == nullptr)
        return;
    // An application deleted without a finished Run (Init failed, or a test): state 9 releases
    // every wait of the draw thread, which then ends without running anything more.
    if (GetState() != AS_FINISHED)
        SetState(AS_FINISHED);
    int result = 0;
    SDL_WaitThread(d->drawThreadHandle, &result);
    // Clearing the handle makes a second call return at once instead of waiting on a thread
    // already joined.
    d->drawThreadHandle = nullptr;
}

void TApplication::PrintUsage()
{
    std::printf("Application usage not defined. Contact vendor.\n");
}

// ---- states ------------------------------------------------------------------------------------

TApplication::ApplicationState TApplication::GetState() const
{
    std::lock_guard<std::recursive_mutex> lock(d->stateMutex);
    return d->state;
}

// Moves only forward: a request for the current or an earlier state is ignored, and nothing
// follows AS_FINISHED. OnStateChange runs with the state lock held; the lock is recursive, so the
// handler may read or advance the state on the same thread.
void TApplication::SetState(ApplicationState state)
{
    std::lock_guard<std::recursive_mutex> lock(d->stateMutex);
    if (d->state == AS_FINISHED || d->state >= state)
        return;
    if (state == AS_FINISHED) {
        // Finishing releases the waits on every state, including those below the current one.
        for (auto& semaphore : d->stateSemaphores)
            semaphore.PostIfEmpty();
    } else {
        // Skipped states are posted too, or their waiters would stay blocked: going from state 2
        // to state 5 posts 3, 4 and 5.
        for (int s = d->state + 1; s <= state; ++s)
            d->stateSemaphores[s].PostIfEmpty();
    }
    d->state = state;
    OnStateChange(state);
}

void TApplication::NextState()
{
    // Held across the test and the change, so no other thread can move the state between them;
    // SetState takes the same lock again.
    std::lock_guard<std::recursive_mutex> lock(d->stateMutex);
    if (d->state != AS_CLOSED && d->state != AS_FINISHED)
        SetState(static_cast<ApplicationState>(d->state + 1));
}

// Returns at once when the application is closed, even if the requested state was not reached, so
// callers that depend on the state must read it afterwards.
void TApplication::WaitForState(ApplicationState state)
{
    ApplicationState now = GetState();
    if (now >= state || now == AS_CLOSED)
        return;
    d->stateSemaphores[state].Wait();
}

unsigned TApplication::GetStateTokens(ApplicationState state) const
{
    return d->stateSemaphores[state].Value();
}

// True can also mean that the application has closed; only false says that the time ran out.
bool TApplication::WaitForStateFor(ApplicationState state, unsigned timeoutMs)
{
    ApplicationState now = GetState();
    if (now >= state || now == AS_CLOSED)
        return true;
    return d->stateSemaphores[state].WaitFor(timeoutMs);
}

void TApplication::BeginQuit(int32_t shellMode, bool orderly)
{
    // Stored before the state changes, so a thread woken by the new state already reads the right
    // mode. The mode is replaced even when SetState ignores the request because the state is
    // already further on.
    d->shellMode = shellMode;
    SetState(orderly ? AS_CLOSING : AS_CLOSED);
}

int32_t TApplication::GetShellMode() const { return d->shellMode.load(); }

// ---- threads and locks -------------------------------------------------------------------------

bool TApplication::IsMainThread() const { return std::this_thread::get_id() == d->mainThread; }
bool TApplication::IsDrawThread() const { return std::this_thread::get_id() == d->drawThread.load(); }
void TApplication::LockApp() { d->appMutex.lock(); }
void TApplication::UnlockApp() { d->appMutex.unlock(); }
void TApplication::LockGui() { d->guiLock.lock(); }
void TApplication::UnlockGui() { d->guiLock.unlock(); }

// Takes the same lock as LockGui, so a true result must be followed by UnlockGui. With 0 it does
// not wait at all.
bool TApplication::TryLockDraw(uint32_t ms)
{
    if (ms == 0)
        return d->guiLock.try_lock();
    return d->guiLock.try_lock_for(std::chrono::milliseconds(ms));
}

bool TApplication::IsLogicDone() const { return d->logicDone.load(); }
void TApplication::SetLogicDone(bool done) { d->logicDone = done; }
void TApplication::SetDrawTime(uint32_t ms) { d->drawTime = ms; }
uint32_t TApplication::GetDrawTime() const { return d->drawTime.load(); }

// ---- identity and settings ---------------------------------------------------------------------

void TApplication::SetAppId(const std::string& id)
{
    // Needs the old id, so it has to run before mAppId is overwritten.
    RenameId(id, mAppId);
    mAppId = id;
    SetOwnId(id);
}

int32_t TApplication::ReadIntParam(const std::string& name, const std::string& def, const std::string& caption,
                                   const std::string& description, int mask)
{
    TAppParam* param = GetOrSet(name, def, caption, description, mask, true);
    // The text of def is converted here only when GetOrSet gives no parameter; with one, the
    // fallback passed to AsInt is 0, not def.
    return param != nullptr ? static_cast<int32_t>(param->AsInt(0)) : std::atoi(def.c_str());
}

std::string TApplication::ReadTextParam(const std::string& name, int mask)
{
    TAppParam* param = GetParam(name, mask);
    return param != nullptr ? param->AsString() : std::string();
}

int32_t TApplication::GetLoopFrequency() const { return d->loopFrequency.load(); }
bool TApplication::GetVsync() const { return d->vsync.load(); }
uint32_t TApplication::GetFps() const { return d->fps.load(); }
uint32_t TApplication::GetCpuFps() const { return d->cpuFps.load(); }
// Keeps the low 32 bits of the 64-bit start time, so it wraps like a 32-bit tick counter;
// GetStartTime64 gives the full value.
uint32_t TApplication::GetStartTime() const { return static_cast<uint32_t>(d->startTime.load()); }
uint64_t TApplication::GetStartTime64() const { return d->startTime.load(); }
bool TApplication::AreFunctionKeysDisabled() const { return d->functionKeysDisabled.load(); }
void TApplication::SetFunctionKeysDisabled(bool disabled) { d->functionKeysDisabled = disabled; }
void TApplication::SetOrderlyCloseTimeout(unsigned ms) { d->orderlyCloseTimeoutMs = ms; }
void TApplication::SetSignalCloseBound(unsigned ms) { d->signalCloseBoundMs = ms; }
int TApplication::GetExitSignal() const { return d->exitSignal.load(); }

std::string TApplication::GetExecutablePath()
{
    char path[256];
    // readlink writes no terminating null, so one of the 256 bytes is kept back for it.
    ssize_t n = readlink("/proc/self/exe", path, 255);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return path;
}

int32_t TApplication::SelectLayoutVariant(const std::string& key)
{
    static const std::pair<const char*, int32_t> kLayouts[] = {
        {"TREVIX", 1}, {"PALVIN", 2}, {"PALVIN2", 3}, {"SIVRO", 4}, {"OSKEL", 5},
        {"MARLET", 6}, {"KORVA", 7},  {"QUENDO", 8},  {"TOLVANE", 9},
    };
    // A key that matches no entry exactly, letter case included, sets the variant to 0 and
    // replaces an earlier choice.
    int32_t number = 0;
    for (const auto& [name, value] : kLayouts) {
        if (key == name) {
            number = value;
            break;
        }
    }
    LayoutVariant = number;
    return number;
}

// ---- modules -----------------------------------------------------------------------------------

int32_t TApplication::AddModule(TAppModule* module, int32_t priority)
{
    if (module == nullptr)
        return -1;
    const std::string name = module->GetName();
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    // The lookup also matches prefixes, so a name that begins a listed one counts as taken: "DB"
    // is refused once "DBManager1" is listed, while "DBManager10" is still accepted.
    if (FindIn(d->modules, name) != nullptr)
        return -2;
    // Keeps the list in descending priority, with equal priorities in order of arrival: a new 5
    // added to 10, 5, -1 lands just before the -1.
    auto at = std::find_if(d->modules.begin(), d->modules.end(), [priority](const auto& entry) { return entry.second < priority; });
    d->modules.insert(at, {module, priority});
    return 0;
}

// Only takes the module off the list; unloading and deleting it remain with the caller, as in
// Unregister and CloseModules.
int32_t TApplication::RemoveModule(TAppModule* module)
{
    if (module == nullptr)
        return -1;
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    auto at = std::find_if(d->modules.begin(), d->modules.end(), [module](const auto& entry) { return entry.first == module; });
    if (at == d->modules.end())
        return -2;
    d->modules.erase(at);
    return 0;
}

int32_t TApplication::RemoveModule(const std::string& name)
{
    if (name.empty())
        return -1;
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    // Compares the whole name, unlike FindModule, so a prefix never removes a module.
    auto at = std::find_if(d->modules.begin(), d->modules.end(), [&name](const auto& entry) { return entry.first->GetName() == name; });
    if (at == d->modules.end())
        return -2;
    d->modules.erase(at);
    return 0;
}

TAppModule* TApplication::FindModule(const std::string& name) const
{
    // The lock covers the search, not the use of the result: the pointer is good only until the
    // module is deleted.
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    return FindIn(d->modules, name);
}

std::vector<std::pair<TAppModule*, int32_t>> TApplication::GetModules() const
{
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    return d->modules;
}

// Closes modules from the highest priority down. The result counts the modules whose Unload threw;
// a non-zero exit code is logged but not counted.
int32_t TApplication::CloseModules()
{
    int32_t failures = 0;
    // Walk a copy: a module's Unload or destructor may look other modules up or remove itself.
    for (const auto& [module, priority] : GetModules()) {
        const std::string name = module->GetName();
        // An exception must not end the loop, or the remaining modules would be neither unloaded
        // nor deleted.
        try {
            int32_t code = module->Unload();
            if (code == 0)
                Logf(LOG_WARN, 0, "Module %s shut down successfully!", name.c_str());
            else
                Logf(LOG_WARN, 0, "Module %s closed with non-0 exit code %d!", name.c_str(), code);
        } catch (const std::exception& e) {
            ++failures;
            LogOrPrintf(LOG_ERROR, "Module %s failed to unload: %s", name.c_str(), e.what());
        } catch (...) {
            ++failures;
            LogOrPrintf(LOG_ERROR, "Module %s failed to unload: unknown exception", name.c_str());
        }
        // Out of both lists before it goes, so nothing later reaches a deleted module. A module
        // whose Unload failed goes too: the application is closing and nobody else owns it.
        RemoveModule(module);
        RemoveEventListener(module);
        // PollEvent calls the GUI module through this pointer, so it must not outlive the module.
        if (mpGui == module)
            mpGui = nullptr;
        delete module;
    }
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    d->modules.clear();
    return failures;
}

void TApplication::AddEventListener(TAppModule* module, bool atFront)
{
    if (module == nullptr)
        return;
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    auto& listeners = d->eventListeners;
    // Removing an earlier entry first keeps each module in the list once, so adding it again moves
    // it to the chosen end and it never gets an event twice.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), module), listeners.end());
    if (atFront)
        listeners.insert(listeners.begin(), module);
    else
        listeners.push_back(module);
}

void TApplication::RemoveEventListener(TAppModule* module)
{
    if (module == nullptr)
        return;
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    auto& listeners = d->eventListeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), module), listeners.end());
}

std::vector<TAppModule*> TApplication::GetEventListeners() const
{
    std::lock_guard<std::mutex> lock(d->modulesMutex);
    return d->eventListeners;
}

std::recursive_mutex& TApplication::DisplayMutex() { return d->displayMutex; }

// Returns the number of events now waiting, not the number just read: with 2 left over and 3 new
// ones it gives 5.
size_t TApplication::ReadInput(bool pump)
{
    // Pumping reads the window system and may reach the renderer on a window event: only with the
    // display, which also keeps the draw thread's composing (under the GUI lock) out. Events
    // already in SDL's queue (pushed by any thread, or pumped before) are taken without it.
    std::unique_lock<std::recursive_mutex> display;
    if (pump) {
        display = std::unique_lock<std::recursive_mutex>(d->displayMutex);
        SDL_PumpEvents();
    }
    SDL_Event event;
    // Taken only after pumping, so a thread that needs just the queue does not wait for the window
    // system. When both locks are held, the display lock comes first.
    std::lock_guard<std::mutex> lock(d->inputMutex);
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        d->input.push_back(event);
        ++d->eventsRead;
    }
    return d->input.size();
}

uint64_t TApplication::GetEventsRead() const { return d->eventsRead.load(); }

namespace {

// Events a person (or a device) is waiting to see answered: their frame is drawn at once.
bool AsksForFrame(const SDL_Event& event)
{
    // Pointer and finger movement is left to the default case, so a stream of such events does not
    // demand a frame for each one.
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_USEREVENT:
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t TApplication::PollEvent()
{
    // In the closed state every call queues a quit and an Escape press, which the read below picks
    // up. A loop that polls until the queue is empty therefore cannot count on reaching its end in
    // this state.
    if (GetState() == AS_CLOSED) {
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        PushKeyEvent(true, SDLK_ESCAPE, 0);
    }
    ReadInput(true);
    SDL_Event& event = *mpLastEvent;
    {
        // Held only while the event is taken out; listeners run without it and may push or read
        // input themselves.
        std::lock_guard<std::mutex> lock(d->inputMutex);
        if (d->input.empty())
            return 0;
        event = d->input.front();
        d->input.pop_front();
    }

    if (event.type == SDL_WINDOWEVENT && mpGui != nullptr &&
        (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED))
        mpGui->OnWindowSizeChanged();
    if (AsksForFrame(event))
        ++d->urgentEvents;

    // A copy, so a listener may add or remove listeners while it handles the event.
    for (TAppModule* listener : GetEventListeners()) {
        // The first listener that answers 1 keeps the event from those behind it, so the list
        // order is the order of precedence. The caller still gets 1 for a consumed event.
        if (listener->Ioctl(AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&event)) == 1)
            break;
    }

    // Released only after the listeners are done, since they read the payload through data1. The
    // event stays in mpLastEvent, but its payload may be gone once this returns, so callers must
    // not follow data1.
    if (event.type == SDL_USEREVENT && CarriesSharedPayload(event.user.code) && event.user.data1 != nullptr)
        static_cast<TSharedEventPayload*>(event.user.data1)->Release();

    // The listeners have already received the key; the 0 hides it from the caller only.
    if (AreFunctionKeysDisabled() && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
        event.key.keysym.sym >= SDLK_F1 && event.key.keysym.sym <= SDLK_F12)
        return 0;
    return 1;
}

// Both data values travel as they are, so whatever they point to must live until the event is
// handled. For a code that carries a shared payload, data1 must be a TSharedEventPayload, because
// PollEvent calls Release on it.
void TApplication::PushUserEvent(int32_t code, intptr_t data1, void* data2)
{
    SDL_Event event {};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(data1);
    event.user.data2 = data2;
    SDL_PushEvent(&event);
}

void TApplication::PushKeyEvent(bool down, int32_t key, uint16_t modifiers)
{
    PushKeyEvent(down, key, modifiers, KEY_FROM_DEVICE);
}

void TApplication::PushKeyEvent(bool down, int32_t key, uint16_t modifiers, KeyOrigin origin)
{
    SDL_Event event {};
    // The window id field is used to carry the key's origin, which IsOnScreenKeyboardEvent reads
    // back; code handling these events must not take it for a real window.
    event.key.windowID = origin;
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

bool TApplication::IsOnScreenKeyboardEvent(const SDL_Event& event)
{
    // SDL_Event is a union, so the type has to be checked before the key fields mean anything.
    return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
           event.key.windowID == KEY_FROM_ON_SCREEN_KEYBOARD;
}

// Only queues an Escape press and leaves the state alone; BeginQuit is the call that changes it.
void TApplication::Quit() { PushKeyEvent(true, SDLK_ESCAPE, 0); }

std::string RunCommandCapture(const std::string& command)
{
    std::string output;
    // Fails only when the runner returns -1 and nothing was captured. Output collected before a
    // failure is still returned, and a command's own non-zero exit status is not reported.
    if (MyUtils::Commands().RunShell(command, &output) == -1 && output.empty())
        throw std::runtime_error("popen() failed!");
    return output;
}

} // namespace wsfwk_sdl2

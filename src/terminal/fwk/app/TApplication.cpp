#include "fwk/app/TApplication.h"

#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TSharedEventPayload.h"
#include "fwk/base/Semaphore.h"
#include "fwk/base/TimedLock.h"
#include "fwk/base/TimeUtils.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <execinfo.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <mutex>
#include <signal.h>
#include <stdexcept>
#include <thread>
#include <time.h>
#include <unistd.h>

wsfwk_sdl2::TApplication* gApplication = nullptr;
int32_t LayoutVariant = 0;
void* gGuiLoadData = nullptr;
int32_t gGuiLoadResult = -1;

namespace wsfwk_sdl2 {

namespace {

using MyUtils::Semaphore;
using MyUtils::SleepMs;
using MyUtils::TimedLock;

constexpr int kQuitSignals[] = {SIGTERM, SIGQUIT, SIGINT, SIGHUP};
constexpr int kCrashSignals[] = {SIGILL, SIGABRT, SIGFPE, SIGSEGV};
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGTERM, SIGUSR1, SIGUSR2};

bool IsIn(int signal, const int* begin, const int* end) { return std::find(begin, end, signal) != end; }
bool IsCrashSignal(int signal) { return IsIn(signal, std::begin(kCrashSignals), std::end(kCrashSignals)); }
bool IsQuitSignal(int signal) { return IsIn(signal, std::begin(kQuitSignals), std::end(kQuitSignals)); }

// Signal plumbing. The handler only writes the signal number into a pipe; the application's
// signal thread reads it and handles the signal in ordinary thread context, where it may take
// locks. The crash path stays inside the handler and uses only async-signal-safe calls.
int gSignalPipe[2] = {-1, -1};
int gCrashFd = -1;                                  // opened beforehand for the crash back-trace
volatile sig_atomic_t gRebootOnCrash = 0;           // decided when the handlers are installed
std::atomic<TApplication*> gSignalTarget{nullptr};  // the application whose signal thread listens

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

// "<prefix><number><suffix>" without stdio, for use inside the handler.
void WriteNumberLine(int fd, const char* prefix, int number, const char* suffix)
{
    char digits[16];
    int n = 0;
    unsigned value = number < 0 ? static_cast<unsigned>(-number) : static_cast<unsigned>(number);
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 15);
    WriteText(fd, prefix);
    if (number < 0)
        WriteText(fd, "-");
    while (n > 0)
        WriteAll(fd, &digits[--n], 1);
    WriteText(fd, suffix);
}

void EndByDefaultAction(int signal)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs; it is delivered, with its default action,
    // as soon as the handler returns.
    raise(signal);
}

// A crash: the back-trace goes to the descriptor opened at start-up, the disks are synced, then
// the machine restarts or the process ends by the signal. Nothing here takes a lock or allocates,
// since the crash may have happened inside malloc or while a lock was held.
void CrashPath(int signal)
{
    WriteNumberLine(STDERR_FILENO, "Error: signal ", signal, ":\n");
    void* frames[20];
    int count = backtrace(frames, 20);
    int fd = gCrashFd >= 0 ? gCrashFd : STDERR_FILENO;
    WriteNumberLine(fd, "Signal ", signal, " received. Exiting...\n");
    if (count > 1) {
        WriteText(fd, "================== BACKTRACE ==================\n");
        // The first frame is the handler itself.
        backtrace_symbols_fd(frames + 1, count - 1, fd);
        WriteText(fd, "================ BACKTRACE END ================\n");
    }
    if (gRebootOnCrash)
        WriteText(fd, "================ WILL REBOOT ON EXIT!!!!! ================\n");
    if (fd != STDERR_FILENO)
        fsync(fd);
    MyUtils::Commands().Sync();
    if (gRebootOnCrash)
        MyUtils::Commands().Reboot(false);   // returns only when refused or failed
    EndByDefaultAction(signal);
}

void EnsureSignalPipe()
{
    if (gSignalPipe[0] >= 0)
        return;
    if (pipe2(gSignalPipe, O_CLOEXEC) != 0) {
        gSignalPipe[0] = gSignalPipe[1] = -1;
        return;
    }
    fcntl(gSignalPipe[1], F_SETFL, fcntl(gSignalPipe[1], F_GETFL) | O_NONBLOCK);
}

std::string TrimSpaces(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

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

std::mutex gDestroyHooksMutex;
std::vector<std::function<void()>> gDestroyHooks;

void RunDestroyHooks()
{
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard<std::mutex> lock(gDestroyHooksMutex);
        hooks.swap(gDestroyHooks);
    }
    for (auto& hook : hooks) {
        try {
            hook();
        } catch (...) {
            std::printf("TApplication: a destroy hook failed\n");
        }
    }
}

} // namespace

void TApplication::AddDestroyHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(gDestroyHooksMutex);
    gDestroyHooks.push_back(std::move(hook));
}

struct TApplicationPrivate {
    std::array<Semaphore, TApplication::kStateCount> stateSemaphores;
    mutable std::recursive_mutex stateMutex;
    TApplication::ApplicationState state = TApplication::AS_CREATED;

    std::recursive_mutex appMutex;
    TimedLock guiLock;

    struct DeferredCall {
        std::function<void()> call;
        std::shared_ptr<Semaphore> done;
    };
    std::mutex deferredMutex;
    std::deque<DeferredCall> deferred;
    std::atomic<bool> runningDeferred{false};

    std::mutex deferredDrawMutex;
    std::deque<std::function<void(SDL_Renderer*)>> deferredDraw;
    std::atomic<bool> runningDeferredDraw{false};

    std::thread::id mainThread;
    std::atomic<std::thread::id> drawThread{};
    SDL_Thread* drawThreadHandle = nullptr;

    std::atomic<int32_t> loopFrequency{0};
    std::atomic<bool> logicDone{false};
    std::atomic<uint32_t> drawTime{0};
    std::atomic<uint32_t> startTime{0};
    std::atomic<int32_t> shellMode{TApplication::SHELL_NONE};
    std::atomic<bool> vsync{false};
    std::atomic<uint32_t> fps{60};
    std::atomic<uint32_t> cpuFps{1000};
    std::atomic<bool> functionKeysDisabled{false};
    std::atomic<unsigned> orderlyCloseTimeoutMs{10000};
    std::atomic<int> exitSignal{0};
    std::atomic<bool> drawThreadShutDown{false};

    std::thread signalThread;
    int signalStopFd = -1;
};

TApplication::TApplication() : d(std::make_unique<TApplicationPrivate>()), mpLastEvent(std::make_unique<SDL_Event>())
{
    std::memset(mpLastEvent.get(), 0, sizeof(SDL_Event));
    d->mainThread = std::this_thread::get_id();

    const char* logName = std::getenv("LOG_FILENAME");
    mLogFileName = logName ? TrimSpaces(logName) : "tmpLog.txt";

    d->shellMode = SHELL_NONE;
    const char* noReboot = std::getenv("DISABLE_REBOOT_ON_EXIT");
    mRebootOnExit = noReboot == nullptr || noReboot[0] == '\0' || std::strcmp(noReboot, "0") == 0;
    d->functionKeysDisabled = false;

    gApplication = this;
    InstallSignalHandlers();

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

    d->startTime = MyUtils::GetTicks();
    mAppId.clear();
    SetActionBus(this);

    d->drawThreadHandle = SDL_CreateThread(&TApplication::DrawThreadBody, "draw", this);
}

TApplication::~TApplication()
{
    JoinDrawThread();

    // Stop listening for signals before the object goes away.
    TApplication* self = this;
    if (gSignalTarget.compare_exchange_strong(self, nullptr))
        gRebootOnCrash = 0;
    if (d->signalThread.joinable()) {
        uint64_t one = 1;
        WriteAll(d->signalStopFd, reinterpret_cast<const char*>(&one), sizeof one);
        d->signalThread.join();
    }
    if (d->signalStopFd >= 0)
        ::close(d->signalStopFd);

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

void TApplication::SetState(ApplicationState state)
{
    std::lock_guard<std::recursive_mutex> lock(d->stateMutex);
    if (d->state == AS_FINISHED || d->state >= state)
        return;
    if (state == AS_FINISHED) {
        for (auto& semaphore : d->stateSemaphores)
            semaphore.PostIfEmpty();
    } else {
        for (int s = d->state + 1; s <= state; ++s)
            d->stateSemaphores[s].PostIfEmpty();
    }
    d->state = state;
    OnStateChange(state);
}

void TApplication::NextState()
{
    std::lock_guard<std::recursive_mutex> lock(d->stateMutex);
    if (d->state != AS_CLOSED && d->state != AS_FINISHED)
        SetState(static_cast<ApplicationState>(d->state + 1));
}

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

bool TApplication::WaitForStateFor(ApplicationState state, unsigned timeoutMs)
{
    ApplicationState now = GetState();
    if (now >= state || now == AS_CLOSED)
        return true;
    return d->stateSemaphores[state].WaitFor(timeoutMs);
}

void TApplication::BeginQuit(int32_t shellMode, bool orderly)
{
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
    RenameId(id, mAppId);
    mAppId = id;
    SetOwnId(id);
}

int32_t TApplication::ReadIntParam(const std::string& name, const std::string& def, const std::string& caption,
                                   const std::string& description, int mask)
{
    TAppParam* param = GetOrSet(name, def, caption, description, mask, true);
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
uint32_t TApplication::GetStartTime() const { return d->startTime.load(); }
bool TApplication::AreFunctionKeysDisabled() const { return d->functionKeysDisabled.load(); }
void TApplication::SetFunctionKeysDisabled(bool disabled) { d->functionKeysDisabled = disabled; }
void TApplication::SetOrderlyCloseTimeout(unsigned ms) { d->orderlyCloseTimeoutMs = ms; }
int TApplication::GetExitSignal() const { return d->exitSignal.load(); }

std::string TApplication::GetExecutablePath()
{
    char path[256];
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
    if (FindModule(module->GetName()) != nullptr)
        return -2;
    auto at = std::find_if(mModules.begin(), mModules.end(), [priority](const auto& entry) { return entry.second < priority; });
    mModules.insert(at, {module, priority});
    return 0;
}

int32_t TApplication::RemoveModule(TAppModule* module)
{
    if (module == nullptr)
        return -1;
    auto at = std::find_if(mModules.begin(), mModules.end(), [module](const auto& entry) { return entry.first == module; });
    if (at == mModules.end())
        return -2;
    mModules.erase(at);
    return 0;
}

int32_t TApplication::RemoveModule(const std::string& name)
{
    if (name.empty())
        return -1;
    auto at = std::find_if(mModules.begin(), mModules.end(), [&name](const auto& entry) { return entry.first->GetName() == name; });
    if (at == mModules.end())
        return -2;
    mModules.erase(at);
    return 0;
}

TAppModule* TApplication::FindModule(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    for (const auto& [module, priority] : mModules) {
        if (module->GetName() == name)
            return module;
    }
    for (const auto& [module, priority] : mModules) {
        const std::string& own = module->GetName();
        if (own.size() >= name.size() && own.compare(0, name.size(), name) == 0)
            return module;
    }
    return nullptr;
}

int32_t TApplication::CloseModules()
{
    int32_t failures = 0;
    // Walk a copy: a module's Unload or destructor may look other modules up or remove itself.
    auto modules = mModules;
    for (const auto& [module, priority] : modules) {
        bool unloaded = false;
        try {
            int32_t code = module->Unload();
            if (code == 0)
                Logf(LOG_WARN, 0, "Module %s shut down successfully!", module->GetName().c_str());
            else
                Logf(LOG_WARN, 0, "Module %s closed with non-0 exit code %d!", module->GetName().c_str(), code);
            unloaded = true;
        } catch (...) {
            ++failures;
        }
        // Out of both lists before it goes, so nothing later reaches a deleted module.
        RemoveModule(module);
        RemoveEventListener(module);
        if (mpGui == module)
            mpGui = nullptr;
        if (unloaded)
            delete module;
    }
    mModules.clear();
    return failures;
}

void TApplication::AddEventListener(TAppModule* module, bool atFront)
{
    if (module == nullptr)
        return;
    RemoveEventListener(module);
    if (atFront)
        mEventListeners.insert(mEventListeners.begin(), module);
    else
        mEventListeners.push_back(module);
}

void TApplication::RemoveEventListener(TAppModule* module)
{
    if (module == nullptr)
        return;
    mEventListeners.erase(std::remove(mEventListeners.begin(), mEventListeners.end(), module), mEventListeners.end());
}

int32_t TApplication::PollEvent()
{
    if (GetState() == AS_CLOSED) {
        SDL_Event quit {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        PushKeyEvent(true, SDLK_ESCAPE, 0);
    }
    SDL_Event& event = *mpLastEvent;
    if (SDL_PollEvent(&event) == 0)
        return 0;

    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && mpGui != nullptr)
        mpGui->OnWindowSizeChanged();

    for (TAppModule* listener : mEventListeners) {
        if (listener->Ioctl(AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uint64_t>(&event)) == 1)
            break;
    }

    if (event.type == SDL_USEREVENT && (event.user.code & kSharedPayloadEventBits) == kSharedPayloadEventBits &&
        event.user.data1 != nullptr)
        static_cast<TSharedEventPayload*>(event.user.data1)->Release();

    if (AreFunctionKeysDisabled() && (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) &&
        event.key.keysym.sym >= SDLK_F1 && event.key.keysym.sym <= SDLK_F12)
        return 0;
    return 1;
}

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
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void TApplication::Quit() { PushKeyEvent(true, SDLK_ESCAPE, 0); }

// ---- loops -------------------------------------------------------------------------------------

int32_t TApplication::LoadGui(void* loadData)
{
    gGuiLoadData = loadData;
    gGuiLoadResult = -1;
    NextState();
    // The log and the parameters keep moving while the draw thread loads; the short wait on the
    // "loaded" state keeps this from spinning (nobody else waits for that state).
    while (GetState() <= AS_GUI_LOADING) {
        PollLogAndParams();
        WaitForStateFor(AS_GUI_LOADED, 5);
    }
    gGuiLoadData = nullptr;
    return gGuiLoadResult;
}

int32_t TApplication::Run()
{
    NextState();
    d->startTime = MyUtils::GetTicks();
    OnRun();
    do {
        std::lock_guard<std::recursive_mutex> lock(d->appMutex);
        ProcessPostedActions();
        ExecuteQueued(static_cast<ActionHandleType>(2));
        ExecuteQueued(static_cast<ActionHandleType>(3));
        ProcessTask(2);
        TParamMan::Poll();
        TLogManager::Poll();
    } while (GetState() <= AS_GUI_LOADED);

    if (mpGui != nullptr)
        NextState();
    else
        SetState(AS_RUNNING);
    int32_t result = MainLoop();

    int exitSignal = d->exitSignal.load();
    if (exitSignal != 0) {
        // An orderly close asked for by a signal ends the process with the signal's number.
        std::fflush(nullptr);
        std::exit(exitSignal);
    }
    return result;
}

void TApplication::ProcessTasksAndActions(bool endOfPass)
{
    int queue = endOfPass ? 2 : 0;
    ExecuteQueued(static_cast<ActionHandleType>(queue));
    ProcessTask(queue);
}

int32_t TApplication::PollLogAndParams()
{
    int32_t logResult = TLogManager::Poll();
    int32_t paramResult = TParamMan::Poll();
    return logResult | (paramResult << 8);
}

int32_t TApplication::MainLoop()
{
    const uint32_t cpuFps = std::max<uint32_t>(1, d->cpuFps.load());
    const uint32_t period = 1000 / cpuFps;
    uint32_t previousTick = 0;
    int64_t carry = 0;
    bool closeRequested = false;
    uint32_t lastRunOnce = MyUtils::GetTicks();
    int32_t runOnceResult = 0;
    uint32_t passCount = 0;
    uint32_t countStart = MyUtils::GetTicks();
    bool counting = false;

    while (runOnceResult == 0) {
        std::unique_lock<std::recursive_mutex> appLock(d->appMutex);
        uint32_t now = MyUtils::GetTicks();
        double elapsedSeconds = 0;
        const ApplicationState passState = GetState();

        // The measured rate covers the running state only, not the start-up passes before it.
        if (passState == AS_RUNNING && !counting) {
            counting = true;
            passCount = 0;
            countStart = now;
        }
        if (passState == AS_RUNNING)
            elapsedSeconds = static_cast<uint32_t>(now - countStart) * 0.001;

        // Paced from the GUI start to the end of the orderly close: those states can last seconds
        // (screens being built, modules finishing) and must not spin a core.
        if (passState >= AS_GUI_STARTING && passState <= AS_CLOSING) {
            int64_t diff = static_cast<uint32_t>(now - previousTick);
            if (static_cast<int64_t>(period) > diff + carry) {
                int64_t sleep = static_cast<int64_t>(period) - diff - carry;
                int64_t slept = 0;
                if (sleep != 0) {
                    SleepMs(static_cast<uint32_t>(sleep));
                    previousTick = now;
                    now = MyUtils::GetTicks();
                    slept = static_cast<uint32_t>(now - previousTick);
                }
                // The overshoot of this sleep is taken off the next one.
                carry = slept + carry + diff - static_cast<int64_t>(period);
            } else {
                carry = 0;
            }
        }

        previousTick = now;
        if (GetState() == AS_CLOSED)
            break;
        ProcessPostedActions();
        if (GetState() == AS_CLOSED)
            break;

        if (TryLockDraw(period)) {
            bool leave = false;
            ExecuteDeferredMethods();
            if (GetState() == AS_CLOSED) {
                leave = true;
            } else {
                try {
                    if (mpGui != nullptr) {
                        if (!d->logicDone.load()) {
                            mpGui->Logic();
                            d->logicDone = true;
                        }
                        if (elapsedSeconds >= 1.0) {
                            d->loopFrequency = static_cast<int32_t>(passCount / elapsedSeconds);
                            countStart = now;
                            passCount = 0;
                        }
                    }
                    if (static_cast<uint32_t>(now - lastRunOnce) >= mRunOncePeriod) {
                        runOnceResult = RunOnce();
                        lastRunOnce = now;
                    }
                    if (GetState() == AS_CLOSED)
                        leave = true;
                    else
                        ProcessTasksAndActions(false);
                } catch (const std::exception& e) {
                    std::printf("Std exception: %s\n", e.what());
                } catch (...) {
                    std::printf("Unknown exception\n");
                }
            }
            UnlockGui();
            if (leave)
                break;
        }

        {
            std::lock_guard<std::recursive_mutex> stateLock(d->stateMutex);
            ApplicationState state = d->state;
            if (state == AS_CLOSED)
                break;
            if (state == AS_CLOSING) {
                if (!closeRequested) {
                    for (const auto& [module, priority] : GetModules())
                        module->RequestClose();
                    closeRequested = true;
                } else {
                    bool all = true;
                    for (const auto& [module, priority] : GetModules()) {
                        if (!module->CanClose()) {
                            all = false;
                            break;
                        }
                        module->Stop();
                    }
                    if (all && CanExit())
                        NextState();
                }
            }
            ProcessTasksAndActions(true);
            ExecuteQueued(static_cast<ActionHandleType>(3));
            TParamMan::Poll();
            TLogManager::Poll();
        }
        ++passCount;
    }

    int drawResult = 0;
    if (d->drawThreadHandle != nullptr) {
        SDL_WaitThread(d->drawThreadHandle, &drawResult);
        d->drawThreadHandle = nullptr;
    }
    // Without a GUI module the draw thread ended early and left the shutdown step to us.
    if (!d->drawThreadShutDown.load())
        Shutdown();
    SetState(AS_FINISHED);
    return -drawResult | runOnceResult;
}

int TApplication::DrawThreadBody(void* application)
{
    return static_cast<TApplication*>(application)->DrawThreadRun();
}

int32_t TApplication::DrawThreadRun()
{
    d->drawThread = std::this_thread::get_id();
    int32_t result = 0;

    // State 9 seen here means the application is being deleted without a finished Run.
    auto abandoned = [this] { return GetState() == AS_FINISHED; };

    WaitForState(AS_GUI_CREATED);
    if (abandoned() || mpGui == nullptr)
        return 0;
    WaitForState(AS_GUI_LOADING);
    if (abandoned())
        return 0;
    gGuiLoadResult = mpGui->Load(gGuiLoadData);
    NextState();

    auto drawWhile = [this, &abandoned](ApplicationState last) {
        while (GetState() <= last && !abandoned()) {
            // A frame that draws nothing (no renderer yet) must not spin.
            if (DrawFrame() != 0)
                SleepMs(1);
        }
    };
    drawWhile(AS_POST_LOAD);
    if (abandoned())
        return 0;
    if (GetState() < AS_CLOSING && OnGuiStarted())
        NextState();
    drawWhile(AS_GUI_STARTING);

    while (GetState() == AS_RUNNING && result == 0) {
        result = DrawFrame();
        if (result != 0 && !IsClosing())
            BeginQuit(SHELL_NONE, false);
    }
    if (abandoned())
        return result;

    // An orderly close lets the modules finish first: the command and the shutdown wait until
    // the main loop has seen every module agree (state 8), within a bound so that no module can
    // hold the station open.
    if (GetState() == AS_CLOSING) {
        if (!WaitForStateFor(AS_CLOSED, d->orderlyCloseTimeoutMs.load())) {
            Logf(LOG_WARN, 0, "Orderly close did not finish within %u ms, closing at once",
                 d->orderlyCloseTimeoutMs.load());
            BeginQuit(GetShellMode(), false);
        }
    }

    RunCloseCommand();
    return result;
}

void TApplication::RunCloseCommand()
{
    if (mRebootOnExit && d->shellMode.load() == SHELL_NONE)
        d->shellMode = SHELL_RESTART;
    std::string command;
    int32_t mode = d->shellMode.load();
    if (mode == SHELL_RESTART)
        command = ReadTextParam("SHELL_CMD_RESTART", 15);
    else if (mode == SHELL_POWER_OFF)
        command = ReadTextParam("SHELL_CMD_SHUTDOWN", 15);

    // Started detached through the command runner, never spliced into a quoted shell line.
    if (!command.empty())
        MyUtils::Commands().RunShellDetached(command, 2000);

    try {
        std::lock_guard<TimedLock> guiLock(d->guiLock);
        std::lock_guard<std::recursive_mutex> appLock(d->appMutex);
        d->drawThreadShutDown = true;
        Shutdown();
    } catch (...) {
    }
    SDL_Quit();
    if (!command.empty())
        MyUtils::Commands().RunShell(command);
}

void TApplication::Shutdown()
{
    CloseModules();
    CloseAudio();
    IMG_Quit();
    TLogManager::Close();
    MyUtils::Commands().Sync();
}

void TApplication::Defer(std::function<void()> call, bool forceQueue, bool wait)
{
    // A waiting main thread would wait for itself forever: it runs the call at once instead.
    if ((!forceQueue || wait) && IsMainThread() && (!d->runningDeferred.load() || wait)) {
        call();
        return;
    }
    std::shared_ptr<Semaphore> done = wait ? std::make_shared<Semaphore>() : nullptr;
    {
        std::lock_guard<std::mutex> lock(d->deferredMutex);
        d->deferred.push_back({std::move(call), done});
    }
    if (done)
        done->Wait();
}

void TApplication::DeferToDraw(std::function<void(SDL_Renderer*)> call, bool forceQueue)
{
    if (!forceQueue && IsDrawThread() && !d->runningDeferredDraw.load()) {
        call(mpGui != nullptr ? mpGui->GetRenderer() : nullptr);
        return;
    }
    std::lock_guard<std::mutex> lock(d->deferredDrawMutex);
    d->deferredDraw.push_back(std::move(call));
}

void TApplication::DeferToDraw(std::function<void()> call, bool forceQueue)
{
    DeferToDraw(std::function<void(SDL_Renderer*)>([call = std::move(call)](SDL_Renderer*) { call(); }), forceQueue);
}

void TApplication::ExecuteDeferredMethods()
{
    d->runningDeferred = true;
    std::unique_lock<std::mutex> lock(d->deferredMutex);
    bool empty = d->deferred.empty();
    while (!empty) {
        TApplicationPrivate::DeferredCall entry = std::move(d->deferred.front());
        d->deferred.pop_front();
        empty = d->deferred.empty();
        lock.unlock();
        if (entry.call) {
            try {
                entry.call();
            } catch (...) {
                Logf(LOG_SILENT, 0, "TApplication: ExecuteDefreredMethods unhandled exception");
            }
        }
        lock.lock();
        if (entry.done)
            entry.done->Post();
    }
    lock.unlock();
    d->runningDeferred = false;
}

void TApplication::ExecuteDeferredDrawMethods(SDL_Renderer* renderer)
{
    d->runningDeferredDraw = true;
    std::unique_lock<std::mutex> lock(d->deferredDrawMutex);
    bool empty = d->deferredDraw.empty();
    while (!empty) {
        auto call = std::move(d->deferredDraw.front());
        d->deferredDraw.pop_front();
        empty = d->deferredDraw.empty();
        lock.unlock();
        if (call) {
            try {
                call(renderer);
            } catch (...) {
                Logf(LOG_SILENT, 0, "TApplication: ExecuteDeferredDrawMethods unhandled exception");
            }
        }
        lock.lock();
    }
    lock.unlock();
    d->runningDeferredDraw = false;
}

// ---- signals -----------------------------------------------------------------------------------

void TApplication::InstallSignalHandlers()
{
    EnsureSignalPipe();
    gRebootOnCrash = mRebootOnExit ? 1 : 0;
    // The crash back-trace goes beside the log; the file is opened now, as nothing may be
    // opened inside a crash.
    int previousFd = gCrashFd;
    std::string crashName = mLogFileName + ".backtrace";
    gCrashFd = ::open(crashName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (previousFd >= 0)
        ::close(previousFd);
    // backtrace() loads its unwinder on first use; do that now, not inside a crash.
    void* warmUp[2];
    backtrace(warmUp, 2);

    gSignalTarget = this;
    d->signalStopFd = eventfd(0, EFD_CLOEXEC);
    if (gSignalPipe[0] >= 0 && d->signalStopFd >= 0) {
        d->signalThread = std::thread([this] {
            pthread_setname_np(pthread_self(), "signals");
            for (;;) {
                struct pollfd fds[2] = {{gSignalPipe[0], POLLIN, 0}, {d->signalStopFd, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    return;
                }
                if (fds[1].revents != 0)
                    return;
                unsigned char number = 0;
                if ((fds[0].revents & POLLIN) == 0 || ::read(gSignalPipe[0], &number, 1) != 1)
                    continue;
                // The signal belongs to whichever application listens now.
                if (TApplication* target = gSignalTarget.load())
                    target->OnSignal(number);
            }
        });
    }

    struct sigaction action {};
    action.sa_handler = &SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kHandledSignals)
        sigaction(signal, &action, nullptr);
}

bool TApplication::OnSignal(int signal)
{
    if (signal == SIGUSR1 || signal == SIGUSR2) {
        Logf(LOG_SILENT, 0, "Signal power status(%d) received.\n", signal);
        if (signal == SIGUSR1)
            OnSignalUsr1();
        else
            OnSignalUsr2();
        return true;
    }
    Logf(LOG_SILENT, 0, "Signal %d received. Exiting...\n", signal);
    if (IsQuitSignal(signal)) {
        int none = 0;
        d->exitSignal.compare_exchange_strong(none, signal);
        BeginQuit(SHELL_NONE, true);
    } else if (IsCrashSignal(signal)) {
        CrashPath(signal);
    }
    return true;
}

void SignalHandler(int signal)
{
    int savedErrno = errno;
    if (IsCrashSignal(signal)) {
        CrashPath(signal);
        errno = savedErrno;
        return;
    }
    if (gSignalTarget.load() != nullptr && gSignalPipe[1] >= 0) {
        unsigned char number = static_cast<unsigned char>(signal);
        WriteAll(gSignalPipe[1], reinterpret_cast<const char*>(&number), 1);
        errno = savedErrno;
        return;
    }
    // No application listens: note it, flush, and let a terminating signal end the process.
    WriteNumberLine(STDERR_FILENO, ": CRITICAL: Signal ", signal, " received. Exiting...\n");
    MyUtils::Commands().Sync();
    if (signal == SIGTERM)
        abort();
    if (signal != SIGUSR1 && signal != SIGUSR2)
        EndByDefaultAction(signal);
    errno = savedErrno;
}

std::string RunCommandCapture(const std::string& command)
{
    std::string output;
    if (MyUtils::Commands().RunShell(command, &output) == -1 && output.empty())
        throw std::runtime_error("popen() failed!");
    return output;
}

} // namespace wsfwk_sdl2

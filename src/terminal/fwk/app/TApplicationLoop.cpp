#include "fwk/app/TApplication.h"

#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplicationPrivate.h"
#include "fwk/base/TimeUtils.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

// The application's loops: the GUI load hand-over, Run and the main loop on the main thread, the
// draw thread, the closing sequence and the shutdown step, and the calls deferred to the main or
// the draw thread.

namespace wsfwk_sdl2 {

using MyUtils::SleepMs;

// ---- loops -------------------------------------------------------------------------------------

int32_t TApplication::CreateGui(void* startData)
{
    std::lock_guard<MyUtils::TimedLock> guiLock(d->guiLock);
    TAppGuiModuleBase* gui = CreateGuiModule();
    if (gui == nullptr) {
        BeginQuit(SHELL_NONE, false);
        return -1;
    }
    mpGui = gui;
    int32_t result = gui->Register(this, "GUI1", startData, -1);
    const auto modules = GetModules();
    const bool listed = std::any_of(modules.begin(), modules.end(), [gui](const auto& e) { return e.first == gui; });
    if (!listed) {
        // Nobody owns a module the list refused.
        mpGui = nullptr;
        delete gui;
        if (result == 0)
            result = -1;
    }
    if (result != 0)
        BeginQuit(SHELL_NONE, false);
    NextState();
    return result;
}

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
    d->startTime = MyUtils::GetTicks64();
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
        // Input is read in every pass, whoever holds the GUI lock; it is handed to the modules as
        // soon as the lock is had (below), and its frame is asked for at once.
        bool inputWaiting = ReadInput(false) > 0;
        ProcessPostedActions();
        if (GetState() == AS_CLOSED)
            break;
        // Work for the draw thread is done in its next frame, not at the end of its period.
        if (mpGui != nullptr && GetQueuedCount(AHT_DRAW) > 0)
            mpGui->RequestFrame();

        const uint64_t urgentBefore = d->urgentEvents.load();
        if (TryLockDraw(period)) {
            // The GUI logic may reach the renderer (a text made anew, a picture loaded): never at
            // the same time as a frame being drawn into the window.
            std::unique_lock<std::recursive_mutex> display(d->displayMutex);
            // The window system's events, read now that the renderer is free.
            inputWaiting = ReadInput(true) > 0 || inputWaiting;
            bool leave = false;
            ExecuteDeferredMethods();
            if (GetState() == AS_CLOSED) {
                leave = true;
            } else {
                try {
                    // While the draw thread builds the screens (OnGuiStarted, outside the GUI lock)
                    // their widgets are half made: no logic pass may walk them. The state becomes
                    // AS_RUNNING only once OnGuiStarted has returned.
                    const bool guiBuilt = GetState() != AS_GUI_STARTING;
                    if (mpGui != nullptr) {
                        if (guiBuilt && !d->logicDone.load()) {
                            mpGui->Logic();
                            d->logicDone = true;
                        }
                        if (elapsedSeconds >= 1.0) {
                            d->loopFrequency = static_cast<int32_t>(passCount / elapsedSeconds);
                            countStart = now;
                            passCount = 0;
                        }
                    }
                    if (inputWaiting || static_cast<uint32_t>(now - lastRunOnce) >= mRunOncePeriod) {
                        runOnceResult = RunOnce();
                        lastRunOnce = now;
                        // The widgets answer a press in their logic: the frame asked for below
                        // shows the answer, not the frame after it.
                        if (mpGui != nullptr && guiBuilt && runOnceResult == 0 &&
                            d->urgentEvents.load() != urgentBefore && GetState() != AS_CLOSED)
                            mpGui->Logic();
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
            display.unlock();
            UnlockGui();
            if (mpGui != nullptr && d->urgentEvents.load() != urgentBefore)
                mpGui->RequestFrame();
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
        std::lock_guard<MyUtils::TimedLock> guiLock(d->guiLock);
        std::lock_guard<std::recursive_mutex> appLock(d->appMutex);
        d->drawThreadShutDown = true;
        Shutdown();
    } catch (const std::exception& e) {
        LogOrPrintf(LOG_ERROR, "Shutdown step failed: %s", e.what());
    } catch (...) {
        LogOrPrintf(LOG_ERROR, "Shutdown step failed: unknown exception");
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
    auto done = wait ? std::make_shared<MyUtils::Semaphore>() : nullptr;
    {
        std::lock_guard<std::mutex> lock(d->deferredMutex);
        d->deferred.push_back({std::move(call), done, nullptr});
    }
    if (done)
        done->Wait();
}

bool TApplication::DeferWait(std::function<void()> call)
{
    return DeferWait(std::move(call), std::function<bool()>());
}

bool TApplication::DeferWait(std::function<void()> call, const std::function<bool()>& giveUp)
{
    if (IsMainThread()) {
        call();
        return true;
    }
    if (IsClosing() || (giveUp && giveUp()))
        return false;
    auto done = std::make_shared<MyUtils::Semaphore>();
    auto claim = std::make_shared<std::atomic<int>>(0);
    {
        std::lock_guard<std::mutex> lock(d->deferredMutex);
        d->deferred.push_back({std::move(call), done, claim});
    }
    while (!done->WaitFor(20)) {
        int queued = 0;
        if ((IsClosing() || (giveUp && giveUp())) && claim->compare_exchange_strong(queued, 2))
            return false;
    }
    return true;
}

void TApplication::DeferToDraw(std::function<void(SDL_Renderer*)> call, bool forceQueue)
{
    if (!forceQueue && IsDrawThread() && !d->runningDeferredDraw.load()) {
        call(mpGui != nullptr ? mpGui->GetRenderer() : nullptr);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d->deferredDrawMutex);
        d->deferredDraw.push_back(std::move(call));
    }
    // Run in the next frame, not at the end of the draw thread's period.
    if (mpGui != nullptr)
        mpGui->RequestFrame();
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
        int queued = 0;
        if (entry.claim && !entry.claim->compare_exchange_strong(queued, 1))
            entry.call = nullptr;   // its caller gave up waiting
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

} // namespace wsfwk_sdl2

// The run-time hooks of the station program and its keyboard service keys.
#include "app/TRaravizeStandaloneApp.h"

#include "app/ParamMasks.h"

#include "app/TSystemGUI.h"
#include "app/UsbReset.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "drv/console/TConsole.h"
#include "drv/input/TInputDevices.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"

#include <SDL.h>
#include <guichan/exception.hpp>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

using wsfwk_sdl2::TAppParam;

namespace {

using namespace station;

// The service keys' log lines: plain text at level 2561 (debINFO with the service bits).
constexpr int32_t kServiceLogLevel = 2561;

std::string ParamText(TAppParam* param) { return param != nullptr ? param->AsString() : std::string(); }

const char* KeyName(SDL_Keycode key)
{
    switch (key) {
    case SDLK_F3: return "F3";
    case SDLK_F4: return "F4";
    case SDLK_F5: return "F5";
    case SDLK_F7: return "F7";
    case SDLK_F9: return "F9";
    case SDLK_F10: return "F10";
    case SDLK_F12: return "F12";
    default: return "?";
    }
}

} // namespace

void TRaravizeStandaloneApp::SetFlip(bool flip)
{
    mFlip = flip;
    if (mpSystemGUI != nullptr)
        mpSystemGUI->SetFlipped(flip);
}

void TRaravizeStandaloneApp::OnRun()
{
    // The station's own record of its running, rewritten at every start and stop: kept out of the
    // change log, which holds the settings people changed.
    if (TAppParam* power = GetOrSet("POWER_STATE", "POWER_ON", "Power State", "Current power state of the machine",
                                    137, true)) {
        power->SetValue("POWER_ON");
        power->Save(TAppParam::SAVE_NOT_LOGGED);
    }
    if (LayoutVariant != 5 && mpSystemGUI != nullptr)
        mpSystemGUI->ShowMessage("Raravize client program [RVZ]", GetVersion() + " build on " + kBuildDate,
                                 GetReleaseInfo(), 3000);
    mpConsole = dynamic_cast<TConsole*>(FindModule("GUIConsole1"));
    AddEventListener(mpSystemGUI, true);
    AddEventListener(mpConsole, true);
    AddEventListener(mpHID, true);
}

bool TRaravizeStandaloneApp::OnGuiStarted()
{
    try {
        if (mpSystemGUI != nullptr)
            mpSystemGUI->LoadGUI();
    } catch (const std::exception& e) {
        // The draw thread has no handler above this one: a failed build must not end the program.
        Logf(LOG_ERROR, 0, "Player screen build failed: %s", e.what());
    } catch (const gcn::Exception& e) {
        // The widget library's exceptions are no standard ones: their place and text are logged.
        Logf(LOG_ERROR, 0, "Player screen build failed: %s (%s, %s:%d)", e.getMessage().c_str(),
             e.getFunction().c_str(), e.getFilename().c_str(), e.getLine());
    } catch (...) {
        Logf(LOG_ERROR, 0, "Player screen build failed");
    }
    if (mpHID != nullptr) {
        static_cast<wsfwk_sdl2::TAppModule*>(mpHID)->Load(nullptr);
        mpHID->BindGameClient();
        mpHID->SaveCalibration();
    }
    if (wsfwk_sdl2::TAppModule* keys = GetHeldModule("AdminKeySystem1"))
        keys->Enable();
    if (wsfwk_sdl2::TAppModule* automaton = GetHeldModule("GameSA1")) {
        // The round automaton's poll (its Poll, every 300 ms).
        AddTask(new wsfwk_sdl2::TtthMember<wsfwk_sdl2::TAppModule, int32_t>(
                    automaton, &wsfwk_sdl2::TAppModule::Poll, 300, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                    "TStateAutomat::Poll, 300"),
                0);
    }
    return true;
}

int32_t TRaravizeStandaloneApp::RunOnce()
{
    while (PollEvent() != 0) {
        if (HandleServiceKey(GetLastEvent()) != 0)
            return 1;
    }
    if (wsfwk_sdl2::TAppModule* devices = GetHeldModule("SystemDevices1"))
        devices->Poll();
    return 0;
}

bool TRaravizeStandaloneApp::IsAttendantAuthenticated()
{
    // An attendant key present, or pulled within the key system's grace time.
    auto* keys = dynamic_cast<TAdminKeySystem*>(GetHeldModule(TAdminKeySystem::ModuleName));
    return keys != nullptr && keys->IsAuthenticated(true);
}

int32_t TRaravizeStandaloneApp::HandleServiceKey(const SDL_Event& event)
{
    // A key of the on-screen keyboard is for the focused field, never a service key.
    if (IsOnScreenKeyboardEvent(event))
        return 0;
    const bool escape = event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE;
    if (event.type == SDL_QUIT || escape) {
        Logf(kServiceLogLevel, 0, "Service key: %s, closing at once", escape ? "Escape" : "window close");
        BeginQuit(SHELL_NONE, false);
        return 1;
    }
    if (event.type != SDL_KEYDOWN)
        return 0;
    const SDL_Keycode key = event.key.keysym.sym;
    const Uint16 mod = event.key.keysym.mod;
    if (key != SDLK_F3 && key != SDLK_F4 && key != SDLK_F5 && key != SDLK_F7 && key != SDLK_F9 && key != SDLK_F10 &&
        key != SDLK_F12)
        return 0;
    const bool ctrl = (mod & KMOD_CTRL) != 0;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool needsAttendant = key == SDLK_F5 || key == SDLK_F7 || key == SDLK_F9 || (key == SDLK_F10 && ctrl);
    const char* name = KeyName(key);
    if (needsAttendant && !IsAttendantAuthenticated()) {
        Logf(kServiceLogLevel, 0, "Service key: %s%s%s refused, no attendant authenticated", ctrl ? "Ctrl+" : "",
             shift ? "Shift+" : "", name);
        return 0;
    }
    Logf(kServiceLogLevel, 0, "Service key: %s%s%s", ctrl ? "Ctrl+" : "", shift ? "Shift+" : "", name);

    switch (key) {
    case SDLK_F3:
        SetFlip(!mFlip);
        break;
    case SDLK_F4:
        SDL_ShowCursor(SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE ? SDL_DISABLE : SDL_ENABLE);
        if (mpSystemGUI != nullptr)
            mpSystemGUI->ShowMessage("", "CURSOR VISIBILITY TOGGLE", "OK", 1000);
        break;
    case SDLK_F5:
        // The game client's autoplay comes with the game client.
        break;
    case SDLK_F7:
        if (mpHID != nullptr) {
            if (mpSystemGUI != nullptr)
                mpSystemGUI->BringToFront(mpHID);
            mpHID->StartTouchCalibration();
        }
        break;
    case SDLK_F9: {
        auto* wheels = dynamic_cast<TRNGManager*>(mpRNGManager);
        MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
        if (!link)
            break;
        if (mpHID != nullptr)
            mpHID->CancelCalibration();
        whclient_RunScriptDetach(link.get(), shift ? "/WheelHost/CallHome2.sh;" : "/WheelHost/CallHome.sh;");
        if (mpSystemGUI != nullptr)
            mpSystemGUI->ShowMessage("", "CALL HOME", "OK", 1000);
        break;
    }
    case SDLK_F10:
        if (ctrl)
            ReRegisterAndQuit();
        else
            PostAction("ShowFPS", nullptr, wsfwk_sdl2::AHT_ANY);
        break;
    case SDLK_F12:
        if (mpConsole != nullptr) {
            if (mpConsole->IsShown())
                mpConsole->Hide();
            else
                mpConsole->Show();
        }
        break;
    default:
        break;
    }
    return 0;
}

void TRaravizeStandaloneApp::ReRegisterAndQuit()
{
    if (TDBManager* manager = GetDBManager()) {
        const int32_t typeNumber = GetOwnInstance().TYPE_NUMBER;
        manager->ExecuteAndWait(
            [typeNumber](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                TGameDBSrv::Instance instance;
                std::string caption;
                p->RegisterInstance("TERMINAL", "", "", -1, -1, "", "", "", "", typeNumber, instance, caption);
            },
            // Asked from a key on the main thread: the station quits all the same once the bound is up.
            manager->BoundedWaitMs(), false, true, false);
    }
    AddTask(new wsfwk_sdl2::TtthMember<TRaravizeStandaloneApp>(this, &TRaravizeStandaloneApp::QuitNow, 1000,
                                                              wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                              "TRaravizeStandaloneApp::Quit,1000"),
            0);
}

int32_t TRaravizeStandaloneApp::DrawFrame()
{
    return mpSystemGUI != nullptr ? mpSystemGUI->DrawFrame() : 1;
}

void TRaravizeStandaloneApp::OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining)
{
    if (entry && mpConsole != nullptr && mpConsole->IsShown())
        mpConsole->ShowLogLine(entry->text);
    TStandaloneApplication::OnWriteLog(entry, remaining);
}

void TRaravizeStandaloneApp::ResetUSBDevice()
{
    const std::string path = ParamText(GetParam("USBDeviceReset", kCache));
    if (path.empty())
        return;
    Logf(LOG_SILENT, 0, "TRaravizeAppObject::ResetUSBDevice() - device: %s", path.c_str());
    std::string problem;
    if (station::ResetUsbDevice(path, problem) != 0)
        Logf(LOG_WARN, 0, "USB reset of %s failed: %s", path.c_str(), problem.c_str());
}

void TRaravizeStandaloneApp::RunTerminalRc()
{
    const std::string path = ParamText(GetParam("WorkingDir", kReadAll)) + "/../../terminal_rc.sh";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return;
    // As its own program: the path is one argument, whatever characters it holds.
    MyUtils::Commands().RunArgvDetached({path});
}

void TRaravizeStandaloneApp::LogMemory()
{
    const std::string file = ParamText(GetParam("OldGamesDir", kReadAll)) + "/mem_history";
    std::ofstream out(file, std::ios::app);
    if (!out)
        return;
    out << std::string(50, '*') << "\n";
    const std::time_t now = MyUtils::GetNow();
    char stamp[64];
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%a %b %e %T %Z %Y", &parts);
    out << stamp << "\n";
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.find("Mem") != std::string::npos || line.find("High") != std::string::npos ||
            line.find("Cached:") != std::string::npos || line.find("Buffers:") != std::string::npos ||
            line.find("malloc") != std::string::npos)
            out << line << "\n";
    }
}

std::string TRaravizeStandaloneApp::GetVersion()
{
    std::string version;
    return GetBackupText("Version", version) ? version : BuiltInVersion();
}

std::string TRaravizeStandaloneApp::GetReleaseInfo()
{
    switch (LayoutVariant) {
    case 1: return "Raravize roulette station, TREVIX release";
    case 8: return "Raravize roulette station, QUENDO release";
    default: return "Raravize roulette station, standard release";
    }
}

std::string TRaravizeStandaloneApp::GetRNGVersion()
{
    std::string version;
    if (GetBackupText("RNGVersion", version))
        return "RNG version: " + version;
    auto* wheels = dynamic_cast<TRNGManager*>(mpRNGManager);
    RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    TDBManager* manager = GetDBManager();
    if (!wheel || manager == nullptr)
        return "RNG version: not reported";
    const std::string id = wheel->GetInstance().ID;
    // The menu opens on the main thread: within the bound, so a database that does not answer
    // never holds the screen; the version read last stands in for an answer that did not come.
    bool known = false;
    const Parameter stored = dbparams::GetSpecificParam(*manager, id, "SOFTWARE_VERSION", manager->BoundedWaitMs(),
                                                        &known);
    std::lock_guard<std::mutex> lock(mRngVersionMutex);
    if (!known) {
        if (mRngVersionReadOf == id && !mRngVersionRead.empty())
            return "RNG version: " + mRngVersionRead;
        return "RNG version: not known (no answer from the database)";
    }
    mRngVersionReadOf = id;
    mRngVersionRead = stored.IsNull() ? std::string() : stored.AsString();
    if (!mRngVersionRead.empty()) {
        mRngVersionMissingSaid.clear();
        return "RNG version: " + mRngVersionRead;
    }
    // A master that keeps no version in the database is no fault of the station: it is said once,
    // and the menu shows that the version is not known.
    if (mRngVersionMissingSaid != id) {
        mRngVersionMissingSaid = id;
        Logf(LOG_WARN, 0, "The master %s has stored no SOFTWARE_VERSION: its version is not known", id.c_str());
    }
    return "RNG version: not reported";
}

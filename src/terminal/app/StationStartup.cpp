// The start-up of the station program: Init, the environment and the layout's defaults.
#include "app/TRaravizeStandaloneApp.h"

#include "app/ParamMasks.h"

#include "app/ClockSync.h"
#include "app/FlavourTable.h"
#include "app/TSystemGUI.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "drv/input/TInputDevices.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/ImagePreload.h"
#include "fwk/util/NetUtils.h"
#include "fwk/util/TBackgroundQueue.h"
#include "game/client/TAnyGameClient.h"
#include "game/master/MasterAddress.h"
#include "app/PlayerLayout.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

using wsfwk_sdl2::TAppParam;

namespace {

using namespace station;


// One folder name between two slashes, of letters, digits, "_", "." and "-", and never "..".
bool IsImageDirSuffix(const std::string& suffix)
{
    if (suffix.size() < 3 || suffix.front() != '/' || suffix.back() != '/' || suffix.find("..") != std::string::npos)
        return false;
    return std::all_of(suffix.begin() + 1, suffix.end() - 1, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

// A skin picture of some screen width: "Screen" or "Track", possibly after "00_", then digits.
bool IsSkinFile(const std::string& name)
{
    std::string rest = name.rfind("00_", 0) == 0 ? name.substr(3) : name;
    for (const char* kind : {"Screen", "Track"}) {
        const std::string prefix = kind;
        if (rest.rfind(prefix, 0) == 0 && rest.size() > prefix.size() &&
            std::isdigit(static_cast<unsigned char>(rest[prefix.size()])) != 0)
            return true;
    }
    return false;
}

std::string ParamText(wsfwk_sdl2::TApplication& app, const char* name, int mask)
{
    TAppParam* param = app.GetParam(name, mask);
    return param != nullptr ? param->AsString() : std::string();
}

} // namespace

TRaravizeStandaloneApp::TRaravizeStandaloneApp(const std::string& backupDocumentPath)
    : TStandaloneApplication(backupDocumentPath)
{
}

TRaravizeStandaloneApp::~TRaravizeStandaloneApp()
{
    // The clock thread asks this object's modules; the draw thread may still draw through its DrawFrame.
    StopClockSync();
    JoinDrawThread();
}

wsfwk_sdl2::TAppGuiModuleBase* TRaravizeStandaloneApp::CreateGuiModule() { return new TSystemGUI(); }

std::string TRaravizeStandaloneApp::BuiltInVersion()
{
    // The version, "-", the release tag, then the build date and time in brackets.
    static const char* const kText = "6.4-release-6.4.4-195-g0a1b2c3d4e5f607(Aug 30 2023 11:44:40)";
    return kText;
}

int32_t TRaravizeStandaloneApp::Init()
{
    std::printf("**********RARAVIZE_CLIENT_INIT**************\n");
    if (ReadEnvironment() != 0) {
        std::printf("Can not read basic configuration parameters from shell environment!\n");
        std::printf("Application cannot continue\n");
        return -1;
    }

    int64_t masterTime = 0;
    if (QueryStartupClock(masterTime)) {
        if (station::ApplyMasterTime(masterTime, "Start-up clock"))
            std::printf("%s\n", station::SettingLocaltimeText(masterTime).c_str());
        // Asked only of a master that answered: a missing one costs the start-up no second wait.
        bool doubleZero = false;
        if (QueryStartupWheel(doubleZero))
            TakeMasterWheel(doubleZero);
    } else {
        std::printf("WARNING: Error occoured while fetching clock from master PC. Clock sinhronization failed!!!!\n");
        MyUtils::SleepMs(1000);
    }
    std::printf("Environment variables read\n");

    Open(GetLogFileName(), nullptr, nullptr, false);
    SetEchoToStdout(true);
    std::printf("Logmanager ok\n");

    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC |
                 SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        std::printf("Can not init SDL: %s\nExiting...\n", SDL_GetError());
        MyUtils::SleepMs(10000);
        return -1;
    }
    std::printf("Video initialized\n");
    Logf(LOG_INFO, 0, "Video initialized.");
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF | IMG_INIT_WEBP);
    if (TTF_WasInit() == 0) {
        if (TTF_Init() != 0) {
            std::printf("TTF_Init: %s\n", SDL_GetError());
            MyUtils::SleepMs(10000);
            return -1;
        }
        std::printf("TTF initialized\n");
        Logf(LOG_INFO, 0, "TTF initialized.");
    }

    const std::string server = ParamText(*this, "DBServer", kReadAll);
    if (server.find('/') == std::string::npos)
        CreateParam("DBServer", server + "/3050", kCache, "", "");

    if (InitDB<TRaravizeDBSrv>() != 0) {
        // Said in the station's log too, not on the terminal alone: a station started by its
        // installation has nobody reading the terminal.
        const auto* db = dynamic_cast<const TDBManager*>(FindModule("DBManager1"));
        Logf(LOG_CRITICAL, 0, "The station cannot start: its database %s could not be opened (%s)",
             ParamText(*this, "DBServer", kReadAll).c_str(),
             db != nullptr && !db->LoadFailure().empty() ? db->LoadFailure().c_str() : "no connection");
        TLogManager::Poll();
        return -1;
    }
    if (RegisterWithDB("TERMINAL", {"STANDALONE", "REMOTE_CONTROL"}) < 0) {
        Logf(LOG_ERROR, 0, "Error registering instance!");
        // The station cannot be told apart from the others: it must not play until this is solved.
        RequestTilt("the station's instance could not be registered");
    }

    TAppParam* flavour = GetOrSet("TERMINAL_FLAVOUR", "", "Terminal flavour",
                                  "Select terminal flavour in gaming machine activation.", kReadAllWriteGroup, true);
    if (SelectLayoutVariant(flavour != nullptr ? flavour->AsString() : std::string()) == 0) {
        std::printf("Cannot start Gaming Machine Terminal without terminal flavour!!!\n");
        return -1;
    }
    if (TAppParam* slot = GetParam("IS_SLOT", kReadAll); slot != nullptr && slot->AsInt(0) != 0)
        CreateParam("ClientPort", "0", kCache, "", "");
    SetupFlavour();

    // The wheel registry, loaded with its registration.
    const station::RosterEntry wheels = WheelRegistry();
    if (!wheels.create) {
        Logf(LOG_CRITICAL, 0, "Module %s (%s) is not part of this build", wheels.name.c_str(), wheels.className.c_str());
        return -1;
    }
    static int loadNow = 1;
    mpRNGManager = wheels.create(*this);
    if (mpRNGManager == nullptr || mpRNGManager->Register(this, wheels.name, &loadNow, -1) != 0)
        return -1;

    // The input devices, loaded at GUI start.
    const station::RosterEntry input = station::InputDevicesEntry();
    mpHID = dynamic_cast<TInputDevices*>(input.create ? input.create(*this) : nullptr);
    if (mpHID == nullptr || mpHID->Register(this, input.name, nullptr, -1) != 0)
        return -1;

    if (CreateGui(nullptr) != 0)
        return -1;
    mpSystemGUI = dynamic_cast<TSystemGUI*>(GetGui());
    LoadGui(nullptr);
    if (mpSystemGUI == nullptr || mpSystemGUI->GetWindowResult() != 0) {
        // A station without a picture cannot be played or serviced: end the start-up.
        Logf(LOG_CRITICAL, 0, "The station window could not be opened; the station cannot run");
        return -1;
    }
    mpSystemGUI->AddModuleComponent(mpHID);

    SDL_version linked;
    SDL_GetVersion(&linked);
    Logf(LOG_SILENT, 0, "SDL_VERSION: %u.%u.%u", linked.major, linked.minor, linked.patch);

    LoadSystem();
    TStandaloneApplication::Init();
    // The CORE package's integrity check, once, as the start-up's last step.
    SetCurrentCoreChecksum(GetCoreChecksum());
    OnIntegrityCheck();
    return 0;
}

bool TRaravizeStandaloneApp::QueryStartupClock(int64_t& seconds)
{
    const masterlink::MasterEndpoint master = masterlink::DefaultMaster();
    return station::QueryStartupTimestamp(master.host, master.clockPort, 1.0, seconds);
}

bool TRaravizeStandaloneApp::QueryStartupWheel(bool& doubleZero)
{
    const masterlink::MasterEndpoint master = masterlink::DefaultMaster();
    // The clock port serves the time alone; the wheel's kind is the game port's answer.
    return station::QueryStartupDoubleZero(master.host, master.gamePort, 1.0, doubleZero);
}

int32_t TRaravizeStandaloneApp::ReadEnvironment()
{
    static const std::pair<const char*, const char*> kRequired[] = {
        {"TERMINAL_PORT", "ClientPort"}, {"TERMINAL_SSH_PORT", "ClientSSHPort"}, {"WORKING_DIR", "WorkingDir"},
        {"OLD_GAMES_DIR", "OldGamesDir"}, {"DB_SRV", "DBServer"},          {"DB_UNAME", "DBUser"},
        {"DB_PASS", "DBPass"},
    };
    for (const auto& [variable, name] : kRequired) {
        if (CreateFromEnv(variable, name, 0) != 0)
            return -1;
    }
    // "DBUser" and "DBPass" stay in their scrambled form: only the database connection turns them
    // into the plain login, for as long as it connects.

    CreateFromEnv("NETWORK_NAME", "NetworkName", 1);
    std::string mac = "CAN_NOT_FETCH_MAC!";
    std::string ip = "127.0.0.2";
    std::string interfaceName = MyUtils::GetNetworkInterface(ParamText(*this, "NetworkName", kCache), mac);
    if (!interfaceName.empty())
        MyUtils::GetInterfaceIP(interfaceName, ip);
    CreateParam("MACAddress", mac, kCache, "", "");
    CreateParam("realClientIP", ip, kCache, "", "");

    CreateFromEnv("FIRMWARE_FINGERPRINT", "FirmwareMD5", 1);
    CreateFromEnv("FIRMWARE_SHA1", "FirmwareSHA1", 1);
    CreateFromEnv("MASTER_MD5", "MasterMD5", 1);
    CreateFromEnv("MASTER_SHA1", "MasterSHA1", 1);
    for (const char* name : {"FirmwareMD5", "FirmwareSHA1", "MasterMD5", "MasterSHA1"}) {
        std::string text;
        if (GetBackupText(name, text))
            CreateParam(name, text, kCache, "", "");
    }
    CreateFromEnv("USB_DEVICE_RESET", "USBDeviceReset", 1);
    CreateFromEnv("FORCE_ID", "ForceID", 1);
    return 0;
}

void TRaravizeStandaloneApp::SetupFlavour()
{
    CreateParam("NETWORK_ADDR_WITHOUT_NUMBER", "10.5.10.", kCache, "", "");
    std::string suffix = ParamText(*this, "IMAGE_DIR_SUFFIX", kReadAll);
    if (suffix.empty())
        suffix = kDefaultImageSuffix;
    if (!IsImageDirSuffix(suffix)) {
        // Every image, font and sound path (and a command line the master runs) is built on it.
        ::Logf(LOG_ERROR, 0, "IMAGE_DIR_SUFFIX refused (one folder between slashes expected); using /SKIN1/");
        suffix = kDefaultImageSuffix;
    }

    const FlavourDefaults* defaults = DefaultsFor(LayoutVariant);
    std::string workingDir = ParamText(*this, "WorkingDir", kReadAll);
    if (defaults != nullptr) {
        workingDir += defaults->directory;
        CreateParam("WorkingDir", workingDir, kCache, "", "");
        if (defaults->keepOemSkin) {
            if (suffix != "/OEM_SKIN1/" && suffix != "/OEM_SKIN2/" && suffix != "/OEM_SKIN3/")
                suffix = defaults->imageSuffix;
        } else if (defaults->imageSuffix != nullptr) {
            suffix = defaults->imageSuffix;
        }
        if (defaults->doubleZero >= 0)
            RegisterParamInt("IS_DOUBLE_ZERO", defaults->doubleZero, kCache, "", "");
    }
    if (mMasterDoubleZero >= 0) {
        // The master runs the wheel: a 00 cell on a wheel without that pocket takes bets that can
        // never win, and a wheel with it would stop the station on its first 00.
        TAppParam* configured = GetParam("IS_DOUBLE_ZERO", kReadAll);
        const int station = configured != nullptr ? (configured->AsInt(0) != 0 ? 1 : 0) : 0;
        if (station != mMasterDoubleZero)
            ::Logf(LOG_WARN, 0, "IS_DOUBLE_ZERO %d set aside: the master's wheel has %s", station,
                 mMasterDoubleZero != 0 ? "a double zero" : "a single zero");
        RegisterParamInt("IS_DOUBLE_ZERO", mMasterDoubleZero, kCache, "", "");
    }
    MyUtils::SetResourcePath(workingDir + suffix);
    CreateParam("IMAGE_DIR_SUFFIX", suffix, kCache, "", "");
    Logf(LOG_INFO, 0, "Loading images from \"%s\"", MyUtils::GetResourcePath().c_str());

    const int width = defaults != nullptr ? defaults->width : 1024;
    const int height = defaults != nullptr ? defaults->height : 768;
    RegisterParamInt("ScreenW", width, kCache, "", "");
    RegisterParamInt("ScreenH", height, kCache, "", "");

    StartImagePreload(width);

    GetOrSet("SHELL_CMD_SHUTDOWN", "/sbin/init 0", "ShutDown Shell Command", "System shutdown command.",
             kReadCacheWriteCache, true);
    GetOrSet("SHELL_CMD_RESTART", "/sbin/init 6", "Restart Shell Command", "System restart command.",
             kReadCacheWriteCache, true);

    TAppParam* currency = GetOrSet("BILL_CURRENCY", "AUTO", "Currency sign",
                                   "Currency simbol displayed next to currency value", kReadCacheGlobalWriteGlobal, true);
    if (currency != nullptr && currency->AsString() == "AUTO") {
        const std::string accounting = ParamText(*this, "ACCOUNTING_CURRENCY", kGlobal);
        if (!accounting.empty()) {
            currency->SetValue(accounting);
            currency->Save(TAppParam::SAVE_DEFAULT);
        }
    }
}

void TRaravizeStandaloneApp::StartImagePreload(int width)
{
    // The pictures the player-screen build reads, decoded ahead: those the last build of this
    // layout, width and kind of wheel asked for (its list in the working folder), else those of the
    // resource folder itself: the skins of this screen width and kind of wheel, kept as pictures
    // (the panels cut their buttons out of them), and every other picture of the folder, made into
    // textures ahead. A picture nobody asks for is freed once the player screen is built; one asked
    // for and not decoded ahead is read when it is asked for.
    const std::string resources = MyUtils::GetResourcePath();
    TAppParam* doubleZeroParam = GetParam("IS_DOUBLE_ZERO", kReadAll);
    const bool doubleZero = doubleZeroParam != nullptr && doubleZeroParam->AsInt(0) != 0;
    std::vector<MyUtils::ImagePreloadEntry> entries;
    const std::string listFile =
        TSystemGUI::PictureListFile(ParamText(*this, "WorkingDir", kReadAll), LayoutVariant, width, doubleZero);
    std::error_code listError;
    if (std::filesystem::is_regular_file(listFile, listError) &&
        MyUtils::LoadPreloadList(listFile, resources, entries)) {
        Logf(LOG_SILENT, 0, "Preloading %zu pictures listed by the last build", entries.size());
        MyUtils::StartImagePreload(std::move(entries));
        return;
    }
    std::vector<std::string> kinds{"Screen"};
    if (station::HasRacetrackSkins(LayoutVariant))
        kinds.push_back("Track");
    for (const std::string& kind : kinds)
        for (const char* ending : {"_normal.png", "_hover.png", "_disable_win.png", "_win.png", "_disable.png"}) {
            const std::string path = TSystemGUI::SkinFile(resources, doubleZero, kind, std::to_string(width), ending);
            std::error_code error;
            if (std::filesystem::is_regular_file(path, error))
                entries.push_back({path, MyUtils::ImagePreloadEntry::SURFACE});
        }
    std::vector<std::string> others;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(resources, error)) {
        const std::string name = file.path().filename().string();
        const std::string extension = file.path().extension().string();
        std::error_code typeError;
        if ((extension == ".png" || extension == ".jpg") && !IsSkinFile(name) && file.is_regular_file(typeError))
            others.push_back(resources + name);
    }
    std::sort(others.begin(), others.end());
    for (const std::string& path : others)
        entries.push_back({path, MyUtils::ImagePreloadEntry::TEXTURE});
    Logf(LOG_SILENT, 0, "Preloading %zu pictures", entries.size());
    MyUtils::StartImagePreload(std::move(entries));
}

station::RosterEntry TRaravizeStandaloneApp::WheelRegistry() { return station::WheelRegistryEntry(); }

void TRaravizeStandaloneApp::OnDBManagerCreated(TDBManager* manager)
{
    const char* name = std::getenv("STATION_DB_NAME");
    if (name != nullptr && *name != '\0')
        manager->databaseName = name;
}

wsfwk_sdl2::TAppModule* TRaravizeStandaloneApp::GetHeldModule(const std::string& name) const
{
    auto it = mHeld.find(name);
    return it != mHeld.end() ? it->second : nullptr;
}

TAnyGameClient* TRaravizeStandaloneApp::GetGameClient()
{
    return dynamic_cast<TAnyGameClient*>(GetHeldModule("GameClient1"));
}

TLocks* TRaravizeStandaloneApp::GetClientLocks()
{
    TAnyGameClient* client = GetGameClient();
    return client != nullptr ? &client->GetLocks() : nullptr;
}

void TRaravizeStandaloneApp::Shutdown()
{
    // The clock thread asks the wheel registry, which goes with the modules.
    StopClockSync();
    // The GUI module goes last: every module that draws with its renderer or opened fonts is
    // unloaded while the renderer still exists.
    if (wsfwk_sdl2::TAppGuiModuleBase* gui = GetGui(); gui != nullptr && RemoveModule(gui) == 0)
        AddModule(gui, INT32_MIN);
    TStandaloneApplication::Shutdown();
    mpSystemGUI = nullptr;
    mpConsole = nullptr;
    mpHID = nullptr;
    mpRNGManager = nullptr;
    mHeld.clear();
}

// The system devices module: Load with the board choice, the money acceptor and the SAS module;
// Unload, Start and PushEvent.
#include "drv/cabinet/TCabinetSystemDevices.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/board/CntSwBatDriver.h"
#include "drv/board/CoinBoard.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/cabinet/TSemaphoreController.h"
#include "drv/cabinet/TCabinetSystemDevicesPrivate.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAction.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/CabinetLights.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/THumanInputDevices.h"
#include "game/keys/TAdminKeySystem.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

constexpr int32_t kSdLoadLog = 0x0D00;
constexpr size_t kBoardPortChars = 23;   // the port buffer: 23 characters and the terminator

// Load writes "-" into each of these before a device is started, so a file that no device fills in
// afterwards shows "-" and not what an earlier run left there.
const char* const kSdStatusFiles[] = {
    "sas.type",      "sas.port",      "sas.status",      "sas.version",      "counters.type", "counters.port",
    "counters.status", "counters.version", "switches.type", "switches.port", "switches.status", "switches.version",
    "buttons.type",  "buttons.port",  "buttons.status",  "buttons.version"};

std::string SdUpper(std::string text)
{
    // std::toupper is undefined for a negative char, so a byte above 127 must pass through
    // unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A port the drivers may open: "AUTO" or a path under /dev/ (the serial seam checks the path itself).
bool SdPortUsable(const std::string& port)
{
    const MyUtils::PortTextKind kind = MyUtils::ClassifyPortText(port);
    return kind == MyUtils::PortTextKind::Auto || kind == MyUtils::PortTextKind::Path;
}

} // namespace

namespace sysdev {

// Runs the task inside a database call when the module is a TDBManager, and directly on the caller
// otherwise, which includes a null module. The tasks given to it capture their caller's locals by
// reference, so it must not return before the task has ended.
void RunParamTask(wsfwk_sdl2::TAppModule* dbManager, const std::function<void()>& task)
{
    if (auto* db = dynamic_cast<TDBManager*>(dbManager)) {
        db->ExecuteSync<TGameDBSrv>(
            [&task](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { task(); });
    } else {
        task();
    }
}

// The default serves twice: as text to register the parameter, and parsed as a decimal number for
// the case that no parameter comes back or its value does not read as a number. With "19200" the
// fallback is 19200; a default without leading digits would give 0.
int64_t RegisterInt(const std::string& key, const std::string& def, const std::string& caption,
                    const std::string& description, int mask, bool logged)
{
    const int64_t fallback = std::strtoll(def.c_str(), nullptr, 10);
    wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, mask, !logged);
    return p ? p->AsInt(fallback) : fallback;
}

// A parameter that cannot be had yields the default. The last argument is fixed to true, which is
// what RegisterInt passes for logged = false.
std::string RegisterText(const std::string& key, const std::string& def, const std::string& caption,
                         const std::string& description, int mask)
{
    wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, mask, true);
    return p ? p->GetValue() : def;
}

// No parameter manager, no such parameter and an empty value all come back as an empty string, so
// a caller cannot tell them apart and has to treat empty as not set.
std::string ReadText(const std::string& key)
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(key, game::kReadAll) : nullptr;
    return p ? p->GetValue() : std::string();
}

// Registers the value for the station and then saves it; the logged choice has to reach both
// calls, inverted in the first. Without a parameter manager nothing is stored and the caller is
// not told.
void StoreStationInt(const std::string& key, int64_t value, bool logged)
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    if (!params) return;
    if (wsfwk_sdl2::TAppParam* p = params->RegisterParamInt(key, value, kStationDomain, "", "", !logged))
        p->Save(logged ? wsfwk_sdl2::TAppParam::SAVE_LOGGED : wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED);
}

} // namespace sysdev

TCabinetSystemDevices::TCabinetSystemDevices() = default;

// Each listener is taken off the parameter that holds it, by its own id, so none outlives the
// module. The parameters must therefore still exist when the module is destroyed.
TCabinetSystemDevices::~TCabinetSystemDevices()
{
    for (auto& [param, id] : mLockListeners)
        if (param) param->RemoveListener(id);
}

// The file goes into mVerDir, so Load has to set that directory before the first status is
// written.
void TCabinetSystemDevices::WriteStatus(const char* file, const std::string& text) const
{
    MyUtils::StatusFiles().Write(mVerDir, file, text);
}

// Events are only passed on to the shared device event sink; the result is 0 whatever becomes of
// them.
int32_t TCabinetSystemDevices::PushEvent(int32_t code, intptr_t data1, intptr_t data2)
{
    MyUtils::DeviceEvents().Push(code, data1, data2);
    return 0;
}

// Brings the devices up in a fixed order: the modules it needs, door state, status files, board
// settings, money acceptor and board, counts still to go, and SAS last. A missing module gives -1
// before anything is started. A board that does not open does not fail the load, while a SAS
// failure does.
int32_t TCabinetSystemDevices::Load(void* /*startData*/)
{
    // Start acts on this pointer alone, so it must be null again when this load ends early or
    // finds no online system to load.
    mpSas = nullptr;
    mpDBManager = game::FindModule("DBManager1");
    mpGameClient = game::FindModuleAs<TAnyGameClient>("GameClient1");
    mpAdminKeys = game::FindModuleAs<TAdminKeySystem>("AdminKeySystem1");
    wsfwk_sdl2::TAppModule* acceptor = game::FindModule("MoneyAcceptor1");
    wsfwk_sdl2::TAppModule* hid = game::FindModule("HID1");
    // All five are looked up before the test, so one log line tells the state of each instead of
    // stopping at the first one missing.
    if (!mpDBManager || !mpGameClient || !mpAdminKeys || !acceptor || !hid) {
        Logf(LOG_ERROR, 0, "SystemDevices: a module it needs is missing (DBManager1 %s, GameClient1 %s, "
                           "AdminKeySystem1 %s, MoneyAcceptor1 %s, HID1 %s)",
             mpDBManager ? "found" : "missing", mpGameClient ? "found" : "missing", mpAdminKeys ? "found" : "missing",
             acceptor ? "found" : "missing", hid ? "found" : "missing");
        return -1;
    }
    mpMoneyAcceptor = acceptor;

    AddDoorLocks();
    RunLockOptionTask();

    // The doors as the station last saw them: its own record, rewritten at every door change (the
    // event log tells the doors' story), so it stays out of the change log of the settings.
    mDoorStatus.store(static_cast<int32_t>(sysdev::RegisterInt(
        "DOOR_STATUS", "0", "Last door status", "The last state of the machine's doors", sysdev::kMaskStationLogged,
        false)));
    // No door read yet by this module: a board without door inputs reads 0 until one is.
    mLastDoorBits.store(0);
    LockDoorsStoredOpen();
    mDoorCheckTime = 0;
    mDoorSoundTimer = 0;
    mDoorOpenSince = -1;

    // Chosen once per load, by an exact match in capitals. Any other text, or no such parameter,
    // gives the default controller.
    if (sysdev::ReadText("JURISDICTION") == "FRANCE") mpTowerLight = std::make_unique<TFranceSemaphoreController>();
    else mpTowerLight = std::make_unique<TDefaultSemaphoreController>();

    const std::string oldGames = sysdev::ReadText("OldGamesDir");
    // Without OldGamesDir the directory is the relative "VER"; with "/games" it would be
    // "/games/VER". It has to stand before the loop below, which already writes there.
    mVerDir = oldGames.empty() ? std::string("VER") : oldGames + "/VER";
    for (const char* file : kSdStatusFiles) WriteStatus(file, "-");

    mDivisor.store(1);
    mDivisorMask.store(0);
    mCountersConnected.store(true);
    mBoardCommOk.store(true);
    LoadValues v;

    mBoardType = sysdev::RegisterInt("IOBOARD_TYPE", "0", "IOBOard Type", "Defines which I/O board to use",
                                     sysdev::kMaskGroup);
    mBoardPort = sysdev::RegisterText("IOBOARD_PORT", "/dev/ttyUSB3", "IOBoard Port", "Serial port to use for I/O board",
                                      sysdev::kMaskGroup);
    if (mBoardPort.size() > kBoardPortChars) {
        // A longer name does not fit the port buffer: cut, it would name another port.
        Logf(LOG_ERROR, 0, "SystemDevices: IOBOARD_PORT \"%s\" is longer than %zu characters; no I/O board",
             mBoardPort.c_str(), kBoardPortChars);
        // Type 0 stands for no board from here on, and the restoring of the counters below is
        // skipped with it. Only the member changes; the stored IOBOARD_TYPE stays as it was set.
        mBoardType = 0;
    }
    // LoadSas derives its port from this parameter. Resetting it before the board is created keeps
    // a port left from an earlier start from being taken for the present one.
    if (wsfwk_sdl2::TParamMan* params = game::Params()) params->CreateParam("BREXAV6_PORT", "DISABLED", 1, "", "");

    // The handles are dropped here, not destroyed, so a module that is loaded again must have been
    // through Unload first.
    mCntSwBat = nullptr;
    mBrexa = nullptr;
    {
        std::lock_guard<std::mutex> lock(mCounterMutex);
        mCountsToGo.fill(0);
        // -1 means that no stored value is known, the same mark the loop below sets for a missing
        // or null parameter. A 0 here would look like a stored zero.
        mStoredCountsToGo.fill(-1);
    }
    // The variable only has to exist; even an empty value turns the board off. It is tested after
    // the settings are read, so it overrides them for this run without changing them.
    if (std::getenv("NO_BOARD")) mBoardType = 0;

    // Has to come before the clear request is put back to 0: the loop at the end of the load goes
    // by v.clear, not by the parameter.
    RunCounterTask(v);
    // A requested clear happens on this start only; putting the request back is the station's
    // own bookkeeping (the clear itself is logged with who asked), out of the change log.
    sysdev::StoreStationInt("MCNT_CLEAR_CTG", 0, false);
    v.recycleChannel = sysdev::RegisterInt("BILL_RECYCLE_CHANNEL", "0", "Bill Recycle Channel",
                                           "Channel number (0-16) - Select which banknote goes to the recycler. "
                                           "0-none, 1-16 choice.",
                                           sysdev::kMaskGlobal);
    // From here on the divisor is at least 1: a 0 or a negative value is raised to 1.
    if (mDivisor.load() < 1) mDivisor.store(1);

    // A type with both boards' bits starts the counters/switches board: the money acceptor is
    // loaded before it like with any board but the BrexaV6 board, never left unloaded.
    const auto type = static_cast<int32_t>(mBoardType);
    const bool cntSwBat = devices::MatchesCode(type, devices::DT_BOARD_CNTSWBAT);
    const bool brexa = !cntSwBat && devices::MatchesCode(type, devices::DT_BOARD_BREXAV6);
    // With the BrexaV6 board the acceptor is loaded in StartBrexaV6 instead, after the board has
    // been created. Loading it here as well would load it twice.
    if (!brexa) acceptor->Load(nullptr);

    if (cntSwBat)
        StartCntSwBat(v);
    else if (brexa)
        StartBrexaV6(v, acceptor, hid);
    else
        Logf(kSdLoadLog, 0, "NOT LOADING I/O BOARD. Type=%d, Port=%s", static_cast<int>(mBoardType),
             mBoardPort.c_str());

    // The test is on the configured type, not on a driver handle, so the counts to go are taken
    // over even when the board did not open.
    if (mBoardType != 0) {
        for (int32_t i = 0; i < kCounterCount; ++i) {
            if (v.clear) {
                ClearMechanicalCounters(i, "MCNT_CLEAR_CTG");
            } else {
                // The parameter names count from 0, the log text and IncrementMechanicalCounter
                // from 1: what is kept in MCNT_0_CTG belongs to counter 1.
                const std::string key = "MCNT_" + std::to_string(i) + "_CTG";
                wsfwk_sdl2::TParamMan* params = game::Params();
                wsfwk_sdl2::TAppParam* p = params ? params->GetParam(key, game::kReadAll) : nullptr;
                // A parameter that exists but is null counts as not stored, which is different
                // from a stored 0.
                const bool stored = p && !p->IsNull();
                int64_t owed = stored ? p->AsInt(0) : 0;
                if (owed < 0) {
                    Logf(LOG_ERROR, 0, "Mechanical counter %d: stored counts to go %lld read as 0", i + 1,
                         static_cast<long long>(owed));
                    owed = 0;
                }
                // The lock covers the two writes and ends with this block, before
                // IncrementMechanicalCounter is called. A std::mutex cannot be taken twice by one
                // thread, so nothing that locks it may be called in here.
                std::lock_guard<std::mutex> lock(mCounterMutex);
                mCountsToGo[static_cast<size_t>(i)] = owed;
                // Keeps the value as the parameter holds it, not the corrected one: a stored -5
                // gives 0 to go and -5 here, a stored 7 gives 7 and 7, a missing one 0 and -1.
                mStoredCountsToGo[static_cast<size_t>(i)] = stored ? p->AsInt(0) : -1;
            }
            // Called with an amount of 0 after either branch, so the counter is handled with its
            // cleared or restored count and nothing is added to it.
            IncrementMechanicalCounter(i + 1, 0);
        }
    }

    // A failure is passed on as the result of the whole load, although the money acceptor and the
    // board have been dealt with by then and are not taken back here.
    const int32_t sas = LoadSas();
    if (sas != 0) return sas;
    mKeyPresses.fill(0);
    return 0;
}

// Creates the counters/switches driver. A refused port and a failed creation end alike: mCntSwBat
// stays null, the communication-lost event is pushed, and the load goes on without the board.
void TCabinetSystemDevices::StartCntSwBat(const LoadValues& v)
{
    // Written before the driver is tried, so the files name the configured board and port even
    // when it does not load. StartBrexaV6 writes its files only once the board exists.
    for (const char* device : {"counters", "switches", "buttons"}) {
        WriteStatus((std::string(device) + ".type").c_str(), "CntSwBat");
        WriteStatus((std::string(device) + ".port").c_str(), mBoardPort);
    }
    Logf(kSdLoadLog, 0, "Loading I/O BOARD CntSwBat driver on \"%s\"", mBoardPort.c_str());
    // The pulse time is held to at least 20 and the driver is given half of it: 50 becomes 25,
    // while 10 is first raised to 20 and then becomes 10.
    const int64_t pulse = v.pulseTime < 20 ? 20 : v.pulseTime;
    const auto& c = drvcfg::kCntSwBatCodes;
    if (SdPortUsable(mBoardPort))
        mCntSwBat = cntswbat::CntSwBat_Create(mBoardPort.c_str(), v.sense != 0, static_cast<int>(pulse / 2), c[0], c[1],
                                              c[2], c[3], c[4], c[5], c[6]);
    else
        Logf(LOG_ERROR, 0, "SystemDevices: IOBOARD_PORT \"%s\" refused: not AUTO or a path under /dev/",
             mBoardPort.c_str());
    if (mCntSwBat) {
        Logf(kSdLoadLog, 0, "CntSwBat driver loaded.");
    } else {
        PushEvent(drvcfg::kCntSwBatCodes[drvcfg::CS_COMM_LOST], 0, 0);
        Logf(kSdLoadLog, 0, "CntSwBat driver LOAD FAILED on \"%s\"", mBoardPort.c_str());
    }
}

// The order matters: the config is filled, the board created from it, the acceptor loaded and
// given the board, then the light and cash-out listeners are added, and the first light actions
// are posted last. Without a board the acceptor is still loaded, and the light listeners are still
// added with a null handle.
void TCabinetSystemDevices::StartBrexaV6(const LoadValues& v, wsfwk_sdl2::TAppModule* acceptor,
                                         wsfwk_sdl2::TAppModule* hid)
{
    Logf(kSdLoadLog, 0, "Loading BrexaV6 Communication driver on \"%s\"", mBoardPort.c_str());
    const std::string oldGames = sysdev::ReadText("OldGamesDir");
    // The config belongs to the module because the driver is handed its address and it has to
    // outlive this method. Assigning a new one frees the previous one, so no board may still be
    // using that.
    mpBrexaConfig = std::make_unique<drvcfg::BrexaV6Config>();
    drvcfg::BrexaV6Config& config = *mpBrexaConfig;
    // Null when the module is of another type. The board is then still created, but without the
    // acceptor's part of the config and without the action listeners.
    auto* money = dynamic_cast<TCabinetMoneyAcceptor*>(acceptor);
    sysdev::RunParamTask(mpDBManager, [&] {
        if (money) money->FillBrexaV6Config(config, mBoardPort, oldGames);
    });
    // Set after FillBrexaV6Config, so these values win over whatever it put into the same fields.
    config.oldGamesDir = oldGames;
    config.settings.counterPulseTime = static_cast<uint8_t>(v.pulseTime);
    config.settings.counterSenseConnect = static_cast<uint8_t>(v.sense);
    config.settings.recycleChannel = static_cast<uint16_t>(v.recycleChannel);
    devices::RunPwmTask(mpDBManager, config.settings.pwmMax);

    if (SdPortUsable(mBoardPort)) mBrexa = board::BrexaV6Create(&config);
    else Logf(LOG_ERROR, 0, "SystemDevices: IOBOARD_PORT \"%s\" refused: not AUTO or a path under /dev/", mBoardPort.c_str());

    // Loaded whether or not the board was created, since Load leaves this call out for a BrexaV6
    // type. The board is attached only after it.
    acceptor->Load(nullptr);
    if (money) money->AttachBrexaV6Board(mBrexa);
    if (mBrexa) {
        // The key reader and UID_TYPE are switched to the board only when it exists; otherwise the
        // reader setting stays as it was.
        if (auto* keys = dynamic_cast<THumanInputDevices*>(hid)) keys->SetAdminKeyReaderType(devices::DT_BOARD_BREXAV6);
        if (wsfwk_sdl2::TParamMan* params = game::Params())
            params->CreateParam("UID_TYPE", std::to_string(devices::DT_BOARD_BREXAV6), 1, "", "");
        for (const char* device : {"uid", "counters", "switches", "buttons"}) {
            WriteStatus((std::string(device) + ".type").c_str(), "BrexaV6");
            WriteStatus((std::string(device) + ".port").c_str(), mBoardPort);
        }
        for (const char* device : {"coin", "hopper"}) {
            WriteStatus((std::string(device) + ".type").c_str(), "CCTalk@BRXv6");
            WriteStatus((std::string(device) + ".port").c_str(), mBoardPort);
        }
    }

    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    if (app && money) {
        using Large = wsfwk_sdl2::TahMemberLarge<TCabinetMoneyAcceptor>;
        // The light listeners are given the board handle, so they can only be added once
        // BrexaV6Create has been tried.
        app->AddActionListener("KeyLightSet", new Large(money, &TCabinetMoneyAcceptor::SetButtonLights, mBrexa),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SetRGBIllumination", new Large(money, &TCabinetMoneyAcceptor::SetIllumination, mBrexa),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SetRGBSemaphore", new Large(money, &TCabinetMoneyAcceptor::SetSemaphore, mBrexa),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("SetButtonsPWM", new Large(money, &TCabinetMoneyAcceptor::SetButtonsPWM, mBrexa),
                               wsfwk_sdl2::AHT_MAIN);
        // The money acceptor's load registers the cash-out only for a Velto board; without this the
        // hoppers of a BrexaV6 board would never pay one (every cash-out a handpay). Only a board
        // that was handed over pays, and a second handler would pay every cash-out twice.
        wsfwk_sdl2::TAction* cashout = app->GetAction("HOPER_CashoutButtonPressed");
        // A missing action and one without main-thread handlers both let the handler be added.
        // Once one is there, from the acceptor's load or from an earlier call here, the condition
        // is false.
        if (mBrexa && !(cashout && cashout->GetHandlerCount(wsfwk_sdl2::AHT_MAIN) > 0))
            app->AddActionListener("HOPER_CashoutButtonPressed",
                                   new Large(money, &TCabinetMoneyAcceptor::PayCredits, nullptr), wsfwk_sdl2::AHT_MAIN);
    }
    if (app) {
        // Posted after the listeners are added, so that they are there to receive it. The tables
        // are passed by address and the const is cast away only to fit the call: a handler may
        // read them but must not write to them.
        app->PostAction("SetRGBIllumination",
                        const_cast<devices::LightTable*>(&devices::StartupIllumination), wsfwk_sdl2::AHT_ANY);
        app->PostAction("SetButtonsPWM", const_cast<devices::LightTable*>(&devices::DefaultButtonTable),
                        wsfwk_sdl2::AHT_ANY);
    }
}

// Returns 0 when SAS was loaded or no online system is chosen, and -1 when the SAS module's own
// load fails. It throws when SAS is chosen but there is no SAS1 module.
int32_t TCabinetSystemDevices::LoadSas()
{
    // The same numbers as the defaults registered below, so the three locals hold usable values
    // before the task assigns them.
    int64_t address = 1, timeout = 5000, responseTimeout = 50;
    sysdev::RunParamTask(mpDBManager, [&] {
        mOnlineType = sysdev::RegisterInt("ONLINE_SYSTEM_TYPE", "0", "Online System Type",
                                          "Defines which online system to use", sysdev::kMaskGlobal);
        mSasPort = sysdev::RegisterText("ONLINE_SYSTEM_PORT", "/dev/ttyS0", "Online System Port",
                                        "Serial port to use for OnlineSystem - SAS communication", sysdev::kMaskGlobal);
        address = sysdev::RegisterInt("ONLINE_SYSTEM_ADDRESS", "1", "Online System Address",
                                      "Station address for ex.SAS network.", sysdev::kMaskGlobal);
        mSasPortSpeed = sysdev::RegisterInt("ONLINE_SYSTEM_PORT_SPEED", "19200", "Online System PortSpeed",
                                            "Usualy this is set to 19200(can be also 9600,115200..). If unsure leave "
                                            "to 19200.",
                                            sysdev::kMaskGlobal);
        timeout = sysdev::RegisterInt("ONLINE_SYSTEM_TIMEOUT_MS", "5000", "Online System CommError Timeout",
                                      "Default is 5000 for 5sec timeout. If unsure set it to 5000. Value is in "
                                      "miliseconds.",
                                      sysdev::kMaskGlobal);
        responseTimeout = sysdev::RegisterInt("ONLINE_SYSTEM_RESPONSE_TIMEOUT_MS", "50",
                                              "Online System Response Timeout",
                                              "By SAS book this is 20ms, we suggest 50ms. Check your online system how "
                                              "tolerant it is and set accordingly. Value is in miliseconds.",
                                              sysdev::kMaskGlobal);
    });
    // The variable only has to exist. It overrides type and port after they were read, leaves the
    // stored parameters alone, and with "BREXAV6" leads into the port derivation below.
    if (std::getenv("SAS_FORCE_ENABLED")) {
        mOnlineType = 0x201000;
        mSasPort = "BREXAV6";
    }
    // The port text is compared without regard to case, so "BrexaV6" works too. It is replaced by
    // the derived port here, before the status file, the log and the start data use it.
    if (mOnlineType != 0 && SdUpper(mSasPort) == "BREXAV6") {
        // The SAS line is the board adapter's port two below the board's. A board below ttyUSB2
        // leaves no such port: the SAS module looks for its line instead of taking the board's.
        int n = 0;
        // The 2 is the distance between the ports: a board on /dev/ttyUSB3 puts the SAS line on
        // /dev/ttyUSB1. The board's own port number comes back in n for the check below.
        mSasPort = TCabinetMoneyAcceptor::DerivePortFromBrexaV6(
            [] { return sysdev::ReadText("BREXAV6_PORT"); },
            [](unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, 2, &n);
        if (n < 2)
            Logf(LOG_WARN, 0, "SystemDevices: the SAS port on the BrexaV6 adapter: board port number %d leaves no "
                              "port below it; AUTO",
                 n);
    }
    const auto type = static_cast<int32_t>(mOnlineType);
    // Any type that matches neither code, 0 among them, is a normal case and not an error: mpSas
    // stays null from the start of Load, and Start then has nothing to open.
    if (!devices::MatchesCode(type, 0x201000) && !devices::MatchesCode(type, 0x101000)) {
        Logf(kSdLoadLog, 0, "NOT LOADING Online system. Type=%d, Port=%s", type, mSasPort.c_str());
        return 0;
    }
    WriteStatus("sas.type", "SAS 6.0.2");
    WriteStatus("sas.port", mSasPort);
    Logf(kSdLoadLog, 0, "Loading SAS_6.0.2 driver on \"%s\"", mSasPort.c_str());
    SASStartData data;
    std::strncpy(data.port, mSasPort.c_str(), sizeof data.port - 1);
    data.portSpeed = mSasPortSpeed;
    data.address = static_cast<uint8_t>(address);
    data.commTimeoutMs = timeout;
    data.responseTimeoutMs = responseTimeout;
    mpSas = game::FindModule("SAS1");
    // The module is looked up only once SAS is chosen, so a station without an online system can
    // run without it.
    if (!mpSas) throw std::runtime_error("NO SAS MODULE AVAILABLE");
    // The start data is a local and ends with this return, so the SAS module has to take what it
    // needs during its Load and must not keep the pointer.
    return mpSas->Load(&data) == 0 ? 0 : -1;
}

// Releases the I/O board only; the SAS module is not touched. The driver to destroy is picked by
// type, with the counters/switches board tested first as in Load, so mBoardType must not change
// between the two.
int32_t TCabinetSystemDevices::Unload()
{
    if (!mCntSwBat && !mBrexa) return 0;
    const auto type = static_cast<int32_t>(mBoardType);
    if (devices::MatchesCode(type, devices::DT_BOARD_CNTSWBAT)) {
        cntswbat::CntSwBat_Destroy(mCntSwBat);
    } else if (devices::MatchesCode(type, devices::DT_BOARD_BREXAV6)) {
        // The money acceptor drives coins and lights through this board: it lets go first.
        if (auto* money = dynamic_cast<TCabinetMoneyAcceptor*>(mpMoneyAcceptor)) money->DetachBrexaV6Board();
        board::BrexaV6Destroy(mBrexa);
    } else {
        return 0;
    }
    // With both handles null a second Unload returns at its first test and destroys nothing twice.
    mCntSwBat = nullptr;
    mBrexa = nullptr;
    return 0;
}

// Only SAS is started here, as the board already is after Load. The result is 0 even when SAS does
// not open: that is logged and the station goes on without it.
int32_t TCabinetSystemDevices::Start()
{
    if (mpSas) {
        // A SAS module whose load did not finish keeps its channel closed (it says why).
        if (mpSas->Start() == 0)
            Logf(0, 0, "System device SAS Open OK");
        else
            Logf(LOG_ERROR, 0, "System device SAS not opened");
    }
    return 0;
}

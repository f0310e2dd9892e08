// The system load: machine parameters, sound, number format, the module roster, the start-up
// script, the event list, the power state of the previous run and the clock from the master link.
#include "app/TRaravizeStandaloneApp.h"

#include "app/ParamMasks.h"

#include "app/ClockSync.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/base/TextUtils.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/TBackgroundQueue.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

using wsfwk_sdl2::TAppParam;

namespace {

using namespace station;

// The task name given to AddTask in LoadSystem spells out the same 60000, so a new period has to
// be changed in both places.
constexpr uint32_t kUsbResetPeriodMs = 60000;
// With the 10 ms sleep in SyncClockWithMasterLink this allows at most about 500 tries, fewer when
// each fetch itself takes time.
constexpr uint32_t kMasterTimeWaitMs = 5000;

// Action, sound file.
const std::pair<const char*, const char*> kSoundMap[] = {
    {"PowerUP", "intro.wav"},
    {"BonuSpinWon", "bonus_spin_win.wav"},
    {"BetsBigWin", "win_3.wav"},
    {"BetsGoodWin", "win_2.wav"},
    {"BetsPlainWin", "win_1.wav"},
    {"ClientAfterBet", "bets_close.wav"},
    {"ClientNotEnoughCreditNoneGiven", "bet_place_error.wav"},
    {"ClientLockOnNoneGiven", "bet_place_error.wav"},
    {"ClientBetsDeniedNoneGiven", "bet_place_error.wav"},
    {"ClientBetsLimited", "bet_place_error.wav"},
    {"OnTableTrackToggle", "view_change.wav"},
    {"OnErrorPayIN", "wrong.wav"},
    {"OnErrorPayOUT", "wrong.wav"},
};

// A missing parameter reads as empty text, so callers cannot tell it from one stored empty and
// treat both alike.
std::string Text(TAppParam* param) { return param != nullptr ? param->AsString() : std::string(); }

// A side of the denomination as the money conversion rows take it: a whole number above 0, else 1.
int64_t DenominationSide(TAppParam* param)
{
    // The whole text has to be a number: "100" gives 100, while "12.5" stops at the point and
    // gives 1, as do empty text, "0" and "-4". Neither side of the conversion can therefore be
    // zero or negative.
    const std::string text = Text(param);
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && value > 0 ? value : 1;
}

} // namespace

// Settles the station's identity and screen settings. LoadSystem calls it first and ignores the
// result, which is 0 on every path.
int32_t TRaravizeStandaloneApp::RegisterMachineParams()
{
    std::string wheelSerial;
    if (TDBManager* manager = GetDBManager()) {
        // Within the bound: a database that does not answer leaves the station's own name.
        const Parameter stored =
            dbparams::GetSpecificParam(*manager, "WHEEL_1", "SERIAL_NUMBER", manager->BoundedWaitMs());
        if (!stored.IsNull())
            wheelSerial = stored.AsString();
    }
    // Reached with an empty text when there is no database manager, no stored value or an empty
    // one.
    if (wheelSerial.empty())
        wheelSerial = Text(GetParam("RARAVIZE_NAME", kReadAll));
    // The type number is appended to the wheel's serial: "W12" with type number 3 gives "W12-3".
    const std::string serial = wheelSerial + "-" + std::to_string(GetOwnInstance().TYPE_NUMBER);
    GetOrSet("SERIAL_NUMBER", serial, "Serial Number", "Machine serial number to use for SAS,...", kReadAllWriteGroup);

    TAppParam* rotate = GetOrSet("SCREEN_ROTATE", "0", "Screen rotate", "Do we rotate the screen for 180 degrees.",
                                 kReadAllWriteGlobal);
    // Any value other than 0 flips the screen; a parameter that could not be obtained leaves it
    // unflipped.
    SetFlip(rotate != nullptr && rotate->AsInt(0) != 0);
    GetOrSet("IS_DOUBLE_ZERO", "0", "Is Double Zero Game",
             "Choises: 0 - single zero roulette, 1-double zero roulette", kReadAllWriteGroup);
    if (TAppParam* version = CreateParam("CLIENT_SOFTWARE_VERSION", BuiltInVersion(), kStation, "", ""))
        version->Save(TAppParam::SAVE_DEFAULT);
    return 0;
}

// Runs the start-up steps in a fixed order on the calling thread. A roster module that fails to
// register ends the load with -1; failures in the later steps are at most logged, and the load
// still returns 0.
int32_t TRaravizeStandaloneApp::LoadSystem()
{
    RegisterMachineParams();

    Mute();
    OpenAudio();
    // Set before the first effect is loaded, because the effects and the sound map give bare file
    // names.
    SetSoundDirectory(Text(GetParam("WorkingDir", kReadAll)) + "/AUDIO/");
    LoadSoundEffect("bet_place_error.wav", 0, false);
    if (LayoutVariant != 5)
        LoadSoundEffect("bet_place_normal.wav", 0, false);
    // Several actions may share one sound: the four refused or limited bet actions all play
    // bet_place_error.wav.
    for (const auto& [action, sound] : kSoundMap)
        SetActionSound(action, sound);

    TAppParam* volume = GetOrSet("PLAYBACK_VOLUME", "75", "Playback Volume",
                                 "Volume of sound for the game and sound effects on the station. A value of 0-100.",
                                 kReadAllWriteGlobal);
    const long playback = volume != nullptr ? volume->AsInt(0) : 75;
    // The script path starts with "./", so it depends on the directory the process runs in. The
    // volume goes as a separate argument, not as part of a shell line.
    MyUtils::Commands().RunArgvDetached({"./set_audio_volume_terminal.sh", std::to_string(playback)});
    // The player's own volume starts out equal to the configured one and is created with the cache
    // mask, apart from the stored PLAYBACK_VOLUME.
    CreateParam("USER_PLAYBACK_VOLUME", std::to_string(playback), kCache, "", "");

    {
        const std::time_t now = MyUtils::GetNow();
        std::tm parts{};
        localtime_r(&now, &parts);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%F %R", &parts);
        Logf(LOG_INFO, 0, "*** %s POWER_ON V%s (curr.time %s)***", GetAppId().c_str(), kVersion, stamp);
    }

    const std::string decimal = Text(GetOrSet("SYSTEM_DECIMAL_SEPARATOR", ",", "Decimal Separator",
                                              "Separator for decimal places - max one character!!!", kReadAllWriteGlobal));
    const std::string thousands =
        Text(GetOrSet("SYSTEM_THOUSAND_SEPARATOR", ".", "Thousand Separator",
                      "Separator for thousand groups - max one character!!!", kReadAllWriteGlobal));
    TAppParam* group = GetOrSet("SYSTEM_THOUSAND_GROUP_BY", "3", "Thousand Group",
                                "How may chphres make a thousand group, for new separator.", kReadAllWriteGlobal);
    TAppParam* places = GetOrSet("SYSTEM_CURRENCY_DECIMAL_PLACES", "2", "Currency Decimal Places",
                                 "Decimal places used for showing currency in program", kReadAllWriteGlobal);
    // Only the first byte of each separator text is used; an empty text leaves the current
    // separator in place.
    if (!decimal.empty())
        MyUtils::DecimalSeparator = decimal[0];
    if (!thousands.empty())
        MyUtils::ThousandSeparator = thousands[0];
    const long groupSize = group != nullptr ? group->AsInt(3) : 3;
    // The group size is stored as a character code, the form the C++ number facets use, not as a
    // digit: 3 becomes the byte 3, which groups 1234567 as 1.234.567. Sizes outside 1 to 126
    // become the byte 0, which means no grouping there.
    MyUtils::ThousandGrouping = std::string(1, static_cast<char>(groupSize > 0 && groupSize < 127 ? groupSize : 0));
    MyUtils::CurrencyDecimalPlaces = static_cast<int32_t>(places != nullptr ? places->AsInt(2) : 2);
    const std::string locale =
        Text(GetOrSet("SYSTEM_LOCALE", "C", "System Locale",
                      "One of system locales, on linux see with bash:locale -a.(ex.: en_US.utf8), C default. "
                      "DECIMAL_SEPARATOR, THOUSAND_SEPARATOR and THOUSAND_GROPS takes priority over this parameter.",
                      kReadAllWriteGroup));
    try {
        MyUtils::SetLocale(locale.empty() ? "C" : locale);
    } catch (const std::exception&) {
        // One bad parameter must not keep the station from starting: the configured separators
        // still apply over the plain locale.
        Logf(LOG_ERROR, 0, "SYSTEM_LOCALE \"%s\" is not installed on this machine; using \"C\"", locale.c_str());
        MyUtils::SetLocale("C");
    }

    // Modules are registered in roster order and the first failure stops the load. Those already
    // registered stay so, and nothing below this loop runs, so mSystemLoaded is not set here.
    for (const station::RosterEntry& entry : Roster()) {
        if (RegisterRosterModule(entry) != 0) {
            Logf(LOG_ERROR, 0, "System load stopped at module %s (%s)", entry.name.c_str(), entry.className.c_str());
            return -1;
        }
    }

    // These loads wait until the whole roster is registered. The results of the client and the
    // bets are not looked at; a failure of the devices is logged and the start-up goes on.
    if (wsfwk_sdl2::TAppModule* client = GetHeldModule("GameClient1"))
        client->Load(nullptr);
    if (wsfwk_sdl2::TAppModule* bets = GetHeldModule("Bets1"))
        bets->Load(nullptr);
    if (wsfwk_sdl2::TAppModule* devices = GetHeldModule("SystemDevices1")) {
        const int32_t result = devices->Load(nullptr);
        if (result != 0)
            Logf(LOG_INFO, 0, "*** SYSTEM DEVICES FAILED TO LOAD : %d ***", result);
        else
            Logf(LOG_SILENT, 0, "System Devices loaded successfully!");
    }

    // The device node comes from the environment only: a value stored in the database must not
    // make the station open a device of its choice.
    if (!Text(GetParam("USBDeviceReset", kCache)).empty())
        AddTask(new wsfwk_sdl2::TtthMember<TRaravizeStandaloneApp>(this, &TRaravizeStandaloneApp::ResetUSBDevice,
                                                                  kUsbResetPeriodMs,
                                                                  wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                  "TRaravizeStandaloneApp::ResetUSBDevice,60000"),
                0);
    Logf(LOG_SILENT, 0, "USB reset OK");

    RunTerminalRc();

    AddEventListener(FindModule("AdminKeySystem1"), false);
    AddEventListener(FindModule("MoneyAcceptor1"), false);
    AddEventListener(FindModule("SystemDevices1"), false);
    // Started after the listeners are added, so that events raised by the start find them in
    // place.
    if (wsfwk_sdl2::TAppModule* devices = GetHeldModule("SystemDevices1"))
        devices->Start();

    CompleteMoneyValues();

    // A state still reading POWER_ON was left by a run that did not get to change it when it
    // ended.
    if (Text(GetParam("POWER_STATE", kReadAll)) == "POWER_ON")
        PostAction("PowerFailureImproperShutdown", nullptr, wsfwk_sdl2::AHT_ANY);
    Logf(LOG_SILENT, 0, "Load System OK");

    // The player screen does not wait for the master's clock: it is set when the time comes.
    StartClockSync();
    // Set only once every step above has been passed; the clock job may still be running at this
    // point.
    mSystemLoaded = true;
    return 0;
}

// The parameters are read here and captured by value, so the database job works on its own copies
// and does not touch this object.
void TRaravizeStandaloneApp::CompleteMoneyValues()
{
    // The money log shows a record's money value and currency from its conversion row; a row
    // written without them (before the station knew its currency) shows neither. The station's
    // denomination and currency complete such rows; rows that have them are left as they are.
    TDBManager* manager = GetDBManager();
    if (manager == nullptr)
        return;
    // "AUTO" names no particular currency, so it must not be written into the rows as if it were
    // one; empty text is passed instead.
    std::string currency = Text(GetParam("BILL_CURRENCY", kReadAll));
    if (currency == "AUTO")
        currency.clear();
    const int64_t money = DenominationSide(GetParam("BILL_CURRENCY_TO_CREDIT", kReadAll));
    const int64_t credits = DenominationSide(GetParam("BILL_CREDIT_TO_CURRENCY", kReadAll));
    manager->ExecuteAsync(
        [currency, money, credits](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            if (p == nullptr)
                return;
            // A positive result is the number of values filled in and a negative one means
            // failure; 0, nothing to complete, is passed over without a log line.
            const int rows = p->CompleteMoneyConversion(currency, money, credits);
            if (rows > 0)
                ::Logf(LOG_INFO, 0, "Money conversion: %d money values or currencies ('%s') filled in", rows,
                       currency.c_str());
            else if (rows < 0)
                ::Logf(LOG_WARN, 0, "Money conversion: the rows without a money value or currency were not completed");
        },
        {}, false, true, false);
}

// Creates one module and hands it to the application. Returns 0 on success; any other value makes
// LoadSystem stop.
int32_t TRaravizeStandaloneApp::RegisterRosterModule(const station::RosterEntry& entry)
{
    if (!entry.create) {
        Logf(LOG_ERROR, 0, "Module %s (%s) is not part of this build", entry.name.c_str(), entry.className.c_str());
        return -1;
    }
    wsfwk_sdl2::TAppModule* module = entry.create(*this);
    if (module == nullptr)
        return -1;
    // Register takes a pointer, where null means that the module is not to be loaded yet. Being
    // static, the value stays valid even if the pointer is kept after the call.
    static int loadNow = 1;
    const bool loadNowWanted = entry.load == station::RosterLoad::AtRegistration ||
                               entry.load == station::RosterLoad::AtRegistrationThenDisabled;
    const int32_t result = module->Register(this, entry.name, loadNowWanted ? &loadNow : nullptr, -1);
    // A module without an application was not taken over by Register, so it still belongs to this
    // method.
    if (module->GetApplication() == nullptr) {
        delete module;   // never listed: nobody else owns it
        // The module is gone by now, so a result of 0 is turned into -1; otherwise the caller
        // would count it as registered.
        return result != 0 ? result : -1;
    }
    // Depends on the module being listed, not on the result: a listed module whose Register
    // reported an error is held too.
    if (entry.held)
        mHeld[entry.name] = module;
    if (result == 0 && entry.load == station::RosterLoad::AtRegistrationThenDisabled)
        module->Disable();
    return result;
}

// Builds a new list on each call. The loop in LoadSystem keeps it alive while it runs, so
// references to its entries must not outlive that loop.
std::vector<station::RosterEntry> TRaravizeStandaloneApp::Roster() { return station::StationRoster(LayoutVariant); }

int64_t TRaravizeStandaloneApp::FetchMasterTime()
{
    // The cast gives null both for a missing manager and for one of another type. The local link
    // pointer holds the link during the call.
    auto* wheels = dynamic_cast<TRNGManager*>(mpRNGManager);
    MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    // No current wheel counts as a failed try.
    return link ? whclient_GetTimestamp(link.get()) : -1;
}

// Ends an earlier synchronisation before clearing the stop flag; cleared first, the flag could no
// longer tell the old job to leave. The job uses this object, so StopClockSync must be called
// before the object goes away.
void TRaravizeStandaloneApp::StartClockSync()
{
    StopClockSync();
    mClockSyncStop = false;
    mpClockSync = std::make_unique<MyUtils::TBackgroundQueue>("master clock");
    mpClockSync->Post([this] {
        SyncClockWithMasterLink();
        Logf(LOG_SILENT, 0, "Set localtime OK");
    });
}

// Raises the flag before dropping the queue, so that a job still waiting for the master can leave
// its loop early instead of using up its five seconds. Calling it with no queue does no harm.
void TRaravizeStandaloneApp::StopClockSync()
{
    mClockSyncStop = true;
    mpClockSync.reset();
}

// Runs on the clock queue and polls the master until it answers, the station stops or the time
// runs out. At least one fetch is made, even if the stop flag is already up.
void TRaravizeStandaloneApp::SyncClockWithMasterLink()
{
    const uint32_t start = MyUtils::GetTicks();
    int64_t fetched = 0;
    for (;;) {
        fetched = FetchMasterTime();
        if (fetched > 100)
            break;
        // Checked after the fetch, so an answer that has just arrived is still used when the
        // station is stopping.
        if (mClockSyncStop.load()) {
            Logf(LOG_WARN, 0, "Master clock: the wait ended with the station");
            return;
        }
        MyUtils::SleepMs(10);
        // The unsigned difference stays right when the tick counter wraps: a start at 4294967000
        // and a reading of 704 give 1000 ms.
        if (static_cast<uint32_t>(MyUtils::GetTicks() - start) > kMasterTimeWaitMs) {
            Logf(LOG_WARN, 0, "Can not fetch time from master!");
            break;
        }
    }
    Logf(LOG_SILENT, 0, "TimeOnMaster fetch OK");
    // Only a real time is written to the clocks: 100 seconds after 1970 is no answer.
    if (fetched > 100 && station::ApplyMasterTime(fetched, "Master link clock"))
        Logf(LOG_WARN, 0, "%s", station::SettingLocaltimeText(fetched).c_str());
}

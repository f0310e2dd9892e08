#include "sas/TStationSAS.h"

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/ParameterData.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/SerialPort.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/AttendantOrigin.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASChannel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Parameter classes: configuration (read cache, global, group, station; written globally; changes
// not logged) and the engines' state (read cache and station; written for the station; logged).
constexpr int kSasConfigMask = 1 | 2 | 4 | 8 | (2 << 4);
constexpr int kSasStateMask = 1 | 8 | (8 << 4);
constexpr int kStationRead = 1 | 2 | 4 | 8;
constexpr int kCounterGames = 12000;
const std::string kSasZeroKey(40, '0');

struct SasParameter {
    const char* key;
    const char* caption;
    const char* description;
    std::string def;
    int mask;
};
// In the order of declaration; the null key stands for the 70 history keys.
const SasParameter kSasParameters[] = {
#include "sas/StationSASParameters.inc"
};

struct CurrencyCountry {
    const char* currency;
    int code;
};
const CurrencyCountry kCountryCodes[] = {
    {"EUR", 39}, {"USD", 37}, {"CSD", 0}, {"GBP", 15}, {"CZK", 10}, {"RUR", 31}, {"RON", 30}, {"BAM", 0},
    {"BGN", 6},  {"MKD", 0},  {"KZT", 0}, {"PLN", 28}, {"AUD", 2},  {"CHF", 35}, {"BYR", 0}, {"HRK", 0},
};

struct BillException {
    uint64_t value;
    uint8_t code;
};
const BillException kBillExceptions[] = {
    {1, 0x47}, {2, 0x4D}, {5, 0x48}, {10, 0x49}, {20, 0x4A}, {50, 0x4B}, {100, 0x4C}, {200, 0x50}, {500, 0x4E},
};

// The station's events the host hears as exceptions (with empty data), in the order they are
// subscribed.
struct ExceptionAction {
    const char* action;
    uint8_t code;
};
const ExceptionAction kDeviceExceptions[] = {
    {"BillStackerFull", 0x27},  {"BillStackerOpen", 0x1B}, {"BillStackerClosed", 0x1C},
    {"BillStackerJam", 0x28},   {"BillAcceptorJam", 0x28}, {"BillReturned", 0x2B},
};
const ExceptionAction kPrinterExceptions[] = {
    {"TicketCommunicationError", 0x60},
    {"TicketPrinterError_PaperNotLoaded", 0x61},
    {"TicketTicketIsLow", 0x74},
};
const ExceptionAction kHandpayExceptions[] = {
    {"OnAttendantHandpayDone", 0x52},
    {"OnAttendantHandpayCanceled", 0x55},
};
const ExceptionAction kMenuExceptions[] = {
    {"DigitalCountersShow", 0x82}, {"DigitalCountersHide", 0x83},  {"GameHistoryShow", 0x8A},
    {"CountersSoftReset", 0x7A},   {"AttendantMenuOnOpen", 0x84}, {"AttendantMenuOnClose", 0x85},
    {"ShutDown", 0x85},
};
const ExceptionAction kStationExceptions[] = {
    {"OnGroupTiltLock", 0x20},
    {"SAEnterGamePaused", 0x86},
    {"SAEnterErrorGameError", 0x20},
    {"SAEnterErrorRPCError", 0x20},
    {"SAEnterErrorClientRegistration", 0x20},
    {"SAEnterErrorClientUnregister", 0x20},
    {"OnClientOutOfOrderLock", 0x86},
    {"SAPowerPowerSave2Enter", 0x18},
    {"SAPowerPowerSave2Exit", 0x17},
    {"PowerFailureImproperShutdown", 0x18},
    {"PowerUP", 0x17},
    {"doorOpenCoupola", 0x1D},
    {"doorCloseCoupola", 0x1E},
    {"doorOpenBig", 0x11},
    {"doorCloseBig", 0x12},
    {"doorOpenSmall", 0x13},
    {"doorCloseSmall", 0x14},
    {"doorOpenLogic", 0x15},
    {"doorCloseLogic", 0x16},
    {"doorOpenDepositBox", 0x19},
    {"doorCloseDepositBox", 0x1A},
    // The station's database away: the station takes no money and no bets until it is back, which
    // the host hears as a tilt (as it hears the master's link lost).
    {"OnDatabaseLost", 0x20},
};
constexpr uint8_t kSoftMetersReset = 0x7A;
// What 0x1F and 0x53 tell of the machine and the station applies only at its next start: the
// board's maximum bet (the stake the game plays with when none is enabled), the value of a credit
// and the wheel (return to player and paytable). Each stake's own maximum bet and which stakes
// are enabled are taken at the start too (IdentityAppliedAtStart adds them for every stake).
const char* const kIdentityAppliedAtStart[] = {"MAX_BET_35_1", "BILL_CURRENCY_TO_CREDIT", "BILL_CREDIT_TO_CURRENCY",
                                               "IS_DOUBLE_ZERO"};

// A parameter read as a number: empty or missing is 0; a text that is no number is 0 too, logged.
long SasNumberParam(wsfwk_sdl2::TApplication* app, const std::string& name)
{
    wsfwk_sdl2::TAppParam* p = app->GetParam(name, kStationRead);
    if (p == nullptr || p->IsNull())
        return 0;
    const std::string text = p->AsString();
    long value = 0;
    if (!TStationSAS::ReadNumberText(text, &value))
        Logf(sas::kLogWarn, 0, "SAS: %s \"%s\" is no number; read as 0", name.c_str(), text.c_str());
    return value;
}

void* AsUser(uint8_t code)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(code));
}

int64_t ValueOf(void* data)
{
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(data));
}
} // namespace

std::vector<std::string> TStationSAS::IdentityAppliedAtStart()
{
    std::vector<std::string> names(std::begin(kIdentityAppliedAtStart), std::end(kIdentityAppliedAtStart));
    for (int n = 0; n < TBets::kStakes; ++n) {
        names.push_back(TBetStake::Prefix(n) + "MAX_BET_35_1");
        names.push_back("STAKE_" + std::to_string(n) + "_ENABLE");
    }
    return names;
}

TStationSAS::TStationSAS(TLocks* clientLocks) : TSASModule(clientLocks)
{
    // No channel before the load has read the machine.
    SetChannelGate(ChannelGate::Loading);
    // Listening starts with construction: a critical change made while the station starts is
    // reported too.
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "DBParameterChanged",
            new wsfwk_sdl2::TahMemberLarge<TStationSAS>(this, &TStationSAS::OnCriticalParameterChanged, nullptr),
            wsfwk_sdl2::AHT_MAIN);
}

TStationSAS::~TStationSAS()
{
    StopListeningToCredits();
    RequestClose();
    Stop();
    if (mpTimeControl != nullptr && mTimeControlListener != 0)
        mpTimeControl->RemoveListener(mTimeControlListener);
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

std::string TStationSAS::ChannelPort()
{
    std::string port = mStart.port;
    std::string error;
    switch (MyUtils::ClassifyPortText(port)) {
    case MyUtils::PortTextKind::Path:
        return port;
    case MyUtils::PortTextKind::Auto:
        // The first candidate that opens is the line.
        for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts({"/dev/ttyS0", "/dev/ttyUSB1"})) {
            const int fd = MyUtils::SerialPorts().Open(candidate, static_cast<int>(mStart.portSpeed), &error);
            if (fd >= 0) {
                ::close(fd);
                return candidate;
            }
        }
        if (error.empty())
            error = "no port to try";
        break;
    default:
        error = "not AUTO or a path under /dev/";
        break;
    }
    Logf(LOG_ERROR, 0, "SAS: port \"%s\" not opened: %s", mStart.port, error.c_str());
    return std::string();
}

int32_t TStationSAS::Unload()
{
    StopListeningToCredits();
    TSASModule::Unload();
    if (App() != nullptr) {
        // The handlers of the load go; the one of the constructor stays.
        App()->RemoveOwnerListeners(this, true);
        App()->AddActionListener(
            "DBParameterChanged",
            new wsfwk_sdl2::TahMemberLarge<TStationSAS>(this, &TStationSAS::OnCriticalParameterChanged, nullptr),
            wsfwk_sdl2::AHT_MAIN);
    }
    mStationHandlersAdded = false;
    return 0;
}

// ---- load ---------------------------------------------------------------------------------------

int TStationSAS::CountryCodeOf(const std::string& currency)
{
    for (const CurrencyCountry& entry : kCountryCodes)
        if (currency == entry.currency)
            return entry.code;
    return 0;
}

uint64_t TStationSAS::CreditValueCents(double money)
{
    // Rounded, not cut: 0.29 is 28.999... cents in a double and still worth 29.
    return money <= 0 ? 0 : static_cast<uint64_t>(std::llround(money * 100.0));
}

int TStationSAS::CountDenominations(const uint8_t codes[3])
{
    int count = 1;
    if (codes[1] != codes[0] && codes[1] != 0)
        ++count;
    if (codes[2] != codes[1] && codes[2] != codes[0] && codes[2] != 0)
        ++count;
    return count;
}

bool TStationSAS::ReadNumberText(const std::string& text, long* value)
{
    *value = 0;
    if (text.empty())
        return true;
    char* end = nullptr;
    const long read = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || end != text.c_str() + text.size())
        return false;
    *value = read;
    return true;
}

void TStationSAS::SetLoadStepWaits(unsigned roundMs, unsigned budgetMs, unsigned tries)
{
    mLoadRoundMs = roundMs;
    mLoadBudgetMs = budgetMs;
    mLoadTries = tries < 1 ? 1 : tries;
}

bool TStationSAS::RunDatabaseStep(const char* what, std::function<void()> step)
{
    if (mpDBManager == nullptr || mpDBManager->IsDBThread()) {
        step();
        return true;
    }
    // Shared by one try of the step and this wait. A try given up on before it started does
    // nothing when the database thread takes it after all; one that is running holds `running`,
    // so giving up waits for its end (it writes into this module).
    struct StepGate {
        std::mutex running;
        bool abandoned = false;
        bool ran = false;
    };
    const unsigned round = mLoadRoundMs != 0 ? mLoadRoundMs : std::max(1u, mpDBManager->callerWaitMs.load());
    unsigned waited = 0;
    for (unsigned attempt = 1; attempt <= mLoadTries; ++attempt) {
        auto gate = std::make_shared<StepGate>();
        TaskResult<bool> result = mpDBManager->Submit<TGameDBSrv, bool>(
            [gate, step](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                std::lock_guard<std::mutex> lock(gate->running);
                if (gate->abandoned)
                    return false;
                step();
                gate->ran = true;
                return true;
            },
            false, false, true, false);
        TaskOutcome outcome = TaskOutcome::NotKnownYet;
        while ((outcome = result.WaitFor(round)) == TaskOutcome::NotKnownYet) {
            waited += round;
            if (waited >= mLoadBudgetMs) {
                bool ran = false;
                {
                    std::lock_guard<std::mutex> lock(gate->running);
                    gate->abandoned = true;
                    ran = gate->ran;
                }
                mpDBManager->Withdraw(result.Id());
                if (ran) {
                    Logf(LOG_WARN, 0, "SAS: loading: %s ended on the database thread after %u ms", what, waited);
                    return true;
                }
                Logf(LOG_ERROR, 0, "SAS: loading: %s did not run on the database thread within %u ms; given up", what,
                     waited);
                return false;
            }
            Logf(LOG_WARN, 0, "SAS: loading: %s waits for the database thread (%u ms, at most %u ms)", what, waited,
                 mLoadBudgetMs);
        }
        if (outcome == TaskOutcome::Committed && result.Value())
            return true;
        Logf(LOG_WARN, 0, "SAS: loading: %s failed on the database thread (try %u of %u)", what, attempt, mLoadTries);
    }
    Logf(LOG_ERROR, 0, "SAS: loading: %s failed on the database thread %u times; given up", what, mLoadTries);
    return false;
}

int32_t TStationSAS::FailLoad(int32_t result, const std::string& why)
{
    Logf(LOG_ERROR, 0, "SAS: not loaded: %s; the channel stays closed", why.c_str());
    // Where the status files go, for a load that ended before the base was loaded.
    if (!mLoaded && mOldGamesDir.empty() && App() != nullptr)
        mOldGamesDir = App()->ReadTextParam("OldGamesDir");
    SetChannelGate(ChannelGate::Refused, why);
    return result;
}

int32_t TStationSAS::Load(void* startData)
{
    wsfwk_sdl2::TApplication* app = App();
    // A load starts over what the host reads: no channel answers until it has done every step.
    if (GetChannel() != nullptr)
        Stop();
    SetChannelGate(ChannelGate::Loading);
    if (app == nullptr) {
        SetChannelGate(ChannelGate::Refused, "no application");
        return -2;
    }
    // 1. The station modules, in order; the first one missing ends the load (quietly: the system
    // devices module reports its own failed load).
    const char* missing = nullptr;
    if ((mpGameClient = app->FindModule("GameClient1")) == nullptr)
        missing = "GameClient1";
    else if ((mpAdminKeys = app->FindModule("AdminKeySystem1")) == nullptr)
        missing = "AdminKeySystem1";
    if (missing == nullptr) {
        wsfwk_sdl2::TAppModule* db = app->FindModule("DBManager1");
        mpDBManager = dynamic_cast<TDBManager*>(db);
        wsfwk_sdl2::TAppModule* counters = db != nullptr ? app->FindModule("CounterSystem1") : nullptr;
        mpCounters = dynamic_cast<TCounterSystem*>(counters);
        if (db == nullptr)
            missing = "DBManager1";
        else if (counters == nullptr)
            missing = "CounterSystem1";
        else if ((mpMoneyAcceptor = app->FindModule("MoneyAcceptor1")) == nullptr)
            missing = "MoneyAcceptor1";
    }
    if (missing != nullptr) {
        SetChannelGate(ChannelGate::Refused, std::string("no module ") + missing);
        return -2;
    }

    // 2. The station counters behind the SAS meters.
    SASMeterIds::AssignStationCounters();
    // 3. The SAS parameters, on the database thread.
    if (!RunDatabaseStep("the declaration of the SAS parameters", [this] { LoadConfig(); }))
        return FailLoad(-3, "the SAS parameters were not declared");
    // 4. The base. A start record it refuses leaves the module unloaded, and the station's load
    // fails with it (the system devices module then fails its own).
    const int32_t base = TSASModule::Load(startData);
    if (base != 0)
        return FailLoad(base, "the start record was refused");
    // 5. The station's events.
    AddHandlers();
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    // 6. The player's credits as the ledger has them now, followed from here on, then 7. every
    // counter.
    ListenToCredits();
    if (client != nullptr)
        client->RefreshCredits(true);
    if (!RunDatabaseStep("the copy of the station counters", [this] {
            for (intptr_t id = 1; id <= 899; ++id)
                OnCounterUpdated(std::string(), reinterpret_cast<void*>(id), nullptr);
        }))
        return FailLoad(-3, "the station counters were not copied");

    // 8-9. Country and serial number.
    const std::string currency = app->ReadTextParam("BILL_CURRENCY", kStationRead);
    const int country = CountryCodeOf(currency);
    if (country == 0)
        Logf(sas::kLogWarn, 0, "SAS: BILL_CURRENCY \"%s\" has no SAS country code; the host reads 0",
             currency.c_str());
    mState.SetBillCountryCode(country);
    mState.SetSerialNumber(app->ReadTextParam("SERIAL_NUMBER", kStationRead));
    // 10-13. The machine's denomination and the value of a credit.
    const double creditMoney = client != nullptr ? client->CreditsToMoney(1) : 0.01;
    std::printf("SAS BaseAccount: 1Credit = %f money\n", creditMoney);
    mState.SetDenomination(TSASStateStore::GetDenominationCode(creditMoney));
    mState.SetPlayerDenomination(mState.GetDenomination());
    mState.SetCreditValue(CreditValueCents(creditMoney));
    // 14-15. The player denominations of the three virtual credit coefficients.
    // Shared with the step, which stays queued beyond this frame when it is given up on.
    auto codes = std::make_shared<std::array<uint8_t, 5>>();
    if (!RunDatabaseStep("the reading of the player denominations", [app, client, codes] {
            for (int i = 0; i < 3; ++i) {
                const std::string name = "VIRTUAL_CREDIT_COEFF_" + std::to_string(i + 1);
                const long coefficient = SasNumberParam(app, name);
                (*codes)[static_cast<size_t>(i)] = TSASStateStore::GetDenominationCode(
                    client != nullptr ? client->CreditsToMoney(coefficient) : 0.0);
            }
        }))
        return FailLoad(-3, "the player denominations were not read");
    const uint8_t firstThree[3] = {(*codes)[0], (*codes)[1], (*codes)[2]};
    mEnabledDenominationCount = CountDenominations(firstThree);
    mState.SetEnabledDenominations(std::vector<uint8_t>(codes->begin(), codes->end()));
    // 16-19. Maximum bet, return to player and paytable. The maximum bet is the one the bets
    // play with: the current stake's, which a stake change replaces at once (OnStakeChanged).
    mpBets = dynamic_cast<TBets*>(app->FindModule("Bets1"));
    mState.SetGameConfig("MAX_BET", PlayedMaxBetText(), 0);
    // The identity values the game reads only as the station starts (the bets' limits, the value
    // of a credit, the wheel): what is stored now is what the game plays with. A change waits for
    // the restart, which the station asks for (its restart-required lock) while the stored value
    // differs from the one played with, and the host goes on hearing what the game plays with.
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
        for (const std::string& name : IdentityAppliedAtStart())
            params->WatchAppliedParam(name);
    mState.SetRTP(SasNumberParam(app, "IS_DOUBLE_ZERO") != 0 ? 9474 : 9730, 0);
    mGameStarted = false;
    SetPaytableId("KO" + std::to_string(mState.GetRTP(0)));
    // Every step done: the channel may open with what the station read.
    SetChannelGate(ChannelGate::Open);
    Logf(sas::kLogInfo, 0, "SAS: loaded: the machine's identity read (paytable %s, serial \"%s\")",
         GetPaytableId().c_str(), mState.GetSerialNumber().c_str());
    return 0;
}

void TStationSAS::LoadConfig()
{
    wsfwk_sdl2::TApplication* app = App();
    if (app == nullptr)
        return;
    for (const SasParameter& row : kSasParameters) {
        const bool logged = row.mask == kSasStateMask;
        if (row.key == nullptr) {
            for (int i = 1; i <= 70; ++i)
                app->GetOrSet("AFT_HISTORY_" + std::to_string(i), "", "", "", row.mask, !logged);
            continue;
        }
        wsfwk_sdl2::TAppParam* param = app->GetOrSet(row.key, row.def, row.caption, row.description, row.mask, !logged);
        if (param == nullptr || std::string(row.key) != "SAS_TIME_CONTROL")
            continue;
        if (mpTimeControl == nullptr) {
            mpTimeControl = param;
            mTimeControlListener = param->AddListener(
                [this](wsfwk_sdl2::TAppParam* p, int flags) { OnTimeControlChanged(p, flags); });
        }
        // Each load hands the clock to the host, or gives it back, as the value says.
        mpTimeControl->NotifyListeners(static_cast<unsigned>(mTimeControlListener), ParamChangeListener::PP_VALUE);
    }
}

void TStationSAS::OnTimeControlChanged(wsfwk_sdl2::TAppParam* param, int flags)
{
    if ((flags & ParamChangeListener::PP_VALUE) == 0 || param == nullptr)
        return;
    // Non-zero: the host keeps the clock, network time off.
    const bool hostClock = param->AsInt(0) != 0;
    MyUtils::Commands().RunClockSourceCommand({"timectl", "set-ntp", hostClock ? "0" : "1"});
}

// ---- the station's events -----------------------------------------------------------------------

void TStationSAS::AddHandlers()
{
    wsfwk_sdl2::TApplication* app = App();
    if (app == nullptr || mStationHandlersAdded)
        return;
    mStationHandlersAdded = true;
    auto large = [&](const char* action, void (TStationSAS::*method)(const std::string&, void*, void*),
                     uint8_t user = 0) {
        app->AddActionListener(action, new wsfwk_sdl2::TahMemberLarge<TStationSAS>(this, method, AsUser(user)),
                               wsfwk_sdl2::AHT_MAIN);
    };
    auto plain = [&](const char* action, void (TStationSAS::*method)()) {
        app->AddActionListener(action, new wsfwk_sdl2::TahMember<TStationSAS>(this, method), wsfwk_sdl2::AHT_MAIN);
    };
    auto exceptions = [&](const auto& table) {
        for (const ExceptionAction& row : table)
            large(row.action, &TStationSAS::OnExceptionEvent, row.code);
    };
    exceptions(kDeviceExceptions);
    large("BillStacked", &TStationSAS::OnBillStacked);
    large("OnLockBill", &TStationSAS::OnLockBill);
    large("OnVirtualCreditCoefficientChanged", &TStationSAS::OnVirtualCreditCoefficientChanged);
    large("OnBetsStakeChange", &TStationSAS::OnStakeChanged);
    large("TicketAcceptedNotConfirmed", &TStationSAS::OnTicketAcceptedNotConfirmed);
    large("TicketReturned", &TStationSAS::OnTicketReturned);
    large("TicketStacked", &TStationSAS::OnTicketStacked);
    exceptions(kPrinterExceptions);
    large("OnAttendantHandpayDone", &TStationSAS::OnAttendantHandpayDone);
    large("OnAttendantHandpayCanceled", &TStationSAS::OnAttendantHandpayCanceled);
    exceptions(kHandpayExceptions);
    plain("OnPayinDisable", &TStationSAS::ClearIdleFlag1);
    plain("OnPayinEnable", &TStationSAS::SetIdleFlag1);
    plain("OnPayoutDisable", &TStationSAS::ClearIdleFlag1);
    plain("OnPayoutEnable", &TStationSAS::SetIdleFlag1);
    plain("ClientLockDisablePay", &TStationSAS::ClearIdleFlag3);
    plain("OnClientOutOfOrderLock", &TStationSAS::ClearIdleFlag3);
    plain("OnClientUnlock", &TStationSAS::SetIdleFlag3);
    // Not idle while the database is away, also when the station was locked before (the lock that
    // comes with it then posts no "ClientLockDisablePay"); "OnClientUnlock" sets it again.
    plain("OnDatabaseLost", &TStationSAS::ClearIdleFlag3);
    exceptions(kMenuExceptions);
    plain("ClientAfterBet", &TStationSAS::OnClientAfterBet);
    plain("SAUnregisterFromGameExit", &TStationSAS::OnUnregisterFromGame);
    large("SACalculateWinsCreate", &TStationSAS::OnCalculateWins);
    exceptions(kStationExceptions);
    large("CounterUpdated", &TStationSAS::OnCounterUpdated);
    large("RAM_CLEAR_DETECTED", &TStationSAS::OnExceptionEvent, kSoftMetersReset);
}

void TStationSAS::OnExceptionEvent(const std::string& /*name*/, void* /*data*/, void* user)
{
    AddException(static_cast<uint8_t>(reinterpret_cast<intptr_t>(user) & 0xFF));
}

void TStationSAS::OnCriticalParameterChanged(const std::string& /*name*/, void* data, void* /*user*/)
{
    auto* param = static_cast<wsfwk_sdl2::TAppParam*>(data);
    ++mReportedChanges;
    Logf(LOG_INFO, 0, "SAS: critical parameter %s changed", param != nullptr ? param->GetName().c_str() : "?");
    AddException(0x3C);   // operator changed options
}

void TStationSAS::OnLockBill(const std::string& /*name*/, void* data, void* /*user*/)
{
    if (ValueOf(data) != 0)
        AddException(0x29);   // bill acceptor hardware failure
}

void TStationSAS::OnBillStacked(const std::string& /*name*/, void* data, void* /*user*/)
{
    const auto value = static_cast<uint64_t>(ValueOf(data));
    mState.SetLastAcceptedBill(value);
    uint8_t code = 0x4F;   // a bill of another value
    for (const BillException& entry : kBillExceptions)
        if (entry.value == value)
            code = entry.code;
    AddException(code);
}

void TStationSAS::OnVirtualCreditCoefficientChanged(const std::string& /*name*/, void* /*data*/, void* /*user*/)
{
    if (auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient))
        mState.SetPlayerDenomination(
            TSASStateStore::GetDenominationCode(client->CreditsToMoney(client->FromVirtualCredits(1))));
}

std::string TStationSAS::PlayedMaxBetText() const
{
    // Without a bets module (a station that takes no bets) the board's parameter as stored.
    if (mpBets == nullptr || mpBets->GetCurrentStake() == nullptr)
        return App() != nullptr ? App()->ReadTextParam("MAX_BET_35_1", kStationRead) : std::string();
    // No maximum reads as none (the host hears 255), never as a wager of 0 at the maximum.
    const int64_t limit = mpBets->GetStraightUpMaxBet();
    return limit > 0 ? std::to_string(limit) : std::string();
}

void TStationSAS::OnStakeChanged(const std::string& /*name*/, void* /*data*/, void* /*user*/)
{
    const std::string before = mState.GetGameConfig("MAX_BET", 0);
    const std::string now = PlayedMaxBetText();
    if (now == before)
        return;
    // The game plays with the new stake's limits from this bet on: so does the host's identity,
    // and the host is told to read it again.
    mState.SetGameConfig("MAX_BET", now, 0);
    Logf(sas::kLogInfo, 0, "SAS: the stake changed the maximum bet from \"%s\" to \"%s\"", before.c_str(),
         now.c_str());
    AddException(0x3C);   // operator changed options
}

void TStationSAS::OnTicketAcceptedNotConfirmed(const std::string& /*name*/, void* data, void* /*user*/)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr || !balance->CanPayIn()) {
        if (auto* acceptor = dynamic_cast<TMoneyAcceptor*>(mpMoneyAcceptor))
            acceptor->ReturnItem();
        return;
    }
    mState.SetBATicketState(TSASStateStore::kBAWaiting);
    // The value is the acceptor's barcode text, copied before anything else can change it.
    const auto* code = static_cast<const char*>(data);
    RedeemTicket(code != nullptr ? std::string(code) : std::string());
}

void TStationSAS::OnTicketReturned(const std::string& /*name*/, void* /*data*/, void* /*user*/)
{
    Logf(LOG_INFO, 0, "SAS: the bill acceptor returned the ticket");
    mState.SetBATicketState(TSASStateStore::kBAReturned);
}

void TStationSAS::OnTicketStacked(const std::string& /*name*/, void* /*data*/, void* /*user*/)
{
    Logf(LOG_INFO, 0, "SAS: the bill acceptor stacked the ticket");
    mState.SetBATicketState(TSASStateStore::kBAStacked);
}

void TStationSAS::OnAttendantHandpayDone(const std::string& /*name*/, void* data, void* /*user*/)
{
    const int64_t paid = ValueOf(data);
    ValidateHandpay(paid > 0 ? static_cast<uint64_t>(paid) : 0);
    ReleaseCashoutLock("paid");
}

void TStationSAS::OnAttendantHandpayCanceled(const std::string& /*name*/, void* /*data*/, void* /*user*/)
{
    ResetHandpay();
    ReleaseCashoutLock("cancelled");
}

void TStationSAS::ReleaseCashoutLock(const char* how)
{
    if (!mCashoutHandpay.exchange(false))
        return;
    // The handpay settled the cash-out the ticket or the transfer could not pay: nothing of it is
    // pending any more. A lock the host holds for a transfer of its own stays.
    if (GetAFTLockStatus() == kAFTLocked) {
        Logf(sas::kLogInfo, 0, "SAS: cash-out handpay %s; the host's transfer lock stays", how);
        return;
    }
    Logf(sas::kLogInfo, 0, "SAS: cash-out handpay %s: the online system transaction is over", how);
    AFTUnlockRequest();
    // Released at once: the attendant who paid finds the station unlocked.
    OnAFTUnlockRequest();
}

int TStationSAS::OnLockRequest()
{
    if (mpClientLocks != nullptr)
        mpClientLocks->Lock(kOnlineSystemLock);
    Logf(sas::kLogTrace, 0, "SAS Lock Client request executed.");
    return 0;
}

int TStationSAS::OnUnlockRequest()
{
    if (mpClientLocks == nullptr)
        return 0;
    if (mpClientLocks->IsLocked(kHandpayLock)) {
        Logf(sas::kLogTrace, 0, "Can not unlock, client is in HANDPAY CONDITION. Invoke RemoteHandpayReset insted.");
        return 1;
    }
    if (mpClientLocks->IsLocked(kOnlineSystemLock))
        Logf(sas::kLogTrace, 0, "SAS Unlock Client request executed.");
    mpClientLocks->Unlock(kOnlineSystemLock);
    return 0;
}

int TStationSAS::OnRemoteHandpayReset()
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(mpAdminKeys);
    if (keys == nullptr || !keys->IsHandpayPending())
        return 2;
    return keys->PayoutCommit(AttendantOrigin::Host("SAS1")) == 0 ? 0 : 1;
}

int TStationSAS::OnMeterIncrement(uint16_t id, uint64_t value)
{
    if (mpCounters == nullptr)
        return -1;
    const int result = mpCounters->IncrementCounter(id, static_cast<int64_t>(value));
    if (result != 0)
        Logf(sas::kLogWarn, 0, "SAS: counter %u not incremented by %llu (%d); its meter keeps the addition", id,
             static_cast<unsigned long long>(value), result);
    return result;
}

int TStationSAS::OnMeterReset(uint16_t id, int game)
{
    return mpCounters != nullptr ? mpCounters->ResetCounter(id, game) : -1;
}

void TStationSAS::OnClientAfterBet()
{
    mState.SetIdleFlag(2, false);
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    int64_t wager = client != nullptr ? client->ToVirtualCredits(client->GetBetCredit()) : 0;
    if (wager < 0) {
        // Not a whole number of virtual credits: the host hears no wager rather than a broken one.
        Logf(sas::kLogWarn, 0, "SAS: the wager of %lld credits is no whole number of virtual credits; 0x7E carries 0",
             static_cast<long long>(client != nullptr ? client->GetBetCredit() : 0));
        wager = 0;
    }
    unsigned type = mState.GetPlayerDenomination() & 0x3F;
    if (mEnabledDenominationCount > 1)
        type |= 0x40;
    const std::string maxBet = mState.GetGameConfig("MAX_BET", 0);
    if (!maxBet.empty() && std::strtoll(maxBet.c_str(), nullptr, 10) == wager)
        type |= 0x80;
    const int64_t coinIn = mpCounters != nullptr ? mpCounters->GetCounter(SASMeterIds::TotalCoinIn) : 0;
    AddException(0x7E, std::to_string(std::min<int64_t>(wager, 9999)) + "#" + std::to_string(std::max<int64_t>(coinIn, 0)) +
                           "#" + std::to_string(type) + "#00");
    mGameStarted = true;
}

void TStationSAS::OnUnregisterFromGame()
{
    mState.SetIdleFlag(2, true);
    if (!mGameStarted)
        return;
    auto* client = dynamic_cast<TRaravizeClient*>(mpGameClient);
    AddException(0x7F, std::to_string(client != nullptr ? client->GetLastWin() : 0));
    mGameStarted = false;
}

void TStationSAS::OnCalculateWins(const std::string& /*name*/, void* data, void* /*user*/)
{
    AddException(0x88, "01#" + std::to_string(static_cast<int32_t>(ValueOf(data))));
}

struct TStationSAS::CreditSink {
    std::mutex mutex;
    TSASStateStore* store = nullptr;   // null once disarmed
};

void TStationSAS::ListenToCredits()
{
    StopListeningToCredits();
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr)
        return;
    auto sink = std::make_shared<CreditSink>();
    sink->store = &mState;
    mpCreditSink = sink;
    auto meter = [](int64_t value) { return value > 0 ? static_cast<uint64_t>(value) : uint64_t{0}; };
    // Runs under the ledger's credit lock, on the thread changing the credit (main or database):
    // the three meters are set together, so no read sees a credit the ledger never held.
    balance->SetCreditListener([sink, meter](const credit::CreditArray& credits) {
        std::lock_guard<std::mutex> lock(sink->mutex);
        if (sink->store == nullptr)
            return;
        sink->store->MeterSet(SASMeterIds::CurrentRestrictedCredits, meter(credits.Get(credit::RESTRICTED)), 0);
        sink->store->MeterSet(SASMeterIds::CurrentNonRestrictedCredits, meter(credits.Get(credit::NON_RESTRICTED)), 0);
        sink->store->MeterSet(SASMeterIds::CurrentCredits, meter(credits.Sum()), 0);
    });
}

void TStationSAS::StopListeningToCredits()
{
    // Only the sink: the ledger keeps its (now silent) listener until it is told another one or
    // goes away itself; at shutdown the game client may already be gone.
    if (mpCreditSink) {
        std::lock_guard<std::mutex> lock(mpCreditSink->mutex);
        mpCreditSink->store = nullptr;
    }
    mpCreditSink.reset();
}

void TStationSAS::OnCounterUpdated(const std::string& /*name*/, void* data, void* /*user*/)
{
    const int64_t key = ValueOf(data);
    if (key <= 0)
        return;
    const auto id = static_cast<int32_t>(key % kCounterGames);
    const auto game = static_cast<int32_t>(key / kCounterGames);
    auto counter = [&](uint16_t meter) -> uint64_t {
        const int64_t value = mpCounters != nullptr ? mpCounters->GetCounter(meter, nullptr, false, game) : 0;
        return value > 0 ? static_cast<uint64_t>(value) : 0;
    };
    auto copy = [&] {
        if (mpCounters == nullptr)
            return;
        const int64_t value = mpCounters->GetCounter(id, nullptr, false, game);
        if (value < 0) {
            Logf(sas::kLogWarn, 0, "SAS: counter %d of game %d not read; its meter keeps its value", id, game);
            return;
        }
        mState.MeterSet(static_cast<uint32_t>(id), static_cast<uint64_t>(value), game);
    };
    switch (id) {
    case 10:
    case 11:
    case 12:
        // The balance counters: their meters are the ledger's credit, which the ledger itself
        // tells the module of (ListenToCredits); a copy taken here could only trail it.
        return;
    case 306:
    case 309:
        mState.MeterSet(SASMeterIds::SlotDoorOpenings,
                        counter(SASMeterIds::ExternalDoorOpenings) + counter(SASMeterIds::DepositBoxDoorOpenings), game);
        break;
    case 609:
    case 623:
        mState.MeterSet(SASMeterIds::TotalCashableTicketInCredits,
                        counter(SASMeterIds::CashableTicketInCredits) + counter(SASMeterIds::NonRestrictedTicketInCredits),
                        game);
        break;
    case 504:
    case 562:
    case 564:
    case 566:
    case 701: {
        // The handpays that were neither progressive, paytable win nor bonus; 0 when the parts
        // add up to more than the whole (never a wrapped, huge meter).
        const uint64_t whole = counter(SASMeterIds::AttendantHandpayCredits);
        const uint64_t parts = counter(SASMeterIds::AttendantPaidProgressive) +
                               counter(SASMeterIds::AttendantPaidPaytableWin) +
                               counter(SASMeterIds::AttendantPaidExternalBonus);
        mState.MeterSet(SASMeterIds::TotalHandPaidCancelledCredits, whole > parts ? whole - parts : 0, game);
        if (id == 701)
            return;
        break;
    }
    default:
        break;
    }
    copy();
}

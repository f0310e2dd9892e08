// The jackpot client's connection, parameters and getters.
#include "jackpot/TJackpotClient.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/NetUtils.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "jackpot/JackpotClientParts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace jackpot_detail;

namespace {

// Read masks | write domain << 4.
constexpr int kCacheGlobalWriteGlobal = 1 | 2 | (2 << 4);
// Read mask in the low four bits, write domain above them: 15 | (4 << 4) gives 79, and the global
// variant below gives 15 | 32 = 47. A new constant must keep the read mask within 0 to 15, or it
// spills into the write domain.
constexpr int kAllWriteGroup = 15 | (4 << 4);
constexpr int kAllWriteGlobal = 15 | (2 << 4);
constexpr int kReadAll = 15;
// How long after mConnectStartTicks Poll waits before it reports the connection as failed.
constexpr uint32_t kWatchdogMs = 5000;

// One per-level parameter of the jackpot database: suffix, default, caption suffix, description.
struct LevelParamRow {
    // For the level table this is the tail of the name, put after "J_" and the level name; for the
    // display table it is the whole parameter name.
    const char* suffix;
    const char* def;
    // The level captions begin with a blank because they are appended straight to the level name,
    // as in "LEVEL1 Jackpot Mode".
    const char* caption;
    const char* description;
};

// LoadMainParams creates every row once per level, so a new row adds kMaxLevels parameters. It
// recognises the values it keeps by comparing the suffix text: the two ticket fees, the mode, the
// minimum bet and the lucky setting. Renaming one of those suffixes here without changing the
// comparison there would leave that value at zero in LoadedParams. The other rows are created for
// the database and their values are not kept by this client.
const LevelParamRow kLevelParams[] = {
    {"_TICKET_FEE_CENTS", "100", " Jackpot Kiosk Ticket Fee[cents]",
     "A FEE for a ticket to participate in a jackpot. One FEE amount will be added for each ceiling of base ticket "
     "price. If 0, no FEE will be added for jackpot participation."},
    {"_TICKET_FEE_CEILING", "100", " Jackpot Kiosk Ticket Fee Ceiling",
     "Ceiling value, for calculating FEE. Ceil value 100 will ADD one FEE amount for each 100EUR of base ticket "
     "price. If 0, only one FEE will be added to each ticket."},
    {"_MODE", "1", " Jackpot Mode", "Jackpot mode. Random=0, Lucky number=1, Mystery=2"},
    {"_MIN_BET_CENTS", "100", " Jackpot Treshold[credits]",
     "Treshold in base account credits, that the player must bet on a winnumber to win the jackpot."},
    {"_LUCKY_WHILE_BETS_OPEN", "0", " Jackpot Show While Bet Open",
     "0=Jackpot announce and lucky number will remain hidden while bets are open and show at bets close, "
     "1=Jackpot announce shown all time, 2=Jackpot announce all time and jackpot lucky hint shown, 3=Announce all "
     "time, lucky number show on bets open."},
    {"_INCREMENT_PERCENT_CENTS", "30", " Jackpot Increment percent[cents]",
     "Percent of Total Bets to put in Jackpot. If you want 0,38% of Bet Value to go in Jackpot set this value to 38 "
     "or 138 for 1,38%."},
    {"_RELOAD_POT_PERCENT_CENTS", "10", " Jackpot Reload pot percent[cents]",
     "Percent of Total Bets to add to Reload pot for next jackpot. If you want 0,38% of Bet Value to go in Jackpot "
     "set this value to 38 or 138 for 1,38%."},
    {"_RELOAD_POT_INIT_CENTS", "0", " Reload pot init value[cents]",
     "Initial value for reload pot after you reset the Jackpot. Value is in cents; Value 12345 means 123,45 EUR."},
    {"_MIN_POT", "2000", " Jackpot Pot Minimal[currency]",
     "Minimal threshold for jackpot hit. The jackpot will not occour until pot level is below this value. Value 10 "
     "means 10 EUR."},
    {"_MAX_POT", "8000", " Jackpot Pot Maximum[currency]",
     "Maximum value of Pot. When Pot level reaches this value, Jackpot will occour. Value 10 means 10 EUR."},
    {"_MIN_PLAYERS", "0", " Jackpot Min Players",
     "Minimum number of players that has to be present in last 120 seconds for the Jackpot to occour. To disable "
     "this function enter 0."},
    {"_CLIENT_TIMEOUT_SECONDS", "60", " Jackpot Client Timeout[s]",
     "When a jackpot client is idle more than X second, it will be ignored for pot split. Value in seconds."},
    {"_EVERY_MIN", "10", " Jackpot Game Every Min", "Play one jackpot game randomly between Min and Max"},
    {"_EVERY_MAX", "30", " Jackpot Game Every Max", "Play one jackpot game randomly between Min and Max"},
    {"_HOURS_FROM", "00:00", " Jackpot Hours From",
     "Time when mistery jackpot will fall (randomly between Hours From and Hours To)"},
    {"_HOURS_TO", "24:00", " Jackpot Hours To",
     "Time when mistery jackpot will fall (randomly between Hours From and Hours To)"},
};

// Created once, not per level, and under the suffix as the full name. LoadMainParams makes sure
// they exist but keeps none of their values.
const LevelParamRow kDisplayParams[] = {
    {"J_DISPLAY_DECIMAL_PLACES", "2", "Decimal Places", "How many decimal places are displayed on the display."},
    {"J_DISPLAY_DENOMI_STEVEC", "1", "Denomi Stevec", "A fragment counter that multiplies the value on the display."},
    {"J_DISPLAY_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec",
     "The denominator of the fragment by which we multiply the value on the display."},
    {"J_DISPLAY_SHOW_CURRENCY_SIGN", "1", "Show Currency Sign",
     "Are we showing the currency sign on the side of the jackpot value. 0-left, 1-right, 2-without sign, 3-ignore "
     "counter / denominator and show value in credits."},
};

long AsLong(const Parameter& p, long def) { return p.AsInt(def); }

// The station's own value of a parameter as text ("" when missing).
std::string StationText(const char* name)
{
    // A missing application, a missing parameter and a null one all come back as "", so callers
    // can treat an empty text as "not set" and fall back.
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(name, kReadAll) : nullptr;
    return p != nullptr && !p->IsNull() ? p->AsString() : std::string();
}

} // namespace

// What the parameter task read.
struct TJackpotClient::LoadedParams {
    // Set as the last step of the read, so a default-made answer, or one from a read that did not
    // run to its end, is not mistaken for a set of zero parameters.
    bool ok = false;
    int32_t enabled = 0;
    std::array<int64_t, TJackpotClient::kMaxLevels> mode{}, minBet{}, lucky{}, fee{}, ceiling{};
    std::string name;
};

namespace jackpot_detail {

// Hands call to the main thread's queue. The guard is tested when the call runs, not when it is
// queued, so a Stop that happens in between still drops the answer. Without an application the
// call is discarded.
void DeferToMain(const AnswerGuard& guard, std::function<void()> call)
{
    if (gApplication == nullptr)
        return;
    gApplication->Defer(
        [guard, call = std::move(call)] {
            if (guard.Holds())
                call();
        },
        true);
}

} // namespace jackpot_detail

TJackpotClient::TJackpotClient() = default;

TJackpotClient::~TJackpotClient()
{
    // The listeners and the refresh task hold a plain pointer to this client, so both must go
    // before the members do. When the application has already gone there is nothing left to detach
    // from.
    if (gApplication != nullptr) {
        gApplication->RemoveOwnerListeners(this, true);
        if (mpUpdateTask != nullptr)
            gApplication->RemoveTask(mpUpdateTask, true);
    }
}

int32_t TJackpotClient::Load(void* /*startData*/)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    if (app == nullptr)
        return -1;
    // The cast gives null both for a missing module and for one of another type, so either case
    // ends Load with -1 below. "GameSA1" is used through the base class and is tested for presence
    // alone.
    mpDBManager = dynamic_cast<TDBManager*>(app->FindModule("DBManager1"));
    mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    mpGameSA = app->FindModule("GameSA1");
    mpBets = dynamic_cast<TBets*>(app->FindModule("Bets1"));
    if (mpDBManager == nullptr || mpGameClient == nullptr || mpGameSA == nullptr || mpBets == nullptr)
        return -1;
    {
        // The getters may already be called from another thread, so the reset to "no result,
        // disabled, empty pots" happens under the mutex as one step.
        std::lock_guard<std::mutex> lock(mMutex);
        for (Level& l : mLevels) {
            l.betResult = -1;
            l.winStatus = 0;
            l.status = "DISABLED";
            l.pot = 0;
            l.hiddenPot = 0;
            l.betCaption.clear();
        }
        mBetsOpen = false;
    }
    // A view or ping set before Load is kept; the real ones are filled in only where none was
    // given.
    if (!mMaster)
        mMaster = MakeCurrentMasterView();
    if (!mPing)
        mPing = XmlRpcPing;
    // Made once, so a second Load does not add a second timer. It is paused straight away because
    // there are no levels to follow yet; TakeParams restarts it once parameters have come and at
    // least one level is available.
    if (mpUpdateTask == nullptr) {
        mpUpdateTask = new wsfwk_sdl2::TtthMember<TJackpotClient, int>(
            this, &TJackpotClient::OnGetUpdateLuckyNumberTimer, 1000, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
            "TJackpotClient::OnGetUpdateLuckyNumberTimer, 1000");
        app->AddTask(mpUpdateTask, 0);
        mpUpdateTask->Pause();
    }
    // The result is deliberately not passed on: a station whose jackpot database cannot be reached
    // still loads and plays without a jackpot.
    Start();
    mAutoResetRetries = 0;
    wsfwk_sdl2::TAppParam* autoReset = app->GetOrSet(
        "JACKPOT_AUTO_RESET", "0", "Jackpot AutoReset",
        "After a Jackpot has occoured, can the machine start over with jackpot counting.", kAllWriteGroup, true);
    // When the parameter cannot be obtained, automatic reset is off, although the member starts
    // out as true.
    mAutoReset = autoReset != nullptr && autoReset->AsInt(0) != 0;
    app->GetOrSet("JACKPOT_LAST_RESET_TO_VAL", "0", "Jackpot Last Reset Value[cents]",
                  "Last Jackpot Reset Values in cents.", kAllWriteGroup, true);
    // Levels known now (a remote controller's first level) take part at once; the parameters read
    // later may enable more, and the handlers follow then.
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        pending = mParamsPending;
    }
    // Set before the levels are tested. TakeParams registers the round handlers itself only when
    // this is true; an answer taken over earlier leaves the registration to the test that follows
    // here.
    mLoaded = true;
    // After a remote start one level already counts as enabled, so the handlers are registered
    // now. With the local database the count is still 0 and the read is pending, so nothing is
    // logged and TakeParams decides later. "Disabled" is logged here when there is no level and no
    // read that could still bring one.
    if (GetEnabledLevels() != 0)
        RegisterRoundHandlers();
    else if (!pending)
        Logf(kLogPlain, 0, "Jackpot is disabled.");
    return 0;
}

void TJackpotClient::RegisterRoundHandlers()
{
    // Load and each parameter load may both get here. Registering twice would run every handler
    // twice per round, so the flag lets the first call alone through.
    if (mHandlersRegistered || gApplication == nullptr)
        return;
    mHandlersRegistered = true;
    using wsfwk_sdl2::TahMember;
    auto* app = gApplication;
    for (const char* name : {"SAPrepareClientRecoverBets", "SAEnterErrorGameError", "SAEnterErrorRPCError"})
        app->AddActionListener(name, new TahMember<TJackpotClient>(this, &TJackpotClient::OnBetsLeft),
                               wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("SAOpenBetsEnter", new TahMember<TJackpotClient, int>(this, &TJackpotClient::OnBetsOpen),
                           wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("SACloseBetsEnter",
                           new TahMember<TJackpotClient, int>(this, &TJackpotClient::OnBetsClosed), wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("ClientAfterBet", new TahMember<TJackpotClient, int>(this, &TJackpotClient::OnPlayerBet),
                           wsfwk_sdl2::AHT_MAIN);
    // OnWinsCalculate takes three arguments where the listener passes two, so a lambda fills in
    // the unused third.
    app->AddActionListener("SACalculateWinsCreate",
                           new wsfwk_sdl2::TahLambda([this](const std::string& name, void* data) {
                               OnWinsCalculate(name, data, nullptr);
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("SAGameInitExit",
                           new TahMember<TJackpotClient, int>(this, &TJackpotClient::OnGameInitExit), wsfwk_sdl2::AHT_MAIN);
}

int32_t TJackpotClient::Unload()
{
    Stop();
    return 0;
}

// Ends the current connection from the client's point of view without removing any module: a
// remote database module stays registered for the next Start. Raising the epoch makes the guards
// of tasks still under way fail, so their late answers, and a pending retry of the parameter read,
// cannot change the levels. The round handlers stay registered.
int32_t TJackpotClient::Stop()
{
    if (mpUpdateTask != nullptr)
        mpUpdateTask->Pause();
    mpJackpotDBManager = nullptr;
    ++*mEpoch;
    return 0;
}

int32_t TJackpotClient::Poll()
{
    // A start time of 0 means none is noted. It is cleared before the failure is posted, so one
    // noted start gives at most one failure rather than one per poll.
    if (GetAvailableLevels() != 0 && mConnectStartTicks != 0 &&
        MyUtils::TimeElapsed(mConnectStartTicks, kWatchdogMs, false)) {
        mConnectStartTicks = 0;
        PostConnectFail();
    }
    return 0;
}

void TJackpotClient::PostConnectFail()
{
    if (gApplication != nullptr)
        gApplication->PostAction("JackpotConnectFAIL", 0, wsfwk_sdl2::AHT_ANY);
}

// Compares text, without resolving names. A server counts as the station's own when it is written
// exactly like the station database's server, or as one of this machine's addresses with port
// 3050. The same machine written with another port, or by a host name the station does not use
// itself, is treated as remote.
bool TJackpotClient::IsOwnServer(const std::string& server) const
{
    if (mpDBManager != nullptr && server == mpDBManager->server)
        return true;
    for (const std::string& address : MyUtils::GetIPAddresses())
        if (address + "/3050" == server)
            return true;
    return false;
}

// Reads the connection parameters, chooses the local or the remote database, then asks for the
// jackpot parameters and posts "JackpotConnectOK". That action therefore means the database was
// chosen and, if remote, answered; the levels' settings may still be on their way. AreParamsLoaded
// tells whether they have come.
int32_t TJackpotClient::Start()
{
    auto* app = gApplication;
    if (app == nullptr || mpDBManager == nullptr)
        return -1;
    // The fallback is the station's "DBServer" parameter and, when that is empty, the server the
    // station's own database module uses, so an unconfigured station ends up with a local jackpot.
    wsfwk_sdl2::TAppParam* srv =
        app->GetOrSet("JACKPOT_DB_SRV", !StationText("DBServer").empty() ? StationText("DBServer") : mpDBManager->server,
                      "Jackpot DBServer Socket",
                      "IP/Port pair for jackpot db server. Default is 127.0.0.1/3050", kCacheGlobalWriteGlobal, true);
    // The jackpot database's own login, in the station's scrambled form; empty: the station's.
    app->GetOrSet("JACKPOT_DB_USER", "", "Jackpot DBServer Username",
                  "The username to use when connecting to the database", kCacheGlobalWriteGlobal, true);
    app->GetOrSet("JACKPOT_DB_PASS", "", "Jackpot DBServer Password",
                  "The password to use when connecting to the database", kCacheGlobalWriteGlobal, true);
    // The remote jackpot database's path on its server; by default the path of the station's own.
    wsfwk_sdl2::TAppParam* path =
        app->GetOrSet("JACKPOT_DB_PATH", mpDBManager->databaseName, "Jackpot DBServer Path",
                      "Path of the jackpot database on its server. Default is the path of the station's own database.",
                      kCacheGlobalWriteGlobal, true);
    wsfwk_sdl2::TAppParam* available =
        app->GetOrSet("JACKPOT_AVAILABLE", "0", "Jackpot Available", "Factory setting. Possible values: 0,1,2,3,4",
                      kAllWriteGroup, true);
    wsfwk_sdl2::TAppParam* timeout = app->GetOrSet(
        "JACKPOT_CONNECT_TIMEOUT_MS", "2000", "Jackpot Connect Timeout",
        "Timeout when trying to connect with jackpot server. Value in miliseconds, apply to string value.",
        kAllWriteGlobal, true);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Only the lower bound is applied here. LoadMainParams cuts the value to kMaxLevels, so a
        // configured 9 becomes 4 there, while -1 becomes 0 at once.
        mAvailableLevels = available != nullptr ? std::max<long>(available->AsInt(0), 0) : 0;
    }
    // At least 1 ms, because the value is later cast to unsigned: a negative number would turn
    // into an enormous wait.
    mConnectTimeoutMs = timeout != nullptr ? std::max<long>(timeout->AsInt(2000), 1) : 2000;
    std::string server = srv != nullptr ? srv->AsString() : std::string();
    // Brings a bare host into the host/port form that IsOwnServer compares with, so "dbhost"
    // becomes "dbhost/3050".
    if (server.find('/') == std::string::npos)
        server += "/3050";

    // A local jackpot shares the station's database module, with no ping, no second login and no
    // change to its time-outs. The enabled levels are left as they are until TakeParams sets them.
    if (IsOwnServer(server)) {
        mpJackpotDBManager = mpDBManager;
        Logf(kLogPlain, mGameId, "Jackpot connected to LOCAL SERVER %s.", mpDBManager->server.c_str());
    } else if (StartRemote(server, path != nullptr && !path->AsString().empty() ? path->AsString()
                                                                                : mpDBManager->databaseName) != 0) {
        return -1;
    }
    // The parameters are read without holding the start: a slow jackpot database delays the
    // levels, never the station, and they are taken over whenever they come.
    LoadMainParams();
    app->PostAction("JackpotConnectOK", 0, wsfwk_sdl2::AHT_ANY);
    return 0;
}

// Returns 0 with mpJackpotDBManager set, or -1 after posting "JackpotConnectFAIL". The order is
// ping, module, settings, Load, test task. The settings must be in place before Load and before
// the test task, as both connect with them. The pause, the ping and the test task hold up the
// calling thread.
int TJackpotClient::StartRemote(const std::string& server, const std::string& path)
{
    auto* app = gApplication;
    std::printf("Sleeping for RPC ping to jackpot controller...\n");
    if (mPingPauseMs != 0)
        MyUtils::SleepMs(mPingPauseMs);
    const char* env = std::getenv("STATION_JACKPOT_PING");
    // The ping goes to the jackpot controller, whose address comes from the environment or the
    // local default; it is not derived from server, which names the database.
    const std::string address = env != nullptr && *env != '\0' ? env : "127.0.0.1:6091";
    std::printf("RPC test to: %s ... ", server.c_str());
    // An empty text means the controller answered. A client without a ping function gets a
    // non-empty reason and so takes the failure path.
    const std::string error = mPing ? mPing(address, 1000) : std::string("no ping");
    if (!error.empty()) {
        std::printf(" FAIL (%s)!\n", error.c_str());
        Logf(LOG_WARN, 0, "Jackpot: the jackpot controller at %s did not answer (%s)", address.c_str(),
                  error.c_str());
        mpJackpotDBManager = nullptr;
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabledLevels = 0;
        PostConnectFail();
        return -1;
    }
    std::printf(" SUCCESS!\n");

    // A module made by an earlier start is kept (it stays registered) and takes the new settings:
    // each of its tasks connects with the settings of the moment.
    if (mpRemoteDBManager == nullptr)
        mpRemoteDBManager = dynamic_cast<TDBManager*>(app->FindModule("JackpotDBManager1"));
    const bool made = mpRemoteDBManager == nullptr;
    if (made) {
        mpRemoteDBManager = new TDBManager();
        if (mpRemoteDBManager->Register(app, "JackpotDBManager1", nullptr, -1) != 0) {
            // Until Register succeeds no one else holds the module, so it is deleted here.
            // Clearing the pointer lets the next Start make a fresh one.
            delete mpRemoteDBManager;
            mpRemoteDBManager = nullptr;
            PostConnectFail();
            return -1;
        }
    }
    TDBManager* remote = mpRemoteDBManager;
    remote->ownConnection = false;
    // Both waits take the connect time-out: the one bounds how long a task tries to connect, the
    // other how long the main thread waits for requests made by the attendant.
    remote->connectWaitMs = static_cast<unsigned>(mConnectTimeoutMs);
    remote->callerWaitMs = static_cast<unsigned>(mConnectTimeoutMs);
    remote->server = server;
    remote->databaseName = path;
    // The jackpot database's own login when both halves are set, else the station's.
    const std::string user = StationText("JACKPOT_DB_USER");
    const std::string pass = StationText("JACKPOT_DB_PASS");
    // User and password are taken as a pair. If just one of the two is set, both come from the
    // station's login, so a jackpot user is never combined with the station's password.
    remote->user = !user.empty() && !pass.empty() ? user : mpDBManager->user;
    remote->password = !user.empty() && !pass.empty() ? pass : mpDBManager->password;
    // Published before Load and the test, since SyncConnectionCheck reads this pointer; each
    // failure below takes it back to null.
    mpJackpotDBManager = remote;
    if (made && remote->Load(nullptr) != 0) {
        std::printf("Can not connect to %s. Jackpot will try to reconect later...\n", remote->server.c_str());
        Logf(kLogInfo, mGameId, "Can not connect to REMOTE SERVER %s. Jackpot will try to reconect later...",
             remote->server.c_str());
        mpJackpotDBManager = nullptr;
        PostConnectFail();
        return -1;
    }
    Logf(kLogPlain, mGameId, "Jackpot connected to REMOTE SERVER %s.", remote->server.c_str());
    // Load succeeding is not taken as proof of a connection, and a module kept from an earlier
    // start skips Load altogether, so a real task has to commit before the database counts as
    // connected.
    if (!SyncConnectionCheck()) {
        Logf(LOG_ERROR, 0, "Jackpot: the jackpot database at %s does not answer; no jackpot level is played",
                  remote->server.c_str());
        mpJackpotDBManager = nullptr;
        std::lock_guard<std::mutex> lock(mMutex);
        mEnabledLevels = 0;
        PostConnectFail();
        return -1;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mEnabledLevels = 1;   // the parameter load replaces it
    return 0;
}

bool TJackpotClient::SyncConnectionCheck() const
{
    // The atomic is read once into a local, so a Stop between the null test and the use cannot
    // turn the tested pointer into null. The other methods that use the jackpot database do the
    // same.
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr)
        return false;
    // The wait is one second longer than the connect wait, for example 3000 ms for a time-out of
    // 2000, which lets the connection attempt run out by itself before the caller gives up. No
    // commit in that time yields false.
    return db->ExecuteSync<TGameDBSrv, bool>([](TGameDBSrv*, auto&, auto&) { return true; }, false,
                                             db->connectWaitMs.load() + 1000u, false, true, false);
}

unsigned TJackpotClient::CallerWaitMs() const
{
    TDBManager* db = mpJackpotDBManager.load();
    return db != nullptr ? db->callerWaitMs.load() : 0u;
}

// Submits one task that creates missing parameters and reads the needed ones, then returns at
// once. The answer travels through DeferToMain to TakeParams; a failure schedules this same method
// again after kParamsRetryMs. Without a jackpot database nothing is asked and nothing is marked as
// pending.
void TJackpotClient::LoadMainParams()
{
    TDBManager* db = mpJackpotDBManager.load();
    if (db == nullptr)
        return;
    // Only a remote module takes the jackpot's connect time-out. Changing the shared local module
    // would alter the waits of the station's own database work.
    if (db != mpDBManager)
        db->connectWaitMs = static_cast<unsigned>(mConnectTimeoutMs);
    const std::string global = wsfwk_sdl2::TParamMan::GlobalId();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAvailableLevels = std::min<int64_t>(mAvailableLevels, kMaxLevels);
        // Stays set through failed reads and their retries until TakeParams clears it, which keeps
        // Load from reporting the jackpot as disabled while the answer is still open.
        mParamsPending = true;
    }
    // Runs on a database thread, so it captures a copy of the global id and not this client; what
    // it finds goes into a value of its own and needs no lock.
    auto task = [global](TGameDBSrv* p, auto&, auto&) {
        LoadedParams out;
        // The number is used as a count of levels, not just as on or off: 2 asks for two levels,
        // and TakeParams limits it to those available.
        out.enabled = static_cast<int32_t>(AsLong(p->GetOrCreateParam(global, "JACKPOT_ENABLE", "0", "Jackpot Enable",
                                                                      "If <> 0 the client will participate in jackpot."),
                                                  0));
        // A station-wide minimum bet, where present, replaces the table's 100 as the default for
        // every level. It is passed as the default alone, so a level that has its own value keeps
        // it.
        const std::string minBetDefault = p->GetParamString(global, "JACKPOT_MIN_BET_CENTS");
        for (int n = 0; n < kMaxLevels; ++n) {
            const std::string level = LevelName(n);
            for (const LevelParamRow& row : kLevelParams) {
                const std::string suffix = row.suffix;
                const std::string def =
                    suffix == "_MIN_BET_CENTS" && !minBetDefault.empty() ? minBetDefault : std::string(row.def);
                // For n = 0 and the suffix "_MODE" this handles the parameter "J_LEVEL1_MODE" with
                // the caption "LEVEL1 Jackpot Mode". TicketFeeCentsName and TicketFeeCeilingName
                // build the same names for the station's own parameters.
                const Parameter value =
                    p->GetOrCreateParam(global, "J_" + level + suffix, def, level + row.caption, row.description);
                if (suffix == "_TICKET_FEE_CENTS")
                    out.fee[n] = AsLong(value, 100);
                else if (suffix == "_TICKET_FEE_CEILING")
                    out.ceiling[n] = AsLong(value, 100);
                else if (suffix == "_MODE")
                    out.mode[n] = AsLong(value, 1);
                else if (suffix == "_MIN_BET_CENTS")
                    out.minBet[n] = AsLong(value, 100);
                else if (suffix == "_LUCKY_WHILE_BETS_OPEN")
                    out.lucky[n] = AsLong(value, 0);
            }
        }
        for (const LevelParamRow& row : kDisplayParams)
            p->GetOrCreateParam(global, row.suffix, row.def, row.caption, row.description);
        p->GetParamString(global, "BILL_CURRENCY");
        out.name = p->GetParamString(global, "RARAVIZE_NAME");
        out.ok = true;
        return out;
    };
    // The answer comes back to the main thread; one of an earlier connection is dropped.
    const AnswerGuard guard(mEpoch);
    auto then = [this, guard](TaskOutcome outcome, const LoadedParams& loaded) {
        // Both are needed: the database must have committed the created parameters, and the task
        // must have reached its end.
        const bool ok = outcome == TaskOutcome::Committed && loaded.ok;
        DeferToMain(guard, [this, ok, loaded] {
            if (ok) {
                TakeParams(loaded);
                return;
            }
            // Asked again until they come: the levels are never left as a failed read found them.
            Logf(LOG_ERROR, 0, "Jackpot: the jackpot parameters could not be read from the jackpot database; asked "
                               "again in %u ms",
                 kParamsRetryMs);
            // The last argument ties the retry to the present epoch. After a Stop it is dropped,
            // so a new Start does not end up with two chains of retries side by side.
            AddOneShot("TJackpotClient::LoadMainParams, 5000", kParamsRetryMs, [this] { LoadMainParams(); }, false);
        });
    };
    db->Submit<TGameDBSrv, LoadedParams>(task, LoadedParams{}, then, false, true, false);
}

// Copies the settings into the levels under one lock, so the getters see either the old set or the
// new one. Registering handlers, logging and refreshing come after the lock is released, because
// the refresh and the getters take the same non-recursive mutex.
void TJackpotClient::TakeParams(const LoadedParams& loaded)
{
    // Remains -1 when the application is not a database application; the client name then ends in
    // ".-1".
    int32_t instance = -1;
    if (auto* dbApp = dynamic_cast<TDBApplication*>(gApplication))
        instance = dbApp->GetOwnInstance().TYPE_NUMBER;
    mClientName = ClientNameOf(loaded.name, instance);
    int64_t available = 0;
    int32_t enabled = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mParamsLoaded = true;
        mParamsPending = false;
        available = mAvailableLevels;
        // With 3 levels asked for and 2 available the result is 2; a negative setting gives 0,
        // which means no level is played.
        mEnabledLevels = static_cast<int32_t>(std::clamp<int64_t>(loaded.enabled, 0, available));
        enabled = mEnabledLevels;
        // No lucky-number game is taken as running until a refresh says so, since the level
        // settings it depended on have just been replaced.
        mLuckyLevel = 0;
        for (int n = 0; n < kMaxLevels; ++n) {
            Level& l = mLevels[static_cast<size_t>(n)];
            l.mode = loaded.mode[static_cast<size_t>(n)];
            l.minBetCents = loaded.minBet[static_cast<size_t>(n)];
            l.ticketFeeCents = loaded.fee[static_cast<size_t>(n)];
            l.ticketFeeCeiling = loaded.ceiling[static_cast<size_t>(n)];
            // A level beyond the available ones is forced to 0: with 2 available, n = 2 gives 2 <
            // 3 and is silenced. Otherwise any non-zero value shows the announcement, and 2 alone
            // also shows the lucky hint here, so 3 sets the announcement flag without the hint
            // flag.
            l.luckyWhileBetsOpen = available < n + 1 ? 0 : loaded.lucky[static_cast<size_t>(n)];
            l.showAnnounce = l.luckyWhileBetsOpen != 0;
            l.showLuckyHint = l.luckyWhileBetsOpen == 2;
        }
    }
    Logf(kLogPlain, 0, "Jackpot: parameters read, %d of %d levels in play", static_cast<int>(enabled),
         static_cast<int>(available));
    // A module that is loaded takes part in rounds from here on; one not loaded yet does at its Load.
    if (enabled != 0 && mLoaded)
        RegisterRoundHandlers();
    else if (enabled == 0 && mLoaded && !mHandlersRegistered)
        Logf(kLogPlain, 0, "Jackpot is disabled.");
    // Tests the available levels, not the enabled ones, so pots and status are followed even when
    // this station plays none of them. The first refresh is made at once instead of waiting a
    // second for the timer.
    if (available != 0) {
        OnGetUpdateLuckyNumberTimer();
        if (mpUpdateTask != nullptr)
            mpUpdateTask->Restart();
    }
}

bool TJackpotClient::AreParamsLoaded() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mParamsLoaded;
}

std::string TJackpotClient::ClientNameOf(const std::string& raravizeName, int32_t instance)
{
    // Keeps the end of a long name: "ABCDEFGHIJKLMNO" has 15 characters, so the first 3 go and
    // instance 7 gives "DEFGHIJKLMNO.7". The count is in bytes, and a name of 12 or fewer is kept
    // whole.
    const std::string name = raravizeName.size() > 12 ? raravizeName.substr(raravizeName.size() - 12) : raravizeName;
    return name + "." + std::to_string(instance);
}

// ---- getters ------------------------------------------------------------------------------------

int64_t TJackpotClient::GetBetResult(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A level out of range gives the same -1 as a level without a bet result. The getters that
    // follow also answer such a level with a neutral value instead of failing.
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].betResult : -1;
}

int TJackpotClient::GetWinStatus(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].winStatus : 0;
}

int TJackpotClient::GetEnabledLevels() const
{
    // The mutex is not recursive, so code that already holds it must read mEnabledLevels directly;
    // calling this getter there would deadlock.
    std::lock_guard<std::mutex> lock(mMutex);
    return mEnabledLevels;
}

int TJackpotClient::GetAvailableLevels() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return static_cast<int>(mAvailableLevels);
}

std::string TJackpotClient::GetLevelStatusText(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].status : std::string();
}

int64_t TJackpotClient::GetLevelPot(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].pot : 0;
}

int64_t TJackpotClient::GetLevelHiddenPot(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].hiddenPot : 0;
}

int TJackpotClient::GetMode(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? static_cast<int>(mLevels[static_cast<size_t>(level)].mode) : -1;
}

int64_t TJackpotClient::GetMinBetCents(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) ? mLevels[static_cast<size_t>(level)].minBetCents : 0;
}

std::string TJackpotClient::TicketFeeCentsName(int level) { return "J_" + LevelName(level) + "_TICKET_FEE_CENTS"; }

std::string TJackpotClient::TicketFeeCeilingName(int level)
{
    return "J_" + LevelName(level) + "_TICKET_FEE_CEILING";
}

int64_t TJackpotClient::StationFee(const std::string& name, int64_t def) const
{
    // Used before the jackpot parameters are loaded. A missing or null station parameter gives
    // def.
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(name, kReadAll) : nullptr;
    return param != nullptr && !param->IsNull() ? param->AsInt(def) : def;
}

namespace {

// Shared last step for both fee getters: a negative setting is logged at every call and counted as
// 0, so a ticket price is never lowered by a fee.
int64_t NonNegativeFee(const std::string& name, int64_t value)
{
    if (value >= 0)
        return value;
    Logf(LOG_ERROR, 0, "Jackpot: %s is %lld; taken as 0", name.c_str(), static_cast<long long>(value));
    return 0;
}

} // namespace

// Serves both fee getters; ceiling selects which of the two values is meant. The loaded flag and
// the value are copied under one lock so they belong together, and the parameter lookup and the
// logging happen after it is released.
int64_t TJackpotClient::TicketFee(int level, bool ceiling) const
{
    if (!ValidLevel(level))
        return 0;
    const std::string name = ceiling ? TicketFeeCeilingName(level) : TicketFeeCentsName(level);
    int64_t value = 0;
    bool loaded = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        loaded = mParamsLoaded;
        const Level& l = mLevels[static_cast<size_t>(level)];
        value = ceiling ? l.ticketFeeCeiling : l.ticketFeeCents;
    }
    // The level's stored fee is just a built-in default until the first load, so the station's own
    // parameter is asked instead. Stop does not clear the loaded flag, so after it the fees last
    // read stay in use.
    if (!loaded)
        value = StationFee(name, ceiling ? kDefaultTicketFeeCeiling : kDefaultTicketFeeCents);
    return NonNegativeFee(name, value);
}

int64_t TJackpotClient::GetTicketFeeCents(int level) const { return TicketFee(level, false); }

int64_t TJackpotClient::GetTicketFeeCeiling(int level) const { return TicketFee(level, true); }

bool TJackpotClient::IsAvailable() const
{
    if (GetEnabledLevels() == 0)
        return false;
    TDBManager* db = mpJackpotDBManager.load();
    return db != nullptr && db->IsConnected();
}

bool TJackpotClient::IsLocalJackpot() const
{
    TDBManager* db = mpJackpotDBManager.load();
    // Compares the module pointers. Without a jackpot database the answer is false, which
    // therefore does not by itself mean a remote one is in use.
    return db != nullptr && db == mpDBManager;
}

bool TJackpotClient::HasLuckyNumber() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLuckyLevel > 0;
}

int32_t TJackpotClient::GetLuckyNumber() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The level decides, not the number: with mLuckyLevel at 0 the result is -1 even if a number
    // is still stored.
    return mLuckyLevel > 0 ? mLuckyNumber : -1;
}

bool TJackpotClient::LuckyLevelIs(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Here level is 1-based like mLuckyLevel, unlike most methods of this class; 0 would ask
    // whether no lucky-number game is running.
    return mLuckyLevel == level;
}

bool TJackpotClient::AnnounceFlag(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Indexes the array without a range check, so level must be 0 to 3; the callers pass fixed
    // values.
    return mLevels[static_cast<size_t>(level)].showAnnounce;
}

bool TJackpotClient::LuckyHint(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Joins two ways of counting: level is 0-based and mLuckyLevel 1-based, so LuckyHint(1) needs
    // mLuckyLevel to be 2 as well as the hint flag of mLevels[1].
    return mLuckyLevel == level + 1 && mLevels[static_cast<size_t>(level)].showLuckyHint;
}

// Takes the lock anew for each level asked, so the answer may combine flags from before and after
// a parameter load.
bool TJackpotClient::ShowAnnounce() const { return AnnounceFlag(0) || AnnounceFlag(1) || AnnounceFlag(2); }

bool TJackpotClient::ShowLuckyHint() const { return LuckyHint(0) || LuckyHint(1) || LuckyHint(2); }

void TJackpotClient::SetMasterView(std::shared_ptr<IJackpotMasterView> view) { mMaster = std::move(view); }

void TJackpotClient::SetPing(Ping ping) { mPing = std::move(ping); }

void TJackpotClient::SetLevels(int available, int enabled)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The available count is limited first, as it is the upper bound for the enabled one: 9
    // available and 6 enabled become 4 and 4.
    mAvailableLevels = std::clamp(available, 0, kMaxLevels);
    mEnabledLevels = std::clamp<int32_t>(enabled, 0, static_cast<int32_t>(mAvailableLevels));
}

void TJackpotClient::SetLuckyNumber(int32_t number, int level)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // 38 or -1 clears both number and level, so HasLuckyNumber turns false together with
    // GetLuckyNumber giving -1. A valid number with level 0 is stored but not reported.
    const bool valid = number >= 0 && number <= 37;
    mLuckyNumber = valid ? number : -1;
    mLuckyLevel = valid ? std::clamp(level, 0, kMaxLevels) : 0;
}

// Money coefficient 1 and credit coefficient 10 give 100 / 10 = 10 cents. The division truncates,
// so a credit coefficient of 3 gives 33, and 200 would give 0 and is raised to 1, which lets
// callers divide by the result. Without a game client both coefficients stay 1 and a credit is
// worth 100 cents.
int64_t TJackpotClient::CentsPerCredit() const
{
    int64_t creditCoefficient = 1;
    int64_t moneyCoefficient = 1;
    if (mpGameClient != nullptr)
        mpGameClient->GetCoefficients(&creditCoefficient, &moneyCoefficient);
    if (creditCoefficient <= 0)
        return 1;
    return std::max<int64_t>(moneyCoefficient * 100 / creditCoefficient, 1);
}

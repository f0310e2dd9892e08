/*
 * Builds the surroundings in which the round automaton is tested and records what it does to them.
 * A test sets phase and game at the simulated master, the link picks them up, and each poll lets
 * the automaton react to what the link reports. Its effects are collected in separate logs: calls
 * to the round client, posted actions, and a journal of stored power state, power commands and
 * keys. Taking from a log also empties it, so a test sees just what happened since it last looked.
 * Database helpers work on connections of their own and therefore see only committed rows.
 */
#include "AutomatonFixture.h"

#include <chrono>
#include <functional>
#include <thread>

#include "db/TDBManager.h"
#include "db/fb/IBPP.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TSAState.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

namespace satest {

namespace {

// The link and the simulator here are given longer than elsewhere.
constexpr unsigned kWaitMs = 8000;

// Runs one statement with bound values on a connection of its own (a second connection: what
// the station committed, and only that, is seen).
template <class... A>
void Exec(const std::string& sql, A... values)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    // Parameters are numbered from 1, and the fold over the comma runs left to right, so the
    // values meet the question marks in the order they were passed.
    int i = 1;
    (st->Set(i++, values), ...);
    st->Execute();
    st.clear();
    tr->Commit();
}

} // namespace

// ---- the recording client ---------------------------------------------------------------------

int RecordingRoundClient::RegisterClient(int64_t gameId)
{
    // The call is recorded whatever the answer is. With registerResults = {3}, the first call
    // returns 3 and each later one 0.
    Record("Register(" + std::to_string(gameId) + ")");
    if (registerResults.empty())
        return 0;
    const int r = registerResults.front();
    registerResults.pop_front();
    return r;
}

int RecordingRoundClient::UnregisterClient(int64_t gameId)
{
    Record("Unregister(" + std::to_string(gameId) + ")");
    if (unregisterResults.empty())
        return 0;
    const int r = unregisterResults.front();
    unregisterResults.pop_front();
    return r;
}

void RecordingRoundClient::Record(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
}

std::vector<std::string> RecordingRoundClient::TakeCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly; otherwise old
    // calls might turn up in the next take.
    auto calls = std::move(mCalls);
    mCalls.clear();
    return calls;
}

std::vector<std::string> RecordingRoundClient::EventTexts() const
{
    std::vector<std::string> texts;
    std::string text;
    int64_t kind = 0;
    int32_t value = 0;
    // GetGameEvent returning false ends the loop, so the index needs no known upper limit.
    for (size_t i = 0; GetGameEvent(i, &text, &kind, &value); ++i)
        texts.push_back(text);
    return texts;
}

// ---- journal -----------------------------------------------------------------------------------

void OutsideJournal::Add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(line);
}

std::vector<std::string> OutsideJournal::Take()
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto lines = std::move(mLines);
    mLines.clear();
    return lines;
}

void StationTestApp::OnStoreValue(wsfwk_sdl2::TAppParam* param, int /*mode*/)
{
    // Other parameters are stored too, but only this one goes into the journal, which keeps the
    // expected lines of a test short.
    if (param && param->GetName() == "POWER_STATE")
        mJournal.Add("store POWER_STATE=" + param->AsString());
}

void StationTestApp::PushKeyEvent(bool down, int32_t key, uint16_t /*modifiers*/)
{
    // Only the press is noted, so a press with its release leaves one line.
    if (down)
        mJournal.Add("key " + std::to_string(key));
}

int JournalRunner::RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs)
{
    // The base class records the command first; its newest entry is then copied, so the journal
    // shows the same text in order with the stored values and keys.
    const int r = RecordingCommandRunner::RunPowerCommand(argv, detached, delayMs);
    const auto calls = Calls();
    mJournal.Add(calls.back().kind + " " + calls.back().text);
    return r;
}

// ---- clock -------------------------------------------------------------------------------------

uint32_t SkippableClock::Ticks()
{
    // The start is static and so shared by all clocks of the binary. The added 1000 keeps the
    // count from beginning at 0, and the 32-bit result wraps around.
    static const auto start = std::chrono::steady_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return static_cast<uint32_t>(ms.count()) + 1000 + mOffset.load();
}

// The offset is in milliseconds and the division drops the remainder: after a skip of 2500, Ticks
// has moved by 2500 but the wall time by only 2 seconds.
std::time_t SkippableClock::Now() { return std::time(nullptr) + mOffset.load() / 1000; }

// ---- names -------------------------------------------------------------------------------------

const std::vector<std::string>& RoundActionNames()
{
    static const std::vector<std::string> names = {
        "SAStartupEnter", "SAStartupExit", "SAPrepareClientEnter", "SAPrepareClientRecoverBets",
        "SAPrepareClientExit", "SAGameInitEnter", "SAGameInitWaiting", "SAGameInitExit", "SARegisterInGameEnter",
        "SARegisterInGameExit", "SAOpenBetsCreate", "SAOpenBetsEnter", "SAOpenBetsExit", "SABetsClosingCreate",
        "SABetsClosingEnter", "SABetsClosingExit", "SACloseBetsCreate", "SACloseBetsEnter", "SACloseBetsExit",
        "SACalculateWinsCreate", "SACalculateWinsExecute", "SACalculateWins2Execute", "SACalculateWinsExit",
        "SAWaitGUIDoneEnter", "SAGUIWaitAfterGameDone", "SAWaitGUIDoneExit", "SAUnregisterFromGameEnter",
        "SAUnregisterFromGameExit", "SAOnRNGChange",
        // error states
        "SAEnterGamePaused", "SAOnGamePaused", "SAExitGamePaused", "SAEnterErrorGameError", "SAOnGameError",
        "SAExitErrorGameError", "SAEnterErrorRPCError", "SAOnRPCError", "SAExitErrorRPCError",
        "SAEnterErrorOnlineSystemCommunicationError", "SAOnOnlineSystemCommunicationError",
        "SAExitErrorOnlineSystemCommunicationError", "SAEnterErrorClientRegistration", "SAOnRegistrationError",
        "SAExitErrorClientRegistration", "SAEnterErrorClientUnregister", "SAOnUnregisterError",
        "SAExitErrorClientUnregister", "SAEnterErrorGameID", "SAOnGameIDError", "SAExitErrorGameID",
        "SAEnterErrorRepairDB", "SAOnRepairDBError", "SAExitErrorRepairDB", "SAEnterErrorCalculateWinTilt",
        "SAOnCalculateWinTilt", "SAEnterErrorTransferWinTilt", "SAOnTransferWinTilt", "SAEnterErrorDatabaseLost",
        "SAOnDatabaseLost", "SAExitErrorDatabaseLost",
        // power and service states
        "SAPowerShutdownRaravizeEnter", "SAPowerRestartRaravizeEnter", "SAPowerRestartPlaystationEnter",
        "SAPowerPowerSave2Enter", "SAPowerPowerSave2Exit", "SAEnterRegularDBService", "SAOnRegularDBService",
        "SAExitRegularDBService", "SAEnterMoneyCollect", "SAOnMoneyCollect", "SAExitMoneyCollect",
    };
    return names;
}

stationtest::MasterSim& Sim()
{
    // Created on first use and kept for all tests of the binary, so whatever one test sets in it
    // would reach the next; SetUp resets it for that reason.
    static stationtest::MasterSim sim;
    return sim;
}

// ---- fixture -----------------------------------------------------------------------------------

void AutomatonTest::SetUp()
{
    auto& sim = Sim();
    // These settings undo what an earlier test may have left in the shared simulator, and come
    // before the new link is made so that it starts from a known round.
    sim.Control("silence", "[false, \"hang\", \"both\"]");
    sim.Control("clear_faults");
    sim.Control("clear_items");
    sim.Control("set_reply", "[null]");
    sim.Control("set_phase", "[10, -1]");
    sim.Control("set_game", "[0, -1]");

    // Clock and runner are in place before the application and the automaton exist, so neither can
    // pick up real time or start a real command while being built.
    MyUtils::SetTimeSource(&clock);
    MyUtils::SetCommandRunner(&commands);
    journal.Take();
    app = std::make_unique<StationTestApp>(journal);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name becomes the station's id, which keeps the database rows of different tests
    // apart. It is cut to 60 characters, so names must differ within the first 57 after the
    // prefix.
    mStation = std::string("SA_") + info->name();
    if (mStation.size() > 60)
        mStation.resize(60);
    app->SetAppId(mStation);
    // A row left by an earlier run of the same test would look like a registration of this
    // station.
    Exec("DELETE FROM GAME_CLIENTS WHERE CLIENT_IP = ?", mStation);

    client = new RecordingRoundClient();
    client->Register(app.get(), "GameClient1", nullptr);
    app->AddDBManager();
    link = MakeMasterLink("127.0.0.1", sim.GamePort());
    ASSERT_TRUE(link);
    sa = new TGameSA();
    // The function reads the member at each call, so a test that replaces the link gives the
    // automaton the new one.
    sa->SetLinkSource([this] { return link; });
    sa->Register(app.get(), "GameSA1", nullptr);
    // The list is copied before the extra name is added, because the original is shared by all
    // tests.
    std::vector<std::string> watched = RoundActionNames();
    watched.push_back("SetRGBIllumination");
    actions = std::make_unique<stationtest::ActionLog>(*app, watched);
}

void AutomatonTest::TearDown()
{
    // The log goes first because it was built on the application. The application follows and
    // takes client and automaton with it, while the link their source function reads still exists.
    // Runner and clock are members of the fixture, so the global pointers to them are reset last
    // but before the fixture dies.
    actions.reset();
    app.reset();
    link.reset();
    MyUtils::SetCommandRunner(nullptr);
    MyUtils::SetTimeSource(nullptr);
}

void AutomatonTest::SetGlobalParam(const std::string& key, const std::string& value)
{
    wsfwk_sdl2::TAppParam* p = app->GetOrSet(key, value, "", "", 1 | 2 | (2 << 4));
    ASSERT_NE(p, nullptr);
    // GetOrSet may hand back a parameter that already exists with another value, so the wanted
    // value is set again here.
    p->SetValue(value);
}

void AutomatonTest::Load()
{
    ASSERT_EQ(sa->Load(nullptr), 0);
    // The link connects on its own clock: skip its waits.
    ASSERT_TRUE(stationtest::WaitFor([this] {
        if (whclient_IsConnected(link.get()))
            return true;
        // Each failed try moves the test clock by 250 ms but costs only about 10 ms of real time,
        // so waits measured on the test clock pass much faster.
        clock.Skip(250);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return false;
    }, kWaitMs)) << "the link never connected";
}

void AutomatonTest::Master(int phase, int64_t gameId, int winNumber)
{
    // The game is set before the phase, so the new phase is never announced with the previous
    // game's number.
    Sim().Control("set_game", "[" + std::to_string(gameId) + ", " + std::to_string(winNumber) + "]");
    Sim().Control("set_phase", "[" + std::to_string(phase) + "]");
    // All three values must match at once; phase alone could be true while the link still reports
    // the older game.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        return whclient_GetPhase(link.get()) == phase && whclient_GetGameId(link.get()) == gameId &&
               whclient_GetWinNumber(link.get()) == winNumber;
    }, kWaitMs)) << "the link never reported phase " << phase << " of game " << gameId;
}

void AutomatonTest::Poll(int n)
{
    for (int i = 0; i < n; ++i) {
        sa->Poll();
        // The drained actions are kept in mActions, since a later Drain would not return them
        // again and Actions() has to.
        for (auto& a : actions->Drain())
            mActions.push_back(a);
    }
}

bool AutomatonTest::PollUntil(int64_t id, int maxPolls)
{
    // The state is checked before each poll, so a state already reached costs none; the check
    // after the loop catches one reached by the last poll.
    for (int i = 0; i < maxPolls; ++i) {
        if (StateId() == id)
            return true;
        Poll();
    }
    return StateId() == id;
}

wsfwk_sdl2::TSAState* AutomatonTest::ActiveState() const
{
    wsfwk_sdl2::TSAState* state = sa->GetCurrentState();
    if (state && state->GetEnterCount() == 0)
        return sa->GetPrevState();
    return state;
}

int64_t AutomatonTest::StateId() const
{
    auto* state = ActiveState();
    // Without a state the id is -1 and the name below is empty, so callers need no null check.
    return state ? state->GetId() : -1;
}

std::string AutomatonTest::StateName() const
{
    auto* state = ActiveState();
    return state ? state->GetName() : std::string();
}

std::vector<std::pair<std::string, int64_t>> AutomatonTest::Actions()
{
    // Actions posted outside Poll are still in the log; they are added behind the ones already
    // collected, which keeps the order.
    for (auto& a : actions->Drain())
        mActions.push_back(a);
    auto seen = std::move(mActions);
    mActions.clear();
    return seen;
}

std::vector<std::string> AutomatonTest::ActionNames()
{
    std::vector<std::string> names;
    // The illumination action is left out of the names but is consumed with the rest, so a later
    // Actions() will not show it.
    for (auto& a : Actions())
        if (a.first != "SetRGBIllumination")
            names.push_back(a.first);
    return names;
}

void AutomatonTest::Skip(uint32_t ms)
{
    // In steps below the link's silence limit, each followed by a fresh answer of the master.
    while (ms > 0) {
        // A skip of 5000 runs as 2000, 2000 and 1000.
        const uint32_t step = ms > 2000 ? 2000 : ms;
        // The number is read before the clock moves, so only a request that reaches the master
        // afterwards ends the wait.
        const int64_t seq = Sim().LastSeq();
        clock.Skip(step);
        ms -= step;
        Sim().WaitForCalls("GetGameState", 1, seq);
    }
}

void AutomatonTest::PlayIntoBetting(int64_t gameId)
{
    Load();
    Master(22, gameId);
    // State 5 is the one named "AllowBets"; the name is checked too, so a changed numbering is
    // noticed. A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(PollUntil(5)) << "state " << StateName();
    ASSERT_EQ(StateName(), "AllowBets");
}

void AutomatonTest::SeedRegistration(int64_t gameId)
{
    Exec("INSERT INTO GAME_CLIENTS (CLIENT_IP, GAME_ID, CREDITS, LANG_ID) VALUES (?, ?, 0, 0)", mStation, gameId);
}

void AutomatonTest::SeedWinNumber(int64_t gameId, int winNumber)
{
    // Matching on the game id makes a second seed of the same game overwrite the row instead of
    // adding another.
    Exec("UPDATE OR INSERT INTO GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_WIN_NUM) VALUES (?, 'WHEEL_1', 40, ?) "
         "MATCHING (GAME_ID)",
         gameId, static_cast<int16_t>(winNumber));
}

int64_t AutomatonTest::RegisteredGame()
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    // Reading committed data shows what the station has finished writing, not what it still holds
    // in an open transaction.
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT MAX(GAME_ID) FROM GAME_CLIENTS WHERE CLIENT_IP = ?");
    st->Set(1, mStation);
    st->Execute();
    int64_t id = -1;
    // MAX over no rows still yields one row, holding NULL. Get returns true for NULL, so an
    // unregistered station gives -1.
    if (st->Fetch() && st->Get(1, id))
        id = -1;
    st.clear();
    tr->Commit();
    return id;
}

} // namespace satest

#pragma once
// What the round-automaton tests share: the test application with the test database under
// "DBManager1", a recording round client as "GameClient1", one master simulator for the binary
// (no round cycle: each test drives the phases), a link to it as the automaton's current wheel,
// a clock that runs with real time and can be skipped forward, a recording command runner, and
// the log of the round's actions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/platform/TimeSource.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/TGameSA.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/TestGameClient.h"

namespace satest {

// Answers the automaton's round operations with settable results and records each call.
class RecordingRoundClient : public stationtest::TestGameClient, public IRoundClient {
public:
    void CloseBetsUnlessKiosk() override { Record("CloseBets"); }
    int PrepareNewGame() override { Record("PrepareNewGame"); return prepareResult; }
    void OnBetsOpen() override { Record("OnBetsOpen"); }
    int SaveBets() override { Record("SaveBets"); return saveResult; }
    int64_t CalculateWins(int winNumber) override
    {
        Record("CalculateWins(" + std::to_string(winNumber) + ")");
        if (holdOnCalculate) heldForDatabase = true;
        return calculateResult;
    }
    int64_t GetLastWin() override { return lastWin; }
    int64_t GetLastGameBet() override { return lastGameBet; }
    int RegisterClient(int64_t gameId) override;
    int UnregisterClient(int64_t gameId) override;
    int RecoverBets() override { Record("RecoverBets"); return recoverResult; }
    int RestoreBetsCredit(bool keepOnBoard) override
    {
        Record(keepOnBoard ? "RestoreBetsCredit(keep)" : "RestoreBetsCredit(clear)");
        return 0;
    }
    bool WereWinsHandled(int64_t gameId) override
    {
        Record("WereWinsHandled(" + std::to_string(gameId) + ")");
        return winsHandled;
    }
    void RepeatOrDoubleAll() override { Record("RepeatOrDoubleAll"); }
    bool IsKioskMode() override { return kiosk; }
    void AddGameEvent(const std::string& text, int64_t kind, int32_t value) override
    {
        TAnyGameClient::AddGameEvent(text, kind, value);
    }
    int32_t GetWinCreditType() override { return 11; }
    bool IsRoundHeldForDatabase() override { return heldForDatabase; }
    using TAnyGameClient::WereWinsHandled;

    // The calls so far, and clears them.
    std::vector<std::string> TakeCalls();
    // The game-event texts so far.
    std::vector<std::string> EventTexts() const;

    // Answers: RegisterClient / UnregisterClient take the front of their list, then 0.
    std::deque<int> registerResults;
    std::deque<int> unregisterResults;
    int prepareResult = 0;
    int saveResult = 0;
    int64_t calculateResult = 0;
    int recoverResult = 0;
    bool winsHandled = false;
    bool kiosk = false;
    bool heldForDatabase = false;   // the round waits for the database (its link down, a booking in doubt)
    bool holdOnCalculate = false;   // CalculateWins finds the database away
    int64_t lastWin = 0;
    int64_t lastGameBet = 0;

private:
    void Record(const std::string& call);
    std::mutex mMutex;
    std::vector<std::string> mCalls;
};

// Real time, plus whatever the test skipped.
class SkippableClock : public MyUtils::ITimeSource {
public:
    uint32_t Ticks() override;
    std::time_t Now() override;
    void Skip(uint32_t ms) { mOffset += ms; }

private:
    std::atomic<uint32_t> mOffset{0};
};

// Lines of what reached the outside, in order: stored parameters, power commands, pushed keys.
class OutsideJournal {
public:
    void Add(const std::string& line);
    std::vector<std::string> Take();

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// The test application, recording into the journal what it stores and the keys pushed to it.
class StationTestApp : public stationtest::GameTestApp {
public:
    explicit StationTestApp(OutsideJournal& journal) : mJournal(journal) {}
    void OnStoreValue(wsfwk_sdl2::TAppParam* param, int mode) override;
    void PushKeyEvent(bool down, int32_t key, uint16_t modifiers) override;
    // The journal so far, and clears it.
    std::vector<std::string> Journal() { return mJournal.Take(); }

private:
    OutsideJournal& mJournal;
};

// The recording command runner, with its power commands in the journal as well.
class JournalRunner : public MyUtils::RecordingCommandRunner {
public:
    explicit JournalRunner(OutsideJournal& journal) : mJournal(journal) {}
    int RunPowerCommand(const std::vector<std::string>& argv, bool detached, unsigned delayMs = 0) override;

private:
    OutsideJournal& mJournal;
};

// Every action the automaton and its states post.
const std::vector<std::string>& RoundActionNames();

stationtest::MasterSim& Sim();

class AutomatonTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A setting of the installation (global domain), as the automaton's Load reads it.
    void SetGlobalParam(const std::string& key, const std::string& value);
    // Loads the automaton (0 expected).
    void Load();
    // Sets the master's round and waits until the link reports it.
    void Master(int phase, int64_t gameId, int winNumber = -1);
    // Polls n times, handing the posted actions to their handlers after each poll.
    void Poll(int n = 1);
    // Polls until the current state has the id (at most maxPolls); false when it never came.
    bool PollUntil(int64_t id, int maxPolls = 20);
    // The state the automaton is in: the current one once it was entered, else (a push made in
    // this poll takes effect at the next) the one before it.
    wsfwk_sdl2::TSAState* ActiveState() const;
    int64_t StateId() const;
    std::string StateName() const;
    // The actions posted since the last call, in order (name, value).
    std::vector<std::pair<std::string, int64_t>> Actions();
    std::vector<std::string> ActionNames();
    // Skips the clock forward in steps the master link rides out.
    void Skip(uint32_t ms);
    // Plays the station from start-up into the bets-open state of the round (game id, phase 22).
    void PlayIntoBetting(int64_t gameId);
    // Rows of the station in the test database.
    void SeedRegistration(int64_t gameId);
    void SeedWinNumber(int64_t gameId, int winNumber);
    int64_t RegisteredGame();
    std::string Station() const { return mStation; }

    SkippableClock clock;
    OutsideJournal journal;
    JournalRunner commands{journal};
    std::unique_ptr<StationTestApp> app;
    RecordingRoundClient* client = nullptr;   // owned by app
    TGameSA* sa = nullptr;                    // owned by app
    std::shared_ptr<MasterLinkClient> link;
    std::unique_ptr<stationtest::ActionLog> actions;

private:
    std::string mStation;
    std::vector<std::pair<std::string, int64_t>> mActions;
};

} // namespace satest

#pragma once
// What the whole-round tests share: a station's rows of a round, its balance and meters read back
// on a connection of the test's own, credit for the station, and the round station program
// (RoundStationMain.cpp) started as a child of the test.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/fb/IBPP.h"

class TDBManager;

namespace satest {

// Waits (real time) until the condition holds; false after timeoutMs.
bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs = 15000);

// Reads on a connection of its own.
class Check {
public:
    Check();
    ~Check();
    // The first column of the first row, the texts bound first and then the numbers; -999 without
    // a row, -998 for NULL.
    int64_t Value(const std::string& sql, const std::vector<std::string>& texts, const std::vector<int64_t>& numbers);

private:
    IBPP::Database mDb;
};

struct RoundFacts {
    int64_t registered;     // GAME_CLIENTS rows of the station for the game
    int64_t savedRows;      // BETS_HISTORY rows
    int64_t betTransfers;   // credits from the station to the game account in the game
    int64_t winTransfers;   // credits from the game account to the station in the game
    int64_t winRows;        // transfer rows of the win
};
RoundFacts Facts(Check& check, const std::string& station, int64_t game);
int64_t Meter(Check& check, const std::string& station, int32_t key);
// Balance meters 10, 11 and 12 summed: the player's credit.
int64_t Balance(Check& check, const std::string& station);
// Every credit the game account ever paid the station (the credit given included) minus what it
// took from it: a ledger that lost or doubled nothing has its balance at exactly this.
int64_t NetFromGame(Check& check, const std::string& station);
// The highest round the station is registered in (0: none).
int64_t RegisteredRound(Check& check, const std::string& station);
// Credit for the station, as a transfer of type 11 from the game account outside any round (game 0:
// a round's rows never include it).
void Give(TDBManager& db, const std::string& station, int64_t credits);

// The round station program as a child process on the test database.
class RoundStationProgram {
public:
    // bet: "number:credits" placed each time betting opens ("" none); master: "host:port" ("" keeps
    // the test's own STATION_MASTER_HOST); output: file for the child's standard output and error,
    // with its log echoed there ("" inherits the test's).
    RoundStationProgram(const std::string& station, const std::string& bet, const std::string& master = "",
                        const std::string& output = "");
    ~RoundStationProgram();   // kills a child still running
    pid_t Start();
    void Kill();
    // Sends SIGTERM and waits at most timeoutMs for the child to end; true when it ended.
    bool Terminate(unsigned timeoutMs);
    pid_t Pid() const { return mPid; }

private:
    std::vector<std::string> mEnv;
    std::string mOutput;
    pid_t mPid = -1;
};

} // namespace satest

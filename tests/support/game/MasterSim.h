#pragma once
// Our master simulator (tools/master-sim) for a test binary: started on free loopback ports,
// controlled through its control port, stopped when the object goes.
//
// Use:
//   #include "support/game/MasterSim.h"                    // link station_test_game
//
//   stationtest::MasterSim sim;                             // no round cycle, no database
//   MasterLinkClient* link = whclient_Create("127.0.0.1", sim.GamePort(), false);
//   sim.Control("set_item", "[7, 1]");                      // any control method, JSON arguments
//   auto polls = sim.Calls("GetGameState");                 // what the station sent
//   sim.WaitForCalls("GameStart", 1);                       // await a call instead of sleeping
//
// Options pick the pace ("fast" for tests, "demo" for a person), the round cycle, the instance id
// and the database the simulator writes the master's rows to (its INSTANCES row, a
// GAME_PHASE_DATA row per round). By default the constructor points "STATION_MASTER_HOST" of this
// process at the simulator's game port, so the station's default master is the simulator.
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace stationtest {

// A control call to a simulator started elsewhere (scripts/run.sh notes its control port in its
// ready file): the method with JSON arguments, the JSON text of the result. Throws
// std::runtime_error when the call fails.
std::string ControlMasterSim(int controlPort, const std::string& method, const std::string& jsonArgs = "[]");
// The number after "key": in the simulator's JSON texts (its ready line or file, "status"); 0
// when the key is missing.
int MasterSimNumber(const std::string& json, const std::string& key);
// Pauses the round cycle of the simulator at the control port while bets are open there (phases
// 21 to 23), so that a test's clicks never race the closing of bets; "resume" lets it go on.
// Looks every 50 ms; false when bets were not open within timeoutMs (stretched as every bound of
// the tests is: support/fwk/WaitFor.h).
bool HoldBetsOpen(int controlPort, unsigned timeoutMs);

class MasterSim {
public:
    struct Options {
        std::string pace = "fast";
        bool cycle = false;               // run rounds on the simulator's own clock
        std::string id = "WHEEL_1";       // its instance id
        std::string mac;                  // empty: derived from its port
        int typeNumber = 1;
        std::string type;                 // its INSTANCES row's type; empty: the simulator's own (RNG)
        bool doubleZero = false;
        int64_t firstGameId = 0;          // 0: one above the highest in the database (or 1)
        // The database to write to ("127.0.0.1:/path"); empty: none.
        std::string database;
        std::string databaseUser;
        std::string databasePassword;     // handed over in the environment, never on the command line
        bool pointEnvironment = true;     // set STATION_MASTER_HOST to 127.0.0.1:<game port>
        std::string logFile;              // also write the call log there (JSON lines)
        std::string videoUrl;             // the wheel's camera in its row (empty: the row's own)
        int jackpotLevels = 0;            // jackpot mode: republish this many levels of the database
        int jackpotLuckyLevel = 1;        // the level whose lucky-number game runs (0: none)
        double roundLog = 0;              // with a database: the wheel's round log, a line every so many s
    };

    // One recorded call: params is the JSON text of the parameters as received (an array sent as
    // separate parameters and one sent as one are both shown as a flat list), access is "ok",
    // "wrong" or "missing" for the methods that carry the access code ("" for the others).
    struct Call {
        int64_t seq = 0;
        double time = 0;
        std::string port;     // "game" or "clock"
        std::string method;
        std::string params;
        std::string access;
    };

    MasterSim();
    explicit MasterSim(const Options& options);
    ~MasterSim();
    MasterSim(const MasterSim&) = delete;
    MasterSim& operator=(const MasterSim&) = delete;

    int GamePort() const { return mGamePort; }
    int ClockPort() const { return mClockPort; }
    int ControlPort() const { return mControlPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(mGamePort); }
    const std::string& Mac() const { return mMac; }

    // Calls a control method with JSON arguments (an array, or an object of named arguments)
    // and gives the JSON text of its result. Throws std::runtime_error when the call fails.
    std::string Control(const std::string& method, const std::string& jsonArgs = "[]");

    // The recorded calls after seq since, of one method (all for ""), oldest first.
    std::vector<Call> Calls(const std::string& method = "", int64_t since = 0);
    // The highest sequence number recorded so far (to read only what follows).
    int64_t LastSeq();
    // Waits (real time, at most timeoutMs, stretched for the sanitizer builds) until at least count
    // calls of method after since are recorded; gives them.
    std::vector<Call> WaitForCalls(const std::string& method, size_t count, int64_t since = 0,
                                   unsigned timeoutMs = 10000);

    // Stops the simulator (also done by the destructor).
    void Stop();

private:
    void Start(const Options& options);

    pid_t mPid = -1;
    int mGamePort = 0;
    int mClockPort = 0;
    int mControlPort = 0;
    std::string mMac;
    std::mutex mMutex;   // one control call at a time
};

} // namespace stationtest

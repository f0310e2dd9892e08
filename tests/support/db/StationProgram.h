#pragma once
// The station program started as the run command starts it, for the tests that run the real
// program: on the test database (TestDatabase.h), the given X display and the master that
// STATION_MASTER_HOST names, in a working directory of the test's, with reboots and shell
// commands switched off and its output in a file.
//
//   const pid_t child = stationtest::LaunchStationProgram(STATION_PROGRAM_PATH, display, dir.path(),
//                                                         dir / "station.out");
//   ASSERT_GT(child, 0);
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

class TDBManager;

namespace stationtest {

// An Xvfb display of 1920x1080x24 (or the screen given, "WxHxD") of the caller's own (so that its
// key strokes and mouse presses reach no other program's window), stopped with the object: the
// server picks a free number itself, so any number of callers may start one at the same time.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::string& screen = "1920x1080x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool Ready() const { return mReady; }
    const std::string& Name() const { return mName; }

private:
    pid_t mPid = -1;
    bool mReady = false;
    std::string mName;
};

// The program's environment: the display, the working directory root + "/station" as
// WORKING_DIR and the root as OLD_GAMES_DIR, the test database, the loopback network, the log
// file root + "/station.log", no sound device, 30 frames per second, serial ports limited to
// pseudo-terminals and the touch calibration's X configuration written under root +
// "/xorg.conf.d"; a sanitizer build's settings pass through.
std::vector<std::string> StationProgramEnvironment(const std::string& display, const std::string& root);

// The folders the program reads for a layout key under root + "/station" (its WORKING_DIR), as
// scripts/run.sh makes them: the key's image folder linked to the key's generated resource folder
// (resources + "/layouts/<KEY>") and "AUDIO" to the shared one, by the generator's list of keys
// (resources + "/layouts/keys.txt"); false for a key not on the list or a link that failed.
bool LinkLayoutFolders(const std::string& root, const std::string& resources, const std::string& key);

// Sets a parameter for the program on the test database and waits for it, without a change log
// line: client "TERMINAL" for the station's own, "GLOBAL" for every station's.
void SetProgramParam(TDBManager& manager, const std::string& client, const std::string& key,
                     const std::string& value);

// The parameters of a KORVA station taking money at a Velto coin board on coinPort and a JCM ID003
// validator on billPort, with no ticket printer and no I/O board, its rounds coming from the wheel
// WHEEL_1.
void SetKorvaMoneyStation(TDBManager& manager, const std::string& coinPort, const std::string& billPort);

// Forks and starts the program in root with that environment, its standard output and error
// going to outFile; the child's pid, or -1 when the fork failed. A child that cannot start the
// program ends with 120 to 122. Each "NAME=value" of overrides replaces that variable of the
// environment (or is added): a test that reaches the database through a forwarder of its own
// gives "DB_SRV=" + its server.
pid_t LaunchStationProgram(const std::string& program, const std::string& display, const std::string& root,
                           const std::string& outFile, const std::vector<std::string>& overrides = {});

// Waits until the program's output (outFile) holds a match of the pattern after byte `from`, the
// program (child) still running, looking every 100 ms for at most bound; the match, or "" when the
// time ran out or the program ended first.
std::string WaitForOutput(const std::string& outFile, const std::regex& pattern, pid_t child,
                          std::chrono::milliseconds bound, size_t from = 0);

// The station program's start: its player screen built ("LoadGUICompleted OK!") or its screens found
// wanting ("GUI Pointers missing!"), within the start bound of a station program on this machine
// (StartBound, support/fwk/WaitFor.h); the line met, or "" when neither came or the program ended.
std::string AwaitStationStart(const std::string& outFile, pid_t child);

// Ends a started program: SIGTERM, then a wait (stretched as every wait on a whole program is) of
// at most boundMs for it to end, then SIGKILL and a reap when it had not; nothing for child <= 0.
void StopStationProgram(pid_t child, unsigned boundMs = 60000);

} // namespace stationtest

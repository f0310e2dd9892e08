#pragma once
// Our device simulator (tools/device-sim) for a test binary: started with the devices asked for, each
// on a pty pair of its own, controlled through its command input, stopped when the object goes.
//
// Use:
//   #include "support/drv/DeviceSim.h"                     // link station_test_drv
//
//   stationtest::DeviceSim sim({{"bill", "id003"}, {"coin", "velto"}});
//   std::string port = sim.Path("bill");                     // "/dev/pts/N": the station's end
//   sim.Command("bill bill 2");                              // any command of its README
//   auto lines = sim.WaitForReceived("coin", "REQ CMD_H2_UnPAY", 1);   // what the station sent
//
// Every wait is bounded and fails the test with what it waited for.
#include <sys/types.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace stationtest {

class DeviceSim {
public:
    // (name, kind) pairs; kinds as device-sim takes them ("id003", "gen2", "velto", ...); its notes
    // (what it logs with --log) go to logFile when one is given.
    explicit DeviceSim(const std::vector<std::pair<std::string, std::string>>& devices,
                       const std::string& logFile = "");
    DeviceSim(std::initializer_list<std::pair<std::string, std::string>> devices)
        : DeviceSim(std::vector<std::pair<std::string, std::string>>(devices))
    {
    }
    ~DeviceSim();
    DeviceSim(const DeviceSim&) = delete;
    DeviceSim& operator=(const DeviceSim&) = delete;

    // The station's end of the device's pty.
    std::string Path(const std::string& name) const;
    // One command; its reply (the "ok ..." or "err ..." line). An "err" reply fails the test.
    std::string Command(const std::string& line);
    // The lines the station sent to the device from index `from` on.
    std::vector<std::string> Received(const std::string& name, size_t from = 0);
    // Waits (real time, at most timeoutMs) until count lines starting with prefix were received
    // after index from; gives every received line starting with the prefix.
    std::vector<std::string> WaitForReceived(const std::string& name, const std::string& prefix, size_t count,
                                             size_t from = 0, unsigned timeoutMs = 10000);

    void Stop();

private:
    std::string ReadLine(unsigned timeoutMs);

    pid_t mPid = -1;
    int mIn = -1;    // its command input
    int mOut = -1;   // its replies
    std::string mPending;
    std::map<std::string, std::string> mPaths;
    std::mutex mMutex;
};

// Waits until each of the named acceptors' money in is in the state ("enabled" or "inhibited", as
// its "acceptor NAME" reply says), the wait stretched as every wait on a whole station program is
// (WaitForProgram, support/fwk/WaitFor.h); false when the time ran out.
bool AcceptorsSay(DeviceSim& sim, std::initializer_list<const char*> names, const std::string& state,
                  unsigned boundMs = 60000);

} // namespace stationtest

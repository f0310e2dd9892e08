#pragma once
// Where the installation's main master controller answers: the one place that knows its
// built-in address. "STATION_MASTER_HOST" overrides it ("host", or "host:port" to move the game
// port as well), so a development machine and every test binary talk to their own master on
// loopback and nothing reaches the installation's network.
#include <string>

namespace masterlink {

constexpr const char* kDefaultMasterHost = "10.5.10.254";
constexpr int kDefaultGamePort = 6600;    // game state, commands and scripts
constexpr int kDefaultClockPort = 6666;   // the clock query at start-up

struct MasterEndpoint {
    std::string host = kDefaultMasterHost;
    int gamePort = kDefaultGamePort;
    int clockPort = kDefaultClockPort;
};

// The endpoint for an override value (null or empty: the built-in one). With "host:port" both
// the game and the clock port become that port (the master answers the clock query on either).
// A value that cannot be used keeps what it can and names the problem in *problem.
MasterEndpoint ParseMasterOverride(const char* value, std::string* problem = nullptr);

// The master's endpoint now: the override from the environment, or the built-in address. A
// value that cannot be used is logged once per distinct value.
MasterEndpoint DefaultMaster();

} // namespace masterlink

#pragma once
// A station reduced to its round: the game core's modules on a database, with stand-ins for the
// cabinet, the board graphics and the language table, the round automaton on a master link, and
// the system GUI's answer to the automaton's end-of-round question. Used in process by the round
// tests and the round benchmark, and by the round station program (tests/game/automaton) that a
// test kills and restarts.
#include <cstdint>
#include <memory>
#include <string>

#include "game/master/RNGData.h"

class TDBManager;
class TRaravizeStandaloneClient;
class TGameSA;
class TCounterSystem;
class TBets;
namespace wsfwk_sdl2 {
class TApplication;
}

namespace stationtest {

struct RoundStationModules {
    TDBManager* db = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    TGameSA* sa = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
};

// Registers and loads the modules in the station's order on an application whose "DBManager1" is
// registered and loaded already. The automaton asks link for the master. Empty text on success,
// else what failed.
std::string BuildRoundStation(wsfwk_sdl2::TApplication& app, MasterLinkPtr link, RoundStationModules& out);

// The system GUI stand-in: answers "SAGUIWaitAfterGameDone" with "OnGUIAfterGameDone" (the
// screens have finished showing the round). Owned by the application's action bus.
void AnswerEndOfRound(wsfwk_sdl2::TApplication& app);

} // namespace stationtest

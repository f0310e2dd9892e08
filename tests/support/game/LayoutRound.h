#pragma once
// The round set-up the player-screen layouts' round tests share: one master simulator per test
// binary, game numbers no earlier run used, the wheel registry serving one wheel at the
// simulator's game port, the round automaton in place of the test application's stand-in, the
// master's phase awaited on the link and the automaton polled to a state.
//
// Use (the fixture keeps its own base and panel):
//   stationtest::ResetRoundMaster();                                   // SetUp
//   link = stationtest::ServeWheel(*wheels, wheel, "PALVIN");
//   sa = stationtest::PutRoundAutomaton(*app, *wheels, standIn);        // standIn: caller deletes
//   ASSERT_TRUE(stationtest::MasterAt(link, phase, game, win));
//   stationtest::PollSaTo(*sa, "GameEnd", 40, [&] { RunQueues(); panel->logic(); });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "game/master/RNGData.h"
#include "support/game/MasterSim.h"

class TGameSA;
class TRNGManager;
namespace wsfwk_sdl2 {
class TApplication;
class TAppModule;
}

namespace stationtest {

// The binary's one simulator: started on first use, stopped at exit.
MasterSim& RoundMaster();

// The next game number of this run: base plus a hundred numbers per wall-clock second (mod 10^5),
// so that a rerun does not meet the games an earlier run left in the database.
int64_t FreshGame(int64_t base);

// The simulator back to no round: phase 10, no game, no items set.
void ResetRoundMaster();

// The registry reads one valid, online wheel of that id and type at the simulator's game port,
// refreshes and selects it; its current link (null when none came).
MasterLinkPtr ServeWheel(TRNGManager& wheels, const std::string& id, const std::string& type);

// The round automaton registered under its module name, asking the registry for the current link,
// after the system GUI's end-of-round answer is in place. The module that held the name before is
// taken off the application and handed back in standIn (the caller deletes it after the
// application). The automaton is owned by the application and not loaded yet.
TGameSA* PutRoundAutomaton(wsfwk_sdl2::TApplication& app, TRNGManager& wheels, wsfwk_sdl2::TAppModule*& standIn);

// Sets the simulator's game (with win) and then its phase, and waits until the link sees the phase
// and game, and the win unless it is nullopt.
::testing::AssertionResult MasterAt(const MasterLinkPtr& link, int phase, int64_t game, std::optional<int> win = -1);

// Silences the master until the link gives it up, `frame` stepping the screen meanwhile; then one
// more frame (the link may notice between a frame and the look at it) and `look` reads the screen
// while the master is still silent. The master speaks again before it returns. False when the link
// never noticed the silence.
bool WhileMasterSilent(const MasterLinkPtr& link, const std::function<void()>& frame, const std::function<void()>& look);

// Polls the automaton until its current state, entered at least once, has the name; afterEachPoll
// runs the queues and a frame. False when maxPolls polls did not reach it.
bool PollSaTo(TGameSA& sa, const std::string& name, int maxPolls, const std::function<void()>& afterEachPoll);

} // namespace stationtest

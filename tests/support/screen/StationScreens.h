#pragma once
// Every screen of a player layout as a person meets it, for the fit test and tools/screens: the
// station runs in this process as the program runs it (its layouts and operator menu plugged in),
// on an Xvfb display of the layout's own size, with the generated demo artwork, the test database
// on the local Firebird server (the demo's settings: three denominations, two jackpot levels), the
// master simulator on loopback playing the demo's jackpot and the device simulator's card reader.
//
// The visit, in this order:
//   "denomination"   the credit has just come (the back office paid 100.00 in): the denomination
//                    chooser is up; the first denomination is then chosen;
//   "round"          mid-round: a round won on 17, the next one open with bets on the table, the
//                    master held while bets are taken (the pots, the history, the meters shown,
//                    the jackpot box with the round's lucky level);
//   "jackpot-idle"   the same round once the master took its lucky number back: the jackpot box
//                    in its idle state;
//   what the player reaches from there, where the layout offers it: "statistics" (with its hot and
//                    cold numbers and the database's counts of the results they come from),
//                    "help/page-1", ... (each page, with the spots that turn and close it),
//                    "last-game", "jackpot-history", "payout" (CASH OUT's payout panel, the bets
//                    cleared first), the cash-out's boxes "payout/hoppers" and "payout-empty" (what
//                    is paid and what is still to pay), the notices "message/bets-given-back", ...,
//                    "popup/too-late", ..., "panel/stake-changed", ... (each through the action the
//                    station posts for it) and the player's own lock ("lock/press-again",
//                    "lock/player", lifted by the back office's command);
//   "locked"         the station locked by the attendant's file command;
//   "message"        the message box with the station's message for a back office (the online
//                    system) that stopped answering, while bets are taken;
//   "message/stake-raised"  the notice of a bet raised to its minimum, with the amount, while bets
//                    are taken (both with the board the player bets on to be kept in sight);
//   the attendant's panels (unless left out): "pin" (the PIN entry), then with full access the main
//   menu "menu", its panels "menu/payin", "menu/payout", ..., the counters' daily totals log
//   "menu/periodic/totals", the on-screen keyboard "menu/keyboard", the station overview with the
//   demo's devices "menu/platforms", its notice box "menu/platforms/notice" and every LOGS viewer
//   over it ("menu/platforms/general", ..., "menu/platforms/image-log"), "menu/setup", the setup panels "setup/playboard", ...,
//   "setup/coins" (opened as its button would, without a coin board), the pages setup pages open
//   ("setup/playboard/stake", "setup/playboard/limits", "setup/jackpot/level"), the game control
//   while the round locks it ("setup/game-control/round"), two cards programmed on the simulated card
//   reader ("setup/keys/new": the second offered a slot) and the second's rights
//   ("setup/keys/rights"), "hopper-retry", and last the attendant's payout confirmation
//   "menu/payout/confirm" (it closes the menu).
// A screen a person opens that does not come up is handed out with its name, no frame, and the
// visit's finding of it; the visit goes on.
// Each screen is handed out from a frame drawn after one that showed it already, once its fades are
// over: its name, the layer under check (the panel, or the whole screen), the snapshot of what it
// drew (ScreenFit.h; for the whole player screen with the button faces its artwork leaves for the
// station's captions) and its pixels.
//
// One station per process (the station's module roster and caches are the process's): run a visit
// per layout in a process of its own.
#include "support/screen/ScreenFit.h"

#include <functional>
#include <string>
#include <vector>

namespace screens {

struct Shot {
    std::string name;
    screenfit::Snapshot snapshot;
    screenfit::Frame frame;   // empty when the screen did not come up
    // What the visit itself found of the screen (one that did not come up, a help page without a
    // spot that closes it): offences as the fit check names them, beside what Check finds.
    std::vector<screenfit::Offence> findings;
};

struct LayoutScreen {
    std::string key;   // "TERMINAL_FLAVOUR"
    int width = 0;
    int height = 0;
};

// The layouts with a player screen of their own, in the flavour table's order.
std::vector<LayoutScreen> Layouts();

struct Plan {
    std::string layout;   // a key of Layouts()
    bool panels = true;   // the attendant's panels too
    // Where the station's files go (its log, its working folder); empty: a temporary folder,
    // removed afterwards.
    std::string workDir;
};

// Visits the layout's screens, handing each to take (on a thread of the visit's own). "" when the
// station ran and every screen was reached; otherwise what went wrong (the screens reached before
// were handed out).
std::string VisitScreens(const Plan& plan, const std::function<void(const Shot&)>& take);

// Writes the frame as an 8-bit RGB PNG; "" or what failed.
std::string WritePng(const screenfit::Frame& frame, const std::string& path);

} // namespace screens

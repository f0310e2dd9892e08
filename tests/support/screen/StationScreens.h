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
//   "locked"         the station locked by the attendant's file command;
//   "message"        the message box with the station's message for a back office (the online
//                    system) that stopped answering, while bets are taken;
//   "message/stake-raised"  the notice of a bet raised to its minimum, with the amount, while bets
//                    are taken (both with the board the player bets on to be kept in sight);
//   "payout-empty"   the payout box of a cash-out the hoppers ran empty in (what is paid and what
//                    is still to pay);
//   the attendant's panels (unless left out): "pin" (the PIN entry), then with full access the main
//   menu "menu", its panels "menu/payin", "menu/payout", ..., the station overview with the demo's
//   devices "menu/platforms" and its viewers over it ("menu/platforms/general", ...,
//   "menu/platforms/image-log"), "menu/setup", the setup panels "setup/playboard", ...,
//   "setup/coins" (opened as its button would, without a coin board), the game control while the
//   round locks it ("setup/game-control/round"), two cards programmed on the simulated card reader
//   ("setup/keys/new": the second offered a slot) and the second's rights ("setup/keys/rights"),
//   and "hopper-retry".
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
    screenfit::Frame frame;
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

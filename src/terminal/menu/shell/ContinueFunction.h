#pragma once
// What the main menu's Continue button does now, from the station's locks, the current master's
// phase and pending command and the present key's rights: a function code and two caption lines.
//
//   0 "Status OK": nothing to do          1 "Unlock": a lock (not a restart lock)
//   0 "Master lost", inactive: no lock, and the current master does not answer ("(no answer)")
//     or no master is current at all ("(none online)"): nothing the button could do until one
//     answers, and the master's last phase is no status
//   2 "Continue": the master is paused or in an error phase (51 to 99)
//   3 "Cancel": the master has a command pending for after the game
//   4 "Restart": lock 30, 17, 22 or 31
//   -1 as 1 without right 14, or lock 16 ("Error"); -2 as 2 without right 13; -3 as 2 at phase 81
//   with a door bit (0x10 or 0x1) without right 45; -4 as 3 or 4 without right 9.
#include <functional>
#include <string>

class TLocks;

namespace menushell {

struct ContinueState {
    bool errorLock = false;         // lock 16
    bool anyLock = false;           // a lock level is set
    bool restartLock = false;       // lock 30, 17, 22 or 31
    std::string topLockDescription; // of the highest set lock
    bool masterLost = false;        // a current master whose link does not answer
    bool noMaster = false;          // no master is current (none online, or its record gone)
    int phase = -1;                 // the current master's; -1 without one
    int phaseDetail = -1;
    int pendingCommand = -1;        // the master's after-game command; -1 or 20 none
};

struct ContinueFunction {
    int code = -1;
    std::string line1;
    std::string line2;
    bool active = true;             // the button's active state
};

// The rights come from hasRight (index → the present key has it); the texts from the menu
// language through text (id, English default).
ContinueFunction ComputeContinueFunction(const ContinueState& state, const std::function<bool(int)>& hasRight,
                                         const std::function<std::string(int, const std::string&)>& text);

// The lock part of the state from the lock table (null: no lock).
void ReadLocks(const TLocks* locks, ContinueState& state);

} // namespace menushell

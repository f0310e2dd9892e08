// What the Continue function does for the station's locks, the master's phase and pending command
// and the key's rights: the code and the two caption lines; and the menu's status line reading the
// game client's locks.
#include "MenuFixture.h"

#include "fwk/locks/TLocks.h"
#include "menu/TPanelMenu.h"
#include "menu/shell/ContinueFunction.h"
#include "support/game/TestGameClient.h"

#include <set>
#include <string>

namespace menutest {
namespace {

// Checks what the Continue function offers, first as a table of pure computations and then once
// through a drawn panel. Each ContinueCase pairs a state, mostly built by Locked, Lost or Master,
// with the rights a key holds; the parameterised test hands both to ComputeContinueFunction and
// compares the code, the captions and the active flag. The fixture test instead registers a game
// client, changes its locks and draws a frame before each reading of the status line, so it covers
// the way from the locks to the shown text.
struct ContinueCase {
    const char* name;
    menushell::ContinueState state;
    std::set<int> rights;
    int code;
    std::string line1;
    std::string line2;
    bool active;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name and not as a dump of the struct's bytes.
void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

// Sets anyLock in every case and leaves the phase and pending command at their defaults, so the
// lock rows of the table depend on the lock fields and the rights alone.
menushell::ContinueState Locked(bool error, bool restart, const std::string& description)
{
    menushell::ContinueState s;
    s.errorLock = error;
    s.anyLock = true;
    s.restartLock = restart;
    s.topLockDescription = description;
    return s;
}

// The phase is the last one known before the loss. The table passes 22 and 71 and expects the same
// captions for both, so an old phase must not show through as an error.
menushell::ContinueState Lost(int lastPhase)
{
    menushell::ContinueState s;
    s.masterLost = true;
    s.phase = lastPhase;
    return s;
}

menushell::ContinueState Master(int phase, int detail = -1, int pending = -1)
{
    menushell::ContinueState s;
    s.phase = phase;
    s.phaseDetail = detail;
    s.pendingCommand = pending;
    return s;
}

// The rights the table's outcomes turn on. Taking 9 away turns a restart from 4 into -4, and
// adding 45 to 13 turns the open door from -3 into 2.
const std::set<int> kAll{9, 13, 14, 45};

class ContinueTable : public ::testing::TestWithParam<ContinueCase> {};

TEST_P(ContinueTable, CodeAndCaptions)
{
    const ContinueCase& c = GetParam();
    // The two callbacks stand in for the key and the translation: a right is held only if the case
    // lists it, and a caption comes back as its English source, so no language table is needed.
    const menushell::ContinueFunction f = menushell::ComputeContinueFunction(
        c.state, [&](int r) { return c.rights.count(r) != 0; },
        [](int, const std::string& english) { return english; });
    EXPECT_EQ(f.code, c.code);
    EXPECT_EQ(f.line1, c.line1);
    EXPECT_EQ(f.line2, c.line2);
    EXPECT_EQ(f.active, c.active);
}

// A missing right changes only the sign or number of the code: the restart lock without 9 still
// reads "Restart" and stays active, but gives -4. The inactive rows are the error lock and those
// where the lost master decides the caption.
INSTANTIATE_TEST_SUITE_P(
    Table, ContinueTable,
    ::testing::Values(
        ContinueCase{"error_lock", Locked(true, false, "x"), kAll, -1, "Error", "", false},
        ContinueCase{"restart_lock", Locked(false, true, "Restart required lock"), kAll, 4, "Restart", "", true},
        ContinueCase{"restart_lock_without_right", Locked(false, true, ""), {13, 14, 45}, -4, "Restart", "", true},
        ContinueCase{"described_lock", Locked(false, false, "Out of ORDER lock"), kAll, 1, "Unlock",
                     "(out of order lock)", true},
        ContinueCase{"lock_without_right", Locked(false, false, ""), {9}, -1, "Unlock", "", true},
        ContinueCase{"game_pause", Master(0), kAll, 2, "Continue", "(from game pause)", true},
        ContinueCase{"error_phase_without_right", Master(55), {9}, -2, "Continue", "(from error 55)", true},
        ContinueCase{"door_open_without_right_45", Master(81, 0x10), {13}, -3, "Continue", "(from error 81)", true},
        ContinueCase{"door_open_with_right_45", Master(81, 0x10), {13, 45}, 2, "Continue", "(from error 81)", true},
        ContinueCase{"pending_restart", Master(20, -1, 100), kAll, 3, "Cancel", "(Restart Gaming Machine)", true},
        ContinueCase{"pending_boards", Master(20, -1, 101), kAll, 3, "Cancel", "(Restart ALL Playb.)", true},
        ContinueCase{"pending_power_save", Master(20, -1, 102), kAll, 3, "Cancel", "(power save mode)", true},
        ContinueCase{"pending_power_off", Master(20, -1, 106), kAll, 3, "Cancel", "(Power OFF)", true},
        ContinueCase{"pending_database", Master(20, -1, 110), kAll, 3, "Cancel", "(database service)", true},
        ContinueCase{"pending_money_collect", Master(20, -1, 120), {13}, -4, "Cancel", "(Money Collect)", true},
        ContinueCase{"pending_other", Master(20, -1, 999), kAll, 3, "Cancel", "last command", true},
        ContinueCase{"cancelled", Master(20, -1, 20), kAll, 0, "Status OK", "", true},
        ContinueCase{"no_phase_reported_yet", Master(-1), kAll, 0, "Status OK", "", true},
        ContinueCase{"no_master", [] {
                         menushell::ContinueState s;
                         s.noMaster = true;
                         return s;
                     }(),
                     kAll, 0, "Master lost", "(none online)", false},
        ContinueCase{"master_lost_in_a_round", Lost(22), kAll, 0, "Master lost", "(no answer)",
                     false},
        ContinueCase{"master_lost_in_link_error", Lost(71), kAll, 0, "Master lost",
                     "(no answer)", false},
        ContinueCase{"a_lock_before_the_lost_master", [] {
                         // Both conditions hold at once here. The lock has to win, because "Master
                         // lost" is inactive and would leave the attendant no way to unlock.
                         menushell::ContinueState s = Locked(false, false, "Out of ORDER lock");
                         s.masterLost = true;
                         return s;
                     }(),
                     kAll, 1, "Unlock", "(out of order lock)", true}),
    [](const ::testing::TestParamInfo<ContinueCase>& info) { return std::string(info.param.name); });

using MenuStatus = MenuFixture;

TEST_F(MenuStatus, TheStatusLineFollowsTheGameClientsLocks)
{
    auto* game = new stationtest::TestGameClient();
    ASSERT_EQ(game->Register(app.get(), "GameClient1", nullptr), 0);
    TPanelBase::ResetShared();
    TPanelMenu panel(&top, 0, 0, 1920, 1080);
    panel.SetVisible(true);
    Frame();
    EXPECT_EQ(panel.GetShownStatus(), "Master lost (none online)") << "no lock, no master";
    // AddLock only registers a lock with its level, here 20, and its texts; it counts for the
    // status once Lock is called. That is why the next reading shows the out of order lock
    // although this one ranks higher.
    game->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE, "Restart required lock",
                             342, "Restart required");
    game->GetLocks().AddLock(5, TAnyGameClient::LOCK_OUT_OF_ORDER, TLocks::ADD_REPLACE, "Out of order lock", 0,
                             "Out of order");
    game->GetLocks().Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
    Frame();
    EXPECT_EQ(panel.GetShownStatus(), "Unlock (out of order lock)");
    // Now both locks are set, and level 20 outranks level 5, so "Restart" replaces "Unlock (out of
    // order lock)".
    game->GetLocks().Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
    Frame();
    EXPECT_EQ(panel.GetShownStatus(), "Restart");
}

} // namespace
} // namespace menutest

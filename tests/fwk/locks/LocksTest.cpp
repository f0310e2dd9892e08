/*
 * Checks a table of prioritized locks by what it reports to the outside: listener calls, actions
 * on a bus, query results and log lines. The fixture wires a small table to a Trace that records
 * both kinds of notice in one journal. Listener calls arrive during the operation itself, while
 * actions are only posted and reach the journal when Flush drives the bus, so a test must flush
 * before it takes the journal. A group is a table of its own that occupies one level of the main
 * table, and many cases check that this level follows the locks inside the group. Later tests
 * cover moving levels, concurrent use and logging.
 */
#include "support/fwk/EventJournal.h"
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TActionMan.h"
#include "fwk/locks/TLocks.h"
#include "fwk/base/TLogManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using wsfwk_sdl2::AHT_MAIN;
using wsfwk_sdl2::TActionMan;
using wsfwk_sdl2::TahCallback;

// Records the listener calls of the main table and the actions that reach the bus, in order.
struct Trace : TLockListener, stationtest::EventJournal {
    void OnUnlocked() override { events.push_back("U"); }
    void OnLocked(uint8_t level) override { events.push_back("L(" + std::to_string(level) + ")"); }
    void OnAdditionallyLocked(uint8_t level, bool locked) override
    {
        events.push_back("A(" + std::to_string(level) + (locked ? ",+)" : ",-)"));
    }
    static void OnAction(void* owner, void* data, const std::string& name)
    {
        // The action's data is a small number carried in the pointer itself, not an address, so it
        // is converted back and never dereferenced. A pass-state lock sends 1 when set and 0 when
        // cleared, giving TiltState=1 and TiltState=0.
        static_cast<Trace*>(owner)->events.push_back(name + "=" + std::to_string(reinterpret_cast<intptr_t>(data)));
    }
};

// The station's layout in small: plain locks, a pass-state lock, a group of bill locks and a
// key lock with an unlock condition.
class LockTable : public ::testing::Test {
protected:
    // Leaves levels 3, 4 and 6 free. Ids are what callers use; levels are positions from 1 and
    // give the priority, the highest set one being the top. The add calls return the level taken,
    // or 0 on refusal, so the assertions also confirm the layout that the tests count on.
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        for (const char* name : {"DoorLocked", "DoorUnlocked", "TiltState", "BillGroupOn", "BillGroupOff", "JamOn",
                                 "KeyOn", "KeyOff"})
            bus.AddActionListener(name, new TahCallback(&Trace::OnAction, &trace), AHT_MAIN);
        locks.SetActionBus(&bus);
        locks.SetListener(&trace);
        ASSERT_EQ(locks.AddLock(1, 101, 0, "Door", 11, "Door open", "DoorLocked", "DoorUnlocked"), 1);
        ASSERT_EQ(locks.AddLock(2, 102, 0, "Tilt", 12, "Tilt", "TiltState", LOCK_PASS_STATE), 2);
        ASSERT_EQ(locks.AddGroup(5, "Bill", 200, 0, "BillGroupOn", "BillGroupOff"), 5);
        // The group's own table, with its own levels starting at 1: Jam is level 1 and Full level
        // 2 there, while both show as level 5 in the main table.
        bill = locks.GetGroup(5);
        ASSERT_NE(bill, nullptr);
        ASSERT_EQ(bill->AppendLock(201, "Jam", 21, "Bill jam", "JamOn"), 1);
        ASSERT_EQ(bill->AppendLock(202, "Full", 22, "Stacker full"), 2);
        ASSERT_EQ(locks.AddLock(7, 107, 0, "Key switch", 17, "Key on", "KeyOn", "KeyOff"), 7);
        // The condition is evaluated at each attempt to unlock and reads the fixture's flag, so a
        // test can allow the key by changing the flag alone.
        locks.SetUnlockCondition(107, [this] { return keyMayUnlock; });
    }
    // The clock is a member of the fixture, so the global time source must let go of it before the
    // fixture is destroyed.
    void TearDown() override { MyUtils::SetTimeSource(nullptr); }

    // Delivers what the operations posted.
    void Flush()
    {
        // Two stages in this order: posted actions are first handed on to the handlers' queues,
        // then the main queue is executed, which calls Trace::OnAction.
        bus.ProcessPostedActions();
        bus.ExecuteQueued(AHT_MAIN);
    }

    MyUtils::ManualTimeSource clock{5000};
    // Bus and trace are declared before the locks that point to them, so they are destroyed after
    // them.
    TActionMan bus;
    Trace trace;
    TLocks locks{"", 0};
    TLocks* bill = nullptr;
    bool keyMayUnlock = false;
};

enum OpKind { LOCK, UNLOCK, FORCE_LOCK, FORCE_UNLOCK, SET_ALL, CLEAR_ALL, UNLOCK_TOP, ALLOW_KEY };

struct Op {
    OpKind kind;
    // An id for the lock and unlock kinds, a level for SET_ALL and CLEAR_ALL, and unused for
    // UNLOCK_TOP and ALLOW_KEY.
    uint32_t arg = 0;
};

struct TraceCase {
    const char* name;
    std::vector<Op> ops;
    std::vector<std::string> traces;   // one per operation
    // Level n is bit n - 1, so 0x7 means that levels 1 to 3 are set.
    uint64_t mask;                     // main table's mask afterwards
};

// The first lock set gives L and the last one cleared gives U; changes while another level is set
// give A with + or -. In the group case lock 201 sets level 5, so 202 adds nothing outside, and
// BillGroupOff comes only when 202, the last one, is cleared. Forcing repeats the notices for an
// unchanged state but does not overrule a condition. SET_ALL 3 with level 2 set posts for level 1
// only, and level 3 counts although no lock is registered there.
const TraceCase kTraceCases[] = {
    {"FirstSecondThenClearBoth",
     {{LOCK, 101}, {LOCK, 102}, {UNLOCK, 101}, {UNLOCK, 102}},
     {"L(1) DoorLocked=0", "A(2,+) TiltState=1", "A(1,-) DoorUnlocked=0", "U TiltState=0"},
     0},
    {"RelockIsQuietUnlessForced",
     {{LOCK, 101}, {LOCK, 101}, {FORCE_LOCK, 101}, {UNLOCK, 101}, {UNLOCK, 101}, {FORCE_UNLOCK, 101}},
     {"L(1) DoorLocked=0", "", "L(1) DoorLocked=0", "U DoorUnlocked=0", "", "U DoorUnlocked=0"},
     0},
    {"GroupLevelMirrorsItsLocks",
     {{LOCK, 201}, {LOCK, 202}, {UNLOCK, 201}, {UNLOCK, 202}},
     {"L(5) JamOn=0 BillGroupOn=0", "", "", "U BillGroupOff=0"},
     0},
    {"GroupBesideAPlainLock",
     {{LOCK, 101}, {LOCK, 202}, {UNLOCK, 101}, {UNLOCK, 202}},
     {"L(1) DoorLocked=0", "A(5,+) BillGroupOn=0", "A(1,-) DoorUnlocked=0", "U BillGroupOff=0"},
     0},
    {"UnlockRefusedByConditionEvenWhenForced",
     {{LOCK, 107}, {UNLOCK, 107}, {FORCE_UNLOCK, 107}, {ALLOW_KEY}, {UNLOCK, 107}},
     {"L(7) KeyOn=0", "", "", "", "U KeyOff=0"},
     0},
    {"ClearAllIgnoresConditionsAndNotifiesOnce",
     {{LOCK, 101}, {LOCK, 107}, {CLEAR_ALL, 64}},
     {"L(1) DoorLocked=0", "A(7,+) KeyOn=0", "U DoorUnlocked=0 KeyOff=0"},
     0},
    {"SetAllPostsForLevelsNotSetYet",
     {{LOCK, 2}, {SET_ALL, 3}, {SET_ALL, 3}},
     {"L(2) TiltState=1", "L(3) DoorLocked=0", ""},
     0x7},
    {"UnlockTopLooksInsideGroups",
     {{LOCK, 101}, {LOCK, 201}, {UNLOCK_TOP}, {UNLOCK_TOP}, {UNLOCK_TOP}},
     {"L(1) DoorLocked=0", "A(5,+) JamOn=0 BillGroupOn=0", "A(5,-) BillGroupOff=0", "U DoorUnlocked=0", ""},
     0},
    {"UnknownIdsAndLevelsAreIgnored",
     {{LOCK, 999}, {UNLOCK, 0}},
     {"", ""},
     0},
};

void PrintTo(const TraceCase& c, std::ostream* os)
{
    *os << c.name;
}

class LockTraces : public LockTable, public ::testing::WithParamInterface<TraceCase> {};

TEST_P(LockTraces, OperationsGiveTheExpectedCallbacksAndActions)
{
    const auto& c = GetParam();
    // The traces are indexed by operation, so a row with too few of them must end the test before
    // the loop.
    ASSERT_EQ(c.ops.size(), c.traces.size());
    for (std::size_t i = 0; i < c.ops.size(); ++i) {
        const Op& op = c.ops[i];
        switch (op.kind) {
        case LOCK:
            // Level numbers below 100 address a level of the main table.
            if (op.arg < 100)
                locks.LockLevel(static_cast<int>(op.arg));
            else
                locks.Lock(op.arg);
            break;
        case UNLOCK: locks.Unlock(op.arg); break;
        case FORCE_LOCK: locks.SetLockState(op.arg, true, true); break;
        case FORCE_UNLOCK: locks.SetLockState(op.arg, false, true); break;
        case SET_ALL: locks.SetAll(static_cast<int>(op.arg), true); break;
        case CLEAR_ALL: locks.SetAll(static_cast<int>(op.arg), false); break;
        case UNLOCK_TOP: locks.UnlockTop(); break;
        case ALLOW_KEY: keyMayUnlock = true; break;
        }
        // Flushing after each operation assigns every action to the step that caused it.
        Flush();
        EXPECT_EQ(trace.Take(), c.traces[i]) << "after operation " << i;
    }
    EXPECT_EQ(locks.GetLockMask(), c.mask);
}

INSTANTIATE_TEST_SUITE_P(Traces, LockTraces, ::testing::ValuesIn(kTraceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows run in order on one table. Id 300 is refused several times and then accepted by the
// append, which shows that a refused call leaves nothing registered. The append lands on 8 because
// level 7 is the highest in use; free lower levels are not filled.
TEST_F(LockTable, RegistrationRefusals)
{
    struct Case {
        const char* what;
        std::function<int()> add;
        int expected;
    } cases[] = {
        {"id inside a group", [&] { return locks.AddLock(10, 202, 0, "Dup", 0, ""); }, 0},
        {"id of a group", [&] { return locks.AppendLock(200, "Dup", 0, ""); }, 0},
        {"id 0", [&] { return locks.AddLock(10, 0, 0, "Zero", 0, ""); }, 0},
        {"level 0", [&] { return locks.AddLock(0, 300, 0, "L0", 0, ""); }, 0},
        {"level 65", [&] { return locks.AddLock(65, 300, 0, "L65", 0, ""); }, 0},
        {"occupied, unknown mode", [&] { return locks.AddLock(1, 300, 0, "Busy", 0, ""); }, 0},
        {"append after the highest", [&] { return locks.AppendLock(300, "Next", 0, ""); }, 8},
        // A group's table checks only itself and its own groups.
        {"parent's id in a group", [&] { return bill->AppendLock(101, "Door again", 0, ""); }, 3},
    };
    // The expressions are stored as functions so that each add happens here, in table order, and
    // not while the array is being built.
    for (const auto& c : cases)
        EXPECT_EQ(c.add(), c.expected) << c.what;
}

TEST_F(LockTable, InsertModesMoveEverythingOfALevelTogether)
{
    locks.Lock(102);   // level 2 set
    locks.Lock(201);   // group level 5 set
    ASSERT_EQ(locks.AddLock(4, 150, 0, "Four", 0, "Four"), 4);
    locks.SetUnlockCondition(150, [] { return false; });
    locks.Lock(150);
    const uint64_t before = locks.GetLockMask();
    // Tilt at level 2, lock 150 at level 4 and the group at level 5, each as bit level - 1.
    EXPECT_EQ(before, (1u << 1) | (1u << 3) | (1u << 4));

    // Mode 3 at level 2: levels 2.. move up by one, the new lock takes level 2 unset.
    EXPECT_EQ(locks.AddLock(2, 160, TLocks::ADD_INSERT_AT, "New", 0, "New"), 2);
    // After the insertion Tilt has moved from 2 to 3, lock 150 from 4 to 5, the group from 5 to 6
    // and the key switch from 7 to 8. Set bits must move along, or a lock would appear open while
    // its neighbour appears locked.
    EXPECT_EQ(locks.GetLockEntryAtLevel(3).id, 102u);
    EXPECT_TRUE(locks.IsLocked(102));
    EXPECT_FALSE(locks.IsLocked(160));
    EXPECT_EQ(locks.GetLockEntryAtLevel(5).id, 150u);
    EXPECT_TRUE(locks.IsLocked(150));
    EXPECT_NE(locks.GetGroup(6), nullptr) << "the group moved with its entry";
    EXPECT_EQ(locks.GetGroup(5), nullptr);
    EXPECT_TRUE(locks.IsLevelLocked(6));
    EXPECT_EQ(locks.GetLockEntryAtLevel(8).id, 107u);

    // The condition moved with lock 150: it still refuses.
    locks.Unlock(150);
    EXPECT_TRUE(locks.IsLocked(150));
    // The group still mirrors into its new level.
    locks.Unlock(201);
    EXPECT_FALSE(locks.IsLevelLocked(6));
    locks.Lock(202);
    EXPECT_TRUE(locks.IsLevelLocked(6));

    // Mode 2 at level 1 puts the lock at level 2; mode 1 replaces in place.
    EXPECT_EQ(locks.AddLock(1, 170, TLocks::ADD_INSERT_ABOVE, "Above", 0, ""), 2);
    EXPECT_EQ(locks.GetLockEntryAtLevel(1).id, 101u);
    // The insertion above level 1 pushed lock 160 from 2 to 3, which is the place the next call
    // replaces.
    EXPECT_EQ(locks.GetLockEntryAtLevel(3).id, 160u);
    EXPECT_EQ(locks.AddLock(3, 180, TLocks::ADD_REPLACE, "Replaced", 0, ""), 3);
    EXPECT_EQ(locks.GetLockEntryAtLevel(3).description, "Replaced");
    // Replacing drops the old id completely, so it is no longer found.
    EXPECT_EQ(locks.FindLock(160), nullptr);
}

// A table has 64 levels, one for each bit of its mask. When all are taken, append, group and
// insert calls return 0, the insert because the top entry has nowhere to move.
TEST_F(LockTable, FullTable)
{
    TLocks full("FULL", 0);
    EXPECT_EQ(full.GetLockLevel(), 0);
    EXPECT_EQ(full.GetHighestUsedLevel(), 0);
    for (uint32_t i = 1; i <= 64; ++i)
        ASSERT_EQ(full.AppendLock(i, "L", 0, ""), static_cast<int>(i));
    EXPECT_EQ(full.GetHighestUsedLevel(), 64);
    EXPECT_EQ(full.AppendLock(65, "L", 0, ""), 0);
    EXPECT_EQ(full.AppendGroup("G", 66), 0);
    EXPECT_EQ(full.AddLock(10, 67, TLocks::ADD_INSERT_AT, "L", 0, ""), 0);
    // A level beyond the end is cut to 64 rather than refused, so all bits are set.
    full.SetAll(100, true);
    EXPECT_EQ(full.GetLockMask(), ~uint64_t{0});
    EXPECT_EQ(full.GetLockLevel(), 64);
    EXPECT_EQ(full.GetTopLockId(), 64u);
    EXPECT_EQ(full.GetLockLevelExceptLevel(64), 63);
    // Level 0 is no real level, so nothing is left out and the highest one remains.
    EXPECT_EQ(full.GetLockLevelExceptLevel(0), 64);
}

TEST_F(LockTable, GroupLevelShowsTheHighestLockOfItsGroup)
{
    locks.Lock(201);
    // A copy of the entry, so it does not follow later changes and has to be read again after the
    // last unlock.
    TLockEntry level5 = locks.GetLockEntryAtLevel(5);
    EXPECT_EQ(level5.id, 200u);
    EXPECT_EQ(level5.description, "Jam");
    EXPECT_EQ(level5.messageId, 21);
    EXPECT_EQ(level5.message, "Bill jam");

    // Full is level 2 inside the group and outranks Jam at level 1, so its message takes over;
    // when it is cleared, Jam's message returns. The entry's id stays that of the group
    // throughout.
    locks.Lock(202);
    EXPECT_EQ(locks.GetLockEntryAtLevel(5).message, "Stacker full");
    locks.Unlock(202);
    EXPECT_EQ(locks.GetLockEntryAtLevel(5).message, "Bill jam");

    locks.Unlock(201);
    // With no lock set inside, the level falls back to message id -1 and a general text.
    level5 = locks.GetLockEntryAtLevel(5);
    EXPECT_EQ(level5.messageId, -1);
    EXPECT_EQ(level5.message, "Group \"Bill\" is locked");
    EXPECT_EQ(level5.description, "Jam") << "the description stays that of the last lock";
}

TEST_F(LockTable, Queries)
{
    EXPECT_EQ(locks.GetTopLockId(), 0u);
    EXPECT_EQ(locks.GetLockLevel(), 0);
    // Sets levels 1, 5 and 2 out of order: the top follows the level and not the order of locking.
    // For a group level, GetTopLockId names the lock inside the group, 202, and not the group's id
    // 200.
    locks.Lock(101);
    locks.Lock(202);
    locks.Lock(102);
    EXPECT_EQ(locks.GetLockLevel(), 5);
    EXPECT_EQ(locks.GetTopLockId(), 202u);
    EXPECT_TRUE(locks.IsLocked(202));
    EXPECT_FALSE(locks.IsLocked(201));
    EXPECT_FALSE(locks.IsLocked(999));

    // Answers which level would be on top if one lock were not set. An unknown id leaves nothing
    // out, so 999 gives the plain top level.
    struct Except {
        uint32_t id;
        int level;
    } excepts[] = {
        {202, 2},   // the group's only set lock: the group level does not count
        {201, 5},   // another lock of the group is set
        {102, 5},
        {999, 5},
    };
    for (const auto& e : excepts)
        EXPECT_EQ(locks.GetLockLevelExcept(e.id), e.level) << e.id;
    locks.Lock(201);
    EXPECT_EQ(locks.GetLockLevelExcept(202), 5);
    EXPECT_EQ(locks.GetTopLockId(), 202u);

    // A set lock answers with its own level in either direction. An unset one gives 0, or with
    // down the next set level below it: 107 at level 7 is open, so the answer is 5.
    struct SetLevel {
        uint32_t id;
        bool down;
        int level;
    } levels[] = {
        {102, false, 2}, {107, false, 0}, {202, false, 2},   // a group lock answers with its level in the group
        {107, true, 5},  {102, true, 2},  {201, true, 1},    {999, true, 0},
    };
    for (const auto& s : levels)
        EXPECT_EQ(locks.GetSetLevelOf(s.id, s.down), s.level) << s.id << " " << s.down;
    EXPECT_EQ(TLocks::GetSetLevel(0), 0);
    // Only the highest set bit counts: bits 0 and 63 together give 64.
    EXPECT_EQ(TLocks::GetSetLevel(0x8000000000000001ull), 64);

    EXPECT_EQ(locks.GetGroupById(200), bill);
    EXPECT_EQ(locks.GetGroupById(101), nullptr);
    int level = 0;
    // Returns the table that holds the lock, here the group, and writes the level within that
    // table.
    EXPECT_EQ(locks.FindLock(202, &level), bill);
    EXPECT_EQ(level, 2);
    // Unknown ids and levels out of range give an entry with id 0, an id that cannot be
    // registered.
    EXPECT_EQ(locks.GetLockEntry(999).id, 0u);
    EXPECT_EQ(locks.GetLockEntryAtLevel(65).id, 0u);
}

TEST_F(LockTable, LockTimesAndTheRawMask)
{
    locks.Lock(101);
    EXPECT_EQ(locks.GetLockTime(101), 5000u);
    clock.Advance(250);
    locks.Lock(101);   // already set: no notice, but the time is refreshed
    EXPECT_EQ(locks.GetLockTime(101), 5250u);
    Flush();
    EXPECT_EQ(trace.Take(), "L(1) DoorLocked=0");
    EXPECT_EQ(locks.GetLockTime(999), 0u);

    const uint64_t saved = locks.GetLockMask();
    // Bit 6 is level 7, the key switch. The whole mask is replaced, so the door's bit is gone
    // until the saved mask is put back.
    locks.SetLockMask(0x40);
    Flush();
    EXPECT_EQ(trace.Take(), "") << "setting the raw mask posts and notifies nothing";
    EXPECT_TRUE(locks.IsLocked(107));
    locks.SetLockMask(saved);
    EXPECT_EQ(locks.GetLockLevel(), 1);
}

// Changes made through the main table also reach locks inside groups, as lock 202 shows. A null
// unlock action means that unlocking posts nothing.
TEST_F(LockTable, EntriesChangeById)
{
    locks.SetLockMessage(202, 99, "Changed");
    locks.SetLockDescription(101, "Front door");
    locks.SetLockActions(101, "KeyOn", nullptr);
    EXPECT_EQ(bill->GetLockEntryAtLevel(2).message, "Changed");
    EXPECT_EQ(bill->GetLockEntryAtLevel(2).messageId, 99);
    EXPECT_EQ(locks.GetLockEntry(101).description, "Front door");
    locks.Lock(101);
    locks.Unlock(101);
    Flush();
    // Both operations come before the single Flush, so the two listener calls stand ahead of the
    // action.
    EXPECT_EQ(trace.Take(), "L(1) U KeyOn=0");
    locks.SetLockMessage(999, 1, "nobody");   // ignored
    locks.SetLockMessageAtLevel(0, 1, "nobody");
}

// Each thread changes only its own lock, so the final state is known although the order is not:
// all are clear except 205, whose thread locks it once more. The group's mask and the main level
// are two separate states, and an update lost between them would leave level 5 wrong.
TEST_F(LockTable, ManyThreadsSettingLocksOfOneGroup)
{
    // Drivers set and clear their own locks while the GUI reads the top lock; at the end the group
    // level must be set exactly while one of its locks is.
    for (uint32_t id = 203; id < 209; ++id)
        ASSERT_NE(bill->AppendLock(id, "Dev", 0, "Device"), 0);
    std::vector<std::thread> threads;
    std::atomic<bool> stop{false};
    for (uint32_t id = 203; id < 209; ++id)
        threads.emplace_back([this, id] {
            for (int i = 0; i < 2000; ++i) {
                locks.Lock(id);
                locks.Unlock(id);
            }
            if (id == 205)
                locks.Lock(id);
        });
    std::thread reader([&] {
        // The results are not checked, as they change constantly; the calls only have to run
        // alongside the writers.
        while (!stop.load()) {
            locks.GetTopLockId();
            locks.GetLockEntryAtLevel(5);
            locks.GetLockLevelExcept(204);
        }
    });
    // The writers are joined before the reader is told to stop, so it keeps reading as long as
    // they change locks.
    for (auto& t : threads)
        t.join();
    stop.store(true);
    reader.join();
    EXPECT_EQ(bill->GetLockMask(), uint64_t{1} << 4);   // 205 sits at level 5 of the group
    EXPECT_TRUE(locks.IsLevelLocked(5));
    EXPECT_EQ(locks.GetTopLockId(), 205u);
    locks.Unlock(205);
    EXPECT_FALSE(locks.IsLevelLocked(5));
    EXPECT_EQ(locks.GetLockEntryAtLevel(5).message, "Group \"Bill\" is locked");
}

// Log lines, read through the log manager's write callback.
class LockLog : public LockTable {
protected:
    // A static function, since the log manager takes a plain callback with a user pointer; the
    // pointer is the fixture's list of lines.
    static void Collect(void* user, const wsfwk_sdl2::TLogEntryPtr& entry, int)
    {
        static_cast<std::vector<std::string>*>(user)->push_back(entry->text);
    }
    void SetUp() override
    {
        LockTable::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("lockslog_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        log.Open((dir / "locks.log").string(), &Collect, &lines);
        // Opening the log also makes it the global one. The locks are given no log manager here,
        // so without this their lines would not arrive.
        ASSERT_EQ(wsfwk_sdl2::GetGlobalLogManager(), &log);
    }
    void TearDown() override
    {
        // The log is closed before its directory is removed, and the base fixture is taken down
        // last, in reverse order of the setup.
        log.Close();
        std::filesystem::remove_all(dir);
        LockTable::TearDown();
    }
    bool Logged(const std::string& text)
    {
        // Poll passes the waiting entries to Collect before the search. Lines are never cleared,
        // so a match may also come from an earlier step of the same test.
        log.Poll();
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::filesystem::path dir;
    wsfwk_sdl2::TLogManager log;
    std::vector<std::string> lines;
};

// One lock in a group gives two lines: one from the group's table with level 1 and id 201, one
// from the main table with level 5 and the group's id 200. The field after "Desc.:" holds the
// lock's message, such as "Bill jam", and not its description.
TEST_F(LockLog, LinesCarryTheTableNameAndTheRefusal)
{
    locks.Lock(201);
    EXPECT_TRUE(Logged("Bill: Jam locked! [Level: 1, ID: 201, Desc.: Bill jam]"));
    EXPECT_TRUE(Logged("LOCK: Jam locked! [Level: 5, ID: 200, Desc.: Bill jam]"));
    locks.Lock(107);
    // Even a forced unlock is refused by the condition and logged as a refusal, while SetAll below
    // clears the same lock without asking it.
    locks.SetLockState(107, false, true);
    EXPECT_TRUE(Logged("LOCK: Can not unlock lock KEY SWITCH! [Level: 7, ID: 107]"));
    EXPECT_TRUE(locks.IsLocked(107));
    locks.SetAll(64, false);
    EXPECT_TRUE(Logged("LOCK: Key switch unlocked! [Level: 7, ID: 107, Desc.: Key on]"));
}

} // namespace

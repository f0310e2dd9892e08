// What the SAS module keeps: the state store the host reads, and the exception queue with its
// priority marks, its limit and its store file across a restart.
#include "sas/TSASExceptions.h"
#include "sas/TSASModule.h"
#include "sas/TSASStateStore.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A store in memory, for the queue's own tests.
class MemoryStore : public ISASExceptionStore {
public:
    bool ReadExceptionText(std::string* text) override
    {
        // The lock covers the whole copy, so a reader on one thread can't see a string that a
        // writer on another is still assigning.
        std::lock_guard<std::mutex> lock(mutex);
        *text = stored;
        return readable;
    }
    bool WriteExceptionText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        stored = text;
        ++writes;
        return true;
    }
    std::mutex mutex;
    std::string stored;
    bool readable = true;
    int writes = 0;
};

// GetException succeeds even when nothing waits and then hands over code 0, so a 0 from here means
// an empty queue. With remove false the entry stays where it is.
uint8_t Take(TSASExceptions& q, bool remove = true)
{
    sas::ExceptionEntry e;
    EXPECT_TRUE(q.GetException(e, remove));
    return e.code;
}

} // namespace

// ---- state store ---------------------------------------------------------------------------

TEST(SasStateStore, MetersArePerGameAndBounded)
{
    TSASStateStore s;
    // Starts at 7 so that the 0 read below proves MeterGet wrote it; an unset meter is a
    // successful read of 0, not a failure.
    uint64_t v = 7;
    EXPECT_EQ(s.MeterSet(1001, 5, 0), -1);
    EXPECT_EQ(s.MeterGet(1001, &v, 0), -1);
    // 1000 is the highest meter. With only 1000 slots per game in one flat table, 3 * 1000 + 1000
    // and 4 * 1000 + 0 would share slot 4000, which is why game 4 is read next.
    EXPECT_EQ(s.MeterSet(1000, 42, 3), 1);
    ASSERT_EQ(s.MeterGet(0, &v, 4), 0);
    EXPECT_EQ(v, 0u) << "meter 1000 of game 3 is not meter 0 of game 4";
    ASSERT_EQ(s.MeterGet(1000, &v, 3), 0);
    EXPECT_EQ(v, 42u);
    EXPECT_EQ(s.MeterSet(5, 100, -1), 1);
    ASSERT_EQ(s.MeterGet(5, &v, 0), 0);
    EXPECT_EQ(v, 100u) << "a game below 0 is game 0";
    EXPECT_EQ(s.MeterGet(5, &v, -1), -1) << "reads take a game in 0..1000";
    EXPECT_EQ(s.MeterSet(5, 1, 1001), -1);
    std::string text;
    ASSERT_EQ(s.MeterGetText(9, &text, 0), 0);
    EXPECT_EQ(text, "0");
    EXPECT_TRUE(s.IsMeterEqual(9, "0", 0));
    // Meter 5 holds 100, so "10" must fail: a comparison by prefix would take it for equal.
    EXPECT_FALSE(s.IsMeterEqual(5, "10", 0));
}

TEST(SasStateStore, ValuesAndConsumingReads)
{
    TSASStateStore s;
    EXPECT_EQ(s.GetBillCountryCode(), 39);
    EXPECT_EQ(s.GetSerialNumber(), "no-serial");
    // An overlong serial number is cut to 39 characters, not refused.
    s.SetSerialNumber(std::string(45, 'x'));
    EXPECT_EQ(s.GetSerialNumber().size(), 39u);

    s.SetEnabledDenominations(std::vector<uint8_t>(21, 2));
    EXPECT_EQ(s.GetEnabledDenominations(), std::vector<uint8_t>{1}) << "21 codes change nothing";
    s.SetEnabledDenominations({1, 2, 6});
    EXPECT_EQ(s.GetEnabledDenominations().size(), 3u);
    // An empty list is ignored like one that is too long, so the three codes set before remain.
    s.SetEnabledDenominations({});
    EXPECT_EQ(s.GetEnabledDenominations().size(), 3u);

    s.SetBATicketState(TSASStateStore::kBAStacked);
    // The argument tells whether to keep the state: true only looks, false consumes it if it is
    // stacked. Hence 2, 2 and then 0.
    EXPECT_EQ(s.GetBATicketState(true), 2);
    EXPECT_EQ(s.GetBATicketState(false), 2);
    EXPECT_EQ(s.GetBATicketState(true), 0) << "a stacked state is read once";
    s.SetBATicketState(TSASStateStore::kBAWaiting);
    EXPECT_EQ(s.GetBATicketState(false), 1);
    EXPECT_EQ(s.GetBATicketState(false), 1) << "waiting is not consumed";

    EXPECT_TRUE(s.IsIdle());
    // One cleared flag is enough to end idle; a new store starts with none cleared.
    s.SetIdleFlag(2, false);
    EXPECT_FALSE(s.IsIdle());

    struct Rtp {
        const char* text;
        unsigned expected;
    } rtps[] = {{"", 0}, {"97x", 0}, {"x97", 0}, {"9650", 9650}};
    // Has to run before the loop, which sets the key for this game and would hide the absent case.
    EXPECT_EQ(s.GetRTP(0), 0u) << "absent";
    for (const Rtp& r : rtps) {
        // Each round overwrites the same key. A text with a stray character gives 0 as a whole:
        // "97x" is not read as 97.
        s.SetGameConfig("RTP", r.text, 0);
        EXPECT_EQ(s.GetRTP(0), r.expected) << r.text;
    }

    EXPECT_EQ(TSASStateStore::GetDenominationCode(0.05), 0x02);
    EXPECT_EQ(TSASStateStore::GetDenominationCode(1.00), 0x06);
    EXPECT_EQ(TSASStateStore::GetDenominationCode(100.0), 0x0A);
    EXPECT_EQ(TSASStateStore::GetDenominationCode(0.0005), 0x1F);
    // A value without a code gives 0; it is not rounded to a neighbour such as 0.05.
    EXPECT_EQ(TSASStateStore::GetDenominationCode(0.07), 0);
}

// ---- exception queue ----------------------------------------------------------------------

TEST(SasExceptionQueue, PriorityMarksComeFirstInCodeOrder)
{
    // Without a store the queue works in memory alone. 0x11 is an ordinary entry, so it comes out
    // after the marks although it was raised first.
    TSASExceptions q(nullptr);
    q.AddException(0x11);
    q.AddException(0x51);
    q.AddException(0x51);
    q.AddException(0x51);
    q.AddException(0x70);
    q.AddException(0x3D);
    q.AddException(0);
    EXPECT_EQ(Take(q, false), 0x3D) << "a look does not take";
    EXPECT_EQ(Take(q), 0x3D);
    EXPECT_EQ(Take(q), 0x51) << "raised three times, reported once";
    EXPECT_EQ(Take(q), 0x70);
    EXPECT_EQ(Take(q), 0x11);
    EXPECT_EQ(Take(q), 0x00) << "code 0 is never queued";
    q.AddException(0x52);
    q.AckPriority(0x52);
    // Acknowledging a code that is not a priority mark must do no harm; the queue still reports
    // empty afterwards.
    q.AckPriority(0x11);
    EXPECT_EQ(Take(q), 0x00);
}

TEST(SasExceptionQueue, AFullQueueDropsItsOldestAndReportsOverflowOnce)
{
    TSASExceptions q(nullptr);
    // Fills the queue exactly to its limit of 32, which is not yet an overflow. The data carries
    // the running number, because the codes repeat every eight entries.
    for (int i = 0; i < 32; ++i)
        q.AddException(static_cast<uint8_t>(0x11 + i % 8), std::to_string(i));
    EXPECT_FALSE(q.IsPending(0x70));
    q.AddException(0x20, "33rd");
    EXPECT_TRUE(q.IsPending(0x70));
    // Taking the 0x70 mark frees no place among the 32 entries, so the next add drops one again,
    // and it does not re-arm the report.
    EXPECT_EQ(Take(q), 0x70);
    q.AddException(0x20, "34th");
    EXPECT_FALSE(q.IsPending(0x70)) << "overflow is reported once until an entry is taken";
    sas::ExceptionEntry e;
    // Leaves 31 entries, so the 35th fits without a drop and brings the count back to 32.
    q.GetException(e, true);
    EXPECT_EQ(e.data, "2") << "entries 0 and 1 were dropped";
    // Full again: the put-back takes the front, the oldest goes.
    q.AddException(0x20, "35th");
    EXPECT_EQ(q.QueuedCount(), 32u);
    q.AddEntry(e, true);
    EXPECT_TRUE(q.IsPending(0x70)) << "taking an entry re-arms the overflow report";
    EXPECT_EQ(Take(q), 0x70);
    sas::ExceptionEntry front;
    // Only a look, so that the count below still shows 32: one entry put back, one dropped.
    q.GetException(front, false);
    EXPECT_EQ(front.data, "2") << "the put-back entry is first";
    EXPECT_EQ(q.QueuedCount(), 32u);
}

TEST(SasExceptionQueue, ReelStopFollowsTheTaken0x88)
{
    TSASExceptions q(nullptr);
    EXPECT_EQ(q.GetLastReelStop(), 255);
    // The stop is the number after the '#' in the data; with nothing after it the value returns to
    // 255, the same as before any stop.
    q.AddException(0x88, "01#5");
    q.AddException(0x88, "01#");
    // Both entries are already queued here, so reading 5 shows the stop is set when an entry is
    // taken, not when it is added.
    Take(q);
    EXPECT_EQ(q.GetLastReelStop(), 5);
    Take(q);
    EXPECT_EQ(q.GetLastReelStop(), 255);
}

TEST(SasExceptionQueue, EveryChangeReachesTheStoreInOrder)
{
    MemoryStore store;
    store.stored = "66#";
    {
        TSASExceptions q(&store);
        EXPECT_EQ(q.QueuedCount(), 1u) << "loaded from the store";
        for (int i = 0; i < 20; ++i)
            q.AddException(0x11, std::to_string(i));
        // Takes the loaded 0x66, leaving 20 of 21. It must come before 0x51 is raised, or it would
        // take the mark and leave 21 entries.
        Take(q);
        q.AddException(0x51);   // a mark: not stored
        // Needed before stored is compared, which is done without the store's lock.
        q.Flush();
        EXPECT_EQ(store.stored, q.Serialize());
    }
    TSASExceptions again(&store);
    EXPECT_EQ(again.QueuedCount(), 20u);
    EXPECT_EQ(Take(again), 0x11);
    EXPECT_FALSE(again.IsPending(0x51)) << "marks are not kept across a restart";
}

TEST(SasExceptionQueue, TheModuleStoreFileSurvivesARestartAndDamage)
{
    stationtest::TempDir dir;
    stationtest::CapturedLog log;
    {
        TSASModule module;
        // Must precede the queue's construction, which already reads the store file or makes it.
        module.SetStoreDirectory(dir.path());
        // Declared after the module so that it is destroyed first: it holds a pointer to the
        // module as its store.
        TSASExceptions q(&module);
        EXPECT_TRUE(std::filesystem::exists(dir.path() + "/SAS_exceptions.db")) << "a missing store is made";
        q.AddException(0x66);
        q.AddException(0x88, "01#17");
        q.Flush();
    }
    {
        TSASModule module;
        module.SetStoreDirectory(dir.path());
        TSASExceptions q(&module);
        ASSERT_EQ(q.QueuedCount(), 2u);
        EXPECT_EQ(Take(q), 0x66);
        EXPECT_EQ(Take(q), 0x88);
        // The data "01#17" came back whole, although '#' also separates tokens in the file.
        EXPECT_EQ(q.GetLastReelStop(), 17);
    }
    {
        // The block closes the stream, so the damaged text is in the file before the next queue
        // loads it.
        std::ofstream broken(dir.path() + "/SAS_exceptions.db", std::ios::binary | std::ios::trunc);
        broken << "11#1Z#4";
    }
    TSASModule module;
    module.SetStoreDirectory(dir.path());
    TSASExceptions q(&module);
    EXPECT_EQ(q.QueuedCount(), 2u) << "0x11 and 0x10 (a bad digit counts as 0) are kept; the cut-off token is not an entry";
    // One message for the whole load, though two tokens are bad. The log spans the test, so the
    // count also shows that neither the missing file nor the good one was reported as damaged.
    EXPECT_EQ(log.Count("the stored exception queue was damaged"), 1);
}

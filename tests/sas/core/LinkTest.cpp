// The SAS timer on the time seam, and the serial link against the host on a pty pair: framing by
// length and by the 30 ms gap, the ring of 64, chirps while the host is silent.
#include "sas/TSASLink.h"
#include "sas/TSASTimer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHost.h"
#include "SasTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// A fresh link reading one end of a pty whose other end the test's host writes. Members are built
// in declaration order and destroyed in reverse, so link must stay last: it is constructed from
// settings and closing and has to go before them.
struct LinkOnPty {
    LinkOnPty(uint32_t linkDownMs = 5000)
    {
        host.SetAnswerWait(0);
        // The port and the timeout are filled in after link was constructed with settings, so they
        // have to be in place before Open.
        settings.port = host.Path();
        settings.linkDownMs = linkDownMs;
        EXPECT_EQ(link.Open(), 1);
        // Bytes go out after the reader has settled, so a test's first message does not race the
        // opening of the port.
        EXPECT_TRUE(stationtest::WaitFor([&] { return link.IsReading(); })) << "the link never settled";
    }
    ~LinkOnPty()
    {
        // The flag is raised before Close, so the link's threads can see the shutdown while Close
        // is under way.
        closing = true;
        link.Close();
    }
    // The next message, within a bound.
    std::vector<uint8_t> Next()
    {
        sas::TSASMessage m;
        std::atomic<bool> got{false};
        // WaitPoll blocks, so it runs on a helper thread and the test bounds the wait. The message
        // is read after join, when the helper no longer writes it.
        std::thread t([&] {
            link.WaitPoll(m);
            got = true;
        });
        const bool ok = stationtest::WaitFor([&] { return got.load(); });
        // Without the stop request a missing message would leave WaitPoll blocked and join would
        // hang the test instead of failing it.
        if (!ok)
            link.RequestStop();
        t.join();
        EXPECT_TRUE(ok) << "no message from the link";
        return sastest::MessageBytes(m);
    }
    sashost::SasHost host;
    TSASChannelSettings settings;
    std::atomic<bool> closing{false};
    TSASLink link{settings, closing};
};

} // namespace

TEST(SasTimer, ExpiresAfterItsDurationAndSurvivesTheWrap)
{
    MyUtils::InstalledClock clock(1000);
    TSASTimer t;
    EXPECT_FALSE(t.IsExpired()) << "a timer never started never expires";
    t.Start(30);
    // Exactly 30 ms is not yet expired; the duration has to be exceeded, which the next tick does.
    clock.Advance(30);
    EXPECT_FALSE(t.IsExpired());
    clock.Advance(1);
    EXPECT_TRUE(t.IsExpired());
    t.Stop();
    EXPECT_FALSE(t.IsExpired());

    // 16 ticks before the 32-bit wrap: reaching 5 makes 16 + 5 = 21 elapsed, and reaching 20 makes
    // 36, past the 30.
    clock.SetTicks(0xFFFFFFF0u);
    t.Start(30);
    clock.SetTicks(5);   // the tick counter wrapped
    EXPECT_EQ(t.Elapsed(), 21u);
    EXPECT_FALSE(t.IsExpired());
    clock.SetTicks(20);
    EXPECT_TRUE(t.IsExpired());
    // A clock set back: the time restarts from 0 instead of a huge value.
    t.Start(30);
    clock.SetTicks(10);
    EXPECT_EQ(t.Elapsed(), 0u);
    EXPECT_FALSE(t.IsExpired());
}

TEST(SasLink, PollsAreFramedByLengthAndFragmentsByTheGap)
{
    LinkOnPty p;
    p.host.Raw({0x01, 0x1A});
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x01, 0x1A})) << "one poll of the table's length";
    p.host.Raw({0x01});
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x01})) << "a lone byte closed by the gap";
    p.host.Raw({0x81, 0x81});
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x81}));
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x81})) << "a general poll is complete at once";
    p.host.Raw({0x01, 0xEE, 0x00});
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x01, 0xEE, 0x00})) << "an unknown code is closed by the gap";
    // The length byte 0x02 gives 2 + 5 = 7 bytes, so the eighth, 0x81, starts a message of its
    // own.
    p.host.Raw({0x01, 0x72, 0x02, 0x00, 0x00, 0x11, 0x22, 0x81});
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x01, 0x72, 0x02, 0x00, 0x00, 0x11, 0x22})) << "length byte + 5";
    EXPECT_EQ(p.Next(), (std::vector<uint8_t>{0x81}));
}

// The channel behind: the ring keeps the newest 64, so what came last (the host's poll after a
// burst) is still there; the burst's drops are logged once, counted.
TEST(SasLink, AFullRingDropsItsOldestAndLogsTheBurstOnce)
{
    stationtest::CapturedLog log;
    LinkOnPty p;
    std::vector<uint8_t> polls;
    // One-byte general polls cycling 81, 82, 83, so neighbours differ and a swap shows. Nothing
    // reads during the burst: 70 - 64 = 6 are lost, the last at index 5, which is 0x83.
    for (int i = 0; i < 70; ++i)
        polls.push_back(static_cast<uint8_t>(0x81 + i % 3));
    p.host.Raw(polls);
    // Reading before the sixth drop would free places in the ring and change the count.
    ASSERT_TRUE(stationtest::WaitFor([&] { return p.link.DroppedPolls() == 6; })) << "six were not dropped";
    for (int i = 6; i < 70; ++i)
        ASSERT_EQ(p.Next(), std::vector<uint8_t>{polls[static_cast<size_t>(i)]}) << "in order, message " << i;
    ASSERT_TRUE(stationtest::WaitFor([&] { return log.Count("RX SAS Poll discarded. Polls input buffer is full") == 1; }));
    EXPECT_EQ(log.Count("Polls input buffer is full: 6 dropped, the oldest first (the last: |83 )"), 1)
        << "one line for the burst, with its count";
}

TEST(SasLink, ASilentHostGetsChirpsOfTheAddress)
{
    stationtest::CapturedLog log;
    // A 300 ms limit instead of the default 5000 brings on the silence quickly.
    LinkOnPty p(300);
    std::atomic<bool> stop{false};
    std::thread channel([&] {
        sas::TSASMessage m;
        while (!stop.load() && p.link.WaitPoll(m) == 1 && !stop.load()) {
        }
    });
    EXPECT_TRUE(p.host.WaitChirps(3, 10000 * stationtest::kTimeFactor)) << "fewer than 3 chirps";
    EXPECT_GE(p.host.LastChirpGap(), 150) << "chirps repeat every 200 ms, not faster";
    EXPECT_EQ(log.Count("SAS communication broken."), 1) << "once per silence";
    EXPECT_FALSE(p.link.IsUp());
    EXPECT_LE(log.Count("refused the change"), 1) << "a refused parity change is logged once";
    // The flag goes up before the stop request, so the loop, once released, does not wait again.
    stop = true;
    p.link.RequestStop();
    channel.join();
    EXPECT_FALSE(p.link.MarkApplied()) << "back to SPACE right after each chirp";
}

// The channel against the SAS host on a pty pair: when the link comes up, exceptions with their
// implied acknowledges and retries, long polls and their acknowledges, bad CRCs, late answers,
// real-time reporting, chirps, the handpay watch and communication lost.
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "sas/protocol/SASAnswers.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <string>
#include <numeric>
#include <thread>

using sashost::Answer;
using Kind = sashost::Answer::Kind;

// A module that answers 0x1A with its credits meter, switches real-time reporting with 0x0E and
// acknowledges it, and counts what the channel reports after sending and after the host's
// acknowledge.
class SasChannelTestModule : public TSASModule {
public:
    uint64_t GetHandpayAmount() override { return handpay.load(); }
    int GetHandpayType() override { return handpay.load() != 0 ? 2 : 0; }

    void Answer(const sas::TSASMessage& poll, sas::TSASMessage& answer, TSASChannel& channel) override
    {
        const uint8_t a = channel.Settings().address;
        ++asked;
        if (delayMs.load() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        if (poll.Code() == 0x1A) {
            answer.Append(a);
            answer.Append(0x1A);
            answer.AppendBCD(credits, 4);
            answer.AppendCrcOfContent();
        } else if (poll.Code() == 0x0E) {
            channel.SetRealTimeReporting(poll.ByteAt(2) == 1);
            sas::BuildAckResponse(answer, sas::AckKind::Ack, a);
        } else if (poll.Code() == 0x09) {
            sas::BuildAckResponse(answer, sas::AckKind::Ack, a);
        } else if (poll.Code() == 0x01 || poll.Code() == 0x02) {
            TSASModule::Answer(poll, answer, channel);   // the station's own responder
        }
    }
    // The host's lock (0x01) and enable (0x02), in the order the station carried them out: "L", "U".
    int OnLockRequest() override
    {
        std::lock_guard<std::mutex> lock(playMutex);
        play += "L";
        return 0;
    }
    int OnUnlockRequest() override
    {
        std::lock_guard<std::mutex> lock(playMutex);
        play += "U";
        return 0;
    }
    std::string Play()
    {
        std::lock_guard<std::mutex> lock(playMutex);
        return play;
    }
    std::mutex playMutex;
    std::string play;
    void AfterSend(const sas::TSASMessage&, TSASChannel&) override { ++sent; }
    void AfterAck(const sas::TSASMessage&, TSASChannel&) override { ++acked; }

    uint64_t credits = 1234;
    std::atomic<int> delayMs{0};
    std::atomic<uint64_t> handpay{0};
    std::atomic<int> sent{0}, acked{0}, asked{0};
};

class SasChannelTest : public ::testing::Test {
protected:
    void StartChannel(uint32_t linkDownMs = 5000) { StartOn(host, linkDownMs, TSASChannelSettings::Framing::Auto); }
    void StartOn(sashost::SasHost& on, uint32_t linkDownMs, TSASChannelSettings::Framing framing)
    {
        sas::gTrace = std::getenv("SAS_TEST_TRACE") != nullptr;
        // An answer comes within milliseconds; the bound is for a busy machine (a late answer
        // would be taken for the next poll's).
        on.SetAnswerWait(400 * stationtest::kTimeFactor);
        module.SetStoreDirectory(dir.path());
        TSASChannelSettings& s = module.ChannelSettings();
        s.port = on.Path();
        s.framing = framing;
        s.address = 1;
        s.linkDownMs = linkDownMs;
        // Generous on a busy machine; the late-answer test goes past it on purpose.
        s.maxAnswerMs = 250;
        ASSERT_EQ(module.Start(), 0);
        ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->Link().IsReading(); }));
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const auto& line : log.Lines())
                std::printf("log: %s\n", line.second.c_str());
        module.RequestClose();
        module.Stop();
    }
    void BringUp() { BringUpOn(host); }
    void BringUpOn(sashost::SasHost& on)
    {
        on.Sync();
        ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->Link().IsUp(); })) << "link never up";
    }
    TSASExceptions& Queue() { return module.GetChannel()->Exceptions(); }

    stationtest::TempDir dir;
    stationtest::CapturedLog log;
    sashost::SasHost host;
    SasChannelTestModule module;
};

TEST_F(SasChannelTest, TheLinkComesUpOnlyAfterASyncOrAPollForAnotherAddress)
{
    StartChannel();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(host.GeneralPoll().kind, Kind::None) << "polls for this station alone bring nothing up";
    EXPECT_EQ(host.LongPoll(0x1A).kind, Kind::None);
    EXPECT_FALSE(module.GetChannel()->Link().IsUp());
    EXPECT_TRUE(module.IsLinkDown());
    EXPECT_EQ(host.OtherGeneralPoll().kind, Kind::None) << "traffic for another station is not answered";
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->Link().IsUp(); }));
    const Answer a = host.GeneralPoll();
    EXPECT_EQ(a.kind, Kind::Exception);
    EXPECT_EQ(a.code, 0x00) << "nothing to report";
    EXPECT_FALSE(module.GetChannel()->IsCommunicationLost());
}

TEST_F(SasChannelTest, AnExceptionIsRetriedUntilAcknowledgedOrOfferedThreeTimes)
{
    StartChannel();
    BringUp();
    module.AddException(0x11);
    EXPECT_EQ(host.GeneralPoll().code, 0x11);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "acknowledged by a different poll";

    module.AddException(0x11);
    module.AddException(0x12);
    EXPECT_EQ(host.GeneralPoll().code, 0x11);
    EXPECT_EQ(host.Repeat().code, 0x11) << "a repeated general poll is a negative acknowledge";
    EXPECT_EQ(host.Repeat().code, 0x11) << "third offer";
    EXPECT_EQ(host.Repeat().code, 0x12) << "after three unacknowledged polls 0x11 counts as delivered";
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00);
}

TEST_F(SasChannelTest, ALongPollAnswerIsAcknowledgedOnlyByADifferentPoll)
{
    StartChannel();
    BringUp();
    const Answer first = host.LongPoll(0x1A);
    ASSERT_EQ(first.kind, Kind::Framed);
    EXPECT_EQ(first.bytes, (std::vector<uint8_t>{0x01, 0x1A, 0x00, 0x00, 0x12, 0x34, first.bytes[6], first.bytes[7]}));
    EXPECT_EQ(host.Repeat().kind, Kind::Framed) << "a retransmission is answered again";
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.sent.load() == 2; }));
    EXPECT_EQ(module.acked.load(), 0) << "the same code again is no acknowledge";
    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.acked.load() == 1; })) << "the sync acknowledged it";
}

TEST_F(SasChannelTest, BadCrcFragmentsAndUnknownCodes)
{
    StartChannel();
    BringUp();
    std::vector<uint8_t> bad{0x01, 0x0E, 0x01};
    sashost::AppendCrc(bad);
    bad.back() ^= 0x5A;
    const Answer nack = host.Raw(bad);
    EXPECT_EQ(nack.kind, Kind::Nack) << "an S poll with a bad CRC";
    EXPECT_EQ(nack.bytes, std::vector<uint8_t>{0x81});
    std::vector<uint8_t> badM{0x01, 0x09, 0x00, 0x00, 0x01};
    sashost::AppendCrc(badM);
    badM[5] ^= 1;
    EXPECT_EQ(host.Raw(badM).kind, Kind::Nack) << "an M poll with a bad CRC";
    EXPECT_EQ(host.LongPoll(0x09, {0x00, 0x00, 0x01}, true).kind, Kind::Ack);
    EXPECT_EQ(host.Raw({0x01}).kind, Kind::None) << "a fragment is not answered";
    EXPECT_EQ(host.Raw({0x01, 0xEE, 0x00, 0x00}).kind, Kind::None) << "an unknown code is not answered";
    // A poll cut short whose CRC still holds over what came (the host counted its length wrong):
    // closed by the gap, never answered, nor read past its end.
    EXPECT_EQ(host.LongPoll(0x09, {0x00, 0x00}, true).kind, Kind::None) << "a short M poll with a good CRC";
    EXPECT_EQ(host.LongPoll(0x0E, {}, true).kind, Kind::None) << "a short S poll with a good CRC";
    EXPECT_EQ(host.LongPoll(0x1A).kind, Kind::Framed) << "the next poll is framed as usual";
}

TEST_F(SasChannelTest, ALateAnswerIsDroppedWithAWarning)
{
    StartChannel();
    BringUp();
    module.delayMs = 400;
    host.SetAnswerWait(800);
    EXPECT_EQ(host.LongPoll(0x1A).kind, Kind::None);
    ASSERT_TRUE(stationtest::WaitFor([&] { return log.Count("SAS Poll not sent (1 1a 0 0 12 34 ") == 1; }));
    EXPECT_EQ(log.Count("configured max_response_time(250)"), 1);
    EXPECT_EQ(module.sent.load(), 0);
    module.delayMs = 0;
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    EXPECT_EQ(host.LongPoll(0x1C).kind, Kind::None) << "(0x1C has no answer here)";
    EXPECT_EQ(host.LongPoll(0x1A).kind, Kind::Framed);
}

TEST_F(SasChannelTest, RealTimeReportingFramesExceptionsAsEvents)
{
    StartChannel();
    BringUp();
    EXPECT_EQ(host.LongPoll(0x0E, {0x01}, true).kind, Kind::Ack);
    const Answer none = host.GeneralPoll();
    ASSERT_EQ(none.kind, Kind::RealTime);
    std::vector<uint8_t> expected{0x01, 0xFF, 0x00};
    sashost::AppendCrc(expected);
    EXPECT_EQ(none.bytes, expected) << "an empty queue in real-time mode";

    module.AddException(0x7F, "500#");
    const Answer event = host.LongPoll(0x1A);
    ASSERT_EQ(event.kind, Kind::Framed);
    EXPECT_EQ(event.bytes[1], 0xFF) << "a waiting event answers a long poll";
    EXPECT_EQ(event.bytes[2], 0x7F);
    EXPECT_EQ(host.Repeat().bytes[2], 0x7F) << "the same poll again: the event was not taken, it is sent again";
    host.Ack();
    EXPECT_EQ(host.LongPoll(0x1A).bytes[1], 0x1A) << "acknowledged: the long poll is answered";

    module.AddException(0x1F);
    EXPECT_EQ(host.LongPoll(0x1A).bytes[1], 0x1A) << "0x1F first: long polls are answered normally";
}

TEST_F(SasChannelTest, AfterChirpsTheFirstAnswerIsInTime)
{
    StartChannel(300);
    BringUp();
    const int broken = log.Count("SAS communication broken.");
    const int chirps = host.Chirps();
    EXPECT_TRUE(host.WaitChirps(chirps + 3, 10000 * stationtest::kTimeFactor)) << "no chirps after the silence";
    EXPECT_EQ(log.Count("SAS communication broken."), broken + 1) << "once for the silence";
    host.Sync();
    const Answer a = host.GeneralPoll();
    EXPECT_EQ(a.kind, Kind::Exception) << "answered at once, within the window, after the chirps";
    // Twenty long polls go on whatever the pty did with the parity changes.
    for (int i = 0; i < 20; ++i) {
        host.Sync();
        ASSERT_EQ(host.LongPoll(0x1A).kind, Kind::Framed) << "long poll " << i;
    }
    EXPECT_LE(log.Count("refused the change"), 1) << "a refused parity change is logged once";
}

TEST_F(SasChannelTest, AnUncollectedHandpayIsRaisedAgainAndSilenceIsCommunicationLost)
{
    MyUtils::InstalledClock clock(5000);
    StartChannel(1000000);
    BringUp();
    module.handpay = 500;
    module.AddException(0x51);
    EXPECT_EQ(host.GeneralPoll().code, 0x51);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00);
    clock.Advance(15001);
    host.Ack();   // the watch is looked at with each poll
    EXPECT_EQ(host.GeneralPoll().code, 0x51) << "no 0x1B within 15 s while the handpay is pending";
    EXPECT_EQ(log.Count("SAS poll for 0x51 was not received within 15000 ms. Another HAND_PAY_JACKPOT_IS_PENDING"), 1);
    host.Ack();
    EXPECT_EQ(host.LongPoll(0x1B).kind, Kind::None) << "(0x1B has no answer here; it collects the watch)";
    clock.Advance(15001);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "collected by 0x1B: not raised again";

    EXPECT_FALSE(module.GetChannel()->IsCommunicationLost());
    clock.Advance(30001);
    EXPECT_TRUE(module.GetChannel()->IsCommunicationLost()) << "30 s without a poll or an acknowledge";
    host.GeneralPoll();
    host.Ack();
    EXPECT_TRUE(stationtest::WaitFor([&] { return !module.GetChannel()->IsCommunicationLost(); }))
        << "a poll for this station and an acknowledge end it";
    // The channel's threads read the clock: they end before it goes.
    module.RequestClose();
    module.Stop();
}

// Nothing addressed to 0 is answered, not even a bad CRC with a negative acknowledge: on a
// multi-drop line every machine would answer at once. Commands for the whole loop are carried
// out; any other broadcast is let go.
TEST_F(SasChannelTest, BroadcastsAreNeverAnswered)
{
    StartChannel();
    BringUp();
    auto withCrc = [](std::vector<uint8_t> bytes, bool bad) {
        sashost::AppendCrc(bytes);
        if (bad)
            bytes.back() ^= 0xFF;
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"a read poll", {0x00, 0x1A}},
        {"a command with a bad CRC", withCrc({0x00, 0x02}, true)},
        {"a clock set with a bad CRC", withCrc({0x00, 0x7F, 0x01, 0x02, 0x20, 0x26, 0x10, 0x00, 0x00}, true)},
        {"a multi-game read", withCrc({0x00, 0x52, 0x00, 0x00}, false)},
        {"a poll for one machine (ROM signature)", withCrc({0x00, 0x21, 0x00, 0x00}, false)},
        {"real-time reporting on for the whole loop", withCrc({0x00, 0x0E, 0x01}, false)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(host.Raw(r.bytes).kind, Kind::None) << r.what;
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->IsRealTimeReporting(); }))
        << "the loop command was carried out";
    EXPECT_EQ(module.asked.load(), 1) << "only the loop command reached the responder";
    EXPECT_EQ(module.sent.load(), 0);
    host.Ack();
    const Answer a = host.LongPoll(0x1A);
    EXPECT_EQ(a.kind, Kind::Framed) << "a poll for this station is answered as ever";
}

// 0x88 (a reel stopped) is a real-time event: in ordinary mode it is never offered, and the
// station does not even queue it; what it carries stays readable.
TEST_F(SasChannelTest, ARealTimeOnlyExceptionIsNotOfferedInOrdinaryMode)
{
    StartChannel();
    BringUp();
    Queue().AddException(0x88, "01#17");   // left from real-time mode
    Queue().AddException(0x11);
    EXPECT_EQ(host.GeneralPoll().code, 0x11) << "0x88 passed over";
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00);
    host.Ack();
    EXPECT_EQ(Queue().GetLastReelStop(), 17);

    module.AddException(0x88, "01#5");
    EXPECT_EQ(Queue().QueuedCount(), 0u) << "not queued in ordinary mode";
    EXPECT_EQ(Queue().GetLastReelStop(), 5) << "its stop is kept for 0x8F";

    EXPECT_EQ(host.LongPoll(0x0E, {0x01}, true).kind, Kind::Ack);
    module.AddException(0x88, "01#9");
    const Answer event = host.GeneralPoll();
    ASSERT_EQ(event.kind, Kind::RealTime);
    std::vector<uint8_t> expected{0x01, 0xFF, 0x88, 0x01, 0x09};
    sashost::AppendCrc(expected);
    EXPECT_EQ(event.bytes, expected) << "reel 1 stopped at 9";
}

// A poll the channel takes after the host's window has passed is let go: not answered, not
// carried out, and an exception it would have carried is not used up by it.
TEST_F(SasChannelTest, APollTakenTooLateIsLetGoAndUsesUpNoOffer)
{
    StartChannel();
    BringUp();
    module.AddException(0x11);
    module.delayMs = 400;   // the answer to 0x1A is ready after the 250 ms window
    host.SetAnswerWait(800);
    EXPECT_EQ(host.Frames({{0x01, 0x1A}, {0x81}}, true).kind, Kind::None)
        << "a late read and the general poll right behind it";
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->AnswerTimes().stale == 1; }))
        << "the general poll was not let go";
    EXPECT_EQ(module.GetChannel()->AnswerTimes().late, 1u);
    module.delayMs = 0;
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    EXPECT_EQ(host.GeneralPoll().code, 0x11);
    EXPECT_EQ(host.Repeat().code, 0x11);
    EXPECT_EQ(host.Repeat().code, 0x11) << "three offers that went out";
    EXPECT_EQ(host.Repeat().code, 0x00) << "delivered after the third";
    const SASAnswerTimes times = module.GetChannel()->AnswerTimes();
    EXPECT_EQ(times.sent, std::accumulate(times.perMs, times.perMs + SASAnswerTimes::kBuckets, 0u))
        << "every answer sent has its time";
    EXPECT_LE(times.maxMs, 250u);
}

// A burst of line noise framed into many short messages: the log says so once, not per message,
// and the host's poll after it is answered.
TEST_F(SasChannelTest, ANoiseBurstIsLoggedOnceAndThePollAfterItAnswered)
{
    StartChannel();
    BringUp();
    // Every byte with its top bit: each a one-byte message (a general poll for some address), the
    // most messages 4 KiB can make.
    std::vector<uint8_t> noise(4096);
    uint32_t state = 20251216;
    for (uint8_t& b : noise) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(0x80 | state >> 16);
    }
    host.Raw(noise);
    // The host's next poll comes once the line has been quiet (without the wake-up bit a poll run
    // straight into the noise would be part of it).
    ASSERT_TRUE(stationtest::WaitFor([&] { return module.GetChannel()->Link().IsSettled(); }))
        << "the channel never took what the noise made";
    host.Sync();
    const Answer a = host.LongPoll(0x1A);
    EXPECT_EQ(a.kind, Kind::Framed) << "the poll after the burst";
    EXPECT_GT(module.GetChannel()->Link().DroppedPolls(), 0) << "the ring overflowed";
    EXPECT_LE(log.Count("RX SAS Poll discarded. Polls input buffer is full"), 2)
        << "one line a burst, not one a message";
}

// On a line that carries the wake-up bit (here a host on a pty that sends the marks a UART makes)
// a fragment, an unknown code or noise right before a poll costs nothing: the poll is answered.
TEST_F(SasChannelTest, OnTheWakeUpBitWhatCameBeforeAPollDoesNotLoseIt)
{
    sashost::SasHost::Options options;
    options.marks = true;
    sashost::SasHost marked(options);
    ASSERT_TRUE(marked.IsOpen()) << marked.Error();
    StartOn(marked, 5000, TSASChannelSettings::Framing::WakeUp);
    BringUpOn(marked);
    EXPECT_TRUE(module.GetChannel()->Link().FramesOnWakeUp());
    const std::vector<uint8_t> credits{0x01, 0x1A};
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> frames;
        std::vector<uint8_t> noise;
    } rows[] = {
        {"a fragment", {{0x01}, credits}, {}},
        {"an unknown code", {{0x01, 0xEE, 0x00}, credits}, {}},
        {"a poll cut short", {{0x01, 0x72, 0x10, 0x00, 0x00}, credits}, {}},
        {"noise", {credits}, {0x01, 0x1A, 0x81, 0x55}},
    };
    for (const auto& r : rows) {
        const Answer a = marked.Frames(r.frames, false, r.noise);
        EXPECT_EQ(a.kind, Kind::Framed) << r.what;
        EXPECT_EQ(a.code, 0x1A) << r.what;
        marked.Ack();
    }
    EXPECT_EQ(module.GetChannel()->Link().BrokenPolls(), 3u);
    EXPECT_EQ(module.GetChannel()->Link().NoiseBytes(), 4u);
}

// Lock and enable play in pairs at the shortest spacing a host may use (each poll sent as soon as
// the answer to the one before it has ended, which also acknowledges that answer): every poll of
// every pair is acknowledged and carried out, in the order sent, and play ends enabled.
TEST_F(SasChannelTest, LockAndEnablePairsBackToBackAreEachAnsweredAndCarriedOutInOrder)
{
    StartChannel();
    BringUp();
    constexpr int kPairs = 100;
    std::string expected;
    for (int i = 0; i < kPairs; ++i) {
        SCOPED_TRACE("pair " + std::to_string(i));
        const Answer locked = host.LongPoll(0x01, {}, true);
        ASSERT_EQ(locked.kind, Kind::Ack) << sashost::KindName(locked.kind);
        const Answer enabled = host.LongPoll(0x02, {}, true);
        ASSERT_EQ(enabled.kind, Kind::Ack) << sashost::KindName(enabled.kind);
        expected += "LU";
    }
    EXPECT_TRUE(stationtest::WaitFor([&] { return module.Play().size() >= expected.size(); }))
        << "carried out: " << module.Play().size() << " of " << expected.size();
    EXPECT_EQ(module.Play(), expected) << "every lock followed by its enable, none lost";
}

// The station's answers to the host's read, control and multi-game long polls, byte for byte,
// from a meter fixture in the module's store. The expected frames are closed with the host's own
// CRC (support/sas), which shares no code with the station's.
#include "fwk/core/TAppParam.h"
#include "sas/SASMeterIds.h"
#include "sas/SASPollResponses.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/sas/SasHostCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The module with its hooks counted.
class CountingModule : public TSASModule {
public:
    // The hooks do nothing but count and return the count, so a test can tell how often a poll
    // reached the module.
    int OnLockRequest() override { return ++locks; }
    int OnUnlockRequest() override { return ++unlocks; }
    int OnSoundEnable() override { return ++soundOn; }
    int OnSoundDisable() override { return ++soundOff; }
    int OnRemoteHandpayReset() override { return ++handpayResets; }
    // Stores the last request, 0 or 1. The starting value -1 means never called, so a disable can
    // be told from no call at all.
    int SetAutoRebet(bool enable) override
    {
        rebet = enable ? 1 : 0;
        return 0;
    }
    int locks = 0, unlocks = 0, soundOn = 0, soundOff = 0, handpayResets = 0, rebet = -1;
};

// Works on its own copy and appends the CRC over everything passed in, address byte included.
Bytes Framed(Bytes bytes)
{
    sashost::AppendCrc(bytes);
    return bytes;
}

// Strings byte groups together in order, so that an expected frame can be written field by field.
Bytes Joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Fixture without a serial line: Ask passes a poll straight to the module and returns the bytes it
// would send. Hooks that the module defers run only when a test calls ExecuteDeferredMethods.
class SasPollAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's clock polls never reach the machine's clock.
        MyUtils::SetCommandRunner(&commands);
        app = std::make_unique<stationtest::GameTestApp>();
        // The IDs are assigned before the module is made, so that meters set through Meter find
        // the station's counters in place.
        SASMeterIds::AssignStationCounters();
        module = new CountingModule();
        module->Register(app.get(), "SAS1", nullptr);
        module->SetStoreDirectory(dir.path());
        channel = std::make_unique<TSASChannel>(module);
        // Polls in this file begin with 0x01 to match this address; 0x00 is the broadcast.
        channel->Settings().address = 1;
    }
    void TearDown() override
    {
        // Taken down in reverse: the channel was built on the module, so it goes first. The module
        // then leaves the application before it is deleted, and the application goes last of the
        // three.
        channel.reset();
        app->RemoveModule(module);
        delete module;
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetCommandRunner(nullptr);
    }
    // The station's answer to the bytes; with crc the host's CRC closes the poll first.
    Bytes Ask(Bytes poll, bool crc = false)
    {
        if (crc)
            sashost::AppendCrc(poll);
        // Fresh messages for each call, so nothing of an earlier poll can show up in a later
        // answer.
        sas::TSASMessage message, answer;
        message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
        module->Answer(message, answer, *channel);
        // If the module stays silent the answer has length 0, and the caller gets an empty vector.
        return Bytes(answer.Data(), answer.Data() + answer.Length());
    }
    // Game 0 is the machine as a whole, and it is the one that the answers in these tests report
    // on.
    void Meter(uint16_t id, uint64_t value, int game = 0) { module->GetStateStore()->MeterSet(id, value, game); }
    TSASStateStore& Store() { return *module->GetStateStore(); }

    MyUtils::RecordingCommandRunner commands;
    stationtest::TempDir dir{"sas-polls"};
    std::unique_ptr<stationtest::GameTestApp> app;
    CountingModule* module = nullptr;
    std::unique_ptr<TSASChannel> channel;
};

TEST_F(SasPollAnswers, MeterPollsSendTheirMetersAsFourBcdBytes)
{
    Meter(SASMeterIds::TotalCancelledCredits, 1234);
    // Nine digits where four BCD bytes hold eight, so the answers carry 23456789.
    Meter(SASMeterIds::TotalCoinIn, 123456789);
    Meter(SASMeterIds::TotalCoinOut, 2);
    Meter(SASMeterIds::TotalDrop, 3);
    Meter(SASMeterIds::GamesPlayed, 5);
    Meter(SASMeterIds::CurrentCredits, 9000);
    Meter(SASMeterIds::GamesSincePowerReset, 12);
    // Sent in a field of two bytes, so only the last four digits, 3456, come through.
    Meter(SASMeterIds::GamesSinceDoorClosure, 123456);
    Meter(SASMeterIds::Bills20, 7);
    Meter(SASMeterIds::Bills100, 2);
    struct Row {
        uint8_t code;
        Bytes fields;
    };
    const Bytes zero4 = {0, 0, 0, 0};
    // The longer answers string single meters together. 0x0F sends cancelled credits, coin in,
    // coin out, drop, jackpot and games played; 0x19 sends the same without the first. 0x1E lists
    // six bill counts, with the 20s in fourth and the 100s in sixth place.
    for (const Row& r : {
             Row{0x10, {0x00, 0x00, 0x12, 0x34}},
             Row{0x11, {0x23, 0x45, 0x67, 0x89}},   // 123456789: the digit above eight is dropped
             Row{0x1A, {0x00, 0x00, 0x90, 0x00}},
             Row{0x14, zero4},                      // the total jackpot is no counter: always 0
             Row{0x0F, Joined({{0x00, 0x00, 0x12, 0x34}, {0x23, 0x45, 0x67, 0x89}, {0, 0, 0, 2}, {0, 0, 0, 3}, zero4,
                               {0, 0, 0, 5}})},
             Row{0x19, Joined({{0x23, 0x45, 0x67, 0x89}, {0, 0, 0, 2}, {0, 0, 0, 3}, zero4, {0, 0, 0, 5}})},
             Row{0x18, {0x00, 0x12, 0x34, 0x56}},   // two 2-byte fields
             Row{0x1E, Joined({zero4, zero4, zero4, {0, 0, 0, 7}, zero4, {0, 0, 0, 2}})},
             Row{0x35, {0, 0, 0, 7}},
             Row{0x37, {0, 0, 0, 2}},
         }) {
        // These polls are sent without a CRC, while the answers to them are always expected with
        // one.
        EXPECT_EQ(Ask({0x01, r.code}), Framed(Joined({{0x01, r.code}, r.fields}))) << std::hex << int(r.code);
    }
}

TEST_F(SasPollAnswers, ReadPollsOfMachineInformation)
{
    // Fixes the time, so that the bytes of the 0x7E answer can be written down in advance.
    MyUtils::InstalledClock clock;   // 2026-12-14 00:00 UTC
    Store().SetSerialNumber("AB12");
    Store().SetEnabledDenominations({0x01, 0x02});
    Store().SetPlayerDenomination(0x02);
    Store().SetRTP(9650, 0);
    module->SetPaytableId("PT0042");
    struct Row {
        uint8_t code;
        Bytes fields;   // empty: no answer at all
    };
    // Two answers start with a length. For 0x54 it is 7, three version characters and the four of
    // "AB12"; for 0xB2 it is 3, the count byte and two denomination codes.
    for (const Row& r : {
             Row{0x54, {0x07, '6', '0', '2', 'A', 'B', '1', '2'}},
             Row{0xB1, {0x02}},
             Row{0xB2, {0x03, 0x02, 0x01, 0x02}},
             Row{0x7E, {0x12, 0x14, 0x20, 0x26, 0x00, 0x00, 0x00}},
             Row{0x51, {0x00, 0x00}},
             Row{0x55, {}},   // the station reports no games: no selected game
             Row{0x56, {}},
             Row{0x47, {}},   // in the table, but the station has no coin acceptor to report
             Row{0xB3, {}},
         }) {
        // A row without fields expects complete silence, not a frame with nothing but header and
        // CRC.
        const Bytes expected = r.fields.empty() ? Bytes{} : Framed(Joined({{0x01, r.code}, r.fields}));
        EXPECT_EQ(Ask({0x01, r.code}), expected) << std::hex << int(r.code);
    }
    // Identity: the maximum bet is 255 for a value that does not fit one byte, or none.
    struct BetRow {
        const char* maxBet;
        uint8_t sent;
    };
    // Only 25 is sent as it stands. 500 does not fit one byte, and an empty text, 0 and "x" give
    // no usable maximum.
    for (const BetRow& b : {BetRow{"500", 255}, BetRow{"", 255}, BetRow{"0", 255}, BetRow{"25", 25}, BetRow{"x", 255}}) {
        Store().SetGameConfig("MAX_BET", b.maxBet, 0);
        // Twenty bytes, with the bet in seventh place. The paytable ID and the payback, 9650,
        // close them as ASCII characters.
        const Bytes fields = {'K', 'O', 'R', 'V', 'A', 0x01, b.sent, 0x00, 0x00, 0x00,
                              'P', 'T', '0', '0', '4', '2', '9', '6', '5', '0'};
        EXPECT_EQ(Ask({0x01, 0x1F}), Framed(Joined({{0x01, 0x1F}, fields}))) << "MAX_BET \"" << b.maxBet << "\"";
    }
    // A payback shorter than four digits is four ASCII digits in 0x1F as in 0x53 (never digits
    // followed by zero bytes: a host compares the two byte for byte).
    Store().SetRTP(95, 0);
    const Bytes short1F = Ask({0x01, 0x1F});
    ASSERT_EQ(short1F.size(), 24u);
    // The payback is the last field: two header bytes and sixteen field bytes come before it, and
    // the CRC follows. 95 is padded to "0095".
    EXPECT_EQ(Bytes(short1F.begin() + 18, short1F.begin() + 22), (Bytes{'0', '0', '9', '5'}));
    const Bytes short53 = Ask({0x01, 0x53, 0x00, 0x00}, true);
    // The 0x53 answer repeats the two bytes of the game number, so its size and the place of the
    // payback are both two higher than in 0x1F.
    ASSERT_EQ(short53.size(), 26u);
    EXPECT_EQ(Bytes(short53.begin() + 20, short53.begin() + 24), (Bytes{'0', '0', '9', '5'}));
}

TEST_F(SasPollAnswers, TheLastBillAndTheReelStopAreThoseLastReported)
{
    // No bill yet: the default country, code 0 and no meter.
    EXPECT_EQ(Ask({0x01, 0x48}), Framed({0x01, 0x48, 0x39, 0x00, 0, 0, 0, 0}));
    Meter(SASMeterIds::Bills20, 31);
    Store().SetLastAcceptedBill(20);
    // Country 0x39, code 0x04 for a bill of 20, then that bill's meter: 31 in BCD is 0x31.
    EXPECT_EQ(Ask({0x01, 0x48}), Framed({0x01, 0x48, 0x39, 0x04, 0, 0, 0, 0x31}));
    Store().SetLastAcceptedBill(100000);
    // For 100000 the code is 0x19, and the count is 0 because no meter was set for it.
    EXPECT_EQ(Ask({0x01, 0x48}), Framed({0x01, 0x48, 0x39, 0x19, 0, 0, 0, 0}));

    // The answer has room for nine reels. The station fills the first one, and the other eight
    // stay 0xFF.
    const Bytes eight(8, 0xFF);
    EXPECT_EQ(Ask({0x01, 0x8F}), Framed(Joined({{0x01, 0x8F, 0xFF}, eight}))) << "no stop reported yet";
    // The stop is the number after the hash sign, sent in binary: 17 gives 0x11 and 37 gives 0x25.
    // 38 is out of range and is sent as 0xFF.
    for (const auto& [text, sent] : {std::pair<const char*, uint8_t>{"01#17", 0x11}, {"01#0", 0x00},
                                     {"01#37", 0x25}, {"01#38", 0xFF}}) {
        channel->Exceptions().AddException(0x88, text);
        sas::ExceptionEntry reported;
        // Adding the exception is not enough: the stop is the one last reported, so the entry is
        // taken from the queue as a general poll would do.
        channel->Exceptions().GetException(reported, true);
        EXPECT_EQ(Ask({0x01, 0x8F}), Framed(Joined({{0x01, 0x8F, sent}, eight}))) << text;
    }
}

// The answer keeps its length whether or not a handpay is pending; without one the fields are
// zeros.
TEST_F(SasPollAnswers, TheHandpayPollCarriesTwentyFieldBytes)
{
    const Bytes tail(13, 0x00);   // partial pay (2), reset ID (1), ten reserved bytes
    EXPECT_EQ(Ask({0x01, 0x1B}), Framed(Joined({{0x01, 0x1B, 0x00, 0x00, 0, 0, 0, 0, 0}, tail})));
    module->SetHandpay(1234567, 1);
    // Type 1 is sent as level 0x80, and 1234567 cents as ten BCD digits, 00 01 23 45 67.
    EXPECT_EQ(Ask({0x01, 0x1B}), Framed(Joined({{0x01, 0x1B, 0x00, 0x80, 0x00, 0x01, 0x23, 0x45, 0x67}, tail})));
    module->SetHandpay(500, 2);
    const Bytes jackpot = Ask({0x01, 0x1B});
    // Type 2, the jackpot, has level 0x00, so only the amount tells this answer from the one with
    // no handpay.
    EXPECT_EQ(jackpot, Framed(Joined({{0x01, 0x1B, 0x00, 0x00, 0, 0, 0, 0x05, 0x00}, tail})));
    EXPECT_EQ(jackpot.size(), 2u + 20u + 2u);
}

TEST_F(SasPollAnswers, ControlPollsAreAcknowledgedAndQueueTheirHooks)
{
    // The pointer to member lets each row name the counter its poll must raise.
    struct Row {
        uint8_t code;
        int CountingModule::*hook;
    };
    for (const Row& r : {Row{0x01, &CountingModule::locks}, Row{0x02, &CountingModule::unlocks},
                         Row{0x03, &CountingModule::soundOff}, Row{0x04, &CountingModule::soundOn}}) {
        const int before = module->*r.hook;
        // An acknowledge is the bare address byte without a CRC. It is returned at once, while the
        // hook is still queued.
        EXPECT_EQ(Ask({0x01, r.code}, true), Bytes{0x01}) << std::hex << int(r.code);
        // Runs the queued hook on this thread; before this call the counter has not moved.
        app->ExecuteDeferredMethods();
        EXPECT_EQ(module->*r.hook, before + 1) << "the hook of " << std::hex << int(r.code) << " ran once";
    }
    // Four polls and a total of four calls: had a poll also run another hook, the sum would be
    // higher.
    EXPECT_EQ(module->locks + module->unlocks + module->soundOn + module->soundOff, 4) << "no hook ran for another";

    // Remote handpay reset: 2 without a handpay, 0 with one; the hook is queued either way.
    EXPECT_EQ(Ask({0x01, 0x94}, true), Framed({0x01, 0x94, 0x02}));
    module->SetHandpay(100, 1);
    // The reply depends on the handpay present when the poll arrives, not on what the deferred
    // hook does later.
    EXPECT_EQ(Ask({0x01, 0x94}, true), Framed({0x01, 0x94, 0x00}));
    app->ExecuteDeferredMethods();
    EXPECT_EQ(module->handpayResets, 2);

    // Real-time reporting on only for a flag of 1.
    for (const auto& [flag, on] : {std::pair<uint8_t, bool>{1, true}, {2, false}, {1, true}, {0, false}}) {
        EXPECT_EQ(Ask({0x01, 0x0E, flag}, true), Bytes{0x01});
        // The flags 1, 2, 1, 0 switch on and off in turn, so both 2 and 0 are tested against
        // reporting that was on.
        EXPECT_EQ(channel->IsRealTimeReporting(), on) << int(flag);
    }

    // Auto rebet goes to the module; codes without an answer here stay silent.
    stationtest::CapturedLog log;
    EXPECT_EQ(Ask({0x01, 0xAA, 0x01}, true), Bytes{0x01});
    EXPECT_EQ(module->rebet, 1);
    EXPECT_EQ(Ask({0x01, 0xAA, 0x00}, true), Bytes{0x01});
    EXPECT_EQ(module->rebet, 0);
    // Counted from where the log starts, after the earlier polls, so the one line belongs to the
    // disable just sent.
    EXPECT_EQ(log.Count("Enable/disable games auto rebet: disable"), 1);
    for (const Bytes& silent : {Bytes{0x01, 0x21, 0x00, 0x00}, Bytes{0x01, 0x05}, Bytes{0x01, 0x0A}, Bytes{0x01, 0x2E, 0, 0}})
        EXPECT_EQ(Ask(silent, true), Bytes{}) << std::hex << int(silent[1]);
}

TEST_F(SasPollAnswers, TheBillAcceptorPollsSaveTheParameter)
{
    wsfwk_sdl2::TAppParam* param = app->GetParam("SAS_BILL_ACCEPTOR_ENABLED", 15);
    ASSERT_NE(param, nullptr);
    // Off is sent first and on second, so that each poll has to change the parameter.
    EXPECT_EQ(Ask({0x01, 0x07}, true), Bytes{0x01});
    // The acknowledge is out already, but the parameter is written only when the deferred work
    // runs.
    app->ExecuteDeferredMethods();
    EXPECT_EQ(param->AsString(), "0");
    EXPECT_EQ(Ask({0x01, 0x06}, true), Bytes{0x01});
    app->ExecuteDeferredMethods();
    EXPECT_EQ(param->AsString(), "1");
}

TEST_F(SasPollAnswers, TheHostsClockGoesThroughTheRunnerAndABroadcastIsNotAnswered)
{
    app->SetParam("SAS_TIME_CONTROL", "1");
    const Bytes date = {0x07, 0x04, 0x20, 0x26, 0x15, 0x30, 0x00};   // 4 July 2026 15:30:00
    // Addressed to the station, the clock poll is carried out and acknowledged; the same data
    // under address 0 is carried out only.
    EXPECT_EQ(Ask(Joined({{0x01, 0x7F}, date}), true), Bytes{0x01});
    EXPECT_EQ(Ask(Joined({{0x00, 0x7F}, date}), true), Bytes{}) << "a broadcast is carried out silently";
    const auto calls = commands.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, "clock");
    // Both polls carry the same date, so the recorded clock calls must be equal.
    EXPECT_EQ(calls[1].text, calls[0].text);
    // Seconds since 1970 for 15:30:00 UTC on 4 July 2026.
    EXPECT_EQ(calls[0].text, "1783179000");
    // Refused by the configuration: acknowledged all the same, the clock untouched.
    commands.Clear();
    app->SetParam("SAS_TIME_CONTROL", "0");
    EXPECT_EQ(Ask(Joined({{0x01, 0x7F}, date}), true), Bytes{0x01});
    // The acknowledge above was given although the setting forbids the change, so only the empty
    // record shows the refusal.
    EXPECT_TRUE(commands.Calls().empty());
}

TEST_F(SasPollAnswers, MultiGamePollsAnswerGameZeroOnly)
{
    Meter(SASMeterIds::TotalCoinIn, 1234);
    Meter(SASMeterIds::TotalCoinOut, 56);
    Meter(SASMeterIds::GamesPlayed, 7);
    // Ten digits, which need five BCD bytes, one more than the other meters set here.
    Meter(SASMeterIds::CashableTicketInCents, 9876543210);
    Meter(SASMeterIds::TotalHandPaidCancelledCredits, 300);
    Store().SetRTP(9730, 0);
    const Bytes coinIn = {0x00, 0x00, 0x12, 0x34};
    struct Row {
        const char* what;
        Bytes poll;     // without its CRC
        Bytes answer;   // without its CRC; empty: no answer
    };
    // The third byte of these variable polls counts what follows it, without the CRC. In the first
    // row 5 is two game bytes and three codes; the answer's 12 is two game bytes and two entries
    // of one code byte and four BCD bytes. 0x6F uses two-byte codes, low byte first, with a size
    // byte: 2 + 9 + 3 gives 14.
    for (const Row& r : {
             Row{"0x2F: known codes, the payback as 0x7F, an unknown one left out",
                 {0x01, 0x2F, 0x05, 0x00, 0x00, 0x00, 0x7F, 0x99},
                 {0x01, 0x2F, 12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x7F, 0x00, 0x00, 0x97, 0x30}},
             Row{"0x2F: a 5-byte meter", {0x01, 0x2F, 0x03, 0x00, 0x00, 0x0D},
                 {0x01, 0x2F, 8, 0x00, 0x00, 0x0D, 0x98, 0x76, 0x54, 0x32, 0x10}},
             Row{"0x2F: game 1", {0x01, 0x2F, 0x03, 0x00, 0x01, 0x00}, {}},
             Row{"0x6F: a known code in six bytes, an unknown one with size 0",
                 {0x01, 0x6F, 0x06, 0x00, 0x00, 0x0D, 0x00, 0x77, 0x00},
                 {0x01, 0x6F, 14, 0x00, 0x00, 0x0D, 0x00, 0x06, 0x00, 0x98, 0x76, 0x54, 0x32, 0x10, 0x77, 0x00, 0x00}},
             Row{"0xAF as 0x6F", {0x01, 0xAF, 0x04, 0x00, 0x00, 0x00, 0x01},
                 {0x01, 0xAF, 11, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x12, 0x34}},
             Row{"0x6F: game 2", {0x01, 0x6F, 0x04, 0x00, 0x02, 0x00, 0x00}, {}},
             Row{"0x52: game 0", {0x01, 0x52, 0x00, 0x00},
                 Joined({{0x01, 0x52, 0x00, 0x00}, coinIn, {0, 0, 0, 0x56}, {0, 0, 0, 0}, {0, 0, 0, 7}})},
             Row{"0x52: game 1", {0x01, 0x52, 0x00, 0x01}, {}},
             Row{"0x2D: game 0", {0x01, 0x2D, 0x00, 0x00}, {0x01, 0x2D, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00}},
             Row{"0x2D: game 1", {0x01, 0x2D, 0x00, 0x01}, {}},
             Row{"0xB4: wager category 1", {0x01, 0xB4, 0x00, 0x00, 0x00, 0x01}, {0x81}},
             Row{"0xB4: wager category 0", {0x01, 0xB4, 0x00, 0x00, 0x00, 0x00},
                 {0x01, 0xB4, 18, 0x00, 0x00, 0x00, 0x00, '9', '7', '3', '0', 9, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}},
             Row{"0xB5: any game, empty texts", {0x01, 0xB5, 0x00, 0x03},
                 {0x01, 0xB5, 13, 0x00, 0x03, 0x99, 0x99, 0x00, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x00}},
             Row{"0x53: any game", {0x01, 0x53, 0x00, 0x02},
                 {0x01, 0x53, 0x00, 0x02, 'K', 'O', 'R', 'V', 'A', 0x01, 255, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0,
                  '9', '7', '3', '0'}},
             Row{"0x09: acknowledged alone", {0x01, 0x09, 0x00, 0x00, 0x01}, {0x01}},
         }) {
        // Single bytes are an acknowledge or a refusal and go out bare. Longer answers get their
        // CRC here.
        const Bytes expected = r.answer.size() > 1 ? Framed(r.answer) : r.answer;
        EXPECT_EQ(Ask(r.poll, true), expected) << r.what;
    }
    // More meters than one answer holds (80 coin-in codes): the meters that fit, closed by the CRC.
    Bytes many = {0x01, 0x2F, 82, 0x00, 0x00};
    // The length byte, 82, stands for the two game bytes and these eighty codes.
    many.insert(many.end(), 80, 0x00);
    const Bytes answer = Ask(many, true);
    // Checked with an assertion first, because the unsigned subtractions below would wrap around
    // on a shorter answer.
    ASSERT_GE(answer.size(), 10u);
    EXPECT_LE(answer.size(), 256u);
    // Five bytes are not counted: address, command, the length byte itself and the two of the CRC.
    EXPECT_EQ(answer[2], answer.size() - 5) << "the length byte counts what was sent";
    // Seven bytes are fixed, the five above and the game number, and each meter takes five. At
    // most 49 meters fit into 256 bytes: 7 + 49 * 5 = 252.
    EXPECT_EQ((answer.size() - 7) % 5, 0u) << "whole meters only";
    EXPECT_EQ(Framed(Bytes(answer.begin(), answer.end() - 2)), answer) << "closed by its CRC";
}

TEST_F(SasPollAnswers, EnabledFeaturesFollowTheParameters)
{
    struct Row {
        const char* aft;
        const char* bonus;
        const char* validation;
        const char* redemption;
        uint8_t first, second;
    };
    // In the first byte 0x10 is always set, redemption adds 0x80, system validation 0x20 and
    // enhanced 0x40. Bonusing adds 0x02 only together with AFT, as the third row shows. In the
    // second byte AFT adds 0x40 to 0x0D. So row one is 0x80 + 0x20 + 0x10 + 0x02 = 0xB2.
    for (const Row& r : {Row{"1", "1", "SYSTEM", "1", 0xB2, 0x4D}, Row{"1", "0", "ENHANCED", "0", 0x50, 0x4D},
                         Row{"0", "1", "NONE", "0", 0x10, 0x0D}, Row{"0", "0", "SYSTEM", "1", 0xB0, 0x0D}}) {
        app->SetParam("AFT_SUPPORTED", r.aft);
        app->SetParam("AFT_BONUS_ENABLED", r.bonus);
        app->SetParam("TICKET_VALIDATION_TYPE", r.validation);
        app->SetParam("TICKET_REDEMPTION", r.redemption);
        EXPECT_EQ(Ask({0x01, 0xA0, 0x00, 0x00}, true),
                  Framed({0x01, 0xA0, 0x00, 0x00, r.first, r.second, 0x01, 0x00, 0x00, 0x00}))
            << r.aft << r.bonus << " " << r.validation << " " << r.redemption;
    }
    EXPECT_EQ(Ask({0x01, 0xA0, 0x00, 0x01}, true), Bytes{}) << "game 1 is not admitted";
}

// Polls cut short or padded with garbage never make an answer read past the poll, nor grow past
// 256 bytes, and every framed answer carries its CRC.
TEST_F(SasPollAnswers, ShortAndOddPollsAreAnsweredWithinTheirBytes)
{
    // Tries all 256 codes at 41 lengths, from an empty poll to 40 bytes.
    for (unsigned code = 0; code < 256; ++code) {
        for (size_t length = 0; length <= 40; ++length) {
            // Filled with 0xFF, which also gives game numbers and meter codes that the station
            // does not know.
            Bytes poll(length, 0xFF);
            if (length > 0)
                poll[0] = 0x01;
            if (length > 1)
                poll[1] = static_cast<uint8_t>(code);
            // This is where variable polls carry their length, so the claimed length is mostly at
            // odds with the real one. It wraps at 256: for 40 bytes it claims 280 - 256 = 24.
            if (length > 2)
                poll[2] = static_cast<uint8_t>(length * 7);
            sas::TSASMessage message, answer;
            message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
            // The builders are called directly, so each one also meets codes that belong to the
            // other two.
            for (int kind = 0; kind < 3; ++kind) {
                if (kind == 0)
                    sas::BuildMeterPollResponse(answer, message, *module, *channel);
                else if (kind == 1)
                    sas::BuildLongPollResponse(answer, message, *module, *channel);
                else
                    sas::BuildMultiGamePollResponse(answer, message, *module, *channel);
                const Bytes got(answer.Data(), answer.Data() + answer.Length());
                ASSERT_LE(got.size(), 256u);
                // A lone byte is an acknowledge or a refusal and has no CRC to check.
                if (got.size() > 1) {
                    EXPECT_TRUE(sashost::CrcHolds(got)) << std::hex << code << " length " << std::dec << length;
                }
            }
        }
    }
    // Some of these polls queue hooks on the module, so they are run while it still exists.
    app->ExecuteDeferredMethods();
}

} // namespace

namespace {

// AFT registration: answered only with AFT supported; the registration is kept in parameters and
// read back into every answer; an unregistered station with a broken key answers the zero key.
TEST_F(SasPollAnswers, AftRegistrationKeepsTheStatusAssetAndKey)
{
    EXPECT_TRUE(Ask({0x01, 0x73, 0x1D, 0xFF}, true).empty()) << "no AFT: no answer";
    module->CreateParam("AFT_SUPPORTED", "1", true, 1);
    // 128 is 0x80, the status a station without registration reports.
    module->CreateParam("AFT_REGISTRATION_STATUS", "128", true, 1);
    module->CreateParam("AFT_ASSET_NUMBER", "1", true, 1);
    // The key is kept as hexadecimal text, so 40 digits make the 20 bytes sent on the line.
    module->CreateParam("AFT_REGISTRATION_KEY", std::string(40, '0'), true, 1);
    const Bytes zeroKey(20, 0x00), pos(4, 0x00);

    // A new station reads its configured defaults: not registered, asset number 1.
    EXPECT_EQ(Ask({0x01, 0x73, 0x1D, 0xFF}, true), Framed(Joined({{0x01, 0x73, 0x1D, 0x80, 0x01, 0, 0, 0}, zeroKey, pos})));

    Bytes key;
    // Gives twenty different, non-zero bytes: 0x11, 0x22 and so on to 0xFF, then 0x10 as the
    // product passes 255. A shifted or shortened key would not match.
    for (uint8_t i = 1; i <= 20; ++i)
        key.push_back(static_cast<uint8_t>(i * 0x11));
    // Low byte first: 0x1267 is 4711.
    const Bytes asset = {0x67, 0x12, 0x00, 0x00};   // 4711
    // The length 0x1D is 29: one status byte, four of asset number, twenty of key and four more at
    // the end.
    EXPECT_EQ(Ask(Joined({{0x01, 0x73, 0x1D, 0x01}, asset, key, pos}), true),
              Framed(Joined({{0x01, 0x73, 0x1D, 0x01}, asset, key, pos})));
    std::string text;
    module->GetParamText("AFT_ASSET_NUMBER", &text);
    // The parameter holds the number as decimal text, not as the bytes of the poll.
    EXPECT_EQ(text, "4711");
    // Initialise: the asset number stays the stored one, the key is the request's.
    EXPECT_EQ(Ask(Joined({{0x01, 0x73, 0x1D, 0x00}, {9, 9, 9, 9}, zeroKey, pos}), true),
              Framed(Joined({{0x01, 0x73, 0x1D, 0x00}, asset, zeroKey, pos})));

    // Unregister with a stored key of the wrong length: the zero key.
    module->CreateParam("AFT_REGISTRATION_KEY", std::string(20, '1'), true, 1);
    // The asset number outlives the unregistering; only the status and the key change.
    EXPECT_EQ(Ask({0x01, 0x73, 0x1D, 0x80}, true), Framed(Joined({{0x01, 0x73, 0x1D, 0x80}, asset, zeroKey, pos})));
    module->GetParamText("AFT_REGISTRATION_KEY", &text);
    // The stored key is rewritten as well, so the parameter is back to its full 40 digits.
    EXPECT_EQ(text, std::string(40, '0'));
    // A register poll cut before its key is not answered.
    EXPECT_TRUE(Ask({0x01, 0x73, 0x1D, 0x01, 0x67, 0x12}, true).empty());
}

} // namespace

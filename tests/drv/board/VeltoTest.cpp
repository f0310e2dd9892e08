// The Velto coins-and-hoppers board: its command set and CMD_INIT bytes, its status answers turned
// into events and the record, the requests as they queue, and the driver against the board peer on
// a pty (the state waits scaled down): connecting, coins, a payout coin by coin, BUSY answers, a
// board reset, a silent board, and the firmware upload.
#include "drv/board/VeltoDriver.h"
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/board/codec/VeltoProtocol.h"
#include "drv/common/DriverClock.h"
#include "fwk/platform/StatusFileWriter.h"
#include "fwk/util/Checksums.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/BrexaV6Peer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/ScratchOldGames.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>

namespace {

using stationtest::WaitFor;
using Peer = drvpeers::BrexaV6Peer;

// The codes under which the driver's events reach the recording sink. The driver tests wait for
// these numbers, while the decoder tests compare the VB_ indexes instead, before an index has been
// turned into a code.
constexpr int32_t kVeltoCommOk = 0x81000, kVeltoCommLost = 0x81001, kVeltoCoin = 0x81002, kVeltoPaying = 0x81020,
                  kVeltoPaid = 0x81040, kVeltoPayDone = 0x81004, kVeltoButton = 0x800040, kVeltoReset = 0x81200;

// One settings record serves the CMD_INIT test, the queue tests and the driver tests, so a change
// here also changes the expected bytes in InitBytesAndTheCommandTable and the coin channel the
// driver test may use.
drvcfg::VeltoSettings Settings()
{
    drvcfg::VeltoSettings s;
    s.coinWays[0] = 5;
    s.coinWays[1] = 200;
    s.coinWays[2] = 255;
    s.coinWays[3] = 7;
    s.hopper1Capacity = 1000;
    // The two bytes differ, so a swapped byte order shows up: CMD_INIT must carry 0x02 and then
    // 0x01.
    s.hopper2Capacity = 0x0102;
    s.hopper1Way = 2;
    s.hopper2Way = 100;
    s.setting = 100;
    s.settingByte = 208;
    // Array index 0 is channel 1, so these two entries enable coin channels 1 and 7. Channel 7 is
    // the one the driver test inserts a coin on.
    s.coinEnabled[0] = s.coinEnabled[6] = 1;
    s.recycleChannel = 3;
    s.holdInEscrow = 1;
    // Indexes 0 and 7 become bits 0 and 7 of the first bill byte (0x01 | 0x80 = 0x81), and index 8
    // becomes bit 0 of the second one.
    s.billEnabled[0] = s.billEnabled[7] = s.billEnabled[8] = 1;
    return s;
}

// Builds the full driver configuration for a port. The queue tests pass /dev/null, the driver
// tests the path of their pty.
drvcfg::VeltoConfig Config(const std::string& port)
{
    drvcfg::VeltoConfig c;
    drvcfg::SetName(c.port, port);
    c.settings = Settings();
    std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), c.codes);
    // Channel n reports 3000 + 2 * (n - 1): channel 7 gives 3012. Bills follow the same rule from
    // 2000 up to channel 14, and the last two channels have code 0.
    for (int i = 0; i < 8; ++i) c.coinMcids[i] = 3000 + 2 * i;
    for (int i = 0; i < 16; ++i) c.billMcids[i] = i < 14 ? 2000 + 2 * i : 0;
    return c;
}

// ---- command set ----------------------------------------------------------------------------------

TEST(VeltoProtocol, InitBytesAndTheCommandTable)
{
    // Multi-byte values go out low byte first, so capacity 1000 (0x03E8) becomes 0xE8, 0x03. The
    // setting of 100 is sent divided by ten.
    const auto init = velto::InitData(Settings());
    const std::array<uint8_t, 25> expected = {12, 2, 255, 250, 250,   // sorter ways: 5, 200, all others, 7, off
                                              0xE8, 0x03, 2, 0x02, 0x01, 100,   // hoppers
                                              10, 208,                          // init values A / 10 and B
                                              12, 0, 0, 0, 0, 0, 30, 0,         // coin channels 1 and 7
                                              3, 1, 0x81, 1};                   // recycle, escrow, bills 1, 8, 9
    EXPECT_EQ(init, expected);

    // The last pair holds the rule for a name missing from the table: CodeOf answers 0 for it.
    const std::pair<const char*, uint8_t> names[] = {{"CMD_SEMAPHORE_SET", 0xC3}, {"BUSY_RESPONSE", 0x4E},
                                                     {"CMD_VERSION_INFO", 0x02}, {"CRC_ERR", 0x4C},
                                                     {"CMD_H2_UnPAY", 0x31}, {"NO_SUCH", 0x00}};
    for (const auto& [name, code] : names) EXPECT_EQ(velto::CodeOf(name), code) << name;
    // A code missing from the table gives a placeholder entry with a printable name, so the result
    // can be read without a check first.
    EXPECT_STREQ(velto::FindCommandByCode(0x77).name, "VOID_VOID");
    // These 12 bytes are also the shortest status answer the decoder takes;
    // ButtonsCoinsAndShortAnswers shows 11 being turned down.
    EXPECT_EQ(velto::FindCommandByCode(velto::CMD_STATUS_RQ).replyLength, 12);
    EXPECT_EQ(velto::FindCommandByCode(velto::CMD_GET_VERSION).replyLength, 6);
}

TEST(VeltoProtocol, LampCodesAndTheLampByte)
{
    // Each lamp has a pair of codes, eight apart from the next lamp's: 41 + 8 * lamp switches it
    // off and 42 + 8 * lamp on, so 82 is lamp 5 on. Codes between the pairs, or outside 41 to 98,
    // give -1. Only the low 16 bits choose the lamp: 0x30052 is 0x52 = 82 with a value of 3 above
    // it.
    const std::tuple<int, int, bool> codes[] = {{41, 0, false}, {42, 0, true}, {81, 5, false}, {82, 5, true},
                                                {98, 7, true},  {43, -1, false}, {40, -1, false}, {99, -1, false},
                                                {0x30052, 5, true}};
    for (const auto& [code, lamp, on] : codes) {
        bool isOn = false;
        EXPECT_EQ(velto::LampOf(code, &isOn), lamp) << code;
        // The on flag is compared only where a lamp was found; for a code without a lamp the test
        // makes no demand on it.
        if (lamp >= 0) {
            EXPECT_EQ(isOn, on) << code;
        }
    }
    // Eight different values, so that the order in which they are sent can be told from the
    // payload.
    const uint8_t values[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    EXPECT_EQ(velto::LightsPayload(0x01, values, 7)[0], 0x80) << "protocol 7: the lamp byte bit-reversed";
    EXPECT_EQ(velto::LightsPayload(0x01, values, 6)[0], 0x01);
    // Byte 0 is the lamp byte and the eight values follow in reverse, lamp 7 first. The value of
    // lamp n therefore stands at byte 8 - n.
    const auto p = velto::LightsPayload(0x00, values, 6);
    EXPECT_EQ(std::vector<uint8_t>(p.begin() + 1, p.end()), (std::vector<uint8_t>{17, 16, 15, 14, 13, 12, 11, 10}));
}

// ---- status answers --------------------------------------------------------------------------------

class VeltoStatusTest : public ::testing::Test {
protected:
    // Sets up a decoder context without a driver or a port. The context refers to the fixture's
    // own code arrays, so these must live as long as it does.
    VeltoStatusTest()
    {
        for (int i = 0; i < 8; ++i) coins[i] = 3000 + 2 * i;
        for (int i = 0; i < 16; ++i) bills[i] = i < 14 ? 2000 + 2 * i : 0;
        context.dialect = &brexav6::kVeltoDialect;
        context.coinCodes = coins;
        context.billCodes = bills;
        // A fixed time, because a button event carries it as its second value and the tests
        // compare it exactly.
        context.epochSeconds = 1234567;
    }
    // A base answer with no coin, button or hopper flag set, over which a test changes single
    // bytes. The size checks allow the short answers too: with 12 bytes none of the three presets
    // is written.
    static std::vector<uint8_t> Answer(size_t n = 30)
    {
        std::vector<uint8_t> d(n, 0);
        if (n > 12) d[12] = 0x04;
        if (n > 22) d[22] = 0xFF;
        if (n > 19) d[19] = 0xFF;
        return d;
    }
    // Decodes one answer into fresh effects, but status and ticketInEscrow carry over from call to
    // call. Events reported on a change therefore depend on the answers decoded earlier in the
    // same test.
    brexav6::Effects Status(const std::vector<uint8_t>& data, uint8_t cmd = velto::CMD_STATUS_RQ)
    {
        easyserial::BoardPacket reply;
        reply.cmd = cmd;
        reply.data = data;
        brexav6::Effects out;
        brexav6::DecodeStatusAnswer(reply, context, status, ticketInEscrow, out);
        return out;
    }
    // Keeps the order in which the decoder emitted the events, so a countdown over several events
    // can be compared as a whole.
    static std::vector<std::pair<intptr_t, intptr_t>> Events(const brexav6::Effects& e, int index)
    {
        std::vector<std::pair<intptr_t, intptr_t>> out;
        for (const auto& ev : e.events)
            if (ev.index == index) out.push_back({ev.data1, ev.data2});
        return out;
    }
    static bool Logged(const brexav6::Effects& e, const std::string& text)
    {
        return std::any_of(e.lines.begin(), e.lines.end(), [&](const auto& l) { return l.text.find(text) != std::string::npos; });
    }

    int32_t coins[8];
    int32_t bills[16];
    brexav6::DecodeContext context;
    brexav6::BoardStatus status;
    bool ticketInEscrow = false;
};

TEST_F(VeltoStatusTest, TwelveBytesDecodeTheirFieldsOnly)
{
    std::vector<uint8_t> d = Answer(12);
    d[0] = 0x01 | 0x02 | 0x04 | 0x10 | 0x40;   // coin, button, hopper 1 flag A and empty, board flag
    d[2] = 3;
    // The top bit tells pressed from released and the rest is the button number. The flag 0x02 in
    // byte 0 must be set as well, or the byte is ignored.
    d[3] = 0x80 | 2;                            // button 2 pressed
    d[4] = 5;                                   // hopper 1 owes 5
    // The count is a signed 16-bit value, low byte first: 0xFFFE reads as -2.
    d[6] = 0xFE, d[7] = 0xFF;                   // hopper 1 count -2
    d[10] = 9;
    const brexav6::Effects e = Status(d);
    EXPECT_TRUE(e.goodExchange);
    // Buttons use the same numbering as lamps: 0x20000 + 42 + 8 * button when pressed, 41 instead
    // of 42 when released. Button 2 therefore adds 16.
    EXPECT_EQ(Events(e, drvcfg::VB_INPUT), (std::vector<std::pair<intptr_t, intptr_t>>{{0x20000 + 42 + 16, 1234567}}));
    // Coin channels count from 1, so channel 3 takes the third code, 3000 + 4.
    EXPECT_EQ(Events(e, drvcfg::VB_COIN), (std::vector<std::pair<intptr_t, intptr_t>>{{3004, 1}}));
    EXPECT_EQ(Events(e, drvcfg::VB_EMPTY), (std::vector<std::pair<intptr_t, intptr_t>>{{1, 1}}));
    EXPECT_EQ(status.hopperFlagA[0], 1);
    EXPECT_EQ(status.statusFlag6, 1);
    EXPECT_EQ(status.hopperCoinsToGive[0], 5);
    EXPECT_EQ(status.hopperSignedCount[0], -2);
    EXPECT_EQ(status.hopperSignedCount[1], 9);
    // Nothing past byte 11 was looked at.
    EXPECT_EQ(status.workingMode, 255);
    // The paid count stays out of step after a short answer, so the first longer one is still
    // taken as the starting count and reports no coins.
    EXPECT_EQ(status.hopperCoinsPaid[0], brexav6::kPaidNotInStep);
    EXPECT_EQ(status.externalEEPROMConnected, 1);
}

TEST_F(VeltoStatusTest, ButtonsCoinsAndShortAnswers)
{
    // The limits on both sides: button numbers run from 0 to 7 and coin channels from 1 to 8. The
    // key is compared only where a button event is expected.
    struct Case {
        uint8_t flags, channel, button;
        int buttonEvents, coinEvents;
        intptr_t key;
    } cases[] = {
        {0x02, 0, 0x07, 1, 0, 0x20000 + 41 + 56},   // button 7 released
        {0x02, 0, 0x88, 0, 0, 0},                   // button index 8: none
        {0x00, 0, 0x81, 0, 0, 0},                   // no button bit
        {0x01, 0, 0, 0, 0, 0},                      // coin channel 0
        {0x01, 9, 0, 0, 0, 0},                      // coin channel 9
        {0x01, 8, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> d = Answer();
        d[0] = c.flags;
        d[2] = c.channel;
        d[3] = c.button;
        const brexav6::Effects e = Status(d);
        EXPECT_EQ(Events(e, drvcfg::VB_INPUT).size(), static_cast<size_t>(c.buttonEvents)) << int(c.button);
        if (c.buttonEvents) {
            EXPECT_EQ(Events(e, drvcfg::VB_INPUT)[0].first, c.key);
        }
        EXPECT_EQ(Events(e, drvcfg::VB_COIN).size(), static_cast<size_t>(c.coinEvents)) << int(c.channel);
    }
    // An answer that is no status reply (too short, or another code) changes nothing and says so.
    for (const auto& [cmd, size] : {std::pair<uint8_t, size_t>{velto::CMD_STATUS_RQ, 11}, {velto::CMD_OK, 0}}) {
        // All bits are set, so the 11-byte answer would raise coin, button and hopper flags if any
        // of it were decoded.
        std::vector<uint8_t> d(size, 0xFF);
        const brexav6::Effects e = Status(d, cmd);
        EXPECT_FALSE(e.goodExchange);
        EXPECT_TRUE(e.events.empty());
        EXPECT_TRUE(Logged(e, "not decoded"));
    }
    // Bit 0x04 of the rejected 0xFF answer would have set this flag, so the 0 shows that the
    // record was left alone.
    EXPECT_EQ(status.hopperFlagA[0], 0);
}

TEST_F(VeltoStatusTest, PaidOutCountingAfterCreateAndAfterAPayout)
{
    struct Step {
        int boardCount;
        size_t events;
    };
    // After create the first count is taken over silently; after a payout request two answers pass.
    std::vector<uint8_t> d = Answer();
    // Byte 13 is hopper 1's running count of paid coins. A driver that starts beside a running
    // board must not report these 250 as new.
    d[13] = 250;
    EXPECT_TRUE(Events(Status(d), drvcfg::VB_PIECES_PAID).empty());
    EXPECT_EQ(status.hopperCoinsPaid[0], 250);
    status.hopperCoinsPaid[0] = brexav6::kPaidPayoutStart;
    // The 40 and the first 0 are the two answers let through. By the fourth answer the base is 0,
    // so a count of 2 gives two events and is not measured against the 40.
    for (const Step& s : {Step{40, 0}, Step{0, 0}, Step{0, 0}, Step{2, 2}}) {
        d[13] = static_cast<uint8_t>(s.boardCount);
        EXPECT_EQ(Events(Status(d), drvcfg::VB_PIECES_PAID).size(), s.events) << s.boardCount;
    }
    status.hopperCoinsPaid[0] = 0;
    d[13] = 3;
    // One event per coin, even when a single answer covers several: the first value is the hopper,
    // the second counts down to 0 at the last coin.
    EXPECT_EQ(Events(Status(d), drvcfg::VB_PIECES_PAID),
              (std::vector<std::pair<intptr_t, intptr_t>>{{1, 2}, {1, 1}, {1, 0}}));
}

TEST_F(VeltoStatusTest, ResetOnlineBitsAndBills)
{
    // The board reset bit: the reset event, back to connect, nothing more decoded.
    std::vector<uint8_t> d = Answer();
    d[12] = 0x04 | 0x10;
    // All five online bits are set together with the reset bit. The coin acceptor still reads as
    // not connected below, which shows that decoding stops at the reset.
    d[18] = 0x1F;
    brexav6::Effects e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::VB_POWER_RESET).size(), 1u);
    EXPECT_TRUE(e.reconnect);
    EXPECT_FALSE(e.goodExchange);
    EXPECT_EQ(status.coinAcceptorConnected, 0);
    // The online bits, reported on change at the Velto record's places.
    d[12] = 0x04;
    e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::VB_CCTALK_UP).size(), 5u);
    EXPECT_TRUE(Events(Status(d), drvcfg::VB_CCTALK_UP).empty());
    // 0x1D is 0x1F without bit 1, so exactly one device went away. The bits that stayed set report
    // nothing.
    d[18] = 0x1D;
    EXPECT_EQ(Events(Status(d), drvcfg::VB_CCTALK_DOWN), (std::vector<std::pair<intptr_t, intptr_t>>{{1, 0}}));
    // Bills: stacked in fast acceptance comes with its escrow event first.
    status.initConfig.holdInEscrow = 0;
    // Byte 21 is the bill channel, counted from 1: channel 2 gives 2002. With no escrow hold the
    // board sends no separate escrow step, so the decoder supplies that event itself.
    d[21] = 2, d[22] = 0;
    e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::VB_BILL_ESCROW), (std::vector<std::pair<intptr_t, intptr_t>>{{2002, 1}}));
    EXPECT_EQ(Events(e, drvcfg::VB_BILL_STACKED), (std::vector<std::pair<intptr_t, intptr_t>>{{2002, 0}}));
    // With the hold on, the same answer must not produce an escrow event of its own.
    status.initConfig.holdInEscrow = 1;
    EXPECT_TRUE(Events(Status(d), drvcfg::VB_BILL_ESCROW).empty());
    // With channel 0 there is no bill, and byte 22 is read as a state of the validator.
    d[21] = 0, d[22] = 11;
    e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::VB_BILL_STACKER_OPEN).size(), 1u);
    EXPECT_TRUE(Logged(e, "velto:ccTalk:bill: Stacker Removed"));
}

TEST_F(VeltoStatusTest, AnswersToRequests)
{
    easyserial::BoardPacket q, r;
    q.cmd = velto::CMD_BILL_READ_BARCODE_DATA;
    r.cmd = velto::CMD_BILL_READ_BARCODE_DATA;
    // Longer than the record's text field, so it also checks the cut: 49 characters are kept,
    // still ended properly.
    const std::string code(60, '7');
    r.data.assign(code.begin(), code.end());
    brexav6::Effects e;
    brexav6::DecodeCommandAnswer(q, r, context, status, e);
    EXPECT_EQ(std::string(status.barcodeText), code.substr(0, 49));
    EXPECT_TRUE(Logged(e, "coins: Ticket accepted with code: *********"));
    // The ticket code must not reach the log in plain digits; only the starred line may appear.
    EXPECT_FALSE(Logged(e, code.substr(0, 10)));
    // The version: its text in both files.
    q.cmd = velto::CMD_GET_VERSION;
    r.cmd = velto::CMD_VERSION_INFO;
    // Firmware version and protocol stand at bytes 2 and 3 of the answer.
    r.data = {0, 0, 9, 7, 0, 0};
    e = {};
    brexav6::DecodeCommandAnswer(q, r, context, status, e);
    EXPECT_TRUE(Logged(e, "coins: Board firmware version=9, Protocol version=7"));
    EXPECT_EQ(e.files.size(), 2u);
    EXPECT_EQ(e.files[0].value, "v9, proto: 7");
    EXPECT_FALSE(e.reconnect);
    // CMD_UNKNOWN to a read of the memory: its error event, named by the Velto table.
    q.cmd = velto::CMD_EXT_EEPROM_READ;
    r.cmd = velto::CMD_UNKNOWN;
    r.data.clear();
    // Cleared before each decode, since otherwise the effects of the previous answer would still
    // be there to satisfy the checks.
    e = {};
    brexav6::DecodeCommandAnswer(q, r, context, status, e);
    EXPECT_EQ(Events(e, drvcfg::VB_EEPROM_ERROR).size(), 1u);
    EXPECT_TRUE(Logged(e, "coins: UNKNOWN COMMAND CMD_EXT_EEPROM_READ"));
}

// ---- requests ----------------------------------------------------------------------------------------

class VeltoRequestsTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the context is gone before its scratch folder of
    // status files is.
    ~VeltoRequestsTest() override { velto::VeltoDestroy(context); }
    std::vector<easyserial::BoardPacket> Queued() const { return velto::QueuedRequests(context); }

    stationtest::ScratchOldGames oldGames;   // the driver's status files
    // Created idle, so nothing takes requests off the queue and each test can read exactly what
    // was added. It is declared after oldGames because the scratch folder must exist first.
    velto::VeltoContext* context = velto::VeltoCreateIdle(Config("/dev/null"));
};

TEST_F(VeltoRequestsTest, RequestsQueueWithTheirPayloads)
{
    // The call is kept as a function so that it runs inside the loop, after the queue length has
    // been noted.
    struct Case {
        const char* what;
        std::function<int()> call;
        int result;
        const char* command;   // null: nothing queued
        std::vector<uint8_t> payload;
    };
    velto::VeltoContext* c = context;
    // -1 refuses a bad argument and -3 an unknown lamp, both with nothing queued. Numbers go low
    // byte first: 0x0203 becomes {3, 2}. In the tower light payload the second byte is a bit per
    // lamp (9, 0, 1 give 1 + 4 = 5), followed by the values in reverse. Lamp 5 sets bit 0x20 and
    // has its value at byte 3; of 0x37 only the low four bits, 7, are sent.
    const Case cases[] = {
        {"hopper 2 pay", [c] { return velto::HopperPay(c, 2, 0x0203); }, 0, "CMD_H2_PAY", {3, 2}},
        {"hopper 3", [c] { return velto::HopperPay(c, 3, 1); }, -1, nullptr, {}},
        {"reset without count", [c] { return velto::ResetHopperPayout(c, 1, 0); }, 0, "CMD_H1_RESET", {}},
        {"unpay", [c] { return velto::ResetHopperPayout(c, 2, 5); }, 0, "CMD_H2_UnPAY", {5, 0}},
        {"256 bills", [c] { return velto::DispenseBills(c, 256); }, -1, nullptr, {}},
        {"255 bills", [c] { return velto::DispenseBills(c, 255); }, 0, "CMD_BILL_DISPENSE_BILLS", {255}},
        {"eeprom read 247", [c] { return velto::ExternalEEPROMRead(c, 1, 247); }, -1, nullptr, {}},
        {"eeprom read 246", [c] { return velto::ExternalEEPROMRead(c, 0x1234, 246); }, 0, "CMD_EXT_EEPROM_READ",
         {0x34, 0x12, 246}},
        {"tower light", [c] { return velto::SetSemaphore(c, 9, 0, 1, 4, 5, 6); }, 0, "CMD_SEMAPHORE_SET",
         {7, 5, 6, 5, 4}},
        {"lamp 43", [c] { return velto::SetLights(c, 43); }, -3, nullptr, {}},
        {"lamp 5 on, value 3", [c] { return velto::SetLights(c, 82 | (3 << 16)); }, 0, "CMD_LIGHTS_SET",
         {0x20, 0, 0, 3, 0, 0, 0, 0, 0}},
        {"lamp 5 off keeps four bits", [c] { return velto::SetLights(c, 81 | (0x37 << 16)); }, 0, "CMD_LIGHTS_SET",
         {0x00, 0, 0, 7, 0, 0, 0, 0, 0}},
        {"stack in escrow mode", [c] { return velto::StackBill(c); }, 0, "CMD_BILL_STACK", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const size_t before = Queued().size();
        EXPECT_EQ(k.call(), k.result);
        const auto queued = Queued();
        if (!k.command) {
            EXPECT_EQ(queued.size(), before);
            continue;
        }
        // An assertion rather than an expectation, because back() on an empty list would be
        // undefined.
        ASSERT_EQ(queued.size(), before + 1);
        EXPECT_EQ(queued.back().cmd, velto::CodeOf(k.command));
        EXPECT_EQ(queued.back().data, k.payload);
    }
    // Fast acceptance: stack and return are no orders at all.
    drvcfg::VeltoSettings fast = Settings();
    fast.holdInEscrow = 0;
    velto::SetBoardInitConfig(context, &fast);
    const size_t before = Queued().size();
    // The result is still 0, so a caller cannot tell from it whether an order was queued.
    EXPECT_EQ(velto::StackBill(context), 0);
    EXPECT_EQ(velto::ReturnBill(context), 0);
    EXPECT_EQ(Queued().size(), before);
    // A hopper number that does not exist reads as 0 coins here, not as an error code.
    EXPECT_EQ(velto::GetHopperCoinsToGive(context, 3), 0);
}

TEST_F(VeltoRequestsTest, AFullQueueAndTheSequenceNumbers)
{
    // The limit applies once more than 1000 requests are waiting, so number 1001 still gets in and
    // the next is refused with -3.
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(velto::RefillHopper(context, 1, 1), 0) << i;
    EXPECT_EQ(velto::RefillHopper(context, 1, 1), -3);
    EXPECT_EQ(velto::HopperPay(context, 1, 4), -3);
    EXPECT_EQ(velto::GetHopperCoinsPaid(context, 1), 0) << "the payout fields were reset all the same";
    EXPECT_EQ(velto::EnableCoinAcceptor(context), 0) << "no queue limit";
    EXPECT_EQ(velto::ResetHopperPayout(context, 2, 0), 0) << "a reset without count has none";
    // Sequence numbers run 1 to 255 and start again at 1.
    const auto queued = Queued();
    // Guards the fixed indexes below. The number wraps after 255 and leaves out 0, so entry 255
    // has number 1 again.
    ASSERT_GE(queued.size(), 260u);
    EXPECT_EQ(queued[0].seq, 1);
    EXPECT_EQ(queued[254].seq, 255);
    EXPECT_EQ(queued[255].seq, 1);
    EXPECT_TRUE(std::none_of(queued.begin(), queued.end(), [](const auto& p) { return p.seq == 0; }));
}

// ---- the driver on a pty -------------------------------------------------------------------------------

class VeltoDriverTest : public ::testing::Test {
protected:
    // Stops the driver before any member is destroyed, because it uses the pty, the event sink and
    // the log. Tests that destroy the driver themselves set the pointer to null first, so this
    // call may receive null.
    ~VeltoDriverTest() override { velto::VeltoDestroy(driver); }
    // Without a firmware path it names a file that does not exist, so the driver logs that and
    // goes on to connect without an upload.
    void Create(const std::string& firmware = {}, bool billFiles = true)
    {
        drvcfg::VeltoConfig config = Config(pty.Path());
        config.billFiles = billFiles;
        drvcfg::SetName(config.firmware, firmware.empty() ? dir.path() + "/none.hex" : firmware);
        driver = velto::VeltoCreate(config);
        ASSERT_NE(driver, nullptr);
    }
    // Waits for the event and then for CMD_INIT on the board, since the event alone does not show
    // that the board has its settings. A failed assertion here leaves only this helper, not the
    // test that called it.
    void Connected()
    {
        Create();
        ASSERT_EQ(events.WaitFor(kVeltoCommOk).code, kVeltoCommOk) << "never connected";
        ASSERT_TRUE(WaitFor([&] { return board.Configured(); })) << "no CMD_INIT";
    }
    int Count(uint8_t cmd) const { return board.Count(cmd); }

    // Declared first, so the shortened waits are in force before a driver starts and until
    // everything else is gone.
    drvcommon::ScopedTimeScale scale{20};
    stationtest::ScratchOldGames oldGames;   // the driver's status files
    stationtest::TempDir dir;
    stationtest::CapturedLog log;
    stationtest::RecordingEventSink events;
    // Must be declared before the pty, which is built on it and is destroyed ahead of it.
    Peer board{Peer::Model::Velto};
    stationtest::PtyPeer pty{board};
    stationtest::PtyCandidates opener{{}};
    velto::VeltoContext* driver = nullptr;
};

TEST_F(VeltoDriverTest, ConnectsThenCoinsAndAPayoutCoinByCoin)
{
    Connected();
    const auto init = board.InitData();
    const auto expected = velto::InitData(Settings());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), init.begin())) << "the 25 CMD_INIT bytes";
    EXPECT_EQ(log.Count("velto: Can not find firmware file"), 1);
    // The coin must not be inserted before the driver has seen the acceptor online.
    ASSERT_TRUE(WaitFor([&] { return velto::IsCoinAcceptorConnected(driver) == 1; }));
    EXPECT_EQ(Count(velto::CMD_GET_VERSION), 1);
    ASSERT_TRUE(board.InsertCoin(7)) << "channel 7 is enabled";
    EXPECT_EQ(events.WaitFor(kVeltoCoin).data1, 3012);
    board.SetHopperStock(1, 10);
    ASSERT_EQ(velto::HopperPay(driver, 1, 3), 0);
    EXPECT_EQ(events.WaitFor(kVeltoPaying).data2, 3);
    // Waits for the third such event, one per coin; its second value of 0 marks the end of the
    // countdown.
    EXPECT_EQ(events.WaitFor(kVeltoPaid, 3).data2, 0) << "the last coin of three";
    EXPECT_EQ(events.WaitFor(kVeltoPayDone).data1, 1);
    EXPECT_EQ(velto::GetHopperCoinsPaid(driver, 1), 3);
    board.Input(3, true);
    EXPECT_EQ(events.WaitFor(kVeltoButton).data1, 0x20000 + 42 + 24);
}

// The bill validator on the board's ccTalk bus gets the board's versions in its files only when it
// is the station's validator; a validator the station drives itself keeps what its driver wrote
// (the device page showed the coin board's "v5, proto: 3" as the bills' version).
TEST_F(VeltoDriverTest, TheBillsFilesAreTheBoardsOnlyWhenItsValidatorIsTheStations)
{
    const std::string ver = oldGames.path() + "/VER";
    // Flushes the writer before reading, as a status written by the driver may not be in the file
    // yet. A missing file reads as an empty line.
    auto line = [&](const char* file) {
        MyUtils::StatusFiles().Flush();
        std::ifstream in(ver + "/" + file);
        std::string text;
        std::getline(in, text);
        return text;
    };
    // The recorded events are not cleared between rounds, so the second round has to wait for the
    // second lost link.
    size_t round = 0;
    for (const bool billFiles : {true, false}) {
        SCOPED_TRACE(billFiles ? "the board's validator" : "a validator of the station's own");
        ++round;
        // The previous round's driver must be gone before the files are preset, or it could write
        // over them. On the first round the pointer is null.
        velto::VeltoDestroy(driver);
        driver = nullptr;
        MyUtils::StatusFiles().Write(ver, "bill.version", "JCM ID003 V2.31");
        MyUtils::StatusFiles().Write(ver, "bill.status", "OK");
        // Reset so that the version left by the first round cannot satisfy the wait below.
        MyUtils::StatusFiles().Write(ver, "coin.version", "-");
        board.SetVersion(5, 3);
        Create({}, billFiles);
        ASSERT_TRUE(WaitFor([&] { return velto::IsCoinAcceptorConnected(driver) == 1; }));
        ASSERT_TRUE(WaitFor([&] { return line("coin.version") == "v5, proto: 3"; })) << line("coin.version");
        EXPECT_EQ(line("hopper.version"), "v5, proto: 3");
        // The validator's version is written when the board first reports it connected, a poll
        // after the board's own version.
        ASSERT_TRUE(WaitFor([&] { return velto::IsBillValidatorConnected(driver) == 1; }));
        if (billFiles) {
            EXPECT_TRUE(WaitFor([&] { return line("bill.version") == "v5, proto: 3"; })) << line("bill.version");
        } else {
            EXPECT_EQ(line("bill.version"), "JCM ID003 V2.31");
        }
        board.SetSilent(true);
        ASSERT_EQ(events.WaitFor(kVeltoCommLost, round).code, kVeltoCommLost);
        // Once the coin status has changed, the loss has been handled, so the bill status can be
        // read for a value that should have stayed.
        ASSERT_TRUE(WaitFor([&] { return line("coin.status") == "ERROR"; }));
        EXPECT_EQ(line("bill.status"), billFiles ? "ERROR" : "OK") << "the lost board's validator";
        board.SetSilent(false);
    }
}

TEST_F(VeltoDriverTest, BusyAnswersAreSentAgainThreeTimesThenDropped)
{
    Connected();
    for (const int busy : {2, 5}) {
        SCOPED_TRACE(busy);
        const int before = Count(velto::CodeOf("CMD_H1_REFIL"));
        board.BusyNext(busy);
        ASSERT_EQ(velto::RefillHopper(driver, 1, 7), 0);
        // One first sending plus at most three repeats: two BUSY answers give 3 sendings, five
        // give 4 and the request is dropped.
        const int sent = std::min(busy + 1, 4);
        // A request stays in the queue until it is answered or dropped, so an empty queue means
        // the repeats are over and the count is final.
        ASSERT_TRUE(WaitFor([&] { return velto::QueuedRequests(driver).empty(); }, 20000));
        EXPECT_EQ(Count(velto::CodeOf("CMD_H1_REFIL")) - before, sent);
        // After five BUSY answers were set and four used, one is left; clearing it keeps it from
        // hitting a later request.
        board.BusyNext(0);
    }
    EXPECT_GE(log.Count("coins: COMMAND RESPONSE ERROR, skipping command (CMD_H1_REFIL reason:BUSY_RESPONSE"), 1);
}

TEST_F(VeltoDriverTest, ABoardResetConnectsAgainAndASilentBoardIsLost)
{
    Connected();
    const int inits = Count(velto::CMD_INIT);
    board.PowerUp();
    EXPECT_EQ(events.WaitFor(kVeltoReset).code, kVeltoReset);
    ASSERT_TRUE(WaitFor([&] { return Count(velto::CMD_INIT) > inits; })) << "CMD_INIT again";
    // The second connect event, the first being the one from Connected(). After the silent spell
    // below it is the third.
    EXPECT_EQ(events.WaitFor(kVeltoCommOk, 2).code, kVeltoCommOk);
    EXPECT_EQ(events.Count(kVeltoCommLost), 0u) << "a reset is no lost link";
    board.SetSilent(true);
    EXPECT_EQ(events.WaitFor(kVeltoCommLost).code, kVeltoCommLost);
    // With the link lost, requests are refused with -2, which differs from the codes for a bad
    // argument and for a full queue.
    EXPECT_EQ(velto::HopperPay(driver, 1, 1), -2);
    EXPECT_EQ(velto::SetLights(driver, 42), -2);
    EXPECT_EQ(velto::IsBoardConnected(driver), 0);
    EXPECT_GE(log.Count("velto: Communication BAD, FLUSHING I/O buffers!"), 1);
    board.SetSilent(false);
    EXPECT_EQ(events.WaitFor(kVeltoCommOk, 3).code, kVeltoCommOk);
    EXPECT_GE(log.Count("velto: Communication OK!"), 1);
}

// The upload: what the board got, whether the image was renamed. A board already in its boot loader
// does not answer the reboot; its boot loader greets (over and over, as the test writes it) until
// the image comes.
TEST_F(VeltoDriverTest, FirmwareUpload)
{
    struct Case {
        const char* what;
        bool digest, digestRight, answerReboot;
        std::vector<uint8_t> greeting;   // written by the boot loader: repeatedly, or once for 3 bytes
        bool uploaded;
    };
    const Case cases[] = {
        {"no digest file", false, false, true, {}, false},
        {"a wrong digest", true, false, true, {}, false},
        {"the board answers the reboot", true, true, true, {}, true},
        {"the boot loader greets", true, true, false, {'K', 'A', 'V', 'R'}, true},
        {"a greeting of three bytes", true, true, false, {'K', 'A', 'V'}, false},
    };
    // Two Intel HEX records: sixteen data bytes at address 0 and the end-of-file record.
    const std::string image = ":100000000C945C000C946E000C946E000C946E00CA\n:00000001FF\n";
    const std::string path = dir.path() + "/Coins_Hoppers.hex";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty folder, because renamed images from an earlier case would
        // be counted below.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(entry.path());
        std::ofstream(path) << image;
        // The digest file has the usual form of hash, two spaces and file name. The wrong one is
        // still 64 hex digits, so it fails on the comparison and not on its form.
        if (c.digest)
            std::ofstream(path + ".sha256") << (c.digestRight ? SHA256WithPrefix(image.data(), image.size(), "")
                                                              : std::string(64, 'a'))
                                            << "  Coins_Hoppers.hex\n";
        board.SetBootGreeting("");
        board.AnswerReboot(c.answerReboot);
        board.SetBootMode(!c.answerReboot);
        // The peer, the opener and the log keep counting over all cases, so each case compares
        // with the counts it started from.
        const int reboots = Count(velto::CMD_REBOOT);
        const int opens = opener.Opens(pty.Path());
        const int failures = log.Count("velto: ***Firmware upgrade failed (no KAVR received)!");
        Create(path);
        // Looks for the image text unchanged anywhere in what the board received, so other traffic
        // around it does not matter.
        const auto copied = [&] {
            const std::vector<uint8_t> got = board.Received();
            return std::search(got.begin(), got.end(), image.begin(), image.end()) != got.end();
        };
        if (!c.greeting.empty()) {
            // The boot loader greets once the driver has the port open for the upload (its second
            // opening): before that the board link would take the greeting for noise.
            ASSERT_TRUE(WaitFor([&] { return opener.Opens(pty.Path()) >= opens + 2; }, 20000)) << "no upload port";
        }
        if (c.greeting.size() > 3) {
            // At most 500 greetings (2000 bytes): never more than the line holds unread, so the
            // writes never wait and the image's way back stays free.
            int greetings = 0;
            // The greeting is written from inside the wait condition, so it repeats at each check
            // until the image has arrived.
            ASSERT_TRUE(WaitFor([&] {
                if (greetings++ < 500) pty.Write(c.greeting);
                return copied();
            }, 20000)) << "the image never came";
        } else if (!c.greeting.empty()) {
            pty.Write(c.greeting);
            ASSERT_TRUE(WaitFor([&] { return log.Count("velto: ***Firmware upgrade failed (no KAVR received)!") > failures; },
                                20000));
            board.SetBootMode(false);   // the board comes back for the connect state
        }
        // Every case must end with a connected board, whether the upload ran, failed or was
        // refused.
        ASSERT_EQ(events.WaitFor(kVeltoCommOk, 1, 20000).code, kVeltoCommOk);
        EXPECT_EQ(std::filesystem::exists(path), !c.uploaded);
        // The digest file is renamed with the same prefix as the image, which is why one
        // successful upload counts 2.
        size_t renamed = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            renamed += entry.path().filename().string().rfind("Coins_Hoppers.hex.upgraded_", 0) == 0 ? 1 : 0;
        EXPECT_EQ(renamed, c.uploaded ? 2u : 0u) << "the image and its digest, renamed";
        EXPECT_EQ(copied(), c.uploaded);
        // Without a matching digest the board must not even be sent the reboot, as that would take
        // it out of service for nothing.
        if (!c.digestRight) {
            EXPECT_EQ(Count(velto::CMD_REBOOT), reboots) << "nothing sent for an unverified image";
        }
        // The driver is destroyed before the events are cleared, so none of its late events can
        // pass for the next case's connect.
        velto::VeltoDestroy(driver);
        driver = nullptr;
        events.Clear();
        board.SetBootMode(false);
    }
    // Totals over the five cases: two uploads succeed, one image lacks its digest file and one
    // does not match it.
    EXPECT_EQ(log.Count("velto: ***Firmware upgraded successfuly."), 2);
    EXPECT_EQ(log.Count("has no digest file"), 1);
    EXPECT_EQ(log.Count("does not match its digest file"), 1);
}

} // namespace

// The BrexaV6 requests on a context without its thread: argument checks, payloads, the queue's
// limit, the payout start, the escrow flag, the light tables.
#include "drv/board/BrexaV6Driver.h"
#include "support/fwk/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

using namespace brexav6;

// Exercises the BrexaV6 request functions on a context made by BrexaV6CreateIdle, where queued
// packets stay put and can be read back. A test calls a request, checks its return code, then
// compares the newest packet's code, data and timeout through Last(). The fixture installs the
// status file writer before it makes the context and removes it after destroying the context.
// Every test gets its own context, so it starts with an empty queue. The getters without a handle
// are tested apart, as they need no fixture.
class BrexaV6RequestsTest : public ::testing::Test {
protected:
    BrexaV6RequestsTest()
    {
        MyUtils::SetStatusFileWriter(&files);
        drvcfg::SetName(config.port, "/dev/null-board");
        config.settings.holdInEscrow = 1;
        context = BrexaV6CreateIdle(&config);
    }
    ~BrexaV6RequestsTest() override
    {
        BrexaV6Destroy(context);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    std::vector<easyserial::BoardPacket> Queue() { return QueuedRequests(context); }
    // The queue must hold at least one packet, because back() on an empty vector is undefined.
    // Call it only after a request that was accepted.
    easyserial::BoardPacket Last() { return Queue().back(); }

    MyUtils::RecordingStatusFileWriter files;
    drvcfg::BrexaV6Config config;
    BoardContext* context = nullptr;
};

TEST_F(BrexaV6RequestsTest, ArgumentsOutOfRangeAreRefusedFirst)
{
    struct Case {
        const char* what;
        int result;
    };
    const uint8_t data[247] = {};
    // The calls run while this array is being built, so all eight requests have been made before
    // the first result is compared. The empty queue below then covers all of them.
    const Case cases[] = {
        {"HopperPay 0", HopperPay(context, 0, 1)},
        {"HopperPay 3", HopperPay(context, 3, 1)},
        {"IncrementCounter 8", IncrementCounter(context, 8, 1)},
        {"IncrementCounter 0 pulses", IncrementCounter(context, 0, 0)},
        {"EEPROM write 247", ExternalEEPROMWrite(context, 0, data, 247)},
        {"EEPROM read 247", ExternalEEPROMRead(context, 0, 247)},
        {"DispenseBills 256", DispenseBills(context, 256)},
        {"no handle", EnableCoinAcceptor(nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
    EXPECT_TRUE(Queue().empty());
    // 246 is the largest length accepted. The address goes out low byte first: 0x1234 becomes
    // 0x34, 0x12, followed by the length.
    EXPECT_EQ(ExternalEEPROMRead(context, 0x1234, 246), 0);
    EXPECT_EQ(Last().data, (std::vector<uint8_t>{0x34, 0x12, 246}));
    EXPECT_EQ(Last().timeout, 150);
    EXPECT_EQ(ExternalEEPROMWrite(context, 2, data, 246), 0);
    // 249 is the 246 data bytes plus three bytes of header.
    EXPECT_EQ(Last().data.size(), 249u);
    EXPECT_EQ(Last().timeout, 250);
}

TEST_F(BrexaV6RequestsTest, PayloadsAndSequences)
{
    EXPECT_EQ(IncrementCounter(context, 7, 0x0102), 0);
    EXPECT_EQ(Last().cmd, 0x50);
    EXPECT_EQ(Last().data, (std::vector<uint8_t>{7, 0x02, 0x01}));
    // Hopper 2 has its own code and sends no data, while hopper 1 below sends the count as two
    // bytes, low byte first.
    EXPECT_EQ(ResetHopperPayout(context, 2, 0), 0);
    EXPECT_EQ(Last().cmd, 0xD1);
    EXPECT_TRUE(Last().data.empty());
    EXPECT_EQ(ResetHopperPayout(context, 1, 5), 0);
    EXPECT_EQ(Last().cmd, 0x30);
    EXPECT_EQ(Last().data, (std::vector<uint8_t>{5, 0}));
    EXPECT_EQ(SetButtonLights(context, nullptr, 0), 0);
    EXPECT_EQ(Last().data, (std::vector<uint8_t>{0x01}));
    // The low 16 bits hold a number and the bits above hold its value: 7 for 136 and 3 for 999. In
    // the payload the 3 comes before the 7, so the bytes do not follow the order of this array.
    const uint32_t lamps[2] = {136u | (7u << 16), 999u | (3u << 16)};
    EXPECT_EQ(SetButtonLights(context, lamps, 2), 0);
    EXPECT_EQ(Last().data.size(), 5u);
    EXPECT_EQ(Last().data[1], 3);
    EXPECT_EQ(Last().data[2], 7);
    EXPECT_EQ(RebootBoard(context), 0);
    EXPECT_EQ(Last().data, (std::vector<uint8_t>{0}));
    // Sequence numbers run 1..255, never 0.
    for (int i = 0; i < 300; ++i) ClearCounter(context, 0);
    for (const easyserial::BoardPacket& p : Queue()) EXPECT_NE(p.seq, 0);
}

TEST_F(BrexaV6RequestsTest, QueueLimitAndPayoutStart)
{
    // EnableCoinAcceptor does not test the limit, so it can fill the queue to exactly 1000.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(EnableCoinAcceptor(context), 0);
    EXPECT_EQ(IncrementCounter(context, 0, 1), 0) << "1000 waiting: still queued";
    EXPECT_EQ(IncrementCounter(context, 0, 1), -3) << "1001 waiting";
    EXPECT_EQ(EnableCoinAcceptor(context), 0) << "no limit test";
    EXPECT_EQ(ResetHopperPayout(context, 1, 0), 0);
    // The payout start resets the counters even when the queue refuses the request.
    EXPECT_EQ(HopperPay(context, 1, 3), -3);
    EXPECT_EQ(GetHopperCoinsPaid(context, 1), 0);
    // The refused call asked for 3 coins, yet the coins to give read 0.
    EXPECT_EQ(GetHopperCoinsToGive(context, 1), 0);
}

TEST_F(BrexaV6RequestsTest, EscrowFlagAndSlides)
{
    BoardInitConfig c{};
    ASSERT_EQ(GetBoardInitConfig(context, &c), 0);
    c.holdInEscrow = 0;
    ASSERT_EQ(SetBoardInitConfig(context, &c), 0);
    EXPECT_EQ(StackBill(context), 0);
    EXPECT_EQ(ReturnBill(context), 0);
    EXPECT_TRUE(Queue().empty()) << "quick acceptance: nothing to order";

    devices::LightTable table{};
    for (auto& s : table) s.time = 10;   // no ending step
    table[0].red = 9;
    table[0].green = 8;
    struct Case {
        int (*fn)(BoardContext*, const devices::LightStep*);
        size_t steps;
    };
    // At six bytes a step the full tables give 120, 60 and 30 bytes. The button PWM case must stay
    // last, because the check after the loop reads its packet: red is 9 in the table but goes out
    // as 0.
    for (const Case& c2 : {Case{SetIlluminationSlides, 20}, Case{SetSemaphoreSlides, 10}, Case{SetButtonPWMSlides, 5}}) {
        ASSERT_EQ(c2.fn(context, table.data()), 0);
        EXPECT_EQ(Last().data.size(), 6 * c2.steps);
    }
    EXPECT_EQ(Last().data[0], 0) << "button PWM steps send their first two bytes as 0";
    table[0].time = 0;
    // A time of 0 ends the table, but the ending step is itself sent: one step, six bytes.
    ASSERT_EQ(SetIlluminationSlides(context, table.data()), 0);
    EXPECT_EQ(Last().data.size(), 6u);
}

TEST(BrexaV6Getters, WithoutAHandle)
{
    // There is no common error value: without a handle the getters answer 1, -111.0, -1 or 0,
    // depending on the function.
    EXPECT_EQ(GetStatusFlag6(nullptr), 1);
    EXPECT_EQ(GetBoardTemperature(nullptr), -111.0);
    EXPECT_EQ(GetExternalEEPROMData(nullptr, nullptr, 4), -1);
    EXPECT_EQ(IsBoardConnected(nullptr), 0);
}

} // namespace

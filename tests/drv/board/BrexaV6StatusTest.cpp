// The BrexaV6 board's answers turned into events and the status record: one fixture, answer
// bytes in, events and record fields out.
#include "drv/board/codec/BrexaV6Status.h"

#include <gtest/gtest.h>

namespace {

using namespace brexav6;
using easyserial::BoardPacket;

class BrexaV6StatusTest : public ::testing::Test {
protected:
    BrexaV6StatusTest()
    {
        for (int i = 0; i < 8; ++i) coins[i] = 3000 + 2 * i;
        for (int i = 0; i < 16; ++i) bills[i] = i < 14 ? 2000 + 2 * i : 0;
        context.coinCodes = coins;
        context.billCodes = bills;
        context.timeOfDay = 4321;
    }
    // A status answer of n bytes (38: every field), with bytes set by the caller.
    static std::vector<uint8_t> Answer(size_t n = 38)
    {
        std::vector<uint8_t> d(n, 0);
        if (n > 12) d[12] = 0x04;   // EEPROM present
        if (n > 22) d[22] = 0xFF;   // no bill status
        if (n > 19) d[19] = 0xFF;   // no coin event
        return d;
    }
    Effects Status(const std::vector<uint8_t>& data, uint8_t cmd = CMD_STATUS_RQ)
    {
        BoardPacket reply;
        reply.cmd = cmd;
        reply.data = data;
        Effects out;
        DecodeStatusAnswer(reply, context, status, ticketInEscrow, out);
        return out;
    }
    Effects Command(uint8_t request, std::vector<uint8_t> requestData, uint8_t reply, std::vector<uint8_t> replyData)
    {
        BoardPacket q, r;
        q.cmd = request;
        q.data = std::move(requestData);
        r.cmd = reply;
        r.data = std::move(replyData);
        Effects out;
        DecodeCommandAnswer(q, r, context, status, out);
        return out;
    }
    static std::vector<std::pair<int, intptr_t>> Events(const Effects& e, int index)
    {
        std::vector<std::pair<int, intptr_t>> out;
        for (const Effects::Event& ev : e.events)
            if (ev.index == index) out.push_back({static_cast<int>(ev.data1), ev.data2});
        return out;
    }
    static bool HasFile(const Effects& e, const std::string& name, const std::string& value)
    {
        for (const Effects::File& f : e.files)
            if (f.name == name && f.value == value) return true;
        return false;
    }

    int32_t coins[8];
    int32_t bills[16];
    DecodeContext context;
    BoardStatus status;
    bool ticketInEscrow = false;
};

TEST_F(BrexaV6StatusTest, HopperPayingThreeCountsFromItsPayoutStart)
{
    // The first answer after create only takes the board's counts.
    std::vector<uint8_t> d = Answer();
    d[13] = 17;
    d[15] = 4;
    EXPECT_TRUE(Events(Status(d), drvcfg::BX_PIECES_PAID).empty());
    EXPECT_EQ(status.hopperCoinsPaid[0], 17);
    EXPECT_EQ(status.hopperCoinsPaid[1], 4);
    // A payout request: -2, two answers pass, then one event per coin, counting down.
    status.hopperCoinsPaid[0] = status.hopperCoinsPaid[1] = kPaidPayoutStart;
    d = Answer();
    d[12] |= 0x01;   // hopper 1 busy
    EXPECT_TRUE(Events(Status(d), drvcfg::BX_PIECES_PAID).empty());
    EXPECT_TRUE(Events(Status(d), drvcfg::BX_PIECES_PAID).empty());
    d[13] = 3;
    const Effects e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::BX_PIECES_PAID), (std::vector<std::pair<int, intptr_t>>{{1, 2}, {1, 1}, {1, 0}}));
    d[12] &= ~0x01;
    EXPECT_EQ(Events(Status(d), drvcfg::BX_PAY_DONE), (std::vector<std::pair<int, intptr_t>>{{1, 0}}));
}

TEST_F(BrexaV6StatusTest, CoinsBillsAndTickets)
{
    std::vector<uint8_t> d = Answer();
    d[0] = 1;
    d[2] = 3;
    EXPECT_EQ(Events(Status(d), drvcfg::BX_COIN), (std::vector<std::pair<int, intptr_t>>{{3004, 1}}));
    d[2] = 9;   // no such channel
    EXPECT_TRUE(Events(Status(d), drvcfg::BX_COIN).empty());

    // Quick acceptance: a bill that arrives stacked is announced as escrow (marked) first.
    status.initConfig.holdInEscrow = 0;
    d = Answer();
    d[21] = 3;
    d[22] = 0;
    Effects e = Status(d);
    ASSERT_EQ(e.events.size(), 2u);
    EXPECT_EQ(e.events[0].index, drvcfg::BX_BILL_ESCROW);
    EXPECT_EQ(e.events[0].data1, 2004);
    EXPECT_EQ(e.events[0].data2, 1);
    EXPECT_EQ(e.events[1].index, drvcfg::BX_BILL_STACKED);

    // A ticket in escrow, then "returned": the ticket's returned event, not the bill's.
    d = Answer();
    d[21] = 255;
    d[22] = 1;
    EXPECT_EQ(Events(Status(d), drvcfg::BX_TICKET_ESCROW).size(), 1u);
    d[21] = 0;
    d[22] = 1;
    e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::BX_TICKET_RETURNED).size(), 1u);
    EXPECT_TRUE(Events(e, drvcfg::BX_BILL_RETURNED).empty());
}

TEST_F(BrexaV6StatusTest, PowerUpStopsTheAnswerAndAsksForTheConfiguration)
{
    std::vector<uint8_t> d = Answer();
    d[12] |= 0x10;
    d[34] = 0x0F;
    const Effects e = Status(d);
    EXPECT_TRUE(e.initPending);
    EXPECT_FALSE(e.goodExchange);
    EXPECT_EQ(status.initConfigPending, 1);
    EXPECT_EQ(Events(e, drvcfg::BX_POWER_RESET).size(), 1u);
    EXPECT_EQ(status.doorSwitches, 0) << "the rest of the answer is not used";
}

TEST_F(BrexaV6StatusTest, TemperatureAndVoltagesWrittenWhenTheyChange)
{
    std::vector<uint8_t> d = Answer();
    d[30] = 2350 >> 8;
    d[31] = 2350 & 0xFF;
    d[32] = 121;
    d[33] = 50;
    const Effects first = Status(d);
    EXPECT_TRUE(HasFile(first, "board.temperature", "+23.5"));
    EXPECT_TRUE(HasFile(first, "board.voltage12v", "12.10"));
    EXPECT_TRUE(HasFile(first, "board.voltage5v", "5.00"));
    EXPECT_TRUE(Status(d).files.empty()) << "unchanged values write nothing";
    EXPECT_EQ(TemperatureText(-250), "-2.5");
}

TEST_F(BrexaV6StatusTest, InputEventsAndTheirCount)
{
    std::vector<uint8_t> d = Answer();
    d[3] = 4;
    d.push_back(0);            // button 0 pressed
    d.push_back(0x80);         // released
    d.push_back(80 | 0x80);    // input 80 on
    d.push_back(70);           // admin lock 1 held
    Effects e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::BX_INPUT),
              (std::vector<std::pair<int, intptr_t>>{{0x20071, 4321}, {0x20072, 4321}, {0x20011, 4321}}));
    EXPECT_EQ(Events(e, drvcfg::BX_KEY_IN), (std::vector<std::pair<int, intptr_t>>{{0, kAdminLockKeyCodes[0]}}));
    // A count past the answer's end: what is there, and a line.
    d = Answer();
    d[3] = 9;
    d.push_back(1);
    e = Status(d);
    EXPECT_EQ(Events(e, drvcfg::BX_INPUT).size(), 1u);
    EXPECT_FALSE(e.lines.empty());
}

TEST_F(BrexaV6StatusTest, ShortAnswersAndTheAdminKey)
{
    EXPECT_FALSE(Status(std::vector<uint8_t>(11, 0)).goodExchange);
    const Effects twelve = Status(std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(twelve.goodExchange);
    EXPECT_EQ(status.workingMode, 255) << "fields past the answer stay";
    const Effects key = Status({1, 0x01, 0x02, 0x03, 0, 0, 0, 0, 0, 0, 0, 0}, ANS_ADMIN_KEY_EVENT_RESPONSE);
    EXPECT_EQ(Events(key, drvcfg::BX_KEY_IN), (std::vector<std::pair<int, intptr_t>>{{0, 0x030201}}));
}

TEST_F(BrexaV6StatusTest, CommandAnswers)
{
    // EEPROM address 0, length 1: not stored; a length past the answer is cut.
    EXPECT_TRUE(Command(CMD_EXT_EEPROM_READ, {0, 0, 1}, CMD_EXT_EEPROM_READ, {0, 0, 1, 9}).events.empty());
    Effects e = Command(CMD_EXT_EEPROM_READ, {4, 0, 5}, CMD_EXT_EEPROM_READ, {4, 0, 200, 1, 2});
    EXPECT_EQ(status.eepromDataLength, 2);
    EXPECT_EQ(Events(e, drvcfg::BX_EEPROM_DATA).size(), 1u);
    EXPECT_EQ(Events(Command(CMD_EXT_EEPROM_READ, {4, 0, 5}, CMD_UNKNOWN, {}), drvcfg::BX_EEPROM_ERROR).size(), 1u);
    // Pay accepted: the request's count.
    EXPECT_EQ(Events(Command(CMD_H2_PAY, {0x2C, 0x01}, CMD_OK, {}), drvcfg::BX_PAYING),
              (std::vector<std::pair<int, intptr_t>>{{2, 300}}));
    // A barcode longer than its field is cut to 49 characters; the log line masks it.
    e = Command(CMD_BILL_READ_BARCODE_DATA, {}, CMD_BILL_READ_BARCODE_DATA, std::vector<uint8_t>(60, '7'));
    EXPECT_EQ(std::string(status.barcodeText).size(), 49u);
    for (const Effects::Line& l : e.lines) EXPECT_EQ(l.text.find("7777777777"), std::string::npos) << l.text;
    // A version answer: files, or back to connect below protocol 3; a short one reads as 0.
    e = Command(CMD_GET_VERSION, {}, RES_VERSION_INFO, {0, 0, 5, 3});
    EXPECT_TRUE(HasFile(e, "coin.version", "v5, proto: 3"));
    EXPECT_TRUE(Command(CMD_GET_VERSION, {}, RES_VERSION_INFO, {0, 0, 5, 2}).reconnect);
    EXPECT_TRUE(Command(CMD_GET_VERSION, {}, RES_VERSION_INFO, {0, 0}).reconnect);
}

TEST(BrexaV6Table, LookupsAndInitData)
{
    EXPECT_STREQ(FindCommandByCode(0x50).name, "CMD_INC_CNT");
    EXPECT_STREQ(FindCommandByCode(0x77).name, "VOID_VOID");
    EXPECT_EQ(FindCommandByCode(0x77).replyLength, -1);
    EXPECT_STREQ(FindCommand("EEPROM_READ").name, "CMD_EXT_EEPROM_READ");
    BoardInitConfig c{};
    const uint8_t ways[5] = {5, 100, 0, 7, 255};
    std::copy(ways, ways + 5, c.coinWays);
    c.coinEnabled[0] = c.coinEnabled[7] = 1;
    c.billEnabled[0] = c.billEnabled[8] = 1;
    c.hopper1Capacity = 1000;
    c.hopper1Way = 2;
    c.hopper2Way = 100;
    c.holdInEscrow = 1;
    c.setting = 100;
    c.settingByte = 208;
    c.counterPulseTime = 28;
    const auto d = InitData(c);
    const std::array<uint8_t, 30> expected = {12, 5, 250, 250, 255, 0xE8, 0x03, 2, 0, 0, 100, 10, 208, 12, 0,
                                              0,  0, 0,   0,   0,   31,  0,    1, 1, 1, 28, 0,   0,  0,   0};
    EXPECT_EQ(d, expected);
}

} // namespace

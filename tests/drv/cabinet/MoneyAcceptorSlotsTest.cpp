// The money acceptor's device commands and status on a Velto board played by our simulator: each
// operation's request and bytes as the board receives them and its result, the recycler's
// counts, the acceptance limit written only on a change, test mode, and the link down.
#include "MoneyAcceptorFixture.h"
#include "support/db/TestDatabase.h"

#include "drv/board/CoinBoard.h"
#include "drv/common/DriverClock.h"
#include "support/fwk/WaitFor.h"

#include <cstring>
#include <functional>

namespace cabinettest {
namespace {

class VeltoSlotsTest : public MoneyAcceptorTest {
protected:
    void LoadWith(std::vector<std::pair<std::string, std::string>> params, bool serialValidator = false)
    {
        sim = std::make_unique<stationtest::DeviceSim>(
            std::vector<std::pair<std::string, std::string>>{{"coin", "velto"}, {"bill", "id003"}});
        app->SetParam("COIN_SYS_PORT", sim->Path("coin"));
        app->SetParam("BILL_ACC_PORT", sim->Path("bill"));
        for (const auto& [key, value] : params) app->SetParam(key, value);
        StoreType("COIN_SYS_TYPE", 0x81000);
        StoreType("BILL_ACC_TYPE", serialValidator ? 0x41000 : 0);
        LoadModule();
        ASSERT_NE(module->GetCoinBoard(), nullptr);
        ASSERT_TRUE(stationtest::WaitFor([&] { return module->IsCoinBoardOnline(); }, 10000));
        // The board's status as the simulator plays it has arrived.
        ASSERT_TRUE(stationtest::WaitFor([&] { return module->IsCoinAcceptorOnline(); }, 10000));
    }
    // The next line the board receives that starts with "REQ <command>" (after the ones seen so far).
    std::string NextRequest(const std::string& command)
    {
        const std::vector<std::string> lines = sim->WaitForReceived("coin", "REQ " + command, 1, mSeen);
        mSeen = sim->Received("coin").size();
        return lines.empty() ? std::string() : lines.front();
    }
    void SetByte(int index, int value)
    {
        sim->Command("set coin byte " + std::to_string(index) + " " + std::to_string(value));
        // Seen once the next status reply came in.
        const size_t from = sim->Received("coin").size();
        sim->WaitForReceived("coin", "REQ CMD_STATUS_RQ", 2, from);
    }

    std::unique_ptr<stationtest::DeviceSim> sim;
    size_t mSeen = 0;
};

TEST_F(VeltoSlotsTest, HopperAndRecyclerRequestsWithTheirBytes)
{
    LoadWith({});
    struct Case {
        std::function<int()> op;
        int result;
        std::string request;   // "" for nothing sent
    } cases[] = {
        {[&] { return module->ResetPayout(1, 0); }, 0, "REQ CMD_H1_RESET %"},
        {[&] { return module->ResetPayout(2, 5); }, 0, "REQ CMD_H2_UnPAY 0500"},
        {[&] { return module->ResumePayout(2); }, 0, "REQ CMD_H2_RESUME %"},
        {[&] { return module->RefillHopper(300, 1); }, 0, "REQ CMD_H1_REFIL 2C01"},
        {[&] { return module->SetHopperStock(7, 2); }, 0, "REQ CMD_H2_SET_STOCK 0700"},
        {[&] { return module->PayDevice(4, 1); }, 0, "REQ CMD_H1_PAY 0400"},
        {[&] { return module->PayDevice(260, 3); }, 0, "REQ CMD_BILL_DISPENSE_BILLS 04"},
        {[&] { return module->TestPayHopper(2, 2); }, 0, "REQ CMD_H2_TEST_PAY 0200"},
        {[&] { return module->ExternalEEPROMRead(0x1234, 8); }, 0, "REQ CMD_EXT_EEPROM_READ 341208"},
        {[&] { return module->ResetPayout(4, 0); }, -1, ""},
        {[&] { return module->RefillHopper(1, 3); }, -1, ""},
        {[&] { return module->ResumePayout(3); }, -1, ""},
        {[&] { return module->TestPayHopper(1, 0); }, -1, ""},
    };
    for (Case& c : cases) {
        const size_t before = sim->Received("coin").size();
        EXPECT_EQ(c.op(), c.result) << c.request;
        if (!c.request.empty()) {
            const std::string word = c.request.substr(4, c.request.find(' ', 4) - 4);
            EXPECT_EQ(NextRequest(word), c.request);
        } else {
            // Nothing but polls went out meanwhile (a later request would show up first).
            EXPECT_EQ(module->ResumePayout(1), 0);
            EXPECT_EQ(NextRequest("CMD_H1_RESUME"), "REQ CMD_H1_RESUME %");
            for (const std::string& l : sim->Received("coin", before))
                EXPECT_TRUE(l == "REQ CMD_STATUS_RQ %" || l == "REQ CMD_H1_RESUME %") << l;
        }
    }
    // External memory: 246 bytes go as one request of 249 data bytes; 247 are refused.
    std::vector<uint8_t> data(247, 0xAB);
    EXPECT_EQ(module->ExternalEEPROMWrite(0x10, data.data(), 247), -1);
    EXPECT_EQ(module->ExternalEEPROMWrite(0x10, data.data(), 246), 0);
    const std::string write = NextRequest("CMD_EXT_EEPROM_WRITE");
    EXPECT_EQ(write.size(), std::string("REQ CMD_EXT_EEPROM_WRITE ").size() + 249 * 2);
    EXPECT_EQ(write.substr(25, 6), "1000F6") << "address 0x10 low byte first, 246 bytes";
}

TEST_F(VeltoSlotsTest, RecyclerCountsAndItsWholeStop)
{
    LoadWith({});
    SetByte(24, 9);    // bills available
    SetByte(25, 4);    // still to pay
    SetByte(26, 2);    // paid out
    SetByte(27, 255);  // failed: no count
    EXPECT_EQ(module->GetRecyclerBillCount(), 9);
    EXPECT_EQ(module->GetRecyclerPayoutRemain(), 4);
    EXPECT_EQ(module->GetRecyclerUnableToPay(), 255);
    // 255 is "not known": it is neither owed nor an error.
    EXPECT_EQ(module->GetUnableToPay(3), 4);
    EXPECT_FALSE(module->HasPayoutError(3));
    EXPECT_EQ(module->GetPaidOut(3), 2);
    EXPECT_EQ(module->GetHopperStock(3), module->GetHopperStock(2));

    // The recycler only stops its whole payout; a part it cannot is logged.
    EXPECT_EQ(module->ResetPayout(3, 4), 0);
    EXPECT_EQ(NextRequest("CMD_BILL_DISPENSE_EMERGENCY_STOP"), "REQ CMD_BILL_DISPENSE_EMERGENCY_STOP %");
    EXPECT_EQ(log.Count("Unable to cancel just"), 0);
    EXPECT_EQ(module->ResetPayout(3, 6), 0);
    EXPECT_EQ(NextRequest("CMD_BILL_DISPENSE_EMERGENCY_STOP"), "REQ CMD_BILL_DISPENSE_EMERGENCY_STOP %");
    EXPECT_EQ(log.Count("Unable to cancel just 6 bills! Recycler only know to abort, canceling whole recycler "
                        "payment."),
              1);
    SetByte(27, 3);
    EXPECT_EQ(module->GetUnableToPay(3), 7);
    EXPECT_TRUE(module->HasPayoutError(3));

    // Offline bill validator behind the board: the recycler is not asked, escrow orders are refused,
    // and so is a dispense (never answered as queued).
    SetByte(18, 0x07);
    EXPECT_EQ(module->GetRecyclerBillCount(), 0);
    const size_t before = sim->Received("coin").size();
    EXPECT_TRUE(module->DispenseBills(1));
    SetByte(18, 0x07);   // a status round trip later: nothing was sent meanwhile
    for (const std::string& line : sim->Received("coin", before))
        EXPECT_EQ(line.find("CMD_BILL_DISPENSE_BILLS"), std::string::npos) << line;
    EXPECT_FALSE(module->StackItem());
    EXPECT_FALSE(module->ReturnItem());
    EXPECT_FALSE(module->IsRecyclerOnline());
}

TEST_F(VeltoSlotsTest, SerialValidatorTakesTheEscrowAndHidesTheRecycler)
{
    LoadWith({}, true);
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->IsBillAcceptorOnline(); }, 10000));
    EXPECT_FALSE(module->IsRecyclerOnline());
    EXPECT_EQ(module->GetRecyclerBillCount(), 0);
    const size_t from = sim->Received("bill").size();
    EXPECT_TRUE(module->StackItem());
    sim->WaitForReceived("bill", "STACK", 1, from);
    EXPECT_TRUE(module->ReturnItem());
    sim->WaitForReceived("bill", "RETURN", 1, from);
    EXPECT_TRUE(module->HasPayinDevice());
    EXPECT_TRUE(module->IsBillAcceptorReady());
}

TEST_F(VeltoSlotsTest, AcceptanceLimitWritesTheBlockOnlyOnAChange)
{
    stationtest::ScopedMoneyRows rows({{3000, 20}, {3004, 200}, {3006, 1000}, {2000, 500}, {2002, 1000}});
    LoadWith({{"COIN_1_VALUE", "20"}, {"COIN_2_VALUE", "100"}, {"COIN_3_VALUE", "200"}, {"COIN_4_VALUE", "1000"},
              {"BILL_1_VALUE", "5"}, {"BILL_2_VALUE", "10"}});
    const size_t inits = sim->WaitForReceived("coin", "REQ CMD_INIT", 1).size();
    // Coins 1 to 4 (CMD_INIT bytes 13 to 16: their channel codes, 0 when off) and bills 1 and 2
    // (byte 23, bits 0 and 1).
    auto flags = [](const std::string& init) {
        const std::string hex = init.substr(std::string("REQ CMD_INIT ").size());
        std::vector<uint8_t> block;
        for (size_t i = 0; i + 1 < hex.size(); i += 2) block.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        std::string out;
        for (size_t i : {13, 14, 15, 16}) out += block.size() > i && block[i] ? '1' : '0';
        for (int bit : {0, 1}) out += block.size() > 23 && (block[23] >> bit & 1) ? '1' : '0';
        return out;
    };
    EXPECT_EQ(flags(sim->WaitForReceived("coin", "REQ CMD_INIT", 1)[0]), "111111");
    module->SetInhibitMasks(500);
    std::vector<std::string> all = sim->WaitForReceived("coin", "REQ CMD_INIT", inits + 1);
    EXPECT_EQ(flags(all.back()), "111010") << "coin 4 (10.00) and bill 2 (10.00) are over 5.00";
    EXPECT_EQ(module->GetAcceptanceLimit(), 500u);
    EXPECT_EQ(log.Count("Coin: Inhibiting coin(i+1)=4"), 1);
    EXPECT_EQ(log.Count("Bill: Inhibiting bill(i+1)=2"), 1);
    module->SetInhibitMasks(500);
    module->SetInhibitMasks(-1);
    all = sim->WaitForReceived("coin", "REQ CMD_INIT", inits + 2);
    EXPECT_EQ(all.size(), inits + 2) << "the second 500 wrote nothing";
    EXPECT_EQ(flags(all.back()), "111111");
    EXPECT_EQ(module->GetAcceptanceLimit(), 0xFFFFFFFFu);
}

TEST_F(VeltoSlotsTest, TestModeIsRefusedWhileAHopperOwesCoins)
{
    LoadWith({});
    SetByte(4, 3);   // hopper 1 owes 3 coins
    EXPECT_EQ(module->GetUnableToPay(1), 3);
    EXPECT_FALSE(module->SetTestMode(true));
    EXPECT_FALSE(module->IsTestMode());
    SetByte(4, 0);
    const size_t from = sim->Received("coin").size();
    EXPECT_TRUE(module->EnableTestMode());
    // The module is not enabled: the acceptors are switched on for the refill, and off again after.
    sim->WaitForReceived("coin", "REQ CMD_COIN_ACC_ENABLE", 1, from);
    EXPECT_FALSE(module->DisableTestMode());
    sim->WaitForReceived("coin", "REQ CMD_COIN_ACC_DISABLE", 1, from);
}

TEST_F(VeltoSlotsTest, LinkDownRequestsAreNotPassedOn)
{
    drvcommon::ScopedTimeScale faster(20);   // the board's liveness limits
    LoadWith({});
    sim->Command("mute coin 1");
    ASSERT_TRUE(stationtest::WaitFor([&] { return !module->IsCoinBoardOnline(); }, 10000));
    EXPECT_EQ(module->ResetPayout(1, 2), 0) << "0: handed to the driver, whatever it answered";
    EXPECT_TRUE(module->DispenseBills(1)) << "a dispense the board cannot take is refused, never queued";
    EXPECT_EQ(module->ExternalEEPROMPoll(5), -2);
    EXPECT_FALSE(module->IsExternalEEPROMConnected());
}

TEST_F(MoneyAcceptorTest, WithoutABoardOperationsAnswerTheirDefaults)
{
    TCabinetMoneyAcceptor& m = LoadModule();
    EXPECT_FALSE(m.HasPayinDevice());
    EXPECT_FALSE(m.HasCoinBoard());
    EXPECT_FALSE(m.HasTicketPrinter());
    EXPECT_EQ(m.ResetPayout(1, 0), -1);
    EXPECT_EQ(m.PayDevice(1, 3), -1);
    EXPECT_EQ(m.GetUnableToPay(1), 0);
    EXPECT_EQ(m.GetPaidOut(3), 0);
    EXPECT_EQ(m.ExternalEEPROMPoll(5), 0);
    EXPECT_EQ(m.ExternalEEPROMWrite(0, nullptr, 300), 0);
    EXPECT_FALSE(m.GetCoinBoardFlag6());
    EXPECT_FALSE(m.StackItem());
    EXPECT_FALSE(m.DispenseBills(1));
    EXPECT_TRUE(m.SetTestMode(true));
    EXPECT_FALSE(m.IsBillAcceptorOnline());
    EXPECT_EQ(m.GetPayoutUnitValue(3), 0);
    EXPECT_FALSE(m.HasHopper(1));
    EXPECT_FALSE(m.HasRecycler());
}

} // namespace
} // namespace cabinettest

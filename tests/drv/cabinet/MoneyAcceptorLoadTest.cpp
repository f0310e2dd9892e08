// Loading the money acceptor: which driver each type value chooses, the status texts and files,
// ports refused and derived from the BrexaV6 board's port, the Velto record with the hoppers'
// coins, and the station locks the module adds.
#include "MoneyAcceptorFixture.h"
#include "support/db/TestDatabase.h"

#include "drv/ticket/TicketPrinter.h"
#include "fwk/locks/TLocks.h"
#include "support/fwk/WaitFor.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace cabinettest {
namespace {

using BillKind = TCabinetMoneyAcceptor::BillKind;
using PrinterKind = TCabinetMoneyAcceptor::PrinterKind;
using CoinKind = TCabinetMoneyAcceptor::CoinKind;

// Compares the whole "name=text" entry, so a right file name with another text does not count.
bool Has(const std::vector<std::string>& writes, const std::string& w)
{
    return std::find(writes.begin(), writes.end(), w) != writes.end();
}

// One simulator plays all three devices throughout, so what changes from case to case is the
// stored types and NO_BOARD. Each case checks the kinds chosen, the status texts, the files
// written by the load and the log.
TEST_F(MoneyAcceptorTest, TypeValueChoosesTheDriver)
{
    stationtest::DeviceSim sim({{"printer", "gen2"}, {"bill", "id003"}, {"coin", "velto"}});
    app->SetParam("TICKET_PORT", sim.Path("printer"));
    app->SetParam("BILL_ACC_PORT", sim.Path("bill"));
    app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
    struct Case {
        int64_t ticket, bill, coin;
        // Loads with NO_BOARD set: the printer and validator are then left out although their
        // types are stored (the log shows bill type 0), while the coin board still loads.
        bool noBoard;
        PrinterKind printer;
        BillKind validator;
        CoinKind board;
        std::vector<std::string> files;   // status files written besides the "-" resets
        std::vector<std::string> logged;
    } cases[] = {
        {0x402000, 0x41000, 0x81000, false, PrinterKind::Gen2, BillKind::Id003, CoinKind::Velto,
         {"ticket.type=FL GEN2", "ticket.port=" + sim.Path("printer"), "bill.type=JCM ID0003",
          "bill.port=" + sim.Path("bill"), "coin.type=CCTalk v1", "hopper.type=CCTalk v1",
          "coin.port=" + sim.Path("coin"), "hopper.port=" + sim.Path("coin")},
         {"Loading FUTURE LOGIC GEN2 Ticket driver on \"" + sim.Path("printer") + "\" with 0 bps", "load OK",
          "Loading VELTO Board driver on \"" + sim.Path("coin") + "\""}},
        // Both model bits: the model tested first, and only that one, from then on.
        {0x403000, 0x49000, 0, false, PrinterKind::Ithaca950, BillKind::Id003, CoinKind::None,
         {"ticket.type=ITHACA 950", "ticket.port=" + sim.Path("printer"), "bill.type=JCM ID0003",
          "bill.port=" + sim.Path("bill")},
         {"NOT LOADING Coin Acceptor driver. Type=0"}},
        {0x402000, 0x41000, 0x81000, true, PrinterKind::None, BillKind::None, CoinKind::Velto,
         {"coin.type=CCTalk v1", "hopper.type=CCTalk v1", "coin.port=" + sim.Path("coin"),
          "hopper.port=" + sim.Path("coin")},
         {"NOT LOADING Ticket Printer driver.", "NOT LOADING Bill Acceptor driver. Type=0"}},
        {0x400000, 0x1000, 0x802000, false, PrinterKind::None, BillKind::None, CoinKind::None, {},
         {"NOT LOADING Ticket Printer driver.", "NOT LOADING Bill Acceptor driver. Type=4096",
          "NOT LOADING Coin Acceptor driver. Type=8396800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ticket) + "/" + std::to_string(c.bill) + "/" + std::to_string(c.coin));
        // The types must be in the database before LoadModule, because the driver is chosen during
        // Load.
        StoreType("TICKET_TYPE", c.ticket);
        StoreType("BILL_ACC_TYPE", c.bill);
        StoreType("COIN_SYS_TYPE", c.coin);
        // The variable belongs to the whole process, so it is removed right after the load;
        // otherwise the following cases would lose their printer and validator too.
        if (c.noBoard) ::setenv("NO_BOARD", "1", 1);
        // Writes from this index on belong to this case. LoadModule unloads the previous module
        // first, so that falls inside the span as well.
        const size_t before = files.Writes().size();
        TCabinetMoneyAcceptor& m = LoadModule();
        ::unsetenv("NO_BOARD");
        EXPECT_EQ(m.GetPrinterKind(), c.printer);
        EXPECT_EQ(m.GetBillKind(), c.validator);
        EXPECT_EQ(m.GetCoinKind(), c.board);
        EXPECT_EQ(m.GetTicketPrinterStatus(), c.printer == PrinterKind::None ? "Not ready" : "Driver loaded");
        // Load ends by switching the acceptors on: a loaded serial validator and a board read
        // "Ready"; the Velto board's own bill validator does once the board reports it online.
        if (c.validator != BillKind::None)
            EXPECT_EQ(m.GetBillAcceptorStatus(), "Ready");
        else if (c.board == CoinKind::Velto)
            EXPECT_THAT(m.GetBillAcceptorStatus(), ::testing::AnyOf("ccTalk Offline", "Ready"));
        else
            EXPECT_EQ(m.GetBillAcceptorStatus(), "Not ready");
        EXPECT_EQ(m.GetCoinAcceptorStatus(), c.board == CoinKind::Velto ? "Ready" : "NONE");
        // The drivers write their own status and version (and the board its port again) while they
        // run (a driver of the case before may still have written after `before`): only the
        // module's writes count.
        const std::vector<std::string> all = StatusWrites();
        // Keeps the module's own writes. "bill.status=Ready" has the file part "status" and a text
        // other than "-", so it is dropped, while the reset "bill.status=-" stays. A port entry is
        // dropped only when the identical entry was already kept.
        std::vector<std::string> writes;
        for (auto it = all.begin() + static_cast<long>(before); it != all.end(); ++it) {
            const std::string key = it->substr(0, it->find('='));
            const std::string file = key.substr(key.find('.') + 1);
            const bool driverState = (file == "status" || file == "version") && it->substr(key.size()) != "=-";
            const bool portAgain = file == "port" && Has(writes, *it);
            if (!driverState && !portAgain) writes.push_back(*it);
        }
        // Stops the test here when there are fewer than 16 entries, since the next loop indexes
        // them without a check.
        ASSERT_GE(writes.size(), 16u);
        // The resets come before the types and ports: the first 16 kept entries all have the text
        // "-".
        for (size_t i = 0; i < 16; ++i) EXPECT_EQ(writes[i].substr(writes[i].find('=')), "=-") << writes[i];
        for (const std::string& f : c.files) EXPECT_TRUE(Has(writes, f)) << f;
        // The exact total catches a file nobody listed: the first case expects 16 + 8 = 24
        // entries, the last one just the 16 resets.
        EXPECT_EQ(writes.size(), 16 + c.files.size()) << "no other status file";
        // The log is not cleared between cases, and "NOT LOADING Ticket Printer driver." is
        // expected in both the third and the fourth, so an exact count would not hold.
        for (const std::string& l : c.logged) EXPECT_GE(log.Count(l), 1) << l;
    }
    // The 0x49000 validator is the ID003 everywhere: its bill in escrow is stacked by its driver.
    StoreType("TICKET_TYPE", 0);
    StoreType("BILL_ACC_TYPE", 0x49000);
    StoreType("COIN_SYS_TYPE", 0);
    TCabinetMoneyAcceptor& m = LoadModule();
    // The driver reaches the validator some time after Load returns, so the order to stack waits
    // until it is online.
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsBillAcceptorOnline(); }, 10000));
    // Marks what the simulator has received so far, so that only a STACK sent after this point
    // satisfies the wait below.
    const size_t from = sim.Received("bill").size();
    EXPECT_TRUE(m.StackItem());
    sim.WaitForReceived("bill", "STACK", 1, from);
}

// Two ports are refused by their text and leave no driver object. The printer's port is let
// through, so its driver exists and reads "Driver loaded" although no printer ever answers.
TEST_F(MoneyAcceptorTest, RefusedPortsLeaveTheDeviceAbsent)
{
    StoreType("BILL_ACC_TYPE", 0x41000);
    StoreType("TICKET_TYPE", 0x402000);
    StoreType("COIN_SYS_TYPE", 0x81000);
    app->SetParam("BILL_ACC_PORT", "/etc/passwd");
    app->SetParam("TICKET_PORT", "/dev/null");      // no pty: the printer's driver keeps trying it
    app->SetParam("COIN_SYS_PORT", "ttyUSB0;reboot");
    TCabinetMoneyAcceptor& m = LoadModule();
    EXPECT_EQ(m.GetBillDriver(), nullptr);
    // Two ports are refused but this text is logged once; the coin board's refusal shows in its
    // status text, checked below.
    EXPECT_EQ(log.Count("load ERROR"), 1);
    EXPECT_NE(m.GetTicketPrinter(), nullptr);
    EXPECT_EQ(m.GetTicketPrinterStatus(), "Driver loaded");
    EXPECT_EQ(m.GetCoinBoard(), nullptr);
    EXPECT_EQ(m.GetCoinAcceptorStatus(), "Velto COM Error");
    EXPECT_EQ(log.Count("BILL_ACC_PORT \"/etc/passwd\" refused"), 1);
    EXPECT_EQ(log.Count("COIN_SYS_PORT \"ttyUSB0;reboot\" refused"), 1);
    // Every operation sees no device.
    EXPECT_TRUE(m.IsBillAcceptorOnline()) << "a validator without a driver counts as online";
    // -1 is the answer without a board. With one, the call returns 0 once the request is handed to
    // the driver.
    EXPECT_EQ(m.ResetPayout(1, 0), -1);
    EXPECT_FALSE(m.IsCoinBoardOnline());
    EXPECT_FALSE(m.IsTicketPrinterReady()) << "a printer that never answered is not ready";
}

// The derived port is the BrexaV6 port's number minus the offset: ttyUSB12 with offset 3 gives
// ttyUSB9. A negative result or a text without a usable number gives "AUTO".
TEST_F(MoneyAcceptorTest, PortDerivedFromTheBrexaV6Port)
{
    MyUtils::InstalledClock clock;
    struct Case {
        std::string brexa;
        int offset;
        std::string port;
        // The number read from the BrexaV6 port before the offset is taken off. It is reported
        // even when the result is "AUTO": ttyUSB2 with offset 3 gives 2. Without a usable number
        // it is 0.
        int number;
    } cases[] = {
        {"/dev/ttyUSB0", 1, "AUTO", 0}, {"/dev/ttyUSB1", 1, "/dev/ttyUSB0", 1},
        {"/dev/ttyUSB3", 1, "/dev/ttyUSB2", 3}, {"/dev/ttyUSB3", 3, "/dev/ttyUSB0", 3},
        {"/dev/ttyUSB2", 3, "AUTO", 2}, {"/dev/ttyUSB5", 3, "/dev/ttyUSB2", 5},
        {"/dev/ttyUSB12", 3, "/dev/ttyUSB9", 12}, {"DISABLED", 1, "AUTO", 0},
        {"/dev/ttyUSB", 1, "AUTO", 0}, {"/dev/ttyUSBx3", 1, "AUTO", 0},   // no number: looked for, loading goes on
    };
    for (const Case& c : cases) {
        // -1 is a value no case expects, so a 0 in `number` shows that the function wrote it.
        int waits = 0, number = -1;
        const std::string port = TCabinetMoneyAcceptor::DerivePortFromBrexaV6(
            [&] { return c.brexa; }, [&](unsigned) { ++waits; }, c.offset, &number);
        EXPECT_EQ(port, c.port) << c.brexa << " - " << c.offset;
        EXPECT_EQ(number, c.number) << c.brexa;
        // Any text that is not empty is settled at once, "DISABLED" and malformed names included;
        // only an empty one is waited for.
        EXPECT_EQ(waits, 0);
    }
    // Empty: asked again every 300 ms on the time seam, for at most 20 s.
    int waits = 0;
    // The wait callback advances the installed clock itself, so the 20 s pass without real
    // sleeping.
    std::string port = TCabinetMoneyAcceptor::DerivePortFromBrexaV6(
        [] { return std::string(); }, [&](unsigned ms) { ++waits, clock.Advance(ms); }, 1);
    EXPECT_EQ(port, "AUTO");
    // After 66 waits 19,800 ms have passed, still under the limit; the 67th brings it to 20,100 ms
    // and ends the search.
    EXPECT_EQ(waits, 67);
    // A port that shows up while waiting is taken.
    waits = 0;
    // The first three questions get an empty answer and the fourth gets ttyUSB4, hence three waits
    // and 4 - 3 = 1.
    port = TCabinetMoneyAcceptor::DerivePortFromBrexaV6(
        [&] { return waits < 3 ? std::string() : std::string("/dev/ttyUSB4"); },
        [&](unsigned ms) { ++waits, clock.Advance(ms); }, 3);
    EXPECT_EQ(port, "/dev/ttyUSB1");
    EXPECT_EQ(waits, 3);
}

// A BILL_ACC_PORT naming the BrexaV6 board is a request to derive the port, not a device path, and
// letter case does not matter.
TEST_F(MoneyAcceptorTest, BrexaV6PortTextInLowerCaseIsDerived)
{
    stationtest::DeviceSim sim({{"bill", "id003"}});
    StoreType("BILL_ACC_TYPE", 0x41000);
    app->SetParam("BILL_ACC_PORT", "brexav6");
    app->SetParam("BREXAV6_PORT", "/dev/ttyUSB5");
    TCabinetMoneyAcceptor& m = LoadModule();
    // 5 - 3 = 2, so the validator's port is derived with offset 3.
    EXPECT_TRUE(Has(StatusWrites(), "bill.port=/dev/ttyUSB2"));
    // No such pty here: the ID003 driver is made all the same and keeps looking for its port.
    ASSERT_NE(m.GetBillDriver(), nullptr);
    EXPECT_TRUE(stationtest::WaitFor([&] { return !m.IsBillAcceptorOnline(); })) << "a validator without port is online";
}

// FillVeltoConfig is called on a module that never ran Load, with the port and games directory
// passed in. The one call fills the board's record and also sets the hopper coins, MCIDs and
// values that the getters return afterwards.
TEST_F(MoneyAcceptorTest, VeltoRecordFromTheParameters)
{
    // Channel 3's coin of 2.00 has its row at 200 credits: taken, as channels 1 and 5 (1.00, rows of
    // 100) are.
    stationtest::ScopedMoneyRows rows({{3004, 200}});
    TCabinetMoneyAcceptor m;
    for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"BILL_RECYCLE_CHANNEL", "2"}, {"COIN_WAY_1", "255"}, {"COIN_WAY_2", "100"}, {"COIN_WAY_3", "200"},
             {"HOPER_1_WAY", "2"}, {"HOPER_2_WAY", "3"}, {"HOPER_1_CAPACITY", "1500"},
             {"COIN_1_VALUE", "100"}, {"COIN_3_VALUE", "200"}, {"COIN_5_VALUE", "100"}, {"COIN_6_VALUE", "0"},
             {"BILL_CCTALK_ALLOW_FAST_ACCEPTANCE", "0"}})
        app->SetParam(key, value);
    drvcfg::VeltoConfig config;
    m.FillVeltoConfig(config, "/dev/ttyUSB4", "/og");
    EXPECT_STREQ(config.port, "/dev/ttyUSB4");
    EXPECT_STREQ(config.firmware, "/og/FIRMWARE/Coins_Hoppers.hex");
    EXPECT_EQ(std::vector<int>(config.codes, config.codes + 27),
              std::vector<int>(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end()));
    // The index is the channel less one: channels 1, 3 and 5 are on. Channel 6 has the value 0 and
    // the rest have none, so they stay off.
    const uint8_t coinEnabled[8] = {1, 0, 1, 0, 1, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(config.settings.coinEnabled, coinEnabled, 8));
    // Ways 4 and 5 have no parameter and stay 0.
    const uint8_t ways[5] = {255, 100, 200, 0, 0};
    EXPECT_EQ(0, std::memcmp(config.settings.coinWays, ways, 5));
    EXPECT_EQ(config.settings.recycleChannel, 2);
    EXPECT_EQ(config.settings.holdInEscrow, 1) << "no fast acceptance: bills are held";
    EXPECT_EQ(config.settings.hopper1Capacity, 1500);
    // HOPER_2_CAPACITY is not set, so this is the default.
    EXPECT_EQ(config.settings.hopper2Capacity, 1000);
    EXPECT_EQ(config.settings.hopper1Way, 2);
    EXPECT_EQ(config.settings.hopper2Way, 3);
    EXPECT_EQ(config.settings.setting, 100);
    EXPECT_EQ(config.settings.settingByte, 0xD0);
    // Coin MCIDs run in steps of two from 3000: index 7 gives 3000 + 2 * 7 = 3014.
    EXPECT_EQ(config.coinMcids[7], 3014);
    // Bills follow the same pattern from 2000, so index 13 gives 2026. That is the fourteenth and
    // last bill channel; the entries after it are 0.
    EXPECT_EQ(config.billMcids[13], 2026);
    EXPECT_EQ(config.billMcids[14], 0);
    EXPECT_EQ(config.billMcids[15], 0);
    // Hopper 1 takes way 2's coin (100): channels 1 and 5 have it, the later channel wins.
    EXPECT_EQ(m.GetHopperCoin(1), 100);
    // Channel 5 has index 4, so 3000 + 2 * 4 = 3008; had channel 1 won, this would be 3000.
    EXPECT_EQ(m.GetHopperMcid(1), 3008);
    EXPECT_EQ(m.GetHopperCoin(2), 200);
    EXPECT_EQ(m.GetHopperMcid(2), 3004);
    EXPECT_EQ(m.GetPayoutUnitValue(1), 100);
    // GetCoinValue counts from 0, so 4 is channel 5, and 8 lies just past the eight channels and
    // answers 0.
    EXPECT_EQ(m.GetCoinValue(4), 100);
    EXPECT_EQ(m.GetCoinValue(8), 0);
    EXPECT_EQ(m.GetBillValue(14), 0);
}

// Channel 1 is worth 100 in each case, so a coin to match exists; the way or its coin is what
// fails. Ways 0 and 6 lie outside the five ways, and a way coin of 255 or 0 names no coin.
TEST_F(MoneyAcceptorTest, HopperWaysThatGiveNoCoin)
{
    struct Case {
        const char* way;
        const char* wayCoin;   // COIN_WAY_1
    } cases[] = {{"0", "100"}, {"6", "100"}, {"1", "255"}, {"1", "0"}};
    for (const Case& c : cases) {
        TCabinetMoneyAcceptor m;
        app->SetParam("HOPER_1_WAY", c.way);
        app->SetParam("COIN_WAY_1", c.wayCoin);
        app->SetParam("COIN_1_VALUE", "100");
        drvcfg::VeltoConfig config;
        m.FillVeltoConfig(config, "AUTO", "/og");
        EXPECT_EQ(m.GetHopperCoin(1), 0) << c.way << "/" << c.wayCoin;
        // An MCID of 0 shows that no channel was matched at all, since even channel 1 would give
        // 3000.
        EXPECT_EQ(m.GetHopperMcid(1), 0) << c.way << "/" << c.wayCoin;
    }
    // Recycle channels past 14 have no recycler value or MCID.
    for (const char* channel : {"15", "16", "0"}) {
        TCabinetMoneyAcceptor m;
        app->SetParam("BILL_RECYCLE_CHANNEL", channel);
        drvcfg::VeltoConfig config;
        m.FillVeltoConfig(config, "AUTO", "/og");
        // Channel 0 is refused as well, being below the first channel.
        EXPECT_EQ(m.GetRecyclerBillValue(), 0) << channel;
        EXPECT_EQ(m.GetRecyclerMcid(), 0) << channel;
    }
}

// The module nests its locks: one group at level 6 of the client's table holds the peripherals,
// and some of those are groups with locks of their own.
TEST_F(MoneyAcceptorTest, LoadAddsThePeripheralLocks)
{
    TCabinetMoneyAcceptor& m = LoadModule();
    TLocks& locks = Locks();
    const TLockEntry group = locks.GetLockEntryAtLevel(6);
    EXPECT_EQ(group.id, 6000u);
    TLocks* peripherals = locks.GetGroup(6);
    ASSERT_NE(peripherals, nullptr);
    struct Row {
        int level;
        uint32_t id;
        std::string description;
        // -1 leaves description and message unchecked. Those three rows, ids 12, 11 and 5, are
        // groups themselves, and their inner locks are checked further down.
        int messageId;
        std::string onLock;
    } rows[] = {
        {3, 12, "Ticket printer", -1, "OnLockTicket"}, {4, 11, "Coin acceptor", -1, "OnLockCoin"},
        {5, 5, "Bill acceptor", -1, "OnLockBill"},      {6, 7, "Hopper payout lock", 1514, "OnLockHopperPay"},
        {7, 10, "Hopper error", 307, "OnLockHopperError"}, {8, 8, "External memory error", 305, "OnLockExtMemory"},
        {9, 13, "Card reader error", 327, "OnLockCard"},
    };
    for (const Row& r : rows) {
        const TLockEntry e = peripherals->GetLockEntryAtLevel(r.level);
        EXPECT_EQ(e.id, r.id) << r.level;
        EXPECT_EQ(e.onLockAction, r.onLock) << r.level;
        if (r.messageId > 0) {
            EXPECT_EQ(e.description, r.description);
            EXPECT_EQ(e.messageId, r.messageId);
        }
    }
    EXPECT_TRUE(peripherals->GetLockEntryAtLevel(5).passState) << "OnLockBill carries 1 and 0";
    struct Inner {
        // A group's id, not its level: group 12 sits at level 3 and group 11 at level 4.
        uint32_t group;
        int level;
        // The id cannot be worked out from the level: 5008 is at level 8, but in group 12 level 1
        // holds 12007 and level 7 holds 12006.
        uint32_t id;
        int messageId;
    } inner[] = {{5, 1, 5001, 309}, {5, 8, 5008, 316}, {11, 2, 11002, 318},
                 {11, 3, 11003, 319}, {12, 1, 12007, 350}, {12, 7, 12006, 325}};
    for (const Inner& i : inner) {
        TLocks* g = peripherals->GetGroupById(i.group);
        ASSERT_NE(g, nullptr) << i.group;
        EXPECT_EQ(g->GetLockEntryAtLevel(i.level).id, i.id);
        EXPECT_EQ(g->GetLockEntryAtLevel(i.level).messageId, i.messageId);
    }
    EXPECT_EQ(peripherals->GetGroupById(5)->GetLockEntryAtLevel(1).onUnlockAction, "BillStackerClosed");
    // Without a pay-in device the bill acceptor's communication lock stays until one answers; the
    // hopper locks clear at any time.
    locks.Lock(5008);
    // The client's outer table takes the id directly and finds the lock two groups down, in group
    // 5 inside the group at level 6.
    locks.Unlock(5008);
    EXPECT_TRUE(locks.IsLocked(5008));
    locks.Lock(7);
    locks.Unlock(7);
    EXPECT_FALSE(locks.IsLocked(7));
    EXPECT_FALSE(m.IsBillAcceptorReady());
}

// Without the counter system Load must fail before it changes anything.
TEST_F(MoneyAcceptorTest, LoadNeedsItsModules)
{
    app->FindModule("CounterSystem1")->Unregister();
    // A local module, because LoadModule expects Load to return 0.
    TCabinetMoneyAcceptor m;
    EXPECT_EQ(m.Load(nullptr), -1);
    EXPECT_EQ(Locks().GetGroup(6), nullptr) << "nothing added";
    // Not even the "-" resets are written, so the modules are looked up before the status files
    // are touched.
    EXPECT_TRUE(files.Writes().empty());
}

} // namespace
} // namespace cabinettest

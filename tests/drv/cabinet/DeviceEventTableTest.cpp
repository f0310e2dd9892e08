// The money acceptor's device event table and its poll: every event class in the table's order
// (with the codes that carry more bits than their mask), the status texts, locks and actions; the
// poll's acceptance rule and the locks it releases.
#include "drv/common/DriverClock.h"
#include "MoneyAcceptorFixture.h"
#include "drv/board/CoinBoard.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "support/fwk/WaitFor.h"

#include <cstring>

namespace cabinettest {
namespace {

class DeviceEventTableTest : public MoneyInTest {
protected:
    std::vector<std::string> ActionNames() const override
    {
        return {"TicketAcceptedNotConfirmed", "TicketStacked", "TicketReturned", "BillAcceptedNotConfirmed",
                "TicketOperating", "TicketResetingDevice", "TicketCommunicationError", "TicketTicketIsLow",
                "TicketPrinterError", "TicketNowPrinting", "HoperStopped", "EEPROMDisconnected", "CoinPowerReset",
                "EEPROMNewDataReady", "EEPROMDataReadError", "CoinCommunicationOk", "BillCommunicationOk"};
    }
};

enum class Text { None, Bill, Printer, Coin, Hopper };

TEST_F(DeviceEventTableTest, EachEventSetsItsTextLockAndAction)
{
    app->SetParam("BILL_2_VALUE", "1");   // the note the table's last row stacks is one the station takes
    LoadModule();
    struct Row {
        int32_t code;
        intptr_t d1, d2;
        int32_t consumed;
        Text text;
        const char* value;
        uint32_t lock;      // the lock whose state the row decides
        bool locked;
        const char* action;
    };
    const Row rows[] = {
        {0x40040, 0, 0, 1, Text::Bill, "JAM IN STACKER", 5002, true, nullptr},
        {0x40008, 0, 0, 1, Text::Bill, "STACKER OPEN", 5001, true, nullptr},
        {0x40400, 0, 0, 1, Text::Bill, "STACKER CLOSED", 5001, false, nullptr},
        {0x40010, 0, 0, 1, Text::Bill, "STACKER FULL", 5003, true, nullptr},
        {0x40020, 0, 0, 1, Text::Bill, "JAM IN ACCEPTOR", 5004, true, nullptr},
        {0x40100, 0, 0, 1, Text::Bill, "UNKNOWN BILL IN ACCEPTOR", 5005, true, nullptr},
        {0x40200, 0, 0, 1, Text::Bill, "UNKNOWN BILL IN STACKER", 5006, true, nullptr},
        // A coin board's ticket escrow carries its channel number: never read as text.
        {0x842802, 20, 0, 1, Text::Bill, "GOT TICKET", 0, false, "TicketAcceptedNotConfirmed"},
        {0x842880, 0, 0, 1, Text::Bill, "TICKET RETURNED", 0, false, "TicketReturned"},
        {0x400002, 0, 0, 1, Text::Printer, "Ready", 0, false, "TicketOperating"},
        {0x400004, 0, 0, 1, Text::Printer, "Reseting..", 0, false, "TicketResetingDevice"},
        {0x400001, 0, 0, 1, Text::Printer, "COM ERROR", 12006, true, "TicketCommunicationError"},
        {0x400020, 0, 0, 1, Text::Printer, "COM ERROR", 0, false, "TicketTicketIsLow"},
        // No printer: no fault of the list applies.
        {0x400080, 0, 0, 1, Text::Printer, " Not ready.", 12005, true, "TicketPrinterError"},
        {0x400010, 0, 0, 1, Text::Printer, "Printing...", 12007, true, "TicketNowPrinting"},
        // Operating again: the fault locks go, the printing lock stays.
        {0x400002, 0, 0, 1, Text::Printer, "Ready", 12005, false, "TicketOperating"},
        {0x400002, 0, 0, 1, Text::Printer, "Ready", 12007, true, "TicketOperating"},
        {0x80004, 1, 0, 1, Text::Hopper, "Payment done", 0, false, "HoperStopped"},
        // The BrexaV6 code of the power reset reads as the Velto one.
        {0x882200, 0, 0, 1, Text::Coin, "Power was reset", 0, false, "CoinPowerReset"},
        {0x81080, 0, 0, 1, Text::Coin, "EEPROM disconnected", 0, false, "EEPROMDisconnected"},
        {0x882100, 0, 0, 1, Text::None, nullptr, 0, false, "EEPROMNewDataReady"},
        {0x81400, 0, 0, 1, Text::None, nullptr, 0, false, "EEPROMDataReadError"},
        {0x80801, 1, 0, 1, Text::Hopper, "Hopper1 Communication error.", 10, true, nullptr},
        {0x80800, 1, 0, 1, Text::Hopper, "Hopper1 Communication OK.", 10, false, nullptr},
        {0x80801, 4, 0, 1, Text::Bill, "Communication error.", 5007, true, nullptr},
        {0x80801, 7, 0, 1, Text::Bill, "Communication error.", 0, false, nullptr},
        {0x80801, 0, 0, 1, Text::Coin, "Communication error.", 11002, true, nullptr},
        {0x80001, 0, 0, 1, Text::Coin, "Lost Communication", 11003, true, nullptr},
        // Class and model bits with no event bit: the link is OK.
        {0x81000, 0, 0, 1, Text::Coin, "Ready", 11003, false, "CoinCommunicationOk"},
        {0x40001, 0, 0, 1, Text::Bill, "Lost Communication", 5008, true, nullptr},
        {0x41000, 0, 0, 1, Text::Bill, "Ready", 5008, false, "BillCommunicationOk"},
        {0x10001, 0, 0, 0, Text::None, nullptr, 0, false, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << std::hex << r.code << " " << r.d1);
        EXPECT_EQ(Event(r.code, r.d1, r.d2), r.consumed);
        const std::string text = r.text == Text::Bill      ? module->GetBillAcceptorStatus()
                                 : r.text == Text::Printer ? module->GetTicketPrinterStatus()
                                 : r.text == Text::Coin    ? module->GetCoinAcceptorStatus()
                                 : r.text == Text::Hopper  ? module->GetHopperStatus()
                                                           : std::string();
        if (r.value) {
            EXPECT_EQ(text, r.value);
        }
        if (r.lock) {
            EXPECT_EQ(Locks().IsLocked(r.lock), r.locked);
        }
        const std::vector<std::string> posted = actions->DrainNames();
        EXPECT_EQ(posted, r.action ? std::vector<std::string>{r.action} : std::vector<std::string>{});
    }
    // The bill-communication-OK event released every lock of the bill acceptor group.
    for (uint32_t id : {5001u, 5002u, 5003u, 5004u, 5005u, 5006u, 5007u}) EXPECT_FALSE(Locks().IsLocked(id)) << id;
    // A bill escrow code with coin-class bits set is a bill; a locked station still takes a bill
    // already stacked.
    Locks().Lock(11001);
    EXPECT_EQ(Event(0xC1002, 2002, 1), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"in 2002 1 0 stacked"}));
}

TEST_F(DeviceEventTableTest, ATicketsBarcodeIsCopiedBeforeItIsReadAndLoggedMasked)
{
    LoadModule();
    char driverBuffer[32];
    std::strcpy(driverBuffer, "123456789012345678");
    // Model bits beyond the mask: 0x41802 is the ticket escrow, not a bill escrow.
    EXPECT_EQ(Event(0x41802, reinterpret_cast<intptr_t>(driverBuffer), 18), 1);
    std::strcpy(driverBuffer, "overwritten by the driver");
    const auto posted = actions->Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "TicketAcceptedNotConfirmed");
    EXPECT_STREQ(reinterpret_cast<const char*>(static_cast<intptr_t>(posted[0].second)), "123456789012345678");
    EXPECT_TRUE(Calls().empty()) << "a ticket is never booked as a bill";
    EXPECT_EQ(log.Count("BA:GOT TICKET **************5678"), 1);
    EXPECT_EQ(log.Count("123456789012345678"), 0);
    // A barcode without its end is cut at the module's buffer.
    char longText[200];
    std::memset(longText, '7', sizeof longText);
    EXPECT_EQ(Event(0x40804, reinterpret_cast<intptr_t>(longText), 0), 1);
    const auto stacked = actions->Drain();
    ASSERT_EQ(stacked.size(), 1u);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(static_cast<intptr_t>(stacked[0].second))), 63u);
}

// ---- the poll ------------------------------------------------------------------------------------------

class NamedSas : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

TEST_F(DeviceEventTableTest, ThePollSwitchesTheAcceptorsOncePerChangeOfTheStationsState)
{
    // An MEI validator, whose requests device-sim shows by name; its waits ten times shorter.
    drvcommon::ScopedTimeScale scale(10);
    stationtest::DeviceSim sim({{"bill", "mei"}});
    app->SetParam("BILL_ACC_PORT", sim.Path("bill"));
    StoreType("BILL_ACC_TYPE", devices::DT_BILL_MEI);
    (new NamedSas())->Register(app.get(), "SAS1", nullptr);
    LoadModule();
    auto HostSwitch = [&](const char* key, bool enabled) {
        wsfwk_sdl2::TAppParam* p = app->GetParam(key, game::kReadAll);
        ASSERT_NE(p, nullptr);
        // As the host link stores it: a change of the stored value.
        p->SetValue(enabled ? "1" : "0");
        p->NotifyListeners(0, 0x10);
    };
    auto switches = [&] {
        return std::make_pair(log.Count("BillAcceptor MEIProtocol enabled"), log.Count("BillAcceptor MEIProtocol disabled"));
    };
    ASSERT_EQ(switches(), std::make_pair(1, 0)) << "Load switches the acceptors on";
    // Registering sets the module's enabled flag (the fixture's module is not registered).
    module->Enable();
    ASSERT_EQ(switches(), std::make_pair(2, 0));
    module->Poll();
    EXPECT_EQ(switches(), std::make_pair(2, 0)) << "no change, no switch";
    struct Condition {
        const char* what;
        std::function<void(bool)> set;
    };
    const Condition conditions[] = {
        {"a station lock", [&](bool on) { on ? Locks().Lock(11001) : Locks().Unlock(11001); }},
        {"the game client disabled", [&](bool on) { on ? client->Disable() : client->Enable(); }},
        {"the game in error", [&](bool on) { client->gameInError = on; }},
        // Even with the client enabled again (an unlock, a neighbour's enable), a round in error
        // takes no money.
        {"the round in an error state", [&](bool on) { client->roundInError = on; }},
        {"the attendant menu", [&](bool on) { on ? module->OnAttendantMenuOpen() : module->OnAttendantMenuClose(); }},
        {"the host's bill acceptor switch", [&](bool on) { HostSwitch("SAS_BILL_ACCEPTOR_ENABLED", !on); }},
        {"the AFT bill acceptor switch", [&](bool on) { HostSwitch("AFT_BILL_ACCEPTOR_ENABLED", !on); }},
    };
    int on = 2, off = 0;
    for (const Condition& c : conditions) {
        SCOPED_TRACE(c.what);
        c.set(true);
        module->Poll();
        module->Poll();
        EXPECT_EQ(switches(), std::make_pair(on, ++off));
        EXPECT_EQ(module->GetBillAcceptorStatus(), "Inhibit");
        c.set(false);
        module->Poll();
        module->Poll();
        EXPECT_EQ(switches(), std::make_pair(++on, off));
        EXPECT_EQ(module->GetBillAcceptorStatus(), "Ready");
    }
    sim.WaitForReceived("bill", "DISABLE", static_cast<size_t>(off), 0, 30000);
}

TEST_F(DeviceEventTableTest, ThePollReleasesThePrintingLockOnlyWhenNothingWaitsToBePrinted)
{
    LoadModule();
    EXPECT_EQ(Event(0x400010, 0), 1);
    ASSERT_TRUE(Locks().IsLocked(12007));
    app->SetParam("TICKETS_TO_PRINT", "one");
    module->Poll();
    EXPECT_TRUE(Locks().IsLocked(12007));
    app->SetParam("TICKETS_TO_PRINT", "");
    app->SetParam("TICKET_REC_TO_PRINT", "receipt");
    module->Poll();
    EXPECT_TRUE(Locks().IsLocked(12007));
    app->SetParam("TICKET_REC_TO_PRINT", "");
    module->Poll();
    EXPECT_FALSE(Locks().IsLocked(12007));
}

TEST_F(DeviceEventTableTest, TheVeltoBoardGetsItsLightsAgainWhenItsLinkComesBack)
{
    stationtest::DeviceSim sim({{"coin", "velto"}});
    app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
    StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
    TCabinetMoneyAcceptor& m = LoadModule();
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsCoinBoardOnline(); }, 10000));
    devices::LightTable table{};
    table[0] = devices::LightStep{1, 0, 1, 10, 5, 3};
    app->PostAction("KeyLightSet", reinterpret_cast<void*>(intptr_t{0x1002A}), wsfwk_sdl2::AHT_ANY);   // lamp 0 on
    app->PostAction("SetRGBSemaphore", &table, wsfwk_sdl2::AHT_ANY);
    actions->Drain();
    // The colour bits (red and blue) and the step's extra byte for the three other values.
    sim.WaitForReceived("coin", "REQ CMD_SEMAPHORE_SET 0705030303", 1);
    sim.WaitForReceived("coin", "REQ CMD_LIGHTS_SET 010000000000000001", 1);
    const size_t from = sim.Received("coin").size();
    // The board's link comes back: the remembered lamp code and tower light step go out again.
    EXPECT_EQ(Event(drvcfg::kVeltoCodes[drvcfg::VB_COMM_OK], 0), 1);
    sim.WaitForReceived("coin", "REQ CMD_SEMAPHORE_SET 0705030303", 1, from);
    sim.WaitForReceived("coin", "REQ CMD_LIGHTS_SET 010000000000000001", 1, from);
}

TEST_F(DeviceEventTableTest, UnloadSparesTheBrexaV6BoardOfTheSystemDevices)
{
    stationtest::DeviceSim sim({{"io", "brexav6"}});
    drvcfg::BrexaV6Config config;
    drvcfg::SetName(config.port, sim.Path("io"));
    board::TBoardDriver* io = board::BrexaV6Create(&config);
    ASSERT_NE(io, nullptr);
    LoadModule();
    module->AttachBrexaV6Board(io);
    EXPECT_EQ(module->Unload(), 0);
    EXPECT_EQ(module->GetCoinBoard(), nullptr);
    // The board still runs for its owner.
    ASSERT_TRUE(stationtest::WaitFor([&] { return board::IsLinkUp(io); }, 10000));
    EXPECT_EQ(board::Request(io, board::CMD_COIN_ACC_DISABLE), 0);
    board::BrexaV6Destroy(io);
    module.reset();
}

} // namespace
} // namespace cabinettest

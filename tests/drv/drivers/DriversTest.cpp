// The stand-in drivers against our device simulator on pty pairs: the configured codes pushed with
// their data, requests as the device receives them, the bounded request queue, malformed lines
// dropped, the link lost and found, and destroy joining the driver thread.
#include "drv/board/CoinBoard.h"
#include "drv/common/DriverClock.h"
#include "drv/link/DriverConfig.h"
#include "drv/link/TLineDriver.h"
#include "drv/validator/BillValidator.h"
#include "game/devices/DeviceEvent.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>

using stationtest::DeviceSim;
using stationtest::RecordingEventSink;
using stationtest::WaitFor;

namespace {

// The link's silence limit for one test.
class SilenceLimit {
public:
    explicit SilenceLimit(unsigned ms) : mOld(drvlink::Timing().silenceMs.load()) { drvlink::Timing().silenceMs = ms; }
    ~SilenceLimit() { drvlink::Timing().silenceMs = mOld; }

private:
    unsigned mOld;
};

drvcfg::Id003Config Id003(const std::string& port)
{
    drvcfg::Id003Config c;
    drvcfg::SetName(c.port, port);
    std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
    for (int i = 0; i < 9; ++i) c.mcids[i] = devices::BillMcid(i + 1);
    c.denominationMask = 255;
    c.acceptTickets = 1;
    c.acceptBanknotes = 1;
    return c;
}

drvcfg::VeltoConfig Velto(const std::string& port)
{
    drvcfg::VeltoConfig c;
    drvcfg::SetName(c.port, port);
    std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), c.codes);
    for (int n = 1; n <= 8; ++n) c.coinMcids[n - 1] = devices::CoinMcid(n);
    for (int n = 1; n <= 16; ++n) c.billMcids[n - 1] = devices::BillMcid(n);
    return c;
}

// A stand-in validator's record (BSCP: the one with settings; MEI: none).
drvcfg::ValidatorContext StandIn(int32_t type, const std::string& port)
{
    drvcfg::ValidatorContext c;
    c.port = port;
    const auto codes = drvcfg::ValidatorCodes(type);
    std::copy(codes.begin(), codes.end(), c.codes);
    for (int i = 0; i < 14; ++i) c.mcids.push_back(devices::BillMcid(i + 1));
    c.maskLow = 0x7F;
    c.maskHigh = 0x01;
    c.acceptTickets = 1;
    c.acceptBanknotes = 1;
    return c;
}

// device-sim plays the MEI, BSCP and SSP validators in their own protocols (the drivers of drv/bill),
// the state waits scaled down.
TEST(BillValidatorDriver, PushesTheConfiguredCodesWithTheirData)
{
    drvcommon::ScopedTimeScale scale(10);
    RecordingEventSink events;
    DeviceSim sim({{"bscp", "bscp"}, {"ssp", "ssp"}, {"mei", "mei"}});
    struct Row {
        const char* name;
        int32_t type;
        validator::BillValidatorHandle (*create)(const drvcfg::ValidatorContext&);
    };
    const Row rows[] = {{"bscp", devices::DT_BILL_BSCP, validator::BillValidatorCreateBscp},
                        {"ssp", devices::DT_BILL_SSP, validator::BillValidatorCreateSsp},
                        {"mei", devices::DT_BILL_MEI, validator::BillValidatorCreateMei}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        validator::BillValidatorHandle h = row.create(StandIn(row.type, sim.Path(row.name)));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(events.WaitFor(row.type).code, row.type) << "communication OK";
        ASSERT_TRUE(WaitFor([&] { return validator::BillValidatorIsOnline(h); }));
        // Bill channel 3 is the money code of BILL_3_VALUE whatever the validator's own numbering.
        sim.Command(std::string("bill ") + row.name + " 3");
        EXPECT_EQ(events.WaitFor(row.type | 0x002), (RecordingEventSink::Event{row.type | 0x002, 2004, 0, {}}));
        EXPECT_EQ(validator::BillValidatorStack(h), 0);
        EXPECT_EQ(events.WaitFor(row.type | 0x004), (RecordingEventSink::Event{row.type | 0x004, 2004, 0, {}}));
        validator::BillValidatorDestroy(h);
    }
    EXPECT_EQ(validator::BillValidatorEnable(nullptr), -1);
    EXPECT_TRUE(validator::BillValidatorIsOnline(nullptr));
}

TEST(BillValidatorDriver, ReportsTheLinkLostAndFound)
{
    drvcommon::ScopedTimeScale scale(10);
    RecordingEventSink events;
    DeviceSim sim({{"bill", "mei"}});
    const int32_t type = devices::DT_BILL_MEI;
    validator::BillValidatorHandle h = validator::BillValidatorCreateMei(StandIn(type, sim.Path("bill")));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(events.WaitFor(type).code, type);
    sim.Command("mute bill 1");
    EXPECT_EQ(events.WaitFor(type | 0x001).code, type | 0x001) << "communication error";
    EXPECT_TRUE(WaitFor([&] { return !validator::BillValidatorIsOnline(h); }));
    sim.Command("mute bill 0");
    EXPECT_EQ(events.WaitFor(type, 2).code, type) << "communication OK again";
    validator::BillValidatorDestroy(h);
}

TEST(BillValidatorDriver, NoHandleWithoutAnOpenablePort)
{
    drvcfg::ValidatorContext c = StandIn(devices::DT_BILL_MEI, "/dev/null");   // not a pty: refused in pty-only mode
    EXPECT_EQ(validator::BillValidatorCreateMei(c), nullptr);
    c.port = "AUTO";                                                           // pty-only mode scans none by default
    EXPECT_EQ(validator::BillValidatorCreateMei(c), nullptr);
}

TEST(BillValidatorDriver, AutoKeepsThePortWhoseDeviceAnswers)
{
    drvcommon::ScopedTimeScale scale(10);
    RecordingEventSink events;
    DeviceSim sim({{"printer", "gen2"}, {"bill", "mei"}});
    const std::string ports = sim.Path("printer") + ":" + sim.Path("bill");
    ::setenv("STATION_SERIAL_AUTO_PORTS", ports.c_str(), 1);
    validator::BillValidatorHandle h = validator::BillValidatorCreateMei(StandIn(devices::DT_BILL_MEI, "AUTO"));
    ::unsetenv("STATION_SERIAL_AUTO_PORTS");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(events.WaitFor(devices::DT_BILL_MEI).code, devices::DT_BILL_MEI);
    sim.WaitForReceived("bill", "POLL", 1);
    validator::BillValidatorDestroy(h);
}

// device-sim plays the ID003 and ICT validators in their own protocols, for the real drivers.
TEST(BillValidatorDriver, RealDriversOnDeviceSimsValidators)
{
    RecordingEventSink events;
    DeviceSim sim({{"jcm", "id003"}, {"ict", "ict"}});
    validator::BillValidatorHandle jcm = validator::BillValidatorCreateId003(Id003(sim.Path("jcm")));
    drvcfg::IctConfig ictConfig;
    drvcfg::SetName(ictConfig.port, sim.Path("ict"));
    std::copy(drvcfg::kIctCodes.begin(), drvcfg::kIctCodes.end(), ictConfig.codes);
    for (int i = 0; i < 8; ++i) ictConfig.mcids[i] = devices::BillMcid(i + 1);
    validator::BillValidatorHandle ict = validator::BillValidatorCreateIct(ictConfig);
    ASSERT_NE(jcm, nullptr);
    ASSERT_NE(ict, nullptr);
    ASSERT_EQ(events.WaitFor(0x41000, 2).code, 0x41000) << "the ID003 validator was not set up";
    ASSERT_EQ(events.WaitFor(0x48000).code, 0x48000);
    sim.WaitForReceived("jcm", "INHIBIT 00", 1);

    sim.Command("bill jcm 3");
    EXPECT_EQ(events.WaitFor(0x41002).data1, 2004);
    EXPECT_EQ(validator::BillValidatorStack(jcm), 0);
    EXPECT_EQ(events.WaitFor(0x41004).data1, 2004);
    sim.WaitForReceived("jcm", "STACK1", 1);
    sim.WaitForReceived("jcm", "ACK", 1);

    sim.Command("bill ict 2");
    EXPECT_EQ(events.WaitFor(0x48002).data1, 2002);
    EXPECT_EQ(validator::BillValidatorStack(ict), 0);
    EXPECT_EQ(events.WaitFor(0x48004).data1, 2002);
    EXPECT_GE(sim.WaitForReceived("ict", "02", 3).size(), 3u) << "three accepts";
    validator::BillValidatorDestroy(jcm);
    validator::BillValidatorDestroy(ict);
}

TEST(CoinBoardDriver, QueueIsBoundedAndDestroyJoins)
{
    SilenceLimit silence(600000);   // the held acknowledgements must not count as a lost link
    RecordingEventSink events;
    DeviceSim sim({{"coin", "velto"}});
    board::BoardHandle h = board::VeltoCreate(Velto(sim.Path("coin")));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(events.WaitFor(0x81000).code, 0x81000);
    sim.WaitForReceived("coin", "INIT", 1);
    sim.WaitForReceived("coin", "POLL", 1);
    sim.Command("hold coin 1");
    // The first request is on its way and waits for its acknowledgement; the next ones queue up.
    EXPECT_EQ(board::Request(h, board::CMD_H1_REFIL, {1, 0}), 0);
    sim.WaitForReceived("coin", "REQ CMD_H1_REFIL 0100", 1);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(board::Request(h, board::CMD_H2_REFIL, {2, 0}), 0) << i;
    EXPECT_EQ(board::Request(h, board::CMD_H2_REFIL, {2, 0}), -3);
    EXPECT_EQ(board::Request(h, board::CMD_H1_RESET), 0) << "a reset is queued whatever the length";
    EXPECT_EQ(board::Request(h, board::CMD_BILL_DISPENSE_EMERGENCY_STOP), 0);
    // Destroyed with its queue full and a request unanswered: the thread is joined.
    board::VeltoDestroy(h);
    EXPECT_EQ(board::Request(nullptr, board::CMD_H1_RESET), -1);
}

TEST(CoinBoardDriver, RequestsStatusAndExternalMemory)
{
    RecordingEventSink events;
    DeviceSim sim({{"coin", "velto"}});
    drvcfg::VeltoConfig config = Velto(sim.Path("coin"));
    config.settings.holdInEscrow = 1;
    board::BoardHandle h = board::VeltoCreate(config);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(events.WaitFor(0x81000).code, 0x81000);
    // The settings block goes to the board as its initialisation.
    uint8_t block[40];
    std::memcpy(block, &config.settings, 40);
    sim.WaitForReceived("coin", "INIT " + devline::Hex(block, 40), 1);

    sim.Command("set coin byte 4 7");    // hopper 1 owes 7 coins
    sim.Command("set coin byte 10 254");
    sim.Command("set coin byte 11 255");  // hopper 2 stock -2
    sim.Command("set coin byte 27 255");  // the recycler has no failed count
    ASSERT_TRUE(WaitFor([&] { return board::GetHopperUnpaid(h, 1) == 7; }));
    EXPECT_EQ(board::GetHopperStock(h, 2), -2);
    EXPECT_EQ(board::GetHopperStock(h, 3), -2) << "any hopper but 1 reads hopper 2";
    EXPECT_EQ(board::GetBillRecyclerBillsUnableToPay(h), 255);
    // A pay order clears the unpaid count at once (the paid count may already be the new order's:
    // device-sim pays from its stock as soon as it has the order).
    EXPECT_EQ(board::Request(h, board::CMD_H1_PAY, {3, 0}), 0);
    EXPECT_EQ(board::GetHopperUnpaid(h, 1), 0);
    EXPECT_EQ(events.WaitFor(0x81020), (RecordingEventSink::Event{0x81020, 1, 3, {}}));
    EXPECT_EQ(events.WaitFor(0x81040), (RecordingEventSink::Event{0x81040, 1, 3, {}}));
    EXPECT_EQ(board::GetHopperPaid(h, 1), 3);

    // External memory: written, read back; the copy is bounded by the caller's buffer.
    const std::vector<uint8_t> data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<uint8_t> write = {0x10, 0x00, 10};
    write.insert(write.end(), data.begin(), data.end());
    EXPECT_EQ(board::Request(h, board::CMD_EXT_EEPROM_WRITE, write), 0);
    EXPECT_EQ(board::Request(h, board::CMD_EXT_EEPROM_READ, {0x10, 0x00, 10}), 0);
    ASSERT_EQ(events.WaitFor(0x81100).code, 0x81100);
    uint8_t small[4] = {};
    EXPECT_EQ(board::GetExternalMemoryData(h, small, sizeof small), 4);
    EXPECT_EQ(std::vector<uint8_t>(small, small + 4), std::vector<uint8_t>(data.begin(), data.begin() + 4));
    std::vector<uint8_t> large(300);
    EXPECT_EQ(board::GetExternalMemoryData(h, large.data(), large.size()), 10);

    // Coins and a bill held in escrow (data2 0: not stacked yet), then stacked by the order.
    sim.Command("send coin COIN 5");
    EXPECT_EQ(events.WaitFor(0x81002), (RecordingEventSink::Event{0x81002, 3008, 1, {}}));
    sim.Command("bill coin 2");
    EXPECT_EQ(events.WaitFor(0xC1002), (RecordingEventSink::Event{0xC1002, 2002, 0, {}}));
    EXPECT_EQ(board::Request(h, board::CMD_BILL_STACK), 0);
    EXPECT_EQ(events.WaitFor(0xC1004), (RecordingEventSink::Event{0xC1004, 2002, 0, {}}));
    // Velto tower light: five bytes, 7, the colour bits, c, b, a.
    EXPECT_EQ(board::SetSemaphore(h, 255, 0, 9, 1, 2, 3), 0);
    sim.WaitForReceived("coin", "REQ CMD_SEMAPHORE_SET 0705030201", 1);
    board::VeltoDestroy(h);
}

TEST(CoinBoardDriver, LinkDownRefusesRequests)
{
    SilenceLimit silence(300);
    RecordingEventSink events;
    DeviceSim sim({{"coin", "velto"}});
    board::BoardHandle h = board::VeltoCreate(Velto(sim.Path("coin")));
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(events.WaitFor(0x81000).code, 0x81000);
    sim.Command("mute coin 1");
    ASSERT_EQ(events.WaitFor(0x81001).code, 0x81001);
    EXPECT_EQ(board::Request(h, board::CMD_H1_PAY, {1, 0}), -2);
    EXPECT_EQ(board::SetSemaphore(h, 1, 0, 0, 0, 0, 0), -2);
    board::VeltoDestroy(h);
}

} // namespace

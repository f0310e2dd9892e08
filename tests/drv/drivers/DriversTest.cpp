// The bill validators behind the money acceptor's one interface against our device simulator on pty
// pairs: the configured codes pushed with their data, the link lost and found, the port search.
#include "drv/common/DriverClock.h"
#include "drv/link/DriverConfig.h"
#include "drv/validator/BillValidator.h"
#include "game/devices/DeviceEvent.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/ScratchOldGames.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>

using stationtest::DeviceSim;
using stationtest::RecordingEventSink;
using stationtest::WaitFor;

namespace {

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

// The validators' status files go to a temporary old-games folder.
class BillValidatorDriver : public ::testing::Test {
protected:
    stationtest::ScratchOldGames oldGames;
};

// device-sim plays the MEI, BSCP and SSP validators in their own protocols (the drivers of drv/bill),
// the state waits scaled down.
TEST_F(BillValidatorDriver, PushesTheConfiguredCodesWithTheirData)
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

TEST_F(BillValidatorDriver, ReportsTheLinkLostAndFound)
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

TEST_F(BillValidatorDriver, NoHandleWithoutAnOpenablePort)
{
    drvcfg::ValidatorContext c = StandIn(devices::DT_BILL_MEI, "/dev/null");   // not a pty: refused in pty-only mode
    EXPECT_EQ(validator::BillValidatorCreateMei(c), nullptr);
    c.port = "AUTO";                                                           // pty-only mode scans none by default
    EXPECT_EQ(validator::BillValidatorCreateMei(c), nullptr);
}

TEST_F(BillValidatorDriver, AutoKeepsThePortWhoseDeviceAnswers)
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
TEST_F(BillValidatorDriver, RealDriversOnDeviceSimsValidators)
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

} // namespace

// The bill validators behind the money acceptor's one interface against our device simulator on pty
// pairs: the configured codes pushed with their data, the link lost and found, the port search, and
// the notes and coins of channels the station does not take refused by the device itself.
#include "drv/board/VeltoDriver.h"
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
#include <filesystem>
#include <fstream>
#include <sstream>

using stationtest::DeviceSim;
using stationtest::RecordingEventSink;
using stationtest::WaitFor;

namespace {

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// A channel the station does not take is inhibited at the device with the device's own means (the
// ID003 enable command, channel 9 in its second byte; the MEI note enables; the SSP inhibits; the
// BSCP enable bytes): device-sim's validator refuses the note, which never reaches escrow. The ICT
// protocol cannot inhibit one channel: its driver rejects the note as soon as the validator
// announces it, and the station never hears of it. A note of a channel taken goes on as ever.
TEST_F(BillValidatorDriver, NotesOfChannelsNotTakenAreRefusedAtTheValidator)
{
    drvcommon::ScopedTimeScale scale(10);
    RecordingEventSink events;
    DeviceSim sim({{"jcm", "id003"}, {"mei", "mei"}, {"ssp", "ssp"}, {"bscp", "bscp"}, {"ict", "ict"}});
    struct Row {
        const char* name;
        int32_t type;
        int refused;          // the bill channel the station does not take
        const char* answer;   // device-sim's answer to it
        const char* rejectedBytes;   // what the ICT driver sends for it
    };
    const Row rows[] = {
        {"jcm", devices::DT_BILL_ID003, 9, "ok rejected: the station inhibits channel 9", nullptr},
        {"mei", devices::DT_BILL_MEI, 2, "ok rejected: the station inhibits channel 2", nullptr},
        {"ssp", devices::DT_BILL_SSP, 2, "ok rejected: the station inhibits channel 2", nullptr},
        {"bscp", devices::DT_BILL_BSCP, 2, "ok rejected: the station inhibits channel 2", nullptr},
        {"ict", devices::DT_BILL_ICT, 2, "ok", "0F"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string port = sim.Path(row.name);
        validator::BillValidatorHandle h = nullptr;
        if (row.type == devices::DT_BILL_ID003) {
            drvcfg::Id003Config c = Id003(port);
            c.channel9Accepted = 0;
            h = validator::BillValidatorCreateId003(c);
        } else if (row.type == devices::DT_BILL_ICT) {
            drvcfg::IctConfig c;
            drvcfg::SetName(c.port, port);
            std::copy(drvcfg::kIctCodes.begin(), drvcfg::kIctCodes.end(), c.codes);
            for (int i = 0; i < 8; ++i) c.mcids[i] = devices::BillMcid(i + 1);
            c.channelsTaken = static_cast<uint8_t>(~(1 << (row.refused - 1)));
            h = validator::BillValidatorCreateIct(c);
        } else {
            drvcfg::ValidatorContext c = StandIn(row.type, port);
            c.channelsTaken = static_cast<uint16_t>(0x3FFF & ~(1 << (row.refused - 1)));
            c.maskLow = static_cast<uint8_t>(0x7F & ~(1 << (row.refused - 1)));
            const auto create = row.type == devices::DT_BILL_MEI  ? validator::BillValidatorCreateMei
                                : row.type == devices::DT_BILL_SSP ? validator::BillValidatorCreateSsp
                                                                    : validator::BillValidatorCreateBscp;
            h = create(c);
        }
        ASSERT_NE(h, nullptr);
        const int32_t okCode = row.type;   // communication OK: the class and model bits alone
        ASSERT_EQ(events.WaitFor(okCode, row.type == devices::DT_BILL_ID003 ? 2 : 1).code, okCode)
            << "the validator was not set up";
        ASSERT_TRUE(WaitFor([&] { return validator::BillValidatorIsOnline(h); }));

        const size_t sent = sim.Received(row.name).size();
        EXPECT_EQ(sim.Command(std::string("bill ") + row.name + " " + std::to_string(row.refused)), row.answer);
        if (row.rejectedBytes)
            EXPECT_GE(sim.WaitForReceived(row.name, row.rejectedBytes, 3, sent).size(), 3u)
                << "the driver rejects the note the validator announced";
        else if (row.type == devices::DT_BILL_ID003)
            sim.WaitForReceived(row.name, "STATUS", 2, sent);   // the rejection shown, idle again

        sim.Command(std::string("bill ") + row.name + " 3");
        EXPECT_EQ(events.WaitFor(row.type | 0x002).data1, 2004) << "the first note to reach escrow is channel 3's";
        EXPECT_EQ(validator::BillValidatorStack(h), 0);
        EXPECT_EQ(events.WaitFor(row.type | 0x004).data1, 2004);
        EXPECT_EQ(events.Count(row.type | 0x002), 1u) << "the refused note never reached escrow";
        validator::BillValidatorDestroy(h);
    }
}

// The coin board refuses the coins and notes of the channels its configuration does not enable: the
// coin acceptor reports the coin inhibited, the validator the note; neither reaches the station.
TEST_F(BillValidatorDriver, CoinsAndNotesOfChannelsNotEnabledAreRefusedByTheCoinBoard)
{
    drvcommon::ScopedTimeScale scale(10);
    stationtest::CapturedLog log;
    RecordingEventSink events;
    DeviceSim sim({{"coin", "velto"}});
    drvcfg::VeltoConfig c;
    drvcfg::SetName(c.port, sim.Path("coin"));
    drvcfg::SetName(c.firmware, std::string(oldGames.path()) + "/none.hex");
    c.settings.coinEnabled[0] = 1;    // coin channel 1 only
    c.settings.billEnabled[2] = 1;    // bill channel 3 only
    c.settings.holdInEscrow = 1;
    c.settings.setting = 100;
    c.settings.settingByte = 0xD0;
    std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), c.codes);
    for (int i = 0; i < 8; ++i) c.coinMcids[i] = devices::CoinMcid(i + 1);
    for (int i = 0; i < 16; ++i) c.billMcids[i] = i < 14 ? devices::BillMcid(i + 1) : 0;
    velto::VeltoContext* board = velto::VeltoCreate(c);
    ASSERT_NE(board, nullptr);
    const int32_t commOk = drvcfg::kVeltoCodes[drvcfg::VB_COMM_OK];
    const int32_t coin = drvcfg::kVeltoCodes[drvcfg::VB_COIN];
    const int32_t escrow = drvcfg::kVeltoCodes[drvcfg::VB_BILL_ESCROW];
    ASSERT_EQ(events.WaitFor(commOk).code, commOk);
    sim.WaitForReceived("coin", "REQ CMD_INIT", 1);

    EXPECT_EQ(sim.Command("coin coin 4"), "ok rejected: the station inhibits coin channel 4");
    EXPECT_EQ(sim.Command("bill coin 9"), "ok rejected: the station inhibits bill channel 9");
    EXPECT_TRUE(WaitFor([&] { return log.Count("Coin (4) inhibited by the inhibitions register") == 1; }))
        << "the coin acceptor's refusal was not reported";
    EXPECT_TRUE(WaitFor([&] { return log.Count("Inhibited bill(on serial)") == 1; }))
        << "the validator's refusal was not reported";
    sim.Command("coin coin 1");
    sim.Command("bill coin 3");
    EXPECT_EQ(events.WaitFor(coin).data1, devices::CoinMcid(1)) << "the first coin the station hears of is channel 1's";
    EXPECT_EQ(events.WaitFor(escrow).data1, devices::BillMcid(3));
    EXPECT_EQ(events.Count(coin), 1u);
    EXPECT_EQ(events.Count(escrow), 1u);
    velto::VeltoDestroy(board);
}

// The coin board's money-in inhibit (the station's coin acceptor disable) refuses every coin and every
// note at the device, which reports them refused, until its enable: device-sim shows its state and
// notes the refusal, and nothing reaches the station but the board's report.
TEST_F(BillValidatorDriver, TheCoinBoardTakesNoMoneyWhileTheStationInhibitsIt)
{
    drvcommon::ScopedTimeScale scale(10);
    stationtest::CapturedLog log;
    RecordingEventSink events;
    const std::filesystem::path simLog = std::filesystem::path(oldGames.path()) / "devices.log";
    DeviceSim sim({{"coin", "velto"}}, simLog.string());
    drvcfg::VeltoConfig c;
    drvcfg::SetName(c.port, sim.Path("coin"));
    drvcfg::SetName(c.firmware, std::string(oldGames.path()) + "/none.hex");
    c.settings.coinEnabled[0] = 1;
    c.settings.billEnabled[2] = 1;
    c.settings.holdInEscrow = 1;
    c.settings.setting = 100;
    c.settings.settingByte = 0xD0;
    std::copy(drvcfg::kVeltoCodes.begin(), drvcfg::kVeltoCodes.end(), c.codes);
    for (int i = 0; i < 8; ++i) c.coinMcids[i] = devices::CoinMcid(i + 1);
    for (int i = 0; i < 16; ++i) c.billMcids[i] = i < 14 ? devices::BillMcid(i + 1) : 0;
    velto::VeltoContext* board = velto::VeltoCreate(c);
    ASSERT_NE(board, nullptr);
    const int32_t coin = drvcfg::kVeltoCodes[drvcfg::VB_COIN];
    const int32_t escrow = drvcfg::kVeltoCodes[drvcfg::VB_BILL_ESCROW];
    ASSERT_EQ(events.WaitFor(drvcfg::kVeltoCodes[drvcfg::VB_COMM_OK]).code, drvcfg::kVeltoCodes[drvcfg::VB_COMM_OK]);
    sim.WaitForReceived("coin", "REQ CMD_INIT", 1);
    EXPECT_EQ(sim.Command("acceptor coin"), "ok enabled");

    const size_t sent = sim.Received("coin").size();
    velto::DisableCoinAcceptor(board);
    sim.WaitForReceived("coin", "REQ CMD_COIN_ACC_DISABLE", 1, sent);
    ASSERT_TRUE(WaitFor([&] { return sim.Command("acceptor coin") == "ok inhibited"; }));
    EXPECT_EQ(sim.Command("coin coin 1"), "ok rejected: the coin acceptor is inhibited");
    EXPECT_EQ(sim.Command("bill coin 3"), "ok rejected: the bill validator is inhibited");
    EXPECT_TRUE(WaitFor([&] { return log.Count(":ccTalk:coin: Coin Inhibited") == 1; }))
        << "the coin acceptor's refusal was not reported";
    EXPECT_TRUE(WaitFor([&] { return log.Count(":ccTalk:bill: Master inhibit active") == 1; }))
        << "the validator's refusal was not reported";
    const std::string noted = ReadText(simLog);
    EXPECT_NE(noted.find("coin money in inhibited"), std::string::npos) << noted;
    EXPECT_NE(noted.find("coin coin 1 refused: money in inhibited"), std::string::npos) << noted;

    velto::EnableCoinAcceptor(board);
    ASSERT_TRUE(WaitFor([&] { return sim.Command("acceptor coin") == "ok enabled"; }));
    sim.Command("coin coin 1");
    sim.Command("bill coin 3");
    EXPECT_EQ(events.WaitFor(coin).data1, devices::CoinMcid(1));
    EXPECT_EQ(events.WaitFor(escrow).data1, devices::BillMcid(3));
    EXPECT_EQ(events.Count(coin), 1u) << "the refused coin never reached the station";
    EXPECT_EQ(events.Count(escrow), 1u);
    EXPECT_NE(ReadText(simLog).find("coin money in enabled", noted.size()), std::string::npos);
    velto::VeltoDestroy(board);
}

} // namespace

// The station's SAS module on the test database: its load with the real counter system, the SAS
// parameters and their time-control listener, the station's actions as exceptions on the host's
// line, and the counters in the meter store.
#include "db/TDBManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "game/meters/TCounterSystem.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASChannel.h"
#include "sas/TStationSAS.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCommands.h"
#include "support/sas/SasHostCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <future>
#include <limits>
#include <memory>
#include <set>
#include <tuple>

namespace {

// A station module the load only has to find.
class SasNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// 2025-12-15 12:00 UTC.
constexpr std::time_t kSasDecember = 1765800000;

class SasStation : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        MyUtils::SetCommandRunner(&commands);
        MyUtils::SetStatusFileWriter(&files);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string id = std::string("S_") + info->name();
        for (char& c : id)
            if (c == '/') c = '_';
        if (id.size() > 60) id = id.substr(id.size() - 60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(id);
        app->SetParam("OldGamesDir", dir.path());
    }
    void TearDown() override
    {
        if (sas != nullptr) {
            sas->Unload();
            app->RemoveModule(sas);
            delete sas;
        }
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetStatusFileWriter(nullptr);
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetTimeSource(nullptr);
    }
    // The five modules the load needs, but the one named missing (empty: all of them).
    void Modules(const std::string& missing = std::string())
    {
        if (missing != "DBManager1")
            manager = app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app.get(), "SystemDevices1", nullptr);
        if (missing != "GameClient1") {
            client = new stationtest::TestGameClient();
            client->Register(app.get(), "GameClient1", nullptr);
        }
        if (missing != "AdminKeySystem1")
            (new SasNamedModule())->Register(app.get(), "AdminKeySystem1", nullptr);
        if (missing != "CounterSystem1" && missing != "DBManager1") {
            counters = new TCounterSystem();
            int start = 1;
            ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        }
        if (missing != "MoneyAcceptor1")
            (new SasNamedModule())->Register(app.get(), "MoneyAcceptor1", nullptr);
        sas = new TStationSAS(client != nullptr ? &client->GetLocks() : nullptr);
        sas->Register(app.get(), "SAS1", nullptr);
    }
    int32_t Load(const std::string& port = "/dev/pts/999999", uint8_t address = 1)
    {
        SASStartData d;
        std::strncpy(d.port, port.c_str(), sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = address;
        d.commTimeoutMs = 5000;
        d.responseTimeoutMs = 50;
        return sas->Load(&d);
    }
    // The station's module loaded and started on the host's pty (the program the ROM signature
    // covers set when given), the link up.
    ::testing::AssertionResult StartWithHost(sashost::SasHost& host, const std::string& programImage = std::string())
    {
        if (!host.IsOpen())
            return ::testing::AssertionFailure() << host.Error();
        Modules();
        if (Load(host.Path()) != 0)
            return ::testing::AssertionFailure() << "not loaded";
        if (!programImage.empty())
            sas->SetProgramImage(programImage);
        return OpenToHost(host);
    }
    // The loaded module started on the host's pty, the link up.
    ::testing::AssertionResult OpenToHost(sashost::SasHost& host)
    {
        if (sas->Start() != 0 || !stationtest::WaitFor([&] { return sas->GetChannel()->Link().IsReading(); }))
            return ::testing::AssertionFailure() << "not started";
        host.SetAnswerWait(400 * stationtest::kTimeFactor);
        host.Sync();
        if (!stationtest::WaitFor([&] { return !sas->IsLinkDown(); }))
            return ::testing::AssertionFailure() << "the link did not come up";
        return ::testing::AssertionSuccess();
    }
    // Runs the posted actions on the main queue.
    void Drain()
    {
        stationtest::ActionLog none(*app, {});
        none.Drain();
    }
    std::vector<std::string> ClockSourceCalls()
    {
        std::vector<std::string> out;
        for (const auto& call : commands.Calls())
            if (call.kind == "clock-source") out.push_back(call.text);
        return out;
    }
    // "Bets1" as the station loads it before SAS1: its stakes from the parameters set so far.
    void LoadBets()
    {
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
    }
    // The loaded module's answer to a poll (the address first, the CRC added when crc), asked of
    // it directly as the channel would.
    std::vector<uint8_t> Asked(TSASChannel& channel, std::vector<uint8_t> poll, bool crc)
    {
        if (crc)
            sashost::AppendCrc(poll);
        sas::TSASMessage message, answer;
        message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
        sas->Answer(message, answer, channel);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < answer.Length(); ++i)
            bytes.push_back(static_cast<uint8_t>(answer.ByteAt(i)));
        return bytes;
    }
    uint64_t Meter(uint32_t id)
    {
        uint64_t value = 0;
        sas->GetStateStore()->MeterGet(id, &value, 0);
        return value;
    }

    MyUtils::ManualTimeSource clock{1000, kSasDecember};
    MyUtils::RecordingCommandRunner commands;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::TempDir dir{"sas-station"};
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    stationtest::TestGameClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TStationSAS* sas = nullptr;   // registered with the application, deleted by TearDown
    TBets* bets = nullptr;        // registered with the application when a test loads it
};

TEST_F(SasStation, AMissingStationModuleEndsTheLoadBeforeAnythingElse)
{
    for (const char* missing : {"GameClient1", "AdminKeySystem1", "DBManager1", "CounterSystem1", "MoneyAcceptor1"}) {
        SCOPED_TRACE(missing);
        TearDown();
        sas = nullptr;
        client = nullptr;
        SetUp();
        Modules(missing);
        EXPECT_EQ(Load(), -2);
        EXPECT_EQ(SASMeterIds::TotalCoinIn, SASMeterIds::kUnassigned) << "the meter ids keep their SAS-only ids";
        EXPECT_TRUE(app->GetParam("AFT_SUPPORTED", 15)->IsNull()) << "no parameter declared";
        EXPECT_EQ(sas->GameClientModule() != nullptr, std::string(missing) != "GameClient1");
        EXPECT_TRUE(ClockSourceCalls().empty());
        // No channel on the default line with default values.
        EXPECT_EQ(sas->Start(), -1);
        EXPECT_EQ(sas->GetChannel(), nullptr);
    }
}

TEST_F(SasStation, TheFirstLoadDeclaresTheParametersAndHandsTheClockToTheHost)
{
    Modules();
    app->SetParam("AFT_IN_LIMIT", "5");
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(ClockSourceCalls(), std::vector<std::string>{"timectl set-ntp 0"}) << "the default 1: the host keeps time";
    int declared = 0;
    for (const char* key : {"AFT_SUPPORTED", "AFT_HISTORY_1", "AFT_HISTORY_70", "TICKET_LOCATION", "SAS_CASHOUT_PRIORITY",
                            "VALIDATION_SEQ_NUM", "PREV_RESTRICTED_EXPIRATION", "EXT_TICKET_DATA_STATUS_FLAG"})
        declared += !app->GetParam(key, 15)->IsNull();
    EXPECT_EQ(declared, 8);
    EXPECT_TRUE(app->GetParam("AFT_HISTORY_71", 15)->IsNull());
    EXPECT_EQ(app->ReadTextParam("AFT_IN_LIMIT"), "5") << "an existing key keeps its value";
    EXPECT_EQ(app->ReadTextParam("AFT_REGISTRATION_KEY"), std::string(40, '0'));
    EXPECT_EQ(app->GetParam("PREV_RESTRICTED_EXPIRATION", 15)->GetCaption(), "AFT RestrictedExpiration")
        << "the second declaration changes nothing";

    // Later changes of the value: 0, empty and no number give network time back; any other
    // number, negative ones too, leaves the clock to the host. Caption changes run nothing.
    wsfwk_sdl2::TAppParam* control = app->GetParam("SAS_TIME_CONTROL", 15);
    ASSERT_FALSE(control->IsNull());
    struct Row {
        const char* value;
        const char* command;
    };
    for (const Row& r : {Row{"0", "timectl set-ntp 1"}, Row{"", "timectl set-ntp 1"}, Row{"x", "timectl set-ntp 1"},
                         Row{"-2", "timectl set-ntp 0"}, Row{"1", "timectl set-ntp 0"}}) {
        commands.Clear();
        control->SetValue(r.value);
        EXPECT_EQ(ClockSourceCalls(), std::vector<std::string>{r.command}) << "\"" << r.value << "\"";
    }
    commands.Clear();
    control->SetCaption("Another caption");
    EXPECT_TRUE(ClockSourceCalls().empty());

    // A second load finds everything in place and runs the command once more, as each load does.
    commands.Clear();
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(ClockSourceCalls().size(), 1u);
    // A start record the base refuses fails the station's load too, and opens no channel.
    EXPECT_EQ(Load("/dev/pts/999999", 0), -1);
    EXPECT_EQ(Load("/dev/pts/999999", 128), -1);
    EXPECT_EQ(sas->Start(), -1);
    EXPECT_EQ(sas->GetChannel(), nullptr);
}

TEST_F(SasStation, TheRegistrationKeyNeverShowsInADump)
{
    Modules();
    ASSERT_EQ(Load(), 0);
    app->GetParam("AFT_REGISTRATION_KEY", 15)->SetValue("0123456789abcdef0123456789abcdef01234567");
    ::testing::internal::CaptureStdout();
    app->Dump();
    const std::string dump = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(dump.find("AFT_REGISTRATION_KEY"), std::string::npos);
    EXPECT_EQ(dump.find("0123456789abcdef"), std::string::npos) << "the key is masked";
}

TEST_F(SasStation, TheMachineInformationComesFromTheStationsParameters)
{
    Modules();
    struct Row {
        const char* currency;
        int country;
        int64_t creditCoefficient, moneyCoefficient;   // one credit = money / credit
        uint64_t creditCents;
        const char* coefficients[3];
        std::vector<uint8_t> denominations;
        const char* doubleZero;
        const char* paytable;
    };
    const Row rows[] = {
        {"EUR", 39, 100, 1, 1, {"1", "1", "5"}, {0x01, 0x01, 0x02}, "1", "KO9474"},
        {"USD", 37, 20, 1, 5, {"1", "2", "1"}, {0x02, 0x03, 0x02}, "0", "KO9730"},
        {"eur", 0, 10, 1, 10, {"1", "1", "1"}, {0x03, 0x03, 0x03}, "", "KO9730"},
        {"HRK", 0, 100, 29, 29, {"1", "x", ""}, {0x00, 0x00, 0x00}, "x", "KO9730"},
        {"", 0, 100, 1, 1, {"10", "25", "100"}, {0x03, 0x04, 0x06}, "2", "KO9474"},
        {"GBP", 15, 100, 1, 1, {"1", "1", "1"}, {0x01, 0x01, 0x01}, "0", "KO9730"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.currency);
        app->SetParam("BILL_CURRENCY", r.currency);
        app->SetParam("SERIAL_NUMBER", "SN-4711");
        app->SetParam("MAX_BET_35_1", "500");
        app->SetParam("IS_DOUBLE_ZERO", r.doubleZero);
        for (int i = 0; i < 3; ++i)
            app->SetParam("VIRTUAL_CREDIT_COEFF_" + std::to_string(i + 1), r.coefficients[i]);
        client->SetCoefficients(r.creditCoefficient, r.moneyCoefficient);
        ASSERT_EQ(Load(), 0);
        TSASStateStore& state = *sas->GetStateStore();
        EXPECT_EQ(state.GetBillCountryCode(), r.country);
        EXPECT_EQ(state.GetSerialNumber(), "SN-4711");
        EXPECT_EQ(state.GetCreditValue(), r.creditCents) << "a credit of " << r.moneyCoefficient << "/" << r.creditCoefficient;
        EXPECT_EQ(state.GetDenomination(), TSASStateStore::GetDenominationCode(double(r.moneyCoefficient) / double(r.creditCoefficient)));
        EXPECT_EQ(state.GetPlayerDenomination(), state.GetDenomination());
        std::vector<uint8_t> enabled = state.GetEnabledDenominations();
        enabled.resize(3, 0);
        EXPECT_EQ(enabled, r.denominations);
        EXPECT_EQ(state.GetGameConfig("MAX_BET", 0), "500");
        EXPECT_EQ(sas->GetPaytableId(), r.paytable);
    }
}

TEST_F(SasStation, DenominationsAreCountedAsDistinctNonZeroCodes)
{
    struct Row {
        uint8_t codes[3];
        int count;
    };
    for (const Row& r : {Row{{1, 1, 1}, 1}, Row{{1, 1, 2}, 2}, Row{{1, 2, 1}, 2}, Row{{1, 2, 3}, 3}, Row{{1, 0, 2}, 2},
                         Row{{1, 0, 0}, 1}, Row{{2, 1, 1}, 2}})
        EXPECT_EQ(TStationSAS::CountDenominations(r.codes), r.count)
            << int(r.codes[0]) << "," << int(r.codes[1]) << "," << int(r.codes[2]);
    // The credit value is rounded to the cent: 0.29 is 28.999... in a double and worth 29.
    for (const auto& [money, cents] : std::vector<std::pair<double, uint64_t>>{
             {0.01, 1}, {0.05, 5}, {0.10, 10}, {0.29, 29}, {0.57, 57}, {1.0, 100}, {0.0, 0}})
        EXPECT_EQ(TStationSAS::CreditValueCents(money), cents) << money;
}

// A coefficient text is read whole or refused (read as 0); the money it gives, however large, is a
// denomination code of the table or none.
TEST_F(SasStation, NumberTextsAreReadWholeAndNoMoneyGivesACodeOutsideTheTable)
{
    const struct {
        std::string text;
        bool read;
        long value;
    } texts[] = {{"", true, 0},       {"25", true, 25},   {" -5", true, -5},      {"+7", true, 7},
                 {"12abc", false, 0}, {"x", false, 0},    {"1 ", false, 0},       {std::string("12\0 3", 5), false, 0},
                 {"-", false, 0}};
    for (const auto& t : texts) {
        long value = 99;
        EXPECT_EQ(TStationSAS::ReadNumberText(t.text, &value), t.read) << '"' << t.text << '"';
        EXPECT_EQ(value, t.value) << '"' << t.text << '"';
    }
    EXPECT_EQ(TSASStateStore::GetDenominationCode(0.01), 0x01);
    EXPECT_EQ(TSASStateStore::GetDenominationCode(500.0), 0x12);
    for (const double money : {1e7, -1e7, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), 9.2e18})
        EXPECT_EQ(TSASStateStore::GetDenominationCode(money), 0) << money;
}

TEST_F(SasStation, EveryCounterReachesTheMeterStoreWithTheComputedMeters)
{
    Modules();
    const std::vector<std::pair<CounterId, int64_t>> booked = {
        {306, 2}, {309, 3}, {609, 4}, {623, 5}, {504, 1000}, {562, 100}, {564, 200}, {566, 300}, {53, 777}, {899, 9}};
    for (const auto& [id, counts] : booked)
        ASSERT_EQ(counters->IncrementCounter(id, counts), 0) << id;
    client->Ledger().SetCredits(credit::CreditArray::Of(3, 2, 10));
    ASSERT_EQ(Load(), 0);

    EXPECT_EQ(Meter(SASMeterIds::SlotDoorOpenings), 5u) << "external and deposit box doors";
    EXPECT_EQ(Meter(SASMeterIds::TotalCashableTicketInCredits), 9u) << "cashable and non-restricted tickets in";
    EXPECT_EQ(Meter(701), 400u) << "attendant handpay less progressive, paytable and bonus";
    EXPECT_EQ(Meter(SASMeterIds::TotalJackpot), 0u);
    EXPECT_EQ(Meter(SASMeterIds::CurrentCredits), 15u);
    EXPECT_EQ(Meter(SASMeterIds::CurrentRestrictedCredits), 2u);
    EXPECT_EQ(Meter(SASMeterIds::CurrentNonRestrictedCredits), 3u);
    std::set<CounterId> different;
    for (CounterId id = 1; id <= 899; ++id) {
        if (id == 10 || id == 11 || id == 12 || id == 701)
            continue;
        if (Meter(static_cast<uint32_t>(id)) != static_cast<uint64_t>(std::max<int64_t>(counters->GetCounter(id), 0)))
            different.insert(id);
    }
    EXPECT_TRUE(different.empty()) << different.size() << " counters differ, the first " << *different.begin();
    EXPECT_EQ(Meter(53), 777u);
    EXPECT_EQ(Meter(899), 9u);

    // Later changes come with "CounterUpdated".
    ASSERT_EQ(counters->IncrementCounter(306, 4), 0);
    Drain();
    EXPECT_EQ(Meter(SASMeterIds::SlotDoorOpenings), 9u);
    EXPECT_EQ(Meter(306), 6u);
}

TEST_F(SasStation, TheStationsActionsReachTheHostAsExceptions)
{
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    // Drain what the load raised (none expected) before the table.
    for (int i = 0; i < 5 && host.GeneralPoll().code != 0; ++i)
        host.Ack();
    host.Ack();

    struct Row {
        const char* action;
        intptr_t value;
        std::vector<std::pair<uint8_t, std::string>> heard;   // exceptions on the general polls
    };
    const Row rows[] = {
        {"ShutDown", 0, {{0x85, ""}}},
        {"OnLockBill", 0, {}},
        {"OnLockBill", 1, {{0x29, ""}}},
        {"doorOpenBig", 0, {{0x11, ""}}},
        {"doorCloseDepositBox", 0, {{0x1A, ""}}},
        {"BillStacked", 20, {{0x4A, ""}}},
        {"BillStacked", 7, {{0x4F, ""}}},
        {"OnClientOutOfOrderLock", 0, {{0x86, ""}}},
        // A reel stop is heard only in real-time reporting (off here).
        {"SACalculateWinsCreate", 37, {}},
        {"TicketTicketIsLow", 0, {{0x74, ""}}},
        {"RAM_CLEAR_DETECTED", 0, {{0x7A, ""}}},
        {"SAUnregisterFromGameExit", 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.action) + " " + std::to_string(r.value));
        app->PostAction(r.action, reinterpret_cast<void*>(r.value));
        Drain();
        for (const auto& [code, data] : r.heard) {
            EXPECT_EQ(host.GeneralPoll().code, code);
            host.Ack();
        }
        EXPECT_EQ(host.GeneralPoll().code, 0x00) << "raised once";
        host.Ack();
    }
    EXPECT_EQ(sas->GetStateStore()->GetLastAcceptedBill(), 7u);
    EXPECT_FALSE(sas->GetStateStore()->IsIdle()) << "the out-of-order lock clears idle flag 3";
    app->PostAction("OnClientUnlock", nullptr);
    Drain();
    EXPECT_TRUE(sas->GetStateStore()->IsIdle());
    sas->Stop();
}

// The station's database away is a tilt for the host (as the master's link lost is), heard once,
// and the station is not idle for the host's transfers until the station is unlocked again (the
// database's return clears its lock, whose release says so).
TEST_F(SasStation, TheDatabaseAwayIsATiltAndTheStationIsNotIdleUntilItIsUnlocked)
{
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    for (int i = 0; i < 5 && host.GeneralPoll().code != 0; ++i)
        host.Ack();
    host.Ack();
    ASSERT_TRUE(sas->GetStateStore()->IsIdle());

    app->PostAction("OnDatabaseLost", nullptr);
    Drain();
    EXPECT_EQ(host.GeneralPoll().code, 0x20);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "raised once";
    host.Ack();
    EXPECT_FALSE(sas->GetStateStore()->IsIdle());
    app->PostAction("OnDatabaseBack", nullptr);
    Drain();
    EXPECT_FALSE(sas->GetStateStore()->IsIdle()) << "still locked: the lock's release decides";
    app->PostAction("OnClientUnlock", nullptr);
    Drain();
    EXPECT_TRUE(sas->GetStateStore()->IsIdle());
    sas->Stop();
}

// What a host reads of the station's identity, as a casino host reads it at start: one game
// (game 1; game 0 is the machine), selected and enabled, and 0x53 of either telling what 0x1F
// tells: game ID, additional ID, paytable, base percentage.
TEST_F(SasStation, TheStationIsOneGameWithOneIdentity)
{
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    sashost::HostShell shell(host);
    const std::string games = shell.Execute("games");
    EXPECT_NE(games.find("games: 1 implemented, selected 1, enabled 1\n"), std::string::npos) << games;
    EXPECT_NE(games.find("machine (0x1f): KORVA max bet 255 paytable KO9730 base 9730\n"), std::string::npos) << games;
    EXPECT_NE(games.find("game 0 (0x53): KORVA max bet 255 paytable KO9730 base 9730\n"), std::string::npos) << games;
    EXPECT_NE(games.find("game 1 (0x53): KORVA max bet 255 paytable KO9730 base 9730\n"), std::string::npos) << games;
    EXPECT_NE(games.find("serial (0x54): SAS version 602, serial \"\"\n"), std::string::npos)
        << "no serial number configured: none sent\n" << games;
    EXPECT_NE(games.find("identity consistent"), std::string::npos) << games;
    // The per-game meters of game 1 are the machine's.
    const sashost::Answer meters = host.LongPoll(0x52, {0x00, 0x01}, true);
    EXPECT_EQ(meters.kind, sashost::Answer::Kind::Framed);
    EXPECT_EQ(host.LongPoll(0x52, {0x00, 0x02}, true).kind, sashost::Answer::Kind::None) << "no game 2";
    sas->Stop();
}

// A reel stop (the winning number, raised when the wins are calculated) is a real-time event: a
// host in ordinary mode never hears it, one in real-time mode hears reel 1 and the number, and
// both read the stop with 0x8F.
TEST_F(SasStation, TheWinningNumberIsHeardOnlyInRealTimeReporting)
{
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    for (int i = 0; i < 5 && host.GeneralPoll().code != 0; ++i)
        host.Ack();
    host.Ack();

    const struct {
        bool realTime;
        intptr_t number;
    } rounds[] = {{false, 17}, {true, 36}, {false, 0}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.number);
        EXPECT_EQ(host.LongPoll(0x0E, {uint8_t(round.realTime ? 1 : 0)}, true).kind, sashost::Answer::Kind::Ack);
        app->PostAction("SACalculateWinsCreate", reinterpret_cast<void*>(round.number));
        Drain();
        const sashost::Answer heard = host.GeneralPoll();
        host.Ack();
        if (round.realTime) {
            std::vector<uint8_t> event{0x01, 0xFF, 0x88, 0x01, static_cast<uint8_t>(round.number)};
            sashost::AppendCrc(event);
            EXPECT_EQ(heard.bytes, event) << "reel 1 stopped at the number";
        } else {
            EXPECT_EQ(heard.kind, sashost::Answer::Kind::Exception);
            EXPECT_EQ(heard.code, 0x00) << "nothing in ordinary mode";
        }
        const sashost::Answer stop = host.LongPoll(0x8F);
        host.Ack();
        ASSERT_EQ(stop.kind, sashost::Answer::Kind::Framed);
        EXPECT_EQ(stop.bytes[2], round.number) << "0x8F reads the stop";
    }
    sas->Stop();
}

// The ROM signature (0x21) is the program's CRC from the host's seed, for any seed; the first ask
// may find it still being computed (no answer: the host asks again).
TEST_F(SasStation, TheRomSignatureIsTheProgramsCrcFromTheHostsSeed)
{
    const std::string image = dir.path() + "/program.bin";
    {
        std::vector<char> bytes(300000);
        uint32_t state = 99;
        for (char& b : bytes) {
            state = state * 1103515245u + 12345u;
            b = static_cast<char>(state >> 16);
        }
        std::ofstream out(image, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host, image));
    sashost::HostShell shell(host);
    for (const char* seed : {"0000", "5c45", "ffff"}) {
        const std::string report = shell.Execute(std::string("romsig ") + seed + " " + image);
        EXPECT_NE(report.find("; matches " + image), std::string::npos) << report;
    }
    sas->Stop();
}

// The engine's meter bookings reach the station counters once, through the counter system, and
// come back with "CounterUpdated"; a refused addition books no counter.
TEST_F(SasStation, MeterBookingsReachTheCountersOnce)
{
    stationtest::CapturedLog log;
    Modules();
    ASSERT_EQ(Load(), 0);
    Drain();
    const int64_t before = counters->GetCounter(53);
    TSASStateStore& store = *sas->GetStateStore();
    auto meter = [&](uint32_t id, int game) {
        uint64_t value = 0;
        store.MeterGet(id, &value, game);
        return value;
    };

    EXPECT_EQ(sas->MeterAdd(53, 10, 3), 0);
    EXPECT_EQ(meter(53, 3), 10u);
    EXPECT_EQ(meter(53, 0), static_cast<uint64_t>(before) + 10) << "the machine's meter counts a game's booking";
    EXPECT_EQ(counters->GetCounter(53), before + 10) << "the counter grows once";
    Drain();
    EXPECT_EQ(meter(53, 0), static_cast<uint64_t>(before) + 10) << "the counter's update agrees with the meter";

    struct Row {
        const char* what;
        uint16_t id;
        uint64_t value;
        int answer;
        int errorLines;
    };
    store.MeterSet(54, UINT64_MAX - 5, 0);
    const int64_t coinOut = counters->GetCounter(54);
    for (const Row& r : {Row{"a zero addition is skipped quietly", 53, 0, 0, 0},
                         Row{"an id above 1000 is refused", 1001, 5, -1, 0},
                         Row{"a sum past 2^64 - 1 is refused and logged", 54, 10, -2, 1}}) {
        const int lines = log.Count("Can not ADD value to meter");
        EXPECT_EQ(sas->MeterAdd(r.id, r.value, 0), r.answer) << r.what;
        EXPECT_EQ(log.Count("Can not ADD value to meter") - lines, r.errorLines) << r.what;
    }
    EXPECT_EQ(counters->GetCounter(53), before + 10) << "no counter booked for the skipped addition";
    EXPECT_EQ(counters->GetCounter(54), coinOut) << "no counter booked for the refused one";
    EXPECT_EQ(meter(54, 0), UINT64_MAX - 5) << "the refused meter keeps its value";

    // A game's reset leaves the machine's meter.
    EXPECT_EQ(sas->MeterReset(53, 3), 0);
    EXPECT_EQ(meter(53, 3), 0u);
    EXPECT_EQ(meter(53, 0), static_cast<uint64_t>(before) + 10);
    EXPECT_EQ(sas->MeterReset(1001, 0), -1);
}

TEST_F(SasStation, HandpayMetersStopAtZeroAndCountThePaidHandpay)
{
    Modules();
    ASSERT_EQ(Load(), 0);
    // The attendant-paid parts add up to more than the handpays: 701 stops at 0.
    for (const auto& [id, counts] : std::vector<std::pair<CounterId, int64_t>>{{504, 100}, {562, 100}, {564, 200}, {566, 300}})
        ASSERT_EQ(counters->IncrementCounter(id, counts), 0) << id;
    Drain();
    EXPECT_EQ(Meter(701), 0u) << "never a wrapped meter";
    ASSERT_EQ(counters->IncrementCounter(504, 900), 0);
    Drain();
    EXPECT_EQ(Meter(701), 400u);

    // A paid handpay of 250 credits at 10 cents a credit: counted without a receipt only while
    // tickets are printed.
    sas->GetStateStore()->SetCreditValue(10);
    struct Row {
        const char* printing;
        uint64_t cents, count;
    };
    for (const Row& r : {Row{"1", 2500, 1}, Row{"0", 0, 0}}) {
        app->SetParam("TICKET_VALIDATION", r.printing);
        const int64_t cents = counters->GetCounter(SASMeterIds::HandpayNoReceiptCents);
        const int64_t count = counters->GetCounter(SASMeterIds::HandpayNoReceiptCount);
        sas->SetHandpay(250, 1);
        app->PostAction("OnAttendantHandpayDone", reinterpret_cast<void*>(intptr_t{250}));
        Drain();
        EXPECT_EQ(sas->GetHandpayAmount(), 250u) << "the paid amount is reported, type 0";
        EXPECT_EQ(sas->GetHandpayType(), 0);
        EXPECT_EQ(counters->GetCounter(SASMeterIds::HandpayNoReceiptCents) - cents, static_cast<int64_t>(r.cents))
            << "printing " << r.printing;
        EXPECT_EQ(counters->GetCounter(SASMeterIds::HandpayNoReceiptCount) - count, static_cast<int64_t>(r.count))
            << "printing " << r.printing;
        EXPECT_EQ(Meter(SASMeterIds::HandpayNoReceiptCents),
                  static_cast<uint64_t>(counters->GetCounter(SASMeterIds::HandpayNoReceiptCents)));
    }
    app->PostAction("OnAttendantHandpayCanceled", nullptr);
    Drain();
    EXPECT_EQ(sas->GetHandpayAmount(), 0u);
}

// The host's lock and enable polls lock and free the station's play (lock 18); enabling is
// refused while a handpay holds the station (lock 3), which only the handpay's end releases.
TEST_F(SasStation, TheHostLocksAndEnablesPlayButNotDuringAHandpay)
{
    stationtest::CapturedLog log;
    Modules();
    ASSERT_EQ(Load(), 0);
    TLocks& locks = client->GetLocks();
    locks.AddLock(11, TStationSAS::kHandpayLock, TLocks::ADD_REPLACE, "Handpay lock", 304, "Handpay is pending.");
    ASSERT_FALSE(locks.IsLocked(TSASModule::kOnlineSystemLock));

    EXPECT_EQ(sas->LockRequest(), 0);
    app->ExecuteDeferredMethods();
    EXPECT_TRUE(locks.IsLocked(TSASModule::kOnlineSystemLock));
    EXPECT_EQ(log.Count("SAS Lock Client request executed."), 1);

    locks.Lock(TStationSAS::kHandpayLock);
    EXPECT_EQ(sas->OnUnlockRequest(), 1);
    EXPECT_TRUE(locks.IsLocked(TSASModule::kOnlineSystemLock)) << "a handpay keeps the host's lock";
    EXPECT_EQ(log.Count("Can not unlock, client is in HANDPAY CONDITION"), 1);

    locks.Unlock(TStationSAS::kHandpayLock);
    EXPECT_EQ(sas->UnlockRequest(), 0);
    app->ExecuteDeferredMethods();
    EXPECT_FALSE(locks.IsLocked(TSASModule::kOnlineSystemLock));
    EXPECT_EQ(log.Count("SAS Unlock Client request executed."), 1);
    // Enabling a station that is not locked changes nothing and says nothing.
    EXPECT_EQ(sas->OnUnlockRequest(), 0);
    EXPECT_EQ(log.Count("SAS Unlock Client request executed."), 1);
    // Without a key system that holds a handpay, the remote reset has none to reset.
    EXPECT_EQ(sas->OnRemoteHandpayReset(), 2);
}

// A host's burst of lock and enable polls, sent back to back by sas-host: every one is acknowledged,
// and the station carries each out in order at its main loop's next pass (this thread), so the
// burst ends with play enabled and nothing left waiting.
TEST_F(SasStation, ABurstOfLockAndEnablePollsIsCarriedOutInOrderAsItComes)
{
    stationtest::CapturedLog log;
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    TLocks& locks = client->GetLocks();
    sashost::HostShell shell(host);
    auto burst = std::async(std::launch::async, [&] { return shell.Execute("lockburst 200"); });
    // The main loop: the queued hooks run at each pass, as the station's loop runs them.
    int passes = 0;
    const bool ended = stationtest::WaitFor([&] {
        app->ExecuteDeferredMethods();
        ++passes;
        return burst.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready;
    }, 120000);
    ASSERT_TRUE(ended) << "the burst never ended";
    const std::string report = burst.get();
    EXPECT_NE(report.find("lock burst: 200 pairs, 400 of 400 acknowledged"), std::string::npos) << report;
    app->ExecuteDeferredMethods();
    EXPECT_EQ(log.Count("SAS Lock Client request executed."), 200);
    EXPECT_EQ(log.Count("SAS Unlock Client request executed."), 200) << "each enable found the lock of the one before";
    EXPECT_FALSE(locks.IsLocked(TSASModule::kOnlineSystemLock)) << "the last poll enabled play";
    EXPECT_GT(passes, 1);
    sas->Stop();
}

// A load whose database steps wait behind other start-up work (the database thread held by a task
// until the test lets it go) waits for them past the caller wait of five seconds that once was
// its whole budget, opens no channel meanwhile, and then answers what the station read: 0x1F,
// 0x53 and 0x54 agree and carry the station's values.
TEST_F(SasStation, ALoadBehindABusyDatabaseThreadWaitsAndThenAnswersWhatItRead)
{
    stationtest::CapturedLog log;
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    Modules();
    manager->callerWaitMs = 5000;   // as on the station; the load keeps its own defaults
    app->SetParam("SERIAL_NUMBER", "SN-4711");
    app->SetParam("MAX_BET_35_1", "30");
    app->SetParam("IS_DOUBLE_ZERO", "1");
    stationtest::Gate busy("the test to let the database thread go");
    manager->Enqueue([&busy](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { busy.Wait(90000); },
                     false, false, false);

    std::atomic<int32_t> loaded{1};
    {
        stationtest::WaitingThread loader("the load", [&] { loaded = Load(host.Path()); });
        EXPECT_TRUE(stationtest::WaitFor(
            [&] { return log.Count("the declaration of the SAS parameters waits for the database thread (5000 ms") == 1; },
            30000))
            << "the load logs its wait each caller wait";
        EXPECT_EQ(loaded.load(), 1) << "still loading past the caller wait";
        EXPECT_EQ(sas->Start(), -1) << "no channel while the load waits";
        EXPECT_EQ(sas->GetChannel(), nullptr);
        busy.Open();
        loader.Join(30000);
    }
    ASSERT_EQ(loaded.load(), 0) << "loaded once the database thread was free";
    EXPECT_EQ(log.Count("SAS: not loaded"), 0);
    EXPECT_EQ(log.Count("SAS: loaded: the machine's identity read (paytable KO9474, serial \"SN-4711\")"), 1);

    ASSERT_TRUE(OpenToHost(host));
    sashost::HostShell shell(host);
    const std::string games = shell.Execute("games");
    for (const char* line : {"machine (0x1f): KORVA max bet 30 paytable KO9474 base 9474\n",
                             "game 1 (0x53): KORVA max bet 30 paytable KO9474 base 9474\n",
                             "serial (0x54): SAS version 602, serial \"SN-4711\"\n", "identity consistent\n"})
        EXPECT_NE(games.find(line), std::string::npos) << line << games;
    // The two identities byte for byte: game ID, additional ID, max bet, options, paytable and base.
    const sashost::Answer machine = host.LongPoll(0x1F);
    host.Ack();
    std::vector<uint8_t> poll = {0x00, 0x01};
    const sashost::Answer game = host.LongPoll(0x53, poll, true);
    host.Ack();
    ASSERT_EQ(machine.bytes.size(), 24u);
    ASSERT_EQ(game.bytes.size(), 26u);
    EXPECT_EQ(std::vector<uint8_t>(machine.bytes.begin() + 2, machine.bytes.begin() + 7),
              std::vector<uint8_t>(game.bytes.begin() + 4, game.bytes.begin() + 9));
    EXPECT_EQ(std::vector<uint8_t>(machine.bytes.begin() + 8, machine.bytes.begin() + 22),
              std::vector<uint8_t>(game.bytes.begin() + 10, game.bytes.begin() + 24));
    sas->Stop();
}

// A live change of the maximum bet (a panel, the service console, a command): the game's bets take
// their limits only as the station starts, so the host goes on hearing the maximum bet the game
// plays with (0x1F and 0x53) until the restart, the station watches the value (a change asks for
// the restart), and after the restart both answer the new value.
TEST_F(SasStation, ALiveMaximumBetChangeIsAnsweredFromTheRestartThatAppliesIt)
{
    Modules();
    app->SetParam("MAX_BET_35_1", "30");
    ASSERT_EQ(Load(), 0);
    TSASChannel channel(sas);
    channel.Settings().address = 1;
    auto maxBets = [&] {
        std::vector<uint8_t> machine = {0x01, 0x1F};
        std::vector<uint8_t> game = {0x01, 0x53, 0x00, 0x01};
        sashost::AppendCrc(game);
        std::vector<int> bets;
        for (const auto& [poll, at] : {std::pair{machine, 8}, std::pair{game, 10}}) {
            sas::TSASMessage message, answer;
            message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
            sas->Answer(message, answer, channel);
            bets.push_back(answer.Length() > at ? answer.ByteAt(at) : -1);
        }
        return bets;
    };
    EXPECT_EQ(maxBets(), (std::vector<int>{30, 30}));
    for (const char* name : {"MAX_BET_35_1", "BILL_CURRENCY_TO_CREDIT", "BILL_CREDIT_TO_CURRENCY"})
        EXPECT_TRUE(app->TParamMan::IsWatched(name)) << name << ": a change asks for the restart that applies it";
    app->SetParam("MAX_BET_35_1", "50");
    EXPECT_EQ(maxBets(), (std::vector<int>{30, 30})) << "the game plays with 30 until the restart";
    EXPECT_EQ(sas->Unload(), 0);
    ASSERT_EQ(Load(), 0) << "the restart";
    EXPECT_EQ(maxBets(), (std::vector<int>{50, 50}));
}

// The maximum bet the host reads is the one the game plays with: the current stake's straight-up
// limit when stakes are enabled (the first enabled one at the start), the board's own
// (MAX_BET_35_1) when none is; 0x1F, 0x53 and 0xB5 tell the same, and 0x1F and 0x53 agree byte
// for byte from the denomination to the base percentage.
TEST_F(SasStation, TheMaximumBetIsTheOneOfTheStakeTheGamePlaysWith)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int, const char*>> stakes;   // enabled stakes and their own maximum
        const char* boardMax;                              // MAX_BET_35_1
        int heard;                                         // 0x1F and 0x53 (one byte)
        int64_t extended;                                  // 0xB5 (two BCD bytes)
    };
    const Row rows[] = {
        {"no stake: the board's maximum", {}, "30", 30, 30},
        {"a stake: its own maximum, not the board's", {{2, "50"}}, "30", 50, 50},
        {"two stakes: the first enabled one's", {{5, "70"}, {1, "40"}}, "30", 40, 40},
        {"a stake without maximum", {{0, "0"}}, "30", 255, 9999},
        {"a stake's maximum beyond one byte", {{7, "300"}}, "30", 255, 300},
        {"neither a stake nor the board with a maximum", {}, "0", 255, 9999},
        {"a stake, the board's maximum empty", {{3, "100"}}, "", 100, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        sas = nullptr;
        client = nullptr;
        bets = nullptr;
        SetUp();
        Modules();
        app->SetParam("MAX_BET_35_1", r.boardMax);
        for (const auto& [n, max] : r.stakes) {
            app->SetParam("STAKE_" + std::to_string(n) + "_ENABLE", "1");
            app->SetParam("STAKE" + std::to_string(n) + "_MIN_BET_35_1", std::to_string(n + 1));
            app->SetParam("STAKE" + std::to_string(n) + "_MAX_BET_35_1", max);
        }
        LoadBets();
        ASSERT_EQ(Load(), 0);
        TSASChannel channel(sas);
        channel.Settings().address = 1;
        const std::vector<uint8_t> machine = Asked(channel, {0x01, 0x1F}, false);
        const std::vector<uint8_t> game = Asked(channel, {0x01, 0x53, 0x00, 0x01}, true);
        const std::vector<uint8_t> extended = Asked(channel, {0x01, 0xB5, 0x00, 0x01}, true);
        ASSERT_GE(machine.size(), 22u);
        ASSERT_GE(game.size(), 24u);
        ASSERT_GE(extended.size(), 7u);
        EXPECT_EQ(machine[8], r.heard) << "0x1F";
        EXPECT_EQ(game[10], r.heard) << "0x53";
        EXPECT_EQ(sashost::BcdNumber(extended, 5, 2), r.extended) << "0xB5";
        EXPECT_EQ(std::vector<uint8_t>(machine.begin() + 7, machine.begin() + 22),
                  std::vector<uint8_t>(game.begin() + 9, game.begin() + 24))
            << "denomination, maximum bet, paytable and base percentage as 0x1F tells them";
    }
}

// A stake change (the player's, only while the table is empty) changes the limits the game plays
// with at once: the host hears "operator changed options" (0x3C) once and the next 0x1F and 0x53
// tell the new stake's maximum; a change to a stake with the same maximum changes nothing the
// host reads and raises nothing. A stake's own maximum and which stakes are enabled are taken only
// as the station starts: a live change of them is watched (the restart that applies it is asked
// for) and not answered before.
TEST_F(SasStation, AStakeChangeIsHeardAsChangedOptionsAndAnsweredAtOnce)
{
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    Modules();
    app->SetParam("MAX_BET_35_1", "30");
    for (const auto& [n, min, max] : {std::tuple{1, "2", "40"}, std::tuple{4, "5", "70"}, std::tuple{6, "10", "70"}}) {
        app->SetParam("STAKE_" + std::to_string(n) + "_ENABLE", "1");
        app->SetParam("STAKE" + std::to_string(n) + "_MIN_BET_35_1", min);
        app->SetParam("STAKE" + std::to_string(n) + "_MAX_BET_35_1", max);
    }
    LoadBets();
    ASSERT_EQ(Load(host.Path()), 0);
    ASSERT_TRUE(OpenToHost(host));
    Drain();
    for (int i = 0; i < 5 && host.GeneralPoll().code != 0; ++i)
        host.Ack();
    host.Ack();
    auto maxBets = [&] {
        const sashost::Answer machine = host.LongPoll(0x1F);
        const sashost::Answer game = host.LongPoll(0x53, {0x00, 0x01}, true);
        return std::vector<int>{machine.bytes.size() > 8 ? machine.bytes[8] : -1,
                                game.bytes.size() > 10 ? game.bytes[10] : -1};
    };
    EXPECT_EQ(maxBets(), (std::vector<int>{40, 40}));

    struct Step {
        int32_t stake;            // the stake id selected
        std::vector<int> heard;   // 0x1F and 0x53 after it
        bool changed;             // 0x3C raised
    };
    for (const Step& step : {Step{5, {70, 70}, true}, Step{10, {70, 70}, false}, Step{2, {40, 40}, true}}) {
        SCOPED_TRACE(step.stake);
        ASSERT_EQ(bets->SelectStake(step.stake), 1);
        Drain();
        if (step.changed) {
            EXPECT_EQ(host.GeneralPoll().code, 0x3C);
            host.Ack();
        }
        EXPECT_EQ(host.GeneralPoll().code, 0x00) << (step.changed ? "heard once" : "nothing the host reads changed");
        host.Ack();
        EXPECT_EQ(maxBets(), step.heard);
    }

    for (const char* name : {"STAKE1_MAX_BET_35_1", "STAKE7_MAX_BET_35_1", "STAKE_0_ENABLE", "STAKE_7_ENABLE",
                             "IS_DOUBLE_ZERO"})
        EXPECT_TRUE(app->TParamMan::IsWatched(name)) << name << ": a change asks for the restart that applies it";
    app->SetParam("STAKE1_MAX_BET_35_1", "90");
    Drain();
    EXPECT_EQ(maxBets(), (std::vector<int>{40, 40})) << "the stake plays with 40 until the restart";
    int x = -1, y = -1;
    ASSERT_EQ(bets->GetNumberSpot(7, &x, &y), 0);
    EXPECT_EQ(bets->AddBet(x, y, 41), 2) << "as the game does";
    sas->Stop();
}

// A load that does not finish for good, because its step waits behind other work past the load's
// budget or fails on every try, keeps the channel closed: the host hears nothing (no defaults),
// the status text says "load failed", the log says why, and the link counts as lost. A step given
// up on before it ran never runs. A later load that finishes opens the channel.
TEST_F(SasStation, ALoadThatDoesNotFinishKeepsTheChannelClosed)
{
    enum class Fault { HeldPastTheBudget, FailingOnEveryTry };
    struct Row {
        const char* what;
        Fault fault;
        const char* logged;   // the step's failure in the log
        int lines;            // how many such lines
    };
    for (const Row& r : {Row{"held past the budget", Fault::HeldPastTheBudget,
                             "the declaration of the SAS parameters did not run on the database thread within", 1},
                         Row{"failing on every try", Fault::FailingOnEveryTry,
                             "the reading of the player denominations failed on the database thread (try", 3}}) {
        SCOPED_TRACE(r.what);
        TearDown();
        sas = nullptr;
        client = nullptr;
        SetUp();
        stationtest::CapturedLog log;
        sashost::SasHost host;
        ASSERT_TRUE(host.IsOpen()) << host.Error();
        Modules();
        sas->SetLoadStepWaits(20, 200, 3);
        stationtest::Gate busy("the test to let the database thread go");
        if (r.fault == Fault::HeldPastTheBudget) {
            manager->Enqueue(
                [&busy](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { busy.Wait(30000); },
                false, false, false);
        } else {
            app->SetParam("VIRTUAL_CREDIT_COEFF_2", "7");
            client->failingConversion = 7;
        }
        EXPECT_EQ(Load(host.Path()), -3);
        busy.Open();
        EXPECT_EQ(log.Count(r.logged), r.lines);
        EXPECT_EQ(log.Count("SAS: not loaded: "), 1);

        EXPECT_EQ(sas->Start(), -1);
        EXPECT_EQ(sas->GetChannel(), nullptr);
        EXPECT_EQ(log.Count("SAS: the channel stays closed"), 1);
        std::string status;
        EXPECT_EQ(sas->GetLinkStatusText(&status), TSASModule::kNotLoaded);
        EXPECT_EQ(status, "load failed");
        host.SetAnswerWait(200 * stationtest::kTimeFactor);
        host.Sync();
        EXPECT_EQ(host.LongPoll(0x1F).kind, sashost::Answer::Kind::None) << "the host reads no defaults";
        EXPECT_EQ(host.LongPoll(0x54).kind, sashost::Answer::Kind::None);
        {
            stationtest::ActionLog down(*app, {"SAS_LinkDown"});
            EXPECT_EQ(sas->Poll(), 0);
            EXPECT_EQ(down.DrainNames(), std::vector<std::string>{"SAS_LinkDown"}) << "the link counts as lost";
        }
        const std::vector<std::string> writes = files.Writes();
        EXPECT_NE(std::find(writes.begin(), writes.end(), dir.path() + "/VER|sas.status|LINK DOWN"), writes.end());

        if (r.fault == Fault::HeldPastTheBudget) {
            // Once the database thread is free, the step given up on does not run after all.
            const bool drained = manager->ExecuteSync<TGameDBSrv, bool>(
                [](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) { return true; }, false,
                stationtest::BoundMs(10000));
            EXPECT_TRUE(drained) << "the database thread took a task after the held one";
            EXPECT_TRUE(app->GetParam("AFT_SUPPORTED", 15)->IsNull()) << "the withdrawn step declared parameters";
        }
        client->failingConversion = 0;
        ASSERT_EQ(Load(host.Path()), 0) << "a load that finishes";
        EXPECT_EQ(sas->Start(), 0);
        EXPECT_NE(sas->GetChannel(), nullptr);
        sas->Stop();
    }
}

// After the channel is open the machine's values change only by the operator's change of a
// critical setting, which the host hears as "operator changed options" (0x3C), once; reading them
// at the load raises nothing.
TEST_F(SasStation, AnOperatorsChangeOfTheMachinesSettingsIsHeardAsChangedOptions)
{
    struct Reported {
        Reported() { wsfwk_sdl2::TAppParam::ReportedNames.insert("BILL_CURRENCY"); }
        ~Reported() { wsfwk_sdl2::TAppParam::ReportedNames.erase("BILL_CURRENCY"); }
    } reported;
    app->SetParam("BILL_CURRENCY", "EUR");
    sashost::SasHost host;
    ASSERT_TRUE(StartWithHost(host));
    Drain();
    std::vector<uint8_t> heard;
    for (int i = 0; i < 5; ++i) {
        const sashost::Answer a = host.GeneralPoll();
        host.Ack();
        if (a.code == 0)
            break;
        heard.push_back(a.code);
    }
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0x3C), 0) << "the load's own reading is no change";

    app->GetParam("BILL_CURRENCY", 15)->SetValue("USD");
    app->GetParam("BILL_CURRENCY", 15)->Save(0);
    Drain();
    EXPECT_EQ(host.GeneralPoll().code, 0x3C);
    host.Ack();
    EXPECT_EQ(host.GeneralPoll().code, 0x00) << "heard once";
    host.Ack();
    sas->Stop();
}

} // namespace

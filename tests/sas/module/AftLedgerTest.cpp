// SAS on the station's real ledger and meters (the test database). AFT transfers: the money of
// each kind in and out, partial transfers, refusals that move nothing (no handpay, no lock), the
// SAS meters committed in the money's own transaction, and a committed transfer met again after
// the engine stopped at each point around the ledger's commit: booked once, its history entry
// completed, the host told. The host's credit figures read right after every change of the
// ledger's credit, the credit kind of every money row the SAS hooks write, and the cash-out by
// ticket of the whole credit.
//
// The stops are the engine's stand-in for the process dying there (SetStopPoint: nothing after the
// point is written); the next start is a new engine with its worker on the same module, database
// rows and parameters, its bookings run on this test's thread (the main thread) as they come.
#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/CreditArray.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/meters/TCounterSystem.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASChannel.h"
#include "sas/TStationSAS.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "sas/TSASTicketing.h"
#include "support/sas/SasHostCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using credit::CreditArray;

class AftLedgerMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class AftLedgerClient : public stationtest::TestGameClient {
public:
    AftLedgerClient() : ledger(std::make_unique<TStandaloneBalanceManager>()) {}
    TBalanceManager* GetBalanceManager() override { return ledger.get(); }
    void ClearAllBets() override { ledger->ClearTableBets(); }
    std::unique_ptr<TStandaloneBalanceManager> ledger;
};

Bytes AftBcd5(uint64_t v)
{
    Bytes b(5);
    for (int i = 4; i >= 0; --i) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>((v % 10) | ((v / 10 % 10) << 4));
        v /= 100;
    }
    return b;
}

class AftLedger : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        // The test database is made (by a script) before the station's commands go to the recorder.
        check = stationtest::TestDatabase::Get().Connect();
        MyUtils::SetCommandRunner(&commands);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        station = std::string("A_") + info->name();
        for (char& c : station)
            if (c == '/')
                c = '_';
        if (station.size() > 60)
            station = station.substr(station.size() - 60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(station);
        app->SetParam("OldGamesDir", oldGames.path());   // the SAS module's store and status files
        stationtest::ManagerOptions options;
        options.load = false;
        manager = stationtest::MakeManager(options).release();
        manager->retryPause = [] { return 1u; };
        manager->Register(app.get(), "DBManager1", nullptr, 100);
        ASSERT_EQ(manager->Load(nullptr), 0);
        for (const char* table : {"DIGITAL_COUNTERS WHERE CLIENT_IP", "MONETARY WHERE CLIENT_IP", "CONFIGURATION WHERE CLIENT_IP"})
            stationtest::ExecuteRetried(check, std::string("DELETE FROM ") + table + " = '" + station + "'");
        stationtest::ExecuteRetried(check, "DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + station + "' OR TO_IP = '" +
                                               station + "'");
        (new stationtest::RecordingSystemDevices())->Register(app.get(), "SystemDevices1", nullptr);
        auto* acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app.get(), "MoneyAcceptor1", nullptr);
        acceptor->Load(nullptr);
        (new stationtest::RecordingAdminKeyAccess())->Register(app.get(), "AdminKeySystem1", nullptr);
        (new AftLedgerMessages())->Register(app.get(), "LangMessages1", nullptr);
        client = new AftLedgerClient();
        client->Register(app.get(), "GameClient1", nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        ASSERT_EQ(client->ledger->Load(nullptr), 0);
        client->ledger->EnablePayments();
        // One credit is one cent, as the test database counts money into credits.
        client->SetCoefficients(100, 1);
        sas = new TStationSAS(&client->GetLocks());
        sas->Register(app.get(), "SAS1", nullptr);
        SASStartData d;
        std::strncpy(d.port, "/dev/pts/999999", sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = 1;
        ASSERT_EQ(sas->Load(&d), 0);
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"AFT_SUPPORTED", "1"},
                                                              {"AFT_INHOUSE_ENABLED", "1"},
                                                              {"AFT_BONUS_ENABLED", "1"},
                                                              {"AFT_RESTRICTED_ENABLED", "1"},
                                                              {"AFT_NONRESTRICTED_ENABLED", "1"},
                                                              {"AFT_ASSET_NUMBER", "1"},
                                                              {"AFT_CURRENT", "0"},
                                                              {"AFT_CURRENT_TRANSACTION", ""},
                                                              {"AFT_TRANSFER_STATUS", "0"},
                                                              {"AFT_TRANSFER_FLAGS", "0"},
                                                              {"AFT_IN_LIMIT", "0"},
                                                              {"AFT_MAX_PAY_OUT", "0"},
                                                              {"MAX_CREDITS", "0"},
                                                              {"AFT_WIN_CREDITS_TO_PAY", "0"},
                                                              {"AFT_AUTO_CASHOUT", "0"},
                                                              {"AFT_AUTO_CASHOUT_STATE", "0"},
                                                              {"PREV_RESTRICTED_EXPIRATION", ""},
                                                              {"PREV_POOL_ID", "0"}})
            Set(name, value);
        actions = std::make_unique<stationtest::ActionLog>(*app, std::vector<std::string>{"OnPayInCompleted"});
        channel = std::make_unique<TSASChannel>(sas);
        channel->Settings().address = 1;
        sas->SetAFTEngine(std::make_unique<TSASAFTEngine>(*sas, false));
        denomination = sas->GetStateStore()->GetCreditValue();
        ASSERT_GT(denomination, 0u);
        Drain();
    }
    void TearDown() override
    {
        if (manager != nullptr)
            stationtest::RefuseWrites(*manager, 0);
        if (sas != nullptr) {
            sas->SetTicketing(nullptr);
            sas->SetAFTEngine(nullptr);
            channel.reset();
            sas->Unload();
        }
        actions.reset();
        if (counters != nullptr)
            counters->Unregister();
        app.reset();
        if (check)
            check->Disconnect();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetTimeSource(nullptr);
    }
    // Runs the posted actions (the counters' announcements reach the module's meters) and the
    // calls waiting for the main thread.
    void Drain()
    {
        for (int i = 0; i < 20 && (i == 0 || app->GetPostedCount() > 0); ++i) {
            actions->Drain();
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
            app->ExecuteDeferredMethods();
        }
    }
    // The ledger's credit by kind, as the credit poll reads it.
    CreditArray Credits()
    {
        client->RefreshCredits(true);
        return client->ledger->GetCredits();
    }
    int64_t Row(uint16_t key) { return stationtest::ReadMeterRow(check, station, key); }
    int64_t MoneyRows()
    {
        int64_t count = -1;
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ?");
        st->Set(1, station);
        st->Execute();
        if (st->Fetch())
            st->Get(1, count);
        tr->Commit();
        return count;
    }
    // A setting as the station reads it (the declared parameter, whichever domain holds it).
    void Set(const std::string& name, const std::string& value)
    {
        if (wsfwk_sdl2::TAppParam* param = app->GetParam(name, 15); param != nullptr && !param->IsNull())
            param->SetValue(value);
        else
            sas->CreateParam(name, value, true, 1);
    }
    std::string Param(const std::string& name)
    {
        std::string text;
        sas->GetParamText(name, &text);
        return text;
    }
    // A transfer request: code, type, amounts in cents, ID.
    Bytes Transfer(uint8_t code, uint8_t type, uint64_t c, uint64_t r, uint64_t n, const std::string& id)
    {
        Bytes p = {0x01, 0x72, 0x00, code, 0x00, type};
        for (const Bytes& amount : {AftBcd5(c), AftBcd5(r), AftBcd5(n)})
            p.insert(p.end(), amount.begin(), amount.end());
        p.push_back(0x00);
        p.insert(p.end(), {0x01, 0x00, 0x00, 0x00});   // asset 1
        p.insert(p.end(), 20, 0x00);
        p.push_back(static_cast<uint8_t>(id.size()));
        p.insert(p.end(), id.begin(), id.end());
        p.insert(p.end(), {0x12, 0x31, 0x20, 0x30, 0x07, 0x00, 0x00});   // expiration, pool 7, no receipt
        p[2] = static_cast<uint8_t>(p.size() - 3);
        sashost::AppendCrc(p);
        return p;
    }
    // Answered and sent (the commit); the answer's transfer status.
    uint8_t Request(const Bytes& poll)
    {
        sas::TSASMessage message, answer;
        message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
        sas->Answer(message, answer, *channel);
        sas->AfterSend(answer, *channel);
        return static_cast<uint8_t>(answer.ByteAt(4));
    }
    // The newest history entry as the host's interrogation reports it: position, status, cashable.
    Bytes Interrogate()
    {
        Bytes p = {0x01, 0x72, 0x02, 0xFF, 0x00};
        sashost::AppendCrc(p);
        sas::TSASMessage message, answer;
        message.AppendBytes(p.data(), static_cast<int>(p.size()));
        sas->Answer(message, answer, *channel);
        if (answer.Length() < 12)
            return {};
        return Bytes(answer.Data() + 3, answer.Data() + 12);
    }
    // One transfer from request to its end in the history.
    uint8_t Run(const Bytes& poll)
    {
        const uint8_t answered = Request(poll);
        sas->AFT()->WorkPass();
        Drain();
        return answered;
    }
    // The next start: a new engine whose worker takes up what the last one left; its bookings run
    // here as the main loop would run them, until the transfer is ended.
    void Restart()
    {
        sas->SetAFTEngine(nullptr);
        sas->SetAFTEngine(std::make_unique<TSASAFTEngine>(*sas, true));
        EXPECT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredMethods();
            return Param("AFT_TRANSFER_STATUS") == "2";
        })) << "the interrupted transfer was never ended";
        sas->SetAFTEngine(std::make_unique<TSASAFTEngine>(*sas, false));
        Drain();
    }
    // A transfer in of 300 cashable and 200 restricted credits, committed, and stopped after its
    // cashable kind was booked: the money, its meters and the marker naming only that kind, as the
    // station's hook leaves them.
    void StopAfterTheFirstKind(const std::string& id)
    {
        const uint64_t d = denomination;
        ASSERT_EQ(Request(Transfer(0x00, 0x00, 300 * d, 200 * d, 0, id)), 0x40);
        const std::string text = Param("AFT_CURRENT_TRANSACTION");
        TAFTTransaction ending;
        ASSERT_TRUE(TAFTTransaction::Parse(ending, text));
        ending.cashable = std::to_string(300 * d);
        ending.restricted = std::to_string(200 * d);
        ending.nonRestricted = "0";
        ending.transferStatus = 0x00;
        TSASModule::AFTBooking first;
        TSASAFTEngine::FillBookingMeters(first, 0x00, 300 * d, 200 * d, 0, d);
        first.transfer = TSASAFTEngine::MarkerTransfer(text, ending);
        uint64_t before = 0, after = 0;
        ASSERT_TRUE(sas->RunAFTPayIn(300, 0, 0, &before, &after, 0, &first)) << "the cashable kind alone";
        ASSERT_EQ(first.kindsBooked, 1u);
        Drain();
    }
    uint64_t Cents(int64_t credits) { return static_cast<uint64_t>(credits) * denomination; }
    // A read poll's meter as the host gets it (four BCD bytes after address and code).
    uint64_t ReadPoll(uint8_t code)
    {
        sas::TSASMessage message, answer;
        const uint8_t poll[2] = {0x01, code};
        message.AppendBytes(poll, 2);
        sas->Answer(message, answer, *channel);
        if (answer.Length() < 6)
            return ~uint64_t{0};
        uint64_t v = 0;
        for (int i = 2; i < 6; ++i)
            v = v * 100 + static_cast<uint64_t>((answer.ByteAt(i) >> 4) * 10 + (answer.ByteAt(i) & 0x0F));
        return v;
    }
    // What the host reads of the credit now (0x1A, 0x27 and the amounts of 0x74), against the
    // ledger's credit as it holds it now: nothing of the main loop is run in between.
    void ExpectTheHostReadsTheLedger(const std::string& after)
    {
        SCOPED_TRACE("after " + after);
        const CreditArray ledger = client->ledger->GetCredits();
        const int64_t r = ledger.Get(credit::RESTRICTED), n = ledger.Get(credit::NON_RESTRICTED);
        EXPECT_EQ(ReadPoll(0x1A), static_cast<uint64_t>(ledger.Sum())) << "current credits (0x1A)";
        EXPECT_EQ(ReadPoll(0x27), static_cast<uint64_t>(r)) << "restricted credits (0x27)";
        std::string c, rc, nc, limit;
        sas->AFT()->GetTransferAmounts(&c, &rc, &nc, &limit);
        EXPECT_EQ(c, std::to_string(Cents(ledger.Sum() - r - n))) << "cashable amount (0x74)";
        EXPECT_EQ(rc, std::to_string(Cents(r))) << "restricted amount (0x74)";
        EXPECT_EQ(nc, std::to_string(Cents(n))) << "non-restricted amount (0x74)";
    }
    // The station's money rows: "<money type> <direction> <credit type>", in the order written.
    std::vector<std::string> MoneyRowKinds()
    {
        std::vector<std::string> rows;
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare("SELECT MON_C_ID, MON_DIRECTION, COALESCE(MON_CREDIT_TYPE, -1) FROM MONETARY WHERE CLIENT_IP = ? "
                    "ORDER BY MON_ID");
        st->Set(1, station);
        st->Execute();
        while (st->Fetch()) {
            int32_t type = 0, kind = 0;
            std::string direction;
            st->Get(1, type);
            st->Get(2, direction);
            st->Get(3, kind);
            rows.push_back(std::to_string(type) + " " + direction + " " + std::to_string(kind));
        }
        tr->Commit();
        return rows;
    }
    // Money a device took in, booked as the money acceptor books it (one coin or one bill of
    // 100 credits each in the test database).
    void Coin() { ASSERT_EQ(client->ledger->PayIN(3000, 1.0, 1, nullptr, false), 0); }
    void Note() { ASSERT_EQ(client->ledger->PayIN(2002, 1.0, 1, nullptr, false), 0); }
    // A round's settlement as the player screen makes it: the credit poll off while the win is
    // counted up, back on at its end with the poll's read of the credit.
    void SettlementBegins() { client->DisableCreditPoll(); }
    void SettlementEnds()
    {
        client->EnableCreditPoll();
        client->RefreshCredits(true);
    }
    // Cash-out by ticket: the printer ready, enhanced validation configured by the host.
    void TicketCashoutReady()
    {
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"SAS_CASHOUT_PRIORITY", "TICKET"}, {"TICKET_VALIDATION", "1"}, {"TICKET_VALIDATION_TYPE", "ENHANCED"},
                 {"TICKET_PROMO_PRINT", "1"}, {"TICKET_OUT_LIMIT", "1000"}, {"TICKETS_TO_PRINT", ""},
                 {"TICKET_REC_TO_PRINT", ""}, {"VALIDATION_CONF_SET", "0"}})
            Set(name, value);
        auto engine = std::make_unique<TSASTicketing>(*sas, false);
        engine->mPrintWaitMs = 0;
        engine->mBusyWaitMs = 0;
        engine->mRefusedPauseMs = 0;
        engine->mRecordPauseMs = 0;
        ticketing = engine.get();
        sas->SetTicketing(std::move(engine));
        Bytes configure = {0x01, 0x4C, 0x56, 0x34, 0x12, 0x64, 0x00, 0x00};   // validation id, sequence 100
        sashost::AppendCrc(configure);
        sas::TSASMessage message, answer;
        message.AppendBytes(configure.data(), static_cast<int>(configure.size()));
        sas->Answer(message, answer, *channel);
        ASSERT_EQ(Param("VALIDATION_CONF_SET"), "1");
        auto* acceptor = dynamic_cast<stationtest::RecordingMoneyAcceptor*>(app->FindModule("MoneyAcceptor1"));
        ASSERT_NE(acceptor, nullptr);
        stationtest::RecordingMoneyAcceptor::Printer printer;
        printer.present = printer.ready = true;
        acceptor->SetPrinter(printer);
        sas->Poll();   // the printer's state reaches the module
        ASSERT_TRUE(sas->IsTicketPrinterReady());
    }
    // The player's CASH OUT as the bottom panel asks for it, carried out up to the ticket's booking.
    void CashOut()
    {
        ASSERT_EQ(client->ledger->StartPayout(client->ledger->GetCashoutAmount(false)), 0);
        Drain();   // the cash-out action reaches the module
        ticketing->WorkPass();
        Drain();
    }
    std::vector<stationtest::RecordingAdminKeyAccess::Handpay> Handpays()
    {
        auto* keys = dynamic_cast<stationtest::RecordingAdminKeyAccess*>(app->FindModule("AdminKeySystem1"));
        return keys != nullptr ? keys->Handpays() : std::vector<stationtest::RecordingAdminKeyAccess::Handpay>{};
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    MyUtils::RecordingCommandRunner commands;
    std::string station;
    stationtest::TempDir oldGames{"sas-aft-ledger"};
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    IBPP::Database check;
    AftLedgerClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TStationSAS* sas = nullptr;
    std::unique_ptr<TSASChannel> channel;
    std::unique_ptr<stationtest::ActionLog> actions;
    TSASTicketing* ticketing = nullptr;
    uint64_t denomination = 0;
};

// What the host reads of the credit (0x1A, 0x74) shows a booked transfer by the time the station
// reports it complete, with nothing of the main loop run in between. While a round's settlement
// holds the credit (the credit poll off: the win is counted up on the screen) a booking could not
// show: the transfer stays pending until the settlement is over, and is refused (0x87, nothing
// moved) only when the settlement holds on longer than a settlement takes.
TEST_F(AftLedger, ATransferShowsInTheCreditAtItsCompletionAndWaitsOutASettlement)
{
    const uint64_t d = denomination;
    auto hostCredits = [&] {
        uint64_t credits = 0;
        sas->GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &credits, 0);
        return credits;
    };
    auto hostCashable = [&] {
        std::string c, r, n, limit;
        sas->AFT()->GetTransferAmounts(&c, &r, &n, &limit);
        return c;
    };
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 100 * d, 0, 0, "SET-1")), 0x40);
    sas->AFT()->WorkPass();
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2") << "complete";
    EXPECT_EQ(hostCredits(), 100u) << "0x1A at completion";
    EXPECT_EQ(hostCashable(), std::to_string(100 * d)) << "0x74 at completion";
    sas->AFT()->AcknowledgeCompletion();
    Drain();

    // Asked during the settlement: pending until it is over, then booked and shown.
    client->DisableCreditPoll();
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 50 * d, 0, 0, "SET-2")), 0x40);
    sas->AFT()->WorkPass();
    clock.Advance(5000);
    sas->AFT()->WorkPass();
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1") << "still pending";
    EXPECT_EQ(Interrogate()[1], 0x40) << "the host hears it pending";
    EXPECT_EQ(hostCredits(), 100u);
    EXPECT_EQ(MoneyRows(), 1) << "nothing booked yet";
    client->EnableCreditPoll();
    sas->AFT()->WorkPass();
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2") << "complete once the credit is free";
    EXPECT_EQ(hostCredits(), 150u) << "0x1A at completion";
    EXPECT_EQ(Interrogate()[1], 0x00);
    sas->AFT()->AcknowledgeCompletion();
    Drain();

    // A settlement that holds on past what a settlement takes: refused, nothing moved.
    client->DisableCreditPoll();
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 50 * d, 0, 0, "SET-3")), 0x40);
    sas->AFT()->WorkPass();
    clock.Advance(TSASAFTEngine::kCreditHoldMs + 1);
    sas->AFT()->WorkPass();
    const Bytes refused = Interrogate();
    ASSERT_EQ(refused.size(), 9u);
    EXPECT_EQ(refused[1], 0x87) << "unable to perform transfers at this time";
    EXPECT_EQ(Bytes(refused.begin() + 4, refused.end()), AftBcd5(0));
    EXPECT_EQ(hostCredits(), 150u);
    client->EnableCreditPoll();
    EXPECT_EQ(Credits().Sum(), 150);
    EXPECT_EQ(MoneyRows(), 2);
}

// Money of every kind in, then out in part and in full: the ledger's credit by kind, the money
// rows and the SAS meter rows move together, and the history reports what moved.
TEST_F(AftLedger, TransfersInAndOutMoveEachKindAndCountTheirMeters)
{
    const uint64_t d = denomination;
    ASSERT_EQ(Run(Transfer(0x00, 0x00, 500 * d, 200 * d, 100 * d, "IN-1")), 0x40);
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    CreditArray credit = Credits();
    EXPECT_EQ(credit.Get(credit::CASHABLE), 500);
    EXPECT_EQ(credit.Get(credit::RESTRICTED), 200);
    EXPECT_EQ(credit.Get(credit::NON_RESTRICTED), 100);
    EXPECT_EQ(MoneyRows(), 3) << "one row per kind";
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCents), static_cast<int64_t>(500 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseRestrictedInCents), static_cast<int64_t>(200 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseNonRestrictedInCents), static_cast<int64_t>(100 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCount), 1);
    EXPECT_EQ(Row(SASMeterIds::ElectronicInCredits), 800);
    EXPECT_EQ(Param("PREV_POOL_ID"), "7");
    const Bytes in = Interrogate();
    ASSERT_EQ(in.size(), 9u);
    EXPECT_EQ(in[0], 1) << "history position";
    EXPECT_EQ(in[1], 0x00) << "full transfer successful";
    EXPECT_EQ(Bytes(in.begin() + 4, in.end()), AftBcd5(500 * d));
    sas->AFT()->AcknowledgeCompletion();

    // Partial to the host: 300 of the 500 cashable credits.
    ASSERT_EQ(Run(Transfer(0x01, 0x80, 300 * d, 0, 0, "OUT-1")), 0x40);
    credit = Credits();
    EXPECT_EQ(credit.Get(credit::CASHABLE), 200);
    EXPECT_EQ(credit.Get(credit::RESTRICTED), 200);
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableOutCents), static_cast<int64_t>(300 * d));
    const Bytes partial = Interrogate();
    ASSERT_EQ(partial.size(), 9u);
    EXPECT_EQ(partial[1], 0x01) << "partial transfer successful";
    EXPECT_EQ(Bytes(partial.begin() + 4, partial.end()), AftBcd5(300 * d));
    sas->AFT()->AcknowledgeCompletion();

    // The rest in full, every kind: nothing stays, the restricted pool is forgotten.
    ASSERT_EQ(Run(Transfer(0x00, 0x80, 200 * d, 200 * d, 100 * d, "OUT-2")), 0x40);
    credit = Credits();
    EXPECT_TRUE(credit.IsZero()) << credit.Get(credit::CASHABLE) << "/" << credit.Get(credit::RESTRICTED) << "/"
                                 << credit.Get(credit::NON_RESTRICTED);
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableOutCents), static_cast<int64_t>(500 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseRestrictedOutCents), static_cast<int64_t>(200 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseNonRestrictedOutCents), static_cast<int64_t>(100 * d));
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableOutCount), 2);
    EXPECT_EQ(Param("PREV_POOL_ID"), "0");
    const Bytes full = Interrogate();
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full[1], 0x00) << "full transfer successful";
}

// Refused transfers move no money and count no meter: the limit checked before booking, a
// station locked (doors open: refused as busy), and a booking whose SAS meter the database
// refuses (the meters and the money are one transaction: the money goes back with the meter).
TEST_F(AftLedger, RefusedTransfersMoveNothing)
{
    const uint64_t d = denomination;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        uint8_t answered;   // the request's answer
        uint8_t status;     // the ended transfer's status
    } rows[] = {
        {"above the transfer limit", [&] { Set("AFT_IN_LIMIT", "1"); }, 0x40, 0x84},
        {"doors open",
         [&] {
             client->GetLocks().AddLock(40, TStandaloneBalanceManager::LOCK_DOORS, TLocks::ADD_REPLACE, "Doors", 1,
                                        "door open");
             client->GetLocks().Lock(TStandaloneBalanceManager::LOCK_DOORS);
         },
         0x87, 0},
        {"the SAS meter refused",
         [&] {
             stationtest::InstallFaults();
             stationtest::RefuseWrites(*manager, SASMeterIds::InHouseCashableInCents);
         },
         0x40, 0x9F},
    };
    int n = 0;
    for (const Case& row : rows) {
        SCOPED_TRACE(row.what);
        row.arrange();
        Drain();
        ASSERT_EQ(Run(Transfer(0x00, 0x00, 1000 * d, 0, 0, "R-" + std::to_string(++n))), row.answered);
        if (row.answered == 0x40) {
            const Bytes report = Interrogate();
            ASSERT_EQ(report.size(), 9u);
            EXPECT_EQ(report[1], row.status);
            EXPECT_EQ(Bytes(report.begin() + 4, report.end()), AftBcd5(0)) << "a refusal reports no amount";
        }
        EXPECT_TRUE(Credits().IsZero());
        EXPECT_EQ(MoneyRows(), 0);
        EXPECT_LE(Row(SASMeterIds::InHouseCashableInCents), 0);
        EXPECT_LE(Row(SASMeterIds::ElectronicInCredits), 0);
        sas->AFT()->AcknowledgeCompletion();
        Set("AFT_IN_LIMIT", "0");
        client->GetLocks().Unlock(TStandaloneBalanceManager::LOCK_DOORS);
        stationtest::RefuseWrites(*manager, 0);
    }
}

// A transfer committed (answered 0x40) and interrupted before, at and after the ledger's commit:
// after the next start it is booked exactly once, its meters counted once, its history entry
// completed with its final status, and the host's interrogation reports it.
TEST_F(AftLedger, ATransferInterruptedAroundTheLedgersCommitIsBookedOnceAfterTheRestart)
{
    const uint64_t d = denomination;
    const char* const points[] = {"", "booked", "entry"};
    int64_t expected = 0;
    int n = 0;
    for (const char* point : points) {
        SCOPED_TRACE(*point != 0 ? point : "before the booking");
        const std::string id = "K-" + std::to_string(++n);
        ASSERT_EQ(Request(Transfer(0x00, 0x00, 400 * d, 0, 0, id)), 0x40);
        if (*point != 0) {
            sas->AFT()->SetStopPoint([point](const char* at) { return std::strcmp(at, point) == 0; });
            sas->AFT()->WorkPass();
            EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1") << "stopped before the transfer was ended";
        }
        Restart();
        expected += 400;
        EXPECT_EQ(Credits().Get(credit::CASHABLE), expected) << "booked once";
        EXPECT_EQ(MoneyRows(), n);
        EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCents), static_cast<int64_t>(Cents(expected)));
        EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCount), n);
        EXPECT_TRUE(Param("AFT_CURRENT_TRANSACTION").empty());
        EXPECT_EQ(Param("AFT_CURRENT"), std::to_string(n)) << "one history entry per transfer";
        const Bytes report = Interrogate();
        ASSERT_EQ(report.size(), 9u);
        EXPECT_EQ(report[0], n) << "history position";
        EXPECT_EQ(report[1], 0x00) << "reported as booked";
        EXPECT_EQ(Bytes(report.begin() + 4, report.end()), AftBcd5(400 * d));
        std::string marker;
        EXPECT_EQ(sas->ReadAFTMarker(&marker), 1);
        EXPECT_TRUE(marker.empty()) << "the marker is cleared once the transfer is ended";
        sas->AFT()->AcknowledgeCompletion();
    }
}

// A stop between the two kinds of one transfer leaves the first kind booked with its meters and a
// marker naming only that kind (made here as the station's hook makes it); the next start books
// the second kind only, and the transfer ends with both.
TEST_F(AftLedger, AStopBetweenTwoKindsBooksOnlyTheKindNotInYet)
{
    const uint64_t d = denomination;
    StopAfterTheFirstKind("TWO");
    Restart();
    const CreditArray credit = Credits();
    EXPECT_EQ(credit.Get(credit::CASHABLE), 300) << "not booked again";
    EXPECT_EQ(credit.Get(credit::RESTRICTED), 200) << "booked at the restart";
    EXPECT_EQ(MoneyRows(), 2);
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCount), 1);
    EXPECT_EQ(Row(SASMeterIds::InHouseRestrictedInCount), 1);
    EXPECT_EQ(Row(SASMeterIds::ElectronicInCredits), 500);
    TAFTTransaction newest;
    ASSERT_TRUE(sas->AFT()->GetTransaction(0xFF, newest));
    EXPECT_EQ(newest.transactionId, "TWO");
    EXPECT_EQ(newest.transferStatus, 0x00);
    EXPECT_EQ(newest.TotalAmount(), 500 * d);
}

// The same stop, and the station refuses the second kind at the next start (its meter row is
// refused): the first kind is given back with its meters, and the transfer ends refused.
TEST_F(AftLedger, ARestartThatCannotBookTheRestGivesBackWhatWasIn)
{
    StopAfterTheFirstKind("TWO-R");
    ASSERT_EQ(Credits().Get(credit::CASHABLE), 300);
    stationtest::InstallFaults();
    stationtest::RefuseWrites(*manager, SASMeterIds::InHouseRestrictedInCents);
    Restart();
    stationtest::RefuseWrites(*manager, 0);
    EXPECT_TRUE(Credits().IsZero()) << "nothing stays";
    EXPECT_EQ(Row(SASMeterIds::InHouseCashableInCount), 0) << "its meters went back with it";
    EXPECT_LE(Row(SASMeterIds::InHouseRestrictedInCount), 0);
    TAFTTransaction newest;
    ASSERT_TRUE(sas->AFT()->GetTransaction(0xFF, newest));
    EXPECT_EQ(newest.transactionId, "TWO-R");
    EXPECT_EQ(newest.transferStatus, 0x9F);
    EXPECT_EQ(newest.TotalAmount(), 0u);
}

// What the host reads of the credit (0x1A, 0x27, 0x74) right after each change of the ledger's
// credit is the ledger's credit, with nothing of the main loop run in between: money in by device,
// a committed bet, a win, a handpay, transfers in and out, and a round's settlement, during which
// the ledger holds the credit from its own reads (the win counted up on the screen) and still
// takes in at once what the devices book meanwhile. After every change the ledger is the
// database's: its balance meters as they stand, without a read of them by the ledger.
TEST_F(AftLedger, TheHostReadsTheLedgersCreditRightAfterEveryChange)
{
    auto balanceRows = [&] {
        const auto row = [&](uint16_t key) { return std::max<int64_t>(Row(key), 0); };
        return CreditArray::Of(row(12), row(10), row(11));
    };
    const uint64_t d = denomination;
    constexpr uint64_t kRound = 9001;
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"a coin", [&] { Coin(); }},
        {"a note", [&] { Note(); }},
        {"a transfer in of every kind", [&] { ASSERT_EQ(Run(Transfer(0x00, 0x00, 300 * d, 200 * d, 100 * d, "H-IN")), 0x40); }},
        {"a bet committed",
         [&] {
             ASSERT_EQ(client->ledger->AddBet(150), 0);
             ASSERT_TRUE(client->ledger->CommitBets("Raravize", kRound));
         }},
        {"the settlement begins", [&] { SettlementBegins(); }},
        {"a coin during the settlement", [&] { Coin(); }},
        {"the round's win", [&] { ASSERT_EQ(client->ledger->WinCreditsPayin("Raravize", 360, kRound), 0); }},
        {"a note during the settlement", [&] { Note(); }},
        {"the settlement ends", [&] { SettlementEnds(); }},
        {"a handpay",
         [&] {
             ASSERT_TRUE(client->ledger->PayOUTParts({credit::PayoutPart{credit::MT_KEY_CASHABLE, 250, credit::CT_CASHABLE}})
                             .Booked());
         }},
        {"a transfer to the host in part",
         [&] {
             sas->AFT()->AcknowledgeCompletion();
             ASSERT_EQ(Run(Transfer(0x01, 0x80, 400 * d, 0, 0, "H-OUT")), 0x40);
         }},
    };
    for (const auto& row : changes) {
        row.make();
        ExpectTheHostReadsTheLedger(row.change);
        EXPECT_EQ(client->ledger->GetCredits(), balanceRows()) << "the ledger's credit after " << row.change;
    }
    const CreditArray held = client->ledger->GetCredits();
    EXPECT_EQ(Credits(), held) << "the ledger's credit is the database's";
    EXPECT_EQ(held.Sum(), 100 + 100 + 600 - 150 + 100 + 360 + 100 - 250 - 400);
}

// Every money row the SAS hooks write carries the credit kind of its money: transfers in and out
// and tickets in and out, cashable 11, restricted 10, non-restricted 12.
TEST_F(AftLedger, TheHostsTransfersAndTicketsRecordTheirCreditKind)
{
    const uint64_t d = denomination;
    ASSERT_EQ(Run(Transfer(0x00, 0x00, 300 * d, 200 * d, 100 * d, "K-IN")), 0x40);
    sas->AFT()->AcknowledgeCompletion();
    ASSERT_EQ(Run(Transfer(0x00, 0x80, 300 * d, 200 * d, 100 * d, "K-OUT")), 0x40);
    ASSERT_TRUE(Credits().IsZero());
    uint64_t before = 0, after = 0;
    for (int kind : {1, 5, 6})
        ASSERT_TRUE(sas->TicketPayIn(100, kind, &before, &after, 0)) << "ticket kind " << kind;
    ASSERT_TRUE(sas->TicketPayOut(100, 100, 100, &before, &after, 0));
    Drain();
    EXPECT_TRUE(Credits().IsZero());
    EXPECT_EQ(MoneyRowKinds(), (std::vector<std::string>{"1004 IN 11", "1003 IN 10", "1011 IN 12", "1004 OUT 11",
                                                        "1003 OUT 10", "1011 OUT 12", "1006 IN 11", "1005 IN 10",
                                                        "1013 IN 12", "1006 OUT 11", "1005 OUT 10", "1013 OUT 12"}));
}

// A transfer to the host the station refuses (a full transfer of less than the credit) leaves the
// station as it was: the credit, no handpay, neither the handpay lock nor the transaction lock;
// the same amount as a partial transfer is carried out.
TEST_F(AftLedger, ARefusedTransferToTheHostLeavesTheStationAsItWas)
{
    const uint64_t d = denomination;
    ASSERT_EQ(Run(Transfer(0x00, 0x00, 500 * d, 0, 0, "P-IN")), 0x40);
    sas->AFT()->AcknowledgeCompletion();
    const int64_t rows = MoneyRows();
    ASSERT_EQ(Run(Transfer(0x00, 0x80, 300 * d, 0, 0, "P-FULL")), 0x40);
    const Bytes refused = Interrogate();
    ASSERT_EQ(refused.size(), 9u);
    EXPECT_EQ(refused[1], 0x83) << "not a valid transfer amount: the station holds more";
    EXPECT_EQ(Credits().Get(credit::CASHABLE), 500);
    EXPECT_EQ(MoneyRows(), rows);
    EXPECT_TRUE(Handpays().empty()) << "nobody asked for a handpay";
    EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_HANDPAY));
    EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_ONLINE_TRANSACTION));
    ExpectTheHostReadsTheLedger("the refusal");
    sas->AFT()->AcknowledgeCompletion();

    ASSERT_EQ(Run(Transfer(0x01, 0x80, 300 * d, 0, 0, "P-PART")), 0x40);
    const Bytes partial = Interrogate();
    ASSERT_EQ(partial.size(), 9u);
    EXPECT_EQ(partial[1], 0x01) << "partial transfer successful";
    EXPECT_EQ(Bytes(partial.begin() + 4, partial.end()), AftBcd5(300 * d));
    EXPECT_EQ(Credits().Get(credit::CASHABLE), 200);
    EXPECT_TRUE(Handpays().empty());
}

// The player's CASH OUT by ticket pays the whole credit on one ticket and leaves nothing, however
// the money came: five coins, the last one during a round's settlement; from no credit, a note and
// a coin, both during a settlement. With the printer working it never falls to a handpay.
TEST_F(AftLedger, ACashOutByTicketPaysTheWholeCredit)
{
    TicketCashoutReady();
    // Each piece of money as the main loop meets it: its announcements handled before the next.
    auto coin = [&] {
        Coin();
        Drain();
    };
    auto note = [&] {
        Note();
        Drain();
    };
    const struct {
        const char* what;
        std::function<void()> money;
        int64_t credit;
    } cases[] = {
        {"five coins",
         [&] {
             for (int i = 0; i < 4; ++i)
                 coin();
             SettlementBegins();
             coin();
             SettlementEnds();
         },
         500},
        {"a note and a coin from no credit",
         [&] {
             SettlementBegins();
             note();
             coin();
             SettlementEnds();
         },
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Credits().IsZero());
        c.money();
        ASSERT_EQ(client->ledger->GetCredits().Sum(), c.credit);
        const int64_t cents = std::max<int64_t>(Row(SASMeterIds::CashableTicketOutCents), 0);
        const int64_t tickets = std::max<int64_t>(Row(SASMeterIds::CashableTicketOutCount), 0);
        CashOut();
        EXPECT_EQ(Row(SASMeterIds::CashableTicketOutCount), tickets + 1) << "one ticket";
        EXPECT_EQ(Row(SASMeterIds::CashableTicketOutCents), cents + static_cast<int64_t>(Cents(c.credit)))
            << "of the whole credit";
        EXPECT_EQ(MoneyRowKinds().back(), "1006 OUT 11");
        EXPECT_TRUE(Credits().IsZero()) << "nothing left on the station";
        EXPECT_TRUE(client->ledger->GetCredits().IsZero());
        EXPECT_TRUE(Handpays().empty()) << "no handpay with a working printer";
        EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_HANDPAY));
        EXPECT_FALSE(client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_ONLINE_TRANSACTION));
    }
}

} // namespace

// The AFT engine through the host's polls, byte for byte: the lock and status poll 0x74, transfer
// requests and interrogations 0x72, the commit after the answer was sent, the worker's booking
// through the module's runners (a module whose hooks book into the credit meter), the history and
// the completion reminder. The worker's passes are run by the test on the manual clock.
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCodec.h"
#include "support/sas/SasHostCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Books into the credit meters as a station would, and records the bookings.
class BookingModule : public TSASModule {
public:
    void AddException(uint8_t code, const std::string& data = std::string()) override
    {
        raised.push_back(code);
        TSASModule::AddException(code, data);
        if (onRaise)
            onRaise(code);
    }
    std::vector<uint8_t> raised;
    std::function<void(uint8_t)> onRaise;   // the host's side of the exchange, on the raising thread
    bool OnHopperPayoutRequest(uint64_t credits) override
    {
        if (hoppersPay)
            hopperPayouts.push_back(credits);
        return hoppersPay;
    }
    bool hoppersPay = false;
    std::vector<uint64_t> hopperPayouts;
    void OnCashOutRefused(PrinterFault fault) override { refusedFor.push_back(fault); }
    std::vector<PrinterFault> refusedFor;
    bool IsLinkDown() override { return linkDown; }
    bool linkDown = false;
    void OnHandpayRequest(uint64_t amount, int kind) override
    {
        handpays.push_back(std::to_string(amount) + "/" + std::to_string(kind));
    }
    std::vector<std::string> handpays;
    bool AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        if (inDoubt) {
            // The ledger's commit answer was lost with the database link.
            if (AFTBooking* booking = CurrentAFTBooking()) booking->inDoubt = true;
            return false;
        }
        return Move(static_cast<int64_t>(c + r + n), r, n, before, after, "in");
    }
    bool AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        return Move(-static_cast<int64_t>(c + r + n), 0 - r, 0 - n, before, after, "out");
    }
    bool Move(int64_t delta, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, const char* what)
    {
        if (refuse)
            return false;
        TSASStateStore& s = *GetStateStore();
        uint64_t credits = 0, restricted = 0, nonRestricted = 0;
        s.MeterGet(SASMeterIds::CurrentCredits, &credits, 0);
        s.MeterGet(SASMeterIds::CurrentRestrictedCredits, &restricted, 0);
        s.MeterGet(SASMeterIds::CurrentNonRestrictedCredits, &nonRestricted, 0);
        *before = credits;
        *after = static_cast<uint64_t>(static_cast<int64_t>(credits) + delta);
        s.MeterSet(SASMeterIds::CurrentCredits, *after, 0);
        s.MeterSet(SASMeterIds::CurrentRestrictedCredits, restricted + r, 0);
        s.MeterSet(SASMeterIds::CurrentNonRestrictedCredits, nonRestricted + n, 0);
        bookings.push_back(std::string(what) + " " + std::to_string(delta < 0 ? -delta : delta));
        return true;
    }
    bool refuse = false;
    bool inDoubt = false;
    std::vector<std::string> bookings;
};

Bytes Bcd5(uint64_t v)
{
    Bytes b(5);
    for (int i = 4; i >= 0; --i) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>((v % 10) | ((v / 10 % 10) << 4));
        v /= 100;
    }
    return b;
}

class AftEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<stationtest::GameTestApp>();
        SASMeterIds::AssignStationCounters();
        app->SetParam("OldGamesDir", dir.path());   // a load takes its store and status files there
        module = new BookingModule();
        module->Register(app.get(), "SAS1", nullptr);
        module->SetStoreDirectory(dir.path());
        for (const auto& [name, value] :
             std::vector<std::pair<std::string, std::string>>{{"AFT_SUPPORTED", "1"},
                                                              {"AFT_INHOUSE_ENABLED", "1"},
                                                              {"AFT_BONUS_ENABLED", "0"},
                                                              {"AFT_RESTRICTED_ENABLED", "0"},
                                                              {"AFT_NONRESTRICTED_ENABLED", "0"},
                                                              {"AFT_ASSET_NUMBER", "1"},
                                                              {"AFT_CURRENT", "0"},
                                                              {"AFT_CURRENT_TRANSACTION", ""},
                                                              {"AFT_TRANSFER_STATUS", "0"},
                                                              {"AFT_TRANSFER_FLAGS", "0"},
                                                              {"AFT_IN_LIMIT", "0"},
                                                              {"AFT_MAX_PAY_OUT", "0"},
                                                              {"MAX_CREDITS", "0"},
                                                              {"AFT_WIN_CREDITS_TO_PAY", "0"},
                                                              {"AFT_REGISTRATION_STATUS", "1"},
                                                              {"PREV_RESTRICTED_EXPIRATION", ""},
                                                              {"PREV_POOL_ID", "0"},
                                                              {"AFT_AUTO_CASHOUT_STATE", "0"},
                                                              {"BILL_CURRENCY", "EUR"}})
            module->CreateParam(name, value, true, 1);
        module->GetStateStore()->SetCreditValue(1);
        Meters(0, 0, 0);
        channel = std::make_unique<TSASChannel>(module);
        channel->Settings().address = 1;
        module->SetAFTEngine(std::make_unique<TSASAFTEngine>(*module, false));
        engine = module->AFT();
    }
    void TearDown() override
    {
        module->SetAFTEngine(nullptr);
        channel.reset();
        app->RemoveModule(module);
        delete module;
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetTimeSource(nullptr);
    }
    void Meters(uint64_t credits, uint64_t restricted, uint64_t nonRestricted)
    {
        TSASStateStore& s = *module->GetStateStore();
        s.MeterSet(SASMeterIds::CurrentCredits, credits, 0);
        s.MeterSet(SASMeterIds::CurrentRestrictedCredits, restricted, 0);
        s.MeterSet(SASMeterIds::CurrentNonRestrictedCredits, nonRestricted, 0);
    }
    uint64_t Meter(uint16_t id)
    {
        uint64_t v = 0;
        module->GetStateStore()->MeterGet(id, &v, 0);
        return v;
    }
    Bytes Ask(Bytes poll)
    {
        sashost::AppendCrc(poll);
        sas::TSASMessage message, answer;
        message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
        module->Answer(message, answer, *channel);
        last = answer;
        return Bytes(answer.Data(), answer.Data() + answer.Length());
    }
    // A transfer request: code, type, cashable cents, flags, asset, ID.
    Bytes Transfer(uint8_t code, uint8_t type, uint64_t cashable, const std::string& id, uint8_t flags = 0,
                   uint32_t asset = 1)
    {
        Bytes p = {0x01, 0x72, 0x00, code, 0x00, type};
        for (const Bytes& amount : {Bcd5(cashable), Bcd5(0), Bcd5(0)})
            p.insert(p.end(), amount.begin(), amount.end());
        p.push_back(flags);
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<uint8_t>(asset >> (8 * i)));
        p.insert(p.end(), 20, 0x00);   // registration key
        p.push_back(static_cast<uint8_t>(id.size()));
        p.insert(p.end(), id.begin(), id.end());
        p.insert(p.end(), {0, 0, 0, 0, 0, 0, 0});   // expiration, pool, receipt length
        p[2] = static_cast<uint8_t>(p.size() - 3);
        return p;
    }
    // Answers, and sends the answer (the commit) as the channel does.
    uint8_t Request(const Bytes& poll)
    {
        const Bytes a = Ask(poll);
        module->AfterSend(last, *channel);
        return a.size() > 4 ? a[4] : 0xEE;
    }
    std::string Param(const std::string& name)
    {
        std::string text;
        module->GetParamText(name, &text);
        return text;
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    stationtest::TempDir dir{"sas-aft"};
    std::unique_ptr<stationtest::GameTestApp> app;
    BookingModule* module = nullptr;
    std::unique_ptr<TSASChannel> channel;
    TSASAFTEngine* engine = nullptr;
    sas::TSASMessage last;
};

TEST_F(AftEngine, InterrogationWithNothingAndUnsupportedCodes)
{
    Bytes none{0x01, 0x72, 0x03, 0x00, 0xFF, 0xFF};
    sashost::AppendCrc(none);
    EXPECT_EQ(Ask({0x01, 0x72, 0x02, 0xFF, 0x00}), none);
    stationtest::CapturedLog log;
    const Bytes answer = Ask(Transfer(0x02, 0x00, 100, "X1"));
    EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 5), (Bytes{0x01, 0x72, 0x02, 0x00, 0xC1}));
    EXPECT_EQ(log.Count("AFT Error: Unsupported transfer code"), 1);
    module->CreateParam("AFT_SUPPORTED", "0", true, 1);
    EXPECT_TRUE(Ask({0x01, 0x72, 0x02, 0xFF, 0x00}).empty()) << "no AFT: no answer";
}

// A transfer in: answered 0x40 and committed only once the answer went out; the worker books it,
// counts the meters, ends it in the history (state 2) and raises 0x69 again every 15 s until the
// host interrogates; a request while one is under way is answered 0x87; the same ID again 0x81.
TEST_F(AftEngine, ATransferInIsBookedOnceAndCompletedByTheHostsInterrogation)
{
    Meters(100, 0, 0);
    const Bytes request = Transfer(0x00, 0x00, 2500, "T-1");
    // Answered but never sent: nothing is committed and the same ID is taken again.
    Ask(request);
    EXPECT_EQ(last.ByteAt(4), 0x40);
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0");
    EXPECT_TRUE(module->bookings.empty());

    EXPECT_EQ(Request(request), 0x40);
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1");
    EXPECT_EQ(Request(Transfer(0x00, 0x00, 100, "T-2")), 0x87) << "one at a time";
    engine->WorkPass();
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 2500"}));
    EXPECT_EQ(Meter(SASMeterIds::InHouseCashableInCents), 2500u);
    EXPECT_EQ(Meter(SASMeterIds::InHouseCashableInCount), 1u);
    EXPECT_EQ(Meter(SASMeterIds::ElectronicInCredits), 2500u);
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    EXPECT_EQ(Param("AFT_CURRENT"), "1");
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "1");
    EXPECT_EQ(module->GetStateStore()->GetAFTHostCashoutFlag(), 1);
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x69}));

    // Another pass books nothing more; the reminder comes every 15 s, told in the log once for the
    // transfer and counted when the host interrogates at last.
    stationtest::CapturedLog log;
    engine->WorkPass();
    for (int i = 0; i < 3; ++i) {
        clock.Advance(TSASAFTEngine::kReminderMs + 1);
        engine->WorkPass();
    }
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x69, 0x69, 0x69, 0x69})) << "the reminders";
    EXPECT_EQ(log.Count("AFT transfer complete on completion request timeout"), 1) << "logged once";
    EXPECT_EQ(module->bookings.size(), 1u);

    // The interrogation reports the booked transfer, and its acknowledgement frees the engine.
    const Bytes report = Ask({0x01, 0x72, 0x02, 0xFF, 0x00});
    ASSERT_GT(report.size(), 12u);
    EXPECT_EQ(report[3], 1) << "history position";
    EXPECT_EQ(report[4], 0x00) << "full transfer successful";
    EXPECT_EQ(Bytes(report.begin() + 7, report.begin() + 12), Bcd5(2500));
    sas::TSASMessage interrogation;
    const uint8_t bytes[] = {0x01, 0x72, 0x02, 0xFF, 0x00};
    interrogation.AppendBytes(bytes, 5);
    module->AfterAck(interrogation, *channel);
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0");
    engine->WorkPass();
    EXPECT_EQ(log.Count("AFT transfer completion acknowledged by the host after 3 reminders (0x69)"), 1);
    EXPECT_EQ(Request(request), 0x81) << "the same ID as the newest entry";
}

// The host's cancel (transfer code 0x80, sent as the code alone): a transfer committed and not yet
// taken up by the worker ends cancelled (0x80, nothing booked, in the history, 0x69); one already
// booked, or none at all, is reported as it stands. The position byte is never the poll's CRC.
TEST_F(AftEngine, TheHostCancelsATransferNotYetBookedAndHearsOfOneThatWas)
{
    const Bytes cancel = {0x01, 0x72, 0x01, 0x80};
    Bytes none{0x01, 0x72, 0x03, 0x00, 0xFF, 0xFF};
    sashost::AppendCrc(none);
    EXPECT_EQ(Ask(cancel), none) << "nothing to cancel: no transfer information";

    Meters(100, 0, 0);
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 2500, "C-1")), 0x40);
    const Bytes cancelled = Ask(cancel);
    ASSERT_GT(cancelled.size(), 12u);
    EXPECT_EQ(cancelled[3], 1) << "the position it takes in the history";
    EXPECT_EQ(cancelled[4], 0x80) << "cancelled by host";
    EXPECT_EQ(Bytes(cancelled.begin() + 7, cancelled.begin() + 12), Bcd5(0)) << "nothing moved";
    engine->WorkPass();
    EXPECT_TRUE(module->bookings.empty()) << "never booked";
    EXPECT_EQ(Meter(SASMeterIds::CurrentCredits), 100u);
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x69})) << "the transfer is complete, cancelled";
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    const Bytes report = Ask({0x01, 0x72, 0x02, 0xFF, 0x00});
    ASSERT_GT(report.size(), 12u);
    EXPECT_EQ(Bytes(report.begin() + 3, report.begin() + 5), (Bytes{1, 0x80}));
    engine->AcknowledgeCompletion();

    // Booked before the cancel came: the cancel hears it done, and nothing is undone.
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 700, "C-2")), 0x40);
    engine->WorkPass();
    const Bytes late = Ask(cancel);
    ASSERT_GT(late.size(), 12u);
    EXPECT_EQ(Bytes(late.begin() + 3, late.begin() + 5), (Bytes{2, 0x00})) << "full transfer successful";
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 700"}));
    EXPECT_EQ(Meter(SASMeterIds::CurrentCredits), 800u);
}

TEST_F(AftEngine, RequestsAreRefusedForTheirReasons)
{
    struct Row {
        const char* what;
        Bytes poll;
        uint8_t status;
    };
    module->GetStateStore()->SetIdleFlag(2, true);
    const Row rows[] = {
        {"receipt asked", Transfer(0x00, 0x00, 100, "A", 0x81), 0x90},
        {"other asset", Transfer(0x00, 0x00, 100, "A", 0x00, 7), 0x93},
        {"asset 0", Transfer(0x00, 0x00, 100, "A", 0x00, 0), 0x93},
        {"debit type", Transfer(0x00, 0x40, 100, "A"), 0xC1},
        {"bonus disabled", Transfer(0x00, 0x10, 100, "A"), 0xC1},
        {"lock required, not locked", Transfer(0x00, 0x00, 100, "A", 0x40), 0x94},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Request(r.poll), r.status) << r.what;
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0") << "nothing committed";
    module->GetStateStore()->SetIdleFlag(2, false);
    EXPECT_EQ(Request(Transfer(0x00, 0x00, 100, "A")), 0x87) << "a round is being played";
    // A poll cut inside its fields is answered "not valid", never read past its end.
    Bytes cut = Transfer(0x00, 0x00, 100, "ABCDEFGH");
    cut.resize(40);
    cut[2] = static_cast<uint8_t>(cut.size() - 3);
    EXPECT_EQ(Request(cut), 0x82);
}

// The processing's cases, each on a fresh transfer: limits, partial rules, denominations, the
// transfer to the host.
TEST_F(AftEngine, TransfersAreCheckedAgainstLimitsAndCredit)
{
    struct Row {
        const char* what;
        uint64_t denomination, credits, maxCredits;
        uint8_t code, type;
        uint64_t cashable;
        uint8_t status;
        uint64_t bookedCents;   // the history entry's cashable amount
    };
    const Row rows[] = {
        {"full, credit limit reached", 1, 900, 1000, 0x00, 0x00, 200, 0x9F, 0},
        {"partial, cut to the room", 1, 900, 1000, 0x01, 0x00, 200, 0x01, 100},
        {"partial, whole credits", 100, 0, 0, 0x01, 0x00, 250, 0x01, 200},
        {"full, no whole credits", 100, 0, 0, 0x00, 0x00, 250, 0x85, 0},
        {"partial below one credit", 100, 0, 0, 0x01, 0x00, 50, 0x85, 0},
        {"full to the host below the credit", 1, 500, 0, 0x00, 0x80, 300, 0x83, 0},
        {"full to the host of all of it", 1, 500, 0, 0x00, 0x80, 500, 0x00, 500},
        {"win to the host without a win", 1, 500, 0, 0x00, 0x90, 500, 0x8B, 0},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->GetStateStore()->SetCreditValue(r.denomination);
        Meters(r.credits, 0, 0);
        module->CreateParam("MAX_CREDITS", std::to_string(r.maxCredits), true, 1);
        module->CreateParam("AFT_TRANSFER_STATUS", "0", true, 1);
        ASSERT_EQ(Request(Transfer(r.code, r.type, r.cashable, "P" + std::to_string(++n))), 0x40);
        engine->WorkPass();
        TAFTTransaction newest;
        ASSERT_TRUE(engine->GetTransaction(0xFF, newest));
        EXPECT_EQ(newest.transferStatus, r.status);
        EXPECT_EQ(TAFTTransaction::AmountOf(newest.cashable), r.bookedCents);
    }
    // A transfer to the host of nothing on an empty station: booked, kept out of the history.
    Meters(0, 0, 0);
    module->CreateParam("AFT_TRANSFER_STATUS", "0", true, 1);
    const std::string before = Param("AFT_CURRENT");
    ASSERT_EQ(Request(Transfer(0x00, 0x80, 0, "Z")), 0x40);
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_CURRENT"), before);
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0");
}

TEST_F(AftEngine, PartialAmountsAreCutCashableFirstThenNonRestricted)
{
    uint64_t c = 0, r = 0, n = 0;
    EXPECT_TRUE(TSASAFTEngine::LimitTransferToMachine(600, 0, 1, 500, 0, 500, &c, &r, &n));
    EXPECT_EQ(c, 100u);
    EXPECT_EQ(n, 500u);
    EXPECT_TRUE(TSASAFTEngine::LimitTransferToMachine(0, 0, 100, 250, 0, 0, &c, &r, &n));
    EXPECT_EQ(c, 200u);
    EXPECT_FALSE(TSASAFTEngine::LimitTransferToMachine(0, 0, 1, 7, 0, 0, &c, &r, &n));
}

// The lock: granted when the transfer is possible, reported every 5 s, timed out; pending while
// bets lie on the table; a printer condition is ignored; the status poll's fields.
TEST_F(AftEngine, TheLockIsGrantedReportedAndTimedOut)
{
    const Bytes status = Ask({0x01, 0x74, 0xFF, 0x00, 0x00, 0x00});
    ASSERT_EQ(status.size(), 40u);
    EXPECT_EQ(status[2], 35);
    EXPECT_EQ(status[7], 0xFF) << "not locked";
    EXPECT_EQ(status[8], 0x03) << "in and out possible";
    EXPECT_EQ(status[10], 0x98) << "registered, in-house";
    EXPECT_EQ(Bytes(status.begin() + 27, status.begin() + 32), Bcd5(9999999999ull)) << "no limits: the widest";

    Ask({0x01, 0x74, 0x00, 0x04, 0x00, 0x00});
    EXPECT_EQ(module->GetAFTLockStatus(), 0xFF) << "a printer condition is not available: ignored";

    Ask({0x01, 0x74, 0x00, 0x01, 0x10, 0x00});   // 1000 hundredths: 10 s
    EXPECT_EQ(module->GetAFTLockStatus(), 0x00);
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x6F}));
    engine->WorkPass();
    EXPECT_TRUE(engine->IsBillAcceptorHeld());
    clock.Advance(5001);
    engine->WorkPass();
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x6F, 0x6F})) << "again after 5 s";
    clock.Advance(5001);
    engine->WorkPass();
    EXPECT_EQ(module->GetAFTLockStatus(), 0xFF) << "timed out";
    EXPECT_FALSE(engine->IsBillAcceptorHeld());

    // A lost link ends the lock at the next pass.
    Ask({0x01, 0x74, 0x00, 0x01, 0x10, 0x00});
    engine->WorkPass();
    EXPECT_EQ(module->GetAFTLockStatus(), 0x00);
    module->linkDown = true;
    engine->WorkPass();
    EXPECT_EQ(module->GetAFTLockStatus(), 0xFF);

    module->CreateParam("AFT_IN_LIMIT", "100000", true, 1);
    const Bytes limited = Ask({0x01, 0x74, 0xFF, 0x00, 0x00, 0x00});
    EXPECT_EQ(Bytes(limited.begin() + 27, limited.begin() + 32), Bcd5(10000000)) << "100000 units in cents";
}

// Cash-out: by priority to the host (the worker asks it), a win as win credits, the limit in
// whole credits; with no host answer the ticket, and with a ticket in escrow the handpay.
TEST_F(AftEngine, CashOutGoesToTheHostThenATicketThenTheAttendant)
{
    stationtest::CapturedLog log;
    module->CreateParam("AFT_MAX_PAY_OUT", "10", true, 1);
    EXPECT_TRUE(module->CanAFTCashout(1000));
    EXPECT_FALSE(module->CanAFTCashout(1001));
    EXPECT_EQ(log.Count("AFT cashout not possible(InHouseEnabled=1, outlimit=1000, cretocashout=1001)"), 1);
    module->CreateParam("AFT_MAX_PAY_OUT", "0", true, 1);

    module->CreateParam("SAS_CASHOUT_PRIORITY", "AFT", true, 1);
    EXPECT_EQ(module->CashOut(500, 1), 1);
    EXPECT_EQ(module->GetAFTCashoutCredits(), 500u);
    EXPECT_EQ(module->GetAFTLockStatus(), TSASModule::kAFTLockPending);
    EXPECT_EQ(module->CashOut(1000, 2), 1);
    EXPECT_EQ(module->GetAFTWinCredits(), 1000u) << "a win waits for the host";
    EXPECT_EQ(module->CashOut(30, 1), 0) << "nothing while a win waits";

    // The host does not answer (the link is down): the win goes to the attendant, the cash-out to
    // a ticket, or with a ticket in escrow to the attendant too.
    module->SetTicketPrinterReady(true);
    module->CreateParam("TICKET_VALIDATION", "1", true, 1);
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    module->GetStateStore()->SetBATicketState(TSASStateStore::kBAWaiting);
    module->linkDown = true;
    engine->WorkPass();
    app->ExecuteDeferredMethods();
    EXPECT_EQ(module->GetAFTWinCredits(), 0u);
    EXPECT_EQ(module->GetAFTCashoutCredits(), 0u);
    EXPECT_EQ(module->handpays, (std::vector<std::string>{"1000/2", "500/2"}));
    EXPECT_EQ(log.Count("Can not payout by ticket while another ticket is in escrow."), 1);

    module->GetStateStore()->SetBATicketState(TSASStateStore::kBANone);
    module->SetAFTCashoutCredits(40);
    engine->WorkPass();
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 40u) << "left to a ticket";
}

// A cash-out the host does not take up goes on through the cabinet's means, whichever way the host
// fails it: silent (its 8 s run out while the station asks again), taking it up and then sending a
// transfer the station refuses, or away at the press (the link down, as before the host has
// polled): a ticket when one can be printed by then (also when the printer was not ready yet at the
// press, as in the station's first seconds), else the hoppers when they pay, else the player's
// cash-out is refused while only a printer that cannot print stands in its way, and only then the
// attendant pays it.
TEST_F(AftEngine, ACashOutTheHostDoesNotTakeUpFallsThroughTheCabinetsMeans)
{
    using F = TSASModule::PrinterFault;
    struct Row {
        const char* what;
        const char* priority;
        const char* host;       // "silent", "refuses" or "away"
        F atPress, atTimeout;   // the printer (kPrinterCanPrint: ready) at the press and as the host fails
        const char* tickets;    // "TICKET_VALIDATION"
        bool hoppers;
        const char* paid;       // "ticket", "hoppers", "refused" or "handpay"
    };
    const Row rows[] = {
        {"host silent, host first, a printer ready", "AFT", "silent", F::kPrinterCanPrint, F::kPrinterCanPrint, "1",
         true, "ticket"},
        {"host silent, ticket first, the printer not ready yet at the press", "TICKET", "silent", F::kPrinterNotReady,
         F::kPrinterCanPrint, "1", false, "ticket"},
        {"host silent, no tickets, the hoppers pay", "AFT", "silent", F::kPrinterCanPrint, F::kPrinterCanPrint, "0",
         true, "hoppers"},
        {"host silent, the printer out of paper, no hoppers", "TICKET", "silent", F::kPrinterPaperOut,
         F::kPrinterPaperOut, "1", false, "refused"},
        {"host silent, no tickets, no hoppers", "AFT", "silent", F::kPrinterCanPrint, F::kPrinterCanPrint, "0", false,
         "handpay"},
        {"host refuses, a printer ready", "AFT", "refuses", F::kPrinterCanPrint, F::kPrinterCanPrint, "1", false,
         "ticket"},
        {"host refuses, ticket first, the printer ready by the refusal", "TICKET", "refuses", F::kPrinterNotReady,
         F::kPrinterCanPrint, "1", true, "ticket"},
        {"host refuses, no tickets, the hoppers pay", "AFT", "refuses", F::kPrinterCanPrint, F::kPrinterCanPrint, "0",
         true, "hoppers"},
        {"host refuses, the printer head up, no hoppers", "AFT", "refuses", F::kPrinterCanPrint, F::kPrinterHeadUp,
         "1", false, "refused"},
        {"host refuses, no tickets, no hoppers", "AFT", "refuses", F::kPrinterCanPrint, F::kPrinterCanPrint, "0", false,
         "handpay"},
        {"host away, host first, a printer ready", "AFT", "away", F::kPrinterCanPrint, F::kPrinterCanPrint, "1", true,
         "ticket"},
        {"host away, ticket first, the printer not ready yet, the hoppers pay", "TICKET", "away", F::kPrinterNotReady,
         F::kPrinterNotReady, "1", true, "hoppers"},
        {"host away, the printer not ready yet, no hoppers", "AFT", "away", F::kPrinterNotReady, F::kPrinterNotReady,
         "1", false, "refused"},
        {"host away, no tickets, no hoppers", "TICKET", "away", F::kPrinterCanPrint, F::kPrinterCanPrint, "0", false,
         "handpay"},
    };
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    sas::TSASMessage interrogation;
    const uint8_t interrogate[] = {0x01, 0x72, 0x02, 0xFF, 0x00};
    interrogation.AppendBytes(interrogate, 5);
    int transfers = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string host = r.host;
        stationtest::CapturedLog log;
        Meters(500, 0, 0);
        module->handpays.clear();
        module->hopperPayouts.clear();
        module->refusedFor.clear();
        module->GetStateStore()->SetTicketCashoutCredits(0);
        module->CreateParam("SAS_CASHOUT_PRIORITY", r.priority, true, 1);
        module->CreateParam("TICKET_VALIDATION", r.tickets, true, 1);
        module->hoppersPay = r.hoppers;
        module->linkDown = host == "away";
        const auto printer = [&](F fault) {
            module->SetTicketPrinterFault(fault);
            module->SetTicketPrinterReady(fault == F::kPrinterCanPrint);
        };
        printer(r.atPress);
        ASSERT_EQ(module->CashOut(500, 1), 1);
        if (host != "away") {
            EXPECT_EQ(module->GetAFTCashoutCredits(), 500u) << "the host is asked first";
            EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 0u);
        }
        // The host as the row has it, the printer as it is by then.
        uint8_t status = 0;
        const std::string id = "FT-" + std::to_string(++transfers);
        module->onRaise = [&](uint8_t code) {
            if (code != 0x6A || status != 0)
                return;
            printer(r.atTimeout);
            if (host == "refuses")
                status = Request(Transfer(0x00, 0x80, 300, id));   // less than the credit: refused
            else
                clock.Advance(8001);
        };
        engine->WorkPass();
        module->onRaise = nullptr;
        app->ExecuteDeferredMethods();
        EXPECT_EQ(module->GetAFTCashoutCredits(), 0u);
        EXPECT_TRUE(module->bookings.empty()) << "nothing went to the host";
        const std::string paid = module->GetStateStore()->GetTicketCashoutCredits() == 500 ? "ticket"
                                 : module->hopperPayouts == std::vector<uint64_t>{500} ? "hoppers"
                                 : module->refusedFor.size() == 1                       ? "refused"
                                 : module->handpays == std::vector<std::string>{"500/1"} ? "handpay"
                                                                                         : "?";
        EXPECT_EQ(paid, r.paid);
        EXPECT_EQ(log.Count("AFT cashout of 500 credits not taken up by the host; paid by the cabinet"),
                  host == "silent" ? 1 : 0);
        EXPECT_EQ(log.Count("AFT cashout of 500 credits refused; paid by the cabinet"), host == "refuses" ? 1 : 0);
        if (host == "refuses") {
            EXPECT_EQ(status, 0x40) << "taken up";
            Ask({0x01, 0x72, 0x02, 0xFF, 0x00});   // the host reads the refusal: the next may come
            module->AfterAck(interrogation, *channel);
            EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "0");
        }
        if (std::string(r.paid) != "handpay") {
            EXPECT_TRUE(module->handpays.empty()) << "no attendant while the cabinet pays";
        }
        if (std::string(r.paid) == "refused") {
            EXPECT_EQ(module->refusedFor, (std::vector<F>{host == "refuses" ? r.atTimeout : r.atPress}));
        }
        module->AFTUnlockRequest();
    }
}

// The host takes the cash-out up and its transfer is then refused (here: it asks for less than the
// credit): the ticket pays. A request the host sends as the station's wait runs out is the
// host's (processed, no ticket); one that comes after it, while the ticket pays, is refused with
// 0x87 and nothing moves; once the ticket has paid, the host's transfers are taken again.
TEST_F(AftEngine, TheHostsLateOrRefusedCashOutNeverPaysTwice)
{
    Meters(500, 0, 0);
    module->CreateParam("SAS_CASHOUT_PRIORITY", "AFT", true, 1);
    module->CreateParam("TICKET_VALIDATION", "1", true, 1);
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    module->SetTicketPrinterFault(TSASModule::kPrinterCanPrint);
    module->SetTicketPrinterReady(true);

    // Taken up, then refused: the ticket.
    ASSERT_EQ(module->CashOut(500, 1), 1);
    uint8_t status = 0;
    module->onRaise = [&](uint8_t code) {
        if (code == 0x6A && status == 0)
            status = Request(Transfer(0x00, 0x80, 300, "HC-1"));
    };
    engine->WorkPass();   // the wait ends taken up; the transfer is processed in the same pass
    module->onRaise = nullptr;
    EXPECT_EQ(status, 0x40) << "taken up";
    EXPECT_TRUE(module->bookings.empty()) << "refused: the credit does not match";
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 500u) << "the ticket pays";
    EXPECT_TRUE(module->handpays.empty());
    module->GetStateStore()->SetTicketCashoutCredits(0);
    Ask({0x01, 0x72, 0x02, 0xFF, 0x00});
    sas::TSASMessage interrogation;
    const uint8_t bytes[] = {0x01, 0x72, 0x02, 0xFF, 0x00};
    interrogation.AppendBytes(bytes, 5);
    module->AfterAck(interrogation, *channel);
    ASSERT_EQ(Param("AFT_TRANSFER_STATUS"), "0");

    // The host's request as the wait runs out (sent as the station asks the last time) is the
    // host's: processed, no ticket.
    ASSERT_EQ(module->CashOut(500, 1), 1);
    int asked = 0;
    module->onRaise = [&](uint8_t code) {
        if (code != 0x6A || ++asked != 2)
            return;
        clock.Advance(8001);
        status = Request(Transfer(0x00, 0x80, 500, "HC-2"));
    };
    engine->WorkPass();
    module->onRaise = nullptr;
    EXPECT_EQ(status, 0x40);
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 0u) << "the host has it: no ticket";
    engine->WorkPass();
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"out 500"})) << "paid once, to the host";
    module->AfterAck(interrogation, *channel);
    ASSERT_EQ(Param("AFT_TRANSFER_STATUS"), "0");

    // After the wait: refused while the ticket pays, taken once it has.
    Meters(500, 0, 0);
    ASSERT_EQ(module->CashOut(500, 1), 1);
    module->onRaise = [&](uint8_t code) {
        if (code == 0x6A)
            clock.Advance(8001);
    };
    engine->WorkPass();
    module->onRaise = nullptr;
    ASSERT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 500u);
    stationtest::CapturedLog log;
    EXPECT_EQ(Request(Transfer(0x00, 0x80, 500, "HC-3")), 0x87);
    EXPECT_EQ(log.Count("AFT: transfer to the host refused: the cash-out is being paid otherwise"), 1);
    engine->WorkPass();
    EXPECT_EQ(module->bookings.size(), 1u) << "nothing more moved";
    module->GetStateStore()->SetTicketCashoutCredits(0);   // the ticket's pay-out is done
    EXPECT_EQ(Request(Transfer(0x00, 0x80, 500, "HC-4")), 0x40) << "the host's own transfer again";
}

// Stop while the worker's booking waits for the main thread: Stop is called where the main loop
// does not run (as on the main thread itself), returns, and the booking it never took is dropped,
// never run late; the transfer stays committed, with no refusal written, and the next start books
// it once.
TEST_F(AftEngine, StopWhileABookingWaitsForTheMainThreadReturnsAndLeavesTheTransferCommitted)
{
    Meters(100, 0, 0);
    module->SetAFTEngine(std::make_unique<TSASAFTEngine>(*module, true));
    engine = module->AFT();
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 500, "S-1")), 0x40);
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->WaitingHooks() > 0; }))
        << "the worker never handed its booking to the main thread";
    auto stopped = std::async(std::launch::async, [&] { engine->Stop(); });
    const bool returned = stopped.wait_for(stationtest::Bound()) == std::future_status::ready;
    // Were it stuck, the worker is freed by running what it waits for, so that the test ends.
    for (int i = 0; i < 1000 && stopped.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready; ++i)
        app->ExecuteDeferredMethods();
    ASSERT_TRUE(returned) << "Stop waited for the main thread that was waiting for Stop";
    app->ExecuteDeferredMethods();
    EXPECT_TRUE(module->bookings.empty()) << "the dropped booking never runs";
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1");
    EXPECT_FALSE(Param("AFT_CURRENT_TRANSACTION").empty());
    EXPECT_EQ(Param("AFT_CURRENT"), "0") << "no refusal written for a booking that never ran";

    module->SetAFTEngine(std::make_unique<TSASAFTEngine>(*module, false));
    engine = module->AFT();
    engine->WorkPass();
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 500"}));
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    EXPECT_EQ(Param("AFT_CURRENT"), "1");
}

// A transfer booked before a stop and not yet written to the history (its marker kept with the
// money) is ended without a second booking; one whose entry was written is only ended.
TEST_F(AftEngine, ABookedTransferMetAgainIsEndedWithoutBookingItTwice)
{
    Meters(0, 0, 0);
    for (const char* point : {"booked", "entry"}) {
        SCOPED_TRACE(point);
        const size_t before = module->bookings.size();
        const std::string id = std::string("B-") + point;
        ASSERT_EQ(Request(Transfer(0x00, 0x00, 300, id)), 0x40);
        engine->SetStopPoint([point](const char* at) { return std::strcmp(at, point) == 0; });
        engine->WorkPass();
        EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1");
        engine->SetStopPoint(nullptr);
        engine->WorkPass();
        EXPECT_EQ(module->bookings.size(), before + 1) << "booked once";
        EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
        EXPECT_TRUE(Param("AFT_CURRENT_TRANSACTION").empty());
        TAFTTransaction newest;
        ASSERT_TRUE(engine->GetTransaction(0xFF, newest));
        EXPECT_EQ(newest.transactionId, id);
        EXPECT_EQ(newest.transferStatus, 0x00);
        EXPECT_EQ(newest.cashable, "300");
        engine->AcknowledgeCompletion();
    }
    EXPECT_EQ(Meter(SASMeterIds::InHouseCashableInCount), 2u) << "each transfer counted once";
    EXPECT_EQ(Meter(SASMeterIds::InHouseCashableInCents), 600u);
}

// A transfer whose booking is in doubt (the ledger's commit answer lost with the database link) is
// never refused to the host: it stays pending, and a later pass, once the database tells, finds it
// booked by its marker or books it, once.
TEST_F(AftEngine, ATransferWhoseBookingIsInDoubtWaitsAndIsBookedOnceLater)
{
    Meters(0, 0, 0);
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 400, "D-1")), 0x40);
    module->inDoubt = true;
    engine->WorkPass();
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "1") << "still pending to the host";
    EXPECT_TRUE(module->bookings.empty());
    EXPECT_TRUE(module->raised.empty()) << "no transfer complete";

    module->inDoubt = false;
    engine->WorkPass();
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 400"}));
    EXPECT_EQ(Param("AFT_TRANSFER_STATUS"), "2");
    TAFTTransaction newest;
    ASSERT_TRUE(engine->GetTransaction(0xFF, newest));
    EXPECT_EQ(newest.transactionId, "D-1");
    EXPECT_EQ(newest.transferStatus, 0x00);
    EXPECT_EQ(Meter(SASMeterIds::InHouseCashableInCount), 1u);
}

// The automatic card-out: after an electronic pay-in is played down to zero, the host is asked
// to take the card out 5 s later and again every 15 s while the credit stays zero; credit coming
// back ends it.
TEST_F(AftEngine, AutomaticCardOutFollowsTheElectronicCreditDownToZero)
{
    module->CreateParam("AFT_AUTO_CASHOUT", "1", true, 1);
    module->linkDown = true;   // no host answers: each request ends at once
    ASSERT_EQ(Request(Transfer(0x00, 0x00, 300, "C-1")), 0x40);
    engine->WorkPass();
    engine->AcknowledgeCompletion();
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "1");
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "1") << "credit left";
    Meters(0, 0, 0);
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "2");
    module->raised.clear();
    engine->WorkPass();
    clock.Advance(4999);
    engine->WorkPass();
    EXPECT_TRUE(module->raised.empty()) << "not before 5 s";
    clock.Advance(2);
    engine->WorkPass();
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x6A}));
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "3");
    EXPECT_EQ(module->GetStateStore()->GetAFTHostCashoutFlag(), 0);
    engine->WorkPass();
    clock.Advance(15001);
    engine->WorkPass();
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x6A, 0x6A})) << "again after 15 s";
    Meters(50, 0, 0);
    engine->WorkPass();
    clock.Advance(15001);
    engine->WorkPass();
    EXPECT_EQ(Param("AFT_AUTO_CASHOUT_STATE"), "0") << "credit came back";
    EXPECT_EQ(module->raised.size(), 2u);
    module->CreateParam("AFT_AUTO_CASHOUT", "0", true, 1);
}

// With sas-host on a pty and the engine's own worker: registration, a transfer in typed as a
// technician types it, its completion exception and the interrogation, real frames and CRCs. The
// money hooks run on this (the main) thread while the worker waits for them.
TEST(AftEngineOnTheLine, ATransferTypedAtSasHostIsBookedAndReported)
{
    stationtest::GameTestApp app;
    SASMeterIds::AssignStationCounters();
    stationtest::TempDir dir{"sas-aft-line"};
    app.SetParam("OldGamesDir", dir.path());   // the load takes its store and status files there
    auto* module = new BookingModule();
    module->Register(&app, "SAS1", nullptr);
    module->SetStoreDirectory(dir.path());
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"AFT_SUPPORTED", "1"}, {"AFT_INHOUSE_ENABLED", "1"}, {"AFT_ASSET_NUMBER", "1"}, {"AFT_CURRENT", "0"},
             {"AFT_CURRENT_TRANSACTION", ""}, {"AFT_TRANSFER_STATUS", "0"}, {"AFT_TRANSFER_FLAGS", "0"},
             {"AFT_IN_LIMIT", "0"}, {"AFT_MAX_PAY_OUT", "0"}, {"MAX_CREDITS", "0"}, {"AFT_WIN_CREDITS_TO_PAY", "0"},
             {"AFT_REGISTRATION_STATUS", "128"}, {"AFT_REGISTRATION_KEY", std::string(40, '0')},
             {"AFT_RESTRICTED_ENABLED", "0"}, {"AFT_NONRESTRICTED_ENABLED", "0"}, {"BILL_CURRENCY", "EUR"}})
        module->CreateParam(name, value, true, 1);
    module->GetStateStore()->SetCreditValue(1);
    module->GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, 0, 0);
    module->GetStateStore()->MeterSet(SASMeterIds::CurrentRestrictedCredits, 0, 0);
    module->GetStateStore()->MeterSet(SASMeterIds::CurrentNonRestrictedCredits, 0, 0);

    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    SASStartData d;
    std::strncpy(d.port, host.Path().c_str(), sizeof d.port - 1);
    d.portSpeed = 19200;
    d.address = 1;
    d.commTimeoutMs = 5000;
    d.responseTimeoutMs = 50;
    ASSERT_EQ(module->Load(&d), 0);
    ASSERT_EQ(module->Start(), 0);
    ASSERT_NE(module->AFT(), nullptr) << "the engine runs with the AFT parameters";
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->GetChannel()->Link().IsReading(); }));
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !module->IsLinkDown(); })) << "the link up";

    sashost::HostShell shell(host);
    // The shell runs on its own thread; this thread is the station's main loop.
    auto run = [&](const std::string& line) {
        auto done = std::async(std::launch::async, [&] { return shell.Execute(line); });
        const bool finished = stationtest::WaitFor([&] {
            app.ExecuteDeferredMethods();
            return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }, 20000);
        return finished ? done.get() : std::string("(no report: ") + line + ")";
    };
    EXPECT_EQ(run("aftreg 1"), "aft registration: status 01, asset 1\n");
    // The completion left to the technician: the station takes no other transfer until the host
    // has interrogated this one.
    EXPECT_EQ(run("interrogate off"), "completed transfers left to aftquery\n");
    EXPECT_EQ(run("aftin 2500 LINE-1"), "aft transfer: status 40 (pending)\n");
    EXPECT_EQ(run("aftwait 10000"), "aft transfer complete (0x69)\n");
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 2500"}));
    EXPECT_EQ(run("aftin 100 LINE-0"), "aft transfer: status 87\n") << "the completed one is not interrogated yet";
    EXPECT_EQ(run("aftquery"), "aft query: position 1, status 00, type 00, cashable 2500 (cents)\n");
    EXPECT_TRUE(stationtest::WaitFor([&] {
        std::string state;
        module->GetParamText("AFT_TRANSFER_STATUS", &state);
        return state == "0";
    })) << "the interrogation acknowledged the completion";
    EXPECT_EQ(run("aftin 2500 LINE-1"), "aft transfer: status 81\n") << "the same ID is refused";
    EXPECT_EQ(module->bookings.size(), 1u) << "booked once";
    // As a host does from here on: each completion interrogated as soon as it is reported.
    EXPECT_EQ(run("interrogate on"), "completed transfers interrogated\n");

    // The player cashes out to the host: the station raises 0x6A until the host pulls the credit.
    module->CreateParam("SAS_CASHOUT_PRIORITY", "AFT", true, 1);
    module->CashOut(2500, 1);
    bool heard = false;
    for (int i = 0; i < 100 && !heard; ++i) {
        const std::string report = run("gp");
        heard = report.find("0x6a") != std::string::npos || report.find("0x6A") != std::string::npos;
        run("ack");
    }
    EXPECT_TRUE(heard) << "0x6A raised";
    EXPECT_EQ(run("aftout 2500 LINE-2"), "aft transfer: status 40 (pending)\n");
    EXPECT_EQ(run("aftwait 10000"), "aft transfer complete (0x69)\n"
                                    "host interrogation: position 2, status 00, type 80, cashable 2500 (cents)\n");
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 2500", "out 2500"}));

    // sas-host answers the station's cash-out request by itself, with a transfer of the credit.
    EXPECT_EQ(run("aftin 1000 LINE-3"), "aft transfer: status 40 (pending)\n") << "the last one was interrogated";
    EXPECT_EQ(run("aftwait 10000"), "aft transfer complete (0x69)\n"
                                    "host interrogation: position 3, status 00, type 00, cashable 1000 (cents)\n");
    module->CashOut(1000, 1);
    const std::string report = run("aftwait 15000");
    EXPECT_NE(report.find("host cash-out HC"), std::string::npos) << report;
    EXPECT_NE(report.find("(6a): status 40 (pending)\naft transfer complete (0x69)"), std::string::npos) << report;
    EXPECT_EQ(module->bookings, (std::vector<std::string>{"in 2500", "out 2500", "in 1000", "out 1000"}));
    module->Stop();
    app.RemoveModule(module);
    delete module;
    SASMeterIds::ResetToSasOnly();
}

} // namespace

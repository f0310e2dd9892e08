// The ticketing engine through the host's polls and the worker's passes (run by the test on the
// manual clock): cash-out by ticket (split, queue, records, printing through a recording print
// hook), the validation record ring, a restart with a ticket owed, the enhanced and system
// validation numbers, redemption with its refusals, and the ticket-data polls, byte for byte.
#include "sas/SASMeterIds.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "sas/TSASTicketing.h"
#include "sas/protocol/SASTicketCodes.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/fwk/WaitFor.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCodec.h"
#include "support/sas/SasHostCommands.h"
#include "sas/SASStartData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <thread>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A station whose hooks move the credit meters, print into a list and record what was asked.
class TicketStation : public TSASModule {
public:
    void AddException(uint8_t code, const std::string& data = std::string()) override
    {
        {
            // The worker and the channel thread both raise exceptions.
            std::lock_guard<std::mutex> lock(raisedMutex);
            raised.push_back(code);
        }
        TSASModule::AddException(code, data);
        if (onRaise) onRaise(code);
    }
    void ShowMessage(const std::string& text, int timeMs) override
    {
        messages.push_back(text);
        TSASModule::ShowMessage(text, timeMs);
    }
    bool IsLinkDown() override { return linkDown; }
    void OnCashOutRefused(PrinterFault fault) override { refusedFor.push_back(fault); }
    int OnAFTUnlockRequest() override
    {
        ++unlocks;
        return TSASModule::OnAFTUnlockRequest();
    }
    std::vector<PrinterFault> refusedFor;
    int unlocks = 0;
    bool OnHopperPayoutRequest(uint64_t credits) override
    {
        if (hoppersPay) hopperPayouts.push_back(credits);
        return hoppersPay;
    }
    bool hoppersPay = false;
    std::vector<uint64_t> hopperPayouts;
    void OnHandpayRequest(uint64_t amount, int /*kind*/) override { handpays.push_back(amount); }
    bool TicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        if (refuseBooking) return false;
        payouts.push_back(std::to_string(c) + "/" + std::to_string(r) + "/" + std::to_string(n));
        Move(-static_cast<int64_t>(c + r + n), before, after);
        Sub(SASMeterIds::CurrentRestrictedCredits, r);
        Sub(SASMeterIds::CurrentNonRestrictedCredits, n);
        return true;
    }
    bool TicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int) override
    {
        if (refuseBooking) return false;
        payins.push_back(std::to_string(credits) + "/" + std::to_string(kind));
        Move(static_cast<int64_t>(credits), before, after);
        return true;
    }
    bool TicketPrint(const SASTicketData& ticket, std::string* result) override
    {
        printed.push_back(ticket);
        if (printerConfirms) {
            SetTicketPrinted();
            SetLastTicketText(ticket.fields[6]);
        }
        *result = "OK";
        return printerConfirms;
    }
    int OnTicket_BA_ReturnRequest() override
    {
        ++returns;
        return acceptorSilent ? 1 : TSASModule::OnTicket_BA_ReturnRequest();
    }
    int OnTicket_BA_StackRequest() override
    {
        ++stacks;
        return acceptorSilent ? 1 : TSASModule::OnTicket_BA_StackRequest();
    }
    int returns = 0, stacks = 0;   // the hooks run on the main thread
    // The acceptor takes the request but reports nothing (the test reports the outcome itself).
    bool acceptorSilent = false;
    // Called after each exception raised, on the thread that raised it.
    std::function<void(uint8_t)> onRaise;
    std::vector<std::string> messages;
    void Move(int64_t delta, uint64_t* before, uint64_t* after)
    {
        uint64_t credits = 0;
        GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &credits, 0);
        *before = credits;
        *after = static_cast<uint64_t>(static_cast<int64_t>(credits) + delta);
        GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, *after, 0);
    }
    void Sub(uint16_t id, uint64_t v)
    {
        uint64_t x = 0;
        GetStateStore()->MeterGet(id, &x, 0);
        GetStateStore()->MeterSet(id, x - v, 0);
    }
    std::vector<uint8_t> raised;   // read by the tests when no thread raises any more
    std::mutex raisedMutex;
    std::vector<uint64_t> handpays;
    std::vector<std::string> payouts, payins;
    std::vector<SASTicketData> printed;
    bool linkDown = false, refuseBooking = false, printerConfirms = true;
};

class Ticketing : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        app = std::make_unique<stationtest::GameTestApp>();
        SASMeterIds::AssignStationCounters();
        app->SetParam("OldGamesDir", dir.path());   // a load takes its store and status files there
        module = new TicketStation();
        module->Register(app.get(), "SAS1", nullptr);
        module->SetStoreDirectory(dir.path());
        for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
                 {"TICKET_VALIDATION", "1"}, {"TICKET_VALIDATION_TYPE", "ENHANCED"}, {"TICKET_REDEMPTION", "1"},
                 {"TICKET_PROMO_REDEMPTION", "1"}, {"TICKET_PRINT_HANDPAY_RECEIPT", "1"}, {"TICKET_PROMO_PRINT", "1"},
                 {"VALIDATION_CONF_SET", "0"}, {"MACHINE_VALIDATION_ID", "0"}, {"VALIDATION_SEQ_NUM", "0"},
                 {"TICKETS_TO_PRINT", ""}, {"TICKET_REC_TO_PRINT", ""}, {"TICKET_NUMBER", "0"},
                 {"TICKET_OUT_LIMIT", "0"}, {"TICKET_IN_LIMIT", "0"}, {"TICKET_LOCATION", "Casino"},
                 {"TICKET_ADDRESS_1", "Main Street 1"}, {"TICKET_ADDRESS_2", "Town"},
                 {"RESTRICTED_TICKET_TXT", "PLAYABLE ONLY"}, {"TICKET_EXPIRATION", "15"}, {"EXPIRATION_7B", ""},
                 {"RESTRICTED_EXPIRATION_7B", ""}, {"PREV_RESTRICTED_EXPIRATION", ""}, {"PREV_POOL_ID", "0"},
                 {"PRINTED_VALIDATION_NUM", ""}, {"PRINTED_TICKET_AMOUNT", ""}, {"AFT_ASSET_NUMBER", "0"},
                 {"HOST_ID", "3"}, {"ONLINE_SYSTEM_ADDRESS", "257"}, {"BILL_CURRENCY", "EUR"},
                 {"VALIDATION_SYSTEM_ID", "00"}, {"VALIDATION_NUMBER_FOR_CASHABLE", ""},
                 {"VALIDATION_NUMBER_FOR_PROMOTIONAL", ""}, {"TICKET_DATA_STATUS_FLAG", "0"}})
            module->CreateParam(name, value, true, 1);
        module->GetStateStore()->SetCreditValue(10);
        module->SetTicketPrinterReady(true);
        module->mBAWaitPolls = 5;
        channel = std::make_unique<TSASChannel>(module);
        channel->Settings().address = 1;
        NewEngine();
    }
    void TearDown() override
    {
        module->SetTicketing(nullptr);
        channel.reset();
        app->RemoveModule(module);
        delete module;
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetTimeSource(nullptr);
    }
    // A new engine over the same parameters: the station started again.
    void NewEngine()
    {
        module->SetTicketing(nullptr);
        auto e = std::make_unique<TSASTicketing>(*module, false);
        e->mPrintWaitMs = 0;
        e->mBusyWaitMs = 0;
        e->mRefusedPauseMs = 0;
        e->mRecordPauseMs = 0;
        // One 800 ms wait on a quiet machine, longer on a busy one: the host's polls run on this
        // test's thread, which may not be scheduled within the station's 10 s in a loaded run.
        e->mSystemValidationMs = stationtest::BoundMs(800) * stationtest::LoadFactor();
        engine = e.get();
        module->SetTicketing(std::move(e));
    }
    void Credits(uint64_t all, uint64_t restricted, uint64_t nonRestricted)
    {
        TSASStateStore& s = *module->GetStateStore();
        s.MeterSet(SASMeterIds::CurrentCredits, all, 0);
        s.MeterSet(SASMeterIds::CurrentRestrictedCredits, restricted, 0);
        s.MeterSet(SASMeterIds::CurrentNonRestrictedCredits, nonRestricted, 0);
    }
    uint64_t Meter(uint16_t id)
    {
        uint64_t v = 0;
        module->GetStateStore()->MeterGet(id, &v, 0);
        return v;
    }
    std::string Param(const std::string& name)
    {
        std::string text;
        module->GetParamText(name, &text);
        return text;
    }
    Bytes Ask(Bytes poll, bool crc = true)
    {
        if (crc) sashost::AppendCrc(poll);
        sas::TSASMessage message, answer;
        message.AppendBytes(poll.data(), static_cast<int>(poll.size()));
        module->Answer(message, answer, *channel);
        lastPoll = message;
        return Bytes(answer.Data(), answer.Data() + answer.Length());
    }
    // The host acknowledges the last answer (its next poll is another one).
    void Ack() { module->AfterAck(lastPoll, *channel); }
    static Bytes Framed(Bytes b)
    {
        sashost::AppendCrc(b);
        return b;
    }
    void Configure(uint32_t id, uint32_t seq)
    {
        Ask({0x01, 0x4C, uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(seq), uint8_t(seq >> 8),
             uint8_t(seq >> 16)});
    }
    static std::string Predicted(uint32_t id, uint32_t seq)
    {
        uint8_t d[16];
        const uint8_t sys[2] = {0, 0};
        sasticket::EnhancedValidationDigits(id, seq, d);
        return sasticket::ValidationCodeText(d, sys);
    }
    // Waits for a pass on another thread, running the main thread's deferred calls meanwhile.
    bool Pump(std::future<void>& pass)
    {
        for (unsigned i = 0; i < stationtest::BoundMs(10000) / 5; ++i) {
            if (pass.wait_for(std::chrono::milliseconds(5)) == std::future_status::ready) return true;
            app->ExecuteDeferredMethods();
        }
        return false;
    }
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i) engine->WorkPass();
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    stationtest::TempDir dir{"sas-tickets"};
    std::unique_ptr<stationtest::GameTestApp> app;
    TicketStation* module = nullptr;
    std::unique_ptr<TSASChannel> channel;
    TSASTicketing* engine = nullptr;
    sas::TSASMessage lastPoll;
};

// A cash-out of 1000 credits (300 restricted, 200 non-restricted) becomes a cashable ticket of
// 70.00 and a restricted one of 30.00: booked once, queued with the booking, each made a record
// and printed in a later pass with the number the host predicts, then read by the host.
TEST_F(Ticketing, ACashoutIsPaidOnTwoTicketsTheHostCanPredictAndRead)
{
    Configure(0x123456, 100);
    ASSERT_EQ(Param("VALIDATION_CONF_SET"), "1");
    Credits(1000, 300, 200);
    module->GetStateStore()->SetTicketCashoutCredits(1000);
    module->SetTicketPrinterReady(false);
    Passes(1);
    EXPECT_EQ(module->payouts, (std::vector<std::string>{"500/300/200"}));
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "7000~CASHOUT TICKET#3000~PLAYABLE ONLY");
    module->SetTicketPrinterReady(true);
    EXPECT_EQ(Meter(SASMeterIds::TicketOutCredits), 1000u);
    EXPECT_EQ(Meter(SASMeterIds::CashableTicketOutCents), 7000u);
    EXPECT_EQ(Meter(SASMeterIds::RestrictedTicketOutCents), 3000u);
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 0u);

    Passes(1);   // the first record; printed in the next pass
    EXPECT_EQ(Param("TICKET_REC_TO_PRINT"), "0");
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "3000~PLAYABLE ONLY");
    EXPECT_TRUE(module->printed.empty());
    Passes(3);
    ASSERT_EQ(module->printed.size(), 2u);
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "");
    EXPECT_EQ(Param("TICKET_REC_TO_PRINT"), "");
    EXPECT_EQ(Param("VALIDATION_SEQ_NUM"), "102") << "one sequence number per ticket";

    const SASTicketData& cash = module->printed[0];
    const std::string code = Predicted(0x123456, 101);
    EXPECT_EQ(cash.fields[4], code);
    EXPECT_EQ(cash.fields[6], sasticket::GroupedValidationText(code));
    EXPECT_EQ(cash.fields[16], cash.fields[6]);
    EXPECT_EQ(cash.fields[3], "CASHOUT TICKET");
    EXPECT_EQ(cash.fields[9], "TICKET #0001");
    EXPECT_EQ(cash.fields[11], " ") << "one blank on a cashable ticket";
    EXPECT_EQ(cash.fields[12], "EUR 70.00");
    EXPECT_EQ(cash.fields[14], "15 days");
    EXPECT_EQ(cash.fields[15], "Machine# 3-1");
    EXPECT_EQ(cash.fields[0], "Casino");
    const SASTicketData& promo = module->printed[1];
    EXPECT_EQ(promo.fields[4], Predicted(0x123456, 102));
    EXPECT_EQ(promo.fields[11], "*** NO CASH VALUE ***");
    EXPECT_EQ(promo.fields[9], "TICKET #0002");
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x3D), 2) << "0x3D after each print";

    // The host reads the records in order; each counts as read once it acknowledged the answer.
    Bytes first = Ask({0x01, 0x4D, 0x00});
    ASSERT_EQ(first.size(), 35u);
    EXPECT_EQ(first[2], 0x00) << "cashable";
    EXPECT_EQ(first[3], 1) << "record number";
    std::string number;
    for (int i = 11; i < 19; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", first[static_cast<size_t>(i)]);
        number += hex;
    }
    EXPECT_EQ(number, code.substr(2)) << "the number, BCD";
    EXPECT_EQ(Ask({0x01, 0x4D, 0x00}), first) << "not acknowledged: the same record again";
    Ack();
    const Bytes second = Ask({0x01, 0x4D, 0x00});
    EXPECT_EQ(second[2], 0x01);
    Ack();
    EXPECT_EQ(Ask({0x01, 0x4D, 0x00}), Framed(Bytes{0x01, 0x4D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "nothing unread: zeros";
}

// The split's refusals: parts over the limit go to a handpay or are not paid; with nothing to
// print, nothing is booked and the whole credit goes to a handpay. Validation not configured:
// no debit.
TEST_F(Ticketing, CashoutRefusalsBookNothing)
{
    Configure(0x000777, 1);
    struct Row {
        const char* what;
        const char* limit;
        const char* promo;
        std::vector<std::string> payouts;
        const char* queue;
        std::vector<uint64_t> handpays;
    };
    const Row rows[] = {
        {"limit 50: the cashable part to a handpay", "50", "1", {"0/300/0"}, "3000~PLAYABLE ONLY", {700}},
        {"limit 20: nothing printable", "20", "1", {}, "", {0}},
        {"promo printing off", "0", "0", {"500/0/200"}, "7000~CASHOUT TICKET", {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->payouts.clear();
        module->handpays.clear();
        module->CreateParam("TICKETS_TO_PRINT", "", true, 1);
        module->CreateParam("TICKET_OUT_LIMIT", r.limit, true, 1);
        module->CreateParam("TICKET_PROMO_PRINT", r.promo, true, 1);
        module->SetTicketPrinterReady(false);   // nothing printed in these passes
        Credits(1000, 300, 200);
        module->GetStateStore()->SetTicketCashoutCredits(1000);
        Passes(1);
        EXPECT_EQ(module->payouts, r.payouts);
        EXPECT_EQ(Param("TICKETS_TO_PRINT"), r.queue);
        EXPECT_EQ(module->handpays, r.handpays);
    }
    module->CreateParam("TICKET_OUT_LIMIT", "0", true, 1);
    module->CreateParam("VALIDATION_CONF_SET", "0", true, 1);
    module->CreateParam("TICKET_PROMO_PRINT", "1", true, 1);
    Credits(1000, 0, 0);
    module->payouts.clear();
    module->handpays.clear();
    module->CreateParam("TICKETS_TO_PRINT", "", true, 1);
    module->GetStateStore()->SetTicketCashoutCredits(1000);
    stationtest::CapturedLog log;
    Passes(1);
    EXPECT_TRUE(module->payouts.empty());
    EXPECT_EQ(module->handpays, (std::vector<uint64_t>{0}));
    EXPECT_EQ(log.Count("Validation ID and sequence number were not sent by online"), 1);
}

// The printer's own flags decide whether it can print, whatever the driver's ready flag says.
TEST(PrinterFault, ThePrintersFlagsNameWhyItCannotPrint)
{
    using F = TSASModule::PrinterFault;
    struct Row {
        bool has, ready, paper, jam, head, chassis;
        F fault;
    } rows[] = {
        {false, false, false, true, true, true, F::kPrinterCanPrint},   // no printer: nothing to wait for
        {true, true, true, false, false, false, F::kPrinterCanPrint},
        {true, true, false, false, false, false, F::kPrinterPaperOut},   // out of paper, yet "ready"
        {true, true, true, true, false, false, F::kPrinterPaperJam},
        {true, true, true, false, true, false, F::kPrinterHeadUp},
        {true, true, true, false, false, true, F::kPrinterChassisOpen},
        {true, false, true, false, false, false, F::kPrinterNotReady},
        {true, false, false, true, true, true, F::kPrinterPaperOut},   // the paper first
    };
    for (const Row& r : rows)
        EXPECT_EQ(TSASModule::PrinterFaultOf(r.has, r.ready, r.paper, r.jam, r.head, r.chassis), r.fault)
            << r.has << r.ready << r.paper << r.jam << r.head << r.chassis;
}

// The player's cash-out that only a ticket could pay is refused, credit untouched, while the printer
// cannot print: the transaction lock goes and the player hears why. A forced cash-out (over the
// credit limit) still goes to the attendant, and a printer that can print takes the cash-out.
TEST_F(Ticketing, ACashOutWaitsForAPrinterThatCanPrint)
{
    Configure(0x000777, 1);
    module->CreateParam("SAS_CASHOUT_PRIORITY", "TICKET", true, 1);
    module->SetTicketPrinterReady(false);
    module->SetTicketPrinterFault(TSASModule::kPrinterPaperOut);
    stationtest::CapturedLog log;
    module->CashOut(400, 1);
    EXPECT_EQ(module->refusedFor, (std::vector<TSASModule::PrinterFault>{TSASModule::kPrinterPaperOut}));
    EXPECT_EQ(module->unlocks, 1) << "the ledger's transaction lock is released";
    EXPECT_TRUE(module->handpays.empty());
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 0u) << "no credit taken";
    EXPECT_EQ(log.Count("Cash-out refused: the ticket printer cannot print"), 1);

    module->CashOut(400, 2);
    EXPECT_EQ(module->handpays, (std::vector<uint64_t>{400})) << "a forced cash-out goes to the attendant";
    EXPECT_EQ(module->refusedFor.size(), 1u);

    module->SetTicketPrinterFault(TSASModule::kPrinterCanPrint);
    module->SetTicketPrinterReady(true);
    module->CashOut(400, 1);
    EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 400u) << "paid by ticket";
    EXPECT_EQ(module->refusedFor.size(), 1u);
}

// A ticket booked but not printed keeps its amount and the printer's reason on the player's screen:
// the notice comes again before the last one lapses, and stops once the printer can print.
TEST_F(Ticketing, AnOwedTicketIsToldUntilItPrints)
{
    Configure(0x000777, 1);
    module->CreateParam("TICKETS_TO_PRINT", "400~CASHOUT TICKET#120~PLAYABLE ONLY", true, 1);
    module->SetTicketPrinterReady(false);
    module->SetTicketPrinterFault(TSASModule::kPrinterPaperOut);
    stationtest::ActionLog told(*app, {"TicketOwed"});
    Passes(1);
    const int64_t notice = sasticket::OwedNotice(52, TSASModule::kPrinterPaperOut);   // 5,20 at 10 cents a credit
    EXPECT_EQ(told.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"TicketOwed", notice}}));
    Passes(1);
    EXPECT_TRUE(told.Drain().empty()) << "not again within the repeat time";
    clock.Advance(4001);
    Passes(1);
    EXPECT_EQ(told.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"TicketOwed", notice}}));
    EXPECT_EQ(sasticket::OwedCredits(notice), 52u);
    EXPECT_EQ(sasticket::OwedFault(notice), TSASModule::kPrinterPaperOut);
}

// A restart between the record and its print prints the ticket once; a ticket the printer reports
// as its last one is never printed again; an entry that is not a ticket leaves the queue alone.
TEST_F(Ticketing, ATicketOwedAtARestartIsPrintedOnceAndNoTicketTwice)
{
    Configure(0x0A0B0C, 5);
    module->CreateParam("TICKETS_TO_PRINT", "1500~CASHOUT TICKET#200~PLAYABLE ONLY", true, 1);
    Passes(1);
    ASSERT_EQ(Param("TICKET_REC_TO_PRINT"), "0");
    // The station stops before the print: the record, the slot and the queue survive.
    NewEngine();
    module->printerConfirms = false;   // printed, but the confirmation never comes (power loss)
    Passes(1);
    ASSERT_EQ(module->printed.size(), 1u);
    EXPECT_EQ(Param("TICKET_REC_TO_PRINT"), "0") << "not confirmed: owed still";
    // The printer did print it and reports it as its last ticket after the restart.
    module->SetLastTicketText(module->printed[0].fields[6]);
    NewEngine();
    module->printerConfirms = true;
    stationtest::CapturedLog log;
    Passes(1);
    EXPECT_EQ(module->printed.size(), 1u) << "never twice";
    EXPECT_EQ(log.Count("Already printed"), 1);
    EXPECT_EQ(Param("TICKET_REC_TO_PRINT"), "");
    Passes(2);
    ASSERT_EQ(module->printed.size(), 2u) << "the next entry follows";
    EXPECT_EQ(module->printed[1].fields[12], "EUR 2.00");

    module->CreateParam("TICKETS_TO_PRINT", "1500#300~CASHOUT TICKET", true, 1);
    Passes(3);
    EXPECT_EQ(log.Count("\"1500\" is not an amount and a ticket type"), 1);
    ASSERT_EQ(module->printed.size(), 3u) << "the good entry after it is still printed";
    EXPECT_EQ(module->printed[2].fields[12], "EUR 3.00");
}

// A paid handpay under configured enhanced validation is validated on a printed receipt: queued at
// once with its meters, made a record of type 0x10 and printed with the pad where a ticket has its
// code. Without receipts the handpay is counted as paid without one and nothing is queued.
TEST_F(Ticketing, AHandpayIsValidatedOnAPrintedReceipt)
{
    Configure(0x000321, 40);
    module->ValidateHandpay(250);
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "2500~HANDPAY RECEIPT");
    EXPECT_EQ(Meter(SASMeterIds::HandpayReceiptCents), 2500u);
    EXPECT_EQ(Meter(SASMeterIds::HandpayReceiptCount), 1u);
    EXPECT_EQ(Meter(SASMeterIds::HandpayNoReceiptCount), 0u);
    Passes(2);
    ASSERT_EQ(module->printed.size(), 1u);
    const SASTicketData& receipt = module->printed[0];
    EXPECT_EQ(receipt.fields[3], "HANDPAY RECEIPT");
    EXPECT_EQ(receipt.fields[4], Predicted(0x321, 41));
    EXPECT_EQ(receipt.fields[6], sasticket::GroupedValidationText(Predicted(0x321, 41)));
    EXPECT_EQ(receipt.fields[11], " ");
    EXPECT_EQ(receipt.fields[16], " ") << "a receipt repeats the pad, not the code";
    EXPECT_EQ(receipt.fields[12], "EUR 25.00");
    EXPECT_EQ(receipt.fields[14], "15 days");
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x3D), 1);
    const Bytes record = Ask({0x01, 0x4D, 0x00});
    ASSERT_EQ(record.size(), 35u);
    EXPECT_EQ(record[2], 0x10) << "the record of a handpay receipt";
    Ack();

    struct Row {
        const char* what;
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {"receipts off", "TICKET_PRINT_HANDPAY_RECEIPT", "0"},
        {"enhanced validation not configured", "VALIDATION_CONF_SET", "0"},
        {"system validation", "TICKET_VALIDATION_TYPE", "SYSTEM"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->CreateParam(r.name, r.value, true, 1);
        const uint64_t before = Meter(SASMeterIds::HandpayNoReceiptCents);
        module->ValidateHandpay(100);
        EXPECT_EQ(Param("TICKETS_TO_PRINT"), "");
        EXPECT_EQ(Meter(SASMeterIds::HandpayReceiptCount), 1u);
        EXPECT_EQ(Meter(SASMeterIds::HandpayNoReceiptCents), before + 1000);
        module->CreateParam("TICKET_PRINT_HANDPAY_RECEIPT", "1", true, 1);
        module->CreateParam("VALIDATION_CONF_SET", "1", true, 1);
        module->CreateParam("TICKET_VALIDATION_TYPE", "ENHANCED", true, 1);
    }
}

// While the printer cannot print, every pass with a ticket owed asks the player to see to it; the
// prints then show their place in the batch.
TEST_F(Ticketing, ThePrinterWaitsAndTheBatchAreShown)
{
    Configure(0x000099, 1);
    struct Row {
        const char* what;
        const char* queue;
        const char* recordToPrint;
        const char* printing;
        bool busy;
        const char* message;   // nullptr: none
    };
    const Row rows[] = {
        {"a ticket queued", "700~CASHOUT TICKET", "", "1", false, "Waiting printer: PLEASE CHECK PRINTER!"},
        {"a ticket queued, the last one not taken", "700~CASHOUT TICKET", "", "1", true,
         "Waiting printer: PLEASE TAKE TICKET"},
        {"a record to print", "", "0", "1", false, "Waiting printer: PLEASE CHECK PRINTER!"},
        {"nothing owed", "", "", "1", false, nullptr},
        {"ticket printing off", "700~CASHOUT TICKET", "", "0", false, nullptr},
        {"a record slot that is no number", "", "x", "1", false, nullptr},
    };
    module->SetTicketPrinterReady(false);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->CreateParam("TICKETS_TO_PRINT", r.queue, true, 1);
        module->CreateParam("TICKET_REC_TO_PRINT", r.recordToPrint, true, 1);
        module->CreateParam("TICKET_VALIDATION", r.printing, true, 1);
        module->SetTicketPrinterBusy(r.busy);
        module->messages.clear();
        Passes(2);
        const std::vector<std::string> asked =
            r.message != nullptr ? std::vector<std::string>{r.message, r.message} : std::vector<std::string>{};
        EXPECT_EQ(module->messages, asked) << "asked on every pass";
        EXPECT_TRUE(module->printed.empty());
    }
    module->CreateParam("TICKET_VALIDATION", "1", true, 1);
    module->CreateParam("TICKET_REC_TO_PRINT", "", true, 1);
    module->CreateParam("TICKETS_TO_PRINT", "700~CASHOUT TICKET#300~CASHOUT TICKET", true, 1);
    module->SetTicketPrinterBusy(false);
    module->SetTicketPrinterReady(true);
    module->messages.clear();
    Passes(4);
    ASSERT_EQ(module->printed.size(), 2u);
    ASSERT_EQ(module->messages.size(), 2u);
    EXPECT_EQ(module->messages[0].rfind("Printing Ticket 1/2 ", 0), 0u) << module->messages[0];
    EXPECT_EQ(module->messages[1].rfind("Printing Ticket 2/2 ", 0), 0u) << module->messages[1];
}

// The ring: slots in order, the mark follows the host's acknowledgements, slot 30 wraps to 0,
// look-ups and look-ahead never mark, and a full ring refuses the 32nd record.
// The printer's "ticket print" start takes its own entry out of the queue and nothing else; the
// log lines of the print name the ticket's code masked.
TEST_F(Ticketing, APrintStartTakesOnlyItsOwnEntryAndLogsTheCodeMasked)
{
    static constexpr const char* kPrinted = "001234567890123456";
    module->CreateParam("TICKETS_TO_PRINT", "100~CASHOUT TICKET#250~CASHOUT TICKET", true, 1);
    stationtest::CapturedLog log;
    EXPECT_EQ(engine->TicketEvent("ticket print", "started", kPrinted, "250", "", "CASHOUT TICKET", 0), "ACK");
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "100~CASHOUT TICKET");
    EXPECT_EQ(engine->TicketEvent("ticket print", "started", kPrinted, "700", "", "CASHOUT TICKET", 0), "ACK");
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "100~CASHOUT TICKET") << "a missing entry keeps the tickets owed";
    EXPECT_EQ(log.Count("is not in the tickets_to_print list"), 1);
    engine->TicketEvent("ticket print", "finished", kPrinted, "250", "", "CASHOUT TICKET", 0);
    engine->TicketEvent("ticket print", "error", kPrinted, "250", "PAPER OUT", "CASHOUT TICKET", 0);
    EXPECT_EQ(log.Count("Print start"), 2);
    EXPECT_EQ(log.Count("Print error: PAPER OUT"), 1);
    EXPECT_EQ(log.Count(kPrinted), 0) << "the code is masked in the log";
}

TEST_F(Ticketing, TheRecordRing)
{
    // A new station: the first read answers zeros and creates the 31 parameters.
    EXPECT_EQ(Ask({0x01, 0x4D, 0x00}).size(), 35u);
    EXPECT_EQ(Param("VALIDATION_RECORD_30").substr(0, 4), "1f01");
    TSASTicketRecords& ring = engine->Records();
    auto add = [&](uint64_t cents) {
        return ring.Add(sasticket::ValidationRecord::Ticket(sasticket::ValidationRecord(), 0, 0x00, "12012026",
                                                            "120000", "001111222233334444", cents, 1, "15", 0),
                        [] {});
    };
    EXPECT_EQ(add(100), 0);
    EXPECT_EQ(add(200), 1);
    EXPECT_EQ(add(300), 2);
    EXPECT_EQ(ring.ReadPointer(), 0);
    EXPECT_EQ(Ask({0x01, 0x4D, 0xFF})[3], 1) << "look-ahead: the first unread";
    Ack();
    EXPECT_EQ(ring.UnreadCount(), 3) << "look-ahead never marks";
    EXPECT_EQ(Ask({0x01, 0x4D, 0x05})[3], 5) << "function 5: slot 4, read or not";
    Ack();
    Ask({0x01, 0x4D, 0x00});
    Ack();
    EXPECT_EQ(ring.ReadPointer(), 1);
    EXPECT_EQ(ring.UnreadCount(), 2);
    EXPECT_FALSE(ring.Acknowledge(2, false)) << "only the read pointer";
    EXPECT_TRUE(ring.Acknowledge(30, true));
    EXPECT_TRUE(ring.Acknowledge(1, false));
    EXPECT_TRUE(ring.Acknowledge(2, false));
    // Filled to slot 30, acknowledged there: the mark wraps to 0.
    for (int slot = 3; slot <= 30; ++slot) EXPECT_EQ(add(slot), slot);
    for (int slot = 3; slot <= 30; ++slot) ASSERT_TRUE(ring.Acknowledge(slot, false)) << slot;
    EXPECT_EQ(ring.ReadPointer(), 0);
    // The stored form survives a restart.
    ring.Forget();
    EXPECT_EQ(ring.ReadPointer(), 0);
    for (int i = 0; i < 31; ++i) ASSERT_GE(add(1000 + i), 0);
    stationtest::CapturedLog log;
    EXPECT_EQ(add(9999), -1);
    EXPECT_EQ(log.Count("Validation buffer full"), 1);
    // A damaged slot resets the whole ring rather than being read past its end.
    module->CreateParam("VALIDATION_RECORD_7", "0801", true, 1);
    ring.Forget();
    EXPECT_EQ(ring.UnreadCount(), 0);
    EXPECT_EQ(log.Count("validation records are reset"), 1);
}

TEST_F(Ticketing, EnhancedConfigurationAndRepeatedCommands)
{
    EXPECT_EQ(Ask({0x01, 0x4C, 0, 0, 0, 0, 0, 0}), Framed({0x01, 0x4C, 0, 0, 0, 0, 0, 0})) << "ID 0 only reads";
    EXPECT_EQ(Param("VALIDATION_CONF_SET"), "0");
    Configure(0x010203, 0x000010);
    EXPECT_EQ(Param("VALIDATION_SEQ_NUM"), "16");
    uint8_t d[16];
    ASSERT_EQ(engine->ComputeEnhancedValidationNumber(d), 1);
    ASSERT_EQ(engine->ComputeEnhancedValidationNumber(d), 1);
    EXPECT_EQ(Param("VALIDATION_SEQ_NUM"), "18");
    Configure(0x010203, 0x000010);
    EXPECT_EQ(Param("VALIDATION_SEQ_NUM"), "18") << "a repeated command does not turn the sequence back";
    Configure(0x010203, 0x000040);
    EXPECT_EQ(Param("VALIDATION_SEQ_NUM"), "64");
    EXPECT_EQ(Ask({0x01, 0x4C, 0, 0, 0, 0, 0, 0}), Framed({0x01, 0x4C, 0x03, 0x02, 0x01, 0x40, 0x00, 0x00}));
    // Not configured: the host is reminded with 0x3F every 15 s.
    module->CreateParam("VALIDATION_CONF_SET", "0", true, 1);
    NewEngine();
    module->raised.clear();
    Passes(1);
    clock.Advance(15001);
    Passes(1);
    clock.Advance(15001);
    Passes(1);
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x3F), 2);
}

// The player's cash-out whose ticket gets no number from the host (denied here, as when the host
// stays silent or the link is down) books nothing: the hoppers pay it when they can, else the credit
// stays and the player hears why; no attendant is called. A forced cash-out goes to the attendant.
TEST_F(Ticketing, ACashOutWithoutTheHostsNumberGoesToTheHoppersOrKeepsTheCredit)
{
    using F = TSASModule::PrinterFault;
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    module->CreateParam("SAS_CASHOUT_PRIORITY", "TICKET", true, 1);
    module->SetTicketPrinterFault(TSASModule::kPrinterCanPrint);
    module->SetTicketPrinterReady(true);
    // The host reads the request and denies it, as the station raises it.
    module->onRaise = [&](uint8_t code) {
        if (code != 0x57) return;
        Ask({0x01, 0x57}, false);
        Ask({0x01, 0x58, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    };
    struct Row {
        const char* what;
        int reason;
        bool hoppers;
        std::vector<F> refused;
        std::vector<uint64_t> byHoppers, handpays;
    };
    const Row rows[] = {
        {"the player's cash-out, no hoppers", 1, false, {F::kTicketValidationMissing}, {}, {}},
        {"the player's cash-out, hoppers that pay", 1, true, {}, {100}, {}},
        {"a forced cash-out", 2, true, {}, {}, {0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->refusedFor.clear();
        module->hopperPayouts.clear();
        module->handpays.clear();
        module->payouts.clear();
        module->hoppersPay = r.hoppers;
        Credits(100, 0, 0);
        stationtest::CapturedLog log;
        ASSERT_EQ(module->CashOut(100, r.reason), 1);
        ASSERT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 100u) << "a ticket is tried first";
        Passes(1);
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredMethods();
        EXPECT_TRUE(module->payouts.empty()) << "no ticket booked";
        EXPECT_EQ(module->GetStateStore()->GetTicketCashoutCredits(), 0u);
        EXPECT_EQ(module->refusedFor, r.refused);
        EXPECT_EQ(module->hopperPayouts, r.byHoppers);
        EXPECT_EQ(module->handpays, r.handpays);
        EXPECT_EQ(log.Count("Cash-out refused: the ticket has no validation number from the host"),
                  r.refused.empty() ? 0 : 1);
        module->AFTUnlockRequest();
    }
    module->onRaise = nullptr;
}

// System validation: the station asks (0x57), the host reads the cash-out and sends the number
// (0x58); a denial or silence refuses the ticket and the credit goes to a handpay.
TEST_F(Ticketing, SystemValidationNumbersComeFromTheHost)
{
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    EXPECT_EQ(Ask({0x01, 0x58, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}),
              Framed({0x01, 0x58, 0x80}))
        << "no cash-out waits";
    Credits(250, 0, 0);
    module->GetStateStore()->SetTicketCashoutCredits(250);
    auto pass = std::async(std::launch::async, [this] { engine->WorkPass(); });
    // The host reads the pending cash-out, then sends its number.
    Bytes pending;
    for (unsigned i = 0; i < stationtest::BoundMs(10000) / 5 && (pending.size() < 3 || pending[2] != 0x00); ++i) {
        pending = Ask({0x01, 0x57}, false);
        if (pending.size() < 3 || pending[2] != 0x00) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pending, Framed({0x01, 0x57, 0x00, 0x00, 0x00, 0x00, 0x25, 0x00}));
    EXPECT_EQ(Ask({0x01, 0x58, 0x42, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56}), Framed({0x01, 0x58, 0x00}));
    ASSERT_TRUE(Pump(pass));
    EXPECT_EQ(module->payouts, (std::vector<std::string>{"250/0/0"}));
    Passes(2);
    ASSERT_EQ(module->printed.size(), 1u);
    EXPECT_EQ(module->printed[0].fields[4], "421234567890123456");

    // Denied by the host: nothing is booked and the credit goes to a handpay.
    module->payouts.clear();
    Credits(100, 0, 0);
    module->GetStateStore()->SetTicketCashoutCredits(100);
    auto denied = std::async(std::launch::async, [this] { engine->WorkPass(); });
    Bytes read;
    for (unsigned i = 0; i < stationtest::BoundMs(10000) / 5 && (read.size() < 3 || read[2] != 0x00); ++i) {
        read = Ask({0x01, 0x57}, false);
        if (read.size() < 3 || read[2] != 0x00) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Ask({0x01, 0x58, 0x00, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(Pump(denied));
    app->ExecuteDeferredMethods();   // the handpay request queued for the main loop
    EXPECT_TRUE(module->payouts.empty());
    EXPECT_EQ(module->handpays, (std::vector<uint64_t>{0}));
    // Silence: the exchange ends within its time.
    module->GetStateStore()->SetTicketCashoutCredits(100);
    stationtest::CapturedLog log;
    engine->WorkPass();
    EXPECT_EQ(log.Count("SYSTEM validation number not received within 10 seconds"), 1);
    EXPECT_TRUE(module->payouts.empty());
}

// The host reads the cash-out in one poll and sends its number in a later one, after the station
// has started waiting again: the number is taken and the cash-out paid.
TEST_F(Ticketing, TheHostsNumberIsTakenFromALaterPollThanItsRead)
{
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    module->SetTicketPrinterReady(false);   // the number alone is looked at here
    engine->mSystemValidationMs = stationtest::BoundMs(10000) * stationtest::LoadFactor();
    // The read comes with the request, on the station's thread.
    module->onRaise = [&](uint8_t code) {
        if (code == 0x57) {
            EXPECT_EQ(Ask({0x01, 0x57}, false), Framed({0x01, 0x57, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00}));
        }
    };
    Credits(120, 0, 0);
    module->GetStateStore()->SetTicketCashoutCredits(120);
    stationtest::CapturedLog log;
    auto pass = std::async(std::launch::async, [this] { engine->WorkPass(); });
    TSASSystemValidation& exchange = module->SystemValidation();
    for (unsigned i = 0; i < stationtest::BoundMs(10000) / 5 && exchange.GetState() != TSASSystemValidation::kInformed;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Ask({0x01, 0x58, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}), Framed({0x01, 0x58, 0x00}));
    ASSERT_TRUE(Pump(pass));
    module->onRaise = nullptr;
    EXPECT_EQ(module->payouts, (std::vector<std::string>{"120/0/0"}));
    EXPECT_EQ(Param("VALIDATION_NUMBER_FOR_CASHABLE"), "1122334455667788");
    EXPECT_EQ(log.Count("SYSTEM validation number not received within 10 seconds"), 0);
}

// Exception 0x57 is raised again after each wait in which the host has not read the pending
// cash-out; once the host has read it (long poll 0x57) the station only waits for the number.
TEST_F(Ticketing, TheValidationRequestIsRaisedAgainUntilTheHostReadsIt)
{
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    struct Row {
        const char* what;
        bool reads, answers;
        bool paid;
    };
    const Row rows[] = {
        {"the host never reads", false, false, false},
        {"the host reads at once, sends no number", true, false, false},
        {"the host reads at once and sends its number", true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        module->raised.clear();
        module->payouts.clear();
        module->CreateParam("TICKETS_TO_PRINT", "", true, 1);
        module->SetTicketPrinterReady(false);   // the number alone is looked at here
        bool asked = false;
        // The host's answers come with the first request, before the station waits at all.
        module->onRaise = [&](uint8_t code) {
            if (code != 0x57 || asked || !r.reads) return;
            asked = true;
            EXPECT_EQ(Ask({0x01, 0x57}, false), Framed({0x01, 0x57, 0x00, 0x00, 0x00, 0x00, 0x12, 0x00}));
            if (r.answers) {
                EXPECT_EQ(Ask({0x01, 0x58, 0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}),
                          Framed({0x01, 0x58, 0x00}));
            }
        };
        Credits(120, 0, 0);
        module->GetStateStore()->SetTicketCashoutCredits(120);
        stationtest::CapturedLog log;
        engine->WorkPass();
        module->onRaise = nullptr;
        const auto requests = std::count(module->raised.begin(), module->raised.end(), 0x57);
        if (r.reads)
            EXPECT_EQ(requests, 1) << "read: never raised again";
        else
            EXPECT_GE(requests, 2) << "unread: raised again";
        const std::vector<std::string> paid = r.paid ? std::vector<std::string>{"120/0/0"} : std::vector<std::string>{};
        EXPECT_EQ(module->payouts, paid);
        EXPECT_EQ(log.Count("SYSTEM validation number not received within 10 seconds"), r.paid ? 0 : 1);
        if (r.paid) {
            EXPECT_EQ(Param("VALIDATION_NUMBER_FOR_CASHABLE"), "1122334455667788");
        }
    }
}

class Redemption : public Ticketing {
protected:
    static constexpr const char* kCode = "001234567890123456";
    void Insert()
    {
        module->GetStateStore()->SetBATicketState(TSASStateStore::kBAWaiting);
        module->RedeemTicket(kCode);
        Passes(1);
    }
    Bytes Redeem(uint8_t transferCode, uint64_t cents, const std::string& code = kCode)
    {
        Bytes p = {0x01, 0x71, 16, transferCode};
        uint8_t amount[5];
        for (int i = 4; i >= 0; --i) {
            amount[i] = static_cast<uint8_t>((cents % 10) | ((cents / 10 % 10) << 4));
            cents /= 100;
        }
        p.insert(p.end(), amount, amount + 5);
        p.push_back(0x00);
        for (size_t i = 0; i < 18; i += 2)
            p.push_back(static_cast<uint8_t>(((code[i] - '0') << 4) | (code[i + 1] - '0')));
        return Ask(p);
    }
    // Inserted, reported to the host, its data read, the redeem command answered and acknowledged,
    // then a worker pass: the machine status the host reads at the end.
    uint8_t Run(uint8_t transferCode, uint64_t cents)
    {
        Insert();
        Ask({0x01, 0x70}, false);
        const Bytes a = Redeem(transferCode, cents);
        if (a.size() > 3 && a[3] == 0x40) {
            Ack();
            Passes(1);
        } else {
            Passes(1);
        }
        return engine->MachineStatus();
    }
};

TEST_F(Redemption, ATicketIsCreditedStackedAndItsRemainderQueued)
{
    Credits(10, 0, 0);
    module->raised.clear();
    Insert();
    EXPECT_EQ(module->raised, (std::vector<uint8_t>{0x67}));
    const Bytes data = Ask({0x01, 0x70}, false);
    EXPECT_EQ(data, Framed({0x01, 0x70, 0x10, 0x00, 0, 0, 0, 0, 0, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12,
                            0x34, 0x56}));
    const Bytes pending = Redeem(0x00, 1005);
    EXPECT_EQ(pending, Framed({0x01, 0x71, 0x10, 0x40, 0x00, 0x00, 0x00, 0x10, 0x05, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78,
                               0x90, 0x12, 0x34, 0x56}));
    EXPECT_EQ(engine->TicketInState(), 5);
    EXPECT_EQ(Redeem(0x00, 2000), Framed({0x01, 0x71, 0xC0})) << "another amount: not this cycle";
    Passes(1);
    EXPECT_TRUE(module->payins.empty()) << "nothing before the host's acknowledgement";
    Ask({0x01, 0x71, 16, 0x00, 0x00, 0x00, 0x00, 0x10, 0x05, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34,
         0x56});
    Ack();
    Passes(1);
    EXPECT_EQ(module->payins, (std::vector<std::string>{"100/1"}));
    EXPECT_EQ(engine->MachineStatus(), 0x00);
    EXPECT_EQ(Meter(SASMeterIds::CashableTicketInCents), 1005u);
    EXPECT_EQ(Meter(SASMeterIds::TicketInCredits), 100u);
    EXPECT_EQ(Param("TICKETS_TO_PRINT"), "5~CASHOUT TICKET") << "the remainder on a ticket";
    EXPECT_EQ(module->stacks, 1);
    EXPECT_EQ(module->returns, 0);
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x68), 1);
    // 0x68 again every 15 s until the host reads the final status.
    clock.Advance(15001);
    Passes(1);
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x68), 2);
    const Bytes status = Ask({0x01, 0x71, 0x01, 0xFF});
    ASSERT_GT(status.size(), 3u);
    EXPECT_EQ(status[3], 0x00);
    EXPECT_EQ(engine->TicketInState(), 9);
    clock.Advance(15001);
    Passes(1);
    EXPECT_EQ(std::count(module->raised.begin(), module->raised.end(), 0x68), 2);
}

TEST_F(Redemption, RefusalsGiveTheTicketBack)
{
    struct Row {
        const char* what;
        uint8_t transferCode;
        uint64_t cents;
        std::function<void()> setUp;
        uint8_t status;
    };
    const Row rows[] = {
        {"less than one credit", 0x00, 5, [] {}, 0x85},
        {"a remainder the printer cannot pay", 0x00, 1005, [this] { module->SetTicketPrinterReady(false); },
         0x85},
        {"over the ticket-in limit", 0x00, 1000,
         [this] {
             module->CreateParam("TICKET_IN_LIMIT", "100", true, 1);
             Credits(950, 0, 0);
         },
         0x84},
        {"promotional redemption off", 0x01, 1000,
         [this] { module->CreateParam("TICKET_PROMO_REDEMPTION", "0", true, 1); }, 0x8A},
        {"rejected by the host", 0x84, 1000, [] {}, 0x80},
        {"the booking fails", 0x00, 1000, [this] { module->refuseBooking = true; }, 0x87},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        r.setUp();
        stationtest::CapturedLog log;
        stationtest::ActionLog told(*app, {"TicketInRefused"});
        EXPECT_EQ(Run(r.transferCode, r.cents), r.status);
        // The player is told once, with the reason the host or the station gave.
        const int64_t reason = r.transferCode > 0x02 ? sasticket::RefusalByHost(r.transferCode)
                                                     : sasticket::RefusalByStation(r.status);
        EXPECT_EQ(told.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"TicketInRefused", reason}}));
        EXPECT_TRUE(module->payins.empty());
        EXPECT_EQ(module->returns, 1) << "given back";
        EXPECT_EQ(module->stacks, 0);
        EXPECT_EQ(log.Count("Ticket in error"), 1);
        EXPECT_EQ(log.Count(kCode), 0) << "the code is masked in the log";
        if (r.transferCode == 0x84) {
            EXPECT_EQ(log.Count("TICKET ALREADY REDEEMED"), 1);
        }
    }
    // No 0x70 within 10 s: timed out, reported, given back.
    TearDown();
    SetUp();
    {
        stationtest::ActionLog timedOut(*app, {"TicketInRefused"});
        Insert();
        clock.Advance(10001);
        Passes(1);
        EXPECT_EQ(engine->MachineStatus(), 0x88);
        EXPECT_EQ(timedOut.Drain(), (std::vector<std::pair<std::string, int64_t>>{
                                        {"TicketInRefused", sasticket::RefusalByStation(0x88)}}));
        EXPECT_EQ(module->returns, 1);
    }
    // Redemption off: the host hears nothing of it, the ticket goes back at once.
    TearDown();
    SetUp();
    module->CreateParam("TICKET_REDEMPTION", "0", true, 1);
    module->CreateParam("TICKET_PROMO_REDEMPTION", "1", true, 1);
    module->raised.clear();
    Insert();
    EXPECT_EQ(engine->MachineStatus(), 0x8A);
    EXPECT_TRUE(module->raised.empty());
    EXPECT_EQ(module->returns, 1);
}

// The acceptor's outcome after a redeemed ticket's stack or a refused ticket's return is awaited
// for 20 s on the station's clock: an outcome within them ends the wait, silence ends it at 20 s
// (logged), and the money booked for a redeemed ticket stays booked once either way.
TEST_F(Redemption, TheAcceptorsOutcomeIsAwaitedTwentySeconds)
{
    struct Row {
        const char* what;
        uint64_t cents;                 // 1000 is redeemed, 5 is refused (less than one credit)
        bool reported;                  // the acceptor reports the outcome 5 s after the request
    };
    const Row rows[] = {
        {"redeemed, stacked after 5 s", 1000, true},
        {"redeemed, the acceptor silent", 1000, false},
        {"refused, returned after 5 s", 5, true},
        {"refused, the acceptor silent", 5, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        module->mBAWaitPolls = stationtest::BoundMs(20000) / 100;   // the clock ends the wait, not the count
        Insert();
        Ask({0x01, 0x70}, false);
        Redeem(0x00, r.cents);
        Ack();
        module->acceptorSilent = true;
        const bool redeemed = r.cents == 1000;
        stationtest::CapturedLog log;
        auto pass = std::async(std::launch::async, [this] { engine->WorkPass(); });
        // The request reaches the main thread; the pass then waits for the acceptor.
        ASSERT_TRUE(stationtest::WaitFor([&] {
            app->ExecuteDeferredMethods();
            return module->stacks + module->returns == 1;
        }));
        EXPECT_EQ(redeemed ? module->stacks : module->returns, 1);
        if (r.reported) {
            clock.Advance(5000);
            module->GetStateStore()->SetBATicketState(redeemed ? TSASStateStore::kBAStacked
                                                               : TSASStateStore::kBAReturned);
        } else {
            clock.Advance(19999);
            EXPECT_EQ(pass.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
                << "still waiting before 20 s";
            clock.Advance(2);
        }
        ASSERT_TRUE(Pump(pass));
        EXPECT_EQ(log.Count("did not report the ticket"), r.reported ? 0 : 1);
        const std::vector<std::string> booked = redeemed ? std::vector<std::string>{"100/1"} : std::vector<std::string>{};
        EXPECT_EQ(module->payins, booked);
        EXPECT_EQ(engine->MachineStatus(), redeemed ? 0x00 : 0x85);
        Passes(1);
        EXPECT_EQ(module->payins.size(), redeemed ? 1u : 0u) << "booked once";
        EXPECT_EQ(module->stacks + module->returns, 1) << "asked once";
    }
}

TEST_F(Ticketing, TicketDataPolls)
{
    EXPECT_EQ(Ask({0x01, 0x70}, false), Framed({0x01, 0x70, 0x01, 0xFF})) << "no ticket";
    EXPECT_EQ(Ask({0x01, 0x71, 0x01, 0xFF}), Framed({0x01, 0x71, 0x01, 0xFF})) << "nothing to tell";
    EXPECT_TRUE(Ask({0x01, 0x50, 0x40}).empty()) << "no meters of type 0x40";
    module->GetStateStore()->MeterSet(SASMeterIds::CashableTicketOutCount, 3, 0);
    module->GetStateStore()->MeterSet(SASMeterIds::CashableTicketOutCents, 12345, 0);
    EXPECT_EQ(Ask({0x01, 0x50, 0x00}),
              Framed({0x01, 0x50, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x23, 0x45}));

    // 0x7C broadcast stores and answers nothing; addressed, it answers the status flag.
    Bytes set = {0x00, 0x7C, 0, 0x00, 4, 'C', 'L', 'U', 'B', 0x10, 5, 'P', 'R', 'O', 'M', 'O', 0x05, 1, 'x'};
    set[2] = static_cast<uint8_t>(set.size() - 3);
    EXPECT_TRUE(Ask(set).empty());
    EXPECT_EQ(Param("TICKET_LOCATION"), "CLUB");
    EXPECT_EQ(Param("RESTRICTED_TICKET_TXT"), "PROMO");
    EXPECT_EQ(Param("TICKET_DATA_STATUS_FLAG"), "1");
    set[0] = 0x01;
    EXPECT_EQ(Ask(set), Framed({0x01, 0x7C, 0x01}));
    Ack();
    EXPECT_EQ(Param("TICKET_DATA_STATUS_FLAG"), "0") << "acknowledged";

    // 0x7B: expirations from the host, status bits and days back.
    Configure(0x000001, 1);
    EXPECT_EQ(Ask({0x01, 0x7B, 0x08, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x20, 0x00, 0x45}),
              Framed({0x01, 0x7B, 10, 0, 0, 0, 0, 0x2F, 0x80, 0x00, 0x20, 0x00, 0x45}));
    EXPECT_EQ(Param("EXPIRATION_7B"), "20");
    // 0x7D: the host ID, days for every ticket and the texts; the 0x7B days go.
    Bytes data = {0x01, 0x7D, 0, 0x07, 0x00, 30, 3, 'B', 'A', 'R', 0, 0};
    data[2] = static_cast<uint8_t>(data.size() - 3);
    EXPECT_EQ(Ask(data), Framed({0x01, 0x7D, 0x01}));
    EXPECT_EQ(Param("HOST_ID"), "7");
    EXPECT_EQ(Param("TICKET_EXPIRATION"), "30");
    EXPECT_EQ(Param("EXPIRATION_7B"), "");
    EXPECT_EQ(Param("TICKET_LOCATION"), "BAR");
    EXPECT_EQ(engine->GetExpirationDays(0x00), 30);
}

// sas-host against the running station over a pty: it configures enhanced validation, predicts
// the number of the ticket the station prints at a cash-out, reads it back as a record, and
// redeems a ticket the acceptor holds.
TEST_F(Ticketing, TheHostPredictsReadsAndRedeemsOverTheLine)
{
    module->SetTicketing(nullptr);
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    SASStartData d;
    std::strncpy(d.port, host.Path().c_str(), sizeof d.port - 1);
    d.portSpeed = 19200;
    d.address = 1;
    d.commTimeoutMs = 5000;
    d.responseTimeoutMs = 50;
    ASSERT_EQ(module->Load(&d), 0);
    module->GetStateStore()->SetCreditValue(10);
    ASSERT_EQ(module->Start(), 0);
    ASSERT_NE(module->Ticketing(), nullptr) << "the engine runs with the ticket parameters";
    module->Ticketing()->mBusyWaitMs = 0;
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->GetChannel()->Link().IsReading(); }));
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !module->IsLinkDown(); })) << "the link up";
    sashost::HostShell shell(host);
    auto run = [&](const std::string& line) {
        auto done = std::async(std::launch::async, [&] { return shell.Execute(line); });
        const bool finished = stationtest::WaitFor([&] {
            app->ExecuteDeferredMethods();
            return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }, 30000);
        return finished ? done.get() : std::string("(no report: ") + line + ")";
    };
    EXPECT_EQ(run("valconfig 4660 100"), "validation config: id 4660, sequence 100\n");
    const std::string code = Predicted(4660, 101);
    EXPECT_EQ(sashost::HostShell::PredictEnhanced(4660, 101), code) << "the host's own computation";
    EXPECT_EQ(run("predict"), "next ticket: " + code + " (sequence 101)\n");

    Credits(500, 0, 0);
    module->GetStateStore()->SetTicketCashoutCredits(500);
    EXPECT_EQ(run("ticketwait 3d 20000"), "exception 0x3d\n") << "printed";
    ASSERT_EQ(module->printed.size(), 1u);
    EXPECT_EQ(module->printed[0].fields[4], code);
    EXPECT_EQ(run("valrecord"),
              "validation record 1: type 00, amount 50.00, ticket #1, code " + code + ", as predicted (sequence 101)\n");
    EXPECT_EQ(run("valrecord"), "validation record: none\n") << "acknowledged: read";

    module->GetStateStore()->SetBATicketState(TSASStateStore::kBAWaiting);
    module->RedeemTicket(code);
    EXPECT_EQ(run("ticketwait 67 20000"), "exception 0x67\n");
    EXPECT_EQ(run("ticketin"), "ticket in: " + code + "\n");
    EXPECT_EQ(run("redeem - 5000"), "redeem: status 40\n");
    EXPECT_EQ(run("ticketwait 68 20000"), "exception 0x68\n");
    EXPECT_EQ(run("redeemstatus").substr(0, 33), "redeem status: 00, amount 50.00, ");
    EXPECT_EQ(module->payins, (std::vector<std::string>{"500/1"}));
    EXPECT_EQ(module->stacks, 1);
    module->Stop();
}

// sas-host answering the station's validation requests by itself (system validation): a cash-out
// it never saw coming is printed with the host's own number, which the host then reads back, and
// the ticket offered by the acceptor is redeemed by the host once.
TEST_F(Ticketing, TheHostAnswersValidationRequestsByItself)
{
    module->SetTicketing(nullptr);
    module->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    sashost::SasHost host;
    ASSERT_TRUE(host.IsOpen()) << host.Error();
    SASStartData d;
    std::strncpy(d.port, host.Path().c_str(), sizeof d.port - 1);
    d.portSpeed = 19200;
    d.address = 1;
    d.commTimeoutMs = 5000;
    d.responseTimeoutMs = 50;
    ASSERT_EQ(module->Load(&d), 0);
    module->GetStateStore()->SetCreditValue(10);
    ASSERT_EQ(module->Start(), 0);
    ASSERT_NE(module->Ticketing(), nullptr);
    module->Ticketing()->mBusyWaitMs = 0;
    ASSERT_TRUE(stationtest::WaitFor([&] { return module->GetChannel()->Link().IsReading(); }));
    host.SetAnswerWait(400 * stationtest::kTimeFactor);
    host.Sync();
    ASSERT_TRUE(stationtest::WaitFor([&] { return !module->IsLinkDown(); })) << "the link up";
    sashost::HostShell shell(host);
    auto run = [&](const std::string& line) {
        auto done = std::async(std::launch::async, [&] { return shell.Execute(line); });
        const bool finished = stationtest::WaitFor([&] {
            app->ExecuteDeferredMethods();
            return done.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
        }, 30000);
        return finished ? done.get() : std::string("(no report: ") + line + ")";
    };
    EXPECT_EQ(run("autovalidate 7 1234567890123456"), "auto validation: system ID 7, next number 1234567890123456\n");
    EXPECT_EQ(run("autovalidate 100"), "? autovalidate takes ID (1..99) [FIRST (up to 16 digits)] or off\n");

    Credits(500, 0, 0);
    module->GetStateStore()->SetTicketCashoutCredits(500);
    const std::string code = "071234567890123456";
    EXPECT_EQ(run("ticketwait 3d 20000"), "host validation: cash-out type 00 (cashable), amount 50.00, code " + code +
                                              ": validation number taken (status 00)\nexception 0x3d\n");
    ASSERT_EQ(module->printed.size(), 1u);
    EXPECT_EQ(module->printed[0].fields[4], code);
    EXPECT_EQ(module->payouts, (std::vector<std::string>{"500/0/0"}));
    EXPECT_EQ(run("valrecord"),
              "validation record 1: type 00, amount 50.00, ticket #1, code " + code + ", as sent (0x58)\n");

    // The ticket back in the acceptor: the host redeems its own ticket once, then refuses it.
    auto pollUntil = [&](const std::string& wanted) {
        std::string seen;
        for (int i = 0; i < 10 && seen.find(wanted) == std::string::npos; ++i) seen += run("poll 20");
        return seen;
    };
    const std::pair<const char*, const char*> visits[] = {
        {"(redeemed): status 40", "host redemption: status 00, amount 50.00, code "},
        {"(already redeemed): status 80", nullptr},
    };
    for (const auto& [offered, final] : visits) {
        SCOPED_TRACE(offered);
        module->GetStateStore()->SetBATicketState(TSASStateStore::kBAWaiting);
        module->RedeemTicket(code);
        const std::string seen = pollUntil(final != nullptr ? final : offered);
        EXPECT_NE(seen.find("host redemption: ticket " + code + ", amount 50.00 " + offered), std::string::npos)
            << seen;
        if (final != nullptr) {
            EXPECT_NE(seen.find(std::string(final) + code), std::string::npos) << seen;
        }
    }
    EXPECT_EQ(module->payins, (std::vector<std::string>{"500/1"})) << "credited once";
    EXPECT_EQ(module->stacks, 1);

    EXPECT_EQ(run("autovalidate off"), "auto validation: off\n");
    module->Stop();
}

} // namespace

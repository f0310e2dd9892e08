// The station's answers to the SAS engine's hooks: bookings by kind and money type (a refused kind
// moves no money), bonus awards, ticket pay-in, printing and the escrow, the AFT lock as lock 21,
// the handpay request, the idle state with the operator menu and the printer mirrored by the poll.
// The ledger is a stand-in that keeps the credit by kind, books a movement's kinds all or none and
// refuses a chosen money type.
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/locks/TLocks.h"
#include "game/credit/CreditArray.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/MoneyCodes.h"
#include "game/meters/TCounterSystem.h"
#include "sas/ISASOperatorMenu.h"
#include "sas/SASMeterIds.h"
#include "sas/TStationSAS.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using credit::CreditArray;

// The ledger's contract as the hooks use it: the credit by kind, pay-in and payout of a money type
// into and out of its kind, one money type refused on demand.
class BookingLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    bool StartHopperPayout(int64_t credits) override
    {
        if (hoppers)
            hopperPayouts.push_back(credits);
        return hoppers;
    }
    bool hoppers = false;
    std::vector<int64_t> hopperPayouts;
    int64_t GetCashoutAmount(bool) override
    {
        const CreditArray c = GetCredits();
        return c.Get(credit::CASHABLE) + c.Get(credit::NON_RESTRICTED);
    }
    int64_t PayOUT(int32_t type, int64_t amount, int32_t, const credit::JoinedWork&) override
    {
        CreditArray c = GetCredits();
        const int kind = credit::MoneyTypeKind(type);
        if (type == refused || c.Get(kind) < amount)
            return -4;
        c.Ref(kind) -= amount;
        SetCredits(c);
        books.push_back("out " + std::to_string(type) + " " + std::to_string(amount));
        return 0;
    }
    int64_t PayIN(int32_t type, double money, int32_t, int64_t*, bool, const credit::JoinedWork&) override
    {
        if (type == refused || !CanPayIn())
            return -4;
        const auto credits = static_cast<int64_t>(std::llround(money / creditMoney));
        CreditArray c = GetCredits();
        const int kind = credit::MoneyTypeKind(type);
        c.Ref(kind) += credits;
        SetCredits(c);
        books.push_back("in " + std::to_string(type) + " " + std::to_string(credits));
        return 0;
    }

    // The stand-in for the ledger's one transaction: a refused part refuses the whole, and the
    // joined work runs once, with the whole.
    credit::Booking PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also) override
    {
        ++movements;
        for (const credit::PayinPart& part : parts)
            if (part.moneyType == refused || !CanPayIn())
                return Refusal();
        int64_t total = 0;
        for (const credit::PayinPart& part : parts) {
            int64_t credits = 0;
            PayIN(part.moneyType, part.money, 1, &credits, false, {});
            total += static_cast<int64_t>(std::llround(part.money / creditMoney));
        }
        return Booked(total, also);
    }
    credit::Booking PayOUTParts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also,
                                const std::vector<credit::WinByHand>&) override
    {
        ++movements;
        CreditArray c = GetCredits();
        for (const credit::PayoutPart& part : parts) {
            const int kind = credit::MoneyTypeKind(part.moneyType);
            if (part.moneyType == refused || c.Get(kind) < part.credits)
                return Refusal();
            c.Ref(kind) -= part.credits;
        }
        int64_t total = 0;
        for (const credit::PayoutPart& part : parts) {
            PayOUT(part.moneyType, part.credits, part.creditType, {});
            total += part.credits;
        }
        return Booked(total, also);
    }

    int32_t refused = 0;
    double creditMoney = 0.01;
    std::vector<std::string> books;
    int movements = 0;   // bookings asked for, each of all its parts at once

private:
    static credit::Booking Refusal()
    {
        credit::Booking b;
        b.end = credit::Booking::End::Refused;
        b.result = -4;
        return b;
    }
    static credit::Booking Booked(int64_t credits, const credit::JoinedWork& also)
    {
        if (also)
            also(credits);
        credit::Booking b;
        b.end = credit::Booking::End::Booked;
        b.result = 0;
        b.credits = credits;
        return b;
    }
};

class HookClient : public stationtest::TestGameClient {
public:
    HookClient() : ledger(std::make_unique<BookingLedger>()) {}
    TBalanceManager* GetBalanceManager() override { return ledger.get(); }
    std::unique_ptr<BookingLedger> ledger;
};

// The GUI module as the idle check sees it.
class MenuGui : public wsfwk_sdl2::TAppGuiModuleBase, public ISASOperatorMenu {
public:
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 0; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return nullptr; }
    bool IsOperatorMenuShown() override { return shown; }
    bool shown = false;
};

class SasHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetCommandRunner(&commands);
        MyUtils::SetStatusFileWriter(&files);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("S_hooks");
        app->SetParam("OldGamesDir", dir.path());
        actions = std::make_unique<stationtest::ActionLog>(
            *app, std::vector<std::string>{"OnPayInCompleted", "OnPayOutCompleted", "AFT_Bonus", "HideAFTMessage"});
        app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app.get(), "SystemDevices1", nullptr);
        client = new HookClient();
        client->Register(app.get(), "GameClient1", nullptr);
        client->ledger->creditMoney = client->CreditsToMoney(1);
        keys = new stationtest::RecordingAdminKeyAccess();
        keys->Register(app.get(), "AdminKeySystem1", nullptr);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app.get(), "MoneyAcceptor1", nullptr);
        sas = new TStationSAS(&client->GetLocks());
        sas->Register(app.get(), "SAS1", nullptr);
        SASStartData d;
        std::strncpy(d.port, "/dev/pts/999999", sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = 1;
        ASSERT_EQ(sas->Load(&d), 0);
        Drain();
    }
    void TearDown() override
    {
        app->SetGui(nullptr);
        sas->Unload();
        app->RemoveModule(sas);
        delete sas;
        actions.reset();
        app.reset();
        SASMeterIds::ResetToSasOnly();
        MyUtils::SetStatusFileWriter(nullptr);
        MyUtils::SetCommandRunner(nullptr);
    }
    std::vector<std::pair<std::string, int64_t>> Drain() { return actions->Drain(); }
    void Credits(int64_t c, int64_t r, int64_t n) { client->ledger->SetCredits(CreditArray::Of(n, r, c)); }
    CreditArray Credits() { return client->ledger->GetCredits(); }

    MyUtils::RecordingCommandRunner commands;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::TempDir dir{"sas-hooks"};
    std::unique_ptr<stationtest::GameTestApp> app;
    HookClient* client = nullptr;
    stationtest::RecordingAdminKeyAccess* keys = nullptr;
    TCounterSystem* counters = nullptr;
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    TStationSAS* sas = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
};

// The bookings by kind: each kind under its money type, all kinds of a transfer as one movement;
// a kind the ledger refuses refuses the whole, which ends the hook with false and moves no money.
TEST_F(SasHooks, BookingsGoByKindAndARefusalMovesNoMoney)
{
    enum Hook { AftIn, AftOut, TicketOut };
    struct Row {
        const char* what;
        Hook hook;
        uint64_t c, r, n;
        int32_t refused;
        bool answer;
        std::vector<std::string> books;
        const char* completed;   // the action posted, or null
    };
    const Row rows[] = {
        {"AFT in, all kinds", AftIn, 100, 50, 20, 0, true, {"in 1004 100", "in 1003 50", "in 1011 20"}, "OnPayInCompleted"},
        {"AFT in, restricted refused", AftIn, 100, 50, 20, 1003, false, {}, nullptr},
        {"AFT in, non-restricted refused", AftIn, 100, 50, 20, 1011, false, {}, nullptr},
        {"AFT out, all kinds", AftOut, 30, 20, 10, 0, true, {"out 1004 30", "out 1003 20", "out 1011 10"}, "OnPayOutCompleted"},
        {"AFT out, non-restricted refused", AftOut, 30, 20, 10, 1011, false, {}, nullptr},
        {"ticket out", TicketOut, 30, 20, 10, 0, true, {"out 1006 30", "out 1005 20", "out 1013 10"}, "OnPayOutCompleted"},
        {"ticket out, restricted refused", TicketOut, 30, 20, 10, 1005, false, {}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Credits(500, 300, 200);
        client->ledger->books.clear();
        client->ledger->movements = 0;
        client->ledger->refused = r.refused;
        Drain();
        uint64_t before = 0, after = 0;
        bool answer = false;
        switch (r.hook) {
        case AftIn: answer = sas->AFTPayIn(r.c, r.r, r.n, &before, &after, 0); break;
        case AftOut: answer = sas->AFTPayOut(r.c, r.r, r.n, &before, &after, 0); break;
        case TicketOut: answer = sas->TicketPayOut(r.c, r.r, r.n, &before, &after, 0); break;
        }
        EXPECT_EQ(answer, r.answer);
        EXPECT_EQ(client->ledger->books, r.books);
        EXPECT_EQ(client->ledger->movements, 1) << "the kinds are one booking";
        const auto seen = Drain();
        if (r.completed != nullptr) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0], std::make_pair(std::string(r.completed), static_cast<int64_t>(r.c + r.r + r.n)));
            const int64_t sign = r.hook == AftIn ? 1 : -1;
            EXPECT_EQ(static_cast<int64_t>(after) - static_cast<int64_t>(before),
                      sign * static_cast<int64_t>(r.c + r.r + r.n));
        } else {
            EXPECT_TRUE(seen.empty()) << "no completion after a refusal";
            EXPECT_EQ(Credits(), CreditArray::Of(200, 300, 500)) << "the credit is as it was";
        }
    }
}

TEST_F(SasHooks, PayInOfNothingAndPayInNotAllowed)
{
    stationtest::CapturedLog log;
    Credits(40, 0, 0);
    uint64_t before = 0, after = 0;
    EXPECT_TRUE(sas->AFTPayIn(0, 0, 0, &before, &after, 0));
    EXPECT_TRUE(client->ledger->books.empty());
    EXPECT_TRUE(Drain().empty()) << "nothing completed";
    EXPECT_EQ(log.Count("AFT Payin: Amount=0c+0r+0nr, Credit before = 40, Credit After = 40"), 1);

    client->ledger->canPayIn = false;
    EXPECT_FALSE(sas->AFTPayIn(10, 0, 0, &before, &after, 0));
    EXPECT_TRUE(client->ledger->books.empty());
}

// A bonus is paid as win credits of each kind's credit type; a jackpot hands the total to the
// attendant. The win credit type is the default again afterwards, refused or not.
TEST_F(SasHooks, BonusAwardsPayWinCreditsAndAJackpotGoesToTheAttendant)
{
    stationtest::CapturedLog log;
    const int32_t defaultType = client->GetWinCreditType();
    uint64_t before = 0, after = 0;
    ASSERT_TRUE(sas->AFTExternalBonusAward("External Bonus Handpay", 500, 0, 0, &before, &after, true, 0));
    EXPECT_EQ(keys->Handpays(), (std::vector<stationtest::RecordingAdminKeyAccess::Handpay>{{-500, 1, ""}}));
    const auto seen = Drain();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "AFT_Bonus");
    EXPECT_EQ(TStationSAS::BonusTotal(seen[0].second), 500u);
    EXPECT_TRUE(TStationSAS::IsBonusJackpot(seen[0].second));
    EXPECT_EQ(log.Count("AFT Bonus IN(jackpot): Amount=500c+0r+0nr"), 1);
    EXPECT_EQ(client->GetWinCreditType(), defaultType);

    ASSERT_TRUE(sas->AFTExternalBonusAward("External Bonus", 0, 0, 70, &before, &after, false, 0));
    EXPECT_EQ(keys->Handpays().size(), 1u) << "a win starts no handpay";
    const auto win = Drain();
    ASSERT_EQ(win.size(), 1u);
    EXPECT_EQ(TStationSAS::BonusTotal(win[0].second), 70u);
    EXPECT_FALSE(TStationSAS::IsBonusJackpot(win[0].second));
    EXPECT_EQ(log.Count("AFT Bonus IN(win)"), 1);
    const auto calls = client->ledger->Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "win External Bonus 70 0"), calls.end());

    client->ledger->credit = [](int64_t) { return int64_t{0}; };   // the ledger credits nothing
    EXPECT_FALSE(sas->AFTExternalBonusAward("External Bonus", 10, 0, 0, &before, &after, false, 0));
    EXPECT_EQ(client->GetWinCreditType(), defaultType);
    EXPECT_TRUE(Drain().empty()) << "no AFT_Bonus after a refusal";
}

TEST_F(SasHooks, TicketPayInBooksTheKindOfTheTicket)
{
    struct Row {
        int kind;
        std::vector<std::string> books;
    };
    for (const Row& r : {Row{1, {"in 1006 25"}}, Row{5, {"in 1005 25"}}, Row{6, {"in 1013 25"}}, Row{7, {}}}) {
        client->ledger->books.clear();
        EXPECT_TRUE(sas->TicketPayIn(25, r.kind, nullptr, nullptr, 0)) << r.kind;
        EXPECT_EQ(client->ledger->books, r.books) << r.kind;
    }
    client->ledger->refused = credit::MT_TICKET_CASHABLE;
    EXPECT_FALSE(sas->TicketPayIn(25, 1, nullptr, nullptr, 0));
}

// Fifteen of the eighteen fields reach the printer in the printer's order, without control
// characters or the printers' delimiters; 11, 16 and 17 never.
TEST_F(SasHooks, TicketPrintHandsFifteenCleanFieldsToThePrinter)
{
    SASTicketData ticket;
    for (size_t i = 0; i < ticket.fields.size(); ++i)
        ticket.fields[i] = "F" + std::to_string(i);
    ticket.fields[1] = "Main|St^\r\n1";
    std::string result;
    EXPECT_TRUE(sas->TicketPrint(ticket, &result));
    EXPECT_EQ(result, "OK");
    ASSERT_EQ(acceptor->Printed().size(), 1u);
    const TMoneyAcceptor::TicketTexts expected = {"F6",  "F0", "Main St   1", "F2",  "F3", "F12", "F10", "F7",
                                                 "F8",  "F9", "F14",        "F15", "F4", "F13", "F5"};
    EXPECT_EQ(acceptor->Printed()[0], expected);

    acceptor->SetPrinter({true, true, false, false, "x"});
    EXPECT_FALSE(sas->TicketPrint(ticket, &result));
    EXPECT_EQ(result, "ERROR BARCODE NOT PRINTED!");
}

TEST_F(SasHooks, ThePollMirrorsThePrinterAndTakesThePrintedFlagOnce)
{
    struct Row {
        stationtest::RecordingMoneyAcceptor::Printer printer;
        bool busy, ready;
    };
    for (const Row& r : {Row{{true, true, false, true, "T1"}, false, true}, Row{{true, true, true, true, "T2"}, true, false},
                         Row{{false, true, false, true, "T3"}, false, false}}) {
        acceptor->SetPrinter(r.printer);
        sas->Poll();
        EXPECT_EQ(sas->IsTicketPrinterBusy(), r.busy) << r.printer.last;
        EXPECT_EQ(sas->IsTicketPrinterReady(), r.ready) << r.printer.last;
        EXPECT_EQ(sas->GetLastTicketText(), r.printer.last);
    }
    acceptor->ConfirmPrinted();
    sas->Poll();
    sas->Poll();
    EXPECT_TRUE(sas->TakeTicketPrinted());
    EXPECT_FALSE(sas->TakeTicketPrinted()) << "one printed ticket sets the flag once";
}

TEST_F(SasHooks, TheAftLockHoldsLock21AndAHandpayThatCannotStartEndsIt)
{
    TLocks& locks = client->GetLocks();
    sas->AFTLockRequest(0);
    app->ExecuteDeferredMethods();
    EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTLocked);
    EXPECT_TRUE(locks.IsLocked(TSASModule::kTransactionPending));
    sas->AFTUnlockRequest();
    app->ExecuteDeferredMethods();
    EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTNotLocked);
    EXPECT_FALSE(locks.IsLocked(TSASModule::kTransactionPending));

    // A handpay request of 0 takes the cash-out amount (restricted credit is not paid out).
    Credits(120, 30, 5);
    EXPECT_EQ(sas->HandpayRequest(0, 1), 1);
    EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTLockPending);
    app->ExecuteDeferredMethods();
    EXPECT_EQ(keys->Handpays(), (std::vector<stationtest::RecordingAdminKeyAccess::Handpay>{{125, 1, ""}}));
    EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTLockPending) << "the handpay started: the lock stays";

    keys->SetHandpayResult(0);
    sas->HandpayRequest(40, 2);
    app->ExecuteDeferredMethods();
    EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTNotLocked) << "nothing handed over: the lock goes";
    EXPECT_FALSE(locks.IsLocked(TSASModule::kTransactionPending));
}

// A handpay the module asked for in place of a cash-out it could not pay (a ticket the printer could
// not print, a refused transfer) settles that cash-out: its end, paid or cancelled, releases the
// transaction lock the cash-out raised, so the attendant who paid finds the station unlocked. The end
// of any other handpay leaves a transaction still pending alone.
TEST_F(SasHooks, TheHandpayOfACashOutReleasesTheTransactionLockWhenItEnds)
{
    struct Row {
        const char* name;
        bool cashOut;          // the handpay was the module's, for its cash-out
        const char* end;       // the attendant key system's action at its end
        bool released;
    };
    const Row rows[] = {
        {"the cash-out's handpay paid", true, "OnAttendantHandpayDone", true},
        {"the cash-out's handpay cancelled", true, "OnAttendantHandpayCanceled", true},
        {"another handpay paid while a ticket is pending", false, "OnAttendantHandpayDone", false},
    };
    TLocks& locks = client->GetLocks();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Credits(120, 0, 0);
        if (r.cashOut)
            EXPECT_EQ(sas->HandpayRequest(0, 1), 1);
        else
            sas->AFTLockRequest(2);
        app->ExecuteDeferredMethods();
        ASSERT_TRUE(locks.IsLocked(TSASModule::kTransactionPending));
        EXPECT_EQ(sas->IsCashoutUnderWay(), r.cashOut) << "the host's transfers from the station wait for it";
        app->PostAction(r.end, reinterpret_cast<void*>(static_cast<intptr_t>(120)));
        Drain();
        EXPECT_FALSE(sas->IsCashoutUnderWay());
        EXPECT_EQ(locks.IsLocked(TSASModule::kTransactionPending), !r.released);
        EXPECT_EQ(sas->GetAFTLockStatus(), r.released ? TSASModule::kAFTNotLocked : TSASModule::kAFTLockPending);
        sas->AFTUnlockRequest();
        app->ExecuteDeferredMethods();
        ASSERT_FALSE(locks.IsLocked(TSASModule::kTransactionPending));
    }
}

// A player's cash-out that neither the host nor a ticket can take goes to the station's hoppers
// when the ledger has some that pay: nothing is pending with the host any more (the transaction
// lock goes) and no attendant is called. A win over the cash-out limit, and a station without
// such hoppers, go to the attendant.
TEST_F(SasHooks, ACashOutNeitherTheHostNorATicketTakesGoesToTheHoppers)
{
    TLocks& locks = client->GetLocks();
    sas->CreateParam("SAS_CASHOUT_PRIORITY", "AFT", true, 1);
    sas->CreateParam("AFT_SUPPORTED", "0", true, 1);
    sas->CreateParam("TICKET_VALIDATION", "0", true, 1);
    Credits(500, 0, 0);
    struct Row {
        const char* what;
        bool hoppers;
        int reason;
        std::vector<int64_t> byHoppers;
        size_t handpays;
    };
    const Row rows[] = {
        {"the player's cash-out, hoppers that pay", true, 1, {500}, 0},
        {"a win over the cash-out limit", true, 2, {}, 1},
        {"no hoppers that pay", false, 1, {}, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        client->ledger->hoppers = r.hoppers;
        client->ledger->hopperPayouts.clear();
        const size_t before = keys->Handpays().size();
        locks.Lock(TSASModule::kTransactionPending);   // as the ledger hands the cash-out over
        EXPECT_EQ(sas->CashOut(500, r.reason), 1);
        app->ExecuteDeferredMethods();
        EXPECT_EQ(client->ledger->hopperPayouts, r.byHoppers);
        EXPECT_EQ(keys->Handpays().size() - before, r.handpays);
        if (!r.byHoppers.empty()) {
            EXPECT_FALSE(locks.IsLocked(TSASModule::kTransactionPending));
            EXPECT_EQ(sas->GetAFTLockStatus(), TSASModule::kAFTNotLocked);
        }
        sas->AFTUnlockRequest();
        app->ExecuteDeferredMethods();
        locks.Unlock(TSASModule::kTransactionPending);
    }
}

// A cash-out pressed right after the load, before the host link is up (the station's first
// seconds): the route is the one stored for the station (tickets first), not the host's nor the
// attendant's: the ticket when the printer is ready, the credit kept and the reason told while it
// is not ready yet, the hoppers when they pay; the host is not asked while its link is down.
TEST_F(SasHooks, ACashOutPressedBeforeTheHostLinkIsUpTakesTheStoredRoute)
{
    using F = TSASModule::PrinterFault;
    TLocks& locks = client->GetLocks();
    sas->CreateParam("SAS_CASHOUT_PRIORITY", "TICKET", true, 1);
    sas->CreateParam("AFT_SUPPORTED", "1", true, 1);
    sas->CreateParam("AFT_INHOUSE_ENABLED", "1", true, 1);
    sas->CreateParam("TICKET_VALIDATION", "1", true, 1);
    sas->CreateParam("TICKET_VALIDATION_TYPE", "SYSTEM", true, 1);
    ASSERT_TRUE(sas->IsLinkDown()) << "no channel yet";
    Credits(500, 0, 0);
    struct Row {
        const char* what;
        stationtest::RecordingMoneyAcceptor::Printer printer;
        bool hoppers;
        const char* paid;   // "ticket", "hoppers" or "refused"
    };
    const Row rows[] = {
        {"the printer ready", {true, true, false, true, "R"}, false, "ticket"},
        {"the printer not ready yet", {true, false, false, true, "N"}, false, "refused"},
        {"the printer not ready yet, hoppers that pay", {true, false, false, true, "H"}, true, "hoppers"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        acceptor->SetPrinter(r.printer);
        sas->Poll();
        client->ledger->hoppers = r.hoppers;
        client->ledger->hopperPayouts.clear();
        sas->GetStateStore()->SetTicketCashoutCredits(0);
        const size_t handpays = keys->Handpays().size();
        std::vector<int64_t> refused;
        stationtest::ActionLog told(*app, {"CashOutRefused"});
        locks.Lock(TSASModule::kTransactionPending);   // as the ledger hands the cash-out over
        app->PostAction("ONLINE_CashoutButtonPressed", reinterpret_cast<void*>(static_cast<intptr_t>(500)));
        Drain();
        app->ExecuteDeferredMethods();
        for (const auto& [name, value] : told.Drain())
            refused.push_back(value);
        EXPECT_EQ(sas->GetAFTCashoutCredits(), 0u) << "the host is not asked while its link is down";
        const std::string paid = sas->GetStateStore()->GetTicketCashoutCredits() == 500 ? "ticket"
                                 : client->ledger->hopperPayouts == std::vector<int64_t>{500} ? "hoppers"
                                 : refused == std::vector<int64_t>{F::kPrinterNotReady}        ? "refused"
                                                                                               : "?";
        EXPECT_EQ(paid, r.paid);
        EXPECT_EQ(keys->Handpays().size(), handpays) << "never the attendant";
        EXPECT_EQ(Credits().Sum(), 500) << "nothing booked yet";
        sas->AFTUnlockRequest();
        app->ExecuteDeferredMethods();
        locks.Unlock(TSASModule::kTransactionPending);
    }
}

TEST_F(SasHooks, TheStationIsNotIdleWhileTheOperatorMenuIsShown)
{
    MenuGui gui;
    EXPECT_TRUE(sas->IsIdle()) << "no GUI: the flags alone";
    app->SetGui(&gui);
    EXPECT_TRUE(sas->IsIdle());
    gui.shown = true;
    EXPECT_FALSE(sas->IsIdle());
    gui.shown = false;
    sas->GetStateStore()->SetIdleFlag(2, false);
    EXPECT_FALSE(sas->IsIdle());
    app->SetGui(nullptr);
}

// A ticket in the bill acceptor: given back at once while pay-in is not allowed; else it waits
// for the host, and without redemption it is given back through the hook.
TEST_F(SasHooks, ATicketInTheAcceptorIsGivenBackWithoutRedemption)
{
    static const char kCode[] = "123456789012345678";
    client->ledger->canPayIn = false;
    app->PostAction("TicketAcceptedNotConfirmed", const_cast<char*>(kCode));
    Drain();
    app->ExecuteDeferredMethods();
    EXPECT_EQ(acceptor->Returns(), 1);
    EXPECT_EQ(sas->GetStateStore()->GetBATicketState(true), TSASStateStore::kBANone);

    client->ledger->canPayIn = true;
    app->PostAction("TicketAcceptedNotConfirmed", const_cast<char*>(kCode));
    Drain();
    EXPECT_EQ(sas->GetStateStore()->GetBATicketState(true), TSASStateStore::kBAWaiting);
    app->ExecuteDeferredMethods();
    EXPECT_EQ(acceptor->Returns(), 2);
    EXPECT_EQ(sas->OnTicket_BA_StackRequest(), 1);
    EXPECT_EQ(acceptor->Stacks(), 1);
}

} // namespace

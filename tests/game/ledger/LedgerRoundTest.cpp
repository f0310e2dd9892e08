// The round's bookings of the stand-alone ledger against the database: bets committed kind by kind
// (all or none), bets given back after a restart, wins transferred with the win and credit limits.
// Rows, balance meters and meters are read back from the database.
#include <gtest/gtest.h>

#include <atomic>

#include "LedgerFixture.h"
#include "db/RollbackTransaction.h"
#include "game/credit/MoneyCodes.h"

using namespace ledgertest;
using credit::CreditArray;

namespace {

constexpr uint64_t kGame = 4711;
using Balances = std::map<int32_t, int64_t>;

// ---------------------------------------------------------------- committed bets

TEST_F(LedgerTest, CommittedBetsOfOneKindAreOneTransfer)
{
    Give(C, 100);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(10), 0);
    EXPECT_TRUE(Ledger().CommitBets("Raravize", kGame));
    EXPECT_EQ(Transfers(kGame), (std::vector<Transfer>{{"Raravize", "ST", "RARAVIZE", 10, C}}));
    EXPECT_EQ(Balance(), (Balances{{C, 90}}));
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 90)) << "read again after the commit";
    EXPECT_TRUE(Ledger().GetBets(true).IsZero()) << "the table is cleared";
    EXPECT_EQ(Ledger().GetCommittedBets(), CreditArray::Of(0, 0, 10));
    EXPECT_EQ(client->GetBetCredit(), 10) << "still shown as bet credit";
    for (int32_t meter : {53, 300, 303, 304})
        EXPECT_EQ(Row(meter), meter == 53 ? 10 : 1) << meter;
}

TEST_F(LedgerTest, CommittedBetsOfEveryKindBookTheirMeters)
{
    Give(R, 5);
    Give(N, 3);
    Give(C, 10);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(12), 0);   // 5 restricted, 3 non-restricted, 4 cashable
    EXPECT_TRUE(Ledger().CommitBets("Raravize", kGame));
    EXPECT_EQ(Transfers(kGame), (std::vector<Transfer>{{"Raravize", "ST", "RARAVIZE", 4, C},
                                                       {"Raravize", "ST", "RARAVIZE", 3, N},
                                                       {"Raravize", "ST", "RARAVIZE", 5, R}}));
    EXPECT_EQ(Balance(), (Balances{{C, 6}}));
    EXPECT_EQ(Row(53), 12);
    EXPECT_EQ(Row(55), 5);
    EXPECT_EQ(Row(56), 3);
}

TEST_F(LedgerTest, ACommitThatCannotBeBookedLeavesNothingAndFails)
{
    InstallFaults();
    struct Case {
        const char* name;
        std::function<void()> fault;
        const char* event;   // expected first game event, "" for none
    };
    const Case cases[] = {
        // The ledger still believes in 5 restricted; the database has 2.
        {"a kind the balance does not cover",
         [this] {
             manager->ExecuteSync<TGameDBSrv>([this](TGameDBSrv* p, Stmt&, Tr&) {
                 p->transfer_credit("Test debit", 1, Station(), "RARAVIZE", 3, R);
             });
         },
         "BetsClose:ERROR:Player does not have enough restricted credit."},
        // The transfers go through, the games meter refuses: the commit is rolled back whole.
        {"a meter that cannot be booked", [this] { RefuseWrites(*manager, 300); }, ""},
    };
    uint64_t game = kGame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Events();
        const Balances before = {{R, 5}, {C, 20}};
        for (const auto& [type, value] : before) {
            const int64_t now = Row(type) == -999 ? 0 : Row(type);
            if (value > now) Give(type, value - now);
        }
        Refresh();
        ASSERT_EQ(Ledger().AddBet(9), 0);   // 5 restricted and 4 cashable
        c.fault();
        ++game;
        EXPECT_FALSE(Ledger().CommitBets("Raravize", game));
        RefuseWrites(*manager, 0);
        EXPECT_TRUE(Transfers(game).empty());
        EXPECT_EQ(Row(C), 20) << "the cashable transfer was rolled back too";
        EXPECT_EQ(Row(300), -999);
        EXPECT_EQ(Row(53), -999);
        EXPECT_TRUE(Ledger().GetBets(true).IsZero());
        EXPECT_TRUE(Ledger().GetCommittedBets().IsZero());
        EXPECT_EQ(Ledger().GetActiveRoundId(), game) << "the round stays open with nothing committed";
        const auto events = Events();
        if (*c.event) {
            ASSERT_FALSE(events.empty());
            EXPECT_EQ(events.front(), c.event);
        }
        Ledger().ResetRound();
        // Put the restricted balance back for the next case.
        const int64_t restricted = Row(R);
        if (restricted < 5) Give(R, 5 - restricted);
    }
}

TEST_F(LedgerTest, ACommitRetriedAfterALockConflictBooksTheBetsOnce)
{
    Give(C, 100);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(30), 0);
    // Another connection holds the station's cashable balance: the first attempt fails on it.
    RowHolder holder(Station(), C);
    std::atomic<int> conflicts{0};
    manager->retryPause = [&] {
        ++conflicts;
        holder.Release();
        return 1u;
    };
    EXPECT_TRUE(Ledger().CommitBets("Raravize", kGame));
    EXPECT_GE(conflicts, 1);
    EXPECT_EQ(Transfers(kGame), (std::vector<Transfer>{{"Raravize", "ST", "RARAVIZE", 30, C}}));
    EXPECT_EQ(Balance(), (Balances{{C, 70}}));
    EXPECT_EQ(Row(300), 1);
    EXPECT_EQ(Row(53), 30);
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 70));
    EXPECT_TRUE(Ledger().GetBets(true).IsZero());
    EXPECT_EQ(Ledger().GetCommittedBets(), CreditArray::Of(0, 0, 30));
}

// ---------------------------------------------------------------- restored bets

// The station stops somewhere between placing the bets and paying the round and starts again; the
// bets of the unfinished round come back exactly as they were staked, and a round is never
// debited twice. The meters count what the round's transfers hold: its bets stay counted as bets
// (and the round as a game), and the credit given back is counted by the caller's work joined to
// the give-back (the game client books it as won), in the same transaction.
TEST_F(LedgerTest, BetsRestoredAfterARestartComeBackOnceAndByKind)
{
    enum class Stop { BeforeCommit, AfterCommit };
    struct Case {
        const char* name;
        Stop stop;
        int64_t savedCredit;   // the credits on the table saved with the bets (their sum)
        bool checkHolds;
        Balances after;
    };
    // 8 restricted and 10 cashable; bets of 9 take 8 restricted and 1 cashable; 9 stay available.
    const Case cases[] = {
        {"stopped before the commit", Stop::BeforeCommit, 9, true, {{R, 8}, {C, 10}}},
        {"stopped after the commit", Stop::AfterCommit, 9, true, {{R, 8}, {C, 10}}},
        {"after the commit, the saved bets do not match", Stop::AfterCommit, 5, false, {{C, 9}}},
    };
    const int32_t meters[] = {53, 54, 55, 300, 303, 304, 107, 108, 207, 208};
    const auto read = [&] {
        std::map<int32_t, int64_t> now;
        for (int32_t meter : meters)
            now[meter] = Row(meter) == -999 ? 0 : Row(meter);
        return now;
    };
    uint64_t game = kGame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++game;
        Restart();
        for (int32_t type : {R, C}) {
            const int64_t want = type == R ? 8 : 10;
            const int64_t now = Row(type) == -999 ? 0 : Row(type);
            if (now < want) Give(type, want - now);
            if (now > want)
                manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
                    p->transfer_credit("Test debit", 1, Station(), "RARAVIZE", now - want, type);
                });
        }
        Refresh();
        const std::map<int32_t, int64_t> before = read();
        ASSERT_EQ(Ledger().AddBet(9), 0);
        const CreditArray bets = Ledger().GetBets(true);
        ASSERT_EQ(bets, CreditArray::Of(0, 8, 1));
        if (c.stop == Stop::AfterCommit) {
            ASSERT_TRUE(Ledger().CommitBets("Raravize", game));
        }

        Restart();
        Refresh();
        Ledger().RestoreRound(game, bets);
        std::vector<int64_t> counted;
        const credit::JoinedWork countWon = [&](int64_t credits) {
            counted.push_back(credits);
            counters->IncrementWinsCounters(static_cast<uint64_t>(credits));
        };
        EXPECT_EQ(Ledger().RestoreBets(c.savedCredit, bets, countWon), c.checkHolds);
        EXPECT_EQ(Balance(), c.after);
        EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, c.after.count(R) ? c.after.at(R) : 0, c.after.at(C)));
        EXPECT_EQ(Ledger().GetActiveRoundId(), 0u);
        EXPECT_EQ(counted, c.stop == Stop::AfterCommit ? std::vector<int64_t>{9} : std::vector<int64_t>{})
            << "the credit given back is counted once, and only when there was some";

        // Debited at most once: what left the station in this round, net.
        int64_t net = 0;
        int64_t sent = 0;
        int64_t sentRestricted = 0;
        int64_t received = 0;
        for (const Transfer& t : Transfers(game)) {
            net += t.from == "ST" ? -t.value : t.value;
            (t.from == "ST" ? sent : received) += t.value;
            if (t.from == "ST" && t.type == R) sentRestricted += t.value;
        }
        EXPECT_EQ(net, c.checkHolds ? 0 : -9);
        // Every group of bet and win meters moved by what the round's transfers hold, no meter went
        // back, and the round counts as a game once its bets were committed.
        const std::map<int32_t, int64_t> after = read();
        for (int32_t meter : meters) {
            // 55 restricted bets; 300, 303, 304 games; odd ids bets, even ids wins.
            const int64_t expected = meter == 55     ? sentRestricted
                                     : meter >= 300  ? (c.stop == Stop::AfterCommit ? 1 : 0)
                                     : meter % 2 == 1 ? sent
                                                      : received;
            EXPECT_EQ(after.at(meter) - before.at(meter), expected) << meter;
        }
        if (c.stop == Stop::AfterCommit) {
            const auto rows = Transfers(game);
            ASSERT_GE(rows.size(), 4u);
            EXPECT_EQ(rows[2], (Transfer{"Raravize", "RARAVIZE", "ST", 1, C}));
            EXPECT_EQ(rows[3], (Transfer{"Raravize", "RARAVIZE", "ST", 8, R})) << "restricted comes back restricted";
        }
    }
}

// The saved value of an unfinished round is checked before its bets come back: the credit left
// beside the bets (CREDITS_ON_TABLE as the station saves it), or, for a round saved by the builds
// that stored the bets on the table there, the bets. Any other value fails the check, and the
// machine keeps the bets.
TEST_F(LedgerTest, ARestoredRoundIsCheckedAgainstTheCreditLeftOrTheBetsSavedInBetween)
{
    struct Case {
        const char* name;
        int64_t saved;   // CREDITS_ON_TABLE of the round
        bool checkHolds;
    };
    // 20 cashable, bets of 6: 14 left beside them.
    const Case cases[] = {
        {"the credit left beside the bets", 14, true},
        {"the bets on the table, as builds in between saved them", 6, true},
        {"neither", 9, false},
    };
    uint64_t game = kGame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++game;
        Restart();
        const int64_t now = Row(C) == -999 ? 0 : Row(C);
        if (now < 20) Give(C, 20 - now);
        if (now > 20)
            manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
                p->transfer_credit("Test debit", 1, Station(), "RARAVIZE", now - 20, C);
            });
        Refresh();
        ASSERT_EQ(Ledger().AddBet(6), 0);
        const CreditArray bets = Ledger().GetBets(true);
        ASSERT_TRUE(Ledger().CommitBets("Raravize", game));

        Restart();
        Refresh();
        Ledger().RestoreRound(game, bets);
        EXPECT_EQ(Ledger().RestoreBets(c.saved, bets, {}), c.checkHolds);
        EXPECT_EQ(Balance(), (Balances{{C, c.checkHolds ? 20 : 14}}));
    }
}

// The count of the credit given back is part of the give-back: when it cannot be booked, the bets
// stay with the game account and nothing is counted.
TEST_F(LedgerTest, ABetGiveBackWhoseCountFailsGivesNothingBack)
{
    Give(C, 20);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(9), 0);
    const CreditArray bets = Ledger().GetBets(true);
    ASSERT_TRUE(Ledger().CommitBets("Raravize", kGame));
    const int64_t wins = Row(54) == -999 ? 0 : Row(54);

    Restart();
    Refresh();
    Ledger().RestoreRound(kGame, bets);
    const credit::JoinedWork refused = [&](int64_t credits) {
        counters->IncrementWinsCounters(static_cast<uint64_t>(credits));
        throw RollbackTransaction("the count cannot be booked");
    };
    EXPECT_FALSE(Ledger().RestoreBets(9, bets, refused));
    EXPECT_EQ(Transfers(kGame), (std::vector<Transfer>{{"Raravize", "ST", "RARAVIZE", 9, C}}));
    EXPECT_EQ(Balance(), (Balances{{C, 11}}));
    EXPECT_EQ(Row(54) == -999 ? 0 : Row(54), wins);
}

// ---------------------------------------------------------------- wins

TEST_F(LedgerTest, WinsStayOnTheCreditUpToTheLimitsAndTheRestIsCashedOut)
{
    struct Case {
        const char* name;
        int64_t credit;        // cashable credit before the round's bet of 10
        const char* maxCredits;
        const char* maxWin;
        bool online;           // a handler of "ONLINE_CashoutLimit" is registered
        int64_t win;
        int64_t kept;          // booked as machine-paid win (meter 565)
        int64_t cashout;
    };
    const Case cases[] = {
        {"within the limits", 110, "1000", "0", false, 50, 50, 0},
        {"500 on 800 with a limit of 1000: handpay", 810, "1000", "0", false, 500, 200, 300},
        {"500 on 800 with a limit of 1000: online", 810, "1000", "0", true, 500, 200, 300},
        {"credit already above the limit", 1210, "1000", "0", false, 500, 0, 500},
        {"at the win limit", 110, "0", "500", false, 500, 0, 500},
    };
    uint64_t game = kGame;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++game;
        Restart();
        Drain();
        app->GetParam("MAX_CREDITS", 15)->SetValue(c.maxCredits);
        app->GetParam("MAX_WIN_LIMIT", 15)->SetValue(c.maxWin);
        std::vector<int64_t> online;
        if (c.online)
            app->AddActionListener("ONLINE_CashoutLimit", new wsfwk_sdl2::TahLambda([&](const std::string&, void* v) {
                                       online.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(v)));
                                   }),
                                   wsfwk_sdl2::AHT_MAIN);
        const int64_t row565 = Row(565) == -999 ? 0 : Row(565);
        const int64_t row54 = Row(54) == -999 ? 0 : Row(54);
        const int64_t now = Row(C) == -999 ? 0 : Row(C);
        if (now < c.credit) Give(C, c.credit - now);
        if (now > c.credit)
            manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
                p->transfer_credit("Test debit", 1, Station(), "RARAVIZE", now - c.credit, C);
            });
        Refresh();
        ASSERT_EQ(Ledger().AddBet(10), 0);
        ASSERT_TRUE(Ledger().CommitBets("Raravize", game));
        const size_t handpaysBefore = keys->Handpays().size();

        EXPECT_EQ(Ledger().WinCreditsPayin("Raravize", c.win, game), TBalanceManager::WIN_PAID);
        counters->GetCounter(565);   // the queued machine-paid meter has been written before this read
        manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, Stmt&, Tr&) {});
        Drain();
        EXPECT_EQ(Row(C), c.credit - 10 + c.win) << "the whole win is transferred";
        EXPECT_EQ(Ledger().GetCredits().Sum(), c.credit - 10 + c.win);
        EXPECT_EQ(Row(54) - row54, c.win);
        EXPECT_EQ((Row(565) == -999 ? 0 : Row(565)) - row565, c.kept) << "never negative";
        EXPECT_EQ(Transfers(game).back(), (Transfer{"Raravize", "RARAVIZE", "ST", c.win, C}));
        const auto handpays = keys->Handpays();
        std::vector<stationtest::RecordingAdminKeyAccess::Handpay> started(handpays.begin() + handpaysBefore,
                                                                          handpays.end());
        if (c.cashout == 0) {
            EXPECT_TRUE(started.empty());
            EXPECT_TRUE(online.empty());
        } else if (c.online) {
            EXPECT_TRUE(started.empty());
            EXPECT_EQ(online, std::vector<int64_t>{c.cashout});
        } else {
            EXPECT_EQ(started, (std::vector<stationtest::RecordingAdminKeyAccess::Handpay>{
                                   {-c.cashout, IAdminKeyAccess::HANDPAY_WIN, "Raravize"}}));
        }
        EXPECT_LE(c.cashout, c.win);
    }
}

TEST_F(LedgerTest, AFailedWinTransferChangesNothing)
{
    InstallFaults();
    Give(C, 100);
    Refresh();
    ASSERT_EQ(Ledger().AddBet(10), 0);
    ASSERT_TRUE(Ledger().CommitBets("Raravize", kGame));
    RefuseWrites(*manager, 54);   // the win meter cannot be booked
    EXPECT_EQ(Ledger().WinCreditsPayin("Raravize", 40, kGame), TBalanceManager::WIN_LEDGER_FAILED);
    RefuseWrites(*manager, 0);
    EXPECT_EQ(Row(C), 90);
    EXPECT_EQ(Transfers(kGame).size(), 1u) << "only the bet";
    EXPECT_EQ(Ledger().GetCredits(), CreditArray::Of(0, 0, 90));
    EXPECT_TRUE(keys->Handpays().empty());
    EXPECT_EQ(Ledger().GetActiveRoundId(), kGame) << "the round stays open for recovery";
}

TEST_F(LedgerTest, AnExternalBonusOfNothingIsRefused)
{
    EXPECT_EQ(Ledger().WinCreditsPayin("External Bonus", 0, 0), TBalanceManager::WIN_LEDGER_FAILED);
    EXPECT_TRUE(Transfers(0).empty());
}

} // namespace

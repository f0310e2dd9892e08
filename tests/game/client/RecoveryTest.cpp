// Recovery of the round the station is registered in, from a seeded BETS_HISTORY row and the
// round's credit transfers: the saved bets back on the board as the round's committed bets (kind
// by kind as they were staked), or their credit given back; bets saved but never debited are
// debited now or voided; a lock set meanwhile stays set, untouched and unannounced.
#include "RaravizeClientFixture.h"

namespace clienttest {
namespace {

// Seeds a saved round directly in the database, lets the client take it up again, and compares
// what the board, the ledger, the rows and the locks then hold. SavedRound registers the client in
// a new round and writes its bet row; Transfer then needs the game id it returns, and Credits sets
// what the player holds apart from the round. Whether station-to-game transfers exist decides if
// the saved bets count as debited. Tests that loop over cases share one client, ledger and board,
// so they reset these between cases. The action log watches the names below and is drained just
// before the call under test.
const std::vector<std::string> kLockActions = {"OnClientUnlock", "OnClientLock", "OnClientOutOfOrderLock",
                                               "onUserLevelUnlocked", "ClientClearBets"};

class Recovery : public ClientTest {
public:
    void SetUp() override
    {
        ClientTest::SetUp();
        // Settings are read when the client loads, so this has to come after the base SetUp has
        // made the app and before LoadClient.
        app->SetParam("OUT_OF_ORDER", "1");
        LoadClient();
        log = std::make_unique<stationtest::ActionLog>(*app, kLockActions);
    }
    void TearDown() override
    {
        // The log was built on the app, which the base TearDown destroys, so it has to go first.
        log.reset();
        ClientTest::TearDown();
    }
    // Registers the station in a new round whose saved bets are red and a straight 17.
    int64_t SavedRound(int64_t red, int64_t seventeen)
    {
        const int64_t game = NewGame();
        // EXPECT and not ASSERT, because an ASSERT macro cannot be used in a function that returns
        // a value.
        EXPECT_EQ(client->RegisterClient(game), 0);
        const Cell s17 = Straight(17);
        // CLIENT_IP holds the station id, the same key SavedRows looks up. X15Y7 is the red cell,
        // and the column for 17 is built from its board cell. CREDITS_ON_TABLE must be the sum of
        // the cells: 40 on red and 10 on 17 give 50.
        Query("insert into BETS_HISTORY (GAME_ID, CLIENT_IP, CREDITS_ON_TABLE, X15Y7, X" + std::to_string(s17.x) + "Y" +
              std::to_string(s17.y) + ") values (" + std::to_string(game) + ", " + Quoted() + ", " +
              std::to_string(red + seventeen) + ", " + std::to_string(red) + ", " + std::to_string(seventeen) + ")");
        return game;
    }
    // A bet transfer of the round from the station to the game account.
    void Transfer(int64_t game, int32_t creditType, int64_t value, bool toStation = false)
    {
        // By default the credit goes from the station to the game, as a stake does; toStation
        // swaps the two ends, which makes it a win paid out. Type 10 comes back as the restricted
        // part of a CreditArray and type 11 as the cashable part.
        const std::string from = toStation ? "'RARAVIZE'" : Quoted();
        const std::string to = toStation ? Quoted() : "'RARAVIZE'";
        Query("insert into CREDIT_TRANSFERS (TRANSFER_ID, REASON, FROM_IP, TO_IP, GAME_ID, CREDIT_VALUE, CREDIT_TYPE) "
              "values (gen_id(GEN_CREDIT_TRANSFERS_ID, 1), 'Raravize', " + from + ", " + to + ", " +
              std::to_string(game) + ", " + std::to_string(value) + ", " + std::to_string(creditType) + ")");
    }
    // Calls add up until ClearCalls, so an empty result covers everything since then. The
    // recording pointer is set only by the fixture's default ledger factory; a test with its own
    // factory could not use this.
    std::vector<std::string> LedgerCalls(const char* prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : recording->Calls())
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }

    std::unique_ptr<stationtest::ActionLog> log;
};

// The code is what RecoverBets returns: 0 with bets recovered, 1 with none. A zero onBoard also
// means that no round may be active afterwards.
struct RecoverCase {
    const char* name;
    bool saved;
    bool locked;
    int code;
    int64_t onBoard;
    CreditArray committed;
};

TEST_F(Recovery, RecoverBetsPutsTheSavedRoundBackAsItWasStaked)
{
    // The stakes of 40 and 10 put 50 on the board, while the transfers of 20 and 30 split the same
    // 50 by credit kind.
    const RecoverCase cases[] = {
        {"nothing saved", false, false, 1, 0, {}},
        {"one saved round", true, false, 0, 50, CreditArray::Of(0, 20, 30)},
        {"one saved round while the station is locked", true, true, 0, 50, CreditArray::Of(0, 20, 30)},
    };
    for (const RecoverCase& c : cases) {
        SCOPED_TRACE(c.name);
        ledger->ResetRound();
        client->GetLocks().SetLockMask(0);
        int64_t game = NewGame();
        if (c.saved) {
            game = SavedRound(40, 10);
            Transfer(game, 10, 20);
            Transfer(game, 11, 30);
        } else {
            // The round is registered even without a row, so recovery runs for a known round that
            // has no bets.
            ASSERT_EQ(client->RegisterClient(game), 0);
        }
        // Amounts unlike the round's 20 and 30, so that any credit wrongly given back or taken
        // would show.
        Credits(5, 6, 7);
        if (c.locked)
            client->GetLocks().Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
        const uint64_t mask = client->GetLocks().GetLockMask();
        // Drained after registering and locking, so that what is logged later comes from the
        // recovery itself.
        log->Drain();

        EXPECT_EQ(client->RecoverBets(), c.code);
        EXPECT_EQ(bets->GetTotalBet(), c.onBoard);
        EXPECT_EQ(ledger->GetCredits(), CreditArray::Of(5, 6, 7)) << "the player's own credits come back";
        // GetBets(true) reads the bets still on the table, GetBets(false) those already committed.
        EXPECT_EQ(ledger->GetBets(true).Sum(), 0) << "nothing lies on the table after a commit";
        EXPECT_EQ(ledger->GetBets(false), c.committed) << "committed kind by kind";
        EXPECT_EQ(ledger->GetActiveRoundId(), c.onBoard ? static_cast<uint64_t>(game) : 0u);
        EXPECT_EQ(client->GetLocks().GetLockMask(), mask) << "the lock table is as it was";
        EXPECT_TRUE(log->DrainNames().empty()) << "no lock action, no unlock notification";
        EXPECT_FALSE(client->IsBetsOpen());
        EXPECT_TRUE(LedgerCalls("commit").empty()) << "a committed round is not debited again";
        EXPECT_TRUE(HasEvent(c.saved ? "Recover:Bets(50 credit) placed to playboard." : "Recover:No bets in DB."));
        bets->ClearBets();
    }
}

TEST_F(Recovery, ARecoveredRoundIsNotSavedOrCommittedAgain)
{
    const int64_t game = SavedRound(40, 10);
    // One cashable transfer for the full 50 marks the whole stake as debited.
    Transfer(game, 11, 50);
    Credits(0, 0, 100);
    ASSERT_EQ(client->RecoverBets(), 0);
    // Cleared after the recovery, so the check below sees just what SaveBets does.
    recording->ClearCalls();
    EXPECT_EQ(client->SaveBets(), 0);
    EXPECT_TRUE(LedgerCalls("commit").empty());
    EXPECT_EQ(SavedRows(game), 1);
    EXPECT_EQ(bets->GetTotalBet(), 50) << "the board keeps the round's bets for the win";
    EXPECT_EQ(ledger->GetBets(false).Sum(), 50);
}

TEST_F(Recovery, BetsSavedButNeverDebitedAreDebitedOnceOrVoided)
{
    struct Case {
        const char* name;
        int64_t cashable;
        int code;
        bool debited;
    };
    // No transfer is seeded here, which is what makes the bets undebited. The stake is 50: a
    // credit of 100 covers it and is debited, a credit of 30 does not and the bets are voided.
    const Case cases[] = {{"the credit covers them", 100, 0, true}, {"the credit no longer covers them", 30, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ledger->ResetRound();
        // Without this the first case's commit would still be listed when the second expects none.
        recording->ClearCalls();
        const int64_t game = SavedRound(40, 10);
        Credits(0, 0, c.cashable);
        // The debit has to go through although the station is locked.
        client->GetLocks().Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);

        EXPECT_EQ(client->RecoverBets(), c.code);
        if (c.debited) {
            // The player holds cashable credit only, so the whole 50 is taken from that kind.
            EXPECT_EQ(LedgerCalls("commit"),
                      (std::vector<std::string>{"commit Raravize " + std::to_string(game) + " " +
                                                CreditArray::Of(0, 0, 50).ToString()}));
            EXPECT_EQ(ledger->GetActiveRoundId(), static_cast<uint64_t>(game));
            EXPECT_EQ(bets->GetTotalBet(), 50);
            EXPECT_EQ(SavedRows(game), 1) << "the saved row stays until the round is settled";
        } else {
            EXPECT_TRUE(LedgerCalls("commit").empty());
            EXPECT_EQ(ledger->GetActiveRoundId(), 0u) << "no round to pay a win on";
            EXPECT_EQ(bets->GetTotalBet(), 0) << "the void bets are off the board";
            EXPECT_EQ(SavedRows(game), 0);
            // Voiding costs the player nothing: the 30 stay as they were.
            EXPECT_EQ(ledger->GetAvailableCredits(), CreditArray::Of(0, 0, 30));
        }
        client->GetLocks().SetLockMask(0);
        bets->ClearBets();
    }
}

TEST_F(Recovery, RestoreBetsCreditGivesEachKindBackOnceAndCountsIt)
{
    for (const bool keepOnBoard : {false, true}) {
        SCOPED_TRACE(keepOnBoard ? "kept on the board" : "board cleared");
        ledger->ResetRound();
        recording->ClearCalls();
        const int64_t game = SavedRound(40, 10);
        Transfer(game, 10, 20);
        Transfer(game, 11, 30);
        Credits(0, 0, 100);
        client->GetLocks().Lock(TAnyGameClient::LOCK_OUT_OF_ORDER);
        const uint64_t mask = client->GetLocks().GetLockMask();
        counters->GetCounter(54, nullptr, true);
        // A negative reading is taken as 0, so the difference below is measured from zero: from -1
        // to 50 it would otherwise come out as 51.
        const int64_t winsBefore = std::max<int64_t>(counters->GetCounter(54, nullptr, true), 0);
        // Both values start above zero, so reading 0 afterwards proves that the restore reset
        // them.
        client->SetLastWin(70);   // the round before was won
        client->SetWonCredit(70);
        log->Drain();

        EXPECT_EQ(client->RestoreBetsCredit(keepOnBoard), 0);
        EXPECT_EQ(client->GetLastWin(), 0) << "the round given back won nothing: LAST WIN reads 0";
        EXPECT_EQ(client->GetWonCredit(), 0) << "and WIN, which the layouts latch from the won credit";
        // The recorded call lists the credit given back by kind, then the saved total of 50, then
        // the committed bets, so all three must agree.
        EXPECT_EQ(LedgerCalls("restore"), (std::vector<std::string>{"restore " + CreditArray::Of(0, 20, 30).ToString() +
                                                                    " 50 " + CreditArray::Of(0, 20, 30).ToString()}))
            << "the ledger checks the round's saved CREDITS_ON_TABLE and the committed bets";
        EXPECT_EQ(ledger->GetActiveRoundId(), 0u);
        EXPECT_EQ(SavedRows(game), 0) << "a restored round cannot be restored twice";
        EXPECT_EQ(bets->GetTotalBet(), keepOnBoard ? 50 : 0);
        EXPECT_EQ(ledger->GetBets(true).Sum(), keepOnBoard ? 50 : 0) << "bets kept on the board lie on the table";
        EXPECT_EQ(counters->GetCounter(54, nullptr, true) - winsBefore, 50) << "the given-back credit is counted as won";
        EXPECT_EQ(client->GetLocks().GetLockMask(), mask);
        const auto actions = log->DrainNames();
        // Just these two names are counted; other watched actions may arrive without failing the
        // test.
        EXPECT_EQ(std::count(actions.begin(), actions.end(), "OnClientUnlock") +
                      std::count(actions.begin(), actions.end(), "OnClientOutOfOrderLock"),
                  0);
        client->GetLocks().SetLockMask(0);
        bets->ClearBets();
        // Kept bets stand both on the board and on the ledger's table, 50 in each, so both are
        // emptied.
        ledger->ClearTableBets();
    }
}

TEST_F(Recovery, RestoringBetsThatWereNeverDebitedGivesNothingBack)
{
    // The row claims 50 on the table but no transfer backs it. Giving it back would turn the
    // player's 100 into 150, so the row is dropped and the credit stays.
    const int64_t game = SavedRound(40, 10);
    Credits(0, 0, 100);
    EXPECT_EQ(client->RestoreBetsCredit(false), 0);
    EXPECT_TRUE(LedgerCalls("restore").empty());
    EXPECT_EQ(SavedRows(game), 0);
    EXPECT_EQ(bets->GetTotalBet(), 0);
    EXPECT_EQ(ledger->GetAvailableCredits(), CreditArray::Of(0, 0, 100));
}

TEST_F(Recovery, WinsCountAsHandledOnceTheRoundsWinWasTransferred)
{
    // This round has its stake transfer but none back to the station, so its win does not count as
    // handled.
    const int64_t lost = SavedRound(40, 10);
    Transfer(lost, 11, 50);
    EXPECT_FALSE(client->WereWinsHandled(static_cast<uint64_t>(lost)));
    const int64_t won = SavedRound(40, 10);
    Transfer(won, 11, 50);
    // The 80 going back to the station is the sole difference from the round above, and it flips
    // the answer.
    Transfer(won, 11, 80, true);
    EXPECT_TRUE(client->WereWinsHandled(static_cast<uint64_t>(won)));
    recording->winPending = true;
    EXPECT_FALSE(client->WereWinsHandled(static_cast<uint64_t>(won))) << "the ledger still holds it as pending";
    // Round 0 counts as handled even though winPending is still set.
    EXPECT_TRUE(client->WereWinsHandled(0));
}

} // namespace
} // namespace clienttest

// The database's side of the station's credit: every money record and credit transfer moves the
// station's balance meters (10 restricted, 11 cashable, 12 non-restricted) by the kind of its money
// or credit type, and a transfer the sender's balance does not cover is refused.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "support/db/TestDatabase.h"

namespace {

using Balances = std::map<int32_t, int64_t>;   // meter -> value, absent without a row

class BalanceMeters : public ::testing::Test {
protected:
    // One manager serves the whole suite, so the tests share a database; they keep apart by giving
    // each case a client name of its own.
    static void SetUpTestSuite() { sManager = stationtest::MakeManager(); }
    static void TearDownTestSuite() { sManager.reset(); }

    template <class R, class F>
    R OnDB(F f, R def = R())
    {
        // Capturing f by reference holds because the call is synchronous: f has run before OnDB
        // returns. The statement and transaction offered to the job are left unused, as the tests
        // only call methods of p.
        return sManager->ExecuteSync<TGameDBSrv, R>(
            [&f](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) -> R { return f(p); }, def,
            0, false, true, false);
    }

    Balances Of(const std::string& client)
    {
        Balances values;
        for (int32_t meter : {10, 11, 12}) {
            // The -1 set here is the mark for a missing row: a meter still at -1 after the read is
            // left out of the map. A row holding 0 is kept, so an emptied meter differs from one
            // that never moved.
            int64_t value = -1;
            OnDB<int>([&](TGameDBSrv* p) { return p->GetCounter(client, meter, &value); });
            if (value != -1) values[meter] = value;
        }
        return values;
    }

    static std::unique_ptr<TDBManager> sManager;
};

std::unique_ptr<TDBManager> BalanceMeters::sManager;

TEST_F(BalanceMeters, MoneyRecordsMoveTheBalanceOfTheirKind)
{
    struct Case {
        const char* name;
        // Returns a negative number on failure; zero or any positive number, such as a record id,
        // passes.
        std::function<int(TGameDBSrv*, const std::string&)> book;
        Balances after;
    };
    // MoneyIn takes units and the meters hold credits, here 100 to the unit: 2.5 units of type
    // 1002 put 250 on meter 11. The last argument tells a confirmed record (1) from a pending one
    // (0), and a pending one leaves no meter row.
    const Case cases[] = {
        {"cashable key money", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 1002, 2.5, 1); },
         {{11, 250}}},
        {"a bill", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 2004, 1.0, 1); }, {{11, 100}}},
        {"restricted AFT", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 1003, 1.0, 1); },
         {{10, 100}}},
        {"non-restricted ticket", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 1013, 1.0, 1); },
         {{12, 100}}},
        {"restricted to another system", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 1017, 1.0, 1); },
         {{10, 100}}},
        {"pending: nothing yet", [](TGameDBSrv* p, const std::string& c) { return p->MoneyIn(c, 1, 2000, 1.0, 0); }, {}},
        {"pending, then confirmed",
         [](TGameDBSrv* p, const std::string& c) {
             // The record is booked as pending, and the 100 credits reach meter 11 only through
             // MoneyConfirm, which needs the id returned here.
             const int id = p->MoneyIn(c, 1, 2000, 1.0, 0);
             return p->MoneyConfirm(id) == 0 ? id : -1;
         },
         {{11, 100}}},
        {"paid in, paid out",
         [](TGameDBSrv* p, const std::string& c) {
             // MoneyIn counts in units but MoneyOut in credits: 3.0 units give 300, and taking 120
             // leaves 180 on meter 12. MoneyOut reports success with a positive number, turned
             // into 0 for the check below.
             p->MoneyIn(c, 1, 1009, 3.0, 1);
             return p->MoneyOut(c, 1, 1009, 120, 12) > 0 ? 0 : -1;
         },
         {{12, 180}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string client = "BM_MONEY_" + std::to_string(++n);
        EXPECT_GE(OnDB<int>([&](TGameDBSrv* p) { return c.book(p, client); }), 0);
        // Comparing the whole map also proves that no other balance meter got a row.
        EXPECT_EQ(Of(client), c.after);
    }
}

TEST_F(BalanceMeters, TransfersMoveBothSidesAndNeverMoreThanTheSenderHolds)
{
    // "ST" at either end stands for the client of the case. The expected result is 0 for a
    // transfer made, -2 for one the sender's balance does not cover and -1 for a value below one.
    struct Step {
        const char* from;
        const char* to;
        int64_t value;
        int32_t type;
        int result;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Balances after;
    };
    // In the refused case 70 credits of type 11 come in, then 71 of type 11 exceed them and 1 of
    // type 10 finds no balance of its kind, so meter 11 stays at 70. In the next case 5 in and 5
    // out leave meter 10 with a row of 0, which is why it is expected as {10, 0} and not as
    // absent.
    const Case cases[] = {
        {"a win comes from the game account", {{"RARAVIZE", "ST", 70, 11, 0}}, {{11, 70}}},
        {"a bet goes to it", {{"RARAVIZE", "ST", 70, 11, 0}, {"ST", "RARAVIZE", 30, 11, 0}}, {{11, 40}}},
        {"a bet of a kind the station lacks is refused",
         {{"RARAVIZE", "ST", 70, 11, 0}, {"ST", "RARAVIZE", 71, 11, -2}, {"ST", "RARAVIZE", 1, 10, -2}},
         {{11, 70}}},
        {"each kind on its own meter",
         {{"RARAVIZE", "ST", 5, 10, 0}, {"RARAVIZE", "ST", 6, 12, 0}, {"ST", "RARAVIZE", 5, 10, 0}},
         {{10, 0}, {12, 6}}},
        {"other credit types leave the balance alone", {{"RARAVIZE", "ST", 9, 13, 0}}, {}},
        {"nothing below one credit", {{"RARAVIZE", "ST", 0, 11, -1}}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string client = "BM_TRANSFER_" + std::to_string(++n);
        // The order counts, as each step is judged against the balance the earlier ones left.
        for (const Step& s : c.steps) {
            const std::string from = std::string(s.from) == "ST" ? client : s.from;
            const std::string to = std::string(s.to) == "ST" ? client : s.to;
            EXPECT_EQ(OnDB<int>([&](TGameDBSrv* p) { return p->transfer_credit("Raravize", 1, from, to, s.value, s.type); }),
                      s.result);
        }
        EXPECT_EQ(Of(client), c.after);
    }
}

TEST_F(BalanceMeters, TransfersOfAGameAreSummedByCreditType)
{
    const std::string client = "BM_BY_TYPE";
    // The two transfers of game 1 come first to cover the bets that follow. Single results are not
    // looked at here; a refused transfer would show in the sums below.
    OnDB<int>([&](TGameDBSrv* p) {
        p->transfer_credit("Key", 1, "RARAVIZE", client, 100, 10);
        p->transfer_credit("Key", 1, "RARAVIZE", client, 100, 11);
        p->transfer_credit("Raravize", 7, client, "RARAVIZE", 40, 10);
        p->transfer_credit("Raravize", 7, client, "RARAVIZE", 25, 11);
        p->transfer_credit("Raravize", 7, "RARAVIZE", client, 10, 11);
        p->transfer_credit("Raravize", 8, client, "RARAVIZE", 5, 11);
        return 0;
    });
    const auto net = OnDB<std::map<int32_t, int64_t>>([&](TGameDBSrv* p) { return p->GetCreditTransfersByType(client, 7); });
    // Seen from the client, what it sends counts as negative: type 10 gives -40 and type 11 gives
    // -25 + 10 = -15. The funding of game 1 and the 5 credits of game 8 must not appear.
    EXPECT_EQ(net, (std::map<int32_t, int64_t>{{10, -40}, {11, -15}}));
    // The total over the types of the same game: -40 - 15 = -55.
    EXPECT_EQ(OnDB<int64_t>([&](TGameDBSrv* p) { return p->GetCreditTransfersForGame(client, 7); }), -55);
}

} // namespace

// The meters the counter system books for the cabinet's events, and the meter groups of the
// ledger by money type.
#include <gtest/gtest.h>

#include <functional>

#include "support/db/MeterRows.h"
#include "MeterFixture.h"

using namespace metertest;
using stationtest::FailReads;
using stationtest::InstallFaults;
using stationtest::RefuseWrites;

namespace {

// Runs the counter system against the database and compares meter rows and mechanical pulses after
// cabinet events and after money bookings. Events arrive as posted actions, while the money groups
// are called directly and must answer 0. Each table row describes one case and is played by the
// parameterised test of its type. Except where all rows are read, only the listed meters are
// compared, with -999 standing for a missing row, whereas the pulses are compared as a whole list.
struct Post {
    const char* action;
    int64_t value;
};

struct EventCase {
    const char* name;
    int64_t creditsPerUnit;   // the game client's credit coefficient
    Rows before;              // rows set before the events
    std::vector<Post> posts;
    Rows meters;              // the values of the meters that matter afterwards (-999: no row)
    std::vector<stationtest::Pulse> pulses;
};

class Events : public MeterTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(Events, BookTheirMeters)
{
    const EventCase& c = GetParam();
    client->SetCoefficients(c.creditsPerUnit, 1);
    for (const auto& [key, value] : c.before)
        SetRow(key, value);
    for (const Post& p : c.posts) {
        // The number travels in the pointer itself and there is no memory behind it. It is widened
        // to intptr_t first because a pointer may be of another size than int64_t.
        app->PostAction(p.action, reinterpret_cast<void*>(static_cast<intptr_t>(p.value)), wsfwk_sdl2::AHT_ANY);
        // Draining after each post finishes one event's bookings before the next, so the pulses
        // come in the order of the posts.
        Drain();
    }
    for (const auto& [key, value] : c.meters)
        EXPECT_EQ(Row(key), value) << key;
    EXPECT_EQ(devices->Pulses(), c.pulses);
}

// In the doors case five actions raise 306 by 2 and 308 and 309 by 1 each, yet counter 6 gets
// three pulses only, so not each action counts there. Closing the stacker empties 320 and 321 and
// leaves 322 and 323 at 100.
INSTANTIATE_TEST_SUITE_P(
    Cabinet, Events,
    ::testing::Values(
        EventCase{"stacker_closed_empties_the_stacker_meters_only", 1, {{320, 1}, {321, 100}, {322, 100}, {323, 100}},
                  {{"BillStackerClosed", 0}}, {{320, 0}, {321, 0}, {322, 100}, {323, 100}}, {}},
        EventCase{"stacker_open", 1, {}, {{"BillStackerOpen", 0}}, {{307, 1}}, {}},
        EventCase{"power_up", 1, {{303, 12}}, {{"PowerUP", 0}}, {{303, 0}, {305, 1}, {1305, 1}}, {}},
        EventCase{"doors", 1, {{304, 9}},
                  {{"doorOpenBig", 0}, {"doorOpenSmall", 0}, {"doorOpenLogic", 0}, {"doorOpenDepositBox", 0},
                   {"doorCloseLogic", 0}},
                  {{306, 2}, {308, 1}, {309, 1}, {304, 0}, {6, 3}},
                  {{6, 1}, {6, 1}, {6, 1}}},
        // The actions that announce money book nothing: its meters go into the money's own
        // transaction (MoneyGroups below), so a stop between the two cannot lose them.
        EventCase{"money_actions_book_nothing", 1, {},
                  {{"BillStacked", 100}, {"OnAttendantPayin", 500}, {"OnAttendantHandpayDone", 300},
                   {"JackpotWonLEVEL3", 12345}, {"BonuSpinWon", 40}},
                  {{320, -999}, {322, -999}, {700, -999}, {504, -999}, {521, -999}, {527, -999}, {51, -999}}, {}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, PowerUpResetsGamesSincePowerUpBeforeCountingIt)
{
    SetRow(303, 4);
    app->PostAction("PowerUP", nullptr, wsfwk_sdl2::AHT_ANY);
    Drain();
    // The updates come in booking order, so this list proves that 303 was reset before 305 was
    // raised.
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{303, 305}));
}

// One direct booking and its outcome. The function lets each case call a different method of the
// counter system with its own arguments.
struct MoneyGroupCase {
    const char* name;
    int64_t creditsPerUnit;   // the game client's credit coefficient
    std::function<int(TCounterSystem&)> book;
    Rows meters;   // the values of the meters that matter afterwards (-999: no row)
    std::vector<stationtest::Pulse> pulses;
};

class MoneyGroups : public MeterTest, public ::testing::WithParamInterface<MoneyGroupCase> {};

TEST_P(MoneyGroups, BookTheirMetersTogether)
{
    const MoneyGroupCase& c = GetParam();
    client->SetCoefficients(c.creditsPerUnit, 1);
    EXPECT_EQ(c.book(*counters), 0);
    Drain();
    for (const auto& [key, value] : c.meters)
        EXPECT_EQ(Row(key), value) << key;
    EXPECT_EQ(devices->Pulses(), c.pulses);
}

// Credits are the amount times the coefficient: a bill of 20 at 100 puts 2000 into 321 and 322,
// while 323 keeps 20. Jackpots come in cents: 12345 at 1 gives 123 and drops the rest, and 29 at
// 100 gives 29 * 100 / 100 = 29, where dividing first would give 0. A jackpot level's meters start
// at 517 + 2 * (level - 1), so level 3 uses 521 and 522.
INSTANTIATE_TEST_SUITE_P(
    OfMoney, MoneyGroups,
    ::testing::Values(
        MoneyGroupCase{"odd_bill_has_no_denomination", 1, [](TCounterSystem& m) { return m.IncrementBillCounters(7); },
                       {{320, 1}, {321, 7}, {322, 7}, {323, 7}, {333, -999}, {334, -999}, {-7, 7}}, {}},
        MoneyGroupCase{"bill_of_25000", 1, [](TCounterSystem& m) { return m.IncrementBillCounters(25000); },
                       {{348, 1}, {323, 25000}}, {}},
        MoneyGroupCase{"bill_credits_at_the_coefficient", 100,
                       [](TCounterSystem& m) { return m.IncrementBillCounters(20); },
                       {{320, 1}, {321, 2000}, {322, 2000}, {323, 20}, {335, 1}}, {}},
        MoneyGroupCase{"jackpot_level_3", 1, [](TCounterSystem& m) { return m.IncrementJackpotWinCounters(3, 12345); },
                       {{521, 123}, {522, 1}, {7, 123}, {8, 1}}, {{7, 123}, {8, 1}}},
        MoneyGroupCase{"jackpot_cents_at_the_coefficient", 100,
                       [](TCounterSystem& m) { return m.IncrementJackpotWinCounters(5, 29); },
                       {{525, 29}, {526, 1}}, {{7, 29}, {8, 1}}},
        MoneyGroupCase{"jackpot_of_nothing", 1, [](TCounterSystem& m) { return m.IncrementJackpotWinCounters(1, 0); },
                       {{517, -999}, {518, -999}}, {}},
        MoneyGroupCase{"bonus_spin", 1, [](TCounterSystem& m) { return m.IncrementBonusSpinCounters(40); },
                       {{527, 40}, {528, 1}}, {}},
        MoneyGroupCase{"bonus_spin_of_nothing_still_counts", 1,
                       [](TCounterSystem& m) { return m.IncrementBonusSpinCounters(0); }, {{527, -999}, {528, 1}}, {}}),
    [](const ::testing::TestParamInfo<MoneyGroupCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, NoJackpotLevelBeyondFive)
{
    // By the spacing of the level meters, level 6 would fall on 527 and 528, which belong to the
    // bonus spin, so it is refused before a row is written.
    EXPECT_EQ(counters->IncrementJackpotWinCounters(6, 100), -1);
    EXPECT_TRUE(AllRows().empty());
}

struct GroupCase {
    const char* name;
    int kind;   // 0 pay-in, 1 pay-out, 2 bets, 3 wins
    int32_t moneyType;
    // In ascending order, as the rows are walked by key.
    std::vector<CounterId> ids;
};

class Groups : public MeterTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(Groups, BookTheirMetersTogether)
{
    const GroupCase& c = GetParam();
    int r = -9;
    // Bets and wins take no money type, which is why their cases carry 0.
    switch (c.kind) {
    case 0: r = counters->IncrementPayINCounters(100, c.moneyType); break;
    case 1: r = counters->IncrementPayOUTCounters(100, c.moneyType); break;
    case 2: r = counters->IncrementBetsCounters(100); break;
    default: r = counters->IncrementWinsCounters(100); break;
    }
    EXPECT_EQ(r, 0);
    std::vector<CounterId> booked;
    for (const auto& [key, value] : AllRows())
        if (key > 8 && key < 1000) {
            booked.push_back(key);
            EXPECT_EQ(value, 100) << key;
        }
    // The whole list is compared, so a meter booked in excess fails as well as one left out.
    EXPECT_EQ(booked, c.ids);
}

// Each pay-in shares 51, 101, 105, 201 and 205, and the money type decides what is added: 1002
// brings 500 and 530, 1016 only 530, and 2004 nothing. Payouts use the ids one higher for the
// shared five.
INSTANTIATE_TEST_SUITE_P(
    ByMoneyType, Groups,
    ::testing::Values(GroupCase{"payin_key_cashable", 0, 1002, {51, 101, 105, 201, 205, 500, 530}},
                      GroupCase{"payin_other_system_cashable", 0, 1016, {51, 101, 105, 201, 205, 530}},
                      GroupCase{"payin_key_restricted", 0, 1001, {51, 101, 105, 201, 205, 500, 531}},
                      GroupCase{"payin_bill", 0, 2004, {51, 101, 105, 201, 205}},
                      GroupCase{"payout_aft_cashable", 1, 1004, {52, 102, 106, 202, 206, 501}},
                      GroupCase{"payout_other_system_non_restricted", 1, 1015, {52, 102, 106, 202, 206, 501, 536}},
                      GroupCase{"bets", 2, 0, {53, 103, 107, 203, 207}},
                      GroupCase{"wins", 3, 0, {54, 104, 108, 204, 208}}),
    [](const ::testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST_F(MeterTest, GroupIsBookedWholeOrNotAtAll)
{
    InstallFaults();
    // 205 is just one meter of the pay-in group, so its refusal has to take the group's other rows
    // back too.
    RefuseWrites(*manager, 205);
    EXPECT_EQ(counters->IncrementPayINCounters(100, 1002), -2);
    EXPECT_TRUE(AllRows().empty());
    EXPECT_TRUE(devices->Pulses().empty());
    EXPECT_EQ(counters->GetCounter(meters::TotalIn), 0);
    // A pay-in of nothing succeeds without booking, so it adds no update to the list checked
    // below.
    EXPECT_EQ(counters->IncrementPayINCounters(0, 1002), 0);
    Drain();
    EXPECT_EQ(TakeUpdates(), (std::vector<int64_t>{51})) << "the meters the group touched are read again";
}

} // namespace

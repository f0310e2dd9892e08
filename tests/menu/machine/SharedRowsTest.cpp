// Which channel changes of a setup save would change what another station credits: the rows are
// every station's, so a change is refused when another station takes the channel now (its setting
// agrees with the row) and would take it at another value after the save; a station that shares
// the setting through its group or the global domain follows the save.
#include "menu/machine/SharedRows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using machine::moneyconv::CoefficientMicros;
using machine::moneyconv::Denomination;
using machine::sharedrows::ChannelChange;
using machine::sharedrows::Conflict;
using machine::sharedrows::FindConflict;
using machine::sharedrows::Readings;

constexpr const char* kSelf = "TERMINAL_1";
constexpr const char* kOther = "TERMINAL_2";
const Denomination kOneToHundred{1, 100};

std::string GroupOf(const std::string& station) { return station.substr(0, station.find('_')); }

struct ConflictCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> rows;   // (client id, COIN_3_VALUE)
    int64_t rowCents;                                         // the value row 3004 is for now; 0: no row
    int64_t newCents;                                         // the save's value of channel 3
    const char* writeId;                                      // where the save stores it
    std::optional<int64_t> conflictCents;                     // the other station's value, when refused
};

class SharedRowConflicts : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(SharedRowConflicts, ARowAnotherStationCreditsByIsNotChangedUnderIt)
{
    const ConflictCase& c = GetParam();
    Readings r;
    r.stations = {kSelf, kOther};
    for (const auto& [client, value] : c.rows)
        r.values[{client, "COIN_3_VALUE"}] = value;
    if (c.rowCents > 0)
        r.rowMicros[3004] = CoefficientMicros(kOneToHundred, c.rowCents);
    ChannelChange change;
    change.channel = 3;
    change.param = "COIN_3_VALUE";
    change.defaultText = "20";
    change.rowId = 3004;
    change.storedCents = c.rowCents;
    change.newCents = c.newCents;
    change.writeId = c.writeId;
    const std::optional<Conflict> found = FindConflict({change}, r, kSelf, kOneToHundred, 1, GroupOf);
    ASSERT_EQ(found.has_value(), c.conflictCents.has_value());
    if (found) {
        EXPECT_EQ(found->station, kOther);
        EXPECT_EQ(found->cents, *c.conflictCents);
        EXPECT_EQ(found->change.channel, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedRowConflicts,
    ::testing::Values(
        // The other station's own setting agrees with the row: it takes the coin of 0.20 now and
        // would keep taking it at 0.20 by a row worth 0.50.
        ConflictCase{"own_setting_taking_now", {{kOther, "20"}, {"GLOBAL", "20"}}, 20, 50, kSelf, 20},
        // Rejected here, the channel keeps its row: the other station goes on taking it.
        ConflictCase{"rejected_here_keeps_the_row", {{kOther, "20"}}, 20, 0, kSelf, std::nullopt},
        ConflictCase{"the_same_value_there", {{kOther, "50"}}, 20, 50, kSelf, std::nullopt},
        // Its setting disagrees with the row already: it takes nothing on that channel.
        ConflictCase{"not_taking_now", {{kOther, "100"}}, 20, 50, kSelf, std::nullopt},
        ConflictCase{"rejected_there", {{kOther, "0"}}, 20, 50, kSelf, std::nullopt},
        ConflictCase{"no_row_yet", {{kOther, "20"}}, 0, 50, kSelf, std::nullopt},
        // A setting shared through the global domain or the group follows a save written there.
        ConflictCase{"following_the_global_one", {{"GLOBAL", "20"}}, 20, 50, "GLOBAL", std::nullopt},
        ConflictCase{"following_the_group", {{"TERMINAL", "20"}}, 20, 50, "TERMINAL", std::nullopt},
        ConflictCase{"the_default_followed", {}, 20, 50, "GLOBAL", std::nullopt},
        // ... but not a save written for the saving station alone.
        ConflictCase{"global_one_kept_by_a_station_save", {{"GLOBAL", "20"}}, 20, 50, kSelf, 20},
        ConflictCase{"default_kept_by_a_station_save", {}, 20, 50, kSelf, 20}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// Only the changes count, and the saving station never conflicts with itself.
TEST(SharedRows, TheSavingStationAndUnchangedChannelsAreLeftOut)
{
    Readings r;
    r.stations = {kSelf};
    r.values[{kSelf, "COIN_3_VALUE"}] = "20";
    r.rowMicros[3004] = CoefficientMicros(kOneToHundred, 20);
    ChannelChange change;
    change.channel = 3;
    change.param = "COIN_3_VALUE";
    change.rowId = 3004;
    change.newCents = 50;
    change.writeId = kSelf;
    EXPECT_FALSE(FindConflict({change}, r, kSelf, kOneToHundred, 1, GroupOf).has_value());
    r.stations.push_back(kOther);
    r.values[{kOther, "COIN_3_VALUE"}] = "20";
    EXPECT_FALSE(FindConflict({}, r, kSelf, kOneToHundred, 1, GroupOf).has_value());
    // Bills: whole currency units (scale 100).
    r.values[{kOther, "BILL_2_VALUE"}] = "10";
    r.rowMicros[2002] = CoefficientMicros(kOneToHundred, 1000);
    ChannelChange bill{2, "BILL_2_VALUE", "0", 2002, 1000, 2000, kSelf};
    const std::optional<Conflict> found = FindConflict({bill}, r, kSelf, kOneToHundred, 100, GroupOf);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->cents, 1000);
}

TEST(SharedRows, ConfirmationTakesTheSecondPressOfTheSameChanges)
{
    std::vector<std::string> shown;
    EXPECT_TRUE(machine::sharedrows::ConfirmedTwice({}, shown)) << "nothing to confirm";
    EXPECT_FALSE(machine::sharedrows::ConfirmedTwice({"Coin Channel 3: REJECT > 20c EUR"}, shown));
    EXPECT_FALSE(machine::sharedrows::ConfirmedTwice({"Coin Channel 3: REJECT > 50c EUR"}, shown))
        << "other changes are shown again";
    EXPECT_TRUE(machine::sharedrows::ConfirmedTwice({"Coin Channel 3: REJECT > 50c EUR"}, shown));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(machine::sharedrows::ChangesLine({"a", "b"}), "a, b");
}

} // namespace

/*
 * Checks the mapping between screen type names and numbers, then the process-wide registry that
 * takes screens of those types. The registry test is one long sequence: a fresh start,
 * registrations whose outcome depends on the rows before them, then lookups and visits over what
 * those rows left behind. Adding or moving a row can therefore change the expectations further
 * down.
 */
#include "fwk/util/ScreenTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScreenTypes, TypeNamesAreExact)
{
    struct Case {
        const char* name;
        int32_t id;
    } cases[] = {{"MENU", 1}, {"TOPSCREEN", 2}, {"RARAVIZE", 3}, {"TOLVANE_SLOTGAME", 4}, {"menu", 0}, {"", 0}, {"MENU ", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetScreenTypeId(c.name), c.id) << c.name;
        // Rows with id 0 are names that must not be recognised; case and a trailing blank both
        // count. They have no name to map back to, so the reverse lookup is skipped.
        if (c.id) {
            EXPECT_EQ(GetScreenTypeName(c.id), c.name);
        }
    }
    EXPECT_EQ(GetScreenTypeName(0), "");
    EXPECT_EQ(GetScreenTypeName(5), "");
}

// The registry is process-wide; this one test walks it from a fresh start.
TEST(ScreenTypes, RegistryRefusalsIndexAndVisitOrder)
{
    InitScreenRegistry();
    EXPECT_EQ(FindScreenByName("TopScreen"), kTopScreen);
    EXPECT_EQ(FindScreenById(1), kTopScreen);
    EXPECT_EQ(FindScreenById(0), kInvalidScreen) << "slot 0 is filled but not indexed";

    struct Case {
        int32_t id;
        const char* name;
        const char* type;
        bool ok;
    } cases[] = {
        {1001, "Big", "RARAVIZE", false},
        {-1, "Neg", "RARAVIZE", false},
        {1, "Again", "RARAVIZE", false},        // slot of TopScreen is taken
        {10, "Wheel", "ROULETTE", false},       // unknown type leaves the slot free
        {10, "Wheel", "RARAVIZE", true},
        {10, "Wheel2", "RARAVIZE", false},      // taken now
        {1000, "Slots", "TOLVANE_SLOTGAME", true},
        {20, "Wheel", "RARAVIZE", true},        // second id under one name: the index keeps the first
        {30, "Menu", "MENU", true},
        {40, "Alpha", "RARAVIZE", true},
    };
    // Order matters: id 10 is refused with an unknown type, accepted on the next row, then refused
    // as taken.
    for (const auto& c : cases)
        EXPECT_EQ(RegisterScreen(c.id, c.name, c.type), c.ok) << c.id << " " << c.name << " " << c.type;

    EXPECT_EQ(FindScreenByName("Wheel"), (ScreenDescriptor{10, "Wheel", 3}));
    EXPECT_EQ(FindScreenById(20), kInvalidScreen) << "a descriptor outside the name index is not found";
    EXPECT_EQ(FindScreenById(1000), (ScreenDescriptor{1000, "Slots", 4}));
    const ScreenDescriptor missing = FindScreenByName("Nothing");
    EXPECT_EQ(missing.id, -1);
    EXPECT_EQ(missing.type, 0);

    std::vector<std::string> visited;
    ForEachGameScreen([&](const ScreenDescriptor& d) {
        visited.push_back(d.name);
        return true;
    });
    // Visits follow the names, not the ids: Alpha is 40, Slots 1000, Wheel 10. TopScreen and Menu
    // are passed over, and Wheel comes once although ids 10 and 20 both carry it.
    EXPECT_EQ(visited, (std::vector<std::string>{"Alpha", "Slots", "Wheel"}));

    visited.clear();
    ForEachGameScreen([&](const ScreenDescriptor& d) {
        visited.push_back(d.name);
        // Returning false ends the walk after the current screen, so Slots is still recorded and
        // Wheel is not reached.
        return d.name != "Slots";
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"Alpha", "Slots"}));
}

} // namespace

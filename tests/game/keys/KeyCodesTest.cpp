// Key codes from the reader's data, the codes the system refuses or will not store, what the log
// shows of a code, and the rights of the built-in identities.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/keys/AdminKeyCodes.h"
#include "game/keys/TAdminKey.h"

namespace {

TEST(KeyCodes, FromBytesJoinsEachByteInDecimalInByteOrder)
{
    // The count bounds the read, not the size of the buffer: {5, 6} with count 1 gives "5", and
    // with count 0 the empty text.
    const struct {
        std::vector<uint8_t> bytes;
        size_t count;
        std::string code;
    } cases[] = {
        {{12, 0, 255, 7, 3, 9, 40}, 7, "12-0-255-7-3-9-40"},
        {{0, 0, 0, 0, 0, 0, 1}, 7, "0-0-0-0-0-0-1"},
        {{1, 10, 100, 200, 9, 99, 255, 77}, 7, "1-10-100-200-9-99-255"},   // an eighth byte is not used
        {{5, 6}, 1, "5"},
        {{5, 6}, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adminkeys::KeyCodeFromBytes(c.bytes.data(), c.count), c.code) << c.code;
    // A null buffer has to be caught before the count of 7 is used. The empty text it gives is
    // itself an unreadable code that cannot be stored, as the table of codes below shows.
    EXPECT_EQ(adminkeys::KeyCodeFromBytes(nullptr, 7), "");
}

TEST(KeyCodes, FromValueTakesTheSixLowBytesLowestFirst)
{
    // In the first case the lowest byte 0x0C gives 12, then 0xFF gives 255, 0x00 gives 0, 0x09
    // gives 9, 0x1E gives 30 and 0x28 gives 40. Zero bytes keep their place, so the text has six
    // numbers whatever the value.
    const struct {
        uint64_t value;
        std::string code;
    } cases[] = {
        {0x0000281E0900FF0CULL, "12-255-0-9-30-40"},
        {0xABCD000000000001ULL, "1-0-0-0-0-0"},   // the two high bytes are not part of the key
        {0x0000FFFFFFFFFFFFULL, "255-255-255-255-255-255"},
        {0, "0-0-0-0-0-0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adminkeys::KeyCodeFromValue(c.value), c.code) << std::hex << c.value;
}

TEST(KeyCodes, UnreadableAndStorableCodes)
{
    // The two answers are independent: "1-2-3-4-" is too short to be taken as a key and may still
    // be stored. Length alone does not decide either, since "0-0-0-0-0" has nine characters like
    // "1-2-3-4-5" and is refused on both counts because all its bytes are zero.
    const struct {
        std::string code;
        bool unreadable;
        bool storable;
    } cases[] = {
        {"12-0-255-7-3-9-40", false, true},
        {"1-2-3-4-5", false, true},        // nine characters: long enough
        {"1-2-3-4-", true, true},          // eight characters: too short for a key
        {"0-0-0-0-0-0-0", true, false},    // the reader read nothing
        {"0-0-0-0-0-0", true, false},
        {"0-0-0-0-0", true, false},
        {"0-0-0-0", true, false},
        {"0-0-0", true, false},
        {"0-0-0-0-0-0-1", false, true},
        {"", true, false},
        {"0", true, false},                // an empty slot
        {"NO_KEY", true, false},           // no key present
        {"_FULL_ACCESS_", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adminkeys::IsUnreadableCode(c.code), c.unreadable) << c.code;
        EXPECT_EQ(adminkeys::IsStorableCode(c.code), c.storable) << c.code;
    }
}

// The tag is pinned: an auditor matches a card's lines across stations, runs and versions.
TEST(KeyCodes, TheLogSeesTheLastByteOfAReaderCodeAndATagThatTellsCardsApart)
{
    // The two cards of one type differ only in their sixth byte, 161 against 162. Both show
    // "***-4", so the tag alone tells them apart. "123456789" has no dash and therefore no last
    // byte to show, so it is hidden whole, while the built-in names and NO_KEY pass unchanged.
    const struct {
        std::string code;
        std::string shown;
    } cases[] = {
        {"12-0-255-7-3-9-40", "***-40#42BF"},
        {"1-2-3-4-5-6", "***-6#E007"},
        // Two cards of one reader type: the same family byte last.
        {"7-246-229-23-178-161-4", "***-4#AA08"},
        {"7-246-229-23-178-162-4", "***-4#6D70"},
        {"123456789", "***"},
        {"_FULL_ACCESS_", "_FULL_ACCESS_"},
        {"_SINGLE_ACCESS_", "_SINGLE_ACCESS_"},
        {"NO_KEY", "NO_KEY"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adminkeys::MaskKeyCode(c.code), c.shown) << c.code;
        // No byte but the last one shows.
        const size_t dash = c.code.rfind('-');
        // Codes without a dash have no leading bytes to look for; the exact comparison above
        // covers them.
        if (dash != std::string::npos) {
            // For "1-2-3-4-5-6" this searches the shown text for "1-2-3-4-5".
            EXPECT_EQ(adminkeys::MaskKeyCode(c.code).find(c.code.substr(0, dash)), std::string::npos) << c.code;
        }
    }
}

TEST(AdminRights, ARightsChangeNamesTheRightsThatWentOnAndOff)
{
    // The captions come from the code under test, so rewording one does not break the expected
    // texts below.
    const std::string payIn = adminkeys::RightCaption(AR_PAY_IN);
    const std::string payOut = adminkeys::RightCaption(AR_PAY_OUT);
    const std::string proceed = adminkeys::RightCaption(AR_GAME_CONTINUE);
    // An empty caption would leave the expected texts without a name for the right, so the test
    // stops here.
    ASSERT_FALSE(payIn.empty());
    // Texts are compared position by position, and a position past the end of the shorter one
    // counts as not granted. From "nny" to "nyn" position 1 goes on and position 2 goes off, so
    // pay in is reported as on and pay out as off. Position 48 has no caption and is named by its
    // number.
    const struct {
        std::string before, after, text;
    } cases[] = {
        {"nyynn", "nyynn", "rights unchanged"},
        {"nyy", "nyynnnnnnnnnny", "rights on: " + proceed + "; off: none"},
        {"nyy", "nny", "rights on: none; off: " + payIn},
        {"nny", "nyn", "rights on: " + payIn + "; off: " + payOut},
        {"", "nyy", "rights on: " + payIn + ", " + payOut + "; off: none"},   // a key new in its slot
        {std::string(48, 'n'), std::string(48, 'n') + "y", "rights on: right 48; off: none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adminkeys::RightsChangeText(c.before, c.after), c.text) << c.before << " -> " << c.after;
}

TEST(AdminRights, CheckRightNeedsAPositionInsideTheText)
{
    const std::string full = adminkeys::kFullRights;
    // Position 50 is the last one granted in the full text, and 51 is refused instead of being
    // read past the end. Only a lower-case y grants, so "yyY" refuses position 2. Negative
    // positions and an empty text are refused as well.
    const struct {
        std::string rights;
        int32_t position;
        bool granted;
    } cases[] = {
        {full, 0, true},   {full, 1, true},   {full, 46, false}, {full, 47, true}, {full, 50, true},
        {full, 51, false}, {full, -1, false}, {"yyn", 2, false}, {"yyY", 2, false}, {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adminkeys::CheckRight(c.rights, c.position), c.granted) << c.rights << " @" << c.position;
}

TEST(AdminRights, TheRightsTextsGrantTheirPositions)
{
    auto granted = [](const std::string& rights) {
        std::vector<int> positions;
        // The loop runs on past position 50, so a right granted further out would show up as an
        // extra entry.
        for (int i = 0; i < 60; ++i)
            if (adminkeys::CheckRight(rights, i)) positions.push_back(i);
        return positions;
    };
    EXPECT_EQ(granted(adminkeys::kUserRights),
              (std::vector<int>{1, 2, 3, 4, 8, 9, 11, 14, 15, 17, 18, 19, 27, 34, 35}));
    // The blank rights are not empty: they still grant the last three positions.
    EXPECT_EQ(granted(adminkeys::kBlankRights), (std::vector<int>{48, 49, 50}));
    const std::vector<int> full = granted(adminkeys::kFullRights);
    // Positions 0 to 50 are 51 in number, and AR_PANIC is the one that full access does not hold.
    EXPECT_EQ(full.size(), 50u);
    EXPECT_EQ(std::find(full.begin(), full.end(), AR_PANIC), full.end());
    EXPECT_EQ(adminkeys::RightCaption(AR_UNLOCK_STATION), "Unlock station");
    // 25 and 32 are two rights under one caption; 31 has no switch.
    EXPECT_EQ(adminkeys::RightCaption(AR_GAME_CONTROL_PANEL), "Game Control");
    EXPECT_EQ(adminkeys::RightCaption(AR_REMOTE_ASSISTANCE_2), "Request remote Assistance 2");
    // A position without a caption gives the empty text, not an error.
    EXPECT_EQ(adminkeys::RightCaption(31), "");
}

TEST(AdminKeyIdentities, BuiltInIdentitiesAndWhoIsAuthenticated)
{
    // The number alone does not identify a built-in identity. Full and single access share number
    // 9 and counter 6, and differ here in description; master and unknown share -2, but only the
    // master is authenticated. Code that decides by mNumber has to ask IsAuthenticated as well.
    const struct {
        const char* name;
        TAdminKey key;
        int32_t number;
        int32_t counterId;
        std::string description;
        bool authenticated;
    } cases[] = {
        {"none", TAdminKey(), -1, 0, "NO KEY PRESENT", false},
        {"full access", TAdminKey::FullAccess(), 9, 6, "RootKey", true},
        {"single access", TAdminKey::SingleAccess("nyy"), 9, 6, "Single Access", true},
        {"master", TAdminKey::Master("1-2-3-4-5-6-7"), -2, 2, "Master Key", true},
        {"unknown", TAdminKey::Unknown("1-2-3-4-5-6-7"), -2, -2, "User Key", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.key.mNumber, c.number);
        EXPECT_EQ(c.key.mCounterId, c.counterId);
        EXPECT_EQ(c.key.mDescription, c.description);
        EXPECT_EQ(c.key.IsAuthenticated(), c.authenticated);
    }
    // The PIN dialog's identity without the PIN's rights grants nothing.
    const TAdminKey bare = TAdminKey::SingleAccess("");
    for (int i = 0; i < adminkeys::kRightsLength; ++i)
        EXPECT_FALSE(bare.HasRight(i)) << i;
}

} // namespace

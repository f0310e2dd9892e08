// The KORVA panel's caption rules: the cut at a blank (and the later cut of language 23), the
// font thresholds in bytes, the bet-mode toggle's padding, one default per message, the captions
// of each wheel variant.
#include "layouts/korva/KorvaCaptions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvatest {
namespace {

TEST(KorvaCaptionRules, SplitCutsAtTheFirstBlankFromItsByte)
{
    struct Case {
        const char* text;
        size_t from;
        korva::CaptionLines lines;
    };
    // "DOUBLE ZERO GAME" has blanks at bytes 6 and 11: from 0 the cut falls at 6, from 8 it falls
    // at 11. The literal after \x9C is closed and reopened because B and E are hex digits and
    // would be read into the escape.
    const Case cases[] = {
        {"UNDO", 0, {"UNDO", ""}},
        {"NEIGHBOUR BET", 0, {"NEIGHBOUR", "BET"}},
        {"DOUBLE ZERO GAME", 0, {"DOUBLE", "ZERO GAME"}},   // further blanks stay on line 2
        {"DOUBLE ZERO GAME", 8, {"DOUBLE ZERO", "GAME"}},
        {"ABCDEFGH IJ", 8, {"ABCDEFGH", "IJ"}},             // a blank at byte 8 is taken
        {"DOUBLE Z", 8, {"DOUBLE Z", ""}},                  // shorter than 9 bytes: whole
        {"DOPPELNULLSPIEL", 8, {"DOPPELNULLSPIEL", ""}},
        {"", 0, {"", ""}},
        {" X", 0, {"", "X"}},
        {"\xC3\x9C" "BER ALLES", 0, {"\xC3\x9C" "BER", "ALLES"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(korva::SplitCaption(c.text, c.from), c.lines) << '"' << c.text << "\" from " << c.from;
}

TEST(KorvaCaptionRules, FontsFollowTheLengthInBytesAndPaintIsPaddedToTen)
{
    struct Case {
        const char* id;
        const char* text;
        int font;
    };
    // Each pair stands on both sides of a limit: 8 bytes for btnStatistics and btnPresets, 5 for
    // btnLock. Past it btnStatistics takes font 3, the other two font 2. "VOREIN" alone would fit,
    // but the 15 bytes of the full text decide.
    const Case cases[] = {
        {"btnStatistics", "ABCDEFGH", 1},  {"btnStatistics", "ABCDEFGHI", 3},
        {"btnLock", "ABCDE", 1},           {"btnLock", "ABCDEF", 2},
        {"btnPresets", "ABCDEFGH", 1},     {"btnPresets", "ABCDEFGHI", 2},
        // seven letters, nine bytes: the bytes count
        {"btnStatistics", "\xC3\x9C" "BERSIC\xC3\x84", 3},
        {"btnLastGame", "A VERY LONG CAPTION", 0},   // its font is not the caption's to change
        {"btnPresets", "VOREIN STELLUNG", 2},        // the whole text counts, not line 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(korva::CaptionFontFor(c.id, c.text), c.font) << c.id << " \"" << c.text << '"';

    // Blanks are added on the right only, five of them here.
    EXPECT_EQ(korva::PadToTen("PAINT"), "PAINT     ");
    EXPECT_EQ(korva::PadToTen(""), std::string(10, ' '));
    EXPECT_EQ(korva::PadToTen("ABCDEFGHIJ"), "ABCDEFGHIJ");
    // A longer text comes back uncut; an unsigned 10 minus 11 would wrap to a huge padding.
    EXPECT_EQ(korva::PadToTen("ABCDEFGHIJK"), "ABCDEFGHIJK");
}

TEST(KorvaCaptionRules, EachWheelVariantHasItsButtonsAndEveryMessageOneDefault)
{
    EXPECT_STREQ(korva::DefaultText(698), "Table Layout");
    EXPECT_STREQ(korva::DefaultText(692), "Serie 5/8");
    EXPECT_STREQ(korva::DefaultText(688), "Zero game");
    EXPECT_STREQ(korva::DefaultText(691), "Orphans");
    // An unknown message gives an empty string, not null, and the loop below relies on that to
    // find a caption without a default.
    EXPECT_STREQ(korva::DefaultText(1), "");
    for (bool doubleZero : {true, false}) {
        SCOPED_TRACE(doubleZero ? "double zero" : "single zero");
        // The set folds repeated ids, so count() tells only whether a button is present; btnTrack,
        // listed twice, needs its own counter.
        std::set<std::string> ids;
        int tracks = 0;
        for (const korva::ButtonCaption& c : korva::ButtonCaptions(doubleZero)) {
            EXPECT_STRNE(korva::DefaultText(c.message), "") << c.id << " message " << c.message;
            ids.insert(c.id);
            if (std::string(c.id) == "btnTrack") {
                EXPECT_EQ(c.message, c.variant == 0 ? 697 : 698);
                ++tracks;
            }
        }
        EXPECT_EQ(tracks, 2);
        EXPECT_EQ(ids.count("btnMax"), doubleZero ? 1u : 0u);
        EXPECT_EQ(ids.count("btnZerroGame"), doubleZero ? 0u : 1u);
        EXPECT_EQ(ids.count("btnZerroGameTrack"), doubleZero ? 0u : 1u);
        for (const char* both : {"btnBigSeries", "btnSeries58", "btnOrphans", "btnLastGame", "btnPresets", "btnLock",
                                 "btnStatistics", "btnAdditionalBlackRight"})
            EXPECT_EQ(ids.count(both), 1u) << both;
    }
}

TEST(KorvaCaptionRules, LanguageTwentyThreeCutsTheDoubleZeroGameLater)
{
    // Returns a copy, since the list may not outlive the loop. ADD_FAILURE lets the lambda go on
    // to return an empty caption, where a fatal assertion could not be used in a function that
    // returns a value.
    auto find = [](bool doubleZero, const std::string& id) {
        for (const korva::ButtonCaption& c : korva::ButtonCaptions(doubleZero))
            if (id == c.id)
                return c;
        ADD_FAILURE() << id;
        return korva::ButtonCaption{};
    };
    struct Case {
        bool doubleZero;
        const char* id;
        const char* text;
        int language;
        korva::CaptionLines lines;
    };
    // MakeCaption also turns the text into capitals. The later cut needs language 23, the
    // double-zero variant and btnBigSeries together; "DZ GAME" then stays whole, its blank at byte
    // 2 being too early. The two Track captions are not cut at all.
    const Case cases[] = {
        {true, "btnBigSeries", "Double Zero Game", 23, {"DOUBLE ZERO", "GAME"}},
        {true, "btnBigSeries", "Double Zero Game", 11, {"DOUBLE", "ZERO GAME"}},
        {true, "btnBigSeries", "Dz game", 23, {"DZ GAME", ""}},
        {false, "btnBigSeries", "Big series", 23, {"BIG", "SERIES"}},   // the single-zero one: as usual
        {true, "btnSeries58", "Single Zero Game", 23, {"SINGLE", "ZERO GAME"}},
        {true, "btnSeries58Track", "Double Zero Game", 11, {"DOUBLE ZERO GAME", ""}},
        {false, "btnOrphansTrack", "Orphans", 11, {"ORPHANS", ""}},
    };
    // The variant is passed twice, to pick the list and to make the caption, because btnBigSeries
    // is in both lists.
    for (const Case& c : cases)
        EXPECT_EQ(korva::MakeCaption(find(c.doubleZero, c.id), c.text, c.doubleZero, c.language), c.lines)
            << c.id << " \"" << c.text << "\" language " << c.language;
}

} // namespace
} // namespace korvatest

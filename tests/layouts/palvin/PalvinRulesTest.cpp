// The PALVIN player screen's number rules: font sizes held to 5..100, chip captions, the pot
// displays' separator pictures by the decimal separator, the picture names and the special-bet row
// of each wheel.
#include "layouts/palvin/PalvinRules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(PalvinRules, FontSizesOutsideTheirRangeAreHeldToIt)
{
    struct Row {
        int64_t value;
        int size;
        bool clamped;
    } rows[] = {{16, 16, false}, {5, 5, false}, {100, 100, false}, {4, 5, true},
                {0, 5, true},    {-3, 5, true}, {101, 100, true},  {5000000000LL, 100, true}};
    for (const Row& row : rows) {
        const palvin::FontSize size = palvin::ClampFontSize(row.value);
        EXPECT_EQ(size.size, row.size) << row.value;
        EXPECT_EQ(size.clamped, row.clamped) << row.value;
    }
}

TEST(PalvinRules, ChipCaptionsAndSeparatorPictures)
{
    EXPECT_EQ(palvin::ChipCaption(33333), "$");
    EXPECT_EQ(palvin::ChipCaption(0), "X");
    EXPECT_EQ(palvin::ChipCaption(250), "250");
    EXPECT_EQ(palvin::ChipCaption(1), "1");

    const palvin::SeparatorPictures comma = palvin::PotSeparatorPictures(',');
    EXPECT_EQ(comma.group, "/JackpotCypherDot.gif");
    EXPECT_EQ(comma.decimal, "/JackpotCypherComma.gif");
    for (char other : {'.', ' ', '\0'}) {
        const palvin::SeparatorPictures swapped = palvin::PotSeparatorPictures(other);
        EXPECT_EQ(swapped.group, "/JackpotCypherComma.gif") << int(other);
        EXPECT_EQ(swapped.decimal, "/JackpotCypherDot.gif") << int(other);
    }
}

TEST(PalvinRules, PictureNamesByWheel)
{
    const std::vector<std::string> single = palvin::WinNumberPictureNames(false);
    ASSERT_EQ(single.size(), 37u);
    EXPECT_EQ(single[0], "/WinNumbers/LastWin0.png");
    EXPECT_EQ(single[36], "/WinNumbers/LastWin36.png");
    const std::vector<std::string> dz = palvin::WinNumberPictureNames(true);
    ASSERT_EQ(dz.size(), 38u);
    EXPECT_EQ(dz[7], "/00_WinNumbers/LastWin7.png");
    EXPECT_EQ(dz[37], "/00_WinNumbers/LastWin00.png") << "index 37 is the double zero";

    EXPECT_EQ(palvin::LightPictureName(0, 0), "00Elipsa/elipsa01b.png");
    EXPECT_EQ(palvin::LightPictureName(8, 1), "00Elipsa/elipsa09r.png");
    EXPECT_EQ(palvin::LightPictureName(37, 2), "00Elipsa/elipsa38w.png");
}

TEST(PalvinRules, TheSpecialBetRowOfEachWheel)
{
    auto xOf = [](bool doubleZero) {
        std::map<std::string, int> xs;
        for (const palvin::SpecialBet& bet : palvin::SpecialBetRow(doubleZero))
            xs[bet.id] = bet.x;
        return xs;
    };
    EXPECT_EQ(xOf(false), (std::map<std::string, int>{{"btnZerroGame", 10}, {"btnBigSeries", 82}, {"btnOrphans", 151},
                                                      {"btnSeries58", 221}, {"btnMax", 292}, {"btnMem", 363},
                                                      {"btnPay", 435}}));
    EXPECT_EQ(xOf(true), (std::map<std::string, int>{{"btnBigSeries", 10}, {"btnSeries58", 82}, {"btnOrphans", 151},
                                                     {"btnMax", 221}, {"btnMem", 292}, {"btnPay", 363}}));
}

} // namespace

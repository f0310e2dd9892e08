// The PALVIN2 panel's pure rules: font sizes and the promo's rate from their settings, the lateral
// width's range, where the wheel video may come from (and what of its address a log line shows),
// caption lines, the chip faces and the jackpot area's pots and markers.
#include "layouts/palvin2/Palvin2Rules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

TEST(Palvin2Rules, FontSizesOutsideTheirRangeOrNoNumberTakeTheDefault)
{
    struct Row {
        const char* text;
        int64_t value;
        bool usedDefault;
    } rows[] = {{"18", 18, false}, {"5", 5, false},   {"100", 100, false}, {"4", 22, true}, {"101", 22, true},
                {"-3", 22, true},  {"abc", 22, true}, {"", 22, true},      {"12px", 22, true}, {" 30 ", 30, false}};
    for (const Row& row : rows) {
        const palvin2::SettingValue size = palvin2::FontSize(row.text, 22);
        EXPECT_EQ(size.value, row.value) << '"' << row.text << '"';
        EXPECT_EQ(size.usedDefault, row.usedDefault) << '"' << row.text << '"';
    }
}

TEST(Palvin2Rules, ThePromoRateIsFramesPerSecondAndNeverDividesByZero)
{
    EXPECT_DOUBLE_EQ(palvin2::PromoFrameDelayMs(40), 25.0);
    EXPECT_DOUBLE_EQ(palvin2::PromoFrameDelayMs(1000), 1.0);
    EXPECT_DOUBLE_EQ(palvin2::PromoFrameDelayMs(0), 25.0);
    EXPECT_DOUBLE_EQ(palvin2::PromoFrameDelayMs(-7), 25.0);
    EXPECT_TRUE(palvin2::PromoFrameRate(0).usedDefault);
    EXPECT_FALSE(palvin2::PromoFrameRate(1).usedDefault);
}

TEST(Palvin2Rules, TheLateralWidthStaysWithinItsRange)
{
    for (const auto& [value, width] : std::vector<std::pair<int64_t, int>>{{-1, 0}, {0, 0}, {4, 4}, {10, 10}, {11, 10}})
        EXPECT_EQ(palvin2::LateralWidth(value), width) << value;
}

TEST(Palvin2Rules, AVideoIsAStreamByItsSchemeOrAFileInsideTheResources)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("p2video_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Video");
    std::ofstream(dir / "Video" / "wheel.mp4") << "x";
    // A link inside the folder that leads out of it.
    fs::create_directory_symlink("/etc", dir / "out");
    const std::string res = dir.string() + "/";
    using Kind = palvin2::VideoSource::Kind;
    struct Row {
        const char* text;
        Kind kind;
    } rows[] = {
        {"", Kind::None},
        {"http://127.0.0.1:8554/wheel", Kind::Stream},
        {"https://cam.local/wheel", Kind::Stream},
        {"rtsp://user:secret@127.0.0.1/wheel", Kind::Stream},
        {"Video/wheel.mp4", Kind::File},
        {"Video/./wheel.mp4", Kind::File},
        {"../x", Kind::Refused},
        {"Video/../../x", Kind::Refused},
        {"/etc/passwd", Kind::Refused},
        {"out/passwd", Kind::Refused},
        {"file:///etc/passwd", Kind::Refused},
        {"ftp://host/x", Kind::Refused},
        {"see http://host/x", Kind::Refused},   // a scheme counts only at the start
    };
    for (const Row& row : rows) {
        const palvin2::VideoSource source = palvin2::ClassifyVideoSource(row.text, res);
        EXPECT_EQ(static_cast<int>(source.kind), static_cast<int>(row.kind)) << row.text;
        if (row.kind == Kind::File) {
            EXPECT_EQ(source.source, (fs::weakly_canonical(dir) / "Video" / "wheel.mp4").string());
        }
        if (row.kind == Kind::Stream) {
            EXPECT_EQ(source.source, row.text);
        }
    }
    fs::remove_all(dir);
}

TEST(Palvin2Rules, AnAddressInALogLineCarriesNoUserOrPassword)
{
    EXPECT_EQ(palvin2::AddressForLog("rtsp://user:secret@127.0.0.1:554/wheel"), "rtsp://***@127.0.0.1:554/wheel");
    EXPECT_EQ(palvin2::AddressForLog("http://a:b@host"), "http://***@host");
    EXPECT_EQ(palvin2::AddressForLog("http://host/path@x"), "http://host/path@x");
    EXPECT_EQ(palvin2::AddressForLog("/res/Video/wheel.mp4"), "/res/Video/wheel.mp4");
}

TEST(Palvin2Rules, CaptionsSplitAtTheirFirstBlankOnly)
{
    using Lines = std::pair<std::string, std::string>;
    EXPECT_EQ(palvin2::SplitCaption("NEIGHBOUR BET"), (Lines{"NEIGHBOUR", "BET"}));
    EXPECT_EQ(palvin2::SplitCaption("PUT BETS TO CREATE"), (Lines{"PUT", "BETS TO CREATE"}));
    EXPECT_EQ(palvin2::SplitCaption("UNDO"), (Lines{"UNDO", ""}));
    EXPECT_EQ(palvin2::SplitCaption(""), (Lines{"", ""}));
}

TEST(Palvin2Rules, ChipFacesByValue)
{
    using Font = palvin2::ChipFace::Font;
    struct Row {
        int index;
        int64_t value;
        const char *line1, *line2;
        int shift;
        Font font;
    } rows[] = {
        {1, 33333, "max", "bet", -2, Font::AppFont18}, {0, 33333, "max", "bet", -2, Font::AppFont18},
        {0, 0, "", "", 0, Font::Bold25},               {1, 0, "", "", 0, Font::NumbersHistory32},
        {1, 25, "25", "", 0, Font::NumbersHistory32}, {0, 5, "5", "", 0, Font::Bold25},
    };
    for (const Row& row : rows) {
        const palvin2::ChipFace face = palvin2::ChipFaceFor(row.index, row.value);
        EXPECT_EQ(face.line1, row.line1) << row.index << " " << row.value;
        EXPECT_EQ(face.line2, row.line2) << row.index << " " << row.value;
        EXPECT_EQ(face.captionShiftY, row.shift) << row.value;
        EXPECT_EQ(face.font, row.font) << row.index << " " << row.value;
    }
}

TEST(Palvin2Rules, PotsAndMarkersByEnabledLevels)
{
    auto pots = [](int levels) { return palvin2::JackpotPlacesFor(levels, 848, 211); };
    EXPECT_TRUE(pots(0).pots.empty());
    EXPECT_TRUE(pots(4).pots.empty());
    EXPECT_TRUE(pots(4).markers.empty());
    ASSERT_EQ(pots(1).pots.size(), 1u);
    EXPECT_EQ(pots(1).pots[0].x, 1001);
    EXPECT_EQ(pots(1).pots[0].y, 255);
    EXPECT_TRUE(pots(1).markers.empty());
    ASSERT_EQ(pots(2).pots.size(), 2u);
    EXPECT_EQ(pots(2).pots[1].y, 272);
    EXPECT_EQ(pots(2).pots[1].h, 28);
    ASSERT_EQ(pots(2).markers.size(), 2u);
    EXPECT_EQ(pots(2).markers[1].x, 1239);
    EXPECT_EQ(pots(2).markers[1].y, 279);
    ASSERT_EQ(pots(3).pots.size(), 3u);
    EXPECT_EQ(pots(3).pots[2].y, 278);
    EXPECT_EQ(pots(3).pots[2].h, 24);
    EXPECT_EQ(pots(3).markers[2].y, 283);
}

} // namespace

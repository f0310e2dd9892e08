// The bitmap fonts: ids in loading order, cells, clipping at the right edge, high bytes, the alpha
// walk and raw pixel access.
#include "ConsoleTestSupport.h"
#include "drv/console/DT_drawtext.h"
#include "support/fwk/TempDir.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>

using contest::At;
using contest::NewSurface;
using contest::Surface;

namespace {

// A 256-cell strip whose cell c is filled with the colour (c, 255 - c, 7), cells w x 16.
std::string WriteCellStrip(const stationtest::TempDir& dir, const std::string& name, int imageWidth, uint32_t format = SDL_PIXELFORMAT_RGBA32)
{
    Surface strip = NewSurface(imageWidth, 16, format);
    // 2048 pixels give cells 8 wide. For an image narrower than 256 the division yields 0, which
    // would draw nothing, so 1 is used, and the loop below then stops at the image's edge: at 200
    // pixels only cells 0 to 199 exist.
    const int cell = imageWidth / 256 > 0 ? imageWidth / 256 : 1;
    for (int c = 0; c < 256 && c * cell < imageWidth; ++c) {
        SDL_Rect r{c * cell, 0, cell, 16};
        // Red carries the cell number, which is what CellAt reads back: 'B' is cell 66 and becomes
        // (66, 189, 7).
        SDL_FillRect(strip.get(), &r, SDL_MapRGB(strip->format, static_cast<uint8_t>(c), static_cast<uint8_t>(255 - c), 7));
    }
    const std::string path = dir / name;
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(IMG_SavePNG(strip.get(), path.c_str()), 0) << IMG_GetError();
    return path;
}

} // namespace

// The loaded fonts outlive a test, so they are freed on both sides of each one. Without that the
// ids would not start at 0, which nearly every test here relies on.
class FontTest : public testing::Test {
protected:
    void SetUp() override { DT_FreeFonts(); }
    void TearDown() override { DT_FreeFonts(); }
    stationtest::TempDir dir{"console-font"};
};

namespace {

// The cell whose colour is at (x, y), or -1 for the background grey.
int CellAt(SDL_Surface* s, int x, int y)
{
    const SDL_Color c = At(s, x, y);
    // All three channels are compared because cell 90 also has red 90; its green is 165, so it is
    // not taken for background.
    if (c.r == 90 && c.g == 90 && c.b == 90)
        return -1;
    return c.r;
}

} // namespace

TEST_F(FontTest, IdsFollowLoadingOrderAndAFailedLoadUsesNone)
{
    const std::string good = WriteCellStrip(dir, "cells.png", 2048);
    EXPECT_EQ(DT_LoadFont(good.c_str(), 0), 0);
    // Both streams are captured since the failure is split between them: the error text goes to
    // stderr and the file name to stdout.
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(DT_LoadFont((dir / "missing.png").c_str(), 0), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("ERROR in DT_drawtext.cpp:DT_LoadFont(): Cannot load file "), std::string::npos) << err;
    EXPECT_NE(out.find(dir / "missing.png"), std::string::npos) << out;
    EXPECT_EQ(DT_LoadFont(good.c_str(), 0), 1);
    EXPECT_EQ(DT_LoadFont(good.c_str(), 0), 2) << "the same file twice is two fonts";
    DT_FreeFonts();
    // Id 1 was valid a moment ago, so this shows that the table was really emptied. The load below
    // then starts again at 0.
    EXPECT_EQ(DT_FindFont(1), nullptr);
    EXPECT_EQ(DT_CharWidth(1), 0);
    EXPECT_EQ(DT_LoadFont(good.c_str(), 0), 0);
}

TEST_F(FontTest, ImageNarrowerThanTheCellsIsRefused)
{
    // 200 pixels shared among 256 cells leave less than one pixel for each, so the font has no
    // usable cell width.
    const std::string narrow = WriteCellStrip(dir, "narrow.png", 200);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(DT_LoadFont(narrow.c_str(), 1), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    // The text is not needed, but the capture must be ended: googletest allows only one at a time
    // for each stream.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("DT_LoadFont()"), std::string::npos) << err;
    EXPECT_EQ(DT_LoadFont(WriteCellStrip(dir, "cells.png", 2048).c_str(), 0), 0);
}

TEST_F(FontTest, GeneratedConsoleFontHasEightBySixteenCellsOnItsKeyColour)
{
    const int id = DT_LoadFont(contest::ConsoleFontFile().c_str(), TRANS_FONT);
    ASSERT_EQ(id, 0);
    EXPECT_EQ(DT_CharWidth(id), 8);
    EXPECT_EQ(DT_CharHeight(id), 16);
    SDL_Surface* strip = DT_FindFont(id)->FontSurface;
    ASSERT_EQ(strip->w, 2048);
    const uint32_t background = ReadPixel(strip, 0, 0);
    // With the background as colour key the blit leaves those pixels out, so the black target
    // changes only where the glyph has ink. The 520 used below is cell 65, 'A', times 8 pixels.
    SDL_SetColorKey(strip, SDL_TRUE, background);
    // "A" drawn on black shows exactly the strip's ink of the cell at x 520.
    Surface target = NewSurface(8, 16);
    contest::Fill(target.get(), 0, 0, 0);
    DT_DrawString("A", target.get(), id, 0, 0);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inStrip = ReadPixel(strip, 520 + x, y) != background;
            const SDL_Color drawn = At(target.get(), x, y);
            EXPECT_EQ(inStrip, (drawn.r | drawn.g | drawn.b) != 0) << "at " << x << "," << y;
            ink += inStrip ? 1 : 0;
        }
    // An empty glyph would pass the comparison above without proving anything, so some ink is
    // demanded.
    EXPECT_GT(ink, 10) << "the A cell has a glyph";
    EXPECT_EQ(contest::Ink(target.get(), 0, 0, 8, 16), ink);
}

// A cell is drawn only if it fits whole. From x 4, 98 pixels remain, which hold 12 cells of 8;
// they cover 4 to 99 and leave 100 and 101 grey. From x 97 only 5 pixels remain, so nothing is
// drawn. The cells are one solid colour, so a single row of pixels is enough to count them.
TEST_F(FontTest, DrawsWholeCellsUpToTheRightEdge)
{
    const int id = DT_LoadFont(WriteCellStrip(dir, "cells.png", 2048).c_str(), 0);
    ASSERT_EQ(id, 0);
    struct Case {
        const char* name;
        int x;
        int expectedCells;
    };
    const Case cases[] = {
        {"from x 4 on 102 pixels", 4, 12},
        {"only part of a cell fits", 97, 0},
        {"beyond the width", 103, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface target = NewSurface(102, 16);
        contest::Fill(target.get(), 90, 90, 90);
        DT_DrawString("BBBBBBBBBBBBBBBBBBBB", target.get(), id, c.x, 0);
        int drawn = 0;
        for (int x = 0; x < 102; ++x)
            drawn += CellAt(target.get(), x, 5) == 'B' ? 1 : 0;
        EXPECT_EQ(drawn, c.expectedCells * 8);
        EXPECT_EQ(CellAt(target.get(), 100, 5), -1);
        EXPECT_EQ(CellAt(target.get(), 101, 5), -1);
    }
}

TEST_F(FontTest, HighBytesDrawCellZeroAndUnknownFontsDrawNothing)
{
    const int id = DT_LoadFont(WriteCellStrip(dir, "cells.png", 2048).c_str(), 0);
    Surface target = NewSurface(64, 16);
    contest::Fill(target.get(), 90, 90, 90);
    DT_DrawString("a\x80\xff", target.get(), id, 0, 0);
    EXPECT_EQ(CellAt(target.get(), 2, 5), 'a');
    EXPECT_EQ(CellAt(target.get(), 10, 5), 0);
    // Red 0 alone would also fit a black pixel; green 255 proves that cell 0 was really drawn.
    EXPECT_EQ(At(target.get(), 10, 5).g, 255);
    EXPECT_EQ(CellAt(target.get(), 18, 5), 0);
    EXPECT_EQ(CellAt(target.get(), 26, 5), -1);
    // The id after the only loaded font is unknown, so the grey at x 40 and beyond must stay.
    DT_DrawString("a", target.get(), id + 1, 40, 0);
    EXPECT_EQ(CellAt(target.get(), 42, 5), -1);
}

TEST_F(FontTest, FontAlphaTouchesOnlyMagentaOfFourBytePixels)
{
    Surface strip = NewSurface(2048, 16, SDL_PIXELFORMAT_RGBA32);
    contest::Fill(strip.get(), 255, 0, 255);
    // This is the cell of 'A', 65 times 8 being 520. The pixel read at x 521 lies inside it and
    // the one at x 0 in the magenta.
    SDL_Rect ink{520, 0, 8, 16};
    SDL_FillRect(strip.get(), &ink, SDL_MapRGB(strip->format, 200, 200, 200));
    IMG_SavePNG(strip.get(), (dir / "magenta.png").c_str());
    const int id = DT_LoadFont((dir / "magenta.png").c_str(), TRANS_FONT);
    ASSERT_EQ(id, 0);
    SDL_Surface* font = DT_FindFont(id)->FontSurface;
    ASSERT_EQ(font->format->BytesPerPixel, 4);
    DT_SetFontAlphaGL(id, 300);   // clamped to 255
    DT_SetFontAlphaGL(id, 40);
    EXPECT_EQ(At(font, 0, 0).a, 40);
    EXPECT_EQ(At(font, 521, 3).a, 255);

    // A 3-byte font is reported and left as it was.
    Surface rgb = NewSurface(2048, 16, SDL_PIXELFORMAT_RGB24);
    contest::Fill(rgb.get(), 255, 0, 255);
    IMG_SavePNG(rgb.get(), (dir / "rgb.png").c_str());
    const int rgbId = DT_LoadFont((dir / "rgb.png").c_str(), TRANS_FONT);
    ASSERT_EQ(rgbId, 1);
    SDL_Surface* rgbFont = DT_FindFont(rgbId)->FontSurface;
    // The image loader chooses the surface format, so this part runs only if the font really came
    // back with 3 bytes per pixel.
    if (rgbFont->format->BytesPerPixel == 3) {
        // The copy spans pitch times height, so the padding at the end of each row is compared as
        // well.
        const std::vector<uint8_t> before(static_cast<uint8_t*>(rgbFont->pixels),
                                          static_cast<uint8_t*>(rgbFont->pixels) + rgbFont->pitch * rgbFont->h);
        testing::internal::CaptureStderr();
        DT_SetFontAlphaGL(rgbId, 10);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("DT_SetFontAlphaGL()"), std::string::npos);
        EXPECT_EQ(0, std::memcmp(before.data(), rgbFont->pixels, before.size()));
    }
    testing::internal::CaptureStderr();
    DT_SetFontAlphaGL(7, 10);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Setting font alpha for non-existent font!"), std::string::npos);
}

TEST(PixelAccessTest, ReadsBackWhatItWroteForEachPixelSize)
{
    struct Case {
        uint32_t format;
        uint32_t value;
    };
    // One format for each pixel size from 1 to 4 bytes, with values whose bytes all differ, so
    // swapped or lost bytes show.
    const Case cases[] = {
        {SDL_PIXELFORMAT_INDEX8, 0xab},
        {SDL_PIXELFORMAT_RGB565, 0xbeef},
        {SDL_PIXELFORMAT_RGB24, 0x123456},
        {SDL_PIXELFORMAT_ARGB8888, 0x89abcdef},
    };
    for (const Case& c : cases) {
        Surface s = NewSurface(4, 3, c.format);
        ASSERT_TRUE(s) << SDL_GetError();
        SDL_FillRect(s.get(), nullptr, 0);
        WritePixel(s.get(), 2, 1, c.value);
        EXPECT_EQ(ReadPixel(s.get(), 2, 1), c.value) << SDL_GetPixelFormatName(c.format);
        // Both neighbours must still hold the zero from the fill; a write one byte too wide would
        // spill into one of them.
        EXPECT_EQ(ReadPixel(s.get(), 1, 1), 0u);
        EXPECT_EQ(ReadPixel(s.get(), 3, 1), 0u);
        if (c.format == SDL_PIXELFORMAT_RGB24) {
            // Pixel (2, 1) starts one pitch plus 2 times 3 bytes into the surface, and 0x56 is the
            // low byte of 0x123456.
            EXPECT_EQ(static_cast<uint8_t*>(s->pixels)[s->pitch + 6], 0x56) << "3 bytes, lowest first";
        }
    }
}

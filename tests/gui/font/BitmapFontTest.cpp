// Bitmap fonts: the description as read (metrics, lists, failures, pictures kept inside the resource
// directory), text measurement with kerning and broken runs, malformed UTF-8, and the drawn lines
// with their alignment and the padding, read back from the rendered texture.
#include "FontFixture.h"

#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "gui/font/BitmapFont.h"

#include <rapidxml/rapidxml.hpp>

#include <filesystem>
#include <fstream>

using namespace fonttest;
using guitest::Colour;
using guitest::operator<<;

namespace {

const Colour kClear{0, 0, 0, 0};

guitest::Shot ReadTexture(SDL_Renderer* renderer, SDL_Texture* texture)
{
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    guitest::Shot shot = guitest::Capture(renderer);
    SDL_SetRenderTarget(renderer, previous);
    return shot;
}

struct Measure {
    const char* name;
    std::string text;
    int w, h;
};

class BitmapFontTest : public guitest::RenderThreadTest {
protected:
    // The reported and the real size of the rendered text.
    void ExpectSize(const BitmapFont& font, const Measure& c)
    {
        SCOPED_TRACE(c.name);
        int32_t w = -1, h = -1;
        SDL_Texture* t = font.RenderText(Renderer(), c.text, &w, &h, 0);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        ASSERT_NE(t, nullptr);
        int tw = 0, th = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        EXPECT_EQ(tw, c.w);
        EXPECT_EQ(th, c.h);
        SDL_DestroyTexture(t);
    }
    // Loads a font written from the definition on the render thread.
    BitmapFont* Load(const std::string& name, const FontDef& def)
    {
        const std::string path = WriteFont(dir.path(), name, def);
        return new BitmapFont(Renderer(), dir / name, path);
    }
    stationtest::TempDir dir{"bitmapfont"};
};

// The font's metrics decide the texture: runs of glyphs count with their advances except the last,
// a missing glyph ends a run, kerning applies between neighbours, tall glyphs raise the height.
TEST_F(BitmapFontTest, TextSizeFollowsTheGlyphMetrics)
{
    const Measure cases[] = {
        {"one glyph: width + 5, line height", "A", 15, 30},
        {"advance, kerning, last width", "AB", 24, 30},
        {"missing glyph ends the run", "AZB", 23, 30},
        {"tall glyph with its offset", "C", 15, 34},
        {"only a new line", "\n", 5, 60},
        {"widest of two lines", "A\nWW", 105, 60},
        {"two-byte character", "\xC4\x83"
                               "A",
         25, 30},
        {"the first of two glyphs with one id", "B", 13, 30},
        {"a zero byte has no glyph", std::string("A\0B", 3), 23, 30},
    };
    OnRenderThread([&] {
        BitmapFont* font = Load("known", KnownFont());
        ASSERT_TRUE(font->IsListed());
        for (const Measure& c : cases)
            ExpectSize(*font, c);
        int32_t w = -1, h = -1;
        EXPECT_EQ(font->RenderText(Renderer(), "", &w, &h, 4), nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    });
}

// Broken UTF-8 never stalls the decoding and never reads past the text (run under ASan): each
// malformed piece is stepped over and has no glyph, and the characters after it still count.
TEST_F(BitmapFontTest, MalformedUtf8IsSteppedOver)
{
    const Measure cases[] = {
        {"byte that cannot begin a sequence", "\xFF", 5, 30},
        {"stray continuation bytes", "\x80\x80"
                                     "A",
         15, 30},
        {"three-byte sequence cut by the end", "A\xE2", 15, 30},
        {"four-byte sequence cut by the end", "A\xF0\x9F", 15, 30},
        {"sequence broken by an ASCII letter", "A\xC3"
                                               "B",
         23, 30},
        {"sequence broken by a new line keeps the line", "\xE2\nA", 15, 60},
        {"surrogate", "\xED\xA0\x80"
                      "A",
         15, 30},
        {"five-byte form", "\xF8\x88\x80\x80\x80"
                           "A",
         15, 30},
        {"six-byte lead cut short", "\xFC"
                                    "A",
         15, 30},
    };
    OnRenderThread([&] {
        BitmapFont* font = Load("known", KnownFont());
        for (const Measure& c : cases)
            ExpectSize(*font, c);
    });
}

TEST(Utf8SteppingTest, EveryMalformedPieceIsOneCodePointOfMinusOne)
{
    struct Case {
        std::string text;
        std::vector<int32_t> codes;
    } cases[] = {
        {"\xC4\x83z", {0x103, 'z'}},
        {"\xFF\xFE", {-1, -1}},
        {"a\xE2\x82", {'a', -1}},
        {"\xE2(\xA1", {-1, '(', -1}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapFont::DecodeText(c.text), c.codes) << c.text;
}

struct LineCase {
    int32_t alignment;
    int first, second;   // where the two lines start in the texture
};

// "WW" (100 wide, yellow) over "D" (60 wide, cyan) in a 105-wide texture.
TEST_F(BitmapFontTest, LinesAreAlignedByTheHorizontalPart)
{
    const LineCase cases[] = {{0, 0, 0},  {3, 0, 0},  {6, 0, 0},  {1, 3, 23}, {4, 3, 23},
                              {7, 3, 23}, {2, 5, 45}, {5, 5, 45}, {8, 5, 45}, {9, 0, 0}, {-1, 0, 0}};
    OnRenderThread([&] {
        BitmapFont* font = Load("known", KnownFont());
        for (const LineCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "alignment " << c.alignment);
            SDL_Texture* t = font->RenderText(Renderer(), "WW\nD", nullptr, nullptr, c.alignment);
            ASSERT_NE(t, nullptr);
            const guitest::Shot shot = ReadTexture(Renderer(), t);
            ASSERT_EQ(shot.Width(), 105);
            const SDL_Rect top{0, 0, 105, 30}, bottom{0, 30, 105, 30};
            EXPECT_EQ(guitest::InkBox(shot, kClear, 8, &top).x, c.first);
            EXPECT_EQ(guitest::InkBox(shot, kClear, 8, &top).w, 100);
            EXPECT_EQ(guitest::InkBox(shot, kClear, 8, &bottom).x, c.second);
            EXPECT_EQ(guitest::InkBox(shot, kClear, 8, &bottom).w, 60);
            EXPECT_TRUE(guitest::Near(shot.At(c.second + 1, 31), Colour{0, 255, 255, 255}, 2)) << shot.At(c.second + 1, 31);
            SDL_DestroyTexture(t);
        }
    });
}

// Glyphs are drawn from the pen with their own offsets plus the left and top padding; the texture
// keeps its size. After A the pen moves by A's advance and the kerning of A before B.
TEST_F(BitmapFontTest, GlyphsSitAtPenOffsetsAndPadding)
{
    OnRenderThread([&] {
        FontDef def = KnownFont();
        def.padding = "2,3,4,5";
        BitmapFont* font = Load("padded", def);
        EXPECT_EQ(font->GetPaddingTop(), 2);
        EXPECT_EQ(font->GetPaddingRight(), 3);
        EXPECT_EQ(font->GetPaddingBottom(), 4);
        EXPECT_EQ(font->GetPaddingLeft(), 5);
        int32_t w = 0, h = 0;
        SDL_Texture* t = font->RenderText(Renderer(), "AB", &w, &h, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(w, 24);
        EXPECT_EQ(h, 30);
        const guitest::Shot shot = ReadTexture(Renderer(), t);
        shot.Save("bitmapfont-padding");
        // A: pen 0 + xoffset 1 + left 5, yoffset 2 + top 2.
        EXPECT_TRUE(guitest::Near(shot.At(6, 4), Colour{255, 0, 0, 255}, 2)) << shot.At(6, 4);
        EXPECT_TRUE(guitest::Near(shot.At(5, 4), kClear, 2)) << shot.At(5, 4);
        // B: pen 12 - 1 (kerning) + left 5 = 16, top 2; it covers A's last column.
        EXPECT_TRUE(guitest::Near(shot.At(16, 2), Colour{0, 255, 0, 255}, 2)) << shot.At(16, 2);
        EXPECT_TRUE(guitest::Near(shot.At(15, 4), Colour{255, 0, 0, 255}, 2)) << shot.At(15, 4);
        EXPECT_TRUE(guitest::Near(shot.At(16, 1), kClear, 2)) << shot.At(16, 1);
        SDL_DestroyTexture(t);
    });
}

struct ListCase {
    const char* padding;
    const char* background;
    int top, right, bottom, left;
    uint32_t colour;   // red in the lowest byte
};

// The comma lists: three leading fields to the first three targets, the text after the last comma
// to the fourth, the rest left alone. Read without a renderer: no page, same metrics.
TEST(BitmapFontDescriptionTest, CommaListsFillTheirTargets)
{
    const ListCase cases[] = {
        {"2,3,4,5", "10,20,30,40", 2, 3, 4, 5, 0x281e140a},
        {"2,3,4", "10,20,30", 2, 3, 0, 4, 0x1e00140a},
        {"7", "9", 0, 0, 0, 7, 0x09000000},
        {"1,2,3,4,5,6", "300,20,30,40,50", 1, 2, 3, 6, 0x321e142c},
        {" 4 ,x, -2,8px", "", 4, 0, -2, 8, 0xff000000},
    };
    stationtest::TempDir dir("bitmapfont");
    int n = 0;
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.padding);
        FontDef def = KnownFont();
        def.padding = c.padding;
        def.background = c.background;
        const std::string name = "list" + std::to_string(n++);
        const std::string path = WriteFont(dir.path(), name, def);
        testing::internal::CaptureStdout();   // no renderer: the page does not load
        const BitmapFont& font = *new BitmapFont(nullptr, dir / name, path);   // the list owns it
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(font.IsListed());
        EXPECT_EQ(font.GetPaddingTop(), c.top);
        EXPECT_EQ(font.GetPaddingRight(), c.right);
        EXPECT_EQ(font.GetPaddingBottom(), c.bottom);
        EXPECT_EQ(font.GetPaddingLeft(), c.left);
        EXPECT_EQ(font.GetBackgroundColor(), c.colour);
        EXPECT_EQ(font.GetLineHeight(), 30);
        EXPECT_EQ(font.GetBase(), 24);
        EXPECT_EQ(font.GetMaxGlyphWidth(), 95);
        EXPECT_EQ(font.GetMaxGlyphHeight(), 30);
        EXPECT_EQ(font.GetTexture(), nullptr);
    }
    BitmapFont::DeleteAll();
}

// Fonts are listed once per file; a second object for a listed file shares its page and glyphs and
// must not release them (ASan sees a double release); the list empties at DeleteAll.
TEST_F(BitmapFontTest, OneListedFontPerFileAndDeleteAllEmptiesTheList)
{
    OnRenderThread([&] {
        BitmapFont* font = Load("known", KnownFont());
        ASSERT_NE(font->GetTexture(), nullptr);
        EXPECT_EQ(BitmapFont::Find(dir / "known"), font);
        EXPECT_EQ(BitmapFont::Find(dir / "known"), font);
        EXPECT_EQ(BitmapFont::Find(dir / "know"), nullptr);
        {
            BitmapFont second(Renderer(), "another name", dir / "known.fnt");
            EXPECT_FALSE(second.IsListed());
            EXPECT_EQ(second.GetTexture(), font->GetTexture());
            EXPECT_EQ(second.FindChar('A'), font->FindChar('A'));
            EXPECT_EQ(second.GetLineHeight(), 30);
        }
        EXPECT_EQ(BitmapFont::Find("another name"), nullptr);
        int32_t w = 0;
        SDL_Texture* t = font->RenderText(Renderer(), "AB", &w, nullptr, 0);
        EXPECT_NE(t, nullptr);
        SDL_DestroyTexture(t);
        BitmapFont::DeleteAll();
        EXPECT_EQ(BitmapFont::Find(dir / "known"), nullptr);
    });
}

struct FailureCase {
    const char* name;
    std::string content;   // the description; none is written when empty
    bool listed;
    int lineHeight;
    size_t glyphs;
};

TEST(BitmapFontDescriptionTest, WhatDoesNotLoadLeavesTheFontEmptyAndUnlisted)
{
    stationtest::TempDir dir("bitmapfont");
    const FailureCase cases[] = {
        {"missing file", "", false, 0, 0},
        {"no font root", "<fonts><common lineHeight=\"30\" base=\"2\"/></fonts>", false, 0, 0},
        {"no chars", "<font><info padding=\"0,0,0,0\"/><common lineHeight=\"30\" base=\"2\"/></font>", false, 30, 0},
        {"char attributes missing read as 0",
         "<font><info padding=\"0,0,0,0\"/><common lineHeight=\"30\" base=\"2\"/>"
         "<chars><char id=\"65\" width=\"4\"/></chars></font>",
         true, 30, 1},
    };
    testing::internal::CaptureStdout();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / (std::string(c.name) + ".fnt");
        if (!c.content.empty())
            std::ofstream(path) << c.content;
        auto font = std::make_unique<BitmapFont>(nullptr, c.name, path);
        EXPECT_EQ(font->IsListed(), c.listed);
        EXPECT_EQ(font->GetLineHeight(), c.lineHeight);
        EXPECT_EQ(font->GetGlyphCount(), c.glyphs);
        EXPECT_EQ(BitmapFont::Find(c.name) != nullptr, c.listed);
        if (font->IsListed())
            font.release();   // the list owns it
    }
    testing::internal::GetCapturedStdout();
    BitmapFont::DeleteAll();

    const std::string broken = dir / "broken.fnt";
    std::ofstream(broken) << "<font><info padding=\"0,0,0,0\"</font>";
    EXPECT_THROW(BitmapFont(nullptr, "broken", broken), rapidxml::parse_error);
    EXPECT_EQ(BitmapFont::Find("broken"), nullptr);
}

// A page named outside the resource directory is refused with a message; the glyphs still load,
// and texts render without drawing from a page.
TEST_F(BitmapFontTest, PagePicturesStayInsideTheResourceDirectory)
{
    const char* hostile[] = {"../outside.png", "/etc/outside.png", "sub/../../outside.png", "..\\outside.png"};
    OnRenderThread([&] {
        FontDef def = KnownFont();
        int n = 0;
        for (const char* page : hostile) {
            SCOPED_TRACE(page);
            def.pageFile = page;
            const std::string name = "hostile" + std::to_string(n++);
            const std::string path = WriteFont(dir.path(), name, def);
            testing::internal::CaptureStdout();
            BitmapFont* font = new BitmapFont(Renderer(), dir / name, path);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(out.find("BitmapFont: refused the picture \"" + std::string(page) + "\""), std::string::npos) << out;
            EXPECT_EQ(font->GetTexture(), nullptr);
            EXPECT_EQ(font->GetGlyphCount(), 9u);
            int32_t w = 0;
            SDL_Texture* t = font->RenderText(Renderer(), "AB", &w, nullptr, 0);
            EXPECT_EQ(w, 24);
            if (t != nullptr)
                SDL_DestroyTexture(t);
        }
        // A sub-folder beside the description is fine.
        std::filesystem::create_directories(dir / "pages");
        def.pageFile = "pages/ok.png";
        const std::string path = WriteFont(dir.path(), "inside", def);
        std::filesystem::copy_file(dir / "inside.png", dir / "pages/ok.png");
        BitmapFont* font = new BitmapFont(Renderer(), dir / "inside", path);
        EXPECT_NE(font->GetTexture(), nullptr);
    });
}

// The fonts are released when the application object goes (its destroy hook).
TEST(BitmapFontLifetimeTest, TheApplicationReleasesTheFontsWhenItGoes)
{
    class PlainApp : public TApplication {
    public:
        int32_t Init() override { return 0; }
        int32_t RunOnce() override { return 0; }
        int32_t DrawFrame() override { return 0; }
    };
    stationtest::TempDir dir("bitmapfont");
    const std::string path = WriteFont(dir.path(), "hooked", KnownFont());
    {
        PlainApp app;
        testing::internal::CaptureStdout();
        new BitmapFont(nullptr, "hooked", path);
        testing::internal::GetCapturedStdout();
        EXPECT_NE(BitmapFont::Find("hooked"), nullptr);
    }
    EXPECT_EQ(BitmapFont::Find("hooked"), nullptr);
}

} // namespace

// Every character of the built-in Romanian texts has a glyph in the generated TrueType fonts and in
// the bitmap fonts, so that language 22 shows no missing glyph.
#include "support/gui/Resources.h"

#include "fwk/base/Utf8.h"
#include "gui/font/BitmapFont.h"
#include "lang/BuiltInMessages.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <set>

namespace {

// Gathers the distinct characters of all the built-in texts. The set keeps a character used in
// many messages once, so each font is asked about it a single time.
std::set<int32_t> CodePoints()
{
    std::set<int32_t> all;
    for (size_t i = 0; i < lang::BuiltInMessageCount(); ++i) {
        const char* p = lang::BuiltInMessages()[i].text;
        while (*p != '\0') {
            const char* next = nullptr;
            all.insert(MyUtils::Utf8Decode(p, &next));
            // A decoder that hands back no position, or the same one, would leave the loop reading
            // through null or turning on one byte for ever, so the rest of that text is given up.
            if (next == nullptr || next == p)
                break;
            p = next;
        }
    }
    return all;
}

TEST(BuiltInGlyphs, EveryCharacterHasAGlyphInTheGeneratedFonts)
{
    const std::set<int32_t> points = CodePoints();
    // The glyph loops below would pass on an empty set; this character proves that multi-byte text
    // was really decoded.
    ASSERT_TRUE(points.count(0x219)) << "s with comma below";
    ASSERT_EQ(TTF_Init(), 0);
    for (const char* file : {"AppFont.ttf", "AppFontBold.ttf", "AppFontSlim.ttf", "BalanceFont.ttf", "GameStatusFont.ttf"}) {
        TTF_Font* font = TTF_OpenFont((guitest::GeneratedResourceDir() + "/" + file).c_str(), 20);
        ASSERT_NE(font, nullptr) << file;
        // The expectation does not stop the loop, so one run lists every character a font lacks.
        for (int32_t c : points)
            EXPECT_NE(TTF_GlyphIsProvided32(font, static_cast<Uint32>(c)), 0) << file << " U+" << std::hex << c;
        TTF_CloseFont(font);
    }
    TTF_Quit();
    for (const char* name : {"Fonts/JackpotTitleSmall", "Fonts/HelveticaBold26px_CreditsNumber"}) {
        BitmapFont font(nullptr, "builtin-check", guitest::GeneratedResourceDir() + "/" + name + ".fnt");
        for (int32_t c : points)
            EXPECT_NE(font.FindChar(c), nullptr) << name << " U+" << std::hex << c;
    }
}

} // namespace

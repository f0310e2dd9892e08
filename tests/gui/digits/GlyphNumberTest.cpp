// The glyph number display: the eased value over time, each position's roll forwards or backwards
// with the direction of the value, leading positions hidden down to the units, the separators'
// style, and the strip built from a bitmap font.
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"

#include "fwk/util/ImageCache.h"
#include "gui/digits/TControlCyphers3.h"
#include "gui/font/TGlyphLabel.h"

#include <cmath>
#include <memory>

namespace {

using GlyphNumberTest = guitest::RenderThreadTest;

// ValueAt takes the time as an argument, so the curve is read without drawing or moving the clock.
// The first Finish puts the display at rest on 100, which makes 100 the start of the next run.
TEST_F(GlyphNumberTest, ValueEasesToItsTarget)
{
    TControlCyphers3 d(nullptr, 0, 0, 200, 40, 0, 0, "number");
    d.SetValue(100);
    d.Finish();
    const uint32_t t0 = clock.Ticks();
    d.SetValue(200);
    EXPECT_TRUE(d.IsCountingUp());
    // The expected values follow the square root of the elapsed share of 4000 ms: 2250 / 4000 =
    // 0.5625 with root 0.75, so 100 + 0.75 * 100 = 175. From 4000 ms on the target holds.
    struct Row {
        uint32_t after;
        double value;
    } rows[] = {{0, 100}, {1000, 150}, {2250, 175}, {4000, 200}, {9000, 200}};
    for (const Row& r : rows)
        EXPECT_NEAR(d.ValueAt(t0 + r.after), r.value, 1e-9) << r.after;
    // GetValue gives the target at once, while ValueAt at t0 still gives 100.
    EXPECT_EQ(d.GetValue(), 200);
    d.Finish();
    // Finish drops the rest of the run: 10 ms in, the curve alone would give 105.
    EXPECT_EQ(d.ValueAt(t0 + 10), 200.0);
    // A new value starts from the one shown at that moment.
    clock.SetTicks(t0 + 5000);
    d.SetValue(100);
    EXPECT_FALSE(d.IsCountingUp());
    EXPECT_NEAR(d.ValueAt(clock.Ticks() + 1000), 150, 1e-9);
}

TEST_F(GlyphNumberTest, PositionsRollWithTheDirectionOfTheValue)
{
    struct Row {
        const char* name;
        int64_t from, to;
        const char* passes;   // units digit positions seen, in order (whole digits reached)
    } rows[] = {
        {"up without wrap", 1, 8, "12345678"},
        {"up through 9 and 0", 8, 11, "8901"},
        {"down from 1 to 8 through 0 and 9", 11, 8, "1098"},
        {"down without wrap", 8, 3, "876543"},
    };
    OnRenderThread([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            TControlCyphers3 d(nullptr, 0, 0, 200, 40, 0, 0, "number");
            guitest::UseGeneratedResources();
            TGlyphLabel font(nullptr, 0, 0, 10, 10, "", MyUtils::GetResourcePath() + "Fonts/HelveticaBold26px_CreditsNumber", "f");
            d.SetBitmapFont(font.GetFont());
            d.SetDecimals(0);
            d.SetEasing([](double, double) { return 1.0; });   // the value at once; only the rolls move
            d.SetValue(row.from);
            d.Draw();
            // Lets the roll to the starting digit end, so that the samples below see only the roll
            // to row.to.
            clock.Advance(300);
            d.Draw();
            d.SetValue(row.to);
            d.Draw();
            std::string seen;
            // The 26 samples cover 0 to 250 ms and the check after the loop reads 260 ms, so the
            // roll has to be over by then.
            for (int step = 0; step <= 25; ++step) {
                const double p = d.PositionAt(0, clock.Ticks());
                // The 1e-6 keeps a position such as 7.9999999 from reading as 7, and % 10 turns
                // position 10 into 0. Positions must not be negative, because % keeps the sign and
                // the character would fall below '0'.
                const char c = static_cast<char>('0' + static_cast<int>(std::floor(p + 1e-6)) % 10);
                if (seen.empty() || seen.back() != c)
                    seen += c;
                clock.Advance(10);
            }
            EXPECT_EQ(seen, row.passes);
            EXPECT_NEAR(d.PositionAt(0, clock.Ticks()), static_cast<double>(row.to % 10), 1e-9);
            MyUtils::SetResourcePath("");
        }
    });
}

TEST_F(GlyphNumberTest, LeadingPositionsHiddenDownToTheUnits)
{
    OnRenderThread([&] {
        guitest::UseGeneratedResources();
        TGlyphLabel font(nullptr, 0, 0, 10, 10, "", MyUtils::GetResourcePath() + "Fonts/HelveticaBold26px_CreditsNumber", "f");
        TControlCyphers3 d(nullptr, 0, 0, 200, 40, 0, 0, "number");
        d.SetBitmapFont(font.GetFont());
        ASSERT_NE(d.GetStrip(), nullptr);
        // The display has two decimals unless SetDecimals changes them, so 5 reads as 0.05.
        d.SetValue(5);
        d.Finish();
        d.Draw();
        clock.Advance(300);
        d.Draw();
        EXPECT_EQ(d.GetDrawnDigits().size(), 3u) << "0, then the two decimals";
        EXPECT_EQ(d.GetShown(), 5);
        d.SetShowLeadingZeros(true);
        d.Draw();
        EXPECT_EQ(d.GetDrawnDigits().size(), 18u);
        // The decimal and group separators swap once per change of style.
        SDL_Texture* decimal = d.GetDecimalSeparator();
        SDL_Texture* group = d.GetGroupSeparator();
        // The swaps are checked by comparing pointers, which tells nothing unless the two textures
        // differ.
        ASSERT_NE(decimal, group);
        d.SetSeparatorStyle(0);
        EXPECT_EQ(d.GetDecimalSeparator(), group);
        // Asking for the style already in force must leave the separators alone; a plain swap on
        // each call would undo the first.
        d.SetSeparatorStyle(0);
        EXPECT_EQ(d.GetDecimalSeparator(), group);
        d.SetSeparatorStyle(1);
        EXPECT_EQ(d.GetDecimalSeparator(), decimal);
        MyUtils::SetResourcePath("");
    });
}

TEST_F(GlyphNumberTest, WithoutAFontNothingIsDrawn)
{
    OnRenderThread([&] {
        TControlCyphers3 d(nullptr, 0, 0, 200, 40, 0, 0, "number");
        d.SetBitmapFont(nullptr);
        d.SetValue(12);
        d.Draw();
        EXPECT_TRUE(d.GetDrawnDigits().empty());
    });
}

} // namespace

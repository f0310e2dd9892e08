// Glyph labels: placement of the rendered text in the rectangle (nine alignments, fitting, growing
// box, offsets, scale about the centre, parents), rendering only on change, rotation, hidden
// labels and missing fonts. Texts of known size from the test font: "WW" 105 x 30, "a" 100 x 30,
// "c" 40 x 30.
#include "FontFixture.h"

#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Screenshot.h"

#include "gui/font/BitmapFont.h"
#include "gui/font/TGlyphLabel.h"

using namespace fonttest;
using guitest::Colour;
using guitest::operator<<;

namespace {

// The frame colour that the ink boxes are measured against: a pixel counts as ink only if it
// differs from this.
const Colour kBlack{0, 0, 0, 255};

class GlyphLabelTest : public guitest::RenderThreadTest {
protected:
    // Writes the font files on the first call and afterwards only returns the path, so a test may
    // call it for every label it builds. The path has no ".fnt" ending, although the file on disk
    // is known.fnt. Each test gets its own fixture object, and with it its own directory and flag.
    std::string FontName()
    {
        if (!written) {
            WriteFont(dir.path(), "known", KnownFont());
            written = true;
        }
        return dir / "known";
    }
    stationtest::TempDir dir{"glyphlabel"};
    bool written = false;
};

// Chooses which setter a row calls: none, SetFitToSize or SetScaleToFit. Both setters shrink a
// text that is too large, but only the last also enlarges a small one.
enum Fit { NO_FIT, FIT_NEVER_ENLARGE, FIT_ENLARGE };

struct Placement {
    const char* name;
    SDL_Rect rect;
    const char* text;
    // Codes 0 to 8 run row by row through a 3 x 3 grid: 0 is top left, 4 the centre, 5 middle
    // right and 8 bottom right.
    int alignment;
    Fit fit;
    double scaleX, scaleY;
    int offsetX, offsetY;
    SDL_Point parent;   // x -1: no parent
    // The expected result in frame coordinates, with the parent's position already added.
    SDL_Rect drawn;
};

TEST_F(GlyphLabelTest, TextIsPlacedInTheRectangle)
{
    const SDL_Point none{-1, -1};
    // Fractions are dropped. Centring "WW" gives x = 10 + (200 - 105) / 2 = 57. Fitting takes the
    // smaller ratio: "a" in 50 x 20 has min(50/100, 20/30) = 0.5, so 50 x 15; "c" in 50 x 60 has
    // min(50/40, 60/30) = 1.25, so 50 x 37. Without a parent, scale 2 moves the corner back by
    // half the growth, 60 - 50 = 10 and 40 - 15 = 25. With a parent, the relative place is scaled
    // instead: 100 + 2 * 10 = 120 and 50 + 2 * 20 = 90.
    const Placement rows[] = {
        {"centre, half pixel dropped", {10, 10, 200, 50}, "WW", 4, NO_FIT, 1, 1, 0, 0, none, {57, 20, 105, 30}},
        {"bottom right", {10, 10, 200, 50}, "WW", 8, NO_FIT, 1, 1, 0, 0, none, {105, 30, 105, 30}},
        {"top left", {10, 10, 200, 50}, "WW", 0, NO_FIT, 1, 1, 0, 0, none, {10, 10, 105, 30}},
        {"middle right", {10, 10, 200, 50}, "WW", 5, NO_FIT, 1, 1, 0, 0, none, {105, 20, 105, 30}},
        {"code outside 0-8 keeps the corner", {10, 10, 200, 50}, "WW", 9, NO_FIT, 1, 1, 0, 0, none, {10, 10, 105, 30}},
        {"offset added", {10, 10, 200, 50}, "WW", 0, NO_FIT, 1, 1, 3, -4, none, {13, 6, 105, 30}},
        {"fit shrinks", {0, 0, 50, 20}, "a", 4, FIT_NEVER_ENLARGE, 1, 1, 0, 0, none, {0, 2, 50, 15}},
        {"fit never enlarges", {0, 0, 50, 60}, "c", 4, FIT_NEVER_ENLARGE, 1, 1, 0, 0, none, {5, 15, 40, 30}},
        {"scale to fit enlarges", {0, 0, 50, 60}, "c", 4, FIT_ENLARGE, 1, 1, 0, 0, none, {0, 11, 50, 37}},
        {"box grows to a larger text", {20, 20, 50, 10}, "WW", 4, NO_FIT, 1, 1, 0, 0, none, {20, 20, 105, 30}},
        {"scale grows about the centre", {60, 40, 100, 30}, "a", 0, NO_FIT, 2, 2, 0, 0, none, {10, 25, 200, 60}},
        {"one factor of 1 draws unscaled", {60, 40, 100, 30}, "a", 0, NO_FIT, 2, 1, 0, 0, none, {60, 40, 100, 30}},
        {"parent: relative place", {10, 20, 40, 30}, "c", 0, NO_FIT, 1, 1, 0, 0, {100, 50}, {110, 70, 40, 30}},
        {"parent: scaled place, corner stays", {10, 20, 40, 30}, "c", 0, NO_FIT, 2, 2, 0, 0, {100, 50}, {120, 90, 80, 60}},
    };
    OnRenderThread([&] {
        for (const Placement& p : rows) {
            SCOPED_TRACE(p.name);
            // Built for every row, but it stays childless when the row has no parent. It is
            // declared before the label's owner, so a label without a parent is destroyed first.
            TGuiComponent parent(nullptr, p.parent.x, p.parent.y, 300, 200, "parent");
            auto* label = new TGlyphLabel(nullptr, p.rect.x, p.rect.y, p.rect.w, p.rect.h, p.text, FontName(), "label");
            // Deletes the label only when no parent takes it; release() gives that duty up. The
            // raw pointer is used from here on because it stays valid in both cases.
            std::unique_ptr<TGlyphLabel> owned(label);
            if (p.parent.x >= 0)
                parent.AddChild(owned.release());
            label->SetAlignment(p.alignment);
            if (p.fit == FIT_NEVER_ENLARGE)
                label->SetFitToSize(true);
            else if (p.fit == FIT_ENLARGE)
                label->SetScaleToFit(true);
            label->SetScale(p.scaleX, p.scaleY);
            label->SetOffset(p.offsetX, p.offsetY);
            label->Draw();
            // Read after Draw because the placement depends on the text's size, and the text is
            // not rendered before the first draw.
            const SDL_Rect drawn = label->GetDrawnRect();
            EXPECT_EQ(drawn.x, p.drawn.x);
            EXPECT_EQ(drawn.y, p.drawn.y);
            EXPECT_EQ(drawn.w, p.drawn.w);
            EXPECT_EQ(drawn.h, p.drawn.h);
        }
    });
}

// The pixels land where the placement says: "WW" centred in 200 x 50 at (10, 10) is drawn at
// (57, 20); inside its 105-wide texture the line itself is centred too (3 columns in).
TEST_F(GlyphLabelTest, InkLandsAtThePlacedRectangle)
{
    OnRenderThread(
        [&] {
            TGlyphLabel label(nullptr, 10, 10, 200, 50, "WW", FontName(), "label");
            ClearFrame();
            label.Draw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            shot.Save("glyphlabel-centre");
            const SDL_Rect ink = guitest::InkBox(shot, kBlack);
            EXPECT_EQ(ink.x, 60);
            EXPECT_EQ(ink.y, 20);
            EXPECT_EQ(ink.w, 100);
            EXPECT_EQ(ink.h, 30);
            // One column and five rows inside the first W, whose rectangle is filled with yellow.
            EXPECT_TRUE(guitest::Near(shot.At(61, 25), Colour{255, 255, 0, 255}, 2)) << shot.At(61, 25);
        },
        240, 100);
}

TEST_F(GlyphLabelTest, RendersOnlyWhenTheTextOrTheAlignmentChanges)
{
    OnRenderThread([&] {
        TGlyphLabel label(nullptr, 0, 0, 200, 50, "WW", FontName(), "label");
        EXPECT_EQ(label.GetRenderCount(), 0u);   // nothing before the first draw
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 1u);
        EXPECT_EQ(label.GetTextWidth(), 105);
        // None of these four calls may cause a new rendering: the text is equal to the old one,
        // and offset, scale and fit only change how the finished texture is placed.
        label.SetText("WW");
        label.SetOffset(4, 4);
        label.SetScale(2.0, 2.0);
        label.SetFitToSize(true);
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 1u);
        label.SetText("AB");
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 2u);
        // The sum is A's advance 12, the kerning -1, B's width 8 and the same 5 extra pixels that
        // make "WW" 105 instead of 100.
        EXPECT_EQ(label.GetTextWidth(), 24);
        // Unlike SetText, setting the alignment renders again even when the value is the same. The
        // draw after that finds nothing changed and leaves the count at 3.
        label.SetAlignment(label.GetAlignment());
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 3u);
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 3u);
    });
}

TEST_F(GlyphLabelTest, AHiddenLabelNeitherRendersNorDraws)
{
    OnRenderThread([&] {
        TGlyphLabel label(nullptr, 0, 0, 160, 120, "WW", FontName(), "label");
        label.SetVisible(false);
        ClearFrame();
        label.Draw();
        // The first rendering is put off, not lost: the count goes to 1 at the first draw after
        // the label is shown again.
        EXPECT_EQ(label.GetRenderCount(), 0u);
        EXPECT_EQ(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0);
        label.SetVisible(true);
        label.Draw();
        EXPECT_EQ(label.GetRenderCount(), 1u);
        EXPECT_GT(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0);
    });
}

// A positive angle turns the text about the rectangle's centre; zero and below draw it unturned.
TEST_F(GlyphLabelTest, OnlyAPositiveAngleTurnsTheText)
{
    struct Case {
        double angle;
        bool turned;
    } cases[] = {{-10.0, false}, {0.0, false}, {10.0, true}};
    OnRenderThread(
        [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.angle);
                // The rectangle has exactly the size of the text, so unturned ink fills its full
                // height, from y = 40 for 30 rows.
                TGlyphLabel label(nullptr, 40, 40, 105, 30, "WW", FontName(), "label");
                label.SetAlignment(0);
                label.SetAngle(c.angle);
                ClearFrame();
                label.Draw();
                const SDL_Rect ink = guitest::InkBox(guitest::Capture(Renderer()), kBlack);
                if (c.turned) {
                    // Turning 100 x 30 of ink by 10 degrees gives a height of about 100 * sin 10 +
                    // 30 * cos 10 = 17 + 30 = 47, well clear of the unturned 30.
                    EXPECT_GT(ink.h, 40);
                } else {
                    EXPECT_EQ(ink.h, 30);
                    EXPECT_EQ(ink.y, 40);
                }
            }
        },
        200, 120);
}

// Labels naming one font share the listed object; a missing font leaves the label drawing nothing,
// and a font name that no listed font has leaves it without a font.
TEST_F(GlyphLabelTest, FontsAreSharedAndMissingOnesDrawNothing)
{
    OnRenderThread([&] {
        TGlyphLabel first(nullptr, 0, 0, 160, 120, "WW", FontName(), "first");
        TGlyphLabel second(nullptr, 0, 0, 160, 120, "AB", FontName(), "second");
        ASSERT_NE(first.GetFont(), nullptr);
        EXPECT_EQ(first.GetFont(), second.GetFont());
        EXPECT_EQ(BitmapFont::Find(FontName()), first.GetFont());

        TGlyphLabel missing(nullptr, 0, 0, 160, 120, "WW", dir / "NoSuchFont", "missing");
        // A label built with a missing file still gets a font object, only an unlisted one. The
        // assertion stops the test before the next line would follow a null pointer.
        ASSERT_NE(missing.GetFont(), nullptr);
        EXPECT_FALSE(missing.GetFont()->IsListed());
        ClearFrame();
        // Drawn twice, so that a repeated attempt with the missing font is covered as well as the
        // first.
        missing.Draw();
        missing.Draw();
        EXPECT_EQ(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0);

        // SetFont with an unknown name ends in a null font, where the constructor above gave an
        // unlisted object. The label had a working font until now, so the empty frame also shows
        // that the old text is no longer drawn.
        second.SetFont("no such font");
        EXPECT_EQ(second.GetFont(), nullptr);
        ClearFrame();
        second.Draw();
        EXPECT_EQ(guitest::InkBox(guitest::Capture(Renderer()), kBlack).w, 0);
    });
}

} // namespace

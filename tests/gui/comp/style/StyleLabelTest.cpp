// The style label: where the text goes by size modes and alignments (checked on the drawn pixels
// with a font of fixed metrics), word wrap, shadow, the texts by message id and upper case, when
// the text is rendered again, and the caption images it shows instead of the text.
#include "StyleFixture.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTexture.h"

#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>

#include <functional>
#include <string>
#include <vector>

using namespace styletest;
using guitest::RegionIs;

namespace {

// Draws style labels into the canvas and checks them three ways: by the line placements and bounds
// they report, by the pixels read back, and by counting how often the font renders. The fixed font
// makes each character a solid block 10 wide and 20 high, so the expected rectangles can be worked
// out by hand. Most setters only take effect at the next Draw, which is why the tests set, draw
// and then read. Caption images come from the language module by message id and replace the text;
// their reference counts are followed to the last holder.
const gcn::Color kWhite(255, 255, 255);
const gcn::Color kRed(255, 0, 0);
const Colour kWhiteInk{255, 255, 255, 255};
const Colour kRedInk{255, 0, 0, 255};
// The inner colour of the generated caption image 41/609 (a 100 x 40 box with a 2-pixel border).
const Colour kCaption41{0x20, 0x60, 0xc0, 255};

constexpr int kX = 10;   // where the labels stand
constexpr int kY = 10;

// Placements are relative to the label, while screenshots are in canvas coordinates; this shifts
// one to the other.
SDL_Rect Absolute(const gcn::Rectangle& r) { return SDL_Rect{kX + r.x, kY + r.y, r.width, r.height}; }

// Gives an empty rectangle at the origin when the two do not overlap. A text of 200 x 20 in a 100
// x 20 label comes out 100 x 20.
SDL_Rect Intersect(const SDL_Rect& a, const SDL_Rect& b)
{
    SDL_Rect out{};
    return SDL_IntersectRect(&a, &b, &out) ? out : SDL_Rect{0, 0, 0, 0};
}

bool Same(const gcn::Rectangle& a, const gcn::Rectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string Text(const gcn::Rectangle& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

class StyleLabelTest : public StyleTest {
protected:
    // A white label on the fixed font at (kX, kY), added to the tree.
    std::unique_ptr<TStyleLabel> MakeLabel(const std::string& text, int w, int h)
    {
        auto label = std::make_unique<TStyleLabel>(text, kWhite);
        label->setFont(&font);
        label->setDimension(gcn::Rectangle(kX, kY, w, h));
        // The tree gets a plain pointer and the returned unique_ptr stays the owner. The label is
        // a local of the test, so it is destroyed before the fixture takes down the GUI and the
        // image cache.
        top.add(label.get());
        return label;
    }
};

// ---- geometry ---------------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    const char* text;   // 10 pixels per character, 20 high
    int w, h;
    // As the cases below show, 0 keeps the text's own size, 1 takes the larger of text and box, 2
    // the smaller, and 3 the box. Modes 4 and 6 scale the text to fit with its shape kept, 5 does
    // so only downwards, and 7 sizes the label to the text.
    int horizontalMode, verticalMode;
    int alignment;   // the library label's: 0 left, 1 centre, 2 right
    // In the cases below 0 and 3 put the text at the top, 1 and 4 in the middle, 2 and 5 at the
    // bottom.
    int verticalCode;
    int shadow;   // offset; 0: no shadow
    // Relative to the label and before clipping, so it may be larger than the label itself.
    gcn::Rectangle placed;
    int finalW, finalH;   // the label's size after drawing
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class Bounds : public StyleLabelTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(Bounds, TheTextIsPlacedByModeAndAlignment)
{
    const BoundsCase& c = GetParam();
    auto label = MakeLabel(c.text, c.w, c.h);
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(c.alignment));
    // Two methods that differ only in the case of a letter: setAlignment above is the horizontal
    // one of the library, SetAlignment here takes the vertical code.
    label->SetAlignment(c.verticalCode);
    label->SetLayoutModes(c.horizontalMode, c.verticalMode);
    // The shadow is black on a black canvas, so it leaves no ink and the ink box below measures
    // the text alone.
    if (c.shadow != 0)
        label->SetShadow(true, c.shadow, gcn::Color(0, 0, 0));
    const guitest::Shot shot = Draw();
    // Placements are filled in by drawing, so they are read after Draw. The ASSERT also protects
    // the access to element 0.
    ASSERT_EQ(label->GetLinePlacements().size(), 1u);
    const gcn::Rectangle& placed = label->GetLinePlacements()[0].second;
    EXPECT_TRUE(Same(placed, c.placed)) << Text(placed);
    // getTextBounds works from the label's present size. In mode 7 drawing has changed that size,
    // so the bounds need not match the earlier placement and the check is left out.
    if (c.finalW == c.w && c.finalH == c.h) {
        // While the size stays, the line's bounds are where it was placed.
        gcn::Rectangle bounds;
        label->getTextBounds(bounds, 0, 1, 0, TStyleLabel::kLastBox);
        EXPECT_TRUE(Same(bounds, c.placed)) << Text(bounds);
    }
    EXPECT_EQ(label->getWidth(), c.finalW);
    EXPECT_EQ(label->getHeight(), c.finalH);
    // The text block is drawn there, cut at the label's edges.
    const SDL_Rect expected = Intersect(Absolute(c.placed), SDL_Rect{kX, kY, c.w, c.h});
    const SDL_Rect ink = guitest::InkBox(shot, kBlack, 8);
    EXPECT_EQ(ink.x, expected.x) << ink;
    EXPECT_EQ(ink.y, expected.y) << ink;
    EXPECT_EQ(ink.w, expected.w) << ink;
    EXPECT_EQ(ink.h, expected.h) << ink;
}

const char* const kTen = "abcdefghij";              // 100 x 20
const char* const kTwenty = "abcdefghijklmnopqrst";  // 200 x 20

// GrowsToFit: 300 / 100 is 3 and 40 / 20 is 2, so the smaller factor gives 200 x 40 at x = (300 -
// 200) / 2 = 50. ShrinksALongText: 100 / 200 gives 100 x 10 at y = (20 - 10) / 2 = 5. ScalesToFit
// uses 1.5, giving 150 x 30. CentredLabelGrowsTo150 places the text at 50 in the old width of 200,
// and the label then ends where the text does, 50 + 100. A shadow of 3 adds 3 to both sizes, and
// one of -2 pushes the text to (2, 2).
INSTANTIATE_TEST_SUITE_P(
    Cases, Bounds,
    ::testing::Values(
        BoundsCase{"NaturalTopLeft", kTen, 200, 40, 0, 0, 0, 0, 0, {0, 0, 100, 20}, 200, 40},
        BoundsCase{"NaturalCentred", kTen, 200, 40, 0, 0, 1, 4, 0, {50, 10, 100, 20}, 200, 40},
        BoundsCase{"NaturalBottomRight", kTen, 200, 40, 0, 0, 2, 5, 0, {100, 20, 100, 20}, 200, 40},
        BoundsCase{"CodeThreeIsTop", kTen, 200, 40, 2, 0, 2, 3, 0, {100, 0, 100, 20}, 200, 40},
        BoundsCase{"CodeTwoIsBottom", kTen, 200, 40, 0, 0, 0, 2, 0, {0, 20, 100, 20}, 200, 40},
        BoundsCase{"CodeOneIsMiddle", kTen, 200, 40, 0, 0, 0, 1, 0, {0, 10, 100, 20}, 200, 40},
        BoundsCase{"FillsTheBox", kTen, 200, 40, 3, 3, 0, 0, 0, {0, 0, 200, 40}, 200, 40},
        BoundsCase{"AtLeastTheBox", kTen, 200, 40, 1, 1, 0, 0, 0, {0, 0, 200, 40}, 200, 40},
        BoundsCase{"AtMostTheBox", kTen, 60, 10, 2, 2, 0, 0, 0, {0, 0, 60, 10}, 60, 10},
        BoundsCase{"GrowsToFitKeepingItsShape", kTen, 300, 40, 4, 4, 1, 4, 0, {50, 0, 200, 40}, 300, 40},
        BoundsCase{"ShrinksALongTextToHalf", kTwenty, 100, 20, 5, 5, 1, 4, 0, {0, 5, 100, 10}, 100, 20},
        BoundsCase{"ShrinkNeverGrows", kTen, 200, 40, 5, 5, 1, 4, 0, {50, 10, 100, 20}, 200, 40},
        BoundsCase{"NaturalOverflows", kTwenty, 100, 20, 0, 0, 0, 4, 0, {0, 0, 200, 20}, 100, 20},
        BoundsCase{"ScalesToFit", kTen, 150, 60, 6, 6, 0, 0, 0, {0, 0, 150, 30}, 150, 60},
        BoundsCase{"FillsOneAxisOnly", kTen, 200, 40, 3, 0, 0, 4, 0, {0, 10, 200, 20}, 200, 40},
        BoundsCase{"CentredLabelGrowsTo150", kTen, 200, 40, 7, 0, 1, 0, 0, {50, 0, 100, 20}, 150, 40},
        BoundsCase{"SizedToTheText", kTen, 200, 40, 7, 7, 0, 0, 0, {0, 0, 100, 20}, 100, 20},
        BoundsCase{"SizedToTheTextAndItsShadow", kTen, 200, 40, 7, 7, 0, 0, 3, {0, 0, 100, 20}, 103, 23},
        BoundsCase{"AShadowCastUpLeftMovesTheTextIn", kTen, 200, 40, 0, 0, 0, 0, -2, {2, 2, 100, 20}, 200, 40}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

// Two words and their space take 90 pixels and a third word would make 140, so a width of 100
// breaks after every second word.
TEST_F(StyleLabelTest, WordsWrapTwoTwoAndOne)
{
    auto label = MakeLabel("abcd abcd abcd abcd abcd", 100, 60);   // 40-pixel words, 10-pixel spaces
    label->setAlignment(gcn::Graphics::LEFT);
    // The vertical code is set to top explicitly, because a label left alone centres its content
    // vertically, as the caption image cases show.
    label->SetAlignment(0);
    label->SetWordWrap(true);
    const guitest::Shot shot = Draw();
    const auto& lines = label->GetLinePlacements();
    ASSERT_EQ(lines.size(), 3u);
    // The first of each pair is the piece cut from the single 240-pixel line. The pieces start at
    // 0, 100 and 200 but are only 90 wide: the space at each break is dropped.
    const gcn::Rectangle sources[] = {{0, 0, 90, 20}, {100, 0, 90, 20}, {200, 0, 40, 20}};
    const gcn::Rectangle places[] = {{0, 0, 90, 20}, {0, 20, 90, 20}, {0, 40, 40, 20}};
    for (size_t j = 0; j < 3; ++j) {
        EXPECT_TRUE(Same(lines[j].first, sources[j])) << j << " " << Text(lines[j].first);
        EXPECT_TRUE(Same(lines[j].second, places[j])) << j << " " << Text(lines[j].second);
    }
    // Each line shows its two words (or one) with the gap between them.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX, kY, 40, 60}, kWhiteInk));
    // Only the first two lines have a gap and a second word, hence the height of 40; the third
    // line has one word and is checked on its own below.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 40, kY, 10, 40}, kBlack));
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 50, kY, 40, 40}, kWhiteInk));
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 40, kY + 40, 60, 20}, kBlack));

    // A label in mode 1 never wraps, and neither does a text that fits.
    label->SetLayoutModes(1, 0);
    label->Invalidate();
    Draw();
    EXPECT_EQ(label->GetLinePlacements().size(), 1u);
    label->SetLayoutModes(0, 0);
    // The whole text is 24 characters, 240 pixels, and now fits on one line although wrapping is
    // still on.
    label->setWidth(300);
    // A new width alone does not render the text again, as the SizeAndAlignment case counts, so
    // the label is told to.
    label->Invalidate();
    Draw();
    EXPECT_EQ(label->GetLinePlacements().size(), 1u);
}

TEST_F(StyleLabelTest, TheShadowIsDrawnUnderTheTextByItsOffset)
{
    auto label = MakeLabel("abc", 100, 40);
    label->setAlignment(gcn::Graphics::LEFT);
    label->SetAlignment(0);
    label->SetShadow(true, 2, kRed);
    guitest::Shot shot = Draw();
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX, kY, 30, 20}, kWhiteInk)) << "the text on top";
    // The text block is 30 x 20 and its shadow the same block moved by (2, 2). The text covers all
    // of it but a strip 2 wide on the right and one 2 high below.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 30, kY + 2, 2, 20}, kRedInk)) << "the shadow to the right";
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 2, kY + 20, 30, 2}, kRedInk)) << "and below";
    // The shadow starts 2 pixels in from the left, so the corner under the text stays empty.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX, kY + 20, 2, 2}, kBlack));

    // With a negative offset the shadow would leave the label at the top left, so the shadow stays
    // at the origin and the text moves in instead.
    label->SetShadow(true, -2, kRed);
    shot = Draw();
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 2, kY + 2, 30, 20}, kWhiteInk)) << "moved in by the offset";
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX, kY, 2, 20}, kRedInk));
}

TEST_F(StyleLabelTest, AnAlignmentOutsideTheLibrarysThreeFailsTheDraw)
{
    auto label = MakeLabel("abc", 100, 40);
    // The library's values are 0 to 2, so the cast makes one that no alignment case matches.
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(3));
    try {
        Draw();
        ADD_FAILURE() << "no exception";
    } catch (const gcn::Exception& e) {
        // The three strings are compared letter by letter, the spelling of the message included.
        EXPECT_EQ(e.getMessage(), "Uknown alignment.");
        EXPECT_EQ(e.getFunction(), "getTextBounds");
        EXPECT_EQ(e.getFilename(), "src/terminal/gui/comp/TStyleLabel");
    }
    // The exception left Draw halfway, with clip areas still pushed. They are cleared so that the
    // next frame starts from an empty stack.
    graphics.resetClipStack();
    // Any vertical code places the text, negative ones too.
    label->setAlignment(gcn::Graphics::LEFT);
    label->SetAlignment(-1);
    label->Invalidate();
    EXPECT_NO_THROW(Draw());
}

TEST_F(StyleLabelTest, AnEmptyCaptionDrawsNotEvenItsBackground)
{
    auto label = MakeLabel("", 100, 40);
    label->setBackgroundColor(gcn::Color(0, 0, 255));
    EXPECT_EQ(guitest::InkBox(Draw(), kBlack).w, 0);
    // The text "ab" covers only 20 x 20 at most of the 100 x 40 label. The area checked from here
    // on starts 40 to the right and 30 down, so it shows the background alone.
    label->SetText("ab", 0);
    const guitest::Shot shot = Draw();
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 40, kY + 30, 60, 10}, Colour{0, 0, 255, 255})) << "with a text it fills";
    // Opaque magenta is the label's default: no fill.
    label->setBackgroundColor(gcn::Color(255, 0, 255, 255));
    EXPECT_TRUE(RegionIs(Draw(), SDL_Rect{kX + 40, kY + 30, 60, 10}, kBlack));
    // Only magenta with full alpha stands for no fill. With alpha 100 the label fills, and the
    // colour arrives on the canvas at full strength.
    label->setBackgroundColor(gcn::Color(255, 0, 255, 100));
    EXPECT_TRUE(RegionIs(Draw(), SDL_Rect{kX + 40, kY + 30, 60, 10}, Colour{255, 0, 255, 255}));
}

TEST_F(StyleLabelTest, TouchesGoThroughToTheWidgetBeneath)
{
    gcn::Container beneath;
    beneath.setDimension(gcn::Rectangle(0, 0, 200, 100));
    top.add(&beneath);
    // Added after the container and so lying over it; the point asked for is inside both, and the
    // label must be passed over.
    auto label = MakeLabel("abc", 100, 40);
    EXPECT_EQ(gui.getMouseReceiverAt(kX + 5, kY + 5), &beneath);
    // The container is a local and is taken out of the tree before it is destroyed.
    top.remove(&beneath);
}

// ---- texts and rendering ----------------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* text;
    // 0 uses the given text, a positive id looks up a message, and a negative one keeps the text
    // until the next drawing.
    int id;
    int language;
    bool upperCase;
    const char* caption;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Texts : public StyleLabelTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Texts, TheCaptionComesFromTheTextOrTheMessage)
{
    const TextCase& c = GetParam();
    lang->GetDescriptor(11)->SetMessage(5, 0, "Credit");
    lang->GetDescriptor(11)->SetMessage(6, 0, "Bet");
    // The spaces are there to show that a message is trimmed like a given text. Message 6 is left
    // out of this language on purpose, for the fallback case.
    lang->GetDescriptor(41)->SetMessage(5, 0, " Kredit ");
    // The language has to be set before SetText, which looks up the message at once.
    lang->SetCurrentLanguage(c.language);
    // The starting caption must differ from each expected one, because SetText stores neither
    // caption nor id when the caption would stay the same.
    auto label = MakeLabel("before", 100, 40);
    label->SetUpperCase(c.upperCase);
    label->SetText(c.text, c.id);
    EXPECT_EQ(label->getCaption(), c.caption);
    EXPECT_EQ(label->GetMessageId(), c.id);
}

// The lookup goes from the current language to English and then to the given text: id 5 is found
// in 41, id 6 only in 11, and id 700 in neither, so "Door open" stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, Texts,
    ::testing::Values(TextCase{"GivenTextTrimmed", " \tWin \n", 0, 11, false, "Win"},
                      TextCase{"MessageOfTheCurrentLanguage", "Credit", 5, 41, false, "Kredit"},
                      TextCase{"MissingInTheLanguageIsEnglish", "x", 6, 41, false, "Bet"},
                      TextCase{"MissingEverywhereIsTheText", "Door open", 700, 41, false, "Door open"},
                      TextCase{"UpperCase", "Total win", 0, 11, true, "TOTAL WIN"},
                      TextCase{"UpperCaseOfAMessage", "", 5, 41, true, "KREDIT"},
                      TextCase{"NegativeIdKeepsTheText", "Win", -1, 11, false, "Win"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST_F(StyleLabelTest, AnEqualTextChangesNeitherCaptionNorMessageId)
{
    lang->GetDescriptor(11)->SetMessage(5, 0, "Credit");
    auto label = MakeLabel("Credit", 100, 40);
    // Message 5 resolves to the caption the label already has, so the call ends before the id is
    // stored and it stays 0.
    label->SetText("Credit", 5);
    EXPECT_EQ(label->GetMessageId(), 0) << "the same caption: nothing is stored";
    label->SetUpperCase(true);
    EXPECT_EQ(label->getCaption(), "CREDIT") << "converted at once";
    label->SetUpperCase(false);
    EXPECT_EQ(label->getCaption(), "CREDIT") << "and not restored";
    // A negative id clears the caption at the next drawing: nothing is drawn.
    label->SetText("Gone", -1);
    // The order of these two checks matters: it is the drawing that clears the caption, so before
    // it the label would still say "Gone".
    EXPECT_EQ(guitest::InkBox(Draw(), kBlack).w, 0);
    EXPECT_EQ(label->getCaption(), "");
}

struct RenderCase {
    const char* name;
    std::function<void(TStyleLabel&)> change;
    int renders;   // texts rendered for the change
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class Rendering : public StyleLabelTest, public ::testing::WithParamInterface<RenderCase> {};

// Two frames are drawn before the change and two after it, so a label that rendered at each frame
// would be caught both times. The first rendering is subtracted at the end.
TEST_P(Rendering, TheTextIsRenderedAgainOnlyWhenItsLookChanges)
{
    auto label = MakeLabel("abc", 100, 40);
    Draw();
    Draw();
    ASSERT_EQ(font.renders, 1) << "two frames, one rendering";
    GetParam().change(*label);
    Draw();
    Draw();
    EXPECT_EQ(font.renders - 1, GetParam().renders);
}

// Setters only mark the label and the next Draw renders once, so two colour changes count as one.
// A shadow needs the text in a second colour and counts as two. Texts are trimmed before they are
// compared, so added spaces count as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rendering,
    ::testing::Values(RenderCase{"SameText", [](TStyleLabel& l) { l.SetText("abc", 0); }, 0},
                      RenderCase{"SameTextWithSpaces", [](TStyleLabel& l) { l.SetText("  abc \t", 0); }, 0},
                      RenderCase{"OtherText", [](TStyleLabel& l) { l.SetText("abd", 0); }, 1},
                      RenderCase{"SameColour", [](TStyleLabel& l) { l.SetColor(kWhite); }, 0},
                      RenderCase{"OtherColour", [](TStyleLabel& l) { l.SetColor(kRed); }, 1},
                      RenderCase{"OtherColourTwice",
                                 [](TStyleLabel& l) {
                                     l.SetColor(kRed);
                                     l.SetColor(kRed);
                                 },
                                 1},
                      RenderCase{"SizeAndAlignment",
                                 [](TStyleLabel& l) {
                                     // Size, alignment and mode only decide where and how large
                                     // the rendered text is drawn, so the picture of the text is
                                     // used again.
                                     l.setWidth(150);
                                     l.SetAlignment(5);
                                     l.setAlignment(gcn::Graphics::RIGHT);
                                     l.SetTextMode(5);
                                 },
                                 0},
                      RenderCase{"ShadowRendersTwoTexts", [](TStyleLabel& l) { l.SetShadow(true, 2, kRed); }, 2},
                      RenderCase{"UpperCase", [](TStyleLabel& l) { l.SetUpperCase(true); }, 1},
                      RenderCase{"Invalidate", [](TStyleLabel& l) { l.Invalidate(); }, 1}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.name; });

// ---- caption images ---------------------------------------------------------------------------

gcn::TImage* Counted(gcn::Image* image) { return dynamic_cast<gcn::TImage*>(image); }

TEST_F(StyleLabelTest, TheImageCacheGivesEachLanguageItsOwnCaption)
{
    gcn::Image* english = lang->GetTextImage(609, 11);
    gcn::Image* other = lang->GetTextImage(609, 41);
    ASSERT_NE(english, nullptr);
    ASSERT_NE(other, nullptr);
    // The two pictures differ in width, 120 for English and 100 for the other language; later
    // tests tell by the width which one a label shows.
    EXPECT_NE(english, other);
    EXPECT_EQ(english->getWidth(), 120);
    EXPECT_EQ(other->getWidth(), 100);
    EXPECT_EQ(Counted(english)->getRefCount(), 2) << "the module's and this caller's";
    // A file that is not there is asked for again on every call, and said missing once.
    const std::string missing = MyUtils::GetResourcePath() + "/TextImages/41/612.png";
    // The miss counter runs for the whole process and another test asks for the same file, so only
    // the difference is compared.
    const uint64_t before = MyUtils::ImageMissCount(missing);
    testing::internal::CaptureStdout();
    EXPECT_EQ(lang->GetTextImage(612, 41), nullptr);
    EXPECT_EQ(lang->GetTextImage(612, 41), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(MyUtils::ImageMissCount(missing) - before, 2u) << "the file was not looked for at each call";
    size_t said = 0;
    // Counts the occurrences by searching on from one character past the last hit.
    for (size_t at = printed.find("IMAGE LOAD ERROR!"); at != std::string::npos;
         at = printed.find("IMAGE LOAD ERROR!", at + 1))
        ++said;
    // The message is printed at the first miss in the process only. If an earlier test has already
    // caused it, none is expected here.
    EXPECT_EQ(said, before == 0 ? 1u : 0u) << printed;
    // GetTextImage gives its caller a reference with each image, and these two are handed back.
    stylecomp::ReleaseImage(english);
    stylecomp::ReleaseImage(other);
}

struct CaptionCase {
    const char* name;
    int w, h;
    int mode;
    gcn::Rectangle placed;
    // Relative to the placed image and inside its border, which is 2 pixels wide at full size and
    // 1 when halved.
    SDL_Rect clear;   // a part of the drawn image with its fill colour only (the text is in the middle)
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

class Captions : public StyleLabelTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(Captions, TheCaptionImageIsPlacedLikeText)
{
    const CaptionCase& c = GetParam();
    lang->SetCurrentLanguage(41);
    auto label = MakeLabel("", c.w, c.h);
    label->setAlignment(gcn::Graphics::CENTER);
    label->SetTextMode(c.mode);
    // The text is only the fallback; with an image for message 609 in this language it is not
    // rendered.
    label->SetText("OK", 609);
    const guitest::Shot shot = Draw();
    ASSERT_NE(label->GetCaptionImage(), nullptr);
    EXPECT_EQ(font.renders, 0) << "no text is rendered";
    gcn::Rectangle placed;
    label->getTextBounds(placed, 0, 1, 0, TStyleLabel::kLastBox);
    EXPECT_TRUE(Same(placed, c.placed)) << Text(placed);
    const SDL_Rect ink = guitest::InkBox(shot, kBlack, 8);
    EXPECT_EQ(ink.x, kX + c.placed.x) << ink;
    EXPECT_EQ(ink.w, c.placed.width) << ink;
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + c.placed.x + c.clear.x, kY + c.placed.y + c.clear.y, c.clear.w, c.clear.h},
                         kCaption41, 6));
}

// In the 200 x 60 label the 100 x 40 image keeps its size at ((200 - 100) / 2, (60 - 40) / 2) =
// (50, 10). In the 50 x 40 label mode 5 halves it to 50 x 20, which leaves y = (40 - 20) / 2 = 10.
INSTANTIATE_TEST_SUITE_P(Cases, Captions,
                         ::testing::Values(CaptionCase{"NaturalSizeCentred", 200, 60, 0, {50, 10, 100, 40}, {4, 4, 6, 4}},
                                           CaptionCase{"ShrunkToFit", 50, 40, 5, {0, 10, 50, 20}, {2, 2, 3, 2}}),
                         [](const ::testing::TestParamInfo<CaptionCase>& info) { return info.param.name; });

TEST_F(StyleLabelTest, WithoutACaptionImageTheTextIsDrawn)
{
    lang->SetCurrentLanguage(41);
    auto label = MakeLabel("", 100, 40);
    // The missing file may print its error line, and the capture keeps that out of the test's
    // output.
    testing::internal::CaptureStdout();
    label->SetText("Cancel", 612);
    Draw();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(label->GetCaptionImage(), nullptr);
    // "Cancel" has six characters of 10 pixels, so the width shows that the text was rendered.
    EXPECT_EQ(label->GetNaturalWidth(), 60);
    // The language changes: the label takes that language's image at its next rendering.
    lang->SetCurrentLanguage(11);
    label->SetText("OK", 609);
    Draw();
    ASSERT_NE(label->GetCaptionImage(), nullptr);
    EXPECT_EQ(label->GetNaturalWidth(), 120);
    lang->SetCurrentLanguage(41);
    // Text and id are unchanged, so Invalidate is what asks for the rendering in which the image
    // is looked up for the language now set.
    label->Invalidate();
    Draw();
    EXPECT_EQ(label->GetNaturalWidth(), 100);
}

// Each holder keeps its own reference: the image stays while anybody shows it.
TEST_F(StyleLabelTest, LabelsSharingACaptionImageEachHoldTheirOwn)
{
    lang->SetCurrentLanguage(41);
    auto first = MakeLabel("", 100, 40);
    auto second = MakeLabel("", 100, 40);
    // Moved below the first, 40 high, so that the labels do not overlap and the second can be
    // checked by its pixels.
    second->setY(kY + 60);
    first->SetText("OK", 609);
    second->SetText("OK", 609);
    Draw();
    gcn::TImage* image = Counted(first->GetCaptionImage());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(second->GetCaptionImage(), image);
    EXPECT_EQ(image->getRefCount(), 3) << "the module's and one per label";
    // Drawing again takes nothing more.
    Draw();
    EXPECT_EQ(image->getRefCount(), 3);
    // The label gives its reference back once the new text has been drawn, which leaves the
    // module's and the second label's.
    first->SetText("Other", 0);
    Draw();
    EXPECT_EQ(image->getRefCount(), 2);
    // The first label no longer holds the image, so destroying it leaves the count alone; after
    // the module lets go, only the second label's reference remains.
    first.reset();
    // The module lets go of its images (it loads again), the second label still shows its own.
    lang->ClearTextImages();
    EXPECT_EQ(image->getRefCount(), 1);
    const guitest::Shot shot = Draw();
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX + 4, kY + 60 + 4, 6, 4}, kCaption41, 6));
    // The last holder frees it: the cache no longer knows the image.
    second.reset();
    // The image is freed by now, so the pointer is only compared as an address with the cache's
    // entries and must not be followed.
    bool cached = false;
    for (const auto& element : gcn::TImage::Cache().Elements())
        cached = cached || element.value == image;
    EXPECT_FALSE(cached);
}

TEST_F(StyleLabelTest, AGivenImageIsShownUntilTheTextChanges)
{
    gcn::TImage* image = gcn::TImage::LoadCached("sliderButtonN.png");
    ASSERT_NE(image, nullptr);
    auto label = MakeLabel("abc", 100, 40);
    label->setAlignment(gcn::Graphics::LEFT);
    label->SetAlignment(0);
    label->SetImage(nullptr);
    EXPECT_EQ(label->getCaption(), "abc") << "null is ignored";
    label->SetImage(image);
    // One reference is the test's and one the label's, taken by SetImage itself before anything is
    // drawn.
    EXPECT_EQ(image->getRefCount(), 2);
    guitest::Shot shot = Draw();
    EXPECT_EQ(label->GetCaptionImage(), image);
    EXPECT_EQ(guitest::InkBox(shot, kBlack).w, 40) << "the 40 x 40 image";
    label->SetText("abcdef", 0);
    shot = Draw();
    EXPECT_EQ(label->GetCaptionImage(), nullptr);
    EXPECT_EQ(image->getRefCount(), 1);
    // Six characters make 60 x 20 at the top left, where the 40 x 40 image was shown before.
    EXPECT_TRUE(RegionIs(shot, SDL_Rect{kX, kY, 60, 20}, kWhiteInk));
    gcn::TImage::Release(image);
}

} // namespace

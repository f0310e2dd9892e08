// Digit displays read back from pixels (strip rows of one colour per digit): how numbers compose
// with their separators, fitting too many digits, the roll with its carries, the jump rule, lower
// amounts, amounts beyond 32 bits, placement in the rectangle and the prefix or suffix.
#include "DigitStrip.h"

#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"

#include "fwk/util/ImageCache.h"
#include "gui/digits/TControlCyphers2.h"
#include "gui/digits/TCypher.h"

#include <cmath>
#include <memory>

using namespace digittest;
using guitest::operator<<;

namespace {

// Fixture for the digit tests. SetUp writes the strip pictures into a temporary directory, Make
// builds a display from them, and a test then hands over an amount, steps the display with Update
// and checks it in two ways: Shown reads the drawn pixels, Windows asks the digit objects. The two
// can differ while digits roll or before anything is drawn. The display work runs inside
// OnRenderThread, and each display is a local there, so it is also destroyed there.
class DigitDisplayTest : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        // A skip in the base's SetUp only returns from that function, so it has to be asked for
        // here before going on.
        if (IsSkipped())
            return;
        // Has to come before any Make, which passes the paths of these pictures to the display.
        WriteStrips(dir.path());
    }
    std::unique_ptr<TControlCyphers2> Make(int digits, int w = guitest::kWidth, int h = 40)
    {
        auto d = std::make_unique<TControlCyphers2>(nullptr, 0, 0, w, h, digits, dir / "digits.png", dir / "group.png",
                                                    dir / "decimal.png", "display");
        // With no gaps the digits stand edge to edge, which the width checks count on: "123" is 30
        // pixels wide, 10 for each digit.
        d->SetDigitGaps(0, 0);
        return d;
    }
    // Draws the display on black and reads its number along the digits' middle row.
    std::string Shown(TControlCyphers2& d)
    {
        ClearFrame();
        d.Draw();
        const SDL_Rect r = d.GetDrawnRect();
        // Leaves before the division below, which needs a composed picture with a height. An empty
        // string therefore means that nothing was drawn.
        if (d.GetComposedTexture() == nullptr || r.w == 0)
            return "";
        const guitest::Shot shot = guitest::Capture(Renderer());
        // Half a digit row, scaled from the composed height to the drawn height. Drawn at full
        // size, r.h equals the composed height and the line lies kRowH / 2 below the top.
        return ReadRow(shot, r.y + r.h * kRowH / (2 * d.GetComposedHeight()), r.x, r.x + r.w);
    }
    // The digits' windows read as a number (what the roll shows, whatever is drawn).
    static std::string Windows(const TControlCyphers2& d)
    {
        // Index 0 is the leftmost digit. Unused digits on the left come out as zeros, so 1500 on
        // nine digits reads "000001500"; callers compare the number, or use a display with no
        // spare digits.
        std::string s;
        for (int i = 0; i < d.GetDigitCount(); ++i)
            s += static_cast<char>('0' + d.GetDigit(i)->GetCurrentDigit());
        return s;
    }
    stationtest::TempDir dir{"digits"};
};

TEST_F(DigitDisplayTest, NumbersComposeWithTheirSeparators)
{
    // Values are in the smallest unit, so with two decimals 1234567 is 12,345.67. The row with 5
    // shows that missing places are filled with zeros up to the one before the decimal point.
    struct Row {
        int64_t value;
        int digits, decimals;
        const char* shown;
    } rows[] = {
        {1234567, 9, 2, "12,345.67"},
        {5, 9, 2, "0.05"},
        {0, 9, 2, "0.00"},
        {1000, 9, 0, "1,000"},
        {123456789, 9, 0, "123,456,789"},
        {100200, 9, 2, "1,002.00"},
        {7, 3, 0, "7"},
    };
    OnRenderThread([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.shown);
            auto d = Make(row.digits);
            d->SetDecimals(row.decimals);
            d->SetValue(row.value, true);
            d->Update();
            EXPECT_EQ(d->GetDisplayedValue(), row.value);
            EXPECT_EQ(Shown(*d), row.shown);
        }
    });
}

TEST_F(DigitDisplayTest, NothingIsDrawnBeforeAValue)
{
    OnRenderThread([&] {
        auto d = Make(9);
        // -1 stands for no amount yet, which keeps it apart from a real 0, shown as "0.00" with
        // two decimals.
        EXPECT_EQ(d->GetDisplayedValue(), -1);
        EXPECT_EQ(Shown(*d), "");
        EXPECT_EQ(d->GetComposedTexture(), nullptr);
    });
}

TEST_F(DigitDisplayTest, TooManyDigitsDropDecimals)
{
    // The scale drops as many places as the value has too many. 1234567 has seven digits for five
    // windows, so two go: scale 0.01, no decimals, "12,345". In the last row twelve digits meet
    // nine windows: three go although there are only two decimals, so the decimals stop at 0 and
    // the display counts thousands of units.
    struct Row {
        int digits, decimals;
        int64_t value;
        double scale;
        int decimalsAfter;
        const char* shown;
    } rows[] = {
        {5, 2, 1234567, 0.01, 0, "12,345"},
        {5, 2, 123456, 0.1, 1, "1,234.5"},
        {5, 2, 12345, 1.0, 2, "123.45"},
        {9, 2, 300000000000, 0.001, 0, "300,000,000"},
    };
    OnRenderThread([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.shown);
            auto d = Make(row.digits);
            d->SetDecimals(row.decimals);
            d->SetValue(row.value, true);
            d->Update();
            EXPECT_DOUBLE_EQ(d->GetScale(), row.scale);
            EXPECT_EQ(d->GetDecimals(), row.decimalsAfter);
            EXPECT_EQ(Shown(*d), row.shown);
            // The owners hand the value over every logic pass: the picture stays.
            d->SetValue(row.value, true);
            d->Update();
            EXPECT_DOUBLE_EQ(d->GetScale(), row.scale) << "fitted once";
            EXPECT_EQ(Shown(*d), row.shown);
            // Units in one step of the last shown digit, rounded because scales such as 0.01 have
            // no exact binary form. For 1234567 at 0.01 this is 100, and the unscaled value must
            // be 1234500: the dropped 67 does not come back.
            const int64_t unit = std::llround(1.0 / row.scale);
            EXPECT_EQ(d->GetUnscaledValue(), row.value - row.value % unit) << "64-bit, to the shown digits";
        }
    });
}

TEST_F(DigitDisplayTest, FittedAmountsBeyond32BitsRoll)
{
    OnRenderThread([&] {
        auto d = Make(9);
        d->SetDecimals(2);
        const int64_t amount = 300000000000;   // 3e11 units, shown in thousands
        d->SetValue(amount, true);
        d->Update();
        // 5000 shown units more: too far to roll, the digits jump to 500 below it; the owner's
        // next call rolls the rest.
        d->RollToValue(amount + 5000000);
        d->Update();
        // In shown units the target is 300005000, and the jump stops 500 short of it.
        EXPECT_EQ(d->GetDisplayedValue(), 300004500);
        d->RollToValue(amount + 5000000);
        EXPECT_EQ(d->GetValue(), 300005000);
        // The frame limit turns a roll that stalls into a failed check below instead of an endless
        // loop.
        for (int frame = 0; frame < 3000 && d->GetDisplayedValue() < d->GetValue(); ++frame)
            d->Update();
        d->Update();
        EXPECT_EQ(Shown(*d), "300,005,000");
        // A small step of the amount is a step of the shown digits, not a jump each time.
        d->RollToValue(amount + 5003000);
        // 3000 units more are 3 shown units at this scale. A jump would put the digits at
        // 300004503, below the lower bound checked here.
        d->Update();
        d->Update();
        EXPECT_EQ(d->GetValue(), 300005003);
        EXPECT_LE(d->GetDisplayedValue(), 300005003);
        EXPECT_GE(d->GetDisplayedValue(), 300005000);
    });
}

// Follows 199 to 201 on exactly three digits, where the last digit passes from 9 to 0 and both
// digits to its left must change with it.
TEST_F(DigitDisplayTest, RollCarriesIntoTheLeftDigits)
{
    OnRenderThread([&] {
        auto d = Make(3);
        d->SetDecimals(0);
        d->SetValue(199, true);
        d->Update();
        d->RollToValue(201);
        EXPECT_EQ(d->GetValue(), 201);
        // The carry targets are read after this first step of the roll, while the last digit is
        // still spinning.
        d->Update();
        TCypher* first = d->GetDigit(0);
        TCypher* middle = d->GetDigit(1);
        TCypher* last = d->GetDigit(2);
        EXPECT_EQ(middle->GetTargetDigit(), 0) << "carry from the 9";
        EXPECT_EQ(first->GetTargetDigit(), 2) << "carry through the 9 in the middle";
        EXPECT_TRUE(last->IsSpinning());
        // While rolling the jitter lies in 0 to 49; at rest it is -1, as checked at the end.
        EXPECT_GE(d->GetSpeedJitter(), 0);
        EXPECT_LT(d->GetSpeedJitter(), 50);
        // The last digit only moves down: 9, the bottom 0, then 1, where the roll ends.
        std::string lastDigits = "9";
        int frames = 0;
        // Notes a digit only when it differs from the one before, so frames that stay on the same
        // digit add nothing and the whole path reads "901".
        while (d->GetDisplayedValue() < 201 && frames++ < 300) {
            d->Update();
            const char c = static_cast<char>('0' + last->GetCurrentDigit());
            if (c != lastDigits.back())
                lastDigits += c;
            // Holds across the wrap from 9 to 0 too: the strip must not run backwards to reach the
            // 0.
            EXPECT_GE(last->GetLastMove(), 0);
        }
        // The loop ends as soon as the amount is reached; one more step comes before the checks
        // that the digit, the speed and the jitter are at rest.
        d->Update();
        EXPECT_EQ(lastDigits, "901");
        EXPECT_EQ(d->GetDisplayedValue(), 201);
        EXPECT_FALSE(last->IsSpinning());
        EXPECT_EQ(d->GetRollSpeed(), 0.0);
        EXPECT_EQ(d->GetSpeedJitter(), -1);
        EXPECT_EQ(Windows(*d), "201");
        EXPECT_EQ(Shown(*d), "201");
    });
}

TEST_F(DigitDisplayTest, FarAmountsJumpFirstAndLowerOnesShowAtOnce)
{
    // A rise of 400 is stored and rolls, while a change of 1000 either way leaves the kept value
    // alone and puts the digits 500 below the new amount. A drop of 234 is stored and shown
    // without rolling.
    struct Row {
        const char* name;
        int64_t from, to;
        int64_t valueAfter;   // kept value after one RollToValue
        int64_t digitsAfter;  // what the digits show right after it; -2: they roll up over frames
    } rows[] = {
        {"near: stored and rolling", 1000, 1400, 1400, -2},
        {"far: 500 below, value kept", 1000, 2000, 1000, 1500},
        {"far down: 500 below the new amount", 2000, 1000, 2000, 500},
        {"same: nothing", 1000, 1000, 1000, 1000},
        {"a little lower: shown at once", 1234, 1000, 1000, 1000},
        {"one lower", 1000, 999, 999, 999},
    };
    OnRenderThread([&] {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            auto d = Make(9);
            d->SetDecimals(0);
            d->SetValue(row.from, true);
            d->Update();
            d->RollToValue(row.to);
            EXPECT_EQ(d->GetValue(), row.valueAfter);
            if (row.digitsAfter != -2) {
                // No Update comes between RollToValue and this reading, so the call itself must
                // have set all the windows.
                EXPECT_EQ(std::stoll(Windows(*d)), row.digitsAfter) << "no digit left behind";
                continue;
            }
            for (int frame = 0; frame < 3; ++frame)
                d->Update();
            // Strictly between both ends after three frames: the roll has started, and it has not
            // jumped to its end.
            EXPECT_GT(d->GetDisplayedValue(), row.from);
            EXPECT_LT(d->GetDisplayedValue(), row.to) << "rolls over several frames";
        }
        // The far roll finishes with the owner's next call.
        auto d = Make(9);
        d->SetDecimals(0);
        d->SetValue(1000, true);
        d->Update();
        d->RollToValue(2000);
        d->Update();
        // The first call left the digits at 1500. From there 2000 is only 500 away, which is near
        // enough to be stored and rolled to.
        d->RollToValue(2000);
        EXPECT_EQ(d->GetValue(), 2000);
        for (int frame = 0; frame < 3000 && d->GetDisplayedValue() < 2000; ++frame)
            d->Update();
        d->Update();
        EXPECT_EQ(Shown(*d), "2,000");
    });
}

// A new multiplier shows the amount on display again under it; the same one leaves the display as
// it is; an old multiplier of 0 or no finite number is only replaced (nothing is divided by it).
TEST_F(DigitDisplayTest, ANewScaleShowsTheAmountAgainUnderIt)
{
    OnRenderThread([&] {
        auto d = Make(9);
        d->SetDecimals(0);
        d->SetValue(500, true);
        d->Update();
        // The comma operator runs Shown first, so the picture is composed before the count is
        // taken.
        const uint32_t composed = (Shown(*d), d->GetComposeCount());
        d->SetScale(1.0);
        EXPECT_EQ(d->GetValue(), 500);
        EXPECT_EQ(Shown(*d), "500");
        EXPECT_EQ(d->GetComposeCount(), composed) << "the same multiplier changes nothing";
        // No SetValue follows: the amount 500 is worked out under the old multiplier and shown
        // again as 500 * 2 = 1000.
        d->SetScale(2.0);
        EXPECT_EQ(d->GetValue(), 1000);
        EXPECT_EQ(d->GetDisplayedValue(), 1000);
        EXPECT_EQ(Shown(*d), "1,000");
        EXPECT_TRUE(d->GetText().empty());

        for (double bad : {0.0, std::nan(""), HUGE_VAL}) {
            SCOPED_TRACE(bad);
            auto z = Make(9);
            z->SetDecimals(0);
            z->SetValue(500, true);
            z->SetScale(bad);
            // With such a multiplier there is no amount to work back to, so 0 is reported instead
            // of the result of a division.
            EXPECT_EQ(z->GetUnscaledValue(), 0);
            z->SetScale(2.0);   // the old multiplier is not divided by
            EXPECT_EQ(z->GetScale(), 2.0);
            // Once the multiplier is usable again, a new amount works as usual: 500 * 2 = 1000 is
            // kept, and 1000 / 2 gives back 500.
            z->SetValue(500, true);
            EXPECT_EQ(z->GetValue(), 1000);
            EXPECT_EQ(z->GetUnscaledValue(), 500);
        }
    });
}

TEST_F(DigitDisplayTest, PlacedInTheRectangle)
{
    OnRenderThread([&] {
        auto d = Make(9, 100, 60);
        d->SetDecimals(0);
        d->SetValue(123, true);
        d->Update();
        d->SetAlignment(2);
        // The drawn rectangle is brought up to date by Draw, so each change of alignment or
        // fitting is drawn before it is read.
        d->Draw();
        SDL_Rect r = d->GetDrawnRect();
        EXPECT_EQ(r.x + r.w, 100) << "right-aligned";
        EXPECT_EQ(r.y, (60 - r.h) / 2) << "centred vertically";
        EXPECT_EQ(r.w, 30);
        d->SetAlignment(0);
        d->Draw();
        EXPECT_EQ(d->GetDrawnRect().x, 0);
        EXPECT_EQ(d->GetDrawnRect().y, (60 - r.h) / 2) << "the code's row is not used";

        // A number twice as wide as the rectangle is drawn at half size when fitted.
        auto f = Make(9, 15, 60);
        f->SetDecimals(0);
        f->SetValue(123, true);
        f->Update();
        f->Draw();
        EXPECT_EQ(f->GetDrawnRect().w, 30) << "not fitted: drawn whole";
        f->SetFitWidth(true);
        f->Draw();
        EXPECT_EQ(f->GetDrawnRect().w, 15);
        EXPECT_EQ(f->GetDrawnRect().h, 10);
    });
}

TEST_F(DigitDisplayTest, ComposedOnlyWhenThePictureChanges)
{
    OnRenderThread([&] {
        auto d = Make(9);
        d->SetValue(1234, true);
        d->Update();
        d->Draw();
        d->Draw();
        d->Update();
        d->Draw();
        // Three draws and a repeated Update share one picture, because the amount did not change
        // between them.
        EXPECT_EQ(d->GetComposeCount(), 1u);
        d->RollToValue(1300);
        for (int frame = 0; frame < 5; ++frame) {
            d->Update();
            d->Draw();
        }
        const uint32_t rolling = d->GetComposeCount();
        // One picture existed before the roll, so this asks for at least three new ones in the
        // five frames.
        EXPECT_GE(rolling, 4u) << "the frames in which the digits moved";
        d->SetDimmed(true);
        d->Draw();
        EXPECT_EQ(d->GetComposeCount(), rolling) << "dimming is the texture's alpha";
    });
}

TEST_F(DigitDisplayTest, APrefixOrASuffixNeverBoth)
{
    // Set before the suffix is given, since its font is named by a resource path; the path is
    // cleared again at the end so that it does not carry over into other tests.
    guitest::UseGeneratedResources();
    OnRenderThread([&] {
        auto d = Make(9);
        d->SetDecimals(0);
        d->SetValue(5, true);
        d->Update();
        d->Draw();
        const int plain = d->GetComposedWidth();
        d->SetSuffix("EUR", "Fonts/JackpotTitleSmall");
        d->Draw();
        const int withSuffix = d->GetComposedWidth();
        EXPECT_GT(withSuffix, plain);
        d->SetSuffix("EUR", "");
        d->Draw();
        EXPECT_EQ(d->GetComposedWidth(), withSuffix) << "the same text keeps its picture";
        d->SetPrefix("EUR", "");
        d->Draw();
        const SDL_Rect r = d->GetDrawnRect();
        // Earlier draws with the suffix are still in the frame and would be read along with the
        // new picture.
        ClearFrame();
        d->Draw();
        const guitest::Shot shot = guitest::Capture(Renderer());
        EXPECT_EQ(ReadRow(shot, r.y + r.h / 2, r.x + r.w - kDigitW, r.x + r.w), "5") << "the number ends the picture";
        // Had the suffix stayed beside the prefix, the picture would be wider by about a second
        // text; the 5 pixels only allow for small differences in placing.
        EXPECT_LT(d->GetComposedWidth(), withSuffix + 5) << "the suffix went";
    });
    MyUtils::SetResourcePath("");
}

} // namespace

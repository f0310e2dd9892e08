// Odometer labels: the step table of a count (the first step at once, one per tick), jumps when a
// direction does not count or a suppress window is open, the allow window, one transfer sound per
// stepping tick and none on a jump, the texts by divisor, the colours and ShowTargetsOnce.
#include "support/gui/comp/WidgetTest.h"

#include "fwk/base/TextUtils.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleOdoValueLabel.h"

namespace {

// Counts labels towards their targets and checks each intermediate value. SetValue takes the first
// step itself, and the shared task takes the following ones when the clock has moved on. The sound
// player is replaced by a counter, so silence on a jump can be tested as well as sound on a step.
// Colours and texts are checked while a count is running. The two label classes have separate
// static tasks and separate one-time target displays.
class OdometerTest : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The base set-up may have skipped the test, and then no sound player is installed.
        // TearDown runs even so.
        if (IsSkipped())
            return;
        stylecomp::SetSoundPlayer([this](const std::string& name) {
            if (name == "credit_transfer.wav")
                ++sounds;
        });
    }
    void TearDown() override
    {
        // The player's lambda captures this fixture, so it must be gone before the fixture is
        // destroyed.
        stylecomp::SetSoundPlayer(nullptr);
        WidgetTest::TearDown();
    }
    // Ticks of the shared task until the label rests; the values after each.
    std::vector<int64_t> Ticks(TStyleOdoValueLabel& label, int max = 40)
    {
        std::vector<int64_t> values;
        // A label already at its target gives an empty list, and max stops a count that would not
        // arrive.
        for (int i = 0; i < max && label.GetCurrent() != label.GetValue(); ++i) {
            // 51 ms makes the shared task due again, so each pass is one step.
            clock.Advance(51);
            app->ProcessTask(0);
            values.push_back(label.GetCurrent());
        }
        return values;
    }
    int sounds = 0;
};

TEST_F(OdometerTest, StepsOfACount)
{
    WithTree([&] {
        TStyleOdoValueLabel label("", 0, 0, 100, 20, gcn::Color(255, 255, 255));
        label.SetAnimation(1, 0, true, true);
        app->ProcessTask(0);
        // The distance from -1 is 501, and a tenth of it, rounded down, is 50. The last step is
        // cut short, from 499 to 500. The step inside SetValue and the ten ticks make 11 sounds.
        label.SetValue(500, 1, true);
        EXPECT_EQ(label.GetStep(), 50);
        EXPECT_EQ(label.GetCurrent(), 49) << "from -1, the first step at once";
        EXPECT_EQ(Ticks(label), (std::vector<int64_t>{99, 149, 199, 249, 299, 349, 399, 449, 499, 500}));
        EXPECT_EQ(sounds, 11) << "one sound per stepping tick";

        struct Row {
            int64_t from, to;
            int8_t divisor;
            int64_t step;
        } rows[] = {{0, 1234, 100, 100}, {0, 50, 100, 100}, {0, 99999, 100, 9900}, {1000, 0, 1, 100}, {0, 7, 1, 1}};
        for (const Row& r : rows) {
            SCOPED_TRACE(r.to);
            // Brings the label to rest at the starting value, so that the next distance is exactly
            // from one to the other.
            label.SetValue(r.from, r.divisor, false);
            Ticks(label);
            label.SetValue(r.to, r.divisor, true);
            // A step is a tenth of the distance, rounded down to a multiple of the divisor and at
            // least one divisor. For 99999 and 100, 9999 becomes 9900. For 50 a tenth is 5, which
            // rounds to 0, so the step is 100.
            EXPECT_EQ(label.GetStep(), r.step);
        }
    });
}

TEST_F(OdometerTest, JumpsAndWindows)
{
    WithTree([&] {
        TStyleOdoValueLabel label("", 0, 0, 100, 20, gcn::Color(255, 255, 255));
        label.SetAnimation(1, 0, false, false);   // the layouts' setting
        label.SetValue(1000, 1, true);
        Ticks(label);
        // The counter is cleared because the check below concerns the following jump alone.
        sounds = 0;
        label.SetValue(2000, 1, true);
        EXPECT_EQ(label.GetCurrent(), 2000) << "an increase jumps";
        EXPECT_EQ(sounds, 0) << "a jump is silent";

        // The first time is for increases and the second for decreases, so counting down is
        // allowed for 2500 ms.
        label.AllowCountingFor(0, 2500);
        label.SetValue(1000, 1, true);
        EXPECT_EQ(label.GetCurrent(), 1900) << "a decrease counts in the window";
        // One pass makes one step however long the wait was: 1900 becomes 1800, still inside the
        // window. Another 200 ms makes 2600, and the rest is jumped.
        clock.Advance(2400);
        app->ProcessTask(0);
        EXPECT_EQ(label.GetCurrent(), 1800);
        clock.Advance(200);
        app->ProcessTask(0);
        EXPECT_EQ(label.GetCurrent(), 1000) << "after 2.5 s it jumps";

        label.SetAnimation(1, 0, true, true);
        label.SuppressCountingFor(100, 100);
        label.SetValue(3000, 1, true);
        EXPECT_EQ(label.GetCurrent(), 3000) << "suppressed: a jump";
        // One ms past the window, the distance from 3000 to 4000 gives a step of 100, taken at
        // once.
        clock.Advance(101);
        label.SetValue(4000, 1, true);
        EXPECT_EQ(label.GetCurrent(), 3100) << "the window closed: counting again";
        // The same target again changes nothing, even while counting.
        const int64_t now = label.GetCurrent();
        label.SetValue(4000, 1, true);
        EXPECT_EQ(label.GetCurrent(), now);
        // Not continuing: the old count ends first.
        label.SetValue(5000, 1, false);
        // The label is first put at 4000 and then steps 100 towards 5000. Counting on from 3100
        // would give a step of 190 instead.
        EXPECT_EQ(label.GetCurrent(), 4100);
    });
}

TEST_F(OdometerTest, TextsColoursAndTargetsOnce)
{
    WithTree([&] {
        TStyleOdoValueLabel label("Credit", 0, 0, 150, 20, gcn::Color(255, 255, 255));
        TStyleLabel caption("CREDIT", gcn::Color(255, 255, 255));
        label.mpLinkedLabel = &caption;
        top->add(&label);
        DrawTree();
        EXPECT_EQ(label.getCaption(), "Credit") << "no value yet: the constructor's caption";
        label.SetDecimals(2);
        label.SetAnimation(1, 0, true, true);
        // Values are whole numbers and the divisor sets the unit shown: 12345 with 100 reads as
        // 123.45.
        label.SetValue(12345, 100, true);
        Ticks(label);
        DrawTree();
        EXPECT_EQ(label.getCaption(), MyUtils::FormatMoney(123.45));
        label.SetValue(20000, 100, true);
        EXPECT_EQ(label.getForegroundColor(), gcn::Color(0x30, 0xcf, 0x3b)) << "green while counting up";
        EXPECT_EQ(caption.getForegroundColor(), gcn::Color(0x30, 0xcf, 0x3b));
        // A static call that affects one drawing. It changes the text, not the count, so the next
        // drawing shows the running value again.
        TStyleOdoValueLabel::ShowTargetsOnce();
        DrawTree();
        EXPECT_EQ(label.getCaption(), MyUtils::FormatMoney(200.00)) << "the target once";
        DrawTree();
        EXPECT_NE(label.getCaption(), MyUtils::FormatMoney(200.00)) << "then the count again";
        Ticks(label);
        // The count has arrived but the colour is still the counting one. The task needs one
        // further pass to put it back.
        clock.Advance(51);
        app->ProcessTask(0);
        EXPECT_EQ(label.getForegroundColor(), gcn::Color(255, 255, 255)) << "normal one tick after arriving";
        label.SetValue(100, 100, true);
        EXPECT_EQ(label.getForegroundColor(), gcn::Color(0xd9, 0x20, 0x27)) << "red while counting down";
        // With divisor 1 the same number is written as a plain integer, although two decimals are
        // still set.
        label.SetValue(12345, 1, false);
        Ticks(label);
        DrawTree();
        EXPECT_EQ(label.getCaption(), MyUtils::IntToStr(12345));
        // The label is a local object, so it leaves the tree before it is destroyed.
        top->remove(&label);
    });
}

} // namespace

namespace {

TEST_F(OdometerTest, GlyphLabelsCountInAClassOfTheirOwn)
{
    WithTree([&] {
        TStyleOdoValueGlyphLabel glyph(top.get(), Renderer(), "", 0, 0, 150, 30, "Fonts/JackpotTitleSmall", "odo");
        TStyleOdoValueLabel text("", 0, 40, 150, 20, gcn::Color(255, 255, 255));
        glyph.SetAnimation(1, 0, true, true);
        text.SetAnimation(1, 0, true, true);
        glyph.SetValue(1000, 1, true);
        text.SetValue(1000, 1, true);
        const int64_t glyphBefore = glyph.GetCurrent();
        // Calling the task directly needs no clock and moves one class at a time, which shows that
        // the glyph labels are not stepped twice when both tasks run.
        TStyleOdoValueLabel::AnimateTask();
        EXPECT_EQ(glyph.GetCurrent(), glyphBefore) << "the text class's step leaves the glyph labels alone";
        TStyleOdoValueGlyphLabel::AnimateTask();
        EXPECT_GT(glyph.GetCurrent(), glyphBefore);
        TStyleOdoValueGlyphLabel::ShowTargetsOnce();
        DrawTree();
        EXPECT_EQ(glyph.GetText(), MyUtils::IntToStr(1000)) << "the target once";
        DrawTree();
        EXPECT_EQ(glyph.GetText(), MyUtils::IntToStr(glyph.GetCurrent()));
    });
}

} // namespace

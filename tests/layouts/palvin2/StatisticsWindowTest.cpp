// The PALVIN2 statistics window on the game core and the test database: the normal and the kiosk
// composition by the game client's kiosk flag (with their places, blocks and fonts), the ring of
// the wheel the station plays, what an opening reads (the last 200 results, newest first, the
// shares), which buttons close it, and the kiosk close button's caption before and after the
// first opening.
#include "Palvin2Station.h"

#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "fwk/util/ImageCache.h"
#include "layouts/common/BoardModules.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

namespace palvin2test {
namespace {

// Drives the statistics window by hand, with no main loop: Make builds it, Frame runs one step of
// it, and Fade wraps two such steps around a jump of the test clock. Toggle and Press only start
// an opening or a closing, so a test calls Fade after them before it reads IsShown, captions or
// posted actions.
class Palvin2Statistics : public Palvin2Station {
protected:
    // The frame has its composition and its ring as soon as it is built, so parameters such as
    // KIOSK_MODE and IS_DOUBLE_ZERO must be set before this call. The station has to be loaded
    // first.
    std::unique_ptr<TStatisticsFrame_PALVIN2> Make()
    {
        return std::make_unique<TStatisticsFrame_PALVIN2>(&top, MyUtils::GetResourcePath(), 0, 0, 1280, 1024, 200);
    }
    void Frame(TStatisticsFrame& frame)
    {
        // Work deferred to the draw pass runs first, so that drawLogic already sees its effect
        // within the same step.
        app->ExecuteDeferredDrawMethods(nullptr);
        frame.drawLogic(nullptr);
    }
    // Shown or hidden with the fade run to its end.
    void Fade(TStatisticsFrame& frame)
    {
        // The first step takes up what Toggle or Press has just started, at the old time. The
        // second one, after the jump, sees 250 ms gone by.
        Frame(frame);
        clock.Advance(250);
        Frame(frame);
    }
    // Goes straight to the action handler with the frame as source, so no button needs to exist,
    // be visible or lie under a cursor for its id to arrive.
    void Press(TStatisticsFrame& frame, const std::string& id) { frame.action(gcn::ActionEvent(&frame, id)); }
};

TEST_F(Palvin2Statistics, MadeForItsLayoutVariantOnly)
{
    LoadStation();
    // The maker's result is a temporary that lives to the end of this statement, so the cast
    // pointer may be compared here but not kept.
    EXPECT_NE(dynamic_cast<TStatisticsFrame_PALVIN2*>(layouts::MakeStatisticsFrame(3, &top, 1280, 1024).get()), nullptr);
    // Another variant gets a null result, not some default window, so a caller has to be ready for
    // null.
    EXPECT_EQ(layouts::MakeStatisticsFrame(2, &top, 1024, 768), nullptr);
}

class Palvin2Compositions : public Palvin2Statistics, public ::testing::WithParamInterface<bool> {};

TEST_P(Palvin2Compositions, TheKioskFlagChoosesTheComposition)
{
    // Places are in screen pixels. The kiosk history is centred: it starts at 70 and is 1280 - 140
    // = 1140 wide, which ends at 1210 and leaves 70 on the right as well.
    struct Case {
        bool kiosk;
        int historyX, historyY, historyW, historyH, historyColumns, historyCount;
        bool texts;
        int infoX, infoY, infoW;
        std::string exitCaption;
        int exitX, exitY;
    } cases[] = {
        {false, 71, 80, 218, 1024 - 120, 4, 61, false, 360, 660, 560, "Exit", 975, 775},
        {true, 70, 240, 1280 - 140, 625, 10, 500, true, 0, 5, 1280, "Close", 394, 940},
    };
    // The parameter is used as an index, so the normal row must stay first and the kiosk row
    // second; otherwise the test names would no longer fit what runs.
    const Case& c = cases[GetParam() ? 1 : 0];
    app->SetParam("KIOSK_MODE", c.kiosk ? "1" : "0");
    LoadStation();
    auto frame = Make();
    EXPECT_EQ(frame->IsKioskLayout(), c.kiosk);
    EXPECT_FALSE(frame->isVisible());
    // The screen is 1024 high, so a top edge at 1024 lies just past its last line. Opening brings
    // the frame to 0.
    EXPECT_EQ(frame->getY(), 1024) << "parked below the screen";
    const TStyleNumberBlock& history = *frame->GetHistoryBlock();
    EXPECT_EQ(history.getX(), c.historyX);
    EXPECT_EQ(history.getY(), c.historyY);
    EXPECT_EQ(history.getWidth(), c.historyW);
    EXPECT_EQ(history.getHeight(), c.historyH);
    EXPECT_EQ(history.mColumns, c.historyColumns);
    EXPECT_EQ(history.mCount, c.historyCount);
    EXPECT_EQ(history.mShowText != 0, c.texts);
    EXPECT_EQ(history.mColumnMode, 1);
    for (TStyleNumberBlock* block : {frame->GetHotBlock(), frame->GetColdBlock()}) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->mCount, 8);
        EXPECT_EQ(block->mColumns, 1);
        EXPECT_EQ(block->mColumnMode, 0);
    }
    EXPECT_EQ(frame->GetInfoLabel()->getX(), c.infoX);
    EXPECT_EQ(frame->GetInfoLabel()->getY(), c.infoY);
    EXPECT_EQ(frame->GetInfoLabel()->getWidth(), c.infoW);
    // What only one of the two compositions has.
    EXPECT_EQ(frame->GetCircleBar() != nullptr, !c.kiosk);
    EXPECT_EQ(frame->GetTitle() != nullptr, !c.kiosk);
    EXPECT_EQ(frame->GetWheelPicture() != nullptr, !c.kiosk);
    EXPECT_EQ(frame->GetFade(0) != nullptr, c.kiosk);
    EXPECT_EQ(frame->GetFade(1) != nullptr, c.kiosk);
    for (TStyleLabel* label : frame->GetShareLabels())
        EXPECT_EQ(label != nullptr, !c.kiosk);
    // The list spans both compositions, and the null check skips what the current one lacks: the
    // wheel picture is tested in the normal window, the two fades in the kiosk.
    for (TStyleButton2* inactive : {frame->GetWheelPicture(), frame->GetFade(0), frame->GetFade(1)})
        if (inactive != nullptr) {
            EXPECT_FALSE(inactive->IsActive()) << "a press arrives as buttonDISABLED";
        }
    ASSERT_NE(frame->GetExitButton(), nullptr);
    EXPECT_EQ(frame->GetExitButton()->GetCaption(), c.exitCaption);
    EXPECT_EQ(frame->GetExitButton()->getActionEventId(), "btnCloseStatistics");
    EXPECT_EQ(frame->GetExitButton()->getX(), c.exitX);
    EXPECT_EQ(frame->GetExitButton()->getY(), c.exitY);
    // Read before any opening, so these are the captions the constructor leaves. The null check
    // covers the whole list before the first three are used by index.
    const std::vector<TStyleLabel*> captions = frame->GetCaptionLabels();
    for (TStyleLabel* caption : captions)
        ASSERT_NE(caption, nullptr);
    EXPECT_EQ(captions[0]->getCaption(), "HISTORY");
    EXPECT_EQ(captions[1]->getCaption(), "HOT NUMBERS");
    EXPECT_EQ(captions[2]->getCaption(), "COLD NUMBERS");
    if (!c.kiosk) {
        // All twelve share labels share one font.
        const std::vector<TStyleLabel*> shares = frame->GetShareLabels();
        // Compares the font pointers, so equal looks are not enough: the labels must hold the same
        // font object. Entries 0 to 5 are the names and 6 to 11 their values, so 6 belongs to
        // "RED:" at 0 and still shows its starting text.
        for (TStyleLabel* label : shares)
            EXPECT_EQ(label->getFont(), shares[0]->getFont());
        EXPECT_EQ(shares[0]->getCaption(), "RED:");
        EXPECT_EQ(shares[6]->getCaption(), "00,00%");
        EXPECT_EQ(shares[6]->getX(), 1090);
        EXPECT_EQ(shares[11]->getY(), 475);
        EXPECT_EQ(frame->GetTitle()->getCaption(), "STATISTICS");
    }
}

INSTANTIATE_TEST_SUITE_P(Kiosk, Palvin2Compositions, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kiosk" : "Normal"; });

TEST_F(Palvin2Statistics, TheRingHasThePocketsOfTheWheelPlayed)
{
    // A wheel with 0 to 36 has 37 pockets, and the double zero adds one more.
    for (const bool dz : {false, true}) {
        app->SetParam("IS_DOUBLE_ZERO", dz ? "1" : "0");
        // The station is loaded once, in the first pass. The second pass changes only the
        // parameter, which must therefore take effect on the next frame made.
        if (!dz)
            LoadStation();
        auto frame = Make();
        ASSERT_NE(frame->GetCircleBar(), nullptr);
        EXPECT_EQ(frame->GetCircleBar()->GetSegmentCount(), dz ? 38 : 37);
    }
}

// 250 results: an opening reads the last 200 (the ring holds them all, oldest first), the history
// shows them newest first without game ids and lays out 61; one full turn of the wheel among the
// shares' results gives shares that already add up.
TEST_F(Palvin2Statistics, AnOpeningShowsTheLast200ResultsAndTheShares)
{
    LoadStation();
    // 7 and 37 share no factor, so 37 results in a row all differ and a shift or a wrong order is
    // noticed. The 200 read start at k = 50 with 350 % 37 = 17 and end at k = 249 with 1743 % 37 =
    // 4.
    std::vector<int> results;
    for (int k = 0; k < 250; ++k)
        results.push_back((k * 7) % 37);
    Seed(results);
    auto frame = Make();
    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    const std::vector<int> last(results.end() - 200, results.end());
    EXPECT_EQ(frame->GetCircleBar()->GetResults(), last);
    const TStyleNumberBlock& history = *frame->GetHistoryBlock();
    for (int place = 0; place < 200; ++place) {
        // The history mirrors the ring's order: place 0 is last[199], here 4, and place 199 is
        // last[0], here 17.
        EXPECT_EQ(history.GetEntry(place).number, last[static_cast<size_t>(199 - place)]) << place;
        EXPECT_EQ(history.GetEntry(place).text, "") << place;
    }
    // The place after the last result read holds -1, the mark of an empty entry.
    EXPECT_EQ(history.GetEntry(200).number, -1);
    EXPECT_EQ(history.mCount, 61);
}

TEST_F(Palvin2Statistics, SharesAreShownInHundredthsThatAddUp)
{
    LoadStation();
    // The last 201 results: 0 to 36 five times over and 16 more.
    std::vector<int> results;
    // 222 results hold each pocket six times, so the recent ones contain every kind, zero
    // included, and no share can stay at its starting text.
    for (int k = 0; k < 37 * 6; ++k)
        results.push_back(k % 37);
    Seed(results);
    auto frame = Make();
    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    const std::vector<TStyleLabel*> shares = frame->GetShareLabels();
    // red, green, black, odd, zero, even
    for (size_t i = 6; i < 12; ++i)
        EXPECT_NE(shares[i]->getCaption(), "00,00%") << i;
    // Red, green and black split the wheel without overlap, so their shares must make up the
    // whole. They are summed as whole hundredths, "48,75%" counting as 4875, to keep floating
    // point out of the check.
    int64_t redBlackGreen = 0;
    for (size_t i : {6u, 7u, 8u}) {
        const std::string text = shares[i]->getCaption();
        ASSERT_EQ(text.back(), '%');
        // Two decimals after the program's decimal separator.
        const size_t comma = text.find_first_of(",.");
        ASSERT_NE(comma, std::string::npos) << text;
        redBlackGreen += std::stoll(text.substr(0, comma)) * 100 + std::stoll(text.substr(comma + 1, 2));
    }
    // Rounding each share by itself would miss this: of 201 results, 98 red and 98 black give
    // 48.76 each and 5 zeros give 2.49, together 100.01.
    EXPECT_EQ(redBlackGreen, 10000);
}

TEST_F(Palvin2Statistics, OnlyAPressOnAnInactivePictureLeavesItOpen)
{
    LoadStation();
    // Text 1556 is the title, which is shown in capitals, and 608 the exit button, which keeps its
    // spelling.
    texts->texts = {{1556, "numbers"}, {608, "Leave"}};
    stationtest::ActionLog posted(*app, {"HideLadyWindow", "ShowLadyWindow"});
    auto frame = Make();
    EXPECT_EQ(frame->GetTitle()->getCaption(), "NUMBERS");
    // The title was already read when the frame was made, so "STATISTIK" below can only come from
    // reading the text again at the opening.
    texts->texts[1556] = "statistik";   // a language change since
    struct Case {
        const char* id;
        bool closes;
    } cases[] = {{"buttonDISABLED", false}, {"btnCloseStatistics", true}, {"btnRepeat", true}, {"btnPlay", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        frame->Toggle();
        Fade(*frame);
        ASSERT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->getY(), 0);
        EXPECT_EQ(frame->GetTitle()->getCaption(), "STATISTIK");
        EXPECT_EQ(frame->GetExitButton()->GetCaption(), "Leave");
        // Opening posts the hide action and closing the show action, one of each. The drain
        // empties the log, so the check at the end of the pass sees the closing alone.
        EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"HideLadyWindow"});
        Press(*frame, c.id);
        Fade(*frame);
        EXPECT_EQ(frame->IsShown(), !c.closes);
        // A press that left the window open is followed by a toggle, so each pass ends closed and
        // the next Toggle opens again.
        if (!c.closes) {
            frame->Toggle();
            Fade(*frame);
        }
        EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"ShowLadyWindow"});
    }
}

TEST_F(Palvin2Statistics, TheKioskCloseButtonReadsCloseUntilTheFirstOpening)
{
    app->SetParam("KIOSK_MODE", "1");
    LoadStation();
    // The text is in place before the frame is made, so "Close" does not come from a missing text:
    // the kiosk button takes text 608 at the opening.
    texts->texts = {{608, "Exit"}};
    auto frame = Make();
    EXPECT_EQ(frame->GetExitButton()->GetCaption(), "Close");
    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetExitButton()->GetCaption(), "Exit");
    EXPECT_TRUE(frame->GetHistoryBlock()->isFocusable()) << "the open kiosk history takes the touch scrolling";
    Press(*frame, "buttonDISABLED");   // a press on a fade
    Fade(*frame);
    EXPECT_TRUE(frame->IsShown());
}

} // namespace
} // namespace palvin2test

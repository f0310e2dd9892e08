// The statistics frame: the shares brought to whole hundreds, an opening that loads the wheel's
// history and shares from the database (the wheel id carries a quote), a wheel without results, the
// second screen hidden and shown once per opening and closing, and the window's buttons by id.
#include "HistoryFixture.h"

#include "gui/comp/TMessageBox.h"

#include <array>

namespace historytest {
namespace {

// Reads the first places of the block as plain numbers. An empty place reads as -1, so callers ask
// for one place more than they expect results and thereby check that nothing follows the last one.
std::vector<int> BlockNumbers(const TStyleNumberBlock& block, int places)
{
    std::vector<int> out;
    for (int i = 0; i < places; ++i)
        out.push_back(block.GetEntry(i).number);
    return out;
}

// Works in hundredths of a percent, red, black and green forming one group and odd, even and zero
// the other. What a group lacks or has too much goes to its first member: 3 x 3333 = 9999 gives
// red one more, 4001 + 3000 + 3000 = 10001 takes one away, and 4595 + 4865 + 270 = 9730 raises odd
// by 270 to 4865.
TEST(StatisticsShares, EachGroupAddsUpToExactlyAHundredPercent)
{
    struct Case {
        const char* what;
        std::array<double, 6> percent;   // red, black, green, odd, even, zero
        // Whole numbers, 3334 standing for 33.34%, so the results compare exactly without a
        // tolerance.
        std::array<int64_t, 6> hundredths;
    } cases[] = {
        {"thirds: red takes the missing hundredth", {33.333, 33.333, 33.333, 33.333, 33.333, 33.333},
         {3334, 3333, 3333, 3334, 3333, 3333}},
        {"one hundredth too many comes off red", {40.01, 30.0, 30.0, 50.0, 50.0, 0.0}, {4000, 3000, 3000, 5000, 5000, 0}},
        {"odd takes a shortfall of its group", {48.65, 48.65, 2.7, 45.95, 48.65, 2.7}, {4865, 4865, 270, 4865, 4865, 270}},
        {"no row: red and odd stand for everything", {0, 0, 0, 0, 0, 0}, {10000, 0, 0, 10000, 0, 0}},
        {"rounding to the nearest hundredth", {12.344, 12.346, 75.31, 1.004, 98.996, 0.0}, {1234, 1235, 7531, 100, 9900, 0}},
    };
    for (const Case& c : cases) {
        const auto& p = c.percent;
        const TStatisticsFrame::Shares s = TStatisticsFrame::CorrectShares(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(s.hundredths, c.hundredths) << c.what;
    }
}

// Drives a statistics frame by hand, without drawing it. Open and Close run a complete fade on the
// test clock; tests that look at the moments in between call Show, Hide and FrameOf themselves.
class StatisticsFrameTest : public HistoryTest {
public:
    void SetUp() override
    {
        HistoryTest::SetUp();
        LoadStation();
        // Set before a test builds its frame, because the info label carries its text right after
        // construction. The captions are given in lower case while the frame shows them as "RED:"
        // or "HISTORY"; "Leave" appears on the buttons unchanged.
        texts->texts = {{1548, "based on the last results"}, {1549, "history"}, {1729, "hot ones"},
                        {1730, "cold ones"}, {1550, "red"}, {1551, "green"}, {1552, "black"}, {1553, "odd"},
                        {1554, "zero"}, {1555, "even"}, {608, "Leave"}};
    }
    // The deferred fade starts and the fade steps of the frame.
    void FrameOf(TStatisticsFrame& frame)
    {
        // Comes before drawLogic, so that a fade just asked for has started when the frame takes
        // its step.
        Frame();
        frame.drawLogic(nullptr);
    }
    // Opens the frame and lets its fade-in run to the end.
    void Open(TStatisticsFrame& frame)
    {
        frame.Show();
        FrameOf(frame);
        // The clock moves between the two passes: the first starts the fade, the second finds its
        // time used up and ends it. Moving the clock before the first pass would not bring the
        // fade any further.
        clock.Advance(250);
        FrameOf(frame);
    }
    void Close(TStatisticsFrame& frame)
    {
        frame.Hide();
        FrameOf(frame);
        clock.Advance(250);
        FrameOf(frame);
    }
};

TEST_F(StatisticsFrameTest, OpeningLoadsTheHistoryAndTheSharesOfTheCurrentWheel)
{
    const int64_t first = FreshIds();
    Seed({1, 2, 0}, first, wheel);
    // These ids lie above those of the current wheel, so a read that ignored the wheel would show
    // the fives as the newest results.
    Seed({5, 5, 5, 5}, first + 10, "W_OTHER");   // another wheel's results stay out
    TestFrame frame(&top);
    EXPECT_FALSE(frame.isVisible());
    EXPECT_EQ(frame.getY(), 1080) << "parked below the screen";
    EXPECT_EQ(frame.GetInfoLabel()->getCaption(), "based on the last results");

    Open(frame);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_TRUE(frame.IsShown());
    EXPECT_EQ(frame.getY(), 50) << "back at its home y";

    EXPECT_EQ(BlockNumbers(*frame.GetHistoryBlock(), 4), (std::vector<int>{0, 2, 1, -1})) << "newest first";
    // The circle bar holds the results oldest first, the reverse of the history block.
    EXPECT_EQ(frame.GetCircleBar()->GetResults(), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(frame.GetLastNumbersBar()->GetEntry(0).number, 0) << "the newest number";
    {
        TRaravizeClient::WinNumberHistory& history = client->GetWinNumberHistory();
        // The inner block releases the mutex before the test calls the frame again.
        std::lock_guard<std::mutex> lock(history.mutex);
        EXPECT_EQ(history.numbers, (std::vector<int32_t>{1, 2, 0}));
        EXPECT_EQ(history.gameIds, (std::vector<int32_t>{static_cast<int32_t>(first), static_cast<int32_t>(first + 1),
                                                         static_cast<int32_t>(first + 2)}));
    }

    // One third each: red and odd take the missing hundredth.
    EXPECT_EQ(frame.mpRedShare->getCaption(), "33.34%");
    // 1 is red and odd, 2 is black and even, 0 is green and zero, so each of the six shares stands
    // for one result in three.
    EXPECT_EQ(frame.mpGreenShare->getCaption(), "33.33%");
    EXPECT_EQ(frame.mpBlackShare->getCaption(), "33.33%");
    EXPECT_EQ(frame.mpOddShare->getCaption(), "33.34%");
    EXPECT_EQ(frame.mpZeroShare->getCaption(), "33.33%");
    EXPECT_EQ(frame.mpEvenShare->getCaption(), "33.33%");

    EXPECT_EQ(frame.mpRedCaption->getCaption(), "RED:");
    EXPECT_EQ(frame.mpZeroCaption->getCaption(), "ZERO:");
    EXPECT_EQ(frame.mpHistoryCaption->getCaption(), "HISTORY");
    EXPECT_EQ(frame.mpColdCaption->getCaption(), "COLD ONES");
    EXPECT_EQ(frame.exits[0]->GetCaption(), "Leave");
    EXPECT_EQ(frame.exits[1]->GetCaption(), "Leave");

    // A new result while open: in every display, and the shares follow at once.
    Seed({3}, first + 3, wheel);
    // The row is in the database before the frame hears of the number, because the reload takes
    // the shares from there.
    frame.AddWinNumber(3, std::to_string(first + 3));
    EXPECT_EQ(frame.mpRedShare->getCaption(), "33.34%") << "off the draw thread the reload is handed over";
    Frame();
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).number, 3);
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).text, std::to_string(first + 3));
    EXPECT_EQ(frame.GetLastNumbersBar()->GetEntry(0).number, 3);
    // 1 and 3 out of the four results 1, 2, 0 and 3 are red, and the same two are odd.
    EXPECT_EQ(frame.mpRedShare->getCaption(), "50.00%");
    EXPECT_EQ(frame.mpOddShare->getCaption(), "50.00%");

    // Opening again reloads everything and pushes the newest number once more.
    Close(frame);
    EXPECT_FALSE(frame.isVisible());
    const int before = frame.GetLastNumbersBar()->GetCount();
    Open(frame);
    EXPECT_EQ(frame.GetLastNumbersBar()->GetCount(), before + 1);
    EXPECT_EQ(BlockNumbers(*frame.GetHistoryBlock(), 5), (std::vector<int>{3, 0, 2, 1, -1}));
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).text, "") << "reloaded: the texts of the new-result path are gone";
}

TEST_F(StatisticsFrameTest, ARepaintHandedToTheDrawThreadSkipsAFrameGoneMeanwhile)
{
    Seed({4}, FreshIds(), wheel);
    // Held by a pointer so that the test can destroy it while its reload is still waiting.
    auto frame = std::make_unique<TestFrame>(&top);
    Open(*frame);
    // 8 has no row in the database; the call serves to leave a reload waiting for the draw thread.
    frame->AddWinNumber(8, "1");
    TStyleLabel* red = frame->mpRedShare;
    EXPECT_EQ(red->getCaption(), "0.00%") << "one black result so far";
    frame.reset();
    Frame();   // the handed-over reload finds no frame (AddressSanitizer watches)
}

TEST_F(StatisticsFrameTest, AWheelWithoutResultsShowsNothingAndAHundredPercentRedAndOdd)
{
    TestFrame frame(&top);
    // Both widgets get a leftover number before the opening, which shows the difference between
    // them: the 9 is cleared from the history block, the 17 stays in the bar.
    frame.GetLastNumbersBar()->PushNumber(17, 0);
    frame.GetHistoryBlock()->AddNumber(9);
    Open(frame);
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).number, -1) << "the history block is empty";
    EXPECT_TRUE(frame.GetCircleBar()->GetResults().empty());
    EXPECT_EQ(frame.GetLastNumbersBar()->GetEntry(0).number, 17) << "the newest-number bar is left alone";
    EXPECT_EQ(frame.GetLastNumbersBar()->GetCount(), 1);
    // With no rows all six shares are 0, and the correction gives the missing 10000 hundredths to
    // the first of each group.
    EXPECT_EQ(frame.mpRedShare->getCaption(), "100.00%");
    EXPECT_EQ(frame.mpOddShare->getCaption(), "100.00%");
    for (TStyleLabel* share : {frame.mpGreenShare, frame.mpBlackShare, frame.mpZeroShare, frame.mpEvenShare})
        EXPECT_EQ(share->getCaption(), "0.00%");
}

TEST_F(StatisticsFrameTest, TheSecondScreenIsHiddenOncePerOpeningAndShownOncePerClosing)
{
    // Gathers the two named actions. Take returns those posted since the last Take, so an
    // expectation covers just the steps above it.
    Posted posted(*app, {"HideLadyWindow", "ShowLadyWindow"});
    TestFrame frame(&top);
    using Names = std::vector<std::string>;

    frame.Hide();
    FrameOf(frame);
    EXPECT_EQ(posted.Take(), Names{}) << "closing a closed frame asks for nothing";

    // Asked for twice before the fade starts and once after it, the opening still posts a single
    // request.
    frame.Show();
    frame.Show();
    FrameOf(frame);
    frame.Show();
    EXPECT_EQ(posted.Take(), Names{"HideLadyWindow"});

    app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);   // the menu panels close on it
    RunQueues();
    FrameOf(frame);
    // The action has already closed the frame, so this second closing must not add another
    // "ShowLadyWindow".
    frame.Hide();
    FrameOf(frame);
    EXPECT_FALSE(frame.IsShown());
    EXPECT_EQ(posted.Take(), Names{"ShowLadyWindow"});

    clock.Advance(250);
    FrameOf(frame);
    EXPECT_FALSE(frame.isVisible());
    app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    FrameOf(frame);
    EXPECT_EQ(posted.Take(), Names{}) << "a hidden frame leaves the second screen alone";

    // Opened and closed before the draw thread came round: the requests keep their order, so the
    // second screen ends up shown.
    frame.Toggle();
    frame.Toggle();
    FrameOf(frame);
    EXPECT_EQ(posted.Take(), (Names{"HideLadyWindow", "ShowLadyWindow"}));
    clock.Advance(250);
    FrameOf(frame);
    EXPECT_FALSE(frame.isVisible());
}

// While the window is open, the station's box with the notice of closed bets alone goes at once (it
// stood over SIVRO's window); any other box, or the notice with the window closed, stays.
TEST_F(StatisticsFrameTest, TheNoticeOfClosedBetsGoesFromOverTheOpenWindow)
{
    // Gives the frame the test's own message box through the virtual NoticeBox, so that no box of
    // the station has to exist.
    class NoticeFrame : public TestFrame {
    public:
        using TestFrame::TestFrame;
        // Not owned; it points to the box that all cases of the test share.
        TMessageBox* box = nullptr;

    protected:
        TMessageBox* NoticeBox() const override { return box; }
    };
    TMessageBox box(&top, 0, 0, 400, 120, 1, 5, nullptr, nullptr, 0, 5);
    const struct {
        const char* what;
        bool open;
        const char* line1;
        const char* line2;
        bool stays;
    } cases[] = {
        {"the notice alone over the open window", true, "BETS ARE CLOSED", "", false},
        {"the notice with the window closed", false, "BETS ARE CLOSED", "", true},
        {"another notice over the open window", true, "Bets are limited", "", true},
        {"the notice with more to read", true, "BETS ARE CLOSED", "Your bets were given back", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeFrame frame(&top);
        frame.box = &box;
        if (c.open)
            Open(frame);
        box.ShowMessage(c.line1, c.line2, "", 5000);
        ASSERT_TRUE(box.isVisible());
        // No clock step lies between showing the box and this pass, so a box that is gone
        // afterwards was closed by the frame and did not run out.
        frame.logic();
        EXPECT_EQ(box.isVisible(), c.stays);
        // The box outlives the case, and three of the four cases leave it on show; it is put away
        // so that the next one starts without it.
        box.HideNow();
    }
}

TEST_F(StatisticsFrameTest, ButtonsActByTheirIds)
{
    TestFrame frame(&top);
    Open(frame);

    frame.exits[0]->SetActive(false);
    frame.exits[0]->Activate();   // an inactive button sends "buttonDISABLED"
    EXPECT_TRUE(frame.IsShown()) << "a disabled button keeps the frame open";

    TStyleNumberBlock& history = *frame.GetHistoryBlock();
    // The offset runs from 0 downwards: two presses down give -40, one up brings it back to -20,
    // and a press up at 0 changes nothing.
    frame.action(gcn::ActionEvent(nullptr, "btnSwipeUp"));
    EXPECT_EQ(history.mScrollOffset, 0) << "at the top it stays at the top";
    frame.action(gcn::ActionEvent(nullptr, "btnSwipeDown"));
    frame.action(gcn::ActionEvent(nullptr, "btnSwipeDown"));
    EXPECT_EQ(history.mScrollOffset, -40) << "one row of 20 per press";
    frame.action(gcn::ActionEvent(nullptr, "btnSwipeUp"));
    EXPECT_EQ(history.mScrollOffset, -20);
    EXPECT_TRUE(frame.IsShown()) << "scrolling keeps the frame open";

    frame.exits[1]->Activate();
    EXPECT_FALSE(frame.IsShown()) << "any other button closes it";
    FrameOf(frame);
    clock.Advance(250);
    FrameOf(frame);
    EXPECT_FALSE(frame.isVisible());
    // An id the frame has no special use for toggles it, so the kind of event that closed the open
    // frame now opens the hidden one.
    frame.action(gcn::ActionEvent(nullptr, "btnAnything"));
    EXPECT_TRUE(frame.IsShown()) << "and opens it again";
}

} // namespace
} // namespace historytest

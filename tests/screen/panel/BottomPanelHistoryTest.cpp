// The bottom panel's results: the history reload and its counts per layout and kiosk mode, one new
// result, the hot and cold numbers reloaded in the background with their "Nx" counts, a panel
// destroyed while its reload is still queued, the lucky number, the player leaving and the credits
// panel.
#include "HistoryFixture.h"

#include "jackpot/TJackpotClient.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/panels/TPlayerPanels.h"

#include <guichan/image.hpp>
#include <guichan/widgets/radiobutton.hpp>

namespace historytest {
namespace {

// A layout's panel in small: the widgets the history operations fill are handed in by the test.
class TestPanel : public TBottomPanel {
public:
    explicit TestPanel(gcn::Container* parent) : TBottomPanel(parent, 0, 800, 1920, 280) {}
    bool IsAfterGameDone() override { return true; }
    // The panel gets plain pointers to widgets that the tests own as local variables. A display
    // that a test does not hand in is simply not checked there.
    void Use(TStatisticsFrame* frame) { mpStatisticsFrame = frame; }
    void Use(TStyleNumberBar* bar) { mpNumberBar = bar; }
    void Use(THotColdPanel* panel) { mpHotColdPanel = panel; }
    void UseLuckyButton(gcn::Widget* button) { mpLuckyNumberButton = button; }
    void UseBetMode(gcn::Widget* button) { mpBetModeButton = button; }
    void UseLastGame(gcn::Widget* button) { mpLastGameButton = button; }
    void UseCredits(gcn::Widget* panel, gcn::Widget* visibility)
    {
        mpCreditsPanel = panel;
        mpCreditsVisibilityButton = visibility;
    }
};

// A picture without pixels and with a fixed size of 10 by 10. The lucky number test tells its
// pictures apart by address, so their content does not matter.
class PlainImage : public gcn::Image {
public:
    void free() override {}
    int getWidth() const override { return 10; }
    int getHeight() const override { return 10; }
    gcn::Color getPixel(int, int) override { return gcn::Color(); }
    void putPixel(int, int, const gcn::Color&) override {}
    void convertToDisplayFormat() override {}
};

// Reads the places from 0 upward, the newest number first. Asking for one place more than is
// filled shows where the bar ends, as an empty place reads -1.
std::vector<int> BarNumbers(const TStyleNumberBar& bar, int entries)
{
    std::vector<int> out;
    for (int i = 0; i < entries; ++i)
        out.push_back(bar.GetEntry(i).number);
    return out;
}

// The block's counterpart of BarNumbers, with the text beside each number: a count such as "7x" or
// a game id. An empty place gives -1 and an empty text.
std::vector<std::pair<int, std::string>> BlockEntries(const TStyleNumberBlock& block, int places)
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < places; ++i)
        out.emplace_back(block.GetEntry(i).number, block.GetEntry(i).text);
    return out;
}

class BottomPanelHistoryTest : public HistoryTest {
public:
    void TearDown() override
    {
        // LayoutVariant outlives the single test, so the value a count case sets is put back to 0
        // here. Otherwise the next test would start with the layout of the last one.
        LayoutVariant = 0;
        HistoryTest::TearDown();
    }
    // Waits until the background hot/cold read has posted its news, then runs the queues (the
    // panel's display handler runs on the draw queue).
    void AwaitHotCold(Posted& posted)
    {
        // The flag lives outside the lambda and is or-ed, so another name that follows the awaited
        // one in the same batch does not undo the match. On a timeout the assertion leaves this
        // helper alone; the calling test runs on.
        bool seen = false;
        ASSERT_TRUE(stationtest::WaitFor([&] {
            for (const std::string& name : posted.Take())
                seen = seen || name == "OnHotColdReloaded";
            return seen;
        })) << "the hot/cold read never finished";
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    }
};

// The number of results depends on the layout and the KIOSK_MODE parameter together: layout 7 asks
// for 50 without kiosk mode and 500 with it, while layout 8 asks for 105 either way.
struct CountCase {
    int layout;
    const char* kiosk;
    size_t expected;
};

class HistoryCounts : public BottomPanelHistoryTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(HistoryCounts, TheReloadAsksForTheLayoutsNumberOfResults)
{
    const CountCase c = GetParam();
    // Layout and kiosk mode are both set before the station is loaded and the panel is built.
    LayoutVariant = c.layout;
    app->SetParam("KIOSK_MODE", c.kiosk);
    LoadStation();
    const int64_t first = FreshIds();
    std::vector<int> seeded;
    // 520 results are more than the largest expected count, so at least 20 old ones must be left
    // out in each case. The numbers run 0 to 36 over and over; the newest is 519 % 37 = 1.
    for (int i = 0; i < 520; ++i)
        seeded.push_back(i % 37);
    Seed(seeded, first, wheel);

    TestPanel panel(&top);
    EXPECT_EQ(static_cast<size_t>(panel.WinNumberHistoryCount()), c.expected);
    TestFrame frame(&top);
    TStyleNumberBar bar(&top, 0, 0, 500, 40, nullptr);
    panel.Use(&frame);
    panel.Use(&bar);
    // A leftover entry in the hot block, so that the check for -1 at the end proves that the
    // reload cleared it.
    frame.GetHotBlock()->AddNumber(4);
    panel.RefreshWinNumberHistory(true, false);

    std::vector<int32_t> numbers;
    std::vector<int32_t> games;
    {
        TRaravizeClient::WinNumberHistory& history = client->GetWinNumberHistory();
        // Both vectors are copied under one hold of the lock, so numbers and game ids belong to
        // the same state of the history.
        std::lock_guard<std::mutex> lock(history.mutex);
        numbers = history.numbers;
        games = history.gameIds;
    }
    ASSERT_EQ(numbers.size(), c.expected);
    ASSERT_EQ(games.size(), c.expected);
    // With 50 expected, 520 - 50 = 470 results are skipped: the oldest one kept is 470 % 37 = 26,
    // with the game id first + 470.
    const size_t skipped = seeded.size() - c.expected;
    EXPECT_EQ(numbers.front(), seeded[skipped]) << "oldest first";
    EXPECT_EQ(games.front(), first + static_cast<int64_t>(skipped));
    EXPECT_EQ(numbers.back(), seeded.back());
    EXPECT_EQ(games.back(), first + 519);

    EXPECT_EQ(bar.GetEntry(0).number, seeded.back()) << "the newest number in front";
    EXPECT_EQ(bar.GetEntry(1).number, seeded[518]);
    EXPECT_EQ(bar.GetEntry(0).value, 0);
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).text, std::to_string(first + 519)) << "its game id as text";
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(static_cast<int>(c.expected) - 1).number, seeded[skipped]);
    // The place after the last result must be empty, but it can be asked for only while the block
    // has a place with that index.
    if (c.expected < TStyleNumberBlock::kPlaces) {
        EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(static_cast<int>(c.expected)).number, -1);
    }
    EXPECT_EQ(frame.GetHotBlock()->GetEntry(0).number, -1) << "the hot and cold blocks are cleared";
}

INSTANTIATE_TEST_SUITE_P(Layouts, HistoryCounts,
                         ::testing::Values(CountCase{7, "0", 50}, CountCase{7, "1", 500}, CountCase{8, "0", 105},
                                           CountCase{8, "1", 105}, CountCase{1, "1", 500}));

TEST_F(BottomPanelHistoryTest, HotAndColdNumbersCountTheLastTwoHundredResults)
{
    LoadStation();
    const int64_t first = FreshIds();
    // Five older sevens fall outside the last 200 results.
    std::vector<int> results = {7, 7, 7, 7, 7};
    // 186 twenties and the 14 numbers below make up the last 200. Seven of the twelve sevens lie
    // in that window, so a read that went too far back would show "12x" instead of "7x".
    results.insert(results.end(), 186, 20);
    for (int n : {7, 7, 7, 7, 7, 7, 7, 12, 12, 12, 5, 5, 5, 30})
        results.push_back(n);
    ASSERT_EQ(results.size(), 205u);
    Seed(results, first, wheel);

    TestPanel panel(&top);
    TestFrame frame(&top);
    THotColdPanel bars(&top, 0, 0, 400, 40);
    bars.GetHotBar()->SetCapacity(2);
    bars.GetColdBar()->SetCapacity(2);
    panel.Use(&frame);
    panel.Use(&bars);
    // Created before the reload is asked for, so that the event of the background read is
    // recorded.
    Posted posted(*app, {"OnHotColdReloaded"});

    panel.ReloadHotCold();
    AwaitHotCold(posted);
    // Rarest first, equal counts from the highest number down.
    EXPECT_EQ(client->GetHotColdNumbers(), (std::vector<int>{30, 12, 5, 7, 20}));
    EXPECT_EQ(panel.GetHistoryCopy().size(), 200u);

    // The hottest first; the coldest first, the pockets that never came up before every other, so
    // that no number is both hot and cold.
    using Entries = std::vector<std::pair<int, std::string>>;
    // The hot side matches that list read from its end, so of the equal 5 and 12 the 5 comes
    // first. The cold side is filled with pockets at zero from 36 down, and its fourth place stays
    // empty.
    EXPECT_EQ(BlockEntries(*frame.GetHotBlock(), 3), (Entries{{20, "186x"}, {7, "7x"}, {5, "3x"}}));
    EXPECT_EQ(BlockEntries(*frame.GetColdBlock(), 4), (Entries{{36, "0x"}, {35, "0x"}, {34, "0x"}, {-1, ""}}));
    // A capacity of 2 leaves the third place of each bar at -1.
    EXPECT_EQ(BarNumbers(*bars.GetHotBar(), 3), (std::vector<int>{20, 7, -1}));
    EXPECT_EQ(BarNumbers(*bars.GetColdBar(), 3), (std::vector<int>{36, 35, -1}));

    // A new result: pushed at once, counted by the background read that follows. The oldest of
    // the 200 (a 20) drops out.
    Seed({30}, first + 500, wheel);
    panel.AddWinNumber("SACalculateWinsCreate", 30);
    // Checked before the background read is awaited, so the number can only have come from the
    // direct push. The read then counts 185 twenties; 30 now has two hits, still too few for the
    // three hottest.
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).number, 30);
    AwaitHotCold(posted);
    EXPECT_EQ(BlockEntries(*frame.GetColdBlock(), 3), (Entries{{36, "0x"}, {35, "0x"}, {34, "0x"}}));
    EXPECT_EQ(BlockEntries(*frame.GetHotBlock(), 3), (Entries{{20, "185x"}, {7, "7x"}, {5, "3x"}}));
}

TEST_F(BottomPanelHistoryTest, OneNewResultReachesEveryDisplay)
{
    LoadStation();
    TestPanel panel(&top);
    TestFrame frame(&top);
    TStyleNumberBar bar(&top, 0, 0, 500, 40, nullptr);
    panel.Use(&frame);
    panel.Use(&bar);
    Posted posted(*app, {"OnHotColdReloaded"});
    const std::string game = std::to_string(client->GetRegisteredGameId());

    // Numbers outside 0 to 37 must leave every display as it was. The two results added next, 37
    // and 0, are the ends of the accepted range.
    for (int ignored : {38, -1, 100})
        panel.AddWinNumber("SACalculateWinsCreate", ignored);
    EXPECT_EQ(bar.GetCount(), 0);
    EXPECT_EQ(frame.GetHistoryBlock()->GetEntry(0).number, -1);
    EXPECT_TRUE(frame.GetCircleBar()->GetResults().empty());

    panel.AddWinNumber("SACalculateWinsCreate", 37);
    panel.AddWinNumber("SACalculateWinsCreate", 0);
    EXPECT_EQ(BarNumbers(bar, 2), (std::vector<int>{0, 37}));
    EXPECT_EQ(bar.GetEntry(0).value, 0) << "no bets in that round";
    // Both results carry the same text, because the registered game does not change between the
    // two calls.
    EXPECT_EQ(BlockEntries(*frame.GetHistoryBlock(), 2),
              (std::vector<std::pair<int, std::string>>{{0, game}, {37, game}}));
    EXPECT_EQ(frame.GetLastNumbersBar()->GetEntry(0).number, 0);
    AwaitHotCold(posted);
}

TEST_F(BottomPanelHistoryTest, APanelGoneBeforeItsBackgroundReadIsNeverTouched)
{
    LoadStation();
    Seed({1, 2, 3}, FreshIds(), wheel);
    TestFrame frame(&top);
    Posted posted(*app, {"OnHotColdReloaded"});
    {
        TestPanel panel(&top);
        panel.Use(&frame);
        // Several requests in a row make it likely that some are still waiting when the panel is
        // destroyed at the end of this block. The frame and the event recorder are declared
        // outside and outlive it.
        for (int i = 0; i < 5; ++i)
            panel.ReloadHotCold();
    }
    AwaitHotCold(posted);
    // The read still finishes and updates the client, which does not depend on the panel: each
    // number came once, so they run from the highest down.
    EXPECT_EQ(client->GetHotColdNumbers(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(frame.GetHotBlock()->GetEntry(0).number, -1) << "no panel is left to fill the frame";
}

TEST_F(BottomPanelHistoryTest, TheLuckyNumberButtonTakesThePictureOfItsColour)
{
    LoadStation();
    auto* jackpot = new TJackpotClient();
    jackpot->Register(app.get(), "JackpotClient1", nullptr);
    TestPanel panel(&top);
    panel.ShowLuckyNumber(nullptr);   // no button: nothing

    PlainImage normal, highlight, pressed, disabled;
    struct Case {
        int lucky;
        const char* caption;
        // The picture that becomes the button's normal one: 1 and 2 each take their own, 0 and 37
        // share one, and -1, no lucky number, keeps the normal picture with an empty caption. 37
        // is shown as "00".
        gcn::Image* picture;
    } cases[] = {
        {-1, "", &normal}, {2, "2", &disabled}, {1, "1", &pressed}, {0, "0", &highlight}, {37, "00", &highlight},
    };
    for (const Case& c : cases) {
        // A new button for each case, since ShowLuckyNumber replaces the normal picture and a
        // reused button would carry over the previous result.
        TStyleButton2 button("?", gcn::Color(255, 255, 255), "");
        button.SetImageNormal(&normal);
        button.SetImageHighlight(&highlight);
        button.SetImagePressed(&pressed);
        button.SetImageDisabled(&disabled);
        panel.UseLuckyButton(&button);
        jackpot->SetLuckyNumber(c.lucky);
        panel.ShowLuckyNumber(nullptr);
        EXPECT_EQ(button.GetCaption(), c.caption) << c.lucky;
        EXPECT_EQ(button.GetImageNormal(), c.picture) << c.lucky;
        EXPECT_EQ(button.GetImageDisabled(), &disabled) << "the other pictures stay";
        // The button ends with this pass of the loop, so the panel must let go of it first.
        panel.UseLuckyButton(nullptr);
    }
}

TEST_F(BottomPanelHistoryTest, ThePlayerLeavingResetsTheViewAndReloadsTheHistory)
{
    LoadStation();
    const int64_t first = FreshIds();
    Seed({4, 5, 6}, first, wheel);
    TestPanel panel(&top);
    TStyleNumberBar bar(&top, 0, 0, 500, 40, nullptr);
    // Starts selected, so that finding it unselected afterwards proves the reset.
    gcn::RadioButton betMode("mode", "modes", true);
    TStyleButton2 lastGame("last", gcn::Color(255, 255, 255), "");
    lastGame.setActionEventId("btnLastGame");
    panel.Use(&bar);
    panel.UseBetMode(&betMode);
    panel.UseLastGame(&lastGame);
    Posted posted(*app, {"SetBetModePaint", "OnHotColdReloaded"});

    app->PostAction("OnPlayerGone", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_FALSE(betMode.isSelected());
    // The inactive state is read from the action event id, which was "btnLastGame" before the
    // player left.
    EXPECT_EQ(lastGame.getActionEventId(), "buttonDISABLED") << "the last-game button is inactive";
    EXPECT_EQ(BarNumbers(bar, 4), (std::vector<int>{6, 5, 4, -1}));
    EXPECT_EQ(posted.Take(), std::vector<std::string>{"SetBetModePaint"}) << "no hot/cold read";
}

TEST_F(BottomPanelHistoryTest, TheCreditsPanelShowsWhenThePlayerHasNoCredit)
{
    LoadStation();
    TestPanel panel(&top);
    gcn::Container credits;
    gcn::Container visibility;
    credits.setVisible(false);

    // Neither pointer is set yet, so both calls have to cope with a missing panel.
    panel.ShowCreditsIfEmpty();
    panel.ToggleCreditsPanel();
    EXPECT_FALSE(credits.isVisible()) << "no credits panel yet";

    panel.UseCredits(&credits, nullptr);
    panel.ShowCreditsIfEmpty();
    EXPECT_FALSE(credits.isVisible()) << "only with the visibility button";

    panel.UseCredits(&credits, &visibility);
    // Each of the three kinds of credit is tried alone, so a check that overlooked one of them
    // would open the panel and fail here.
    for (const auto& credit : {credit::CreditArray::Of(0, 0, 1), credit::CreditArray::Of(1, 0, 0),
                               credit::CreditArray::Of(0, 1, 0)}) {
        ledger->SetCredits(credit);
        panel.ShowCreditsIfEmpty();
        EXPECT_FALSE(credits.isVisible()) << "one credit of any kind keeps it closed";
    }
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 0));
    panel.ShowCreditsIfEmpty();
    EXPECT_TRUE(credits.isVisible());
    // The toggle closes the panel although the credit is still zero, and ShowCreditsPanel then
    // opens it again without a change of credit.
    panel.ToggleCreditsPanel();
    EXPECT_FALSE(credits.isVisible());
    panel.ShowCreditsPanel();
    EXPECT_TRUE(credits.isVisible());
}

} // namespace
} // namespace historytest

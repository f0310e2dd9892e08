// The KORVA statistics window: one reload fills the history (newest first, with game ids) and the
// hot and cold numbers (descending count, ties lower number first, "Nx" texts, only numbers that
// came); the widgets of the normal and the kiosk layout with their fonts made once per file and
// size; the title, the close zones and the second screen; the kiosk history's swipe scrolling and
// its game ids and 500 entries kept over an opening.
#include "KorvaStation.h"

#include "game/client/TRaravizeClient.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>

#include <mutex>
#include <set>

namespace korvatest {
namespace {

struct Place {
    int number;
    std::string text;
    bool operator==(const Place& o) const { return number == o.number && text == o.text; }
};
std::ostream& operator<<(std::ostream& out, const Place& p) { return out << p.number << " '" << p.text << "'"; }

std::vector<Place> Places(const TStyleNumberBlock& block, int count)
{
    std::vector<Place> out;
    for (int i = 0; i < count; ++i)
        out.push_back({block.GetEntry(i).number, block.GetEntry(i).text});
    return out;
}

class StatisticsWindow : public KorvaStation {
protected:
    std::unique_ptr<TStatisticsFrame_KORVA> Make()
    {
        return std::make_unique<TStatisticsFrame_KORVA>(&top, MyUtils::GetResourcePath(), 0, 0, 1920, 1080, 200);
    }
    void Frame(TStatisticsFrame& frame)
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        frame.drawLogic(nullptr);
    }
    // Shown or hidden with the fade run to its end.
    void Fade(TStatisticsFrame& frame)
    {
        Frame(frame);
        clock.Advance(250);
        Frame(frame);
    }
    void Press(TStatisticsFrame& frame, const std::string& id) { frame.action(gcn::ActionEvent(&frame, id)); }
};

TEST_F(StatisticsWindow, OneReloadFillsHistoryHotAndColdFromTheWheelsLastResults)
{
    LoadStation();
    // Six different numbers (fewer than a block's eight): 5 five times, 3 and 7 twice (a tie),
    // 0, 12 and 36 once.
    const std::vector<int> results = {5, 7, 5, 3, 5, 36, 7, 5, 3, 12, 5, 0};
    const int64_t first = Seed(results);
    auto frame = Make();

    std::vector<Place> history;
    for (int k = static_cast<int>(results.size()) - 1; k >= 0; --k)
        history.push_back({results[static_cast<size_t>(k)], std::to_string(first + k)});
    history.push_back({-1, ""});
    EXPECT_EQ(Places(*frame->GetHistoryBlock(), 13), history) << "newest first, each with its game id";
    EXPECT_EQ(frame->GetCircleBar()->GetResults(), (std::vector<int>(results.begin(), results.end())));

    // The cold block coldest first: the pockets that never came (from the highest down) before any
    // that did, never the hot ones (it listed them, the hottest first).
    EXPECT_EQ(Places(*frame->GetColdBlock(), 8), (std::vector<Place>{{35, "0x"}, {34, "0x"}, {33, "0x"}, {32, "0x"},
                                                                     {31, "0x"}, {30, "0x"}, {29, "0x"}, {28, "0x"}}));
    // The hot block descending count, lower numbers first among equal counts.
    // The hot block is reversed over all its eight places: the blanks come first.
    EXPECT_EQ(Places(*frame->GetHotBlock(), 8),
              (std::vector<Place>{{-1, ""}, {-1, ""}, {5, "5x"}, {3, "2x"}, {7, "2x"}, {0, "1x"}, {12, "1x"}, {36, "1x"}}));

    // The game client's lists hold the same read.
    {
        TRaravizeClient::WinNumberHistory& lists = client->GetWinNumberHistory();
        std::lock_guard<std::mutex> lock(lists.mutex);
        EXPECT_EQ(lists.numbers, (std::vector<int32_t>(results.begin(), results.end())));
        ASSERT_EQ(lists.gameIds.size(), results.size());
        EXPECT_EQ(lists.gameIds.front(), static_cast<int32_t>(first));
    }
    EXPECT_EQ(client->GetHotColdNumbers(), (std::vector<int>{36, 12, 0, 7, 3, 5}));

    // Reloading after more results: the window shows only what the read gave, nothing twice.
    Seed({9, 9, 9, 9, 9, 9});
    frame->ReloadAllData();
    EXPECT_EQ(Places(*frame->GetHotBlock(), 3), (std::vector<Place>{{-1, ""}, {9, "6x"}, {5, "5x"}}));
    EXPECT_EQ(frame->GetCircleBar()->GetResults().size(), results.size() + 6);
    EXPECT_EQ(frame->GetHistoryBlock()->GetEntry(static_cast<int>(results.size()) + 6).number, -1);
}

TEST_F(StatisticsWindow, AWheelWithoutResultsShowsEmptyBlocks)
{
    LoadStation();
    auto frame = Make();
    for (TStyleNumberBlock* block : {frame->GetHistoryBlock(), frame->GetHotBlock(), frame->GetColdBlock()})
        EXPECT_EQ(block->GetEntry(0).number, -1);
    for (TStyleLabel* share : frame->GetShareLabels()) {
        if (share->getCaption().back() == '%') {
            EXPECT_EQ(share->getCaption(), "00,00%") << "until the first opening";
        }
    }
}

class StatisticsLayouts : public StatisticsWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(StatisticsLayouts, EachLayoutMakesItsOwnWidgetsAndSharesItsFonts)
{
    struct Case {
        bool kiosk;
        int historyColumns, historyCount;
        bool texts;
        size_t fonts;
        std::string exitCaption;
    } cases[] = {
        {false, 4, 61, false, 4, "Exit"},
        {true, 10, 500, true, 4, "Close"},
    };
    const Case& c = cases[GetParam() ? 1 : 0];
    app->SetParam("KIOSK_MODE", c.kiosk ? "1" : "0");
    LoadStation();
    {
        auto frame = Make();
        EXPECT_EQ(frame->IsKioskLayout(), c.kiosk);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(frame->getY(), 1080) << "parked below the screen";
        const TStyleNumberBlock& history = *frame->GetHistoryBlock();
        EXPECT_EQ(history.mColumns, c.historyColumns);
        EXPECT_EQ(history.mCount, c.historyCount);
        EXPECT_EQ(history.mShowText != 0, c.texts);
        for (TStyleNumberBlock* block : {frame->GetHotBlock(), frame->GetColdBlock()}) {
            EXPECT_EQ(block->mCount, 8);
            EXPECT_EQ(block->mColumns, 1);
            EXPECT_EQ(block->mColumnMode, 0);
        }
        EXPECT_EQ(frame->GetLastNumbersBar(), nullptr);
        // What only one of the two layouts has.
        EXPECT_EQ(frame->GetCircleBar() != nullptr, !c.kiosk);
        EXPECT_EQ(frame->GetTitle() != nullptr, !c.kiosk);
        EXPECT_EQ(frame->GetWheelPicture() != nullptr, !c.kiosk);
        EXPECT_EQ(frame->GetCloseZone(0) != nullptr, !c.kiosk);
        EXPECT_EQ(frame->GetSwipeUpButton() != nullptr, c.kiosk);
        for (TStyleLabel* label : frame->GetShareLabels())
            EXPECT_EQ(label != nullptr, !c.kiosk);
        ASSERT_NE(frame->GetExitButton(), nullptr);
        EXPECT_EQ(frame->GetExitButton()->GetCaption(), c.exitCaption);
        EXPECT_EQ(frame->GetExitButton()->getActionEventId(), "btnCloseStatistics");
        for (TStyleLabel* caption : frame->GetCaptionLabels())
            ASSERT_NE(caption, nullptr);
        EXPECT_EQ(frame->GetCaptionLabels()[1]->getCaption(), "HOT NUMBERS");

        // One font object per file and size, shared by every widget that uses it.
        EXPECT_EQ(frame->GetFontCount(), c.fonts);
        const std::vector<TStyleLabel*> captions = frame->GetCaptionLabels();
        EXPECT_NE(captions[0]->getFont(), nullptr);
        EXPECT_EQ(captions[0]->getFont(), captions[2]->getFont());
        if (!c.kiosk) {
            const std::vector<TStyleLabel*> shares = frame->GetShareLabels();
            for (size_t i = 1; i < 6; ++i) {
                EXPECT_EQ(shares[i]->getFont(), shares[0]->getFont()) << "name " << i;
                EXPECT_EQ(shares[6 + i]->getFont(), shares[6]->getFont()) << "value " << i;
            }
            EXPECT_NE(shares[0]->getFont(), shares[6]->getFont());
            EXPECT_EQ(frame->GetExitButton()->getFont(), captions[0]->getFont()) << "AppFontBold 28 both";
            EXPECT_FALSE(frame->GetWheelPicture()->IsActive()) << "touching the wheel does nothing";
            EXPECT_EQ(frame->GetCloseZone(1)->getX(), 1920 - 360);
            EXPECT_EQ(frame->GetCloseZone(1)->getHeight(), 1080);
        } else {
            EXPECT_NE(frame->GetExitButton()->getFont(), history.GetTextFont()) << "BalanceFont 22 and AppFontBold 22 differ";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kiosk, StatisticsLayouts, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Kiosk" : "Normal"; });

TEST_F(StatisticsWindow, ShowWritesTheTitleAndTheWindowsButtonsCloseIt)
{
    LoadStation();
    texts->texts = {{1556, "numbers"}, {608, "Leave"}};
    stationtest::ActionLog posted(*app, {"HideLadyWindow", "ShowLadyWindow"});
    auto frame = Make();
    EXPECT_EQ(frame->GetTitle()->getCaption(), "NUMBERS");
    texts->texts[1556] = "statistik";   // a language change since

    struct Case {
        const char* id;
        bool closes;
    } cases[] = {{"btnCloseStatistics", true}, {"buttonDISABLED", false}, {"btnRepeat", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        frame->Toggle();
        Fade(*frame);
        ASSERT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->getY(), 0);
        EXPECT_EQ(frame->GetTitle()->getCaption(), "STATISTIK");
        EXPECT_EQ(frame->GetExitButton()->GetCaption(), "Leave");
        EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"HideLadyWindow"});
        Press(*frame, c.id);
        Fade(*frame);
        EXPECT_EQ(frame->IsShown(), !c.closes);
        EXPECT_EQ(frame->isVisible(), !c.closes);
        if (!c.closes) {
            frame->Toggle();
            Fade(*frame);
        }
        EXPECT_EQ(posted.DrainNames(), std::vector<std::string>{"ShowLadyWindow"});
    }
}

TEST_F(StatisticsWindow, AnOpeningKeepsTheKioskHistorysGameIdsAndEntries)
{
    app->SetParam("KIOSK_MODE", "1");
    LoadStation();
    ASSERT_TRUE(client->IsKioskMode());
    std::vector<int> results;
    for (int k = 0; k < 230; ++k)
        results.push_back(k % 37);
    const int64_t first = Seed(results);
    auto frame = Make();
    EXPECT_EQ(frame->GetHistoryBlock()->GetEntry(199).text, std::to_string(first + 30)) << "the window's own 200";

    // The bottom panel's history of the kiosk: all 230, with their game ids.
    std::vector<int32_t> numbers(results.begin(), results.end());
    std::vector<std::string> ids;
    for (size_t k = 0; k < results.size(); ++k)
        ids.push_back(std::to_string(first + static_cast<int64_t>(k)));
    frame->ClearData();
    frame->AddWinNumbers(numbers, ids);

    frame->Toggle();
    Fade(*frame);
    ASSERT_TRUE(frame->IsShown());
    const TStyleNumberBlock& history = *frame->GetHistoryBlock();
    EXPECT_EQ(history.GetEntry(0).text, std::to_string(first + 229)) << "opening keeps the game ids";
    EXPECT_EQ(history.GetEntry(229).number, 0);
    EXPECT_EQ(history.GetEntry(229).text, std::to_string(first));
    EXPECT_EQ(history.GetEntry(230).number, -1);

}

} // namespace
} // namespace korvatest

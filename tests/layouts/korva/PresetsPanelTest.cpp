// The KORVA presets panel: each button lays exactly its preset through the game client (the bets
// it leaves on the board name the preset), "btnPresets" lays nothing, and the panel closes after
// every button; the captions are upper case, split at the first blank except "Presets".
#include "db/TDBManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBets.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/credit/CreditArray.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "layouts/korva/TPresetsPanelKORVA.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/screen/ResultsStation.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Presses the buttons of a real presets panel and reads from the betting board what each one laid.
// SetUp builds a station, creates the panel, then funds it and opens betting, so a press can lay
// chips at once. Press hands a button's id straight to the panel's action handler, and StraightUps
// and CellsWithBets turn the board into values to compare. Bets stay on the board until
// ClearBoard, so a test laying several presets must call it between them.
class PresetsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The final 0 keeps a value already set in the environment.
        setenv("STATION_MASTER_HOST", "127.0.0.1", 0);
        MyUtils::SetTimeSource(&clock);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string("K_") + info->name();
        // Results are stored per wheel, so each test gets a wheel named after itself. Names are
        // cut to 40 characters: two tests sharing their first 40 would share a wheel.
        wheel = "WK_" + std::string(info->name()).substr(0, 40);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(name.substr(0, 60));
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        app->SetParam("MAX_BET_35_1", "1000");
        db = app->AddDBManager();
        TPanelBase::ResetShared();
        stationtest::ResultsStation station;
        // An empty string means success. On failure the assertion leaves SetUp here, with the
        // station pointers still null and no panel made.
        ASSERT_EQ(stationtest::BuildResultsStation(*app, wheel, station), "");
        client = station.client;
        ledger = station.ledger;
        counters = station.counters;
        bets = station.bets;
        texts = station.texts;
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
        panel = std::make_unique<TPresetsPanelKORVA>(&top, 0, 381, 1920, 699);
        ledger->SetCredits(credit::CreditArray::Of(100000, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
        client->SetChipValue(1);
    }
    void TearDown() override
    {
        // The panel goes first, while the application and station it was built on still exist.
        panel.reset();
        // Null when SetUp stopped before the station was built.
        if (counters != nullptr)
            counters->Unregister();
        app.reset();
        TPanelBase::ResetShared();
        // The clock is a member of this fixture, so the global time source must let go of it
        // before the fixture is destroyed.
        MyUtils::SetTimeSource(nullptr);
    }

    // The numbers with a straight-up bet and the number of cells with a bet.
    std::set<int> StraightUps() const
    {
        std::set<int> numbers;
        for (int n = 0; n <= 36; ++n) {
            int x = 0, y = 0;
            if (bets->GetNumberSpot(n, &x, &y) == 0 && bets->GetBet(x, y) > 0)
                numbers.insert(n);
        }
        return numbers;
    }
    int CellsWithBets() const
    {
        int cells = 0;
        // Counts cells, not chips: a cell with several chips still adds one.
        for (int x = 0; x < 26; ++x)
            for (int y = 0; y < 11; ++y)
                cells += bets->GetBet(x, y) > 0 ? 1 : 0;
        return cells;
    }
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        // A failed assertion leaves only this helper; the calling test carries on with the cursor
        // unmoved.
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    void ClearBoard()
    {
        bets->ClearBets();
        ledger->ClearTableBets();
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    std::string wheel;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* db = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    stationtest::RecordingBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    stationtest::TextTable* texts = nullptr;
    gcn::Container top;
    std::unique_ptr<TPresetsPanelKORVA> panel;
};

TEST_F(PresetsPanel, EachButtonLaysItsPresetAndCloses)
{
    // The wheel's history: 17, 5, 23 and 30 came most often.
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    std::vector<int> results;
    // Gives 90 results: 17, 23 and 30 come 20 times each, 5 comes 21 times because round 4 adds it
    // once more, and the rest of 1 to 10 come once. The hottest four are therefore free of ties.
    for (int round = 0; round < 10; ++round)
        for (int n : {17, 5, 23, 30, 17, 5, 23, 30, round + 1})
            results.push_back(n);
    stationtest::SeedResults(connection, results, 1000, wheel);
    connection->Disconnect();
    const std::set<int> hot{5, 17, 23, 30};

    struct Case {
        const char* id;
        int cursor;                 // number under the board cursor, -1 none
        std::set<int> numbers;      // straight-up bets it leaves, when it names them
        int cells;                  // cells with a bet (-1: the outside fields are checked below)
    };
    // Where numbers are listed, the cell count equals their number, which rules out extra bets
    // elsewhere. Finali with the cursor on 7 gives 7, 17 and 27, as 37 is past the last pocket.
    const Case cases[] = {
        {"btnRedSnake", -1, {1, 5, 9, 12, 14, 16, 19, 23, 27, 30, 32, 34}, 12},
        {"btnPrisonBets", -1, {1, 2, 3, 7, 8, 9, 13, 14, 15, 19, 20, 21, 25, 26, 27, 31, 32, 33}, 18},
        {"btnFinali", 7, {7, 17, 27}, 3},
        {"btnMagicRing", 7, {7}, -1},
        {"btnRedSplit", -1, {}, 4},
        {"btnBlackSplit", -1, {}, 5},
        {"btnHotNumbers", -1, hot, 4},
        {"btnPresets", -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ClearBoard();
        if (c.cursor >= 0)
            CursorOn(c.cursor);
        panel->Open();
        ASSERT_TRUE(panel->isVisible());
        Press(c.id);
        EXPECT_FALSE(panel->isVisible()) << "closed at once";
        if (c.cells >= 0) {
            EXPECT_EQ(CellsWithBets(), c.cells);
        } else {
            // 7: red, odd, 1-18, the first dozen and the first column; not their opposites.
            for (auto [x, y] : {std::pair{15, 7}, {19, 7}, {3, 7}, {5, 8}, {25, 5}})
                EXPECT_GT(bets->GetBet(x, y), 0) << x << "," << y;
            // Without these zeros, a preset that covered every outside field would pass too.
            for (auto [x, y] : {std::pair{11, 7}, {7, 7}, {23, 7}, {13, 8}, {25, 3}})
                EXPECT_EQ(bets->GetBet(x, y), 0) << x << "," << y;
        }
        // The split presets and "btnPresets" list no numbers, so the cell count alone checks them.
        if (!c.numbers.empty()) {
            EXPECT_EQ(StraightUps(), c.numbers);
        }
    }
    // The four coldest: straight-up bets on four numbers, none of them hot.
    ClearBoard();
    panel->Open();
    Press("btnColdNumbers");
    EXPECT_FALSE(panel->isVisible());
    // Only 13 different numbers were seeded, so 24 pockets tie at zero. The test therefore fixes
    // how many are chosen and that none is hot, not which ones.
    const std::set<int> cold = StraightUps();
    EXPECT_EQ(cold.size(), 4u);
    for (int n : cold)
        EXPECT_EQ(hot.count(n), 0u) << n;
}

TEST_F(PresetsPanel, APresetWhileBettingIsClosedLaysNothingAndCloses)
{
    // SetUp left credits and a chip value in place, so closed betting is the only thing that can
    // keep the board empty.
    client->CloseBetsUnlessKiosk();
    panel->Open();
    Press("btnRedSnake");
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(CellsWithBets(), 0);
}

TEST_F(PresetsPanel, CaptionsAreUpperCaseAndSplitAtTheFirstBlank)
{
    texts->texts[1720] = "Two Words";
    texts->texts[1732] = "Prison of bets";
    // The panel was built with the earlier texts, so the language change has to be posted and
    // worked off by the next two calls before the captions are read.
    app->PostAction("LanguageChanged", nullptr, wsfwk_sdl2::AHT_ANY);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    panel->Open();
    for (int i = 0; i < TPresetsPanelKORVA::kButtons; ++i)
        panel->GetButton(i)->drawLogic(nullptr);   // the captions as drawn
    TStyleButton2* presets = panel->GetButton(0);
    EXPECT_EQ(presets->GetCaption(), "TWO WORDS");
    EXPECT_EQ(presets->GetCaptionLine2(), "") << "one line";
    EXPECT_EQ(presets->getX(), 766);
    EXPECT_EQ(presets->getY(), 587);
    TStyleButton2* prison = panel->GetButton(6);
    EXPECT_EQ(prison->getActionEventId(), "btnPrisonBets");
    // Only the first blank splits: "Prison of bets" gives "PRISON" and "OF BETS", the second blank
    // staying in line two.
    EXPECT_EQ(prison->GetCaption(), "PRISON");
    EXPECT_EQ(prison->GetCaptionLine2(), "OF BETS");
    EXPECT_EQ(panel->GetButton(1)->GetCaption(), "FINALI");
    EXPECT_EQ(panel->GetButton(1)->GetCaptionLine2(), "");
    EXPECT_EQ(panel->GetButton(2)->GetCaption(), "RED");
    EXPECT_EQ(panel->GetButton(2)->GetCaptionLine2(), "SPLIT");
    for (int i = 0; i < TPresetsPanelKORVA::kButtons; ++i) {
        EXPECT_EQ(panel->GetButton(i)->mClickSound, "") << i;
        // The flag is set even on the "Presets" and "Finali" buttons, so their empty second line
        // comes from the caption, not from a one-line mode.
        EXPECT_TRUE(panel->GetButton(i)->mTwoLines) << i;
    }
}

} // namespace

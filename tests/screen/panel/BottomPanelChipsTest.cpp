// The chip buttons of the bottom panel: captions by display mode and the credit-display toggle,
// the chip in use following the game client, cycling through the six chips with the eraser's
// erase mode on the board, and the board's chip labels in the same kind of amount.
#include "BottomPanelFixture.h"

#include "gui/comp/TStyleButton2.h"
#include "screen/board/TBoardPanel.h"
#include "support/screen/TestBoard.h"

#include <guichan/actionevent.hpp>

namespace paneltest {
namespace {

class BottomPanelChips : public BottomPanelTest {
public:
    void SetUp() override
    {
        BottomPanelTest::SetUp();
        app->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
    }
    // The panel with six chip buttons on a stake of 0 (eraser), 5, 25, 100, 2500 and "max"; a
    // credit is a cent and a virtual credit ten credits.
    void Build(const char* mode)
    {
        app->SetParam("SHOW_MAIN_BALANCE_IN_CREDIT", mode);
        LoadStation();
        client->SetCoefficients(100, 1);
        client->StoreVirtualCreditCoefficient(10);
        SetChips({0, 5, 25, 100, 2500, 33333});
        MakePanel();
        AddChipButtons();
        panel->RefreshChipButtons("OnSetVirtualCreditCoefficient", nullptr);
    }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < TBottomPanel::kChips; ++i)
            captions.push_back(ChipCaption(i));
        return captions;
    }
    void PressToggle()
    {
        gcn::ActionEvent event(static_cast<gcn::Widget*>(panel->GetCreditDisplayToggle()), "btnCreditDisplayToggle");
        panel->action(event);
    }
};

const std::vector<std::string> kInCredits = {"", "5", "25", "100", "2500", "max"};
const std::vector<std::string> kInMoney = {"", "0.50", "2.50", "10.00", "250.00", "max"};

// Mode 4 always shows money, 6 and 7 only while amounts are not in credits, all others credits.
TEST_F(BottomPanelChips, CaptionsByDisplayModeAndToggle)
{
    struct Case {
        const char* mode;
        std::vector<std::string> atStart;
        std::vector<std::string> afterToggle;
    } cases[] = {
        {"0", kInCredits, kInCredits}, {"1", kInCredits, kInCredits}, {"2", kInCredits, kInCredits},
        {"3", kInCredits, kInCredits}, {"4", kInMoney, kInMoney},     {"5", kInCredits, kInCredits},
        {"6", kInMoney, kInCredits},   {"7", kInCredits, kInMoney},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TearDown();
        SetUp();
        Build(c.mode);
        client->GetLocks().SetAll(64, false);
        EXPECT_EQ(Captions(), c.atStart);
        const bool before = panel->IsShowInCredits();
        PressToggle();
        EXPECT_NE(panel->IsShowInCredits(), before) << "the toggle turns the display";
        EXPECT_EQ(Captions(), c.afterToggle);
    }
}

TEST_F(BottomPanelChips, ToggleTakesTheCurrentStakeAndWaitsForNoLock)
{
    Build("7");
    client->GetLocks().SetAll(64, false);
    PressToggle();
    EXPECT_EQ(Captions(), kInMoney);
    // A new stake: the next toggle captions its chips, not the ones shown before.
    SetChips({0, 1, 2, 3, 4, 5});
    PressToggle();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "1", "2", "3", "4", "5"}));

    client->GetLocks().Lock(TAnyGameClient::LOCK_USER);
    ASSERT_NE(client->GetLocks().GetLockLevel(), 0);
    const bool before = panel->IsShowInCredits();
    PressToggle();
    EXPECT_EQ(panel->IsShowInCredits(), before) << "a locked station keeps its display";
    EXPECT_EQ(Captions(), (std::vector<std::string>{"", "1", "2", "3", "4", "5"}));
}

TEST_F(BottomPanelChips, MissingChipButtonsAreSkipped)
{
    Build("4");
    panel->mpChipButtons[2] = nullptr;
    panel->mpChipButtons[5] = nullptr;
    SetChips({0, 1, 2, 3, 4, 5});
    panel->RefreshChipButtons("OnSetVirtualCreditCoefficient", nullptr);
    EXPECT_EQ(ChipCaption(1), "0.10");
    EXPECT_EQ(ChipCaption(2), "<none>");
    EXPECT_EQ(ChipCaption(4), "0.40");
}

TEST_F(BottomPanelChips, ChipInUseFollowsTheGameClient)
{
    Build("2");
    struct Case {
        int64_t value;
        int selected;
    } cases[] = {{25, 2}, {2500, 4}, {0, 0}, {33333, 5}, {5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        panel->mSelectedChip = 3;
        Post("ClientOnChipValueChange", Value(c.value));
        RunQueues();
        EXPECT_EQ(panel->GetSelectedChip(), c.selected);
    }
}

TEST_F(BottomPanelChips, UnknownChipValueFallsBackToChipOneInTheClient)
{
    Build("2");
    panel->SelectChip(3);
    ASSERT_EQ(client->GetChipValue(), 100);
    panel->OnChipValueChange("ClientOnChipValueChange", Value(7));
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_EQ(client->GetChipValue(), 5) << "the client is told to use chip 1 again";
}

// Cycling from each chip: the next index wraps 5 -> 0, the previous 0 -> 5; the eraser switches
// the board's erase mode on and every other chip off; the client takes the stake's value.
TEST_F(BottomPanelChips, CyclingWrapsAndTheEraserErases)
{
    Build("2");
    panel->mpBoardPanel = AddContainer();   // a layout's own board view: the registered board
    const int64_t values[6] = {0, 5, 25, 100, 2500, 33333};
    for (int from = 0; from < 6; ++from) {
        for (const char* action : {"OnNextChip", "OnPrevChip"}) {
            SCOPED_TRACE(std::string(action) + " from " + std::to_string(from));
            RunQueues();   // what the last case left on the bus
            panel->mSelectedChip = from;
            board->ClearCalls();
            Post(action);
            RunQueues();
            RunQueues();   // the client's answer "ClientOnChipValueChange" comes back and agrees
            const int to = std::string(action) == "OnNextChip" ? (from + 1) % 6 : (from + 5) % 6;
            EXPECT_EQ(panel->GetSelectedChip(), to);
            EXPECT_EQ(board->Calls(), (std::vector<std::string>{to == 0 ? "erase mode 1" : "erase mode 0"}));
            if (to != 0) {
                EXPECT_EQ(client->GetChipValue(), values[to]);
            }
        }
    }
}

TEST_F(BottomPanelChips, WithoutABoardPanelNoEraseMode)
{
    Build("2");
    board->ClearCalls();
    panel->mSelectedChip = 1;
    panel->OnPrevChip();
    EXPECT_EQ(panel->GetSelectedChip(), 0);
    EXPECT_TRUE(board->Calls().empty());
}

// With a real board panel the chips on the board show the same kind of amount as the buttons,
// and the eraser reaches the board through the panel.
class BottomPanelBoardChips : public BottomPanelChips {
public:
    void SetUp() override
    {
        BottomPanelChips::SetUp();
        testBoard = new boardtest::TestBoard();
        testBoard->Register(app.get(), "BoardGraphics1", nullptr);
        app->SetParam("SHOW_MAIN_BALANCE_IN_CREDIT", "7");
        // The test board stands in for the recording one: the client and the panel both see it.
        LoadStation(false);
        client->SetCoefficients(100, 1);
        client->StoreVirtualCreditCoefficient(10);
        SetChips({0, 5, 25, 100, 2500, 33333});
        MakePanel();
        AddChipButtons();
        boardPanel = new TBoardPanel(panel.get(), 0, 0, 100, 100);
        widgets.emplace_back(boardPanel);
        panel->mpBoardPanel = boardPanel;
        ASSERT_EQ(boardPanel->GetBoard(), testBoard);
    }
    boardtest::TestBoard* testBoard = nullptr;
    TBoardPanel* boardPanel = nullptr;
};

TEST_F(BottomPanelBoardChips, BoardChipLabelsFollowTheButtons)
{
    client->GetLocks().SetAll(64, false);
    panel->RefreshChipButtons("OnSetVirtualCreditCoefficient", nullptr);
    EXPECT_FALSE(testBoard->IsCurrencyDisplay()) << "mode 7 starts in credits";
    PressToggle();
    EXPECT_EQ(Captions(), kInMoney);
    EXPECT_TRUE(testBoard->IsCurrencyDisplay());
    PressToggle();
    EXPECT_FALSE(testBoard->IsCurrencyDisplay());
}

TEST_F(BottomPanelBoardChips, EraserThroughTheBoardPanel)
{
    panel->mSelectedChip = 1;
    panel->OnPrevChip();
    EXPECT_TRUE(testBoard->IsEraseMode());
    panel->OnPrevChip();
    EXPECT_EQ(panel->GetSelectedChip(), 5);
    EXPECT_FALSE(testBoard->IsEraseMode());
}

} // namespace
} // namespace paneltest

// The stake setup panel on the Firebird test database: the keys it binds by its stake, its options,
// titles and watched list; Auto Fill as a table of straight-up minimums (rounding, new chip options,
// text and out-of-range minimums); when the Auto Fill button shows and goes; Save and Cancel with
// and without an attendant (rows read on a connection of the test's own); the SIVRO layout.
#include "PlayboardFixture.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/config/TStakeSetup.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace playboardtest {
namespace {

// Each test builds a real stake panel, edits it through its fields and buttons, and reads the
// outcome back from the panel, the bound parameters or the database. Open replaces the panel and
// gives it one turn, Type enters text and gives it another, and Press hands the panel a button's
// action id. An edit lives in the parameter until btnRepeat stores it or btnClear drops it. Stores
// are queued, so a test must call Flush before StoredValue tells anything. Messages are noted on
// their way to the real panel, so that a refusal can be checked by its text.
class NotedStake : public TStakeSetup {
public:
    NotedStake(int stake, gcn::Container* parent) : TStakeSetup(stake, parent, 0, 0, 820, 1024) {}
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TStakeSetup::ShowMessage(title, line1, line2, timeoutMs);
    }
    std::vector<std::string> messages;
};

class StakePanel : public PlayboardTest {
protected:
    // The panel hangs in the fixture's container and is bound to the application's parameters, so
    // it has to go before the base takes those down. Left to the destructor it would outlive them,
    // because members are destroyed only after TearDown.
    void TearDown() override
    {
        panel.reset();
        PlayboardTest::TearDown();
    }
    NotedStake& Open(int stake)
    {
        // The new panel is built before the assignment destroys the old one, so for a moment both
        // stand in the same container. A reference returned by an earlier Open is dead afterwards.
        panel = std::make_unique<NotedStake>(stake, &top);
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    // The action goes straight to the panel, not through the button, so it arrives even when the
    // button is hidden. The hidden Auto Fill check depends on this.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    void Type(const std::string& key, const std::string& text)
    {
        panel->GetField(key)->SetText(text);
        panel->logic();
    }
    std::string Field(const std::string& key) { return panel->GetField(key)->getText(); }
    // The selector's value is an index into its items, so chips are compared by caption and not by
    // amount. In the layout without chips GetChipSelector returns null, and this must not be
    // called there.
    std::string Chip(int n) { return panel->GetChipSelector(n)->GetItem(panel->GetChipSelector(n)->GetValue()).mCaption; }
    std::unique_ptr<NotedStake> panel;
};

TEST_F(StakePanel, BindsTheKeysOfItsStakeAndTitlesItself)
{
    // Stake -1 is the board itself, whose keys carry no prefix, while 0 is an ordinary stake with
    // the prefix STAKE0_. A test for "no stake" must therefore look for a negative number, not for
    // zero.
    const struct {
        int stake;
        const char* chipKey;
        const char* fieldKey;
    } cases[] = {{-1, "CHIP_1_VALUE", "BET_MIN_PB"}, {3, "STAKE3_CHIP_1_VALUE", "STAKE3_BET_MIN_PB"},
                 {0, "STAKE0_CHIP_1_VALUE", "STAKE0_BET_MIN_PB"}};
    for (const auto& c : cases) {
        Open(c.stake);
        EXPECT_EQ(panel->GetChipSelector(1)->GetParam()->GetName(), c.chipKey);
        // GetField takes the name without a prefix for every stake; only the parameter behind the
        // field has the full key.
        EXPECT_EQ(panel->GetField("BET_MIN_PB")->GetParam()->GetName(), c.fieldKey);
        // Six chips and eighteen limits, all bound and all watched.
        EXPECT_EQ(panel->GetParams().size(), 24u) << c.stake;
        for (wsfwk_sdl2::TAppParam* p : panel->GetParams())
            EXPECT_TRUE(app->TParamMan::IsWatched(p->GetName())) << p->GetName();
        TStyleSlider* chip = panel->GetChipSelector(6);
        ASSERT_EQ(chip->GetItemCount(), 44);
        EXPECT_EQ(chip->GetItem(42).mCaption, "MAX");
        EXPECT_EQ(chip->GetItem(43).mCaption, "CLR");
        EXPECT_EQ(Chip(6), "MAX") << "the registered default 33333";
    }
    Open(-1);
    EXPECT_EQ(panel->GetTitleLabel()->getCaption(), "Board limits setup");
    Open(2);
    Type("MIN_BET_35_1", "25");
    EXPECT_EQ(panel->GetStraightUpMinimum(), 25);
    EXPECT_EQ(panel->GetTitleLabel()->getCaption(),
              "Stake setup " + MyUtils::FormatMoney(client->CreditsToMoney(25)) + " EUR");
    // Text that does not start with a number counts as a minimum of 0, not as 9 and not as an
    // error.
    Type("MIN_BET_35_1", "x9");
    EXPECT_EQ(panel->GetStraightUpMinimum(), 0);
}

// The limits are fixed multiples of the typed minimum, rounded up. For 3, the 11 to 1 minimum is
// 1.5 times 3, which is 4.5 and becomes 5; the 35 to 1 maximum is 20 times, 60; the table maximum
// 800 times, 2400; and the highest win 2700 times, 8100. Chip 1 is cleared, and chips 2 to 6 take
// 1, 2, 5, 10 and 20 times the minimum.
TEST_F(StakePanel, AutoFillDerivesLimitsAndChipsFromTheStraightUpMinimum)
{
    const char* const order[] = {"MIN_BET_17_1", "MIN_BET_11_1", "MIN_BET_8_1",  "MIN_BET_5_1",  "MIN_BET_2_1",
                                 "MIN_BET_1_1",  "MAX_BET_35_1", "MAX_BET_17_1", "MAX_BET_11_1", "MAX_BET_8_1",
                                 "MAX_BET_5_1",  "MAX_BET_2_1",  "MAX_BET_1_1",  "BET_MAX_PB",   "MAX_WIN_PB"};
    const struct {
        const char* text;
        std::vector<std::string> fields;   // in the order above; empty: refused
        std::vector<std::string> chips;
    } cases[] = {
        {"3",
         {"3", "5", "5", "6", "9", "12", "60", "120", "180", "240", "360", "720", "1080", "2400", "8100"},
         {"CLR", "3", "6", "15", "30", "60"}},
        {"7",
         {"7", "11", "11", "14", "21", "28", "140", "280", "420", "560", "840", "1680", "2520", "5600", "18900"},
         {"CLR", "7", "_14", "_35", "70", "_140"}},
        {"abc", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
         {"CLR", "CLR", "CLR", "CLR", "CLR", "CLR"}},
        {"-1", {}, {}},
        {"3000000", {}, {}},
        {"99999999999", {}, {}},
    };
    // Text without a number is accepted and fills everything with 0, whereas a negative or too
    // large number is refused. 3000000 would itself fit a 32-bit integer, but 2700 times it is
    // 8100000000, which would not.
    for (const auto& c : cases) {
        Open(1);
        // These two limits are not derived from the minimum, so they are noted here to show later
        // that Auto Fill left them alone.
        const std::string tableMin = Field("BET_MIN_PB"), positions = Field("MAX_BETS_COUNT_ON_TABLE");
        const std::string before = Field("MAX_BET_1_1");
        Type("MIN_BET_35_1", c.text);
        // This has to hold before the press, because a hidden Auto Fill ignores its action and the
        // checks below would then fail for the wrong reason.
        ASSERT_TRUE(panel->GetAutoFillButton()->isVisible()) << c.text;
        Press("btn14");
        if (c.fields.empty()) {
            EXPECT_EQ(Field("MAX_BET_1_1"), before) << c.text << ": nothing written";
            ASSERT_FALSE(panel->messages.empty()) << c.text;
            EXPECT_EQ(panel->messages.back(), "|Invalid value|Min 35 to 1") << c.text;
            continue;
        }
        for (size_t i = 0; i < 15; ++i)
            EXPECT_EQ(Field(order[i]), c.fields[i]) << c.text << " " << order[i];
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(Chip(n), c.chips[static_cast<size_t>(n - 1)]) << c.text << " chip " << n;
        EXPECT_EQ(Field("BET_MIN_PB"), tableMin);
        EXPECT_EQ(Field("MAX_BETS_COUNT_ON_TABLE"), positions);
        // The edits are the parameters' values, not stored yet.
        EXPECT_EQ(panel->GetField("MAX_WIN_PB")->GetParam()->GetValue(), c.fields[14]);
        // The text without a number derives 0, and for that value no difference from the stored
        // one is demanded.
        EXPECT_TRUE(panel->GetField("MAX_WIN_PB")->GetParam()->IsStoredValueChanged() || c.fields[14] == "0");
        Press("btnClear");   // drop the edits for the next case
    }
}

TEST_F(StakePanel, AutoFillButtonFollowsTheStraightUpMinimumUntilSaved)
{
    // No position is granted here or before the later save, which still succeeds: saving needs an
    // attendant's access, not a particular right.
    keys->GrantSingleAccess(Rights({}));
    Open(4);
    Type("MAX_BET_35_1", "99");
    EXPECT_FALSE(panel->GetAutoFillButton()->isVisible()) << "another field edited";
    Press("btn14");
    EXPECT_EQ(Field("MIN_BET_17_1"), "1") << "a hidden Auto Fill does nothing";
    // Noted before the edit, so that typing it again brings the field back to exactly what is
    // stored.
    const std::string stored = Field("MIN_BET_35_1");
    Type("MIN_BET_35_1", "35");
    EXPECT_TRUE(panel->GetAutoFillButton()->isVisible());
    Type("MIN_BET_35_1", stored);
    EXPECT_TRUE(panel->GetAutoFillButton()->isVisible()) << "back to the stored value: still shown";

    // Cancel drops the edits and hides the panel; the button stays for the next opening.
    Press("btnClear");
    Pass();
    panel->Show();
    Pass();
    panel->logic();
    // The 99 typed earlier is gone and the stored 30 is back, so the cancel really dropped the
    // edit.
    EXPECT_EQ(Field("MAX_BET_35_1"), "30");
    EXPECT_TRUE(panel->GetAutoFillButton()->isVisible());

    // Save without an attendant stores nothing, also from the key.
    keys->KeyOut();
    clock.Advance(10000);
    const std::optional<std::string> before = StoredValue("GLOBAL", "STAKE4_MIN_BET_35_1");
    Type("MIN_BET_35_1", "2");
    Press("btnRepeat");
    // Needed even though nothing should be stored: without it a store still waiting in the queue
    // would go unnoticed.
    Flush();
    EXPECT_EQ(StoredValue("GLOBAL", "STAKE4_MIN_BET_35_1"), before);
    // Without this check the one above would also pass if 2 had been in the database from the
    // start.
    EXPECT_NE(before, std::optional<std::string>("2"));
    EXPECT_EQ(panel->messages.back(), "|Please insert admin key|for the changes to take effect.");

    // With the attendant: stored, the restart asked for, the button hidden; a minimum above its
    // maximum is stored as entered.
    keys->GrantSingleAccess(Rights({}));
    // The refused save kept its edit, so the minimum of 2 is still waiting and is stored together
    // with this maximum of 1.
    Type("MAX_BET_35_1", "1");
    Press("btnRepeat");
    Flush();
    EXPECT_EQ(StoredValue("GLOBAL", "STAKE4_MIN_BET_35_1"), "2");
    EXPECT_EQ(StoredValue("GLOBAL", "STAKE4_MAX_BET_35_1"), "1");
    EXPECT_TRUE(RestartLocked());
    EXPECT_EQ(panel->messages.back(),
              "PARAMETERS SAVED!|You must RESTART THE GAMING MACHINE|for the changes to take effect.");
    EXPECT_FALSE(panel->GetAutoFillButton()->isVisible());
}

TEST_F(StakePanel, SetStakeBindsEveryEditorToTheOtherStake)
{
    Open(-1);
    // The same panel is bound again each time, from one stake to another and finally back to the
    // board, so an editor left on its former stake shows up by its key.
    for (int stake : {5, 2, -1}) {
        panel->SetStake(stake);
        const std::string prefix = TStakeSetup::KeyPrefix(stake);
        EXPECT_EQ(panel->GetChipSelector(4)->GetParam()->GetName(), prefix + "CHIP_4_VALUE");
        EXPECT_EQ(panel->GetField("MAX_WIN_PB")->GetParam()->GetName(), prefix + "MAX_WIN_PB");
        ASSERT_EQ(panel->GetParams().size(), 24u) << stake;
        for (wsfwk_sdl2::TAppParam* p : panel->GetParams())
            EXPECT_EQ(p->GetName().rfind(prefix, 0), 0u) << stake << " " << p->GetName();
        // The board's prefix is empty and every name begins with it, so the check above proves
        // nothing here. The keys must also be free of any stake's prefix.
        if (stake < 0) {
            for (wsfwk_sdl2::TAppParam* p : panel->GetParams())
                EXPECT_EQ(p->GetName().find("STAKE"), std::string::npos) << p->GetName();
        }
    }
}

TEST_F(StakePanel, SivroHasNoChipsAndAutoFillFillsTheLimitsOnly)
{
    // Set before the panel is opened, since the chip selectors are already absent from the panel
    // that Open builds. Without the six chips, 18 of the 24 parameters remain.
    LayoutVariant = 4;
    Open(-1);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(panel->GetChipSelector(n), nullptr);
    EXPECT_EQ(panel->GetParams().size(), 18u);
    Type("MIN_BET_35_1", "2");
    Press("btn14");
    // The multiples are the same as with chips: 20 times 2 is 40, and 2700 times 2 is 5400.
    EXPECT_EQ(Field("MAX_BET_35_1"), "40");
    EXPECT_EQ(Field("MAX_WIN_PB"), "5400");
    panel->SetCaptions();   // no chips to caption
}

} // namespace
} // namespace playboardtest

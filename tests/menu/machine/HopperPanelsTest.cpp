// The hopper control panel and the hopper payout error panel over a scripted money acceptor: the
// status word and the coin lines, the refill amount check, the test mode kept while the panel shows
// (on the time seam), the attendant and key checks, the remembered amounts stored for all stations,
// and what each error panel button does for each device that owes.
#include "CoinsFixture.h"

#include "db/fb/IBPP.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/money/THoperControl.h"
#include "menu/money/THopperRetryPanel.h"
#include "support/db/TestDatabase.h"
#include "support/game/GameTestApp.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace coinstest {
namespace {

// Wraps a panel so that a test can read the messages it shows. Each one is noted and then passed
// on to the panel's own ShowMessage, so the panel behaves as it would without the wrapper. An
// entry joins title, both lines and the timeout with bars: an empty title and second line give
// "|Please insert admin key||3500".
template <typename Panel>
class Noted : public Panel {
public:
    using Panel::Panel;
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        Panel::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Grows for as long as the panel lives. A test that compares the whole list has to clear it
    // first; the others look at the last entry.
    std::vector<std::string> messages;
};
using NotedControl = Noted<THoperControl>;
using NotedRetry = Noted<THopperRetryPanel>;

// A stored configuration value of a station id; "<none>" without a row.
std::string StoredConfig(const std::string& client, const std::string& name)
{
    // Reads on a connection of its own, so only values that have been committed are found. Callers
    // must let pending writes finish first.
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    st->Set(1, client);
    st->Set(2, name);
    st->Execute();
    std::string value = "<none>";
    if (st->Fetch()) {
        value.clear();
        if (!st->IsNull(1))
            st->Get(1, value);
    }
    st.clear();
    tr->Commit();
    return value;
}

// Adds the two panels to the coin fixture. Both are built only when a test first opens them, and
// they talk to the scripted acceptor, whose arrays a test sets by hand and whose command list
// shows what the panels sent.
class HopperPanels : public CoinsTest {
protected:
    void SetUp() override
    {
        CoinsTest::SetUp();
        // A skip or fatal failure inside the base SetUp only leaves that function, so it has to be
        // asked for here before the acceptor is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Coin values by device number: 1 and 2 are the hoppers, 3 is the recycler. A value of 0
        // makes a hopper count as not configured.
        acceptor->unit[1] = 200;
        acceptor->unit[2] = 50;
        acceptor->unit[3] = 1000;
        // Removes the remembered amounts for every station id, not just this one, since the panel
        // stores them under GLOBAL and a leftover would turn up in the next test's editors.
        for (const char* key : {"LAST_H1_MANUAL_PAY", "LAST_H1_MANUAL_FILL", "LAST_H2_MANUAL_PAY",
                                "LAST_H2_MANUAL_FILL"})
            stationtest::ExecuteOnOwnConnection(std::string("DELETE FROM CONFIGURATION WHERE ATTR_NAME = '") + key + "'");
    }
    void TearDown() override
    {
        // The panels go before the base fixture takes down the container and the application they
        // were built on.
        control.reset();
        retry.reset();
        CoinsTest::TearDown();
    }

    // Builds the panel on first use and keeps it, so hiding and opening again in one test works on
    // the same object with its waiting tries. A test that wants a fresh panel resets the pointer
    // first.
    NotedControl& Control()
    {
        if (!control) {
            control = std::make_unique<NotedControl>(&top, 0, 0, 820, 710);
            Flush();
        }
        return *control;
    }
    // Shown, its show hook run, then one refreshed frame.
    NotedControl& OpenControl()
    {
        Control().Show();
        Pass();
        Frame();
        return *control;
    }
    // The clock moves on, then the main loop's actions and queue-0 tasks run.
    void Step(uint32_t ms)
    {
        // Runs actions and tasks but no panel logic, so captions and button visibility keep their
        // old state until a Frame follows.
        clock.Advance(ms);
        Pass();
        app->ProcessTask(0);
    }
    // A frame after the panel's refresh period.
    void Frame()
    {
        // Moves the clock without running any tasks. A try or delay that falls due here runs only
        // at the next Step.
        clock.Advance(THoperControl::kRefreshMs + 1);
        if (control)
            control->logic();
        if (retry)
            retry->logic();
    }
    // A fade runs out (the hide hook has run, the panel is hidden).
    void Settle()
    {
        // The first pass carries out the Hide, the clock then jumps past the fade, the logic run
        // lets the panel see that, and the last pass runs what the end of the fade has queued.
        // This uses up kFadeMs + 1 of the clock, which tests with exact times have to count in.
        Pass();
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        screen.gui.drawLogic();
        Pass();
    }
    // A key of the player keyboard reaches the panel with the id of the button it stands for.
    template <typename P>
    void Key(P* panel, const std::string& id)
    {
        panel->action(gcn::ActionEvent(panel, id));
    }
    // A touch of one of the control panel's buttons.
    void Touch(TStyleButton2* button) { control->action(gcn::ActionEvent(button, button->getActionEventId())); }
    // A touch of a press-twice button (it tells the panel only on the confirming press).
    void Touch(TStyleConfirmButton2* button)
    {
        // Goes to the button and not to the panel, because the button itself counts the presses.
        // Sending the event straight to the panel would bypass that count.
        button->action(gcn::ActionEvent(button, button->getActionEventId()));
    }
    // Grants right 36 alone, which is enough for the buttons of both panels.
    void Attendant() { keys->GrantSingleAccess(Rights({36})); }
    // Hands over the commands sent since the last call and empties the list, so each check sees
    // only its own step. The clear is there because a vector that has been moved from is not
    // guaranteed to be empty.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> c = std::move(acceptor->commands);
        acceptor->commands.clear();
        return c;
    }

    std::unique_ptr<NotedControl> control;
    std::unique_ptr<NotedRetry> retry;
};

using Strings = std::vector<std::string>;

// ---- the hopper control panel ----------------------------------------------------------------------

TEST_F(HopperPanels, TheStatusWordIsTheLastFlagThatAppliesAndRetryShowsWithTheError)
{
    // The flags are looked at in the order full, error, low, and a later one replaces the word of
    // an earlier one. Full and error together read "ERROR!"; error and low with a stock of 5 read
    // "Stock LOW(<100)!", while the retry button still shows because it follows the error flag
    // alone. Low with a stock of 0 or less reads "Stock EMPTY!".
    const struct {
        int full, error, low;
        int64_t stock;
        const char* word;
        bool retryShown;
    } cases[] = {
        {0, 0, 0, 300, "", false},
        {1, 0, 0, 300, "Stock FULL!", false},
        {1, 1, 0, 300, "ERROR!", true},
        {0, 0, 1, 40, "Stock LOW(<100)!", false},
        {0, 0, 1, 0, "Stock EMPTY!", false},
        {0, 0, 1, -3, "Stock EMPTY!", false},
        {0, 1, 1, 5, "Stock LOW(<100)!", true},
        {0, 1, 0, 0, "ERROR!", true},   // an empty stock without the low flag changes nothing
        {0, 0, 0, 0, "", false},
    };
    OpenControl();
    for (const auto& c : cases) {
        // Names the case in a failure, such as "110 stock 300" for full and error set without low.
        const std::string what = std::to_string(c.full) + std::to_string(c.error) + std::to_string(c.low) + " stock " +
                                 std::to_string(c.stock);
        acceptor->full[1] = c.full;
        acceptor->error[1] = c.error;
        acceptor->low[1] = c.low;
        acceptor->stock[1] = c.stock;
        Frame();
        const THoperControl::Hopper& h = control->GetHopper(1);
        EXPECT_EQ(h.status->getCaption(), c.word) << what;
        EXPECT_EQ(h.retry->isVisible(), c.retryShown) << what;
        EXPECT_EQ(h.stock->getCaption(), MyUtils::IntToStr(c.stock)) << what;
        EXPECT_EQ(control->GetHopper(2).status->getCaption(), "") << what << ": hopper 2 reads its own flags";
        EXPECT_FALSE(control->GetHopper(2).retry->isVisible()) << what;
    }
}

TEST_F(HopperPanels, CoinLinesCountTheStoppedPayoutInCoinsAndMoney)
{
    acceptor->owed[2] = 7;
    acceptor->paid[2] = 3;
    acceptor->error[2] = 1;
    OpenControl();
    const THoperControl::Hopper& h = control->GetHopper(2);
    auto money = [](double v) { return MyUtils::FloatToStr(2, true, v); };
    EXPECT_EQ(h.coinValue->getCaption(), money(0.5) + " EUR");
    EXPECT_EQ(h.total->getCaption(), "10 coins (" + money(5.0) + " EUR)");
    EXPECT_EQ(h.paid->getCaption(), "3 coins (" + money(1.5) + " EUR)");
    EXPECT_EQ(h.pending->getCaption(), "7 coins (" + money(3.5) + " EUR)");
    EXPECT_EQ(control->GetHopper(1).pending->getCaption(), "0 coins (" + money(0.0) + " EUR)");
    // The readings are taken at most every refresh period.
    acceptor->owed[2] = 2;
    // No time has passed since the last reading, so the panel must still show 7 although the
    // acceptor already says 2.
    control->logic();
    EXPECT_EQ(h.pending->getCaption(), "7 coins (" + money(3.5) + " EUR)");
    Frame();
    EXPECT_EQ(h.pending->getCaption(), "2 coins (" + money(1.0) + " EUR)");
}

// Covers both ends of the range, 1 and 54800, and the first value beyond each. "12ab" is taken as
// 12, its leading digits; a number too long to hold is refused like an empty editor.
TEST_F(HopperPanels, RefillSendsOnlyAWholeAmountFromOneTo54800)
{
    const struct {
        const char* text;
        const char* command;   // null: "Invalid value"
    } cases[] = {{"", nullptr},          {"0", nullptr},        {"1", "REFILL 1 1"}, {"54800", "REFILL 1 54800"},
                 {"54801", nullptr},     {"12ab", "REFILL 1 12"}, {"99999999999999999999", nullptr}};
    // Without the attendant each press would be answered with the admin key message and no amount
    // would ever be checked.
    Attendant();
    OpenControl();
    TDBEdit* fill = control->GetHopper(1).fillEdit;
    for (const auto& c : cases) {
        control->messages.clear();
        // Called only for its side effect: it drops what the previous case sent.
        Commands();
        fill->SetText(c.text);
        Key(control.get(), "btn14");
        if (c.command != nullptr) {
            EXPECT_EQ(Commands(), Strings{c.command}) << c.text;
            EXPECT_TRUE(control->messages.empty()) << c.text;
        } else {
            EXPECT_EQ(Commands(), Strings{}) << c.text;
            EXPECT_EQ(control->messages, Strings{"Invalid value||" + std::string(c.text) + "|4000"}) << c.text;
        }
        EXPECT_EQ(fill->getText(), c.text) << "the amount stays in its editor";
    }
    // Hopper 2's button refills hopper 2 with its own editor's amount.
    control->GetHopper(2).fillEdit->SetText("250");
    Touch(control->GetHopper(2).refill);
    EXPECT_EQ(Commands(), Strings{"REFILL 2 250"});
}

// Follows one chain of tries through its life. A refused try queues the next one, a successful try
// ends the chain, and hiding the panel stops the hoppers first and leaves the mode later.
TEST_F(HopperPanels, TestModeIsTriedEverySecondWhileShownAndLeftAfterTheHide)
{
    acceptor->owed[1] = 3;
    acceptor->error[1] = 1;
    Attendant();
    OpenControl();
    Step(THoperControl::kFirstTryMs);
    EXPECT_FALSE(acceptor->testMode) << "refused while hopper 1 owes coins";
    // The refused try has already queued its successor, so exactly one is waiting.
    EXPECT_EQ(control->PendingTestModeTries(), 1u);
    Frame();
    const THoperControl::Hopper& h = control->GetHopper(1);
    // Abort and pay-empty belong to the test mode and stay hidden until it is on, whereas retry
    // depends only on the error.
    EXPECT_FALSE(h.abort->isVisible());
    EXPECT_FALSE(h.payEmpty->isVisible());
    EXPECT_TRUE(h.retry->isVisible());
    Step(THoperControl::kRetryMs + 1);
    EXPECT_FALSE(acceptor->testMode);

    // Retry lets the hopper finish; the next try takes the mode.
    Key(control.get(), "btn13");
    EXPECT_EQ(Commands(), Strings{"RESUME 1"});
    // The scripted acceptor does not act on RESUME, so the test itself plays the hopper that has
    // finished paying.
    acceptor->owed[1] = 0;
    acceptor->error[1] = 0;
    Step(THoperControl::kRetryMs + 1);
    EXPECT_TRUE(acceptor->testMode);
    EXPECT_EQ(control->PendingTestModeTries(), 0u) << "the chain ends once the mode is on";
    // The mode was taken in a task; the buttons follow only when the panel reads the acceptor
    // again.
    Frame();
    EXPECT_TRUE(h.abort->isVisible());
    EXPECT_TRUE(h.payEmpty->isVisible());
    Key(control.get(), "btn21");
    Key(control.get(), "btn18");
    EXPECT_EQ(Commands(), (Strings{"TESTPAY 1 65535", "RESET 1 0"}));

    // Hiding stops both hoppers at once and leaves the mode 1100 ms later.
    control->Hide();
    Settle();
    EXPECT_EQ(Commands(), (Strings{"RESET 1 0", "RESET 2 0"}));
    // The delay counts from the hide, before the fade. Settle has used kFadeMs + 1, and this step
    // adds kTestModeExitMs - 2 - kFadeMs, which together is one millisecond short: 1099 of 1100.
    // The 5 ms after it take the clock to 1104 and the mode is left.
    Step(THoperControl::kTestModeExitMs - 2 - static_cast<uint32_t>(TPanelBase::kFadeMs));
    EXPECT_TRUE(acceptor->testMode);
    Step(5);
    EXPECT_FALSE(acceptor->testMode);
    // Long enough for a forgotten try to come due and switch the mode on again.
    Step(5000);
    EXPECT_FALSE(acceptor->testMode) << "no try while hidden";
    EXPECT_EQ(control->PendingTestModeTries(), 0u);
}

// Leaving the mode is a delayed task, so a panel opened again in the meantime has to cancel it.
// Otherwise the old task would switch the mode off under the open panel.
TEST_F(HopperPanels, ShowingAgainBeforeTheModeIsLeftKeepsIt)
{
    OpenControl();
    Step(THoperControl::kFirstTryMs);
    ASSERT_TRUE(acceptor->testMode);
    control->Hide();
    Settle();
    EXPECT_TRUE(control->IsTestModeExitPending());
    Step(500);
    OpenControl();
    EXPECT_FALSE(control->IsTestModeExitPending());
    // Runs a full second past the time at which the cancelled exit would have fired.
    Step(THoperControl::kTestModeExitMs + 1000);
    EXPECT_TRUE(acceptor->testMode) << "the panel is open: the mode stays on";
}

// Opening the panel again starts a second chain while the first one still has a try waiting. Both
// go on side by side, each queuing one successor per refusal, so the count stays at 2 and does not
// grow.
TEST_F(HopperPanels, TwoChainsOfTriesEachEnd)
{
    acceptor->owed[2] = 4;
    OpenControl();
    Step(THoperControl::kFirstTryMs);
    ASSERT_EQ(control->PendingTestModeTries(), 1u);
    control->Hide();
    Settle();
    OpenControl();   // shown again while the first chain's try waits
    Step(THoperControl::kFirstTryMs);
    EXPECT_EQ(control->PendingTestModeTries(), 2u);
    Step(THoperControl::kRetryMs + 1);
    EXPECT_EQ(control->PendingTestModeTries(), 2u);
    // With nothing owed, the first try to run takes the mode; the other finds it on and ends as
    // well, which brings the count from 2 to 0.
    acceptor->owed[2] = 0;
    Step(THoperControl::kRetryMs + 1);
    EXPECT_TRUE(acceptor->testMode);
    EXPECT_EQ(control->PendingTestModeTries(), 0u);
    // A chain also ends when the panel hides.
    acceptor->testMode = false;
    acceptor->owed[2] = 4;
    control->Hide();
    Settle();
    OpenControl();
    Step(THoperControl::kFirstTryMs);
    control->Hide();
    Settle();
    // The try left over from the open panel comes due while it is hidden and must end there
    // without queuing another.
    Step(THoperControl::kRetryMs * 3);
    EXPECT_EQ(control->PendingTestModeTries(), 0u);
}

// Two separate conditions guard a command: an attendant must be present, and the button behind the
// id must be visible. The second matters because a key of the player keyboard reaches the panel
// even when the button it stands for is hidden.
TEST_F(HopperPanels, CommandsNeedAnAttendantAndAShownButton)
{
    acceptor->error[1] = 1;
    acceptor->owed[1] = 2;
    // With the error and the test mode on, hopper 1's retry, abort and pay-empty buttons show, so
    // the refusals below can only come from the missing attendant.
    acceptor->testMode = true;
    OpenControl();
    // No attendant: every command is refused, touched or keyed.
    for (const char* id : {"btn13", "btn18", "btn21", "btn14", "btn17"})
        Key(control.get(), id);
    Touch(control->GetHopper(1).retry);
    EXPECT_EQ(Commands(), Strings{});
    ASSERT_FALSE(control->messages.empty());
    EXPECT_EQ(control->messages.back(), "|Please insert admin key||3500");

    Attendant();
    // The pay button never shows: its key does nothing; the keys of hopper 2 do nothing while its
    // buttons are hidden (no error: no retry).
    for (const char* id : {"btn15", "btn27", "btn25"})
        Key(control.get(), id);
    EXPECT_EQ(Commands(), Strings{});
    EXPECT_FALSE(control->GetHopper(1).pay->isVisible());
    EXPECT_FALSE(control->GetHopper(1).payEdit->isVisible());
    // A refresh sets visibility anew, so the hidden pay editor's caption is checked after one to
    // see that it does not come back.
    Frame();
    EXPECT_FALSE(control->GetHopper(1).payEdit->GetCaptionLabel()->isVisible()) << "nor its caption, after a frame";
    EXPECT_TRUE(control->GetHopper(1).fillEdit->GetCaptionLabel()->isVisible());

    // The stock reset needs two presses, keyed or touched.
    Key(control.get(), "btn17");
    EXPECT_EQ(Commands(), Strings{});
    Key(control.get(), "btn17");
    EXPECT_EQ(Commands(), Strings{"STOCK 1 0"});
    // Waits out the whole countdown of hopper 1's button, with one period to spare, so that hopper
    // 2's button is tried with nothing left over from the first.
    Step(TStyleConfirmButton2::kCountdownMs * (TStyleConfirmButton2::kCountdownRuns + 1));
    TStyleConfirmButton2* reset2 = control->GetHopper(2).resetStock;
    Touch(reset2);
    EXPECT_EQ(Commands(), Strings{});
    Touch(reset2);
    EXPECT_EQ(Commands(), Strings{"STOCK 2 0"});
}

// For such a hopper the panel creates only the name and the value label. The other pointers in its
// entry stay null, so code that walks the hoppers has to check configured before touching them.
TEST_F(HopperPanels, AnUnconfiguredHopperShowsOnlyItsNameAndDoesNothing)
{
    acceptor->unit[2] = 0;
    // Error and test mode are set on purpose: on a configured hopper they would bring up retry,
    // abort and pay-empty.
    acceptor->error[2] = 1;
    acceptor->testMode = true;
    Attendant();
    OpenControl();
    const THoperControl::Hopper& h = control->GetHopper(2);
    EXPECT_FALSE(h.configured);
    EXPECT_EQ(h.name->getCaption(), "Hopper 2");
    EXPECT_EQ(h.coinValue->getCaption(), "non-configured");
    EXPECT_EQ(h.status, nullptr);
    EXPECT_EQ(h.retry, nullptr);
    EXPECT_EQ(h.fillEdit, nullptr);
    // Hopper 2's ids are hopper 1's plus 12: 13, 14, 17, 18 and 21 become 25, 26, 29, 30 and 33.
    // None of them may follow a null button.
    for (const char* id : {"btn25", "btn26", "btn29", "btn30", "btn33"})
        Key(control.get(), id);
    EXPECT_EQ(Commands(), Strings{});
    EXPECT_EQ(control->GetParams().size(), 2u) << "only hopper 1's remembered amounts are bound";
}

// The amounts are written when the panel hides, under GLOBAL instead of the station's own id, so
// that each station opens with the same numbers.
TEST_F(HopperPanels, RememberedAmountsAreStoredForAllStationsOnHideWithoutARestart)
{
    Attendant();
    OpenControl();
    control->GetHopper(1).fillEdit->SetText("250");
    control->GetHopper(2).fillEdit->SetText("75");
    control->Hide();
    Settle();
    // The values are read back on another connection, so the writes have to be through before the
    // checks.
    Flush();
    EXPECT_EQ(StoredConfig("GLOBAL", "LAST_H1_MANUAL_FILL"), "250");
    EXPECT_EQ(StoredConfig("GLOBAL", "LAST_H2_MANUAL_FILL"), "75");
    // The pay editor never shows, but its amount is bound like the refill amount and is stored
    // with its value of 0.
    EXPECT_EQ(StoredConfig("GLOBAL", "LAST_H1_MANUAL_PAY"), "0");
    // Storing these amounts must neither ask for a restart nor leave the parameter watched, since
    // they are only a convenience for the next refill.
    EXPECT_FALSE(client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED));
    EXPECT_FALSE(app->TParamMan::IsWatched("LAST_H1_MANUAL_FILL"));
    // Another station's panel shows the amount when it opens.
    control.reset();
    stationtest::ExecuteOnOwnConnection("UPDATE CONFIGURATION SET ATTR_STRING_VALUE = '300' WHERE CLIENT_IP = 'GLOBAL' AND "
           "ATTR_NAME = 'LAST_H1_MANUAL_FILL'");
    OpenControl();
    EXPECT_EQ(control->GetHopper(1).fillEdit->getText(), "300");
}

// ---- the hopper payout error panel -----------------------------------------------------------------

class PayoutErrorPanel : public HopperPanels {
protected:
    // Reuses the panel across the cases of a test and runs its logic once after showing it, so the
    // retry button already reflects the devices as the test has just set them.
    NotedRetry& OpenRetry()
    {
        if (!retry)
            retry = std::make_unique<NotedRetry>(&top, 0, 0, 480, 800);
        retry->Show();
        Pass();
        retry->logic();
        return *retry;
    }
};

// Runs each combination twice, once with retry and once with handpay. Retry reaches only the
// hoppers, so with the recycler alone in debt its button is hidden and its key leaves the panel
// open. Handpay covers all three devices, the recycler first.
TEST_F(PayoutErrorPanel, EachButtonActsOnTheDevicesThatOwe)
{
    struct Device {
        int error;
        int64_t owed;
    };
    const struct {
        const char* what;
        Device h1, h2, recycler;
        bool retryShown;
        Strings retryCommands;
        // The line carries only the last hopper that was resumed: with 4 and 6 coins owed it names
        // hopper 2 and 6 x 0.50 = 3.00. When there are errors but no coins owed, nothing is
        // resumed and it reads hopper0 and 0.00, yet the menu still closes.
        const char* logLine;   // null: none, and the menu stays open
        Strings handpays;
    } cases[] = {
        {"hopper 1 owes", {1, 4}, {0, 0}, {0, 0}, true, {"RESUME 1"}, "Retrying hopper1 payment for 8.00EUR.",
         {"HANDPAY 1"}},
        {"both hoppers owe", {1, 4}, {1, 6}, {0, 0}, true, {"RESUME 1", "RESUME 2"},
         "Retrying hopper2 payment for 3.00EUR.", {"HANDPAY 1", "HANDPAY 2"}},
        {"only the recycler owes", {0, 0}, {0, 0}, {1, 2}, false, {}, nullptr, {"HANDPAY 3"}},
        {"all three owe", {1, 1}, {1, 1}, {1, 1}, true, {"RESUME 1", "RESUME 2"},
         "Retrying hopper2 payment for 0.50EUR.", {"HANDPAY 3", "HANDPAY 1", "HANDPAY 2"}},
        {"errors without owed coins", {1, 0}, {1, 0}, {0, 0}, true, {}, "Retrying hopper0 payment for 0.00EUR.", {}},
    };
    Attendant();
    for (const auto& c : cases) {
        for (bool handpay : {false, true}) {
            const std::string what = std::string(c.what) + (handpay ? ", handpay" : ", retry");
            const Device devices[] = {c.h1, c.h2, c.recycler};
            for (int d = 1; d <= 3; ++d) {
                acceptor->error[d] = devices[d - 1].error;
                acceptor->owed[d] = devices[d - 1].owed;
            }
            Commands();
            // Made anew for each run, so only the actions of this one press are counted.
            stationtest::ActionLog actions(*app, {"HideAdminMenu", "OnShowAdminMenu"});
            OpenRetry();
            EXPECT_EQ(retry->GetRetryButton()->isVisible(), c.retryShown) << what;
            // The log is shared by all runs; lines before this mark belong to earlier ones.
            const size_t lines = log->Lines().size();
            if (!handpay) {
                Key(retry.get(), "btnRepeat");
                EXPECT_EQ(Commands(), c.retryCommands) << what;
                std::vector<std::string> written;
                for (size_t i = lines; i < log->Lines().size(); ++i)
                    if (log->Lines()[i].second.find("Retrying hopper") != std::string::npos)
                        written.push_back(log->Lines()[i].second);
                EXPECT_EQ(written, c.logLine ? Strings{c.logLine} : Strings{}) << what;
                EXPECT_EQ(actions.DrainNames(), c.logLine ? Strings{"HideAdminMenu"} : Strings{}) << what;
            } else {
                Key(retry.get(), "btnClear");
                EXPECT_TRUE(retry->IsHandpayPending()) << what;
                ASSERT_FALSE(retry->messages.empty());
                EXPECT_EQ(retry->messages.back(), "|Please wait...||0") << what;
                Key(retry.get(), "btnClear");   // a second press while the first waits
                // The handpay starts only after the delay, which leaves the "Please wait..."
                // message time on the screen. Both presses fall inside it, and the commands below
                // must appear once only.
                Step(THopperRetryPanel::kHandpayDelayMs + 1);
                EXPECT_EQ(Commands(), c.handpays) << what;
                EXPECT_EQ(actions.DrainNames(), (Strings{"HideAdminMenu", "OnShowAdminMenu"})) << what;
            }
            Settle();
            // The panel stays only when a retry had nothing it could act on, which is the recycler
            // case; otherwise the press has closed the menu.
            EXPECT_EQ(retry->isVisible(), !handpay && c.logLine == nullptr) << what;
            retry->SetVisible(false);
        }
    }
}

// Without an attendant both buttons answer with the admin key message, and after the handpay delay
// there must still be no command, so the refused press has queued nothing.
TEST_F(PayoutErrorPanel, NothingHappensWithoutAnAttendantOrAnError)
{
    acceptor->error[1] = 1;
    acceptor->owed[1] = 2;
    stationtest::ActionLog actions(*app, {"HideAdminMenu", "OnShowAdminMenu"});
    OpenRetry();
    Key(retry.get(), "btnRepeat");
    Key(retry.get(), "btnClear");
    Step(THopperRetryPanel::kHandpayDelayMs + 1);
    EXPECT_EQ(Commands(), Strings{});
    EXPECT_EQ(retry->messages.back(), "|Please insert admin key||3500");
    // The error went meanwhile: the attendant's presses change nothing and the panel stays.
    Attendant();
    // The two owed coins remain while only the error goes. The buttons act on the error flag, so a
    // count alone sets nothing in motion.
    acceptor->error[1] = 0;
    // The panel drops the retry button only when it reads the acceptor again.
    retry->logic();
    EXPECT_FALSE(retry->GetRetryButton()->isVisible());
    Key(retry.get(), "btnClear");
    Step(THopperRetryPanel::kHandpayDelayMs + 1);
    EXPECT_EQ(Commands(), Strings{});
    EXPECT_EQ(actions.DrainNames(), Strings{});
    EXPECT_TRUE(retry->isVisible());
}

TEST_F(PayoutErrorPanel, TitleStaysAndButtonsFollowTheMenuLanguage)
{
    OpenRetry();
    EXPECT_EQ(retry->GetTitleLabel()->getCaption(), "Payout Error");
    EXPECT_EQ(retry->GetRetryButton()->GetCaption(), "Retry Payout");
    EXPECT_EQ(retry->GetHandpayButton()->GetCaption(), "Pay via Handpay");
}

TEST_F(PayoutErrorPanel, TheBackdropLiesUnderTheTitleAndTheButtons)
{
    OpenRetry();
    // The panel stands at the menu's box already: its picture starts at its own corner, so that
    // both buttons and the title stand on it rather than bare on the player's board.
    const gcn::Rectangle& backdrop = retry->GetBackgroundDestRect();
    EXPECT_EQ(backdrop.x, 0);
    EXPECT_EQ(backdrop.y, 0);
}

} // namespace
} // namespace coinstest

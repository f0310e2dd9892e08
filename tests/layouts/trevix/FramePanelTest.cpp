// The TREVIX player screen's per-frame step and captions on the game core and the test database
// (no window): the meters in both forms and only when due, the last bet kept, the lock and chip
// looks, the master and device lines, the texts over two languages and both wheels.
#include "TrevixStation.h"

#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "fwk/base/TextUtils.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/CapturedLog.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <map>

namespace trevixtest {
namespace {

// The master's jackpot state as the test sets it; it counts what the screen asks of it.
struct CountingMasterView : IJackpotMasterView {
    // Levels index this array directly, with no range check in Pot, so a level passed in has to
    // lie between 0 and 3. A level the test does not fill stays at -1, which no real amount would
    // be.
    int64_t pots[4] = {-1, -1, -1, -1};
    int lucky = -1, luckyLevel = 0;
    // Each override adds one here before it hands back its value through the comma operator. A
    // test can therefore note the count, run frames, and compare: an equal count proves that none
    // of the master's questions was asked in between.
    int calls = 0;
    int64_t Pot(int level) override { return ++calls, pots[level]; }
    int64_t HiddenPot(int) override { return ++calls, 0; }
    std::string Status(int) override { return ++calls, "OK"; }
    int LuckyNumber() override { return ++calls, lucky; }
    int LuckyLevel() override { return ++calls, luckyLevel; }
    int BonusFlag() override { return ++calls, 0; }
    int BonusPercent() override { return ++calls, 0; }
};

// Fixture for one frame at a time. A test sets its parameters first, then calls LoadStation, then
// MakePanel, and only then changes credits, bets or locks and calls the panel's logic() by hand.
// No loop runs behind it, so what a widget shows between two calls is what the last call left
// there.
class TrevixFrame : public TrevixStation {
protected:
    // Derives from the real panel only to reach its inherited widget pointers. It overrides
    // nothing, so the per-frame step under test is the production one.
    class Panel : public TBottomPanelTREVIX {
    public:
        using TBottomPanelTREVIX::TBottomPanelTREVIX;
        // TearDown needs this pointer after the panel is gone, so it has to be read while the
        // panel still exists.
        wsfwk_sdl2::TAppModule* BoardModule() const { return mpBoardModule; }
        TStyleOdoValueLabel* CreditMeter() const { return plCreditMeter; }
        TStyleOdoValueLabel* BetMeter() const { return plBetMeter; }
        TStyleOdoValueLabel* WinMeter() const { return plWinMeter; }
        // The map is built anew at each call from the current pointers, so it never holds a widget
        // from an earlier panel. The keys are the names the tests use; the captions come from
        // slots of an array, of which 0, 1, 4 and 5 are used here.
        std::map<std::string, TStyleLabel*> Labels() const
        {
            return {{"plStatus", plStatus},
                    {"plMasterStatus", plMasterStatus},
                    {"plGameId", plGameId},
                    {"plBillStatus", plBillStatus},
                    {"plTicketStatus", plTicketStatus},
                    {"plCoinStatus", plCoinStatus},
                    {"plLastBet", plLastBet},
                    {"mpCreditCaption", mMeterCaptions[0]},
                    {"mpBetCaption", mMeterCaptions[1]},
                    {"mpLastBetCaption", mMeterCaptions[4]},
                    {"mpLastWinCaption", mMeterCaptions[5]},
                    {"plMalfunction", plMalfunction},
                    {"plTerminal", plTerminal},
                    {"plCreditValue", plCreditValue},
                    {"plMinBet", plMinBet}};
        }
        // Same scheme as Labels(). An entry may hold a null pointer if the panel did not create
        // that button, which is why some tests assert on the pointer before using it.
        std::map<std::string, TStyleButton2*> Buttons() const
        {
            return {{"btnStart", btnStart},
                    {"btnSetRNG", btnSetRNG},
                    {"btnLock", btnLock},
                    {"btnPay", btnPay},
                    {"btnRepeat", btnRepeat},
                    {"btnRepeatTrack", btnRepeatTrack},
                    {"btnTrack", btnTrack},
                    {"btnTrackTrack", btnTrackTrack},
                    {"btnNeighb", btnNeighb},
                    {"btnShowPossibleWins", btnShowPossibleWins},
                    {"btnZerroGame", btnZerroGame},
                    {"btnBigSeries", btnBigSeries},
                    {"btnSeries58", btnSeries58},
                    {"btnOrphans1", btnOrphans1},
                    {"btnOrphans", btnOrphans},
                    {"btnZeroGameTrack", btnZeroGameTrack},
                    {"btnBigSeriesTrack", btnBigSeriesTrack},
                    {"btnSeries58Track", btnSeries58Track},
                    {"btnOrphansTrackPlain", btnOrphansTrackPlain},
                    {"btnOrphansTrackCheval", btnOrphansTrackCheval}};
        }

    };

    // The game core and a GUI module without a window: the board module loads.
    void LoadStation()
    {
        // The qualified call runs the base class's step; unqualified, the method would call itself
        // without end. The GUI module is registered with the app before it is set as the app's
        // GUI.
        TrevixStation::LoadStation();
        auto* module = new apptest::FakeGui();
        ASSERT_EQ(module->Register(app.get(), "GUI1", nullptr, -1), 0);
        app->SetGui(module);
    }
    void MakePanel()
    {
        // The panel is built on the shared top widget, which is attached to the Gui first. It is
        // also made visible here, because logic() leaves a hidden panel's widgets untouched.
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<Panel>(&top, 0, 0, 1280, 1024);
        panel->SetPanelVisible(true);
    }
    void TearDown() override
    {
        // The board module is reached through a member of the panel, so the pointer is saved
        // before the reset destroys the panel. It is null when the test stopped before MakePanel.
        wsfwk_sdl2::TAppModule* board = panel ? panel->BoardModule() : nullptr;
        panel.reset();
        // The top widget belongs to the station fixture and outlives this Gui, so it is detached
        // before the Gui is destroyed.
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        // Only the pointers are compared. If the name finds this very board, the app has it listed
        // and it must not be deleted here; if the name finds another module or none, nobody else
        // holds this one. The lookup needs the app, so it has to come before the base class's
        // TearDown.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        if (app)
            app->SetGui(nullptr);
        TrevixStation::TearDown();
    }
    void BetOn(int number, int64_t amount)
    {
        // Bets are placed by board position, not by number, so the number is first turned into its
        // spot. Both calls report success as 0.
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        ASSERT_EQ(client->AddBet(x, y, amount), 0);
    }
    // The amounts in credits or in money, by the credit-display toggle.
    void ShowInCredits(bool credits)
    {
        // The toggle flips the mode at each press, so it is pressed only when the mode differs
        // from the wanted one; a press without the check would turn a correct mode into the wrong
        // one. The event goes straight to action(), as no mouse input exists here.
        if (panel->IsShowInCredits() != credits)
            panel->action(gcn::ActionEvent(panel->GetCreditDisplayToggle(), "btnCreditDisplayToggle"));
        ASSERT_EQ(panel->IsShowInCredits(), credits);
    }
    // The jackpot client on the test's master view, its two levels refreshed once.
    TJackpotClient* Jackpot(std::shared_ptr<CountingMasterView> master)
    {
        // The levels and the master view are set before the timer handler is called by hand, since
        // that refresh is what copies the master's values into the client. The registration is
        // checked with EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
        // returns a value.
        auto* jackpot = new TJackpotClient();
        EXPECT_EQ(jackpot->Register(app.get(), "JackpotClient1", nullptr), 0);
        jackpot->SetLevels(4, 2);
        jackpot->SetMasterView(master);
        jackpot->OnGetUpdateLuckyNumberTimer();
        return jackpot;
    }
    // at() throws std::out_of_range for a name missing from the map, so a mistyped name fails the
    // test at once instead of giving a null pointer.
    TStyleButton2* Button(const std::string& name) const { return panel->Buttons().at(name); }
    TStyleLabel* Label(const std::string& name) const { return panel->Labels().at(name); }

    // Members are destroyed in reverse order, so the panel would go before the Gui even without
    // the explicit resets in TearDown.
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<Panel> panel;
};

// ---- meters ------------------------------------------------------------------------------------------

TEST_F(TrevixFrame, MetersShowCreditsOrRoundedCentsAndTheLastBetStays)
{
    app->SetParam("DISABLE_CLEAR_ALL_AFTER_BLOW", "0");   // clearing all is not tied to the master's phase
    LoadStation();
    MakePanel();
    // With 1000 credits to the unit of money, 125 credits fall on half a cent, which makes the
    // rounding visible.
    client->SetCoefficients(1000, 1);   // a credit is worth a tenth of a cent
    ledger->SetCredits(credit::CreditArray::Of(125, 0, 0));
    client->OnBetsOpen();

    ShowInCredits(true);
    panel->logic();
    EXPECT_EQ(panel->CreditMeter()->GetValue(), 125) << "credits, divisor 1";
    EXPECT_EQ(Label("plLastBet")->getCaption(), "0");

    // In money 125 credits are 0.125: 13 cents, divisor 100.
    ShowInCredits(false);
    // 125 / 1000 = 0.125, or 12.5 cents. The meter holds whole cents, so the half is rounded up to
    // 13; cutting it off would give 12.
    panel->logic();
    EXPECT_EQ(panel->CreditMeter()->GetValue(), 13);
    EXPECT_EQ(Label("plLastBet")->getCaption(), "0.00");

    // A bet shows on the bet meter and stays there once the table is cleared.
    ShowInCredits(true);
    // From here a credit is a cent. The mode goes back to credits, so the 20 staked below is
    // expected as a plain 20 on the meter.
    client->SetCoefficients(100, 1);
    BetOn(17, 20);
    panel->logic();
    EXPECT_EQ(panel->BetMeter()->GetValue(), 20);
    EXPECT_EQ(panel->GetLastBetCredit(), 20);
    client->SetCursor(-1, -1);
    ASSERT_EQ(client->ClearBets(true), 1);
    // This proves the client's own stake is really 0 before the next frame. The 20 expected on the
    // meter after it can then come only from the amount the panel has kept.
    ASSERT_EQ(client->GetBetCredit(), 0);
    panel->logic();
    EXPECT_EQ(panel->BetMeter()->GetValue(), 20) << "the last bet is kept";
}

// In money the meters read to the cent: the counter's own default of one decimal showed a credit
// of 100.04 as 100.00 and a bet of 0.05 as 0.10.
TEST_F(TrevixFrame, MetersInMoneyShowEveryCent)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);   // a credit is a cent
    ledger->SetCredits(credit::CreditArray::Of(10004, 0, 0));
    client->OnBetsOpen();
    ShowInCredits(false);
    // The stake is taken from the credits: 10004 - 5 = 9999, so the credit meter is expected at
    // 99.99 and the bet meter at 0.05. Both amounts need the second decimal; with one decimal they
    // would read differently.
    BetOn(17, 5);
    panel->logic();
    // Called again before each TakeText, so that neither reading relies on a call already used up
    // by the other meter.
    TStyleOdoValueLabel::ShowTargetsOnce();
    const std::string credit = panel->CreditMeter()->TakeText();
    TStyleOdoValueLabel::ShowTargetsOnce();
    const std::string bet = panel->BetMeter()->TakeText();
    // The expected text is built with the program's own money formatter, so the test does not fix
    // a decimal sign. Searching inside the text leaves room for anything the meter puts around the
    // amount.
    EXPECT_NE(credit.find(MyUtils::FormatMoney(99.99)), std::string::npos) << credit;
    EXPECT_NE(bet.find(MyUtils::FormatMoney(0.05)), std::string::npos) << bet;
}

// Between StopBlink and StartBlink the meters do not take new values. The test changes the credits
// from 300 to 700 inside that span, so a meter that ignored the gate would show 700 too early.
TEST_F(TrevixFrame, MetersTakeValuesOnlyWhenDue)
{
    LoadStation();
    MakePanel();
    ShowInCredits(true);
    client->SetCoefficients(100, 1);
    ledger->SetCredits(credit::CreditArray::Of(300, 0, 0));
    panel->logic();
    ASSERT_EQ(panel->CreditMeter()->GetValue(), 300);

    panel->StopBlink();
    ledger->SetCredits(credit::CreditArray::Of(700, 0, 0));
    // Several frames are run, so that a meter which merely lags by a frame or two is caught as
    // well.
    for (int frame = 0; frame < 5; ++frame)
        panel->logic();
    EXPECT_EQ(panel->CreditMeter()->GetValue(), 300) << "not due: the meters keep what they had";

    // One frame is enough after StartBlink: the very next logic() has to bring the 700 over.
    panel->StartBlink();
    panel->logic();
    EXPECT_EQ(panel->CreditMeter()->GetValue(), 700);
}

// ---- buttons, chips and lines ------------------------------------------------------------------------------

TEST_F(TrevixFrame, AStationLockHidesAndStopsTheLockButton)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    ledger->SetCredits(credit::CreditArray::Of(500, 0, 0));
    // The racetrack's repeat button is shown by hand, because the test does not switch to that
    // view itself.
    Button("btnRepeatTrack")->setVisible(true);   // as in the racetrack view
    panel->logic();
    ASSERT_NE(Button("btnLock"), nullptr);
    EXPECT_TRUE(Button("btnLock")->IsActive());
    EXPECT_TRUE(Button("btnLock")->isVisible());
    EXPECT_TRUE(Button("btnRepeat")->IsActive());
    EXPECT_TRUE(Button("btnRepeatTrack")->IsActive());
    EXPECT_TRUE(Button("btnNeighb")->IsActive());

    // Unlocking further down names the same level, 5. The check that follows makes sure the lock
    // really counts before the looks are judged.
    client->GetLocks().LockLevel(5);
    ASSERT_GT(client->GetLocks().GetLockLevel(), 0);
    panel->logic();
    EXPECT_FALSE(Button("btnLock")->IsActive());
    EXPECT_FALSE(Button("btnLock")->isVisible());
    EXPECT_FALSE(Button("btnPay")->IsActive()) << "no cash-out under a lock";
    EXPECT_FALSE(Button("btnSetRNG")->isVisible()) << "one wheel, no master, a lock";

    client->GetLocks().UnlockLevel(5);
    // Two conditions are told apart here. Visibility follows the lock alone, so the button comes
    // back; being active also takes some credit, so with 0 credits it stays inactive although
    // nothing is locked.
    ledger->SetCredits(credit::CreditArray::Of(0, 0, 0));
    panel->logic();
    EXPECT_TRUE(Button("btnLock")->isVisible());
    EXPECT_FALSE(Button("btnLock")->IsActive()) << "nothing to protect";
    EXPECT_FALSE(Button("btnRepeat")->IsActive()) << "no credit to repeat with";
}

// Slots 0 and 5 both carry the value 0 here. Choosing the lit chip by value alone would match
// both, since the client's chip value is 0 too, so the panel has to tell the eraser from an unused
// slot.
TEST_F(TrevixFrame, TheEraserStaysChosenBesideAnEmptyChipSlot)
{
    LoadStation();
    MakePanel();
    TBetStake* stake = bets->GetCurrentStake();
    ASSERT_NE(stake, nullptr);
    ASSERT_NE(panel->GetChip(5), nullptr);
    stake->chipValues[0] = 0;
    stake->chipValues[5] = 0;   // an unused slot

    // Event names count from 1 while GetChip counts from 0: GetChip(0) sends btnChip1 and
    // GetChip(3) sends btnChip4.
    panel->action(gcn::ActionEvent(panel->GetChip(0), "btnChip1"));
    ASSERT_EQ(client->GetChipValue(), 0);
    panel->logic();
    EXPECT_TRUE(panel->GetChip(0)->isSelected()) << "the eraser";
    EXPECT_FALSE(panel->GetChip(5)->isSelected());

    // The chip the client holds is the one shown, whichever the last press was.
    panel->action(gcn::ActionEvent(panel->GetChip(3), "btnChip4"));
    panel->logic();
    EXPECT_TRUE(panel->GetChip(3)->isSelected());
    EXPECT_FALSE(panel->GetChip(0)->isSelected());
}

TEST_F(TrevixFrame, AnEmptyChipSlotPressedNeitherBetsNorErases)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    ledger->SetCredits(credit::CreditArray::Of(500, 0, 0));
    client->OnBetsOpen();
    TBetStake* stake = bets->GetCurrentStake();
    ASSERT_NE(stake, nullptr);
    stake->chipValues[0] = 0;
    stake->chipValues[5] = 0;   // an unused slot
    BetOn(17, 20);
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    // The cursor rests on the spot that holds 20, so a press wrongly taken for a bet or an erase
    // would act on that very spot and change the amount checked below.
    client->SetCursor(x, y);

    // The eraser is taken up first, so that the press on the empty slot would replace it if the
    // slot were accepted. Its staying selected after the next frame shows that the press was
    // ignored.
    panel->action(gcn::ActionEvent(panel->GetChip(0), "btnChip1"));   // the eraser in hand
    panel->action(gcn::ActionEvent(panel->GetChip(5), "btnChip6"));
    EXPECT_EQ(client->GetBetAt(x, y), 20) << "the bet under the cursor stays";
    panel->logic();
    EXPECT_TRUE(panel->GetChip(0)->isSelected()) << "the eraser is still the chip in hand";
}

TEST_F(TrevixFrame, MasterAndDeviceLinesFollowTheirSourcesAndDeviceLinesNeverShow)
{
    LoadStation();
    MakePanel();
    texts->texts[767] = "Kein Master!";
    // The three device lines are shown by hand first. If they started out hidden, finding them
    // hidden after the frame would not show that logic() hides them.
    for (const char* line : {"plBillStatus", "plTicketStatus", "plCoinStatus"})
        Label(line)->setVisible(true);
    panel->logic();
    EXPECT_EQ(Label("plMasterStatus")->getCaption(), "Kein Master!") << "no master link in this station";
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // caption begins with this prefix. The rest depends on the device state and is left open.
    EXPECT_EQ(Label("plBillStatus")->getCaption().rfind("Bill:", 0), 0u);
    EXPECT_EQ(Label("plTicketStatus")->getCaption().rfind("Ticket:", 0), 0u);
    EXPECT_EQ(Label("plCoinStatus")->getCaption().rfind("Coin:", 0), 0u);
    for (const char* line : {"plBillStatus", "plTicketStatus", "plCoinStatus"})
        EXPECT_FALSE(Label(line)->isVisible()) << line;
    if (panel->GetLogo() != nullptr) {
        EXPECT_FALSE(panel->GetLogo()->IsShown()) << "no phase 22 without a master";
    }
}

TEST_F(TrevixFrame, AHiddenPanelDoesNothing)
{
    LoadStation();
    MakePanel();
    client->SetCoefficients(100, 1);
    ledger->SetCredits(credit::CreditArray::Of(400, 0, 0));
    // A marker that no source of the master line delivers: had the frame run on the hidden panel,
    // it would have been overwritten.
    Label("plMasterStatus")->SetText("untouched", 0);
    panel->SetPanelVisible(false);
    panel->logic();
    // MakePanel runs no frame, so the meter still has its starting value of -1, although the
    // ledger already holds 400.
    EXPECT_EQ(panel->CreditMeter()->GetValue(), -1) << "never set";
    EXPECT_EQ(Label("plMasterStatus")->getCaption(), "untouched");
}

// ---- jackpot box ----------------------------------------------------------------------------------------

TEST_F(TrevixFrame, ARandomLevelShowsTheActivePanelAndAQuestionMark)
{
    // The parameter is set before LoadStation, and the jackpot client is registered before
    // MakePanel, so both are in place when the panel is built.
    app->SetParam("JACKPOT_ENABLE", "2");
    LoadStation();
    auto master = std::make_shared<CountingMasterView>();
    master->pots[0] = 250000;
    master->lucky = 37;
    master->luckyLevel = 1;
    TJackpotClient* jackpot = Jackpot(master);
    MakePanel();
    // Mode 0 is the precondition for the question mark: the master does offer lucky number 37, yet
    // at a level played at random the button must not show it.
    ASSERT_EQ(jackpot->GetMode(0), 0) << "levels without a parameter load play at random";
    ASSERT_NE(panel->GetLuckyNumberButton(), nullptr);
    // Only drawLogic runs here, not logic(), so the jackpot box has to get its looks from this
    // step alone. It accepts a null argument in place of something to draw on.
    panel->drawLogic(nullptr);
    EXPECT_EQ(panel->GetLuckyNumberButton()->GetCaption(), "?");
    ASSERT_NE(panel->GetJackpotBack(), nullptr);
    EXPECT_TRUE(panel->GetJackpotBack()->isVisible());
    EXPECT_FALSE(panel->GetJackpotBackDisabled()->isVisible());
}

TEST_F(TrevixFrame, SixHundredFramesAskNothingOfTheMasterOrTheDatabase)
{
    app->SetParam("JACKPOT_ENABLE", "2");
    LoadStation();
    auto master = std::make_shared<CountingMasterView>();
    master->pots[0] = 250000;
    master->pots[1] = 7000;
    Jackpot(master);
    MakePanel();
    client->SetCoefficients(100, 1);
    ledger->SetCredits(credit::CreditArray::Of(500, 0, 0));
    // The count is taken after the refresh in Jackpot() and after the panel was built, both of
    // which may ask the master. Only questions from the frames themselves can raise it further.
    const int before = master->calls;
    stationtest::CapturedLog log;
    // This local name hides the fixture's message table of the same name for the rest of the test.
    const size_t texts = log.Lines().size();
    // Both per-frame steps run in each round, since either could reach past the jackpot client to
    // the master. A single question per frame would already add 600 to the count.
    for (int frame = 0; frame < 600; ++frame) {
        panel->logic();
        panel->drawLogic(nullptr);
    }
    EXPECT_EQ(master->calls, before) << "the jackpot client's copy only";
    EXPECT_EQ(log.Lines().size(), texts) << "nothing worth a line either";
}

// ---- captions ----------------------------------------------------------------------------------------

TEST_F(TrevixFrame, CaptionsInEnglishAndInASecondLanguage)
{
    LoadStation();
    MakePanel();
    // Credit mode matters for the captions too: in money mode the credit caption is the currency
    // instead of the word checked below.
    ShowInCredits(true);
    panel->SetCaptions();
    struct Line {
        const char* widget;
        const char* first;
        // Null means that the second line is not checked, while an empty string demands that it is
        // empty. START uses the first, the neighbours button the second.
        const char* second;
    };
    const Line english[] = {
        {"btnRepeat", "repeat", "add"},    {"btnRepeatTrack", "repeat", "add"}, {"btnPay", "CASH", "OUT"},
        {"btnTrack", "track", "view"},     {"btnTrackTrack", "table", "view"},  {"btnNeighb", "neighbours", ""},
        {"btnShowPossibleWins", "SHOW", "WINS"}, {"btnStart", "START", nullptr},  {"btnLock", "", ""},
    };
    for (const Line& l : english) {
        EXPECT_EQ(Button(l.widget)->GetCaption(), l.first) << l.widget;
        if (l.second != nullptr) {
            EXPECT_EQ(Button(l.widget)->GetRequestedCaptionLine2(), l.second) << l.widget;
        }
    }
    EXPECT_EQ(Label("mpCreditCaption")->getCaption(), "credit");
    EXPECT_EQ(Label("mpLastWinCaption")->getCaption(), "last win");
    EXPECT_EQ(Label("plMalfunction")->getCaption(), "Malfunction voids all plays and pays");
    EXPECT_EQ(Label("plTerminal")->getCaption(), "TERMINAL");

    // A second language: accented letters change case, a text without a blank keeps one line, the
    // lock stays without a caption.
    texts->texts[717] = "Auszahlung";
    // The text splits at its blank, and each half goes to lower case: "wiederholen" above
    // "hinzufügen". The neighbouring texts cover the other direction, such as "Übersicht" becoming
    // "ÜBERSICHT", which changing case byte by byte in plain ASCII would leave with a small or
    // broken first letter.
    texts->texts[696] = "Wiederholen Hinzufügen";
    texts->texts[628] = "Spielstart";
    texts->texts[1010] = "LETZTER GEWINN";
    texts->texts[790] = "Übersicht";
    texts->texts[765] = "Störung";
    texts->texts[1014] = "DERNIÈRE MISE";
    // An old caption is planted, so the empty one expected later proves that SetCaptions clears
    // the lock button rather than just leaving it alone.
    Button("btnLock")->SetCaption("stale", 0);
    panel->SetCaptions();
    EXPECT_EQ(Button("btnPay")->GetCaption(), "AUSZAHLUNG");
    EXPECT_EQ(Button("btnPay")->GetRequestedCaptionLine2(), "");
    EXPECT_EQ(Button("btnRepeat")->GetCaption(), "wiederholen");
    EXPECT_EQ(Button("btnRepeat")->GetRequestedCaptionLine2(), "hinzufügen");
    EXPECT_EQ(Button("btnStart")->GetCaption(), "SPIELSTART");
    EXPECT_EQ(Label("mpLastWinCaption")->getCaption(), "letzter gewinn");
    EXPECT_EQ(Label("mpLastBetCaption")->getCaption(), "dernière mise");
    EXPECT_EQ(Label("plTerminal")->getCaption(), "ÜBERSICHT");
    EXPECT_EQ(Label("plMalfunction")->getCaption(), "Störung") << "as it stands";
    EXPECT_EQ(Button("btnLock")->GetCaption(), "");
    EXPECT_EQ(Button("btnLock")->GetRequestedCaptionLine2(), "");
}

TEST_F(TrevixFrame, TheCreditCaptionIsTheCurrencyInMoneyMode)
{
    LoadStation();
    MakePanel();
    ShowInCredits(false);
    // A text is given to message 1011, which the credit caption would show in credit mode. That
    // the caption reads EUR shows the mode wins over the message.
    texts->texts[1011] = "Kredit";
    panel->SetCaptions();
    EXPECT_EQ(Label("mpCreditCaption")->getCaption(), "EUR");
    // Here npos is the wanted result: the caption must not begin with the word from message 1011.
    EXPECT_EQ(Label("plCreditValue")->getCaption().rfind("1 kredit = ", 0), std::string::npos)
        << "the credit value reads message 709, not 1011";
    EXPECT_EQ(Label("plMinBet")->getCaption().rfind("Min Bet: ", 0), 0u);
}

// The board-view buttons split; the racetrack twins show one line, or on a single zero copy the
// big-series and orphans buttons' two lines.
struct SpecialCaption {
    const char* widget;
    const char* first;
    const char* second;   // null: not looked at
};

TEST_F(TrevixFrame, SpecialBetCaptionsOnASingleZero)
{
    LoadStation();
    MakePanel();
    panel->SetCaptions();
    // Null in the third column marks the twins that keep the whole text on one line: "zero game"
    // stands in the first line, and the second is not compared.
    const SpecialCaption rows[] = {
        {"btnZerroGame", "zero", "game"},      {"btnZeroGameTrack", "zero game", nullptr},
        {"btnBigSeries", "big", "series"},     {"btnBigSeriesTrack", "big", "series"},
        {"btnSeries58", "serie", "5/8"},       {"btnSeries58Track", "serie 5/8", nullptr},
        {"btnOrphans1", "orphans", "plain"},   {"btnOrphansTrackPlain", "orphans", "plain"},
        {"btnOrphans", "orphans", "cheval"},   {"btnOrphansTrackCheval", "orphans", "cheval"}};
    for (const SpecialCaption& e : rows) {
        TStyleButton2* b = Button(e.widget);
        ASSERT_NE(b, nullptr) << e.widget;
        EXPECT_EQ(b->GetCaption(), e.first) << e.widget;
        if (e.second != nullptr) {
            EXPECT_EQ(b->GetRequestedCaptionLine2(), e.second) << e.widget;
        }
    }
}

TEST_F(TrevixFrame, SpecialBetCaptionsOnADoubleZero)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    // A text without a blank cannot be split, so "Doppelnull" is expected in lower case on the
    // first line, with the second line empty.
    texts->texts[1716] = "Doppelnull";
    panel->SetCaptions();
    // On this wheel the meaning of two buttons shifts: the big-series button carries the
    // double-zero text and the 5/8 button the zero game. The orphans keep their words, but their
    // racetrack twins now show them on one line.
    const SpecialCaption rows[] = {
        {"btnBigSeries", "doppelnull", ""},   {"btnBigSeriesTrack", "doppelnull", nullptr},
        {"btnSeries58", "zero", "game"},      {"btnSeries58Track", "zero game", nullptr},
        {"btnOrphans1", "orphans", "plain"},  {"btnOrphansTrackPlain", "orphans plain", nullptr},
        {"btnOrphans", "orphans", "cheval"},  {"btnOrphansTrackCheval", "orphans cheval", nullptr}};
    for (const SpecialCaption& e : rows) {
        TStyleButton2* b = Button(e.widget);
        ASSERT_NE(b, nullptr) << e.widget;
        EXPECT_EQ(b->GetCaption(), e.first) << e.widget;
        if (e.second != nullptr) {
            EXPECT_EQ(b->GetRequestedCaptionLine2(), e.second) << e.widget;
        }
    }
}

} // namespace
} // namespace trevixtest

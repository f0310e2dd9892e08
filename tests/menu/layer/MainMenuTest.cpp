// The main attendant menu: its grid by keyboard type, its parameters, the buttons the present key's
// rights show, what each wired button does (touched or keyed, only while shown and active), the
// Continue button's functions on the master simulator, the status lines and the ticket reprint.
#include "ShellFixture.h"

#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterPhaseCode.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/TCountersPanel.h"
#include "menu/money/TCreditPanel.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/money/THoperControl.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/shell/TSetupPanel.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"
#include "support/fwk/WaitFor.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/button.hpp>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace menutest {
namespace {

// Notes every box the menu shows ("title|line1|line2|ms").
class RecordingMenu : public TPanelMenu {
public:
    using TPanelMenu::TPanelMenu;
    // Records the box and then passes it on, so the menu behaves as it would without the
    // recording. An empty title and second line leave their separators in place, as in "|Please
    // wait...||1500".
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        boxes.push_back(title + "|" + line1 + "|" + line2 + "|" + std::to_string(timeoutMs));
        TPanelMenu::ShowMessage(title, line1, line2, timeoutMs);
    }
    // In the order shown, so back() is the newest box. Nothing empties the list by itself; a test
    // comparing the whole list within a loop has to clear it in each round.
    std::vector<std::string> boxes;
};

// Common ground for the menu tests: SetUp registers a game client and counts openings, Make builds
// the hidden menu for a keyboard type, and Open brings it up through the posted request.
// Parameters and locks that must be there at construction or opening are set before Make or Open.
class MainMenu : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would run on a fixture that is not set up.
        if (IsSkipped())
            return;
        game = new stationtest::TestGameClient();
        ASSERT_EQ(game->Register(app.get(), "GameClient1", nullptr), 0);
        TPanelBase::ResetShared();
        app->AddActionListener("AttendantMenuOnOpen",
                               new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++opens; }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        // The menu was built on the fixture's top container, so it is destroyed before the base
        // class tears its own parts down.
        menu.reset();
        ShellFixture::TearDown();
    }
    void Make(int32_t keyboardType = 0)
    {
        // The keyboard type has to be set before the menu is constructed, because the ids of the
        // pay-in and payout buttons are taken from it. The menu is left hidden so that Open
        // performs a real opening.
        hid->SetKeyboardType(keyboardType);
        menu = std::make_unique<RecordingMenu>(&top, 0, 0, 1920, 1080);
        menu->SetVisible(false);
    }
    // Opened as a request opens it, one frame drawn.
    void Open()
    {
        // The request is delivered by the first step, the show delay runs out in the second, and
        // the third delivers what that one may have posted. The clock then passes the fade, so a
        // test starts with a fully shown menu.
        app->PostAction("OnShowAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
        Step(0);
        Step(TPanelMenu::kShowDelayMs + 1);
        Step(0);
        Frame();
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        Frame();
    }
    // The fades run out.
    void Settle()
    {
        // One frame is drawn before the clock moves and one after it, so a fade that has just
        // begun is already past its full length, by 1 ms, at the second frame.
        Frame();
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        Frame();
    }
    // Calls the dispatcher directly with the id, without a mouse or key event. A test can
    // therefore press an id whose button is hidden or inactive and see that the menu itself
    // refuses it.
    void Press(const std::string& id) { menu->action(gcn::ActionEvent(menu.get(), id)); }
    // Some ids exist only for certain keyboard types, so an id without a button counts as not
    // shown.
    bool Shown(const std::string& id) { return menu->GetButton(id) != nullptr && menu->GetButton(id)->isVisible(); }
    void Param(const std::string& name, const std::string& value) { app->CreateParam(name, value, 2, "", ""); }
    TLocks& Locks() { return game->GetLocks(); }
    // Takes the id before the level, the reverse of TLocks::AddLock, and uses one text for both
    // descriptions. The lock is only registered; a test sets it with Lock.
    void AddLock(uint32_t id, int level, const char* description)
    {
        Locks().AddLock(level, id, TLocks::ADD_REPLACE, description, 0, description);
    }

    stationtest::TestGameClient* game = nullptr;   // owned by the application
    std::unique_ptr<RecordingMenu> menu;
    // Counts "AttendantMenuOnOpen", so a repeated request on an open menu shows up here even
    // though nothing changes on the screen.
    int opens = 0;
};

// ---- construction ------------------------------------------------------------------------------

TEST_F(MainMenu, ThePayInAndPayoutButtonsTakeTheIdsOfTheKeyboardsOwnKeys)
{
    struct Case {
        int32_t type;
        const char* payIn;
        const char* payOut;
    };
    // Only the first two types bring keys of their own: both use btnNeighb for the payout but
    // differ in the pay-in id. The types 0x21000 and 0 both keep the digits 3 and 9.
    for (const Case& c : {Case{0x20400, "btnDenomi", "btnNeighb"}, Case{0x28000, "btnChip", "btnNeighb"},
                          Case{0x21000, "btn3", "btn9"}, Case{0, "btn3", "btn9"}}) {
        SCOPED_TRACE(c.type);
        Make(c.type);
        EXPECT_EQ(menu->GetPayInButton()->getActionEventId(), c.payIn);
        EXPECT_EQ(menu->GetPayOutButton()->getActionEventId(), c.payOut);
        // Adds up how many of the three possible pay-in ids exist. For 0x28000 that is 0 + 1 + 0,
        // so a button also left under btn3 would make it 2.
        int payIns = 0;
        for (const char* id : {"btnDenomi", "btnChip", "btn3"})
            payIns += menu->GetButton(id) != nullptr;
        EXPECT_EQ(payIns, 1) << "exactly one pay-in button";
        // Destroyed here because Make constructs the next menu before the assignment releases the
        // old one, which would leave two menus on the same container for a moment.
        menu.reset();
    }
}

TEST_F(MainMenu, ExitFollowsCloseOnKeyOutAndThePinKeepsItActiveOnlyForTheOpening)
{
    Make();
    Open();
    EXPECT_FALSE(menu->IsExitActive()) << "\"CLOSE_ADMIN_MENU_ON_KEY_OUT\" is 1 by default";
    wsfwk_sdl2::TAppParam* close = app->GetParam("CLOSE_ADMIN_MENU_ON_KEY_OUT", 15);
    ASSERT_NE(close, nullptr);
    // Changed while the menu is open and read back without a step or frame, so the Exit state has
    // to follow the parameter itself and not a value taken at the opening.
    close->SetValue("0");
    EXPECT_TRUE(menu->IsExitActive()) << "at once";
    close->SetValue("1");
    EXPECT_FALSE(menu->IsExitActive());
    menu->SetVisible(false);

    // A PIN's access: Exit active while open, also across a second request.
    KeyWith({});
    Step(0);
    Open();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->IsExitActive());
    // A second request for a menu that is already open. It counts as one more opening but must not
    // take away the Exit that the PIN's access granted.
    app->PostAction("OnShowAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    Step(0);
    Step(TPanelMenu::kShowDelayMs + 1);
    Step(0);
    EXPECT_EQ(opens, 3) << "the opening before the PIN, the PIN's, and the second request repeating it";
    EXPECT_TRUE(menu->IsExitActive());
    // Exit is active here by the PIN alone, as the parameter is back at 1, so the menu closing
    // proves that the button really works and is not just drawn active.
    Press("btnClear");
    Step(0);
    Settle();
    EXPECT_FALSE(menu->isVisible());

    // Opened again without the PIN: Exit as the parameter says, not as the PIN left it.
    PullKey();
    Step(0);
    Open();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(menu->IsExitActive());
}

TEST_F(MainMenu, JurisdictionAndTheLanguageSelectorThatStoresNothing)
{
    Param("JURISDICTION", "PERU");
    Make();
    Open();
    // "PERU" is shown under another name, whereas "MGA" below appears as stored. The second
    // reading follows a change of the parameter on the open menu.
    EXPECT_EQ(menu->GetShownJurisdiction(), "Jurisdiction: GLI11.");
    app->GetParam("JURISDICTION", 15)->SetValue("MGA");
    EXPECT_EQ(menu->GetShownJurisdiction(), "Jurisdiction: MGA");

    int changes = 0;
    app->AddActionListener("OnMenuLanguageChange",
                           new wsfwk_sdl2::TahLambda([&](const std::string&, void*) { ++changes; }),
                           wsfwk_sdl2::AHT_MAIN);
    const std::string stored = app->GetParam("MENU_LANGUAGE", 15)->AsString();
    TStyleSlider* selector = menu->GetLanguageSelector();
    ASSERT_NE(selector, nullptr);
    // No language tables here: two languages of the test's own, the first one selected.
    selector->AddItem("Deutsch", "3", 3);
    selector->AddItem("Magyar", "7", 7);
    selector->SelectValue("3", 3);
    Step(0);
    // Adding and selecting the test's own languages may already have posted changes. The step
    // before delivers them, and the reset leaves only the change from SelectNext to be counted.
    changes = 0;
    selector->SelectNext();
    Step(0);
    EXPECT_EQ(changes, 1);
    // The choice moves from 3 to 7 in the state the panels share, while the stored parameter must
    // keep the value read before.
    EXPECT_EQ(TPanelBase::GetMenuLanguage(), 7);
    EXPECT_EQ(app->GetParam("MENU_LANGUAGE", 15)->AsString(), stored) << "the default is never written";
}

// ---- rights ------------------------------------------------------------------------------------

TEST_F(MainMenu, TheKeysRightsShowTheButtons)
{
    acceptor->SetPrinter({true, true, false, true, "NO_LAST_TICKET"});
    // With a printer and a coin board present, btnMax and btnPay are not held back by missing
    // hardware, so the rows below differ by the rights and the pay-in parameter alone.
    stationtest::RecordingMoneyAcceptor::MenuState board;
    board.coinBoard = true;
    board.hopperFlag[2] = true;
    acceptor->SetMenuState(board);
    struct Case {
        const char* name;
        std::vector<int> rights;
        const char* allowPayin;
        std::set<std::string> shown;
    };
    // These four show whatever the key may do. The lambda below adds them to each row, so a row
    // names only the buttons its rights bring.
    const std::set<std::string> always{"btn8", "btnKeyboard", "btnClear", "btn0"};
    auto with = [&](std::set<std::string> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    // Pay-in needs both right 1 and the parameter at 1: the second and third rows hold the same
    // right and differ only in the parameter. Right 2 brings two buttons, the payout and the
    // reprint.
    const Case cases[] = {
        {"no rights", {}, "1", with({})},
        {"pay-in not allowed", {1}, "0", with({})},
        {"pay-in allowed", {1}, "1", with({"btn3"})},
        {"payout and its reprint", {2}, "0", with({"btn9", "btnMax"})},
        {"counters, platforms, power", {4, 5, 8, 9}, "0", with({"btn2", "btn5", "btn1", "btn7"})},
        {"hoppers", {36}, "0", with({"btnPay"})},
        {"jackpot reset without a winning level", {11}, "0", with({})},
    };
    Make();
    // Shown once and kept open through all the rows, so the buttons have to follow each change of
    // key at the next frame, without a new opening.
    menu->SetVisible(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->GetParam("ALLOW_PAYIN_BY_ATTENDANT", 15)->SetValue(c.allowPayin);
        keys->KeyOut();
        // The rights travel as a string indexed by the right's number. For {4, 5, 8, 9} the
        // characters at those positions become 'y' and the other 47 of the 51 stay 'n'.
        std::string rights(51, 'n');
        for (int r : c.rights)
            rights[static_cast<size_t>(r)] = 'y';
        ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", rights), TAdminKeySystem::KEY_ACCEPTED);
        Frame();
        std::set<std::string> shown;
        // btn13 and btnHelp are in no expected set. They are looked up all the same, so that
        // either of them appearing for some key fails the comparison.
        for (const char* id : {"btn3", "btn9", "btn2", "btn5", "btn8", "btn1", "btnKeyboard", "btn7", "btn13",
                               "btnHelp", "btnPay", "btnMax", "btnClear", "btn0"})
            if (Shown(id))
                shown.insert(id);
        EXPECT_EQ(shown, c.shown);
    }
}

// ---- the dispatcher ----------------------------------------------------------------------------

TEST_F(MainMenu, EachButtonOpensItsPanelOnlyWhileShownAndActive)
{
    Param("ALLOW_PAYIN_BY_ATTENDANT", "1");
    // This type names the pay-in btnChip and the payout btnNeighb; the digit 9 is pressed as well,
    // to show that it reaches the payout on a keyboard with its own payout key.
    Make(0x28000);
    Open();
    game->Ledger().SetCredits(credit::CreditArray::Of(500, 0, 0));
    struct Case {
        const char* name;
        std::vector<int> rights;
        // Runs after the loop has restored the credit and the pay-in permission, so a row can
        // switch one of them off without affecting the rows after it.
        std::function<void()> prepare;
        const char* id;
        std::function<TPanelBase*()> panel;   // the panel that opens, or null: none does
    };
    auto payout = [this]() -> TPanelBase* { return menu->GetPayoutPanel(); };
    auto credit = [this]() -> TPanelBase* { return menu->GetCreditPanel(); };
    auto none = []() -> TPanelBase* { return nullptr; };
    const Case cases[] = {
        {"pay-in by its deck key", {1}, [] {}, "btnChip", credit},
        {"pay-in while inactive", {1}, [this] { game->Ledger().canPayIn = false; }, "btnChip", none},
        {"pay-in without the right", {}, [] {}, "btnChip", none},
        {"payout by its deck key", {2}, [] {}, "btnNeighb", payout},
        {"payout by 9", {2}, [] {}, "btn9", payout},
        {"payout without credit is inactive", {2}, [this] { game->Ledger().SetCredits({}); }, "btnNeighb", none},
        {"payout without the right", {}, [] {}, "btn9", none},
        {"periodic counters", {4}, [] {}, "btn2", [this] { return menu->GetCountersPanel(); }},
        {"platforms", {8}, [] {}, "btn1", [this] { return menu->GetOtherStationsPanel(); }},
        {"power", {9}, [] {}, "btn7", [this] { return menu->GetPowerMenuPanel(); }},
        {"power without the right", {}, [] {}, "btn7", none},
        {"setup", {}, [] {}, "btn8", [this] { return menu->GetSetupPanel(); }},
        {"hoppers without a board", {36}, [] {}, "btnPay", none},
        {"reprint without a printer", {2}, [] {}, "btnMax", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->Ledger().canPayIn = true;
        game->Ledger().SetCredits(credit::CreditArray::Of(500, 0, 0));
        c.prepare();
        keys->KeyOut();
        std::string rights(51, 'n');
        for (int r : c.rights)
            rights[static_cast<size_t>(r)] = 'y';
        ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", rights), TAdminKeySystem::KEY_ACCEPTED);
        // Cleared before the press, so that the flag found afterwards can only come from this
        // row's button.
        menu->GetPayoutPanel()->SetAttendantMode(false);
        Frame();
        Press(c.id);
        Settle();
        // A panel still fading out is visible but already closing, so it is not counted as open.
        // Collecting all the open panels also catches a button that opens a second one.
        std::vector<TPanelBase*> open;
        for (TPanelBase* p : std::initializer_list<TPanelBase*>{
                 menu->GetPayoutPanel(), menu->GetCreditPanel(), menu->GetCountersPanel(),
                 menu->GetOtherStationsPanel(), menu->GetPowerMenuPanel(), menu->GetSetupPanel(),
                 menu->GetHopperControl(), menu->GetTotalsAllLog()})
            if (p->isVisible() && !p->IsHiding())
                open.push_back(p);
        TPanelBase* expected = c.panel();
        // The payout panel is opened in attendant mode; this stand-in ledger keeps no cash-out
        // amount, so there is nothing to pay and it closes again at once.
        EXPECT_EQ(menu->GetPayoutPanel()->IsAttendantMode(), expected == menu->GetPayoutPanel());
        // The payout panel has closed again by now, so for its rows the list must be empty; the
        // attendant mode checked above is what proves it was opened.
        if (expected == menu->GetPayoutPanel())
            expected = nullptr;
        EXPECT_EQ(open, expected != nullptr ? std::vector<TPanelBase*>{expected} : std::vector<TPanelBase*>{});
        for (TPanelBase* p : open)
            p->SetVisible(false);   // gives the focus back to nobody
        menu->GetPayoutPanel()->SetVisible(false);   // also while it still fades out
    }
}

TEST_F(MainMenu, CountersGetTheModeAndTheKeysCounterId)
{
    Make();
    Open();
    KeyWith({4});
    Press("btn2");
    EXPECT_TRUE(menu->GetCountersPanel()->isVisible());
    EXPECT_EQ(menu->GetCountersPanel()->GetMode(), TCountersPanel::PERIODIC);
    // The panel must receive the counter id of the key now present, so the key goes in before the
    // button is pressed.
    EXPECT_EQ(menu->GetCountersPanel()->GetKeyCounterId(), keys->GetCurrentCounterId());
}

TEST_F(MainMenu, AnOpenSubPanelTakesTheKeysFromTheMenu)
{
    Make();
    Open();
    KeyWith({9});
    Press("btn7");
    ASSERT_TRUE(menu->GetPowerMenuPanel()->isVisible());
    // Setup opens for a key without any rights, as the table of buttons shows, so the focus held
    // here is the only thing left that can stop btn8.
    menu->GetPowerMenuPanel()->requestFocus();
    Press("btn8");
    EXPECT_FALSE(menu->GetSetupPanel()->isVisible()) << "the power menu holds the focus";
}

TEST_F(MainMenu, AClosedSubPanelWhoseChildHeldTheFocusGivesTheMenuBackItsKeys)
{
    Make();
    Open();
    KeyWith({9});
    Press("btn7");
    ASSERT_TRUE(menu->GetPowerMenuPanel()->isVisible());
    // A child of the sub-panel (as a log viewer's grid) holds the focus when the panel closes:
    // hiding a panel does not take the focus from its children.
    gcn::Button child("child");
    child.setFocusable(true);
    menu->GetPowerMenuPanel()->add(&child);
    child.requestFocus();
    menu->GetPowerMenuPanel()->SetVisible(false);
    // Confirms the situation the test is about: the focus is still with the child of the hidden
    // panel. Were it already released, the press below would succeed without showing anything.
    ASSERT_TRUE(child.isFocused());
    Press("btn8");
    EXPECT_TRUE(menu->GetSetupPanel()->isVisible()) << "the hidden child held the menu's keys";
    // The child is a local variable while the panel lives on in the fixture's menu, so it is taken
    // out before it goes out of scope.
    menu->GetPowerMenuPanel()->remove(&child);
}

TEST_F(MainMenu, LifetimeTwiceWithinASecondSchedulesOneTotalsLog)
{
    Make();
    Open();
    KeyWith({5});
    Press("btn5");
    // The second press falls within the pending delay. It must neither show a second box nor
    // schedule another log, hence the single entry expected in the list.
    Press("btn5");
    EXPECT_TRUE(menu->IsTotalsPending());
    EXPECT_EQ(menu->boxes, (std::vector<std::string>{"|Please wait...||1500"}));
    // Stops 10 ms short of the delay, where the log must still be closed; the step of 20 ms then
    // ends 10 ms past it.
    Step(TPanelMenu::kTotalsDelayMs - 10);
    EXPECT_FALSE(menu->GetTotalsAllLog()->isVisible());
    Step(20);
    EXPECT_TRUE(menu->GetTotalsAllLog()->isVisible());
    EXPECT_FALSE(menu->IsTotalsPending());
}

TEST_F(MainMenu, ExitInactiveKeepsTheMenuOpen)
{
    Make();
    Open();
    ASSERT_FALSE(menu->IsExitActive());
    Press("btnClear");
    Step(0);
    Frame();
    // A closing menu stays visible while it fades, so being visible alone would not show that the
    // press was ignored.
    EXPECT_TRUE(menu->isVisible() && !menu->IsHiding());
}

TEST_F(MainMenu, RepeatUnlocksOutOfOrderOnlyWithTheUnlockRight)
{
    Make();
    Open();
    AddLock(TPanelMenu::LOCK_OUT_OF_ORDER, 5, "Out of order lock");
    Locks().Lock(TPanelMenu::LOCK_OUT_OF_ORDER);
    // Right 13 is not the one that unlocks, so the lock stays and the refusal box appears. The
    // same press with right 14 removes the lock.
    KeyWith({13});
    Press("btnRepeat");
    EXPECT_TRUE(Locks().IsLocked(TPanelMenu::LOCK_OUT_OF_ORDER));
    EXPECT_EQ(menu->boxes.back(), "ERROR||Inserted key does not have permission for this unlock.|3000");
    KeyWith({14});
    Press("btnRepeat");
    EXPECT_FALSE(Locks().IsLocked(TPanelMenu::LOCK_OUT_OF_ORDER));
}

TEST_F(MainMenu, InformationPagesWrapBothWays)
{
    Make();
    Open();
    menu->SetInfoPages({});
    Press("btnLeft");
    EXPECT_EQ(menu->GetInfoPageIndex(), -1) << "an empty list";
    // The index is still -1 from the empty list. Right moves it to 0, and three times left gives
    // 2, 1 and 0, so the step below the first page wraps to the last.
    menu->SetInfoPages({TPanelMenu::InfoPage{}, TPanelMenu::InfoPage{}, TPanelMenu::InfoPage{}});
    Press("btnRight");   // -1 + 1
    std::vector<int> seen{menu->GetInfoPageIndex()};
    for (int i = 0; i < 3; ++i) {
        Press("btnLeft");
        seen.push_back(menu->GetInfoPageIndex());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 1, 0}));
}

// ---- Continue ------------------------------------------------------------------------------------

TEST_F(MainMenu, ContinueFunctionsUnlockCancelAndRestart)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    Make();
    Open();
    KeyWith({9, 14});
    // Three locks are registered with the levels 5, 20 and 6, but only the first and the third are
    // set. The door lock at 6 is therefore on top, and function 1 must remove it and leave level
    // 5.
    AddLock(TPanelMenu::LOCK_OUT_OF_ORDER, 5, "Out of order lock");
    AddLock(TAnyGameClient::LOCK_RESTART_REQUIRED, 20, "Restart required lock");
    AddLock(40, 6, "Door lock");
    Locks().Lock(TPanelMenu::LOCK_OUT_OF_ORDER);
    Locks().Lock(40);

    // 1: the top lock only; the menu stays while a lock remains.
    menu->OnButtonFunctionInvoke(1);
    EXPECT_EQ(Locks().GetLockLevel(), 5);
    Step(0);
    Frame();
    EXPECT_TRUE(menu->isVisible() && !menu->IsHiding());

    // 3: the after-game cancel to the current master, and the menu closes.
    const int64_t since = sim.LastSeq();
    menu->OnButtonFunctionInvoke(3);
    EXPECT_TRUE(Deliver(sim, "SetAfterGameFinishState", 1, since));
    EXPECT_EQ(sim.Calls("SetAfterGameFinishState", since).front().params, "[20]");
    EXPECT_EQ(app->Count("START_GAME_STATE signal sent to wheelhost."), 1);

    // 4: the command handler's "RESTART" 100 ms later, the menu not closed by it.
    menu->OnButtonFunctionInvoke(4);
    EXPECT_EQ(app->Count("RESTART ***"), 1);
    // At 10 ms before the delay no command may have gone out yet; the further 20 ms carry the
    // clock past it.
    Step(TPanelMenu::kRestartDelayMs - 10);
    EXPECT_TRUE(app->Commands().empty());
    Step(20);
    EXPECT_EQ(app->Commands(), (std::vector<std::string>{"RESTART"}));

    // Refusals: the box and the warning, whatever the key.
    const char* const refusals[] = {"this unlock.", "this game continue.", "cupola continue unlock.",
                                    "power control."};
    // The code selects its own text through -code - 1, so -1 takes the first entry and -4 the
    // last.
    for (int code = -1; code >= -4; --code) {
        menu->OnButtonFunctionInvoke(code);
        EXPECT_EQ(menu->boxes.back(),
                  std::string("ERROR||Inserted key does not have permission for ") + refusals[-code - 1] + "|3000");
    }

    // A key pulled past the keep-authenticated time: nothing is unlocked.
    PullKey();
    Step(4000);
    menu->OnButtonFunctionInvoke(1);
    EXPECT_EQ(Locks().GetLockLevel(), 5);
}

// The status says when the master does not answer, and "Status OK" again once it does.
TEST_F(MainMenu, TheStatusSaysWhenTheMasterIsLost)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    Make();
    Open();
    const MasterLinkPtr link = registry->GetCurrentLink();
    // The station's clock runs on while the link's thread talks to the master.
    auto until = [&](const std::function<bool()>& reached) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stationtest::BoundMs());
        while (std::chrono::steady_clock::now() < end && !reached()) {
            clock.Advance(50);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return reached();
    };
    // Answering: connected, and the master's own phase reported (not the link's error, nor the
    // "nothing reported yet" of a new link).
    auto answering = [&] {
        const int16_t phase = whclient_GetPhase(link.get());
        return whclient_IsConnected(link.get()) && phase != MasterPhase::kLinkLost &&
               phase != MasterPhase::kNoReportYet;
    };
    ASSERT_TRUE(until(answering)) << "the master answers";
    Frame();
    EXPECT_EQ(menu->GetShownStatus(), "Status OK");
    sim.Control("silence", R"([true, "close", "game"])");
    // The result is kept and asserted only after the simulator has been told to answer again. An
    // assertion here would leave the test at once, with the master still silent.
    const bool lost = until([&] { return !whclient_IsConnected(link.get()); });
    Frame();
    // Read before the silence ends, because afterwards the link may recover and the text change.
    const std::string status = menu->GetShownStatus();
    sim.Control("silence", R"([false, "close", "game"])");
    ASSERT_TRUE(lost) << "the link noticed the silent master";
    EXPECT_EQ(status, "Master lost (no answer)");
    ASSERT_TRUE(until(answering)) << "the master answers again";
    Frame();
    EXPECT_EQ(menu->GetShownStatus(), "Status OK");
}

// The status follows the master while the menu stays open on the loss (its logic queueing station
// event 15 once a second meanwhile), when it opens after the loss, and when no master is current.
TEST_F(MainMenu, TheStatusFollowsTheMasterWhetherTheMenuWasOpenOrOpensAfter)
{
    stationtest::MasterSim& sim = Sim1();
    // The master answers again whatever happens here: the next tests share it.
    struct Speak {
        stationtest::MasterSim& sim;
        // A failed ASSERT returns from the test early, and the destructor runs on that way out
        // too.
        ~Speak() { sim.Control("silence", R"([false, "close", "game"])"); }
    } speak{sim};
    Wheels({{"WHEEL_1", &sim}});
    Make();
    Open();
    // The main loop's and the draw thread's turns while the station's clock runs on (the link's
    // thread talks to the master meanwhile): the menu's logic once every 500 ms, a frame after it.
    int turn = 0;
    auto until = [&](const std::function<bool()>& reached) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stationtest::BoundMs());
        while (std::chrono::steady_clock::now() < end && !reached()) {
            clock.Advance(50);
            if (++turn % 10 == 0) {
                gui.logic();
                Frame();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Draws once more after the wait, so that the status a test reads next reflects the state
        // which ended the loop and not the last of the spaced frames.
        Frame();
        return reached();
    };
    // Looked up anew on each use, since the current link goes away when the master is recorded as
    // offline below, and a pointer kept from the start would not follow that.
    auto link = [&] { return registry->GetCurrentLink(); };
    auto answering = [&] {
        const int16_t phase = whclient_GetPhase(link().get());
        return whclient_IsConnected(link().get()) && phase != MasterPhase::kLinkLost &&
               phase != MasterPhase::kNoReportYet;
    };
    ASSERT_TRUE(until(answering)) << "the master answers";
    EXPECT_EQ(menu->GetShownStatus(), "Status OK");
    const int64_t before = sim.LastSeq();
    // Shows first that the open menu really sends its event. Without that, the later check that
    // the link notices a loss despite the queued events would prove little.
    ASSERT_TRUE(until([&] { return !sim.Calls("GenerateStationEvent", before).empty(); }))
        << "the open menu's once-a-second event reaches the master";

    // Lost with the menu open: the link notices although the menu keeps queueing its event.
    const int lines = app->Count("whclient: Communication error!");
    sim.Control("silence", R"([true, "close", "game"])");
    EXPECT_TRUE(until([&] { return !whclient_IsConnected(link().get()); })) << "the link noticed the loss";
    EXPECT_TRUE(menu->isVisible()) << "the menu stayed open";
    EXPECT_GT(whclient_GetQueueLength(link().get()), 0) << "the menu's events queued meanwhile";
    EXPECT_EQ(menu->GetShownStatus(), "Master lost (no answer)");
    EXPECT_EQ(app->Count("whclient: Communication error!"), lines + 1) << "the station logged the loss";

    sim.Control("silence", R"([false, "close", "game"])");
    EXPECT_TRUE(until(answering)) << "the master answers again";
    EXPECT_EQ(menu->GetShownStatus(), "Status OK");

    // Lost while the menu is closed, and the menu opened after.
    menu->Hide();
    Settle();
    sim.Control("silence", R"([true, "close", "game"])");
    EXPECT_TRUE(until([&] { return !whclient_IsConnected(link().get()); })) << "the link noticed the loss";
    Open();
    EXPECT_EQ(menu->GetShownStatus(), "Master lost (no answer)");

    // The master's record said offline: no master is current.
    TGameDBSrv::Instance gone;
    // The same id and port as the running simulator, with only the status saying offline. Merging
    // this record must leave no current link, which changes the caption from "(no answer)" to
    // "(none online)".
    gone.ID = "WHEEL_1";
    gone.TYPE = "RNG";
    gone.STATUS = "OFFLINE";
    gone.MAC_ADDRESS = "02:00:00:00:02:10";
    gone.PHYSICAL_IP = "127.0.0.1";
    gone.LISTEN_PORT = sim.GamePort();
    gone.VALID = true;
    registry->MergeRNGList({gone});
    ASSERT_EQ(link(), nullptr);
    Frame();
    EXPECT_EQ(menu->GetShownStatus(), "Master lost (none online)");

    // The simulator has been silent since the menu was closed, so it is made to answer before the
    // wheel is registered as online again; otherwise the wait below would run out.
    sim.Control("silence", R"([false, "close", "game"])");
    Wheels({{"WHEEL_1", &sim}});
    EXPECT_TRUE(until(answering)) << "the master back online answers";
    EXPECT_EQ(menu->GetShownStatus(), "Status OK");
}

// ---- opening -------------------------------------------------------------------------------------

TEST_F(MainMenu, HandpayWithoutAPayoutAmountIsUnlockedAndAnInterruptedPayoutGoesToTheRetryPanel)
{
    Make();
    AddLock(TPanelMenu::LOCK_HANDPAY, 10, "Handpay lock");
    // Set before the opening, because it is the opening that finds a handpay with nothing to pay
    // and removes the lock.
    Locks().Lock(TPanelMenu::LOCK_HANDPAY);
    Open();
    EXPECT_FALSE(Locks().IsLocked(TPanelMenu::LOCK_HANDPAY));
    EXPECT_EQ(app->Count("Payout credits for HANDPAY is zero. Unlocking handpay lock!"), 1);
    EXPECT_TRUE(menu->isVisible());
    menu->SetVisible(false);

    // Each round gives one device a payout error and 2 it could not pay. The state is built afresh
    // and the count set back to 0 at the end, so every device has to bring up the retry panel on
    // its own.
    for (int device : {3, 1, 2}) {
        SCOPED_TRACE(device);
        stationtest::RecordingMoneyAcceptor::MenuState state;
        state.payoutError[device] = true;
        acceptor->SetMenuState(state);
        acceptor->SetUnableToPay(device, 2);
        Settle();
        // Closed by hand before the opening, so that a retry panel left from the round before
        // cannot satisfy the check.
        menu->GetHopperRetryPanel()->SetVisible(false);
        Open();
        EXPECT_TRUE(menu->GetHopperRetryPanel()->isVisible());
        EXPECT_FALSE(menu->isVisible() && !menu->IsHiding()) << "the menu closes for it";
        acceptor->SetUnableToPay(device, 0);
    }
}

TEST_F(MainMenu, APinsVisitGoesOnInTheRetryPanelUntilTheRetryPanelClosesIt)
{
    Make();
    // The key system here is not loaded, so its close handler is called as the loaded one hears it:
    // it ends a PIN's access, whose key-out posts "HideAdminMenu".
    int closes = 0;
    app->AddActionListener("AttendantMenuOnClose", new wsfwk_sdl2::TahLambda([&](const std::string&, void*) {
                               ++closes;
                               keys->OnAttendantMenuClose();
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    stationtest::RecordingMoneyAcceptor::MenuState state;
    state.payoutError[1] = true;
    acceptor->SetMenuState(state);
    acceptor->SetUnableToPay(1, 3);
    Settle();
    KeyWith({1, 2, 9});
    Open();
    for (int i = 0; i < 3; ++i)
        Step(0);   // whatever the opening posted, and what that posted in turn
    Settle();
    THopperRetryPanel* retry = menu->GetHopperRetryPanel();
    EXPECT_TRUE(retry->isVisible()) << "the key-out of an ended visit would have taken it down";
    EXPECT_FALSE(menu->isVisible() && !menu->IsHiding());
    // The menu gives way to the retry panel without reporting its close. Had it reported one, the
    // handler above would have ended the PIN's access in the middle of the visit.
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(keys->GetKeyId(), "_SINGLE_ACCESS_") << "the PIN's access lasts while the attendant is in the panel";

    // Retry resumes the hopper and closes the visit: the access ends with it.
    retry->action(gcn::ActionEvent(retry, "btnRepeat"));
    for (int i = 0; i < 3; ++i)
        Step(0);
    Settle();
    EXPECT_EQ(closes, 1);
    EXPECT_NE(keys->GetKeyId(), "_SINGLE_ACCESS_");
    EXPECT_FALSE(retry->isVisible() && !retry->IsHiding());
}

// ---- status ----------------------------------------------------------------------------------

TEST_F(MainMenu, PrinterAndBillStatusByPrecedence)
{
    Make();
    Open();
    acceptor->SetPrinter({true, true, false, true, "NO_LAST_TICKET"});
    using S = stationtest::RecordingMoneyAcceptor::MenuState;
    struct Case {
        std::function<void(S&)> set;
        bool disabled;
        std::string text;
    };
    // Most rows also set a condition of lower rank, so the text shows which one wins: with the
    // head up, the chassis open and a paper jam, the head is reported. Missing paper reads "OUT"
    // together with paperLow, and "not loaded" without it on a disabled acceptor.
    const Case cases[] = {
        {[](S& s) { s.headUp = s.chassisOpen = s.paperJam = true; }, false, "Ticket Head is UP"},
        {[](S& s) { s.chassisOpen = s.paperJam = true; }, false, "Ticket Chasis is OPEN"},
        {[](S& s) { s.paperJam = true; s.paperLoaded = false; }, false, "Ticket Paper JAM!"},
        {[](S& s) { s.paperLoaded = false; s.paperLow = true; }, false, "Ticket Paper OUT"},
        {[](S& s) { s.paperLoaded = false; }, true, "Ticket Paper not loaded"},
        {[](S& s) { s.statusText = "STACKER FULL"; }, true, "BillAcceptor INHIBIT!"},
        {[](S& s) { s.statusText = "STACKER FULL"; s.paperLow = true; }, false, "Bill STACKER FULL"},
        {[](S& s) { s.paperLow = true; }, false, "Ticket paper LOW"},
        {[](S&) {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        S s;
        c.set(s);
        acceptor->SetMenuState(s);
        if (c.disabled)
            acceptor->Disable();
        else
            acceptor->Enable();
        // The menu's logic runs before the frame, so both have seen the new state when the text is
        // read. An empty text must also hide the status, as the last row checks.
        menu->logic();
        Frame();
        EXPECT_EQ(menu->GetShownPrinterStatus(), c.text);
        EXPECT_EQ(menu->IsPrinterStatusShown(), !c.text.empty());
    }
}

TEST_F(MainMenu, AnUnchangedFrameWritesNoText)
{
    Make();
    Open();
    KeyWith({9});
    // The first frames write whatever the new key changed. Only after them is the counter a
    // baseline against which an idle frame must add nothing.
    Frame();
    Frame();
    const uint64_t before = menu->GetTextChanges();
    Frame();
    EXPECT_EQ(menu->GetTextChanges(), before) << "same second, same state";
    // One second on, a single text may change. A count above before + 1 would mean that other,
    // unchanged texts are written again as well.
    clock.Advance(1000);
    Frame();
    EXPECT_EQ(menu->GetTextChanges(), before + 1) << "the clock";
}

// ---- reprint -----------------------------------------------------------------------------------

TEST_F(MainMenu, ReprintOrTestTicket)
{
    Make();
    KeyWith({2});
    const std::string by = menushell::AttendantForLog();
    // rfind with position 0 matches only at the start, so this checks that the name begins with
    // "key " before the expected log lines are built from it.
    ASSERT_EQ(by.rfind("key ", 0), 0u) << by;
    struct Case {
        int reprint;
        bool takes;
        std::vector<std::string> boxes;
        size_t printed;
        std::string line;   // the operator activity line
    };
    // The acceptor's result decides the path: 0 is a reprint, 1 is logged without a box, and -3
    // leads to a test ticket. In the last row the printer fails, yet one print is still expected,
    // since the attempt is recorded too.
    const Case cases[] = {
        {0, true, {"|Printing LAST ticket...||4000"}, 0, "Last ticket printed again as a duplicate, by " + by},
        {1, true, {}, 0, "Last ticket reprint asked by " + by + ": not printed (result 1)"},
        {-3, true,
         {"ERROR:|No last ticket to print available!|Printing TEST ticket|3000",
          "Printing TEST ticket|010123456789098769|TAKE TICKET|8000"},
         1, "Last ticket reprint asked by " + by + ": there is no last ticket, a test ticket instead"},
        {-3, false,
         {"ERROR:|No last ticket to print available!|Printing TEST ticket|3000",
          "Printing TEST ticket|ERROR!!!|Is printer connected? Is paper loaded?|7000"},
         1, "Last ticket reprint asked by " + by + ": there is no last ticket, a test ticket instead"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.reprint) + (c.takes ? " printer takes" : " printer fails"));
        stationtest::RecordingMoneyAcceptor::MenuState s;
        s.reprint = c.reprint;
        acceptor->SetMenuState(s);
        acceptor->SetPrinter({true, true, false, c.takes, "NO_LAST_TICKET"});
        // The acceptor keeps its prints across the rows, so each row is judged by the difference
        // and not by the total.
        const size_t printedBefore = acceptor->Printed().size();
        menu->boxes.clear();
        // The last two rows expect the same log line, so the count before the call is needed to
        // see that each of them writes it once more.
        const int before = app->Count(c.line);
        EXPECT_EQ(menu->ReprintLastTicket(), c.reprint);
        EXPECT_EQ(menu->boxes, c.boxes);
        EXPECT_EQ(app->Count(c.line), before + 1);
        // Masked before comparing, so the line may carry other level bits as long as those of the
        // operator log are set.
        EXPECT_EQ(app->LevelOf(c.line) & LOG_OPERATOR, LOG_OPERATOR) << "in the operator activity log";
        const auto printed = acceptor->Printed();
        ASSERT_EQ(printed.size() - printedBefore, c.printed);
        if (c.printed != 0) {
            const auto& t = printed.back();
            EXPECT_EQ(t[0], "010123456789098769");
            EXPECT_EQ(t[1], "DEMO TICKET");
            EXPECT_EQ(t[9], "Test ticket");
            EXPECT_EQ(t[14], "Ticket void after");
        }
    }
}

} // namespace
} // namespace menutest

// What the main attendant menu's buttons (and the player keyboard's keys with the same ids) do:
// the dispatcher, the Continue button's functions, the ticket reprint and the totals task.
#include "menu/shell/TPanelMenu.h"

#include "db/TDBEventHandler.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "jackpot/TJackpotClient.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/TCountersPanel.h"
#include "menu/money/TCreditPanel.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/money/THoperControl.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/shell/TSetupPanel.h"

#include <guichan/actionevent.hpp>
#include <guichan/focushandler.hpp>

#include <ctime>

namespace {

constexpr int kLogFunctionPlain = 2561;
constexpr int kLogFunctionWarn = 4;
constexpr int kLogFunctionInfo = 3;
constexpr const char* kTestTicketNumber = "010123456789098769";

// Null when no game client is registered or the module is of another type, since dynamic_cast of a
// null pointer gives null. Callers test the result before they touch the locks.
TAnyGameClient* FunctionsGame()
{
    return dynamic_cast<TAnyGameClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

// Gives a null link when there is no registry. Callers pass .get() of the returned temporary
// straight into a whclient_ call; the temporary lives until that whole expression ends, so don't
// store the raw pointer for later use.
MasterLinkPtr FunctionsLink()
{
    TRNGManager* registry = menushell::WheelRegistry();
    return registry != nullptr ? registry->GetCurrentLink() : nullptr;
}

} // namespace

// Decides in two walks up the parent chain from the focused widget. The first looks for a hidden
// widget, whose focus counts for nothing; the second looks for the nearest owner, the menu or
// another panel. The order matters: a grid inside a hidden sub-panel would otherwise be credited
// to that sub-panel and block the menu.
bool TPanelMenu::HoldsFocus()
{
    gcn::FocusHandler* handler = _getFocusHandler();
    gcn::Widget* focused = handler != nullptr ? handler->getFocused() : nullptr;
    // Nobody holds it: a touch on the menu's button is the menu's.
    if (focused == nullptr)
        return true;
    // A widget that is not shown holds nothing: a sub-panel hidden while one of its children (a
    // log viewer's grid) held the focus leaves it there, and the menu would take no touch again.
    for (gcn::Widget* w = focused; w != nullptr && w != this; w = w->getParent()) {
        // The walk ends at the menu without testing the menu's own visibility, which action() has
        // already checked. A focus outside the menu is followed up to the root.
        if (!w->isVisible()) {
            if (isFocusable())
                requestFocus();
            return true;
        }
    }
    // The menu, or a widget of its own; a widget inside a sub-panel (or elsewhere) holds it for
    // that panel.
    for (gcn::Widget* w = focused; w != nullptr; w = w->getParent()) {
        // This test must come before the cast: the menu is a TPanelBase itself and would otherwise
        // be taken for a foreign panel.
        if (w == this)
            return true;
        if (dynamic_cast<TPanelBase*>(w) != nullptr)
            return false;
    }
    // The root was reached without meeting the menu or a panel, so the focus belongs to some
    // unrelated widget and the press isn't the menu's.
    return false;
}

// Touched buttons and keyboard keys arrive here with the same ids. A press while the menu is
// hidden or another panel has the focus is dropped entirely. An id whose button isn't usable fails
// its branch condition, runs on through the chain and ends in TMenuPanelBase::action.
void TPanelMenu::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (!isVisible() || !HoldsFocus())
        return;
    // The buttons' states as the present key's rights and the station decide now, not as the last
    // frame left them.
    ApplyRights();
    ApplyContinue();
    const int32_t keyboard = KeyboardType();
    TAdminKeySystem* keys = menushell::KeySystem();
    // -1 stands for "no key system" and is handed on to the counters panel as it is.
    const int32_t counterId = keys != nullptr ? keys->GetCurrentCounterId() : -1;

    if (id == "btn1" && Usable(mpBtnPlatforms)) {
        mpOtherStationsPanel->SetKeyLevel(keys != nullptr ? keys->GetKeyLevel() : 0);
        mpOtherStationsPanel->Show();
    } else if (id == "btn2" && Usable(mpBtnPeriodicCounters)) {
        mpCountersPanel->SetMode(TCountersPanel::PERIODIC);
        mpCountersPanel->SetKeyCounterId(counterId);
        mpCountersPanel->Show();
    } else if (((id == "btnChip" && keyboard == kKeyboardOskel) || (id == "btnDenomi" && keyboard == kKeyboardOskelV2) ||
                id == "btn3") &&
               Usable(mpBtnPayIn)) {
        mpCreditPanel->Show();
    } else if (id == "btn5" && Usable(mpBtnLifetimeCounters)) {
        // Without a totals panel the counters panel takes over, switched to its lifetime mode.
        // Both uses of that panel set the mode before Show(), because the same object also serves
        // the periodic counters.
        if (mpTotalsAllLog == nullptr) {
            mpCountersPanel->SetMode(TCountersPanel::LIFETIME);
            mpCountersPanel->SetKeyCounterId(counterId);
            mpCountersPanel->Show();
        } else if (mpShowPanelTask == nullptr && gApplication != nullptr) {
            auto* task = new wsfwk_sdl2::TtthMember<TPanelMenu, void>(this, &TPanelMenu::ShowPanel, kTotalsDelayMs,
                                                                      wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                      "pTotalsAllLog, &TPanelMenu::ShowPanel, 500");
            // A null answer means the task wasn't taken, so it is still owned here and must be
            // deleted. After success the task manager owns it, and mpShowPanelTask only marks it
            // as pending: further presses do nothing until ShowPanel clears the pointer.
            if (gApplication->AddTask(task, 0) == nullptr) {
                delete task;
                return;
            }
            mpShowPanelTask = task;
            ShowMessage("", menushell::MenuText(787, "Please wait..."), "", 1500);
        }
    } else if (id == "btn0" && Usable(mpBtnContinue)) {
        OnButtonFunctionInvoke(mContinueCode);
    } else if (id == "btnHelp" && Usable(mpBtnResetJackpot)) {
        if (auto* jackpot = dynamic_cast<TJackpotClient*>(GetModule(&Shared::jackpotClient)))
            for (int level = 0; level < jackpot->GetEnabledLevels(); ++level)
                if (jackpot->GetLevelStatusText(level) == "WIN")
                    jackpot->JackpotReset(level);
        // Outside the jackpot test, so the menu closes even when there is no jackpot client or no
        // level stands at "WIN".
        CloseMenu();
    } else if (id == "btnMax" && Usable(mpBtnPrintLastTicket)) {
        ReprintLastTicket();
    } else if (id == "btn8" && Usable(mpBtnSetup)) {
        mpSetupPanel->Show();
    } else if (((id == "btnNeighb" && (keyboard == kKeyboardOskel || keyboard == kKeyboardOskelV2)) || id == "btn9") &&
               Usable(mpBtnPayOut)) {
        mpPayoutPanel->SetAttendantMode(true);
        mpPayoutPanel->Show();
    } else if (id == "btn7" && Usable(mpBtnPower)) {
        mpPowerMenuPanel->Show();
    } else if (id == "btn13" && Usable(mpBtnUsbLoad)) {
        UpdateFromUSB();
    } else if (id == "btnClear" && Usable(mpBtnExit)) {
        CloseMenu();
    } else if (id == "btnRepeat") {
        // Not tied to a button's state: the method checks authentication and the unlock right
        // itself.
        UnlockOutOfOrder();
    } else if (id == "btnPay" && Usable(mpBtnHoppers)) {
        mpHopperControl->Show();
    } else if (id == "btnKeyboard") {
        menushell::PostValue("ToggleKeyboard", 0);
    } else if (id == "btnLeft" || id == "btnRight") {
        // The index wraps at both ends. With 3 pages, right from 2 gives 3, which is above 2 and
        // becomes 0; left from 0 gives -1 and becomes 2. With an empty list left ends at -1 and
        // right from -1 at 0, neither of which names a page.
        const int count = static_cast<int>(mInfoPages.size());
        mInfoPageIndex += id == "btnLeft" ? -1 : 1;
        if (mInfoPageIndex < 0)
            mInfoPageIndex = count - 1;
        else if (mInfoPageIndex > count - 1)
            mInfoPageIndex = 0;
        ShowInfoPage();
    } else {
        TMenuPanelBase::action(event);
    }
}

void TPanelMenu::UnlockOutOfOrder()
{
    // Only an attendant with the unlock right takes the station out of order's lock.
    if (!menushell::IsAttendantAuthenticated() || !menushell::HasRight(R_UNLOCK)) {
        Refuse("Inserted key does not have permission for this unlock.");
        return;
    }
    // Names its lock, unlike Continue functions 0 and 1, which take whichever lock is on top. The
    // menu then closes without asking whether other locks remain.
    if (TAnyGameClient* game = FunctionsGame())
        game->GetLocks().Unlock(LOCK_OUT_OF_ORDER);
    HideMessage(false);
    CloseMenu();
}

// Shows the reason and logs it, and leaves the menu open. The text goes through "%s" so that a
// percent sign in it isn't read as a format.
void TPanelMenu::Refuse(const std::string& text)
{
    ShowMessage("ERROR", "", text, 3000);
    Logf(kLogFunctionWarn, 0, "%s", text.c_str());
}

// Negative codes -1 to -4 only explain a refusal. Codes 0 to 4 act: 0 unlocks and continues the
// game, 1 only unlocks, 2 only continues, 3 sends the after-game cancel, 4 restarts. Any other
// code just closes the menu.
void TPanelMenu::OnButtonFunctionInvoke(int functionCode)
{
    switch (functionCode) {
    case -1: Refuse("Inserted key does not have permission for this unlock."); return;
    case -2: Refuse("Inserted key does not have permission for this game continue."); return;
    case -3: Refuse("Inserted key does not have permission for cupola continue unlock."); return;
    case -4: Refuse("Inserted key does not have permission for power control."); return;
    default: break;
    }
    // The range has to cover each code that acts. A new function 5 would need it widened, or it
    // would run without an authenticated attendant.
    if (functionCode >= 0 && functionCode <= 4 && !menushell::IsAttendantAuthenticated()) {
        // The key went between the frame that chose the function and the press.
        Logf(kLogFunctionWarn, 0, "Continue function %d refused: no attendant is authenticated", functionCode);
        return;
    }
    TAnyGameClient* game = FunctionsGame();
    TLocks* locks = game != nullptr ? &game->GetLocks() : nullptr;
    // Evaluated after UnlockTop(): with two locks, the first press removes one, the level is still
    // not 0 and the menu stays open for the next. Without a game client there is nothing to wait
    // for, so it counts as unlocked.
    const auto unlocked = [locks] { return locks == nullptr || locks->GetLockLevel() == 0; };
    // Sends 2 instead of 1 when the key has right 45 (R_CUPOLA). The log line is written whatever
    // the answer; only function 2 looks at the answer.
    const auto gameContinue = [] {
        const int answer = whclient_GameContinue(FunctionsLink().get(), menushell::HasRight(R_CUPOLA) ? 2 : 1);
        Log(kLogFunctionPlain, "GAME_CONTINUE signal sent to wheelhost.");
        return answer;
    };
    switch (functionCode) {
    case 0:
        if (locks != nullptr)
            locks->UnlockTop();
        gameContinue();
        HideMessage(false);
        if (unlocked())
            CloseMenu();
        return;
    case 1:
        if (locks != nullptr)
            locks->UnlockTop();
        HideMessage(false);
        if (unlocked())
            CloseMenu();
        return;
    case 2: {
        const int answer = gameContinue();
        HideMessage(false);
        // The old message is hidden before this test, so the refusal shown here stays up. Only -4
        // keeps the menu open; other answers close it.
        if (answer == -4) {
            Refuse("Inserted key does not have permission for cupola continue unlock.");
            return;
        }
        CloseMenu();
        return;
    }
    case 3:
        whclient_SetAfterGameFinishState(FunctionsLink().get(), TPowerMenuPanel::AG_CANCEL);
        Log(kLogFunctionPlain, "START_GAME_STATE signal sent to wheelhost.");
        HideMessage(false);
        CloseMenu();
        return;
    case 4: {
        if (gApplication == nullptr)
            return;
        Logf(kLogFunctionInfo, 0, "*** %s RESTART ***", gApplication->GetAppId().c_str());
        // The restart goes the way of a "RESTART" from the command queue, through the
        // application's command handler; nothing restarts here.
        auto* task = new wsfwk_sdl2::TtthLambda(
            [] {
                // The lambda captures nothing, so it doesn't depend on the menu still existing
                // when it runs 100 ms later.
                auto* handler = dynamic_cast<TDBEventHandler*>(gApplication);
                if (handler == nullptr) {
                    Logf(LOG_ERROR, 0, "No command handler for RESTART");
                    return;
                }
                handler->OnDBCommand(DBCommand("RESTART"), "");
            },
            kRestartDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "Restart task");
        if (gApplication->AddTask(task, 0) == nullptr)
            delete task;
        return;
    }
    default: CloseMenu(); return;
    }
}

void TPanelMenu::ShowPanel()
{
    mpShowPanelTask = nullptr;   // the task manager deletes the finished task
    if (mpTotalsAllLog != nullptr)
        mpTotalsAllLog->Show();
}

// The acceptor's answer is logged first, then shown: 0 is a printed duplicate, -3 means no last
// ticket and prints a test ticket, and other values are only logged. The return value stays -3
// even when the test ticket prints.
int TPanelMenu::ReprintLastTicket()
{
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(GetModule(&Shared::moneyAcceptor));
    if (acceptor == nullptr)
        return -1;
    const int result = acceptor->ReprintLastTicket();
    // A second voucher of a ticket is the attendant's act: the operator activity log names who.
    const std::string by = menushell::AttendantForLog();
    if (result == 0)
        Logf(LOG_OPERATOR | LOG_INFO, 0, "Last ticket printed again as a duplicate, by %s", by.c_str());
    else if (result == -3)
        Logf(LOG_OPERATOR | LOG_INFO, 0,
             "Last ticket reprint asked by %s: there is no last ticket, a test ticket instead", by.c_str());
    else
        Logf(LOG_OPERATOR | LOG_WARN, 0, "Last ticket reprint asked by %s: not printed (result %d)", by.c_str(),
             result);
    if (result == 0) {
        ShowMessage("", "Printing LAST ticket...", "", 4000);
    } else if (result == -3) {
        ShowMessage("ERROR:", "No last ticket to print available!", "Printing TEST ticket", 3000);
        PrintTestTicket();
    }
    return result;
}

void TPanelMenu::PrintTestTicket()
{
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(GetModule(&Shared::moneyAcceptor));
    if (acceptor == nullptr)
        return;
    // Date and time stay empty texts if the conversion fails. Otherwise they look like 2024-03-05
    // (%F) and 14:07 (%R), in local time.
    const std::time_t now = MyUtils::GetNow();
    std::tm local{};
    char date[50] = "";
    char time[50] = "";
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(date, sizeof date, "%F", &local);
        std::strftime(time, sizeof time, "%R", &local);
    }
    // The texts are matched to the fields of TicketTexts by position, so their order must follow
    // that struct. The ticket number is given twice, and the VOID lines mark the printout as
    // worthless.
    const TMoneyAcceptor::TicketTexts texts{kTestTicketNumber, "DEMO TICKET",      "Ticket Address 1",
                                            "Ticket Address 2", "VOID  DEMO  VOID", "VOID 00000 EUR",
                                            "",                 date,               time,
                                            "Test ticket",      "15 days",          "Gamble or die.",
                                            kTestTicketNumber,  "VALIDATION",       "Ticket void after"};
    if (acceptor->PrintTicket(texts, true))
        ShowMessage("Printing TEST ticket", kTestTicketNumber, "TAKE TICKET", 8000);
    else
        ShowMessage("Printing TEST ticket", "ERROR!!!", "Is printer connected? Is paper loaded?", 7000);
}


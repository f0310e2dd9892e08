// The main attendant menu at run time: opening (a show 500 ms after the request), closing, the
// once-a-second logic step and the per-frame status step.
#include "menu/shell/TPanelMenu.h"

#include "app/TRaravizeStandaloneApp.h"
#include "app/PlayerLayout.h"
#include "app/TSystemGUI.h"
#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/SysUtils.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "jackpot/TJackpotClient.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/shell/ContinueFunction.h"
#include "menu/shell/ShellCommon.h"
#include "menu/shell/TSetupPanel.h"

#include <guichan/focushandler.hpp>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kLogMenuPlain = 2561;

TAnyGameClient* PanelMenuGame()
{
    return dynamic_cast<TAnyGameClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

TMoneyAcceptor* PanelMenuAcceptor()
{
    return dynamic_cast<TMoneyAcceptor*>(TPanelBase::GetModule(&TPanelBase::Shared::moneyAcceptor));
}

// Called while the menu is visible, where a child's test equals its own flag; only changes are
// written (each write tells the widget's listeners).
void PanelMenuSetShown(gcn::Widget* widget, bool shown)
{
    if (widget->isVisible() != shown)
        widget->setVisible(shown);
}

} // namespace

// ---- opening and closing -------------------------------------------------------------------

void TPanelMenu::OnOpenRequest() { Show(); }

void TPanelMenu::OnShowExternalMemory()
{
    mShowExternalMemory = true;
    Show();
}

int TPanelMenu::Show()
{
    // A PIN's single access keeps Exit active while the menu is open; the close gives it the state
    // "CLOSE_ADMIN_MENU_ON_KEY_OUT" asks for (kept in mExitActive by its listener), never the
    // forced one, however many requests came in the opening.
    TAdminKeySystem* keys = menushell::KeySystem();
    if (keys != nullptr && keys->GetKeyId() == "_SINGLE_ACCESS_") {
        mExitForced = true;
        mpBtnExit->SetActive(true);
    }
    mHideRequested = false;
    menushell::PostValue("ToggleKeyboard", -2);
    menushell::PostValue("ToggleKeyboard", -1);
    if (gApplication == nullptr) {
        DelayedShow();
        return 0;
    }
    if (auto* console = dynamic_cast<TGuiComponent*>(gApplication->FindModule("GUIConsole1")))
        if (console->IsShown())
            console->Hide();
    if (mpDelayedShow != nullptr)
        return 0;   // the pending show serves this request too
    auto* task = new wsfwk_sdl2::TtthMember<TPanelMenu, int>(this, &TPanelMenu::DelayedShow, kShowDelayMs,
                                                             wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                             "TPanelMenu::DelayedShow, 500");
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return 0;
    }
    mpDelayedShow = task;
    return 0;
}

int TPanelMenu::DelayedShow()
{
    mpDelayedShow = nullptr;   // the task manager deletes the finished task
    if (mHideRequested)
        return 0;
    mOpen = true;
    TRNGManager* registry = menushell::WheelRegistry();
    if (registry != nullptr && registry->GetCurrentInstance() != nullptr)
        if (auto* station = dynamic_cast<TRaravizeStandaloneApp*>(gApplication))
            SetText(mpLblRngVersion, station->GetRNGVersion());
    menushell::PostValue("AttendantMenuOnOpen", 0);
    SendStationEvent(13);
    TAdminKeySystem* keys = menushell::KeySystem();
    mpLblNoKeysWarning->setVisible(keys != nullptr && keys->GetProgrammedKeyCount() < 1);
    // The keyboard focus; the guichan modal focus is not taken, because the large sub-panels lie
    // beside the menu in its parent and would be shut off from touches by it.
    if (_getFocusHandler() != nullptr)
        requestFocus();

    // The first page whose checksum failed, else the first page.
    int ok = 0;
    while (ok < static_cast<int>(mInfoPages.size()) && mInfoPages[static_cast<size_t>(ok)].checksumOk)
        ++ok;
    mInfoPageIndex = ok >= static_cast<int>(mInfoPages.size()) ? 0 : ok;
    ShowInfoPage();

    if (mShowExternalMemory && mpOtherStationsPanel->GetExternalStoragePanel() != nullptr) {
        mShowExternalMemory = false;
        mpSetupPanel->Show();
        TPanelBase* storage = mpOtherStationsPanel->GetExternalStoragePanel();
        auto* task = new wsfwk_sdl2::TtthMember<TPanelBase, int>(storage, &TPanelBase::Show, 30,
                                                                 wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                 "ExternalStoragePanel, &TPanelBase::Show, 30");
        if (gApplication == nullptr || gApplication->AddTask(task, 0) == nullptr)
            delete task;
    }

    TAnyGameClient* game = PanelMenuGame();
    if (game != nullptr && game->GetLocks().IsLocked(LOCK_HANDPAY)) {
        if (keys != nullptr && keys->GetPayoutAmount() != 0) {
            mpPayoutPanel->GetPayoutEnd()->Show();
        } else {
            Log(kLogMenuPlain, "Payout credits for HANDPAY is zero. Unlocking handpay lock!");
            game->GetLocks().Unlock(LOCK_HANDPAY);
        }
    }

    // An interrupted payout: straight to the retry panel. The menu's own panel goes, but the visit
    // stays open: closing it here would end a PIN's access, whose key-out takes the retry panel
    // down with "HideAdminMenu" before the attendant saw it. The retry panel's own close (Retry,
    // Handpay, "HideAdminMenu") ends the visit through Hide.
    if (TMoneyAcceptor* acceptor = PanelMenuAcceptor())
        for (int device : {3, 1, 2})
            if (acceptor->HasPayoutError(device) && acceptor->GetUnableToPay(device) != 0) {
                TMenuPanelBase::Hide();
                mpHopperRetryPanel->Show();
                return 0;
            }

    mTemperatureTicks = MyUtils::GetTicks();
    ShowTemperature();
    TPanelBase::Show();
    return 0;
}

int TPanelMenu::Hide()
{
    mHideRequested = true;
    if (mpDelayedShow != nullptr && gApplication != nullptr) {
        gApplication->RemoveTask(mpDelayedShow, true);
        mpDelayedShow = nullptr;
    }
    // Only an opening is closed: "HideAdminMenu" also reaches a menu that is not open.
    if (mOpen) {
        mOpen = false;
        menushell::PostValue("AttendantMenuOnClose", 0);
        menushell::PostValue("ToggleKeyboard", -1);
        SendStationEvent(14);
    }
    if (mExitForced) {
        mExitForced = false;
        mpBtnExit->SetActive(mExitActive);
    }
    return TMenuPanelBase::Hide();
}

void TPanelMenu::SendStationEvent(int event)
{
    TRNGManager* registry = menushell::WheelRegistry();
    if (registry == nullptr)
        return;
    auto* station = dynamic_cast<TDBApplication*>(gApplication);
    const int number = station != nullptr ? station->GetOwnInstance().TYPE_NUMBER : 0;
    whclient_GenerateStationEvent(registry->GetCurrentLink().get(), event, number);
}

// ---- once a second ---------------------------------------------------------------------------

void TPanelMenu::logic()
{
    if (!isVisible())
        return;
    if (MyUtils::TimeElapsed(mTemperatureTicks, kLogicPeriodMs)) {
        SendStationEvent(15);
        ShowTemperature();
    }
    // The acceptor writes its status text on this thread; the frame step reads the copy.
    if (TMoneyAcceptor* acceptor = PanelMenuAcceptor())
        mAcceptorStatus = acceptor->GetStatusText();

    // With a player keyboard the keys reach only the focused widget: the menu closes when the focus
    // went to the player screen's bottom panel, and takes it back when nobody has it (a sub-panel
    // that closed leaves the focus to nobody).
    if (KeyboardType() != 0 && _getFocusHandler() != nullptr) {
        gcn::Widget* focused = _getFocusHandler()->getFocused();
        if (focused == nullptr) {
            requestFocus();
        } else if (auto* gui = dynamic_cast<TSystemGUI*>(gApplication != nullptr ? gApplication->GetGui() : nullptr)) {
            station::IPlayerBottomPanel* bottom = gui->GetBottomPanel();
            if (bottom != nullptr && bottom->GetPanelWidget() == focused) {
                std::printf("FOCUS_BOTTOM PanelMENU CLOSING!!!!\n");
                CloseMenu();
                return;
            }
        }
    }
    TMenuPanelBase::logic();
}

void TPanelMenu::ShowTemperature()
{
    std::string line = "-";
    if (gApplication != nullptr)
        if (wsfwk_sdl2::TAppParam* dir = gApplication->GetParam("OldGamesDir", 15); dir != nullptr && !dir->IsNull())
            line = MyUtils::ReadFirstLine(dir->AsString() + "/VER/", "cpu.temperature");
    if (line.empty())
        line = "-";
    const int degrees = std::atoi(line.c_str());
    SetText(mpLblCpuTemperature, line + "/90\xC2\xB0" "C");
    mpLblCpuTemperature->SetColor(degrees > 80   ? gcn::Color(255, 0, 0, 255)
                                  : degrees > 70 ? gcn::Color(255, 255, 0, 255)
                                                 : gcn::Color(255, 255, 255, 255));
}

// ---- every frame -----------------------------------------------------------------------------

void TPanelMenu::SetText(TStyleLabel* label, const std::string& text)
{
    // A label renders its text again on every change: only changes are written.
    if (label->getCaption() == text)
        return;
    label->SetText(text, 0);
    ++mTextChanges;
}

bool TPanelMenu::Usable(TStyleButton2* button)
{
    return button != nullptr && button->isVisible() && button->IsActive();
}

void TPanelMenu::ApplyRights()
{
    using menushell::HasRight;
    TAnyGameClient* game = PanelMenuGame();
    TBalanceManager* balance = game != nullptr ? game->GetBalanceManager() : nullptr;
    const bool demo = game == nullptr || game->IsDemo();
    PanelMenuSetShown(mpBtnPayIn, mAllowPayinByAttendant != 0 && HasRight(R_PAY_IN));
    mpBtnPayIn->SetActive(balance != nullptr && balance->CanPayIn() && game->IsEnabled() && !demo);
    PanelMenuSetShown(mpBtnPayOut, HasRight(R_PAY_OUT));
    mpBtnPayOut->SetActive(balance != nullptr && balance->CanPayOut() && balance->GetCredits().Sum() != 0 && !demo);
    PanelMenuSetShown(mpBtnPeriodicCounters, HasRight(R_PERIODIC));
    PanelMenuSetShown(mpBtnLifetimeCounters, HasRight(R_LIFETIME));
    PanelMenuSetShown(mpBtnSetup, true);
    PanelMenuSetShown(mpBtnPower, HasRight(R_POWER));
    PanelMenuSetShown(mpBtnPlatforms, HasRight(R_PLATFORMS));
    TMoneyAcceptor* acceptor = PanelMenuAcceptor();
    PanelMenuSetShown(mpBtnHoppers, HasRight(R_HOPPERS) && acceptor != nullptr && acceptor->HasCoinBoard() &&
                                        (acceptor->GetHopperFlag(1) || acceptor->GetHopperFlag(2)));
    PanelMenuSetShown(mpBtnPrintLastTicket, HasRight(R_PAY_OUT) && acceptor != nullptr &&
                                                acceptor->HasTicketPrinter() && acceptor->IsTicketPrinterReady());
    bool win = false;
    if (auto* jackpot = dynamic_cast<TJackpotClient*>(GetModule(&Shared::jackpotClient)))
        for (int level = 0; level < jackpot->GetEnabledLevels() && !win; ++level)
            win = jackpot->GetLevelStatusText(level) == "WIN";
    PanelMenuSetShown(mpBtnResetJackpot, win && HasRight(R_RESET_JACKPOT));
}

void TPanelMenu::ApplyContinue()
{
    int code = -1;
    std::string line1;
    std::string line2;
    GetContinueFunction(code, line1, line2);
    mContinueCode = code;
    if (line1 != mContinueLine1) {
        mContinueLine1 = line1;
        mpBtnContinue->SetCaption(line1, 0);
        ++mTextChanges;
    }
    if (line2 != mContinueLine2) {
        mContinueLine2 = line2;
        mpBtnContinue->SetCaptionLine2(line2);
        mpBtnContinue->mTwoLines = !line2.empty();
        ++mTextChanges;
    }
}

void TPanelMenu::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    std::string key = menushell::MenuText(746, "Key") + " ";
    if (TAdminKeySystem* keys = menushell::KeySystem()) {
        const int32_t number = keys->GetKeyNumber();
        key += number >= 0 ? std::to_string(number) + " - " + keys->GetKeyName() : "- " + keys->GetLastKeyName();
    } else {
        key += "- NO LAST KEY";
    }
    SetText(mpLblKeyInserted, key);
    ApplyRights();
    ApplyContinue();

    const std::time_t now = MyUtils::GetNow();
    std::tm local{};
    char clockText[51] = "";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(clockText, sizeof clockText, "%F %T", &local);
    SetText(mpLblDateTime, clockText);

    std::string printer;
    if (TMoneyAcceptor* a = PanelMenuAcceptor()) {
        if (a->HasTicketPrinter())
            PanelMenuSetShown(mpLblPrinterStatus, true);
        if (a->IsTicketHeadUp())
            printer = "Ticket Head is UP";
        else if (a->IsTicketChassisOpen())
            printer = "Ticket Chasis is OPEN";
        else if (a->IsTicketPaperJam())
            printer = "Ticket Paper JAM!";
        else if (!a->IsTicketPaperLoaded())
            printer = a->IsTicketPaperLow() ? "Ticket Paper OUT" : "Ticket Paper not loaded";
        else if (!a->IsEnabled())
            printer = "BillAcceptor INHIBIT!";
        else if (mAcceptorStatus == "STACKER FULL")
            printer = "Bill " + mAcceptorStatus;
        else if (a->IsTicketPaperLow())
            printer = "Ticket paper LOW";
    }
    SetText(mpLblPrinterStatus, printer);
    if (printer.empty())
        PanelMenuSetShown(mpLblPrinterStatus, false);

    SetText(mpLblFrameRate, "FPS = " + std::to_string(gApplication != nullptr ? gApplication->GetFps() : 0));
    TPanelBase::drawLogic(graphics);
}

void TPanelMenu::GetContinueFunction(int& code, std::string& line1, std::string& line2)
{
    menushell::ContinueState state;
    if (TAnyGameClient* game = PanelMenuGame())
        menushell::ReadLocks(&game->GetLocks(), state);
    if (!state.anyLock) {
        TRNGManager* registry = menushell::WheelRegistry();
        const MasterLinkPtr link = registry != nullptr ? registry->GetCurrentLink() : nullptr;
        // No master at all is no "Status OK" either: the player's screen says the central
        // computer is lost then, and the menu says the same.
        state.noMaster = link == nullptr;
        state.masterLost = link != nullptr && !whclient_IsConnected(link.get());
        state.phase = whclient_GetPhase(link.get());
        if (state.phase == 81)
            state.phaseDetail = whclient_GetPhaseDetail(link.get());
        state.pendingCommand = whclient_GetStateItem32(link.get());
    }
    const menushell::ContinueFunction f =
        menushell::ComputeContinueFunction(state, menushell::HasRight, menushell::MenuText);
    mpBtnContinue->SetActive(f.active);
    code = f.code;
    line1 = f.line1;
    line2 = f.line2;
}

// ---- what the menu shows ---------------------------------------------------------------------

std::string TPanelMenu::GetShownStatus() const
{
    return mContinueLine2.empty() ? mContinueLine1 : mContinueLine1 + " " + mContinueLine2;
}

std::string TPanelMenu::GetShownTemperature() const { return mpLblCpuTemperature->getCaption(); }

gcn::Color TPanelMenu::GetTemperatureColour() const { return mpLblCpuTemperature->getForegroundColor(); }

std::string TPanelMenu::GetShownKey() const { return mpLblKeyInserted->getCaption(); }

std::string TPanelMenu::GetShownClock() const { return mpLblDateTime->getCaption(); }

std::string TPanelMenu::GetShownPrinterStatus() const { return mpLblPrinterStatus->getCaption(); }

bool TPanelMenu::IsPrinterStatusShown() const { return mpLblPrinterStatus->isVisible(); }

std::string TPanelMenu::GetShownFrameRate() const { return mpLblFrameRate->getCaption(); }

std::string TPanelMenu::GetShownJurisdiction() const { return mpLblJurisdiction->getCaption(); }

bool TPanelMenu::IsNoKeysWarningShown() const { return mpLblNoKeysWarning->isVisible(); }

bool TPanelMenu::IsExitActive() const { return mpBtnExit->IsActive(); }

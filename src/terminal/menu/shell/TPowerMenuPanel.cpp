/*
 * Lets an attendant with the power right restart or switch off the machine, or start a money
 * collect, by sending the masters a command to carry out after the current game. A press enters
 * through action, which checks the right before anything is sent; restart, power off and undo go
 * to every online master, money collect and its cancel only to the current one. The logic step
 * refreshes the uptime and the money collect button, and moves the collect state to Finished when
 * the current master's phase says so. That state also decides what the next press of the collect
 * button does and whether a caption refresh may touch it.
 */
#include "menu/shell/TPowerMenuPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/ShellCommon.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

using menushell::MenuText;

namespace {

constexpr int kLogPowerInfo = 2563;
constexpr int kLogPowerPlain = 2561;
constexpr int kLogPowerWarn = 2564;
// Read from every domain, created in the group domain.
constexpr int kReadAllWriteGroup = 15 | (4 << 4);
constexpr const char* kWaitCaption = "Wait.X.";
constexpr const char* kFinishedCaption = "Finished.";
constexpr const char* kStartCaption = "Start";

// Yields 0 when there is no application, no parameter or a null one. For the two settings read
// here, that means money collect is unavailable and Restart is shown.
int64_t PowerParam(const char* name, const char* caption, const char* description)
{
    if (gApplication == nullptr)
        return 0;
    // Read at every showing: a setting stored nowhere reads as its default and is not written.
    wsfwk_sdl2::TAppParam* p = gApplication->GetOrDefault(name, "0", caption, description, kReadAllWriteGroup);
    return p != nullptr && !p->IsNull() ? p->AsInt(0) : 0;
}

const char* AfterGameLine(int code)
{
    switch (code) {
    case TPowerMenuPanel::AG_RESTART: return "POWER_RESTART signal sent to wheelhost.";
    case TPowerMenuPanel::AG_POWER_OFF: return "POWER_SHUTDOWN signal sent to wheelhost.";
    case TPowerMenuPanel::AG_RESTART_BOARDS: return "POWER_RESTART_PLAYBOARDS_HARD signal sent to wheelhost.";
    case TPowerMenuPanel::AG_MONEY_COLLECT: return "MONEY_COLLECT signal sent to wheelhost.";
    // AG_CANCEL has no case of its own and ends here, as would a code added without a line above.
    default: return "POWER_CANCEL signal sent to wheelhost.";
    }
}

// Without a registry the result is null, and callers pass its get() straight on to the whclient
// functions.
MasterLinkPtr CurrentLink()
{
    TRNGManager* registry = menushell::WheelRegistry();
    return registry != nullptr ? registry->GetCurrentLink() : nullptr;
}

} // namespace

// Hours are not wrapped into days: 3725 gives "1h 2m 5s " and 90000 gives "25h 0m 0s ". The
// trailing blank is part of the result.
std::string TPowerMenuPanel::FormatUptime(uint64_t seconds)
{
    return std::to_string(seconds / 3600) + "h " + std::to_string(seconds / 60 % 60) + "m " +
           std::to_string(seconds % 60) + "s ";
}

std::string TPowerMenuPanel::UptimeText(uint64_t runningMs)
{
    return MenuText(771, "UPTIME:") + " " + FormatUptime(runningMs / 1000);
}

TPowerMenuPanel::TPowerMenuPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    UseParentMessageBox();
    const gcn::Color white(255, 255, 255);
    // The operator menu's box is shorter on a low screen; the rows follow it.
    const MenuRows row(height);
    mpLblTitle = AddLabel(MenuText(927, "Power menu"), 25, row(25), 445, 23, white);
    mpLblTitle->setAlignment(gcn::Graphics::CENTER);
    mpLblUptime = AddLabel(MenuText(771, "UPTIME:") + " 00:00:00", 10, row(600), width - 20, 23, white);
    mpLblUptime->setAlignment(gcn::Graphics::CENTER);
    const ButtonImageSet* big = &GetBigButtonImages();
    // The three wide buttons wear the long pictures, as the main menu's Continue does: the big
    // pictures are drawn at their own 140 pixels and would leave half of each button bare.
    const ButtonImageSet* wide = &GetLongButtonImages();
    // The ids given to the buttons are what action compares against. An id changed only here would
    // fall through to the base class and the button would lose its function.
    mpBtnRestart = AddConfirmButton("btn4", MenuText(1530, "Restart"), 93, row(295), 294, 54, wide, "[ 1 ]", white);
    mpBtnPowerOff = AddConfirmButton("btn5", MenuText(1529, "Power OFF"), 93, row(390), 294, 54, wide, "[ 8 ]", white);
    mpBtnMoneyCollect = AddButton("btn7", "", 93, row(485), 294, 54, wide, "[ 7 ]", white);
    mpBtnExit = AddButton("btnClear", MenuText(608, "Exit"), 170, row(655), 140, 54, big, "[ CLR ]", white);
    mpBtnUndo = AddButton("btnRepeat", MenuText(655, "Undo"), 324, row(655), 140, 54, big, "[ RPT ]", white);
    SetMoneyCollectCaption(MenuText(669, "Money Collect"));
    // Fetched once at construction and then used by logic at each step, unlike
    // DISABLE_RESTART_BUTTONS, which OnShowBegin reads again at each showing.
    mMoneyCollectAvailable = PowerParam("MONEY_COLLECT_AVAILABLE", "Money Collect Feature Available",
                                        "Is money collect available in the app at all. 0 is not available, 1 is "
                                        "available.");
    mpBtnExit->mClickSound = "menu_back.wav";
    mpBtnUndo->mClickSound = "menu_validate.wav";
    mpBtnUndo->setVisible(false);
}

TPowerMenuPanel::~TPowerMenuPanel() = default;

// Splits at the first blank: "Money Collect" is cut at position 5 into "Money" and "Collect".
// Without a blank, find gives npos and substr returns the whole text as the first line.
void TPowerMenuPanel::SetMoneyCollectCaption(const std::string& text)
{
    const size_t blank = text.find(' ');
    mpBtnMoneyCollect->SetCaption(text.substr(0, blank), 0);
    if (blank != std::string::npos && !mpBtnMoneyCollect->mTwoLines) {
        mpBtnMoneyCollect->SetCaptionLine2(text.substr(blank + 1));
        mpBtnMoneyCollect->mTwoLines = true;
    }
}

void TPowerMenuPanel::OnShowBegin()
{
    const int64_t disabled = PowerParam("DISABLE_RESTART_BUTTONS", "Disable restart buttons",
                                        "Show restart button. 1-true, 0-false");
    // Only 0 shows the button; any other value hides it.
    mpBtnRestart->setVisible(disabled == 0);
    TMenuPanelBase::OnShowBegin();
}

void TPowerMenuPanel::SetCaptions()
{
    mpLblTitle->SetText(MenuText(927, "Power menu"), 0);
    mpLblUptime->SetText(MenuText(771, "UPTIME:") + " 00:00:00", 0);
    // No real uptime equals this value, so the next logic step replaces the 00:00:00 placeholder
    // even if the second has not changed.
    mShownUptimeSeconds = UINT64_MAX;
    mpBtnRestart->SetCaption(MenuText(1530, "Restart"), 0);
    mpBtnPowerOff->SetCaption(MenuText(1529, "Power OFF"), 0);
    // In the other states the button carries the progress caption, which a refresh of the texts
    // must not overwrite.
    if (mCollect == Collect::Idle)
        SetMoneyCollectCaption(MenuText(669, "Money Collect"));
    mpBtnExit->SetCaption(MenuText(608, "Exit"), 0);
    mpBtnUndo->SetCaption(MenuText(655, "Undo"), 0);
}

void TPowerMenuPanel::logic()
{
    if (!isVisible())
        return;
    if (gApplication != nullptr) {
        const uint64_t runningMs = MyUtils::GetTicks64() - gApplication->GetStartTime64();
        // The text (and its rendering) changes once a second.
        if (runningMs / 1000 != mShownUptimeSeconds) {
            mShownUptimeSeconds = runningMs / 1000;
            mpLblUptime->SetText(UptimeText(runningMs), 0);
        }
    }
    TMoneyAcceptor* acceptor = TMoneyAcceptor::Find(gApplication);
    // Tested again at every step, so the button follows a change of key or acceptor while the
    // panel is open. All four conditions must hold.
    mpBtnMoneyCollect->setVisible(menushell::HasRight(kMoneyCollectRight) && acceptor != nullptr &&
                                  acceptor->HasPayinDevice() && mMoneyCollectAvailable != 0);
    // The state test makes this a single change: the caption is written on entering Finished and
    // not again while the phase stays at 120. It does not require Waiting, so a collect that this
    // panel did not start is shown as well.
    if (whclient_GetPhase(CurrentLink().get()) == 120 && mCollect != Collect::Finished) {
        mCollect = Collect::Finished;
        mpBtnMoneyCollect->SetCaption(kFinishedCaption, 0);
    }
    TMenuPanelBase::logic();
}

// Being authenticated is not enough; the attendant's rights must include the power right too.
bool TPowerMenuPanel::MayAct() const
{
    return menushell::IsAttendantAuthenticated() && menushell::HasRight(kPowerRight);
}

void TPowerMenuPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    // Exit is handled before the rights check, so the panel can still be left after the key or the
    // right is gone.
    if (id == "btnClear") {
        Hide();
        return;
    }
    // Every id that sends a command or quits must be in this list. One that is missing goes to the
    // base class and reaches neither the check below nor its branch.
    const bool acting = id == "btn1" || id == "btn2" || id == "btn3" || id == "btn4" || id == "btn5" ||
                        id == "btn7" || id == "btnRepeat";
    if (!acting) {
        TPanelBase::action(event);
        return;
    }
    if (!MayAct()) {
        Logf(kLogPowerWarn, 0, "Power menu: %s refused: no attendant with the power right", id.c_str());
        return;
    }
    if (id == "btn1") {
        if (mpBtnRestart->isVisible())
            menushell::QuitWithCommand(false);
    } else if (id == "btn2") {
        menushell::QuitWithCommand(true);
    } else if (id == "btn3") {
        Restart(AG_RESTART_BOARDS);
    } else if (id == "btn4") {
        Restart(AG_RESTART);
    } else if (id == "btn5") {
        // One master accepting the command is enough for the success message.
        if (SendToOnlineMasters(AG_POWER_OFF) > 0)
            ShowMessage("LAST GAME!", "", "Shutting down...", kMessageMs);
        else
            ShowMessage("Failed!", "", "no master reached", kMessageMs);
    } else if (id == "btn7") {
        MoneyCollect();
    } else {
        // The menu closes whether or not a master took the cancel; a failure shows only in the
        // log.
        SendToOnlineMasters(AG_CANCEL);
        CloseMenu();
    }
}

void TPowerMenuPanel::AfterGameLog(int code, bool sent)
{
    if (sent)
        Logf(code == AG_CANCEL ? kLogPowerPlain : kLogPowerInfo, 0, "%s", AfterGameLine(code));
    else
        Logf(kLogPowerWarn, 0, "After-game command %d: no master reached", code);
}

// Returns how many masters accepted the command, where a result of 0 from the call means accepted.
// With three wheels, two of them ONLINE and one of those refusing, it returns 1 and the log counts
// the command as sent.
int TPowerMenuPanel::SendToOnlineMasters(int code)
{
    int sent = 0;
    if (TRNGManager* registry = menushell::WheelRegistry()) {
        // Refreshed before the walk, because the STATUS compared below comes from this list.
        registry->RefreshRNGs(true);
        for (const RNGDataPtr& wheel : registry->GetRNGs()) {
            const MasterLinkPtr link = wheel ? wheel->GetLink() : nullptr;
            if (link && wheel->GetInstance().STATUS == "ONLINE" &&
                whclient_SetAfterGameFinishState(link.get(), code) == 0)
                ++sent;
        }
    }
    AfterGameLog(code, sent > 0);
    return sent;
}

bool TPowerMenuPanel::SendToCurrentMaster(int code)
{
    const bool sent = whclient_SetAfterGameFinishState(CurrentLink().get(), code) == 0;
    AfterGameLog(code, sent);
    return sent;
}

// The current master's phase alone decides whether to go on, though the command then goes to all
// online masters. Phase 49 passes, 50 is refused.
void TPowerMenuPanel::Restart(int code)
{
    // A master in an error or service phase cannot change its power state: nothing is asked.
    if (whclient_GetPhase(CurrentLink().get()) > 49) {
        Logf(kLogPowerWarn, 0, "After-game command %d not sent: the master is in an error phase", code);
        ShowMessage("Failed!", "",
                    MenuText(1902, "Can not change power status if gaming machine is in ERROR state. Try POWER OFF "
                                   "instead."),
                    kMessageMs);
        return;
    }
    if (SendToOnlineMasters(code) == 0) {
        ShowMessage("Failed!", "", "no master reached", kMessageMs);
        return;
    }
    ShowMessage("OK", MenuText(769, "The command will be executed after the current game is finished."),
                MenuText(770, "You can undo your action by pressing ") + " '" + MenuText(655, "Undo") + "'",
                kMessageMs);
}

// Works as a toggle. In Waiting a press cancels the collect; in any other state it asks for one.
void TPowerMenuPanel::MoneyCollect()
{
    if (mCollect == Collect::Waiting) {
        // The state returns to Idle only once the cancel was accepted. Otherwise it stays Waiting,
        // so the next press tries the cancel again.
        if (SendToCurrentMaster(AG_CANCEL)) {
            mCollect = Collect::Idle;
            mpBtnMoneyCollect->SetCaption(kStartCaption, 0);
        } else {
            ShowMessage("Failed!", "", "no master reached", kMessageMs);
        }
        return;
    }
    const MasterLinkPtr link = CurrentLink();
    const int phase = whclient_GetPhase(link.get());
    // Both ends are included: 51 and 119 are refused, while 50 and 120 go on to the send.
    if (phase >= 51 && phase <= 119) {
        ShowMessage("ERROR", "Can not start money collect mode now.",
                    "The gaming machine must be working to use money collect function.", kMessageMs);
        return;
    }
    if (!SendToCurrentMaster(AG_MONEY_COLLECT)) {
        ShowMessage("Failed!", "", "no master reached", kMessageMs);
        return;
    }
    // Set only after the master accepted the command, so a failed send leaves the state and the
    // caption as they were.
    mCollect = Collect::Waiting;
    mpBtnMoneyCollect->SetCaption(kWaitCaption, 0);
    // The phase is read afresh after the send. The hint to finish the game appears only up to
    // phase 49; above that the new caption is the only sign.
    if (whclient_GetPhase(link.get()) <= 49)
        ShowMessage("OK", "Please wait for this game to finish",
                    "When you are done, press 'Finished.' button or 'Wait.X.' to cancel.", kMessageMs);
}

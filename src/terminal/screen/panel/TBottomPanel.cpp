/*
 * Runs the shared part of the player's bottom panel: chips, limits, messages, locks, credit
 * display and game start. The constructor reads the parameters, makes the child panels and
 * registers the listeners; from then on most work arrives as application actions, on the draw or
 * the main queue as RegisterHandlers chose. Chip values flow from the current stake into
 * mChipValues, the chip buttons and the board's labels, with mDisplayMode and mShowInCredits
 * choosing the unit. Many widgets exist only in some layouts, so methods test their pointers
 * before use.
 */
#include "screen/panel/TBottomPanel.h"

#include "app/ParamMasks.h"
#include "app/TSystemGUI.h"
#include "db/DBParamCalls.h"
#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/SharedStatusText.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panel/TBottomPanelPrivate.h"
#include "screen/panels/TPlayerPanels.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/button.hpp>
#include <guichan/widgets/label.hpp>

#include <cstdio>
#include <cstdlib>

using bottompanel::ValueOf;
using station::kReadAllWriteGlobal;
using station::kReadAllWriteGroup;

namespace {

// A handler calling a member of the panel with the action's name and value.
class TahPanelValue : public wsfwk_sdl2::TActionHandler {
public:
    using Method = void (TBottomPanel::*)(const std::string&, void*);
    // The panel is given as the owner, the same pointer the destructor passes to
    // RemoveOwnerListeners, which is how these handlers are found again.
    TahPanelValue(TBottomPanel* panel, Method method) : TActionHandler(panel, 1), mPanel(panel), mMethod(method) {}
    void Execute(std::string name, void* data) override
    {
        // The value is passed on untyped. The method must know what its action carries: a number
        // read with ValueOf, or a SharedStatusText for the status messages.
        if (mPanel != nullptr && IsEnabled())
            (mPanel->*mMethod)(name, data);
    }
    void* GetOwner() override { return mPanel; }

private:
    TBottomPanel* mPanel;
    Method mMethod;
};

} // namespace

TBottomPanel::TBottomPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height)
{
    mGameStartPending = false;
    mpApp = gApplication;
    mpGui = mpApp != nullptr ? dynamic_cast<TSystemGUI*>(mpApp->GetGui()) : nullptr;
    // Index 0 is the erase choice (see SelectChip), so the panel starts on the first chip that
    // places a bet.
    mSelectedChip = 1;
    mJackpotDecimalPlaces = 2;
    mJackpotSoundChannel = -1;
    mJackpotShowStart = -1;
    mShowInCredits = true;
    mLockPending = false;
    if (mpApp != nullptr) {
        // Each cast gives null when the module is absent or of another type, and the methods below
        // allow for that.
        mpGameClient = dynamic_cast<TAnyGameClient*>(mpApp->FindModule("GameClient1"));
        mpLangMessages = dynamic_cast<ILangMessageSource*>(mpApp->FindModule("LangMessages1"));
        wsfwk_sdl2::TAppParam* doubleZero = mpApp->GetParam("IS_DOUBLE_ZERO", 15);
        mDoubleZero = doubleZero != nullptr && doubleZero->AsInt(0) != 0;
    }
    mMutedAtKeyIn = false;
    mJackpotShowRunning = false;
    mLatchedBet = mLatchedWon = 0;

    mpSpareLabel = AddLabel("`", 0, 0, 10, 10, gcn::Color(255, 255, 255, 255));
    mpSpareLabel->setVisible(false);

    // Must come before the toggle is set up, since it reads mDisplayMode, on which the toggle's
    // state and the starting unit depend.
    RegisterParams();

    mpCreditDisplayToggle =
        AddButton("btnCreditDisplayToggle", "", 0, 0, 0, 0, nullptr, "", gcn::Color(255, 255, 255, 255));
    // Modes 2, 3, 6 and 7 let the player switch units, and the odd modes 1, 3, 5 and 7 start in
    // credits. So mode 2 is switchable and starts in money, while mode 1 stays in credits.
    mpCreditDisplayToggle->SetActive(mDisplayMode == 2 || mDisplayMode == 3 || mDisplayMode == 6 ||
                                     mDisplayMode == 7);
    mpCreditDisplayToggle->setVisible(true);
    mShowInCredits = mDisplayMode == 1 || mDisplayMode == 3 || mDisplayMode == 5 || mDisplayMode == 7;
    StartBlink();

    mpLastGamesPanel = new TLastGamesPanel(this, 0, 0, width, height);
    mpLastGamesPanel->setVisible(false);
    mpLastGamesPanel->SetPlayerMode();
    // In other layouts this panel is not made, which is why the panel lists and the destructor
    // test the pointer.
    if (LayoutVariant == 1 || LayoutVariant == 3 || LayoutVariant == 8) {
        mpJackpotHistoryPanel = new TJackpotHistoryPanel(this, 0, 0, width, height);
        mpJackpotHistoryPanel->setVisible(false);
    }

    RegisterHandlers();

    if (mpApp != nullptr) {
        // Creates the parameter if needed and returns its number. Without a parameter object the
        // default text itself is converted, so "2" still gives 2.
        auto param = [&](const char* key, const char* def, const char* caption, const char* description) {
            wsfwk_sdl2::TAppParam* p = mpApp->GetOrSet(key, def, caption, description, kReadAllWriteGroup, true);
            return static_cast<int32_t>(p != nullptr ? p->AsInt(0) : std::atoll(def));
        };
        mJackpotCurrencySign = param("J_DISPLAY_SHOW_CURRENCY_SIGN", "1", "Show Currency Sign",
                                     "Ali prikazujemo znak valute na levi strani vrednosti jackpota. 1-true, "
                                     "0-false, 2-ignore stevec/imenovalec and show value in credits.");
        mJackpotNumerator = param("JACKPOT_POT_DENOMI_STEVEC", "1", "Denomi Stevec",
                                  "Stevec ulomka s katerim mno\u017eimo vrednost na display-u terminala.");
        mJackpotDenominator = param("JACKPOT_POT_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec",
                                    "Imenovalec ulomka s katerim mno\u017eimo vrednost na display-u terminala.");
        mJackpotDecimalPlaces = param("JACKPOT_POT_VALUE_DECIMAL_PLACES", "2", "Pot value decimal plces",
                                      "Koliko decimalnih mest prikazujemo na display-u za POT Value. Podprte "
                                      "vrednosti so 0 in 2");
        // The result is dropped: this call is here only to have the parameter registered.
        param("AUDIO_ANNOUNCE_ON_TERMINAL", "0", "Audio Announce On Terminal",
              "Ali predvajamo audio zmagovalne stevilke na terminalu.");
    }

    // Full volume holds unless the current wheel's database record has a value.
    mMasterPlaybackVolume = 100;
    auto* wheels = mpApp != nullptr ? dynamic_cast<TRNGManager*>(mpApp->FindModule("RNGManager1")) : nullptr;
    auto* db = mpApp != nullptr ? dynamic_cast<TDBManager*>(mpApp->FindModule("DBManager1")) : nullptr;
    if (wheels != nullptr && db != nullptr) {
        if (RNGDataPtr wheel = wheels->GetCurrentInstance()) {
            // Within the bound (a panel is made on the draw thread): the full volume without an answer.
            const Parameter volume =
                dbparams::GetSpecificParam(*db, wheel->GetInstance().ID, "PLAYBACK_VOLUME", db->BoundedWaitMs());
            // A null or empty answer is no setting and keeps the 100; converting it regardless
            // could change the volume without anyone having set it.
            if (!volume.IsNull() && !volume.AsString().empty())
                mMasterPlaybackVolume = static_cast<int32_t>(volume.AsInt(100));
        }
    }
}

// Listeners and the pending task go first, as both hold a pointer to this panel; only then are the
// parts they could reach taken down.
TBottomPanel::~TBottomPanel()
{
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(this, true);
        // Non-null only while the task has yet to run, because OnLockPendingTask clears the
        // pointer.
        if (mpLockPendingTask != nullptr)
            mpApp->RemoveTask(mpLockPendingTask, true);
        mpLockPendingTask = nullptr;
    }
    ReleaseShowParts();
    // The two child panels go with the panel; the spare label and the toggle belong to the panel
    // base, the widgets the layouts added are theirs to free.
    if (mpLastGamesPanel != nullptr) {
        // Taken out of the container before deletion, so that the panel's child list does not keep
        // a dangling pointer.
        remove(mpLastGamesPanel);
        delete mpLastGamesPanel;
        mpLastGamesPanel = nullptr;
    }
    if (mpJackpotHistoryPanel != nullptr) {
        remove(mpJackpotHistoryPanel);
        delete mpJackpotHistoryPanel;
        mpJackpotHistoryPanel = nullptr;
    }
}

void TBottomPanel::RegisterParams()
{
    if (mpApp == nullptr)
        return;
    wsfwk_sdl2::TAppParam* mode =
        mpApp->GetOrSet("SHOW_MAIN_BALANCE_IN_CREDIT", "2", "ShowMainBalanceInCredit",
                        "Should be the balance shown in credits(1) or in cash(1).", kReadAllWriteGroup, true);
    // Falls back to mode 2, the same value that is registered as the default.
    mDisplayMode = mode != nullptr ? mode->AsInt(2) : 2;
    // Registered only; the value is not read here.
    mpApp->GetOrSet("JACKPOT_MASTER_AUDIO_DELAY", "-1", "Jackpot Master Audio Delay",
                    "Jackpot Master Audio Delay (ms). Special values: -1 = master only audio, -2 = terminal only "
                    "audio, -3 = no audio",
                    kReadAllWriteGlobal, true);
}

// Ties each action to a method and to the queue it runs on. A method that touches widgets or state
// used by drawing belongs on the queue its neighbours use; moving one changes which thread runs
// it.
void TBottomPanel::RegisterHandlers()
{
    if (mpApp == nullptr)
        return;
    using wsfwk_sdl2::AHT_DRAW;
    using wsfwk_sdl2::AHT_MAIN;
    // For methods that need neither the action's name nor its value.
    auto plain = [&](const char* action, void (TBottomPanel::*method)(), wsfwk_sdl2::ActionHandleType queue) {
        mpApp->AddActionListener(action, new wsfwk_sdl2::TahMember<TBottomPanel>(this, method), queue);
    };
    auto valued = [&](const char* action, void (TBottomPanel::*method)(const std::string&, void*),
                      wsfwk_sdl2::ActionHandleType queue) {
        mpApp->AddActionListener(action, new TahPanelValue(this, method), queue);
    };
    // One action may have several listeners: this one has four, OnBetsOpen, ShowCreditsIfEmpty,
    // LogBetsOpen and EndWaitNotice. The log lines are meant to follow the layout's handler, so
    // the order of registration matters.
    plain("SAOpenBetsEnter", &TBottomPanel::OnBetsOpen, AHT_DRAW);
    plain("SAOpenBetsEnter", &TBottomPanel::ShowCreditsIfEmpty, AHT_DRAW);
    plain("SACloseBetsEnter", &TBottomPanel::OnBetsClosed, AHT_DRAW);
    valued("SACalculateWinsCreate", &TBottomPanel::OnWinNumber, AHT_DRAW);
    valued("SACalculateWinsExecute", &TBottomPanel::OnWinsCalculated, AHT_DRAW);
    // The round as the player is told it, in the log, the same lines whatever the layout, after
    // the layout's own handler has shown it.
    plain("SAOpenBetsEnter", &TBottomPanel::LogBetsOpen, AHT_DRAW);
    plain("SAOpenBetsEnter", &TBottomPanel::EndWaitNotice, AHT_DRAW);
    valued("SACalculateWinsCreate", &TBottomPanel::EndBetsClosedNotice, AHT_DRAW);
    plain("SACloseBetsEnter", &TBottomPanel::LogBetsClosed, AHT_DRAW);
    valued("SACalculateWinsCreate", &TBottomPanel::LogWinNumberShown, AHT_DRAW);
    valued("SACalculateWinsExecute", &TBottomPanel::LogWinShown, AHT_DRAW);
    plain("OnClientLock", &TBottomPanel::OnClientLock, AHT_DRAW);
    plain("OnClientUnlock", &TBottomPanel::OnClientUnlock, AHT_DRAW);
    plain("OnHotColdReloaded", &TBottomPanel::OnHotColdReloaded, AHT_DRAW);
    plain("ClientClearBet", &TBottomPanel::OnClearBetValueToDisplay, AHT_DRAW);
    plain("ClientBetsGivenBack", &TBottomPanel::OnBetsGivenBack, AHT_DRAW);
    valued("ClientOnChipValueChange", &TBottomPanel::OnChipValueChange, AHT_DRAW);
    valued("SAPrepareClientRecoverBets", &TBottomPanel::OnMessage, AHT_DRAW);
    valued("OnSetVirtualCreditCoefficient", &TBottomPanel::OnMessage, AHT_DRAW);
    plain("OnStakeChangeShowMessage", &TBottomPanel::OnStakeChangeShowMessage, AHT_DRAW);
    valued("OnTableTrackToggle", &TBottomPanel::OnTableTrackToggle, AHT_MAIN);
    valued("OnTableTrackFinish", &TBottomPanel::OnTableTrackFinish, AHT_MAIN);
    // Registered on both queues: the panel's reaction runs on the main one, while mScreenSaverUp
    // is written on the draw queue, where OnMessage reads it.
    plain("OnScreenSaverShow", &TBottomPanel::OnScreenSaverShow, AHT_MAIN);
    plain("OnScreenSaverShow", &TBottomPanel::NoteScreenSaverUp, AHT_DRAW);
    plain("OnScreenSaverHide", &TBottomPanel::NoteScreenSaverDown, AHT_DRAW);
    valued("OnBetsStakeChange", &TBottomPanel::OnBetsStakeChange, AHT_DRAW);
    // The same action also reaches OnMessage. That one renews the credit value and limit texts,
    // this one the chip captions, which depend on the coefficient when they show money.
    valued("OnSetVirtualCreditCoefficient", &TBottomPanel::RefreshChipButtons, AHT_DRAW);
    plain("LanguageChanged", &TBottomPanel::SetCaptions, AHT_DRAW);
    valued("JackpotWon", &TBottomPanel::OnJackpotWon, AHT_DRAW);
    for (const char* action :
         {"ShowAFTMessage", "ShowBillMessage", "ShowTicketMessage", "ShowCoinMessage", "SystemMessage",
          "ServiceMessage", "ShowMessage"})
        valued(action, &TBottomPanel::OnMessage, AHT_DRAW);
    // The message box the panel holds when the action arrives (the layout sets it later).
    plain("HideAFTMessage", &TBottomPanel::HideMessageBox, AHT_MAIN);
    plain("OnPlayerGone", &TBottomPanel::OnPlayerGone, AHT_MAIN);
    valued("SAGameInitWaiting", &TBottomPanel::OnMessage, AHT_DRAW);
    valued("SAOnRNGChange", &TBottomPanel::OnMessage, AHT_DRAW);
    plain("SAOnRNGChange", &TBottomPanel::OnRNGChange, AHT_DRAW);
    plain("SAPrepareClientRecoverBets", &TBottomPanel::OnRecoverBets, AHT_DRAW);
    valued("SACalculateWinsCreate", &TBottomPanel::AnnounceWinNumber, AHT_MAIN);
    plain("SACalculateWins2Execute", &TBottomPanel::OnWinsShown, AHT_MAIN);
    for (const char* action : {"OnPayInCompleted", "OnPayOutCompleted", "DoHandpay", "OnPlayerGone", "OnScreenSaverHide"})
        plain(action, &TBottomPanel::ShowCreditsPanel, AHT_MAIN);
    for (const char* action : {"OnPlayerGone", "OnScreenSaverHide", "OnClientLock"})
        plain(action, &TBottomPanel::Unmute, AHT_MAIN);
    plain("OnSoundMute", &TBottomPanel::OnSoundMute, AHT_MAIN);
    valued("OnAudioLevelChange", &TBottomPanel::OnAudioLevelChange, AHT_MAIN);
    plain("OnAdminKeyIn", &TBottomPanel::OnAdminKeyIn, AHT_MAIN);
    plain("OnAdminKeyOut", &TBottomPanel::OnAdminKeyOut, AHT_MAIN);
    plain("OnNextChip", &TBottomPanel::OnNextChip, AHT_MAIN);
    plain("OnPrevChip", &TBottomPanel::OnPrevChip, AHT_MAIN);
    plain("OnGameStartPressedPlugin", &TBottomPanel::OnGameStartPressedPlugin, AHT_MAIN);
}

// ---- what the system GUI reads ---------------------------------------------------------------------

gcn::Widget* TBottomPanel::GetClientLockOverlay() { return mpLockOverlay; }

gcn::Widget* TBottomPanel::GetPlayerMessageBox() { return mpMessageBox; }

gcn::Widget* TBottomPanel::GetStatisticsFrame() { return reinterpret_cast<gcn::Widget*>(mpStatisticsFrame); }

// Lists the panels that exist, whether or not they are visible, so a caller interested in the
// shown ones must test that itself. Layouts leave many of these pointers null, and nulls are left
// out.
std::vector<gcn::Widget*> TBottomPanel::GetTouchTakingPanels()
{
    std::vector<gcn::Widget*> panels;
    for (gcn::Widget* panel :
         {mpPayoutPanel, mpWheelChoicePanel, static_cast<gcn::Widget*>(mpLastGamesPanel), mpCreditSelectPanel,
          GetStatisticsFrame(), mpJackpotVideo, static_cast<gcn::Widget*>(mpJackpotHistoryPanel), mpJackpotFrame,
          GetPresetsPanel(), static_cast<gcn::Widget*>(mpLockOverlay), mpKioskTicketsPanel, mpKioskTicketsInnerPanel})
        if (panel != nullptr)
            panels.push_back(panel);
    return panels;
}

// A narrower list than the touch one, with the two jackpot labels added; hidden panels are
// included here too.
std::vector<gcn::Widget*> TBottomPanel::GetScreenshotHiddenPanels()
{
    std::vector<gcn::Widget*> panels;
    for (gcn::Widget* panel : {mpWheelChoicePanel, static_cast<gcn::Widget*>(mpLastGamesPanel), mpJackpotVideo,
                               mpJackpotWinLabel, mpJackpotAmountLabel,
                               static_cast<gcn::Widget*>(mpJackpotHistoryPanel), mpKioskTicketsPanel})
        if (panel != nullptr)
            panels.push_back(panel);
    return panels;
}

std::vector<int32_t> TBottomPanel::GetHistoryCopy() const { return mpHistoryCopy->Get(); }

// ---- texts -------------------------------------------------------------------------------------------

std::string TBottomPanel::MoneyText(int64_t credits) const
{
    // The number of decimals comes from the system parameter, or 2 without it. Without a game
    // client 100 credits count as one currency unit, so 1250 credits become 12.5 before
    // formatting.
    wsfwk_sdl2::TAppParam* places = mpApp != nullptr ? mpApp->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", 15) : nullptr;
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    const double money =
        mpGameClient != nullptr ? mpGameClient->CreditsToMoney(credits) : static_cast<double>(credits) / 100.0;
    return MyUtils::FloatToStr(decimals, true, money);
}

// Stake amounts are held in virtual credits and must be turned into real credits before the money
// conversion. Passing them straight to MoneyText would be wrong whenever the two differ.
std::string TBottomPanel::StakeMoneyText(int64_t virtualCredits) const
{
    return MoneyText(mpGameClient != nullptr ? mpGameClient->FromVirtualCredits(virtualCredits) : virtualCredits);
}

// Follows the player's chosen unit: a bare number in credits, or the money text followed by the
// currency.
std::string TBottomPanel::AmountText(int64_t credits) const
{
    if (mShowInCredits)
        return MyUtils::IntToStr(credits);
    return MoneyText(credits) + " " + GetCurrency();
}

// The default text is used as it is when no language module was found.
std::string TBottomPanel::Message(int32_t id, const std::string& defaultText) const
{
    return mpLangMessages != nullptr ? mpLangMessages->GetMessage(id, defaultText) : defaultText;
}

namespace {

void SetWidgetText(gcn::Widget* widget, const std::string& text)
{
    // Tries the known widget kinds in turn. A null or unknown widget matches none and is left
    // alone, so callers may pass a button the layout never made.
    if (auto* styled = dynamic_cast<TStyleLabel*>(widget))
        styled->SetText(text, 0);
    else if (auto* label = dynamic_cast<gcn::Label*>(widget))
        label->setCaption(text);
    else if (auto* button = dynamic_cast<gcn::Button*>(widget))
        button->setCaption(text);
}

// Buttons of the station switch between active and inactive; plain widgets are enabled or not.
void SetWidgetActive(gcn::Widget* widget, bool active)
{
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        button->SetActive(active);
    else if (widget != nullptr)
        widget->setEnabled(active);
}

bool IsWidgetActive(gcn::Widget* widget)
{
    // Reads the state back the way SetWidgetActive wrote it; a null widget counts as inactive.
    if (auto* button = dynamic_cast<TStyleButton2*>(widget))
        return button->IsActive();
    return widget != nullptr && widget->isEnabled();
}

} // namespace

// Looked up afresh on each call, so a change of stake is picked up. Callers must handle null,
// which means no bets module or no stake.
TBetStake* TBottomPanel::CurrentStake() const
{
    auto* bets = mpApp != nullptr ? dynamic_cast<TBets*>(mpApp->FindModule("Bets1")) : nullptr;
    return bets != nullptr ? bets->GetCurrentStake() : nullptr;
}

IBoardGraphics* TBottomPanel::BoardGraphics() const
{
    // No board panel means no board for this layout, even if a board module is registered.
    if (mpBoardPanel == nullptr)
        return nullptr;
    // A TBoardPanel hands out the board it found when it was built; any other kind of panel relies
    // on the module registered under the interface's name.
    if (auto* boardPanel = dynamic_cast<TBoardPanel*>(mpBoardPanel))
        return boardPanel->GetBoard();
    return mpApp != nullptr ? dynamic_cast<IBoardGraphics*>(mpApp->FindModule(IBoardGraphics::kModuleName)) : nullptr;
}

TRaravizeClient* TBottomPanel::RaravizeClient() const { return dynamic_cast<TRaravizeClient*>(mpGameClient); }

bool TBottomPanel::IsKioskMode() const
{
    // The client's own answer comes first, and the parameter counts only for other kinds of
    // client. TModuleBoardClient::IsKioskMode follows the same order, and the two must agree.
    if (TRaravizeClient* client = RaravizeClient())
        return client->IsKioskMode();
    wsfwk_sdl2::TAppParam* kiosk = mpApp != nullptr ? mpApp->GetParam("KIOSK_MODE", 15) : nullptr;
    return kiosk != nullptr && kiosk->AsInt(0) != 0;
}

// ---- round and display -------------------------------------------------------------------------------

void TBottomPanel::action(const gcn::ActionEvent& event)
{
    if (event.getId() != "btnCreditDisplayToggle")
        return;
    // While any lock is in force the toggle does nothing.
    if (mpGameClient != nullptr && mpGameClient->GetLocks().GetLockLevel() != 0)
        return;
    mShowInCredits = !mShowInCredits;
    int64_t values[kChips] = {};
    TBetStake* stake = CurrentStake();
    // The values do not change here, only their unit. Without a stake the last known values are
    // written again, so the captions still follow the switch.
    for (int i = 0; i < kChips; ++i)
        values[i] = stake != nullptr ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) : mChipValues[i];
    SetChipButtonValues(values);
}

void TBottomPanel::OnBetsClosed()
{
    SetWidgetActive(mpLastGameButton, false);
    SetWidgetActive(mpHelpButton, false);
    // A start request that found no usable button does not survive into the next round.
    mGameStartPending = false;
}

void TBottomPanel::OnWinsShown()
{
    // OnBetsClosed switches both buttons off in every mode; returning here leaves them off in
    // kiosk mode.
    if (IsKioskMode())
        return;
    SetWidgetActive(mpLastGameButton, true);
    SetWidgetActive(mpHelpButton, true);
}

void TBottomPanel::OnClientLock()
{
    if (mpLockOverlay == nullptr || mpGameClient == nullptr)
        return;
    if (LockKeepsCashOut()) {
        // The player can still take the credit: the overlay would hide CASH OUT.
        mpLockOverlay->setVisible(false);
        return;
    }
    // Lock 7 on its own does not bring up the overlay; another lock has to be in force.
    if (mpGameClient->GetLocks().GetLockLevelExcept(7) > 0) {
        mpLockOverlay->setVisible(true);
        RaiseLockOverlay(mpLockOverlay);
    }
}

void TBottomPanel::RaiseLockOverlay(gcn::Widget* overlay)
{
    // The last widget raised among the children of a parent ends on top, so the order upwards is
    // overlay, mpMessageBox, mpLockMessageBox. Raising is relative to siblings, hence the tests
    // for a common parent.
    overlay->requestMoveToTop();
    // The lock's own message stays over the overlay: where the two meet, its title and the words
    // telling the player what to do must be read; the overlay's picture only repeats that the
    // station is locked.
    if (mpMessageBox != nullptr && mpMessageBox->isVisible() && mpMessageBox->getParent() == overlay->getParent())
        mpMessageBox->requestMoveToTop();
    // The system GUI's box is raised whether or not it shows yet: its show is handed to the draw
    // thread, and a lock message shown just after the overlay must still come out on top.
    if (mpLockMessageBox != nullptr && mpLockMessageBox->getParent() == overlay->getParent())
        mpLockMessageBox->requestMoveToTop();
}

void TBottomPanel::OnClientUnlock()
{
    if (mpLockOverlay != nullptr)
        mpLockOverlay->setVisible(false);
}

void TBottomPanel::OnClearBetValueToDisplay() { mLatchedBet = mLatchedWon = 0; }

void TBottomPanel::HideMessageBox()
{
    if (mpMessageBox != nullptr)
        mpMessageBox->HideMessage();
}

// ---- chips ---------------------------------------------------------------------------------------------

bool TBottomPanel::ChipsInCurrency() const
{
    // Mode 4 shows chips in money at all times, and modes 6 and 7 do so while the player has
    // switched to money. In the other modes chips stay plain numbers, even in mode 2 with the
    // balance shown in money.
    return ((mDisplayMode == 6 || mDisplayMode == 7) && !mShowInCredits) || mDisplayMode == 4;
}

std::string TBottomPanel::ChipCaption(int64_t value) const
{
    // This value is captioned with the word and is never printed or converted as an amount.
    if (value == 33333)
        return "max";
    // An empty chip place gets a blank caption, not "0".
    if (value == 0)
        return std::string();
    return ChipsInCurrency() ? StakeMoneyText(value) : MyUtils::IntToStr(value);
}

void TBottomPanel::SetChipButtonValues(const int64_t values[kChips])
{
    // Decided once for the whole pass, so the board's chips are told the same unit the buttons
    // were written in.
    const bool inCurrency = ChipsInCurrency();
    for (int i = 0; i < kChips; ++i) {
        // Stored before the button test, because action() falls back on these values even for
        // places that have no button.
        mChipValues[i] = values[i];
        if (mpChipButtons[i] == nullptr)
            continue;
        SetWidgetText(mpChipButtons[i], ChipCaption(values[i]));
    }
    // The chips on the board show the same kind of amount.
    if (auto* board = dynamic_cast<TBoardGraphics*>(BoardGraphics()))
        board->RefreshChipLabels(inCurrency);
}

void TBottomPanel::RefreshChipButtons(const std::string& /*name*/, void* /*value*/)
{
    TBetStake* stake = CurrentStake();
    // With no stake the captions stay as they are, where writing the zeroed array would blank them
    // all.
    if (stake == nullptr)
        return;
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]);
    SetChipButtonValues(values);
}

// Finds which chip button the client's new value belongs to. With stake values 0, 1, 5 and 10, a
// value of 5 selects index 2; if a value occurs twice, the lower index wins.
void TBottomPanel::OnChipValueChange(const std::string& /*name*/, void* value)
{
    const int64_t chip = ValueOf(value);
    TBetStake* stake = CurrentStake();
    if (stake != nullptr) {
        for (int i = 0; i < kChips; ++i) {
            if (static_cast<int64_t>(stake->chipValues[static_cast<size_t>(i)]) == chip) {
                mSelectedChip = i;
                OnChipSelected(i);
                return;
            }
        }
    }
    // The value is not among the stake's chips, as can happen after a change of stake. The panel
    // falls back to index 1 and gives that chip's value to the client, so that both hold the same
    // choice.
    mSelectedChip = 1;
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[1]));
    OnChipSelected(1);
    std::printf("OnBettingChipValueChange set to DEFAULT = CHIP1\n");
}

// Selects a chip from the panel's side and tells the others: the board about erase mode, the
// client about the value, the layout through OnChipSelected. An index outside 0 to kChips - 1
// changes nothing.
void TBottomPanel::SelectChip(int index)
{
    if (index < 0 || index >= kChips)
        return;
    mSelectedChip = index;
    // Index 0 turns erasing on and any other index turns it off, so every selection has to pass
    // this on.
    if (IBoardGraphics* board = BoardGraphics())
        board->SetEraseMode(index == 0 ? 1 : 0);
    TBetStake* stake = CurrentStake();
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && stake != nullptr)
        client->SetChipValue(static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)]));
    OnChipSelected(index);
}

// Wraps at the end: with six chips, index 5 is followed by 0, the erase choice.
void TBottomPanel::OnNextChip() { SelectChip(mSelectedChip >= kChips - 1 ? 0 : mSelectedChip + 1); }

void TBottomPanel::OnPrevChip() { SelectChip(mSelectedChip <= 0 ? kChips - 1 : mSelectedChip - 1); }

std::vector<std::pair<std::string, int64_t>> TBottomPanel::HigherMinimums(const TBetStake& stake) const
{
    // One bet type of each payout (the types of a payout share their minimum); five numbers only
    // on a double-zero wheel.
    static const struct {
        int type;
        const char* payout;
        bool doubleZeroOnly;
    } kKinds[] = {{2, "17:1", false}, {3, "11:1", false}, {4, "8:1", false}, {5, "6:1", true},
                  {6, "5:1", false},  {7, "2:1", false},  {9, "1:1", false}};
    // The minimum of bet type 1 is the yardstick the others are measured against.
    const int64_t straight = stake.GetMinimal(1);
    std::vector<std::pair<std::string, int64_t>> higher;
    for (const auto& kind : kKinds) {
        if (kind.doubleZeroOnly && !IsDoubleZero())
            continue;
        const int64_t minimum = stake.GetMinimal(kind.type);
        // Only a strictly higher minimum is worth telling. With a yardstick of 1, a 17:1 minimum
        // of 2 is listed and an 11:1 minimum of 1 is not.
        if (minimum > straight)
            higher.emplace_back(kind.payout, minimum);
    }
    return higher;
}

// Puts the higher minimums in one bracket, such as " (17:1 a, 11:1 b)" with a and b the money
// texts. The leading space lets callers append it directly, and with nothing to list the result is
// empty, without brackets.
std::string TBottomPanel::HigherMinimumsText(const TBetStake& stake) const
{
    std::string text;
    for (const auto& [payout, minimum] : HigherMinimums(stake))
        text += (text.empty() ? " (" : ", ") + payout + " " + StakeMoneyText(minimum);
    return text.empty() ? text : text + ")";
}

// Splits the limits into captions of two lines. The first page holds the general minimum and
// maximum, and the higher minimums follow two to a page: three of them make three pages in all,
// the last with an empty second line.
std::vector<TBottomPanel::CaptionPage> TBottomPanel::LimitsPages(const TBetStake* stake) const
{
    const int64_t minimum = stake != nullptr ? static_cast<int64_t>(stake->GetMinimal(1)) : 0;
    std::vector<CaptionPage> pages{{Message(1526, "Min Bet") + ": " + StakeMoneyText(minimum) + " " + GetCurrency(),
                                    MaxBetLine(stake)}};
    // The first page exists even without a stake, with amounts of zero. WriteLimitsButton takes
    // front() of the result and relies on that.
    if (stake == nullptr)
        return pages;
    const auto higher = HigherMinimums(*stake);
    for (size_t i = 0; i < higher.size(); ++i) {
        const std::string line = Message(1526, "Min Bet") + " (" + higher[i].first +
                                 "): " + StakeMoneyText(higher[i].second) + " " + GetCurrency();
        // An even index opens a page and the following odd one fills its second line.
        if (i % 2 == 0)
            pages.push_back({line, ""});
        else
            pages.back().line2 = line;
    }
    return pages;
}

// Shows the first page and remembers the rest for TurnLimitsPage. A null button is stored as well,
// which stops the turning.
void TBottomPanel::WriteLimitsButton(TStyleButton2* button, const TBetStake* stake)
{
    mpLimitsButton = button;
    mLimitsPages = LimitsPages(stake);
    mLimitsPageShown = 0;
    // The clock restarts with the new pages, so the first one gets its full time.
    mLimitsPagesSince = MyUtils::GetTicks();
    if (button == nullptr)
        return;
    button->SetCaption(mLimitsPages.front().line1, 0);
    button->SetCaptionLine2(mLimitsPages.front().line2);
}

// Turns no page by itself: it has to be called repeatedly and works out from the clock which page
// is due.
void TBottomPanel::TurnLimitsPage()
{
    if (mpLimitsButton == nullptr || mLimitsPages.size() < 2)
        return;
    // Whole periods passed, wrapped to the number of pages: with a period of 3000 ms and three
    // pages, 10000 ms give 10000 / 3000 = 3, and 3 % 3 = 0, the first page again.
    const size_t page = (MyUtils::GetTicks() - mLimitsPagesSince) / kLimitsPageMs % mLimitsPages.size();
    // The captions are written only when the page changes, not on each call.
    if (page == mLimitsPageShown)
        return;
    mLimitsPageShown = page;
    mpLimitsButton->SetCaption(mLimitsPages[page].line1, 0);
    mpLimitsButton->SetCaptionLine2(mLimitsPages[page].line2);
}

// Shows a message on the player's box and logs it once for as long as it stands: the same text
// shown again while the box is visible only renews the display.
void TBottomPanel::ShowPlayerMessage(const std::string& line1, const std::string& line2, const std::string& line3,
                                     int ms)
{
    if (mpMessageBox == nullptr || (line1.empty() && line2.empty() && line3.empty()))
        return;
    std::string text = line1 + " | " + line2 + " | " + line3;
    // Has to be worked out before ShowMessage, which makes the box visible and would hide the
    // difference.
    const bool news = !mpMessageBox->isVisible() || text != mLoggedPlayerMessage;
    mpMessageBox->ShowMessage(line1, line2, line3, ms);
    if (news)
        Logf(LOG_INFO, 0, "Player screen: message box: %s", text.c_str());
    mLoggedPlayerMessage = std::move(text);
}

void TBottomPanel::LogBetsOpen() { Logf(LOG_INFO, 0, "Player screen: PLACE YOUR BETS"); }

void TBottomPanel::NoteScreenSaverUp() { mScreenSaverUp = true; }
void TBottomPanel::NoteScreenSaverDown() { mScreenSaverUp = false; }

// Takes a notice away from the panel's own box and from the system GUI's, but only where the box
// shows nothing else. A different message that has replaced the notice stays. The line must
// therefore be the text as displayed, translation and letter case included.
void TBottomPanel::HideNotice(const std::string& line)
{
    for (TMessageBox* box : {mpMessageBox, mpGui != nullptr ? mpGui->GetMessageBox() : nullptr})
        if (box != nullptr && box->ShowsOnly(line))
            box->HideMessage();
}

// The boxes that only bridge a wait go once it is over: the wait between rounds once betting opens
// (it covered the chips and meters for a second into the betting), the bets closed once the winning
// number shows (it stood over the result).
void TBottomPanel::EndWaitNotice() { HideNotice(Message(787, "Please wait...")); }

void TBottomPanel::EndBetsClosedNotice(const std::string& /*name*/, void* /*value*/)
{
    HideNotice(MyUtils::ToUpper(Message(221, "BETS ARE CLOSED")));
}

void TBottomPanel::LogBetsClosed() { Logf(LOG_INFO, 0, "Player screen: NO MORE BETS"); }

void TBottomPanel::LogWinNumberShown(const std::string& /*name*/, void* value)
{
    const int64_t number = ValueOf(value);
    // Accepts the pockets 0 to 36 and 37, which stands for 00; any other value is not logged.
    if (number >= 0 && number <= 37)
        LogWinNumber(static_cast<int>(number));
}

void TBottomPanel::LogWinShown(const std::string& /*name*/, void* value)
{
    const int64_t number = ValueOf(value);
    const int64_t won = mpGameClient != nullptr ? mpGameClient->GetWonCredit() : 0;
    // Logs a win only for a valid number and a positive amount, so a losing round leaves no line
    // here.
    if (number >= 0 && number <= 37 && won > 0)
        Logf(LOG_INFO, 0, "Player screen: YOU WIN %s", AmountText(won).c_str());
}

// Expects 0 to 37: GetNumberColor gives -1 outside that, which would be written as BLACK.
// LogWinNumberShown filters the range before calling.
void TBottomPanel::LogWinNumber(int number)
{
    const int colour = GetNumberColor(number);
    // The temporary string behind c_str() lives until the whole Logf call has finished, so the
    // pointer is valid while it is used.
    Logf(LOG_INFO, 0, "Player screen: NUMBER %s %s", number == 37 ? "00" : std::to_string(number).c_str(),
         colour == 3 ? "GREEN" : colour == 1 ? "RED" : "BLACK");
}

bool TBottomPanel::AttendantMenuOpen() const { return mpGui != nullptr && mpGui->IsMenuOpen(); }

// The one-line form of the minimum, with the higher minimums in brackets behind it; LimitsPages
// spreads the same figures over pages. A missing stake gives an amount of zero and no brackets.
std::string TBottomPanel::MinBetLine(const TBetStake* stake) const
{
    const int64_t minimum = stake != nullptr ? static_cast<int64_t>(stake->GetMinimal(1)) : 0;
    return Message(1526, "Min Bet") + ": " + StakeMoneyText(minimum) + " " + GetCurrency() +
           (stake != nullptr ? HigherMinimumsText(*stake) : std::string());
}

std::string TBottomPanel::MaxBetLine(const TBetStake* stake) const
{
    const int64_t maximum = stake != nullptr ? static_cast<int64_t>(stake->GetLimit(1)) : 0;
    return Message(1527, "Max Bet") + ": " + StakeMoneyText(maximum) + " " + GetCurrency();
}

void TBottomPanel::OnStakeChangeShowMessage()
{
    if (mpMessageBox == nullptr)
        return;
    TBetStake* stake = CurrentStake();
    if (stake == nullptr)
        return;
    // Only the label is put in upper case; the amount, the currency and the bracket keep their own
    // spelling.
    const std::string minimum =
        MyUtils::ToUpper(Message(1526, "Min Bet") + ": ") + StakeMoneyText(stake->GetMinimal(1)) + " " + GetCurrency() +
        HigherMinimumsText(*stake);
    const std::string maximum =
        MyUtils::ToUpper(Message(1527, "Max Bet") + ": ") + StakeMoneyText(stake->GetLimit(1)) + " " + GetCurrency();
    mpMessageBox->ShowMessage(Message(1905, "Stake Changed") + ":", minimum, maximum, 3500);
}

// ---- messages ----------------------------------------------------------------------------------------

void TBottomPanel::OnMessage(const std::string& name, void* value)
{
    // Actions whose value is a SharedStatusText, each with the title shown above its text.
    // ServiceMessage is registered along with them but is handled further down, without reading
    // its value.
    static const char* const kStatusActions[][2] = {
        {"ShowAFTMessage", "Online system message:"}, {"ShowBillMessage", "Bill acceptor message:"},
        {"ShowTicketMessage", "Ticket printer message:"}, {"ShowCoinMessage", "Coin acceptor message:"},
        {"SystemMessage", "System message:"}, {"ShowMessage", ""}};
    for (const auto& [action, title] : kStatusActions) {
        if (name != action)
            continue;
        auto* status = static_cast<SharedStatusText*>(value);
        if (status == nullptr)
            return;
        // The box may be missing, but the status must still reach the ownership test below:
        // returning early here would leak an object the sender has given away.
        if (mpMessageBox != nullptr) {
            if (name == "ShowMessage")
                mpMessageBox->ShowMessage("", status->GetText(), "", status->GetValue());
            else
                mpMessageBox->ShowMessage(title, "", status->GetText(), status->GetValue());
        }
        // The sender gave this one away: nobody else frees it.
        if (status->IsOwnedByReceiver())
            delete status;
        return;
    }
    if (name == "OnSetVirtualCreditCoefficient") {
        // An empty currency, or one of three blanks, counts as not set; the box is then not shown.
        const std::string& currency = GetCurrency();
        const std::string amount =
            "1 " + Message(709, "Credit") + " = " + StakeMoneyText(1);
        // The empty station's chooser sets the base credit again at every round: under the screen
        // saver the box would take the saver away each time.
        if (mpMessageBox != nullptr && !currency.empty() && currency != "   " && !mScreenSaverUp)
            mpMessageBox->ShowMessage("", amount + " " + currency, "", 2000);
        // The labels are renewed even when the box was held back, so the figures are right once
        // the screen saver goes.
        TBetStake* stake = CurrentStake();
        if (mpCreditValueLabel != nullptr)
            SetWidgetText(mpCreditValueLabel, MyUtils::ToLower(amount) + " " + currency);
        if (mpMinBetLabel != nullptr && stake != nullptr)
            SetWidgetText(mpMinBetLabel, MinBetLine(stake));
        if (mpMaxBetLabel != nullptr && stake != nullptr)
            SetWidgetText(mpMaxBetLabel, MaxBetLine(stake));
        return;
    }
    // Placed after the two branches above because they have work to do without a box, freeing the
    // status and renewing labels; what follows only shows messages.
    if (mpMessageBox == nullptr)
        return;
    // The wait between rounds and at a change of wheel says so ("Please wait...", as message 787
    // reads everywhere else): without a text of its own in the language, the box came up empty.
    // Neither stands over the attendant's menu, which the rounds go on under.
    const std::string pleaseWait = Message(787, "Please wait...");
    if (name == "SAPrepareClientRecoverBets") {
        // Only a kiosk with a non-zero value gets this message; the value itself is shown as the
        // middle line.
        if (!IsKioskMode() || ValueOf(value) == 0)
            return;
        ShowPlayerMessage(Message(786, ""), MyUtils::IntToStr(ValueOf(value)), pleaseWait, 6000);
    } else if (name == "ServiceMessage") {
        mpMessageBox->ShowMessage("", "Calling attendant!!", "", 3000);
    } else if (name == "SAOnRNGChange") {
        if (!AttendantMenuOpen())
            ShowPlayerMessage("", pleaseWait, "", 1000);
    } else if (name == "SAGameInitWaiting") {
        // These layouts show no notice between rounds, though a change of wheel is still announced
        // in them by the branch above.
        if (LayoutVariant == 7 || LayoutVariant == 8 || LayoutVariant == 9)
            return;
        // Nobody waits at an empty station under its screen saver: the box, a notice, took the
        // saver away every round, a few seconds after it came.
        if (!AttendantMenuOpen() && !mScreenSaverUp)
            ShowPlayerMessage("", pleaseWait, "", 1000);
    }
}

// ---- lock, sound, credits ---------------------------------------------------------------------------

void TBottomPanel::ToggleLock()
{
    // Locking takes two presses. The first only sets mLockPending, starts the timeout and asks for
    // another press; a second press before the timeout goes on to the lock itself. A press while
    // the user lock is already set skips the waiting step.
    if (mpGameClient == nullptr)
        return;
    TLocks& locks = mpGameClient->GetLocks();
    constexpr uint32_t kUserLock = TAnyGameClient::LOCK_USER;
    if (mLockPending || locks.IsLocked(kUserLock)) {
        if (mpMessageBox != nullptr) {
            mpMessageBox->HideMessage();
            if (locks.GetLockLevelExcept(kUserLock) > 0)
                mpMessageBox->ShowMessage("", "Playboard is locked", "", 4000, 0, 207, 0);
        }
        locks.Lock(kUserLock);
        mLockPending = false;
        return;
    }
    mLockPending = true;
    // One timeout task at a time: while an earlier one has yet to run, a new first press relies on
    // it and adds none.
    if (mpApp != nullptr && mpLockPendingTask == nullptr) {
        mpLockPendingTask = new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnLockPendingTask,
                                                                     kLockPendingMs,
                                                                     wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                     "TBottomPanel::ResetLockPending,4000");
        mpApp->AddTask(mpLockPendingTask, 0);
    }
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("", "Press lock again to lock...", "", 4000, 0, 713, 0);
}

// Acts only in layouts that have both the panel and the button that hides it; elsewhere the
// panel's visibility is not this method's to change.
void TBottomPanel::ShowCreditsPanel()
{
    if (mpCreditsPanel != nullptr && mpCreditsVisibilityButton != nullptr)
        mpCreditsPanel->setVisible(true);
}

void TBottomPanel::ToggleCreditsPanel()
{
    if (mpCreditsPanel != nullptr && mpCreditsVisibilityButton != nullptr)
        mpCreditsPanel->setVisible(!mpCreditsPanel->isVisible());
}

void TBottomPanel::OnLockPendingTask()
{
    // The one-shot task is the task manager's to delete once it has run.
    mpLockPendingTask = nullptr;
    // Comes after the pointer is cleared, so the destructor will not try to remove a finished task
    // and ToggleLock can start a new one.
    ResetLockPending();
}

bool TBottomPanel::IsBlinkDue()
{
    // A stamp of 0 means that no blink is scheduled.
    if (mBlinkStamp == 0)
        return false;
    // A stamp the tick counter has wrapped past is moved to the tick count (logged), and that
    // call answers false.
    return MyUtils::TimeElapsed(mBlinkStamp, 0, false);
}

// ---- game start ----------------------------------------------------------------------------------------

namespace {

// Null when there is no application, no wheel manager or no current link; callers must test the
// result.
MasterLinkPtr CurrentLink(wsfwk_sdl2::TApplication* app)
{
    auto* wheels = app != nullptr ? dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1")) : nullptr;
    return wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
}

void QueueGameStart(wsfwk_sdl2::TApplication* app)
{
    // The local pointer holds on to the link for the length of the call. Without a link the result
    // is -1 and takes the failure path below.
    MasterLinkPtr link = CurrentLink(app);
    const int result = link ? whclient_GameStart(link.get()) : -1;
    // Logged as sent only when the link took the call.
    if (result == 0) {
        Logf(LOG_SILENT, 0, "GAME_START signal sent to wheelhost.");
        // Posted only after a successful send, so listeners can take it to mean that the signal
        // went out.
        if (app != nullptr)
            app->PostAction("AfterGameStartPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    } else {
        Logf(LOG_WARN, 0, "GAME_START signal not sent to wheelhost (%d).", result);
    }
}

// A button the player could press right now: it exists, is visible and is active.
bool Usable(gcn::Widget* widget) { return widget != nullptr && widget->isVisible() && IsWidgetActive(widget); }

} // namespace

// Handles the start button outside the screen. It needs credit and a bet, or bets that can be
// repeated, and is ignored in kiosk mode. The start is sent at once if the on-screen button is
// usable; otherwise it is left pending for SendGameStart.
void TBottomPanel::OnGameStartPressedPlugin()
{
    if (mpGameClient == nullptr)
        return;
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    if (balance == nullptr || balance->GetCredits().Sum() == 0)
        return;
    if (IsKioskMode())
        return;
    // Nothing on the board yet: the last game's bets again.
    if (mpGameClient->GetBetCredit() == 0) {
        TRaravizeClient* client = RaravizeClient();
        // A negative result means that no bets were put back, so there is nothing to start.
        if (client == nullptr || client->RepeatOrDoubleAll() < 0)
            return;
    }
    if (mpStartButton == nullptr)
        return;
    if (Usable(mpStartButton))
        QueueGameStart(mpApp);
    else
        mGameStartPending = true;
}

void TBottomPanel::SendGameStart()
{
    // A pending start is sent whatever the kiosk mode: the outside button only leaves one pending
    // outside kiosk mode.
    if (Usable(mpStartButton) && mGameStartPending)
        QueueGameStart(mpApp);
    // Cleared whether or not the start was sent, so a pending request gets a single chance.
    mGameStartPending = false;
    if (mpApp != nullptr)
        mpApp->PostAction("VideoZoomOut", nullptr, wsfwk_sdl2::AHT_ANY);
}

// ---- numbers -------------------------------------------------------------------------------------------

int TBottomPanel::GetNumberColor(int number)
{
    // The results are 3 for green, 1 for red, 0 for black and -1 for a number outside 0 to 37.
    if (number == 0 || number == 37)
        return 3;
    // In these two ranges the odd numbers are red: 7 is red and 20 is black.
    if ((number >= 1 && number <= 10) || (number >= 19 && number <= 28))
        return number % 2 == 1 ? 1 : 0;
    // Here the parity is reversed: 12 is red and 29 is black.
    if ((number >= 11 && number <= 18) || (number >= 29 && number <= 36))
        return number % 2 == 0 ? 1 : 0;
    return -1;
}

// Picks at random one of the groups the number falls into, so repeated calls may differ. For 14
// the choices are "red", "10-20", "2,4,6,.." and "13-24".
std::string TBottomPanel::GetBetFieldName(int number)
{
    const int colour = GetNumberColor(number);
    const std::string colourText = colour == 0 ? "black" : colour == 1 ? "red" : "green";
    const std::string range = (number <= 9 || number == 37) ? "0-9" : number <= 20 ? "10-20" : "21-36";
    // Zero is kept out of the even group and 37 is odd, so both get the "0,1,3,.." text.
    const bool even = number >= 2 && number <= 36 && number % 2 == 0;
    const std::string parity = even ? "2,4,6,.." : "0,1,3,..";
    const bool hasDozen = number >= 1 && number <= 36;
    const std::string dozen = !hasDozen ? "" : number <= 12 ? "1-12" : number <= 24 ? "13-24" : "25-36";
    // 0 and 37 have no dozen, so they draw from three choices only; a fourth would return an empty
    // text.
    const int r = hasDozen ? std::rand() % 4 : std::rand() % 3;
    switch (r) {
    case 0: return colourText;
    case 1: return range;
    case 2: return parity;
    default: return dozen;
    }
}

// The sum of the credits in the balance manager, or 0 when the client or its manager is missing.
// AvailableCredits does the same for the part its manager calls available.
int64_t TBottomPanel::Credits() const
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    return balance != nullptr ? balance->GetCredits().Sum() : 0;
}

int64_t TBottomPanel::AvailableCredits() const
{
    TBalanceManager* balance = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    return balance != nullptr ? balance->GetAvailableCredits().Sum() : 0;
}

int64_t TBottomPanel::BetCredit() const { return mpGameClient != nullptr ? mpGameClient->GetBetCredit() : 0; }

// Without a client the panel counts as unlocked.
int TBottomPanel::LockLevel() const { return mpGameClient != nullptr ? mpGameClient->GetLocks().GetLockLevel() : 0; }

// Tells whether the station is locked in a way that still lets the player cash out. It is false
// when nothing is locked, so OnClientLock takes a true answer as the reason to keep the overlay
// hidden.
bool TBottomPanel::LockKeepsCashOut() const
{
    // Read once, so the test for a lock and the question to the balance manager concern the same
    // level.
    const int level = LockLevel();
    TBalanceManager* ledger = mpGameClient != nullptr ? mpGameClient->GetBalanceManager() : nullptr;
    return level != 0 && ledger != nullptr && ledger->LocksAllowCashOut(level);
}

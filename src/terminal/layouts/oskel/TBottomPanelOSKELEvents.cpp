// The OSKEL panel following the round: bets open and closed, the winning number, the after-game
// test, locks and the screen saver's reset.
#include "layouts/oskel/TBottomPanelOSKEL.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/actionevent.hpp>

// Lets the after-game phase end once the jackpot film is hidden; a panel without a film is done at
// once.
bool TBottomPanelOSKEL::IsAfterGameDone() { return !mpJackpotFilm || !mpJackpotFilm->isVisible(); }

void TBottomPanelOSKEL::OnBetsOpen()
{
    // The history is reloaded only when the bar holds few numbers; otherwise the entries added by
    // OnWinNumber are kept.
    if (mpBar && mpBar->HasFewNumbers())
        RefreshWinNumberHistory(true, true);
    // Three seconds into the betting time the bet and win meters fall back to 0.
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanelOSKEL>(
                           this, &TBottomPanelOSKEL::OnClearBetValueToDisplay, kClearMetersMs,
                           wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                           "TBottomPanelOSKEL::OnClearBetValueToDisplay, 3000"),
                       0);
}

void TBottomPanelOSKEL::OnBetsClosed()
{
    if (mpLastWin)
        mpLastWin->ShowImage(TStyleImageList::kNothing);
    // An empty newest entry, filled by the winning number when it comes.
    if (mpBar)
        mpBar->PushNumber(-1, 0);
    // A first chip worth 0 cannot be bet with, so the second is taken: "btnChip2" becomes index 1
    // in Dispatch. The event goes through action(), so the guards there can still stop it.
    if (mSelectedChip == 0 && ChipValue(0) == 0)
        action(gcn::ActionEvent(this, "btnChip2"));
    TBottomPanel::OnBetsClosed();
}

void TBottomPanelOSKEL::OnWinNumber(const std::string& /*name*/, void* value)
{
    // The number is carried in the pointer value itself; there is no object behind it to read or
    // free.
    const auto number = static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
    // Accepts 0 to 37. This also keeps out -1, which OnBetsClosed uses for the empty entry.
    if (number < 0 || number > 37)
        return;
    if (mpBar)
        mpBar->AddNumber(static_cast<int>(number), 0);
    if (mpLastWin)
        mpLastWin->ShowImage(WinPictureIndex(static_cast<int>(number)));
}

void TBottomPanelOSKEL::OnClientLock()
{
    TBottomPanel::OnClientLock();
    for (TStyleLabel* label : {mpChipValueLabel, mpCreditLabel, mpWinLabel, mpBetLabel})
        if (label != nullptr)
            label->setVisible(false);
}

void TBottomPanelOSKEL::OnClientUnlock()
{
    TBottomPanel::OnClientUnlock();
    for (TStyleLabel* label : {mpChipValueLabel, mpCreditLabel, mpWinLabel, mpBetLabel})
        if (label != nullptr)
            label->setVisible(true);
}

// Puts the player's choices back to a fixed start: lateral width 0 and the second chip.
void TBottomPanelOSKEL::OnScreenSaverShow()
{
    TRaravizeClient* client = RaravizeClient();
    if (client != nullptr)
        client->SetLateralWidth(0);
    if (mpApp != nullptr)
        mpApp->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
    // Index 1 is the chip "btnChip2" selects. The direct call avoids action(), so neither the lock
    // guard nor the insert-credit hint comes into play.
    if (mpChipValueLabel != nullptr)
        TakeChip(1);
}

// The QUENDO panel's buttons, per-frame logic and captions, as far as the screen's construction
// needs them: the chips select their chip (the first value chip also by the constructor's made-up
// press), start, statistics, credits, volume and the credit toggle reach their base operations;
// each frame the status text, the time bar, the meters and the game id follow the round.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/Utf8.h"
#include "game/automaton/TGameSA.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/comp/TStyleRadioButton.h"
#include "layouts/quendo/QuendoRules.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "screen/panels/TRNGMenuPanel.h"

#include <guichan/actionevent.hpp>

#include <cmath>

namespace {

MasterLinkClient* QuendoLink()
{
    auto* wheels =
        gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
    const MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    return link.get();
}

void TextIfChanged(TStyleGlyphLabel* label, const std::string& text)
{
    if (label != nullptr && label->GetText() != text)
        label->SetText(text, 0);
}

} // namespace

void TBottomPanelQUENDO::action(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    if (id.rfind("btnChip", 0) == 0 && id.size() == 8 && id[7] >= '1' && id[7] <= '6') {
        const int index = id[7] - '1';
        SelectChip(index);
        if (TStyleRadioButton* chip = pBtnChip[static_cast<size_t>(index)]; chip != nullptr && !chip->isSelected())
            chip->SetSelected(true);
        return;
    }
    if (id == "btnStart") {
        if (btnStart != nullptr && btnStart->IsActive())
            SendGameStart();
        return;
    }
    if (id == "btnStatistics") {
        if (mpStatistics) {
            if (mpStatistics->isVisible())
                mpStatistics->Hide();
            else {
                mpStatistics->requestMoveToTop();
                mpStatistics->Show();
            }
        }
        return;
    }
    if (id == "btnCreditsVisibility") {
        ToggleCreditsPanel();
        return;
    }
    if (id == "btnMute") {
        ToggleMute();
        return;
    }
    if (id == "btnSetRNG") {
        if (mpRNGMenu && btnSetRNG != nullptr && btnSetRNG->isVisible())
            mpRNGMenu->Show();
        return;
    }
    TBottomPanel::action(event);
}

void TBottomPanelQUENDO::ResetMuteButton()
{
    if (btnMute != nullptr)
        btnMute->SetState(1);
}

void TBottomPanelQUENDO::logic()
{
    TBottomPanel::logic();
    if (!isVisible() || mpGameClient == nullptr)
        return;
    MasterLinkClient* link = QuendoLink();
    const int16_t phase = whclient_GetPhase(link);
    mLastPhaseCode = phase;
    auto* automaton = gApplication != nullptr ? dynamic_cast<TGameSA*>(gApplication->FindModule("GameSA1")) : nullptr;
    if (automaton != nullptr) {
        // A phase without a text of its own leaves the line as it is.
        if (phase > 0)
            TextIfChanged(pMainText, automaton->GetStatusText(phase));
        if (plRegistrationInfo != nullptr && plRegistrationInfo->isVisible())
            TextIfChanged(plRegistrationInfo,
                          MyUtils::ToUpper(Message(768, "Game") + ": " + std::to_string(automaton->GetGameId())));
    }
    if (mpTimeBar) {
        TRaravizeClient* client = RaravizeClient();
        if (client != nullptr && client->CanPlaceBets())
            mpTimeBar->SetPercent(whclient_GetTimeBarPercent(link), true);
        else if (mpTimeBar->GetCurrentPercent() != 0.0)
            mpTimeBar->SetPercent(0, false);
    }
    // The meters: credits or cents of money, as the credit toggle shows them.
    const int8_t divisor = mShowInCredits ? 1 : 100;
    auto shown = [this](int64_t credits) -> int64_t {
        if (mShowInCredits)
            return mpGameClient->ToVirtualCredits(credits);
        return std::llround(mpGameClient->CreditsToMoney(credits) * 100.0);
    };
    TBalanceManager* balance = mpGameClient->GetBalanceManager();
    const int64_t credit = balance != nullptr ? balance->GetCredits().Sum() : 0;
    const int64_t bet = mpGameClient->GetBetCredit();
    if (bet != 0)
        mLastBetCredit = bet;
    if (mOdometers[0] != nullptr)
        mOdometers[0]->SetValue(shown(credit), divisor, true);
    if (mOdometers[1] != nullptr)
        mOdometers[1]->SetValue(shown(bet), divisor, true);
    if (mOdometers[2] != nullptr)
        mOdometers[2]->SetValue(shown(mLastWinCredit), divisor, true);
    TextIfChanged(mMeterValues[4], AmountText(mLastBetCredit));
    if (btnStart != nullptr) {
        TRaravizeClient* client = RaravizeClient();
        const bool startable = mStartButtonDisabled == 0 && client != nullptr && client->CanPlaceBets() && bet > 0 &&
                               !IsGameStartPending();
        if (btnStart->IsActive() != startable)
            btnStart->SetActive(startable);
    }
}

void TBottomPanelQUENDO::SetCaptions()
{
    if (btnLang != nullptr)
        btnLang->SetCaption(Message(3, "SELECT LANGUAGE"), 0);
    const std::array<std::pair<int32_t, const char*>, 6> meters = {
        std::pair<int32_t, const char*>{1011, "Credit"}, {1013, "BET"}, {1012, "WIN"},
        {1016, "MAX WIN"}, {1014, "LAST BET"}, {1010, "LAST WIN"}};
    for (size_t i = 0; i < meters.size(); ++i)
        TextIfChanged(mMeterCaptions[i], MyUtils::ToUpper(Message(meters[i].first, meters[i].second)));
    TextIfChanged(plMalfunctionLabel, Message(765, "Malfunction voids all payments"));
    TextIfChanged(plLuckyBetValue, MyUtils::ToUpper(Message(1526, "Min Bet") + ": 100 credits"));
    TextIfChanged(plJackpotLable, MyUtils::ToUpper(Message(944, "Jackpot")));
}

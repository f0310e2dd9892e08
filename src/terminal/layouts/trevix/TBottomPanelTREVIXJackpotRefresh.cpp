// The TREVIX player screen's jackpot box, refreshed on the draw thread before the children draw:
// the gold and silver pot displays (form and value), the lucky-number button, the active and
// disabled jackpot panels with their level selectors and the announced level's minimum bet. It
// reads the jackpot client's cached values; forms and texts are handed on only when they change.
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/trevix/TrevixFrameRules.h"

#include <cstdio>

namespace {

TJackpotClient* TxJackpot(wsfwk_sdl2::TApplication* app)
{
    return app != nullptr ? dynamic_cast<TJackpotClient*>(app->FindModule("JackpotClient1")) : nullptr;
}

} // namespace

void TBottomPanelTREVIX::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    if (TJackpotClient* jackpot = TxJackpot(mpApp); jackpot != nullptr && mpGameClient != nullptr) {
        RefreshPotForm(*jackpot);
        RefreshPotValues(*jackpot);
        RefreshLuckyButton(*jackpot);
        RefreshJackpotMinBet(*jackpot, RefreshJackpotPanels(*jackpot));
    }
    TBottomPanel::drawLogic(graphics);
}

void TBottomPanelTREVIX::RefreshPotForm(TJackpotClient& jackpot)
{
    if (PotCyphersGold == nullptr && PotCyphersSilver == nullptr)
        return;
    const trevix::PotFraction fraction = trevix::SanePotFraction(mJackpotNumerator, mJackpotDenominator);
    const bool inCredits = trevix::PotsInCredits(mShowInCredits, mJackpotCurrencySign);
    std::string suffix;
    double scale = 1.0;
    if (inCredits) {
        // The display sets its suffix off with a blank of its own.
        suffix = MyUtils::TrimCopy(MyUtils::ToLower(Message(1011, "Credit")));
        scale = trevix::PotCreditScale(mpGameClient->ToVirtualCredits(mpGameClient->MoneyToCredits(100.0)), fraction);
    }
    TStyleCyphers2* displays[2] = {PotCyphersGold, PotCyphersSilver};
    for (int level = 0; level < 2; ++level) {
        TStyleCyphers2* display = displays[level];
        if (display == nullptr)
            continue;
        if (!inCredits)
            suffix = trevix::PotCurrencyShown(jackpot.GetLevelPot(level)) ? MyUtils::TrimCopy(GetCurrency()) : std::string();
        const int decimals = inCredits ? 0 : mJackpotDecimalPlaces;
        // A suffix is a rendered texture and a scale redisplays the value: only changes are applied.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "|%d|%.17g", decimals, scale);
        const std::string look = suffix + numbers;
        if (look == mPotLook[level])
            continue;
        mPotLook[level] = look;
        display->SetSuffix(suffix, "");
        display->SetDecimals(decimals);
        display->SetScale(scale);
    }
}

void TBottomPanelTREVIX::RefreshPotValues(TJackpotClient& jackpot)
{
    if (PotCyphersGold == nullptr && PotCyphersSilver == nullptr)
        return;
    const trevix::PotFraction fraction = trevix::SanePotFraction(mJackpotNumerator, mJackpotDenominator);
    if (fraction.corrected && !mBadPotFractionLogged) {
        mBadPotFractionLogged = true;
        Logf(LOG_WARN, 0, "Player screen: the jackpot pot fraction %d/%d cannot be used, the pots show 1/1",
             mJackpotNumerator, mJackpotDenominator);
    }
    TStyleCyphers2* displays[2] = {PotCyphersGold, PotCyphersSilver};
    for (int level = 0; level < 2; ++level) {
        TStyleCyphers2* display = displays[level];
        if (display == nullptr)
            continue;
        // The money of the pot's whole credits, to the cent, times the fraction.
        const double money = static_cast<double>(jackpot.GetLevelPot(level)) / 100.0;
        const int64_t cents = trevix::MoneyCents(mpGameClient->CreditsToMoney(mpGameClient->MoneyToCredits(money)));
        const int64_t v = trevix::PotValue(cents, fraction);
        // A value set at once is not rolled to in the same frame: the display would measure the
        // distance from the digits it showed before and first drop 500 below the pot.
        if (trevix::PotJumps(display->GetValue(), display->GetUnscaledValue(), v))
            display->SetValue(v, true);
        else
            display->RollToValue(v);
    }
}

void TBottomPanelTREVIX::RefreshLuckyButton(TJackpotClient& jackpot)
{
    if (btnLuckyNumber == nullptr)
        return;
    trevix::LuckyFacts facts;
    facts.hint = jackpot.ShowLuckyHint();
    facts.lucky = jackpot.GetLuckyNumber();
    facts.captionEmpty = btnLuckyNumber->GetCaption().empty();
    facts.level1Announced = jackpot.IsLevel1Announced();
    facts.hintLevel1 = jackpot.ShowLuckyHintLevel1();
    facts.level2Announced = jackpot.IsLevel2Announced();
    facts.hintLevel2 = jackpot.ShowLuckyHintLevel2();
    facts.modeLevel0 = jackpot.GetMode(0);
    facts.hasLucky = jackpot.HasLuckyNumber();
    facts.questionMarkWhenHidden = mQuestionMarkWhenHidden;
    const trevix::LuckyLook look = trevix::LuckyButtonLook(facts);

    using Look = trevix::LuckyLook;
    gcn::Font* font = look.font == Look::Font::Large   ? GetFont(App46)
                      : look.font == Look::Font::Small ? GetFont(App18)
                                                       : nullptr;
    if (font != nullptr && btnLuckyNumber->getFont() != font)
        btnLuckyNumber->setFont(font);
    if (look.disabledImage == Look::Image::None && btnLuckyNumber->GetImageDisabled() != nullptr)
        btnLuckyNumber->SetImageDisabled(nullptr);
    else if (look.disabledImage == Look::Image::Highlight &&
             btnLuckyNumber->GetImageDisabled() != btnLuckyNumber->GetImageHighlight())
        btnLuckyNumber->SetImageDisabled(btnLuckyNumber->GetImageHighlight());
    switch (look.caption) {
    case Look::Caption::Keep:
        break;
    case Look::Caption::Text:
        if (btnLuckyNumber->GetCaption() != look.text)
            btnLuckyNumber->SetCaption(look.text, 0);
        break;
    case Look::Caption::FieldName:
        btnLuckyNumber->SetCaption(GetBetFieldName(facts.lucky), 0);
        break;
    case Look::Caption::Number: {
        // Shown once per number: the caption and its colour picture stay until the number changes.
        const std::string shown = facts.lucky < 0    ? std::string()
                                  : facts.lucky == 37 ? std::string("00")
                                                      : MyUtils::IntToStr(facts.lucky);
        if (btnLuckyNumber->GetCaption() != shown)
            ShowLuckyNumber(GetFont(App46));
        break;
    }
    }
}

int TBottomPanelTREVIX::RefreshJackpotPanels(TJackpotClient& jackpot)
{
    trevix::JackpotFacts facts;
    facts.hasLucky = jackpot.HasLuckyNumber();
    facts.showAnnounce = jackpot.ShowAnnounce();
    facts.level1Announced = jackpot.IsLevel1Announced();
    facts.showAnnounceLevel1 = jackpot.ShowAnnounceLevel1();
    facts.level2Announced = jackpot.IsLevel2Announced();
    facts.showAnnounceLevel2 = jackpot.ShowAnnounceLevel2();
    facts.available = jackpot.IsAvailable();
    facts.availableLevels = jackpot.GetAvailableLevels();
    facts.modeLevel0 = jackpot.GetMode(0);
    facts.hasGold = btnSelectorGold != nullptr;
    facts.hasSilver = btnSelectorSilver != nullptr;
    const trevix::JackpotPanels panels = trevix::JackpotPanelsShown(facts);
    auto show = [](TPanelBase* panel, const std::optional<bool>& visible) {
        if (panel != nullptr && visible && panel->isVisible() != *visible)
            panel->SetVisible(*visible);
    };
    show(mpJackpotBack.get(), panels.back);
    show(mpJackpotBackDisabled.get(), panels.backDisabled);
    if (panels.goldSelector)
        SetVisibleIfChanged(btnSelectorGold, *panels.goldSelector);
    if (panels.silverSelector)
        SetVisibleIfChanged(btnSelectorSilver, *panels.silverSelector);
    return panels.level;
}

void TBottomPanelTREVIX::RefreshJackpotMinBet(TJackpotClient& jackpot, int level)
{
    if (level < 0 || plJackpotMinBet == nullptr)
        return;
    const int64_t minimum = jackpot.GetMinBetCents(level);
    const int64_t centsPerCredit =
        trevix::MoneyCents(mpGameClient->CreditsToMoney(mpGameClient->FromVirtualCredits(1)));
    // The count is worked out again only when its inputs change.
    if (minimum != mMinBetInputs[0] || centsPerCredit != mMinBetInputs[1] || level != mMinBetInputs[2]) {
        mMinBetInputs[0] = minimum;
        mMinBetInputs[1] = centsPerCredit;
        mMinBetInputs[2] = level;
        const std::optional<int64_t> count = trevix::MinBetCredits(minimum, centsPerCredit);
        mMinBetCount = count.value_or(0);
    }
    // A credit worth nothing leaves the line as it is.
    if (mMinBetCount <= 0)
        return;
    const std::string head = Message(1526, "Min Bet") + ": ";
    SetTextIfChanged(plJackpotMinBet,
                     mShowInCredits ? head + MyUtils::IntToStr(mMinBetCount) + " " +
                                          MyUtils::ToLower(Message(709, "Credit"))
                                    : head + StakeMoneyText(mMinBetCount) + " " + MyUtils::ToUpper(GetCurrency()));
}

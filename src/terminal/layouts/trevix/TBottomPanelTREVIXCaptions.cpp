// The TREVIX player screen's texts in the current language, rewritten at each "LanguageChanged"
// (draw thread): the language button, the meter captions, START and last game, the stake labels,
// the control, special-bet and wide-bet captions, the bet mode, the malfunction and terminal
// labels. The construction gives the same texts; this keeps them in the language chosen since.
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "game/bets/TBetStake.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "lang/TLangMessages.h"
#include "layouts/trevix/TrevixCaptions.h"

namespace {

void SplitOnto(TStyleButton2* button, const std::string& text)
{
    if (button == nullptr)
        return;
    const auto [first, second] = trevix::SplitCaption(text);
    button->SetCaption(first, 0);
    button->SetCaptionLine2(second);
}

void WholeOnto(TStyleButton2* button, const std::string& text)
{
    if (button != nullptr)
        button->SetCaption(text, 0);
}

void CopyOnto(TStyleButton2* to, const TStyleButton2* from)
{
    if (to == nullptr || from == nullptr)
        return;
    to->SetCaption(from->GetCaption(), 0);
    to->SetCaptionLine2(from->GetRequestedCaptionLine2());
}

void LabelText(TStyleLabel* label, const std::string& text)
{
    if (label != nullptr)
        label->SetText(text, 0);
}

} // namespace

void TBottomPanelTREVIX::SetCaptions()
{
    auto lower = [this](int32_t id, const char* text) { return MyUtils::ToLower(Message(id, text)); };
    auto upper = [this](int32_t id, const char* text) { return MyUtils::ToUpper(Message(id, text)); };

    if (btnLang != nullptr) {
        // The language's own name, drawn in that language's caption pictures.
        auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
        btnLang->mLanguage = lang != nullptr ? lang->GetCurrentLanguage() : btnLang->mLanguage;
        btnLang->SetCaption("SELECT LANGUAGE", 3);
    }
    // The meter block's captions: credit, bet, win, max win, last bet, last win.
    LabelText(mMeterCaptions[0], mShowInCredits ? lower(1011, "Credit") : GetCurrency());
    LabelText(mMeterCaptions[1], lower(1013, "BET"));
    LabelText(mMeterCaptions[4], lower(1014, "LAST BET"));
    LabelText(mMeterCaptions[2], lower(1012, "WIN"));
    LabelText(mMeterCaptions[5], lower(1010, "LAST WIN"));
    LabelText(mMeterCaptions[3], lower(1016, "MAX WIN"));
    WholeOnto(btnStart, upper(628, "START"));
    WholeOnto(btnLastGame, upper(1741, "Last Game"));

    LabelText(plCreditValue,
              MyUtils::ToLower("1 " + Message(709, "Credit") + " = " + StakeMoneyText(1)) + " " + GetCurrency());
    TBetStake* stake = CurrentStake();
    LabelText(plMinBet, MinBetLine(stake));
    LabelText(plMaxBet, MaxBetLine(stake));

    SplitOnto(btnShowPossibleWins, upper(699, "Show Wins"));
    SplitOnto(btnLock, std::string());   // the lock shows its picture only, in every language
    SplitOnto(btnHelp, lower(677, "Help"));
    SplitOnto(btnRepeat, lower(696, "Repeat Add"));
    SplitOnto(btnClear, lower(695, "Delete"));
    SplitOnto(btnNeighb, lower(694, "Neighbours"));
    SplitOnto(btnTrack, lower(697, "Track view"));
    SplitOnto(btnRepeatTrack, lower(696, "Repeat Add"));
    SplitOnto(btnTrackTrack, lower(698, "Table View"));
    SplitOnto(btnUndo, lower(1714, "Undo"));
    SplitOnto(btnMax, lower(693, "Crown"));
    SplitOnto(btnPay, upper(717, "Cash Out"));
    if (btnBetMode != nullptr)
        btnBetMode->SetCaption(btnBetMode->isSelected() ? lower(1706, "Drag&Drop") : lower(1707, "Paint"));

    if (mDoubleZero) {
        // The double zero's games: one line on the racetrack.
        SplitOnto(btnBigSeries, lower(1716, "Double Zero Game"));
        WholeOnto(btnBigSeriesTrack, lower(1716, "Double Zero Game"));
        SplitOnto(btnSeries58, lower(1715, "Zero Game"));
        WholeOnto(btnSeries58Track, lower(1715, "Zero Game"));
        SplitOnto(btnOrphans1, lower(690, "Orphans plain"));
        WholeOnto(btnOrphansTrackPlain, lower(690, "Orphans plain"));
        SplitOnto(btnOrphans, lower(691, "Orphans cheval"));
        WholeOnto(btnOrphansTrackCheval, lower(691, "Orphans cheval"));
    } else {
        // The single zero's racetrack twins take the board's two lines where they have room.
        SplitOnto(btnZerroGame, lower(688, "Zero game"));
        WholeOnto(btnZeroGameTrack, lower(688, "Zero game"));
        SplitOnto(btnBigSeries, lower(689, "Big series"));
        CopyOnto(btnBigSeriesTrack, btnBigSeries);
        SplitOnto(btnSeries58, lower(692, "Serie 5/8"));
        WholeOnto(btnSeries58Track, lower(692, "Serie 5/8"));
        SplitOnto(btnOrphans1, lower(690, "Orphans plain"));
        CopyOnto(btnOrphansTrackPlain, btnOrphans1);
        SplitOnto(btnOrphans, lower(691, "Orphans cheval"));
        CopyOnto(btnOrphansTrackCheval, btnOrphans);
    }

    static const struct {
        int32_t id;
        const char* text;
    } kWide[] = {{1701, "+0"}, {1702, "+1"}, {1703, "+2"}, {1704, "+4"}, {1705, "+6"}};
    for (size_t i = 0; i < btnWideBet.size(); ++i)
        if (btnWideBet[i] != nullptr)
            btnWideBet[i]->SetCaption(lower(kWide[i].id, kWide[i].text));

    LabelText(plMalfunction, Message(765, "Malfunction voids all plays and pays"));
    LabelText(plTerminal, upper(790, "Terminal"));
}

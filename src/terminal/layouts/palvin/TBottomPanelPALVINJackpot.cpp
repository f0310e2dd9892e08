// The PALVIN player screen's jackpot display: the two boxes in the upper left (the jackpot box and
// its second, "disabled" look) with their pot displays, bet lines and the lucky number, and the
// jackpot win video with its two texts. The per-frame display fills them.
#include "layouts/palvin/TBottomPanelPALVIN.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "layouts/palvin/PalvinRules.h"
#include "screen/panels/TVideoPanel.h"

#include <guichan/graphics.hpp>

namespace {

const gcn::Color kPvJpWhite(255, 255, 255, 255);
const gcn::Color kPvJpBlack(0, 0, 0, 255);

char PvDecimalSeparator()
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetParam("SYSTEM_DECIMAL_SEPARATOR", station::kReadAll) : nullptr;
    const std::string text = p != nullptr && !p->IsNull() ? p->AsString() : std::string(",");
    return text.empty() ? ',' : text[0];
}

} // namespace

bool TBottomPanelPALVIN::IsAfterGameDone()
{
    // No video: nothing holds the round.
    return mpJackpotFilm == nullptr || !mpJackpotFilm->isVisible();
}

void TBottomPanelPALVIN::MakeJackpotDisplay()
{
    auto box = [this](const char* picture) {
        auto panel = std::make_unique<TPanelBase>(this, 100, 158, 271, 60);
        panel->SetVisible(false);
        if (gcn::Image* background = gcn::TImage::LoadCached(picture, true, 1))
            panel->SetBackgroundImage(background);   // the box keeps this reference
        return panel;
    };
    mpJackpotBox = box("JackpotBack.png");
    mpJackpotBoxDisabled = box("JackpotBackDisabled.png");

    // The win video over the screen, with its two texts when it loads.
    mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, getWidth(), getHeight());
    if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 152, getWidth(), 720) == 0) {
        mpJackpotFilm->StopVideo();
        mpJackpotFilm->SetAutoZoom(0);
        // Hidden at once: at start-up there is nothing to fade, and the round must not wait for it.
        mpJackpotFilm->SetVisible(false);
        auto text = [this](const char* caption, int ty) {
            TStyleLabel* label = AddLabel(this, caption, 246, ty, 780, 126, kPvJpWhite, GetFont(F100));
            label->setAlignment(gcn::Graphics::CENTER);
            label->setVisible(false);
            label->SetShadow(true, 5, gcn::Color(64, 64, 64, 255));
            return label;
        };
        mpJackpotWinText = text("JACKPOT WIN", 350);
        mpJackpotWinValueText = text("INIT", 500);
        mpJackpotVideo = mpJackpotFilm.get();
        mpJackpotWinLabel = mpJackpotWinText;
        mpJackpotAmountLabel = mpJackpotWinValueText;
    } else {
        mpJackpotFilm.reset();
        mpJackpotVideo = nullptr;
    }

    mpLuckyNumberLabel = AddLabel(mpJackpotBox.get(), "", 73, 8, 30, 34, kPvJpWhite, GetFont(F22));
    mpLuckyNumberLabel->setAlignment(gcn::Graphics::CENTER);

    const palvin::SeparatorPictures separators = palvin::PotSeparatorPictures(PvDecimalSeparator());
    const std::string res = MyUtils::GetResourcePath();
    mPotGroupPicture = separators.group;
    mPotDecimalPicture = separators.decimal;
    auto pot = [&](TPanelBase* inside, const char* name) {
        auto display = std::make_unique<TStyleCyphers2>(inside, GetGuiRenderer(), 105, 8, 166, 34, 9,
                                                        res + "/JackpotCypherNumbers.png", res + separators.group,
                                                        res + separators.decimal, name);
        // The digits are drawn straight to the screen: their own place is the box's plus their offset.
        display->SetX(inside->getX() + 105);
        display->SetY(inside->getY() + 8);
        return display;
    };
    mpJackpotCyphers = pot(mpJackpotBox.get(), "PotCyphersGold");
    mpJackpotCyphersDisabled = pot(mpJackpotBoxDisabled.get(), "PotCyphersSilver");

    mPotDenomiNumerator = static_cast<int>(
        Param("JACKPOT_POT_DENOMI_STEVEC", "1", "Denomi Stevec",
              "Stevec ulomka s katerim mno\u017eimo vrednost na display-u.", false));
    mPotDenomiDenominator = static_cast<int>(
        Param("JACKPOT_POT_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec",
              "Imenovalec ulomka s katerim mno\u017eimo vrednost na display-u.", false));
    mPotValueDecimalPlaces = static_cast<int>(
        Param("JACKPOT_POT_VALUE_DECIMAL_PLACES", "2", "Pot value decimal plces",
              "Koliko decimalnih mest prikazujemo na display-u za POT Value. Podprte vrednosti so 0 in 2", false));
    mpJackpotCyphers->SetDecimals(mPotValueDecimalPlaces);
    mpJackpotCyphersDisabled->SetDecimals(mPotValueDecimalPlaces);

    // Black on the double-zero artwork, white two pixels lower on the single-zero one. The line
    // stands four pixels higher and narrower than the layout's 41, 42 (40), 230 x 20: there its
    // box (22 high with the second box's extra pixel) ran 4 pixels below the 60-pixel box, which
    // cut the line's descenders ("jp"), and its last letter touched the box's right edge.
    const gcn::Color& colour = mDoubleZero ? kPvJpBlack : kPvJpWhite;
    mpJackpotBetLabel =
        AddLabel(mpJackpotBox.get(), "Jackpot Bet: 100 credits", 41, mDoubleZero ? 36 : 38, 226, 20, colour, nullptr);
    mpJackpotBetLabelDisabled =
        AddLabel(mpJackpotBoxDisabled.get(), "Min bet: 100 credits", mpJackpotBetLabel->getX(),
                 mpJackpotBetLabel->getY(), mpJackpotBetLabel->getWidth(), mpJackpotBetLabel->getHeight(), colour,
                 nullptr);
    mpJackpotBetLabel->setAlignment(gcn::Graphics::RIGHT);
    mpJackpotBetLabelDisabled->setAlignment(gcn::Graphics::RIGHT);

    mJackpotQuestionMarkWhenHidden =
        Param("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
              "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false", false) != 0;
}

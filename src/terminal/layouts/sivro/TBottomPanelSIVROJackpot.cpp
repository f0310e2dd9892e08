// The SIVRO jackpot area: the small panel in the lower-left corner in its enabled and disabled
// looks with the pot in picture digits, the lucky number and the jackpot bet, and the jackpot-win
// video over the screen with its two large texts. Which look is shown and what the digits hold is
// the per-frame logic's (TBottomPanelSIVROFrame.cpp).
#include "layouts/sivro/TBottomPanelSIVRO.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "layouts/sivro/SivroParams.h"
#include "screen/panels/TVideoPanel.h"

#include <guichan/graphics.hpp>

TStyleCyphers2* TBottomPanelSIVRO::MakePotCyphers(TPanelBase& panel)
{
    const std::string res = MyUtils::GetResourcePath();
    // Drawn by the renderer at its own screen place: the panel's place plus the offset.
    auto cyphers = std::make_unique<TStyleCyphers2>(&panel, GetGuiRenderer(), panel.getX() + 73,
                                                    panel.getY() + kJackpotPotRow,
                                                    165, 35, 9, res + "/JackpotCypherNumbers.png", mFirstSeparator,
                                                    mSecondSeparator, "PotCyphersGold");
    TStyleCyphers2* raw = cyphers.get();
    mOwned.push_back(std::move(cyphers));
    return raw;
}

void TBottomPanelSIVRO::MakeJackpotArea()
{
    const gcn::Color white(255, 255, 255, 255);
    const gcn::Color darkGrey(64, 64, 64, 255);
    // The area stands between the board's lowest fields and the chips, its picture as high as its
    // rows: at the layout's 5, 681, 254 x 157 it lay over the 1-18 field (and a chip on it) and
    // over the top of the chips, which no touch could then reach. Its rows keep their order and
    // sizes, 78 pixels higher in the area (the area's top 82 rows held nothing).
    mpJackpot = std::make_unique<TPanelBase>(this, 5, kJackpotY, 254, kJackpotHeight);
    mpJackpot->SetVisible(false);
    if (gcn::TImage* back = Picture("JackpotBack.png"))
        mpJackpot->SetBackgroundImage(back);
    mpJackpotPanel = mpJackpot.get();
    mpJackpotDisabled = std::make_unique<TPanelBase>(this, 5, kJackpotY, 254, kJackpotHeight);
    mpJackpotDisabled->SetVisible(false);
    if (gcn::TImage* back = Picture("JackpotBackDisabled.png"))
        mpJackpotDisabled->SetBackgroundImage(back);

    // The win video over the whole panel, kept stopped and hidden until a jackpot is won; without
    // it the screen runs on, its jackpot win shown by the texts of the base alone.
    const int width = getWidth();
    const int height = getHeight();
    mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 152, width, 720) == 0) {
        mpJackpotFilm->StopVideo();
        mpJackpotFilm->SetAutoZoom(0);
        mpJackpotFilm->SetVisible(false);
        auto text = [&](const char* caption, int ty) {
            TStyleLabel* label = AddLabel(this, caption, 246, ty, 780, 126, white, GetFont(kFont100));
            label->setAlignment(gcn::Graphics::CENTER);
            label->SetShadow(true, 5, darkGrey);
            label->setVisible(false);
            return label;
        };
        mpJackpotWinText = text("JACKPOT WIN", 350);
        mpJackpotValueText = text("INIT", 500);
        mpJackpotVideo = mpJackpotFilm.get();
        mpJackpotWinLabel = mpJackpotWinText;
        mpJackpotAmountLabel = mpJackpotValueText;
    } else {
        Logf(LOG_WARN, 0, "SIVRO: no jackpot win video (%sJackpotWin.mp4): the screen runs without it",
             MyUtils::GetResourcePath().c_str());
        remove(mpJackpotFilm.get());
        mpJackpotFilm.reset();
    }

    mpLuckyNumberLabel =
        AddLabel(mpJackpot.get(), "", 17, kJackpotPotRow, 36, 35, sivro::kCream, GetFont(kFont32));
    mpLuckyNumberLabel->setAlignment(gcn::Graphics::CENTER);
    // Two figures of the 32-point font are wider than the 36 pixels of the label.
    mpLuckyNumberLabel->SetTextMode(TStyleLabel::SIZE_SHRINK);

    // The display's first separator picture is the group one, its second the decimal one: with a
    // decimal comma the groups are parted by points.
    const std::string res = MyUtils::GetResourcePath();
    const std::string point = res + "/JackpotCypherDot.gif";
    const std::string comma = res + "/JackpotCypherComma.gif";
    const bool decimalComma = MyUtils::DecimalSeparator == ',';
    mFirstSeparator = decimalComma ? point : comma;
    mSecondSeparator = decimalComma ? comma : point;
    mpPotCyphers = MakePotCyphers(*mpJackpot);
    mpPotCyphersDisabled = MakePotCyphers(*mpJackpotDisabled);

    mJackpotNumerator = static_cast<int32_t>(sivro::RegisterParam(sivro::kPotNumerator));
    mJackpotDenominator = static_cast<int32_t>(sivro::RegisterParam(sivro::kPotDenominator));
    mJackpotDecimalPlaces = static_cast<int32_t>(sivro::RegisterParam(sivro::kPotDecimalPlaces));
    mpPotCyphers->SetDecimals(mJackpotDecimalPlaces);
    mpPotCyphersDisabled->SetDecimals(mJackpotDecimalPlaces);

    // Light on the brown box and as tall as its letters: grey-green there could not be read.
    mpJackpotBetLabel = AddLabel(mpJackpot.get(), MyUtils::ToUpper("Jackpot Bet: 100 credits"), 16,
                                 kJackpotPotRow + 30, 223, 18, sivro::kCream, GetFont(kFont14));
    mpJackpotBetLabel->setAlignment(gcn::Graphics::RIGHT);

    mQuestionMarkWhenHidden = sivro::RegisterParam(sivro::kQuestionMarkWhenHidden) != 0;
}

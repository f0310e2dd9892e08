// The QUENDO panel's jackpot display by "JACKPOT_ENABLE": the panel at the top left with its one-
// or two-level background, the hidden looping animations, the heading, the win overlay, the lucky
// number, the pots' digit displays with their separators and currency, the lucky bet's minimum,
// the lucky hint's nine states and the touch area that opens the jackpot history.
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/gcn/TImage.h"
#include "layouts/quendo/QuendoParams.h"
#include "layouts/quendo/QuendoRules.h"
#include "screen/panels/TJackpotFrame.h"

// Builds one pot's digit display from a fixed row of measures and pictures, placed relative to
// mpJackpotBack, which must therefore exist first. The display belongs to mOwned; the caller gets
// a borrowed pointer, or null when there is no renderer or back panel, and has to test it before
// use.
TStyleCyphers2* TBottomPanelQUENDO::MakePot(bool gold, bool twoLevels)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || !mpJackpotBack)
        return nullptr;   // digit strips are textures: nothing to draw them with
    // dx and dy are offsets from the back panel's corner, w and h the size of the display. With
    // the back panel at 31, -22, the one-level row's 45, 85 gives 76, 63.
    struct PotRow {
        int dx, dy, w, h;
        const char* strip;
        const char* dot;
        const char* comma;
        const char* font;
        const char* name;
    };
    static const PotRow kOneLevel{45, 85, 510, 66, "/Cyphers/66px_JackpotGoldNumberBIG.png", "Cyphers/DotGoldBIG.png",
                                  "Cyphers/CommaGoldBIG.png", "Fonts/HelveticaBlack70px_JackpotGoldNumberBIG",
                                  "PotCyphersGold"};
    static const PotRow kGold{121, 45, 422, 64, "/Cyphers/58px_JackpotGoldSMALL.png", "Cyphers/DotGoldSMALL.png",
                              "Cyphers/CommaGoldSMALL.png", "Fonts/HelveticaBlack60px_JackpotGoldNumberSMALL",
                              "PotCyphersGold"};
    static const PotRow kSilver{131, 117, 422, 42, "/Cyphers/42px_JackpotSilverSMALL.png", "Cyphers/DotSilverSMALL.png",
                                "Cyphers/CommaSilverSMALL.png", "Fonts/HelveticaBlack42px_JackpotSilverNumberSMALL",
                                "PotCyphersSilver"};
    // With one level the big row is used whatever "gold" says; the flag only chooses between the
    // two small rows.
    const PotRow& row = !twoLevels ? kOneLevel : gold ? kGold : kSilver;
    const std::string res = MyUtils::GetResourcePath();
    // The configured decimal separator, a comma by default, settles which of the dot and comma
    // pictures separates the groups and which the decimals.
    const quendo::Separators separators =
        quendo::PotSeparators(quendo::ReadParamText("SYSTEM_DECIMAL_SEPARATOR", ","), res + row.dot, res + row.comma);
    auto pot = std::make_unique<TStyleCyphers2>(this, renderer, mpJackpotBack->getX() + row.dx,
                                                mpJackpotBack->getY() + row.dy, row.w, row.h, 9, res + row.strip,
                                                separators.group, separators.decimal, row.name);
    pot->SetDecimals(mJackpotDecimalPlaces);
    pot->SetDigitGaps(-10, -10);
    pot->SetFitWidth(true);
    // Taken before the move, which leaves "pot" empty. The display itself stays where it is in
    // memory, so the pointer holds for as long as mOwned keeps its entry.
    TStyleCyphers2* raw = pot.get();
    mOwned.push_back(std::move(pot));
    return raw;
}

// Builds the display from back to front around mpJackpotBack, which the pots, the labels, the
// lucky number and the touch area take as parent or as origin. FrameJackpot later drives what is
// created here.
void TBottomPanelQUENDO::MakeJackpot(int width, int height)
{
    // MakeMeters reads this field to choose between the normal and the split meter layout, so this
    // method has to run before it.
    mJackpotEnable = quendo::Param("JACKPOT_ENABLE", "0", "Jackpot Enable",
                                   "If <> 0 the client will participate in jackpot.", quendo::kMask35);
    const quendo::JackpotShape shape = quendo::JackpotShapeOf(mJackpotEnable);
    // None of the widgets below exist in this case. The frame methods cope because they test each
    // of these pointers for null before using it.
    if (!shape.display)
        return;

    mpJackpotBack = std::make_unique<TPanelBase>(this, 31, -22, 700, 200);
    mpJackpotBack->SetVisible(true);
    // A borrowed pointer to the panel; mpJackpotBack stays its owner.
    mpJackpotPanel = mpJackpotBack.get();
    if (gcn::TImage* background = Picture(shape.background))
        mpJackpotBack->SetBackgroundImage(background);

    SDL_Renderer* renderer = GetGuiRenderer();
    // The animations loop at 50 frames a second, hidden until the panel shows them; their atlases
    // load on their own threads.
    auto animation = [&](const std::string& atlas, const char* name) -> TStyleSprite* {
        // A shape without an atlas for this animation, or a missing renderer, gives null.
        // FrameJackpot reports that to PlanAnimations as a sprite that does not exist and skips it
        // when applying the plan.
        if (renderer == nullptr || atlas.empty())
            return nullptr;
        auto sprite = std::make_unique<TStyleSprite>(mpJackpotBack.get(), renderer, 31, -22, 700, 200,
                                                     MyUtils::GetResourcePath() + atlas, 1, name);
        sprite->SetFrameRate(50.0f);
        sprite->setVisible(false);
        sprite->Hide();
        TStyleSprite* raw = sprite.get();
        mOwned.push_back(std::move(sprite));
        return raw;
    };
    plJackpotGameAnimationGold = animation(shape.goldGameAtlas, "plJackpotGameAnimationGold");
    plJackpotBetAnimationGold = animation(shape.goldBetAtlas, "plJackpotBetAnimationGold");
    // With one level the silver pointers are not assigned here, and FrameJackpot treats them as
    // absent sprites when they are null.
    if (shape.silver) {
        plJackpotGameAnimationSilver = animation(shape.silverGameAtlas, "plJackpotGameAnimationSilver");
        plJackpotBetAnimationSilver = animation(shape.silverBetAtlas, "plJackpotBetAnimationSilver");
    }

    plJackpotLable = GlyphLabel(mpJackpotBack.get(), 76, 18, 510, 35, MyUtils::ToUpper(Message(944, "Jackpot")),
                                "/Fonts/HelveticaBlack34px_JackpotGoldNapis", "plJackpotLable");
    plJackpotLable->SetAlignment(4);
    // The heading is made for every shape that has a display, and the shape only decides whether
    // it is seen, so the pointer is valid in both cases.
    plJackpotLable->setVisible(shape.heading);

    // The history frame is sized for the whole screen from ScreenW and ScreenH, with this method's
    // width and height handed over as the defaults. It stays hidden until something opens it.
    mpJackpotFrameOwned = std::make_unique<TJackpotFrame>(
        this, MyUtils::GetResourcePath(), 0, 0, static_cast<int>(quendo::ReadParam("ScreenW", width)),
        static_cast<int>(quendo::ReadParam("ScreenH", height)));
    mpJackpotFrameOwned->SetVisible(false);
    mpJackpotFrame = mpJackpotFrameOwned.get();

    // The lucky number shows nothing until the panel gives it a number: no fallback to the normal
    // picture while inactive, and no disabled picture.
    btnLuckyNumber = mpJackpotBack->AddScreenGlyphButton("", "", 603, 48, 59, 59, "",
                                                         "Fonts/HelveticaMedBd32px_HistoryNumbers");
    btnLuckyNumber->setAlignment(gcn::Graphics::CENTER);
    btnLuckyNumber->SetActive(false);
    btnLuckyNumber->mNormalWhenInactive = false;
    // These three pictures serve as a store: the button stays inactive, and FrameLuckyNumber
    // copies the one it needs into the disabled picture. Exchanging them here would give the
    // numbers the wrong colours.
    btnLuckyNumber->SetImageHighlight(Picture("Jackpot/GreenBig.png"));
    btnLuckyNumber->SetImagePressed(Picture("Jackpot/RedBig.png"));
    btnLuckyNumber->SetImageNormal(Picture("Jackpot/BlackBig.png"));
    btnLuckyNumber->SetImageDisabled(nullptr);
    mpLuckyNumberButton = btnLuckyNumber;

    if (shape.pots >= 1) {
        // One pot is the big gold display alone; two are the small gold one with the silver one.
        const bool two = shape.pots == 2;
        PotCyphersGold = MakePot(true, two);
        if (two)
            PotCyphersSilver = MakePot(false, true);
        // The currency beside the digits, the gold pot's after the silver one is made.
        const std::string currency = MyUtils::TrimCopy(GetCurrency());
        // A place that is neither Prefix nor Suffix leaves the digits without a currency.
        const quendo::CurrencyPlace place = quendo::CurrencyPlaceOf(mJackpotCurrencySign);
        auto affix = [&](TStyleCyphers2* pot, const char* font) {
            // The pot is null when MakePot had no renderer, and the silver one also when the shape
            // has a single pot.
            if (pot == nullptr)
                return;
            if (place == quendo::CurrencyPlace::Prefix)
                pot->SetPrefix(currency, font);
            else if (place == quendo::CurrencyPlace::Suffix)
                pot->SetSuffix(currency, font);
        };
        // The fonts must follow the rows in MakePot, so that the currency matches the digits
        // beside it: the small gold font with two pots, the big one with one.
        affix(PotCyphersGold, two ? "Fonts/HelveticaBlack60px_JackpotGoldNumberSMALL"
                                  : "Fonts/HelveticaBlack70px_JackpotGoldNumberBIG");
        affix(PotCyphersSilver, "Fonts/HelveticaBlack42px_JackpotSilverNumberSMALL");
    }
    Logf(LOG_SILENT, 0, "Cyphers OK!");

    // The amount is a placeholder. FrameLuckyBet hides the label while no level is announced and
    // puts in the level's real minimum when one is.
    plLuckyBetValue = GlyphLabel(mpJackpotBack.get(), 36, 0, 610, 18,
                                 MyUtils::ToUpper(Message(1526, "Min Bet") + ": 100 credits"),
                                 "/Fonts/HelveticaBold15px_Malfunction", "plLuckyBetValue");
    plLuckyBetValue->SetAlignment(4);

    // Read once, while the panel is built; FrameLuckyNumber hands the stored value to
    // LuckyNumberView on each frame, so a later change of the parameter is not seen there.
    mQuestionMarkWhenHidden =
        quendo::Param("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
                      "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false",
                      quendo::kMask79) != 0;

    btnLuckyHint = AddStateButton("", "Lucky Hint", 579, 19, 104, 120, 0);
    btnLuckyHint->setEnabled(true);
    btnLuckyHint->setVisible(false);
    btnLuckyHint->SetInactive();
    // The order is part of the contract with LuckyHintState, which turns a hint kind into a state
    // number. Moving or inserting a name shifts the pictures against the kinds.
    for (const char* hint : {"1-12", "13-24", "25-36", "1-18", "19-36", "even", "odd", "black", "red"})
        btnLuckyHint->AddStateImage(Picture(std::string("LuckyHint/") + hint + ".png"));
    // -1 selects none of the nine pictures and is the value FrameLuckyNumber writes back when it
    // hides the hint.
    btnLuckyHint->SetState(-1);

    // An invisible touch area over the display's upper part opens the jackpot history.
    btnJackpotHistory = AddScreenButton("btnJackpotHistory", "", mpJackpotBack->getX(), mpJackpotBack->getY(),
                                        mpJackpotBack->getWidth(), mpJackpotBack->getHeight() - 50, "", nullptr, 0, 0,
                                        gcn::Color(255, 255, 255, 255), 1);
    // With all four pictures cleared the button has no face of its own. Its area is 700 by 200 -
    // 50 = 150 pixels, so touches on the lowest 50 pixels of the display do not open the history.
    btnJackpotHistory->SetImageHighlight(nullptr);
    btnJackpotHistory->SetImagePressed(nullptr);
    btnJackpotHistory->SetImageNormal(nullptr);
    btnJackpotHistory->SetImageDisabled(nullptr);
    btnJackpotHistory->mClickSound = "menu_select.wav";
    mButtons.push_back(btnJackpotHistory);
}

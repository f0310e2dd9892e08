// The TREVIX player screen's upper middle and its jackpot box: the last-win pictures of the current
// wheel type, the optional logo, the live video with its hand-over to the last-games module, the
// wheel choice panel and its invisible button over the video; then the jackpot box and its disabled
// twin, the win show (the film, or the picture when the film is missing), the lucky number, the
// pot displays by "JACKPOT_ENABLE", the minimum-bet note and the history button over the box.
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "game/master/TRNGManager.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/TImage.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"

#include <guichan/graphics.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kVideoMaskGroup = 15 | (4 << 4);    // read cache, global, group, station; write group
constexpr int kVideoMaskGlobal = 3 | (2 << 4);    // read cache and global; write global
const gcn::Color kVideoWhite(255, 255, 255, 255);
const gcn::Color kWinShadow(64, 64, 64, 255);

int64_t TrevixParam(const char* key, const char* def, const char* caption, const char* description, int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

TRNGManager* TrevixWheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

} // namespace

void TBottomPanelTREVIX::MakeLastWin()
{
    mpLastWin = std::make_unique<TStyleImageList>(this, 461, 7, 331, 195);
    mpWinNumberImages = mpLastWin.get();

    // The pictures live in a folder named after the wheel type; the instance record's default type
    // "VOID" (or no wheel at all) takes the "WHEEL" folder, and a type that would leave the folder
    // tree takes it as well.
    TRNGManager* wheels = TrevixWheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    std::string type = wheel ? wheel->GetType() : std::string("VOID");
    if (type == "VOID" || type.empty())
        type = "WHEEL";
    else if (!IsPlainFileNamePart(type)) {
        Logf(LOG_WARN, 0, "Last-win pictures: wheel type \"%s\" refused as a folder name; \"WHEEL\" is used",
             type.c_str());
        type = "WHEEL";
    }
    const WinNumberPictures names = WinNumberPictureNames(1, IsDoubleZero(), type);
    for (const std::string& name : names.numbers) {
        if (mpLastWin->AddImage(Picture(name)) < 0) {
            std::printf("Error Loading %s\n", (MyUtils::GetResourcePath() + name).c_str());
            // The place stays, so that picture n still shows number n.
            mpLastWin->AddEmptyImage();
        }
    }
    mpLastWin->mpImage = Picture(names.empty);
    mpLastWin->ShowImage(-1);
    mpLastWin->SetShown(true);
    mpLastWin->setVisible(true);
    Logf(LOG_SILENT, 0, "LastWinNumber OK!");

    if (std::ifstream(MyUtils::GetResourcePath() + "/WinNumbers/Logo.png").good()) {
        mpLogo = std::make_unique<TStyleImageList>(this, mpLastWin->getX(), mpLastWin->getY(), mpLastWin->getWidth(),
                                                   mpLastWin->getHeight());
        mpLogo->mpImage = Picture("/WinNumbers/Logo.png");
        mpLogo->ShowImage(-1);
        mpLogo->SetShown(false);
        mpLogo->setVisible(false);
    }
    Logf(LOG_SILENT, 0, "LastWinNumber OK!");
}

void TBottomPanelTREVIX::MakeVideo(int width, int height)
{
    mpVideo = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    mpVideoPanel = mpVideo.get();
    const int64_t autoZoom = TrevixParam(
        "VIDEO_AUTO_ZOOM", "0", "Video auto zoom",
        "Video auto zoom: 1 = video se avtomatsko povecuje/pomanjsuje glede na fazo igre, 0 = izklopljena ta funkcija.",
        kVideoMaskGroup);
    TRNGManager* wheels = TrevixWheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    const std::string address = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
    // The video panel opens only what its schemes and whitelist allow, on its own thread, and names
    // the address without user and password; no address is a failed load.
    mVideoLoadResult = address.empty() ? -1 : mpVideo->LoadVideo(address, 463, 7, 327, 195);
    mpVideo->SetZoomRect(331, 7, 592, 350);
    mpVideo->SetAutoZoom(static_cast<int>(autoZoom));
    mpVideo->SetPaused(true);
    if (mVideoLoadResult >= 0) {
        mpVideo->SetVisible(true);
        mpLastWin->SetShown(false);
    } else {
        mpVideo->SetVisible(false);
    }
    if (auto* lastGames =
            gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1")) : nullptr)
        lastGames->SetVideoControl(mpVideo->GetVideoControl());
}

void TBottomPanelTREVIX::MakeWheelChoice(int width, int height)
{
    mpRNGMenu = std::make_unique<TRNGMenuPanel>(this, 0, 0, width, height);
    if (gcn::TImage* background = Picture("SemiTransBackground.png"))
        mpRNGMenu->SetBackgroundImage(background, 0, 0);
    mpWheelChoicePanel = mpRNGMenu.get();
    Logf(LOG_SILENT, 0, "VideoPanel OK!");

    btnSetRNG = AddButton("btnSetRNG", "", 463, 7, 327, 195, &GetSmallButtonImages(), "", kVideoWhite);
    btnSetRNG->SetImageNormal(nullptr);
    btnSetRNG->SetImageHighlight(nullptr);
    btnSetRNG->SetImagePressed(nullptr);
    btnSetRNG->SetImageDisabled(nullptr);
    btnSetRNG->SetActive(true);
    TRNGManager* wheels = TrevixWheels();
    btnSetRNG->setVisible(wheels != nullptr && wheels->GetRNGCount() > 1);
    btnSetRNG->SetSelected(true);
    mpWheelChoiceButton = btnSetRNG;
    mMade.push_back(btnSetRNG);
    Logf(LOG_SILENT, 0, "RNGButtons OK!");
}

void TBottomPanelTREVIX::MakeJackpot(int width, int height)
{
    mpJackpotBack = std::make_unique<TPanelBase>(this, 97, 70, 350, 120);
    mpJackpotBack->SetVisible(false);
    if (gcn::TImage* background = Picture("JackpotBack.png"))
        mpJackpotBack->SetBackgroundImage(background);
    mpJackpotBackDisabled = std::make_unique<TPanelBase>(this, 97, 70, 350, 120);
    mpJackpotBackDisabled->SetVisible(false);
    if (gcn::TImage* background = Picture("JackpotBackDisabled.png"))
        mpJackpotBackDisabled->SetBackgroundImage(background);

    // The win show over the whole screen: the film when it loads, else the picture.
    wsfwk_sdl2::TAppParam* screenW = mpApp != nullptr ? mpApp->GetParam("ScreenW", 15) : nullptr;
    wsfwk_sdl2::TAppParam* screenH = mpApp != nullptr ? mpApp->GetParam("ScreenH", 15) : nullptr;
    const int filmW = screenW != nullptr ? static_cast<int>(screenW->AsInt(width)) : width;
    const int filmH = screenH != nullptr ? static_cast<int>(screenH->AsInt(height)) : height;
    mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, filmW, filmH);
    mpJackpotFilm->SetPaused(true);
    const int filmResult = mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 0, width, height);
    gcn::SDLTrueTypeFont* big = GetFont(App110);
    auto winLabel = [&](gcn::Container* on, const std::string& text, int y) {
        TStyleLabel* label = AddLabel(on, text, 246, y, 780, 126, kVideoWhite, big);
        label->setAlignment(gcn::Graphics::CENTER);
        label->SetShadow(true, 5, kWinShadow);
        return label;
    };
    if (filmResult == 0) {
        mpJackpotFilm->StopVideo();
        mpJackpotFilm->SetAutoZoom(0);
        mpJackpotFilm->SetVisible(false);
        mpJackpotFilm->SetBlackBackground();
        mpJackpotVideo = mpJackpotFilm.get();
        plJackpotWin = winLabel(this, "JACKPOT WIN", 350);
        plJackpotWin->setVisible(false);
        plJackpotWinValue = winLabel(this, "INIT", 500);
        plJackpotWinValue->setVisible(false);
        mpJackpotWinLabel = plJackpotWin;
    } else {
        if (mpJackpotFilm->getParent() == this)
            remove(mpJackpotFilm.get());
        mpJackpotFilm.reset();
        mpJackpotWinPicture = std::make_unique<TPanelBase>(this, 0, 0, width, height);
        if (gcn::TImage* background = Picture("JackpotWin.png"))
            mpJackpotWinPicture->SetBackgroundImage(background);
        plJackpotWinValue = winLabel(mpJackpotWinPicture.get(), "INIT", 809);
        mpJackpotWinPicture->SetVisible(false);
        mpJackpotPanel = mpJackpotWinPicture.get();
    }
    mpJackpotAmountLabel = plJackpotWinValue;
    Logf(LOG_SILENT, 0, "Jackpot all OK!");

    btnLuckyNumber = mpJackpotBack->AddScreenButton("", "", 367, 101, 67, 67, "", nullptr, 0, 0, kVideoWhite, 1);
    btnLuckyNumber->setAlignment(gcn::Graphics::CENTER);
    btnLuckyNumber->setFont(GetFont(App46));
    btnLuckyNumber->SetActive(false);
    // An inactive lucky number shows no picture, and its number is not dimmed.
    btnLuckyNumber->mNormalWhenInactive = false;
    btnLuckyNumber->SetCaptionDisabledColour(btnLuckyNumber->GetCaptionColour());
    btnLuckyNumber->SetImageHighlight(Picture("LuckyNumberGrn.png"));
    btnLuckyNumber->SetImagePressed(Picture("LuckyNumberRed.png"));
    btnLuckyNumber->SetImageNormal(Picture("LuckyNumberBlk.png"));
    btnLuckyNumber->SetImageDisabled(nullptr);
    mpLuckyNumberButton = btnLuckyNumber;

    mJackpotEnable = TrevixParam("JACKPOT_ENABLE", "0", "Jackpot Enable",
                                 "If <> 0 the client will participate in jackpot.", kVideoMaskGlobal);
    const std::string res = MyUtils::GetResourcePath();
    mThousandsSeparator = res + "/JackpotCypherDot.gif";
    mDecimalSeparator = res + "/JackpotCypherComma.gif";
    if (MyUtils::DecimalSeparator != ',')
        std::swap(mThousandsSeparator, mDecimalSeparator);
    const int jx = mpJackpotBack->getX(), jy = mpJackpotBack->getY();
    SDL_Renderer* renderer = GetGuiRenderer();
    auto pot = [&](int x, int y, int w, int h, const char* name) -> TStyleCyphers2* {
        if (renderer == nullptr)
            return nullptr;   // digit strips are textures: nothing to draw them with
        auto display = std::make_unique<TStyleCyphers2>(this, renderer, x, y, w, h, 9, res + "/JackpotCypherNumbers.png",
                                                        mThousandsSeparator, mDecimalSeparator, name);
        TStyleCyphers2* raw = display.get();
        mPots.push_back(std::move(display));
        return raw;
    };
    if (mJackpotEnable == 1) {
        PotCyphersGold = pot(jx + 5, jy + 50, 240, 70, "PotCyphersGold");
        if (PotCyphersGold != nullptr) {
            PotCyphersGold->SetDecimals(mJackpotDecimalPlaces);
            PotCyphersGold->SetFitWidth(true);
        }
    } else if (mJackpotEnable == 2) {
        PotCyphersGold = pot(jx + 25, jy + 48, 210, 40, "PotCyphersGold");
        PotCyphersSilver = pot(jx + 25, jy + 85, 210, 40, "PotCyphersSilver");
        for (TStyleCyphers2* display : {PotCyphersGold, PotCyphersSilver})
            if (display != nullptr) {
                display->SetAlignment(5);
                display->SetFitWidth(true);
                display->SetDecimals(mJackpotDecimalPlaces);
            }
        auto selector = [&](int dy) {
            TStyleButton2* mark = mpJackpotBack->AddScreenButton("", "", jx + 240, jy + dy, 20, 14, "", nullptr, 0, 0,
                                                                 kVideoWhite, 1);
            mark->setAlignment(gcn::Graphics::CENTER);
            mark->SetImageNormal(Picture("JackpotSelector.png"));
            mark->SetImageHighlight(nullptr);
            mark->SetImageDisabled(nullptr);
            mark->setVisible(false);
            return mark;
        };
        btnSelectorGold = selector(66);
        // The silver pot's mark stands two pixels above its pot's middle: the minimum-bet note under it
        // keeps its letters off the box's bottom border.
        btnSelectorSilver = selector(91);
    }
    Logf(LOG_SILENT, 0, "Cyphers OK!");

    // The note stands until the jackpot announces a level's minimum. In the box's lower right
    // corner, under the lucky number and the silver pot's selector, as wide as the corner is
    // (70 x 8 showed "n Bet: 0,05 E" of it), a long text made smaller rather than cut; its letters
    // a few pixels above the box's bottom border.
    plJackpotMinBet = AddLabel(mpJackpotBack.get(), "Min bet: 100 credits", 240, 105, 106, 12, kVideoWhite,
                               GetFont(App11));
    plJackpotMinBet->setAlignment(gcn::Graphics::CENTER);
    plJackpotMinBet->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_NATURAL);
    plJackpotMinBet->setEnabled(mJackpotEnable != 0);

    mQuestionMarkWhenHidden =
        TrevixParam("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
                    "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false",
                    kVideoMaskGroup) != 0;

    btnJackpotHistory = AddScreenButton("btnJackpotHistory", "", 97, 70, 350, 120, "", nullptr, 0, 0, kVideoWhite, 1);
    btnJackpotHistory->SetImageHighlight(nullptr);
    btnJackpotHistory->SetImagePressed(nullptr);
    btnJackpotHistory->SetImageNormal(nullptr);
    btnJackpotHistory->SetImageDisabled(nullptr);
    btnJackpotHistory->mClickSound = "menu_select.wav";
    mMade.push_back(btnJackpotHistory);
}

// Construction of the OSKEL player screen, in the order its widgets are made (a widget made later
// is drawn over the earlier ones), and its destructor.
#include "layouts/oskel/TBottomPanelOSKEL.h"
#include "layouts/common/CashOutPanel.h"
#include "layouts/common/SkinCut.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TCanvas.h"
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TWidgetExtra.h"
#include "layouts/oskel/OskelRules.h"
#include "layouts/oskel/TBoardGraphicsOSKEL.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMask79 = 15 | (4 << 4);   // read cache, global, group, station; write group
const gcn::Color kWhite(255, 255, 255, 255);
const gcn::Color kGrey(175, 175, 175, 255);
const gcn::Color kBlack(0, 0, 0, 255);

// The denomination button and the time bar over it share this rectangle.
constexpr int kDenomiX = 388, kDenomiY = 709, kDenomiW = 244, kDenomiH = 13;
// The denomination's figures over the 13-pixel time bar: a line of 12 pixels, the least a person reads there.
constexpr int kDenominationPoints = 10;

// The betting time bar lies exactly over the denomination button; it shows, the button takes the
// touches.
class TouchThroughTimeBar : public TStyleTimeBar, public gcn::TWidgetExtra {
public:
    TouchThroughTimeBar() { setMouseHitMode(gcn::HIT_NOTHING); }
};


// A texture picture of that rectangle of a board-view skin; null without the skin or a renderer
// (the time bar then draws without it).
gcn::Image* CutSkin(ISkinSource::Look look, const SDL_Rect& area)
{
    return layoutskin::CutSkin(ISkinSource::View::Board, look, area, 1);
}

} // namespace

TBottomPanelOSKEL* TBottomPanelOSKEL::sCurrent = nullptr;

TBottomPanelOSKEL* TBottomPanelOSKEL::Current() { return sCurrent; }

int64_t TBottomPanelOSKEL::Param(const char* key, const char* def, const char* caption, const char* description,
                                 bool changeLog)
{
    wsfwk_sdl2::TAppParam* p =
        mpApp != nullptr ? mpApp->GetOrSet(key, def, caption, description, kMask79, !changeLog) : nullptr;
    return p != nullptr ? p->AsInt(0) : std::atol(def);
}

gcn::TImage* TBottomPanelOSKEL::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

TStyleLabel* TBottomPanelOSKEL::Label(gcn::Container* container, const std::string& text, int x, int y, int w, int h,
                                      const gcn::Color& colour, Font font, int alignment)
{
    auto label = std::make_unique<TStyleLabel>(text, colour);
    label->setDimension(gcn::Rectangle(x, y, w, h + 1));
    if (GetFont(font) != nullptr)
        label->setFont(GetFont(font));
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
    label->setVisible(true);
    TStyleLabel* raw = label.get();
    container->add(raw);
    mOwned.push_back(std::move(label));
    return raw;
}

std::string TBottomPanelOSKEL::BoardNumberText() const
{
    int number = 0;
    if (auto* db = dynamic_cast<TDBApplication*>(mpApp))
        number = static_cast<int>(db->GetOwnInstance().TYPE_NUMBER);
    return "Board: " + MyUtils::IntToStrBase(number, 10);
}

int32_t TBottomPanelOSKEL::WinPictureIndex(int number) const
{
    return number >= 0 && number <= 37 ? mWinPictureIndex[static_cast<size_t>(number)] : TStyleImageList::kNothing;
}

TBottomPanelOSKEL::TBottomPanelOSKEL(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    mWinPictureIndex.fill(TStyleImageList::kNothing);
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    sCurrent = this;
    mpStatisticsFrame = nullptr;   // the OSKEL screen has none
    mpJackpotVideo = nullptr;
    mLatchedBet = mLatchedWon = 0;

    mLateralBetMaxWidth = Param("LATERAL_BET_MAX_WIDTH", "2", "LateralBetMaxWidth",
                                "What is the maximum width allowed when pressing the Lateral key. Max = 10!");
    // A money setting: its changes are logged.
    mAllowDenominationSelectWhilePlaying =
        Param("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
              "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", true);

    // The chooser's box is widened about its centre: three buttons 148 wide (the chooser's placing
    // width) need 584 pixels to lie whole inside it.
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, 211, 438, 600, 100,
                                                            mAllowDenominationSelectWhilePlaying != 0);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpCreditSelect->SetBackgroundImage(background);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    mpCreditSelectPanel = mpCreditSelect.get();

    // Without its font the screen runs on without the cash-out panel (the pay key then opens nothing).
    mpPayout = layoutparts::MakeCashOutPanel(parent, 362, 100, 300, 500, "OSKEL");
    mpPayoutPanel = mpPayout.get();

    Param("FONT_SZ_CHIP", "15", "ChipSelect FontSize", "Velikost pisave [5..100]");
    auto readParam = [this](const char* key, int64_t def) {
        wsfwk_sdl2::TAppParam* p = mpApp != nullptr ? mpApp->GetParam(key, 15) : nullptr;
        return p != nullptr ? p->AsInt(def) : def;
    };
    // A setting the operator sets for every layout: read here, created elsewhere.
    mPayoutSwitchedOff = readParam("PAYOUT_BUTTON_DISABLED", 0) == 1;
    mLockSwitchedOff = readParam("LOCK_BUTTON_DISABLED", 0) == 1;
    mMoneyDecimals = static_cast<int>(readParam("SYSTEM_CURRENCY_DECIMAL_PLACES", 2));

    // A refused board leaves the panel running without one: the rest of the screen is still built.
    MakeBoard(x, y);

    MakeFonts();
    mpBtnDenomi = AddScreenButton("btnDenomi", "0.05", kDenomiX, kDenomiY, kDenomiW, kDenomiH, "",
                                  GetFont(kButtonFont), 0, 0, kBlack, 1);
    MakeJackpotBoxes();
    MakeJackpotShow(width);
    mpLuckyNumberLabel = Label(mpJackpotBox.get(), "", 100, 8, 37, 37, kWhite, kJackpotFont, gcn::Graphics::CENTER);
    // The pot's value and the jackpot's bet end short of the box's right edge and the bet's line
    // stands above its bottom edge: against them their letters lay on the border of the box's picture.
    mpJackpotValueLabel =
        Label(mpJackpotBox.get(), "999999", 144, 8, 118, 37, kWhite, kJackpotFont, gcn::Graphics::RIGHT);
    mpJackpotValueLabelDisabled =
        Label(mpJackpotBoxDisabled.get(), "999999", 144, 8, 118, 37, kWhite, kJackpotFont, gcn::Graphics::RIGHT);
    // The jackpot's bet in white at the status lines' size, short of the box's right edge: in grey at 12
    // points against the box's edge it read as a smudge running off the screen.
    mpJackpotBetLabel = Label(mpJackpotBox.get(), "Jackpot Bet: 100 credits", 8, 38, 253, 18, kWhite, kStatusFont,
                              gcn::Graphics::RIGHT);
    mJackpotQuestionMarkWhenHidden =
        Param("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
              "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false") != 0;

    MakeWinPictures();
    MakeNumberBar();
    MakeTimeBar();
    // The denomination is read over the time bar that lies on its button: the caption alone, above
    // the bar (the bar's pictures would otherwise hide it; its touches go to the button either way).
    if (mpBtnDenomi != nullptr) {
        mpBtnDenomi->SetImageNormal(nullptr);
        mpBtnDenomi->SetImageHighlight(nullptr);
        mpBtnDenomi->SetImagePressed(nullptr);
        mpBtnDenomi->SetImageDisabled(nullptr);
        mpBtnDenomi->requestMoveToTop();
    }
    MakeMeters();
    MakeStatusLines(parent);

    setOpaque(false);
    mLockPending = false;

    mpMessageBoxOwned = std::make_unique<TMessageBox>(parent, width / 2 - 250, 637, 499, 100, 1, 5, nullptr,
                                                             GetFont(kMessageBoxFont), 0, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 210, 298, 600, 153, nullptr);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    mpLockOverlayOwned->setVisible(false);
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get(), 210, 298);
    mpLockOverlay = mpLockOverlayOwned.get();

    // The panel starts exactly as after the player's choice of the second chip.
    action(gcn::ActionEvent(nullptr, "btnChip2"));
}

bool TBottomPanelOSKEL::MakeBoard(int x, int y)
{
    if (mpApp == nullptr) {
        Logf(LOG_ERROR, 0, "OSKEL: no application: the panel has no board");
        return false;
    }
    auto* module = new TBoardGraphicsOSKEL();
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "OSKEL: the board module \"BoardGraphics1\" was refused: the panel has no board");
        return false;
    }
    const SDL_Rect area = module->GetBoardRect();
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
    return true;
}

void TBottomPanelOSKEL::MakeFonts()
{
    auto sized = [this](const char* key, const char* def, const char* caption) {
        const int64_t read = Param(key, def, caption, "Font size [5..100]");
        bool clamped = false;
        const int size = oskel::ClampFontSize(read, &clamped);
        if (clamped)
            Logf(LOG_WARN, 0, "OSKEL: %s %lld is outside 5 to 100, the screen uses %d", key,
                 static_cast<long long>(read), size);
        return size;
    };
    mFonts[kJackpotWinFont] = stylecomp::OpenFont("AppFont.ttf", 100);
    mFonts[kMessageBoxFont] = stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_MSG_BOX", "20", "MessageBox FontSize"));
    mFonts[kGameMessageFont] =
        stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_GAME_MESSAGE", "25", "GameMessage FontSize"));
    mFonts[kSmallFont] = stylecomp::OpenFont("AppFont.ttf", 12);
    mFonts[kStatusFont] = stylecomp::OpenFont("AppFont.ttf", 15);
    // Small enough for the denomination's 13-pixel button: at 20 points the caption was shrunk and
    // stood half above the button.
    mFonts[kButtonFont] = stylecomp::OpenFont("AppFont.ttf", kDenominationPoints);
    mFonts[kJackpotFont] = stylecomp::OpenFont("AppFont.ttf", 22);
    mFonts[kNumberFont] = stylecomp::OpenFont("AppFont.ttf", 27);
    mFonts[kMeterFont] = stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_BALANCE", "27", "GameMessage FontSize"));
}

void TBottomPanelOSKEL::MakeJackpotBoxes()
{
    auto box = [this](const char* picture) {
        // Eight pixels short of the screen's right edge, as the meters' boxes keep from theirs.
        auto panel = std::make_unique<TPanelBase>(this, 1024 - 8 - 271, 528, 271, 60);
        if (gcn::TImage* background = Picture(picture))
            panel->SetBackgroundImage(background);
        panel->setVisible(false);
        return panel;
    };
    mpJackpotBox = box("JackpotBack.png");
    // Not the base's jackpot frame: that one is a pop-up taking the touches while it shows, these
    // boxes sit beside the board.
    mpJackpotBoxDisabled = box("JackpotBackDisabled.png");
}

void TBottomPanelOSKEL::MakeJackpotShow(int width)
{
    mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, width, getHeight());
    if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 152, width, 720) != 0) {
        Logf(LOG_WARN, 0, "OSKEL: no jackpot win film; the screen runs without it");
        remove(mpJackpotFilm.get());
        mpJackpotFilm.reset();
        return;
    }
    mpJackpotFilm->StopVideo();
    mpJackpotFilm->SetAutoZoom(0);
    // Out of sight whether or not the panel is shown yet: a fade-out alone is skipped while the
    // panel is hidden, and the film would then cover the screen once it shows.
    mpJackpotFilm->SetVisible(false);
    mpJackpotVideo = mpJackpotFilm.get();
    auto text = [this](const char* caption, int ty) {
        TStyleLabel* l = Label(this, caption, 246, ty, 780, 126, kWhite, kJackpotWinFont, gcn::Graphics::CENTER);
        l->SetShadow(true, 5, gcn::Color(64, 64, 64, 255));
        l->setVisible(false);
        return l;
    };
    mpJackpotWinTitle = text("JACKPOT WIN", 350);
    mpJackpotWinValue = text("INIT", 500);
    mpJackpotWinLabel = mpJackpotWinTitle;
    mpJackpotAmountLabel = mpJackpotWinValue;
}

void TBottomPanelOSKEL::MakeWinPictures()
{
    mpLastWin = std::make_unique<TStyleImageList>(this, 1, 456, 96, 96);
    const std::string folder = mDoubleZero ? "/00_WinNumbers/LastWin" : "/WinNumbers/LastWin";
    const int last = mDoubleZero ? 37 : 36;
    for (int n = 0; n <= last; ++n) {
        const std::string name = folder + (n == 37 ? std::string("00") : std::to_string(n)) + ".png";
        gcn::TImage* picture = Picture(name);
        const int32_t count = mpLastWin->AddImage(picture);
        if (count < 0) {
            // The number keeps its place: it shows no picture rather than the next number's.
            std::printf("Error Loading %s\n", (MyUtils::GetResourcePath() + name).c_str());
            continue;
        }
        mWinPictureIndex[static_cast<size_t>(n)] = count - 1;
    }
    mpLastWin->ShowImage(WinPictureIndex(0));
    mpWinNumberImages = mpLastWin.get();
}

void TBottomPanelOSKEL::MakeNumberBar()
{
    mpBar = std::make_unique<TStyleNumberBar>(this, 115, 488, 902, 37, GetFont(kNumberFont));
    mpBar->SetImageBlack(Picture("BlkNum.bmp"));
    mpBar->SetImageRed(Picture("RedNum.bmp"));
    mpBar->SetImageGreen(Picture("GrnNum.bmp"));
    mpBar->SetImageBlackLarge(nullptr);
    mpBar->SetImageRedLarge(nullptr);
    mpBar->SetImageGreenLarge(nullptr);
    mpBar->SetImageDefault(Picture("EmptyNum.bmp"));
    mpBar->SetGapAfterNewest(8);
    mpBar->SetGap(14);
    mpNumberBar = mpBar.get();
    RefreshWinNumberHistory(true, true);
    mpBar->SetVertical(false);
    mpBar->SetCapacity(kNumberBarCapacity);
}

void TBottomPanelOSKEL::MakeTimeBar()
{
    auto bar = std::make_unique<TouchThroughTimeBar>();
    bar->setSize(kDenomiW, kDenomiH);
    bar->SetPercent(0, false);
    const SDL_Rect area{kDenomiX, kDenomiY, kDenomiW, kDenomiH};
    mpTimeBarBack.reset(CutSkin(ISkinSource::Look::Hover, area));
    mpTimeBarCover.reset(CutSkin(ISkinSource::Look::Normal, area));
    bar->SetBackgroundImage(mpTimeBarBack.get());
    bar->SetCoverImage(mpTimeBarCover.get());
    bar->SetFillFromRight();
    add(bar.get(), kDenomiX, kDenomiY);
    mpTimeBarOwned = std::move(bar);
}

void TBottomPanelOSKEL::MakeMeters()
{
    mpGameMessageLabel = Label(this, "", 119, 534, 809, 44, kWhite, kGameMessageFont, gcn::Graphics::CENTER);
    mpCreditLabel = Label(this, "", 68, 615, 306, 30, kWhite, kMeterFont, gcn::Graphics::CENTER);
    mpWinLabel = Label(this, "", 68, 684, 306, 30, kWhite, kMeterFont, gcn::Graphics::CENTER);
    mpBetLabel = Label(this, "", 645, 684, 306, 30, kWhite, kMeterFont, gcn::Graphics::CENTER);
    mSelectedChip = 1;
    mpChipValueLabel = Label(this, "", 645, 616, 306, 30, kWhite, kMeterFont, gcn::Graphics::CENTER);
    mpChipValueLabel->SetText(MyUtils::IntToStr(ChipValue(mSelectedChip)), 0);
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(ChipValue(mSelectedChip));
}

void TBottomPanelOSKEL::MakeStatusLines(gcn::Container* parent)
{
    // The version's box reaches left to the game number's (its right edge where the layout puts it):
    // the version text is some 500 pixels long in the status font, of which 120 showed.
    mpVersionLabel = Label(parent, mpApp != nullptr ? mpApp->GetVersion() : std::string(), 600, 740, 405, 20, kWhite,
                           kStatusFont, gcn::Graphics::RIGHT);
    mpVersionLabel->SetTextMode(TStyleLabel::SIZE_SHRINK);
    mpNetworkErrorLabel =
        Label(parent, "Network error!", 17, 740, 120, 20, kWhite, kStatusFont, gcn::Graphics::CENTER);
    mpBoardNumberLabel = Label(parent, BoardNumberText(), 818, 459, 120, 20, kWhite, kStatusFont, gcn::Graphics::RIGHT);
    // The game number line ends with the status font, not the meter font.
    mpGameIdLabel = Label(this, Message(768, "Game") + ": 0", 421, 736, 171, 26, kWhite, kMeterFont,
                          gcn::Graphics::CENTER);
    if (GetFont(kStatusFont) != nullptr)
        mpGameIdLabel->setFont(GetFont(kStatusFont));
    mpMalfunctionLabel = Label(parent, Message(765, "Malfunction voids all plays and pays"), 12, 7, 450, 16, kWhite,
                               kStatusFont, gcn::Graphics::LEFT);
    mpBillStatusLabel = Label(parent, "Bill: Not ready", 190, 740, 180, 20, kWhite, kStatusFont, gcn::Graphics::CENTER);
}

TBottomPanelOSKEL::~TBottomPanelOSKEL()
{
    if (sCurrent == this)
        sCurrent = nullptr;
    if (mpApp != nullptr) {
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelOSKEL*>(this), true);
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelOSKEL*>(this)))
            mpApp->RemoveTask(task, true);
    }
    // The base only tests these; they go with the panel.
    mpMessageBox = nullptr;
    mpLockOverlay = nullptr;
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpJackpotVideo = nullptr;
    mpJackpotWinLabel = nullptr;
    mpJackpotAmountLabel = nullptr;
    mpNumberBar = nullptr;
    mpWinNumberImages = nullptr;
    mpBoardPanel = nullptr;
    // Labels first (some lie in the parent or the jackpot boxes), then the widgets beside the panel.
    for (auto it = mOwned.rbegin(); it != mOwned.rend(); ++it)
        it->reset();
    mOwned.clear();
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    mpTimeBarOwned.reset();
    mpJackpotFilm.reset();
    mpLastWin.reset();
    mpBar.reset();
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

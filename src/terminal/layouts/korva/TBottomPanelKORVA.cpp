// Construction of the KORVA player screen, in the order its widgets are made.
#include "layouts/korva/TBottomPanelKORVA.h"
#include "layouts/common/CashOutPanel.h"
#include "layouts/common/SkinCut.h"

#include "db/TDBApplication.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/master/TRNGManager.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleScrollingComponent.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/korva/TBoardGraphicsKORVA.h"
#include "layouts/korva/TPresetsPanelKORVA.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskEndPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <locale>

namespace {

// The low four bits say where a setting may be read from and the bits above them where it is
// written; the names carry the sum, as 15 + 64 = 79.
constexpr int kMask79 = 15 | (4 << 4);   // read cache, global, group, station; write group
constexpr int kMask47 = 15 | (2 << 4);   // the same reads; write global
constexpr int kMask35 = 3 | (2 << 4);    // read cache and global; write global
const gcn::Color kWhite(255, 255, 255, 255);
const gcn::Color kBlack(0, 0, 0, 255);
const gcn::Color kGreyCaption(55, 55, 55, 255);

// Reads a setting through GetOrSet, handing over its default and its texts. The default is decimal
// text: it serves as the fallback for an unreadable value and is the answer when there is no
// application or no parameter.
int64_t Param(const char* key, const char* def, const char* caption, const char* description, int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// Looks a setting up without offering a default to the application, for keys this panel does not
// register itself at that point; the caller's default comes back when the key is missing.
int64_t ReadOnly(const char* key, int64_t def)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(key, 15) : nullptr;
    return p != nullptr ? p->AsInt(static_cast<long>(def)) : def;
}

// The test opens the file for reading, so one that exists but cannot be opened counts as missing.
bool FileExists(const std::string& path) { return std::ifstream(path).good(); }


} // namespace

// A texture picture of that rectangle of a board-view skin (the system GUI's); null without the
// skin or a renderer (the panel then draws the widget without it).
gcn::Image* TBottomPanelKORVA::CutSkin(ISkinSource::Look look, const SDL_Rect& area, int blendCode)
{
    // The caller takes ownership of the picture, as MakeBoard does with the two strips of the time
    // bar.
    return layoutskin::CutSkin(ISkinSource::View::Board, look, area, blendCode);
}

// Stays null until a panel with a parent is under construction.
TBottomPanelKORVA* TBottomPanelKORVA::sCurrent = nullptr;

TBottomPanelKORVA* TBottomPanelKORVA::Current() { return sCurrent; }

// Loads through the image cache and remembers the picture in mHeldImages, so that it stays held
// for the panel's use. A file that cannot be loaded gives null, which callers either test or pass
// on as "no picture".
gcn::TImage* TBottomPanelKORVA::Picture(const std::string& name, int blendCode)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, blendCode);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

// Font numbers start at 1, and a number out of range or a font not opened gives null. Number 19 is
// empty until MakeKiosk fills it.
gcn::SDLTrueTypeFont* TBottomPanelKORVA::GetFont(int number) const
{
    return number >= 1 && number <= kFonts ? mFonts[static_cast<size_t>(number)].get() : nullptr;
}

// Moves a widget from the panel to the board without shifting it on the screen, by taking off the
// board's position. With the panel at 0, 0 and the board at 0, 368, a button at 1736, 732 lands at
// 1736, 364 on the board. Without a board it stays where it is and remains usable.
template <typename W>
W* TBottomPanelKORVA::OntoBoard(W* widget)
{
    if (widget == nullptr || !mpBoard)
        return widget;
    const int x = widget->getX() - mpBoard->getX();
    const int y = widget->getY() - mpBoard->getY();
    // A guichan widget has one parent at a time, so it leaves the panel before it joins the board.
    // The new position is worked out before that.
    remove(widget);
    mpBoard->add(widget, x, y);
    return widget;
}

// Builds the whole screen in dependent steps: the fonts first, as the widgets take them when made;
// the board before the buttons that move onto it; the captions once the buttons exist. Without a
// parent it returns early, and the panel then has no widgets and does not become the current one.
TBottomPanelKORVA::TBottomPanelKORVA(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    mScratch.clear();
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    sCurrent = this;

    MakeFonts();

    // The denomination chooser over the whole panel; the value keeps 1 only where there is a
    // choice to make.
    mSelectWhilePlaying = Param("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
                                "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).",
                                kMask79);
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, 0, 0, width, height, mSelectWhilePlaying != 0);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    // The chooser has to exist by now, because the number of denominations comes from it. A
    // setting of 1 stays 1 with three denominations and becomes 0 with one.
    mSelectWhilePlaying &= mpCreditSelect->mDenominationCount > 1 ? 1 : 0;
    mpCreditSelectPanel = mpCreditSelect.get();

    // The player's cash-out panel beside the panel, centred on the screen. Without its font the
    // screen runs on without it (the cash-out button then opens nothing).
    mpPayout = layoutparts::MakeCashOutPanel(parent, width / 2 - 240, height / 2 - 400, 480, 800, "KORVA");
    // A plain alias of the panel owned by mpPayout, null when none could be made.
    mpPayoutPanel = mpPayout.get();

    Param("FONT_SZ_CHIP", "20", "ChipSelect FontSize", "Font size [5..100]", kMask79);

    // A refused board leaves the panel running without one: the board's buttons stay on the panel.
    MakeBoard(x, y);

    // From here on the order also decides what covers what, since guichan draws later children
    // over earlier ones. The raises near the end of the constructor correct the few cases where
    // this order is not enough.
    MakeTopButtons();
    MakeBoardButtons();
    mPayoutMode = static_cast<int>(Param("PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
                                         "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.",
                                         kMask79));
    mStartDisabled = Param("START_BUTTON_DISABLED", "0", "Is Start(inPlayerGUI) Disabled",
                           "Is the start button disabled. 0-ON, 1-OFF", kMask79);
    // Overrides the value in memory after it was read, so a kiosk has its payout off whatever the
    // setting says.
    if (IsKioskMode())
        mPayoutMode = 1;
    MakeWheelButtons();
    MakeBetModeButtons();
    MakeLights();
    MakeVideo(width, height);
    MakeJackpot(width, height);
    MakeChips();
    MakeMeters();
    if (IsKioskMode())
        MakeKiosk(parent, width, height);
    MakeLabels(parent);

    // The history bar, the statistics window and the presets pop-up. The bar's box ends at the
    // screen's right edge (its 33 numbers take 1909 pixels from x 5): as wide as the screen from x 5
    // it reached 5 pixels beyond it.
    mpHistoryBar = std::make_unique<TStyleNumberBar2>(33, 5, 5, 53, 53, 0, 0, false, kWhite, this, 5, 315, width - 5, 53,
                                                      GetFont(12));
    // The bar needs its pictures before the history is filled in a few lines below.
    SetHistoryPictures(*mpHistoryBar);
    mpNumberBar = mpHistoryBar.get();
    mpStatistics = std::make_unique<TStatisticsFrame_KORVA>(this, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    mpStatisticsFrame = mpStatistics.get();
    mpPresets = std::make_unique<TPresetsPanelKORVA>(this, 0, 381, 1920, 699);
    RefreshWinNumberHistory(true, true);

    setOpaque(false);
    mLockPending = false;

    // The message box and the lock overlay beside the panel, so that they can cover it.
    mpMessageBoxOwned =
        std::make_unique<TMessageBox>(parent, 449, 729, 1021, 112, 1, 5, nullptr, GetFont(10), 0, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    mLateralMaxWidth = static_cast<int>(Param("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                              "What is the maximum width allowed when pressing the Lateral key. Max = 10!",
                                              kMask79));
    using Panel = TBottomPanelKORVA;
    // The listeners hold a bare pointer to this panel, so the panel must outlive them or they must
    // be taken off first. They are asked for with AHT_MAIN, and the kiosk one is added on a kiosk
    // alone.
    if (mpApp != nullptr) {
        if (IsKioskMode())
            mpApp->AddActionListener("OnKioskTicketDone", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnScreenSaverShow),
                                     wsfwk_sdl2::AHT_MAIN);
        // Pairs with the next listener: the credit poll stops when the wins are about to be
        // calculated and resumes once the wait for the GUI is over.
        mpApp->AddActionListener("SACalculateWinsCreate", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOff),
                                 wsfwk_sdl2::AHT_MAIN);
        mpApp->AddActionListener("SAWaitGUIDoneExit", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOn),
                                 wsfwk_sdl2::AHT_MAIN);
    }

    // Made without a parent and added after it is hidden and has its picture, so it never stands
    // on the screen half prepared. It belongs to the parent's children and not to this panel's.
    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 760, 480, 400, 300, nullptr);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    mpLockOverlayOwned->setVisible(false);
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get());
    mpLockOverlay = mpLockOverlayOwned.get();

    // Goes through the same path as a player's press. "btnChip2" is index 1, the chip MakeChips
    // has already marked, so the handler and the picture agree from the start.
    Press("btnChip2", nullptr);
    // The buttons were made with empty captions; this has to follow all the Make steps so that it
    // finds them.
    SetCaptions();

    // Meters of a station whose credit is worth a cent or less show cents.
    if (mpGameClient != nullptr && mpGameClient->CreditsToMoney(1) <= 0.01 && mpCreditOdo && mpBetOdo && mpWinOdo)
        for (auto* odo : {mpCreditOdo.get(), mpBetOdo.get(), mpWinOdo.get()})
            odo->SetDecimals(2);

    // What lies on top.
    if (mpSpareLabel != nullptr)
        mpSpareLabel->requestMoveToTop();
    if (mpWheelVideo && mpWheelVideo->IsLoadFailed())
        mpWheelVideo->requestMoveToTop();
    // Each one goes to the very top in turn, so the start button ends above the others in the
    // list. The casts give the list a single element type, and a button that was not made is
    // passed over.
    for (gcn::Widget* top : {static_cast<gcn::Widget*>(mpLangButton), mpMuteButton, mpHelpButton, mpLastGameButton,
                             static_cast<gcn::Widget*>(mpSetRNG), static_cast<gcn::Widget*>(mpStart)})
        if (top != nullptr)
            top->requestMoveToTop();

    if (mpApp != nullptr)
        mpApp->AddActionListener("AfterGameStartPressed",
                                 new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnAfterGameStartPressed),
                                 wsfwk_sdl2::AHT_MAIN);
}

// Takes the start button away once it has been used after a game; a kiosk keeps it as it is.
void TBottomPanelKORVA::OnAfterGameStartPressed()
{
    if (mpStart != nullptr && !IsKioskMode())
        mpStart->setVisible(false);
}

// Opens fonts 1 to 18 and, apart from them, the SDL_ttf font of the win marquee. Three of the
// sizes come from settings: the message box, the game message and the balance.
void TBottomPanelKORVA::MakeFonts()
{
    const int64_t msgBox = Param("FONT_SZ_MSG_BOX", "23", "MessageBox FontSize", "Font size [5..100]", kMask79);
    const int64_t gameMessage =
        Param("FONT_SZ_GAME_MESSAGE", "26", "GameMessage FontSize", "Font size [5..100]", kMask79);
    const int64_t balance = Param("FONT_SZ_BALANCE", "30", "GameMessage FontSize", "Font size [5..100]", kMask79);
    struct FontRow {
        const char* file;
        int64_t size;
    };
    // A row's place is its font number: the first row is GetFont(1), the eleventh the status
    // line's GetFont(11). A row put in the middle would shift the numbers used throughout the
    // panel, so new fonts belong at the end, and number 19 is already taken by the kiosk.
    const FontRow rows[] = {{"AppFontBold.ttf", 20}, {"AppFontBold.ttf", 16}, {"AppFontBold.ttf", 14},
                            {"AppFontBold.ttf", 16}, {"AppFontBold.ttf", 20}, {"AppFont.ttf", 64},
                            {"AppFont.ttf", 10},     {"AppFont.ttf", 11},     {"AppFontBold.ttf", 14},
                            {"AppFont.ttf", msgBox}, {"GameStatusFont.ttf", gameMessage},
                            {"NumbersHistoryFont.ttf", 30}, {"AppFont.ttf", 20}, {"BalanceFont.ttf", 70},
                            {"BalanceFont.ttf", balance}, {"NumbersHistoryFont.ttf", 36}, {"AppFontBold.ttf", 22},
                            {"AppFont.ttf", 110}};
    for (size_t i = 0; i < std::size(rows); ++i)
        mFonts[i + 1] = stylecomp::OpenFont(rows[i].file, static_cast<int>(rows[i].size));
    const std::string statusFont = MyUtils::GetResourcePath() + "GameStatusFont.ttf";
    // TTF_OpenFont needs an initialised library. If that or the file is missing, the screen goes
    // on and the warning below is the only trace.
    if (TTF_WasInit() != 0)
        mpStatusFont = TTF_OpenFont(statusFont.c_str(), static_cast<int>(ReadOnly("FONT_SZ_GAME_MESSAGE", 26)));
    if (mpStatusFont == nullptr)
        Logf(LOG_WARN, 0, "Player screen: no status font %s: the win marquee stays empty", statusFont.c_str());
}

// Registers the board module and lays a board panel over its rectangle. On false mpBoard stays
// empty, which is what OntoBoard tests before moving a widget.
bool TBottomPanelKORVA::MakeBoard(int x, int y)
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsKORVA();
    // Static, so that the address given to Register remains valid after this function returns.
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "Player screen: the board module \"BoardGraphics1\" was refused: the panel has no board");
        return false;
    }
    // Asked after the registration has succeeded, since the panel below is sized from the answer.
    const SDL_Rect area = module->GetBoardRect();
    // The module's rectangle is in screen coordinates, so the panel's own origin is taken off.
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();

    // The bets-open time bar along the board's top edge, filled from the right.
    mpTimeBarOwned = std::make_unique<TStyleTimeBar>();
    TStyleTimeBar* bar = mpTimeBarOwned.get();
    bar->setSize(1920, 11);
    bar->SetPercent(0, false);
    bar->SetFillFromRight();
    // Both pictures are the same strip of the skin in two looks: the Normal one becomes the cover
    // and the Hover one the background. The members own them and the bar gets plain pointers, so
    // they must live as long as the bar.
    mpTimeBarEmpty.reset(CutSkin(ISkinSource::Look::Normal, SDL_Rect{0, 369, 1920, 11}, 0));
    mpTimeBarFilled.reset(CutSkin(ISkinSource::Look::Hover, SDL_Rect{0, 369, 1920, 11}, 0));
    bar->SetCoverImage(mpTimeBarEmpty.get());
    bar->SetBackgroundImage(mpTimeBarFilled.get());
    // Screen row 369 becomes row 1 of a board that begins at 368.
    mpBoard->add(bar, 0 - area.x, 369 - area.y);
    return true;
}

// Fills the bar with three colours in a small and a large size, first the full cells and then the
// empty ones. The full pictures are set directly, the empty ones through a table because each
// serves two states.
void TBottomPanelKORVA::SetHistoryPictures(TStyleNumberBar2& bar)
{
    bar.SetImageBlack(Picture("BlkNum_full.png"));
    bar.SetImageRed(Picture("RedNum_full.png"));
    bar.SetImageGreen(Picture("GrnNum_full.png"));
    bar.SetImageBlackLarge(Picture("BlkNumL_full.png"));
    bar.SetImageRedLarge(Picture("RedNumL_full.png"));
    bar.SetImageGreenLarge(Picture("GrnNumL_full.png"));
    struct EmptyRow {
        const char* file;
        void (TStyleNumberBar2::*zero)(gcn::Image*);
        void (TStyleNumberBar2::*pressed)(gcn::Image*);
    };
    // Holds member function pointers and no bar, so the static table works for whichever bar is
    // passed in.
    static const EmptyRow kEmpty[] = {
        {"BlkNum_empty.png", &TStyleNumberBar2::SetImageZeroBlack, &TStyleNumberBar2::SetImagePressedBlack},
        {"RedNum_empty.png", &TStyleNumberBar2::SetImageZeroRed, &TStyleNumberBar2::SetImagePressedRed},
        {"GrnNum_empty.png", &TStyleNumberBar2::SetImageZeroGreen, &TStyleNumberBar2::SetImagePressedGreen},
        {"BlkNumL_empty.png", &TStyleNumberBar2::SetImageZeroBlackLarge, &TStyleNumberBar2::SetImagePressedBlackLarge},
        {"RedNumL_empty.png", &TStyleNumberBar2::SetImageZeroRedLarge, &TStyleNumberBar2::SetImagePressedRedLarge},
        {"GrnNumL_empty.png", &TStyleNumberBar2::SetImageZeroGreenLarge, &TStyleNumberBar2::SetImagePressedGreenLarge}};
    for (const EmptyRow& row : kEmpty) {
        // Loaded once for the row and given to both setters, the zero picture and the pressed one.
        gcn::Image* image = Picture(row.file);
        (bar.*row.zero)(image);
        (bar.*row.pressed)(image);
    }
}

// Makes the buttons around the top of the screen, with captions left empty for SetCaptions.
// Several start inactive or hidden, because their use depends on the game's state or on the kiosk
// mode.
void TBottomPanelKORVA::MakeTopButtons()
{
    // The common row: 117 x 47 at y 213. The columns are 128 apart, 8, 136, 264 and 392 on the
    // left and 1410 to 1794 on the right, which leaves gaps of 11 pixels.
    auto top = [this](const char* id, int x, int font) {
        return AddScreenButton(id, "", x, 213, 117, 47, "", GetFont(font), 0, 0, kWhite, 0);
    };
    mpLockButton = top("btnLock", 1538, 1);
    mLockDisabled = Param("LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled",
                          "Can the player lock the playstation.", kMask79);
    mpStatisticsButton = top("btnStatistics", 1410, 1);
    mpStatisticsButton->setVisible(true);
    mpPayButton = top("btnPay", 1666, 2);
    mpDenomiButton = AddScreenButton("btnDenomi", "", 1666, 163, 247, 43, "", GetFont(2), 0, 0, kWhite, 0);
    mpDenomiButton->mClickSound.clear();
    // Shares the id "btnDenomi" with the button before it, so a press here runs the same action.
    // Code that looks a button up by this id must reckon with two.
    mpLimitsButton = AddScreenButton("btnDenomi", "", 1409, 163, 247, 43, "", GetFont(2), 0, 0, kWhite, 0);
    mpLimitsButton->mClickSound.clear();
    mpLimitsButton->mTwoLines = true;
    mpLangButton = top("btnLang", 8, 1);
    mpLangButton->mCaptionImageX = 38;
    mpLangButton->mCaptionImageY = 13;
    mpStart = AddScreenButton("btnStart", "", 1274, 71, 96, 95, "", GetFont(1), 0, 0, kWhite, 1);
    mpStartButton = mpStart;
    // The blink task repeats for as long as the application keeps it and works on this panel's
    // pointer, so it must not outlast the panel.
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMemberLarge<TBottomPanelKORVA>(
                           this, &TBottomPanelKORVA::BtnStartBlink, 500, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                           nullptr, "TBottomPanelKORVA::BtnStartBlink, 500"),
                       0);
    mpStart->setVisible(false);
    mpStart->SetCaptionLine2Colour(mpStart->GetCaptionColour());
    mpStart->SetImageNormal(Picture("StartN.png"));
    mpStart->SetImageDisabled(Picture("StartD.png"));
    mpStart->SetImagePressed(Picture("StartP.png"));
    mpStart->SetImageHighlight(Picture("StartP.png"));
    mpCreditsVisibility = top("btnCreditsVisibility", 1794, 2);
    mpCreditsVisibility->SetActive(!IsKioskMode());
    mpCreditsVisibility->mTwoLines = true;
    mpCreditsVisibilityButton = mpCreditsVisibility;
    TStyleButton2* help = top("btnHelp", 264, 1);
    mpHelpButton = help;
    TStyleButton2* mute = top("btnMute", 136, 1);
    mpMuteButton = mute;
    TStyleButton2* lastGame = top("btnLastGame", 392, 2);
    lastGame->SetActive(false);
    mpLastGameButton = lastGame;
}

// Makes the buttons at the board's sides for two views. Those from AddScreenButton belong to the
// table view, while those from AddTrackButton belong to the racetrack view and start hidden.
void TBottomPanelKORVA::MakeBoardButtons()
{
    auto side = [this](const char* id, int x, int y, int dy) {
        TStyleButton2* b = AddScreenButton(id, "", x, y, 123, 103, "", GetFont(4), 0, dy, kWhite, 0);
        b->mClickSound.clear();
        b->mTwoLines = true;
        return b;
    };
    mpRepeatButton = OntoBoard(side("btnRepeat", 1736, 732, 18));
    // The disabled picture is the normal one, so the button keeps its look when it is switched
    // off.
    mpRepeatButton->SetImageDisabled(mpRepeatButton->GetImageNormal());
    // The long press is set up only with the setting on; with 0 the button keeps the time it was
    // made with.
    if (Param("AUTOREPEAT_ENABLED", "1", "Autorepeat enabled", "Enable autorepeat on long press", kMask79) != 0)
        mpRepeatButton->mLongPressTime = 500;
    // Unlike its neighbours this one stays on the panel and is not moved onto the board.
    mpUndoButton = side("btnUndo", 1736, 842, 18);
    mpNeighbButton = OntoBoard(side("btnNeighb", 62, 732, 17));
    // Not made with the helper above because its caption offset and last argument differ; the
    // click sound and the two-line flag therefore follow separately below.
    mpTrackLayoutButton = OntoBoard(
        AddScreenButton("btnTrack", "", 62, 842, 123, 103, "", GetFont(4), 0, 22, kWhite, 1));
    auto track = [this](const char* id, int x, int y, int dy) {
        TStyleButton2* b = OntoBoard(AddTrackButton(id, "", x, y, 123, 103, "", GetFont(4), 0, dy, kWhite, 1));
        b->mClickSound.clear();
        b->mTwoLines = true;
        b->setVisible(false);
        return b;
    };
    // Has the same id and the same place as mpTrackLayoutButton. Only one of the two may be
    // visible at a time: that one leads to the racetrack, this one back to the table.
    mpTableViewButton = track("btnTrack", 62, 842, 22);
    mpTrackLayoutButton->mClickSound.clear();
    mpTrackLayoutButton->mTwoLines = true;
    // The order is fixed: left red, left black, right red, right black. Code that reads mpLateral
    // by index depends on it.
    mpLateral = {track("btnAdditionalRedLeft", 62, 506, 0), track("btnAdditionalBlackLeft", 62, 397, 0),
                 track("btnAdditionalRedRight", 1736, 506, 0), track("btnAdditionalBlackRight", 1736, 397, 0)};
}

// Makes two sets of buttons for the wheel's sectors: the visible presets along the bottom, and the
// touch areas over the racetrack. The wheel variant decides the ids and places, and the ids have
// to match the rows of ButtonCaptions.
void TBottomPanelKORVA::MakeWheelButtons()
{
    struct Preset {
        const char* id;
        int x;
        int dy;
    };
    struct Area {
        const char* id;
        int x, y, w, h;
    };
    const bool dz = IsDoubleZero();
    // Both variants use the same four columns, 62, 190, 319 and 447, so the bottom row looks alike
    // on either wheel.
    const std::vector<Preset> presets =
        dz ? std::vector<Preset>{{"btnBigSeries", 62, -12}, {"btnSeries58", 190, -12}, {"btnOrphans", 319, -15},
                                 {"btnMax", 447, -30}}
           : std::vector<Preset>{{"btnZerroGame", 62, -15}, {"btnBigSeries", 190, -15}, {"btnOrphans", 319, -15},
                                 {"btnSeries58", 447, -15}};
    for (const Preset& p : presets) {
        TStyleButton2* b = AddScreenButton(p.id, "", p.x, 966, 123, 103, "", GetFont(4), 0, p.dy, kGreyCaption, 0);
        b->mClickSound.clear();
        b->mTwoLines = true;
        mPresetButtons.push_back(b);
    }
    const std::vector<Area> areas =
        dz ? std::vector<Area>{{"btnBigSeriesTrack", 660, 505, 600, 90}, {"btnOrphansTrack", 500, 610, 920, 125},
                               {"btnSeries58Track", 660, 750, 600, 86}}
           : std::vector<Area>{{"btnZerroGameTrack", 785, 503, 260, 60}, {"btnBigSeriesTrack", 510, 550, 260, 105},
                               {"btnOrphansTrack", 1150, 615, 260, 90}, {"btnSeries58Track", 960, 745, 370, 70}};
    for (const Area& a : areas) {
        TStyleButton2* b =
            OntoBoard(AddTrackButton(a.id, "", a.x, a.y, a.w, a.h, "", GetFont(4), 0, 0, kWhite, dz ? 0 : 1));
        b->mClickSound.clear();
        b->mTwoLines = false;
        // Without pictures the button draws no face of its own, leaving the racetrack beneath it
        // in view while it still has a caption and an area to touch.
        b->SetImageNormal(nullptr);
        b->SetImageHighlight(nullptr);
        b->SetImagePressed(nullptr);
        b->SetImageDisabled(nullptr);
        // The areas lie on the table's number fields too, so they have to stay hidden until the
        // racetrack is shown.
        b->setVisible(false);
        mTrackAreas.push_back(b);
    }
}

// Makes the presets button, the switch between painting and dragging bets, and the four choices of
// how many neighbours a racetrack bet takes.
void TBottomPanelKORVA::MakeBetModeButtons()
{
    mpPresetsButton = AddScreenButton("btnPresets", "", 766, 966, 123, 103, "", GetFont(1), 0, 0, kWhite, 0);
    mpPresetsButton->mTwoLines = true;
    mpBetMode = AddScreenRadioButton("btnBetMode", "", "grpBetMode", 901, 966, 123, 103, GetFont(2), 0, 0, kWhite, 0);
    mpBetMode->mTwoLines = true;
    mpBetMode->mLineGap = 32;
    // The group has this one button, so a second press has to release it for it to work as a
    // switch. Selected means drag and drop, released means paint.
    mpBetMode->mDeselectOnClick = true;
    mpBetMode->mSelectOnPress = false;
    mpBetModeButton = mpBetMode;
    // Read with the narrower mask, so a value stored for a group or a station is not consulted.
    const bool paint = Param("TOUCH_BET_MODE", "1", "Touch Bet Mode",
                             "Beting mode with touch screen. This is default state of the button. 0-dragdrop, 1-paint",
                             kMask35) != 0;
    mpBetMode->SetSelected(!paint);
    // Announces the starting mode, so that listeners agree with the button before anyone has
    // pressed it.
    if (mpApp != nullptr)
        mpApp->PostAction(paint ? "SetBetModePaint" : "SetBetModeDragDrop", nullptr, wsfwk_sdl2::AHT_ANY);
    mpBetMode->SetImageDisabled(nullptr);

    // The last id ends in 4 and not 3: the steps are +0, +1, +2 and +4, so an index into
    // mpWideBets is not the width itself.
    const char* ids[] = {"btnWideBet0", "btnWideBet1", "btnWideBet2", "btnWideBet4"};
    const int xs[] = {62, 190, 319, 447};
    for (size_t i = 0; i < 4; ++i) {
        // These take the places of the bottom preset buttons, x 62 to 447 at y 966, and therefore
        // start hidden until the racetrack view needs them.
        TStyleRadioButton* r = OntoBoard(
            AddTrackRadioButton(ids[i], "", "grpWideBets", xs[i], 966, 123, 103, GetFont(5), 0, -5, kGreyCaption, 0));
        r->setVisible(false);
        r->addActionListener(this);
        mpWideBets[i] = r;
    }
    // One button of the group must be selected from the start; this is the one for +0.
    mpWideBets[0]->SetSelected(true);
}

// Makes two small result maps on the same rectangle, one shaped as the track and one as the table.
// They start with the track shown and the table off; showing both would draw one over the other.
void TBottomPanelKORVA::MakeLights()
{
    const bool dz = IsDoubleZero();
    auto make = [this, dz](TBottomPanelKORVA* self, const std::string& dir) {
        auto lights = std::make_unique<TStyleLights2>(Picture(dir + (dz ? "BG00.png" : "BG0.png"), 0), self, 682, 35,
                                                      556, 220);
        // Number 37 is the double zero, so that wheel needs one light more.
        const int last = dz ? 37 : 36;
        for (int n = 0; n <= last; ++n) {
            // The files carry two digits, so 7 becomes "07".
            const std::string name = (n < 10 ? "0" : "") + std::to_string(n);
            lights->SetLight(0, 0, n, nullptr, Picture(dir + "Normal/" + name + ".png"),
                             Picture(dir + "Win/" + name + ".png"), nullptr, 3968);
        }
        return lights;
    };
    mpMiniTrack = make(this, dz ? "00MiniTrack/" : "MiniTrack/");
    mpMiniTrack->setVisible(true);
    mpMiniTrack->setEnabled(true);
    mpMiniTable = make(this, dz ? "00MiniTable/" : "MiniTable/");
    mpMiniTable->setVisible(false);
    mpMiniTable->setEnabled(false);
}

// Fills a list with the pictures for 0 to 37 in that order, so a number can serve as its picture's
// index, 37 for the double zero. The range is the same for both wheels.
void TBottomPanelKORVA::MakeWinNumberPictures(TStyleImageList* list, const std::string& type)
{
    // A wheel without a type of its own uses the pictures of the ordinary wheel.
    const std::string folder = type == "VOID" || type.empty() ? "WHEEL" : type;
    for (int n = 0; n <= 37; ++n) {
        const std::string name = "/WinNumber/" + folder + "/" + std::to_string(n) + ".png";
        gcn::TImage* image = Picture(name);
        if (list->AddImage(image) < 0)
            std::printf("Error Loading %s\n", (MyUtils::GetResourcePath() + name).c_str());
    }
    // Index -1 shows nothing, the same value LuckyPicture gives for "no picture".
    list->ShowImage(-1);
}

// Sets up what stands in the middle of the top: the wheel's camera, the last winning number and
// the choice of another wheel. It has to cope with no wheel manager, no current wheel and a camera
// that does not load.
void TBottomPanelKORVA::MakeVideo(int width, int height)
{
    TRNGManager* wheels = Wheels();
    const RNGDataPtr wheel = wheels != nullptr ? wheels->GetCurrentInstance() : nullptr;
    mpWheelVideo = std::make_unique<TVideoPanel>(this, 0, 0, width, height);
    // No current wheel: no video to load.
    const std::string url = wheel ? wheel->GetInstance().VIDEO_URL : std::string();
    // An empty address counts as a failed load without trying; everything below asks only whether
    // the result is negative.
    const int loaded = url.empty() ? -1 : mpWheelVideo->LoadVideo(url, 682, 9, 556, 251);
    mpWheelVideo->SetZoomRect(682, 9, 556, 251);
    mpWheelVideo->SetAutoZoom(0);
    mpWheelVideo->Mute();
    // A camera that plays is shown at once; a failed load leaves the panel hidden.
    mpWheelVideo->SetVisible(loaded >= 0);
    mpVideoPanel = mpWheelVideo.get();
    if (loaded >= 0) {
        // The crop settings are read only for a camera that plays. Their Slovenian descriptions
        // say how many pixels are cut off the video at the top, bottom, left and right, 0 by
        // default.
        auto crop = [](const char* key, const char* caption, const char* description) {
            return static_cast<int>(Param(key, "0", caption, description, kMask79));
        };
        mpWheelVideo->SetCrop(crop("VIDEO_CROP_TOP", "Video crop top", "Za koliko pikslov odrezemo video zgoraj."),
                              crop("VIDEO_CROP_BOTTOM", "Video crop bottom", "Za koliko pikslov odrezemo video spodaj."),
                              crop("VIDEO_CROP_LEFT", "Video crop left", "Za koliko pikslov odrezemo video levo."),
                              crop("VIDEO_CROP_RIGHT", "Video crop right", "Za koliko pikslov odrezemo video desno."));
        // The last-games window, when the application has one, is given the same video control.
        if (auto* lastGames = gApplication != nullptr ? dynamic_cast<TLastGames*>(gApplication->FindModule("LastGames1"))
                                                      : nullptr)
            lastGames->SetVideoControl(mpWheelVideo->GetVideoControl());
    }

    // Takes exactly the rectangle of the start button, which the constructor later raises above
    // it.
    mpLastWinPicture = std::make_unique<TStyleImageList>(this, 1274, 71, 96, 95);
    MakeWinNumberPictures(mpLastWinPicture.get(), wheel ? wheel->GetInstance().TYPE : std::string("VOID"));
    mpWinNumberImages = mpLastWinPicture.get();

    // A button without a picture over the small result map; it is visible only when there is more
    // than one wheel to choose from.
    mpSetRNG = AddButton("btnSetRNG", "", 682, 35, 556, 220, nullptr, "", kWhite);
    mpSetRNG->SetActive(true);
    mpSetRNG->setVisible(wheels != nullptr && wheels->GetRNGCount() > 1);
    mpWheelChoiceButton = mpSetRNG;
    mpWheelChoice = std::make_unique<TRNGMenuPanel>(this, 0, 0, width, height);
    if (gcn::TImage* background = Picture("SemiTransBackground.png"))
        mpWheelChoice->SetBackgroundImage(background);
    mpWheelChoice->SetVisible(false);
    mpWheelChoicePanel = mpWheelChoice.get();
    Logf(LOG_SILENT, 0, "RNGButtons OK!");
}

// Builds one jackpot amount out of digit pictures, gold or silver. The panel owns it through
// mOwned, and the caller gets a pointer it must not delete.
TStyleCyphers2* TBottomPanelKORVA::MakePot(bool gold, int x, int y)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    const std::string metal = gold ? "Gold" : "Silver";
    const std::string res = MyUtils::GetResourcePath();
    // The separator every amount of the screen is written with (the station's setting; the C++
    // locale of the process reads a full stop, which put "20.00" beside meters reading "0,40").
    const bool commaDecimal = MyUtils::DecimalSeparator == ',';
    // With a comma as the decimal sign the dot picture goes in first and the comma second; with a
    // full stop they change places.
    const std::string dot = res + "/Fonts/" + metal + "Dot.png";
    const std::string comma = res + "/Fonts/" + metal + "Comma.png";
    auto pot = std::make_unique<TStyleCyphers2>(this, renderer, x, y, 440, 54, 9,
                                                res + "/Fonts/" + metal + "NumbersSmall.png", commaDecimal ? dot : comma,
                                                commaDecimal ? comma : dot, gold ? "plPotValue" : "plPotValue2");
    pot->SetDecimals(mJackpotDecimalPlaces);
    pot->SetAlignment(4);
    pot->SetDigitGaps(-25, -25);
    pot->SetFitWidth(true);
    const std::string currency = MyUtils::TrimCopy(GetCurrency());
    const std::string affixFont = gold ? "/Fonts/JackpotGoldSmall" : "/Fonts/JackpotSilverSmall";
    // 0 puts the currency in front of the amount and 1 behind it; any other value leaves the
    // amount without a currency.
    if (mJackpotCurrencySign == 0)
        pot->SetPrefix(currency, affixFont);
    else if (mJackpotCurrencySign == 1)
        pot->SetSuffix(currency, affixFont);
    pot->SetDecimals(mJackpotDecimalPlaces);
    pot->SetScale(1.0);
    // The pointer is taken before the move, after which pot is empty.
    TStyleCyphers2* raw = pot.get();
    mOwned.push_back(std::move(pot));
    return raw;
}

// Builds the jackpot area at the top left for the number of enabled levels: one gives gold alone,
// more give gold above silver. The lucky number and the win film come with it. When no frame was
// built, the logo takes the place if its file is there.
void TBottomPanelKORVA::MakeJackpot(int width, int height)
{
    TJackpotClient* jackpot = Jackpot();
    const bool available = jackpot != nullptr && jackpot->GetAvailableLevels() > 0;
    // A kiosk counts as having no levels even when the client offers some, so it gets no frames
    // and falls through to the logo.
    mJackpotLevels = jackpot != nullptr && !IsKioskMode() ? jackpot->GetEnabledLevels() : 0;
    SDL_Renderer* renderer = GetGuiRenderer();
    bool framesBuilt = false;
    if (available) {
        Param("JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden",
              "Ali prikazujemo ? ko je skrt Lucky number - npr. ce je J_GOLD_LUCKY_WHILE_BETS_OPEN=false", kMask79);
        // A button used as a plain picture: it is inactive, so it shows its disabled image and
        // takes no press.
        auto frame = [this](const char* id, int y, const char* image) {
            TStyleButton2* b = AddScreenButton(id, "", 7, y, 504, 83, "", nullptr, 0, 0, kWhite, 1);
            b->SetImageDisabled(Picture(image));
            b->SetActive(false);
            return b;
        };
        // Returns null without a renderer, so the sprite pointers have to be tested before use.
        // Sprites start 58 pixels above their frames, as 18 against 76, which centres a height of
        // 200 on a frame of 83.
        auto sprite = [&](int y, const char* atlas, const char* name) -> TStyleSprite* {
            if (renderer == nullptr)
                return nullptr;
            auto s = std::make_unique<TStyleSprite>(this, renderer, -142, y, 800, 200,
                                                    MyUtils::GetResourcePath() + atlas, 1, name);
            s->SetFrameRate(20.0f);   // 50 ms a frame
            s->SetVisible(false);
            TStyleSprite* raw = s.get();
            mOwned.push_back(std::move(s));
            return raw;
        };
        // Starting 133 pixels into the frame centres the 240 pixel title on a width of 504. Like
        // the sprites, it is null without a renderer.
        auto title = [&](int fx, int fy, const std::string& text, const char* name) -> TStyleGlyphLabel* {
            if (renderer == nullptr)
                return nullptr;
            auto l = std::make_unique<TStyleGlyphLabel>(this, renderer, fx + 133, fy + 2, 240, 22, text,
                                                        "/Fonts/JackpotTitleSmall", name);
            TStyleGlyphLabel* raw = l.get();
            mOwned.push_back(std::move(l));
            return raw;
        };
        const std::string jackpotWord = MyUtils::ToUpper(Message(944, "Jackpot"));
        // A single level sits in the middle of the area, at y 76, instead of leaving the silver
        // place empty.
        if (mJackpotLevels == 1) {
            mpGoldFrame = frame("gold_frame", 76, "JackpotGold.png");
            mpGoldSprite = sprite(18, "Jackpot/GoldJackpotPlayer", "plJackpotAnimationGold");
            mpGoldTitle = title(7, 76, jackpotWord + " GOLD", "pJackpotGoldLabel");
            mpGoldPot = MakePot(true, 40, 102);
            framesBuilt = true;
        } else if (mJackpotLevels > 1) {
            mpGoldFrame = frame("gold_frame", 27, "JackpotGold.png");
            mpGoldSprite = sprite(-31, "Jackpot/GoldJackpotPlayer", "plJackpotAnimationGold");
            mpGoldTitle = title(7, 27, jackpotWord + " GOLD", "pJackpotGoldLabel");
            mpGoldPot = MakePot(true, 40, 52);
            mpSilverFrame = frame("silver_frame", 120, "JackpotSilver.png");
            mpSilverSprite = sprite(62, "Jackpot/SilverJackpotPlayer", "plJackpotAnimationSilver");
            mpSilverTitle = title(7, 120, jackpotWord + " SILVER", "pJackpotSilverLabel");
            mpSilverPot = MakePot(false, 40, 145);
            framesBuilt = true;
        }
        if (framesBuilt) {
            // The text is a placeholder to be replaced with the real minimum. The line stands 16
            // pixels above the gold frame, at 60 for 76 and at 11 for 27.
            mpJackpotMinBet = AddLabel(this, "Min bet: 100 credits", 7, mJackpotLevels == 1 ? 60 : 11, 503, 14, kWhite,
                                       GetFont(9));
            mpJackpotMinBet->setAlignment(gcn::Graphics::CENTER);
            mpJackpotMinBet->setEnabled(mJackpotLevels != 0);
        }
        if (mJackpotLevels != 0) {
            mpLuckyFrame = AddScreenButton("", "", 544, 27, 106, 176, "", nullptr, 0, 0, kWhite, 1);
            mpLuckyFrame->SetImageDisabled(Picture("LuckyNumber.png"));
            mpLuckyFrame->SetActive(false);
            // Fits inside the lucky frame with 5 pixels to spare on either side: 549 to 645 within
            // 544 to 650.
            mpLuckyPicture = std::make_unique<TStyleImageList>(this, 549, 69, 96, 95);
            MakeWinNumberPictures(mpLuckyPicture.get(), "WHEEL");
            // Makes an overlay on the lucky frame's own rectangle: the "Up" picture for gold,
            // which stands above, and the "Down" one for silver. Both start hidden.
            auto selector = [this](const char* id, const char* image) {
                TStyleButton2* b = AddScreenButton(id, "", 544, 27, 106, 176, "", nullptr, 0, 0, kWhite, 1);
                b->SetImageDisabled(Picture(image));
                b->setAlignment(gcn::Graphics::CENTER);
                b->setVisible(false);
                b->SetActive(false);
                return b;
            };
            mpGoldSelector = selector("gold_selector", "LuckyNumberUp.png");
            mpSilverSelector = selector("silver_selector", "LuckyNumberDown.png");
            // Without pictures this is just a touch area over the jackpot frames, so the player
            // can press the frames themselves to open the history.
            mpJackpotHistoryButton = AddScreenButton("btnJackpotHistory", "", 7, 27, 504, 175, "", nullptr, 0, 0, kWhite, 1);
            mpJackpotHistoryButton->SetImageNormal(nullptr);
            mpJackpotHistoryButton->SetImagePressed(nullptr);
            mpJackpotHistoryButton->SetImageDisabled(nullptr);
            mpJackpotHistoryButton->mClickSound.clear();

            // The jackpot film over the whole screen, with its two texts when it loads.
            mpJackpotFilm = std::make_unique<TVideoPanel>(this, 0, 0, static_cast<int>(ReadOnly("ScreenW", width)),
                                                          static_cast<int>(ReadOnly("ScreenH", height)));
            mpJackpotFilm->Mute();
            // The two texts are made only when the load returns 0, so code that shows them must
            // allow for their absence.
            if (mpJackpotFilm->LoadVideo(MyUtils::GetResourcePath() + "JackpotWin.mp4", 0, 0, width, height) == 0) {
                mpJackpotFilm->SetLooping();
                mpJackpotFilm->SetAutoZoom(0);
                mpJackpotFilm->DisableSizeToggle();
                auto text = [this](const char* caption, int ty, int th) {
                    TStyleLabel* l = AddLabel(this, caption, 570, ty, 780, th, kWhite, GetFont(18));
                    l->setAlignment(gcn::Graphics::CENTER);
                    l->SetShadow(true, 5, gcn::Color(64, 64, 64, 255));
                    l->setVisible(false);
                    return l;
                };
                mpJackpotWinText = text("JACKPOT WIN", 350, 140);
                mpJackpotInitText = text("INIT", 520, 126);
                mpJackpotWinLabel = mpJackpotWinText;
                mpJackpotAmountLabel = mpJackpotInitText;
            }
            // Hidden in either case, with or without a loaded film, as it covers the whole screen.
            mpJackpotFilm->SetVisible(false);
            mpJackpotVideo = mpJackpotFilm.get();
        }
    }
    // The logo would lie on the same spot as the jackpot frames, so it is made only without them.
    if (!framesBuilt && FileExists(MyUtils::GetResourcePath() + "/Logo.png")) {
        mpLogo = std::make_unique<TStyleImageList>(this, 7, 11, 502, 195);
        mpLogo->mpImage = Picture("/Logo.png");
        mpLogo->SetScaleToFit(true);
        // The picture was set apart from the list's numbered ones, so it is chosen by the special
        // index and not by a number.
        mpLogo->ShowImage(TStyleImageList::kSeparateImage);
        mpLogo->setVisible(true);
    }
}

// Makes the six chip buttons as one radio group, so selecting one releases the others, and gives
// the first chip's value to the game client. Index 0 is the "chipX" button, and chip values begin
// at index 1.
void TBottomPanelKORVA::MakeChips()
{
    // Checked once here; without the file the chips work as usual but have no glow.
    mHasGlow = FileExists(MyUtils::GetResourcePath() + "glow.png");
    const int xs[] = {1314, 1422, 1504, 1587, 1669, 1751};
    const int glowX[] = {805, 900, 966, 1030, 1095, 1160};
    const char* files[] = {"chipX", "chip1", "chip2", "chip3", "chip4", "chip5"};
    SDL_Renderer* renderer = GetGuiRenderer();
    for (int i = 0; i < kChips; ++i) {
        ButtonImageSet images;
        // The "_N" file is the pressed look and the "_D" file the normal one, so the names do not
        // follow the button's states.
        images.pressed = Picture(std::string(files[i]) + "_N.png");
        images.normal = Picture(std::string(files[i]) + "_D.png");
        const int size = i == 0 ? 95 : 106;
        TStyleRadioButton* chip = AddRadioButton("btnChip" + std::to_string(i + 1), "", "grpCHIPS", xs[i], 963,
                                                 i == 0 ? 95 : size, i == 0 ? 100 : size, &images, kBlack);
        chip->mSelectOnPress = false;
        chip->mTwoLines = false;
        chip->setFont(GetFont(16));
        mpChips[static_cast<size_t>(i)] = chip;
        mpChipButtons[i] = chip;
        // The glow needs the file and a renderer. The chip gets a plain pointer and mOwned keeps
        // the sprite alive.
        if (mHasGlow && renderer != nullptr) {
            auto glow = std::make_unique<TStyleSprite>(this, renderer, glowX[i], 899, 132, 132,
                                                       MyUtils::GetResourcePath() + "glow.png", 2,
                                                       "pBtnChip[" + std::to_string(i) + "]::GlowAnimation");
            chip->SetSprite(glow.get());
            mOwned.push_back(std::move(glow));
        }
    }
    // Keeps three things in step: the stored index, the button's look and, below, the value the
    // client bets with. The constructor later presses the same chip.
    mSelectedChip = 1;
    mpChips[1]->SetSelected(true);
    // Without a client or a current stake there is no value to give, and the step is passed over.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(static_cast<int64_t>(CurrentStake()->chipValues[1]));
    Logf(LOG_SILENT, 0, "Chips OK!");
}

// Makes the status line with its marquee and the panel with the credit, bet and win meters. It
// follows MakeChips, because it ends with a refresh of the chip buttons.
void TBottomPanelKORVA::MakeMeters()
{
    mpStatusLabel = AddLabel(this, "", 319, 267, 1282, 48, kWhite, GetFont(11));
    mpStatusLabel->setAlignment(gcn::Graphics::CENTER);
    {
        // Shares the rectangle of the status label and starts hidden, so the two do not write over
        // each other.
        auto marquee =
            std::make_unique<TStyleScrollingComponent>(this, GetGuiRenderer(), 319, 267, 1282, 48, "pWinStatsContainer");
        marquee->SetSpeedPixels(-20);
        marquee->SetGap(100);
        marquee->SetVisible(false);
        marquee->setVisible(false);
        mpMarquee = marquee.get();
        mOwned.push_back(std::move(marquee));
    }
    // A touch area without pictures on the same rectangle; made last, it lies above the label and
    // the marquee and receives the press.
    mpWinStatsButton = AddScreenButton("btnWinStatsButton", "", 319, 267, 1282, 48, "", nullptr, 0, 0, kWhite, 1);
    mpWinStatsButton->SetImageNormal(nullptr);
    mpWinStatsButton->SetImagePressed(nullptr);
    mpWinStatsButton->SetImageDisabled(nullptr);

    mpMeterPanel = std::make_unique<TPanelBase>(this, 1406, 9, 508, 140);
    mpMeterPanel->SetVisible(true);
    mpCreditsPanel = mpMeterPanel.get();
    // Places are written in screen coordinates and the panel's origin, 1406, 9, is taken off: the
    // bet row at y 57 lies at 48 inside the panel. The rows are 48 apart.
    auto caption = [this](const std::string& text, int y, gcn::Color colour) {
        TStyleLabel* l = AddLabel(mpMeterPanel.get(), text, 1423 - 1406, y - 9, 133, 44, colour, GetFont(17));
        l->setAlignment(gcn::Graphics::LEFT);
        return l;
    };
    mpCreditCaption = caption(MyUtils::ToUpper(Message(1011, "Credit")), 9, gcn::Color(214, 194, 146, 255));
    mpBetCaption = caption(MyUtils::ToUpper(Message(1013, "BET")), 57, gcn::Color(174, 173, 87, 255));
    // A kiosk shows the highest possible win here, as its player buys a ticket and does not wait
    // for a result.
    mpWinCaption = caption(IsKioskMode() ? MyUtils::ToUpper(Message(1016, "MAX WIN"))
                                         : MyUtils::ToUpper(Message(1012, "WIN")),
                           105, gcn::Color(146, 146, 146, 255));
    auto odometer = [this](int y, bool countDownAnimated) {
        auto odo = std::make_unique<TStyleOdoValueLabel>("", 1556 - 1406, y - 9, 340, 44, kWhite);
        odo->setAlignment(gcn::Graphics::RIGHT);
        odo->setFont(GetFont(15));
        odo->SetAnimation(1, 0, true, countDownAnimated);
        // The container holds a plain pointer, while the member that takes the returned object
        // owns the meter.
        mpMeterPanel->add(odo.get());
        return odo;
    };
    // The credit is made without the count-down animation, the bet and the win with it.
    mpCreditOdo = odometer(9, false);
    mpBetOdo = odometer(57, true);
    mpWinOdo = odometer(105, true);

    mpLastWinLabel = AddLabel(this, MyUtils::ToUpper(Message(1010, "LAST WIN")), 800, 126, 320, 40, kWhite, GetFont(17));
    mpLastWinLabel->setAlignment(gcn::Graphics::CENTER);
    mpLastWinLabel->setVisible(false);

    // Lays the toggle over the meters: it begins at the captions' x 1423 and ends at 1896, where
    // the numbers end as well (1556 + 340).
    if (mpCreditDisplayToggle != nullptr) {
        mpCreditDisplayToggle->setPosition(1423, 9);
        mpCreditDisplayToggle->setSize(473, 140);
    }
    RefreshChipButtons("", nullptr);
    if (mpCreditDisplayToggle != nullptr) {
        mpCreditDisplayToggle->requestMoveToTop();
        // In demo mode the same picture is set for all four states, so no press or lock can
        // uncover the meters beneath.
        if (ReadOnly("DEMO", 0) != 0) {
            mpCreditDisplayToggle->SetImageNormal(Picture("ClientDemo.png"));
            mpCreditDisplayToggle->SetImageHighlight(Picture("ClientDemo.png"));
            mpCreditDisplayToggle->SetImagePressed(Picture("ClientDemo.png"));
            mpCreditDisplayToggle->SetImageDisabled(Picture("ClientDemo.png"));
        }
    }
}

// Adds the ticket button, the minimum price line and the tickets window, and covers the credit
// meter. It is called after MakeMeters, so the cover lies above the meter.
void TBottomPanelKORVA::MakeKiosk(gcn::Container* parent, int width, int height)
{
    // Opened here and not in MakeFonts, and before the ticket button asks for it in the next step.
    mFonts[19] = stylecomp::OpenFont("AppFontBold.ttf", 36);
    mpTicketButton = AddScreenButton("btnTicket", MyUtils::ToUpper(Message(1748, "Put bets to create ticket")), 8, 57,
                                     501, 149, "", GetFont(19), 0, 0, kWhite, 1);
    mpTicketButton->SetImageNormal(Picture("specialButtonN.png"));
    mpTicketButton->SetImageDisabled(Picture("specialButtonD.png"));
    mpTicketButton->SetImagePressed(Picture("specialButtonP.png"));
    mpTicketButton->mTwoLines = true;
    mKioskMinPrice = Param("KIOSK_TICKET_MIN_PRICE", "1", "Kiosk ticket min price",
                           "Min bet in credits for enabling kiosk ticket creation button.", kMask47);
    mpTicketMinPrice = AddLabel(this, "", 8, 40, 501, 14, kWhite, GetFont(9));
    mpTicketMinPrice->setAlignment(gcn::Graphics::CENTER);
    // Covers y 7 to 55, which hides the credit row at 9 to 53 and leaves the bet row at 57 in
    // view. Being inactive, it shows its disabled picture and takes no press.
    mpKioskOverlay = AddScreenButton("", "", 1406, 7, 508, 48, "", nullptr, 0, 0, kWhite, 1);
    mpKioskOverlay->SetImageNormal(nullptr);
    mpKioskOverlay->SetImagePressed(nullptr);
    mpKioskOverlay->SetImageDisabled(Picture("BackgroundOverlay.png", 0));
    mpKioskOverlay->mClickSound.clear();
    mpKioskOverlay->SetActive(false);
    // Half of 1280 x 1024 is taken off the middle, so on 1920 x 1080 it starts at 320, 28. It is a
    // child of the parent and can therefore cover this panel.
    mpKioskPanel = std::make_unique<TKioskTicketsPanel>(parent, width / 2 - 640, height / 2 - 512, 1280, 1024);
    if (gcn::TImage* background = Picture("KioskPanel.png"))
        mpKioskPanel->SetBackgroundImage(background);
    mpKioskTicketsPanel = mpKioskPanel.get();
    // Points into the tickets window, which must not go before this pointer's last use.
    mpKioskTicketsInnerPanel = mpKioskPanel->GetEndPanel();
}

// Makes the two small display buttons and the remaining texts. Several labels begin empty, hidden
// or with a starting text and are filled in as the game runs.
void TBottomPanelKORVA::MakeLabels(gcn::Container* parent)
{
    mpChipsTransparent = AddScreenButton("btnShowChipsTransparent", "", 1032, 966, 122, 50, "", GetFont(2), 0, 0, kWhite, 0);
    mpPossibleWins = AddScreenButton("btnShowPossibleWins", "", 1032, 1019, 122, 50, "", GetFont(2), 0, 0, kWhite, 0);
    mpNoMasterLabel = AddLabel(this, Message(767, "No master!"), 130, 749, 120, 20, kBlack, nullptr);
    mpNoMasterLabel->setAlignment(gcn::Graphics::CENTER);
    mpNoMasterLabel->setVisible(false);
    // An application that is not a TDBApplication has no station record, and the label then shows
    // 1.
    int station = 1;
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    mpPlayerLabel = AddLabel(this, MyUtils::ToUpper(Message(790, "Player")) + " " + std::to_string(station), 1666, 267,
                             245, 48, kWhite, GetFont(9));
    mpPlayerLabel->setAlignment(gcn::Graphics::CENTER);
    mShowGameId =
        Param("SHOW_GAME_ID_ON_PLAYER_SCREEN", "1", "Show Game Id", "Show game id on the player screen?", kMask79) != 0;
    // Made even when the setting hides it, so code that writes the game number finds a label
    // either way.
    mpGameLabel = AddLabel(this, MyUtils::ToUpper(Message(768, "Game")) + ": 0", 8, 267, 245, 48, kWhite, GetFont(9));
    mpGameLabel->setAlignment(gcn::Graphics::CENTER);
    mpGameLabel->setVisible(mShowGameId);
    mpDisclaimer = AddLabel(this, "", 685, 11, 551, 12, kWhite, GetFont(9));
    mpDisclaimer->setAlignment(gcn::Graphics::CENTER);
    const char* devices[] = {"Bill: Not ready", "Ticket: Not ready", "Coins: Not ready"};
    for (size_t i = 0; i < 3; ++i) {
        // Placed on the parent, 120 pixels apart at x 530, 650 and 770; the texts are the state
        // before a device has reported.
        mpDeviceLabels[i] = AddLabel(parent, devices[i], 530 + 120 * static_cast<int>(i), 757, 0, 12,
                                     gcn::Color(210, 210, 210, 255), GetFont(9));
        mpDeviceLabels[i]->setAlignment(gcn::Graphics::LEFT);
    }
}

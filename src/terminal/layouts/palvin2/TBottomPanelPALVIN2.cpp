// Construction of the PALVIN2 player screen, in the order its widgets are made.
#include "layouts/palvin2/TBottomPanelPALVIN2.h"
#include "layouts/common/CashOutPanel.h"
#include "layouts/common/SkinCut.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "game/master/TRNGManager.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/palvin2/Palvin2Rules.h"
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"
#include "layouts/palvin2/TPresetsPanelPALVIN2.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TKioskTicketsPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights2.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <SDL_surface.h>
#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

// 15 plus 64 gives 79.
constexpr int kP2Mask79 = 15 | (4 << 4);   // read cache, global, group, station; write group


// A font size setting, read as text so that a value that is no number falls back with one warning.
int FontSetting(const char* key, const char* def, const char* caption)
{
    // def serves twice: as the text registered with the setting and, converted here, as the size
    // to fall back on. Without an application or a parameter the fallback is returned with no
    // warning.
    const int64_t fallback = std::atol(def);
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr
                                   ? gApplication->GetOrSet(key, def, caption, "Font size [5..100]", kP2Mask79, true)
                                   : nullptr;
    if (p == nullptr)
        return static_cast<int>(fallback);
    const palvin2::SettingValue size = palvin2::FontSize(p->AsString(), fallback);
    if (size.usedDefault)
        Logf(LOG_WARN, 0, "PALVIN2: \"%s\" is no font size from 5 to 100; %d points are used", key,
             static_cast<int>(fallback));
    return static_cast<int>(size.value);
}

} // namespace

// Set by the constructor once a parent is known, and cleared again if the fonts fail, so readers
// must expect null.
TBottomPanelPALVIN2* TBottomPanelPALVIN2::sCurrent = nullptr;

TBottomPanelPALVIN2* TBottomPanelPALVIN2::Current() { return sCurrent; }

// Without an application or a parameter the result is def converted to a number. No range is
// checked here; callers clamp where they need it, as the lateral width does.
int64_t TBottomPanelPALVIN2::Setting(const char* key, const char* def, const char* caption, const char* description,
                                     int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// Looked up by name on each call and not stored. The result is null without an application,
// without the module or when the module is of another type, so callers must test it.
TRNGManager* TBottomPanelPALVIN2::Wheels()
{
    return gApplication != nullptr ? dynamic_cast<TRNGManager*>(gApplication->FindModule("RNGManager1")) : nullptr;
}

TJackpotClient* TBottomPanelPALVIN2::Jackpot()
{
    return gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1"))
                                   : nullptr;
}

gcn::TImage* TBottomPanelPALVIN2::Picture(const std::string& name, int blendCode)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, blendCode);
    // Only pictures that loaded are kept, so mHeldImages holds no null entries.
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

gcn::SDLTrueTypeFont* TBottomPanelPALVIN2::GetFont(int id) const
{
    // Both ends are tested before the cast, since a negative id would turn into a huge index. A
    // slot whose font has not been made also gives null.
    return id >= 0 && id < kFontCount ? mFonts[static_cast<size_t>(id)].get() : nullptr;
}

std::string TBottomPanelPALVIN2::Up(int32_t id, const char* text) const { return MyUtils::ToUpper(Message(id, text)); }

gcn::TImage* TBottomPanelPALVIN2::CutSkin(ISkinSource::View view, ISkinSource::Look look, int x, int y, int w, int h,
                                          int blendCode)
{
    return layoutskin::CutSkin(view, look, SDL_Rect{x, y, w, h}, blendCode);
}

// The order of the steps matters: fonts come before the widgets that use them, the board before
// the controls around it, and the stacking moves last. There are two early returns: without a
// parent sCurrent is left as it was, and without a board the panel stays current but the later
// widgets and listeners are not made.
TBottomPanelPALVIN2::TBottomPanelPALVIN2(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    mCaptionText.clear();
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    sCurrent = this;
    mpStatisticsFrame = nullptr;
    mPotBlinkTicks = {};

    // A constructor that throws does not run its own destructor, so sCurrent has to be cleared
    // here or it would point to an object that no longer exists.
    try {
        MakeFonts();
    } catch (...) {
        sCurrent = nullptr;
        throw;
    }

    // The denomination chooser over the whole panel; selecting while playing stays allowed only
    // where there is a choice to make.
    mAllowDenominationSelectWhilePlaying =
        Setting("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
                "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", kP2Mask79);
    mpCreditSelect =
        std::make_unique<TVirtualCreditSelect>(this, 0, 0, width, height, mAllowDenominationSelectWhilePlaying != 0);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    // The number of denominations is known only once the chooser has been built, so the setting is
    // corrected afterwards. With one denomination or none there is nothing to choose, and the
    // member becomes 0 whatever the setting says.
    if (mpCreditSelect->mDenominationCount <= 1)
        mAllowDenominationSelectWhilePlaying = 0;
    // This raw pointer comes from the base class; mpCreditSelect stays the owner.
    mpCreditSelectPanel = mpCreditSelect.get();

    // The player's cash-out panel beside the panel, centred on the screen. Without its font the
    // screen runs on without it (the cash-out button then opens nothing).
    mpPayout = layoutparts::MakeCashOutPanel(parent, width / 2 - 240, height / 2 - 400, 480, 800, "PALVIN2");
    // The offsets above are half of 480 x 800, so on a 1280 x 1024 screen the cash-out panel lies
    // at 400, 112.
    mpPayoutPanel = mpPayout.get();

    // The returned size is not used here; the call registers the setting.
    Setting("FONT_SZ_CHIP", "16", "ChipSelect FontSize", "Velikost pisave [5..100]", kP2Mask79);

    // Stops the construction, so what follows may rely on the board panel being there.
    if (!MakeBoard(x, y))
        return;

    MakeScreenButtons();
    mPayoutButtonDisabled =
        static_cast<int>(Setting("PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
                                 "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation.",
                                 kP2Mask79));
    // Comes after the setting has been read, so kiosk mode turns the payout button off whatever
    // value is configured.
    if (IsKioskMode())
        mPayoutButtonDisabled = 1;
    MakeSeriesButtons();
    MakeBetModeButtons();
    MakeMiniLights();
    MakeVideo(width, height);
    MakeWheelMenu(width, height);
    MakePromo();
    mpBtnSetRNG = AddButton("btnSetRNG", "", 17, 23, 398, 201, &GetSmallButtonImages(), "", gcn::Color(255, 255, 255, 255));
    if (mpBtnSetRNG != nullptr) {
        // An invisible touch area over the video or the promo.
        mpBtnSetRNG->SetImageNormal(nullptr);
        mpBtnSetRNG->SetImageHighlight(nullptr);
        mpBtnSetRNG->SetImagePressed(nullptr);
        mpBtnSetRNG->SetImageDisabled(nullptr);
        mpBtnSetRNG->SetActive(true);
        mpBtnSetRNG->SetSelected(true);
        TRNGManager* wheels = Wheels();
        // With a single wheel there is nothing to choose, so the touch area is hidden and takes no
        // presses.
        mpBtnSetRNG->setVisible(wheels != nullptr && wheels->GetRNGCount() > 1);
    }
    mpWheelChoiceButton = mpBtnSetRNG;
    Logf(LOG_SILENT, 0, "RPC button and panel OK!");
    MakeWinNumberPictures();
    Logf(LOG_SILENT, 0, "LastWinNumber OK!");
    MakeJackpot(width, height);
    MakeChips();
    MakeMeters();
    if (IsKioskMode())
        MakeKiosk(parent, width, height);
    MakeLabels(parent);
    MakeNumberBar();

    mpStatistics = std::make_unique<TStatisticsFrame_PALVIN2>(this, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    mpStatisticsFrame = mpStatistics.get();
    mpPresetsPanel = std::make_unique<TPresetsPanelPALVIN2>(this, 0, 431, 1280, 592);
    // Called once the number bar and the statistics window have both been made.
    RefreshWinNumberHistory(true, true);

    setOpaque(false);
    mLockPending = false;

    // The message box and the lock overlay beside the panel, so that they can cover it.
    mpMessageBoxOwned =
        std::make_unique<TMessageBox>(parent, 278, 815, 724, 98, 1, 5, nullptr, GetFont(FontMessageBox), 0, 5);
    // The background is optional: without the picture the box is still made and used.
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    // The clamp makes a setting of 25 count as 10 and one of -1 as 0.
    mLateralBetMaxWidth = palvin2::LateralWidth(
        Setting("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                "What is the maximum width allowed when pressing the Lateral key. Max = 10!", kP2Mask79));

    using Panel = TBottomPanelPALVIN2;
    // The two listeners form a pair: the first action calls OnCreditPollOff and the later one
    // OnCreditPollOn. Both hold this panel's address, so they must not be called after the panel
    // is gone.
    if (mpApp != nullptr) {
        mpApp->AddActionListener("SACalculateWinsCreate", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOff),
                                 wsfwk_sdl2::AHT_MAIN);
        mpApp->AddActionListener("SAWaitGUIDoneExit", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOn),
                                 wsfwk_sdl2::AHT_MAIN);
    }

    // Made without a parent and added to the panel's own parent below, so its position is in the
    // parent's coordinates and it can cover the panel. It starts hidden.
    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 419, 396, 400, 300, nullptr);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    mpLockOverlayOwned->setVisible(false);
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get());
    mpLockOverlay = mpLockOverlayOwned.get();

    // Selects the starting chip through the same handler as a finger press, so the chips must
    // exist by now. The source is null here, which the handler has to accept for this id.
    Press("btnChip2", nullptr);
    SetCaptions();

    // What lies on top.
    if (mpSpareLabel != nullptr)
        mpSpareLabel->requestMoveToTop();
    // Each move puts its widget above those moved before it, so the order of these steps is the
    // stacking order. A video that failed to load is not raised.
    if (mpWheelVideo && !mpWheelVideo->IsLoadFailed())
        mpWheelVideo->requestMoveToTop();
    // Raised after the video, so that the invisible wheel button lies over the picture and still
    // gets the touch. The help button comes last and ends on top.
    for (gcn::Widget* top : {static_cast<gcn::Widget*>(mpBtnSetRNG), static_cast<gcn::Widget*>(mpBtnHelp)})
        if (top != nullptr)
            top->requestMoveToTop();
}

void TBottomPanelPALVIN2::MakeFonts()
{
    struct FontRow {
        const char* file;
        int size;
    };
    // The slot depends on the id and not on the order of the calls. An id added to FontId needs a
    // call below, or GetFont returns null for it.
    const auto make = [this](FontId id, const char* file, int size) {
        // A missing font file throws: a screen without its fonts is not worth showing.
        mFonts[static_cast<size_t>(id)] =
            std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + file, size);
    };
    make(AppFont64, "AppFont.ttf", 64);
    make(AppFont10, "AppFont.ttf", 10);
    make(AppFont11, "AppFont.ttf", 11);
    make(AppFont12, "AppFont.ttf", 12);
    make(AppFont13, "AppFont.ttf", 13);
    make(AppFont14, "AppFont.ttf", 14);
    // This font, the game message font and the balance font take their size from settings; the
    // other sizes are fixed.
    make(FontMessageBox, "AppFont.ttf", FontSetting("FONT_SZ_MSG_BOX", "18", "MessageBox FontSize"));
    make(FontGameMessage, "GameStatusFont.ttf", FontSetting("FONT_SZ_GAME_MESSAGE", "22", "GameMessage FontSize"));
    make(NumbersHistory26, "NumbersHistoryFont.ttf", 26);
    make(AppFont16, "AppFont.ttf", 16);
    make(AppFont18, "AppFont.ttf", 18);
    make(AppFont22, "AppFont.ttf", 22);
    make(AppFont26, "AppFont.ttf", 26);
    make(AppFont42, "AppFont.ttf", 42);
    make(FontBalance, "BalanceFont.ttf", FontSetting("FONT_SZ_BALANCE", "28", "GameMessage FontSize"));
    make(NumbersHistory32, "NumbersHistoryFont.ttf", 32);
    make(Bold14, "AppFontBold.ttf", 14);
    make(Bold15, "AppFontBold.ttf", 15);
    make(Bold18, "AppFontBold.ttf", 18);
    make(Bold22, "AppFontBold.ttf", 22);
    make(Bold25, "AppFontBold.ttf", 25);
    make(AppFont110, "AppFont.ttf", 110);
}

// Returns false without an application or when the board module is refused, and the constructor
// then stops. The module is registered before the panel is made, because the panel takes its place
// and size from the module's rectangle.
bool TBottomPanelPALVIN2::MakeBoard(int x, int y)
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsPALVIN2();
    // Static, so that the address given to Register stays valid after this function returns.
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "Player screen: the board module \"BoardGraphics1\" was refused: the panel has no board");
        return false;
    }
    const SDL_Rect area = module->GetBoardRect();
    // The module gives its rectangle in screen coordinates, while a child is placed relative to
    // its panel, so the panel's own origin is subtracted.
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();

    // The bets-open time bar at screen row 419 across the board, filled from the right.
    mpTimeBar = std::make_unique<TStyleTimeBar>();
    mpTimeBar->setSize(1280, 15);
    mpTimeBar->SetPercent(0, false);
    mpTimeBar->SetFillFromRight();
    // Both pictures are cut from the board skin at the bar's own screen position, so they line up
    // with the board around it. CutSkin hands over a new picture, hence the owning members; the
    // bar is given plain pointers, and either may be null without a skin or a renderer.
    mpTimeBarBack.reset(CutSkin(ISkinSource::View::Board, ISkinSource::Look::Hover, 0, 419, 1280, 14, 0));
    mpTimeBarCover.reset(CutSkin(ISkinSource::View::Board, ISkinSource::Look::Normal, 0, 419, 1280, 14, 0));
    mpTimeBar->SetBackgroundImage(mpTimeBarBack.get());
    mpTimeBar->SetCoverImage(mpTimeBarCover.get());
    // Converts screen coordinates to the board's own: with the board at 0, 348 the bar goes to 0,
    // 71, which is screen row 419.
    mpBoard->add(mpTimeBar.get(), -area.x, 419 - area.y);
    return true;
}

// Calls the handler directly, so its effects are complete when this returns. The id decides what
// happens, and source may be null.
void TBottomPanelPALVIN2::Press(const std::string& id, gcn::Widget* source) { action(gcn::ActionEvent(source, id)); }

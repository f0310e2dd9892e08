// Construction of the TREVIX player screen: the frame, the fonts, the parameters and the child
// panels, in the order they are made; the destructor and the button handler.
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "layouts/common/CashOutPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/client/TRaravizeClient.h"
#include "gui/comp/CaptionImageCache.h"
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
#include "gui/gcn/TImage.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "layouts/trevix/TrevixCaptions.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TPlayerPanels.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar2.h"

#include <guichan/actionevent.hpp>
#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <cstdlib>

namespace {

// Two four-bit fields packed into one value: 15 in the low half and 4 in the high half, which
// makes 79 (0x4F).
constexpr int kMaskGroup = 15 | (4 << 4);   // read cache, global, group, station; write group

// Returns null when there is no application object, so a caller needs its own fallback. IntParam
// and FontSizeParam both use the default text they passed in.
wsfwk_sdl2::TAppParam* Register(const char* key, const char* def, const char* caption, const char* description)
{
    return gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, kMaskGroup, true) : nullptr;
}

// The default is given once, as text, and serves twice: it is registered with the parameter, and
// its atol value is what comes back when there is no parameter to ask. With "1" and no application
// the result is 1.
int64_t IntParam(const char* key, const char* def, const char* caption, const char* description)
{
    wsfwk_sdl2::TAppParam* p = Register(key, def, caption, description);
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// A font size parameter, registered and read just before its font is made; a value the fonts
// cannot take falls back to the row's default with one warning.
int FontSizeParam(const char* key, const char* def, const char* caption, const char* description)
{
    // The value is taken as text, not through AsInt, so that trevix::FontSize judges exactly what
    // was entered and the warning can quote it.
    wsfwk_sdl2::TAppParam* p = Register(key, def, caption, description);
    const std::string value = p != nullptr ? p->GetValue() : std::string(def);
    bool rejected = false;
    const int size = trevix::FontSize(value, std::atoi(def), &rejected);
    // For example, "120" for FONT_SZ_BALANCE is outside 5..100, so the line is logged and size 26
    // goes to the font.
    if (rejected)
        Logf(LOG_WARN, 0, "Player screen: \"%s\" = \"%s\" is no font size in 5..100, %s is used", key, value.c_str(),
             def);
    return size;
}

} // namespace

// Set by the constructor once it has a parent and cleared by the destructor, so callers of
// Current() must expect null.
TBottomPanelTREVIX* TBottomPanelTREVIX::sCurrent = nullptr;

TBottomPanelTREVIX* TBottomPanelTREVIX::Current() { return sCurrent; }

gcn::SDLTrueTypeFont* TBottomPanelTREVIX::GetFont(Font font) const
{
    // The range test comes before the array access; kFontCount is itself a value of the enum but
    // has no slot.
    return font >= 0 && font < kFontCount ? mFonts[static_cast<size_t>(font)].get() : nullptr;
}

// Each successful call adds one entry to mHeldImages, and the destructor releases one reference
// per entry. A picture that fails to load adds none, and the caller gets null.
gcn::TImage* TBottomPanelTREVIX::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

// Builds the screen in a fixed order and can stop early in two places: without a parent, and when
// MakeBoard fails. Members belonging to later steps then keep their null initialisers, and the
// destructor has to cope with either state.
TBottomPanelTREVIX::TBottomPanelTREVIX(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    mChip1Caption.clear();
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    Logf(LOG_SILENT, 0, "BottomPanel start OK!");
    // Set before any child exists, so code that asks Current() during construction gets a panel
    // that is only partly built. It also stays set when the board is refused.
    sCurrent = this;
    mpStatisticsFrame = nullptr;
    mpHotColdPanel = nullptr;
    mLastBetCredit = 0;
    mLastWinCredit = 0;
    mLastPhaseCode = 0;

    // Has to precede the steps that make buttons and labels, because GetFont returns null until
    // its slot is filled.
    MakeFonts();

    // The denomination chooser over the whole panel: told whether selection is allowed at all; the
    // panel's own flag holds only where there is a choice to make.
    const int64_t allow = IntParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
                                   "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).");
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, x, y, width, height, allow != 0);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    // Needs the finished chooser, since the number of denominations is read from it.
    mAllowDenominationSelect = trevix::AllowDenominationSelect(allow, mpCreditSelect->mDenominationCount);
    // A plain pointer beside the owning one; the destructor nulls it before the chooser is freed.
    // The payout, board and hot-and-cold pointers follow the same pattern.
    mpCreditSelectPanel = mpCreditSelect.get();

    // The cash-out pop-up beside the panel, centred on the screen.
    mpPayout = layoutparts::MakeCashOutPanel(parent, width / 2 - 240, height / 2 - 400, 480, 800, "TREVIX");
    mpPayoutPanel = mpPayout.get();
    Logf(LOG_SILENT, 0, "PlayerPayout OK!");

    // Registered before the board module loads, so that this default is the one it finds.
    Register("FONT_SZ_CHIP", "15", "ChipSelect FontSize", "Velikost pisave [5..100]");

    if (!MakeBoard()) {
        ReleaseHandedFonts();
        return;
    }
    Logf(LOG_SILENT, 0, "BoardGraphics OK!");
    Logf(LOG_SILENT, 0, "BoardPanel OK!");

    mpHotCold = std::make_unique<THotColdPanel>(this, 90, 0, 372, 69);
    mpHotCold->setFocusable(false);
    mpHotColdPanel = mpHotCold.get();
    Logf(LOG_SILENT, 0, "HotColdPanel OK!");

    using Panel = TBottomPanelTREVIX;
    if (mpApp != nullptr) {
        // Both listeners are bound to this panel's address, and the destructor takes them off by
        // that same address.
        mpApp->AddActionListener("SACalculateWinsCreate", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOff),
                                 wsfwk_sdl2::AHT_MAIN);
        mpApp->AddActionListener("SAWaitGUIDoneExit", new wsfwk_sdl2::TahMember<Panel>(this, &Panel::OnCreditPollOn),
                                 wsfwk_sdl2::AHT_MAIN);
    }

    // The order of these steps also sets the order of mMade, on which the nth argument of
    // FindWidget depends.
    MakeControlButtons();
    MakeSpecialButtons();
    MakeStakeGroup();
    MakeLastWin();
    MakeVideo(width, height);
    MakeWheelChoice(width, height);
    MakeJackpot(width, height);
    MakeChips();
    MakeBetMode();
    MakeStartButtons();
    MakeMeters();
    MakeStatusTexts(parent);
    MakeNumberBar();
    FinishConstruction(parent, width, height);
}

// Works from the outside in: callbacks first, then the plain pointers, then the widgets hanging in
// containers, and the pictures last. The remaining members are destroyed after this body in
// reverse order of declaration, so mFonts, declared first, outlives the other members of this
// class.
TBottomPanelTREVIX::~TBottomPanelTREVIX()
{
    // If another panel was built before this one goes, sCurrent already names that one and must be
    // left alone.
    if (sCurrent == this)
        sCurrent = nullptr;
    // Done before the teardown, because a listener called later would run a method on a panel that
    // is being destroyed.
    if (mpApp != nullptr)
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelTREVIX*>(this), true);
    // The base's destructor still runs after this one, so the pointers are nulled here to keep
    // them from naming widgets that are already freed.
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpBoardPanel = nullptr;
    mpHotColdPanel = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    mpBetModeButton = nullptr;
    mpHelpButton = nullptr;
    mpCreditValueLabel = nullptr;
    mpMinBetLabel = nullptr;
    mpMaxBetLabel = nullptr;
    mpWinNumberImages = nullptr;
    mpVideoPanel = nullptr;
    mpWheelChoicePanel = nullptr;
    mpWheelChoiceButton = nullptr;
    mpJackpotVideo = nullptr;
    mpJackpotPanel = nullptr;
    mpJackpotWinLabel = nullptr;
    mpJackpotAmountLabel = nullptr;
    mpLuckyNumberButton = nullptr;
    mpStartButton = nullptr;
    mpLastGameButton = nullptr;
    mpMuteButton = nullptr;
    mpCreditsVisibilityButton = nullptr;
    mpCreditsPanel = nullptr;
    mpNumberBar = nullptr;
    mpStatisticsFrame = nullptr;
    mpMessageBox = nullptr;
    mpLockOverlay = nullptr;
    // The blink task and the one-shot tasks go with the base's end: every task the panel owns.
    mpBlinkTask = nullptr;
    // What lies on the parent goes from there first: the pop-up, the message box, the lock overlay
    // and the labels (their fonts are the panel's).
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    // Freed only after being taken off the parent, which lives on and would otherwise keep
    // pointers to dead widgets.
    mpPayout.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    for (gcn::Widget* label : mOnParent)
        if (auto* container = dynamic_cast<gcn::Container*>(label->getParent())) {
            // In guichan, remove only unlinks a widget and does not free it, hence the separate
            // delete.
            container->remove(label);
            delete label;
        }
    mOnParent.clear();
    mPots.clear();
    // guichan's remove throws for a widget that is not a child of the container, so the parent is
    // checked first. Unlinking has to come before the clear, or this panel would still list freed
    // children.
    for (auto& glow : mGlows)
        if (glow && glow->getParent() == this)
            remove(glow.get());
    mGlows.clear();
    if (mpHotCold && mpHotCold->getParent() == this)
        remove(mpHotCold.get());
    mpHotCold.reset();
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

void TBottomPanelTREVIX::MakeFonts()
{
    // The slot comes from the enum value and not from the order of the calls, so GetFont finds the
    // right font even if the lines are rearranged.
    auto open = [this](Font font, const char* file, int size) {
        mFonts[static_cast<size_t>(font)] = stylecomp::OpenFont(file, size);
    };
    open(App110, "AppFont.ttf", 110);
    open(App11, "AppFont.ttf", 11);
    open(App14, "AppFont.ttf", 14);
    open(MsgBox, "AppFont.ttf", FontSizeParam("FONT_SZ_MSG_BOX", "16", "MessageBox FontSize", "Font size [5..100]"));
    open(GameMessage, "AppFont.ttf",
         FontSizeParam("FONT_SZ_GAME_MESSAGE", "18", "GameMessage FontSize", "Font size [5..100]"));
    open(App18, "AppFont.ttf", 18);
    open(App28, "AppFont.ttf", 28);
    open(App46, "AppFont.ttf", 46);
    open(App25, "AppFont.ttf", 25);
    open(Bold12, "AppFontBold.ttf", 12);
    open(Bold14, "AppFontBold.ttf", 14);
    open(Bold15, "AppFontBold.ttf", 15);
    open(Bold20, "AppFontBold.ttf", 20);
    open(Balance, "AppFontBold.ttf",
         FontSizeParam("FONT_SZ_BALANCE", "26", "GameMessage FontSize", "Velikost pisave [5..100]"));
}

void TBottomPanelTREVIX::ReleaseHandedFonts()
{
    // The loop index is compared directly with the enum values: slots 1, 5 and 7 stay and the
    // other eleven of the fourteen are emptied, after which GetFont returns null for them.
    for (size_t i = 0; i < mFonts.size(); ++i)
        if (i != App11 && i != App18 && i != App46)
            mFonts[i].reset();
}

// Returns false without an application or when registration fails; the constructor then stops, and
// mpBoard stays null.
bool TBottomPanelTREVIX::MakeBoard()
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsTREVIX();
    // Static because its address is handed to the module: the pointer stays valid after this
    // function returns.
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "Player screen: the board module \"BoardGraphics1\" was refused: the panel has no board");
        return false;
    }
    const SDL_Rect area = module->GetBoardRect();
    // The module's rectangle is in screen coordinates while a child is placed relative to its
    // panel, so the panel's position is subtracted. A board at y 348 lands at 348 in a panel at y
    // 0, and at 338 in one at y 10.
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - getX(), area.y - getY(), area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
    return true;
}

// Counts from 0 among the widgets sharing the id; a negative or too large nth gives null.
gcn::Widget* TBottomPanelTREVIX::FindWidget(const std::string& id, int nth) const
{
    const std::vector<gcn::Widget*> all = FindAll(id);
    return nth >= 0 && static_cast<size_t>(nth) < all.size() ? all[static_cast<size_t>(nth)] : nullptr;
}

// Ids are not unique: the table and racetrack views each have a "btnRepeat", for instance. The
// result keeps the order of mMade and is empty when nothing matches.
std::vector<gcn::Widget*> TBottomPanelTREVIX::FindAll(const std::string& id) const
{
    std::vector<gcn::Widget*> found;
    for (gcn::Widget* widget : mMade)
        if (widget != nullptr && widget->getActionEventId() == id)
            found.push_back(widget);
    return found;
}

int64_t TBottomPanelTREVIX::ChipValue(int index) const
{
    // The stake is tested before it is read, and valid indexes run from 0 to kChips - 1. A result
    // of 0 can therefore mean no stake or a bad index as well as a stored 0.
    TBetStake* stake = CurrentStake();
    return stake != nullptr && index >= 0 && index < kChips
               ? static_cast<int64_t>(stake->chipValues[static_cast<size_t>(index)])
               : 0;
}

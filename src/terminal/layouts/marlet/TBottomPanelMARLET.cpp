// Construction of the MARLET player screen, in the order its widgets are made (a widget made later
// is drawn over the earlier ones of its container), and its destructor.
#include "layouts/marlet/TBottomPanelMARLET.h"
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
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "layouts/marlet/TBoardGraphicsMARLET.h"
#include "layouts/oskel/OskelRules.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleLightsButton.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace {

// 15 fills the low four bits and 4 shifted up by four adds 64, so the value is 79. The low part
// alone, 15, is what the constructor passes to GetParam for its plain lookups.
constexpr int kMask79 = 15 | (4 << 4);   // read cache, global, group, station; write group
const gcn::Color kWhite(255, 255, 255, 255);
const gcn::Color kBlack(0, 0, 0, 255);


// A texture picture of that rectangle of a board-view skin; null without the skin or a renderer.
gcn::Image* CutSkin(ISkinSource::Look look, const SDL_Rect& area)
{
    // The caller takes over the picture it gets: the time bars keep theirs in mCuts, the meters'
    // background goes into mHeldImages and is released with the other held pictures. A null result
    // reaches the caller unchanged.
    return layoutskin::CutSkin(ISkinSource::View::Board, look, area, 1);
}

// One touch rectangle in the lights' square, which is 329 by 329. The table stays inside it: the
// furthest right edge is 210 + 118 = 328 and the lowest is 206 + 71 = 277. A larger rectangle has
// to keep to the same limit.
struct LightButtonRow {
    const char* id;
    int x, y, w, h;
};
// Two of the series have two rectangles each, and the id ending in 1 marks the second.
// LightButtonNumbers must know every id used here, since an id it does not know gives a button
// that lights nothing.
const LightButtonRow kLightButtons[] = {
    {"btnZerroGame", 77, 38, 152, 61}, {"btnBigSeries", 25, 100, 99, 64}, {"btnBigSeries1", 210, 100, 109, 36},
    {"btnOrphans", 24, 167, 99, 87},   {"btnOrphans1", 210, 137, 118, 55}, {"btnSeries58", 128, 206, 159, 71},
};

} // namespace

// Set by the constructor once it has a parent and cleared by the destructor. If a second panel is
// made before the first is gone, the newer one is current.
TBottomPanelMARLET* TBottomPanelMARLET::sCurrent = nullptr;

// Null before a panel is built and after the current one is destroyed, so callers have to test it.
// The pointer gives no ownership.
TBottomPanelMARLET* TBottomPanelMARLET::Current() { return sCurrent; }

// The light counts from 0 but the files count from 01. Light 0 with a single zero gives
// "Elipsa/elipsa01b.gif", "Elipsa/elipsa01r.gif" and "Elipsa/elipsa01w.gif"; light 37 with a
// double zero gives names starting "00Elipsa/elipsa38". The place in the array is the picture kind
// that MakeLights hands to SetLightImage.
std::array<std::string, 3> TBottomPanelMARLET::LightPictureNames(bool doubleZero, int light)
{
    const std::string base = doubleZero ? "00Elipsa/elipsa" : "Elipsa/elipsa";
    const int n = light + 1;
    // Numbers below ten get a leading zero, so light 8 reads "09" and light 9 reads "10".
    const std::string number = (n < 10 ? "0" : "") + std::to_string(n);
    return {base + number + "b.gif", base + number + "r.gif", base + number + "w.gif"};
}

// The numbers of a series in wheel order, with 37 standing for the double zero as on the board.
// The big series, the orphans and the 5/8 series share no number and together cover the wheel: 17
// + 8 + 12 = 37 with a single zero, 17 + 9 + 12 = 38 with a double zero. The zero game lies inside
// the big series, so its numbers appear in both.
std::vector<int> TBottomPanelMARLET::LightButtonNumbers(const std::string& id, bool doubleZero)
{
    if (id == "btnZerroGame")
        return doubleZero ? std::vector<int>{24, 36, 13, 1, 37, 27, 10} : std::vector<int>{12, 35, 3, 26, 0, 32, 15};
    if (id == "btnBigSeries" || id == "btnBigSeries1")
        return doubleZero ? std::vector<int>{5, 22, 34, 15, 3, 24, 36, 13, 1, 37, 27, 10, 25, 29, 12, 8, 19}
                          : std::vector<int>{22, 18, 29, 7, 28, 12, 35, 3, 26, 0, 32, 15, 19, 4, 21, 2, 25};
    if (id == "btnOrphans" || id == "btnOrphans1")
        return doubleZero ? std::vector<int>{17, 32, 20, 7, 11, 31, 18, 6, 21}
                          : std::vector<int>{1, 20, 14, 31, 9, 6, 34, 17};
    if (id == "btnSeries58")
        return doubleZero ? std::vector<int>{30, 26, 9, 28, 0, 2, 14, 35, 23, 4, 16, 33}
                          : std::vector<int>{33, 16, 24, 5, 10, 23, 8, 30, 11, 36, 13, 27};
    // An unknown id gives an empty list, not an error.
    return {};
}

// Reads a setting through GetOrSet with its default, caption and description. GetOrSet takes the
// opposite of changeLog as its last argument, hence the negation.
int64_t TBottomPanelMARLET::Param(const char* key, const char* def, const char* caption, const char* description,
                                  bool changeLog)
{
    wsfwk_sdl2::TAppParam* p =
        mpApp != nullptr ? mpApp->GetOrSet(key, def, caption, description, kMask79, !changeLog) : nullptr;
    // Without an application or a parameter object the default text itself is parsed, so def must
    // be a decimal number: "4" gives 4, while a word would give 0.
    return p != nullptr ? p->AsInt(0) : std::atol(def);
}

// Each successful call adds one entry to mHeldImages, and the destructor releases once per entry,
// so a name loaded twice is also released twice. A picture that does not load is not recorded, and
// the caller gets null.
gcn::TImage* TBottomPanelMARLET::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);
    return image;
}

// Makes a visible white label that mOwned keeps alive. The container only refers to it, since
// guichan containers do not delete their children.
TStyleLabel* TBottomPanelMARLET::Label(gcn::Container* container, const std::string& text, int x, int y, int w, int h,
                                       Font font, int alignment)
{
    auto label = std::make_unique<TStyleLabel>(text, kWhite);
    // The label is one pixel higher than asked: a height of 20 becomes 21. PlaceMalfunctionNotice
    // sets 21 directly to keep the same box.
    label->setDimension(gcn::Rectangle(x, y, w, h + 1));
    // kFontCount is no real font slot; passing it leaves the label with its default font. The same
    // happens when the chosen font did not open.
    if (font != kFontCount && GetFont(font) != nullptr)
        label->setFont(GetFont(font));
    label->setAlignment(static_cast<gcn::Graphics::Alignment>(alignment));
    label->setVisible(true);
    TStyleLabel* raw = label.get();
    container->add(raw);
    mOwned.push_back(std::move(label));
    return raw;
}

// The number stays 0 when the application is missing or is not a TDBApplication, and the text then
// ends in ": 0".
std::string TBottomPanelMARLET::BoardNumberText() const
{
    int number = 0;
    if (auto* db = dynamic_cast<TDBApplication*>(mpApp))
        number = static_cast<int>(db->GetOwnInstance().TYPE_NUMBER);
    return Message(715, "Playboard") + ": " + MyUtils::IntToStrBase(number, 10);
}

// A series with two rectangles has two separate buttons, so a change to its look has to be made
// through both ids. Null when the id is unknown, or when its button could not be made.
TStyleLightsButton* TBottomPanelMARLET::GetLightButton(const std::string& id) const
{
    for (TStyleLightsButton* button : mLightButtons)
        if (button->getActionEventId() == id)
            return button;
    return nullptr;
}

TBottomPanelMARLET::TBottomPanelMARLET(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    // Without a parent nothing below is built and sCurrent keeps its old value, so Current() never
    // hands out such a panel. The destructor therefore has to cope with widgets that were never
    // made.
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    sCurrent = this;
    mpStatisticsFrame = nullptr;
    mpHotColdPanel = nullptr;
    mpJackpotVideo = nullptr;

    // A money setting: its changes are logged.
    mAllowDenominationSelectWhilePlaying =
        Param("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
              "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true).", true);
    // The chooser's box is widened about its centre: three buttons 148 wide (the chooser's placing
    // width) need 584 pixels to lie whole inside it.
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, 211, 200, kChooserWidth, 100,
                                                            mAllowDenominationSelectWhilePlaying != 0);
    // The same picture later backs the message box; without it both simply get no background set.
    if (gcn::TImage* background = GetMsgPanelImage())
        mpCreditSelect->SetBackgroundImage(background);
    mpCreditSelect->SetVisible(false);
    mpCreditSelectPanel = mpCreditSelect.get();

    // Made in the parent, not in this panel, so it does not go with the panel's own children: the
    // destructor has to take it out of the parent by hand.
    mpPayout = layoutparts::MakeCashOutPanel(parent, 362, 100, 300, 500, "MARLET");
    mpPayoutPanel = mpPayout.get();

    Param("FONT_SZ_CHIP", "13", "ChipSelect FontSize", "Velikost pisave [5..100]");
    // Only the value 1 switches a button off. A missing application, a missing parameter or
    // another number such as 2 reads as false, which leaves the button available. Unlike Param,
    // this lookup supplies no default.
    auto readSwitch = [this](const char* key) {
        wsfwk_sdl2::TAppParam* p = mpApp != nullptr ? mpApp->GetParam(key, 15) : nullptr;
        return p != nullptr && p->AsInt(0) == 1;
    };
    mPayoutSwitchedOff = readSwitch("PAYOUT_BUTTON_DISABLED");
    mLockSwitchedOff = readSwitch("LOCK_BUTTON_DISABLED");
    // A refused board leaves the panel running without one: the rest of the screen is still built.
    MakeBoard(x, y);

    auto button = [this](const char* id, int bx, int by, int bw, int bh, const std::string& caption) {
        return AddScreenButton(id, caption, bx, by, bw, bh, "", nullptr, 0, 0, kWhite, 1);
    };
    // The help button is kept by no base member: the base's end of betting leaves it active.
    mpBtnHelp = button("btnHelp", 6, 6, 78, 78, "");
    mpBtnHelp->SetActive(true);
    mpBtnPay = button("btnPay", 940, 6, 78, 78, "");
    mpBtnLock = button("btnLock", 24, 531, 31, 38, "");
    // The cast gives null when the language object is missing or of another type, and the language
    // button then starts with an empty caption.
    auto* lang = dynamic_cast<TLangMessages*>(mpLangMessages);
    mpBtnLang = button("btnLang", 19, 589, 110, 31, lang != nullptr ? lang->GetLanguageCaption(-1) : std::string());
    button("btnRepeat", 843, 516, 65, 66, "");
    button("btnClear", 119, 516, 66, 67, "");
    button("btnMax", 813, 635, 143, 49, "");
    // The memory button stands beside the number lights: the layout's chips (674 to 759) would lie
    // over all of it at the bottom row, where no touch reached it.
    button("btnMem", kMemoryButtonX, kMemoryButtonY, 150, 49, "");
    button("btnNeighb", 831, 582, 149, 51, "");

    // The fonts must exist before the number bar, the labels, the chips, the meters and the
    // message box, because each of them is given its font pointer while it is being made. Moving
    // this call down would hand them null.
    MakeFonts();
    MakeNumberBar();
    mpGameMessageLabel = Label(this, "", 179, 49, 668, 26, kGameMessageFont, gcn::Graphics::CENTER);
    MakeChips();
    MakeLights();
    MakeTimeBars();
    // START sits in the middle of the lights' square: its centre is near 512, 577 and that of the
    // square near 511, 578. It is made after the lights so that it is drawn over them.
    mpBtnStart = button("btnStart", 470, 535, 85, 84, "");
    mpBtnStart->SetActive(false);
    // From the winning number to the next bets START is inactive and shows the number: in the
    // caption's own colour, not dimmed to grey on the dark face.
    mpBtnStart->SetCaptionDisabledColour(mpBtnStart->GetCaptionColour());
    mpStartButton = mpBtnStart;
    if (mpCreditDisplayToggle != nullptr) {
        // The numbers are screen positions, so the panel's own origin is taken off. The toggle
        // must stay under the meters, which are placed in the parent at 24, 633 with the same size
        // of 206 by 97; move one and the other has to follow.
        mpCreditDisplayToggle->setPosition(25 - x, 633 - y);
        mpCreditDisplayToggle->setSize(206, 97);
    }
    int64_t values[kChips] = {};
    for (int i = 0; i < kChips; ++i)
        values[i] = ChipValue(i);
    SetChipButtonValues(values);
    // Raised once the panel's other widgets up to here exist, so that none of them takes the
    // touches which the meters let through.
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();
    MakeMeters(parent);

    // Made without a parent and added to the parent below, so it covers the panel instead of being
    // one of its children. At 398 and 228 wide its centre is 512, the middle of a 1024 screen. It
    // starts hidden.
    mpLockOverlayOwned = std::make_unique<TStyleContainer>(nullptr, 398, 144, 228, 191, nullptr);
    mpLockOverlayOwned->setVisible(false);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpLockOverlayOwned->SetBackgroundImage(lock);
    mpLockOverlayOwned->setFocusable(false);
    parent->add(mpLockOverlayOwned.get(), 398, 144);
    mpLockOverlay = mpLockOverlayOwned.get();

    MakeLabels(parent);
    setOpaque(false);
    mLockPending = false;

    // Half of the width less 250 centres the box, which is 499 wide: a panel width of 1024 places
    // it at 262. Being added to the parent last, it is drawn over the labels and the lock overlay
    // made before it.
    mpMessageBoxOwned = std::make_unique<TMessageBox>(parent, width / 2 - 250, 535, 499, 100, 1, 5, nullptr,
                                                             GetFont(kMessageBoxFont), 0, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();
    mLateralBetMaxWidth = Param("LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth",
                                "What is the maximum width allowed when pressing the Lateral key. Max = 10!");
    // Sends the second chip's event through the panel's own handler, as if the button had been
    // touched. It matches the chip MakeChips marks as selected, and it stands last so that the
    // handler finds the widgets built.
    action(gcn::ActionEvent(nullptr, "btnChip2"));
}

void TBottomPanelMARLET::MakeBoard(int x, int y)
{
    // Without an application there is nothing to register the module with, so mpBoard and
    // mpBoardPanel are left unset.
    if (mpApp == nullptr)
        return;
    auto* module = new TBoardGraphicsMARLET();
    // Static because its address is given to Register: the pointer stays valid after this method
    // returns.
    static int loadNow = 1;
    // Stored before the result of Register is known, so a module pointer does not prove that there
    // is a board. Test mpBoard or mpBoardPanel for that.
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "MARLET: the board module \"BoardGraphics1\" was refused: the panel has no board");
        return;
    }
    // The module reports the board in screen positions, and the panel's origin is taken off to
    // place it as a child. For a panel at 0, 0 the board lands at 0, 85.
    const SDL_Rect area = module->GetBoardRect();
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
}

void TBottomPanelMARLET::MakeFonts()
{
    // Reads a size setting and brings it into range before a font is opened with it. The warning
    // names both the stored number and the one used; the stored setting is not rewritten here.
    auto sized = [this](const char* key, const char* def, const char* caption) {
        const int64_t read = Param(key, def, caption, "Velikost pisave [5..100]");
        bool clamped = false;
        const int size = oskel::ClampFontSize(read, &clamped);
        if (clamped)
            Logf(LOG_WARN, 0, "MARLET: %s %lld is outside 5 to 100, the screen uses %d", key,
                 static_cast<long long>(read), size);
        return size;
    };
    mFonts[kMessageBoxFont] = stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_MSG_BOX", "15", "MessageBox FontSize"));
    mFonts[kGameMessageFont] =
        stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_GAME_MESSAGE", "18", "GameMessage FontSize"));
    // This size and that of the chip font are fixed, not read from a setting. The number bar and
    // the small labels of the bottom line share this font, so a change affects them together.
    mFonts[kSmallFont] = stylecomp::OpenFont("AppFont.ttf", 15);
    mFonts[kBalanceFont] = stylecomp::OpenFont("AppFont.ttf", sized("FONT_SZ_BALANCE", "18", "GameMessage FontSize"));
    mFonts[kChipFont] = stylecomp::OpenFont("PlayChipFont.ttf", 25);
}

// Gives the bar a small and a large picture for each colour and one for an empty place. The
// pictures stay held in mHeldImages, which the destructor releases after the bar is gone.
void TBottomPanelMARLET::MakeNumberBar()
{
    mpBar = std::make_unique<TStyleNumberBar>(this, 104, 7, 835, 27, GetFont(kSmallFont));
    mpBar->SetImageBlack(Picture("BlkNum.bmp"));
    mpBar->SetImageRed(Picture("RedNum.bmp"));
    mpBar->SetImageGreen(Picture("GrnNum.bmp"));
    mpBar->SetImageBlackLarge(Picture("BlkNumL.bmp"));
    mpBar->SetImageRedLarge(Picture("RedNumL.bmp"));
    mpBar->SetImageGreenLarge(Picture("GrnNumL.bmp"));
    mpBar->SetImageDefault(Picture("EmptyNum.bmp"));
    mpBar->SetGapAfterNewest(20);
    mpBar->SetGap(10);
    // Set before the refresh below, which is not told which bar to fill.
    mpNumberBar = mpBar.get();
    // The bar starts with empty places: only the wheel's real results come into it.
    RefreshWinNumberHistory(true, true);
    mpBar->SetCapacity(kBarCount);
}

void TBottomPanelMARLET::MakeChips()
{
    // Placed by hand in steps of 84 to 86 pixels for chips 85 wide, so the row has no room for
    // wider chips.
    static const int xs[kChips] = {505, 591, 677, 761, 846, 931};
    for (int i = 0; i < kChips; ++i) {
        const int64_t value = ChipValue(i);
        // Two chip values are markers instead of amounts to print: 33333 shows "$" and 0 shows
        // "X". Other values appear as plain decimal numbers, so 25 reads "25".
        const std::string caption = value == 33333 ? "$" : value == 0 ? "X" : MyUtils::IntToStrBase(value, 10);
        // The value in the middle of the chip (an offset of 43, 29 from the centred place would put
        // it on the chip's lower right corner, half of it cut off).
        TStyleRadioButton* chip = AddScreenRadioButton("btnChip" + std::to_string(i + 1), caption, "grpCHIPS", xs[i],
                                                       674, 85, 85, GetFont(kChipFont), 0, 0, kBlack, 1);
        chip->mSelectOnPress = false;
        // Kept in the panel's own array and in the base's. The destructor empties the base's
        // copies before the widgets go.
        mpChips[static_cast<size_t>(i)] = chip;
        mpChipButtons[i] = chip;
    }
    // The index counts from 0 and the ids from 1, so index 1 is "btnChip2".
    mSelectedChip = 1;
    mpChips[1]->setSelected(true);
    // The chip value is passed on only when there is both a client and a current stake; otherwise
    // this step is skipped and just the button shows the selection.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(ChipValue(1));
}

void TBottomPanelMARLET::MakeLights()
{
    mpLights = std::make_unique<TStyleLights>(this, 347, 414, 329, 329);
    mpLights->setEnabled(false);
    // Only its buttons take touches: the chips at its lower right lie inside its square.
    mpLights->setMouseHitMode(gcn::HIT_CHILDREN_ONLY);
    // One light per pocket, each with three pictures: 37 lights need 111 files and 38 lights need
    // 114.
    const int count = mDoubleZero ? 38 : 37;
    for (int i = 0; i < count; ++i) {
        const std::array<std::string, 3> names = LightPictureNames(mDoubleZero, i);
        for (int kind = 0; kind < 3; ++kind)
            mpLights->SetLightImage(i, kind, Picture(names[static_cast<size_t>(kind)]));
    }
    for (const LightButtonRow& row : kLightButtons) {
        TStyleLightsButton* button = mpLights->AddButton(row.id, "", row.x, row.y, row.w, row.h);
        // A button that could not be made is left out of mLightButtons, so the list can be shorter
        // than the table and must not be indexed by table row.
        if (button == nullptr)
            continue;
        button->SetLights(mpLights.get());
        for (int number : LightButtonNumbers(row.id, mDoubleZero))
            button->LightNumber(number);
        // The panel listens itself, so touches on the series buttons arrive in its action method
        // like those of its other buttons.
        button->addActionListener(this);
        mLightButtons.push_back(button);
    }
}

void TBottomPanelMARLET::MakeTimeBars()
{
    auto bar = [this](int bx, bool fromRight) {
        auto made = std::make_unique<TStyleTimeBar>();
        made->setSize(258, 11);
        made->SetPercent(0, false);
        const SDL_Rect area{bx, 494, 258, 11};
        // Both pictures are cut from the same rectangle that the bar covers, so they line up with
        // the skin around it. The bar gets plain pointers while mCuts owns the pictures, which is
        // why the destructor resets the bars before it clears mCuts.
        mCuts.emplace_back(CutSkin(ISkinSource::Look::Hover, area));
        made->SetBackgroundImage(mCuts.back().get());
        mCuts.emplace_back(CutSkin(ISkinSource::Look::Normal, area));
        made->SetCoverImage(mCuts.back().get());
        if (fromRight)
            made->SetFillFromRight();
        else
            made->SetFillFromLeft();
        add(made.get(), bx, 494);
        return made;
    };
    // The bars mirror each other about the middle of the screen: the left one spans 94 to 352 and
    // the right one 673 to 931. The left fills from its right end and the right from its left end,
    // so both grow outwards from the centre.
    mpTimeBarLeft = bar(94, true);
    mpTimeBarRight = bar(673, false);
}

void TBottomPanelMARLET::MakeMeters(gcn::Container* parent)
{
    // Two columns by four rows, captions in column 0 and values in column 1. Like the pay-out
    // panel it lives in the parent, so its place is a screen position and the destructor removes
    // it from there.
    mpMeters = std::make_unique<TStyleListBox>(parent, 24, 633, 206, 97, 2, 4, 1, 5);
    for (int row = 0; row < 4; ++row) {
        // Wide enough for "Balance EUR" in the balance font, the value right-aligned in the rest
        // (the two cells apart: a value's cell starting at 105 covered the caption's end), each
        // text made smaller rather than cut where it does not fit (a larger "FONT_SZ_BALANCE" of
        // another layout in the same database read "Balance100,00").
        mpMeters->SetCellWidth(0, row, kMeterCaptionWidth);
        mpMeters->SetCellAlignment(0, row, gcn::Graphics::LEFT);
        mpMeters->SetCellX(1, row, kMeterValueX);
        // The value cell runs from kMeterValueX to five pixels before the list's right edge. Its
        // width follows from the list's own, so moving kMeterValueX to the right narrows the
        // values.
        mpMeters->SetCellWidth(1, row, mpMeters->getWidth() - 5 - kMeterValueX);
        mpMeters->SetCellAlignment(1, row, gcn::Graphics::RIGHT);
        for (int column = 0; column < 2; ++column) {
            mpMeters->SetCellFont(column, row, GetFont(kBalanceFont));
            if (TLBCell* cell = mpMeters->GetCell(column, row))
                cell->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_NATURAL);
        }
    }
    // Rows 1 to 3 get their captions here; row 0 is left without text at this point.
    mpMeters->SetCellText(0, 1, Message(1013, "Bet"), 0);
    mpMeters->SetCellText(0, 2, Message(1014, "Last bet"), 0);
    mpMeters->SetCellText(0, 3, Message(1010, "Last win"), 0);
    // The list takes a counted reference of its own; the panel holds the one it made.
    if (gcn::Image* back = CutSkin(ISkinSource::Look::Hover, SDL_Rect{24, 633, 207, 97})) {
        // Without the extra reference the list and the destructor's loop over mHeldImages would
        // both give back the same single one.
        stylecomp::AddImageRef(back);
        mHeldImages.push_back(back);
        mpMeters->SetBackgroundImage(back);
    }
    // The meters lie over the credit toggle; a touch on them reaches the toggle.
    mpMeters->setMouseHitMode(gcn::HIT_NOTHING);
    mpMeters->Show();
}

// Sets the text in the current language and then chooses the place. Both branches set place and
// alignment, so the method can run again after a language change and move the notice either way.
void TBottomPanelMARLET::PlaceMalfunctionNotice()
{
    if (mpMalfunctionLabel == nullptr)
        return;
    const std::string text = Message(765, "Malfunction voids all plays and pays");
    mpMalfunctionLabel->SetText(text, 0);
    // The length is counted in bytes, not letters: in UTF-8 an accented or non-Latin letter takes
    // two or more, so such a text moves up to the larger place sooner than its letter count
    // suggests.
    if (text.size() > kNoticeBytes) {
        mpMalfunctionLabel->setDimension(gcn::Rectangle(625, 440, 390, 21));
        mpMalfunctionLabel->setAlignment(gcn::Graphics::LEFT);
    } else {
        mpMalfunctionLabel->setDimension(gcn::Rectangle(kNoticeX, 748, kNoticeWidth, 21));
        mpMalfunctionLabel->setAlignment(gcn::Graphics::CENTER);
    }
}

void TBottomPanelMARLET::MakeLabels(gcn::Container* parent)
{
    // The labels of the bottom line touch without overlapping when the panel is at 0, 0: board
    // number 30 to 200, credit value 200 to 350, game number 650 to 750, master state 750 to 880.
    // Widening one runs it into its neighbour.
    mpBoardNumberLabel = Label(parent, BoardNumberText(), 30, 748, 170, 20, kSmallFont, gcn::Graphics::LEFT);
    mpCreditValue = Label(this, "1 CREDIT = 10 CURRENCY", 200, 749, 150, 20, kFontCount, gcn::Graphics::CENTER);
    mpCreditValue->SetTextMode(TStyleLabel::SIZE_SHRINK);   // the value's text in its box
    mpCreditValueLabel = mpCreditValue;
    // Made empty because PlaceMalfunctionNotice, called just below, gives it its text and final
    // place.
    mpMalfunctionLabel = Label(parent, "", kNoticeX, 748, kNoticeWidth, 20, kSmallFont, gcn::Graphics::CENTER);
    mpMalfunctionLabel->SetTextMode(TStyleLabel::SIZE_SHRINK);   // a notice up to its length limit in its box
    PlaceMalfunctionNotice();
    // The version beside the lights, under the place of a long malfunction notice: on the bottom line
    // its text ran over the notice, the game number and the master's state.
    TStyleLabel* version = Label(parent, mpApp != nullptr ? mpApp->GetVersion() : std::string(), kVersionX,
                                 kVersionY, 390, 20, kSmallFont, gcn::Graphics::RIGHT);
    version->SetTextMode(TStyleLabel::SIZE_SHRINK);
    mpNetworkErrorLabel = Label(parent, Message(767, "No master!"), 750, 749, 130, 20, kSmallFont, gcn::Graphics::CENTER);
    mpGameIdLabel = Label(this, Message(768, "Game") + ": 0", 650, 749, 100, 20, kSmallFont, gcn::Graphics::CENTER);
}

TBottomPanelMARLET::~TBottomPanelMARLET()
{
    // Checked first, because a newer panel may have taken the place and must stay current.
    if (sCurrent == this)
        sCurrent = nullptr;
    if (mpApp != nullptr) {
        // Listeners and timed tasks go before any widget, so the application cannot call into a
        // panel that is partly taken down.
        mpApp->RemoveOwnerListeners(static_cast<TBottomPanelMARLET*>(this), true);
        // The panel may own several tasks, so the search repeats until none is found. It ends only
        // because each found task is removed.
        while (wsfwk_sdl2::TTimedTaskHandler* task = mpApp->FindTask(static_cast<TBottomPanelMARLET*>(this)))
            mpApp->RemoveTask(task, true);
    }
    // These are the base's plain pointers to widgets owned here. The base destructor runs after
    // this one, so they are emptied first and cannot lead it to destroyed widgets.
    mpMessageBox = nullptr;
    mpLockOverlay = nullptr;
    mpCreditSelectPanel = nullptr;
    mpPayoutPanel = nullptr;
    mpNumberBar = nullptr;
    mpBoardPanel = nullptr;
    mpStartButton = nullptr;
    mpCreditValueLabel = nullptr;
    for (auto& chip : mpChipButtons)
        chip = nullptr;
    // Destroyed in the reverse order of their making, which clearing the vector by itself would
    // not promise.
    for (auto it = mOwned.rbegin(); it != mOwned.rend(); ++it)
        it->reset();
    mOwned.clear();
    // These four stand in the parent, which can outlive the panel. They are taken out before they
    // are destroyed so that the parent keeps no pointer to them; the null test covers parts that
    // were never made.
    for (gcn::Widget* beside : {static_cast<gcn::Widget*>(mpPayout.get()), static_cast<gcn::Widget*>(mpMeters.get()),
                                static_cast<gcn::Widget*>(mpMessageBoxOwned.get()),
                                static_cast<gcn::Widget*>(mpLockOverlayOwned.get())})
        if (beside != nullptr)
            if (auto* container = dynamic_cast<gcn::Container*>(beside->getParent()))
                container->remove(beside);
    mpPayout.reset();
    mpMeters.reset();
    mpMessageBoxOwned.reset();
    mpLockOverlayOwned.reset();
    mpTimeBarLeft.reset();
    mpTimeBarRight.reset();
    // The list holds plain pointers to buttons of mpLights, so it is emptied before the lights are
    // destroyed.
    mLightButtons.clear();
    mpLights.reset();
    mpBar.reset();
    mCuts.clear();
    // Comes after the lights, the number bar, the meters and the lock overlay are gone, because
    // they draw these pictures through plain pointers.
    for (gcn::Image* image : mHeldImages)
        stylecomp::ReleaseImage(image);
    mHeldImages.clear();
}

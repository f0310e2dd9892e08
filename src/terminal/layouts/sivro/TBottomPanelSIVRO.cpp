// Construction of the SIVRO player screen, in the order its widgets are made: a widget made later
// covers the ones made before it where they overlap.
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "layouts/common/CashOutPanel.h"
#include "layouts/common/SkinCut.h"

#include "app/ParamMasks.h"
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
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "layouts/sivro/SivroParams.h"
#include "layouts/sivro/TBoardGraphicsSIVRO.h"
#include "layouts/sivro/TStatisticsFrame_SIVRO.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <SDL.h>
#include <guichan/exception.hpp>
#include <guichan/graphics.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>

namespace {



const gcn::Color kSivroWhite(255, 255, 255, 255);
const gcn::Color kSivroBlack(0, 0, 0, 255);
const gcn::Color kSivroPaleYellow(255, 255, 173, 255);


// A texture picture (the caller's) of that rectangle of a board-view skin; null without the skin
// or a renderer (the widget is then drawn without it).
gcn::Image* SivroCutSkin(ISkinSource::Look look, const SDL_Rect& area)
{
    return layoutskin::CutSkin(ISkinSource::View::Board, look, area, 1);
}

// Returns its argument, null included, so that it can wrap an AddLabel call inside an assignment.
TStyleLabel* SivroCentred(TStyleLabel* label)
{
    if (label != nullptr)
        label->setAlignment(gcn::Graphics::CENTER);
    return label;
}

} // namespace

TBottomPanelSIVRO* TBottomPanelSIVRO::sCurrent = nullptr;

TBottomPanelSIVRO* TBottomPanelSIVRO::Current() { return sCurrent; }

// Brings a configured font size into 5 to 100 and logs a warning when it had to change it; the key
// serves the log line alone. The comparison is made on the 64-bit value before the cast:
// 4294967306 gives 100 here, whereas narrowing first could turn it into an acceptable 10.
int TBottomPanelSIVRO::ClampFontSize(const char* key, int64_t value)
{
    if (value >= 5 && value <= 100)
        return static_cast<int>(value);
    const int clamped = value < 5 ? 5 : 100;
    Logf(LOG_WARN, 0, "SIVRO: %s %lld is outside 5 to 100: the font is opened at %d", key,
         static_cast<long long>(value), clamped);
    return clamped;
}

// Loads a picture through the cache and notes it in mHeldImages, which keeps this panel's own hold
// on it apart from those of the widgets. The result is null when loading fails, and such a picture
// is not noted.
gcn::TImage* TBottomPanelSIVRO::Picture(const std::string& name)
{
    gcn::TImage* image = gcn::TImage::LoadCached(name, true, 1);
    if (image != nullptr)
        mHeldImages.push_back(image);   // the widgets take references of their own
    return image;
}

// Makes a button without caption text in one of two sets: AddTrackButton for the racetrack view,
// AddScreenButton otherwise. The id may occur in both sets, as btnTrack and btnRepeat do. With
// silent set, the click sound the button was made with is cleared afterwards.
TStyleButton2* TBottomPanelSIVRO::SkinButton(bool track, const char* id, int x, int y, int w, int h, gcn::Font* font,
                                             const gcn::Color& colour, bool silent)
{
    TStyleButton2* button = track ? AddTrackButton(id, "", x, y, w, h, "", font, 0, 0, colour, 1)
                                  : AddScreenButton(id, "", x, y, w, h, "", font, 0, 0, colour, 1);
    if (silent)
        button->mClickSound.clear();
    return button;
}

// Builds the screen in a fixed sequence. The board comes first because the rest lies over it, and
// a refused board ends construction there. The fonts follow, since the later steps fetch them with
// GetFont. The chips are made before the stake gets this layout's values, so their captions are
// refreshed a second time, and the press of the starting chip closes the sequence.
TBottomPanelSIVRO::TBottomPanelSIVRO(gcn::Container* parent, int x, int y, int width, int height)
    : TBottomPanel(parent, x, y, width, height)
{
    if (parent == nullptr) {
        std::printf("I need a parent!\n");
        return;
    }
    // Set before the widgets exist and after the parent test: Current() can therefore return a
    // panel still under construction, or one whose board was refused, but a call without a parent
    // does not change it.
    sCurrent = this;
    mpBtnSetNeighbWide = {};
    mNeighbourWidth = 2;
    mLatchedBet = mLatchedWon = 0;

    // Read ahead of the credit selector, whose constructor takes the answer as a bool: any value
    // but 0 allows the change during play.
    mAllowDenominationSelectWhilePlaying = sivro::RegisterParam(sivro::kAllowDenominationWhilePlaying);
    mpCreditSelect = std::make_unique<TVirtualCreditSelect>(this, 210, 438, 858, 189,
                                                            mAllowDenominationSelectWhilePlaying != 0);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpCreditSelect->SetBackgroundImage(background);
    mpCreditSelect->SetVisible(false);
    mpCreditSelect->setFocusable(false);
    // The smart pointer owns the widget and the plain pointer is a view of the same object. Board,
    // payout, statistics, number bar, message box and lock overlay follow the same pattern, so
    // whoever replaces an owner must set its view again.
    mpCreditSelectPanel = mpCreditSelect.get();

    // The player's cash-out panel beside the panel, centred on the screen. Without its font the
    // screen runs on without it (the pay button then opens nothing).
    mpPayout = layoutparts::MakeCashOutPanel(parent, width / 2 - 150, height / 2 - 250, 300, 500, "SIVRO");
    mpPayoutPanel = mpPayout.get();

    // Registered for the sake of the parameter itself; the value is not used here, as MakeFonts
    // opens the chip font at a fixed 26.
    sivro::RegisterParam(sivro::kFontChip);

    if (!MakeBoard(x, y))
        return;
    // Has to stay ahead of the steps below: they pass GetFont results straight into the widgets
    // they make.
    MakeFonts();
    MakeDenomination();
    MakeJackpotArea();
    MakeSpecialBets();
    MakeTimeBar();

    mpGameMessageLabel = SivroCentred(AddLabel(this, "", 111, 769, 1068, 25, sivro::kGreyGreen, GetFont(kFontGameMessage)));
    mpGameMessageLabel->SetUpperCase(true);

    MakeBalanceRow();
    MakeChips();

    if (mpCreditDisplayToggle != nullptr) {
        // Lies over the whole balance row: x 381 to 1261 and y 816 to 884 enclose the captions
        // from y 825 and the values, which run from x 382 to 1258 and down to y 871.
        mpCreditDisplayToggle->setPosition(381, 816);
        mpCreditDisplayToggle->setSize(880, 68);
    }
    RefreshChipButtons("", nullptr);
    // The balance labels were made after the toggle and would otherwise cover it.
    if (mpCreditDisplayToggle != nullptr)
        mpCreditDisplayToggle->requestMoveToTop();

    mPayoutButtonMode = static_cast<int>(sivro::RegisterParam(sivro::kPayoutButtonDisabled));
    MakeBottomRow();

    if (mpApp != nullptr) {
        // The task is bound to this object and repeats without end, so the panel must not be
        // destroyed while it is still scheduled; mpBlinkTask keeps what AddTask returned.
        mpBlinkTask = mpApp->AddTask(new wsfwk_sdl2::TtthMemberLarge<TBottomPanelSIVRO>(
                                         this, &TBottomPanelSIVRO::BtnStartBlink, 500,
                                         wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER, nullptr,
                                         "TBottomPanelSIVRO::BtnStartBlink, 500"),
                                     0);
    }
    mpBtnStart->SetActive(false);

    // This layout plays with its own four chips whatever the operator's stake had; the captions
    // are written again so that each chip shows what it bets.
    if (TBetStake* stake = CurrentStake()) {
        // Four values for the four chip buttons; the zeros overwrite what the operator's stake had
        // in the remaining places.
        const int64_t chips[kChips] = {1, 5, 10, 25, 0, 0};
        for (size_t i = 0; i < kChips; ++i)
            stake->chipValues[i] = static_cast<uint64_t>(chips[i]);
    }
    // An index from 0, not a value: 1 is the second chip, worth 5.
    mSelectedChip = 1;
    RefreshChipButtons("", nullptr);

    MakeStatusLine(parent);

    // Made after the chips and the balance row because it reaches down to y 226 + 662 = 888, over
    // both of them.
    auto statistics =
        std::make_unique<TStatisticsFrame_SIVRO>(this, MyUtils::GetResourcePath(), 46, 226, 1185, 662, 200);
    mpStatistics = std::move(statistics);
    mpStatisticsFrame = mpStatistics.get();

    MakeNumberBar();
    // The panel is a container over the skin, so it must not fill its area with a base colour.
    setOpaque(false);
    MakeBoxes(parent);

    mLateralBetMaxWidth = static_cast<int>(sivro::RegisterParam(sivro::kLateralBetMaxWidth));
    // Not one of this layout's own settings: the lock button keeps the operator's "off" as on the
    // other layouts.
    if (mpApp != nullptr)
        if (wsfwk_sdl2::TAppParam* lock = mpApp->GetParam("LOCK_BUTTON_DISABLED", station::kReadAll))
            mLockButtonDisabled = lock->AsInt(0);
    if (mpApp != nullptr)
        mpApp->AddActionListener("ClientClearEmptyBet",
                                 new wsfwk_sdl2::TahMember<TBottomPanelSIVRO>(
                                     this, &TBottomPanelSIVRO::RestoreChipSelection),
                                 wsfwk_sdl2::AHT_MAIN);

    // Created without a parent and added by hand below. It goes into the parent, not into this
    // panel, and comes after the parent's other widgets made here, so it lies above them. A
    // guichan container does not own its children, hence the smart pointer.
    mpClientLock = std::make_unique<TStyleContainer>(nullptr, 312, 232, 722, 665, nullptr);
    mpClientLock->setVisible(false);
    if (gcn::TImage* lock = Picture("ClientLock.png"))
        mpClientLock->SetBackgroundImage(lock);
    mpClientLock->setFocusable(false);
    parent->add(mpClientLock.get(), 312, 232);
    mpLockOverlay = mpClientLock.get();

    // Button ids count from 1, so btnChip2 is index 1, the chip selected above. The press has to
    // follow the change of the stake: MakeChips gave the client the value that stood at index 1
    // before it.
    Press("btnChip2", nullptr);
}

// Registers the board module and lays the panel widget over its rectangle. False means that no
// board widget was made, either without an application or because the module was refused; the
// constructor then stops.
bool TBottomPanelSIVRO::MakeBoard(int x, int y)
{
    if (mpApp == nullptr)
        return false;
    auto* module = new TBoardGraphicsSIVRO();
    // Static because Register receives its address, which stays valid after this method has
    // returned.
    static int loadNow = 1;
    mpBoardModule = module;
    if (module->Register(mpApp, "BoardGraphics1", &loadNow, -1) != 0) {
        Logf(LOG_ERROR, 0, "SIVRO: the board module \"BoardGraphics1\" was refused: the panel has no widgets");
        return false;
    }
    const SDL_Rect area = module->GetBoardRect();
    // The module gives the rectangle in screen coordinates, while a child is placed relative to
    // its panel. The board at y 176 gets y 176 in a panel at 0, but y 76 in a panel at 100.
    mpBoard = std::make_unique<TBoardPanel>(this, area.x - x, area.y - y, area.w, area.h);
    mpBoard->SetVisible(true);
    mpBoard->setFocusable(false);
    mpBoardPanel = mpBoard.get();
    return true;
}

// Fills the font slots. Plain names such as kFontMsgBox are slots, the same names with sivro:: are
// settings rows. Three sizes come from settings, the others are fixed.
void TBottomPanelSIVRO::MakeFonts()
{
    // Size and font go into the same slot of two parallel arrays, so the size on record is the one
    // the font was opened with.
    auto open = [this](Font slot, const char* file, int size) {
        mFontSizes[static_cast<size_t>(slot)] = size;
        mFonts[static_cast<size_t>(slot)] = stylecomp::OpenFont(file, size);
    };
    // Registers the row, which creates a missing parameter with its default, and clamps the value
    // before it reaches the font loader.
    auto sized = [](const sivro::ParamRow& row) { return ClampFontSize(row.key, sivro::RegisterParam(row)); };
    open(kFont100, "AppFont.ttf", 100);
    open(kFontMsgBox, "AppFont.ttf", sized(sivro::kFontMsgBox));
    open(kFontGameMessage, "AppFont.ttf", sized(sivro::kFontGameMessage));
    open(kFont14, "AppFont.ttf", 14);
    open(kFont15, "AppFont.ttf", 15);
    open(kFont18, "AppFont.ttf", 18);
    open(kFont27, "AppFont.ttf", 27);
    open(kFont32, "AppFont.ttf", 32);
    open(kFontBalance, "AppFont.ttf", sized(sivro::kFontBalance));
    open(kFontChip, "PlayChipFont.ttf", 26);
}

void TBottomPanelSIVRO::MakeDenomination()
{
    mpDenominationLabel = SivroCentred(AddLabel(this, "EUR 0.05", 218, 916, 148, 26, sivro::kCream, GetFont(kFontChip)));
    mpBtnDenomiPlus = SkinButton(false, "btnDenomiPlus", 293, 950, 91, 48, GetFont(kFontChip), kSivroBlack, false);
    mpBtnDenomiMinus = SkinButton(false, "btnDenomiMinus", 198, 950, 91, 48, GetFont(kFontChip), kSivroBlack, false);
}

void TBottomPanelSIVRO::MakeSpecialBets()
{
    // Has no area, so it cannot be hit on the screen, yet the button object exists for code that
    // goes through mpBtnLock.
    mpBtnLock = SkinButton(false, "btnLock", 0, 0, 0, 0, nullptr, kSivroWhite, false);
    mpBtnZerroGame = SkinButton(false, "btnZerroGame", 34, 96, 140, 70, nullptr, kSivroWhite, true);
    mpBtnBigSeries = SkinButton(false, "btnBigSeries", 180, 21, 140, 70, nullptr, kSivroWhite, true);
    mpBtnOrphans = SkinButton(false, "btnOrphans", 180, 96, 140, 70, nullptr, kSivroWhite, true);
    mpBtnSeries58 = SkinButton(false, "btnSeries58", 34, 21, 140, 70, nullptr, kSivroWhite, true);
    mpBtnNeighb1 = SkinButton(false, "btnNeighb1", 1041, 97, 197, 72, nullptr, kSivroWhite, true);

    // One x per button: the loop runs over the button array, so a further button needs a further
    // entry here.
    const int xs[] = {1041, 1091, 1140, 1189};
    for (size_t i = 0; i < mpBtnSetNeighbWide.size(); ++i)
        mpBtnSetNeighbWide[i] = AddScreenRadioButton("btnSetNeighbWide" + std::to_string(i + 1), "",
                                                     "grpNeighboursWide", xs[i], 22, 48, 68, nullptr, 0, 0, kSivroWhite, 1);
    mNeighbourWidth = 2;
    // Index 1 is btnSetNeighbWide2 and must agree with the width of 2 set above, or the screen
    // would show another width than the one in use.
    mpBtnSetNeighbWide[1]->SetSelected(true);
}

void TBottomPanelSIVRO::MakeTimeBar()
{
    // One rectangle serves as the cut from the skin and as the bar's place in the panel. Moving
    // the bar therefore moves the cut with it, and the picture keeps matching its surroundings.
    const SDL_Rect area{351, 100, 595, 39};
    mpTimeBar = std::make_unique<TStyleTimeBar>();
    mpTimeBar->setSize(area.w, area.h);
    mpTimeBar->SetPercent(0, false);
    // The cuts belong to the caller, so members own them and the bar gets plain pointers; they
    // have to live as long as the bar uses them.
    mpTimeBarBack.reset(SivroCutSkin(ISkinSource::Look::Hover, area));
    mpTimeBarCover.reset(SivroCutSkin(ISkinSource::Look::Normal, area));
    mpTimeBar->SetBackgroundImage(mpTimeBarBack.get());
    mpTimeBar->SetCoverImage(mpTimeBarCover.get());
    mpTimeBar->SetFillFromLeft();
    add(mpTimeBar.get(), area.x, area.y);
}

void TBottomPanelSIVRO::MakeBalanceRow()
{
    struct Row {
        Value value;
        int32_t message;
        const char* text;
        int captionX, captionW, valueX;
    };
    // Captions and values have different widths but share a centre to within a pixel: for the
    // credits 387 + 133 / 2 = 453.5 against 382 + 142 / 2 = 453. Change captionX, captionW and
    // valueX together.
    const Row rows[] = {{kCredit, 1011, "Credits", 387, 133, 382},   {kBet, 1013, "BET", 681, 133, 676},
                        {kLastBet, 1014, "LAST BET", 829, 133, 824}, {kWin, 1012, "WIN", 974, 133, 970},
                        {kLastWin, 1010, "LAST WIN", 1118, 140, 1116}, {kMaxWin, 1016, "MAX WIN", 533, 133, 529}};
    for (const Row& row : rows) {
        // The credit row alone changes its caption: when amounts are not shown in credits it
        // carries the currency, as delivered. The other captions are put in capitals.
        const std::string caption = row.value == kCredit && !mShowInCredits
                                        ? GetCurrency()
                                        : MyUtils::ToUpper(Message(row.message, row.text));
        mpCaptions[static_cast<size_t>(row.value)] =
            SivroCentred(AddLabel(this, caption, row.captionX, 825, row.captionW, 15, sivro::kGreyGreen, GetFont(kFont18)));
        mpValues[static_cast<size_t>(row.value)] =
            SivroCentred(AddLabel(this, "", row.valueX, 844, 142, 27, sivro::kCream, GetFont(kFontBalance)));
    }
}

void TBottomPanelSIVRO::MakeChips()
{
    const int xs[] = {29, 111, 192, 273};
    for (size_t i = 0; i < mpChips.size(); ++i) {
        TStyleRadioButton* chip = AddScreenRadioButton("btnChip" + std::to_string(i + 1), "", "grpCHIPS", xs[i], 811,
                                                       82, 81, GetFont(kFontChip), 43, 29, kSivroBlack, 1);
        chip->mSelectOnPress = false;
        // The chip's value stands centred at x 43 with its top at y 29 of the chip: the radio
        // button places its caption from its centre.
        const int fontHeight = GetFont(kFontChip) != nullptr ? GetFont(kFontChip)->getHeight() : 0;
        chip->SetAlignment(1);
        // With the chip 82 wide this is 43 - 41 = 2.
        chip->mCaptionOffsetX = 43 - chip->getWidth() / 2;
        // With the chip 81 high and a font height of 30 this is 29 - (40 - 15) = 4. Without a font
        // the height counts as 0 and the offset is 29 - 40 = -11.
        chip->mCaptionOffsetY = 29 - (chip->getHeight() / 2 - fontHeight / 2);
        mpChips[i] = chip;
        mpChipButtons[i] = chip;
    }
    mSelectedChip = 1;
    mpChips[1]->SetSelected(true);
    // Needs both the client and the stake. The value sent is the stake's own at this point, as the
    // constructor writes this layout's values later.
    if (TRaravizeClient* client = RaravizeClient(); client != nullptr && CurrentStake() != nullptr)
        client->SetChipValue(static_cast<int32_t>(CurrentStake()->chipValues[1]));
}

void TBottomPanelSIVRO::MakeBottomRow()
{
    mpBtnPay = SkinButton(false, "btnPay", 23, 905, 169, 94, nullptr, kSivroWhite, false);
    mpBtnStatistics = SkinButton(false, "btnStatistics", 392, 907, 163, 88, nullptr, kSivroWhite, false);
    // The racetrack and board versions of btnTrack share one rectangle, as do those of btnRepeat
    // below. The racetrack ones start hidden because the screen opens on the board; showing both
    // of a pair would stack them.
    mpBtnTrackRacetrack = SkinButton(true, "btnTrack", 563, 905, 169, 94, nullptr, kSivroWhite, false);
    mpBtnTrackRacetrack->setVisible(false);
    mpBtnTrackBoard = SkinButton(false, "btnTrack", 563, 905, 169, 94, nullptr, kSivroWhite, false);
    // A radio button in a group of its own: its selected state can be shown without touching the
    // selection among the chips or the neighbour widths.
    mpBtnClear = AddScreenRadioButton("btnClear", "", "grpCLEAR", 738, 905, 169, 94, nullptr, 0, 0, kSivroWhite, 1);
    mpBtnClear->mSelectOnPress = false;
    mpBtnClear->mDeselectOnClick = true;
    mpBtnClear->SetSelected(false);
    mpBtnRepeatBoard = SkinButton(false, "btnRepeat", 913, 905, 169, 94, nullptr, kSivroWhite, true);
    mpBtnRepeatRacetrack = SkinButton(true, "btnRepeat", 913, 905, 169, 94, nullptr, kSivroWhite, false);
    mpBtnRepeatRacetrack->setVisible(false);
    mpBtnStart = SkinButton(false, "btnStart", 1088, 905, 169, 94, nullptr, kSivroWhite, false);
    mpStartButton = mpBtnStart;
}

void TBottomPanelSIVRO::MakeStatusLine(gcn::Container* parent)
{
    gcn::Font* font = GetFont(kFont15);
    // The numbers run x, width, height, y, unlike AddLabel's x, y, width, height: the network
    // error line stands at x 17, y 1003 and is 140 by 20.
    auto line = [font](gcn::Container* in, const std::string& text, int lx, int lw, int lh, int ly,
                       gcn::Graphics::Alignment align) {
        TStyleLabel* label = AddLabel(in, text, lx, ly, lw, lh, sivro::kCream, font);
        label->setAlignment(align);
        return label;
    };
    // The version on the top line's right, beside the malfunction notice: in the layout's place at the
    // bottom right (120 wide) only its last sixth showed.
    mpVersionLabel = line(parent, mpApp != nullptr ? mpApp->GetVersion() : std::string(), kVersionX, kVersionWidth,
                          17, 0, gcn::Graphics::RIGHT);
    mpVersionLabel->SetTextMode(TStyleLabel::SIZE_SHRINK);
    mpNetworkErrorLabel = line(parent, "Network error!", 17, 140, 20, 1003, gcn::Graphics::CENTER);
    int station = 0;
    // The cast gives null for another kind of application and for none at all; the label then
    // reads "BOARD: 0".
    if (auto* db = dynamic_cast<TDBApplication*>(gApplication))
        station = db->GetOwnInstance().TYPE_NUMBER;
    mpBoardLabel = line(parent, "BOARD: " + std::to_string(station), 900, 120, 20, 1003, gcn::Graphics::RIGHT);
    mpGameIdLabel = line(this, Message(768, "Game") + ": 0", 660, 171, 20, 1003, gcn::Graphics::CENTER);
    mpMalfunctionLabel =
        line(parent, Message(765, "Malfunction voids all plays and pays"), 12, 450, 16, 7, gcn::Graphics::LEFT);
    mpBillStatusLabel = line(parent, "Bill: Not ready", 230, 250, 20, 1003, gcn::Graphics::LEFT);
    mpTicketStatusLabel = line(parent, "Ticket: Not ready", 435, 250, 20, 1003, gcn::Graphics::LEFT);
}

void TBottomPanelSIVRO::MakeNumberBar()
{
    mpNumbers = std::make_unique<TStyleNumberBar>(this, 347, 18, 665, 64, GetFont(kFont27));
    mpNumbers->SetImageBlack(Picture("BlkNum.png"));
    mpNumbers->SetImageRed(Picture("RedNum.png"));
    mpNumbers->SetImageGreen(Picture("GrnNum.png"));
    mpNumbers->SetImageBlackLarge(Picture("BlkNumL.png"));
    mpNumbers->SetImageRedLarge(Picture("RedNumL.png"));
    mpNumbers->SetImageGreenLarge(Picture("GrnNumL.png"));
    // The older numbers stand apart (overlapping, two of a colour read as one: "28 22 17" as
    // "282217"): as many as the bar holds whole beside the newest.
    mpNumbers->SetGapAfterNewest(7);
    mpNumbers->SetGap(kNumberBarGap);
    mpNumbers->SetTextOffset(0, 2);
    mpNumbers->SetVertical(false);
    mpNumbers->SetShift(10);
    mpNumbers->SetCapacity(kNumberBarNumbers);
    mpNumbers->SetTextColour(kSivroPaleYellow);
    mpNumberBar = mpNumbers.get();
    // Comes last, when the pictures, gaps and capacity are set and mpNumberBar points to the bar.
    RefreshWinNumberHistory(true, true);
}

void TBottomPanelSIVRO::MakeBoxes(gcn::Container* parent)
{
    const int panelWidth = getWidth();
    // 429 is half of 858, which centres the box: a panel 1280 wide puts it at x 211. A new width
    // needs a new offset.
    mpMessageBoxOwned = std::make_unique<TMessageBox>(parent, panelWidth / 2 - 429, 736, 858, 189, 1, 5, nullptr,
                                                             GetFont(kFontMsgBox), 10, 5);
    if (gcn::TImage* background = GetMsgPanelImage())
        mpMessageBoxOwned->SetBackgroundImage(background);
    mpMessageBox = mpMessageBoxOwned.get();

    // Centred in the same way, 298 being half of 596, but a child of this panel, whereas the
    // message box above belongs to the parent.
    mpBonusSpinBox = std::make_unique<TMessageBox>(this, panelWidth / 2 - 298, 0, 596, 596, 1, 5, nullptr,
                                                          GetFont(kFont100), 60, 8);
    if (gcn::TImage* background = Picture("BonusSpinMsg.png"))
        mpBonusSpinBox->SetBackgroundImage(background);
}

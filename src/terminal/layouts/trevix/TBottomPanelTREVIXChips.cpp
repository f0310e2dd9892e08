// The TREVIX player screen's chips (radio group "grpCHIPS", the first the eraser) with their glow,
// the starting chip, and the bet-mode toggle with "TOUCH_BET_MODE".
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "game/client/TRaravizeClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/TImage.h"

#include <fstream>

namespace {

// Makes the chip radios and the bet-mode toggle, sets their starting state and captions the chips
// when their values change. Slot 0 is the eraser, and slot 1 starts in hand. The slot number runs
// through mChipIndex, pBtnChip and ChipValue, while the ids count from 1, so slot 0 is "btnChip1".
// The game client is given the starting chip's value at once, so that screen and client begin with
// the same chip.
constexpr int kMaskGlobal = 3 | (2 << 4);   // read cache and global; write global
const gcn::Color kChipWhite(255, 255, 255, 255);
const gcn::Color kChipBlack(0, 0, 0, 255);

} // namespace

// Makes one radio for each slot and, if the glow picture can be opened, a glow sprite for each.
// Without the file or a renderer the chips are made all the same, just without glow.
void TBottomPanelTREVIX::MakeChips()
{
    const std::string glowFile = MyUtils::GetResourcePath() + "glow.png";
    mHasGlow = std::ifstream(glowFile).good();
    SDL_Renderer* renderer = GetGuiRenderer();

    ButtonImageSet images;
    images.normal = Picture("chipX_D.png");
    images.pressed = Picture("chipX_N.png");
    static const int kX[kChips] = {774, 878, 953, 1028, 1103, 1178};
    for (int i = 0; i < kChips; ++i) {
        const int64_t value = ChipValue(i);
        const bool max = value == kMaxChip;
        TStyleRadioButton* chip = AddRadioButtonAt("btnChip" + std::to_string(i + 1), "", "grpCHIPS", kX[i], 923, 95,
                                                   95, &images, GetFont(max ? App18 : App25), 0, 0, kChipBlack);
        pBtnChip[static_cast<size_t>(i)] = chip;
        mpChipButtons[i] = chip;
        mMade.push_back(chip);
        // The chip of value kMaxChip takes two lines, "max" from SetChipButtonValues over "bet"
        // from here, so it gets the smaller font and its own offset.
        if (max) {
            chip->mCaptionLine2 = "bet";
            chip->mCaptionOffsetX = 0;
            chip->mCaptionOffsetY = -2;
        }
        // The press itself does not select the radio; ChipPressed and EraserPressed do so once
        // they have accepted the chip.
        chip->mSelectOnPress = false;
        if (mHasGlow && renderer != nullptr) {
            // Drawn by its chip while the chip is selected, once through its frames.
            auto glow = std::make_unique<TStyleSprite>(this, renderer, kX[i] - 18, 905, 132, 132, glowFile, 2,
                                                       "pBtnChip[" + std::to_string(i) + "]::GlowAnimation");
            // The chip gets a plain pointer while mGlows keeps the ownership, so the pointer is
            // taken before the move and mGlows must not be emptied while chips still use their
            // sprites.
            chip->SetSprite(glow.get());
            mGlows.push_back(std::move(glow));
        }
        if (i == 0)
            chip->mTwoLines = false;
        // Prepares the pictures of the next slot: after slot 0 comes chip1, so "btnChip2" shows
        // the chip1 pictures. The last pass skips this, as no slot follows.
        if (i < kChips - 1) {
            images.normal = Picture("chip" + std::to_string(i + 1) + "_D.png");
            images.pressed = Picture("chip" + std::to_string(i + 1) + "_N.png");
        }
    }

    mChipIndex = 1;
    mSelectedChip = 1;
    pBtnChip[1]->SetSelected(true);
    if (TRaravizeClient* client = RaravizeClient())
        client->SetChipValue(ChipValue(1));
    Logf(LOG_SILENT, 0, "Chips OK!");
}

// Makes the toggle between painting and dragging bets. Selected means drag and drop, the reverse
// of the setting, where 0 is drag and drop and any other number is paint.
void TBottomPanelTREVIX::MakeBetMode()
{
    btnBetMode = AddScreenRadioButton("btnBetMode", MyUtils::ToLower(Message(1707, "Paint")), "grpBetMode", 664, 923,
                                      97, 97, GetFont(App11), 0, 0, kChipWhite, 1);
    btnBetMode->mSelectOnPress = false;
    btnBetMode->mDeselectOnClick = true;
    mpBetModeButton = btnBetMode;
    mMade.push_back(btnBetMode);

    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr
            ? gApplication->GetOrSet("TOUCH_BET_MODE", "1", "Touch Bet Mode",
                                     "Beting mode with touch screen. This is default state of the button. 0-dragdrop, 1-paint",
                                     kMaskGlobal, true)
            : nullptr;
    const bool paint = (p != nullptr ? p->AsInt(1) : 1) != 0;
    btnBetMode->SetSelected(!paint);
    // The mode is also posted as an action, so the rest of the program starts in the mode the
    // button shows.
    if (mpApp != nullptr)
        mpApp->PostAction(paint ? "SetBetModePaint" : "SetBetModeDragDrop", nullptr, wsfwk_sdl2::AHT_ANY);
    btnBetMode->SetImageDisabled(nullptr);
}

// Writes the values onto the chips after the base has done its own part. Display mode 4 shows
// money in any case, modes 6 and 7 only while amounts are not shown in credits; otherwise 25 reads
// "25". A slot of value 0 gets an empty caption, which also takes a "Clear All" off the eraser.
void TBottomPanelTREVIX::SetChipButtonValues(const int64_t values[kChips])
{
    TBottomPanel::SetChipButtonValues(values);
    // The base captions buttons and labels; the chips here are radio buttons.
    const bool inCurrency = ((mDisplayMode == 6 || mDisplayMode == 7) && !mShowInCredits) || mDisplayMode == 4;
    for (int i = 0; i < kChips; ++i) {
        TStyleRadioButton* chip = pBtnChip[static_cast<size_t>(i)];
        if (chip == nullptr)
            continue;
        std::string caption;
        if (values[i] == kMaxChip)
            caption = "max";
        else if (values[i] != 0)
            caption = inCurrency ? StakeMoneyText(values[i]) : MyUtils::IntToStr(values[i]);
        chip->SetCaption(caption);
    }
}

#include "layouts/quendo/TStatisticsFrame_QUENDO.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/TImage.h"
#include "screen/widgets/TStyleNumberBlock.h"

#include <guichan/actionevent.hpp>
#include <guichan/widget.hpp>

namespace {

const gcn::Color kQStatsWhite(255, 255, 255);
const char* const kQNumbersFont = "Fonts/HelveticaMedBd32px_HistoryNumbers";
const char* const kQCloseId = "btnCloseStatistics";

int ScreenParam(const char* key, int fallback)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(key, station::kReadAll) : nullptr;
    return p != nullptr && !p->IsNull() ? static_cast<int>(p->AsInt(fallback)) : fallback;
}

// The text before the first blank (the caption image's name).
std::string FirstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

} // namespace

TStatisticsFrame_QUENDO::TStatisticsFrame_QUENDO(gcn::Container* parent, const std::string& resourcePath, int x,
                                                 int y, int width, int height, int resultCount)
    : TStatisticsFrame(parent, resourcePath, x, y, width, height, resultCount)
{
    setDimension(gcn::Rectangle(x, y, width, height));
    SDL_Renderer* renderer = GetGuiRenderer();
    const std::string atlas = resourcePath + "ExtendedStatistic/BG";
    mpOpenSprite = std::make_unique<TStyleSprite>(this, renderer, x, y, width, height, atlas, TSpriteAnimation::MODE_ONCE,
                                                  "ExtendedStatistic");
    mpOpenSprite->setVisible(false);
    mpOpenSprite->Hide();
    // The closing plays the opening's frames backwards: the same frames, not a second copy of a
    // full-screen atlas. Taking them waits for the opening's loader.
    mpCloseSprite = std::make_unique<TStyleSprite>(this, renderer, x, y, width, height, "", TSpriteAnimation::MODE_ONCE,
                                                   "ExtendedStatistic");
    mpCloseSprite->setVisible(false);
    mpCloseSprite->CopyFrom(*mpOpenSprite);
    mpCloseSprite->ReverseFrames();
    mpCloseSprite->Hide();

    // The open window rests on its last frame, rendered once.
    SDL_Texture* last = mpOpenSprite->RenderFrameTexture(mpOpenSprite->GetFrameCount() - 1);
    mpBackground = AddButton("", "", 0, 0, width, height, nullptr, "", kQStatsWhite);
    mHasBackground = last != nullptr;
    mpBackground->SetImageDisabled(last != nullptr ? new gcn::SDLTexture(last, true) : nullptr);
    mpBackground->SetImageNormal(nullptr);
    mpBackground->SetImagePressed(nullptr);
    mpBackground->SetImageHighlight(nullptr);
    mpBackground->SetActive(false);
    mpBackground->setVisible(false);
    mClosing = false;

    mpInfoLabel->setPosition(169, 588);
    mpInfoLabel->setWidth(1578);
    mpInfoLabel->setAlignment(gcn::Graphics::CENTER);

    // The six tiles, shared by the blocks.
    gcn::Image* redSmall = Tile("LastNumbers/LastNumberRedSmall.png");
    gcn::Image* greenSmall = Tile("LastNumbers/LastNumberGreenSmall.png");
    gcn::Image* blackSmall = Tile("LastNumbers/LastNumberBlackSmall.png");
    gcn::Image* redBig = Tile("LastNumbers/LastNumberRedBig.png");
    gcn::Image* greenBig = Tile("LastNumbers/LastNumberGreenBig.png");
    gcn::Image* blackBig = Tile("LastNumbers/LastNumberBlackBig.png");
    auto tiles = [](TStyleNumberBlock& b, gcn::Image* red, gcn::Image* green, gcn::Image* black) {
        b.SetImageRed(red);
        b.SetImageGreen(green);
        b.SetImageBlack(black);
        b.SetImageRedLarge(red);
        b.SetImageGreenLarge(green);
        b.SetImageBlackLarge(black);
    };

    mpHistoryBlock = Block(173, 367, 1564, 120, 2);
    mpHistoryBlock->mCount = kLastNumbersShown;
    mpHistoryBlock->mFirstIndex = kLastNumbersFirst;
    mpHistoryBlock->mColumnGap = 0;
    mpHistoryBlock->mGapAfterFirst = 0;
    mpHistoryBlock->mRowGap = 20;
    mpHistoryBlock->mColourShift = 10;   // red tiles 10 lower, green 5 lower than black
    mpHistoryBlock->mShowText = 0;
    tiles(*mpHistoryBlock, redSmall, greenSmall, blackSmall);

    // Each title stands left of its five tiles (a title as wide as the row lay under the tiles), and
    // the rows are as wide as their five tiles with their gaps (the fifth was cut).
    mpHotTitle = AddTextImageButton("", "Hot Numbers", 167, 493, kHotColdTitleW, 102, 1729);
    mpHotTitle->SetActive(false);
    mpHot = Block(309, 500, kHotColdRowW, 102, 1);
    mpColdTitle = AddTextImageButton("", "Cold Numbers", 1275, 493, kHotColdTitleW, 102, 1730);
    mpColdTitle->SetActive(false);
    mpCold = Block(1417, 500, kHotColdRowW, 102, 1);
    // The counts under the tiles in the station's TrueType font (the bitmap font writes numbers only).
    mpCountFont = stylecomp::OpenFont("AppFont.ttf", 20);
    for (TStyleNumberBlock* b : {mpHot.get(), mpCold.get()}) {
        b->mCount = kHotColdShown;
        b->mFirstIndex = 0;
        b->mColumnGap = 7;
        b->mGapAfterFirst = 7;
        b->mRowGap = -1;
        b->mColourShift = 0;
        b->mShowText = 1;                 // the count, "Nx"
        b->mText2OffsetX = 30;
        b->mText2OffsetY = 66;
        if (mpCountFont)
            b->SetTextFont(mpCountFont.get());
        tiles(*b, redBig, greenBig, blackBig);
    }
    mpHotBlock = mpHot.get();
    mpColdBlock = mpCold.get();

    mpHistoryBlock->requestMoveToTop();
    mpInfoLabel->requestMoveToTop();
    mpHot->requestMoveToTop();
    mpCold->requestMoveToTop();

    // A touch anywhere closes: one button over the screen, one over the prompt, one at the left.
    const int screenH = ScreenParam("ScreenH", height);
    const int screenW = ScreenParam("ScreenW", width);
    auto closeButton = [&](int bx, int by, int bw, int bh) {
        TStyleButton2* b = AddButton(kQCloseId, "", bx, by, bw, bh, nullptr, "", kQStatsWhite);
        b->setFrameSize(0);
        b->SetImageNormal(nullptr);
        b->SetImagePressed(nullptr);
        b->SetImageDisabled(nullptr);
        b->SetImageHighlight(nullptr);
        b->mClickSound = "menu_back.wav";
        mCloseButtons.push_back(b);
    };
    closeButton(0, 0, screenW, screenH);
    mpCloseLabel = std::make_unique<TStyleGlyphLabel>(this, renderer, 782, 490, 349, 120,
                                                      MyUtils::ToUpper(Message(1564, "Touch anywhere to close")),
                                                      "/Fonts/HelveticaBold40px_InfoText", "TStatisticsFrame::CloseLabel");
    mpCloseLabel->SetAlignment(4);
    mpCloseLabel->SetFitToSize(true);
    closeButton(128, 296, 32, 71);
    closeButton(639, 483, 638, 123);
    SetContentAlpha(0);
}

TStatisticsFrame_QUENDO::~TStatisticsFrame_QUENDO()
{
    // The blocks go before the tiles they draw; the sprites' loaders are joined as they go.
    mpHot.reset();
    mpCold.reset();
    mpHistoryBlock.reset();
    mpHotBlock = nullptr;
    mpColdBlock = nullptr;
    mpCloseLabel.reset();
    mpCountFont.reset();
    mpCloseSprite.reset();
    mpOpenSprite.reset();
    for (gcn::Image* tile : mTiles)
        stylecomp::ReleaseImage(tile);
}

std::unique_ptr<TStyleNumberBlock> TStatisticsFrame_QUENDO::Block(int x, int y, int w, int h, int lines)
{
    auto block = std::make_unique<TStyleNumberBlock>(this, GetGuiRenderer(), x, y, w, h, lines, kQNumbersFont);
    block->mTextOffsetX = 0;
    block->mTextOffsetY = 0;
    block->SetColumnMode(false);
    return block;
}

gcn::Image* TStatisticsFrame_QUENDO::Tile(const std::string& name)
{
    // A missing tile leaves its colour undrawn.
    gcn::Image* tile = gcn::TImage::LoadCached(name, true, 1);
    if (tile != nullptr)
        mTiles.push_back(tile);
    return tile;
}

void TStatisticsFrame_QUENDO::SetContentAlpha(int alpha)
{
    if (alpha < 0)
        alpha = 0;
    if (mpCloseLabel)
        mpCloseLabel->SetAlpha(alpha);
    mAlpha = alpha;
}

void TStatisticsFrame_QUENDO::ShowBackground()
{
    // Without frames there is no last frame to rest on.
    if (mHasBackground)
        mpBackground->setVisible(true);
}

bool TStatisticsFrame_QUENDO::IsSeen() const
{
    // The widget library's visibility is the widget's own flag and all its ancestors'.
    return isVisible();
}

int TStatisticsFrame_QUENDO::Show()
{
    // The widget's own flag only: no fade of the panel base, and no second showing when an
    // ancestor is hidden.
    setVisible(true);
    mpCloseSprite->Reset();
    mpOpenSprite->Show();
    mpOpenSprite->Reset();
    mClosing = false;
    SetContentAlpha(0);
    mpBackground->setVisible(false);
    return 0;
}

int TStatisticsFrame_QUENDO::Hide()
{
    mpOpenSprite->Reset();
    mpCloseSprite->Show();
    mpCloseSprite->Reset();
    mClosing = true;
    SetContentAlpha(255);
    mpBackground->setVisible(false);
    return 0;
}

int TStatisticsFrame_QUENDO::Toggle()
{
    if (IsSeen())
        Hide();
    else
        Show();
    return 1;
}

void TStatisticsFrame_QUENDO::action(const gcn::ActionEvent& event)
{
    if (event.getId() == kQCloseId && !mClosing)
        Toggle();
}

void TStatisticsFrame_QUENDO::UpdateTexts()
{
    const std::string hot = MyUtils::ToUpper(Message(1729, "Hot Numbers"));
    const std::string cold = MyUtils::ToUpper(Message(1730, "Cold Numbers"));
    mpHotTitle->SetCaptionImage(FirstWord(hot), 1729);
    mpColdTitle->SetCaptionImage(FirstWord(cold), 1730);
    mpCloseLabel->SetText(MyUtils::ToUpper(Message(1564, "Touch anywhere to close")));
}

void TStatisticsFrame_QUENDO::draw(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    const int openFrames = mpOpenSprite->GetFrameCount();
    const int closeFrames = mpCloseSprite->GetFrameCount();
    const bool opening = !mClosing && openFrames > 0 && !mpOpenSprite->IsFinished();
    if (opening) {
        mpOpenSprite->Draw();
        const int frame = mpOpenSprite->GetCurrentFrame();
        SetContentAlpha(static_cast<int>(255.0 * frame / openFrames) - 50);
        if (frame >= openFrames - 1) {
            mAlpha = 255;
            ShowBackground();
        }
    } else if (mClosing) {
        if (closeFrames > 0 && !mpCloseSprite->IsFinished()) {
            mpCloseSprite->Draw();
            if (mpCloseSprite->IsFinished()) {
                mpCloseSprite->Hide();
                TPanelBase::SetVisible(false);
            }
            const int frame = mpCloseSprite->GetCurrentFrame();
            SetContentAlpha(static_cast<int>(255.0 * (1.0 - static_cast<double>(frame) / closeFrames)) - 80);
        } else {
            // Nothing (more) to play: the window never stays over the screen.
            mpCloseSprite->Hide();
            TPanelBase::SetVisible(false);
            SetContentAlpha(0);
        }
    } else {
        SetContentAlpha(255);
        ShowBackground();
    }
    TPanelBase::draw(graphics);
    mAlpha = 255;
}

/*
 * Plays the jackpot overlay as a small state machine advanced by draw, one step per drawn frame.
 * Show and Hide merely set flags; draw picks intro or loop, moves the amount's alpha and calls
 * Reset once the fade-out has reached zero. The alpha stored in the amount label is the fade's
 * memory from one frame to the next.
 */
#include "screen/panels/TJackpotFrame.h"

#include "gui/TAppGuiModule.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"

#include <algorithm>

TJackpotFrame::TJackpotFrame(gcn::Container* parent, const std::string& resourceDir, int x, int y, int width,
                             int height)
    : TPanelBase(parent, x, y, width, height)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    mpIntro = std::make_unique<TStyleSprite>(this, renderer, 0, 0, width, height,
                                             resourceDir + "Jackpot/WinAnimation/Intro4", TSpriteAnimation::MODE_ONCE,
                                             "mpIntroSpriteBG");
    mpLoop = std::make_unique<TStyleSprite>(this, renderer, 0, 0, width, height,
                                            resourceDir + "Jackpot/WinAnimation/Loop4", TSpriteAnimation::MODE_LOOP,
                                            "mpLoopSpriteBG");
    mpAmount = std::make_unique<TStyleGlyphLabel>(this, renderer, 275, 480, 1370, 277, "",
                                                  "Fonts/HelveticaBlack200px_JackpotGold", "mpJackpotWinValue");
    mpAmount->SetAlignment(4);
    mpAmount->SetFitToSize(true);
    mpAmount->SetAlpha(0);
    for (TStyleContainer* part : {static_cast<TStyleContainer*>(mpIntro.get()),
                                  static_cast<TStyleContainer*>(mpLoop.get()),
                                  static_cast<TStyleContainer*>(mpAmount.get())})
        part->setVisible(false);   // drawn by the overlay only
    // The widget flags were just cleared to keep the container from drawing the parts; these calls
    // set the components' own visibility for the direct Draw calls in draw.
    mpIntro->SetVisible(true);
    mpLoop->SetVisible(true);
    mpAmount->TGuiComponent::SetVisible(true);
}

TJackpotFrame::~TJackpotFrame() = default;

void TJackpotFrame::SetWinValue(const std::string& text)
{
    if (mpAmount)
        mpAmount->SetText(text, 0);
}

int TJackpotFrame::Show()
{
    SetVisible(true);
    // Cancels a running fade-out. The animations are not rewound here; Reset does that at the end
    // of a fade-out.
    mFadingOut = false;
    return 0;
}

int TJackpotFrame::Hide()
{
    // From alpha 255 the fade takes 13 drawn frames: 12 steps leave 15, and the next is clamped to
    // 0.
    mFadingOut = true;
    return 0;
}

void TJackpotFrame::Reset()
{
    SetVisible(false);
    mpIntro->Reset();
    mpLoop->Reset();
    mpAmount->SetAlpha(0);
    mFadingOut = false;
}

int TJackpotFrame::GetAmountAlpha() const { return mpAmount->TGuiComponent::GetAlpha(); }

void TJackpotFrame::draw(gcn::Graphics* /*graphics*/)
{
    if (!isVisible())
        return;
    int alpha = GetAmountAlpha();
    bool drawAmount = true;
    // Hide during the intro goes straight to the loop branch, which starts from the amount's
    // current alpha; if the amount had not appeared yet, the overlay resets in that same frame.
    if (!mFadingOut && !mpIntro->IsFinished()) {
        mpIntro->Draw();
        // From 0 the amount needs 26 frames to reach 255; if the intro ends sooner, the loop
        // branch sets 255 at once.
        if (mpIntro->GetCurrentFrame() >= kAmountFromFrame)
            alpha = std::min(alpha + kFadeInStep, 255);
        else
            drawAmount = false;
    } else {
        alpha = mFadingOut ? std::max(alpha - kFadeOutStep, 0) : 255;
        mpLoop->SetAlpha(alpha);
        mpLoop->Draw();
    }
    if (drawAmount) {
        mpAmount->SetAlpha(alpha);
        mpAmount->TGlyphLabel::Draw();
    }
    // Reads the alpha written just above, so the last, fully transparent frame also performs the
    // reset.
    if (mFadingOut && GetAmountAlpha() <= 0)
        Reset();
}

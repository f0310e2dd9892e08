/*
 * Shows number lights whose state follows the bets. Each draw first compares the board with the
 * snapshot of the frame before, forgets the kept winning kinds if anything differs, and lets the
 * lights that are not in state 2 derive their state from those kinds. Only then are the background
 * and the lights painted, so a bet shows in the same frame. Lights are stored by number, which is
 * also the index of the kept kinds.
 */
#include "screen/widgets/TStyleLights2.h"

#include "game/GameServices.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBets.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/gcn/SDLTexture.h"

#include <guichan/graphics.hpp>

namespace {

// The cast yields null for a null image as well as for another image class, so callers may pass an
// empty picture slot.
bool HoldsTexture(const gcn::Image* image)
{
    const auto* texture = dynamic_cast<const gcn::SDLTexture*>(image);
    return texture != nullptr && texture->getTexture() != nullptr;
}

} // namespace

TNumberLight::TNumberLight(int number, int x, int y, const std::array<gcn::Image*, kStates>& images,
                           uint32_t ignoreMask)
    : mNumber(number), mX(x), mY(y), mIgnoreMask(ignoreMask), mImages(images)
{
    for (gcn::Image* image : mImages)
        stylecomp::AddImageRef(image);
}

TNumberLight::~TNumberLight()
{
    for (gcn::Image* image : mImages)
        stylecomp::ReleaseImage(image);
}

gcn::Image* TNumberLight::GetImage(int state) const
{
    return state >= 0 && state < kStates ? mImages[static_cast<size_t>(state)] : nullptr;
}

// The previous state changes only on a real change: going 0, 1, 1 leaves it at 0. The value is not
// range checked; for one outside 0 to 3 GetImage answers null and nothing is drawn.
void TNumberLight::SetState(int state)
{
    if (state != mState)
        mPreviousState = mState;
    mState = state;
}

void TNumberLight::Refresh(uint32_t winningKinds)
{
    if (mState == 2)
        return;
    // Kinds 0b0110 with ignore mask 0b0010 leave 0b0100, so the light goes on; with mask 0b0110
    // nothing is left and it goes off.
    SetState((winningKinds & ~mIgnoreMask) != 0 ? 1 : 0);
}

void TNumberLight::Draw(gcn::Graphics* graphics) const
{
    gcn::Image* image = GetImage(mState);
    if (HoldsTexture(image))
        graphics->drawImage(image, mX, mY);
}

TStyleLights2::TStyleLights2(gcn::Image* background, gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
    mpBets = game::FindModuleAs<TBets>("Bets1");
    stylecomp::AddImageRef(background);
    mpLightsBackground = background;
}

TStyleLights2::~TStyleLights2()
{
    for (auto& light : mLights)
        light.reset();
    stylecomp::ReleaseImage(mpLightsBackground);
}

TNumberLight* TStyleLights2::GetLight(int number) const
{
    return number >= 0 && number < kSlots ? mLights[static_cast<size_t>(number)].get() : nullptr;
}

int TStyleLights2::SetLight(int x, int y, int number, gcn::Image* image0, gcn::Image* image1, gcn::Image* image2,
                            gcn::Image* image3, uint32_t ignoreMask)
{
    if (number < 0 || number >= kSlots)
        return 0;
    // The new light takes its references before the assignment deletes the old one, so a picture
    // used by both keeps a reference throughout. The new light starts in state 0.
    mLights[static_cast<size_t>(number)] =
        std::make_unique<TNumberLight>(number, x, y, std::array<gcn::Image*, 4>{image0, image1, image2, image3},
                                       ignoreMask);
    return 1;
}

int TStyleLights2::SetLightState(int number, int state)
{
    TNumberLight* light = GetLight(number);
    if (light == nullptr)
        return 0;
    light->SetState(state);
    return 1;
}

void TStyleLights2::clear()
{
    for (auto& light : mLights)
        if (light)
            light->SetState(0);
}

void TStyleLights2::draw(gcn::Graphics* graphics)
{
    if (!isVisible() || graphics == nullptr)
        return;
    if (mpBets != nullptr) {
        // Must come before WinningKinds, which would otherwise answer from an older board.
        SyncKinds();
        for (auto& light : mLights)
            if (light && light->GetState() != 2)
                light->Refresh(WinningKinds(light->GetNumber()));
    }
    if (HoldsTexture(mpLightsBackground))
        graphics->drawImage(mpLightsBackground, 0, 0);
    for (const auto& light : mLights)
        if (light)
            light->Draw(graphics);
}

void TStyleLights2::SyncKinds()
{
    // 286 cell reads per frame instead of 12 passes over the board per lit number.
    const void* stake = mpBets->GetCurrentStake();
    const bool doubleZero = mpBets->IsDoubleZero();
    // The snapshot is empty only before the first comparison, so this has to be read before the
    // resize; it makes the first pass count as a change.
    bool same = stake == mpKindsStake && doubleZero == mKindsDoubleZero && !mKindsBoard.empty();
    mKindsBoard.resize(bets::kCells);
    for (int i = 0; i < bets::kCells; ++i) {
        CellSnapshot cell;
        if (const TBetSpot* spot = mpBets->GetSpot(i / bets::kRows, i % bets::kRows)) {
            cell.present = true;
            cell.bet = spot->bet;
            cell.betType = spot->betType;
            cell.numberMask = spot->numberMask;
        }
        CellSnapshot& kept = mKindsBoard[static_cast<size_t>(i)];
        // The loop goes on after the first difference, because the snapshot must match the whole
        // board at the end; a cell left out would count as a new change next frame.
        if (!(kept == cell)) {
            kept = cell;
            same = false;
        }
    }
    if (same)
        return;
    mpKindsStake = stake;
    mKindsDoubleZero = doubleZero;
    mKindsKnown.fill(false);
}

// Asks the bets module only on the first call for a number after a change. The number is used as
// an index unchecked; SetLight admits only 0 to 37.
uint32_t TStyleLights2::WinningKinds(int number)
{
    const auto slot = static_cast<size_t>(number);
    if (!mKindsKnown[slot]) {
        mKinds[slot] = mpBets->GetWinningBetKinds(number);
        mKindsKnown[slot] = true;
        ++mKindsComputations;
    }
    return mKinds[slot];
}

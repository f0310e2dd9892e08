/*
 * Keeps a set of wheel positions and, while pressed, copies it into the highlight flags of the
 * linked lights widget. The buttons of one lights widget share those flags, so a press replaces
 * another button's highlights and a release clears them all.
 */
#include "screen/widgets/TStyleLightsButton.h"

#include "game/GameServices.h"
#include "game/bets/TBets.h"
#include "screen/widgets/TStyleLights.h"

TStyleLightsButton::TStyleLightsButton(const std::string& caption)
    : TStyleButton2(caption, gcn::Color(255, 255, 255), "")
{
    mpBets = game::FindModuleAs<TBets>("Bets1");
    mCount = game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0) != 0 ? 38 : 37;
}

TStyleLightsButton::~TStyleLightsButton() = default;

void TStyleLightsButton::LightNumber(int number)
{
    if (mpBets == nullptr)
        return;
    for (int p = 0; p < mCount; ++p)
        if (mpBets->GetWheelNumber(p) == number)
            mNumberFlags[static_cast<size_t>(p)] = true;
}

bool TStyleLightsButton::IsNumberFlagged(int position) const
{
    return position >= 0 && position < mCount && mNumberFlags[static_cast<size_t>(position)];
}

void TStyleLightsButton::mousePressed(gcn::MouseEvent& event)
{
    // Read before the base handler runs, as that may change the flag; a further press on a button
    // already down leaves the highlights alone.
    const bool wasPressed = mPressedFlag;
    TStyleButton2::mousePressed(event);
    if (wasPressed || mpLights == nullptr)
        return;
    mpLights->ClearButtonHighlights();
    for (int p = 0; p < mCount; ++p)
        if (mNumberFlags[static_cast<size_t>(p)])
            mpLights->SetHighlightAt(p);
}

void TStyleLightsButton::mouseReleased(gcn::MouseEvent& event)
{
    TStyleButton2::mouseReleased(event);
    if (mpLights != nullptr)
        mpLights->ClearButtonHighlights();
}

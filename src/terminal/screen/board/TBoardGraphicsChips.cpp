// Chips, button states and the win display of the board graphics module.
#include "screen/board/TBoardGraphics.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/BoardGrid.h"
#include "screen/board/IBoardClient.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TCanvas;

namespace {

// These bits are tested in the mask from GetWinningBetKinds to decide which view shows a number's
// total as its caption. The board asks for this bit, and the racetrack asks for any bit other than
// these two. So 0x1002 captions the board alone, 0x0004 the racetrack alone, 0x1004 both and
// 0x0002 neither.
constexpr uint32_t kRacetrackKind = 0x1000;
constexpr uint32_t kStraightUpKind = 0x0002;

// Clears one of the set's layers to transparent and notes it empty.
void ClearLayer(TBoardChipSet* set, SDL_Texture* layer)
{
    // Leaving before MarkCleared matters: a layer that could not be cleared must not be noted as
    // empty, because the draw plan leaves empty layers out.
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || layer == nullptr)
        return;
    set->MarkCleared(layer);
    // The render target and draw colour are renderer state shared with all other drawing, so both
    // are saved here and put back after the clear.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    TCanvas::SetTarget(renderer, layer);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TCanvas::Clear(renderer);
    TCanvas::SetTarget(renderer, previous);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
}

void SetAlpha(SDL_Texture* texture, int alpha)
{
    // Without the clamp the cast to Uint8 would wrap, and a fade value of -95 would come out as
    // 161 instead of 0.
    if (texture != nullptr)
        SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(std::clamp(alpha, 0, 255)));
}

} // namespace

bool TBoardGraphics::IsTaskRunning(wsfwk_sdl2::TTimedTaskHandler* task) const { return task != nullptr && task->IsActive(); }

// Gives raw credits when there is no client, a money amount in currency display, and virtual
// credits otherwise. The display mode is read at the time of the call, so labels drawn earlier
// keep their old form until RefreshChipLabels runs.
std::string TBoardGraphics::ChipText(int64_t credits)
{
    if (mpClient == nullptr)
        return std::to_string(credits);
    if (mCurrencyDisplay)
        return MyUtils::FormatMoney(mpClient->CreditsToMoney(credits));
    return std::to_string(mpClient->ToVirtualCredits(credits));
}

// Larger amounts give up the space first and then the currency, which keeps the caption short. In
// currency display 999 gets a space and the currency, 1500 the currency without a space, and 12000
// the number alone. The amount decides, not the length of the text.
std::string TBoardGraphics::NumberText(int64_t credits)
{
    if (mpClient == nullptr || !mCurrencyDisplay)
        return ChipText(credits);
    const double money = mpClient->CreditsToMoney(credits);
    std::string text = MyUtils::FormatMoney(money);
    if (money < 1000.0)
        text += " ";
    if (money < 10000.0)
        text += mCurrency;
    return text;
}

void TBoardGraphics::RestartIncompatibleTask()
{
    if (mpIncompatibleTask != nullptr && gApplication->IsTaskInQueue(mpIncompatibleTask, 1))
        mpIncompatibleTask->Restart();
}

// Both views are updated whichever one is on screen, so they hold the same chips when the view
// changes. Without a client the numeric value is 0, while the text still shows the raw credits.
void TBoardGraphics::SetChipValue(int32_t x, int32_t y, int64_t credits)
{
    const int32_t value = mpClient != nullptr ? static_cast<int32_t>(mpClient->ToVirtualCredits(credits)) : 0;
    const std::string text = ChipText(credits);
    for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
        if (spot != nullptr)
            spot->Draw(value, text);
    }
    RestartIncompatibleTask();
}

void TBoardGraphics::ClearChip(int32_t x, int32_t y)
{
    for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
        if (spot != nullptr)
            spot->Erase();
    }
    RestartIncompatibleTask();
}

// Skips layers already known to be empty, which saves a render target switch and a clear for each.
// All three layers of the set are covered.
void TBoardGraphics::ClearPaintedLayers(TBoardChipSet* set)
{
    if (set == nullptr)
        return;
    for (SDL_Texture* layer : {set->chipLayer, set->stakeLayer, set->movingLayer}) {
        if (layer != nullptr && set->MayHoldPixels(layer))
            ClearLayer(set, layer);
    }
}

// Clears only the picture. The client's bets are not touched here, so the captions drawn at the
// end reflect whatever bets the client still holds at that moment.
void TBoardGraphics::ClearAllChips()
{
    for (int i = 0; i < kCells; ++i) {
        for (THotSpot* spot : {mBoardSpots[i], mTrackSpots[i]}) {
            if (spot == nullptr)
                continue;
            spot->Reset();
            spot->Erase();
        }
    }
    // No chip is left on either view: the layers are cleared whole, which also takes what a
    // chip's erasing rectangle misses (a rotated winning chip's corners), and are then known to
    // be empty until the next chip.
    ClearPaintedLayers(mpBoardChips.get());
    ClearPaintedLayers(mpTrackChips.get());
    // A fade or win animation may have left this at 0. The stake layer is copied with this value,
    // so it must be full again before the next chips are shown.
    mChipsAlpha = 255;
    mWinsShown = false;
    ShowIncompatibleBetsAsWinsOnNumbers();
}

void TBoardGraphics::RefreshChipLabels(bool moneyDisplay)
{
    // The mode has to be stored before the loops and the caption update, because ChipText and
    // NumberText read it.
    mCurrencyDisplay = moneyDisplay;
    if (mpClient != nullptr) {
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                const int32_t bet = mpClient->GetBet(x, y);
                for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
                    if (spot != nullptr)
                        spot->SetValue(static_cast<int32_t>(mpClient->ToVirtualCredits(bet)), ChipText(bet));
                }
            }
        }
    }
    ShowIncompatibleBetsAsWinsOnNumbers();
}

void TBoardGraphics::RefreshChipValues()
{
    if (mpClient == nullptr)
        return;
    for (TBoardChipSet* set : {mpBoardChips.get(), mpTrackChips.get()}) {
        if (set != nullptr)
            mpClient->GetChipValues(set->chipValues);
    }
}

// Used by ShowWins for cells that won; the amount may be the win or the bet. Unlike SetChipValue
// it does not restart the incompatible task.
void TBoardGraphics::ShowChipWinValue(int32_t x, int32_t y, int64_t credits)
{
    const int32_t value = mpClient != nullptr ? static_cast<int32_t>(mpClient->ToVirtualCredits(credits)) : 0;
    const std::string text = ChipText(credits);
    for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
        if (spot != nullptr)
            spot->DrawScaled(value, text);
    }
}

// Used by ShowWins for cells without a win. The stake layer has its own alpha, so AnimateWinChips
// can fade these chips while the winning ones stay visible.
void TBoardGraphics::ShowChipStakeValue(int32_t x, int32_t y, int64_t credits)
{
    const int32_t value = mpClient != nullptr ? static_cast<int32_t>(mpClient->ToVirtualCredits(credits)) : 0;
    const std::string text = ChipText(credits);
    for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
        if (spot != nullptr)
            spot->DrawOnStakeLayer(value, text);
    }
}

void TBoardGraphics::SetChipsTransparent(uint32_t ms)
{
    for (TBoardChipSet* set : {mpBoardChips.get(), mpTrackChips.get()}) {
        if (set != nullptr)
            SetAlpha(set->chipLayer, kTransparentAlpha);
    }
    // While mpOpaqueTask runs, PlanViewLayers takes the chip layer's alpha from this field.
    // Setting it on the texture alone would not last, since CopyToBoard writes the planned alpha
    // to the texture again.
    mChipsAlpha = kTransparentAlpha;
    if (ms != 0 && mpOpaqueTask != nullptr) {
        mpOpaqueTask->SetInterval(ms);
        mpOpaqueTask->Restart();
    }
}

void TBoardGraphics::setChipsOpaque()
{
    for (TBoardChipSet* set : {mpBoardChips.get(), mpTrackChips.get()}) {
        if (set != nullptr)
            SetAlpha(set->chipLayer, 255);
    }
    mChipsAlpha = 255;
    if (mpOpaqueTask != nullptr)
        mpOpaqueTask->Pause();
}

void TBoardGraphics::ToggleChipsTransparent(int32_t ms)
{
    // The running timer, not the current alpha, decides the direction. A negative time is raised
    // to 0 first, because the cast to unsigned would turn -1 into 4294967295 ms.
    if (IsTaskRunning(mpOpaqueTask))
        setChipsOpaque();
    else
        SetChipsTransparent(static_cast<uint32_t>(std::max(ms, 0)));
}

void TBoardGraphics::ResetButtonStates()
{
    for (int i = 0; i < kButtons; ++i) {
        for (TBoardButton* b : {mBoardButtons[i], mTrackButtons[i]}) {
            if (b == nullptr)
                continue;
            // The first call passes false and the second true, so each button is repainted once,
            // after both states are gone. Marks are left alone; ClearButtonHighlights takes those
            // off.
            b->ClearWin(false);
            b->ClearLit(true);
        }
    }
}

void TBoardGraphics::ClearButtonHighlights()
{
    for (int i = 0; i < kButtons; ++i) {
        for (TBoardButton* b : {mBoardButtons[i], mTrackButtons[i]}) {
            if (b != nullptr)
                b->ClearMarked(true);
        }
    }
}

void TBoardGraphics::SetButtonState(int32_t n, int32_t request)
{
    if (n < 0 || n >= kButtons)
        return;
    // Both views receive the state change, but only the one on screen is asked to repaint.
    const struct {
        TBoardButton* button;
        bool visible;
    } views[2] = {{mBoardButtons[n], !mTrackMode}, {mTrackButtons[n], mTrackMode}};
    for (const auto& v : views) {
        TBoardButton* b = v.button;
        if (b == nullptr)
            continue;
        const bool repaint = v.visible;
        switch (request) {
        // Drops all three states, and only the last call may repaint, so intermediate states are
        // not painted. An unknown request changes nothing.
        case 0:
            b->ClearWin(false);
            b->ClearLit(false);
            b->ClearMarked(repaint);
            break;
        case 1: b->SetLit(repaint); break;
        case 2: b->SetWin(repaint); break;
        case 3: b->SetMarked(repaint); break;
        case 4: b->ClearLit(repaint); break;
        case 5: b->ClearWin(repaint); break;
        case 6: b->ClearMarked(repaint); break;
        case 7: b->SetSpecial(repaint); break;
        default: break;
        }
    }
}

// Needs n from 0 to 37, which ShowWins checks. For 17 the board lights odd, low (up to 18), the
// second dozen (13 to 24) and the second column (17 % 3 is 2), besides the number and its colour.
void TBoardGraphics::LightWinButtons(int n)
{
    auto light = [](TBoardButton* b) {
        if (b != nullptr)
            b->SetWin(true);
    };
    light(mBoardButtons[n]);
    light(mTrackButtons[n]);
    // The zeros belong to no outside bet. Without this return, 0 would pass the tests below as
    // even, low, first dozen and third column.
    if (n == 0 || n == bets::kDoubleZero)
        return;
    const int colour = bets::GetNumberColor(n);
    const int colourButton = colour == 1 ? BTN_RED : BTN_BLACK;
    const int parityButton = n % 2 == 1 ? BTN_ODD : BTN_EVEN;
    const int halfButton = n <= 18 ? BTN_LOW : BTN_HIGH;
    const int dozenButton = n <= 12 ? BTN_DOZEN_1 : n <= 24 ? BTN_DOZEN_2 : BTN_DOZEN_3;
    const int columnButton = n % 3 == 0 ? BTN_COLUMN_3 : n % 3 == 2 ? BTN_COLUMN_2 : BTN_COLUMN_1;
    for (int b : {colourButton, parityButton, halfButton, dozenButton, columnButton})
        light(mBoardButtons[b]);
    // The racetrack lights a family only where the view has all of its buttons.
    auto all = [this](std::initializer_list<int> family) {
        return std::all_of(family.begin(), family.end(), [this](int b) { return mTrackButtons[b] != nullptr; });
    };
    if (all({BTN_RED, BTN_BLACK}))
        light(mTrackButtons[colourButton]);
    if (all({BTN_ODD, BTN_EVEN}))
        light(mTrackButtons[parityButton]);
    if (all({BTN_LOW, BTN_HIGH}))
        light(mTrackButtons[halfButton]);
    if (all({BTN_DOZEN_1, BTN_DOZEN_2, BTN_DOZEN_3}))
        light(mTrackButtons[dozenButton]);
}

void TBoardGraphics::ShowWins(int32_t n)
{
    if (n < 0 || n > 37)
        return;
    // Ends a running transparency period first, so the result is shown with full chips and the
    // timer does not go on into the win display.
    setChipsOpaque();
    if (mKiosk) {
        mWinsShown = true;
        return;
    }
    LightWinButtons(n);
    mChipsAlpha = 255;
    // The chips are laid out only while no win animation is under way. A repeated call during the
    // animation lights the buttons and sets the caption again, but leaves the flying chips and
    // their centres alone.
    if (mWinAnimationStart == 0 && mpClient != nullptr) {
        MarkChipsOverWinningNumber(n);
        for (int x = 0; x < kColumns; ++x) {
            for (int y = 0; y < kRows; ++y) {
                const int64_t win = mpClient->GetWin(x, y);
                const int32_t bet = mpClient->GetBet(x, y);
                // mShowWinValues from 0 to 3 works as two switches: the low bit puts the win
                // instead of the bet on winning chips, and 2 or 3 also writes the number's total
                // on its button. So 1 changes the chips only, 2 the button only and 3 both.
                if (win > 0)
                    ShowChipWinValue(x, y, (mShowWinValues & 1) != 0 ? win : bet);
                else
                    ShowChipStakeValue(x, y, bet);
            }
        }
        // Depends on LightWinButtons having set the WIN state just before. The first match counts,
        // and the centre keeps its old value if there is none. The board search stops at 37, so a
        // lit outside button cannot become the board's centre.
        auto centreOf = [](TBoardButton* const* buttons, int last, SDL_Point* centre) {
            for (int i = 0; i <= last; ++i) {
                if (buttons[i] != nullptr && buttons[i]->GetState() == TBoardButton::WIN) {
                    const SDL_Rect box = buttons[i]->GetBoundingBox();
                    *centre = {box.x + box.w / 2, box.y + box.h / 2};
                    return;
                }
            }
        };
        centreOf(mBoardButtons, 37, &mBoardWinCentre);
        centreOf(mTrackButtons, kButtons - 1, &mTrackWinCentre);
        // This call only arms the animation; the clock is taken on the next one, when
        // DrawChipLayers draws a frame.
        if (mWinAnimationRunning)
            AnimateWinChips();
    }
    if ((mShowWinValues == 2 || mShowWinValues == 3) && mpClient != nullptr) {
        const int64_t total = mpClient->GetNumberWin(n);
        if (total != 0) {
            const std::string text = NumberText(total);
            for (TBoardButton* b : {mBoardButtons[n], mTrackButtons[n]}) {
                if (b != nullptr)
                    b->SetCaption(text, true, 1);
            }
        }
    }
    mWinsShown = true;
}

void TBoardGraphics::MarkChipsOverWinningNumber(int32_t n)
{
    // A chip stands on the number's own cell when its place lies well inside the number's button:
    // a split or corner chip on the cell's edge leaves the number readable.
    auto inside = [](const TBoardButton* button, const THotSpot* spot) {
        if (button == nullptr)
            return false;
        const SDL_Rect box = button->GetBoundingBox();
        // A quarter of the box is cut off on each side. A button at x 100 and 40 wide accepts home
        // positions from 111 to 129, because the comparisons are strict.
        const int mx = box.w / 4, my = box.h / 4;
        return spot->GetHomeX() > box.x + mx && spot->GetHomeX() < box.x + box.w - mx && spot->GetHomeY() > box.y + my &&
               spot->GetHomeY() < box.y + box.h - my;
    };
    // Every existing spot is written, with false as well as true, so marks from an earlier number
    // do not remain.
    for (int i = 0; i < kCells; ++i) {
        if (mBoardSpots[i] != nullptr)
            mBoardSpots[i]->SetOverWinningNumber(inside(mBoardButtons[n], mBoardSpots[i]));
        if (mTrackSpots[i] != nullptr)
            mTrackSpots[i]->SetOverWinningNumber(inside(mTrackButtons[n], mTrackSpots[i]));
    }
}

// mWinAnimationStart doubles as the state: 0 is idle, 1 is armed, and any other value is the start
// tick. DrawChipLayers calls this in each frame while it is not 0, and positions come from elapsed
// time, so the frame rate does not change the speed.
void TBoardGraphics::AnimateWinChips()
{
    if (mWinAnimationStart == 0) {
        mWinAnimationStart = 1;
        return;
    }
    const uint32_t now = MyUtils::GetTicks();
    // Ticks 0 and 1 would be mistaken for the idle and armed states, so 2 is stored for them.
    if (mWinAnimationStart == 1)
        mWinAnimationStart = static_cast<int32_t>(now > 1 ? now : 2);
    const double t = static_cast<double>(now - static_cast<uint32_t>(mWinAnimationStart)) / 1000.0;
    // p stops at 1 after 1.5 seconds, while t keeps growing, so thrown chips go on falling after
    // that.
    const double p = std::min(1.0, t / 1.5);
    if (mWinChipAnimation == 0) {
        // The fade ends before p does: halfway, at 0.75 s, the alpha is 80, and it reaches 0 at
        // about 1.09 s. The lower bound holds it there.
        mChipsAlpha = std::max(0, static_cast<int>(std::lround(255.0 - 350.0 * p)));
    } else if (mWinChipAnimation == 1 || mWinChipAnimation == 2) {
        TBoardChipSet* set = mTrackMode ? mpTrackChips.get() : mpBoardChips.get();
        if (set != nullptr) {
            // The layers are kept and cleared: the chips repaint themselves at their new places.
            ClearLayer(set, set->chipLayer);
            ClearLayer(set, set->stakeLayer);
        }
        const SDL_Point centre = mTrackMode ? mTrackWinCentre : mBoardWinCentre;
        // An inch is 2.54 cm, so the DPI times 0.393701 gives dots per centimetre, and the motion
        // scales with the screen's density. At 96 DPI k is about 189.
        const double k = mScreenDpi * 0.393701 * 5.0;
        for (int i = 0; i < kCells; ++i) {
            THotSpot* spot = mTrackMode ? mTrackSpots[i] : mBoardSpots[i];
            if (spot == nullptr)
                continue;
            if (spot->GetState() == TBoardChip::STAKE) {
                // Holds on the frame that takes the clock, which is where each chip gets its
                // velocity and start point for all later frames.
                if (p == 0.0) {
                    spot->DisableEraseBeforeDraw();
                    const int32_t x0 = spot->GetX();
                    const int32_t y0 = spot->GetY();
                    const double dx = x0 - centre.x;
                    const double dy = y0 - centre.y;
                    // Dividing by the squared distance makes the speed 300 / distance, so chips
                    // near the centre fly off fastest. An offset of (30, 40) gives 2500 and a
                    // velocity of (3.6, 4.8), which is speed 6; at twice the distance it is 3.
                    const double d2 = dx * dx + dy * dy;
                    // A chip right on the win centre has no direction to fly: it falls straight down.
                    if (d2 > 0.0)
                        spot->SetVelocity(static_cast<float>(dx * 300.0 / d2), static_cast<float>(dy * 300.0 / d2));
                    else
                        spot->SetVelocity(0.0f, 0.0f);
                    // Later frames compute the place from this fixed point rather than from the
                    // last position, so rounding errors do not add up.
                    spot->SetStartPoint(x0, y0);
                }
                // Horizontal speed is constant, while y adds the fall under gravity, positive
                // because screen y grows downwards. With k 189, velocity (3.6, 4.8) and t 0.5 the
                // chip is 340 pixels right of and 685 below its start.
                const int32_t x = static_cast<int32_t>(k * spot->GetVelocityX() * t) + spot->GetStartX();
                const int32_t y = static_cast<int32_t>(std::lround(k * (spot->GetVelocityY() * t + 9.81 * t * t / 2.0)))
                                  + spot->GetStartY();
                spot->MoveTo(x, y, true);
            } else if (spot->GetState() == TBoardChip::SCALED) {
                if (p == 0.0)
                    spot->DisableEraseBeforeDraw();
                spot->AnimateStep(mWinChipAnimation == 1, mWinChipAnimation == 2);
            }
        }
    }
    for (TBoardChipSet* s : {mpBoardChips.get(), mpTrackChips.get()}) {
        if (s != nullptr)
            SetAlpha(s->stakeLayer, mChipsAlpha);
    }
}

void TBoardGraphics::ShowPossibleWinsOnButtons(uint32_t ms)
{
    if (mpClient == nullptr)
        return;
    int64_t wins[38];
    int64_t largest = 0;
    int64_t smallest = 0;
    bool any = false;
    for (int n = 0; n < 38; ++n) {
        wins[n] = mpClient->GetNumberWin(n);
        // Numbers without a win are left out of both extremes; otherwise a single 0 would become
        // the smallest and defeat the equality test below.
        if (wins[n] == 0)
            continue;
        if (!any || wins[n] > largest)
            largest = wins[n];
        if (!any || wins[n] < smallest)
            smallest = wins[n];
        any = true;
    }
    for (int n = 0; n < 38; ++n) {
        if (wins[n] == 0)
            continue;
        const std::string text = NumberText(mpClient->AdjustCashoutAmount(wins[n]));
        for (TBoardButton* b : {mBoardButtons[n], mTrackButtons[n]}) {
            if (b == nullptr)
                continue;
            // The highlight is for numbers that stand out: with wins of 36, 36 and 18 both 36s get
            // it, and with equal wins none does. The unadjusted wins are compared, though the
            // caption shows the adjusted amount.
            if (wins[n] == largest && largest != smallest)
                b->SetCaptionHighlight();
            b->SetCaption(text, true, 0);
        }
    }
    if (mpHidePossibleWinsTask != nullptr) {
        mpHidePossibleWinsTask->SetInterval(ms);
        mpHidePossibleWinsTask->Restart();
    }
}

void TBoardGraphics::hidePossibleWinsOnButtons()
{
    if (mpHidePossibleWinsTask != nullptr)
        mpHidePossibleWinsTask->Pause();
    for (int i = 0; i < kButtons; ++i) {
        for (TBoardButton* b : {mBoardButtons[i], mTrackButtons[i]}) {
            if (b != nullptr)
                b->SetCaption("", true, 0);
        }
    }
    // Must follow the loop, which empties every caption, including those that this call puts back.
    ShowIncompatibleBetsAsWinsOnNumbers();
}

void TBoardGraphics::TogglePossibleWinsOnNumbers(int32_t ms)
{
    if (IsTaskRunning(mpHidePossibleWinsTask))
        hidePossibleWinsOnButtons();
    else
        ShowPossibleWinsOnButtons(static_cast<uint32_t>(std::max(ms, 0)));
}

// Brings the number captions back to their standing state. Both caption timers are paused first,
// so neither stays pending for captions that are replaced here.
void TBoardGraphics::ShowIncompatibleBetsAsWinsOnNumbers()
{
    if (mpHidePossibleWinsTask != nullptr)
        mpHidePossibleWinsTask->Pause();
    if (mpIncompatibleTask != nullptr && gApplication->IsTaskInQueue(mpIncompatibleTask, 1))
        mpIncompatibleTask->Pause();
    if (mpClient == nullptr)
        return;
    for (int n = 0; n < 38; ++n) {
        const uint32_t kinds = mpClient->GetWinningBetKinds(n);
        TBoardButton* board = mBoardButtons[n];
        TBoardButton* track = mTrackButtons[n];
        if (board != nullptr) {
            // Emptied first, so a caption from earlier bets disappears when the number no longer
            // qualifies.
            board->SetCaption("", true, 0);
            if ((kinds & kRacetrackKind) != 0)
                board->SetCaption(NumberText(mpClient->AdjustCashoutAmount(mpClient->GetNumberWin(n))), true, 0);
        }
        if (track != nullptr) {
            track->SetCaption("", true, 0);
            if ((kinds & ~(kRacetrackKind | kStraightUpKind)) != 0)
                track->SetCaption(NumberText(mpClient->AdjustCashoutAmount(mpClient->GetNumberWin(n))), true, 0);
        }
    }
}

void TBoardGraphics::OnKioskTicketClearAll()
{
    mChipsAlpha = 0;
    // Stopped before the bets are cleared, so a fade in progress does not run on and clear them a
    // second time.
    if (mpKioskFadeTask != nullptr)
        mpKioskFadeTask->Pause();
    if (mpClient != nullptr)
        mpClient->ClearAllBets();
}

void TBoardGraphics::OnKioskTicketClearChips()
{
    // A fade already running is left to finish; starting again would reset its count and make the
    // chips jump back to full alpha.
    if (mpKioskFadeTask == nullptr || mpKioskFadeTask->IsActive())
        return;
    mChipsAlpha = 255;
    // FadeOutAllChips derives the alpha from the run count, so an old count would start the new
    // fade partly or wholly transparent.
    mpKioskFadeTask->ResetCount();
    mpKioskFadeTask->Restart();
}

void TBoardGraphics::FadeOutAllChips()
{
    const int k = mpKioskFadeTask != nullptr ? static_cast<int>(mpKioskFadeTask->GetRunCount()) : 0;
    // Each run takes off 7: run 36 leaves 3, and run 37 gives -4, which is set to 0 and ends the
    // fade.
    mChipsAlpha = 255 - 7 * k;
    if (mChipsAlpha < 0) {
        mChipsAlpha = 0;
        // The bets are cleared only while the task is still running, and pausing it first makes
        // that happen once per fade.
        if (IsTaskRunning(mpKioskFadeTask)) {
            mpKioskFadeTask->Pause();
            if (mpClient != nullptr)
                mpClient->ClearAllBets();
        }
    }
    for (TBoardChipSet* set : {mpBoardChips.get(), mpTrackChips.get()}) {
        if (set == nullptr)
            continue;
        SetAlpha(set->chipLayer, mChipsAlpha);
        SetAlpha(set->stakeLayer, mChipsAlpha);
    }
}

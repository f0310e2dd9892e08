/*
 * Turns the stakes on the betting table into a ring of lights. While the widget is visible, each
 * logic pass moves the running light and then works out one code per wheel position from the
 * table's cells. Codes, running flags and highlights are arrays indexed by wheel position, not by
 * number, and draw reduces them to one picture kind per light. A picture slot holds one reference
 * from SetLightImage until it is replaced or the widget goes.
 */
#include "screen/widgets/TStyleLights.h"

#include "game/GameServices.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBets.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TextureBounds.h"
#include "screen/widgets/TStyleLightsButton.h"

#include <guichan/graphics.hpp>
#include <guichan/image.hpp>

#include <SDL.h>

#include <algorithm>
#include <optional>

namespace {

// The wheel-neighbour splits of the racetrack rows, in the double-zero wheel's order from 0:
// split k joins places k and k + 1 (the last one joins 2 and 0) and lies on (k, 9) for k < 26,
// on (k - 26, 10) after that. The order is the double-zero wheel's on both wheels.
constexpr std::array<int, 38> kNeighbourOrder = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                                 15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                                 19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};

struct Cell {
    int x, y;
};

// Callers may pass k = -1 for the split before place 0: it wraps to 37, which lies on (11, 10).
// Split 25 is the last on row 9, at (25, 9), and split 26 the first on row 10, at (0, 10).
Cell NeighbourSplitCell(int k)
{
    k = (k + 38) % 38;
    return k < 26 ? Cell{k, 9} : Cell{k - 26, 10};
}

// Cell lookups on the table: a bet of a type, or any bet.
class Table {
public:
    explicit Table(TBets& bets) : mBets(bets) {}
    bool Bet(int x, int y, BetType type) const { return mBets.GetBet(x, y) > 0 && mBets.GetBetType(x, y) == type; }
    bool Any(int x, int y) const { return mBets.GetBet(x, y) > 0; }
    bool BetOn(std::initializer_list<Cell> cells, BetType type) const
    {
        for (const Cell& c : cells)
            if (Bet(c.x, c.y, type))
                return true;
        return false;
    }

private:
    TBets& mBets;
};

// The first test that holds decides, so a straight up hides a split, and a split or trio hides a
// five-number bet. Number 37 stands at place 19 of kNeighbourOrder, so its neighbour splits are 18
// and 19, on (18, 9) and (19, 9).
int DoubleZeroCode(const Table& t)
{
    if (t.Bet(0, 1, BT_STRAIGHT_UP))
        return 2;
    if (t.BetOn({{0, 3}, {1, 1}, {19, 9}, {18, 9}}, BT_SPLIT) || t.BetOn({{1, 2}, {1, 3}}, BT_TRIO))
        return 3;
    if (t.BetOn({{1, 0}, {1, 6}}, BT_FIVE_NUMBERS))
        return 7;
    return 0;
}

// The first match wins here too, but the cells depend on the wheel: (0, 3) is the zero's straight
// up with one zero and the split of 0 and 00 with two. The cells (0, 9) and (11, 10) are neighbour
// splits 0 and 37, on either side of place 0.
int ZeroCode(const Table& t, bool doubleZero)
{
    if (doubleZero) {
        if (t.Bet(0, 5, BT_STRAIGHT_UP))
            return 2;
        if (t.BetOn({{0, 3}, {1, 5}, {0, 9}, {11, 10}}, BT_SPLIT) || t.BetOn({{1, 4}, {1, 3}}, BT_TRIO))
            return 3;
        if (t.BetOn({{1, 0}, {1, 6}}, BT_FIVE_NUMBERS))
            return 7;
        return 0;
    }
    if (t.Bet(0, 3, BT_STRAIGHT_UP))
        return 2;
    if (t.BetOn({{1, 1}, {1, 3}, {1, 5}}, BT_SPLIT))
        return 3;
    if (t.Any(1, 2) || t.Any(1, 4))
        return 4;
    if (t.BetOn({{1, 6}, {1, 0}}, BT_CORNER))
        return 5;
    return 0;
}

// Numbers 1 to 36 on (x, y); each test that holds overwrites the code, so the last one wins.
int NumberCode(const Table& t, int x, int y, int number)
{
    // Numbers sit on even x and odd y, and the cells between them hold the shared bets. For (4, 3)
    // these are (5, 6), (3, 6), (5, 0) and (3, 0); y plays no part because a line covers whole
    // columns of three.
    const std::initializer_list<Cell> lines = {{x + 1, 6}, {x - 1, 6}, {x + 1, 0}, {x - 1, 0}};
    const std::initializer_list<Cell> sides = {{x, y + 1}, {x, y - 1}, {x + 1, y}, {x - 1, y}};
    int code = t.BetOn(lines, BT_SIX_NUMBERS) ? 6 : 0;
    if (t.BetOn(lines, BT_FIVE_NUMBERS))
        code = 6;
    if (t.BetOn({{x + 1, y + 1}, {x - 1, y - 1}}, BT_CORNER))
        code = 5;
    if (t.BetOn({{x - 1, y + 1}, {x + 1, y - 1}}, BT_CORNER))
        code = 5;
    // The zero column's corner 0-1-2-3 (single zero) lies on two cells, above and below the
    // first column; either one covers all three of its numbers, which the tests above reach
    // only in part.
    if (x == 2 && t.BetOn({{1, 0}, {1, 6}}, BT_CORNER))
        code = 5;
    if (t.BetOn({{x, 6}, {x, 0}}, BT_TRIO))
        code = 4;
    else if (x == 2) {
        // The middle number touches both trio cells of the zero column (0-1-2 and 0-2-3 or
        // 00-2-3), the outer ones only their own.
        const bool zeroSide = y == 1 ? t.Any(1, 2) : y == 5 ? t.Any(1, 4) : (t.Any(1, 2) || t.Any(1, 4));
        if (zeroSide)
            code = 4;
    }
    // This can meet a trio on the table's edge a second time: one on (4, 0) gives 4 to the numbers
    // at (4, 3) and (4, 5), but 5 to the one at (4, 1), whose side cell it is.
    if (t.BetOn(sides, BT_TRIO))
        code = 5;
    if (t.BetOn(sides, BT_SPLIT))
        code = 3;
    for (int m = 0; m < static_cast<int>(kNeighbourOrder.size()); ++m) {
        if (kNeighbourOrder[static_cast<size_t>(m)] != number)
            continue;
        // A number at place m belongs to splits m - 1 and m. For 28, m is 1 and the cells are (0,
        // 9) and (1, 9); for 2, m is 37 and they are (10, 10) and (11, 10).
        const Cell before = NeighbourSplitCell(m - 1);
        const Cell after = NeighbourSplitCell(m);
        if (t.Bet(before.x, before.y, BT_SPLIT) || t.Bet(after.x, after.y, BT_SPLIT))
            code = 3;
        break;
    }
    if (t.Bet(x, y, BT_STRAIGHT_UP))
        code = 2;
    return code;
}

} // namespace

TStyleLights::TStyleLights(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
    mpBets = game::FindModuleAs<TBets>("Bets1");
    // Without the bets module mCount stays 0, so HasLight refuses every position and the loops
    // over the lights do nothing. The numbers are read once here, so the lights rely on the wheel
    // order staying the same.
    if (mpBets != nullptr) {
        mDoubleZero = game::ParamInt("IS_DOUBLE_ZERO", game::kReadAll, 0) != 0;
        mCount = mDoubleZero ? 38 : 37;
        for (int p = 0; p < mCount; ++p)
            mLights[static_cast<size_t>(p)].number = mpBets->GetWheelNumber(p);
    }
    mSrcW = width;
    mSrcH = height;
}

TStyleLights::~TStyleLights()
{
    // The container must forget each button before its owner deletes it, or it would keep a
    // pointer to a dead child.
    for (auto& button : mButtons)
        remove(button.get());
    mButtons.clear();
    for (Light& light : mLights)
        for (gcn::Image*& image : light.images) {
            stylecomp::ReleaseImage(image);
            image = nullptr;
        }
}

int TStyleLights::GetNumber(int position) const
{
    return HasLight(position) ? mLights[static_cast<size_t>(position)].number : -1;
}

int TStyleLights::GetBetCode(int position) const
{
    return HasLight(position) ? mBetCodes[static_cast<size_t>(position)] : 0;
}

bool TStyleLights::IsRunningLit(int position) const
{
    return HasLight(position) && mRunningFlags[static_cast<size_t>(position)];
}

bool TStyleLights::IsHighlighted(int position) const
{
    return HasLight(position) && mHighlights[static_cast<size_t>(position)];
}

gcn::Image* TStyleLights::GetLightImage(int position, int kind) const
{
    if (!HasLight(position) || kind < 0 || kind >= kKinds)
        return nullptr;
    return mLights[static_cast<size_t>(position)].images[static_cast<size_t>(kind)];
}

// The running light hides a bet or a highlight, and those two look the same. Only whether the bet
// code is 0 matters here, not which code it is.
int TStyleLights::GetShownKind(int position) const
{
    if (IsRunningLit(position))
        return KIND_RUNNING;
    if (GetBetCode(position) != 0 || IsHighlighted(position))
        return KIND_COVERED;
    return KIND_OFF;
}

void TStyleLights::SetLightImage(int position, int kind, gcn::Image* image)
{
    if (!HasLight(position) || kind < 0 || kind >= kKinds || image == nullptr)
        return;
    Light& light = mLights[static_cast<size_t>(position)];
    gcn::Image*& slot = light.images[static_cast<size_t>(kind)];
    if (slot == image)
        return;
    stylecomp::AddImageRef(image);
    stylecomp::ReleaseImage(slot);
    slot = image;
    // The visible area was measured on the old picture; without the reset the new one would be cut
    // to it.
    light.shown[static_cast<size_t>(kind)] = Shown{};
}

TStyleLightsButton* TStyleLights::AddButton(const std::string& actionId, const std::string& caption, int x, int y,
                                            int width, int height)
{
    auto button = std::make_unique<TStyleLightsButton>(caption);
    button->mClickSound = "button_press.wav";
    button->setSize(width, height);
    button->setActionEventId(actionId);
    button->setVisible(true);
    add(button.get(), x, y);
    mButtons.push_back(std::move(button));
    return mButtons.back().get();
}

void TStyleLights::SetNumberFlag(int number, int kind)
{
    if (kind == FLAG_CLEAR_ALL) {
        mBetCodes.fill(0);
        mRunningFlags.fill(false);
        mHighlights.fill(false);
        return;
    }
    for (int p = 0; p < mCount; ++p) {
        if (mLights[static_cast<size_t>(p)].number != number)
            continue;
        const auto i = static_cast<size_t>(p);
        // With a bets module this lasts only until the next visible logic pass, which recomputes
        // every code.
        if (kind == FLAG_BET)
            mBetCodes[i] = 1;
        else if (kind == FLAG_RUNNING)
            mRunningFlags[i] = true;
        else if (kind == FLAG_HIGHLIGHT)
            mHighlights[i] = true;
    }
}

void TStyleLights::ClearButtonHighlights() { mHighlights.fill(false); }

void TStyleLights::SetHighlightAt(int position)
{
    if (HasLight(position))
        mHighlights[static_cast<size_t>(position)] = true;
}

// The target is tested after the step, so a light started on its target goes a full round first.
// With 37 lights, position 36 is followed by (36 + 1) % 37 = 0. The flag stays set when the run
// ends, which keeps the winning number lit until the target goes back to -1.
void TStyleLights::StepRunningLight()
{
    if (mCount == 0)
        return;
    if (mRunning) {
        // The layouts write the position directly; one outside the ring restarts it at the zero.
        if (HasLight(mCurrentPosition))
            mRunningFlags[static_cast<size_t>(mCurrentPosition)] = false;
        else
            mCurrentPosition = -1;
        mCurrentPosition = (mCurrentPosition + 1) % mCount;
        mRunningFlags[static_cast<size_t>(mCurrentPosition)] = true;
        if (mLights[static_cast<size_t>(mCurrentPosition)].number == mTargetNumber)
            mRunning = false;
    } else if (mTargetNumber == -1) {
        mRunningFlags.fill(false);
    }
}

// Works in two passes: the zeros are found by walking the wheel, the numbers 1 to 36 by walking
// their table cells and asking for each one's wheel position.
void TStyleLights::ComputeBetCodes(TBets& bets, bool doubleZero, std::array<int, kMaxLights>& codes)
{
    codes.fill(0);
    const Table table(bets);
    const int count = doubleZero ? 38 : 37;
    for (int p = 0; p < count; ++p) {
        const int n = bets.GetWheelNumber(p);
        if (n == 0)
            codes[static_cast<size_t>(p)] = ZeroCode(table, doubleZero);
        else if (n == bets::kDoubleZero)
            codes[static_cast<size_t>(p)] = DoubleZeroCode(table);
    }
    for (int x = 2; x <= 24; x += 2)
        for (int y = 1; y <= 5; y += 2) {
            const int p = bets.GetWheelPosition(x, y);
            if (p >= 0 && p < count)
                codes[static_cast<size_t>(p)] = NumberCode(table, x, y, TBets::GetSpotNumber(x, y));
        }
}

void TStyleLights::logic()
{
    TStyleContainer::logic();
    // A hidden widget freezes: the running light keeps its place and the codes keep their last
    // values until it is shown again.
    if (!isVisible())
        return;
    StepRunningLight();
    if (mpBets != nullptr)
        ComputeBetCodes(*mpBets, mDoubleZero, mBetCodes);
}

void TStyleLights::draw(gcn::Graphics* graphics)
{
    if (!isVisible() || graphics == nullptr)
        return;
    for (int p = 0; p < mCount; ++p) {
        Light& light = mLights[static_cast<size_t>(p)];
        const int kind = GetShownKind(p);
        gcn::Image* image = light.images[static_cast<size_t>(kind)];
        if (image == nullptr)
            continue;
        const Shown& part = ShownPart(light, kind, graphics);
        if (part.w > 0 && part.h > 0)
            graphics->drawImage(image, part.x, part.y, part.x, part.y, part.w, part.h);
    }
    drawChildren(graphics);
}

const TStyleLights::Shown& TStyleLights::ShownPart(Light& light, int kind, gcn::Graphics* graphics)
{
    Shown& part = light.shown[static_cast<size_t>(kind)];
    if (part.known)
        return part;
    // Marked as known before measuring, so a picture that cannot be measured is drawn whole from
    // then on and not tried again each frame.
    part = Shown{true, 0, 0, mSrcW, mSrcH};
    auto* texture = dynamic_cast<gcn::SDLTexture*>(light.images[static_cast<size_t>(kind)]);
    auto* target = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (texture == nullptr || target == nullptr)
        return part;
    if (const std::optional<SDL_Rect> bounds = gcn::VisibleBounds(target->getTarget(), texture->getTexture())) {
        // Within what the widget draws of the picture.
        const int right = std::min(bounds->x + bounds->w, mSrcW);
        const int bottom = std::min(bounds->y + bounds->h, mSrcH);
        part.x = bounds->x;
        part.y = bounds->y;
        // With mSrcW 400, a visible area at x 350 and 100 wide gives right = 400 and w = 50. One
        // starting at x 420 gives -20, raised to 0, and draw then skips the picture.
        part.w = std::max(0, right - bounds->x);
        part.h = std::max(0, bottom - bounds->y);
    }
    return part;
}

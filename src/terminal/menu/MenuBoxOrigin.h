#pragma once
// Where the attendant's box (the PIN keypad, the main menu's button grid and the money and power
// panels that open in its place) has its top left corner on the player screen, by the layout's
// variant: the layouts whose bottom panel leaves another part of the screen free put it elsewhere.
#include <algorithm>

struct MenuBoxOrigin {
    int x;
    int y;
};

// The layouts whose menu is a window of 820 in the middle of the screen (the others' menu covers
// the screen).
inline bool MenuIsWindowed(int layoutVariant)
{
    return layoutVariant != 1 && layoutVariant != 3 && layoutVariant != 7 && layoutVariant != 8 && layoutVariant != 9;
}

inline MenuBoxOrigin MenuBoxOriginFor(int layoutVariant)
{
    if (layoutVariant == 1 || layoutVariant == 3)
        return {400, 112};
    if (layoutVariant == 7 || layoutVariant == 8 || layoutVariant == 9)
        return {720, 140};
    // The box of 480 in the middle of the window of 820, so in the middle of the screen as the
    // full-screen menus' boxes are (at 260 it stood 90 pixels right of the middle, over MARLET's
    // chips).
    return {170, 60};
}

// The box's rows. The boxes are laid out for 480 x 800; a screen of 768 lines (the small cabinets)
// cannot hold that, so there the same box is 40 lines shorter: the title row moves up into the top
// margin and every row below it moves up by 40. No row changes its height or its order, so every
// caption and button keeps its size and the gaps between them stay (the closest rows, 20 apart,
// keep their distance).
class MenuRows {
public:
    static constexpr int kWidth = 480;
    static constexpr int kFullHeight = 800;
    static constexpr int kShortHeight = 760;

    // The rows of a box of the given height: the short box at kShortHeight, the full one otherwise.
    explicit MenuRows(int boxHeight) : mShort(boxHeight == kShortHeight) {}

    bool IsShort() const { return mShort; }
    int Height() const { return mShort ? kShortHeight : kFullHeight; }
    // A row's place in this box, from its place in the full box.
    int operator()(int y) const
    {
        if (!mShort)
            return y;
        return y < kFirstBodyRow ? std::max(kTopMargin, y - kTitleRise) : y - (kFullHeight - kShortHeight);
    }

private:
    // The title rows lie above this line, the body below it.
    static constexpr int kFirstBodyRow = 60;
    static constexpr int kTopMargin = 8;
    // The title (at 25 in the full box) comes to the top margin.
    static constexpr int kTitleRise = 17;
    bool mShort;
};

// The box of a panel whose top stands at panelTop on a screen of screenHeight lines (0: not known,
// the full box): the full box where it fits below its corner, else the short one, raised as far as
// it needs to end on the screen.
struct MenuBox {
    int x;
    int y;
    int height;
};

inline MenuBox MenuBoxFor(int layoutVariant, int panelTop, int screenHeight)
{
    const MenuBoxOrigin origin = MenuBoxOriginFor(layoutVariant);
    if (screenHeight <= 0 || panelTop + origin.y + MenuRows::kFullHeight <= screenHeight)
        return {origin.x, origin.y, MenuRows::kFullHeight};
    const int y = std::max(0, std::min(origin.y, screenHeight - panelTop - MenuRows::kShortHeight));
    return {origin.x, y, MenuRows::kShortHeight};
}

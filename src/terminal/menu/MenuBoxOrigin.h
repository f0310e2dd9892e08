#pragma once
// Where the attendant's box (the PIN keypad, the main menu's button grid) has its top left corner on
// the player screen, by the layout's variant: the layouts whose bottom panel leaves another part of
// the screen free put it elsewhere.
struct MenuBoxOrigin {
    int x;
    int y;
};

inline MenuBoxOrigin MenuBoxOriginFor(int layoutVariant)
{
    if (layoutVariant == 1 || layoutVariant == 3)
        return {400, 112};
    if (layoutVariant == 7 || layoutVariant == 8 || layoutVariant == 9)
        return {720, 140};
    return {260, 60};
}

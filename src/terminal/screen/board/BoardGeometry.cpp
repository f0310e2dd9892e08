#include "screen/board/BoardGeometry.h"

int32_t gBoardLeft = 0;
int32_t gBoardTop = 0;
int32_t gBoardWidth = 0;
int32_t gBoardHeight = 0;
int32_t gChipTextColour = 0;
int32_t gChipWidth = 50;
int32_t gChipHeight = 50;

namespace board {

void SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height, int32_t chipTextColour, int32_t chipWidth,
                 int32_t chipHeight)
{
    gBoardLeft = left;
    gBoardTop = top;
    gBoardWidth = width;
    gBoardHeight = height;
    gChipTextColour = chipTextColour;
    gChipWidth = chipWidth;
    gChipHeight = chipHeight;
}

} // namespace board

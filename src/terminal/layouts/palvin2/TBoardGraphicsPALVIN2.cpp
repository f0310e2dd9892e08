/*
 * Runs the base load first and sets the eraser area only when that load returned 0.
 */
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"

#include "screen/board/BoardGeometry.h"

int32_t TBoardGraphicsPALVIN2::Load(void* startData)
{
    const int32_t loaded = TLayoutBoardGraphics::Load(startData);
    if (loaded != 0)
        return loaded;
    SetEraseRect(SDL_Rect{gBoardLeft, kEraseTop, gBoardWidth, kEraseHeight});
    return 0;
}

#pragma once
// The OSKEL layout's board module "BoardGraphics1": the board at 0, 25 (1024 x 437), chips of
// 35 x 35 with white values, single zero (no zero field at all with "IS_DOUBLE_ZERO" set), no
// racetrack (layouts/oskel/BoardTableOSKEL.cpp).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsOSKEL : public TLayoutBoardGraphics {
public:
    TBoardGraphicsOSKEL() : TLayoutBoardGraphics(&layouts::MakeBoardOSKEL) {}
};

#pragma once
// The MARLET layout's board module "BoardGraphics1": the board at 0, 85 (1024 x 352), chips of
// 35 x 35 with light grey values (0xCCCCCC), both wheels, two corner fields no cell lights, no
// racetrack (layouts/marlet/BoardTableMARLET.cpp).
#include "layouts/common/TLayoutBoardGraphics.h"

class TBoardGraphicsMARLET : public TLayoutBoardGraphics {
public:
    TBoardGraphicsMARLET() : TLayoutBoardGraphics(&layouts::MakeBoardMARLET) {}
};

#include "layouts/korva/TBoardGraphicsKORVA.h"

#include "game/bets/BetTypes.h"
#include "screen/board/IBoardClient.h"

int32_t TBoardGraphicsKORVA::Load(void* startData)
{
    const int32_t loaded = TLayoutBoardGraphics::Load(startData);
    if (loaded != 0 || GetClient() == nullptr)
        return loaded;
    // The strip above the top numbers has spots (the table is regular) but takes no bet.
    for (int x = 1; x <= 25; ++x)
        GetClient()->SetSpotType(x, 0, BT_VOID);
    return 0;
}

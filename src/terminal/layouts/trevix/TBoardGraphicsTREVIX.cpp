#include "layouts/trevix/TBoardGraphicsTREVIX.h"

#include "game/bets/BetTypes.h"
#include "screen/board/IBoardClient.h"

int32_t TBoardGraphicsTREVIX::Load(void* startData)
{
    const int32_t loaded = TLayoutBoardGraphics::Load(startData);
    if (loaded != 0 || GetClient() == nullptr)
        return loaded;
    // The top edge row: (1, 0) the zero with 1, 2 and 3, then streets and six-lines; (25, 0) has no
    // spot but is voided alike.
    for (int x = 1; x <= 25; ++x)
        GetClient()->SetSpotType(x, 0, BT_VOID);
    return 0;
}

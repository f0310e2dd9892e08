/*
 * Maps a layout number to its board module and statistics window, and turns a screen point into a
 * bet. The two factories choose by the same numbers but cover different sets, so a new layout may
 * need a branch in each. PlaceChipAt keeps no state: it finds the client and board modules by name
 * on each call, asks the board for the cell and passes that cell to the client.
 */
#include "layouts/common/BoardModules.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "fwk/core/TAppParam.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/TRaravizeClient.h"
#include "layouts/common/TTableBoardGraphics.h"
#include "layouts/korva/TBoardGraphicsKORVA.h"
#include "layouts/korva/TStatisticsFrame_KORVA.h"
#include "layouts/marlet/TBoardGraphicsMARLET.h"
#include "layouts/palvin/TBoardGraphicsPALVIN.h"
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"
#include "layouts/palvin2/TStatisticsFrame_PALVIN2.h"
#include "layouts/quendo/TBoardGraphicsQUENDO.h"
#include "layouts/sivro/TBoardGraphicsSIVRO.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"
#include "layouts/trevix/TStatisticsFrame_TREVIX.h"
#include "layouts/oskel/TBoardGraphicsOSKEL.h"

namespace layouts {

namespace {

TRaravizeClient* Client(wsfwk_sdl2::TApplication* app)
{
    return app != nullptr ? dynamic_cast<TRaravizeClient*>(app->FindModule("GameClient1")) : nullptr;
}

// The cast goes from the module to its board interface, so a module of this name that does not
// implement it gives null, just like an absent one.
IBoardGraphics* Board(wsfwk_sdl2::TApplication* app)
{
    return app != nullptr ? dynamic_cast<IBoardGraphics*>(app->FindModule(IBoardGraphics::kModuleName)) : nullptr;
}

} // namespace

wsfwk_sdl2::TAppModule* MakeBoardModule(int layoutVariant, int screenW, int screenH)
{
    // The layouts with a board of their own; the others play on the table board.
    if (layoutVariant == 1)
        return new TBoardGraphicsTREVIX();
    if (layoutVariant == 2)
        return new TBoardGraphicsPALVIN();
    if (layoutVariant == 3)
        return new TBoardGraphicsPALVIN2();
    if (layoutVariant == 4)
        return new TBoardGraphicsSIVRO();
    if (layoutVariant == 5)
        return new TBoardGraphicsOSKEL();
    if (layoutVariant == 6)
        return new TBoardGraphicsMARLET();
    if (layoutVariant == 7 || layoutVariant == 9)
        return new TBoardGraphicsKORVA();   // TOLVANE plays on the KORVA screens
    if (layoutVariant == 8)
        return new TBoardGraphicsQUENDO();
    // Reached only by numbers outside 1 to 9, so the parameter affects the table board alone.
    // Without an application or the parameter the flag is false.
    wsfwk_sdl2::TAppParam* doubleZero = gApplication != nullptr ? gApplication->GetParam("IS_DOUBLE_ZERO", 15) : nullptr;
    return new TTableBoardGraphics(layoutVariant, screenW, screenH, doubleZero != nullptr && doubleZero->AsInt(0) != 0);
}

std::unique_ptr<TStatisticsFrame> MakeStatisticsFrame(int layoutVariant, gcn::Container* panel, int width, int height)
{
    if (layoutVariant == 7 || layoutVariant == 9)
        return std::make_unique<TStatisticsFrame_KORVA>(panel, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    if (layoutVariant == 1)
        return std::make_unique<TStatisticsFrame_TREVIX>(panel, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    if (layoutVariant == 3)
        return std::make_unique<TStatisticsFrame_PALVIN2>(panel, MyUtils::GetResourcePath(), 0, 0, width, height, 200);
    // Layouts 2, 4, 5, 6 and 8 end here although they have boards of their own, so callers must
    // test for null.
    return nullptr;
}

int PlaceChipAt(wsfwk_sdl2::TApplication* app, int screenX, int screenY, bool erase)
{
    TRaravizeClient* client = Client(app);
    IBoardGraphics* board = Board(app);
    if (client == nullptr || board == nullptr)
        return -1;
    IHotSpot* spot = board->HitTest(screenX, screenY);
    if (spot == nullptr)
        return -1;
    // The client works in cells, not pixels; the hit spot supplies the cell, and the cursor moves
    // there before the bet is changed.
    const int x = spot->GetCellX(), y = spot->GetCellY();
    client->SetCursor(x, y);
    // Any result of 0 or more from the client becomes 0 and any negative one becomes -1, so a
    // refused bet looks the same as a missed cell.
    if (erase)
        return client->ClearBetAt(x, y) >= 0 ? 0 : -1;
    return client->PlaceBet(x, y) >= 0 ? 0 : -1;
}

} // namespace layouts

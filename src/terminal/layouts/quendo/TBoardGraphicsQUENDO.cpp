#include "layouts/quendo/TBoardGraphicsQUENDO.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "game/bets/BetTypes.h"
#include "gui/sprite/TSpriteAnimation.h"
#include "layouts/quendo/QuendoBoardTables.h"
#include "screen/board/IBoardClient.h"
#include "screen/board/TBoardButton.h"

#include <array>
#include <string>
#include <vector>

namespace {

int DefaultLanguage()
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam("DEF_LANGUAGE", station::kReadAll) : nullptr;
    return p != nullptr ? static_cast<int>(p->AsInt(0)) : 0;
}

} // namespace

TBoardGraphicsQUENDO::TBoardGraphicsQUENDO() : TLayoutBoardGraphics(&layouts::MakeBoardQUENDO) {}

int32_t TBoardGraphicsQUENDO::Load(void* startData)
{
    // The geometry, the base load and the racetrack captions' shifts.
    const int32_t loaded = TLayoutBoardGraphics::Load(startData);
    if (loaded != 0 || GetClient() == nullptr)
        return loaded;
    // The top edge row: (1, 0) the zero with 1, 2 and 3, then streets and six-lines; (25, 0) has no
    // spot but is voided alike. The bottom edge row keeps its bets.
    for (int x = 1; x <= 25; ++x)
        GetClient()->SetSpotType(x, 0, BT_VOID);
    return 0;
}

void TBoardGraphicsQUENDO::CreateBoardButtons()
{
    TLayoutBoardGraphics::CreateBoardButtons();
    // Read once, with the tables: a later change of language leaves the pictures as they are.
    mLanguage = DefaultLanguage();
    AddWinSprites(false);
    AddParityImages(false);
}

void TBoardGraphicsQUENDO::CreateTrackButtons()
{
    TLayoutBoardGraphics::CreateTrackButtons();
    AddWinSprites(true);
    AddParityImages(true);
}

void TBoardGraphicsQUENDO::AddWinSprites(bool track)
{
    const std::vector<layouts::QuendoWinSprite> sprites =
        track ? layouts::QuendoTrackWinSprites(mDoubleZero) : layouts::QuendoBoardWinSprites(mDoubleZero);
    const std::string& resources = MyUtils::GetResourcePath();
    for (const layouts::QuendoWinSprite& s : sprites) {
        TBoardButton* button = track ? GetTrackButton(s.index) : GetBoardButton(s.index);
        if (button == nullptr)
            continue;
        // An atlas that cannot be read leaves the sprite without frames: it draws nothing and the
        // number shows only its win picture.
        button->SetWinAnimation(new TSpriteAnimation(GetGuiRenderer(), s.x, s.y, s.w, s.h, resources + s.atlas,
                                                     TSpriteAnimation::MODE_LOOP, s.name));
    }
}

void TBoardGraphicsQUENDO::AddParityImages(bool track)
{
    if (!layouts::QuendoLanguageHasParityImages(mLanguage))
        return;
    const std::string& resources = MyUtils::GetResourcePath();
    for (bool even : {true, false}) {
        const int index = even ? BTN_EVEN : BTN_ODD;
        TBoardButton* button = track ? GetTrackButton(index) : GetBoardButton(index);
        if (button == nullptr)
            continue;
        const std::array<std::string, 4> files = layouts::QuendoParityImages(track, even);
        SDL_Texture* pictures[4] = {};
        // A picture that does not load is reported by the loader and left to the skin's cut.
        for (int i = 0; i < 4; ++i)
            pictures[i] = wsfwk_sdl2::TAppGuiModule::LoadImage(resources + files[static_cast<size_t>(i)]);
        button->SetStateImages(pictures[0], pictures[1], pictures[2], pictures[3]);
    }
}

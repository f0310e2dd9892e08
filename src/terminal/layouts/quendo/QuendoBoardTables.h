#pragma once
// What QUENDO's board adds to its tables (layouts/common/LayoutBoard.h, MakeBoardQUENDO): the
// looping win sprite of every number field of both views, and the pictures the even and odd fields
// show instead of the skin's in the languages that name them differently. Pure data: the board
// module builds its sprites from it and the artwork generator writes the same atlases.
#include <array>
#include <string>
#include <vector>

namespace layouts {

// The board origin of the QUENDO screen; the win sprites stand in screen pixels, not board ones.
constexpr int kQuendoBoardX = 0;
constexpr int kQuendoBoardY = 370;

struct QuendoWinSprite {
    int index = 0;           // the number's button (37 = 00)
    std::string atlas;       // under the resource path; the sprite reads atlas + ".xml"
    std::string name;        // the sprite's component name
    int x = 0, y = 0, w = 0, h = 0;   // screen rectangle
};

// The table view's sprites: 0 (and 37 with a double zero) and 1 to 36.
std::vector<QuendoWinSprite> QuendoBoardWinSprites(bool doubleZero);
// The racetrack's sprites: every pocket's field, at its button's bounding box moved onto the screen
// and by the field's small offset to the artwork.
std::vector<QuendoWinSprite> QuendoTrackWinSprites(bool doubleZero);

// The four pictures (normal, lit, win, special) of the even (45) or odd (48) field of a view, for
// the languages 22 and 23; the file names under the resource path.
std::array<std::string, 4> QuendoParityImages(bool track, bool even);
// Whether a "DEF_LANGUAGE" value gives the even and odd fields their own pictures.
inline bool QuendoLanguageHasParityImages(int language) { return language == 22 || language == 23; }

} // namespace layouts

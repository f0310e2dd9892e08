#pragma once
// The parts of a layout's player screen whose pictures the station cuts out of the board-view skins
// (one of the skins' painters, see SkinPainter.h): buttons, chips, time bars and the boxes behind meters, and
// the captions a screen's artwork prints beside its meters. The demo skins paint each where the
// layout's bottom panel places it, so that what the player touches is seen.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

enum class PartLook {
    Button,        // a framed face: blue, pressed darker, off grey; white text
    LightButton,   // a light face for a dark caption (the station writes dark text on it)
    MidButton,     // a face between, for a light caption that turns dark while inactive
    Chip,          // a disc in the colour of chip `index`
    Bar,           // a time bar: empty on the normal skin, filled on the hover skin
    LightBar,      // the same in light looks, for a dark caption read through it
    Box,           // a dark box behind values, on every skin
    Caption,       // a caption printed on the felt, on every skin
};

struct PanelPart {
    int x, y, w, h;
    PartLook look;
    std::string text;        // painted on the part ("" for none: the station writes its own)
    bool textWhenOff = true; // the text also on the off (disabled) look
    int index = 0;           // a chip's colour
    bool textAtTop = false;  // the text along the face's top: the station writes its own caption (a
                             // number) in the middle of the face
    bool turned = false;     // the text turned a quarter, read from the bottom up: a face narrower
                             // than its word (broken in two it read as two words)
};

// The parts of the layout's view (the board view, or the racetrack view with track) for the wheel.
std::vector<PanelPart> PanelParts(int layoutVariant, bool doubleZero, bool track);

} // namespace assetgen

#pragma once
// The demo artwork of the station: one table of every file the program loads from its resource
// directory (pictures, frame strips, sprite atlases, bitmap fonts, caption images, sounds and the
// TrueType fonts), each drawn recognisably (its name or digits as text, a colour per state) at the
// size the program expects. Pictures the station writes a text or a value on (chips, buttons and
// boxes with captions) carry none of their own, so what the player reads is the station's.
// Nothing here is committed as a file: the generator writes the table into a build folder,
// deterministically.
//
// To add a file, add one row to the table in AssetTable.cpp with the maker of its kind.
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind {
    Picture,      // one PNG (or JPEG or BMP by its ending), w x h, filled, bordered, with its text centred
    Strip,        // one PNG of equal frames side by side (or one above the other), a label per frame
    Atlas,        // <path>.xml (TextureAtlas) and <path>.png: frames in a row, the second one stored turned
                  // (not a highlight's)
    BitmapFont,   // <path>.fnt (XML) and <path>.png: printable ASCII and the Romanian letters
    ConsoleFont,  // one PNG row of 256 cells of w x h (the console's fixed-width font): printable
                  // ASCII in the colour on black, the other cells black; the top-left pixel black
    Sound,        // a 16-bit mono 22050 Hz .wav tone
    TrueType,     // a copy of one of Debian's DejaVu fonts under the station's name
    Text,         // a text file (a layout description) whose content is text[0]
    Skin,         // a full-screen skin of the betting board: w x h, one state, board or racetrack view
    Link,         // a relative symbolic link to source (a file or folder all layouts share)
    Clip,         // a silent MPEG-4 film, .mp4 or (".ts") a transport stream: w x h, frames at 25 per second
    Help,         // a help picture: frames pages of w x h (the screen's size) side by side, each with its
                  // title and lines (text, one entry a page: the title, then its lines after '\n') and
                  // the page and close buttons where the help of layoutVariant takes their touches
};

struct Output {
    Kind kind = Kind::Picture;
    std::string path;               // relative to the resource directory
    int w = 0, h = 0;               // picture size; frame size (strip, atlas); point size in h (bitmap font)
    int frames = 0;                 // strip and atlas frames
    bool vertical = false;          // strip: frames one above the other
    uint32_t colour = 0x404040ff;   // 0xRRGGBBAA fill
    std::vector<std::string> text;  // picture: its text; strip: one label per frame (frame numbers when empty)
    std::string source;             // TrueType: the DejaVu file copied; Link: the link's target
    int hz = 0, ms = 0;             // sound
    int state = 0;                  // skin: 0 normal, 1 hover, 2 win, 3 disabled
    bool doubleZero = false;        // skin: the double-zero board
    bool track = false;             // skin: the racetrack view
    int layoutVariant = 0;          // skin: the layout whose own board is painted; 0 the stand-in board
    int cellX = 0, cellY = 0, cellW = 0, cellH = 0;   // picture: when cellW > 0 only this part is drawn,
                                                      // the rest stays clear (a light of a ring)
    bool disc = false;                                // picture: a disc in its cell (a chip), the rest clear;
                                                      // strip and atlas: each frame's mark is round
    int outline = 0;                                  // strip and atlas: when above 0 each frame is clear but
                                                      // for a ring (disc) or a frame of this thickness round
                                                      // its cell (centred when cellX and cellY are 0; the
                                                      // whole frame when cellW is 0), without a label: a
                                                      // highlight that leaves what lies under it seen
    int textX = 0, textY = 0, textW = 0, textH = 0;   // picture: when textW > 0 the text goes there, not
                                                      // in the middle of the cell
    bool inkFit = false;                              // picture: the text a mark (a separator) as large
                                                      // as the place holds, its ink centred
    int textSize = 0;                                 // picture and strip: the text's point size in
                                                      // hundredths of its place's height (0: eight
                                                      // tenths for one figure, six for a word)
    int bandH = 0;                                    // picture: when above 0 a strip of bandColour
    uint32_t bandColour = 0;                          // across its top, this high with the border (a
                                                      // line the station writes light on a light face)
    uint32_t edge = 0;                                // picture: its two-pixel border in this colour
                                                      // (0: the fill's darker half)

    // What the program sees of the file: the image size (the atlas and font page: their picture).
    int ImageWidth() const;
    int ImageHeight() const;
    // The files the row writes, relative to the resource directory.
    std::vector<std::string> Files() const;
};

// The table.
const std::vector<Output>& Outputs();

// A picture of the size with the text on the colour.
Output Picture(const std::string& path, int w, int h, uint32_t colour, const std::string& text);
// A picture the station writes its own text or value on: the colour without text of its own.
Output Backdrop(const std::string& path, int w, int h, uint32_t colour);
// A black number tile the station writes its number on, with a light edge: on the dark grounds of
// the statistics windows and number bars a darker border left neighbouring black tiles one run
// ("35 28 26" read "352826").
Output BlackNumber(const std::string& path, int w, int h);
// The console's fixed-width font strip: 256 cells of cellW x cellH.
Output ConsoleFontStrip(const std::string& path, int cellW, int cellH, uint32_t colour);
// A tone of hz lasting ms.
Output Sound(const std::string& path, int hz, int ms);
Output Clip(const std::string& path, int w, int h, int frames, uint32_t colour);
// A strip or atlas row turned into pulsing highlight marks: a ring (round) or frame of the
// thickness, w x h centred in each frame (or at x, y), no labels.
Output Highlight(Output row, int w, int h, int thickness, bool round, int x = 0, int y = 0);

// Every layout key's resource folder, layouts/<KEY>/: links to every file and folder the rows
// before it share (the skins excepted), the skins of both views and both wheels at the key's
// screen size painted from the layout's own board tables (the stand-in table for a layout without
// them), a layout with its own board its chip strips at its chip size, and layouts/keys.txt: a line "KEY DIRECTORY IMAGE_FOLDER WIDTHxHEIGHT" per key, the folders the
// station reads for that key (scripts/run.sh links the image folder to the key's resource folder).
void AddLayoutFolders(std::vector<Output>& table);

// The PALVIN2 bottom panel's own pictures (Palvin2Assets.cpp).
void AddPalvin2PanelAssets(std::vector<Output>& table);
// The QUENDO player screen's own files (QuendoAssets.cpp).
void AddQuendoAssets(std::vector<Output>& table);
// The PALVIN player screen's own pictures (1024 x 768): its win numbers, jackpot boxes, number
// lights, number bar and statistics window pictures.
void AddPalvinAssets(std::vector<Output>& table);

// A help picture (HelpPages.cpp): the help's pages for the wheel, at the screen size of the layout
// variant whose touch areas its buttons stand on; note (when given) follows each page's title.
Output HelpPictures(const std::string& path, int screenW, int screenH, int layoutVariant, bool doubleZero,
                    const std::string& note, uint32_t colour);

// The winning-number pictures of a wheel TYPE, the jackpot sound and the spoken numbers.
void AddWinNumberAssets(std::vector<Output>& table, const std::vector<std::string>& wheelTypes);

// The files of the board-only layouts (OSKEL, MARLET): last-win pictures, number balls and lights.
void AddBoardOnlyLayoutAssets(std::vector<Output>& table);

// Colours of the states a picture can show.
constexpr uint32_t kNormal = 0x2f6fb0ff;
constexpr uint32_t kPressed = 0x1d4470ff;
constexpr uint32_t kHighlight = 0x5fa0e0ff;
constexpr uint32_t kDisabled = 0x707070ff;
constexpr uint32_t kTransparent = 0x00000000;
// A black number tile's fill and its light edge.
constexpr uint32_t kBlackNumber = 0x101010ff;
constexpr uint32_t kBlackNumberEdge = 0x909090ff;

} // namespace assetgen

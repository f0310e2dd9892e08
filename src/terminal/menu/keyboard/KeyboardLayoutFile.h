#pragma once
// The on-screen keyboard's layout file, "KeyboardLayout.xml", read into plain data. Root element
// "keyboard" with the required "buttonWidth", "buttonHeight", "verticalSpacing",
// "horizontalSpacing", "fontLarge", "fontSmall" and "margin"; up to six "row" elements (optional
// "height"), each with "btn" elements: "name" and "symbol" required; "shiftSymbol", "altSymbol",
// "align", "width", "letter", "font", "color" (red, green, blue) and "disabled" optional. Numbers
// read like atoi. Other elements, attributes and text are ignored.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace keyboard {

struct KeyDef {
    std::string name;
    std::string symbol;
    bool hasShiftSymbol = false;
    std::string shiftSymbol;
    bool hasAltSymbol = false;
    std::string altSymbol;
    int align = 0;        // -1 left ("align" other than "right"), 0 centred (no "align"), 1 right
    int width = 0;        // "width", or the keyboard's buttonWidth
    bool letter = false;  // "letter" is "true"
    bool smallFont = false;
    bool hasColour = false;
    std::array<uint8_t, 3> colour{255, 255, 255};
    bool disabled = false;
};

struct RowDef {
    int height = 0;   // "height", or the keyboard's buttonHeight
    std::vector<KeyDef> keys;
};

struct LayoutDef {
    static constexpr size_t kMaxRows = 6;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int verticalSpacing = 0;
    int horizontalSpacing = 0;
    int fontLarge = 0;
    int fontSmall = 0;
    int margin = 0;
    std::vector<RowDef> rows;
};

// Reads the file's text into the layout. Empty on success, else what is wrong, for the log line:
// not well-formed XML, no "keyboard" element (exactly kNoRootElement), a missing required
// attribute, a key without name or symbol, a colour of fewer than three numbers, a seventh row.
inline constexpr const char* kNoRootElement = "no keyboard element";
std::string ParseLayout(std::string text, LayoutDef& layout);

// The right end of the layout's widest row as the keyboard lays its keys out (from twice the
// margin, each key followed by its gap).
int WidestRowEnd(const LayoutDef& layout);

// The layout for a screen of that width. A layout whose widest row ends left of the control keys
// (round(1.4 x buttonWidth) wide, a margin from the right edge) is returned as it is. A layout made
// for a wider screen would run off the edge, under the control keys: then every width, height, gap
// and the margin shrink in one proportion, so that the rows, a key's width of room for the console
// key and the control keys fit, and the fonts with them, down to kLeastLargeFont and
// kLeastSmallFont (the letters a person still reads on a key).
inline constexpr int kLeastLargeFont = 14;
inline constexpr int kLeastSmallFont = 11;
LayoutDef FitToScreenWidth(const LayoutDef& layout, int screenWidth);

} // namespace keyboard

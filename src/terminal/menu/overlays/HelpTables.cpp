#include "menu/overlays/HelpTables.h"

#include <SDL.h>

namespace help {

namespace {

// Both bounds included.
struct Area {
    int x0, x1, y0, y1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
struct Areas {
    Area next, previous, close;
};

// The picture's page and close areas by layout variant, in window pixels; variants without a row
// of their own use the column of the 1280-pixel screens (ReleaseAction).
const Areas* AreasFor(int32_t variant)
{
    static const Areas kTrevix{{1156, 1275, 407, 688}, {19, 138, 407, 688}, {517, 755, 1, 111}};
    static const Areas kQuendo{{1779, 1893, 869, 983}, {28, 142, 869, 983}, {904, 1018, 12, 126}};
    static const Areas kKorva{{1002, 1198, 932, 1023}, {724, 920, 932, 1023}, {1415, 1541, 949, 1006}};
    static const Areas kPalvin2{{682, 879, 904, 993}, {404, 601, 905, 994}, {1072, 1269, 908, 997}};
    switch (variant) {
    case 1: return &kTrevix;
    case 8: return &kQuendo;
    case 7:
    case 9: return &kKorva;
    case 3: return &kPalvin2;
    default: return nullptr;
    }
}

// The page column of the layouts without a row of their own; a release below it closes.
constexpr Area kColumnFirst{909, 1023, 1, 30};
constexpr Area kColumnPrevious{909, 1023, 32, 79};
constexpr Area kColumnNext{909, 1023, 82, 125};
constexpr int kColumnCloseFrom = 131;

struct KeyRow {
    int32_t first, second;
    Action effect;
};
// The player keys the widget set maps to these board buttons.
constexpr KeyRow kKeys[] = {
    {214, 214, Action::NEXT},       // "btnSeries58"
    {226, 226, Action::NEXT},       // "btnZerroGame"
    {11, 7, Action::NEXT},          // "btnBlack"
    {212, 212, Action::PREVIOUS},   // "btnOrphans"
    {210, 210, Action::PREVIOUS},   // "btnBigSeries"
    {15, 7, Action::PREVIOUS},      // "btnRed"
    {218, 218, Action::CLOSE},      // "btnClear"
    {110, 110, Action::CLOSE},      // "btnHelp"
};

} // namespace

std::vector<std::string> FileNames(bool doubleZero, int32_t language)
{
    const std::string id = std::to_string(language);
    std::vector<std::string> names;
    if (doubleZero)
        names = {"00_Help_" + id + ".png", "00_Help_" + id + ".jpg", "00_Help_" + id + ".bmp", "00_Help_11.png",
                 "00_Help_11.jpg", "00_Help11.jpg", "00_Help11.bmp"};
    for (const char* ending : {".png", ".jpg", ".bmp"})
        names.push_back("Help_" + id + ending);
    for (const char* name : {"Help_11.png", "Help_11.jpg", "Help11.jpg", "Help11.bmp"})
        names.emplace_back(name);
    return names;
}

Action ReleaseAction(int32_t layoutVariant, int x, int y)
{
    if (const Areas* areas = AreasFor(layoutVariant)) {
        if (areas->next.Holds(x, y))
            return Action::NEXT;
        if (areas->close.Holds(x, y))
            return Action::CLOSE;
        if (areas->previous.Holds(x, y))
            return Action::PREVIOUS;
        return Action::NONE;
    }
    // The page column of the 1280-pixel screens, and everything below it closes.
    if (kColumnNext.Holds(x, y))
        return Action::NEXT;
    if (kColumnFirst.Holds(x, y))
        return Action::FIRST;
    if (kColumnPrevious.Holds(x, y))
        return Action::PREVIOUS;
    return y >= kColumnCloseFrom ? Action::CLOSE : Action::NONE;
}

std::vector<TouchArea> TouchAreas(int32_t layoutVariant, int width, int height)
{
    auto area = [](const Area& a, Action action) { return TouchArea{a.x0, a.x1, a.y0, a.y1, action}; };
    if (const Areas* areas = AreasFor(layoutVariant))
        return {area(areas->next, Action::NEXT), area(areas->previous, Action::PREVIOUS), area(areas->close, Action::CLOSE)};
    return {area(kColumnFirst, Action::FIRST), area(kColumnPrevious, Action::PREVIOUS), area(kColumnNext, Action::NEXT),
            TouchArea{0, width - 1, kColumnCloseFrom, height - 1, Action::CLOSE}};
}

Action KeyAction(int32_t first, int32_t second)
{
    for (const KeyRow& row : kKeys)
        if (row.first == first && row.second == second)
            return row.effect;
    return Action::NONE;
}

bool Swallowed(const SDL_Event& event)
{
    if (event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
        return true;
    if (event.type != SDL_USEREVENT)
        return false;
    const int32_t code = event.user.code;
    auto has = [code](int32_t bits) { return (code & bits) == bits; };
    return has(0x20001) || has(0x20002) || (code & 0x10000) != 0;   // key pressed, released; touch screen
}

} // namespace help

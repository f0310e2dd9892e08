// The generated skins show the board table the layouts hit-test with: inside each number's
// rectangle the number's colour in the normal look, and every state in a colour of its own, for
// every layout size and both wheels; and in every layout key's own resource folder, its own board
// (OSKEL and MARLET their tables, the others the table board at their screen size).
#include "app/FlavourTable.h"
#include "layouts/common/BoardTable.h"
#include "layouts/common/LayoutBoard.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const std::set<int> kRedNumbers = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

struct Pixel {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b; }
};

Pixel At(SDL_Surface* s, int x, int y)
{
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Pixel pixel{p[0], p[1], p[2]};
    SDL_FreeSurface(rgba);
    return pixel;
}

SDL_Surface* Load(const std::string& name)
{
    return IMG_Load((std::string(STATION_RESOURCES_PATH) + "/" + name).c_str());
}

// A number's rectangle on the screen and its colour (1 red, 0 black).
struct NumberRect {
    std::string label;
    int left, top, colour;
};

std::vector<NumberRect> NumbersOf(int variant, int w, int h, bool doubleZero)
{
    std::vector<NumberRect> numbers;
    layouts::LayoutBoard own;
    if (layouts::MakeLayoutBoard(variant, doubleZero, own)) {
        for (const layouts::BoardField& f : own.fields)
            if (f.index >= 1 && f.index <= 36)
                numbers.push_back({std::to_string(f.index), own.boardX + f.left, own.boardY + f.top,
                                   kRedNumbers.count(f.index) != 0 ? 1 : 0});
        return numbers;
    }
    for (const layouts::BoardCell& cell : layouts::MakeBoardTable(w, h, doubleZero).cells)
        if (cell.colour == 0 || cell.colour == 1)
            numbers.push_back({cell.label, cell.left, cell.top, cell.colour});
    return numbers;
}

// The three looks of a skin: inside each number the normal look shows its colour, the hover and
// win looks another colour each.
void ExpectNumbersInTheirRectangles(const std::string& stem, int variant, int w, int h, bool doubleZero)
{
    SDL_Surface* normal = Load(stem + "_normal.png");
    SDL_Surface* hover = Load(stem + "_hover.png");
    SDL_Surface* win = Load(stem + "_disable_win.png");
    ASSERT_NE(normal, nullptr) << stem;
    ASSERT_NE(hover, nullptr) << stem;
    ASSERT_NE(win, nullptr) << stem;
    EXPECT_EQ(normal->w, w) << stem;
    EXPECT_EQ(normal->h, h) << stem;
    const Pixel red{0xb0, 0x1e, 0x28}, black{0x1c, 0x1c, 0x1c};
    const std::vector<NumberRect> numbers = NumbersOf(variant, w, h, doubleZero);
    for (const NumberRect& cell : numbers) {
        // Just inside the corner, clear of the border and the text.
        const int x = cell.left + 4, y = cell.top + 4;
        const Pixel n = At(normal, x, y), o = At(hover, x, y), v = At(win, x, y);
        EXPECT_EQ(n, cell.colour == 1 ? red : black) << stem << " " << cell.label;
        EXPECT_FALSE(n == o) << stem << " " << cell.label;
        EXPECT_FALSE(n == v) << stem << " " << cell.label;
        EXPECT_FALSE(o == v) << stem << " " << cell.label;
    }
    EXPECT_EQ(numbers.size(), 36u) << stem;
    SDL_FreeSurface(normal);
    SDL_FreeSurface(hover);
    SDL_FreeSurface(win);
}

class SkinTest : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SkinTest, NumbersSitInTheTablesRectanglesWithAColourPerState)
{
    const auto [w, h, doubleZero] = GetParam();
    ExpectNumbersInTheirRectangles(std::string(doubleZero ? "00_" : "") + "Screen" + std::to_string(w), 0, w, h,
                                   doubleZero);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkinTest,
                         ::testing::Values(std::make_tuple(1920, 1080, false), std::make_tuple(1920, 1080, true),
                                           std::make_tuple(1280, 1024, true), std::make_tuple(1024, 768, false)));

// Each key's folder: its skins at its screen size, from its own board, for both wheels; the shared
// files linked, not copied.
class LayoutSkinTest : public ::testing::TestWithParam<station::FlavourDefaults> {};

TEST_P(LayoutSkinTest, EachKeysFolderShowsItsOwnBoard)
{
    const station::FlavourDefaults& flavour = GetParam();
    const std::string folder = std::string("layouts/") + flavour.key + "/";
    for (bool doubleZero : {false, true})
        ExpectNumbersInTheirRectangles(folder + (doubleZero ? "00_" : "") + "Screen" + std::to_string(flavour.width),
                                       flavour.variant, flavour.width, flavour.height, doubleZero);
    const std::string root = STATION_RESOURCES_PATH;
    for (const char* shared : {"AppFont.ttf", "PopupMsgPanel.png", "WinNumbers"}) {
        const std::filesystem::path link = root + "/" + folder + shared;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
        EXPECT_TRUE(std::filesystem::equivalent(link, root + "/" + shared)) << link;
    }
}

// The pictures a box of the layout shows at the box's size: the message box's ground under the
// whole message, the denomination chooser's ground under its three buttons, the chips side by side.
TEST(LayoutPictures, EachBoxPictureHasTheSizeOfTheBoxThatShowsIt)
{
    struct Case {
        const char* key;
        const char* file;
        int w, h;
    };
    const Case cases[] = {
        {"TREVIX", "MsgPanel.png", 724, 98},    {"PALVIN2", "MsgPanel.png", 724, 98},
        {"PALVIN", "MsgPanel.png", 499, 100},   {"SIVRO", "MsgPanel.png", 858, 189},
        {"OSKEL", "MsgPanel.png", 600, 100},    {"MARLET", "MsgPanel.png", 600, 100},
        {"KORVA", "MsgPanel.png", 1021, 112},   {"QUENDO", "MsgPanel.png", 1021, 112},
        {"PALVIN", "PlayerSelectPanel.png", 600, 100}, {"SIVRO", "PlayerSelectPanel.png", 858, 189},
        {"KORVA", "PlayerSelectPanel.png", 1920, 1080}, {"PALVIN2", "chip1_N.png", 96, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "/" + c.file);
        SDL_Surface* picture = Load(std::string("layouts/") + c.key + "/" + c.file);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->w, c.w);
        EXPECT_EQ(picture->h, c.h);
        SDL_FreeSurface(picture);
    }
    // PALVIN2's chips, 65 apart in squares of 96, are discs of 62: clear at the square's edges,
    // filled in the middle.
    SDL_Surface* chip = Load("layouts/PALVIN2/chip1_N.png");
    ASSERT_NE(chip, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(chip, SDL_PIXELFORMAT_RGBA32, 0);
    const auto alpha = [rgba](int x, int y) { return static_cast<const uint8_t*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3]; };
    EXPECT_EQ(alpha(2, 49), 0);
    EXPECT_EQ(alpha(93, 49), 0);
    EXPECT_EQ(alpha(48, 49), 255);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(chip);
}

INSTANTIATE_TEST_SUITE_P(Keys, LayoutSkinTest, ::testing::ValuesIn(station::FlavourTable()),
                         [](const ::testing::TestParamInfo<station::FlavourDefaults>& info) {
                             return std::string(info.param.key);
                         });

} // namespace

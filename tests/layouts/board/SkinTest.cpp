// The generated skins show the board table the layouts hit-test with: inside each number's
// rectangle the number's colour in the normal look, and every state in a colour of its own, for
// every layout size and both wheels.
#include "layouts/common/BoardTable.h"

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include <string>

namespace {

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

class SkinTest : public ::testing::TestWithParam<std::tuple<int, int, bool>> {};

TEST_P(SkinTest, NumbersSitInTheTablesRectanglesWithAColourPerState)
{
    const auto [w, h, doubleZero] = GetParam();
    const std::string stem = std::string(doubleZero ? "00_" : "") + "Screen" + std::to_string(w);
    SDL_Surface* normal = Load(stem + "_normal.png");
    SDL_Surface* hover = Load(stem + "_hover.png");
    SDL_Surface* win = Load(stem + "_disable_win.png");
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(hover, nullptr);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(normal->w, w);
    EXPECT_EQ(normal->h, h);
    const layouts::BoardTable table = layouts::MakeBoardTable(w, h, doubleZero);
    const Pixel red{0xb0, 0x1e, 0x28}, black{0x1c, 0x1c, 0x1c};
    int numbers = 0;
    for (const layouts::BoardCell& cell : table.cells) {
        if (cell.colour != 0 && cell.colour != 1)
            continue;
        // Just inside the corner, clear of the border and the text.
        const int x = cell.left + 4, y = cell.top + 4;
        const Pixel n = At(normal, x, y), o = At(hover, x, y), v = At(win, x, y);
        EXPECT_EQ(n, cell.colour == 1 ? red : black) << cell.label;
        EXPECT_FALSE(n == o) << cell.label;
        EXPECT_FALSE(n == v) << cell.label;
        EXPECT_FALSE(o == v) << cell.label;
        ++numbers;
    }
    EXPECT_EQ(numbers, 36);
    SDL_FreeSurface(normal);
    SDL_FreeSurface(hover);
    SDL_FreeSurface(win);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SkinTest,
                         ::testing::Values(std::make_tuple(1920, 1080, false), std::make_tuple(1920, 1080, true),
                                           std::make_tuple(1280, 1024, true), std::make_tuple(1024, 768, false)));

} // namespace

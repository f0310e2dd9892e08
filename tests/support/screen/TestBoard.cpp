/*
 * Supplies board tests with a small fixed layout, picture surfaces, a scripted game client and
 * pixel readers. The skin functions fill shared global surfaces, and both begin by releasing what
 * the globals held. The table builders run a test's own function when one is set and their
 * defaults otherwise; the default spots look up buttons by number, so the buttons of a view have
 * to be made before its spots. Board, racetrack and client all name a straight-up bet by the cell
 * from one helper, which keeps them in agreement.
 */
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "game/bets/BoardGrid.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <SDL_image.h>

#include <cstring>

namespace boardtest {

void UseTestGeometry() { board::SetGeometry(kLeft, kTop, kWidth, kHeight, 0x000000, 50, 50); }

namespace {

// SDL_MapRGB gives full alpha in this format, so each skin is opaque: 0x2040a0 becomes red 0x20,
// green 0x40, blue 0xa0. The 420 x 240 surface holds the 400 x 200 board at (10, 20) with an equal
// margin on opposite sides.
SDL_Surface* Skin(uint32_t colour)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kScreenW, kScreenH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, (colour >> 16) & 0xff, (colour >> 8) & 0xff, colour & 0xff));
    return s;
}

} // namespace

void MakeSkins(bool track)
{
    FreeSkins();
    gScreenNormalSurface = Skin(kSkinColours[0]);
    gScreenHoverSurface = Skin(kSkinColours[1]);
    gScreenWinSurface = Skin(kSkinColours[2]);
    gScreenDisableSurface = Skin(kSkinColours[3]);
    if (track) {
        gTrackNormalSurface = Skin(kSkinColours[4]);
        gTrackHoverSurface = Skin(kSkinColours[5]);
        gTrackWinSurface = Skin(kSkinColours[6]);
        gTrackDisableSurface = Skin(kSkinColours[7]);
    }
}

void FreeSkins() { station::FreeSkinSurfaces(); }

bool LoadGeneratedSkins(const std::string& dir, int screenW, bool doubleZero)
{
    FreeSkins();
    // With dir "res", width 1280 and a double zero the normal board picture is
    // "res/00_Screen1280_normal.png".
    const std::string stem = dir + "/" + (doubleZero ? "00_" : "") + "Screen" + std::to_string(screenW);
    gScreenNormalSurface = IMG_Load((stem + "_normal.png").c_str());
    gScreenHoverSurface = IMG_Load((stem + "_hover.png").c_str());
    gScreenWinSurface = IMG_Load((stem + "_disable_win.png").c_str());
    // Loaded a second time rather than sharing the pointer, so that each global owns a surface of
    // its own to free.
    gScreenDisableSurface = IMG_Load((stem + "_disable_win.png").c_str());
    // The racetrack view's, as the board view's (a layout without a racetrack leaves them unused).
    const std::string track = dir + "/" + (doubleZero ? "00_" : "") + "Track" + std::to_string(screenW);
    gTrackNormalSurface = IMG_Load((track + "_normal.png").c_str());
    gTrackHoverSurface = IMG_Load((track + "_hover.png").c_str());
    gTrackWinSurface = IMG_Load((track + "_disable_win.png").c_str());
    gTrackDisableSurface = IMG_Load((track + "_disable_win.png").c_str());
    // A missing racetrack picture leaves its global null without failing the call. On false, the
    // pictures that did load stay in the globals until the next FreeSkins.
    return gScreenNormalSurface != nullptr && gScreenHoverSurface != nullptr && gScreenWinSurface != nullptr &&
           gScreenDisableSurface != nullptr;
}

FakeClient::FakeClient() = default;

int32_t FakeClient::GetBet(int32_t x, int32_t y)
{
    // find, not operator[], so that asking about an empty cell adds no entry to the test's map.
    auto it = bets.find({x, y});
    return it != bets.end() ? it->second : 0;
}

int64_t FakeClient::GetWin(int32_t x, int32_t y)
{
    auto it = wins.find({x, y});
    return it != wins.end() ? it->second : 0;
}

int FakeClient::GetBetType(int32_t x, int32_t y)
{
    // A listed type wins over the straight-up rule. A cell voided through SetSpotType is stored as
    // -1 and so stays without a type, even if it is a number's cell.
    auto it = betTypes.find({x, y});
    if (it != betTypes.end())
        return it->second;
    for (int n = 0; n <= 36; ++n) {
        if (NumberCell(n) == std::make_pair(x, y))
            return 1;
    }
    return -1;
}

uint32_t FakeClient::GetWinningBetKinds(int number)
{
    auto it = winningKinds.find(number);
    return it != winningKinds.end() ? it->second : 0;
}

void FakeClient::GetChipValues(int32_t values[6])
{
    for (int i = 0; i < 6; ++i)
        values[i] = chipValues[i];
}

void FakeClient::SetCursor(int32_t x, int32_t y)
{
    cursorX = x;
    cursorY = y;
    // Each call is recorded, even one that repeats the position, so a test can check the number
    // and order of moves.
    cursorCalls.emplace_back(x, y);
}

int64_t FakeClient::GetNumberWin(int number)
{
    auto it = numberWins.find(number);
    return it != numberWins.end() ? it->second : 0;
}

std::pair<int, int> NumberCell(int n)
{
    int x = -1, y = -1;
    bets::GetNumberSpot(n, false, &x, &y);
    return {x, y};
}

// Meant for 0 to 3 only: 3 gives y = 0 and 1 gives y = 100, while 4 would already lie above the
// board at y = -50. Zero spans the height of all three.
SDL_Rect NumberRect(int n)
{
    if (n == 0)
        return {0, 0, 50, 150};
    // 3 at the top, 1 at the bottom, as on the table.
    return {50, 150 - n * 50, 50, 50};
}

void TestBoard::CreateBoardButtons()
{
    // A test's builder replaces the whole table; none of the default buttons are added to it.
    if (boardButtons) {
        boardButtons(*this);
        return;
    }
    for (int n = 0; n <= 3; ++n) {
        const SDL_Rect r = NumberRect(n);
        SetBoardButton(n, new TBoardButton(r.x, r.y, r.w, r.h));
    }
    // The outside bets 38 to 49 in a row under the numbers.
    for (int i = 0; i < 12; ++i)
        SetBoardButton(38 + i, new TBoardButton(i * 30, 150, 30, 50));
}

void TestBoard::CreateBoardHotSpots()
{
    if (boardSpots) {
        boardSpots(*this);
        return;
    }
    for (int n = 0; n <= 3; ++n) {
        const auto cell = NumberCell(n);
        const SDL_Rect r = NumberRect(n);
        auto* spot = new THotSpot(cell.first, cell.second, r.x, r.y, r.w, r.h);
        spot->AddButton(GetBoardButton(n));
        SetBoardSpot(spot);
    }
}

void TestBoard::CreateTrackButtons()
{
    if (trackButtons) {
        trackButtons(*this);
        return;
    }
    if (!defaultTrack)
        return;
    // Racetrack sectors of 0 to 3: triangles and quads on the right half.
    const board::Point zero[3] = {{200, 0}, {300, 0}, {200, 100}};
    // The rectangle is left at zero because the shape comes from the points.
    SetTrackButton(0, new TBoardButton(0, 0, 0, 0, zero, 3));
    for (int n = 1; n <= 3; ++n) {
        // For n = 2 the quad runs from y = 60 to 120, at x = 300 to 400.
        const board::Point quad[4] = {{300, (n - 1) * 60}, {400, (n - 1) * 60}, {400, n * 60}, {300, n * 60}};
        SetTrackButton(n, new TBoardButton(0, 0, 0, 0, quad, 4));
    }
}

void TestBoard::CreateTrackHotSpots()
{
    if (trackSpots) {
        trackSpots(*this);
        return;
    }
    if (!defaultTrack)
        return;
    const board::Point zero[3] = {{200, 0}, {300, 0}, {200, 100}};
    auto zeroCell = NumberCell(0);
    // Same triangle as the zero button, and the same cell as zero's spot in the board view.
    auto* z = new THotSpot(zeroCell.first, zeroCell.second, 0, 0, 0, 0, zero, 3);
    z->AddButton(GetTrackButton(0));
    SetTrackSpot(z);
    for (int n = 1; n <= 3; ++n) {
        const board::Point quad[4] = {{300, (n - 1) * 60}, {400, (n - 1) * 60}, {400, n * 60}, {300, n * 60}};
        const auto cell = NumberCell(n);
        auto* spot = new THotSpot(cell.first, cell.second, 0, 0, 0, 0, quad, 4);
        spot->AddButton(GetTrackButton(n));
        SetTrackSpot(spot);
    }
    // A racetrack cell (row 10) under the zero sector's corner.
    const board::Point corner[4] = {{200, 120}, {260, 120}, {260, 180}, {200, 180}};
    // This spot gets no button, unlike the sectors above.
    SetTrackSpot(new THotSpot(3, 10, 0, 0, 0, 0, corner, 4));
}

Rgba TexturePixel(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y)
{
    uint8_t p[4] = {0, 0, 0, 0};
    // The previous target is put back below, so a test can read a pixel in the middle of its own
    // drawing. The texture has to be one created as a render target.
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, texture);
    SDL_Rect rect{x, y, 1, 1};
    // RGBA32 fixes the byte order as R, G, B, A on any machine. If the read fails, p keeps its
    // zeros.
    SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_RGBA32, p, 4);
    SDL_SetRenderTarget(renderer, previous);
    return {p[0], p[1], p[2], p[3]};
}

Rgba SurfacePixel(SDL_Surface* surface, int x, int y)
{
    Uint32 pixel = 0;
    SDL_LockSurface(surface);
    // Rows are stepped by pitch, since they may be padded beyond width times pixel size. x and y
    // are not checked and must lie inside the surface.
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    std::memcpy(&pixel, row + x * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    Uint8 r, g, b, a;
    // Goes through the surface's own format, so any channel order works; a format without alpha
    // reads as 255.
    SDL_GetRGBA(pixel, surface->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

} // namespace boardtest

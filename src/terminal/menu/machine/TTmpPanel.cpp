/*
 * Draws a text console into an off-screen ARGB surface and shows it on screen through one texture.
 * OpenConsole has to succeed before printing or drawing has an effect. Print and ShowConsole just
 * mark the picture as out of date; the next draw repaints the surface, turns the key colour into
 * clear pixels and uploads the result. Two static helpers work out where the console goes for a
 * given screen and panel.
 */
#include "menu/machine/TTmpPanel.h"

#include "drv/console/SDL_console.h"
#include "fwk/platform/TCanvas.h"
#include "gui/gcn/SDLTextureGraphics.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

namespace machine {

using wsfwk_sdl2::TCanvas;

TTmpPanel::TTmpPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TStyleContainer(parent, x, y, width, height, nullptr)
{
    setOpaque(false);
}

TTmpPanel::~TTmpPanel()
{
    if (auto* parent = dynamic_cast<gcn::Container*>(getParent()))
        parent->remove(this);
    // The console goes before the surface, because it was set up to draw into that surface.
    if (mpConsole != nullptr)
        CON_Destroy(mpConsole);
    if (mpSurface != nullptr)
        SDL_FreeSurface(mpSurface);
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
}

TTmpPanel::Rect TTmpPanel::RectFor(int screenWidth)
{
    if (screenWidth == 1280)
        return {806, 99, 474, 860};
    if (screenWidth == 1920)
        return {1110, 128, 472, 880};
    // Below the panel's title and second line, which a console from the top covered.
    return {604, 80, 420, 688};
}

TTmpPanel::Rect TTmpPanel::FitInto(const Rect& wanted, int panelWidth, int panelHeight, int left)
{
    Rect r = wanted;
    // The width is cut first because the position depends on it. The 1280 rectangle {806, 99, 474,
    // 860} in a panel of 820x768 with left 200 keeps w 474, moves to x 346 (820 - 474), keeps y 99
    // and is cut to h 669 (768 - 99).
    r.w = std::max(0, std::min(r.w, panelWidth - left));
    r.x = std::max(left, std::min(r.x, panelWidth - r.w));
    r.y = std::max(0, std::min(r.y, panelHeight));
    r.h = std::max(0, std::min(r.h, panelHeight - r.y));
    return r;
}

bool TTmpPanel::OpenConsole(const std::string& fontFile)
{
    // The surface takes the widget's size at this moment; a later resize stretches the picture in
    // draw instead of giving the console more room.
    mpSurface = SDL_CreateRGBSurfaceWithFormat(0, getWidth(), getHeight(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (mpSurface != nullptr) {
        SDL_SetColorKey(mpSurface, SDL_TRUE, SDL_MapRGB(mpSurface->format, 255, 0, 255));
        SDL_FillRect(mpSurface, nullptr, SDL_MapRGBA(mpSurface->format, 255, 0, 255, 0));
        mpConsole = CON_Init(fontFile.c_str(), mpSurface, kLines, 0, 0, getWidth(), getHeight());
    }
    if (mpConsole == nullptr) {
        std::printf("WARNING: Can not load GUI console!\n");
        return false;
    }
    CON_SetPrompt(mpConsole, "");
    CON_Show(mpConsole);
    CON_SetAlpha(mpConsole, 255);
    mDirty = true;
    return true;
}

void TTmpPanel::ShowConsole()
{
    if (mpConsole != nullptr)
        CON_Show(mpConsole);
    mDirty = true;
    setVisible(true);
}

void TTmpPanel::HideConsole()
{
    if (mpConsole != nullptr)
        CON_Hide(mpConsole);
    setVisible(false);
}

void TTmpPanel::Print(const std::string& text)
{
    if (mpConsole == nullptr)
        return;
    // A text of 300 characters on a console 126 wide is printed as 126, 126 and 48. The loop tests
    // at its end, so an empty text still prints one empty line.
    const size_t chunk = mpConsole->VChars > 0 ? static_cast<size_t>(mpConsole->VChars) : 126;
    size_t at = 0;
    do {
        CON_Print(mpConsole, "%s", text.substr(at, chunk).c_str());
        at += chunk;
    } while (at < text.size());
    mDirty = true;
}

void TTmpPanel::draw(gcn::Graphics* graphics)
{
    auto* g = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    SDL_Renderer* renderer = g != nullptr ? g->getTarget() : nullptr;
    if (mpConsole == nullptr || renderer == nullptr)
        return;
    const bool sliding = mpConsole->Visible == CON_OPENING || mpConsole->Visible == CON_CLOSING;
    // A sliding console changes its picture without new text, so it is repainted on each frame
    // until it rests.
    if (sliding || mDirty) {
        SDL_FillRect(mpSurface, nullptr, SDL_MapRGBA(mpSurface->format, 255, 0, 255, 0));
        CON_Draw(mpConsole);
        if (mpTexture == nullptr) {
            mpTexture = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                               mpSurface->w, mpSurface->h);
            if (mpTexture != nullptr)
                SDL_SetTextureBlendMode(mpTexture, SDL_BLENDMODE_BLEND);
        }
        if (mpTexture != nullptr) {
            // The colour key becomes transparency: what the console does not cover stays clear.
            SDL_LockSurface(mpSurface);
            auto* pixels = static_cast<uint32_t*>(mpSurface->pixels);
            // The alpha byte is masked out on both sides, so a pixel counts as key colour whatever
            // alpha the console's drawing left in it.
            const uint32_t key = SDL_MapRGB(mpSurface->format, 255, 0, 255) & 0x00FFFFFFu;
            // The pitch is in bytes and may include padding, so rows are stepped by it and not by
            // the width.
            const int perRow = mpSurface->pitch / 4;
            for (int y = 0; y < mpSurface->h; ++y)
                for (int x = 0; x < mpSurface->w; ++x) {
                    uint32_t& p = pixels[y * perRow + x];
                    if ((p & 0x00FFFFFFu) == key)
                        p = 0;
                }
            TCanvas::UpdateTexture(mpTexture, nullptr, mpSurface->pixels, mpSurface->pitch);
            SDL_UnlockSurface(mpSurface);
            ++mUpdates;
        }
        mDirty = false;
    }
    if (mpTexture == nullptr)
        return;
    int x = 0, y = 0;
    // The copy goes straight to the renderer, so it needs the position on the screen, not the one
    // within the parent.
    getAbsolutePosition(x, y);
    const SDL_Rect to{x, y, getWidth(), getHeight()};
    TCanvas::Copy(renderer, mpTexture, nullptr, &to);
}

} // namespace machine

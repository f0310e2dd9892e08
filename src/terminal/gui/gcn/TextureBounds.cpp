#include "gui/gcn/TextureBounds.h"

#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

using wsfwk_sdl2::TCanvas;

namespace gcn {

std::optional<SDL_Rect> VisibleBounds(SDL_Renderer* renderer, SDL_Texture* texture)
{
    if (renderer == nullptr || texture == nullptr)
        return std::nullopt;
    int w = 0, h = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 || w <= 0 || h <= 0 ||
        SDL_GetTextureBlendMode(texture, &mode) != 0)
        return std::nullopt;
    if (mode == SDL_BLENDMODE_NONE)
        return SDL_Rect{0, 0, w, h};
    // Blended: a pixel without alpha leaves the target alone; added: a black one does too. A
    // multiplying or other mode changes the target under clear pixels as well.
    if (mode != SDL_BLENDMODE_BLEND && mode != SDL_BLENDMODE_ADD)
        return std::nullopt;

    SDL_Texture* scratch = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (scratch == nullptr)
        return std::nullopt;
    Uint8 alphaMod = 255, r = 255, g = 255, b = 255;
    SDL_GetTextureAlphaMod(texture, &alphaMod);
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer);
    // The picture's own pixels, copied as they are (its modulation and mode put back after).
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    bool read = false;
    if (TCanvas::SetTarget(renderer, scratch) == 0) {
        const SDL_Rect all{0, 0, w, h};
        read = TCanvas::Copy(renderer, texture, &all, &all) == 0 &&
               TCanvas::ReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
        TCanvas::SetTarget(renderer, previous);
    }
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureAlphaMod(texture, alphaMod);
    SDL_SetTextureColorMod(texture, r, g, b);
    TCanvas::DestroyTexture(scratch);
    if (!read)
        return std::nullopt;

    const uint32_t shows = mode == SDL_BLENDMODE_BLEND ? 0xff000000u : 0x00ffffffu;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // Added: the copy counts only colour weighed by alpha; an alpha of nothing adds nothing.
            if ((p & shows) == 0 || (p & 0xff000000u) == 0)
                continue;
            left = x < left ? x : left;
            right = x > right ? x : right;
            top = y < top ? y : top;
            bottom = y;
        }
    }
    if (right < 0)
        return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

} // namespace gcn

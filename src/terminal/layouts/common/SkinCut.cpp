/*
 * Cuts a rectangle out of a skin surface by copying it to a temporary surface, making a texture
 * from that and wrapping it as a guichan image.
 */
#include "layouts/common/SkinCut.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/TCanvas.h"
#include "gui/comp/TPanelBase.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/TAppGuiModule.h"

namespace layoutskin {

SDL_Renderer* ImageRenderer()
{
    // An SDL texture can be drawn only by the renderer that created it, so the image loader's own
    // renderer comes first.
    if (auto* loader = dynamic_cast<gcn::SDLTextureLoader*>(gcn::Image::getImageLoader()))
        if (loader->GetRenderer() != nullptr)
            return loader->GetRenderer();
    return GetGuiRenderer();
}

gcn::SDLTexture* CutSkin(ISkinSource::View view, ISkinSource::Look look, const SDL_Rect& area, int blendCode)
{
    const ISkinSource* skins = TPanelBase::GetSkinSource();
    SDL_Surface* skin = skins != nullptr ? skins->GetSkin(view, look) : nullptr;
    SDL_Renderer* renderer = ImageRenderer();
    if (skin == nullptr || renderer == nullptr)
        return nullptr;
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (part == nullptr)
        return nullptr;
    // The blit clips to the skin, so whatever part of the area lies outside it stays transparent.
    SDL_FillRect(part, nullptr, SDL_MapRGBA(part->format, 0, 0, 0, 0));
    SDL_Rect source = area;
    SDL_Rect target{0, 0, area.w, area.h};
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(skin, &mode);
    // Blending would scale the colours by their alpha, turning 200 at alpha 128 into about 100.
    // The old mode is put back afterwards because the skin surface belongs to its source.
    SDL_SetSurfaceBlendMode(skin, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(skin, &source, part, &target);
    SDL_SetSurfaceBlendMode(skin, mode);
    SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(renderer, part);
    // Freed before the check, so the failure path releases it too.
    SDL_FreeSurface(part);
    if (texture == nullptr) {
        Logf(LOG_WARN, 0, "Player screen: the skin's part at %d,%d (%dx%d) gave no picture", area.x, area.y, area.w,
             area.h);
        return nullptr;
    }
    auto* image = new gcn::SDLTexture(texture, true);
    image->setBlendMode(blendCode);
    return image;
}

} // namespace layoutskin

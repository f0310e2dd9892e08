/*
 * Two switches that mirror each other, one from code to SDL mode and one back, so a mode SDL
 * accepted through Apply is read by Of as the same code.
 */
#include "gui/BlendModeCode.h"

#include <SDL.h>

namespace blendcode {

void Apply(SDL_Texture* texture, int32_t code)
{
    if (texture == nullptr)
        return;
    switch (code) {
    case BLEND_NONE: SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE); break;
    case BLEND_BLEND: SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND); break;
    case BLEND_ADD: SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD); break;
    case BLEND_MODULATE: SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_MOD); break;
    default: break;
    }
}

int32_t Of(SDL_Texture* texture)
{
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    // A failed query must end here too, or the preset SDL_BLENDMODE_NONE would be reported as the
    // texture's mode.
    if (texture == nullptr || SDL_GetTextureBlendMode(texture, &mode) != 0)
        return BLEND_OTHER;
    switch (mode) {
    case SDL_BLENDMODE_NONE: return BLEND_NONE;
    case SDL_BLENDMODE_BLEND: return BLEND_BLEND;
    case SDL_BLENDMODE_ADD: return BLEND_ADD;
    case SDL_BLENDMODE_MOD: return BLEND_MODULATE;
    default: return BLEND_OTHER;
    }
}

} // namespace blendcode

#pragma once
// Blend modes as the station names them (components, images and sprite atlases), and the texture
// operations that translate them to SDL's. Draw thread, like every texture operation.
#include <cstdint>

struct SDL_Texture;

enum BlendModeCode : int32_t { BLEND_NONE = 0, BLEND_BLEND = 1, BLEND_ADD = 2, BLEND_MODULATE = 3, BLEND_OTHER = -1 };

namespace blendcode {

// Sets the texture's mode from a code; other codes (and a null texture) change nothing.
void Apply(SDL_Texture* texture, int32_t code);
// The texture's mode as a code; BLEND_OTHER for a mode without one or a texture SDL does not know.
int32_t Of(SDL_Texture* texture);

} // namespace blendcode

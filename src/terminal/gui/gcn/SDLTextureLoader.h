#pragma once
// The station's image loader: image files become gcn::SDLTexture images for one renderer. The GUI
// installs it (gcn::Image::setImageLoader) once it has its renderer; it runs on the draw thread.
#include "gui/gcn/TImage.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace gcn {

class SDLTextureLoader : public TImageLoader {
public:
    SDLTextureLoader() = default;
    ~SDLTextureLoader() override = default;

    using TImageLoader::load;
    // A new auto-freed texture image with the blend code applied. Prints the failure and throws
    // gcn::Exception "Unable to load image file: <name>" when the file does not load. The
    // display-format flag has no meaning for textures.
    TImage* load(const std::string& filename, bool convertToDisplayFormat, int blendCode) override;
    // MyUtils::LoadTexture for the renderer (it also tries other file endings); null on failure.
    virtual SDL_Texture* loadTexture(const std::string& filename);
    virtual SDL_Texture* convertTexture(SDL_Texture* texture) { return texture; }

    void SetRenderer(SDL_Renderer* renderer) { mpRenderer = renderer; }
    SDL_Renderer* GetRenderer() const { return mpRenderer; }

protected:
    SDL_Renderer* mpRenderer = nullptr;
};

} // namespace gcn

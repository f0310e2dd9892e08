#pragma once
// An image of the widget library that holds an SDL texture (draw thread only, like the renderer
// that made it).
#include "gui/gcn/TImage.h"

struct SDL_Texture;

namespace gcn {

class SDLTexture : public TImage {
public:
    // With autoFree the texture is destroyed with the image.
    SDLTexture(SDL_Texture* texture, bool autoFree);
    ~SDLTexture() override;

    // Destroys the texture.
    void free() override;
    int getWidth() const override;
    int getHeight() const override;
    // Textures are not read back: always opaque white.
    Color getPixel(int x, int y) override;
    // Textures are not written pixel by pixel: does nothing.
    void putPixel(int x, int y, const Color& color) override;
    void convertToDisplayFormat() override {}

    void setBlendMode(int blendCode) override;
    int getBlendMode() const override;

    SDL_Texture* getTexture() const { return mpTexture; }

protected:
    SDL_Texture* mpTexture;
    int mAutoFree;
};

} // namespace gcn

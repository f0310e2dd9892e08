#pragma once
// A font with fixed metrics for layout and drawing tests: every byte of a text is a cell of
// cellWidth x height pixels, rendered as a block filled in the graphics' colour (a space stays
// transparent), so that what a widget draws can be found again pixel for pixel. Counts the texts
// it renders and keeps those rendered in bold. Needs SDL's video subsystem for nothing: surfaces only.
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TFont.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace guitest {

class FixedFont : public gcn::TFont {
public:
    explicit FixedFont(int cellWidth = 10, int height = 20) : mCell(cellWidth), mHeight(height) {}

    int getWidth(const std::string& text) const override { return mCell * static_cast<int>(text.size()); }
    int getHeight() const override { return mHeight; }

    void drawString(gcn::Graphics* graphics, const std::string& text, int x, int y) override
    {
        auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
        SDL_Surface* surface = drawString2(graphics, text, x, y);
        if (textures != nullptr && surface != nullptr)
            textures->drawSDLSurface(surface, SDL_Rect{0, 0, surface->w, surface->h}, SDL_Rect{x, y, 0, 0});
        SDL_FreeSurface(surface);
    }
    SDL_Surface* drawString2(gcn::Graphics* graphics, const std::string& text, int, int) override
    {
        ++renders;
        if (bold && !text.empty())
            boldTexts.push_back(text);
        if (text.empty())
            return nullptr;
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, getWidth(text), mHeight, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr)
            return nullptr;
        const gcn::Color c = graphics->getColor();
        const Uint32 ink = SDL_MapRGBA(surface->format, static_cast<Uint8>(c.r), static_cast<Uint8>(c.g),
                                       static_cast<Uint8>(c.b), 255);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ')
                continue;
            const SDL_Rect cell{mCell * static_cast<int>(i), 0, mCell, mHeight};
            SDL_FillRect(surface, &cell, ink);
        }
        return surface;
    }

    // The style switches: the texts rendered while bold, in order.
    void SetBold() override { bold = true; }
    void SetNormal() override { bold = false; }

    int renders = 0;
    bool bold = false;
    std::vector<std::string> boldTexts;

private:
    int mCell;
    int mHeight;
};

} // namespace guitest

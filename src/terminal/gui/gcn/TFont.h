#pragma once
// What the station's fonts add to the widget library's font: rendering a text without drawing it,
// and turning the next rendered text. The texture graphics asks any font for both; a font that is
// not one of these (such as the library's default font) answers null and 0.
#include <guichan/font.hpp>

#include <string>

struct SDL_Surface;

namespace gcn {

class TFont : public Font {
public:
    // Renders the text as drawString would and returns the surface instead of drawing it; the
    // caller frees it. Null for an empty text or a font that cannot render to a surface.
    virtual SDL_Surface* drawString2(Graphics* graphics, const std::string& text, int x, int y) { return nullptr; }
    // The rotation, in degrees, of the next text the font renders. Always 0.
    virtual int SetAngle(double degrees) { return 0; }
    // The style switches of a font that has styles (the TrueType font): bold, and back to normal.
    // They change the font object, so every widget that shares it; others ignore them.
    virtual void SetBold() {}
    virtual void SetNormal() {}
    // Whether the letters come out in the graphics' colour (a TrueType font) rather than in their
    // own picture's (a font drawn from a picture of its glyphs).
    virtual bool DrawsInGraphicsColour() const { return false; }

    // The same two operations on any font.
    static SDL_Surface* DrawString2Of(Font* font, Graphics* graphics, const std::string& text, int x, int y)
    {
        auto* own = dynamic_cast<TFont*>(font);
        return own != nullptr ? own->drawString2(graphics, text, x, y) : nullptr;
    }
    static void SetBoldOf(Font* font, bool bold)
    {
        if (auto* own = dynamic_cast<TFont*>(font))
            bold ? own->SetBold() : own->SetNormal();
    }
    static bool DrawsInGraphicsColourOf(const Font* font)
    {
        const auto* own = dynamic_cast<const TFont*>(font);
        return own != nullptr && own->DrawsInGraphicsColour();
    }
    static int SetAngleOf(Font* font, double degrees)
    {
        auto* own = dynamic_cast<TFont*>(font);
        return own != nullptr ? own->SetAngle(degrees) : 0;
    }
};

} // namespace gcn

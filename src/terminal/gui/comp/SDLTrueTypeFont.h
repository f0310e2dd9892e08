#pragma once
// The font of the whole GUI: UTF-8 text measured and rendered with SDL_ttf from a TrueType file.
// drawString keeps what it rendered with the canvas's textures by key (the font, its rendering,
// the colour and the text), so a text drawn in every frame is rendered once and is the same
// texture in every frame; drawString2 renders anew (its caller keeps the surface). Not safe for
// concurrent use: a call writes the working values in the object. Fonts are shared by many
// widgets and used on the draw thread.
#include "gui/gcn/TFont.h"

#include <SDL_rect.h>

#include <string>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace gcn {

class Graphics;
class SDLTextureGraphics;

class SDLTrueTypeFont : public TFont {
public:
    // Opens the file at the point size with kerning on. Throws gcn::Exception
    // "SDLTrueTypeFont::SDLTrueTypeFont. <SDL error>" when it cannot be opened.
    SDLTrueTypeFont(const std::string& filename, int pointSize);
    ~SDLTrueTypeFont() override;
    SDLTrueTypeFont(const SDLTrueTypeFont&) = delete;
    SDLTrueTypeFont& operator=(const SDLTrueTypeFont&) = delete;

    // The text's width as SDL_ttf measures it (kerning included, glyph spacing not).
    int getWidth(const std::string& text) const override;
    // The line height plus the row spacing.
    int getHeight() const override;
    // Renders the text in the graphics' colour and draws it at (x, y + half the row spacing).
    void drawString(Graphics* graphics, const std::string& text, int x, int y) override;
    // Renders as drawString and returns the surface (the caller frees it); null for an empty text.
    SDL_Surface* drawString2(Graphics* graphics, const std::string& text, int x, int y) override;
    // Turns the next rendered text by degrees (only angles above 0 turn). Always 0.
    int SetAngle(double degrees) override;
    // Bold only when the font is not bold already; normal only when a style is set.
    void SetBold() override;
    void SetNormal() override;
    bool DrawsInGraphicsColour() const override { return true; }

    virtual void setRowSpacing(int spacing) { mRowSpacing = spacing; }
    virtual int getRowSpacing() { return mRowSpacing; }
    // Kept and returned; changes neither measuring nor rendering.
    virtual void setGlyphSpacing(int spacing) { mGlyphSpacing = spacing; }
    virtual int getGlyphSpacing() { return mGlyphSpacing; }
    // On: blended (anti-aliased) rendering; off: solid.
    virtual void setAntiAlias(bool antiAlias) { mAntiAlias = antiAlias; }
    virtual bool isAntiAlias() { return mAntiAlias; }

    const std::string& getFilename() const { return mFilename; }

protected:
    // The rendering steps shared by both operations; null when there is nothing to draw.
    SDL_Surface* render(Graphics* graphics, const std::string& text, int x, int y, const char* operation);

    // The text's surface as drawString renders it, in the graphics' colour.
    SDL_Surface* renderSurface(const std::string& text) const;

    TTF_Font* mpFont = nullptr;
    const uint64_t mSerial;   // tells fonts apart in the texture keys (never reused)
    int mGlyphSpacing = 0;
    int mRowSpacing = 0;
    std::string mFilename;
    bool mAntiAlias = true;
    double mAngle = 0.0;
    // Working values of the latest call.
    SDLTextureGraphics* mpGraphics = nullptr;
    int mHalfRowSpacing = 0;
    SDL_Rect mSource{0, 0, 0, 0};
    SDL_Rect mDestination{0, 0, 0, 0};
};

} // namespace gcn

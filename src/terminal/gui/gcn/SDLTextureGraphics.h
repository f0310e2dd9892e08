#pragma once
// The graphics object through which the widget tree draws: the widget library's graphics on an SDL
// renderer. Images are gcn::SDLTexture; text is drawn by the current font, which for the station's
// TrueType font renders a surface and hands it back to drawSDLSurface.
//
// Besides the library's operations it offers what the station's widgets use: images drawn into a
// rectangle with a rotation, caption images shrunk to fit and aligned, SDL surfaces, text that
// skips empty strings and remembers its alignment, a second text operation that returns the
// rendered surface, a text rotation, an alpha for everything drawn, a render scale and a text
// margin with a shrink-to-fit switch.
//
// Draw thread only, inside the GUI module's DrawWidgets, under the application's GUI lock. A surface
// handed to drawSDLSurface becomes a texture for one copy (the TrueType font keeps its texts as
// textures and draws them with drawTexture); the renderer's clip rectangle and draw colour are set
// per call and put back.
#include <guichan/color.hpp>
#include <guichan/graphics.hpp>
#include <guichan/rectangle.hpp>

#include <SDL_rect.h>

#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace gcn {

class SDLTexture;
class Widget;

// A text (or a picture that carries one, such as a number) as a frame drew it: what a screen
// check compares with the widget's box and the pixels behind it. Coordinates are screen pixels.
struct DrawnText {
    const Widget* owner = nullptr;   // the widget being drawn (see setDrawingWidget)
    std::string text;                // empty when the caption was a prepared image
    Rectangle area;                  // where it went, before clipping
    Rectangle clip;                  // the part of the screen the widget may draw in
    Color colour;                    // the text's colour, when colourKnown
    bool colourKnown = false;
    double scale = 1.0;              // below 1: shrunk to fit
    bool picture = false;            // a picture (a number, a digit) rather than rendered text
};

// Told of every text drawn while it is installed (draw thread, under the GUI lock).
class DrawnTextObserver {
public:
    virtual ~DrawnTextObserver() = default;
    virtual void TextDrawn(const DrawnText& text) = 0;
};

class SDLTextureGraphics : public Graphics {
public:
    SDLTextureGraphics();
    ~SDLTextureGraphics() override;

    // Pushes the whole drawing area (0, 0, width, height) as the first clip area; _endDraw pops it.
    void _beginDraw() override;
    void _endDraw() override;

    // A rectangle of an image into a rectangle (relative to the current clip area), turned by angle
    // degrees about the destination's centre when the angle is not 0.
    virtual void drawImage2(const Image* image, const SDL_Rect& source, const SDL_Rect& destination, double angle);
    // Destination (dstX, dstY, width, height); source (srcX, srcY, width, height), or with wholeImage
    // (srcX, srcY, the image's size), so that the whole image is scaled into the destination.
    virtual void drawImage(const Image* image, int srcX, int srcY, int dstX, int dstY, int width, int height,
                           double angle, bool wholeImage);
    void drawImage(const Image* image, int srcX, int srcY, int dstX, int dstY, int width, int height) override;
    void drawImage(const Image* image, int dstX, int dstY) override;
    virtual void drawImage(const Image* image, int dstX, int dstY, double angle);
    // A caption image aligned at x (0 left, 2 right, else centred; y is never moved), shrunk to fit
    // width and height less the text margin when shrink is set.
    virtual void drawImageText(const Image* image, int x, int y, int width, int height, int alignment, bool shrink);

    void drawPoint(int x, int y) override;
    // Vertical and horizontal lines are clipped (drawVLine, drawHLine); others are drawn as they are.
    void drawLine(int x1, int y1, int x2, int y2) override;
    void drawRectangle(const Rectangle& rectangle) override;
    void fillRectangle(const Rectangle& rectangle) override;

    virtual void setScale(float scaleX, float scaleY);
    virtual void getScale(float& scaleX, float& scaleY) const;

    void setColor(const Color& color) override { mColor = color; }
    const Color& getColor() const override { return mColor; }
    void setFont(Font* font) override { Graphics::setFont(font); }
    Font* getFont() const { return mFont; }

    // Draws the text through the current font (library alignment: 0 left, 1 centre, 2 right). An
    // empty text draws nothing and keeps the remembered alignment.
    void drawText(const std::string& text, int x, int y, Alignment alignment = LEFT) override;
    // As drawText through the font's drawString2: the rendered surface, owned by the caller from
    // then on, or null for an empty text.
    virtual SDL_Surface* drawText2(const std::string& text, int x, int y, Alignment alignment = LEFT);
    // The alignment of the latest non-empty drawText or drawText2.
    int getAlignment() const { return mAlignment; }

    virtual void setAlpha(int alpha) { mAlpha = alpha; }
    virtual int getAlpha() const { return mAlpha; }
    // The rotation of the next text the current font renders. Throws without a font.
    virtual void setRotation(double angle);
    virtual void setTextMargin(int margin) { mTextMargin = margin; }
    int getTextMargin() const { return mTextMargin; }
    virtual void setShrinkToFit(bool shrink) { mShrinkToFit = shrink; }
    bool getShrinkToFit() const { return mShrinkToFit; }
    virtual void setUserPointer(void* pointer) { mpUserPointer = pointer; }
    void* getUserPointer() const { return mpUserPointer; }

    // Where to draw and the size of the drawing area; a null renderer changes nothing.
    virtual void setTarget(SDL_Renderer* renderer, int width, int height);
    SDL_Renderer* getTarget() const { return mpRenderer; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }

    // A source rectangle of a surface at the destination's position (relative to the current clip
    // area), at its own size, or shrunk to the clip area less the margin and placed by the remembered
    // alignment when shrink-to-fit is on.
    virtual void drawSDLSurface(SDL_Surface* surface, const SDL_Rect& source, const SDL_Rect& destination);
    // The same for a texture already made (a rendered text kept by the canvas); its blend mode is
    // the caller's.
    void drawTexture(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination);
    // Lines clipped to the current clip area.
    virtual void drawHLine(int x1, int y, int x2);
    virtual void drawVLine(int x, int y1, int y2);

    // Lines (0, y + i) to (width, y + i) for i below lines, starting with the colour and adding the
    // increments to red, green and blue after each line.
    void drawVerticalGradient(const Color& start, int y, int width, int lines, int stepRed, int stepGreen,
                              int stepBlue);

    // Empties the clip stack, for a caller that caught an exception in the middle of a frame.
    void resetClipStack();

    // ---- what was drawn, for a screen check ----------------------------------------------------
    // The observer told of every text drawn from now on (null: none, the normal case: then the
    // notes below cost one test each). Class-wide: one draw thread draws every widget.
    static void setDrawnTextObserver(DrawnTextObserver* observer);
    static DrawnTextObserver* getDrawnTextObserver();
    // The widget whose drawing is under way: the styled containers set it for each child they draw.
    void setDrawingWidget(const Widget* widget) { mpDrawingWidget = widget; }
    const Widget* getDrawingWidget() const { return mpDrawingWidget; }
    // Tells the observer of a text drawn at area (relative to the current clip area) by the
    // drawing widget; colour null when not known (a prepared image).
    void noteText(const std::string& text, const SDL_Rect& area, const Color* colour, double scale = 1.0,
                  bool picture = false);
    // The same for a text a component drew at a screen position with the renderer itself: nothing
    // clips it but the screen.
    void noteTextOnScreen(const std::string& text, const SDL_Rect& area, const Color* colour, double scale = 1.0,
                          bool picture = false);

protected:
    // The current clip area; throws the library's exception naming the operation when there is none.
    const ClipRectangle& requireClip(const char* operation) const;
    const SDLTexture* requireTexture(const Image* image, const char* operation) const;
    // Where a text's source rectangle goes: at the destination's position, or shrunk to the clip
    // area less the margin and placed by the remembered alignment.
    SDL_Rect placeText(const ClipRectangle& top, const SDL_Rect& source, const SDL_Rect& destination) const;
    // Copies with the alpha and the current clip area; the renderer's clip rectangle is put back.
    void copyClipped(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination, double angle);
    // Sets the drawing colour for a primitive, saving the renderer's.
    void beginPrimitive();
    void endPrimitive();
    void drawScaledLine(int x1, int y1, int x2, int y2);
    // A text drawn at area (screen pixels) within the clip: told to the observer.
    void noteDrawn(const std::string& text, const SDL_Rect& area, const Rectangle& clip, const Color* colour,
                   double scale, bool picture);
    // drawText's text placed at to (absolute) from source: told to the observer.
    void noteDrawnText(const ClipRectangle& top, const SDL_Rect& source, const SDL_Rect& to);

    int mAlignment = 0;
    void* mpUserPointer = nullptr;
    SDL_Renderer* mpRenderer = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    uint8_t mSavedDrawColor[4] = {0, 0, 0, 0};
    Color mColor;
    int mAlpha = 255;
    int mTextMargin = 0;
    bool mShrinkToFit = false;
    const Widget* mpDrawingWidget = nullptr;
    // drawText's text while the font draws it (drawTexture and drawSDLSurface note it).
    const std::string* mpTextInDrawing = nullptr;
};

} // namespace gcn

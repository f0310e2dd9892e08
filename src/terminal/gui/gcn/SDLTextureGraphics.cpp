/*
 * Draws images, text, lines and rectangles for the widget library through an SDL renderer. Callers
 * give coordinates relative to the current clip area; the drawing methods add the offsets of the
 * top of the clip stack to get renderer coordinates. Images and text end in copyClipped, which
 * sets SDL's clip rectangle for one copy, while level and upright lines and fills are cut by
 * arithmetic. setTarget has to come before _beginDraw, which pushes the first clip area, and
 * _endDraw pops it. Text drawn along the way is also reported to an optional observer.
 */
#include "gui/gcn/SDLTextureGraphics.h"

#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/TFont.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/exception.hpp>
#include <guichan/font.hpp>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

using wsfwk_sdl2::TCanvas;

namespace gcn {

namespace {

const char* const kClipStackEmpty =
    "Clip stack is empty, perhaps youcalled a draw funtion outside of _beginDraw() and _endDraw()?";

SDL_Rect ToSdl(const Rectangle& r) { return SDL_Rect{r.x, r.y, r.width, r.height}; }

// A size times a scale, to the nearest integer.
int Scaled(int size, double scale) { return static_cast<int>(std::lround(size * scale)); }

// One observer serves all graphics objects. It is not owned here, so it must be unset before it is
// destroyed; null turns reporting off.
DrawnTextObserver* gDrawnTextObserver = nullptr;

} // namespace

SDLTextureGraphics::SDLTextureGraphics() = default;
SDLTextureGraphics::~SDLTextureGraphics() = default;

void SDLTextureGraphics::setDrawnTextObserver(DrawnTextObserver* observer) { gDrawnTextObserver = observer; }

DrawnTextObserver* SDLTextureGraphics::getDrawnTextObserver() { return gDrawnTextObserver; }

// Takes an area relative to the clip area and adds the offsets itself: x 5 under an offset of 30
// is reported as 35. Callers that already hold renderer coordinates must subtract the offsets
// first.
void SDLTextureGraphics::noteText(const std::string& text, const SDL_Rect& area, const Color* colour, double scale,
                                  bool picture)
{
    if (gDrawnTextObserver == nullptr || mClipStack.empty())
        return;
    const ClipRectangle& top = mClipStack.top();
    noteDrawn(text, SDL_Rect{area.x + top.xOffset, area.y + top.yOffset, area.w, area.h},
              Rectangle(top.x, top.y, top.width, top.height), colour, scale, picture);
}

// Takes renderer coordinates as they are and reports the whole target as the clip, so it needs no
// clip stack.
void SDLTextureGraphics::noteTextOnScreen(const std::string& text, const SDL_Rect& area, const Color* colour,
                                          double scale, bool picture)
{
    if (gDrawnTextObserver == nullptr)
        return;
    noteDrawn(text, area, Rectangle(0, 0, mWidth, mHeight), colour, scale, picture);
}

void SDLTextureGraphics::noteDrawn(const std::string& text, const SDL_Rect& area, const Rectangle& clip,
                                   const Color* colour, double scale, bool picture)
{
    DrawnText drawn;
    drawn.owner = mpDrawingWidget;
    drawn.text = text;
    drawn.area = Rectangle(area.x, area.y, area.w, area.h);
    drawn.clip = clip;
    // A null colour means the caller does not know it; colourKnown is then left at its default.
    if (colour != nullptr) {
        drawn.colour = *colour;
        drawn.colourKnown = true;
    }
    drawn.scale = scale;
    drawn.picture = picture;
    gDrawnTextObserver->TextDrawn(drawn);
}

// The size comes from setTarget, so a changed target size takes effect with the next _beginDraw.
void SDLTextureGraphics::_beginDraw() { pushClipArea(Rectangle(0, 0, mWidth, mHeight)); }

void SDLTextureGraphics::_endDraw() { popClipArea(); }

void SDLTextureGraphics::resetClipStack()
{
    // Afterwards drawing calls that need a clip area throw until a new one is pushed.
    while (!mClipStack.empty())
        mClipStack.pop();
}

// Turns an empty stack, on which top() would be undefined, into an exception naming the operation.
// The reference points into the stack and must not be used after that area is popped.
const ClipRectangle& SDLTextureGraphics::requireClip(const char* operation) const
{
    if (mClipStack.empty())
        throw Exception(kClipStackEmpty, operation, __FILE__, __LINE__);
    return mClipStack.top();
}

const SDLTexture* SDLTextureGraphics::requireTexture(const Image* image, const char* operation) const
{
    // The cast of a null image is null too, so a missing image ends in the same exception as one
    // of another type.
    const auto* texture = dynamic_cast<const SDLTexture*>(image);
    if (texture == nullptr)
        throw Exception("Trying to draw an image of unknown format, must be an SDLTexture.", operation, __FILE__,
                        __LINE__);
    return texture;
}

// Expects the destination in renderer coordinates and a clip stack that is not empty: it reads the
// top without checking, so callers go through requireClip first.
void SDLTextureGraphics::copyClipped(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination,
                                     double angle)
{
    if (texture == nullptr || mpRenderer == nullptr)
        return;
    // The alpha is a property of the texture and stays on it after the copy, so it is set anew for
    // each one.
    SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(mAlpha & 0xff));
    // With no clip enabled there is no rectangle to read back, so the whole target is restored
    // afterwards instead, which leaves clipping enabled.
    SDL_Rect previous{0, 0, mWidth, mHeight};
    if (SDL_RenderIsClipEnabled(mpRenderer))
        SDL_RenderGetClipRect(mpRenderer, &previous);
    const SDL_Rect clip = ToSdl(mClipStack.top());
    SDL_RenderSetClipRect(mpRenderer, &clip);
    if (angle == 0.0)
        TCanvas::Copy(mpRenderer, texture, &source, &destination);
    else
        TCanvas::CopyEx(mpRenderer, texture, &source, &destination, angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderSetClipRect(mpRenderer, &previous);
}

// Source and destination carry their own sizes, so a difference between them stretches or shrinks
// the image.
void SDLTextureGraphics::drawImage2(const Image* image, const SDL_Rect& source, const SDL_Rect& destination,
                                    double angle)
{
    const ClipRectangle& top = requireClip("drawImage2");
    const SDLTexture* texture = requireTexture(image, "drawImage2");
    SDL_Rect to = destination;
    to.x += top.xOffset;
    to.y += top.yOffset;
    copyClipped(texture->getTexture(), source, to, angle);
}

void SDLTextureGraphics::drawImage(const Image* image, int srcX, int srcY, int dstX, int dstY, int width, int height,
                                   double angle, bool wholeImage)
{
    SDL_Rect source{srcX, srcY, width, height};
    // With wholeImage the source takes the picture's full size and the given size only scales it:
    // a 64x64 image asked for at 32x32 is drawn whole at half size, where otherwise a 32x32 piece
    // would be cut out. An image of another type skips this and is refused in drawImage2.
    if (wholeImage && image != nullptr && dynamic_cast<const SDLTexture*>(image) != nullptr) {
        source.w = image->getWidth();
        source.h = image->getHeight();
    }
    drawImage2(image, source, SDL_Rect{dstX, dstY, width, height}, angle);
}

void SDLTextureGraphics::drawImage(const Image* image, int srcX, int srcY, int dstX, int dstY, int width, int height)
{
    drawImage(image, srcX, srcY, dstX, dstY, width, height, 0.0, false);
}

void SDLTextureGraphics::drawImage(const Image* image, int dstX, int dstY) { drawImage(image, dstX, dstY, 0.0); }

void SDLTextureGraphics::drawImage(const Image* image, int dstX, int dstY, double angle)
{
    int w = 0;
    int h = 0;
    // For a null or foreign image the size stays 0; drawImage2 then throws.
    if (dynamic_cast<const SDLTexture*>(image) != nullptr) {
        w = image->getWidth();
        h = image->getHeight();
    }
    drawImage(image, 0, 0, dstX, dstY, w, h, angle, false);
}

// Here x is an anchor: the left edge, the right edge or the centre of the picture, depending on
// the alignment. The picture is never enlarged.
void SDLTextureGraphics::drawImageText(const Image* image, int x, int y, int width, int height, int alignment,
                                       bool shrink)
{
    const ClipRectangle& top = requireClip("drawImageText");
    const SDLTexture* texture = requireTexture(image, "drawImageText");
    const int w = texture->getWidth();
    const int h = texture->getHeight();
    // The sizes are divisors just below.
    if (w <= 0 || h <= 0)
        return;
    SDL_Rect to{x + top.xOffset, y + top.yOffset, w, h};
    // With a margin of 4, a 200x20 picture in 104x44 gets min(100/200, 40/20) = 0.5 and is drawn
    // at 100x10. The anchor is applied after this, so a centred picture moves left by 50, half its
    // shrunken width.
    const double scale = std::min(static_cast<double>(width - mTextMargin) / w,
                                  static_cast<double>(height - mTextMargin) / h);
    if (shrink && scale < 1.0) {
        to.w = Scaled(w, scale);
        to.h = Scaled(h, scale);
    }
    if (alignment == LEFT) {
    } else if (alignment == RIGHT) {
        to.x -= to.w;
    } else {
        to.x -= to.w / 2;
    }
    copyClipped(texture->getTexture(), SDL_Rect{0, 0, w, h}, to, 0.0);
    // The area goes back to relative coordinates because noteText adds the offsets again. The text
    // is empty since only the picture is known here.
    if (gDrawnTextObserver != nullptr)
        noteText("", SDL_Rect{to.x - top.xOffset, to.y - top.yOffset, to.w, to.h}, nullptr,
                 static_cast<double>(to.w) / w);
}

// Saves the renderer's colour in a single slot, so each call needs its endPrimitive before the
// next one; nesting would lose the outer colour.
void SDLTextureGraphics::beginPrimitive()
{
    SDL_GetRenderDrawColor(mpRenderer, &mSavedDrawColor[0], &mSavedDrawColor[1], &mSavedDrawColor[2],
                           &mSavedDrawColor[3]);
    SDL_SetRenderDrawColor(mpRenderer, static_cast<Uint8>(mColor.r), static_cast<Uint8>(mColor.g),
                           static_cast<Uint8>(mColor.b), static_cast<Uint8>(mAlpha & 0xff));
}

void SDLTextureGraphics::endPrimitive()
{
    SDL_SetRenderDrawColor(mpRenderer, mSavedDrawColor[0], mSavedDrawColor[1], mSavedDrawColor[2],
                           mSavedDrawColor[3]);
}

void SDLTextureGraphics::drawPoint(int x, int y)
{
    const ClipRectangle& top = requireClip("drawPoint");
    x += top.xOffset;
    y += top.yOffset;
    // The test comes after the offsets are added, because the clip rectangle is in renderer
    // coordinates.
    if (!top.isPointInRect(x, y) || mpRenderer == nullptr)
        return;
    beginPrimitive();
    TCanvas::DrawPoint(mpRenderer, x, y);
    endPrimitive();
}

void SDLTextureGraphics::drawScaledLine(int x1, int y1, int x2, int y2)
{
    if (mpRenderer == nullptr)
        return;
    float sx = 1.0f;
    float sy = 1.0f;
    getScale(sx, sy);
    // The scale is a divisor below; at zero nothing is drawn.
    if (sx == 0.0f || sy == 0.0f)
        return;
    beginPrimitive();
    // The renderer multiplies coordinates by its scale, so dividing first keeps the line where it
    // was asked for: at scale 2, x 100 is passed as 50 and lands on 100.
    TCanvas::DrawLine(mpRenderer, static_cast<int>(x1 / sx), static_cast<int>(y1 / sy), static_cast<int>(x2 / sx),
                       static_cast<int>(y2 / sy));
    endPrimitive();
}

void SDLTextureGraphics::drawLine(int x1, int y1, int x2, int y2)
{
    const ClipRectangle& top = requireClip("drawLine");
    // Upright and level lines are passed on with the caller's coordinates, since those methods add
    // the offsets themselves; adding them here as well would shift the line twice. A line of a
    // single point takes the upright path.
    if (x1 == x2) {
        drawVLine(x1, y1, y2);
        return;
    }
    if (y1 == y2) {
        drawHLine(x1, y1, x2);
        return;
    }
    drawScaledLine(x1 + top.xOffset, y1 + top.yOffset, x2 + top.xOffset, y2 + top.yOffset);
}

void SDLTextureGraphics::drawHLine(int x1, int y, int x2)
{
    const ClipRectangle& top = requireClip("drawHLine");
    x1 += top.xOffset;
    x2 += top.xOffset;
    y += top.yOffset;
    if (y < top.y || y >= top.y + top.height)
        return;
    // The cuts below rely on x1 being the left end.
    if (x1 > x2)
        std::swap(x1, x2);
    if (x1 < top.x) {
        if (x2 < top.x)
            return;
        x1 = top.x;
    }
    if (x2 >= top.x + top.width) {
        if (x1 >= top.x + top.width)
            return;
        // Both ends are drawn, so the last column is one less than the clip's right edge: with a
        // clip at x 10 and width 100, a line from 0 to 200 becomes 10 to 109.
        x2 = top.x + top.width - 1;
    }
    drawScaledLine(x1, y, x2, y);
}

// Works like drawHLine with the axes exchanged: the column must lie inside the clip area, and the
// two ends are ordered, then cut to its first and last row.
void SDLTextureGraphics::drawVLine(int x, int y1, int y2)
{
    const ClipRectangle& top = requireClip("drawVLine");
    x += top.xOffset;
    y1 += top.yOffset;
    y2 += top.yOffset;
    if (x < top.x || x >= top.x + top.width)
        return;
    if (y1 > y2)
        std::swap(y1, y2);
    if (y1 < top.y) {
        if (y2 < top.y)
            return;
        y1 = top.y;
    }
    if (y2 >= top.y + top.height) {
        if (y1 >= top.y + top.height)
            return;
        y2 = top.y + top.height - 1;
    }
    drawScaledLine(x, y1, x, y2);
}

void SDLTextureGraphics::drawRectangle(const Rectangle& r)
{
    // The far sides lie on the last pixel inside the rectangle: x 10 with width 5 ends at 14.
    // Offsets and clipping are left to the line methods.
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    drawHLine(r.x, r.y, right);
    drawHLine(r.x, bottom, right);
    drawVLine(r.x, r.y, bottom);
    drawVLine(right, r.y, bottom);
}

void SDLTextureGraphics::fillRectangle(const Rectangle& rectangle)
{
    const ClipRectangle& top = requireClip("fillRectangle");
    const int x1 = std::max(rectangle.x + top.xOffset, top.x);
    const int y1 = std::max(rectangle.y + top.yOffset, top.y);
    // The right and bottom edges are exclusive here, unlike line ends: a rectangle from 0 to 50 in
    // a clip from 10 to 110 is filled from 10 with width 40. Where the two do not overlap, the
    // width or height is not positive and nothing is drawn.
    const int x2 = std::min(rectangle.x + top.xOffset + rectangle.width, top.x + top.width);
    const int y2 = std::min(rectangle.y + top.yOffset + rectangle.height, top.y + top.height);
    if (x2 <= x1 || y2 <= y1 || mpRenderer == nullptr)
        return;
    const SDL_Rect area{x1, y1, x2 - x1, y2 - y1};
    beginPrimitive();
    TCanvas::FillRect(mpRenderer, &area);
    endPrimitive();
}

// The scale belongs to the renderer, so it stays in force for later drawing until it is set again.
void SDLTextureGraphics::setScale(float scaleX, float scaleY)
{
    if (mpRenderer != nullptr)
        SDL_RenderSetScale(mpRenderer, scaleX, scaleY);
}

void SDLTextureGraphics::getScale(float& scaleX, float& scaleY) const
{
    // Without a renderer the answer is 1, meaning unscaled.
    scaleX = 1.0f;
    scaleY = 1.0f;
    if (mpRenderer != nullptr)
        SDL_RenderGetScale(mpRenderer, &scaleX, &scaleY);
}

void SDLTextureGraphics::drawText(const std::string& text, int x, int y, Alignment alignment)
{
    if (mFont == nullptr)
        throw Exception("No font set.", "drawText", __FILE__, __LINE__);
    if (text.empty())
        return;
    // placeText reads this when the font calls back, to decide which edge stays fixed if the text
    // is shrunk.
    mAlignment = alignment;
    // The font draws through drawTexture or drawSDLSurface, which tell the observer of the text.
    mpTextInDrawing = &text;
    // Clears the pointer on every way out, exceptions included. A pointer left behind would
    // outlive the caller's string and would make later surface or texture drawing count as this
    // text.
    struct Done {
        const std::string*& text;
        ~Done() { text = nullptr; }
    } done{mpTextInDrawing};
    switch (alignment) {
    case LEFT: mFont->drawString(this, text, x, y); break;
    // Fonts draw from the left, so the start is moved back by the text's full width or half of it:
    // 80 wide and centred on 100 starts at 60.
    case CENTER: mFont->drawString(this, text, x - mFont->getWidth(text) / 2, y); break;
    case RIGHT: mFont->drawString(this, text, x - mFont->getWidth(text), y); break;
    default: throw Exception("Unknown alignment.", "drawText", __FILE__, __LINE__);
    }
}

SDL_Surface* SDLTextureGraphics::drawText2(const std::string& text, int x, int y, Alignment alignment)
{
    if (mFont == nullptr)
        throw Exception("No font set.", "drawText2", __FILE__, __LINE__);
    if (text.empty())
        return nullptr;
    // Unlike drawText, this does not set mpTextInDrawing, so noteDrawnText reports nothing on its
    // behalf.
    mAlignment = alignment;
    switch (alignment) {
    case LEFT: return TFont::DrawString2Of(mFont, this, text, x, y);
    case CENTER: return TFont::DrawString2Of(mFont, this, text, x - mFont->getWidth(text) / 2, y);
    case RIGHT: return TFont::DrawString2Of(mFont, this, text, x - mFont->getWidth(text), y);
    default: throw Exception("Unknown alignment.", "drawText2", __FILE__, __LINE__);
    }
}

void SDLTextureGraphics::setRotation(double angle)
{
    if (mFont == nullptr)
        throw Exception("No font set.", "setRotation", __FILE__, __LINE__);
    TFont::SetAngleOf(mFont, angle);
}

void SDLTextureGraphics::setTarget(SDL_Renderer* renderer, int width, int height)
{
    // A null renderer is ignored, and the former target and size stay in use.
    if (renderer == nullptr)
        return;
    mpRenderer = renderer;
    const SDL_Rect whole{0, 0, width, height};
    SDL_RenderSetClipRect(renderer, &whole);
    mWidth = width;
    mHeight = height;
}

// Turns a relative destination into renderer coordinates and shrinks it if mShrinkToFit asks for
// it. The size comes from the source and the limit from the clip area; the destination's own width
// and height are not used. Callers have already turned away empty sources, whose sizes are
// divisors here.
SDL_Rect SDLTextureGraphics::placeText(const ClipRectangle& top, const SDL_Rect& source,
                                       const SDL_Rect& destination) const
{
    SDL_Rect to{destination.x + top.xOffset, destination.y + top.yOffset, source.w, source.h};
    const double scale = std::min(static_cast<double>(top.width - mTextMargin) / source.w,
                                  static_cast<double>(top.height - mTextMargin) / source.h);
    if (mShrinkToFit && scale < 1.0) {
        to.w = Scaled(source.w, scale);
        to.h = Scaled(source.h, scale);
        if (mAlignment == LEFT) {
        } else if (mAlignment == RIGHT) {
            // drawText placed the text by its full width, so the saved space is given back to keep
            // the anchor: 200x20 shrunk to 100x10 moves right by 100 when right aligned and by 50
            // when centred, and down by 5 in both cases. Left aligned text keeps its top left
            // corner.
            to.x += source.w - to.w;
            to.y += (source.h - to.h) / 2;
        } else {
            to.x += (source.w - to.w) / 2;
            to.y += (source.h - to.h) / 2;
        }
    }
    return to;
}

void SDLTextureGraphics::drawSDLSurface(SDL_Surface* surface, const SDL_Rect& source, const SDL_Rect& destination)
{
    const ClipRectangle& top = requireClip("drawSDLSurface");
    if (surface == nullptr || mpRenderer == nullptr || source.w <= 0 || source.h <= 0)
        return;
    const SDL_Rect to = placeText(top, source, destination);
    // The texture lives for this one copy and is destroyed below; the surface is not freed here.
    // If no texture can be made, nothing is drawn and nothing is reported.
    SDL_Texture* texture = TCanvas::CreateTextureFromSurface(mpRenderer, surface);
    if (texture == nullptr)
        return;
    copyClipped(texture, source, to, 0.0);
    TCanvas::DestroyTexture(texture);
    noteDrawnText(top, source, to);
}

void SDLTextureGraphics::noteDrawnText(const ClipRectangle& top, const SDL_Rect& source, const SDL_Rect& to)
{
    // The text is known only while drawText is running; surfaces and textures drawn at other times
    // are not reported as text.
    if (gDrawnTextObserver == nullptr || mpTextInDrawing == nullptr)
        return;
    // The colour is the text's only where the font draws in it.
    noteText(*mpTextInDrawing, SDL_Rect{to.x - top.xOffset, to.y - top.yOffset, to.w, to.h},
             TFont::DrawsInGraphicsColourOf(mFont) ? &mColor : nullptr, static_cast<double>(to.w) / source.w);
}

void SDLTextureGraphics::drawTexture(SDL_Texture* texture, const SDL_Rect& source, const SDL_Rect& destination)
{
    const ClipRectangle& top = requireClip("drawTexture");
    if (texture == nullptr || mpRenderer == nullptr || source.w <= 0 || source.h <= 0)
        return;
    // The texture remains the caller's and can be drawn again, but copyClipped leaves its alpha
    // changed.
    const SDL_Rect to = placeText(top, source, destination);
    copyClipped(texture, source, to, 0.0);
    noteDrawnText(top, source, to);
}

// Draws one level line per row, adding the steps after each: red 100 with step -2 over 10 lines
// ends at 82. Start and steps must keep each channel within 0 to 255, because beginPrimitive
// narrows it to a byte and 256 would become 0.
void SDLTextureGraphics::drawVerticalGradient(const Color& start, int y, int width, int lines, int stepRed,
                                              int stepGreen, int stepBlue)
{
    Color colour = start;
    for (int i = 0; i < lines; ++i) {
        // This replaces the current colour, which is left at that of the last row when the loop
        // ends.
        setColor(colour);
        drawLine(0, y + i, width, y + i);
        colour.r += stepRed;
        colour.g += stepGreen;
        colour.b += stepBlue;
    }
}

} // namespace gcn

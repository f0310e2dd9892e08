/*
 * Renders a one-line caption, and its shadow if asked, into textures once and then draws pieces
 * cut from them; a caption image, when there is one, takes the text's place. Most setters store a
 * value and raise mDirty, and the next draw calls ReRender, which picks image or text, fills
 * mWordBoxes and has LayOutLines group the boxes into mLines. getTextBounds holds the placement
 * arithmetic for both cases. The order in ReRender matters: lines need the word boxes, and sizing
 * the widget to the text needs the finished lines.
 */
#include "gui/comp/TStyleLabel.h"

#include "fwk/base/Utf8.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/NoFill.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "lang/TLangMessages.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/exception.hpp>
#include <guichan/font.hpp>
#include <guichan/image.hpp>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

using wsfwk_sdl2::TCanvas;

namespace {

// The file the label's exceptions name, as the rest of the widgets do.
const char* const kSourceFile = "src/terminal/gui/comp/TStyleLabel";

// The casts matter because std::isspace is undefined for negative char values, which UTF-8 bytes
// can have. A text of only spaces moves begin up to end, so the result is empty.
std::string TrimSpace(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

int Right(const gcn::Rectangle& r) { return r.x + r.width; }

int Rounded(float value) { return static_cast<int>(std::lround(value)); }

// box / natural on one axis; a text without extent on an axis puts no limit there.
float Ratio(int box, int natural)
{
    return natural > 0 ? static_cast<float>(box) / static_cast<float>(natural) : std::numeric_limits<float>::infinity();
}

// Both ratios are infinite when the text has no extent on either axis; 1 then stands in, so that
// no size is computed from infinity.
float Smaller(float a, float b)
{
    const float s = std::min(a, b);
    return std::isfinite(s) ? s : 1.0f;
}

// The text's size on one axis by the size mode (see the class comment), s the fitting scale.
int AxisSize(int mode, int natural, int box, float s)
{
    // With natural 80, box 100 and s 1.25, growing gives 100 and shrinking leaves 80; with natural
    // 200 and s 0.5, growing leaves 200 and shrinking gives 100. An unknown mode gives size 0.
    switch (mode) {
    case TStyleLabel::SIZE_NATURAL:
    case TStyleLabel::SIZE_TO_TEXT: return natural;
    case TStyleLabel::SIZE_AT_LEAST_BOX: return std::max(box, natural);
    case TStyleLabel::SIZE_AT_MOST_BOX: return std::min(box, natural);
    case TStyleLabel::SIZE_BOX: return box;
    case TStyleLabel::SIZE_GROW: return Rounded(static_cast<float>(natural) * std::max(1.0f, s));
    case TStyleLabel::SIZE_SHRINK: return Rounded(static_cast<float>(natural) * std::min(1.0f, s));
    case TStyleLabel::SIZE_SCALE: return Rounded(static_cast<float>(natural) * s);
    default: return 0;
    }
}

// Where the text starts in its box on one axis: 0 start, 1 centre, 2 end.
int AxisOffset(int alignment, int box, int size, bool shadow, int shadowOffset)
{
    switch (alignment) {
    case 0: return shadow && shadowOffset < 0 ? -shadowOffset : 0;   // room for a shadow cast up or left
    // Negative when the text is larger than its box: 130 in 100 gives -15, so it sticks out
    // equally on both sides.
    case 1: return (box - size) / 2;
    case 2: return box - size;
    default: throw gcn::Exception("Uknown alignment.", "getTextBounds", kSourceFile, __LINE__);
    }
}

} // namespace

TStyleLabel::TStyleLabel(const std::string& caption, gcn::Color foreground) : gcn::Label(caption)
{
    setCaption(TrimSpace(caption));
    setForegroundColor(foreground);
    setBackgroundColor(stylecomp::NoFillColour());
    setFocusable(false);
    setTabInEnabled(false);
    setMouseHitMode(gcn::HIT_NOTHING);
}

TStyleLabel::~TStyleLabel() { DropCaptionImage(); }

void TStyleLabel::DropCaptionImage()
{
    stylecomp::ReleaseImage(mpCaptionImage);
    mpCaptionImage = nullptr;
    mImageGiven = false;
}

void TStyleLabel::SetText(const std::string& text, int textId)
{
    std::string next = text;
    if (textId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            next = lang->GetMessage(textId, text, -1);
    }
    if (mUpperCase)
        next = MyUtils::ToUpper(next, false);
    next = TrimSpace(next);
    // Compared in the form the caption is stored in, after lookup, conversion and trimming: with
    // upper case on, "ok " against the caption "OK" costs no re-render.
    if (next == getCaption())
        return;
    mMessageId = textId;
    setCaption(next);
    // An image given by SetImage stands for no text; a new text replaces it at the next re-render.
    mImageGiven = false;
    mDirty = true;
}

void TStyleLabel::SetImage(gcn::Image* image)
{
    if (image == nullptr)
        return;
    // Empties the caption and clears mImageGiven, so it has to come before the flag is set below.
    // With the caption empty, a later text that is not blank counts as a change and takes the
    // image's place.
    SetText("", 0);
    stylecomp::AddImageRef(image);
    stylecomp::ReleaseImage(mpCaptionImage);
    mpCaptionImage = image;
    mImageGiven = true;
    mDirty = true;
}

void TStyleLabel::SetColor(const gcn::Color& colour)
{
    // The colour is rendered into the text texture, so a real change costs a re-render.
    if (colour == getForegroundColor())
        return;
    setForegroundColor(colour);
    mDirty = true;
}

void TStyleLabel::SetShadow(bool on, int offset, const gcn::Color& colour)
{
    mShadow = on;
    mShadowOffset = offset;
    mShadowColour = colour;
    mDirty = true;
}

void TStyleLabel::SetUpperCase(bool upperCase)
{
    mUpperCase = upperCase;
    mDirty = true;
    // Writes the caption directly instead of through SetText, so the message id and an image from
    // SetImage stay as they are.
    if (upperCase)
        setCaption(MyUtils::ToUpper(getCaption(), false));
}

void TStyleLabel::SetUseFontHeight(bool use)
{
    mUseFontHeight = use;
    mDirty = true;
}

void TStyleLabel::SetLayoutModes(int horizontal, int vertical)
{
    mHorizontalMode = horizontal;
    mVerticalMode = vertical;
}

void TStyleLabel::SetImageInset(int x, int y)
{
    mImageInsetX = x;
    mImageInsetY = y;
}

void TStyleLabel::draw(gcn::Graphics* graphics)
{
    if (mDirty)
        ReRender(graphics);
    // SetImage leaves the caption empty, hence the second test. Otherwise an empty caption ends
    // drawing here, before the background is filled.
    if (getCaption().empty() && !mImageGiven)
        return;
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (mpCaptionImage != nullptr) {
        if (textures == nullptr)
            return;
        gcn::Rectangle to;
        // An image is one box on one line, placed anew at each draw, so a changed widget size,
        // alignment or mode shows at once; text lines keep the placements stored in mLines.
        getTextBounds(to, 0, 1, 0, kLastBox);
        const SDL_Rect from{mImageInsetX, mImageInsetY, mpCaptionImage->getWidth() - mImageInsetX,
                            mpCaptionImage->getHeight() - mImageInsetY};
        textures->drawImage2(mpCaptionImage, from, SDL_Rect{to.x, to.y, to.width, to.height}, 0.0);
        textures->noteText(getCaption(), SDL_Rect{to.x, to.y, to.width, to.height}, nullptr,
                           from.w > 0 ? static_cast<double>(to.width) / from.w : 1.0, mImageGiven);
        return;
    }
    if (!stylecomp::IsNoFill(getBackgroundColor())) {
        graphics->setColor(getBackgroundColor());
        graphics->fillRectangle(gcn::Rectangle(0, 0, getWidth(), getHeight()));
    }
    if (textures == nullptr || !mpTextTexture)
        return;
    for (const auto& [source, destination] : mLines) {
        const SDL_Rect from{source.x, source.y, source.width, source.height};
        // The shadow goes first so that the line's text covers it. Both textures hold the same
        // caption, so one source rectangle serves both.
        if (mpShadowTexture)
            textures->drawImage2(mpShadowTexture.get(), from,
                                 SDL_Rect{destination.x + mShadowOffset, destination.y + mShadowOffset,
                                          destination.width, destination.height},
                                 0.0);
        textures->drawImage2(mpTextTexture.get(), from,
                             SDL_Rect{destination.x, destination.y, destination.width, destination.height}, 0.0);
        const gcn::Color& ink = getForegroundColor();
        textures->noteText(getCaption(), SDL_Rect{destination.x, destination.y, destination.width, destination.height},
                           &ink, source.width > 0 ? static_cast<double>(destination.width) / source.width : 1.0);
    }
}

void TStyleLabel::TakeCaptionImage()
{
    // An image given by SetImage stays until the text changes.
    if (mImageGiven)
        return;
    // The new reference before the old one goes: the same image must not be freed on the way.
    gcn::Image* next = nullptr;
    if (mMessageId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            next = lang->GetTextImage(mMessageId, -1);
    }
    stylecomp::ReleaseImage(mpCaptionImage);
    mpCaptionImage = next;
    // A negative id blanks the caption, and draw then shows nothing.
    if (mMessageId < 0)
        setCaption("");
}

namespace {

// Takes over the surface and frees it even when no texture could be made, so callers must read its
// size first.
std::unique_ptr<gcn::SDLTexture> TextureOf(gcn::SDLTextureGraphics* graphics, SDL_Surface* surface)
{
    SDL_Texture* texture = TCanvas::CreateTextureFromSurface(graphics->getTarget(), surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return std::make_unique<gcn::SDLTexture>(texture, true);
}

} // namespace

bool TStyleLabel::RenderText(gcn::SDLTextureGraphics* graphics)
{
    gcn::Font* font = getFont();
    const std::string& caption = getCaption();
    graphics->setFont(font);
    graphics->setColor(getForegroundColor());
    SDL_Surface* surface = graphics->drawText2(caption, 0, 0, gcn::Graphics::LEFT);
    if (surface == nullptr)
        return false;
    mNaturalWidth = surface->w;
    mLineHeight = surface->h;
    if (mUseFontHeight)
        mLineHeight = std::max(mLineHeight, font->getHeight());
    mpTextTexture = TextureOf(graphics, surface);
    if (mpTextTexture) {
        // One box per space-separated word, measured on the caption's prefixes as it was rendered.
        size_t begin = 0;
        for (;;) {
            const size_t space = caption.find(' ', begin);
            const size_t end = space == std::string::npos ? caption.size() : space;
            // Prefix widths give positions inside the one-line texture: for "ab cd" the second box
            // runs from the width of "ab " to the width of "ab cd". Two spaces in a row give a box
            // of width 0 between them.
            const int left = font->getWidth(caption.substr(0, begin));
            const int right = font->getWidth(caption.substr(0, end));
            mWordBoxes.emplace_back(left, 0, right - left, mLineHeight);
            if (space == std::string::npos)
                break;
            begin = space + 1;
        }
    }
    if (mShadow) {
        graphics->setColor(mShadowColour);
        if (SDL_Surface* shadow = graphics->drawText2(caption, 0, 0, gcn::Graphics::LEFT))
            mpShadowTexture = TextureOf(graphics, shadow);
    }
    return true;
}

void TStyleLabel::LayOutLines()
{
    if (mWordBoxes.empty())
        return;
    std::vector<size_t> starts{0};
    if (mWordWrap && mHorizontalMode != SIZE_AT_LEAST_BOX && mNaturalWidth > getWidth()) {
        // A word starts a new line when its right edge, measured from the line's first word,
        // passes the widget's width. With words at 0..40, 50..90 and 100..140 and width 100, the
        // third starts line two. A word wider than the widget is not split; it gets a line of its
        // own.
        for (size_t k = 1; k < mWordBoxes.size(); ++k)
            if (Right(mWordBoxes[k]) - mWordBoxes[starts.back()].x > getWidth())
                starts.push_back(k);
    }
    const unsigned lines = static_cast<unsigned>(starts.size());
    for (unsigned j = 0; j < lines; ++j) {
        const size_t first = starts[j];
        const size_t last = j + 1 < lines ? starts[j + 1] - 1 : mWordBoxes.size() - 1;
        gcn::Rectangle destination;
        getTextBounds(destination, j, lines, static_cast<unsigned>(first), static_cast<unsigned>(last));
        const int left = mWordBoxes[first].x;
        // Cut from the first word's left edge to the last word's right edge, which leaves out the
        // space at a break.
        mLines.emplace_back(gcn::Rectangle(left, 0, Right(mWordBoxes[last]) - left, mLineHeight), destination);
    }
}

void TStyleLabel::ReRender(gcn::Graphics* graphics)
{
    mpTextTexture.reset();
    mpShadowTexture.reset();
    // RenderText and LayOutLines append, so the old boxes and lines must be gone first.
    mWordBoxes.clear();
    mLines.clear();
    mNaturalWidth = 0;
    mLineHeight = 0;
    TakeCaptionImage();
    if (mpCaptionImage != nullptr) {
        mNaturalWidth = mpCaptionImage->getWidth();
        mLineHeight = mpCaptionImage->getHeight();
        mWordBoxes.emplace_back(0, 0, mNaturalWidth, mLineHeight);
    } else if (auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics)) {
        RenderText(textures);
    }
    LayOutLines();
    if (mHorizontalMode == SIZE_TO_TEXT || mVerticalMode == SIZE_TO_TEXT) {
        // The union of the lines and the widget's origin, so a centred text keeps its margin.
        int left = 0, top = 0, right = 0, bottom = 0;
        for (const auto& line : mLines) {
            const gcn::Rectangle& d = line.second;
            left = std::min(left, d.x);
            top = std::min(top, d.y);
            right = std::max(right, d.x + d.width);
            bottom = std::max(bottom, d.y + d.height);
        }
        // The shadow's reach is added on top: an 80 by 20 text at the origin with offset 2 makes
        // the widget 82 by 22.
        const int shadow = mShadow ? std::abs(mShadowOffset) : 0;
        if (mHorizontalMode == SIZE_TO_TEXT)
            setWidth(right - left + shadow);
        if (mVerticalMode == SIZE_TO_TEXT)
            setHeight(bottom - top + shadow);
    }
    // Cleared even when nothing could be rendered; the next attempt waits until something marks
    // the label dirty again.
    mDirty = false;
}

void TStyleLabel::getTextBounds(gcn::Rectangle& out, unsigned line, unsigned lines, unsigned first,
                                unsigned last) const
{
    out = gcn::Rectangle(0, 0, 0, 0);
    if (mWordBoxes.empty() || lines == 0)
        return;
    const size_t count = mWordBoxes.size();
    const size_t lastBox = last == kLastBox || last >= count ? count - 1 : last;
    const size_t firstBox = std::min<size_t>(first, lastBox);
    const int w = Right(mWordBoxes[lastBox]) - mWordBoxes[firstBox].x;
    const int h = mLineHeight;
    const int n = static_cast<int>(lines);
    const int widgetW = getWidth();
    const int widgetH = getHeight();
    // Fits the whole block of n lines and sets only the line step; the text's size comes from s
    // below.
    const float s0 = Smaller(Ratio(widgetW, w), Ratio(widgetH, h * n));

    int step = 0;   // from one line's box to the next
    switch (mVerticalMode) {
    case SIZE_NATURAL:
    case SIZE_TO_TEXT: step = h; break;
    case SIZE_AT_LEAST_BOX: step = std::max(widgetH / n, h); break;
    case SIZE_AT_MOST_BOX: step = std::min(widgetH / n, h); break;
    case SIZE_BOX:
    case SIZE_SCALE: step = widgetH / n; break;
    case SIZE_GROW: step = Rounded(static_cast<float>(h) * std::max(1.0f, s0)); break;
    case SIZE_SHRINK: step = Rounded(static_cast<float>(h) * std::min(1.0f, s0)); break;
    default: step = 0; break;
    }
    // Each line's box leaves room for the other lines, so the block is aligned as a whole. Two
    // natural lines of height 20 in a widget of 60 get boxes 40 high at 0 and 20; centred, they
    // start at 10 and 30. In SIZE_TO_TEXT the box is just one step high, so the widget's present
    // height does not move the lines.
    const gcn::Rectangle box(0, static_cast<int>(line) * step, widgetW,
                             mVerticalMode == SIZE_TO_TEXT ? step : widgetH - (n - 1) * step);
    // In a 200 by 60 widget, two lines of 100 by 20 give s0 = min(2, 1.5) = 1.5. Growing on both
    // axes makes the step 30 and each box 30 high, s is again 1.5, and the line becomes 150 by 30.
    const float s = Smaller(Ratio(box.width, w), Ratio(box.height, h));

    const int width = AxisSize(mHorizontalMode, w, box.width, s);
    const int height = AxisSize(mVerticalMode, h, box.height, s);
    // Codes below 0 place as their positive counterparts do, so no code makes drawing fail.
    const int vertical = ((mVerticalAlignment % 3) + 3) % 3;
    out.x = box.x + AxisOffset(static_cast<int>(getAlignment()), box.width, width, mShadow, mShadowOffset);
    out.y = box.y + AxisOffset(vertical, box.height, height, mShadow, mShadowOffset);
    out.width = width;
    out.height = height;
}

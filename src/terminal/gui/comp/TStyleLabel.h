#pragma once
// The station's text label. Beside the library label it takes a text or a message id (looked up in
// the current language of "LangMessages1", the text being the English default), shows the
// language's caption image for that id instead of the text where there is one, maps the whole
// text to upper case on request, draws a coloured drop shadow, fills its background unless the
// colour is opaque magenta, aligns vertically as well as horizontally (the library label's
// alignment), fits the text by one of eight size modes per axis, and wraps words on request.
//
// The text and its shadow are rendered once into textures the label owns, on the draw thread,
// and again only when the label is marked dirty: by a new text, colour, shadow, case or
// font-height option (and Invalidate). A change of size, font, alignment or size mode alone takes
// effect at the next re-render. Touches go through the label to the widget beneath (hit mode 2).
//
// Threads: setters only store values and the dirty flag (main loop or draw thread, which take
// turns on the GUI lock); textures, caption images and placements are made in draw.
//
// Size modes, per axis (the natural size is the rendered text's, or the caption image's):
//   0 natural, 1 at least the box, 2 at most the box, 3 the box, 4 grow to fit, 5 shrink to fit,
//   6 scale to fit, 7 natural and the widget is sized to the text at the next re-render.
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/color.hpp>
#include <guichan/rectangle.hpp>
#include <guichan/widgets/label.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gcn {
class Image;
class SDLTexture;
class SDLTextureGraphics;
} // namespace gcn

class TStyleLabel : public gcn::Label, public gcn::TWidgetExtra {
public:
    enum SizeMode : int {
        SIZE_NATURAL = 0,
        SIZE_AT_LEAST_BOX = 1,
        SIZE_AT_MOST_BOX = 2,
        SIZE_BOX = 3,
        SIZE_GROW = 4,
        SIZE_SHRINK = 5,
        SIZE_SCALE = 6,
        SIZE_TO_TEXT = 7,
    };
    // A line box of the last word box, for getTextBounds.
    static constexpr unsigned kLastBox = static_cast<unsigned>(-1);

    // The caption trimmed (no lookup, no upper case), the foreground colour, no background fill,
    // neither focusable nor reached by the tab key, and skipped by the mouse lookup.
    TStyleLabel(const std::string& caption, gcn::Color foreground);
    // Gives the caption image's reference back.
    ~TStyleLabel() override;
    TStyleLabel(const TStyleLabel&) = delete;
    TStyleLabel& operator=(const TStyleLabel&) = delete;

    // Re-renders when dirty, then draws the caption image or the background, shadow and text.
    void draw(gcn::Graphics* graphics) override;

    // The text: message textId of the current language with text as the default when textId > 0,
    // else text; in upper case when that is on; trimmed. Equal to the caption: nothing changes,
    // not even the message id. Otherwise the caption and message id change and the label is dirty.
    virtual void SetText(const std::string& text, int textId);
    // Shows the image in place of a text until the text changes; the label takes a reference of
    // its own (an image of the shared cache). Null is ignored.
    virtual void SetImage(gcn::Image* image);
    // The vertical alignment code: its remainder by 3 places the text at the top (0), the middle
    // (1) or the bottom (2). 4 at creation.
    virtual void SetAlignment(int code) { mVerticalAlignment = code; }
    virtual int GetAlignment() const { return mVerticalAlignment; }

    // Marks the label dirty when the colour differs from the foreground colour.
    void SetColor(const gcn::Color& colour);
    void SetShadow(bool on, int offset, const gcn::Color& colour);
    // On also converts the current caption at once; off does not restore it.
    void SetUpperCase(bool upperCase);
    // The line height is at least the font's height (on at creation).
    void SetUseFontHeight(bool use);
    // Takes effect at the next re-render.
    void SetWordWrap(bool wrap) { mWordWrap = wrap; }
    // Take effect at the next re-render.
    void SetLayoutModes(int horizontal, int vertical);
    void SetTextMode(int mode) { SetLayoutModes(mode, mode); }
    // Re-render at the next draw.
    void Invalidate() { mDirty = true; }
    // Where the caption image is drawn from (the rest of the image to its bottom-right corner).
    void SetImageInset(int x, int y);

    // The destination in the widget of line j of n, from word box first to word box last
    // (kLastBox: the last one), by the size modes and alignments; 0, 0, 0, 0 without word boxes or
    // lines. Throws gcn::Exception "Uknown alignment." for a horizontal alignment outside 0..2.
    void getTextBounds(gcn::Rectangle& out, unsigned line, unsigned lines, unsigned first, unsigned last) const;

    int GetMessageId() const { return mMessageId; }
    bool IsDirty() const { return mDirty; }
    bool IsUpperCase() const { return mUpperCase; }
    bool GetWordWrap() const { return mWordWrap; }
    int GetHorizontalMode() const { return mHorizontalMode; }
    int GetVerticalMode() const { return mVerticalMode; }
    bool HasShadow() const { return mShadow; }
    int GetShadowOffset() const { return mShadowOffset; }
    const gcn::Color& GetShadowColor() const { return mShadowColour; }
    // The caption image shown (null: the text is drawn).
    gcn::Image* GetCaptionImage() const { return mpCaptionImage; }
    // Of the last re-render: the size of the one-line text (or caption image), the word boxes, and
    // per line the source rectangle in the rendered text with the destination in the widget.
    int GetNaturalWidth() const { return mNaturalWidth; }
    int GetLineHeight() const { return mLineHeight; }
    const std::vector<gcn::Rectangle>& GetWordBoxes() const { return mWordBoxes; }
    const std::vector<std::pair<gcn::Rectangle, gcn::Rectangle>>& GetLinePlacements() const { return mLines; }

protected:
    // Rebuilds textures, caption image, word boxes and line placements; sizes the widget in mode 7.
    virtual void ReRender(gcn::Graphics* graphics);
    // The text textures and word boxes of the caption; false when nothing was rendered.
    bool RenderText(gcn::SDLTextureGraphics* graphics);
    // The caption image for the message id (or the one SetImage gave), with the label's reference.
    void TakeCaptionImage();
    void LayOutLines();
    void DropCaptionImage();

    gcn::Image* mpCaptionImage = nullptr;
    bool mImageGiven = false;   // the caption image came from SetImage, not from the message id
    int mImageInsetX = 0;
    int mImageInsetY = 0;
    std::vector<gcn::Rectangle> mWordBoxes;
    std::vector<std::pair<gcn::Rectangle, gcn::Rectangle>> mLines;   // source, destination
    std::unique_ptr<gcn::SDLTexture> mpTextTexture;
    std::unique_ptr<gcn::SDLTexture> mpShadowTexture;
    int mVerticalAlignment = 4;
    bool mUpperCase = false;
    bool mUseFontHeight = true;
    int mNaturalWidth = 0;
    int mLineHeight = 0;
    int mHorizontalMode = SIZE_NATURAL;
    int mVerticalMode = SIZE_NATURAL;
    bool mDirty = true;
    bool mShadow = false;
    int mShadowOffset = 0;
    gcn::Color mShadowColour{0, 0, 0, 255};
    bool mWordWrap = false;
    int mMessageId = 0;
};

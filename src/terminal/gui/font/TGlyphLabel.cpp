/*
 * Shows a text as one texture that is kept between frames. The setters store values; Render
 * rebuilds the texture when the text or alignment differs from what was last rendered, or when
 * there is no texture yet. Draw calls Render first, then works out the target rectangle again on
 * each visible frame, so position, fit, offset, scale, angle and alpha can change without
 * rendering the text anew. The font is usually borrowed from the shared list, while the texture
 * belongs to the label.
 */
#include "gui/font/TGlyphLabel.h"

#include "gui/TAppGuiModule.h"
#include "gui/font/BitmapFont.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

using wsfwk_sdl2::TCanvas;

TGlyphLabel::TGlyphLabel(SDL_Renderer* renderer, int x, int y, int width, int height, const std::string& text,
                         const std::string& fontName, const std::string& name)
    : TGuiComponent(renderer, x, y, width, height, name)
{
    mpFont = BitmapFont::Find(fontName);
    if (mpFont == nullptr) {
        auto font = std::make_unique<BitmapFont>(GetGuiRenderer(), fontName, fontName + ".fnt");
        mpFont = font.get();
        // Exactly one owner must remain: a listed font is released to the list, since keeping it
        // here too would delete it twice.
        if (!font->IsListed())
            mOwnFont = std::move(font);
        else
            font.release();   // the list of fonts owns it now
    }
    SetText(text);
}

TGlyphLabel::~TGlyphLabel()
{
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
    mpTexture = nullptr;
}

void TGlyphLabel::SetAlignment(int32_t code)
{
    // RenderText aligns the lines inside the texture by this code, so moving the rectangle alone
    // would not be enough.
    mAlignment = code;
    mDirty = true;
}

void TGlyphLabel::SetOffset(int32_t x, int32_t y)
{
    mOffsetX = x;
    mOffsetY = y;
}

void TGlyphLabel::SetScale(double x, double y)
{
    mScaleX = static_cast<float>(x);
    mScaleY = static_cast<float>(y);
}

void TGlyphLabel::SetScaleToFit(bool on)
{
    mFitToSize = on;
    // Both fit setters write the same two flags, so the later call wins and either one can switch
    // fitting off.
    mNeverEnlarge = false;
}

void TGlyphLabel::SetFitToSize(bool on)
{
    mFitToSize = on;
    mNeverEnlarge = on;
}

void TGlyphLabel::SetFont(const std::string& fontName)
{
    // The texture stays as it is until the next rendering; if no font was found, that rendering
    // leaves the label blank.
    mpFont = BitmapFont::Find(fontName);
}

void TGlyphLabel::Render()
{
    if (!mDirty && mText == mRenderedText && mpTexture != nullptr)
        return;
    mRenderedText = mText;
    // The old texture goes before the early return below, so an emptied text leaves nothing behind
    // to draw.
    if (mpTexture != nullptr)
        TCanvas::DestroyTexture(mpTexture);
    mpTexture = nullptr;
    mDirty = false;
    if (mRenderedText.empty() || mpFont == nullptr)
        return;
    mpTexture = mpFont->RenderText(GetGuiRenderer(), mRenderedText, &mTextWidth, &mTextHeight, mAlignment);
    ++mRenderCount;
}

void TGlyphLabel::Draw()
{
    if (!mVisible)
        return;
    Render();
    if (mRenderedText.empty() || mpTexture == nullptr)
        return;

    int x = mDstRect.x;
    int y = mDstRect.y;
    if (mpParent != nullptr) {
        // With a parent, the relative position is scaled and added to the parent's: 10 at scale 2
        // under a parent at 100 gives 120.
        x = static_cast<int>(static_cast<float>(mRelX) * mScaleX + static_cast<float>(mpParent->GetX()));
        y = static_cast<int>(static_cast<float>(mRelY) * mScaleY + static_cast<float>(mpParent->GetY()));
    }
    float boxWidth = static_cast<float>(mDstRect.w);
    float boxHeight = static_cast<float>(mDstRect.h);
    float textWidth = static_cast<float>(mTextWidth);
    float textHeight = static_cast<float>(mTextHeight);

    if (mFitToSize) {
        // The smaller ratio keeps the proportions: a 200x20 text in a 100x40 box gets min(0.5, 2)
        // = 0.5 and becomes 100x10.
        double ratio = std::min(static_cast<double>(boxWidth) / textWidth, static_cast<double>(boxHeight) / textHeight);
        if (mNeverEnlarge && ratio > 1.0)
            ratio = 1.0;
        textWidth = static_cast<float>(textWidth * ratio);
        textHeight = static_cast<float>(textHeight * ratio);
    } else {
        // Growing the box to the text keeps the alignment shifts below from going negative, so an
        // overlong text starts at the box's left edge.
        boxWidth = std::max(boxWidth, textWidth);
        boxHeight = std::max(boxHeight, textHeight);
    }

    // The code is row * 3 + column: 5 gives column 2 and row 1, right and middle. Other codes stay
    // at the top left.
    if (mAlignment >= 0 && mAlignment <= 8) {
        const int column = mAlignment % 3;
        const int row = mAlignment / 3;
        if (column == 1)
            x = static_cast<int>((boxWidth - textWidth) / 2.0f + static_cast<float>(x));
        else if (column == 2)
            x = static_cast<int>(boxWidth - textWidth + static_cast<float>(x));
        if (row == 1)
            y = static_cast<int>((boxHeight - textHeight) / 2.0f + static_cast<float>(y));
        else if (row == 2)
            y = static_cast<int>(boxHeight - textHeight + static_cast<float>(y));
    }
    x += mOffsetX;
    y += mOffsetY;
    SDL_Rect destination{x, y, static_cast<int>(textWidth), static_cast<int>(textHeight)};

    // A scale with either factor exactly 1 draws unscaled.
    if (mScaleX != 1.0f && mScaleY != 1.0f) {
        // Without a parent, a text 100 wide at x 50 with scale 1.5 becomes 150 wide at x 25, its
        // centre still at 100.
        const float scaledWidth = std::round(mScaleX * textWidth);
        const float scaledHeight = std::round(mScaleY * textHeight);
        if (mpParent == nullptr) {
            // Grows about its centre; with a parent the top left corner stays.
            destination.x = static_cast<int>(static_cast<float>(x) - (scaledWidth - textWidth) / 2.0f);
            destination.y = static_cast<int>(static_cast<float>(y) - (scaledHeight - textHeight) / 2.0f);
        }
        destination.w = static_cast<int>(scaledWidth);
        destination.h = static_cast<int>(scaledHeight);
    }

    mDrawnRect = destination;
    SDL_SetTextureAlphaMod(mpTexture, static_cast<Uint8>(mAlpha));
    SDL_Renderer* renderer = GetGuiRenderer();
    if (mAngle > 0.0)
        TCanvas::CopyEx(renderer, mpTexture, nullptr, &destination, mAngle, nullptr, SDL_FLIP_NONE);
    else
        TCanvas::Copy(renderer, mpTexture, nullptr, &destination);
}

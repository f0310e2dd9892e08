/*
 * Draws a choice button and decides how presses and clicks change its selection. A press or click
 * changes the selection first and then distributes the action; the next draw asks PickImage for
 * the image and colour that fit the active, selected and focused state. The glyph labels, if they
 * were made, send drawing to DrawGlyph, otherwise DrawRadioButton writes a cached TrueType
 * caption. Images are held by reference through ReplaceImage, while the sprite is only borrowed.
 * Going inactive swaps the action id, so the saved id must survive until the button is active
 * again.
 */
#include "gui/comp/TStyleRadioButton.h"

#include "fwk/app/TApplication.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleSprite.h"
#include "gui/font/BitmapFont.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/exception.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr int32_t kLayoutQuendo = 8;
// A new caption that meets a full cache of eight empties it and starts again with one entry.
constexpr size_t kCachedCaptions = 8;

} // namespace

TStyleRadioButton::TStyleRadioButton(const std::string& caption, const gcn::Color& captionColour)
    : gcn::RadioButton(caption, "", false)
{
    // A font of another kind gives null here, and Caption then draws nothing. Both lines share
    // this font until the font hooks below change it.
    mpFont1 = dynamic_cast<gcn::SDLTrueTypeFont*>(getFont());
    mpFont2 = mpFont1;
    setFrameSize(4);
    InitColours(captionColour);
    // The button starts selected although the library constructor was given false. The group name
    // is still empty, so no other button is deselected.
    SetSelected(true);
    setFocusable(false);
    setTabInEnabled(false);
    mAlignment = 1;
}

TStyleRadioButton::TStyleRadioButton(const std::string& caption, gcn::Container* parent, int x, int y, int width,
                                     int height, const std::string& fontName)
    : gcn::RadioButton(caption, "", false)
{
    mAlignment = 0;
    // Without a GUI the glyph labels stay empty, and SetCaption and draw test for that and use the
    // TrueType way.
    if (gApplication == nullptr || gApplication->GetGui() == nullptr)
        return;
    setFrameSize(4);
    InitColours(gcn::Color(0xffffff));
    SetSelected(true);
    setFocusable(false);
    setTabInEnabled(false);
    // In that layout the first label keeps 35 pixels from each edge: a button 200 wide leaves it
    // 200 - 70 = 130.
    const int inset = LayoutVariant == kLayoutQuendo ? 35 : 0;
    int px = 0;
    int py = 0;
    // The labels get absolute coordinates: with the parent at 100, x = 20 and an inset of 35, the
    // first label starts at 155.
    if (parent != nullptr)
        parent->getAbsolutePosition(px, py);
    SDL_Renderer* renderer = GetGuiRenderer();
    pGlyphLabel = std::make_unique<TStyleGlyphLabel>(parent, renderer, px + x + inset, py + y + inset, width - 2 * inset,
                                                     height - 2 * inset, caption, fontName,
                                                     "TStyleRadioButton::pGlyphLabel");
    pGlyphLabel->SetAlignment(4);
    pGlyphLabel->SetFitToSize(true);
    // The second line's label covers the button's lower half over the full width, without the
    // inset.
    pGlyphLabelLine2 = std::make_unique<TStyleGlyphLabel>(parent, renderer, px + x, py + y + height / 2, width,
                                                          height / 2, "", fontName,
                                                          "TStyleRadioButton::pGlyphLabelLine2");
    pGlyphLabelLine2->SetAlignment(4);
    pGlyphLabelLine2->SetScaleToFit(true);
    pGlyphLabelLine2->SetFitToSize(true);
    // Hidden as widgets, because DrawGlyph draws them itself on top of the button's image.
    pGlyphLabel->setVisible(false);
    pGlyphLabelLine2->setVisible(false);
}

TStyleRadioButton::~TStyleRadioButton()
{
    // Emptying a slot gives back the reference its setter took.
    for (gcn::Image** slot : {&mpImageNormal, &mpImageHighlight, &mpImagePressed, &mpImageDisabled})
        ReplaceImage(*slot, nullptr);
}

void TStyleRadioButton::InitColours(const gcn::Color& colour)
{
    mCaptionColor = colour;
    mSelectedColor = colour;
    // The caption colour dimmed to 0.6, so a component of 100 becomes 60.
    mInactiveColor = colour * 0.6f;
}

void TStyleRadioButton::ReplaceImage(gcn::Image*& slot, gcn::Image* image)
{
    // Setting the image already held must not touch its reference count.
    if (slot == image)
        return;
    // Both helpers have to accept null: the destructor passes a null image and a slot starts out
    // null. The new reference is taken before the old one is given up.
    stylecomp::AddImageRef(image);
    stylecomp::ReleaseImage(slot);
    slot = image;
}

void TStyleRadioButton::SetImageNormal(gcn::Image* image) { ReplaceImage(mpImageNormal, image); }
void TStyleRadioButton::SetImageHighlight(gcn::Image* image) { ReplaceImage(mpImageHighlight, image); }
void TStyleRadioButton::SetImagePressed(gcn::Image* image) { ReplaceImage(mpImagePressed, image); }
void TStyleRadioButton::SetImageDisabled(gcn::Image* image) { ReplaceImage(mpImageDisabled, image); }

void TStyleRadioButton::SetSprite(TStyleSprite* sprite)
{
    mpSprite = sprite;
    if (sprite == nullptr)
        return;
    sprite->setVisible(false);
    // The sprite is raised first and the button second, so that the button ends up above its
    // sprite.
    sprite->requestMoveToTop();
    requestMoveToTop();
}

void TStyleRadioButton::SetCaption(const std::string& text)
{
    // With glyph labels the text goes to the first label alone, and getCaption keeps the text of
    // the construction.
    if (pGlyphLabel)
        pGlyphLabel->SetText(text, 0);
    else
        setCaption(text);
}

void TStyleRadioButton::RefreshFont() { stylecomp::TakeSecondCaptionFont(getFont(), mpFont2); }

void TStyleRadioButton::fontChanged() { stylecomp::FollowCaptionFont(getFont(), mpFont1, mpFont2); }

bool TStyleRadioButton::IsActive() { return stylecomp::IsActiveButton(this, mActive); }

void TStyleRadioButton::SendKeyLight()
{
    // A key light state other than 0 wins over the active state. With 0 the light follows the
    // button: 1 while active, 0 while not.
    const uint32_t state = mKeyLight != 0 ? mKeyLight : (IsActive() ? 1u : 0u);
    stylecomp::PostKeyLight(state, mKeyIndex);
}

void TStyleRadioButton::SetActive(bool active)
{
    // Needed for more than speed: a second SetActive(false) would save the disabled id over the
    // button's own, which would then be lost.
    if (active == mActive)
        return;
    if (active) {
        // The saved id overwrites whatever id was set while the button was inactive.
        setActionEventId(mSavedActionId);
    } else {
        mSavedActionId = getActionEventId();
        setActionEventId(stylecomp::kDisabledActionId);
    }
    // Set before the key light is sent, as SendKeyLight reads the state through IsActive.
    mActive = active;
    if (mKeyIndex != 0)
        SendKeyLight();
}

void TStyleRadioButton::SetKeyLight(uint8_t state)
{
    if (state == mKeyLight)
        return;
    mKeyLight = state;
    SendKeyLight();
}

void TStyleRadioButton::mousePressed(gcn::MouseEvent& /*event*/)
{
    // An inactive button is neither selected by a press nor sends its parked id.
    if (!IsActive())
        return;
    if (mSelectOnPress && !isSelected()) {
        // Selected before the action goes out, so listeners already see the new state. A press on
        // the selected button sends nothing.
        SetSelected(true);
        distributeActionEvent();
    }
}

void TStyleRadioButton::mouseClicked(gcn::MouseEvent& event)
{
    if (IsActive()) {
        if (mDeselectOnClick && isSelected()) {
            SetSelected(false);
            distributeActionEvent();
            // Without this return the library's click handler would select the button again.
            return;
        }
        gcn::RadioButton::mouseClicked(event);
    }
    // Runs for an inactive button too. It raises the selected button of the group, which need not
    // be the one clicked; sprite first, so the button stays above it.
    if (LayoutVariant == kLayoutQuendo && !getGroup().empty()) {
        const auto range = mGroupMap.equal_range(getGroup());
        for (auto it = range.first; it != range.second; ++it) {
            // The library's map holds radio buttons of every kind under the group name; those of
            // another class are skipped.
            auto* button = dynamic_cast<TStyleRadioButton*>(it->second);
            if (button == nullptr || !button->isSelected())
                continue;
            if (button->mpSprite != nullptr)
                button->mpSprite->requestMoveToTop();
            button->requestMoveToTop();
        }
    }
}

SDL_Rect TStyleRadioButton::GetDrawnImageRect() const { return SDL_Rect{mDrawnX, mDrawnY, mDrawnW, mDrawnH}; }

bool TStyleRadioButton::PickImage(gcn::Image*& image, bool& enlarged, gcn::Color& colour)
{
    enlarged = false;
    // Inactive looks are tried in order: the disabled image, the pressed image if selected, the
    // normal image. If the one reached is null, the result is false and the callers draw no
    // caption either.
    if (!IsActive()) {
        colour = mInactiveColor;
        if (mpImageDisabled != nullptr)
            image = mpImageDisabled;
        else if (isSelected() && mpImagePressed != nullptr) {
            // The selected face is the dark one: its caption dimmed, not the plain caption's.
            image = mpImagePressed;
            colour = mSelectedColor * 0.6f;
        } else
            image = mpImageNormal;
        return image != nullptr;
    }
    if (isSelected()) {
        colour = mSelectedColor;
        // The highlight image needs the focus, which both constructors turn off; the pressed image
        // is the usual selected look.
        image = isFocused() && mpImageHighlight != nullptr ? mpImageHighlight : mpImagePressed;
        enlarged = true;
    } else {
        colour = mCaptionColor;
        image = mpImageNormal;
    }
    // True even when the image is null: DrawRadioButton then still writes the caption, while
    // DrawGlyph tests the image itself.
    return true;
}

void TStyleRadioButton::draw(gcn::Graphics* base)
{
    // Cleared first, so a draw that returns early reports no image.
    mpDrawnImage = nullptr;
    if (!stylecomp::IsVisibleInAll(this))
        return;
    auto* graphics = dynamic_cast<gcn::SDLTextureGraphics*>(base);
    if (graphics == nullptr)
        return;
    if (mpSprite != nullptr) {
        if (isSelected()) {
            // Reset only when the sprite was hidden, so its animation restarts at a new selection
            // and not at every frame.
            if (!mpSprite->GetVisible())
                mpSprite->Reset();
            mpSprite->Show();
            mpSprite->draw(graphics);
        } else {
            mpSprite->Hide();
        }
    }
    if (pGlyphLabel)
        DrawGlyph(graphics);
    else
        DrawRadioButton(graphics);
}

const gcn::SDLTexture* TStyleRadioButton::Caption(gcn::SDLTextureGraphics* graphics, const std::string& text,
                                                  gcn::SDLTrueTypeFont* font, const gcn::Color& colour)
{
    if (text.empty() || font == nullptr)
        return nullptr;
    // Fonts are compared by pointer, and a change of text, font or colour makes a new entry.
    for (const CachedCaption& c : mCaptions) {
        if (c.font == font && c.colour == colour && c.text == text)
            return c.texture.get();
    }
    // This destroys textures handed out before, so a caller must draw a caption before asking for
    // the next one. Growth of the vector alone is harmless, as the textures live behind unique
    // pointers.
    if (mCaptions.size() >= kCachedCaptions)
        mCaptions.clear();
    graphics->setFont(font);
    graphics->setColor(colour);
    std::unique_ptr<gcn::SDLTexture> texture;
    if (SDL_Surface* surface = graphics->drawText2(text, 0, 0, gcn::Graphics::LEFT)) {
        SDL_Texture* t = TCanvas::CreateTextureFromSurface(graphics->getTarget(), surface);
        SDL_FreeSurface(surface);
        if (t != nullptr) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            texture = std::make_unique<gcn::SDLTexture>(t, true);
            ++mCaptionRenders;
        }
    }
    // A failed rendering is stored as well, with a null texture, so it is not tried again at every
    // frame.
    mCaptions.push_back(CachedCaption{text, font, colour, std::move(texture)});
    return mCaptions.back().texture.get();
}

void TStyleRadioButton::DrawRadioButton(gcn::SDLTextureGraphics* graphics)
{
    // The anchor of the text for left, centre and right: 4, 60 and 116 in a button 120 wide.
    // SetAlignment does not check its value, so an unknown one throws here, before the graphics'
    // settings are changed.
    int x = 0;
    switch (mAlignment) {
    case 0: x = 4; break;
    case 1: x = getWidth() >> 1; break;
    case 2: x = getWidth() - 4; break;
    default: throw gcn::Exception("Unknown alignment.", "drawRadioButton", __FILE__, __LINE__);
    }
    const int fh = getFont() != nullptr ? getFont()->getHeight() : 0;
    // Centres one line: height 60 and font height 20 give 30 - 10 = 20.
    int y = (getHeight() >> 1) - (fh >> 1);
    x += mCaptionOffsetX;
    y += mCaptionOffsetY;
    // These two settings stay on the shared graphics, so they are reset at the end for whatever is
    // drawn next.
    graphics->setShrinkToFit(true);
    graphics->setTextMargin(mImageBorder);
    gcn::Image* image = nullptr;
    bool enlarged = false;
    gcn::Color colour;
    if (PickImage(image, enlarged, colour)) {
        if (image != nullptr) {
            mpDrawnImage = image;
            // The image grows around its centre: mGrow 10 turns 100 x 40 at 0,0 into 110 x 50 at
            // -5,-5.
            if (enlarged) {
                const int half = mGrow >> 1;
                mDrawnX = -half;
                mDrawnY = -half;
                mDrawnW = image->getWidth() + mGrow;
                mDrawnH = image->getHeight() + mGrow;
                graphics->drawImage(image, 0, 0, -half, -half, mDrawnW, mDrawnH, 0.0, false);
            } else {
                mDrawnX = 0;
                mDrawnY = 0;
                mDrawnW = image->getWidth();
                mDrawnH = image->getHeight();
                graphics->drawImage(image, 0, 0);
            }
        }
        const auto alignment = static_cast<gcn::Graphics::Alignment>(mAlignment);
        const bool twoLines = !mCaptionLine2.empty() && mTwoLines;
        if (twoLines) {
            // The lines move apart from the single line's place: with y = 20, font height 20 and
            // mLineGap 4 they stand at 8 and 32.
            const int gap = mLineGap >> 1;
            if (const gcn::SDLTexture* t = Caption(graphics, getCaption(), mpFont1, colour))
                graphics->drawImageText(t, x, y - (fh >> 1) - gap, getWidth(), getHeight(), alignment, true);
            if (const gcn::SDLTexture* t = Caption(graphics, mCaptionLine2, mpFont2 != nullptr ? mpFont2 : mpFont1, colour))
                graphics->drawImageText(t, x, y + (fh >> 1) + gap, getWidth(), getHeight(), alignment, true);
        } else if (const gcn::SDLTexture* t = Caption(graphics, getCaption(), mpFont1, colour)) {
            graphics->drawImageText(t, x, y, getWidth(), getHeight(), alignment, true);
        }
    }
    graphics->setShrinkToFit(false);
    graphics->setTextMargin(0);
}

void TStyleRadioButton::DrawGlyph(gcn::SDLTextureGraphics* graphics)
{
    gcn::Image* image = nullptr;
    bool enlarged = false;
    gcn::Color colour;
    // Unlike the TrueType way, no image means no caption here. The colour PickImage chose is not
    // used; the graphics' colour is set for an inactive button only.
    if (!PickImage(image, enlarged, colour) || image == nullptr)
        return;
    mpDrawnImage = image;
    mDrawnX = 0;
    mDrawnY = 0;
    mDrawnW = image->getWidth();
    mDrawnH = image->getHeight();
    graphics->drawImage(image, 0, 0);
    if (!IsActive())
        graphics->setColor(mInactiveColor);
    const int cx = mCaptionOffsetX;
    const int cy = mCaptionOffsetY;
    if (!mCaptionLine2.empty() && mTwoLines) {
        pGlyphLabelLine2->SetText(mCaptionLine2, 0);
        // Only the first line is raised, by half its glyph height (24 gives 12), because the
        // second label already lies in the lower half.
        const int g1 = pGlyphLabel->GetFont() != nullptr ? pGlyphLabel->GetFont()->GetMaxGlyphHeight() : 0;
        pGlyphLabel->SetOffset(cx, cy - (g1 >> 1));
        pGlyphLabelLine2->SetOffset(cx, cy);
        pGlyphLabel->draw(graphics);
        pGlyphLabelLine2->draw(graphics);
    } else {
        pGlyphLabel->SetOffset(cx, cy);
        pGlyphLabel->draw(graphics);
    }
}

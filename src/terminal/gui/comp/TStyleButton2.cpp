/*
 * Shows a push button and turns presses into action events. Its caption takes one of three forms:
 * textures rendered from a TrueType font, glyph labels, or ready-made face pictures. Caption
 * changes mark the button dirty, drawLogic lays the caption out while the button is visible, and
 * draw picks a look from the button's state and paints it. The button listens to its own action
 * event for the click sound and the pressed look, and FrameEnd clears that state and drives the
 * auto-repeat. Being disabled is expressed by swapping the action id for a special one, with the
 * real id kept aside.
 */
#include "gui/comp/TStyleButton2.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/font/BitmapFont.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"
#include "fwk/platform/TCanvas.h"

#include <guichan/exception.hpp>
#include <guichan/mouseevent.hpp>
#include <guichan/widgets/container.hpp>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using wsfwk_sdl2::TCanvas;

namespace {

// Darkens each channel by 151 and stops at 0: (255, 200, 100) becomes (104, 49, 0). The result is
// opaque whatever the alpha of the input.
gcn::Color InactiveOf(const gcn::Color& c)
{
    return gcn::Color(std::max(0, c.r - 0x97), std::max(0, c.g - 0x97), std::max(0, c.b - 0x97), 255);
}

bool HasGui() { return gApplication != nullptr && gApplication->GetGui() != nullptr; }

// The overload with an error code returns false for a missing or unreadable path instead of
// throwing.
bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

gcn::Image* LoadFace(const std::string& path)
{
    // A failed load becomes null, which the drawing code treats as no picture, so a bad file does
    // not stop the GUI.
    try {
        return gcn::TImage::load(path, true, 1);
    } catch (const gcn::Exception& e) {
        std::printf("Can not load: %s (%s)\n", path.c_str(), e.getMessage().c_str());
        return nullptr;
    }
}

} // namespace

TStyleButton2::TStyleButton2(const std::string& caption, const gcn::Color& captionColour, const std::string& clickSound)
    : gcn::Button(caption), mCaptionColor(captionColour), mInactiveColor(InactiveOf(captionColour)), mCaption(caption)
{
    // Tasks that run later hold a weak reference to this and can tell from it whether the button
    // still exists.
    mAlive = std::make_shared<TStyleButton2*>(this);
    mClickSound = clickSound;
    // Without a GUI the constructor ends before Init, so such a button has no fonts and does not
    // listen to its own action event.
    if (!HasGui())
        return;
    setForegroundColor(captionColour);
    Init(caption, clickSound);
    mpFont1 = dynamic_cast<gcn::SDLTrueTypeFont*>(getFont());
    mpFont2 = mpFont1;
    mCaptionDirty = true;
}

TStyleButton2::TStyleButton2(const std::string& caption, gcn::Container* parent, int x, int y, int width, int height,
                             const std::string& fontName, const std::string& clickSound)
    : gcn::Button(caption), mCaption(caption)
{
    mAlive = std::make_shared<TStyleButton2*>(this);
    mClickSound = clickSound;
    mCaptionDirty = false;
    setPosition(x, y);
    if (!HasGui())
        return;
    Init(caption, clickSound);
    mCaptionDirty = false;
    // The labels are placed in absolute coordinates: with the parent at (100, 50), a button at
    // (10, 20) gets its label at (110, 70). The second label covers the lower half of the button.
    int px = 0;
    int py = 0;
    if (parent != nullptr)
        parent->getAbsolutePosition(px, py);
    SDL_Renderer* renderer = GetGuiRenderer();
    pGlyphLabel = std::make_unique<TStyleGlyphLabel>(parent, renderer, px + x, py + y, width, height, caption, fontName,
                                                     "TStyleButton2::pGlyphLabel");
    pGlyphLabelLine2 = std::make_unique<TStyleGlyphLabel>(parent, renderer, px + x, py + y + height / 2, width,
                                                          height / 2, "", fontName, "TStyleButton2::pGlyphLabelLine2");
    // The labels stay invisible as widgets; DrawGlyph calls their draw itself, after the button's
    // picture, so that the text ends up on top.
    pGlyphLabel->setVisible(false);
    pGlyphLabelLine2->setVisible(false);
}

void TStyleButton2::Init(const std::string& caption, const std::string& clickSound)
{
    setFrameSize(4);
    mType = "button";
    setFocusable(false);
    setTabInEnabled(false);
    stylecomp::FindLangMessages();
    mClickSound = clickSound;
    mCaption = caption;
    mTextId = 0;
    mRequestedLine2.clear();
    // The button is its own listener, and this is how action() gets called on a click, on Activate
    // and on an auto-repeat.
    addActionListener(this);
}

TStyleButton2::~TStyleButton2()
{
    // Reset before anything else, so that a task still waiting finds the button gone and does
    // nothing.
    mAlive.reset();
    for (gcn::Image** slot : {&mpImageNormal, &mpImageHighlight, &mpImagePressed, &mpImageDisabled, &mpIcon})
        ReplaceImage(*slot, nullptr);
    stylecomp::ReleaseImage(mpCaptionImage);
    mpCaptionImage = nullptr;
    ReleaseFaces();
    removeActionListener(this);
}

// Each slot holds one reference of its own: the new image's is taken, then the old one's is given
// back. Setting the image that is already there changes no count, and null just empties the slot.
void TStyleButton2::ReplaceImage(gcn::Image*& slot, gcn::Image* image)
{
    if (slot == image)
        return;
    stylecomp::AddImageRef(image);
    stylecomp::ReleaseImage(slot);
    slot = image;
}

void TStyleButton2::SetImageNormal(gcn::Image* image) { ReplaceImage(mpImageNormal, image); }
void TStyleButton2::SetImageHighlight(gcn::Image* image) { ReplaceImage(mpImageHighlight, image); }
void TStyleButton2::SetImagePressed(gcn::Image* image) { ReplaceImage(mpImagePressed, image); }
void TStyleButton2::SetImageDisabled(gcn::Image* image) { ReplaceImage(mpImageDisabled, image); }
void TStyleButton2::SetIcon(gcn::Image* image) { ReplaceImage(mpIcon, image); }

// Gives back the references to the three faces and nulls the pointers, so calling it twice in a
// row releases nothing twice.
void TStyleButton2::ReleaseFaces()
{
    for (gcn::Image** face : {&mpFaceN, &mpFaceC, &mpFaceD}) {
        if (*face != nullptr)
            gcn::TImage::Release(static_cast<gcn::TImage*>(*face));
        *face = nullptr;
    }
}

void TStyleButton2::SetGlyphScale(float scale)
{
    if (pGlyphLabel)
        pGlyphLabel->SetScale(scale, scale);
}

void TStyleButton2::SetCaption(const std::string& text, int32_t textId)
{
    // With a text id the translation is shown, and the given text is handed along as the default.
    // Without a language module, or with an id of 0 or below, the text is used as it is.
    std::string shown = text;
    if (textId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            shown = lang->GetMessage(textId, text, -1);
    }
    if (shown != getCaption())
        mCaptionDirty = true;
    if (textId != mTextId)
        mCaptionDirty = true;
    mTextId = textId;
    mCaption = shown;
    // The glyph label gets the untranslated text together with the id, not the string looked up
    // above.
    if (pGlyphLabel)
        pGlyphLabel->SetText(text, textId);
}

void TStyleButton2::SetCaptionLine2Colour(const gcn::Color& colour)
{
    // The flag is needed beside the colour: the first colour set must count even if it equals the
    // member's initial value.
    if (mHasLine2Color && mLine2Color == colour)
        return;
    mLine2Color = colour;
    mHasLine2Color = true;
    mCaptionDirty = true;
}

void TStyleButton2::SetCaptionLine2(const std::string& text)
{
    // The comparison is with the line last laid out, not the last one requested, because the
    // request takes effect only in LayOutCaption.
    if (text != mShownLine2)
        mCaptionDirty = true;
    mRequestedLine2 = text;
}

// Just checks that the normal face exists and remembers the path; the pictures are loaded by
// DrawFaces at the next draw. When the file is missing, the button goes back to a text caption,
// translated if a language module is there.
void TStyleButton2::SetCaptionImage(const std::string& text, int32_t textId)
{
    ReleaseFaces();
    if (textId > 0) {
        TLangMessages* lang = stylecomp::FindLangMessages();
        int language = mLanguage;
        if (language == -1 && lang != nullptr)
            language = lang->GetCurrentLanguage();
        const std::string base = MyUtils::GetResourcePath() + "/TextImages/" + std::to_string(language) + "/" +
                                 std::to_string(textId);
        if (FileExists(base + "N.png")) {
            mFaceBase = base;
            mImageMode = true;
        } else {
            std::printf("Can not load: %s\n", (base + "N.png").c_str());
            mImageMode = false;
            std::string caption = lang != nullptr ? lang->GetMessage(textId, text, mLanguage) : text;
            setCaption(caption);
            if (mCaption.empty())
                setCaption(text);
        }
    } else if (textId == 0) {
        setCaption(text);
    } else {
        setCaption("");
    }
}

void TStyleButton2::SetKeyLight(uint8_t state)
{
    if (state == mKeyLight)
        return;
    mKeyLight = state;
    SendKeyLight();
}

void TStyleButton2::SendKeyLight()
{
    // A light state set explicitly wins. With state 0 the light follows the action id: 1 while the
    // button can act, 0 while the disabled id is in place.
    const uint32_t state = mKeyLight != 0 ? mKeyLight : (getActionEventId() != stylecomp::kDisabledActionId ? 1u : 0u);
    stylecomp::PostKeyLight(state, mKeyIndex);
}

void TStyleButton2::SetActive(bool active)
{
    // The check on mActive matters: a second call with false would save the disabled id as the
    // button's own, and the real one would be lost.
    if (!active && mActive) {
        // A latched button keeps its own id for when it is active again.
        if (!mLatchedActionId.empty()) {
            mSavedActionId = mLatchedActionId;
            mLatchedActionId.clear();
        } else {
            mSavedActionId = getActionEventId();
        }
        // The id is swapped before SendKeyLight, which reads it to choose the light. The same
        // order holds when the button becomes active again.
        setActionEventId(stylecomp::kDisabledActionId);
        if (mKeyIndex != 0)
            SendKeyLight();
        mActive = false;
        if (mLongPressTime != 0 && mSelected)
            mSelected = false;
    } else if (active && !mActive) {
        setActionEventId(mSavedActionId);
        if (mKeyIndex != 0)
            SendKeyLight();
        mActive = true;
    }
}

bool TStyleButton2::IsActive() { return stylecomp::IsActiveButton(this, mActive); }

bool TStyleButton2::IsShown() { return stylecomp::IsVisibleInAll(this); }

void TStyleButton2::Activate() { distributeActionEvent(); }

void TStyleButton2::action(const gcn::ActionEvent& /*event*/)
{
    // An inactive button still sends events carrying the disabled id; this keeps them from playing
    // the sound or showing a click.
    if (!IsActive())
        return;
    stylecomp::PlaySound(mClickSound);
    mClicked = true;
}

void TStyleButton2::RefreshFont() { stylecomp::TakeSecondCaptionFont(getFont(), mpFont2); }

void TStyleButton2::fontChanged()
{
    if (stylecomp::FollowCaptionFont(getFont(), mpFont1, mpFont2))
        mCaptionDirty = true;
}

void TStyleButton2::mousePressed(gcn::MouseEvent& event)
{
    if (!IsActive())
        return;
    mLastPress = MyUtils::GetTicks();
    // The start is kept if a press is already running, while mLastPress moves on. Repeated presses
    // thus extend the hold in FrameEnd without restarting the repeat delay.
    if (mPressStart == 0)
        mPressStart = mLastPress;
    mPressedFlag = true;
    mHasMouse = true;
    gcn::Button::mousePressed(event);
}

void TStyleButton2::mouseReleased(gcn::MouseEvent& event)
{
    if (!IsActive())
        return;
    uint32_t start = mPressStart;
    // A hold that lasted long enough latches the button. The id is swapped before the base class
    // handles the release, so the action event of this release goes out with the disabled id.
    if (mLongPressTime != 0 && !mSelected && MyUtils::TimeElapsed(start, static_cast<uint32_t>(mLongPressTime), false)) {
        mSelected = true;
        mLatchedActionId = getActionEventId();
        setActionEventId(stylecomp::kDisabledActionId);
    } else if (mLongPressTime != 0 && mSelected && gApplication != nullptr) {
        // Releasing a latched button unlatches it through a task. The button may be destroyed
        // before the task runs, so the task carries a weak reference and does nothing once that
        // has expired.
        std::weak_ptr<TStyleButton2*> alive = mAlive;
        auto* task = new wsfwk_sdl2::TtthLambda(
            [alive] {
                if (auto self = alive.lock())
                    (*self)->OnLongPressDisable();
            },
            1, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TStyleButton2::OnLongPressDisable,1");
        // A null result means the task was not taken over, so it still has to be deleted here.
        if (gApplication->AddTask(task, 0) == nullptr)
            delete task;
    }
    mPressStart = 0;
    gcn::Button::mouseReleased(event);
    mHasMouse = false;
    mPressedFlag = false;
    mClicked = false;
}

void TStyleButton2::OnLongPressDisable()
{
    mSelected = false;
    // SetActive(false) may have emptied the latched id in the meantime by moving it to the saved
    // one. Restoring an empty id would then wipe out the disabled one.
    if (!mLatchedActionId.empty()) {
        setActionEventId(mLatchedActionId);
        mLatchedActionId.clear();
    }
}

TStyleButton2::Look TStyleButton2::CurrentLook()
{
    // Inactive outranks pressed, so a button disabled in the middle of a press changes its look at
    // once.
    if (!IsActive() || mLookInactive)
        return Look::Inactive;
    // mClicked shows one pressed frame for clicks that had no mouse press, such as Activate;
    // mPressStart keeps the look for the length of the hold.
    if (isPressed() || mClicked || mPressStart != 0)
        return Look::Pressed;
    return Look::Normal;
}

// Finds the caption's anchor: its left edge, centre or right edge according to the alignment. A
// height of 60 with a font of 20 gives row 20 for one line, and rows 10 and 30 for two.
void TStyleButton2::CaptionPosition(int& x, int& row1, int& row2, bool& twoLines, const char* function) const
{
    const gcn::Font* font = getFont();
    const int fh = font != nullptr ? font->getHeight() : 0;
    int y0 = (getHeight() >> 1) - (fh >> 1);
    const int iconWidth = mpIcon != nullptr ? mpIcon->getWidth() : 0;
    switch (getAlignment()) {
    case gcn::Graphics::LEFT: x = 4 + iconWidth; break;
    case gcn::Graphics::CENTER: {
        // The caption is centred in what the icon leaves free: width 120 with a 20 wide icon gives
        // 98 / 2 + 20 = 69.
        const int w = mpIcon != nullptr ? getWidth() - (iconWidth + 2) : getWidth();
        x = (w >> 1) + iconWidth;
        break;
    }
    case gcn::Graphics::RIGHT: x = getWidth() - 4; break;
    default: throw gcn::Exception("Unknown alignment.", function, __FILE__, __LINE__);
    }
    x += mCaptionOffsetX;
    y0 += mCaptionOffsetY;
    twoLines = !mShownLine2.empty() && mTwoLines;
    if (twoLines) {
        row1 = y0 - (fh >> 1);
        row2 = y0 + (fh >> 1);
    } else {
        row1 = y0;
        row2 = y0;
    }
}

void TStyleButton2::RenderTexture(gcn::SDLTextureGraphics* graphics, const std::string& text, int index)
{
    // The old texture goes first, so a failed render leaves the slot empty, and drawing skips
    // empty slots.
    mCaptionTextures[static_cast<size_t>(index)].reset();
    SDL_Surface* surface = graphics->drawText2(text, 0, 0, getAlignment());
    if (surface == nullptr)
        return;
    SDL_Texture* texture = TCanvas::CreateTextureFromSurface(GetGuiRenderer(), surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    mCaptionTextures[static_cast<size_t>(index)] = std::make_unique<gcn::SDLTexture>(texture, true);
    ++mCaptionRenders;
}

void TStyleButton2::drawLogic(gcn::Graphics* graphics)
{
    // A hidden button stays dirty and is laid out once it is shown.
    if (!stylecomp::IsVisibleInAll(this) || !mCaptionDirty)
        return;
    LayOutCaption(dynamic_cast<gcn::SDLTextureGraphics*>(graphics));
}

void TStyleButton2::LayOutCaption(gcn::SDLTextureGraphics* graphics)
{
    // The caption image: a reference of the button's own, given back when it changes.
    gcn::Image* image = nullptr;
    // The new image is fetched before the old one is given back, so an unchanged image does not
    // lose its last reference in between.
    if (mTextId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages())
            image = lang->GetTextImage(mTextId, mLanguage);
    }
    stylecomp::ReleaseImage(mpCaptionImage);
    mpCaptionImage = image;
    if (mTextId >= 0) {
        if (image == nullptr)
            setCaption(mCaption);
    } else {
        setCaption("");
    }
    // The requested line becomes the shown one only here, so the text that decides between one and
    // two rows matches what has been rendered.
    mShownLine2 = mRequestedLine2;

    if (pGlyphLabel) {
        auto codeOf = [](gcn::Graphics::Alignment a) {
            switch (a) {
            case gcn::Graphics::LEFT: return 3;
            case gcn::Graphics::CENTER: return 4;
            case gcn::Graphics::RIGHT: return 5;
            default: throw gcn::Exception("Unknown alignment.", "drawLogic", __FILE__, __LINE__);
            }
        };
        if (!mCaption.empty())
            pGlyphLabel->SetAlignment(codeOf(getAlignment()));
        pGlyphLabel->SetText(mCaption, mTextId);
        if (!mShownLine2.empty())
            pGlyphLabelLine2->SetAlignment(codeOf(getAlignment()));
        pGlyphLabelLine2->SetText(mShownLine2, 0);
        mCaptionDirty = false;
        return;
    }
    // Emptied before the early return below, so that no outdated text remains when there is no
    // font to render with.
    for (auto& t : mCaptionTextures)
        t.reset();
    // The dirty flag is cleared here too, so the layout is not tried again until something changes
    // the caption or the font.
    if (graphics == nullptr || mpFont1 == nullptr) {
        mCaptionDirty = false;
        return;
    }
    int x = 0;
    int row1 = 0;
    int row2 = 0;
    bool twoLines = false;
    CaptionPosition(x, row1, row2, twoLines, "drawLogic");
    graphics->setFont(mpFont1);
    graphics->setColor(mCaptionColor);
    // The graphics object and the font are used by other widgets too, so shrinking, margin and
    // angle are set back after rendering.
    graphics->setShrinkToFit(true);
    graphics->setTextMargin(mImageBorder);
    if (mCaptionAngle != 0.0)
        mpFont1->SetAngle(mCaptionAngle);
    if (!mCaption.empty()) {
        // Slots 0, 1 and 2 hold the caption for the normal, pressed and inactive look, and 3 to 5
        // the second line in the same order. DrawTrueType relies on this layout.
        RenderTexture(graphics, mCaption, 0);
        RenderTexture(graphics, mCaption, 1);
        graphics->setColor(mInactiveColor);
        RenderTexture(graphics, mCaption, 2);
    }
    if (twoLines) {
        graphics->setFont(mpFont2 != nullptr ? mpFont2 : mpFont1);
        graphics->setColor(mHasLine2Color ? mLine2Color : mCaptionColor);
        RenderTexture(graphics, mShownLine2, 3);
        RenderTexture(graphics, mShownLine2, 4);
        // A colour set for the second line applies to the inactive look too, so that line is not
        // darkened.
        graphics->setColor(mHasLine2Color ? mLine2Color : mInactiveColor);
        RenderTexture(graphics, mShownLine2, 5);
    }
    graphics->setShrinkToFit(false);
    graphics->setTextMargin(0);
    if (mCaptionAngle != 0.0)
        mpFont1->SetAngle(0.0);
    mCaptionDirty = false;
}

void TStyleButton2::DrawImageAt(gcn::SDLTextureGraphics* graphics, gcn::Image* image, int x, int y)
{
    if (image == nullptr)
        return;
    if (mStretchImages)
        graphics->drawImage(image, 0, 0, x, y, getWidth(), getHeight(), 0.0, true);
    else
        graphics->drawImage(image, x, y);
}

void TStyleButton2::draw(gcn::Graphics* base)
{
    if (!stylecomp::IsVisibleInAll(this))
        return;
    auto* graphics = dynamic_cast<gcn::SDLTextureGraphics*>(base);
    if (graphics == nullptr)
        return;
    const Look look = CurrentLook();
    mLastLook = look;
    mpLastStateImage = nullptr;
    if (mImageMode) {
        DrawFaces(graphics, look);
    } else if (pGlyphLabel) {
        // False means an inactive button that has neither picture nor caption. FrameEnd is then
        // skipped, so press state and auto-repeat stand still for that frame.
        if (!DrawGlyph(graphics, look))
            return;
    } else {
        // A negative alpha means the graphics object's current value is left alone. Otherwise it
        // is set back to 255 afterwards, not to what it was before.
        if (mAlpha >= 0)
            graphics->setAlpha(mAlpha);
        DrawTrueType(graphics, look);
        if (mAlpha >= 0)
            graphics->setAlpha(255);
    }
    FrameEnd();
}

void TStyleButton2::DrawTrueType(gcn::SDLTextureGraphics* graphics, Look look)
{
    gcn::Image* state = nullptr;
    int ix = mImageX;
    int iy = mImageY;
    switch (look) {
    case Look::Normal:
        // A button that is selected or under the mouse press shows the highlight picture, if it
        // has one; otherwise the normal one.
        state = (mSelected || mPressedFlag) && mpImageHighlight != nullptr ? mpImageHighlight : mpImageNormal;
        break;
    case Look::Pressed: state = mpImagePressed; break;
    case Look::Inactive:
        if (mpImageDisabled != nullptr) {
            state = mpImageDisabled;
            // Unstretched, the disabled picture ignores the image offset and is drawn from the
            // button's corner.
            if (!mStretchImages) {
                ix = 0;
                iy = 0;
            }
        } else if (mNormalWhenInactive) {
            state = mpImageNormal;
        }
        break;
    }
    mpLastStateImage = state;
    DrawImageAt(graphics, state, ix, iy);
    const bool pressed = look == Look::Pressed;
    // A caption image takes the place of both text lines and the icon. It moves by one pixel when
    // pressed, independently of the press shift used for text.
    if (mpCaptionImage != nullptr) {
        DrawImageAt(graphics, mpCaptionImage, mCaptionImageX + (pressed ? 1 : 0), mCaptionImageY + (pressed ? 1 : 0));
        return;
    }
    int x = 0;
    int row1 = 0;
    int row2 = 0;
    bool twoLines = false;
    CaptionPosition(x, row1, row2, twoLines, "drawButton");
    const int shiftX = pressed ? mPressShiftX : 0;
    const int shiftY = pressed ? mPressShiftY : 0;
    // The column picks the texture for the look, and 3 is added for the second line: a pressed
    // button uses slots 1 and 4.
    const size_t column = look == Look::Normal ? 0 : (pressed ? 1 : 2);
    if (const gcn::SDLTexture* t = mCaptionTextures[column].get())
        graphics->drawImageText(t, x + shiftX, row1 + shiftY, getWidth(), getHeight(), getAlignment(), true);
    if (twoLines) {
        if (const gcn::SDLTexture* t = mCaptionTextures[3 + column].get())
            graphics->drawImageText(t, x + shiftX, row2 + shiftY, getWidth(), getHeight(), getAlignment(), true);
    }
    if (mpIcon != nullptr)
        graphics->drawImage(mpIcon, 2 + shiftX, (getHeight() >> 1) - (mpIcon->getHeight() >> 1) + shiftY);
}

bool TStyleButton2::DrawGlyph(gcn::SDLTextureGraphics* graphics, Look look)
{
    gcn::Image* state = nullptr;
    int ix = mImageX;
    int iy = mImageY;
    const bool highlighted = (mSelected || mPressedFlag) && mpImageHighlight != nullptr;
    switch (look) {
    case Look::Normal: state = highlighted ? mpImageHighlight : mpImageNormal; break;
    // Here the highlight picture also wins over the pressed one, unlike in DrawTrueType, where the
    // pressed look uses the pressed picture.
    case Look::Pressed: state = highlighted ? mpImageHighlight : mpImagePressed; break;
    case Look::Inactive:
        graphics->setColor(mInactiveColor);
        if (mpImageDisabled != nullptr) {
            state = mpImageDisabled;
            if (!mStretchImages) {
                ix = 0;
                iy = 0;
            }
        } else if (mNormalWhenInactive) {
            state = mpImageNormal;
        }
        if (state == nullptr && mCaption.empty())
            return false;
        break;
    }
    mpLastStateImage = state;
    DrawImageAt(graphics, state, ix, iy);
    const int cx = mCaptionOffsetX;
    const int cy = mCaptionOffsetY;
    const int sx = look == Look::Pressed ? mPressShiftX : 0;
    const int sy = look == Look::Pressed ? mPressShiftY : 0;
    const bool twoLines = !mShownLine2.empty() && mTwoLines;
    auto tallest = [](TStyleGlyphLabel* label) {
        // A label without a font counts as 0 high, so it adds no shift between the lines.
        return label->GetFont() != nullptr ? label->GetFont()->GetMaxGlyphHeight() : 0;
    };
    if (twoLines) {
        const int g1 = tallest(pGlyphLabel.get());
        const int g2 = tallest(pGlyphLabelLine2.get());
        pGlyphLabel->SetOffset(cx + sx, cy - (g1 >> 1) + sy);
        pGlyphLabelLine2->SetOffset(cx + sx, look == Look::Inactive ? cy + (g2 >> 1) : cy + sy);
        pGlyphLabel->draw(graphics);
        pGlyphLabelLine2->draw(graphics);
    } else {
        pGlyphLabel->SetOffset(cx + sx, cy + sy);
        pGlyphLabel->draw(graphics);
    }
    return true;
}

void TStyleButton2::DrawFaces(gcn::SDLTextureGraphics* graphics, Look look)
{
    // The faces are loaded at the first draw after SetCaptionImage. Clearing the path marks that
    // as done even when a load failed, so a bad file is not read again on every frame.
    if (!mFaceBase.empty()) {
        ReleaseFaces();
        const std::string n = mFaceBase + "N.png";
        mpFaceN = LoadFace(n);
        // The pressed and disabled faces are optional; the normal one stands in for either when
        // its file is missing.
        mpFaceC = LoadFace(FileExists(mFaceBase + "C.png") ? mFaceBase + "C.png" : n);
        mpFaceD = LoadFace(FileExists(mFaceBase + "D.png") ? mFaceBase + "D.png" : n);
        for (gcn::Image* face : {mpFaceN, mpFaceC, mpFaceD})
            stylecomp::AddImageRef(face);   // the button's own
        mFaceBase.clear();
    }
    gcn::Image* face = nullptr;
    switch (look) {
    case Look::Normal: face = mpFaceN; break;
    case Look::Pressed: face = mpFaceC; break;
    case Look::Inactive: face = mpFaceD != nullptr ? mpFaceD : (mNormalWhenInactive ? mpFaceN : nullptr); break;
    }
    mpLastStateImage = face;
    DrawImageAt(graphics, face, mCaptionImageX, mCaptionImageY);
    // The face is a picture of the caption: a check sees where it went.
    if (face != nullptr)
        graphics->noteText("", SDL_Rect{mCaptionImageX, mCaptionImageY, face->getWidth(), face->getHeight()}, nullptr,
                           1.0, true);
}

void TStyleButton2::FrameEnd()
{
    // The click mark lasts until the end of one drawn frame. It is cleared before the repeat
    // below, whose action event sets it again for the next frame.
    mClicked = false;
    const uint32_t now = MyUtils::GetTicks();
    // The signed difference keeps working when the tick counter wraps: a deadline of 0xFFFFFFFB
    // and a time of 5 give 10, which is past. After the hold the press counts as over even if no
    // release arrived.
    if (static_cast<int32_t>(now - (mLastPress + kPressHoldMs)) > 0)
        mPressStart = 0;
    // Repeating needs a running press and both times set. The delay counts from the start of the
    // press and the interval from the last repeat, so the first repeat waits for both.
    if (mPressStart != 0 && mRepeatDelay != 0 && mRepeatInterval != 0) {
        uint32_t start = mPressStart;
        uint32_t last = mLastRepeat;
        if (MyUtils::TimeElapsed(start, static_cast<uint32_t>(mRepeatDelay), false) &&
            MyUtils::TimeElapsed(last, static_cast<uint32_t>(mRepeatInterval), false)) {
            mLastRepeat = now;
            distributeActionEvent();
        }
    }
}

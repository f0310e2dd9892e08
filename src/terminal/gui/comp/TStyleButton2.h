#pragma once
// The station's push button: a library button drawn entirely from state images and pre-rendered
// captions. The caption is TrueType text rendered into textures only when it changes (the default),
// two bitmap-font glyph labels (the glyph constructor), or a complete face image per look taken
// from the caption-image directory (image mode). Normal, pressed and inactive looks; a click sound;
// the pressed look held while press events keep coming (300 ms); auto-repeat while held; a long
// press that latches the button (selected, action-less) until the next release; an active switch
// that parks the action id as "buttonDISABLED" and lights the matching cabinet key.
//
// Threads: drawLogic and draw on the draw thread (the auto-repeat fires the action there); mouse
// events and the ordinary action distribution in the main loop's GUI step; they take turns on the
// application's GUI lock. The unlatch task runs on queue 0 of the main loop.
#include "gui/comp/TActionElement.h"
#include "gui/gcn/TWidgetExtra.h"

#include <guichan/actionlistener.hpp>
#include <guichan/color.hpp>
#include <guichan/widgets/button.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gcn {
class Container;
class Image;
class SDLTexture;
class SDLTextureGraphics;
class SDLTrueTypeFont;
}
class TStyleGlyphLabel;

class TStyleButton2 : public gcn::Button, public gcn::ActionListener, public gcn::TWidgetExtra, public TActionElement {
public:
    static constexpr uint32_t kPressHoldMs = 300;

    // TrueType button.
    TStyleButton2(const std::string& caption, const gcn::Color& captionColour, const std::string& clickSound);
    // Glyph button: two caption labels of the bitmap font at the parent's position plus (x, y).
    TStyleButton2(const std::string& caption, gcn::Container* parent, int x, int y, int width, int height,
                  const std::string& fontName, const std::string& clickSound);
    ~TStyleButton2() override;

    // ---- library overrides
    void draw(gcn::Graphics* graphics) override;
    void drawLogic(gcn::Graphics* graphics) override;
    void drawFrame(gcn::Graphics* /*graphics*/) override {}
    bool isFocused() const override { return mPressedFlag; }
    void fontChanged() override;
    void mousePressed(gcn::MouseEvent& event) override;
    void mouseReleased(gcn::MouseEvent& event) override;

    // ---- own operations
    void action(const gcn::ActionEvent& event) override;
    virtual void RefreshFont();
    virtual void SetActive(bool active);
    virtual bool IsActive();
    // TActionElement
    bool IsSelected() override { return mSelected; }
    void SetSelected(bool selected) override { mSelected = selected; }
    bool IsShown() override;
    bool IsEnabled() override { return IsActive(); }
    bool IsLocked() override { return false; }
    void Activate() override;

    // Text id above 0: the message of the current language, the text its English default.
    void SetCaption(const std::string& text, int32_t textId);
    void SetCaptionLine2(const std::string& text);
    std::string GetCaptionLine2() const { return mShownLine2; }
    // Line 2 as last set (shown from the next draw on).
    const std::string& GetRequestedCaptionLine2() const { return mRequestedLine2; }
    const std::string& GetCaption() const { return mCaption; }
    int32_t GetTextId() const { return mTextId; }
    // Image mode when TextImages/<language>/<id>N.png exists.
    void SetCaptionImage(const std::string& text, int32_t textId);
    bool IsImageMode() const { return mImageMode; }

    // The button holds one image-cache reference on each.
    void SetImageNormal(gcn::Image* image);
    void SetImageHighlight(gcn::Image* image);
    void SetImagePressed(gcn::Image* image);
    void SetImageDisabled(gcn::Image* image);
    void SetIcon(gcn::Image* image);
    gcn::Image* GetImageNormal() const { return mpImageNormal; }
    gcn::Image* GetImageHighlight() const { return mpImageHighlight; }
    gcn::Image* GetImagePressed() const { return mpImagePressed; }
    gcn::Image* GetImageDisabled() const { return mpImageDisabled; }
    void SetGlyphScale(float scale);
    void SetImageBorder(int border) { mImageBorder = border; }
    int GetImageBorder() const { return mImageBorder; }
    const gcn::Color& GetCaptionColour() const { return mCaptionColor; }
    // The caption's colour while the button is inactive.
    void SetCaptionDisabledColour(const gcn::Color& colour) { mInactiveColor = colour; }
    const gcn::Color& GetCaptionDisabledColour() const { return mInactiveColor; }
    // The second caption line in a colour of its own, active or not (by default it follows the
    // caption's colours).
    void SetCaptionLine2Colour(const gcn::Color& colour);
    const gcn::Color* GetCaptionLine2Colour() const { return mHasLine2Color ? &mLine2Color : nullptr; }
    void SetStretchImages(bool stretch) { mStretchImages = stretch; }
    void SetKeyLight(uint8_t state);
    void SetImagePosition(int x, int y)
    {
        mImageX = x;
        mImageY = y;
    }
    void SetCaptionOffset(int x, int y)
    {
        mCaptionOffsetX = x;
        mCaptionOffsetY = y;
    }
    int GetCaptionOffsetX() const { return mCaptionOffsetX; }
    int GetCaptionOffsetY() const { return mCaptionOffsetY; }

    // What the last draw showed, for tests and panels.
    enum class Look { Normal, Pressed, Inactive };
    Look GetLastLook() const { return mLastLook; }
    gcn::Image* GetLastStateImage() const { return mpLastStateImage; }
    gcn::Image* GetCaptionImageShown() const { return mpCaptionImage; }
    uint32_t GetCaptionRenderCount() const { return mCaptionRenders; }
    uint32_t GetPressStart() const { return mPressStart; }
    TStyleGlyphLabel* GetGlyphLabel() const { return pGlyphLabel.get(); }
    TStyleGlyphLabel* GetGlyphLabelLine2() const { return pGlyphLabelLine2.get(); }
    const std::string& GetLatchedActionId() const { return mLatchedActionId; }
    // The button's own action id, also while it is inactive or latched.
    std::string GetOwnActionId() const
    {
        return !mActive ? mSavedActionId : !mLatchedActionId.empty() ? mLatchedActionId : getActionEventId();
    }

    // ---- public fields the panels write
    bool mTwoLines = true;
    uint16_t mKeyIndex = 0;
    bool mLookInactive = false;
    int mCaptionImageX = 0;
    int mCaptionImageY = 0;
    int16_t mPressShiftX = 1;
    int16_t mPressShiftY = 1;
    int mLanguage = -1;
    std::string mClickSound;
    bool mNormalWhenInactive = true;
    int mLongPressTime = 0;
    int mRepeatDelay = 0;
    int mRepeatInterval = 0;
    int mUserState = 0;
    int mAlpha = -1;

protected:
    void Init(const std::string& caption, const std::string& clickSound);
    void SendKeyLight();
    Look CurrentLook();
    // Draws an image at (x, y) of the button, or stretched over the button from there.
    void DrawImageAt(gcn::SDLTextureGraphics* graphics, gcn::Image* image, int x, int y);
    void DrawTrueType(gcn::SDLTextureGraphics* graphics, Look look);
    // False when the drawing ended without its frame end.
    bool DrawGlyph(gcn::SDLTextureGraphics* graphics, Look look);
    void DrawFaces(gcn::SDLTextureGraphics* graphics, Look look);
    void FrameEnd();
    void LayOutCaption(gcn::SDLTextureGraphics* graphics);
    // x and the row of line 1 (and of line 2).
    void CaptionPosition(int& x, int& row1, int& row2, bool& twoLines, const char* function) const;
    void RenderTexture(gcn::SDLTextureGraphics* graphics, const std::string& text, int index);
    void OnLongPressDisable();
    void ReleaseFaces();
    void ReplaceImage(gcn::Image*& slot, gcn::Image* image);

    gcn::Image* mpFaceN = nullptr;   // image mode: owned
    gcn::Image* mpFaceC = nullptr;
    gcn::Image* mpFaceD = nullptr;
    std::string mFaceBase;
    std::array<std::unique_ptr<gcn::SDLTexture>, 6> mCaptionTextures;   // line 1 N, P, I; line 2 N, P, I
    gcn::Image* mpCaptionImage = nullptr;   // one reference of the button's own
    gcn::Color mCaptionColor;
    gcn::Color mInactiveColor;
    gcn::Color mLine2Color;
    bool mHasLine2Color = false;
    int mImageX = 0;
    int mImageY = 0;
    int mCaptionOffsetX = 0;
    int mCaptionOffsetY = 0;
    bool mSelected = false;
    gcn::SDLTrueTypeFont* mpFont2 = nullptr;
    std::unique_ptr<TStyleGlyphLabel> pGlyphLabel;
    std::unique_ptr<TStyleGlyphLabel> pGlyphLabelLine2;
    uint32_t mPressStart = 0;
    uint32_t mLastRepeat = 0;
    uint32_t mLastPress = 0;
    std::string mShownLine2;
    double mCaptionAngle = 0.0;
    bool mActive = true;
    std::string mSavedActionId;
    std::string mLatchedActionId;
    bool mClicked = false;
    bool mStretchImages = false;
    int mImageBorder = 0;
    bool mImageMode = false;
    bool mPressedFlag = false;
    uint8_t mKeyLight = 0;
    gcn::SDLTrueTypeFont* mpFont1 = nullptr;
    bool mCaptionDirty = true;
    std::string mCaption;
    std::string mRequestedLine2;
    int32_t mTextId = 0;
    gcn::Image* mpImageHighlight = nullptr;
    gcn::Image* mpImagePressed = nullptr;
    gcn::Image* mpImageNormal = nullptr;
    gcn::Image* mpImageDisabled = nullptr;
    gcn::Image* mpIcon = nullptr;

    Look mLastLook = Look::Normal;
    gcn::Image* mpLastStateImage = nullptr;
    uint32_t mCaptionRenders = 0;
    // Tasks of this button hold a weak copy; they do nothing once the button is gone.
    std::shared_ptr<TStyleButton2*> mAlive;
};

/*
 * A button that steps through a row of pictures, one per click, or shows plain text when it has
 * none. SetCaption fills the picture list from numbered files for a message and language, action
 * moves the 1-based state on, and draw shows the picture for that state. The list holds its own
 * reference to each image, taken in AddStateImage and given back in ClearStates.
 */
#include "gui/comp/TStyleStateButton.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/exception.hpp>
#include <guichan/font.hpp>

#include <cstdio>
#include <filesystem>

TStyleStateButton::TStyleStateButton(const std::string& caption, int32_t messageId, const std::string& clickSound)
    : gcn::Button(caption)
{
    setFrameSize(4);
    setAlignment(gcn::Graphics::CENTER);
    setFocusable(false);
    setTabInEnabled(false);
    stylecomp::FindLangMessages();
    mClickSound = clickSound;
    SetCaption(caption, messageId);
    addActionListener(this);
    mState = 1;
}

TStyleStateButton::~TStyleStateButton()
{
    ClearStates();
    removeActionListener(this);
}

void TStyleStateButton::ClearStates()
{
    for (gcn::Image* image : mStates)
        stylecomp::ReleaseImage(image);
    mStates.clear();
}

void TStyleStateButton::AddStateImage(gcn::Image* image)
{
    if (image == nullptr)
        return;
    // The reference is added on top of the caller's, which the caller must still release.
    stylecomp::AddImageRef(image);
    mStates.push_back(image);
}

void TStyleStateButton::SetCaption(const std::string& text, int32_t messageId)
{
    // Old pictures go first, even for a plain text, because draw prefers pictures to the caption
    // whenever the list is not empty.
    ClearStates();
    if (messageId <= 0) {
        setCaption(text);
        return;
    }
    TLangMessages* lang = stylecomp::FindLangMessages();
    int language = mLanguage;
    // A language of -1 means the current one, looked up at this call; a later language change
    // needs SetCaption again.
    if (language == -1 && lang != nullptr)
        language = lang->GetCurrentLanguage();
    // The file tested is the file loaded: both through the image cache's own joining of the name.
    for (int n = 1;; ++n) {
        const std::string name = "TextImages/" + std::to_string(language) + "/" + std::to_string(messageId) + "_" +
                                 std::to_string(n) + ".png";
        std::error_code error;
        if (!std::filesystem::is_regular_file(MyUtils::GetResourcePath() + name, error))
            break;
        gcn::TImage* image = nullptr;
        try {
            image = gcn::TImage::LoadCached(name, true, 1);
        } catch (const gcn::Exception& e) {
            std::printf("Can not load: %s (%s)\n", name.c_str(), e.getMessage().c_str());
            break;
        }
        if (image == nullptr)
            break;
        AddStateImage(image);
        stylecomp::ReleaseImage(image);   // the state list holds its own
    }
    if (mStates.empty()) {
        setCaption(lang != nullptr ? lang->GetMessage(messageId, text, mLanguage) : text);
        if (getCaption().empty())
            setCaption(text);
    }
}

void TStyleStateButton::action(const gcn::ActionEvent& /*event*/)
{
    if (!mActive || !isEnabled())
        return;
    stylecomp::PlaySound(mClickSound);
    if (!mStates.empty()) {
        ++mState;
        // With three pictures the states run 1, 2, 3, and the next click makes 4, which wraps to
        // 1.
        if (mState > static_cast<int>(mStates.size()))
            mState = 1;
    }
}

void TStyleStateButton::mousePressed(gcn::MouseEvent& event)
{
    if (!mActive)
        return;
    mHasMouse = true;
    gcn::Button::mousePressed(event);
}

void TStyleStateButton::mouseReleased(gcn::MouseEvent& event)
{
    if (!mActive)
        return;
    // The base handler runs before the flag is cleared, since guichan's button fires its action on
    // release only while it has the mouse.
    gcn::Button::mouseReleased(event);
    mHasMouse = false;
}

void TStyleStateButton::draw(gcn::Graphics* base)
{
    mpDrawn = nullptr;
    if (!stylecomp::IsVisibleInAll(this))
        return;
    auto* graphics = dynamic_cast<gcn::SDLTextureGraphics*>(base);
    if (graphics == nullptr)
        return;
    graphics->setShrinkToFit(true);
    graphics->setTextMargin(mImageBorder);
    if (mStates.empty()) {
        if (getFont() != nullptr) {
            graphics->setFont(getFont());
            graphics->setColor(getForegroundColor());
            // Centres the line vertically: height 40 and font height 16 give y = 20 - 8 = 12.
            graphics->drawText(getCaption(), getWidth() >> 1, (getHeight() >> 1) - (getFont()->getHeight() >> 1),
                               getAlignment());
        }
    } else if (mState >= 1 && mState <= static_cast<int>(mStates.size())) {
        gcn::Image* image = mStates[static_cast<size_t>(mState - 1)];
        mpDrawn = image;
        if (mStretch)
            graphics->drawImage(image, 0, 0, mImageX, mImageY, getWidth(), getHeight(), 0.0, true);
        else
            graphics->drawImage(image, mImageX, mImageY);
    }
    // Both settings live in the graphics object, so they are reset for whatever is drawn next.
    graphics->setShrinkToFit(false);
    graphics->setTextMargin(0);
}

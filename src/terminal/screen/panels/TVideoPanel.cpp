/*
 * Hosts one video control in a GUI panel and covers it with a button that switches the picture
 * size. The first load creates the control, which later loads reuse; before that, the crop,
 * looping and automatic zoom calls have no effect. Showing or hiding the panel is passed on to the
 * control, and a failed load hides and disables the panel. A touch posts the toggle action, which
 * the control answers by gliding, while the panel itself takes the target size at once.
 */
#include "screen/panels/TVideoPanel.h"

#include "fwk/app/TApplication.h"
#include "gui/comp/TStyleButton2.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/VideoDecoder.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <cstdio>

TVideoPanel::TVideoPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TPanelBase(parent, x, y, width, height), mLoadRect{x, y, width, height}
{
    mpToggle = AddScreenButton("btnToggleVideoSize", "", 0, 0, width, height, "", nullptr, 0, 0,
                               gcn::Color(255, 255, 255), BLEND_BLEND);
    if (mpToggle != nullptr) {
        mpToggle->SetActive(true);
        mpToggle->mClickSound = "view_change.wav";
    }
    setFocusable(false);
    SetVisible(true);
}

TVideoPanel::~TVideoPanel()
{
    if (mpControl)
        mpControl->CloseVideo();
    mpControl.reset();
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

// The control must be closed before another load: over a running video it returns -1, and the
// panel then hides. ReloadVideo closes it first.
int TVideoPanel::LoadVideo(const std::string& source, int x, int y, int width, int height)
{
    if (!mpControl)
        mpControl = std::make_unique<TVideoControl2>(nullptr, x, y, width, height, "VideoControl");
    // A camera's user and password never reach the output.
    printf("Loading video %s\n", VideoDecoder::RedactAddress(source).c_str());
    if (mpToggle != nullptr)
        mpToggle->setDimension(gcn::Rectangle(0, 0, width, height));
    setDimension(gcn::Rectangle(x, y, width, height));
    mLoadRect = SDL_Rect{x, y, width, height};
    mSizeToggle = true;
    // This also shows an existing control, but a load on a closed control hides it again. The
    // panel therefore draws nothing until the control is shown, as OpenSource does.
    SetVisible(true);
    setEnabled(true);
    if (mpToggle != nullptr) {
        mpToggle->setVisible(true);
        mpToggle->SetActive(true);
    }
    mLoadResult = mpControl->LoadVideo(source, true, 30);
    // The panel's own mute flag is applied after each load and overrides what the control held.
    if (mMuted)
        mpControl->Mute();
    else
        mpControl->Unmute();
    if (mLoadResult < 0) {
        mSizeToggle = false;
        SetVisible(false);
        setEnabled(false);
        if (mpToggle != nullptr) {
            mpToggle->setVisible(false);
            mpToggle->SetActive(false);
        }
        mpControl->SetVisible(false);
    }
    return mLoadResult;
}

// An empty source means restart from 0 and returns 0 even without a control; any other source
// replaces the video in the rectangle of the last load.
int TVideoPanel::ReloadVideo(const std::string& source)
{
    if (source.empty()) {
        if (mpControl)
            mpControl->SeekTo(0);
        return 0;
    }
    if (mpControl)
        mpControl->CloseVideo();
    return LoadVideo(source, mLoadRect.x, mLoadRect.y, mLoadRect.w, mLoadRect.h);
}

int TVideoPanel::OpenSource(const std::string& source)
{
    const int result = ReloadVideo(source);
    // A load leaves the control hidden, so success needs this call. A restart keeps the visibility
    // as it was.
    if (!source.empty() && result == 0 && mpControl)
        mpControl->Show();
    return result;
}

void TVideoPanel::SetZoomRect(int x, int y, int width, int height)
{
    if (mpControl)
        mpControl->SetZoomRect(x, y, width, height);
    // The panel jumps to its new size while the picture still grows, so a black fill would cover
    // the whole target area during the glide.
    mBlackBackground = false;
}

void TVideoPanel::SetCrop(int top, int bottom, int left, int right)
{
    if (mpControl)
        mpControl->SetCrop(top, bottom, left, right);
}

// Can only switch off; a non-zero value does nothing, and the next load switches automatic zoom on
// again.
void TVideoPanel::SetAutoZoom(int on)
{
    if (on == 0 && mpControl)
        mpControl->DisableAutoZoom();
}

void TVideoPanel::SetLooping()
{
    if (mpControl)
        mpControl->SetLooping();
}

void TVideoPanel::SetVisible(bool visible)
{
    if (visible)
        Show();
    else
        Hide();
    TPanelBase::SetVisible(visible);
}

int TVideoPanel::Show()
{
    if (mpControl)
        mpControl->Show();
    return TPanelBase::Show();
}

int TVideoPanel::Hide()
{
    if (mpControl)
        mpControl->Hide();
    return TPanelBase::Hide();
}

void TVideoPanel::draw(gcn::Graphics* graphics)
{
    if (!isVisible() || !mpControl || !mpControl->GetVisible())
        return;
    // The fill comes first, in panel coordinates; the control then draws over it at its own
    // rectangle.
    if (mBlackBackground) {
        graphics->setColor(gcn::Color(0, 0, 0, 255));
        graphics->fillRectangle(gcn::Rectangle(0, 0, getWidth(), getHeight()));
    }
    mpControl->Draw();
}

void TVideoPanel::action(const gcn::ActionEvent& event)
{
    if (!isEnabled() || !mpControl || !mSizeToggle || event.getId() != "btnToggleVideoSize")
        return;
    if (gApplication != nullptr)
        gApplication->PostAction("ToggleVideoSize", nullptr, wsfwk_sdl2::AHT_ANY);
    // IsZoomed is read as the state before the toggle: false selects the zoom rectangle. This
    // relies on the posted action running later; a flag already flipped would select the opposite
    // one.
    const SDL_Rect target = mpControl->IsZoomed() ? mpControl->GetHomeRect() : mpControl->GetZoomRect();
    setDimension(gcn::Rectangle(target.x, target.y, target.w, target.h));
    if (mpToggle != nullptr)
        mpToggle->setSize(target.w, target.h);
}

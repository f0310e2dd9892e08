#pragma once
// The widget-side frame of one video control on the player screen: holds the control, draws it
// inside the widget tree, shows and hides it with itself, covers it with one button that is never
// drawn but takes the touches and toggles the video between its home and its zoom size, and
// hands the bottom panels' settings (zoom rectangle, crop, automatic zoom, looping, sound off) to
// the control.
//
// Threads: everything on the main thread except draw (draw thread); the two never run at once.
// The control guards its decoder itself.
#include "gui/comp/TPanelBase.h"

#include <SDL_rect.h>

#include <memory>
#include <string>

class TStyleButton2;
class TVideoControl2;

class TVideoPanel : public TPanelBase {
public:
    TVideoPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TVideoPanel() override;

    // Loads a file or stream into the control (made at the first load with this rectangle as its
    // home) and places the panel there. A failed load (-1) hides and disables the panel.
    int LoadVideo(const std::string& source, int x, int y, int width, int height);
    // "": the current file starts again at its beginning (0). Otherwise the control is closed and
    // loads the source at the rectangle of the last load.
    int ReloadVideo(const std::string& source);
    void SetZoomRect(int x, int y, int width, int height);
    void SetCrop(int top, int bottom, int left, int right);
    // The pixels cut from each edge of every frame before it is drawn (as SetCrop).
    void SetCropMargins(int top, int bottom, int left, int right) { SetCrop(top, bottom, left, right); }
    // 0 turns the control's automatic zoom off; other values change nothing.
    void SetAutoZoom(int on);
    void SetLooping();
    // Takes effect at the next load.
    void Mute() { mMuted = true; }
    void SetBlackBackground() { mBlackBackground = true; }
    void DisableSizeToggle() { mSizeToggle = false; }
    bool IsLoadFailed() const { return mLoadResult != 0; }
    TVideoControl2* GetVideoControl() const { return mpControl.get(); }
    TStyleButton2* GetToggleButton() const { return mpToggle; }
    bool IsBlackBackground() const { return mBlackBackground; }
    bool IsSizeToggleEnabled() const { return mSizeToggle; }

    // The bottom panel base's names: a reload that shows the control once loaded, looping of the
    // film after its restart, and sound off.
    int OpenSource(const std::string& source);
    void StopVideo() { SetLooping(); }
    void SetPaused(bool paused)
    {
        if (paused)
            Mute();
    }

    void SetVisible(bool visible) override;
    int Show() override;
    int Hide() override;
    void draw(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& event) override;

private:
    std::unique_ptr<TVideoControl2> mpControl;
    TStyleButton2* mpToggle = nullptr;   // owned by the panel as its child
    bool mBlackBackground = false;
    bool mSizeToggle = true;
    bool mMuted = false;
    int mLoadResult = -1;
    SDL_Rect mLoadRect{0, 0, 0, 0};
};

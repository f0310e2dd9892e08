#pragma once
// A window of a panel's size on a hidden screen with the station's font (AppGlobalFont.h) for the
// life of the object, for pictures a person looks at: made before the panel loads anything (its
// textures belong to the window's renderer); the global font is unset again at the end.
//
//   guitest::PictureWindow window(screen, 1280, 1024);
//   ASSERT_TRUE(window.Ok());
//   ... make and show the panel ...
//   const guitest::Shot shot = window.Draw();
#include "support/gui/HiddenScreen.h"
#include "support/gui/Screenshot.h"
#include "support/gui/comp/AppGlobalFont.h"

namespace guitest {

class PictureWindow {
public:
    PictureWindow(HiddenScreen& screen, int width, int height, int pointSize = 16)
        : mScreen(screen), mWindow(screen.NewWindow(width, height)), mFont(pointSize)
    {
    }
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    // The window and the font both there.
    bool Ok() const { return mWindow && mFont.Ok(); }
    // Two frames drawn over magenta, the second one read back.
    Shot Draw()
    {
        for (int frame = 0; frame < 2; ++frame) {
            mScreen.canvas->Clear(Colour{255, 0, 255, 255});
            mScreen.gui.draw();
        }
        return mScreen.canvas->Capture();
    }

private:
    HiddenScreen& mScreen;
    bool mWindow;
    AppGlobalFont mFont;
};

} // namespace guitest

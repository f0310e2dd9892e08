#pragma once
// The widget backend on a small hidden window (Xvfb) for panels that tests build by hand: a canvas,
// the texture graphics and loader (the image cache loads the generated artwork), the GUI object and
// a top container of the screen's size. Open it in SetUp (false, with the reason, when there is no
// display or window), Close it in TearDown after the widgets are gone.
//
//   guitest::HiddenScreen screen;
//   ASSERT_TRUE(screen.Open(1280, 1024));   // GTEST_SKIP first when DISPLAY is unset
//   Panel panel(&screen.top, ...);
//
// For a picture of a whole panel, NewWindow gives the screen a window of the panel's size (with the
// station's font: comp/PictureWindow.h).
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include <guichan/widgets/container.hpp>

#include <memory>

namespace guitest {

struct HiddenScreen {
    bool Open(int width, int height)
    {
        canvas = std::make_unique<Canvas>(320, 240);
        if (!canvas->Ok())
            return false;
        UseGeneratedResources();
        graphics.setTarget(canvas->Renderer(), 320, 240);
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        top.setDimension(gcn::Rectangle(0, 0, width, height));
        gui.setGraphics(&graphics);
        gui.setTop(&top);
        return true;
    }
    // Replaces the small window with one of width x height for pictures of a panel, made before the
    // panel loads anything (its textures belong to the window's renderer); false when it could not
    // be made.
    bool NewWindow(int width, int height)
    {
        canvas = std::make_unique<Canvas>(width, height);
        if (!canvas->Ok())
            return false;
        graphics.setTarget(canvas->Renderer(), width, height);
        loader.SetRenderer(canvas->Renderer());
        return true;
    }
    void Close()
    {
        gui.setTop(nullptr);
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        canvas.reset();
    }

    std::unique_ptr<Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
};

} // namespace guitest

// Display widgets drawn for real: the GUI module of the component tests (so the components find
// the GUI renderer), the station's texture graphics and GUI object over a top container on the same
// window, the generated artwork, and the localisation module "LangMessages1" with English (11).
// Everything runs on the test's render thread; widgets are built and destroyed inside it.
#pragma once
#include "support/fwk/TempDir.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/widgets/container.hpp>

#include <SDL_image.h>

#include <functional>
#include <memory>

namespace displaytest {

using guitest::Colour;

inline const Colour kBlack{0, 0, 0, 255};

class WidgetTest : public guitest::RenderThreadTest {
protected:
    void SetUp() override
    {
        RenderThreadTest::SetUp();
        if (IsSkipped())
            return;
        guitest::UseGeneratedResources();
        lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->SetCurrentLanguage(11);
    }
    void TearDown() override
    {
        MyUtils::SetResourcePath("");
        RenderThreadTest::TearDown();
    }
    // On the render thread: the widget tree on a window of w x h set up around the body, taken down
    // after it.
    void WithTree(const std::function<void()>& body, int w = guitest::kWidth, int h = guitest::kHeight)
    {
        OnRenderThread([&] {
            graphics = std::make_unique<gcn::SDLTextureGraphics>();
            loader = std::make_unique<gcn::SDLTextureLoader>();
            graphics->setTarget(Renderer(), w, h);
            loader->SetRenderer(Renderer());
            gcn::Image::setImageLoader(loader.get());
            top = std::make_unique<gcn::Container>();
            top->setDimension(gcn::Rectangle(0, 0, w, h));
            top->setOpaque(false);
            gui = std::make_unique<gcn::TGui>();
            gui->setGraphics(graphics.get());
            gui->setTop(top.get());
            body();
            gui->setTop(nullptr);
            gui.reset();
            top.reset();
            // The localisation module gives its caption images back while the renderer lives; the
            // GUI module stays, since the render thread still closes its window with it.
            if (lang != nullptr && app->RemoveModule(lang) == 0) {
                lang->Unload();
                delete lang;
                lang = nullptr;
            }
            gcn::TImage::ClearCache();
            gcn::Image::setImageLoader(nullptr);
            loader.reset();
            graphics.reset();
        }, w, h);
    }
    // Draws the tree on black and reads it back.
    guitest::Shot DrawTree()
    {
        ClearFrame();
        gui->draw();
        return guitest::Capture(Renderer());
    }
    // A picture of one colour, w x h, written to the temporary folder; its path.
    std::string Picture(const std::string& name, int w, int h, SDL_Color c)
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
        const std::string path = dir / (name + ".png");
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }

    TLangMessages* lang = nullptr;   // owned by the application
    std::unique_ptr<gcn::SDLTextureGraphics> graphics;
    std::unique_ptr<gcn::SDLTextureLoader> loader;
    std::unique_ptr<gcn::Container> top;
    std::unique_ptr<gcn::TGui> gui;
    stationtest::TempDir dir{"displaywidgets"};
};

} // namespace displaytest

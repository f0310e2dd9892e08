#pragma once
// Style widgets drawn for real: a hidden window of the test's own thread (the canvas) with the
// station's texture graphics, texture loader and GUI object over a top container, the generated
// artwork as the resource directory, and an application with the localisation module
// "LangMessages1" (English 11 and language 41, no database) connected to the image cache, as the
// widgets find it. Widgets made by a test are destroyed before the fixture takes the cache down.
// Needs an X display (scripts/xvfb.sh).
#include "support/gui/FixedFont.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/TPanelBase.h"
#include "support/fwk/FakePlatform.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "lang/TLangMessages.h"

#include <guichan/widgets/container.hpp>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace styletest {

using guitest::Colour;

constexpr Colour kBlack{0, 0, 0, 255};

class StyleTest : public ::testing::Test {
protected:
    static constexpr int kW = 320;
    static constexpr int kH = 240;

    class PlainApp : public wsfwk_sdl2::TApplication {
    public:
        int32_t Init() override { return 0; }
        int32_t RunOnce() override { return 0; }
        int32_t DrawFrame() override { return 0; }
    };

    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(kW, kH);
        ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
        guitest::UseGeneratedResources();
        graphics.setTarget(canvas->Renderer(), kW, kH);
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        top.setDimension(gcn::Rectangle(0, 0, kW, kH));
        top.setOpaque(false);
        gui.setGraphics(&graphics);
        gui.setTop(&top);
        app = std::make_unique<PlainApp>();
        lang = new TLangMessages();
        lang->Register(app.get(), "LangMessages1", nullptr, -1);
        lang->AddLanguage(11, "English");
        lang->AddLanguage(41, "Other");
        lang->SetCurrentLanguage(11);
        ASSERT_EQ(stylecomp::FindLangMessages(), lang) << "found by its name, the image cache connected";
    }
    void TearDown() override
    {
        gui.setTop(nullptr);
        if (app) {
            app->CloseModules();   // the module keeps its images' references; the cache takes them back
            app.reset();
        }
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        MyUtils::SetResourcePath("");
        canvas.reset();
    }

    // Draws the tree on black and reads it back.
    guitest::Shot Draw()
    {
        canvas->Clear(kBlack);
        gui.draw();
        return canvas->Capture();
    }

    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<PlainApp> app;
    TLangMessages* lang = nullptr;   // owned by the application
    guitest::FixedFont font;
};

// Panels drawn for real: the panels' shared pictures taken back and the layout variant restored
// around each test, frames with the draw thread's deferred calls, the manual clock.
class PanelTest : public StyleTest {
protected:
    void SetUp() override
    {
        StyleTest::SetUp();
        if (IsSkipped())
            return;
        TPanelBase::ResetShared();
        savedLayout = LayoutVariant;
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        TPanelBase::ResetShared();
        StyleTest::TearDown();
    }
    void Frame()
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        Draw();
    }
    int32_t savedLayout = 0;
    MyUtils::InstalledClock clock{5000};
};

} // namespace styletest

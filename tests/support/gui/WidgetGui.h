#pragma once
// A GUI module that hosts a widget tree the way the station's system GUI does: the texture
// graphics pointed at the module's renderer, the station's input object fed from the module's
// Ioctl, the station's GUI object run from Logic (main thread) and drawn from DrawWidgets (draw
// thread), the texture loader installed for the image cache. Widget tests build their tree in
// the application's guiStarted hook (draw thread) under the top container.
#include "support/gui/GuiApp.h"

#include "fwk/app/TAppModule.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "gui/gcn/TMYSDLInput.h"

#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <memory>

namespace guitest {

class WidgetGui : public TestGui {
public:
    int32_t Load(void* data) override
    {
        int32_t created = TestGui::Load(data);
        if (created != 0)
            return created;
        graphics.setTarget(GetRenderer(), kWidth, kHeight);
        loader.SetRenderer(GetRenderer());
        gcn::Image::setImageLoader(&loader);
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, kWidth, kHeight));
        top->setOpaque(false);
        gui.setGraphics(&graphics);
        gui.setInput(&input);
        gui.setTop(top.get());
        return 0;
    }
    int32_t Unload() override
    {
        gui.setTop(nullptr);
        top.reset();
        gcn::TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        return TestGui::Unload();
    }
    // Main thread: every SDL event goes to the widget library's input; none is used up here, so
    // the other modules see it too.
    int32_t Ioctl(uint32_t code, uint64_t data) override
    {
        if (code == wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT && data != 0)
            input.pushInput(*reinterpret_cast<const SDL_Event*>(data));
        return 0;
    }
    int32_t Logic() override
    {
        gui.logic();
        ++logicRuns;
        return TestGui::Logic();
    }
    void DrawWidgets() override
    {
        try {
            gui.draw();
        } catch (const gcn::Exception& e) {
            std::printf("widget drawing failed: %s (%s)\n", e.getMessage().c_str(), e.getFunction().c_str());
            ++drawFailures;
        }
    }

    gcn::SDLTextureGraphics graphics;
    gcn::SDLTextureLoader loader;
    gcn::TMYSDLInput input;
    gcn::TGui gui;
    std::unique_ptr<gcn::Container> top;
    std::atomic<int> logicRuns{0};
    int drawFailures = 0;
};

} // namespace guitest

/*
 * Sets up the application, GUI module and window that a benchmark scene draws in, ends its frames,
 * and takes them down again; EndFrame needs a successful OpenWindow first.
 */
#include "GuiBenchWindow.h"

#include "PresentFrame.h"

#include "gui/TAppGuiModule.h"

#include <SDL.h>

namespace benchsupport {

bool GuiBenchWindow::OpenWindow(const char* title, int width, int height)
{
    app = std::make_unique<BenchApp>();
    gui = new wsfwk_sdl2::TAppGuiModule();
    gui->Register(app.get(), "GUI1", nullptr, -1);
    app->SetGui(gui);
    // Zero means success; after a failure app and gui stay set until CloseWindow clears them.
    return gui->CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS, -1,
                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) == 0;
}

void GuiBenchWindow::CloseWindow()
{
    if (gui != nullptr && app != nullptr) {
        app->SetGui(nullptr);
        gui->DestroyWindow();
    }
    // Frees the module along with app, so this follows the last use of gui, and clearing the
    // pointer makes a second close do nothing.
    app.reset();
    gui = nullptr;
}

SDL_Renderer* GuiBenchWindow::Renderer() const { return gui != nullptr ? gui->GetRenderer() : nullptr; }

void GuiBenchWindow::EndFrame()
{
    benchmark::DoNotOptimize(toolsupport::PresentFrame(gui->GetRenderer()));
}

} // namespace benchsupport

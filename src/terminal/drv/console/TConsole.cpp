#include "drv/console/TConsole.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL_render.h>

#include <cstdio>
#include <sys/stat.h>
#include <utility>

using wsfwk_sdl2::TCanvas;

TConsole::TConsole(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    SetVisible(false);
}

int32_t TConsole::Load(void* /*startData*/)
{
    const std::string font = MyUtils::GetResourcePath() + "/ConsoleFont.png";
    struct stat info {};
    if (::stat(font.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::printf("WARNING: Can not load GUI console!\n");
        return -1;
    }
    mLoaded = true;
    return 0;
}

int32_t TConsole::Ioctl(uint32_t /*code*/, uint64_t /*data*/) { return 0; }

void TConsole::Print(const std::string& line)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.push_back(line);
    while (mLines.size() > kMaxLines)
        mLines.pop_front();
}

std::vector<std::string> TConsole::GetLines() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return {mLines.begin(), mLines.end()};
}

void TConsole::SetInterpreter(Interpreter interpreter) { mInterpreter = std::move(interpreter); }

bool TConsole::RunCommand(const std::string& line)
{
    if (!mInterpreter)
        return false;
    return mInterpreter(*this, line);
}

void TConsole::OnShow()
{
    if (gApplication != nullptr)
        gApplication->PostAction("ToggleKeyboard", reinterpret_cast<void*>(static_cast<intptr_t>(1)),
                                 wsfwk_sdl2::AHT_ANY);
}

void TConsole::Draw()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr || !IsShown())
        return;
    // The upper half of the window, darkened.
    SDL_Rect area = GetRect();
    area.h /= 2;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 200);
    TCanvas::FillRect(renderer, &area);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    TGuiComponent::Draw();
}

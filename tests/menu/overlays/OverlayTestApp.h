#pragma once
// What the overlay tests share: an application with in-memory parameters that keeps its log lines
// and runs the posted actions as the draw thread does, and the input events the overlays get.
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

#include <SDL.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace overlaytest {

class App : public wsfwk_sdl2::TApplication {
public:
    explicit App(const std::string& logPath) { Open(logPath, nullptr, nullptr, false); }
    ~App() override { Close(); }
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override
    {
        if (entry) {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.push_back(entry->text);
        }
        wsfwk_sdl2::TApplication::OnWriteLog(entry, remaining);
    }
    // The log lines written so far that hold part.
    int Count(const std::string& part)
    {
        wsfwk_sdl2::TLogManager::Poll();
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (const std::string& line : mLines)
            n += line.find(part) != std::string::npos;
        return n;
    }
    // The posted actions, run as the draw thread's queue runs them.
    void Pass()
    {
        ProcessPostedActions();
        ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

inline SDL_Event OfType(uint32_t type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

inline SDL_Event Release(int x, int y)
{
    SDL_Event e = OfType(SDL_MOUSEBUTTONUP);
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A device event: the device code, data1 and data2.
inline SDL_Event Device(int32_t code, intptr_t first = 0, intptr_t second = 0)
{
    SDL_Event e = OfType(SDL_USEREVENT);
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(first);
    e.user.data2 = reinterpret_cast<void*>(second);
    return e;
}

} // namespace overlaytest

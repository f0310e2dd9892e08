// A bare SDL2 program with the station's window and pacing and nothing else: the main thread
// polls events in a 1 ms loop (paced like the station's main loop), a draw thread creates the window and presents a target texture at
// 60 frames per second, pacing its frames the way the station's GUI module does. It reports main
// loop passes, frames and CPU time per wall second, measured over its running time, and the time
// from its main to its first present.
//
// Environment: TESTAPP_SECONDS (default 2), TESTAPP_SIZE (WxH, default 640x480), FPS (default 60).
#include "ProcessClock.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <time.h>

namespace {

struct Shared {
    int width = 640;
    int height = 480;
    int fps = 60;
    std::atomic<bool> ready{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<uint64_t> frames{0};
    double startedAt = 0;                   // wall seconds at main
    std::atomic<double> firstFrameAt{0};    // wall seconds at the first present
};

using toolsupport::CpuSeconds;
using toolsupport::WallSeconds;

void SleepMs(long ms)
{
    struct timespec request {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&request, nullptr);
}

int DrawThread(void* data)
{
    auto* shared = static_cast<Shared*>(data);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, shared->width,
                                          shared->height, SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE) : nullptr;
    SDL_Texture* target = renderer ? SDL_CreateTexture(renderer, SDL_GetWindowPixelFormat(window), SDL_TEXTUREACCESS_TARGET,
                                                       shared->width, shared->height)
                                   : nullptr;
    if (target == nullptr) {
        std::printf("bare: no window: %s\n", SDL_GetError());
        shared->failed = true;
        shared->ready = true;
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    SDL_SetRenderTarget(renderer, target);
    shared->ready = true;

    const long period = 1000 / (shared->fps > 0 ? shared->fps : 60);
    Uint32 lastFrame = SDL_GetTicks();
    long correction = 0;
    while (!shared->stop.load()) {
        SDL_RenderClear(renderer);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        Uint32 now = SDL_GetTicks();
        long elapsed = static_cast<long>(now - lastFrame);
        if (period > elapsed + correction) {
            long pause = period - elapsed - correction;
            SleepMs(pause);
            Uint32 after = SDL_GetTicks();
            correction = static_cast<long>(after - now) - pause;
            if (correction < 0)
                correction = 0;
        } else {
            correction = 0;
        }
        SDL_RenderPresent(renderer);
        if (shared->firstFrameAt.load() == 0)
            shared->firstFrameAt = WallSeconds();
        SDL_SetRenderTarget(renderer, target);
        shared->frames.fetch_add(1);
        lastFrame = SDL_GetTicks();
    }
    SDL_DestroyTexture(target);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    return 0;
}

} // namespace

int main()
{
    Shared shared;
    shared.startedAt = WallSeconds();
    unsigned seconds = 2;
    if (const char* s = std::getenv("TESTAPP_SECONDS"))
        seconds = static_cast<unsigned>(std::atoi(s));
    if (const char* size = std::getenv("TESTAPP_SIZE"))
        std::sscanf(size, "%dx%d", &shared.width, &shared.height);
    if (const char* fps = std::getenv("FPS"))
        shared.fps = std::atoi(fps);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::printf("bare: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Thread* draw = SDL_CreateThread(&DrawThread, "draw", &shared);
    while (!shared.ready.load())
        SleepMs(1);
    if (shared.failed.load()) {
        SDL_WaitThread(draw, nullptr);
        SDL_Quit();
        return 1;
    }

    uint64_t passes = 0;
    uint64_t framesAtStart = shared.frames.load();
    double cpuAtStart = CpuSeconds();
    double wallAtStart = WallSeconds();
    Uint32 start = SDL_GetTicks();
    bool quit = false;
    // A 1 ms period, sleeping what is left of it and taking each sleep's overshoot off the next.
    Uint32 previous = SDL_GetTicks();
    long carry = 0;
    while (!quit && SDL_GetTicks() - start < seconds * 1000) {
        Uint32 now = SDL_GetTicks();
        long diff = static_cast<long>(now - previous);
        if (1 > diff + carry) {
            long pause = 1 - diff - carry;
            SleepMs(pause);
            Uint32 after = SDL_GetTicks();
            carry = static_cast<long>(after - now) + carry + diff - 1;
            now = after;
        } else {
            carry = 0;
        }
        previous = now;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                quit = true;
        ++passes;
    }
    double wall = WallSeconds() - wallAtStart;
    double cpu = CpuSeconds() - cpuAtStart;
    uint64_t frames = shared.frames.load() - framesAtStart;
    shared.stop = true;
    SDL_WaitThread(draw, nullptr);
    SDL_Quit();
    std::printf("RESULT passes_per_s=%.1f frames_per_s=%.1f cpu_per_s=%.3f first_frame_ms=%.1f\n", passes / wall,
                frames / wall, cpu / wall, (shared.firstFrameAt.load() - shared.startedAt) * 1000.0);
    return 0;
}

#pragma once
// The application a station program derives, reduced to what the framework asks of it: Init
// creates and registers the GUI module and has the draw thread load it, RunOnce polls events and
// ends on quit or Escape, DrawFrame draws through the GUI module. Settings come from the
// environment (see main.cpp).
#include "fwk/app/TApplication.h"

#include <cstdint>
#include <string>

class TestStationGui;

class TestStationApp : public wsfwk_sdl2::TApplication {
public:
    struct Options {
        int width = 640;
        int height = 480;
        unsigned runSeconds = 2;    // in state 6, then an orderly close
        bool emptyScreen = false;   // nothing but the cleared frame (benchmark)
        bool placeOnDisplay = false;
    };

    explicit TestStationApp(const Options& options);
    ~TestStationApp() override;

    int32_t Init() override;
    int32_t RunOnce() override;
    int32_t DrawFrame() override;
    bool OnGuiStarted() override;
    void OnStateChange(ApplicationState state) override;

    // Measured while running (state 6): main-loop passes, drawn frames and CPU seconds per wall second.
    double PassesPerSecond() const { return mPassesPerSecond; }
    double FramesPerSecond() const { return mFramesPerSecond; }
    double CpuPerSecond() const { return mCpuPerSecond; }

private:
    void StartMeasuring();
    void StopMeasuring();

    Options mOptions;
    TestStationGui* mpGui = nullptr;
    uint32_t mRunStart = 0;
    bool mClosing = false;
    uint32_t mLastSample = 0;
    double mFrequencySum = 0;
    int mFrequencySamples = 0;
    uint64_t mFramesAtStart = 0;
    double mCpuAtStart = 0;
    double mWallAtStart = 0;
    double mPassesPerSecond = 0;
    double mFramesPerSecond = 0;
    double mCpuPerSecond = 0;
};

#pragma once
// What the serial touch driver tests share: the recording seams (status files, the fuser runner,
// the event sink, the log), ScreenW x ScreenH 1024 x 768, the driver clock scaled by 10, and the
// touch event codes the input-device module passes. Each test sets its displays (calibtest::FakeDisplays).
#include "support/drv/CalibFakes.h"

#include "drv/common/DriverClock.h"
#include "fwk/core/TParamMan.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace touchtest {

using stationtest::RecordingEventSink;

constexpr int32_t kCommError = 0x10001, kTarget1 = 0x10002, kTarget2 = 0x10004, kTarget3 = 0x10008,
                  kTarget4 = 0x10010, kSample = 0x10020, kSuccess = 0x10040, kError = 0x10080,
                  kOperation = 0x10100, kInitialising = 0x10200, kCommandSuccess = 0x10400,
                  kCommandError = 0x10800;
constexpr int32_t kTargets[4] = {kTarget1, kTarget2, kTarget3, kTarget4};

// The raw controller value of a display pixel.
inline int Raw(double pixel, double size, double range) { return static_cast<int>(pixel / size * range + 0.5); }

class TouchFixture : public ::testing::Test {
protected:
    TouchFixture()
    {
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
        runner.result = 1;   // fuser: nobody holds the port
        params.CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), "ScreenW", "1024", true, "", "");
        params.CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), "ScreenH", "768", true, "", "");
    }
    ~TouchFixture() override
    {
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    std::vector<RecordingEventSink::Event> Mouse() const
    {
        std::vector<RecordingEventSink::Event> out;
        for (const auto& e : events.Events())
            if (e.code == RecordingEventSink::kMouseDown || e.code == RecordingEventSink::kMouseUp) out.push_back(e);
        return out;
    }
    bool Wrote(const std::string& name, const std::string& text) const
    {
        for (const std::string& w : files.Writes())
            if (w.find("|" + name + "|" + text) != std::string::npos) return true;
        return false;
    }
    // The last text written to a status file.
    std::string Last(const std::string& name) const
    {
        std::string last;
        const std::string key = "|" + name + "|";
        for (const std::string& w : files.Writes())
            if (const size_t at = w.find(key); at != std::string::npos) last = w.substr(at + key.size());
        return last;
    }

    drvcommon::ScopedTimeScale scale{10};
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::RecordingCommandRunner runner;
    wsfwk_sdl2::TParamMan params;
    RecordingEventSink events;
    stationtest::CapturedLog log;
};

} // namespace touchtest

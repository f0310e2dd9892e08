#pragma once
// A log that becomes the global one for its life and keeps every message text written to it, so
// a test can ask what was logged and at which level.
#include "support/fwk/TempDir.h"
#include "fwk/base/TLogManager.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace stationtest {

class CapturedLog : public wsfwk_sdl2::TLogManager {
public:
    CapturedLog()
    {
        Open(mDir / "captured.log", nullptr, nullptr, false);
        EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), this) << "another log is already the global one";
    }
    ~CapturedLog() override { Close(); }

    int WriteLog(uint8_t color, int32_t level, int64_t code, const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLines.emplace_back(level, text);
        }
        return TLogManager::WriteLog(color, level, code, text);
    }

    std::vector<std::pair<int32_t, std::string>> Lines() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }
    // How many lines contain the text.
    int Count(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        int n = 0;
        for (const auto& l : mLines)
            n += l.second.find(part) != std::string::npos;
        return n;
    }
    // Level of the first line that contains the text, -1 when none.
    int LevelOf(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& l : mLines) {
            if (l.second.find(part) != std::string::npos)
                return l.first;
        }
        return -1;
    }

private:
    TempDir mDir{"capturedlog"};
    mutable std::mutex mMutex;
    std::vector<std::pair<int32_t, std::string>> mLines;
};

} // namespace stationtest

#pragma once
// Small helpers shared by the framework base tests: a stepped clock and file readers.
#include "support/fwk/FakePlatform.h"
#include "fwk/platform/TimeSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// Installs a manual clock for the life of the object; local time is UTC ("TZ" empty, as the
// station runs).
class SteppedClock {
public:
    explicit SteppedClock(uint32_t ticks = 1000, std::time_t now = 1797206400 /* 2026-12-14 00:00 UTC */)
        : mClock((UseUtc(), ticks), now)
    {
    }

    MyUtils::ManualTimeSource& operator*() { return mClock; }
    MyUtils::ManualTimeSource* operator->() { return &mClock; }

private:
    static void UseUtc()
    {
        setenv("TZ", "", 1);
        tzset();
    }
    MyUtils::InstalledClock mClock;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace testsupport

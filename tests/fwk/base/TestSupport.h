#pragma once
// Small helpers shared by the framework base tests: a scratch directory and a stepped clock.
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

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwkbase-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        EXPECT_NE(made, nullptr);
        mPath = made ? made : "";
    }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(mPath, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string Path() const { return mPath; }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// Installs a manual clock for the life of the object; local time is UTC ("TZ" empty, as the
// station runs).
class SteppedClock {
public:
    explicit SteppedClock(uint32_t ticks = 1000, std::time_t now = 1797206400 /* 2026-12-14 00:00 UTC */)
        : mClock(ticks, now)
    {
        setenv("TZ", "", 1);
        tzset();
        MyUtils::SetTimeSource(&mClock);
    }
    ~SteppedClock() { MyUtils::SetTimeSource(nullptr); }
    SteppedClock(const SteppedClock&) = delete;
    SteppedClock& operator=(const SteppedClock&) = delete;

    MyUtils::ManualTimeSource& operator*() { return mClock; }
    MyUtils::ManualTimeSource* operator->() { return &mClock; }

private:
    MyUtils::ManualTimeSource mClock;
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

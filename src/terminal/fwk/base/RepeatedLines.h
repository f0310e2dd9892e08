#pragma once
// A line that a caller would print again and again (a picture that is missing at every frame, a
// parameter that is missing at every check) is printed the first time only; what follows is
// counted, and at most once per summary interval a repeat brings a summary line with the count,
// so a fault that goes on stays in the log without burying the lines that matter.
//
//   static wsfwk_sdl2::RepeatedLines missing;
//   const auto said = missing.Note(path);
//   if (said.first) std::printf("Unable to load %s\n", path.c_str());
//   else if (said.summary) std::printf("Unable to load %s%s\n", path.c_str(), said.Summary().c_str());
//
// Ticks come from the time seam (fwk/platform/TimeSource.h). Any thread may call it.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace wsfwk_sdl2 {

class RepeatedLines {
public:
    // The summary interval the station's repeated lines use: five minutes.
    static constexpr uint32_t kSummaryMs = 300000;

    // What to print for one occurrence.
    struct Said {
        bool first = false;      // the key's first occurrence: print the line itself
        bool summary = false;    // a repeat that brings the summary line
        uint64_t repeats = 0;    // with summary: the repeats since the key's last printed line, this one included
        uint32_t seconds = 0;    // with summary: the seconds since that line
        // " (again N times in the last S s)": the summary line's ending.
        std::string Summary() const;
    };

    explicit RepeatedLines(uint32_t summaryMs = kSummaryMs) : mSummaryMs(summaryMs) {}

    // One more occurrence of the line named by key.
    Said Note(const std::string& key);
    // How often the key occurred in all (0: never).
    uint64_t Count(const std::string& key) const;

private:
    struct Entry {
        uint64_t total = 0;
        uint64_t unsaid = 0;     // repeats since the last printed line
        uint64_t saidAt = 0;     // ticks of the last printed line
    };
    const uint32_t mSummaryMs;
    mutable std::mutex mMutex;
    std::map<std::string, Entry> mEntries;
};

} // namespace wsfwk_sdl2

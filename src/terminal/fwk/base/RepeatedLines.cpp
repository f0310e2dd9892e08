/*
 * Decides per key whether an occurrence is printed, counted silently or reported in a summary,
 * keeping one entry per key under a mutex.
 */
#include "fwk/base/RepeatedLines.h"

#include "fwk/platform/TimeSource.h"

namespace wsfwk_sdl2 {

std::string RepeatedLines::Said::Summary() const
{
    return " (again " + std::to_string(repeats) + " times in the last " + std::to_string(seconds) + " s)";
}

RepeatedLines::Said RepeatedLines::Note(const std::string& key)
{
    const uint64_t now = MyUtils::GetTicks64();
    std::lock_guard<std::mutex> lock(mMutex);
    Entry& e = mEntries[key];
    Said said;
    if (e.total++ == 0) {
        e.saidAt = now;
        said.first = true;
        return said;
    }
    ++e.unsaid;
    // A clock that went back counts as no time passed; the unsigned difference would otherwise
    // wrap to a huge interval and bring a summary at once.
    const uint64_t since = now >= e.saidAt ? now - e.saidAt : 0;
    if (since < mSummaryMs)
        return said;
    said.summary = true;
    said.repeats = e.unsaid;
    said.seconds = static_cast<uint32_t>(since / 1000);
    e.unsaid = 0;
    e.saidAt = now;
    return said;
}

uint64_t RepeatedLines::Count(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    const auto it = mEntries.find(key);
    return it == mEntries.end() ? 0 : it->second.total;
}

} // namespace wsfwk_sdl2

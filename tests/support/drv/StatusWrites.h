#pragma once
// What the drivers wrote into their status files, read from a recording status-file writer
// (support/fwk/FakePlatform.h): the last value written to "<device>.<key>", and whether a value was
// ever written there.
#include "support/fwk/FakePlatform.h"

#include <string>

namespace stationtest {

// The last value written to the file name ("keyboard.status"); empty when none.
inline std::string LastStatus(const MyUtils::RecordingStatusFileWriter& files, const std::string& name)
{
    std::string last;
    const std::string key = "|" + name + "|";
    for (const std::string& w : files.Writes())
        if (const size_t at = w.find(key); at != std::string::npos) last = w.substr(at + key.size());
    return last;
}

// How many times a value starting with text was written to the file name.
inline size_t StatusWrites(const MyUtils::RecordingStatusFileWriter& files, const std::string& name,
                           const std::string& text)
{
    size_t n = 0;
    for (const std::string& w : files.Writes()) n += w.find("|" + name + "|" + text) != std::string::npos ? 1 : 0;
    return n;
}

} // namespace stationtest

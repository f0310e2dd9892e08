#pragma once
// What a test object saw, in order, read back as one line.
#include <string>
#include <vector>

namespace stationtest {

struct EventJournal {
    std::vector<std::string> events;
    void Add(const std::string& e) { events.push_back(e); }
    // The events seen since the last call, space separated; the journal starts empty again.
    std::string Take()
    {
        std::string out;
        for (const auto& e : events)
            out += (out.empty() ? "" : " ") + e;
        events.clear();
        return out;
    }
};

} // namespace stationtest

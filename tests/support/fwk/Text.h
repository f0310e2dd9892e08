// Text a test reads back: a whole file, and how often a piece of text appears in a program's output.
#pragma once

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>

namespace stationtest {

// The file's bytes as they are on disk, or "" when it cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many times `what` appears in `text` (overlapping appearances each count).
inline size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace stationtest

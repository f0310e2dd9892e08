#include "menu/machine/MasterLogFeed.h"

#include <cstdio>

namespace machine {
namespace {

std::string Printable(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::vector<std::string> MasterLogLines(const std::string& answer)
{
    std::vector<std::string> lines;
    if (answer.size() <= kSkippedPrefix)
        return lines;
    size_t start = 0;
    for (size_t handled = 0; start < answer.size() && handled <= kMaxAnswerLines; ++handled) {
        const size_t newline = answer.find('\n', start);
        const size_t end = newline == std::string::npos ? answer.size() : newline;
        std::string line = answer.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= kSkippedPrefix)
            lines.push_back(Printable(line.substr(kSkippedPrefix, kMaxLineChars)));
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

} // namespace machine

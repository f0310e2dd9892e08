/*
 * Cuts one log answer into printable lines in a single forward pass, dropping each line's prefix
 * and escaping what is left.
 */
#include "menu/machine/MasterLogFeed.h"

#include "db/LogText.h"

namespace machine {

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
        // The carriage return goes before the length test, so it does not count toward the prefix.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line of exactly kSkippedPrefix characters yields an empty text.
        if (line.size() >= kSkippedPrefix)
            lines.push_back(dblog::Printable(line.substr(kSkippedPrefix, kMaxLineChars)));
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

} // namespace machine

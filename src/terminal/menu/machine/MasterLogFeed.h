#pragma once
// The master's log as the game control panel prints it: an answer of "PopLogHistory" (lines ending
// in "\n") cut into the texts to print. Each line loses its first kSkippedPrefix characters (the
// master's own stamp); a shorter line is skipped and the lines after it still come; at most
// kMaxLineChars characters of a line are kept; an answer of kSkippedPrefix characters or fewer (empty, or
// one of the link's error markers) gives nothing. Control characters other than the line ends
// come out escaped ("\x07"), so a line is shown as data.
#include <cstddef>
#include <string>
#include <vector>

namespace machine {

constexpr size_t kSkippedPrefix = 26;
constexpr size_t kMaxLineChars = 1000;
constexpr size_t kMaxAnswerLines = 100000;

std::vector<std::string> MasterLogLines(const std::string& answer);

} // namespace machine

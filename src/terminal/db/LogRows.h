#pragma once
// How one log line is laid out over rows of the database log (WRITE_LOG stores one row per call).
// Rows hold about 130 bytes; in a line of several rows every row but the first begins with the
// caron mark "\xCB\x87" and every row but the last ends with "^", so a reader can join them again.
#include <string>
#include <vector>

namespace dblog {

// Bytes per row the splitting aims at, and the longest piece a single word is cut into.
constexpr size_t kRowBytes = 130;
constexpr size_t kPieceBytes = 128;
// Mark in front of a row that continues the previous one (U+02C7 in UTF-8).
inline constexpr const char* kContinuedMark = "\xCB\x87";

// The rows of one line, first row first, with their marks. Runs of spaces count as one space;
// an empty text gives no row; a text of spaces only gives one empty row.
std::vector<std::string> SplitLogRows(const std::string& text);

} // namespace dblog

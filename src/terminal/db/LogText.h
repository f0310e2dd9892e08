#pragma once
// Outside text (names and values from the database, the command queue or the network) on its way
// into a log line or a stored row.
#include <string>

namespace dblog {

// The text with every control character (and the backslash) written as an escape: "\n", "\r",
// "\t", "\0", "\\" or "\xNN". A newline in a sender's name can then not start a forged log line,
// and a NUL cannot cut a line short.
std::string Printable(const std::string& text);

// The text as valid UTF-8: every byte that does not belong to a well-formed sequence is replaced
// by U+FFFD. The database refuses malformed text, and a log line must not be lost for one byte.
std::string ValidUtf8(const std::string& text);

} // namespace dblog

#pragma once
// Puts long log lines back together from the rows the database log writer split them into.
//
// A line longer than one row is stored as several rows: every row but the line's last ends with
// "^", every row but its first begins with the caron mark "ˇ" (U+02C7, bytes 0xCB 0x87). The
// station's own writer inserts a line's rows last row first; older writers and other programs
// insert them first row first. Rows are fed in ascending LOG_ID order and both orders are joined:
//   first row first:  "A^", "ˇB^", "ˇC"   -> "ABC"
//   last row first:   "ˇC", "ˇB^", "A^"   -> "ABC"
// A joined entry carries the time of the line's first row. Rows that do not fit either pattern
// (a stray continuation, a last row still ending in "^") stay entries of their own, marks kept.
#include <string>
#include <utility>
#include <vector>

#include "db/fb/IBPP.h"

class TLogRowJoiner {
public:
    using Entry = std::pair<IBPP::Timestamp, std::string>;

    // New entries are appended to entries, after what it already holds.
    explicit TLogRowJoiner(std::vector<Entry>& entries) : mEntries(entries) {}
    ~TLogRowJoiner() { Finish(); }
    TLogRowJoiner(const TLogRowJoiner&) = delete;
    TLogRowJoiner& operator=(const TLogRowJoiner&) = delete;

    void Add(const IBPP::Timestamp& time, const std::string& text);
    // Appends the rows of an unfinished last-row-first line as they are. Called by the destructor.
    void Finish();

    static bool BeginsWithMark(const std::string& text);
    static bool EndsWithContinuation(const std::string& text);

private:
    void FlushPending();

    std::vector<Entry>& mEntries;
    // True while the last entry appended here ends with "^" and may be continued by the next row.
    bool mForwardOpen = false;
    // Rows of a line stored last row first, from its last row on, waiting for the line's first row.
    std::vector<Entry> mPending;
};

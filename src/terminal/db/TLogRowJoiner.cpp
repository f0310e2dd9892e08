/*
 * Classifies each row by its opening mark and closing "^", and by what earlier rows left open.
 * Rows that may belong to a reversed line wait in mPending; the others go to mEntries, where
 * mForwardOpen lets a marked row extend the last entry. While rows wait, mForwardOpen is false, so
 * the two states exclude each other.
 */
#include "db/TLogRowJoiner.h"

namespace {
const char kMark[] = "\xCB\x87";
constexpr size_t kMarkSize = 2;

std::string WithoutMark(const std::string& text)
{
    // Needs a text that BeginsWithMark accepts: substr throws on one shorter than the mark.
    return text.substr(kMarkSize);
}

std::string WithoutContinuation(const std::string& text)
{
    return TLogRowJoiner::EndsWithContinuation(text) ? text.substr(0, text.size() - 1) : text;
}
} // namespace

bool TLogRowJoiner::BeginsWithMark(const std::string& text)
{
    return text.compare(0, kMarkSize, kMark) == 0;
}

bool TLogRowJoiner::EndsWithContinuation(const std::string& text)
{
    return !text.empty() && text.back() == '^';
}

void TLogRowJoiner::Add(const IBPP::Timestamp& time, const std::string& text)
{
    const bool mark = BeginsWithMark(text);
    const bool continued = EndsWithContinuation(text);

    if (!mPending.empty()) {
        if (mark && continued) {            // a middle row of a line stored last row first
            mPending.emplace_back(time, text);
            return;
        }
        if (!mark && continued) {           // that line's first row: the line is complete
            std::string line = WithoutContinuation(text);
            for (auto it = mPending.rbegin(); it != mPending.rend(); ++it)
                line += WithoutContinuation(WithoutMark(it->second));
            mPending.clear();
            mEntries.emplace_back(time, std::move(line));
            mForwardOpen = false;
            return;
        }
        // The waiting rows go out first to keep the entries in feed order; the current row is then
        // handled as if nothing had waited.
        FlushPending();
    }

    if (mForwardOpen && mark) {             // continues the line stored first row first
        std::string& last = mEntries.back().second;
        // mForwardOpen guarantees a closing "^" here.
        last.pop_back();
        last += WithoutMark(text);
        mForwardOpen = continued;
        return;
    }
    if (mark && !continued) {               // may be the last row of a line stored last row first
        mPending.emplace_back(time, text);
        mForwardOpen = false;
        return;
    }
    mEntries.emplace_back(time, text);
    mForwardOpen = continued;
}

void TLogRowJoiner::Finish()
{
    FlushPending();
}

void TLogRowJoiner::FlushPending()
{
    for (auto& row : mPending)
        mEntries.push_back(std::move(row));
    mPending.clear();
    // Also closes a forward line when nothing waited, so after Finish a marked row cannot extend
    // the last entry.
    mForwardOpen = false;
}

// How a log line is laid out over database log rows.
#include "db/LogRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Held as a std::string so that its length and the compare calls below come from one place.
const std::string kMark = dblog::kContinuedMark;

// Words of n bytes in total: "w0001 w0002 ..." cut to exactly n bytes.
std::string Words(size_t n)
{
    std::string s;
    // Adds whole words until there are enough bytes, then cuts. n must be at least 1, because
    // back() below needs a byte.
    for (int i = 1; s.size() < n; ++i) {
        if (!s.empty()) s += ' ';
        char buf[16];
        std::snprintf(buf, sizeof buf, "w%04d", i);
        s += buf;
    }
    s.resize(n);
    // A space at the end would be dropped by the split and the text would not read back the same.
    // This happens for 300: each word and its space take 6 bytes, so byte 300 is the space after
    // w0050.
    if (s.back() == ' ') s.back() = 'x';
    return s;
}

// The rows without their marks, joined again by single spaces.
std::string Rejoin(const std::vector<std::string>& rows)
{
    std::string out;
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string row = rows[r];
        if (r > 0) {
            EXPECT_EQ(row.compare(0, kMark.size(), kMark), 0) << "row " << r << " lacks the continuation mark";
            row.erase(0, kMark.size());
        }
        if (r + 1 < rows.size()) {
            EXPECT_FALSE(row.empty());
            EXPECT_EQ(row.back(), '^') << "row " << r << " lacks the continued mark";
            row.pop_back();
        }
        if (row.empty()) continue;
        // Puts a space where two rows meet, which suits lines cut between words. A single word cut
        // into pieces would come back with spaces inside it, so the long-word tests don't use this
        // function.
        if (!out.empty()) out += ' ';
        out += row;
    }
    return out;
}

struct RowCase {
    const char* name;
    std::string text;
    size_t rows;
    std::string rejoined;   // the text as it reads back
};

// Test names and failure messages show the case by its name.
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

class LogRowsTable : public ::testing::TestWithParam<RowCase> {};

TEST_P(LogRowsTable, SplitsIntoMarkedRowsThatReadBackAsTheLine)
{
    const RowCase& c = GetParam();
    std::vector<std::string> rows = dblog::SplitLogRows(c.text);
    ASSERT_EQ(rows.size(), c.rows);
    // For a text without rows neither branch runs; the size check above is the whole test.
    if (c.rows == 1) {
        EXPECT_EQ(rows[0], c.rejoined) << "a single row carries no marks";
    } else if (c.rows > 1) {
        EXPECT_EQ(Rejoin(rows), c.rejoined);
        for (const std::string& r : rows) EXPECT_LE(r.size(), 2 * dblog::kRowBytes) << r;
    }
}

// 130 bytes is the longest line here that stays in one row, and 131 is the first to need two. An
// empty text gives no row at all, while spaces alone give one empty row.
INSTANTIATE_TEST_SUITE_P(
    Lines, LogRowsTable,
    ::testing::Values(RowCase{"Empty", "", 0, ""},
                      RowCase{"SpacesOnly", "     ", 1, ""},
                      RowCase{"Exactly130", Words(130), 1, Words(130)},
                      RowCase{"Of131", Words(131), 2, Words(131)},
                      RowCase{"Of300", Words(300), 3, Words(300)},
                      RowCase{"QuoteAndDoubleSpace", "it's  a   test", 1, "it's a test"},
                      RowCase{"LeadingAndTrailingSpaces", "  ready ", 1, "ready"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.name; });

// The first row has no mark in front and the last has none at its end; the middle row has both.
TEST(LogRows, ThreeRowLineHasMarksOnTheInnerEdgesOnly)
{
    std::vector<std::string> rows = dblog::SplitLogRows(Words(300));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[0].compare(0, kMark.size(), kMark), 0);
    EXPECT_EQ(rows[0].back(), '^');
    EXPECT_EQ(rows[1].compare(0, kMark.size(), kMark), 0);
    EXPECT_EQ(rows[1].back(), '^');
    EXPECT_EQ(rows[2].compare(0, kMark.size(), kMark), 0);
    EXPECT_NE(rows[2].back(), '^');
}

TEST(LogRows, LongWordIsCutIntoMarkedPiecesInOrder)
{
    // The different first and last letters show whether the pieces come out in the right order.
    std::string word(300, 'a');
    word[0] = 'S';
    word[299] = 'E';
    std::vector<std::string> rows = dblog::SplitLogRows("x " + word + " y");
    ASSERT_EQ(rows.size(), 3u);
    std::string all;
    for (const std::string& r : rows) all += r;
    // The pieces keep the word's bytes in order, cut marks between them.
    EXPECT_NE(all.find("S"), std::string::npos);
    EXPECT_LT(all.find('S'), all.find('E'));
    size_t letters = 0;
    // Counts only the word's own letters, which works as long as the marks contain none of them. A
    // total of 300 means no byte was lost or doubled at a cut.
    for (char c : all) letters += (c == 'a' || c == 'S' || c == 'E');
    EXPECT_EQ(letters, 300u);
    EXPECT_EQ(rows[0], "x^") << "the short word keeps a row of its own";
    // The last piece leaves room in its row, so the next word follows it there after a space.
    EXPECT_EQ(rows.back().substr(rows.back().size() - 2), " y");
}

TEST(LogRows, CutNeverSplitsAUtf8Character)
{
    // One byte ahead of 100 two-byte characters, so a cut at 128 bytes would fall inside one.
    std::string word = "a";
    for (int i = 0; i < 100; ++i) word += "\xC3\xA9";
    std::vector<std::string> rows = dblog::SplitLogRows(word);
    for (const std::string& r : rows) {
        std::string body = r;
        if (body.compare(0, kMark.size(), kMark) == 0) body.erase(0, kMark.size());
        size_t twoByte = 0;
        for (size_t i = 0; i < body.size(); ++i)
            if (static_cast<unsigned char>(body[i]) == 0xC3) {
                // Checked before the next byte is read. A lead byte at the end of the row, or
                // followed by the cut mark, means that a character was split.
                ASSERT_LT(i + 1, body.size());
                EXPECT_EQ(static_cast<unsigned char>(body[i + 1]), 0xA9);
                ++twoByte;
            }
        // Every row must carry at least one whole character, so a row of marks alone, or of just
        // the leading "a", would fail.
        EXPECT_GT(twoByte, 0u);
    }
}

} // namespace

#include "db/LogRows.h"

#include <cmath>

namespace dblog {
namespace {

// Length of the longest prefix of word[from..] of at most max bytes that does not end inside a
// UTF-8 sequence (so a cut never splits a character).
size_t PieceLength(const std::string& word, size_t from, size_t max)
{
    size_t len = std::min(max, word.size() - from);
    if (from + len < word.size()) {
        size_t cut = len;
        while (cut > 0 && (static_cast<unsigned char>(word[from + cut]) & 0xC0) == 0x80) --cut;
        if (cut > 0) len = cut;
    }
    return len;
}

// Words longer than a row are cut into pieces; every piece but the last ends with "-" and every
// piece but the first begins with "-", so the reader sees where a word was cut.
void AppendWord(std::vector<std::string>& tokens, const std::string& word)
{
    if (word.size() <= kPieceBytes) {
        tokens.push_back(word);
        return;
    }
    size_t pos = 0;
    while (pos < word.size()) {
        size_t len = PieceLength(word, pos, kPieceBytes);
        std::string piece;
        if (pos > 0) piece += '-';
        piece.append(word, pos, len);
        pos += len;
        if (pos < word.size()) piece += '-';
        tokens.push_back(std::move(piece));
    }
}

} // namespace

std::vector<std::string> SplitLogRows(const std::string& text)
{
    // Runs of spaces collapse to one space (the stored line keeps its words, not its layout).
    std::string prepared;
    prepared.reserve(text.size());
    for (char c : text) {
        if (c == ' ' && !prepared.empty() && prepared.back() == ' ') continue;
        prepared += c;
    }
    std::vector<std::string> words;
    {
        size_t pos = 0;
        while (pos <= prepared.size()) {
            size_t next = prepared.find(' ', pos);
            if (next == std::string::npos) next = prepared.size();
            if (next > pos) words.push_back(prepared.substr(pos, next - pos));
            pos = next + 1;
        }
    }
    const size_t rowCount =
        static_cast<size_t>(std::ceil(static_cast<float>(prepared.size()) / static_cast<float>(kRowBytes)));
    std::vector<std::string> rows;
    if (rowCount == 0) return rows;

    // Average count of non-space bytes per row; a row takes words while its count stays within it.
    const float share = static_cast<float>(prepared.size() - words.size() + 1) / static_cast<float>(rowCount);
    std::vector<std::string> tokens;
    for (const std::string& w : words) AppendWord(tokens, w);
    std::vector<size_t> starts{0};
    size_t count = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        count += tokens[i].size();
        if (static_cast<float>(count) > share && i != starts.back()) {
            starts.push_back(i);
            count = tokens[i].size();
        }
    }

    rows.resize(rowCount);
    for (size_t r = 0; r < rowCount; ++r) {
        std::string row;
        if (r > 0) row += kContinuedMark;
        if (r < starts.size()) {
            // The last row also takes the words of any further row starts.
            size_t end = (r + 1 < rowCount && r + 1 < starts.size()) ? starts[r + 1] : tokens.size();
            for (size_t t = starts[r]; t < end; ++t) {
                if (t > starts[r]) row += ' ';
                row += tokens[t];
            }
        }
        if (r + 1 < rowCount) row += '^';
        rows[r] = std::move(row);
    }
    return rows;
}

} // namespace dblog

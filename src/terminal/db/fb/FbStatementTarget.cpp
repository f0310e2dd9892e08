// What a statement's SQL text says of its parameters, for the report of a refused value; and the
// UTF-8 check of a bound text. Pure text work, no client library.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "db/fb/IBPP.h"

namespace IBPP {
namespace {

// A word (upper-cased, quotes removed for a quoted name), one punctuation character, or a marker.
struct Token {
    std::string text;
    bool word = false;
};

std::vector<Token> Tokens(const std::string& sql)
{
    std::vector<Token> out;
    const size_t n = sql.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
        } else if (c == '\'') {
            // A text literal ('' inside is a quote): no markers, no names in it.
            for (++i; i < n; ++i)
                if (sql[i] == '\'') {
                    if (i + 1 < n && sql[i + 1] == '\'') ++i;
                    else break;
                }
            ++i;
            out.push_back({"'", false});
        } else if (c == '"') {
            const size_t end = sql.find('"', i + 1);
            const size_t stop = end == std::string::npos ? n : end;
            out.push_back({sql.substr(i + 1, stop - i - 1), true});
            i = stop + 1;
        } else if (std::isalnum(c) || c == '_' || c == '$') {
            std::string word;
            while (i < n && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_' || sql[i] == '$'))
                word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
            out.push_back({word, true});
        } else {
            out.push_back({std::string(1, static_cast<char>(c)), false});
            ++i;
        }
    }
    return out;
}

bool Is(const std::vector<Token>& t, size_t i, const char* text)
{
    return i < t.size() && t[i].text == text;
}

} // namespace

StatementTarget ParseStatementTarget(const std::string& sql)
{
    StatementTarget target;
    const std::vector<Token> t = Tokens(sql);
    size_t markers = 0;
    for (const Token& tok : t)
        if (tok.text == "?" && !tok.word) ++markers;
    target.argument.assign(markers, -1);
    target.column.assign(markers, std::string());

    // Where the name stands, and whether the text calls a procedure with it.
    size_t at = t.size();
    for (size_t i = 0; i + 1 < t.size() && at == t.size(); ++i) {
        if (!t[i].word) continue;
        if ((t[i].text == "PROCEDURE" && i > 0 && Is(t, i - 1, "EXECUTE")) ||
            (t[i].text == "INTO" && i > 0 && Is(t, i - 1, "INSERT")) || (t[i].text == "UPDATE" && i == 0) ||
            t[i].text == "FROM") {
            if (t[i + 1].word) at = i + 1;
        }
    }
    if (at == t.size()) return target;
    target.name = t[at].text;
    const bool execute = at >= 2 && Is(t, at - 1, "PROCEDURE");
    const bool insert = at >= 2 && Is(t, at - 1, "INTO");
    target.procedure = execute || (Is(t, at - 1, "FROM") && Is(t, at + 1, "("));

    // The marker number of each token position.
    std::vector<int> markerAt(t.size(), -1);
    int count = 0;
    for (size_t i = 0; i < t.size(); ++i)
        if (!t[i].word && t[i].text == "?") markerAt[i] = count++;

    // Places the markers of a comma list that starts at token from (inside its parentheses when
    // parenthesised) by their position in it; calls place(marker, position).
    auto walkList = [&](size_t from, bool parenthesised, auto place) {
        int depth = 0, position = 0;
        for (size_t i = from; i < t.size(); ++i) {
            const std::string& s = t[i].text;
            if (!t[i].word && s == "(") {
                if (++depth == 1 && parenthesised) continue;
            } else if (!t[i].word && s == ")") {
                if (--depth < (parenthesised ? 1 : 0)) return;
            } else if (!t[i].word && s == "," && depth == (parenthesised ? 1 : 0)) {
                ++position;
            } else if (!parenthesised && depth == 0 && t[i].word && (s == "RETURNING" || s == "INTO")) {
                return;
            } else if (markerAt[i] >= 0) {
                place(markerAt[i], position);
            }
        }
    };

    if (target.procedure) {
        const bool parenthesised = Is(t, at + 1, "(");
        walkList(at + 1, parenthesised,
                 [&](int marker, int position) { target.argument[static_cast<size_t>(marker)] = position; });
    } else if (insert && Is(t, at + 1, "(")) {
        std::vector<std::string> columns;
        size_t i = at + 2;
        for (; i < t.size() && !Is(t, i, ")"); ++i)
            if (t[i].word) columns.push_back(t[i].text);
        for (; i < t.size() && !Is(t, i, "VALUES"); ++i) {}
        if (i + 1 < t.size() && Is(t, i + 1, "("))
            walkList(i + 1, true, [&](int marker, int position) {
                if (static_cast<size_t>(position) < columns.size())
                    target.column[static_cast<size_t>(marker)] = columns[static_cast<size_t>(position)];
            });
    }
    return target;
}

bool IsUtf8(const std::string& text, size_t* count)
{
    size_t chars = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++chars) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) { len = 1; cp = c; }
        else if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
        else return false;
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values beyond the last code point are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    if (count) *count = chars;
    return true;
}

} // namespace IBPP

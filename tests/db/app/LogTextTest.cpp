// Outside text on its way into a log line or a stored row.
#include "db/LogText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Input and expected output for both functions tested here. They are std::string, not char
// pointers, so that a text can hold a NUL byte.
struct TextCase {
    const char* name;
    std::string in;
    std::string out;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class Printable : public ::testing::TestWithParam<TextCase> {};

TEST_P(Printable, EscapesEveryControlCharacter)
{
    EXPECT_EQ(dblog::Printable(GetParam().in), GetParam().out);
}

// The Nul case passes its length, 10 letters plus NUL plus x, because a plain literal would end at
// the NUL. Doubling the backslash keeps texts apart: a real line break gives a\nb, a typed
// backslash and n give a\\nb.
INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    ::testing::Values(TextCase{"Plain", "CASHDESK_5", "CASHDESK_5"},
                      TextCase{"LineBreaks", "a\nb\rc\td", "a\\nb\\rc\\td"},
                      TextCase{"Nul", std::string("CASHDESK_5\0x", 12), "CASHDESK_5\\0x"},
                      TextCase{"OtherControls", "\x1b[31m\x7f", "\\x1B[31m\\x7F"},
                      // The backslash itself, so an escape in the text cannot pass for one of ours.
                      TextCase{"Backslash", "a\\nb", "a\\\\nb"},
                      TextCase{"Utf8Kept", "Tür \xCB\x87", "Tür \xCB\x87"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

class ValidUtf8 : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValidUtf8, ReplacesWhatIsNotWellFormed)
{
    EXPECT_EQ(dblog::ValidUtf8(GetParam().in), GetParam().out);
}

// U+FFFD, the Unicode replacement character, as UTF-8.
const std::string kReplacement = "\xEF\xBF\xBD";

// Each byte that cannot be part of a well-formed character gets a replacement of its own, so the
// three-byte surrogate gives three. The byte after a broken lead is looked at afresh, which is why
// "(" survives in BadSecondByte. The literal in LoneContinuation is split because b would
// otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidUtf8,
    ::testing::Values(TextCase{"Ascii", "door open", "door open"},
                      TextCase{"WellFormed", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB2", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB2"},
                      TextCase{"LoneContinuation", "a\x80" "b", "a" + kReplacement + "b"},
                      TextCase{"CutSequence", "a\xC3", "a" + kReplacement},
                      TextCase{"BadSecondByte", "\xC3\x28", kReplacement + "("},
                      TextCase{"Overlong", "\xC0\xAF", kReplacement + kReplacement},
                      TextCase{"Surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
                      TextCase{"BeyondUnicode", "\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement},
                      TextCase{"Latin1Byte", "caf\xE9", "caf" + kReplacement}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

} // namespace

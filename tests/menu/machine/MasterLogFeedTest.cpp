// The master's log answers cut into the lines the game control panel prints.
#include "menu/machine/MasterLogFeed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using machine::MasterLogLines;

// The stamp is 26 copies of one letter and no real date, so these cases hold only while the cut
// goes by length and does not parse the stamp.
std::string Stamp(char c = 's') { return std::string(26, c); }

TEST(MasterLogFeed, AnswersAreCutIntoLinesWithoutTheirStamps)
{
    // A piece gives a line only when it is longer than 26 characters, its line end counted: 26
    // alone give none, 26 and a line end give one empty line, and "short" with its end, 6 in all,
    // is dropped.
    const struct {
        const char* name;
        std::string answer;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"error marker", "!timeout!", {}},
        {"26 characters", Stamp(), {}},
        {"one stamp and a line end", Stamp() + "\n", {""}},
        {"two lines of 40", Stamp() + "first line of 14" + "\n" + Stamp() + "second line 14" + "\n",
         {"first line of 14", "second line 14"}},
        {"last line without its end", Stamp() + "one\n" + Stamp() + "two", {"one", "two"}},
        {"a short line between two long ones", Stamp() + "one\nshort\n" + Stamp() + "two\n", {"one", "two"}},
        {"an empty line between two", Stamp() + "one\n\n" + Stamp() + "two\n", {"one", "two"}},
        {"a percent sign is text", Stamp() + "100% %s %n\n", {"100% %s %n"}},
        {"control characters escaped", Stamp() + "bell\a tab\t\n", {"bell\\x07 tab\\t"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MasterLogLines(c.answer), c.lines) << c.name;
}

TEST(MasterLogFeed, ALongLineKeepsItsFirstThousandCharacters)
{
    const std::string body(1100, 'x');
    const std::vector<std::string> lines = MasterLogLines(Stamp() + body + "\n" + Stamp() + "next\n");
    // Stops here on a wrong count, since the indexing below would run past the end. The 100
    // characters cut off must not become a third line.
    ASSERT_EQ(lines.size(), 2u);
    // The limit counts after the stamp is removed: 1000 characters stay, not 974.
    EXPECT_EQ(lines[0], std::string(1000, 'x'));
    EXPECT_EQ(lines[1], "next");
}

} // namespace

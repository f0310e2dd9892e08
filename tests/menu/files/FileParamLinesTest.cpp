// The lines the master-file field and record send, run by bash on fixture files the way the
// master's shell runs them: every value and whole file arrives as it was typed and comes back the
// same, nothing in a value runs, and what the lines cannot carry is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fwk/platform/CommandRunner.h"
#include "game/master/MasterLink.h"
#include "menu/setup/FileParamLines.h"
#include "support/fwk/TempDir.h"

namespace {

using fileparam::Ref;
using fileparam::FileValueRef;

// Each test writes a small file, has WriteLine or ReadLine build a shell line for it, runs that
// line with bash and compares the whole file or the output. Comparing everything, not just the
// changed value, shows damage to neighbouring lines too. The line builders return an empty line
// and set the problem when they refuse, so the tests check for that before running anything. SetUp
// must make the file known first, because unknown files are among those refused.
class FileParamLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir / "smtp.conf";
        whclient_AllowConfigFile(file);
    }
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::string Read()
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the line with bash in the fixture folder (so a command that got through leaves its file
    // there); its output.
    std::string Bash(const std::string& line)
    {
        // The line is handed over as a single argument, so this bash is the first and only shell
        // to interpret it. A status other than 0 fails the test but still returns the output.
        std::string out;
        EXPECT_EQ(MyUtils::Commands().RunArgvOutput({"/bin/bash", "-c", "cd " + dir.path() + " && " + line}, &out), 0)
            << line;
        return out;
    }
    // The values try to create X by a relative name, and Bash changes into this folder first, so a
    // command that ran is found here.
    bool Marker() const { return std::filesystem::exists(dir / "X") || std::filesystem::exists(dir / "PWNED"); }

    stationtest::TempDir dir{"fileparam"};
    std::string file;
};

// Each value is awkward for some step on the way: separators and substitutions for the shell, the
// ampersand, slash and backslash for a sed replacement, -n for echo, percent signs for printf, and
// outer or double blanks for word splitting.
const char* const kHostile[] = {
    ";touch X", "$(touch X)", "`touch X`", "a&b", "a/b", "a\\b\\1", "it's \"quoted\"", "* ?", "  two  blanks ",
    "-n", "%s%d", "x | touch X", "\xc3\xa9t\xc3\xa9",
};

TEST_F(FileParamLines, KeyValuesLandLiterallyAndReadBackTheSame)
{
    struct Form {
        const char* name;
        int mode;
        const char* key;
        const char* stored;   // the line as it must stand, %s the value
    };
    const Form forms[] = {
        {"key=value", fileparam::kDelimited, "PASSWORD=", "PASSWORD=%s"},
        {"key=\"value\"", fileparam::kQuoted, "HOST=", "HOST=\"%s\""},
    };
    for (const auto& form : forms) {
        for (const std::string value : kHostile) {
            SCOPED_TRACE(std::string(form.name) + " [" + value + "]");
            // The comment, the other key and USER are there to be left alone. Both keys have an
            // old value, so either form replaces a line that exists.
            Write("# mail\nHOST=\"old host\"\nPASSWORD=old\nUSER=me\n");
            const std::string before = Read();
            FileValueRef ref = Ref(file, form.key, form.mode);
            std::string problem;
            const std::string write = fileparam::WriteLine(ref, value, &problem);
            ASSERT_FALSE(write.empty()) << problem;
            Bash(write);
            std::string expected = before;
            const std::string oldLine = form.mode == fileparam::kQuoted ? "HOST=\"old host\"" : "PASSWORD=old";
            std::string newLine = form.stored;
            newLine.replace(newLine.find("%s"), 2, value);
            // Only the old line is swapped in the expected text, so any other difference in the
            // file fails the comparison.
            expected.replace(expected.find(oldLine), oldLine.size(), newLine);
            EXPECT_EQ(Read(), expected);
            EXPECT_FALSE(Marker()) << "a value ran as a command";
            // A value holding the delimiter cannot come back through a cut at it.
            if (std::string(value).find(form.mode == fileparam::kQuoted ? '"' : '=') == std::string::npos) {
                // Of the values above this leaves out just the one with double quotes, and only in
                // the quoted form; none of them holds an equals sign.
                EXPECT_EQ(Bash(fileparam::ReadLine(ref, &problem)), value);
            }
        }
    }
}

TEST_F(FileParamLines, WholeFilesLandLiterallyAndReadBackTheSame)
{
    std::string everything;
    // Puts all the awkward values into one file, each followed by a line end and a tab, so that
    // line breaks and leading tabs are carried as well.
    for (const std::string value : kHostile)
        everything += value + "\n\t";
    const std::string contents[] = {"remote 10.0.0.1 1194\nproto udp", everything + "end", "one line"};
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        Write("old\n");
        FileValueRef ref = Ref(file, "", fileparam::kWholeFile);
        std::string problem;
        const std::string write = fileparam::WriteLine(ref, content, &problem);
        ASSERT_FALSE(write.empty()) << problem;
        EXPECT_EQ(write.find("touch"), std::string::npos) << "the content travels encoded";
        Bash(write);
        // The write ends the file with one line end that the content did not have, and the read
        // drops it again, so the round trip gives the content unchanged.
        EXPECT_EQ(Read(), content + "\n");
        EXPECT_FALSE(Marker());
        EXPECT_EQ(Bash(fileparam::ReadLine(ref, &problem)), content);
    }
}

TEST_F(FileParamLines, WhatTheLinesCannotCarryIsRefused)
{
    struct Case {
        const char* name;
        FileValueRef ref;
        std::string value;
    };
    // Line ends are refused in a key's value, where they would start a new line, but are allowed
    // in a whole file. The lengths are limited separately: 1000 characters are too many for a
    // value, 3100 for a file.
    const Case cases[] = {
        {"a line end in a value", Ref(file, "PASSWORD=", fileparam::kDelimited), "a\ntouch X"},
        {"a carriage return in a quoted value", Ref(file, "HOST=", fileparam::kQuoted), "a\rb"},
        {"a value too long for its line", Ref(file, "PASSWORD=", fileparam::kDelimited), std::string(1000, 'v')},
        {"a file too long for its line", Ref(file, "", fileparam::kWholeFile), std::string(3100, 'v')},
        {"another control character in a file", Ref(file, "", fileparam::kWholeFile), "a\x1b[2Jb"},
        {"a file the station does not know", Ref("/etc/shadow", "root:", fileparam::kDelimited), "x"},
        {"a key that is not plain", Ref(file, "A;touch X;B=", fileparam::kDelimited), "x"},
        {"an empty value", Ref(file, "PASSWORD=", fileparam::kDelimited), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_EQ(fileparam::WriteLine(c.ref, c.value, &problem), "");
        EXPECT_FALSE(problem.empty());
        // Searching for an empty string succeeds at position 0, so for the empty value a character
        // that no message holds is searched for instead.
        EXPECT_EQ(problem.find(c.value.empty() ? "\x01" : c.value), std::string::npos) << "the value is not told";
    }
    std::string problem;
    // The fourth part of the reference ends up in the read line as well, so a command in it must
    // be refused like one in the key.
    EXPECT_EQ(fileparam::ReadLine(Ref(file, "PASSWORD=", fileparam::kDelimited, "2;touch X"), &problem), "");
    EXPECT_EQ(fileparam::ReadLine(Ref("/etc/shadow", "", fileparam::kWholeFile), &problem), "");
}

} // namespace

// The file-bound record on the station's own files: how each mode reads a value, what a file that
// cannot be read leaves, and that a write changes only its own line (or the whole file) in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "menu/setup/FileParamLines.h"
#include "menu/setup/TFileParamValue.h"
#include "support/fwk/TempDir.h"

namespace {

// Here the record works directly on a local file, with no master or shell line between. Building a
// record already loads its value, so each test writes the file first and makes the record
// afterwards. SetValue changes just the record; the file changes at Save, which returns 0 when it
// wrote, 1 when there was nothing to write and -1 when it refused the value.
class FileParamValue : public ::testing::Test {
protected:
    void Write(const std::string& text) { std::ofstream(file) << text; }
    std::string Read()
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Must stay above the file name, which is built from it: members are initialised in the order
    // of their declaration.
    stationtest::TempDir dir{"fileparamvalue"};
    std::string file = dir / "tunnel.conf";
};

TEST_F(FileParamValue, EachModeReadsItsValue)
{
    struct Case {
        const char* name;
        const char* content;
        const char* key;
        int mode;
        const char* value;
    };
    // The key is given without its equals sign. When it occurs twice the first line counts, so
    // PORT reads 1194 and not 2.
    const Case cases[] = {
        {"delimited", "A=1\nPORT=1194\nPORT=2\n", "PORT", fileparam::kDelimited, "1194"},
        {"everything after the first equals sign", "URL=http://x/?a=b\n", "URL", fileparam::kDelimited, "http://x/?a=b"},
        {"-1 reads empty in mode 0", "PORT=-1\n", "PORT", fileparam::kDelimited, ""},
        {"-1 stays in mode 1", "PORT=\"-1\"\n", "PORT", fileparam::kQuoted, "-1"},
        {"quotes dropped in mode 1", "HOST=\"mail \"x\" host\"\n", "HOST", fileparam::kQuoted, "mail x host"},
        {"whole file without its trailing line ends", "remote a\nport 1\n\n\n", "", fileparam::kWholeFile,
         "remote a\nport 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.content);
        TFileParamValue value(file, c.key, c.mode);
        EXPECT_EQ(value.GetValue(), c.value);
    }
}

TEST_F(FileParamValue, AFileThatCannotBeReadKeepsTheValue)
{
    Write("PORT=1194\n");
    TFileParamValue value(file, "PORT", fileparam::kDelimited);
    ASSERT_EQ(value.GetValue(), "1194");
    std::filesystem::remove(file);
    // A failed load leaves the value as it was, so a caller cannot tell from the value alone that
    // the file is gone.
    value.Load();
    EXPECT_EQ(value.GetValue(), "1194");
    TFileParamValue none("", "PORT", fileparam::kDelimited);
    EXPECT_EQ(none.GetValue(), "");
    EXPECT_EQ(none.Save(), 1) << "no file name, nothing written";
}

TEST_F(FileParamValue, AWriteChangesOnlyItsLineOrTheWholeFile)
{
    struct Case {
        const char* name;
        int mode;
        const char* key;
        const char* value;
        const char* after;
    };
    // PORTS shares its beginning with PORT, and the second PORT line is empty; both are traps for
    // a search that matches too loosely.
    const char* before = "# tunnel\nPORT=1194\nHOST=\"a\"\nPORT=\nPORTS=9\n";
    const Case cases[] = {
        // Every line of the key with something after it; "PORT=" alone and "PORTS=" stay.
        {"delimited", fileparam::kDelimited, "PORT", "a/b&c\\d $(x)", "# tunnel\nPORT=[a/b&c\\d $(x)]\nHOST=\"a\"\nPORT=\nPORTS=9\n"},
        {"quoted", fileparam::kQuoted, "HOST", "mail host", "# tunnel\nPORT=1194\nHOST=\"[mail host]\"\nPORT=\nPORTS=9\n"},
        {"whole file", fileparam::kWholeFile, "", "remote b\nport 2", "remote b\nport 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(before);
        // Narrower than what a newly created file usually gets, so a write that replaced the file
        // without copying its mode would be noticed.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        TFileParamValue value(file, c.key, c.mode);
        // The texts go around a key's value, inside the quotes in the quoted form: HOST="[mail
        // host]". A whole file is written without them.
        value.SetTextBefore("[");
        value.SetTextAfter("]");
        value.SetValue(c.value);
        EXPECT_EQ(value.Save(), 0);
        EXPECT_EQ(Read(), c.after);
        EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << "the file keeps its mode";
        // The one entry is the file itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "no scratch file left";
    }
    Write(before);
    TFileParamValue value(file, "PORT", fileparam::kDelimited);
    value.SetValue("");
    EXPECT_EQ(value.Save(), 1) << "an empty value writes nothing";
    value.SetValue("1\nEVIL=1");
    EXPECT_EQ(value.Save(), -1) << "a line end would make a second line";
    // Checked after both saves, so neither the empty value nor the refused one touched the file.
    EXPECT_EQ(Read(), before);
}

} // namespace

// The suite's last step (scripts/tree-clean.sh, the ctest fixture "checkout"): a checkout that a
// test, tool or benchmark wrote into fails the run by name; what the tree held before the suite,
// and whatever lands in the ignored run and build folders, does not.
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using treetest::File;
using treetest::RunCommand;
using treetest::Tree;

// A step on the checkout: a file written ("" content removes it instead).
struct Step {
    const char* path;
    const char* content;
};

struct CleanCase {
    const char* name;
    bool git;                  // the checkout is a clone (has its git metadata)
    std::vector<Step> before;  // done before the snapshot: the tree as the suite finds it
    std::vector<Step> during;  // done between the snapshot and the comparison: what the suite does
    int status;
    std::vector<const char*> shows;  // in the comparison's output
};

void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.name; }

// The files of the committed checkout.
const std::vector<File> kCommitted = {
    {".gitignore", "/build*\n/run/\n"},
    {"README.md", "the station\n"},
    {"src/terminal/fwk/Main.cpp", "int main() {}\n"},
};

class CheckoutClean : public ::testing::TestWithParam<CleanCase> {
protected:
    static void Apply(const Tree& tree, const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            if (*s.content == '\0')
                std::filesystem::remove(std::filesystem::path(tree.path()) / s.path);
            else
                tree.Write(s.path, s.content);
        }
    }
    static treetest::RunResult Script(const std::string& action, const Tree& tree, const std::string& snapshot)
    {
        return RunCommand("bash " + treetest::SourceDir() + "/scripts/tree-clean.sh " + action + " '" + snapshot +
                          "' '" + tree.path() + "'");
    }
};

TEST_P(CheckoutClean, ComparisonFailsOnlyOnWhatTheSuiteLeft)
{
    const CleanCase& c = GetParam();
    Tree tree("checkout-clean");
    stationtest::TempDir outside("checkout-snapshot");   // the build folder, elsewhere
    tree.Write(kCommitted);
    if (c.git) {
        const auto init = RunCommand("cd '" + tree.path() +
                                     "' && git init -q && git add -A && git -c user.name=t -c user.email=t@example.org "
                                     "commit -q -m committed");
        ASSERT_EQ(init.status, 0) << "making the clone: " << init.output;
    }
    Apply(tree, c.before);
    const std::string snapshot = outside / "before.txt";
    const auto record = Script("record", tree, snapshot);
    ASSERT_EQ(record.status, 0) << record.output;

    Apply(tree, c.during);
    const auto compare = Script("compare", tree, snapshot);
    EXPECT_EQ(compare.status, c.status) << compare.output;
    for (const char* text : c.shows)
        EXPECT_NE(compare.output.find(text), std::string::npos) << "expected \"" << text << "\" in:\n" << compare.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, CheckoutClean, ::testing::Values(
    CleanCase{"NothingWritten", true, {}, {}, 0, {"the checkout is as the suite found it"}},
    CleanCase{"StatusFilesAtTheRoot", true, {},
              {{"VER/sas.status", "LINK OK"}, {"SAS_exceptions.db", "\n"}}, 1,
              {"?? VER/sas.status", "?? SAS_exceptions.db"}},
    CleanCase{"TrackedFileRewritten", true, {}, {{"README.md", "rewritten\n"}}, 1, {" M README.md"}},
    CleanCase{"TrackedFileRemoved", true, {}, {{"src/terminal/fwk/Main.cpp", ""}}, 1,
              {" D src/terminal/fwk/Main.cpp"}},
    CleanCase{"OutputInTheIgnoredFolders", true, {},
              {{"run/log/station.log", "x"}, {"build/tests/VER/bill.status", "OK"}, {"build-thread/x", "y"}}, 0,
              {"the checkout is as the suite found it"}},
    CleanCase{"WorkInProgressKept", true, {{"notes.txt", "mine\n"}, {"README.md", "edited\n"}},
              {}, 0, {"the checkout is as the suite found it"}},
    CleanCase{"NewOutputBesideWorkInProgress", true, {{"notes.txt", "mine\n"}},
              {{"screenshots/shot.png", "png"}}, 1, {"?? screenshots/shot.png"}},
    CleanCase{"NoGitMetadata", false, {}, {{"VER/sas.status", "LINK OK"}}, 0, {"no git metadata"}}));

// A checkout unpacked inside another repository's work tree is not compared with that repository.
TEST(CheckoutCleanNested, FolderWithoutItsOwnMetadataIsNotCompared)
{
    Tree outer("checkout-outer");
    outer.Write(kCommitted);
    const auto init = RunCommand("cd '" + outer.path() + "' && git init -q");
    ASSERT_EQ(init.status, 0) << init.output;
    outer.Write("unpacked/README.md", "an archive\n");
    stationtest::TempDir outside("checkout-snapshot");
    const std::string root = outer.path() + "/unpacked";
    const auto record = RunCommand("bash " + treetest::SourceDir() + "/scripts/tree-clean.sh record '" +
                                   (outside / "before.txt") + "' '" + root + "'");
    EXPECT_EQ(record.status, 0) << record.output;
    EXPECT_NE(record.output.find("no git metadata"), std::string::npos) << record.output;
}

} // namespace

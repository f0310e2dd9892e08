/*
 * Runs scripts/check-tree.sh on small made-up source trees and checks its verdict, so each rule on
 * includes, headers and test labels is pinned by examples that keep it or break it. A case is
 * plain data: the files that make its point and the complaint expected, if one is. The single test
 * body writes the shared folder headers, then the case's files, into a temporary tree, runs the
 * script on it through a shell, and compares exit status and output. Cases share only constant
 * data, so they can run in any order. A new rule example needs just another entry in the list at
 * the end.
 */
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace {

using treetest::File;
using treetest::RunCommand;
using treetest::Tree;

// One example tree and the verdict expected for it. The text members are bare pointers, so they
// must point to storage that outlives the test run, as the string literals used here do.
struct RuleCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Paths are relative to the tree's root, and missing parent folders are created on writing.
    // These files come on top of kFolders, so a case lists just what it adds.
    std::vector<File> files;
    // Matched as a substring of the output, so it may stop early: "gui includes lang/Lang.h"
    // leaves out whatever the script prints after it.
    const char* complaint;   // nullptr: the tree keeps the rules
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in RuleCase's namespace.
// Without it, a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Headers every case may include: one per folder.
const std::vector<File> kFolders = {
    {"src/terminal/fwk/platform/Seam.h", ""},
    {"src/terminal/fwk/base/Base.h", ""},
    {"src/terminal/fwk/util/Util.h", ""},
    {"src/terminal/fwk/core/Core.h", ""},
    {"src/terminal/fwk/app/App.h", ""},
    {"src/terminal/fwk/locks/Locks.h", ""},
    {"src/terminal/db/Db.h", ""},
    {"src/terminal/lang/Lang.h", ""},
    {"src/terminal/gui/Gui.h", ""},
    {"src/terminal/gui/comp/Comp.h", ""},
    {"src/terminal/game/Game.h", ""},
    {"src/terminal/app/Main.h", ""},
    {"src/terminal/drv/bill/Bill.h", ""},
    {"tests/support/fwk/Fake.h", ""},
    {"tests/fwk/app/AppHelper.h", ""},
};

class TreeRules : public ::testing::TestWithParam<RuleCase> {};

// Both verdicts go through this one body; the null or non-null complaint picks the branch.
TEST_P(TreeRules, CheckFindsWhatBreaksARule)
{
    const RuleCase& c = GetParam();
    Tree tree("tree-rules");
    // Written first, so that a case can replace one of these headers by listing the same path.
    // They are part of every tree the script sees, so they must break no rule themselves, or the
    // cases that expect status 0 would fail.
    tree.Write(kFolders);
    tree.Write(c.files);

    // SourceDir() falls back to "." when STATION_SOURCE_DIR is unset, so the tests then have to
    // start in the folder that holds scripts/.
    const auto result = RunCommand("bash " + treetest::SourceDir() + "/scripts/check-tree.sh " + tree.path());
    if (c.complaint == nullptr) {
        EXPECT_EQ(result.status, 0) << result.output;
    } else {
        // Exactly 1, not just non-zero: bash returns 127 for a script it can't find, and
        // RunCommand gives -1 when the shell did not exit normally, so neither passes for a
        // reported breach.
        EXPECT_EQ(result.status, 1) << result.output;
        // RunCommand merges standard error into the output, so the complaint is found on either
        // stream. Further complaints beside the expected one do not fail the case.
        EXPECT_NE(result.output.find(c.complaint), std::string::npos) << result.output;
    }
}

// The lambda puts the case's name in place of an index, giving for example
// Cases/TreeRules.CheckFindsWhatBreaksARule/DriversUseGame.
INSTANTIATE_TEST_SUITE_P(Cases, TreeRules, ::testing::Values(
    // Framework folders.
    RuleCase{"AppUsesCoreAndPlatform",
        {{"src/terminal/fwk/app/A.cpp", "#include \"fwk/core/Core.h\"\n#include \"fwk/platform/Seam.h\"\n"}}, nullptr},
    RuleCase{"BaseReachesUpToApp",
        {{"src/terminal/fwk/base/B.cpp", "#include \"fwk/app/App.h\"\n"}}, "fwk/base includes fwk/app/App.h"},
    RuleCase{"UtilAndCoreAreOneLevel",
        {{"src/terminal/fwk/util/U.h", "#include \"fwk/core/Core.h\"\n"}}, "fwk/util includes fwk/core/Core.h"},
    RuleCase{"UnknownFrameworkFolder",
        {{"src/terminal/fwk/misc/M.h", "#include \"fwk/base/Base.h\"\n"}}, "fwk/misc is not in the framework order"},
    // Game rooms.
    RuleCase{"ClientUsesTheLedgerAndTheMeters",
        {{"src/terminal/game/credit/Ledger.h", "#include \"game/meters/Meters.h\"\n"},
         {"src/terminal/game/meters/Meters.h", "#include \"game/Game.h\"\n"},
         {"src/terminal/game/client/C.cpp", "#include \"game/credit/Ledger.h\"\n"}}, nullptr},
    RuleCase{"LedgerReachesUpToTheClient",
        {{"src/terminal/game/client/Client.h", ""},
         {"src/terminal/game/credit/L.cpp", "#include \"game/client/Client.h\"\n"}},
        "game/credit includes game/client/Client.h from the later game/client"},
    RuleCase{"MetersReachUpToTheLedger",
        {{"src/terminal/game/credit/Ledger.h", ""},
         {"src/terminal/game/meters/M.cpp", "#include \"game/credit/Ledger.h\"\n"}},
        "game/meters includes game/credit/Ledger.h from the later game/credit"},
    RuleCase{"UnknownGameRoom",
        {{"src/terminal/game/misc/M.h", "#include \"game/Game.h\"\n"}}, "game/misc is not in the game order"},
    // Subsystems.
    RuleCase{"LangUsesDbAndFwk",
        {{"src/terminal/lang/L.cpp", "#include \"db/Db.h\"\n#include \"fwk/base/Base.h\"\n#include <string>\n"}}, nullptr},
    RuleCase{"DbReachesUpToGui",
        {{"src/terminal/db/D.cpp", "#include \"gui/Gui.h\"\n"}}, "db includes gui/Gui.h from the later folder gui"},
    RuleCase{"GuiMustNotUseLang",
        {{"src/terminal/gui/G.cpp", "#include \"lang/Lang.h\"\n"}}, "gui includes lang/Lang.h"},
    RuleCase{"StyleWidgetsUseLangAndGui",
        {{"src/terminal/gui/comp/C.cpp", "#include \"lang/Lang.h\"\n#include \"gui/Gui.h\"\n"}}, nullptr},
    RuleCase{"GuiReachesUpToStyleWidgets",
        {{"src/terminal/gui/G.h", "#include \"gui/comp/Comp.h\"\n"}}, "gui includes gui/comp/Comp.h"},
    RuleCase{"GameReachesUpToDrivers",
        {{"src/terminal/game/G.cpp", "#include \"drv/bill/Bill.h\"\n"}}, "game includes drv/bill/Bill.h"},
    RuleCase{"DriversUseGame",
        {{"src/terminal/drv/coin/C.cpp", "#include \"game/Game.h\"\n"}}, nullptr},
    RuleCase{"GameReachesUpToApplication",
        {{"src/terminal/game/G.cpp", "#include \"app/Main.h\"\n"}}, "game includes app/Main.h"},
    RuleCase{"UnknownSubsystemFolder",
        {{"src/terminal/extra/E.cpp", "#include \"fwk/base/Base.h\"\n"}}, "folder 'extra' is not in the include order"},
    // Tests.
    RuleCase{"TestUsesSupportAndOwnFolder",
        {{"tests/db/app/Local.h", ""},
         {"tests/db/app/T.cpp", "#include \"Local.h\"\n#include \"support/fwk/Fake.h\"\n#include \"db/Db.h\"\n"}}, nullptr},
    RuleCase{"TestReachesIntoTestFolderByPath",
        {{"tests/db/app/T.cpp", "#include \"fwk/app/AppHelper.h\"\n"}}, "reaches into the test folder of fwk/app/AppHelper.h"},
    RuleCase{"TestReachesIntoTestFolderByIncludeDirectory",
        {{"tests/db/app/T.cpp", "#include \"AppHelper.h\"\n"}}, "from another test folder (tests/fwk/app/AppHelper.h"},
    RuleCase{"TestReachesOutByRelativePath",
        {{"tests/db/app/T.cpp", "#include \"../conn/Other.h\"\n"}}, "by a relative path"},
    RuleCase{"TestOpensAnotherTestFolder",
        {{"tests/db/app/CMakeLists.txt", "target_include_directories(x PRIVATE ${PROJECT_SOURCE_DIR}/tests/fwk/app)\n"}},
        "adds another test folder to the include path"},
    RuleCase{"FrameworkTestReachesUpToDb",
        {{"tests/fwk/core/T.cpp", "#include \"db/Db.h\"\n"}}, "fwk includes db/Db.h"},
    // Headers.
    RuleCase{"SdlIncludedWithItsFolder",
        {{"src/terminal/gui/G.cpp", "#include <SDL.h>\n#include <SDL2/SDL_image.h>\n"}},
        "src/terminal/gui/G.cpp:2: include SDL headers as <SDL.h>"},
    RuleCase{"StringConstantPerUnitInHeader",
        {{"src/terminal/db/Names.h", "#pragma once\n#include <string>\nstatic const std::string EVENT = \"X\";\n"}},
        "src/terminal/db/Names.h:3: a string constant per including unit"},
    RuleCase{"InlineStringConstantAndClassStatic",
        {{"src/terminal/db/Names.h", "#pragma once\n#include <string>\ninline const std::string EVENT = \"X\";\n"
                                     "struct A {\n    static const std::string& Name();\n};\n"}}, nullptr},
    RuleCase{"MissingSupportHeader",
        {{"tests/db/app/T.cpp", "#include \"support/db/Nothing.h\"\n"}}, "which tests/support does not have"},
    // Whole-program tests and the labels that weigh them: only the binary that starts a program
    // needs one (a comment that names the run command starts nothing). The calls are split in two
    // literals here, so that this file does not read as a program start itself.
    RuleCase{"ProgramTestWeighedByItsLabel",
        {{"cmake/StationHelpers.cmake", "set(STATION_TEST_LABEL_CORES smoke=1 run=2)\n"},
         {"tests/app/smoke/CMakeLists.txt",
          "station_test(app_unit_tests\n  SOURCES Unit.cpp\n  LABELS app)\n"
          "station_test(app_smoke_tests SOURCES Smoke.cpp LIBS x\n  LABELS app db smoke\n  COST 30)\n"},
         {"tests/app/smoke/Unit.cpp", "// beside scripts/run.sh\nint a;\n"},
         {"tests/app/smoke/Smoke.cpp", "void f() { Launch" "StationProgram(p, d, r, o); }\n"}}, nullptr},
    RuleCase{"ProgramTestWithoutAWeighingLabel",
        {{"cmake/StationHelpers.cmake", "set(STATION_TEST_LABEL_CORES smoke=1 run=2)\n"},
         {"tests/app/run/CMakeLists.txt", "station_test(app_run_tests SOURCES A.cpp Run.cpp LABELS app db)\n"},
         {"tests/app/run/A.cpp", "int a;\n"},
         {"tests/app/run/Run.cpp", "const char* kRun = \"/scripts/run" ".sh\";\n"}},
        "app_run_tests starts a whole program (Run.cpp) and carries none of the labels that weigh one (smoke run)"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

} // namespace

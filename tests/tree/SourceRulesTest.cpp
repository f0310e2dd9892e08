/*
 * Checks the station's CMake helpers by configuring small throwaway projects with the real cmake.
 * Each case supplies source files and folder lists, which are written beside a common top-level
 * project file. That project prints which library builds which source and then runs the check for
 * unbuilt ones. The test compares cmake's success and its output with what the case expects.
 */
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using treetest::File;
using treetest::RunCommand;
using treetest::Tree;

struct SourceCase {
    const char* name;
    std::vector<File> files;
    // Whether cmake is expected to succeed; any non-zero exit counts as a stop.
    bool configures;
    std::vector<const char*> said;      // texts the configuration prints
    std::vector<const char*> notSaid;   // texts it must not print
};

// googletest finds this by argument type and shows the case's name in place of the struct's raw
// bytes.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

// A project shaped like the station's: libraries under src/terminal made by the helpers, the
// sources of each printed, and the check for sources no target builds.
std::string ProjectFile()
{
    // Only SourceDir() is filled in here; the ${...} parts are left for cmake. The TARGET guard is
    // needed because lib_comp exists in just one case. Relative paths keep the printed lines
    // independent of the temporary folder, and the source check comes last, once the libraries are
    // defined.
    return "cmake_minimum_required(VERSION 3.22)\n"
           "project(TreeCheck CXX)\n"
           "include(" + treetest::SourceDir() + "/cmake/StationHelpers.cmake)\n"
           "station_library(lib_a ${PROJECT_SOURCE_DIR}/src/terminal/a)\n"
           "foreach(_lib lib_a lib_comp)\n"
           "  if(TARGET ${_lib})\n"
           "    get_target_property(_s ${_lib} SOURCES)\n"
           "    foreach(_f ${_s})\n"
           "      file(RELATIVE_PATH _r ${PROJECT_SOURCE_DIR} ${_f})\n"
           "      message(STATUS \"${_lib} builds ${_r}\")\n"
           "    endforeach()\n"
           "  endif()\n"
           "endforeach()\n"
           "station_check_sources(${PROJECT_SOURCE_DIR}/src)\n";
}

class SourceRules : public ::testing::TestWithParam<SourceCase> {};

TEST_P(SourceRules, EverySourceIsBuiltOrTheConfigurationStops)
{
    const SourceCase& c = GetParam();
    Tree tree("source-rules");
    tree.Write("CMakeLists.txt", ProjectFile());
    tree.Write(c.files);

    // This configures without building, so the empty source files are never compiled.
    const auto result = RunCommand("cmake -S " + tree.path() + " -B " + tree.path() + "/build");
    EXPECT_EQ(result.status == 0, c.configures) << result.output;
    // For a project that must stop, these texts also show that it stopped over the expected file
    // and not for some other error.
    for (const char* text : c.said)
        EXPECT_NE(result.output.find(text), std::string::npos) << text << "\n" << result.output;
    for (const char* text : c.notSaid)
        EXPECT_EQ(result.output.find(text), std::string::npos) << text << "\n" << result.output;
}

// The two leading spaces in "  src/terminal/a/A.cpp" matter: the status line "lib_a builds
// src/terminal/a/A.cpp" has one space before the path and must not count as a match. The lambda
// turns each name into part of the test's name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SourceRules, ::testing::Values(
    SourceCase{"SubfolderSourcesJoinTheLibrary",
        {{"src/terminal/a/A.cpp", ""}, {"src/terminal/a/part/B.cpp", ""}, {"src/terminal/a/part/deep/C.cpp", ""}},
        true,
        {"lib_a builds src/terminal/a/A.cpp", "lib_a builds src/terminal/a/part/B.cpp",
         "lib_a builds src/terminal/a/part/deep/C.cpp"},
        {}},
    SourceCase{"SubfolderWithItsOwnListIsALibraryOfItsOwn",
        {{"src/terminal/a/A.cpp", ""},
         {"src/terminal/a/comp/CMakeLists.txt", "station_library(lib_comp ${CMAKE_CURRENT_SOURCE_DIR} LIBS lib_a)\n"},
         {"src/terminal/a/comp/C.cpp", ""}},
        true,
        {"lib_a builds src/terminal/a/A.cpp", "lib_comp builds src/terminal/a/comp/C.cpp"},
        {"lib_a builds src/terminal/a/comp/C.cpp"}},
    SourceCase{"FolderWithoutLibraryStopsTheConfiguration",
        {{"src/terminal/a/A.cpp", ""}, {"src/terminal/b/Lost.cpp", ""}},
        false,
        {"built by no target", "src/terminal/b/Lost.cpp"},
        {"  src/terminal/a/A.cpp"}},
    SourceCase{"SubfolderListWithoutTargetStopsTheConfiguration",
        {{"src/terminal/a/A.cpp", ""},
         {"src/terminal/a/comp/CMakeLists.txt", "# nothing built here yet\n"},
         {"src/terminal/a/comp/C.cpp", ""}},
        false,
        {"built by no target", "src/terminal/a/comp/C.cpp"},
        {}}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

} // namespace

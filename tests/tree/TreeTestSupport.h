#pragma once
// A throw-away source tree a test fills with files, and a way to run a program on it.
#include "support/fwk/TempDir.h"

#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace treetest {

struct RunResult {
    int status = -1;     // exit status, -1 when the program did not exit normally
    std::string output;  // standard output and error together
};

inline RunResult RunCommand(const std::string& command)
{
    RunResult r;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return r;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        r.output.append(buf, n);
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

inline std::string SourceDir()
{
    const char* dir = std::getenv("STATION_SOURCE_DIR");
    return dir ? dir : ".";
}

// One file of a throw-away tree: its path below the tree and its content.
struct File {
    const char* path;
    const char* content;
};

class Tree {
public:
    explicit Tree(const char* prefix) : mDir(prefix) {}
    void Write(const std::string& relative, const std::string& content) const
    {
        const std::filesystem::path path = std::filesystem::path(mDir.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << content;
    }
    void Write(const std::vector<File>& files) const
    {
        for (const File& f : files)
            Write(f.path, f.content);
    }
    const std::string& path() const { return mDir.path(); }

private:
    stationtest::TempDir mDir;
};

} // namespace treetest

// What the main menu's stick watcher and the master-file field cost.
//
//   bench_usb [--benchmark_...]
//
// BM_ProbeInProcess / BM_ProbeShell: one watcher pass, the kernel's disk list read in-process by
// the stick helper, against the shell line the watcher used to run every 2 s
// ("cat /proc/diskstats|grep sda > /dev/null" through /bin/sh). Compare the two per iteration.
//
// BM_CommandFilePass / BM_BareFilePass: one pass of the file command service over 50 command files
// (the directory's trust check, each file checked without following links, its lines read,
// the file removed and the line handed over on the heap) against a bare readdir/open/read/unlink
// loop over the same 50 files. The files are written again outside the timing.
//
// BM_FieldLoad / BM_BareRunScript: a master-file field's Load (line built, "RunScript" round trip,
// answer taken) against a bare whclient_RunScript of a fixed line, both on the master simulator
// (started here on free loopback ports).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "drv/console/FileCommandRules.h"
#include "support/fwk/TempDir.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/UsbStick.h"
#include "game/master/MasterLink.h"
#include "game/master/RNGData.h"
#include "menu/setup/TFileParamEdit.h"
#include "support/game/MasterSim.h"

namespace {

void BM_ProbeInProcess(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MyUtils::Stick().IsPresent("sda"));
}
BENCHMARK(BM_ProbeInProcess)->Unit(benchmark::kMicrosecond);

void BM_ProbeShell(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MyUtils::Commands().RunShell("cat /proc/diskstats|grep sda > /dev/null"));
}
BENCHMARK(BM_ProbeShell)->Unit(benchmark::kMicrosecond);

constexpr int kCommandFiles = 50;

void WriteCommandFiles(const std::string& dir)
{
    for (int i = 0; i < kCommandFiles; ++i)
        std::ofstream(dir + "/command_" + std::to_string(i)) << "SHOW_MESSAGEBOX Hello from file " << i << "\n";
}

void BM_CommandFilePass(benchmark::State& state)
{
    stationtest::TempDir dir("benchcmd");
    const uid_t uid = ::geteuid();
    std::deque<std::unique_ptr<std::string>> handed;
    for (auto _ : state) {
        state.PauseTiming();
        WriteCommandFiles(dir.path());
        handed.clear();
        state.ResumeTiming();
        std::string why;
        if (!filecmd::TrustedDirectory(dir.path(), uid, &why))
            state.SkipWithError(why.c_str());
        const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        DIR* d = ::fdopendir(fd);
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        for (const std::string& name : names) {
            filecmd::FileRead r = filecmd::ReadCommandFile(fd, name, uid, 0, 0);
            ::unlinkat(fd, name.c_str(), 0);
            if (r.outcome == filecmd::FileRead::Outcome::Lines)
                for (std::string& line : r.lines)
                    if (!line.empty())
                        handed.push_back(std::make_unique<std::string>(std::move(line)));
        }
        ::closedir(d);
    }
}
BENCHMARK(BM_CommandFilePass)->Unit(benchmark::kMicrosecond);

void BM_BareFilePass(benchmark::State& state)
{
    stationtest::TempDir dir("benchbare");
    for (auto _ : state) {
        state.PauseTiming();
        WriteCommandFiles(dir.path());
        state.ResumeTiming();
        DIR* d = ::opendir(dir.path().c_str());
        while (const dirent* e = ::readdir(d)) {
            if (e->d_name[0] == '.')
                continue;
            const std::string path = dir.path() + "/" + e->d_name;
            char buffer[4096];
            const int fd = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(fd, buffer, sizeof buffer));
            ::close(fd);
            ::unlink(path.c_str());
        }
        ::closedir(d);
    }
}
BENCHMARK(BM_BareFilePass)->Unit(benchmark::kMicrosecond);

struct Master {
    Master()
    {
        whclient_SetAccessCode("p7rw3qzt");
        link = MakeMasterLink("127.0.0.1", sim.GamePort());
        for (int i = 0; i < 500 && !whclient_IsConnected(link.get()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stationtest::MasterSim sim;
    MasterLinkPtr link;
};

Master& TheMaster()
{
    static Master master;
    return master;
}

void BM_FieldLoad(benchmark::State& state)
{
    Master& m = TheMaster();
    TFileParamEdit field(nullptr, 0, 0, 200, 30, "/WheelHost/config/smtp.conf", "HOST=", 0, "Host");
    field.SetMasterLink(m.link);
    for (auto _ : state)
        field.Load();
}
BENCHMARK(BM_FieldLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareRunScript(benchmark::State& state)
{
    Master& m = TheMaster();
    for (auto _ : state)
        benchmark::DoNotOptimize(whclient_RunScript(m.link.get(), "printf %s x", 1000));
}
BENCHMARK(BM_BareRunScript)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

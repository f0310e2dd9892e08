// The CORE package's MD5 as the station computes it (the package found in its directory, the file
// read in 256 KiB blocks through the digest library, the backup document asked, the text made)
// against the plainest loop over the same file: one read buffer of the same size and the digest
// library's update calls. The package is 512 MiB (BENCH_CHECKSUM_MIB changes it), written once
// into a temporary directory; both read it from the page cache after the first pass.
//
//   build/tools/bench_checksum/bench_checksum --benchmark_min_time=3
#include "app/TStandaloneApplication.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Package {
public:
    Package()
    {
        const char* mib = std::getenv("BENCH_CHECKSUM_MIB");
        mBytes = static_cast<size_t>(mib != nullptr ? std::atol(mib) : 512) << 20;
        mDir = fs::temp_directory_path() / ("bench-checksum-" + std::to_string(::getpid()));
        fs::create_directories(mDir / "packages");
        std::ofstream out(mDir / "packages" / "CORE_bench.pack", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (size_t written = 0; written < mBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    ~Package()
    {
        std::error_code ec;
        fs::remove_all(mDir, ec);
    }
    std::string Dir() const { return (mDir / "packages").string(); }
    std::string File() const { return (mDir / "packages" / "CORE_bench.pack").string(); }
    size_t Bytes() const { return mBytes; }

private:
    fs::path mDir;
    size_t mBytes = 0;
};

Package& ThePackage()
{
    static Package package;
    return package;
}

class BenchApp : public TStandaloneApplication {
public:
    BenchApp() : TStandaloneApplication("/nonexistent/backup.chk") {}
    ~BenchApp() override { JoinDrawThread(); }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
};

void BM_StationChecksum(benchmark::State& state)
{
    Package& package = ThePackage();
    BenchApp app;
    app.SetPackagesDir(package.Dir());
    std::string checksum;
    for (auto _ : state) {
        checksum = app.GetCoreChecksum();
        benchmark::DoNotOptimize(checksum.data());
    }
    if (checksum.size() != 32)
        state.SkipWithError("no checksum");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(package.Bytes()));
}
BENCHMARK(BM_StationChecksum)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareLibcrypto(benchmark::State& state)
{
    Package& package = ThePackage();
    std::vector<unsigned char> block(262144);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        FILE* file = std::fopen(package.File().c_str(), "rb");
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), file)) > 0)
            EVP_DigestUpdate(context, block.data(), n);
        EVP_DigestFinal_ex(context, digest, &length);
        EVP_MD_CTX_free(context);
        std::fclose(file);
        benchmark::DoNotOptimize(digest);
    }
    if (length != 16)
        state.SkipWithError("no digest");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(package.Bytes()));
}
BENCHMARK(BM_BareLibcrypto)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

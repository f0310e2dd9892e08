// The fuzz targets in the suite, cheaply: each seed of their corpus, then a bounded, fixed set of
// mutations of the seeds (the same every run). The long runs are scripts/fuzz.sh's.
#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Each directory entry is read whole, in binary, as one input. A missing folder makes
// directory_iterator throw, which fails the test that asked; an empty one gives an empty vector,
// so a caller has to check for that before taking a remainder by its size.
std::vector<Bytes> Seeds(const char* target)
{
    std::vector<Bytes> seeds;
    const std::filesystem::path dir = std::filesystem::path(FUZZ_CORPUS_DIR) / target;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

// xorshift32: the same mutations on every run.
uint32_t NextRandom(uint32_t& state)
{
    // The state must never be 0: shifts and XORs of 0 stay 0, and every draw would then be the
    // same.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Takes the seed by value, so the caller's copy stays whole for later picks, and applies one to
// four random edits to it.
Bytes Mutate(Bytes b, uint32_t& rng)
{
    const int steps = 1 + static_cast<int>(NextRandom(rng) % 4);
    for (int s = 0; s < steps; ++s) {
        const uint32_t r = NextRandom(rng);
        const size_t at = b.empty() ? 0 : NextRandom(rng) % b.size();
        // The remainder by 5 picks the edit and the higher bits of the same draw supply its value:
        // r = 0x0505 (1285) gives case 0 and 0x05 above the low byte, so bit 5 of the chosen byte
        // flips (XOR 0x20).
        switch (r % 5) {
        case 0: if (!b.empty()) b[at] ^= static_cast<uint8_t>(1u << (r >> 8) % 8); break;
        case 1: b.insert(b.begin() + static_cast<long>(at), static_cast<uint8_t>(r >> 8)); break;
        case 2: if (!b.empty()) b.erase(b.begin() + static_cast<long>(at)); break;
        // The position is below the size, so this only shortens; position 0 leaves an empty input,
        // which the targets have to accept too.
        case 3: b.resize(at); break;
        default: if (!b.empty()) b[at] = static_cast<uint8_t>(r >> 16); break;
        }
    }
    return b;
}

class FuzzReplay : public ::testing::TestWithParam<fuzztargets::Target> {};

TEST_P(FuzzReplay, SeedsAndTheirMutationsKeepEveryInvariant)
{
    const std::vector<Bytes> seeds = Seeds(GetParam().name);
    ASSERT_FALSE(seeds.empty()) << "no seed for " << GetParam().name;
    for (const Bytes& seed : seeds) GetParam().run(seed.data(), seed.size());
    // Restarted for each target, so adding or removing a target leaves the mutations of the others
    // as they were.
    uint32_t rng = 0x2545F491u;
    for (int i = 0; i < 4000; ++i) {
        const Bytes input = Mutate(seeds[NextRandom(rng) % seeds.size()], rng);
        GetParam().run(input.data(), input.size());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzEntryPoint, TakesAnyInputOfTheFirstTarget)
{
    for (const Bytes& seed : Seeds(fuzztargets::kTargets[0].name)) EXPECT_EQ(LLVMFuzzerTestOneInput(seed.data(), seed.size()), 0);
    EXPECT_EQ(LLVMFuzzerTestOneInput(nullptr, 0), 0);
}

// A target missing from kTargets, from the libFuzzer programs or without a corpus folder is never
// run by one of them: the three lists name the same targets, each once.
TEST(FuzzTargetList, CorpusTargetsAndProgramsNameTheSameTargetsOnce)
{
    std::map<std::string, int> targets, programs, folders;
    for (const fuzztargets::Target& t : fuzztargets::kTargets) ++targets[t.name];
    std::istringstream listed(FUZZ_PROGRAMS);
    for (std::string name; listed >> name;) ++programs[name];
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS_DIR))
        if (entry.is_directory()) ++folders[entry.path().filename().string()];
    for (const auto& [name, count] : targets) EXPECT_EQ(count, 1) << name << " twice in kTargets";
    for (const auto& [name, count] : programs) EXPECT_EQ(count, 1) << name << " twice among the fuzz programs";
    // A map hands out its keys sorted, so the lists compare equal whatever order the three sources
    // use.
    auto names = [](const std::map<std::string, int>& m) {
        std::vector<std::string> v;
        for (const auto& [name, count] : m) v.push_back(name);
        return v;
    };
    EXPECT_EQ(names(programs), names(targets)) << "tests/fuzz/CMakeLists.txt's programs against kTargets";
    EXPECT_EQ(names(folders), names(targets)) << "corpus folders against kTargets";
}

// The target's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(fuzztargets::kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace fuzztargets {
// GoogleTest finds this by argument-dependent lookup, so it must stay in Target's own namespace;
// without it a failure would print the struct's raw bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }
} // namespace fuzztargets

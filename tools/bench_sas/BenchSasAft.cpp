// AFT through sas-host on a pty, against a bare responder that answers the same long polls with
// canned bytes of the same length on the same pty, in interleaved rounds:
// - 0x72 (a transfer request: its checks, and the commit's parameter writes on the channel thread
//   after the answer went out) and 0x73 (read registration): p99 of each side, their ratio, and
//   the module's p99 against the host's 50 ms window;
// - transfer-in time from the 0x72 request to the completion exception 0x69 the host sees, with
//   the main loop run at its pace (its deferred calls every 10 ms), against the booking hook
//   called directly; the main-thread round trips per transfer are counted.
// The module books into its credit meter (no database); the ledger's own booking time is
// bench_cashio's.
//
//   build/tools/bench_sas/bench_sas --benchmark_filter=Aft
#include "fwk/platform/SerialPort.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/sas/SasHost.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kAftRounds = 3;
constexpr int kAftTransfersPerRound = 20;

class AftBenchModule : public TSASModule {
public:
    bool AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int) override
    {
        ++hooks;
        uint64_t credits = 0;
        GetStateStore()->MeterGet(SASMeterIds::CurrentCredits, &credits, 0);
        *before = credits;
        *after = credits + c + r + n;
        GetStateStore()->MeterSet(SASMeterIds::CurrentCredits, *after, 0);
        return true;
    }
    int OnMeterIncrement(uint16_t, uint64_t) override
    {
        ++hooks;
        return 0;
    }
    std::atomic<int> hooks{0};   // calls run on the main thread
};

std::vector<uint8_t> AftBcd5(uint64_t v)
{
    std::vector<uint8_t> b(5);
    for (int i = 4; i >= 0; --i) {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>((v % 10) | ((v / 10 % 10) << 4));
        v /= 100;
    }
    return b;
}

// The data of a 0x72 transfer in of 100 cents (after address and code, before the CRC).
std::vector<uint8_t> AftTransferData(const std::string& id)
{
    std::vector<uint8_t> p = {0x00, 0x00, 0x00, 0x00};   // length, code, index, type
    for (uint64_t amount : {100ull, 0ull, 0ull}) {
        const std::vector<uint8_t> b = AftBcd5(amount);
        p.insert(p.end(), b.begin(), b.end());
    }
    p.push_back(0x00);
    p.insert(p.end(), {0x01, 0x00, 0x00, 0x00});
    p.insert(p.end(), 20, 0x00);
    p.push_back(static_cast<uint8_t>(id.size()));
    p.insert(p.end(), id.begin(), id.end());
    p.insert(p.end(), {0, 0, 0, 0, 0, 0, 0});
    p[0] = static_cast<uint8_t>(p.size() - 1);
    return p;
}

// 0x73 read registration: length 29, code 0xFF, asset, key and POS ID.
std::vector<uint8_t> AftReadRegistration()
{
    std::vector<uint8_t> p = {0x1D, 0xFF};
    p.insert(p.end(), 28, 0x00);
    return p;
}

double AftP99(std::vector<int> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)] / 1000.0;
}

void SetAftParams(wsfwk_sdl2::TApplication& app, TSASModule& module)
{
    for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
             {"AFT_SUPPORTED", "1"}, {"AFT_INHOUSE_ENABLED", "1"}, {"AFT_BONUS_ENABLED", "0"},
             {"AFT_RESTRICTED_ENABLED", "0"}, {"AFT_NONRESTRICTED_ENABLED", "0"}, {"AFT_ASSET_NUMBER", "1"},
             {"AFT_CURRENT", "0"}, {"AFT_CURRENT_TRANSACTION", ""}, {"AFT_TRANSFER_STATUS", "0"},
             {"AFT_TRANSFER_FLAGS", "0"}, {"AFT_IN_LIMIT", "0"}, {"AFT_MAX_PAY_OUT", "0"}, {"MAX_CREDITS", "0"},
             {"AFT_WIN_CREDITS_TO_PAY", "0"}, {"AFT_REGISTRATION_STATUS", "1"}, {"AFT_REGISTRATION_KEY", ""},
             {"AFT_AUTO_CASHOUT", "0"}, {"AFT_AUTO_CASHOUT_STATE", "0"}, {"PREV_RESTRICTED_EXPIRATION", ""},
             {"PREV_POOL_ID", "0"}, {"BILL_CURRENCY", "EUR"}})
        module.CreateParam(name, value, true, 1);
    (void)app;
}

// Answers 0x72 and 0x73 with canned bytes of the station's answer lengths, general polls with 0.
struct AftBareSide {
    AftBareSide(const std::string& port, size_t transferAnswer) : answer72(transferAnswer, 0x00)
    {
        answer72[0] = 0x01;
        answer72[1] = 0x72;
        answer73[0] = 0x01;
        answer73[1] = 0x73;
        std::string error;
        fd = MyUtils::SerialPorts().Open(port, 19200, &error);   // raw and non-blocking, as the station's own port
        thread = std::thread([this] { Run(); });
    }
    ~AftBareSide()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }
    void Run()
    {
        uint8_t buffer[256];
        std::vector<uint8_t> pending;
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < got; ++i) {
                pending.push_back(buffer[i]);
                if (pending.size() == 1 && (pending[0] & 0x80) != 0) {
                    if (pending[0] == 0x81) {
                        const uint8_t none = 0;
                        [[maybe_unused]] ssize_t w = ::write(fd, &none, 1);
                    }
                    pending.clear();
                } else if (pending.size() >= 3 && pending.size() == static_cast<size_t>(pending[2]) + 5) {
                    const std::vector<uint8_t>& a = pending[1] == 0x72 ? answer72 : answer73;
                    [[maybe_unused]] ssize_t w = ::write(fd, a.data(), a.size());
                    pending.clear();
                }
            }
        }
    }
    std::vector<uint8_t> answer72;
    std::vector<uint8_t> answer73 = std::vector<uint8_t>(34, 0x00);
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct AftModuleSide {
    AftModuleSide(const std::string& port, stationtest::GameTestApp& app) : app(app)
    {
        // The exception store and the status files go to a temporary folder, not the working one.
        module.SetStoreDirectory(storeDir.path());
        module.Register(&app, "SAS1", nullptr);
        SetAftParams(app, module);
        module.GetStateStore()->SetCreditValue(1);
        module.ChannelSettings().port = port;
        module.ChannelSettings().address = 1;
        module.ChannelSettings().maxAnswerMs = 1000;
        module.Start();
        while (!module.GetChannel()->Link().IsReading())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~AftModuleSide()
    {
        module.RequestClose();
        module.Stop();
        app.RemoveModule(&module);
    }
    stationtest::GameTestApp& app;
    stationtest::TempDir storeDir{"bench-sas-aft"};
    AftBenchModule module;
};

// The main loop at its pace until the transfer is ended or the bound runs out.
bool AftPumpUntilDone(stationtest::GameTestApp& app, TSASModule& module)
{
    for (int i = 0; i < 500; ++i) {
        app.ExecuteDeferredMethods();
        std::string state;
        module.GetParamText("AFT_TRANSFER_STATUS", &state);
        if (state == "2")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void BM_AftPollsVsBareResponder(benchmark::State& state)
{
    stationtest::GameTestApp app;
    SASMeterIds::AssignStationCounters();
    sashost::SasHost host;
    host.SetAnswerWait(1000);
    std::vector<int> module72, module73, bare72, bare73, transferMs;
    size_t answer72 = 0;
    int transfers = 0, hooks = 0, missed = 0;
    for (auto _ : state) {
        for (int round = 0; round < kAftRounds; ++round) {
            {
                AftModuleSide side(host.Path(), app);
                host.Sync();
                for (int i = 0; i < kAftTransfersPerRound; ++i) {
                    const sashost::Answer r = host.LongPoll(0x73, AftReadRegistration(), true);
                    if (r.us >= 0)
                        module73.push_back(r.us);
                    host.Sync();
                    const auto start = std::chrono::steady_clock::now();
                    const sashost::Answer a =
                        host.LongPoll(0x72, AftTransferData("B" + std::to_string(round) + "-" + std::to_string(i)), true);
                    if (a.us >= 0)
                        module72.push_back(a.us);
                    answer72 = a.bytes.size();
                    host.Sync();   // acknowledges it: the commit
                    if (!AftPumpUntilDone(app, side.module)) {
                        ++missed;
                        continue;
                    }
                    // The host sees the completion exception.
                    bool seen = false;
                    for (int k = 0; k < 50 && !seen; ++k) {
                        const sashost::Answer g = host.GeneralPoll();
                        seen = g.kind == sashost::Answer::Kind::Exception && g.code == 0x69;
                    }
                    transferMs.push_back(static_cast<int>(
                        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                            .count()));
                    ++transfers;
                    // The host's interrogation acknowledges the completion.
                    host.LongPoll(0x72, {0x02, 0xFF, 0x00}, true);
                    host.Sync();
                }
                hooks += side.module.hooks.load();
            }
            {
                AftBareSide side(host.Path(), answer72 != 0 ? answer72 : 60);
                host.Sync();
                for (int i = 0; i < kAftTransfersPerRound; ++i) {
                    const sashost::Answer r = host.LongPoll(0x73, AftReadRegistration(), true);
                    if (r.us >= 0)
                        bare73.push_back(r.us);
                    host.Sync();
                    const sashost::Answer a = host.LongPoll(0x72, AftTransferData("X"), true);
                    if (a.us >= 0)
                        bare72.push_back(a.us);
                    host.Sync();
                }
            }
        }
    }
    // The hook called directly, as the bare booking.
    AftBenchModule direct;
    const auto start = std::chrono::steady_clock::now();
    uint64_t before = 0, after = 0;
    for (int i = 0; i < 1000; ++i)
        direct.AFTPayIn(100, 0, 0, &before, &after, 0);
    const double directMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / 1000;
    const double m72 = AftP99(module72), b72 = AftP99(bare72), m73 = AftP99(module73), b73 = AftP99(bare73);
    state.counters["0x72_p99_ms"] = m72;
    state.counters["0x72_bare_p99_ms"] = b72;
    state.counters["0x72_ratio"] = b72 > 0 ? m72 / b72 : 0;
    state.counters["0x72_of_50ms_window"] = m72 / 50;
    state.counters["0x73_p99_ms"] = m73;
    state.counters["0x73_bare_p99_ms"] = b73;
    state.counters["0x73_ratio"] = b73 > 0 ? m73 / b73 : 0;
    state.counters["0x73_of_50ms_window"] = m73 / 50;
    state.counters["transfer_in_p99_ms"] = AftP99(transferMs);
    state.counters["direct_booking_ms"] = directMs;
    state.counters["main_thread_round_trips_per_transfer"] = transfers > 0 ? static_cast<double>(hooks) / transfers : 0;
    state.counters["transfers"] = transfers;
    state.counters["missed"] = missed;
    SASMeterIds::ResetToSasOnly();
}
BENCHMARK(BM_AftPollsVsBareResponder)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

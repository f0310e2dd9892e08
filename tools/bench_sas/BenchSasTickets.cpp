// The ticket polls whose answers follow parameter writes, on the station's SAS module with its
// parameters on the test database, against a bare responder that answers the same polls with
// canned bytes of the same length on the same pty, in interleaved rounds: 0x4C (the enhanced
// validation configuration: three parameters written before the answer), 0x7D (the ticket data),
// 0x4D with its acknowledgement (the record marked read: 31 record parameters written after the
// answer, before the next poll is taken) and 0x58 (system validation: the number of a cash-out the
// ticketing worker asked for, read with 0x57 first; the worker writes the number's parameters while
// the host polls on). Answer p99 of each, their ratio, and the module's p99 against the 50 ms
// window the station answers in by default.
#include "fwk/platform/SerialPort.h"
#include "fwk/app/TApplication.h"
#include "game/meters/TCounterSystem.h"
#include "sas/SASStartData.h"
#include "sas/TSASChannel.h"
#include "sas/TSASSystemValidation.h"
#include "sas/TSASTicketing.h"
#include "sas/TStationSAS.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/TempDir.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/TestGameClient.h"
#include "support/sas/SasHost.h"
#include "support/sas/SasHostCodec.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kTicketRounds = 3;
constexpr int kTicketPolls = 40;

class TicketBenchModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

using Bytes = std::vector<uint8_t>;

struct TicketPoll {
    const char* name;
    uint8_t code;
    Bytes data;
    size_t answerLength;   // the module's answer, CRC included
    bool acknowledge;
    bool systemValidation;   // a cash-out waits for its number: 0x57 read first, untimed
};

constexpr size_t kPendingCashoutAnswer = 10;   // 0x57: address, code, type, 5 BCD, CRC

std::vector<TicketPoll> TicketPolls()
{
    Bytes dataPoll = {0, 0x03, 0x00, 30, 4, 'C', 'L', 'U', 'B', 0, 0};
    dataPoll[0] = static_cast<uint8_t>(dataPoll.size() - 1);
    return {
        {"0x4C", 0x4C, {0x34, 0x12, 0x00, 0x10, 0x00, 0x00}, 10, false, false},
        {"0x7D", 0x7D, dataPoll, 5, false, false},
        {"0x4D+ack", 0x4D, {0x00}, 35, true, false},
        {"0x58", 0x58, {0x42, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56}, 5, true, true},
    };
}

// The station: its SAS module on the test database, loaded, with enhanced validation and one
// unread record for every 0x4D (or system validation for 0x58), its channel on the host's pty.
struct TicketStation {
    TicketStation(const std::string& port, const char* validationType)
    {
        MyUtils::SetCommandRunner(&commands);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("BENCH_SAS_TICKETS");
        app->SetParam("OldGamesDir", dir.path());
        app->AddDBManager();
        (new stationtest::RecordingSystemDevices())->Register(app.get(), "SystemDevices1", nullptr);
        client = new stationtest::TestGameClient();
        client->Register(app.get(), "GameClient1", nullptr);
        (new TicketBenchModule())->Register(app.get(), "AdminKeySystem1", nullptr);
        auto* counters = new TCounterSystem();
        int start = 1;
        counters->Register(app.get(), TCounterSystem::ModuleName, &start);
        (new TicketBenchModule())->Register(app.get(), "MoneyAcceptor1", nullptr);
        sas = new TStationSAS(&client->GetLocks());
        sas->Register(app.get(), "SAS1", nullptr);
        SASStartData d;
        std::strncpy(d.port, port.c_str(), sizeof d.port - 1);
        d.portSpeed = 19200;
        d.address = 1;
        d.commTimeoutMs = 5000;
        d.responseTimeoutMs = 1000;
        sas->Load(&d);
        sas->StoreParamsNow({{"TICKET_VALIDATION_TYPE", validationType}, {"TICKET_VALIDATION", "1"}});
        if (sas->GetStateStore()->GetCreditValue() == 0) sas->GetStateStore()->SetCreditValue(1);
        sas->Start();
        while (sas->GetChannel() == nullptr || !sas->GetChannel()->Link().IsReading())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~TicketStation()
    {
        sas->Stop();
        sas->Unload();
        app.reset();
        MyUtils::SetCommandRunner(nullptr);
    }
    void AddRecord()
    {
        if (sas->Ticketing() == nullptr) return;
        sas->Ticketing()->Records().Add(
            sasticket::ValidationRecord::Ticket(sasticket::ValidationRecord(), 0, 0x00, "12152026", "120000",
                                                "001234567890123456", 1000, 1, "15", 0),
            [] {});
    }
    MyUtils::RecordingCommandRunner commands;
    stationtest::TempDir dir{"bench-sas-tickets"};
    std::unique_ptr<stationtest::GameTestApp> app;
    stationtest::TestGameClient* client = nullptr;
    TStationSAS* sas = nullptr;
};

// Answers a sync with nothing, a general poll with 0x00 and each ticket poll with zeros of the
// module's answer length, framing the polls by their known lengths.
struct BareTicketSide {
    explicit BareTicketSide(const std::string& port)
    {
        for (const TicketPoll& p : TicketPolls()) lengths[p.code] = p.answerLength;
        lengths[0x57] = kPendingCashoutAnswer;
        std::string error;
        fd = MyUtils::SerialPorts().Open(port, 19200, &error);   // raw and non-blocking, as the station's own port
        thread = std::thread([this] { Run(); });
    }
    ~BareTicketSide()
    {
        stop = true;
        thread.join();
        ::close(fd);
    }
    static size_t PollLength(const Bytes& b)
    {
        if (b.empty()) return 1;
        if (b[0] & 0x80) return 1;
        if (b.size() < 2) return 0;
        if (b[1] == 0x4C) return 10;
        if (b[1] == 0x4D) return 5;
        if (b[1] == 0x57) return 2;
        if (b[1] == 0x58) return 13;
        if (b.size() < 3) return 0;
        return static_cast<size_t>(b[2]) + 5;
    }
    void Run()
    {
        uint8_t buffer[64];
        Bytes pending;
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            for (ssize_t i = 0; i < got; ++i) {
                pending.push_back(buffer[i]);
                const size_t need = PollLength(pending);
                if (need == 0 || pending.size() < need) continue;
                if (pending[0] == 0x81) {
                    const uint8_t none = 0;
                    [[maybe_unused]] ssize_t w = ::write(fd, &none, 1);
                } else if ((pending[0] & 0x80) == 0) {
                    Bytes answer(lengths[pending[1]] - 2, 0);
                    answer[0] = 0x01;
                    answer[1] = pending[1];
                    sashost::AppendCrc(answer);
                    [[maybe_unused]] ssize_t w = ::write(fd, answer.data(), answer.size());
                }
                pending.clear();
            }
        }
    }
    std::map<uint8_t, size_t> lengths;
    int fd = -1;
    std::atomic<bool> stop{false};
    std::thread thread;
};

double TicketP99(std::vector<int> times)
{
    if (times.empty()) return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, times.size() * 99 / 100)] / 1000.0;
}

// The ticketing worker asks the host for a cash-out's number (its system validation exchange) on
// a thread of its own; the host's polls then find the cash-out waiting.
struct PendingCashout {
    PendingCashout(TicketStation* station, uint64_t credits)
    {
        if (station == nullptr || station->sas->Ticketing() == nullptr) return;
        TSASTicketing* ticketing = station->sas->Ticketing();
        TSASSystemValidation& exchange = station->sas->SystemValidation();
        worker = std::thread([ticketing, credits] { ticketing->RequestSystemValidation(credits, 0); });
        for (int i = 0; i < 2000 && exchange.GetState() != TSASSystemValidation::kRequested; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PendingCashout()
    {
        if (worker.joinable()) worker.join();
    }
    std::thread worker;
};

void PollTicket(sashost::SasHost& host, const TicketPoll& p, std::vector<int>& times, TicketStation* station)
{
    host.Sync();
    for (int i = 0; i < kTicketPolls; ++i) {
        if (station != nullptr && p.acknowledge && !p.systemValidation) station->AddRecord();
        std::unique_ptr<PendingCashout> cashout;
        if (p.systemValidation) {
            cashout = std::make_unique<PendingCashout>(station, 100 + static_cast<uint64_t>(i));
            host.LongPoll(0x57);
            host.Sync();
        }
        const sashost::Answer a = host.LongPoll(p.code, p.data, true);
        if (a.us >= 0 && a.kind == sashost::Answer::Kind::Framed) times.push_back(a.us);
        host.Sync();   // the acknowledgement
        // The next poll after the acknowledgement shows what the acknowledgement's work costs.
        if (p.acknowledge) {
            const sashost::Answer next = host.GeneralPoll();
            if (next.us >= 0 && !times.empty()) times.back() = std::max(times.back(), next.us);
        }
        cashout.reset();   // the worker has its number (or its wait ended)
    }
}

void BM_TicketPollsVsBareResponder(benchmark::State& state)
{
    const TicketPoll p = TicketPolls()[static_cast<size_t>(state.range(0))];
    sashost::SasHost host;
    host.SetAnswerWait(1000);
    std::vector<int> module, bare;
    for (auto _ : state) {
        for (int round = 0; round < kTicketRounds; ++round) {
            {
                TicketStation station(host.Path(), p.systemValidation ? "SYSTEM" : "ENHANCED");
                PollTicket(host, p, module, &station);
            }
            {
                BareTicketSide side(host.Path());
                PollTicket(host, p, bare, nullptr);
            }
        }
    }
    const double m = TicketP99(module), b = TicketP99(bare);
    state.SetLabel(p.name);
    state.counters["module_p99_ms"] = m;
    state.counters["bare_p99_ms"] = b;
    state.counters["ratio"] = b > 0 ? m / b : 0;
    state.counters["of_50ms_window"] = m / 50;
    state.counters["answered"] = static_cast<double>(module.size());
}
BENCHMARK(BM_TicketPollsVsBareResponder)->DenseRange(0, 3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

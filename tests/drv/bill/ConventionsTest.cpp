// The serial driver conventions: the port search over pty candidates with the real command runner
// (fuser), destroy during a long wait, queued requests in order, status files once per change.
#include "drv/bill/Id003Driver.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/Id003Peer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>

namespace {

using stationtest::PtyCandidates;
using stationtest::PtyPeer;

// Status writes installed for one test.
class StatusWrites : public MyUtils::RecordingStatusFileWriter {
public:
    // Installed for the lifetime of the object, so a test declares it before its driver and
    // destroys the driver first.
    StatusWrites() { MyUtils::SetStatusFileWriter(this); }
    ~StatusWrites() override { MyUtils::SetStatusFileWriter(nullptr); }
    // Compares the end of each write, so callers leave out the leading "VER|": "bill.port|AUTO"
    // matches "VER|bill.port|AUTO". The size check comes first because the subtraction would wrap
    // around for a shorter write.
    bool Has(const std::string& nameAndText) const
    {
        const auto w = Writes();
        return std::any_of(w.begin(), w.end(), [&](const std::string& s) {
            return s.size() >= nameAndText.size() && s.compare(s.size() - nameAndText.size(), nameAndText.size(),
                                                               nameAndText) == 0;
        });
    }
};

drvcfg::Id003Config ConventionsConfig(const std::string& port)
{
    drvcfg::Id003Config c;
    drvcfg::SetName(c.port, port);
    std::copy(drvcfg::kId003Codes.begin(), drvcfg::kId003Codes.end(), c.codes);
    for (int i = 0; i < 9; ++i) c.mcids[i] = 2000 + 2 * i;
    return c;
}

// A peer that never answers.
class SilentPeer : public drvpeers::IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t*, size_t) override { return {}; }
};

struct SearchCase {
    const char* name;
    const char* port;         // the configured port text
    bool validatorPresent;    // whether the third candidate holds a validator
    bool searches;            // whether the candidates are looked at
};

// gtest finds this by the argument's type and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class PortSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(PortSearch, CandidatesInOrderHeldPortsSkippedUnopened)
{
    const SearchCase& c = GetParam();
    drvcommon::ScopedTimeScale scale(20);
    StatusWrites files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    SilentPeer silentA, silentB;
    drvpeers::Id003Peer validator;
    PtyPeer held(silentA), empty(silentB), device(validator);
    // The test holds the first candidate open, as another program would.
    const int holder = ::open(held.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // The third candidate stays a port that can be opened, but nothing on it answers, so the
    // search has to run to its end.
    if (!c.validatorPresent) device.SetSilent(true);
    PtyCandidates candidates({held.Path(), empty.Path(), device.Path()});

    const drvcfg::Id003Config config = ConventionsConfig(c.port);
    // The search takes place inside the create call, which is why the opens, the files and the log
    // can be checked right after it without waiting.
    billdrv::Id003Handle h = billdrv::Id003Create(&config);
    ASSERT_NE(h, nullptr) << "create succeeds whatever the search found";
    EXPECT_EQ(candidates.Opens(held.Path()), 0) << "a port in use is never opened";
    // Only "AUTO" and "auto" start a search. "Auto" is taken as a path: no candidate is opened,
    // and the text goes to the status file unchanged.
    if (!c.searches) {
        EXPECT_EQ(candidates.Opens(empty.Path()) + candidates.Opens(device.Path()), 0);
        EXPECT_TRUE(files.Has("bill.port|" + std::string(c.port)));
    } else if (c.validatorPresent) {
        // The port without a device is opened a single time and then left for the next candidate.
        // The "A:" before the path tells a port found by the search from a configured one.
        EXPECT_EQ(candidates.Opens(empty.Path()), 1);
        EXPECT_TRUE(files.Has("bill.port|A:" + device.Path()));
        EXPECT_EQ(log.Count("Autoconfig checking for device on " + empty.Path() + " - NO DEVICE"), 1);
        EXPECT_EQ(log.Count("Autoconfig checking for device on " + device.Path() + " - FOUND"), 1);
        EXPECT_EQ(events.WaitFor(0x41000).code, 0x41000) << "the validator found is reset and reports";
    } else {
        // A search without a result leaves two traces in the files: the failed status, and "AUTO"
        // as the port instead of a path.
        EXPECT_TRUE(files.Has("bill.status|PORT FAILED"));
        EXPECT_TRUE(files.Has("bill.port|AUTO"));
        EXPECT_GE(log.Count("ebadrv: Autoconfig DID NOT FIND DEVICE on ANY PORT"), 1);
    }
    billdrv::Id003Destroy(h);
    ::close(holder);
}

// The last argument turns the case name into part of the test name, so the names must be unique
// and made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Ports, PortSearch,
                         ::testing::Values(SearchCase{"Upper", "AUTO", true, true},
                                           SearchCase{"Lower", "auto", true, true},
                                           SearchCase{"MixedIsAPath", "Auto", true, false},
                                           SearchCase{"NothingAnswers", "AUTO", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortSearchInUse, FuserSeesAPortHeldOpen)
{
    SilentPeer quiet;
    PtyPeer pty(quiet);
    // The peer already works on its own end of the pty, and that must not count as use; only a
    // program that opens the path makes the port busy.
    EXPECT_TRUE(drvcommon::PortIsFree(pty.Path()));
    const int holder = ::open(pty.Path().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    EXPECT_FALSE(drvcommon::PortIsFree(pty.Path()));
    ::close(holder);
}

// A driver of the skeleton alone: its idle state takes requests; the requests record themselves.
class SkeletonDriver : public drvcommon::DriverCore<SkeletonDriver> {
public:
    SkeletonDriver() : DriverCore("skeleton", 1) {}
    // Stop has to be called here and not be left to the base class: the driver's thread runs the
    // states of this class, which use mMutex and mRan, and those are gone by the time the base
    // destructor runs.
    ~SkeletonDriver() override { Stop(); }
    int StateIdle()
    {
        TakeRequest();
        return 0;
    }
    int StateA() { return Note('A'); }
    int StateB() { return Note('B'); }
    int StateLongWait()
    {
        {
            // The lock covers only the flag. Held through the pause, it would block Waiting() for
            // the whole minute, and the test could not see that the wait had begun.
            std::lock_guard<std::mutex> lock(mMutex);
            mWaiting = true;
        }
        Pause(60000);
        return 0;
    }
    std::string Ran()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mRan;
    }
    bool Waiting()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mWaiting;
    }

private:
    // Records the letter and goes back to idle. Idle is the state that takes requests, so without
    // this step the next one in the queue would not be taken.
    int Note(char c)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRan.push_back(c);
        }
        SetState(&SkeletonDriver::StateIdle);
        return 0;
    }
    std::mutex mMutex;
    std::string mRan;
    bool mWaiting = false;
};

TEST(DriverSkeleton, ARequestQueuedTwiceRunsTwiceInOrder)
{
    SkeletonDriver d;
    // Queued before the start, so all three are waiting when the idle state first runs. The result
    // "ABA" shows that the second A is neither merged with the first nor moved ahead of B.
    d.Queue(&SkeletonDriver::StateA);
    d.Queue(&SkeletonDriver::StateB);
    d.Queue(&SkeletonDriver::StateA);
    d.Start(&SkeletonDriver::StateIdle);
    ASSERT_TRUE(stationtest::WaitFor([&] { return d.Ran().size() == 3; })) << d.Ran();
    EXPECT_EQ(d.Ran(), "ABA");
}

TEST(DriverSkeleton, DestroyDuringALongWaitEndsThatWait)
{
    auto d = std::make_unique<SkeletonDriver>();
    d->Start(&SkeletonDriver::StateLongWait);
    // Without this the stop could arrive before the pause had begun, and the test would show
    // nothing about ending a wait.
    ASSERT_TRUE(stationtest::WaitFor([&] { return d->Waiting(); })) << "the state never began its wait";
    // Destroying runs on another thread so that its time can be bounded. The future comes after d
    // in declaration order, and its destructor waits for the task, so d is not touched by two
    // threads at the end of the test.
    auto stopped = std::async(std::launch::async, [&] { d.reset(); });
    // The wait is a minute; the stop flag ends it within a slice.
    EXPECT_EQ(stopped.wait_for(stationtest::Bound(5000)), std::future_status::ready)
        << "destroy waited for the state's pause";
}

TEST(DeviceStatusFiles, AValueIsWrittenOncePerChangeAndAsPrintableText)
{
    StatusWrites files;
    drvcommon::DeviceStatusFiles bill("bill");
    // Five values give three writes: the repeated "OK" is dropped twice, while the "OK" after
    // "ERROR" is a change and is written again.
    for (const char* v : {"OK", "OK", "OK", "ERROR", "OK"}) bill.Write("status", v);
    // The bytes 0x01 and 0xFF and the newline each become a dot, while printable characters such
    // as the semicolon and the spaces stay as they are.
    bill.Write("version", std::string("V1\x01\xFF;rm -rf /\n", 14));
    bill.Write("version", "V1");
    EXPECT_EQ(files.Writes(), (std::vector<std::string>{"VER|bill.status|OK", "VER|bill.status|ERROR",
                                                        "VER|bill.status|OK", "VER|bill.version|V1..;rm -rf /.",
                                                        "VER|bill.version|V1"}));
}

} // namespace

// The LOMB RFID reader: its status frames and card identity, then the driver against its reader
// peer on a pty (the reader's frames written at its own pace): cards in and out, payloads that say
// nothing, bad frames, a silent reader with a card in the field, and the port search.
#include "drv/common/DriverClock.h"
#include "drv/input/LombRfid.h"
#include "drv/input/codec/LombProtocol.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/StatusWrites.h"
#include "support/drv/peers/LombPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using stationtest::WaitFor;
using Payload = std::array<uint8_t, lomb::kPayloadSize>;

// The driver is given these codes when it is created and sends them back as events, so the waits
// below name exactly what was handed over.
constexpr int32_t kCardIn = 0x108002, kCardOut = 0x108004, kCommError = 0x108001, kRestored = 0x108000;

// Types 0 and 1 with eight bytes are status frames; type 2 or a payload of seven bytes is not.
// Eight times 0xFF means no card, but a single 0xFF among other values, first or last, gives no
// information either way.
TEST(LombProtocol, StatusFramesAndTheCardIdentity)
{
    struct Case {
        uint8_t type;
        std::vector<uint8_t> payload;
        lomb::Status status;
    };
    const Case cases[] = {
        {0, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}, lomb::Status::Card},
        {1, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}, lomb::Status::Card},
        {0, std::vector<uint8_t>(8, 0xFF), lomb::Status::NoCard},
        {0, {0xFF, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}, lomb::Status::NoInformation},
        {0, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0xFF}, lomb::Status::NoInformation},
        {2, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07}, lomb::Status::NotStatus},
        {0, {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6}, lomb::Status::NotStatus},   // no card information
    };
    for (const Case& c : cases) {
        lomb::CardId id{};
        EXPECT_EQ(lomb::ReadStatus({c.type, c.payload}, &id), c.status) << static_cast<int>(c.type) << " " << c.payload.size();
        if (c.status == lomb::Status::Card) {
            // The payload's bytes appear in reverse order, and the two middle ones are folded into
            // one: 0xD4 ^ 0xC3 = 0x17. That is how eight bytes become seven.
            EXPECT_EQ(id, (lomb::CardId{0x07, 0xF6, 0xE5, 0x17, 0xB2, 0xA1, 0x04}));
        }
    }
    const std::vector<uint8_t> frame = lomb::StatusFrame(0, lomb::NoCardPayload());
    // Eight bytes of payload and five around them make 13, and the second byte holds this full
    // length, not the payload's.
    ASSERT_EQ(frame.size(), 13u);
    EXPECT_EQ(frame[0], 0xFC);
    EXPECT_EQ(frame[1], 13);
}

// The reader's pace: a status frame every 25 ms, from a thread of its own.
class ReaderPace {
public:
    ReaderPace(drvpeers::LombPeer& reader, stationtest::PtyPeer& pty)
        : mThread([this, &reader, &pty] {
              while (!mStop) {
                  const std::vector<uint8_t> frame = reader.NextFrame();
                  // An empty frame means the reader has nothing to send, and then nothing is
                  // written to the port.
                  if (!frame.empty()) pty.Write(frame);
                  std::this_thread::sleep_for(std::chrono::milliseconds(25));
              }
          })
    {
    }
    // The flag has to be set before the join, or the loop would never end. The join can take one
    // more sleep of 25 ms.
    ~ReaderPace()
    {
        mStop = true;
        mThread.join();
    }

private:
    // Declared before the thread on purpose: members are initialised in this order, and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

class LombRfidTest : public ::testing::Test {
protected:
    // The status writer and command runner are set globally and point into this fixture, so the
    // destructor has to take them back.
    LombRfidTest()
    {
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
        runner.result = 1;   // fuser: nobody holds the port
    }
    ~LombRfidTest() override
    {
        // The driver goes first, while the status writer and command runner it may still use are
        // in place.
        lomb_rfid_destroy(driver);
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    void Start(const std::string& port)
    {
        driver = lomb_rfid_create(port.c_str(), kCardIn, kCardOut, kCommError, kRestored);
        ASSERT_NE(driver, nullptr);
        // The first "restored" event tells that the driver has contact with the reader. Each test
        // therefore begins with one already counted and waits for number 2 when contact is lost
        // and regained.
        ASSERT_EQ(events.WaitFor(kRestored).code, kRestored);
    }
    // n more frames sent by the reader (the driver reads one a run of 100 ms).
    bool Frames(int n) const
    {
        // Counts from the moment of the call, so frames sent earlier do not shorten the wait.
        const int from = reader.Sent();
        return WaitFor([&] { return reader.Sent() >= from + n; });
    }
    std::string Last(const std::string& name) const { return stationtest::LastStatus(files, name); }

    drvcommon::ScopedTimeScale scale{4};
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::RecordingCommandRunner runner;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::LombPeer reader;
    stationtest::PtyPeer pty{reader};
    // Declared after the reader and the pty because its thread uses both: members are destroyed in
    // reverse order, so the thread has ended before they go.
    ReaderPace pace{reader, pty};
    LombRfidHandle driver = nullptr;
};

constexpr Payload kFirst = {0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07};
constexpr Payload kSecond = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

// One long run through the life of a card: none, first card, second card, unclear payload, none
// again. The counts in later steps build on the events of earlier ones.
TEST_F(LombRfidTest, CardsInAndOutOnce)
{
    EXPECT_EQ(lomb_rfid_create(nullptr, 1, 2, 3, 4), nullptr);
    Start(pty.Path());
    EXPECT_TRUE(WaitFor([&] { return Last("uid.status") == "OK" && Last("uid.version") == "3.0"; }));
    int16_t index = 5;
    uint8_t id[7] = {};
    // 1 means that no card is present, 0 that an identity was delivered, and -1 that the arguments
    // were unusable, such as a null handle or a null id.
    EXPECT_EQ(lomb_rfid_drv_GetCardId(driver, &index, id), 1);

    reader.SetCard(kFirst);
    EXPECT_EQ(events.WaitFor(kCardIn).data1, 0);
    ASSERT_TRUE(Frames(12));
    EXPECT_EQ(events.Count(kCardIn), 1u) << "the same card again and again";
    ASSERT_EQ(lomb_rfid_drv_GetCardId(driver, &index, id), 0);
    EXPECT_EQ(index, 0);
    const uint8_t identity[7] = {0x07, 0xF6, 0xE5, 0x17, 0xB2, 0xA1, 0x04};
    EXPECT_TRUE(std::equal(std::begin(identity), std::end(identity), id));

    // A different identity is enough for a second card-in event. No card-out is sent for the first
    // card, as the zero count further down confirms.
    reader.SetCard(kSecond);   // no no-card frame between
    ASSERT_EQ(events.WaitFor(kCardIn, 2).code, kCardIn);
    ASSERT_EQ(lomb_rfid_drv_GetCardId(driver, nullptr, id), 0);
    EXPECT_EQ(id[0], 0x80);

    Payload mixed = kSecond;
    // One byte of 0xFF in the middle. The driver must neither report the card gone nor take a new
    // one, so the second card's identity can still be fetched.
    mixed[3] = 0xFF;
    reader.SetCard(mixed);
    ASSERT_TRUE(Frames(8));
    EXPECT_EQ(events.Count(kCardOut), 0u) << "a mixed payload tells nothing";
    EXPECT_EQ(lomb_rfid_drv_GetCardId(driver, nullptr, id), 0);

    reader.SetCard(std::nullopt);
    EXPECT_EQ(events.WaitFor(kCardOut).data1, -1);
    ASSERT_TRUE(Frames(8));
    EXPECT_EQ(events.Count(kCardOut), 1u) << "no card while none is in the field: nothing";
    EXPECT_EQ(lomb_rfid_drv_GetCardId(driver, &index, id), 1);
    EXPECT_EQ(lomb_rfid_drv_GetCardId(nullptr, &index, id), -1);

    // The handle's own queue: first in, first out; empty gives 0.
    int64_t d1 = 0, d2 = 0;
    // The card events so far went to the event sink and not into this queue, which is why it is
    // still empty.
    EXPECT_EQ(lomb_rfid_drv_PopEvent(driver, &d1, &d2), 0);
    // Code 0 is refused: popped again, it would look the same as an empty queue.
    EXPECT_EQ(lomb_rfid_drv_PushEvent(driver, 0, 1, 2), -1);
    EXPECT_EQ(lomb_rfid_drv_PushEvent(nullptr, 5, 1, 2), -1);
    EXPECT_EQ(lomb_rfid_drv_PopEvent(nullptr, &d1, &d2), -1);
    ASSERT_EQ(lomb_rfid_drv_PushEvent(driver, 7, 70, 71), 0);
    ASSERT_EQ(lomb_rfid_drv_PushEvent(driver, 8, 80, 81), 0);
    EXPECT_EQ(lomb_rfid_drv_PopEvent(driver, &d1, &d2), 7);
    EXPECT_EQ(d1, 70);
    EXPECT_EQ(d2, 71);
    EXPECT_EQ(lomb_rfid_drv_PopEvent(driver, &d1, &d2), 8);
    EXPECT_EQ(lomb_rfid_drv_PopEvent(driver, &d1, &d2), 0);
    EXPECT_EQ(lomb_rfid_drv_GetCardId(driver, nullptr, nullptr), -1);
}

TEST_F(LombRfidTest, BadFramesAreDroppedWithALineAndNeverReadAsACard)
{
    Start(pty.Path());
    struct Case {
        drvpeers::LombPeer::Broken broken;
        const char* line;
    };
    const Case cases[] = {
        {drvpeers::LombPeer::Broken::Crc, "lomb_rfid_drv: frame with a wrong CRC dropped"},
        {drvpeers::LombPeer::Broken::Length, "lomb_rfid_drv: frame with a length below 5 dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The fault is switched on before the card appears and the card is taken away before the
        // next fault is set, so no good frame with a card is sent in between.
        reader.SetBroken(c.broken);
        reader.SetCard(kFirst);
        ASSERT_TRUE(WaitFor([&] { return log.Count(c.line) >= 2; }));
        EXPECT_EQ(events.Count(kCardIn), 0u);
        reader.SetCard(std::nullopt);
    }
    reader.SetBroken(drvpeers::LombPeer::Broken::None);
    reader.SetCard(kFirst);
    EXPECT_EQ(events.WaitFor(kCardIn).code, kCardIn) << "good frames again";
}

// Silence with a card present must produce both a card-out and a communication error, and the
// stored identity must be gone as well: GetCardId returns 1 afterwards.
TEST_F(LombRfidTest, SilentReaderWithACardSendsItOutAndComesBack)
{
    Start(pty.Path());
    reader.SetCard(kFirst);
    ASSERT_EQ(events.WaitFor(kCardIn).code, kCardIn);
    reader.SetSilent(true);
    EXPECT_EQ(events.WaitFor(kCardOut).data1, -1) << "attendant rights must not outlive the card";
    EXPECT_EQ(events.WaitFor(kCommError).code, kCommError);
    EXPECT_TRUE(WaitFor([&] { return Last("uid.status") == "ERROR"; }));
    EXPECT_EQ(Last("uid.version"), "Connecting..");
    EXPECT_EQ(log.Count("lomb_rfid_drv: Communication error!"), 1);
    EXPECT_EQ(lomb_rfid_drv_GetCardId(driver, nullptr, std::array<uint8_t, 7>{}.data()), 1);
    reader.SetSilent(false);
    ASSERT_EQ(events.WaitFor(kRestored, 2).code, kRestored);
    // The card never left the field, yet it is announced a second time, because the driver forgot
    // it when the reader fell silent.
    EXPECT_EQ(events.WaitFor(kCardIn, 2).code, kCardIn) << "the card still there is read again";
    EXPECT_TRUE(WaitFor([&] { return Last("uid.status") == "OK"; }));
}

TEST_F(LombRfidTest, PortSearchKeepsThePortThatSendsStatusFrames)
{
    // The first candidate does not exist and the second is the reader's pty, so the search has to
    // get past a port that cannot be opened.
    stationtest::PtyCandidates candidates({"/dev/pts/none", pty.Path()});
    Start("AUTO");
    // The "A:" in front marks a port found by the search rather than given by name.
    EXPECT_EQ(Last("uid.port"), "A:" + pty.Path());
    bool fuser = false;
    for (const auto& call : runner.Calls()) fuser = fuser || call.text == "fuser -s -n file " + pty.Path();
    EXPECT_TRUE(fuser);
    lomb_rfid_destroy(driver);
    // Cleared so that the fixture's destructor does not destroy the same handle again if the next
    // creation fails and the test ends there.
    driver = nullptr;

    // Now fuser reports every candidate as in use, so none may be taken. The status becomes "PORT
    // FAILED" and the port shown goes back to "AUTO".
    runner.result = 0;   // every port held by someone
    driver = lomb_rfid_create("auto", kCardIn, kCardOut, kCommError, kRestored);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(WaitFor([&] { return Last("uid.status") == "PORT FAILED"; }));
    EXPECT_EQ(Last("uid.port"), "AUTO");
    EXPECT_EQ(events.WaitFor(kCommError).code, kCommError) << "every failed attempt";
}

// device-sim's LOMB reader at its own pace, for the real driver.
TEST(LombOnDeviceSim, CardInAndOut)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim({{"reader", "lomb"}});
    LombRfidHandle reader = lomb_rfid_create(sim.Path("reader").c_str(), kCardIn, kCardOut, kCommError, kRestored);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(events.WaitFor(kRestored).code, kRestored);
    // The same eight bytes as kFirst, written as hex, so the folded byte id[3] must again be 0x17.
    sim.Command("card reader 04A1B2C3D4E5F607");
    ASSERT_EQ(events.WaitFor(kCardIn).code, kCardIn);
    uint8_t id[7] = {};
    ASSERT_EQ(lomb_rfid_drv_GetCardId(reader, nullptr, id), 0);
    EXPECT_EQ(id[3], 0x17);
    sim.Command("nocard reader");
    EXPECT_EQ(events.WaitFor(kCardOut).data1, -1);
    // Destroyed before the status writer is taken away and before the local objects it reports to
    // go out of scope.
    lomb_rfid_destroy(reader);
    MyUtils::SetStatusFileWriter(nullptr);
}

} // namespace

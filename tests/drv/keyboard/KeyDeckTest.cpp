// The ZRN1 family key decks: the link's frames and CRC flags, then the driver against its deck
// peer on a pty: start-up and settings, keys to board positions, the attendant key in the deck,
// queued commands, a silent start and a later loss, corrupt and short replies, the port search.
#include "drv/common/DriverClock.h"
#include "drv/input/calib/KeyDeckKeyMap.h"
#include "drv/keyboard/Zrn1Keyboard.h"
#include "drv/keyboard/codec/KeyDeckFrame.h"
#include "fwk/util/Checksums.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/StatusWrites.h"
#include "support/drv/peers/KeyDeckPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using keydeck::FrameReceiver;
using keydeck::Message;
using stationtest::WaitFor;
using Event = stationtest::RecordingEventSink::Event;

// A bounded wait that names what it waited for when it runs out.
bool Waited(const std::function<bool()>& condition, const char* what)
{
    if (WaitFor(condition)) return true;
    // ADD_FAILURE records the failure without returning, so it can be used in a function that
    // returns a value; the caller decides with ASSERT_TRUE whether to stop.
    ADD_FAILURE() << "waited in vain for " << what;
    return false;
}

// Pressed and lost have the same value, so Count(kPressed) also counts lost events and the other
// way round. Tests therefore clear the events after a start or compare the data too: a lost event
// has 0, 0.
constexpr int32_t kPressed = 0x21001, kReleased = 0x21002, kLost = 0x21001, kKeyIn = 0x102002, kKeyOut = 0x102004;

// Gives one result per byte, so back() is the receiver's verdict on the last byte pushed.
std::vector<FrameReceiver::Result> PushAll(FrameReceiver& r, const std::vector<uint8_t>& bytes)
{
    std::vector<FrameReceiver::Result> out;
    for (uint8_t b : bytes) out.push_back(r.Push(b));
    return out;
}

TEST(KeyDeckFrame, FramesCarryTheCrcTheFlagsChoose)
{
    const Message m{0xB0, {0x02, 0x41}};
    // The second byte is the length of the whole frame: start, length, command, two data bytes and
    // two CRC bytes make 7. The CRC is taken over all five bytes before it, start and length
    // included.
    const uint8_t head[] = {0xFC, 0x07, 0xB0, 0x02, 0x41};
    struct Case {
        int flags;
        uint16_t crc;
    };
    // When several algorithms are flagged, Kermit goes before ARC and ARC before CCITT.
    const Case cases[] = {
        {keydeck::kCrcArc, CRC16_ARC(0, head, 5)},
        {keydeck::kCrcCcitt, CRC16_CCITT(0, head, 5)},
        {keydeck::kCrcKermit, CRC16_Kermit(0, head, 5)},
        {keydeck::kCrcArc | keydeck::kCrcKermit, CRC16_Kermit(0, head, 5)},   // Kermit wins
        {keydeck::kCrcArc | keydeck::kCrcCcitt, CRC16_ARC(0, head, 5)},       // ARC wins over 0x1021
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const std::vector<uint8_t> frame = keydeck::EncodeFrame(m, c.flags);
        // The CRC goes out low byte first.
        const std::vector<uint8_t> expected = {0xFC, 0x07, 0xB0, 0x02, 0x41, static_cast<uint8_t>(c.crc & 0xFF),
                                               static_cast<uint8_t>(c.crc >> 8)};
        EXPECT_EQ(frame, expected);
        FrameReceiver r(c.flags);
        EXPECT_EQ(PushAll(r, frame).back(), FrameReceiver::Result::Frame);
        EXPECT_EQ(r.Last(), m);
    }
    // The frames above are checked with the same CRC functions that the test calls, so the
    // published check value for "123456789" ties ARC to something independent.
    EXPECT_EQ(CRC16_ARC(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xBB3D);
    // Without a CRC the length byte shrinks with the frame, from 7 to 5.
    const std::vector<uint8_t> bare = keydeck::EncodeFrame(m, keydeck::kNoCrc);
    EXPECT_EQ(bare, (std::vector<uint8_t>{0xFC, 0x05, 0xB0, 0x02, 0x41}));
    // 251 data bytes, three bytes in front and two of CRC make 256, one more than a byte holds.
    // The result is an empty frame, not a truncated one.
    EXPECT_TRUE(keydeck::EncodeFrame(Message{0x11, std::vector<uint8_t>(251)}, keydeck::kCrcArc).empty())
        << "longer than a length byte can say";
}

TEST(KeyDeckFrame, ReceiverSkipsNoiseAndRefusesBadFrames)
{
    const std::vector<uint8_t> good = keydeck::EncodeFrame({0x12, {1, 2, 3}}, keydeck::kCrcArc);
    std::vector<uint8_t> noisy(255, 0x00);   // a reconnection's zero bytes
    noisy.insert(noisy.end(), good.begin(), good.end());
    // The same receiver is used for most of the sequences below, so each of them also shows that
    // it recovered from the one before.
    FrameReceiver r(keydeck::kCrcArc);
    EXPECT_EQ(PushAll(r, noisy).back(), FrameReceiver::Result::Frame);

    std::vector<uint8_t> corrupt = good;
    // One bit of the CRC's high byte is changed; the data stays intact.
    corrupt.back() ^= 0x01;
    EXPECT_EQ(PushAll(r, corrupt).back(), FrameReceiver::Result::BadCrc);
    FrameReceiver unchecked(keydeck::kCrcArc | keydeck::kNoCrcCheck);
    EXPECT_EQ(PushAll(unchecked, corrupt).back(), FrameReceiver::Result::Frame);
    // Flags of 0 are not the same as kNoCrc: no algorithm is chosen but the check stays on, so
    // even a good frame is refused.
    FrameReceiver noAlgorithm(0);
    EXPECT_EQ(PushAll(noAlgorithm, good).back(), FrameReceiver::Result::BadCrc) << "checks a CRC it cannot compute";

    // With a CRC the shortest frame has 5 bytes: start, length, command and two of CRC. A length
    // of 4 is refused at the length byte, without waiting for the rest.
    EXPECT_EQ(PushAll(r, {0xFC, 0x04}).back(), FrameReceiver::Result::BadLength);
    EXPECT_EQ(PushAll(r, good).back(), FrameReceiver::Result::Frame) << "the next frame after a bad length";
    EXPECT_EQ(PushAll(r, {0xFC, 0x02}).back(), FrameReceiver::Result::BadLength);

    // A status reply needs 9 data bytes: flags, key and the seven bytes of the ID. The second
    // check has the right size but another command.
    EXPECT_FALSE(keydeck::DecodeStatus({0x12, std::vector<uint8_t>(8)})) << "no room for the key ID";
    EXPECT_FALSE(keydeck::DecodeStatus({0x50, std::vector<uint8_t>(9)}));
    // Flags 0x07 set pressed, released and key present together, so one reply can report both a
    // press and a release. The ID follows the key, so its last byte is 7.
    const auto s = keydeck::DecodeStatus({0x12, {0x07, 42, 1, 2, 3, 4, 5, 6, 7}});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->pressed && s->released && s->keyPresent);
    EXPECT_EQ(s->key, 42);
    EXPECT_EQ(s->rom[6], 7);
}

// A real driver polls a KeyDeckPeer over a pty, and tests steer the peer and watch the driver's
// events, status files and log. Since the driver works on its own, a test waits for an effect, and
// to show that something does not happen it lets further polls go by first.
class Zrn1Test : public ::testing::Test {
protected:
    Zrn1Test()
    {
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
    }
    ~Zrn1Test() override
    {
        // The driver is destroyed before the global runner and writer are taken back, since it
        // uses both while it runs.
        keyboard1_Destroy(driver);
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    void Create(const std::string& port, const keydeck::KeyDeckKeyMap& map = keydeck::Zrn1KeyMap(),
                const uint8_t* known = nullptr)
    {
        // The old driver is gone before the new one opens the same pty and before the OK writes
        // are counted, so a late write of the old one cannot pass for the new one's start.
        keyboard1_Destroy(driver);
        okBefore = Count("keyboard.status", "OK");
        driver = keyboard1_Create(port.c_str(), &map, kPressed, kReleased, kLost, kKeyIn, kKeyOut, known, 80, 5, 0);
        ASSERT_NE(driver, nullptr);
    }
    void Start(const keydeck::KeyDeckKeyMap& map = keydeck::Zrn1KeyMap(), const uint8_t* known = nullptr)
    {
        Create(pty.Path(), map, known);
        ASSERT_TRUE(Operating());
    }
    // The driver made last has reached its operation (polling) since it was made.
    bool Operating()
    {
        // Looks for a new OK rather than the latest text, because an OK from an earlier driver or
        // from before a loss may still be the last one written.
        if (!Waited([&] { return Count("keyboard.status", "OK") > okBefore; }, "keyboard.status OK")) return false;
        // Moves the mark on, so that the next call needs yet another OK. That is how a test waits
        // for the link to come back.
        okBefore = Count("keyboard.status", "OK");
        return true;
    }
    size_t Count(const std::string& name, const std::string& text) const
    {
        return stationtest::StatusWrites(files, name, text);
    }
    bool Polls(int n) const
    {
        // Counts from now, not from the start of the test, so n polls really go by after whatever
        // the caller has just done.
        const int from = deck.Polls();
        return Waited([&] { return deck.Polls() >= from + n; }, "deck polls");
    }
    std::string Last(const std::string& name) const { return stationtest::LastStatus(files, name); }
    bool Wrote(const std::string& name, const std::string& text) const
    {
        return stationtest::StatusWrites(files, name, text) > 0;
    }

    // Declared first, so the time scale is in force before the other members are built and until
    // they are gone.
    drvcommon::ScopedTimeScale scale{5};
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::RecordingCommandRunner runner;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::KeyDeckPeer deck;
    stationtest::PtyPeer pty{deck};
    Keyboard1Handle driver = nullptr;
    size_t okBefore = 0;
};

TEST_F(Zrn1Test, StartsWithLinkLostThenResetsAndSendsTheSettings)
{
    // A missing key map and a missing port each make creation fail with a null handle, before any
    // driver exists.
    EXPECT_EQ(keyboard1_Create(pty.Path().c_str(), nullptr, 1, 2, 3, 4, 5, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(keyboard1_Create(nullptr, &keydeck::Zrn1KeyMap(), 1, 2, 3, 4, 5, nullptr, 0, 0, 0), nullptr);
    Start();
    EXPECT_TRUE(Wrote("keyboard.version", "Connecting.."));
    EXPECT_TRUE(Wrote("keyboard.status", "RESETTING"));
    // "Connecting.." was written earlier to this same file, so it is looked for among all writes,
    // while the version must be the last one.
    EXPECT_EQ(Last("keyboard.version"), "1.1");
    // These are the last three arguments that Create passes to keyboard1_Create, in the same
    // order.
    EXPECT_EQ(deck.Settings(), (std::vector<uint8_t>{80, 5, 0}));
    const std::vector<Event> e = events.Events();
    ASSERT_FALSE(e.empty());
    EXPECT_EQ(e.front(), (Event{kLost, 0, 0, {}})) << "every entry into the reconnection";
    EXPECT_FALSE(Wrote("keyboard.status", "ERROR")) << "a first connection is no loss";
    EXPECT_EQ(log.Count("keyboard1: Communication OK!"), 1);
}

TEST_F(Zrn1Test, KeysGoOutAtTheirMapPositions)
{
    struct Case {
        const keydeck::KeyDeckKeyMap* map;
        uint8_t key;
        int16_t x, y;
    };
    // In the Zrn1 map a board key is 8 * x + y + 1: 8 * 17 + 3 + 1 = 140 gives (17, 3), and 4
    // gives (0, 3). Function keys give their code twice. The TRV map numbers its keys differently:
    // 33 is (5, 2).
    const Case cases[] = {
        {&keydeck::Zrn1KeyMap(), 8 * 17 + 3 + 1, 17, 3},
        {&keydeck::Zrn1KeyMap(), 4, 0, 3},
        {&keydeck::Zrn1KeyMap(), 221, 218, 218},
        {&keydeck::Zrn1KeyMap(), 0, 0, 0},       // a key with no position still reports
        {&keydeck::TrvKeyMap(), 8 * 4 + 1, 5, 2},
        {&keydeck::TrvKeyMap(), 166, 110, 110},
    };
    const keydeck::KeyDeckKeyMap* running = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        // The map is fixed when the driver is created, so a new driver is started only where the
        // map changes.
        if (c.map != running) Start(*c.map);
        running = c.map;
        // Drops the lost event of the start, which has the same code as a press and would be
        // counted as one.
        events.Clear();
        deck.PressAndRelease(c.key);
        // The release is the later of the two events, so once it is here the press must be here
        // too.
        ASSERT_EQ(events.WaitFor(kReleased).code, kReleased);
        std::vector<Event> keys;
        for (const Event& e : events.Events())
            if (e.code == kPressed || e.code == kReleased) keys.push_back(e);
        ASSERT_EQ(keys.size(), 2u) << "flags 0x03: one press, one release";
        EXPECT_EQ(keys[0].data1, c.x);
        EXPECT_EQ(keys[0].data2, c.y);
        EXPECT_EQ(keys[1].code, kReleased) << "the press goes first";
        EXPECT_EQ(keys[1].data1, c.x);
        EXPECT_EQ(keys[1].data2, c.y);
    }
    events.Clear();
    deck.Press(9);
    deck.Press(9);   // the deck's own repeat: one more report
    deck.Release(9);
    ASSERT_EQ(events.WaitFor(kReleased).code, kReleased);
    // The driver passes each press report on and does not filter repeats: two presses and one
    // release.
    EXPECT_EQ(events.Count(kPressed), 2u);
}

// A status reply that comes after its poll gave up on it (a deck or a host slower than the 10 ms
// wait): the deck has let go of its key report, so the late reply still counts, and only once.
TEST_F(Zrn1Test, AStatusReplyThatCameLateStillReportsItsKeyOnce)
{
    Start();
    for (unsigned lateMs : {15u, 40u}) {
        SCOPED_TRACE(lateMs);
        events.Clear();
        deck.PressAndReleaseLate(8 * 17 + 3 + 1, lateMs);
        ASSERT_EQ(events.WaitFor(kReleased).code, kReleased);
        // Four more polls give a second report of the same key time to show up before the events
        // are counted.
        ASSERT_TRUE(Polls(4));
        // Checks the position as well, because a lost event would have the same code but 0, 0 as
        // data.
        EXPECT_EQ(events.Events().front(), (Event{kPressed, 17, 3, {}}));
        EXPECT_EQ(events.Count(kPressed), 1u);
        EXPECT_EQ(events.Count(kReleased), 1u);
    }
    // The polls go on as before: the next key is reported at its own poll.
    events.Clear();
    deck.PressAndRelease(4);
    ASSERT_EQ(events.WaitFor(kReleased).code, kReleased);
    EXPECT_EQ(events.Count(kPressed), 1u);
}

// A corrupt reply that comes after its poll gave up on it, read while the next request goes out:
// refused with the same line as one that came in time, and the polls go on.
TEST_F(Zrn1Test, ACorruptReplyThatCameLateIsDroppedWithItsLine)
{
    Start();
    pty.CorruptNext(15);
    ASSERT_TRUE(Waited([&] { return log.Count("keyboard1: frame with a wrong CRC dropped") == 1; }, "the CRC line"));
    deck.PressAndRelease(20);
    ASSERT_EQ(events.WaitFor(kReleased).code, kReleased) << "the polls went on";
}

TEST_F(Zrn1Test, AttendantKeyInsertedOnceAndRemovedOnce)
{
    const std::array<uint8_t, 7> rom = {0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
    // Room for ten IDs of seven bytes. Unused entries are 0xFF, which matters for the blank IDs at
    // the end of this test.
    uint8_t known[70];
    std::fill(std::begin(known), std::end(known), 0xFF);
    // Offset 14 is the third entry, and the driver counts entries from 1, so events and GetId give
    // 3. Index 0 means that the key is not in a table.
    std::copy(rom.begin(), rom.end(), known + 2 * 7);   // entry 3
    struct Case {
        const uint8_t* table;
        int16_t index;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{known, 3}}) {
        SCOPED_TRACE(c.index);
        // The table is handed over at creation, so each case needs a new driver.
        Start(keydeck::Zrn1KeyMap(), c.table);
        events.Clear();
        // Starts at a value that neither case expects, so the later check shows that GetId really
        // wrote the index.
        int16_t index = 9;
        uint8_t id[7] = {};
        // The result is 1 with no key in the deck, 0 when an ID was delivered and -1 for bad
        // arguments.
        EXPECT_EQ(keyboard1_GetId(driver, &index, id), 1);
        deck.PlugKey(rom);
        EXPECT_EQ(events.WaitFor(kKeyIn).data1, c.index);
        ASSERT_TRUE(Polls(4));
        EXPECT_EQ(events.Count(kKeyIn), 1u) << "a key left in the deck";
        ASSERT_EQ(keyboard1_GetId(driver, &index, id), 0);
        EXPECT_EQ(index, c.index);
        // GetId delivers the ID in the reverse of the order in which the deck sends it, so the
        // first byte 0x01 ends up last.
        const uint8_t reversed[7] = {0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x01};
        EXPECT_TRUE(std::equal(std::begin(reversed), std::end(reversed), id));
        deck.PlugKey(std::nullopt);
        EXPECT_EQ(events.WaitFor(kKeyOut).data1, c.index);
        ASSERT_TRUE(Polls(4));
        EXPECT_EQ(events.Count(kKeyOut), 1u);
        EXPECT_EQ(keyboard1_GetId(driver, &index, nullptr), 1);
    }
    events.Clear();
    // The driver still has the table from the last case. Without a check for blank IDs, 0xFF would
    // match one of its unused entries and be reported as a known key.
    for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {   // an open or shorted 1-Wire line
        std::array<uint8_t, 7> blank;
        blank.fill(fill);
        deck.PlugKey(blank);
        ASSERT_TRUE(Polls(4));
        deck.PlugKey(std::nullopt);
        ASSERT_TRUE(Polls(2));
    }
    EXPECT_EQ(events.Count(kKeyIn), 0u) << "an all-0x00 or all-0xFF ID is no key, and matches no empty slot";
    EXPECT_EQ(events.Count(kKeyOut), 0u);
    EXPECT_EQ(keyboard1_GetId(nullptr, nullptr, nullptr), -1);
    // At least one of the two outputs must be given: index alone was accepted above, but neither
    // is an error.
    EXPECT_EQ(keyboard1_GetId(driver, nullptr, nullptr), -1);
}

TEST_F(Zrn1Test, QueuedCommandsAreSentInOrderWithoutNewSettings)
{
    Start();
    // Marks where the start's own traffic ends, since that already holds a reset and the settings.
    const size_t before = deck.Received().size();
    EXPECT_EQ(keyboard1_Reset(driver), 0);
    EXPECT_EQ(keyboard1_SetLed(driver, 2), 0);
    EXPECT_EQ(keyboard1_SetIdle(driver), 0);
    EXPECT_EQ(keyboard1_SetActive(driver), 0);
    for (auto* f : {keyboard1_Reset, keyboard1_SetIdle, keyboard1_SetActive}) EXPECT_EQ(f(nullptr), -1);
    EXPECT_EQ(keyboard1_SetLed(nullptr, 1), -1);
    ASSERT_TRUE(Waited([&] {
        std::vector<uint8_t> commands;
        const std::vector<Message> all = deck.Received();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].command != keydeck::kPoll) commands.push_back(all[i].command);
        return commands == std::vector<uint8_t>{0xC0, 0xB0, 0xD0, 0xE0};
    }, "the four commands, in order, and no settings after the queued reset"));
    EXPECT_EQ(deck.LampMode(), 2);
    ASSERT_TRUE(Polls(2));
    EXPECT_EQ(Last("keyboard.status"), "OK") << "a queued reset is no reconnection";
}

TEST_F(Zrn1Test, SilentStartLogsOnceAndALaterLossIsAnnounced)
{
    // Silenced before the driver exists, so the driver has never had an answer. The peer goes on
    // counting polls while silent, which the wait for six polls relies on.
    deck.SetSilent(true);
    Create(pty.Path());
    ASSERT_TRUE(Waited([&] { return log.Count("keyboard1: Communication error!") == 1; }, "the start's error line"));
    ASSERT_TRUE(Polls(6));
    EXPECT_EQ(log.Count("keyboard1: Communication error!"), 1) << "one line for the whole silent start";
    // ERROR is written only when a link that had worked is lost; until the first connection the
    // driver keeps showing "Connecting..".
    EXPECT_FALSE(Wrote("keyboard.status", "ERROR"));
    EXPECT_EQ(Last("keyboard.version"), "Connecting..");

    deck.SetSilent(false);
    ASSERT_TRUE(Operating());
    // The start has already sent lost events, so the later loss is shown by an increase and not by
    // the mere presence of one.
    const size_t lostBefore = events.Count(kLost);
    deck.SetSilent(true);
    // The driver writes the two files one after the other: both are awaited.
    ASSERT_TRUE(Waited([&] { return Last("keyboard.status") == "ERROR" && Last("keyboard.version") == "Connecting.."; },
                       "keyboard.status ERROR and keyboard.version Connecting.."));
    EXPECT_GT(events.Count(kLost), lostBefore);
    EXPECT_EQ(log.Count("keyboard1: stateStatusRequest_, timeout."), 1);
    // One line from the silent start and one from the loss: the driver may log the error again
    // once the link has worked in between.
    EXPECT_EQ(log.Count("keyboard1: Communication error!"), 2);
    deck.SetSilent(false);
    ASSERT_TRUE(Operating()) << "the link comes back";
}

TEST_F(Zrn1Test, CorruptAndShortRepliesAreDroppedWithALine)
{
    const std::array<uint8_t, 7> rom = {0x01, 1, 2, 3, 4, 5, 6};
    Start();
    pty.CorruptNext();
    ASSERT_TRUE(Waited([&] { return log.Count("keyboard1: frame with a wrong CRC dropped") == 1; }, "the CRC line"));
    deck.PressAndRelease(20);
    ASSERT_EQ(events.WaitFor(kReleased).code, kReleased) << "the poll tried again";

    // The two bytes left are the flags and the key, so the press itself would still be readable.
    // The whole reply is dropped all the same, and neither the press nor the plugged key is
    // reported.
    deck.ShortenStatus(2);
    deck.PlugKey(rom);
    deck.Press(20);
    // Each poll gets a short reply for as long as the peer cuts them, so the line may come more
    // than once.
    ASSERT_TRUE(Waited([&] { return log.Count("keyboard1: status reply of 2 bytes dropped") > 0; }, "the short reply line"));
    EXPECT_EQ(events.Count(kKeyIn), 0u);
    size_t presses = 0;
    // Compares whole events, since the lost event has the code of a press. Key 20 is 8 * 2 + 3 +
    // 1, so its position is (2, 3).
    for (const Event& e : events.Events()) presses += e == Event{kPressed, 2, 3, {}} ? 1 : 0;   // key 20
    EXPECT_EQ(presses, 1u) << "only the press before the replies were cut short";
    // Replies that are dropped for their content do not count as a lost link.
    EXPECT_EQ(Last("keyboard.status"), "OK");
}

TEST_F(Zrn1Test, PortSearchSkipsPortsTheListOfOpenFilesNames)
{
    // Gives the port search these two candidates in place of the machine's own ports.
    stationtest::PtyCandidates candidates({"/dev/pts/none", pty.Path()});
    runner.output = "station 12 root 5u CHR 136,9 0t0 12 /dev/pts/none\n";
    Create("AUTO");
    ASSERT_TRUE(Operating());
    // A port found by the search is shown with "A:" in front; while none is found the file holds
    // just "AUTO".
    EXPECT_EQ(Last("keyboard.port"), "A:" + pty.Path());
    // The port is passed over before it is opened, so a port that another process uses is not
    // disturbed.
    EXPECT_EQ(candidates.Opens("/dev/pts/none"), 0) << "named in the list: in use";
    bool listed = false;
    for (const auto& call : runner.Calls()) listed = listed || (call.kind == "argv-output" && call.text == "lsof -b");
    EXPECT_TRUE(listed) << "lsof as an argument vector, no shell";

    keyboard1_Destroy(driver);
    // Create destroys whatever driver holds, so the pointer is cleared to keep the same handle
    // from being destroyed twice. The driver was stopped here first because the runner's output is
    // changed next.
    driver = nullptr;
    runner.output = "x 1 root 5u CHR 136,9 0t0 12 " + pty.Path() + "\n";
    // Now the only working port is named in the list and the other candidate does not open, so the
    // search fails. The lower-case spelling starts the search just as "AUTO" does.
    Create("auto");
    ASSERT_TRUE(Waited([&] { return Last("keyboard.status") == "PORT FAILED"; }, "PORT FAILED"));
    EXPECT_EQ(Last("keyboard.port"), "AUTO");
    EXPECT_GE(log.Count("ZRN1: Autoconfig DID NOT FIND ANY KEYBOARDS on ANY PORT"), 1);
}

} // namespace

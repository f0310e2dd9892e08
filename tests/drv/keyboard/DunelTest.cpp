// The DUNEL key deck: its frames and check bytes, key table and lamp numbers, then the driver
// against its deck peer on a pty: start-up frames, key bytes to board positions, lamps, doors and
// brightness, and arguments out of range.
#include "drv/keyboard/DunelKeyboard.h"
#include "drv/keyboard/codec/DunelProtocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/StatusWrites.h"
#include "support/drv/peers/DunelPeer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using dunel::Frame;
using stationtest::WaitFor;

// The tests pass this value as the first and also as the last code to DUNEL_Create, so the code
// alone does not tell those two apart. Comparing whole events, position included, does.
constexpr int32_t kDunelPressed = 0x20801;

TEST(DunelProtocol, FramesAndTheirCheckBytes)
{
    // A lamps frame is the start byte 0x0F, 32 lamp bytes and a check byte. With all lamps dark
    // the check is the start value alone, 0x0F.
    std::vector<uint8_t> dark(34, 0x00);
    dark.front() = 0x0F;
    dark.back() = 0x0F;
    struct Case {
        const char* what;
        std::vector<uint8_t> frame, expected;
    };
    // The check byte of the door and brightness frames is 0x0F plus the byte before it: 0x0F +
    // 0x49 = 0x58. Percent is scaled to 40 steps and put in 0x80: 100 gives 0x80 + 40 = 0xA8, and
    // 1 rounds down to step 0. A percentage outside the range gives an empty frame, not a clamped
    // one.
    const Case cases[] = {
        {"small door", dunel::SmallDoorFrame(), {0x4F, 0x49, 0x58}},
        {"big door", dunel::BigDoorFrame(), {0x4F, 0x4A, 0x59}},
        {"output L", dunel::OutputLFrame(), {0x4F, 0x4C}},
        {"brightness 100", dunel::BrightnessFrame(100), {0x8F, 0xA8, 0xB7}},
        {"brightness 1", dunel::BrightnessFrame(1), {0x8F, 0x80, 0x8F}},
        {"brightness 101", dunel::BrightnessFrame(101), {}},
        {"brightness -1", dunel::BrightnessFrame(-1), {}},
        {"all lamps dark", dunel::LampsFrame({}), dark},
    };
    for (const Case& c : cases) EXPECT_EQ(c.frame, c.expected) << c.what;

    // Two lamps share a byte: lamp n is in byte (n - 1) / 2, so 5 and 6 are both in byte 2. The
    // arguments go in from the lowest bit up: 1, 0, 1 is 0x05, and 1, 1, 0 shifted by three is
    // 0x18.
    dunel::LampState lamps{};
    ASSERT_TRUE(dunel::SetLampBits(lamps, 5, 1, 0, 1));   // odd: bits 0 to 2 of byte 2
    ASSERT_TRUE(dunel::SetLampBits(lamps, 6, 1, 1, 0));   // even: bits 3 to 5
    EXPECT_EQ(lamps[2], 0x05 | 0x18);
    ASSERT_TRUE(dunel::SetLampBits(lamps, 6, 2, 0, 2));   // 2 leaves a bit alone
    EXPECT_EQ(lamps[2], 0x05 | 0x08);
    // Lamps are numbered 1 to 64, as 32 bytes of two lamps allow; the numbers just outside are
    // refused.
    EXPECT_FALSE(dunel::SetLampBits(lamps, 0, 1, 1, 1));
    EXPECT_FALSE(dunel::SetLampBits(lamps, 65, 1, 1, 1));
    const std::vector<uint8_t> lit = dunel::LampsFrame(lamps);
    // The lamps check is the start byte plus the lamp bytes, cut to six bits. Only byte 2 is lit,
    // with 0x05 | 0x08 = 0x0D, so the check is 0x1C.
    EXPECT_EQ(lit.back(), (0x0F + 0x0D) & 0x3F);

    dunel::FrameReader reader;
    std::vector<uint8_t> stream = {0x99};   // a byte that starts no frame
    for (const auto& f : {dunel::BigDoorFrame(), lit, std::vector<uint8_t>{0x8F, 0xA8, 0x00}, dunel::BrightnessFrame(50)})
        stream.insert(stream.end(), f.begin(), f.end());
    std::vector<Frame> frames;
    // Feeding one byte at a time makes the reader keep a partial frame from call to call. Bad
    // results are left out, so only the complete and correct frames are compared.
    for (uint8_t b : stream) for (const Frame& f : reader.Feed(&b, 1)) if (f.kind != Frame::Kind::Bad) frames.push_back(f);
    ASSERT_EQ(frames.size(), 3u) << "the brightness frame with a wrong check is refused";
    EXPECT_EQ(frames[0].kind, Frame::Kind::BigDoor);
    EXPECT_EQ(frames[1].lamps, lamps);
    EXPECT_EQ(frames[2].level, 20);
}

TEST(DunelProtocol, KeyTableAndNumberLamps)
{
    struct Key {
        uint8_t key;
        int16_t x, y;
    };
    // The table is indexed by the raw key byte, so it needs an entry for each value up to 255.
    // Function keys such as 156 carry their code in both coordinates, and 200 is a byte that gives
    // (0, 0).
    const Key keys[] = {
        {0, 1, 2},   {11, 23, 2}, {30, 15, 6}, {66, 16, 6}, {35, 2, 2},  {71, 1, 1},    {142, 24, 5},
        {143, 25, 1}, {147, 13, 8}, {152, 11, 7}, {155, 0, 3}, {156, 218, 218}, {167, 224, 224}, {200, 0, 0},
        {255, 1, 6},
    };
    for (const Key& k : keys) {
        EXPECT_EQ(dunel::KeyTable()[k.key].x, k.x) << static_cast<int>(k.key);
        EXPECT_EQ(dunel::KeyTable()[k.key].y, k.y) << static_cast<int>(k.key);
    }
    // Numbers 1 to 36 map to lamp number + 2, while 0 and 37 take lamps 1 and 2. A number out of
    // range comes back unchanged, so 38 gives 38, the same result as 36.
    const std::pair<int, int> lamps[] = {{0, 1}, {37, 2}, {1, 3}, {36, 38}, {-1, -1}, {38, 38}};
    for (const auto& [number, lamp] : lamps) EXPECT_EQ(DUNEL_NumberLamp(number), lamp) << number;
}

// The driver talks to the DunelPeer over a pty and works on its own after DUNEL_Create, so tests
// wait for frames, events and status writes before they compare them.
class DunelTest : public ::testing::Test {
protected:
    DunelTest() { MyUtils::SetStatusFileWriter(&files); }
    ~DunelTest() override
    {
        // The driver goes first, because it can write status files for as long as it runs.
        DUNEL_Destroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    bool Wrote(const std::string& name, const std::string& text) const
    {
        // True if the text was written at any time, so "Connecting.." is still found after a
        // version has replaced it.
        return stationtest::StatusWrites(files, name, text) > 0;
    }
    // Waits until the deck has received n frames.
    bool Frames(size_t n) const
    {
        return WaitFor([&] { return deck.Frames().size() >= n; });
    }

    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    drvpeers::DunelPeer deck;
    stationtest::PtyPeer pty{deck};
    DunelHandle driver = nullptr;
};

TEST_F(DunelTest, StartsDarkAtFullBrightnessAndReadsKeys)
{
    EXPECT_EQ(DUNEL_Create(nullptr, kDunelPressed, 0x20802, 0x20801), nullptr);
    driver = DUNEL_Create(pty.Path().c_str(), kDunelPressed, 0x20802, 0x20801);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(Frames(2));
    const std::vector<Frame> start = deck.Frames();
    EXPECT_EQ(start[0].kind, Frame::Kind::Lamps);
    EXPECT_EQ(start[0].lamps, dunel::LampState{});
    EXPECT_EQ(start[1].kind, Frame::Kind::Brightness);
    // Levels on the line run from 0 to 40, so 40 is 100 percent.
    EXPECT_EQ(start[1].level, 40);
    EXPECT_TRUE(WaitFor([&] { return Wrote("keyboard.status", "OK") && Wrote("keyboard.version", "0.9"); }));
    EXPECT_TRUE(Wrote("keyboard.version", "Connecting.."));

    pty.Write({30, 66, 30});   // a held key: one byte, one event, each time
    ASSERT_EQ(events.WaitFor(kDunelPressed, 3).code, kDunelPressed);
    using Event = stationtest::RecordingEventSink::Event;
    // The whole list is compared, so an extra event of any code, or one out of order, fails the
    // test. Positions come from the key table: byte 30 is (15, 6) and byte 66 is (16, 6).
    const std::vector<Event> expected = {{kDunelPressed, 15, 6, {}}, {kDunelPressed, 16, 6, {}}, {kDunelPressed, 15, 6, {}}};
    EXPECT_EQ(events.Events(), expected) << "no released event, ever";
}

TEST_F(DunelTest, LampsDoorsAndBrightnessGoOutAsFrames)
{
    driver = DUNEL_Create(pty.Path().c_str(), kDunelPressed, 0x20802, 0x20801);
    // The two start-up frames must have arrived before anything else is sent, so that the test's
    // own frames begin at index 2.
    ASSERT_TRUE(Frames(2));
    // The refused calls must also send nothing; the exact frame count further down shows that.
    EXPECT_EQ(DUNEL_SetLevel(driver, 101), -1);
    EXPECT_EQ(DUNEL_SetLevel(driver, -1), -1);
    EXPECT_EQ(DUNEL_SetChipLamp(driver, 4), -1);
    EXPECT_EQ(DUNEL_SetChipLamp(driver, -1), -1);
    EXPECT_EQ(DUNEL_SetLamp(driver, 65, 1, 1, 1), -1);
    // Chip lamps 0 to 3 are lamps 57 to 60. Only one is lit at a time, and each call sends a lamps
    // frame by itself, unlike DUNEL_SetLamp.
    EXPECT_EQ(DUNEL_SetChipLamp(driver, 2), 0);   // lamp 59
    EXPECT_EQ(DUNEL_SetChipLamp(driver, 1), 0);   // lamp 58; 59 dark again
    EXPECT_EQ(DUNEL_SetLamp(driver, 1, 1, 0, 0), 0);
    EXPECT_EQ(DUNEL_SendLamps(driver), 0);
    EXPECT_EQ(DUNEL_OpenSmallDoor(driver), 0);
    EXPECT_EQ(DUNEL_OpenBigDoor(driver), 0);
    EXPECT_EQ(DUNEL_SendCommandOL(driver), 0);
    EXPECT_EQ(DUNEL_SetLevel(driver, 50), 0);
    for (auto* f : {DUNEL_OpenSmallDoor, DUNEL_OpenBigDoor, DUNEL_SendCommandOL, DUNEL_SendLamps}) EXPECT_EQ(f(nullptr), -1);
    EXPECT_EQ(DUNEL_SetLevel(nullptr, 50), -1);
    EXPECT_EQ(DUNEL_SetChipLamp(nullptr, 0), -1);
    // Two frames from the start, two from the chip lamps, one from DUNEL_SendLamps, three commands
    // and one brightness make nine.
    ASSERT_TRUE(Frames(9));
    const std::vector<Frame> f = deck.Frames();
    const Frame::Kind kinds[] = {Frame::Kind::Lamps,     Frame::Kind::Brightness, Frame::Kind::Lamps,
                                 Frame::Kind::Lamps,     Frame::Kind::Lamps,      Frame::Kind::SmallDoor,
                                 Frame::Kind::BigDoor,   Frame::Kind::OutputL,    Frame::Kind::Brightness};
    ASSERT_EQ(f.size(), std::size(kinds));
    for (size_t i = 0; i < f.size(); ++i) EXPECT_EQ(f[i].kind, kinds[i]) << i;
    // Lamp 59 is in byte (59 - 1) / 2 = 29 and lamp 58 in byte 57 / 2 = 28. The last state has
    // nothing in byte 29, which shows that choosing chip lamp 1 put out chip lamp 2.
    dunel::LampState chip2{}, last{};
    chip2[29] = 0x03;                 // lamp 59: odd, bits 0 and 1
    last[28] = 0x18;                  // lamp 58: even, bits 3 and 4
    last[0] = 0x01;                   // lamp 1, set without sending, goes with the next lamps frame
    EXPECT_EQ(f[2].lamps, chip2);
    EXPECT_EQ(f[4].lamps, last);
    EXPECT_EQ(f[8].level, 20);
    EXPECT_EQ(deck.BadBytes(), 0);
}

TEST_F(DunelTest, PortThatDoesNotOpenLeavesTheDriverRunning)
{
    driver = DUNEL_Create("/dev/pts/none", kDunelPressed, 0x20802, 0x20801);
    // Unlike a null path, a path that cannot be opened still gives a handle, so a valid handle
    // does not prove that there is a deck. A result of 0 from a command means only that it was
    // queued.
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(DUNEL_OpenBigDoor(driver), 0) << "queued, and dropped unsent";
    EXPECT_TRUE(WaitFor([&] { return Wrote("keyboard.status", "OK"); }));
}

} // namespace

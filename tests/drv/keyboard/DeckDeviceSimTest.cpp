// device-sim plays a ZRN1 deck and a DUNEL deck for the real drivers: keys, the attendant key in
// the ZRN1 deck, and what the drivers send (settings, lamps, doors), as device-sim notes it.
#include "drv/input/calib/KeyDeckKeyMap.h"
#include "drv/keyboard/DunelKeyboard.h"
#include "drv/keyboard/Zrn1Keyboard.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/FakePlatform.h"

#include <gtest/gtest.h>

namespace {

using Event = stationtest::RecordingEventSink::Event;

TEST(KeyDecksOnDeviceSim, RealDriversOnDeviceSimsDecks)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim({{"deck", "zrn1"}, {"dunel", "dunel"}});

    Keyboard1Handle zrn1 = keyboard1_Create(sim.Path("deck").c_str(), &keydeck::Zrn1KeyMap(), 0x21001, 0x21002,
                                            0x21001, 0x102002, 0x102004, nullptr, 80, 5, 0);
    ASSERT_NE(zrn1, nullptr);
    sim.WaitForReceived("deck", "SETTINGS 500500", 1);
    EXPECT_EQ(keyboard1_SetLed(zrn1, 2), 0);
    sim.WaitForReceived("deck", "LAMP 02", 1);
    sim.Command("tap deck 26");   // 8 * 3 + 1 + 1: column 3, row 1
    EXPECT_EQ(events.WaitFor(0x21002), (Event{0x21002, 3, 1, {}}));
    sim.Command("key deck 01A1B2C3D4E5F6");
    EXPECT_EQ(events.WaitFor(0x102002), (Event{0x102002, 0, 0, {}}));
    uint8_t id[7] = {};
    ASSERT_EQ(keyboard1_GetId(zrn1, nullptr, id), 0);
    EXPECT_EQ(id[0], 0xF6);
    EXPECT_EQ(id[6], 0x01);
    sim.Command("nokey deck");
    EXPECT_EQ(events.WaitFor(0x102004).code, 0x102004);

    DunelHandle dunel = DUNEL_Create(sim.Path("dunel").c_str(), 0x20801, 0x20802, 0x20801);
    ASSERT_NE(dunel, nullptr);
    sim.WaitForReceived("dunel", "BRIGHTNESS 40", 1);
    // Counted before the press: the driver may have taken the key before device-sim answers "ok".
    const size_t pressesBefore = events.Count(0x20801);
    sim.Command("press dunel 66");
    EXPECT_EQ(events.WaitFor(0x20801, pressesBefore + 1), (Event{0x20801, 16, 6, {}}));
    EXPECT_EQ(DUNEL_OpenBigDoor(dunel), 0);
    sim.WaitForReceived("dunel", "DOOR big", 1);
    EXPECT_TRUE(sim.Received("dunel").size() >= 3u);

    keyboard1_Destroy(zrn1);
    DUNEL_Destroy(dunel);
    MyUtils::SetStatusFileWriter(nullptr);
}

// The ZRN1 deck's keys by name, as the demo's docs give them: each reaches the driver as the board
// field or function key it is named for (a number stays the raw key).
TEST(KeyDecksOnDeviceSim, TheZrn1DecksKeysByName)
{
    MyUtils::RecordingStatusFileWriter files;
    MyUtils::SetStatusFileWriter(&files);
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim({{"deck", "zrn1"}});
    Keyboard1Handle zrn1 = keyboard1_Create(sim.Path("deck").c_str(), &keydeck::Zrn1KeyMap(), 0x21001, 0x21002,
                                            0x21001, 0x102002, 0x102004, nullptr, 80, 5, 0);
    ASSERT_NE(zrn1, nullptr);
    sim.WaitForReceived("deck", "SETTINGS 500500", 1);
    const struct {
        const char* name;
        int x, y;   // the position the key map gives (a function key: its code twice)
    } keys[] = {
        {"pay", 112, 112}, {"lock", 224, 224}, {"chip", 222, 222}, {"repeat", 220, 220}, {"clear", 218, 218},
        {"help", 110, 110}, {"n17", 12, 3},    {"n0", 0, 3},        {"n36", 24, 1},       {"red", 15, 7},
        {"2nd12", 13, 8},   {"col1", 25, 5},   {"140", 17, 3},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        const size_t before = events.Count(0x21002);
        sim.Command(std::string("tap deck ") + key.name);
        const Event got = events.WaitFor(0x21002, before + 1);
        EXPECT_EQ(got.data1, key.x);
        EXPECT_EQ(got.data2, key.y);
    }
    keyboard1_Destroy(zrn1);
    MyUtils::SetStatusFileWriter(nullptr);
}

} // namespace

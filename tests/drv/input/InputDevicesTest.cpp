// The input-device module's choice of key deck and attendant-key reader by their type parameters,
// on device-sim's ZRN1 deck, DUNEL deck and LOMB reader: the status files, keys and cards through
// the module's getters, the lamp command, the reader's link events, and Unload stopping the drivers.
#include "HidFixture.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/StatusWrites.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <SDL_events.h>
#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

// No touch screen here (an unknown touch type): the key decks and readers alone.
class InputDevicesTest : public hidtest::HidFixture {
protected:
    // Type 1 matches no touch driver, so Load writes "-" as the touch type. The module is made
    // before the tests set their deck and reader parameters, which works because Load, not the
    // constructor, reads them.
    InputDevicesTest()
    {
        Set("TOUCH_TYPE", "1");
        Make();
    }

    // Being a member of the derived class, the simulator is built after the fixture's parameters
    // and is destroyed before the base destructor unregisters the module. A test that does not
    // call Unload therefore ends with its drivers outliving their devices for a moment.
    stationtest::DeviceSim sim{{"deck", "zrn1"}, {"dunel", "dunel"}, {"reader", "lomb"}};
};

TEST_F(InputDevicesTest, Zrn1DeckAndLombReaderFromTheirTypes)
{
    Set("KEYBOARD_TYPE", "151552");   // 0x25000: the ZRN1 and the TRV bits; ZRN1 is tested first
    Set("KEYBOARD_PORT", sim.Path("deck"));
    Set("ADMIN_KEY_TYPE", "1081344");   // 0x108000
    Set("ADMIN_KEY_PORT", sim.Path("reader"));
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(hid->GetKeyboardType(), 0x25000);
    EXPECT_EQ(Last("keyboard.type"), "ZRN1");
    EXPECT_EQ(Last("keyboard.port"), sim.Path("deck"));
    EXPECT_EQ(Last("uid.type"), "lombRFID");
    EXPECT_EQ(Last("touch.type"), "-");
    // One line comes from the deck and one from the reader; the unknown touch type adds none.
    EXPECT_EQ(log.Count("load OK"), 2);
    sim.WaitForReceived("deck", "RESET", 1);
    EXPECT_EQ(sim.WaitForReceived("deck", "LAMP", 3), (std::vector<std::string>{"LAMP 02", "LAMP 01", "LAMP 02"}));

    sim.Command("tap deck 221");   // the ZRN1 map's function key 218
    const auto key = events.WaitFor(0x21001, events.Count(0x21001) + 1);
    EXPECT_EQ(key.data1, 218);
    EXPECT_EQ(hid->SetKeyboardLed(1), -1) << "0x25000 is not the ZRN1 type exactly: no lamp command";

    // The 9 is a marker: the later check for 0 proves that GetUserId wrote the index and did not
    // leave it alone.
    int16_t index = 9;
    uint8_t id[8] = {};
    // The getter has three answers: 1 while a reader runs but no card has come, 0 with the id
    // filled in, and -1 without a usable reader or buffer.
    EXPECT_EQ(hid->GetUserId(&index, id), 1);
    sim.Command("card reader 04A1B2C3D4E5F607");
    ASSERT_EQ(events.WaitFor(0x108002).data1, 0);
    ASSERT_EQ(hid->GetUserId(&index, id), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(id[3], 0x17);
    int32_t length = -5;
    ASSERT_EQ(hid->ReadAdminKeyData(&length, id), 0);
    EXPECT_EQ(length, 0) << "the key-in event's data1";
    EXPECT_EQ(hid->GetUserId(nullptr, nullptr), -1);

    // Dispatch returns 1 when the module consumes an event and 0 when it leaves it to others. The
    // link events are consumed, while the card event must pass on.
    EXPECT_EQ(Dispatch(0x108001), 1) << "the reader's link lost";
    EXPECT_EQ(Dispatch(0x108000), 1) << "and back";
    EXPECT_EQ(Dispatch(0x108002), 0) << "a card is the key system's";
    EXPECT_EQ(log.Count("RFID: Communication error."), 1);

    EXPECT_EQ(hid->Unload(), 0);
    EXPECT_EQ(hid->GetUserId(&index, id), -1) << "the reader is stopped and gone";
}

TEST_F(InputDevicesTest, ExactZrn1TypeTakesLampCommandsAndOtherTypesLoadNothing)
{
    Set("KEYBOARD_TYPE", "135168");   // 0x21000
    Set("KEYBOARD_PORT", sim.Path("deck"));
    Set("ADMIN_KEY_TYPE", "1056768");   // 0x102000: the deck's own 1-Wire reader
    // The port stored for the reader has no effect with this type, since the reader sits in the
    // deck: the status file shows the deck's path instead.
    Set("ADMIN_KEY_PORT", "ignored");
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(Last("uid.type"), "1Wire(Kbrd)");
    EXPECT_EQ(Last("uid.port"), sim.Path("deck"));
    // The three lamp lines of the driver's start have to be through first, so that the LAMP 03
    // awaited below follows them.
    sim.WaitForReceived("deck", "LAMP", 3);
    // The answer is -1 here too, as for the refused type 0x25000. The line arriving at the deck is
    // what tells a sent command from a refused one.
    EXPECT_EQ(hid->SetKeyboardLed(3), -1);
    sim.WaitForReceived("deck", "LAMP 03", 1);
    hid->SetKeyDeckActive(false);
    sim.WaitForReceived("deck", "IDLE", 1);
    app.TriggerActionNow("OnPayInCompleted", nullptr, wsfwk_sdl2::AHT_MAIN);
    app.TriggerActionNow("OnAllCreditPayOUT", nullptr, wsfwk_sdl2::AHT_MAIN);
    // The last two lines are compared as a pair because SetKeyDeckActive(false) has already left
    // an IDLE behind, which would satisfy a wait for IDLE alone. The size is tested first, as
    // size() - 2 would wrap around with fewer than two lines.
    ASSERT_TRUE(WaitFor([&] {
        return sim.Received("deck").size() >= 2 && sim.Received("deck").back() == "IDLE" &&
               sim.Received("deck")[sim.Received("deck").size() - 2] == "ACTIVE";
    })) << "the pay-in makes the deck active, the payout of all credit idle";
    sim.Command("key deck 01A1B2C3D4E5F6");
    ASSERT_EQ(events.WaitFor(0x102002).data1, 0);
    uint8_t id[8] = {};
    ASSERT_EQ(hid->GetUserId(nullptr, id), 0);
    // The last pair of the card's hex string, F6, arrives in the first byte of the id.
    EXPECT_EQ(id[0], 0xF6);
}

TEST_F(InputDevicesTest, DunelDeckAndNoReader)
{
    Set("KEYBOARD_TYPE", "133120");   // 0x20800
    Set("KEYBOARD_PORT", sim.Path("dunel"));
    Set("ADMIN_KEY_TYPE", "1056768");   // the deck's 1-Wire reader: a DUNEL deck has none
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(Last("keyboard.type"), "DUNEL");
    // The failed reader costs one error line but does not fail Load, and the deck's port is still
    // written as the reader's.
    EXPECT_EQ(log.Count("load ERROR"), 1);
    EXPECT_EQ(Last("uid.port"), sim.Path("dunel"));
    hid->KeyboardLedsUpdate();   // no current wheel: no betting time to show, nothing sent
    hid->OnChipValueChange(10);
    sim.WaitForReceived("dunel", "LAMPS", 2);
    size_t levels = 0;
    // rfind with position 0 is a test for a prefix. The count is taken after the second LAMPS line
    // has arrived, so a brightness sent by KeyboardLedsUpdate before it would show up as a second
    // one.
    for (const std::string& line : sim.Received("dunel")) levels += line.rfind("BRIGHTNESS", 0) == 0 ? 1 : 0;
    EXPECT_EQ(levels, 1u) << "only the driver's own at its start";
    // The result is -1 although the door command reaches the deck, so the peer's received line is
    // the real check.
    EXPECT_EQ(hid->OpenBigDoor(), -1);
    sim.WaitForReceived("dunel", "DOOR big", 1);
    sim.Command("press dunel 30");
    EXPECT_EQ(events.WaitFor(0x20801).data1, 15);
}

TEST_F(InputDevicesTest, ReaderTypeWithFurtherBitsLoadsByMaskButReadsNothing)
{
    Set("ADMIN_KEY_TYPE", std::to_string(0x108000 | 0x800));
    Set("ADMIN_KEY_PORT", sim.Path("reader"));
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(Last("uid.type"), "lombRFID");
    EXPECT_EQ(log.Count("load OK"), 1);
    sim.Command("card reader 04A1B2C3D4E5F607");
    // Waiting for the card event first rules out that the getter fails merely because no card has
    // been read.
    ASSERT_EQ(events.WaitFor(0x108002).code, 0x108002);
    uint8_t id[8] = {};
    EXPECT_EQ(hid->GetUserId(nullptr, id), -1) << "the reader's getter answers the exact type only";
}

TEST_F(InputDevicesTest, NoTypesLoadNothing)
{
    ASSERT_EQ(hid->Load(nullptr), 0);
    struct Case {
        int32_t code;
        int32_t consumed;
        const char* line;
    };
    // The touch lines are logged although no touch driver is loaded: the module goes by the event
    // code alone. A null line means that no log check is made for that row.
    const Case cases[] = {
        {0x10100, 1, "TOUCH: Operation mode..."}, {0x10001, 1, "TOUCH: Communication error."},
        {0x10080, 1, "TOUCH: Calibration error."}, {0x10002, 1, nullptr},   // a point prompt: nothing shown
        {0x10000, 0, nullptr},                      // communication OK: not the module's
        {0x21001, 0, nullptr},                      // a key: the board's
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Dispatch(c.code), c.consumed) << std::hex << c.code;
        if (c.line) {
            EXPECT_EQ(log.Count(c.line), 1) << c.line;
        }
    }
    EXPECT_EQ(log.Count("NOT LOADING Keyboard driver. Type=0"), 1);
    EXPECT_EQ(log.Count("NOT LOADING UserID driver. Type=0"), 1);
    EXPECT_EQ(Last("keyboard.type"), "-");
    // The temporary array lives until the end of the full expression, so the buffer is valid and
    // the -1 comes from the absent reader.
    EXPECT_EQ(hid->GetUserId(nullptr, std::array<uint8_t, 8>{}.data()), -1);
    EXPECT_EQ(hid->Unload(), 0);
}

} // namespace

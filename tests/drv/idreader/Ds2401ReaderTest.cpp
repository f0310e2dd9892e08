// The 1-Wire CRC-8 and ROM check, then the DS2401 driver against a 1-Wire bus peer on a pty (every
// byte echoed): a key read once and removed once, a ROM of zeros, no device, and the port search.
#include "drv/idreader/Ds2401Reader.h"
#include "drv/idreader/codec/OneWire.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/OneWirePeer.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

// The DS2401 ROM of the 1-Wire CRC example: family 0x02, serial 00 00 00 01 B8 1C, CRC 0xA2.
constexpr std::array<uint8_t, 8> kExampleRom = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2};

// The ROM is the family code, the serial and a CRC over the seven bytes before it. CheckRom has to
// tell a misread key from a bus that gave nothing but zeros.
TEST(OneWire, Crc8AndTheRomCheck)
{
    // The CRC starts at 0 and each call takes the previous result, so byte order matters; after
    // family and serial it must equal the eighth byte, 0xA2.
    uint8_t crc = 0;
    for (int i = 0; i < 7; ++i) crc = onewire::Crc8(kExampleRom[static_cast<size_t>(i)], crc);
    EXPECT_EQ(crc, 0xA2);
    struct Case {
        std::array<uint8_t, 8> rom;
        onewire::RomCheck check;
    };
    // Seven zero bytes have the CRC 0, so a ROM of all zeros would pass the CRC test. Zeros is
    // therefore judged on its own, and before the CRC: with 0x55 as last byte the CRC is wrong,
    // yet the answer is still Zeros.
    const Case cases[] = {
        {kExampleRom, onewire::RomCheck::Ok},
        {{0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA3}, onewire::RomCheck::BadCrc},
        {{0x02, 0x1D, 0xB8, 0x01, 0x00, 0x00, 0x00, 0xA2}, onewire::RomCheck::BadCrc},
        {{0, 0, 0, 0, 0, 0, 0, 0}, onewire::RomCheck::Zeros},
        {{0, 0, 0, 0, 0, 0, 0, 0x55}, onewire::RomCheck::Zeros},
    };
    for (const Case& c : cases) {
        uint8_t rom[8];
        std::copy(c.rom.begin(), c.rom.end(), rom);
        EXPECT_EQ(onewire::CheckRom(rom), c.check);
    }
    // 0x10 and 0xE0 differ from the unchanged 0xF0 in the high four bits alone, which is how a
    // device's presence pulse shows.
    EXPECT_TRUE(onewire::Presence(0x10));
    EXPECT_TRUE(onewire::Presence(0xE0));
    EXPECT_FALSE(onewire::Presence(0xF0)) << "nobody answered";
    EXPECT_FALSE(onewire::Presence(0x0F)) << "the line held low";
}

class Ds2401ReaderTest : public ::testing::Test {
protected:
    Ds2401ReaderTest()
    {
        MyUtils::SetStatusFileWriter(&files);
        MyUtils::SetCommandRunner(&runner);
        runner.result = 1;   // fuser: nobody holds the port
        config.insertedCode = drvcfg::kDs2401InsertedCode;
        config.removedCode = drvcfg::kDs2401RemovedCode;
    }
    ~Ds2401ReaderTest() override
    {
        // The driver goes first, while the writer, the runner, the sink and the bus it works with
        // still exist. The handle is nullptr after a failed Create.
        ds2401drv_Destroy(driver);
        MyUtils::SetCommandRunner(nullptr);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    int Create(const std::string& port)
    {
        std::snprintf(config.port, sizeof config.port, "%s", port.c_str());
        return ds2401drv_Create(&driver, &config);
    }
    // Counts from the moment of the call, so n further resets must be seen. The tests use it to
    // let the driver go round again before checking that no second event came.
    bool Resets(int n)
    {
        const int from = bus.Resets();
        return WaitFor([&] { return bus.Resets() >= from + n; });
    }
    // Matches the start of the text, in any write since the test began, so an older write
    // satisfies it too.
    bool Wrote(const std::string& name, const std::string& text) const
    {
        for (const std::string& w : files.Writes())
            if (w.find("|" + name + "|" + text) != std::string::npos) return true;
        return false;
    }

    MyUtils::RecordingStatusFileWriter files;
    MyUtils::RecordingCommandRunner runner;
    stationtest::RecordingEventSink events;
    drvpeers::OneWirePeer bus;
    // Built on bus and declared after it, so the pty is closed before the bus goes.
    stationtest::PtyPeer pty{bus};
    drvcfg::Ds2401Config config;
    Ds2401Handle driver = nullptr;
};

TEST_F(Ds2401ReaderTest, KeyReadOnceAndRemovedOnce)
{
    ASSERT_EQ(Create(pty.Path()), 0);
    ASSERT_NE(driver, nullptr);
    EXPECT_TRUE(Wrote("uid.version", "1.0"));
    ASSERT_TRUE(Resets(5));
    EXPECT_EQ(events.Events().size(), 0u) << "no device, no event";
    EXPECT_TRUE(WaitFor([&] { return Wrote("uid.status", "ERROR"); }));
    // The 7 is a marker: the 0 expected further down must have been written by GetId. The result 1
    // means no key is present.
    int16_t index = 7;
    uint8_t id[7] = {};
    EXPECT_EQ(ds2401drv_GetId(driver, &index, id), 1);

    bus.Insert(kExampleRom);
    const auto in = events.WaitFor(drvcfg::kDs2401InsertedCode);
    ASSERT_EQ(in.code, drvcfg::kDs2401InsertedCode);
    EXPECT_EQ(in.data1, 0);
    ASSERT_TRUE(Resets(3));
    EXPECT_EQ(events.Count(drvcfg::kDs2401InsertedCode), 1u);
    EXPECT_EQ(bus.RomReads(), 1) << "a held key is only watched";
    ASSERT_EQ(ds2401drv_GetId(driver, &index, id), 0);
    EXPECT_EQ(index, 0);
    // The ID is the ROM backwards without its CRC: ROM byte 6 becomes id[0], and the family 0x02
    // in byte 0 becomes id[6].
    const uint8_t reversed[7] = {0x00, 0x00, 0x00, 0x01, 0xB8, 0x1C, 0x02};
    EXPECT_TRUE(std::equal(id, id + 7, reversed));

    bus.Remove();
    EXPECT_EQ(events.WaitFor(drvcfg::kDs2401RemovedCode).data1, 0);
    ASSERT_TRUE(Resets(3));
    EXPECT_EQ(events.Count(drvcfg::kDs2401RemovedCode), 1u);
    EXPECT_EQ(ds2401drv_GetId(driver, &index, id), 1);
    // No key is present here either, yet the result is -1 and not 1: missing output pointers are
    // told apart from a missing key.
    EXPECT_EQ(ds2401drv_GetId(driver, nullptr, nullptr), -1);
}

TEST_F(Ds2401ReaderTest, RomOfZerosOrBadCrcIsReadAgainAndNeverReported)
{
    ASSERT_EQ(Create(pty.Path()), 0);
    struct Case {
        const char* what;
        std::array<uint8_t, 8> rom;
    };
    // The second ROM is the example with its CRC 0xA2 replaced by 0x00.
    for (const Case& c : {Case{"zeros", {}}, Case{"bad CRC", {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00, 0x00}}}) {
        SCOPED_TRACE(c.what);
        // The peer's counter runs on through both cases, so each takes its own start. Two more
        // reads show a retry, where a good key is read once.
        const int reads = bus.RomReads();
        bus.Insert(c.rom);
        ASSERT_TRUE(WaitFor([&] { return bus.RomReads() >= reads + 2; })) << "read again on the next pass";
        EXPECT_EQ(events.Count(drvcfg::kDs2401InsertedCode), 0u);
    }
}

TEST_F(Ds2401ReaderTest, SearchFindsTheAdapterOrFailsWithoutOne)
{
    {
        stationtest::PtyCandidates candidates{std::vector<std::string>{pty.Path()}};
        ASSERT_EQ(Create("AUTO"), 0);
        EXPECT_TRUE(Wrote("uid.port", "A:" + pty.Path()));
        // Destroyed and cleared by hand, so that the nullptr check after the failed search means
        // something and the fixture does not destroy the same handle twice.
        ds2401drv_Destroy(driver);
        driver = nullptr;
    }
    stationtest::PtyCandidates none{std::vector<std::string>{}};
    EXPECT_EQ(Create("auto"), -1);
    EXPECT_EQ(driver, nullptr);
    EXPECT_TRUE(Wrote("uid.status", "PORT FAILED"));
    EXPECT_TRUE(Wrote("uid.port", "AUTO"));
    // A port that cannot be opened gives -1, like a search without result; a null argument gives
    // 1.
    EXPECT_EQ(Create("/dev/pts/none"), -1);
    EXPECT_EQ(ds2401drv_Create(nullptr, &config), 1);
    EXPECT_EQ(ds2401drv_Create(&driver, nullptr), 1);
}

} // namespace

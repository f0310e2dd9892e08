// The PYRIT card reader: ID decoding and the known-card rules, then the driver against its reader
// peer on a pty: a card in and out once, another card while one is held, an empty ID, a bad reply
// and a silent reader.
#include "drv/common/DriverClock.h"
#include "drv/idreader/PyritRfid.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "drv/idreader/codec/PyritProtocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/PyritPeer.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

// The test hands these codes to rfid_drv_Create, and the driver raises the codes it was given.
constexpr int32_t kCardIn = 0x104002, kCardOut = 0x104004, kReaderError = 0x104001;

// Two characters make one byte, the first in the low four bits: "12" gives 0x21. Fourteen
// characters fill seven bytes and the eighth stays 0.
TEST(PyritProtocol, CardIdFromTheReplysCharacters)
{
    struct Case {
        const char* characters;
        pyrit::CardId id;
    };
    // 'A' is 0x41 and 'B' is 0x42, so "AB" gives 0x21 just as "12" does; 'F' is 0x46, so "F0"
    // gives 0x06. In "1/" the good '1' is lost as well, because the bad character clears the whole
    // byte.
    const Case cases[] = {
        {"12345678901234", {0x21, 0x43, 0x65, 0x87, 0x09, 0x21, 0x43, 0}},
        {"AB", {0x21, 0, 0, 0, 0, 0, 0, 0}},          // only the low four bits of a character count
        {"F0", {0x06, 0, 0, 0, 0, 0, 0, 0}},
        {"1/", {0, 0, 0, 0, 0, 0, 0, 0}},             // a character below '0' makes its byte 0
        {"99999999999999", {0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> reply = pyrit::EncodeReply('1', c.characters);
        EXPECT_EQ(pyrit::DecodeCardId(reply.data()), c.id) << c.characters;
    }
}

TEST(KnownKeys, EmptyEntriesNeverMatchAndBlankIdsAreNoKey)
{
    uint8_t table[idreader::kKnownKeys * 8] = {};
    const uint8_t card[8] = {1, 2, 3, 4, 5, 6, 7, 0};
    const uint8_t zeros[8] = {};
    // Offset 3 * 8 is the fourth entry, and the index returned counts from 1, so 4 is expected; 0
    // is left to mean not known.
    std::copy(card, card + 8, table + 3 * 8);
    EXPECT_EQ(idreader::KnownKeyIndex(table, card, 8), 4);
    // The other entries are all zeros, so a plain comparison would find a zero ID in the first
    // one.
    EXPECT_EQ(idreader::KnownKeyIndex(table, zeros, 8), 0) << "an empty entry matched";
    EXPECT_EQ(idreader::KnownKeyIndex(nullptr, card, 8), 0);
    const uint8_t ones[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(idreader::IsBlankId(zeros, 8));
    EXPECT_TRUE(idreader::IsBlankId(ones, 8));
    EXPECT_FALSE(idreader::IsBlankId(card, 8));
}

class PyritRfidTest : public ::testing::Test {
protected:
    PyritRfidTest() { MyUtils::SetStatusFileWriter(&files); }
    ~PyritRfidTest() override
    {
        // Stops the driver before the status writer is taken away and before the pty, the reader
        // and the sink are destroyed. The handle is nullptr in the test whose ports do not open.
        rfid_drv_Destroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // Returns once a poll has been answered, so a test begins with a working reader and no card on
    // it. Without a known table each card has index 0.
    void Start(const uint8_t* known = nullptr)
    {
        driver = rfid_drv_Create(pty.Path().c_str(), kCardIn, kCardOut, kReaderError, known);
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(Polls(1));
    }
    bool Polls(int n)
    {
        // The last request counted may still be waiting for its answer, hence the extra one. With
        // from = 10 and n = 3 it waits for request 14, by which time 11, 12 and 13 are done.
        const int from = reader.Requests();
        return WaitFor([&] { return reader.Requests() >= from + n + 1; });   // n answered, one more asked
    }
    bool Wrote(const std::string& name, const std::string& text) const
    {
        for (const std::string& w : files.Writes())
            if (w.find("|" + name + "|" + text) != std::string::npos) return true;
        return false;
    }

    // Declared first, so the waits are already scaled when the driver starts and stay so until it
    // is destroyed.
    drvcommon::ScopedTimeScale scale{20};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::PyritPeer reader;
    stationtest::PtyPeer pty{reader};
    RfidDrvHandle driver = nullptr;
};

TEST_F(PyritRfidTest, CardInsertedAndRemovedOnceWithItsIndex)
{
    uint8_t known[idreader::kKnownKeys * 8] = {};
    const pyrit::CardId second = pyrit::DecodeCardId(pyrit::EncodeReply('1', "55667788").data());
    // Offset 8 is the second entry, so "55667788" is reported with index 2. The first card is in
    // no entry and is still reported, with index 0.
    std::copy(second.begin(), second.end(), known + 8);
    Start(known);
    struct Case {
        const char* card;
        int16_t index;
    };
    for (const Case& c : {Case{"12345678901234", 0}, Case{"55667788", 2}}) {
        SCOPED_TRACE(c.card);
        // Cleared for each card, because the counts of 1 below would otherwise include the card
        // before.
        events.Clear();
        int16_t index = 9;
        uint8_t id[8] = {};
        EXPECT_EQ(rfid_drv_GetId(driver, &index, id), 1) << "no card yet";
        reader.SetCard(c.card);
        EXPECT_EQ(events.WaitFor(kCardIn).data1, c.index);
        ASSERT_TRUE(Polls(3));
        EXPECT_EQ(events.Count(kCardIn), 1u) << "a card left on the reader";
        ASSERT_EQ(rfid_drv_GetId(driver, &index, id), 0);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(id[0], pyrit::DecodeCardId(pyrit::EncodeReply('1', c.card).data())[0]);
        reader.SetCard("");
        // The removal carries the index of the card that left, though the reader's answer no
        // longer holds an ID.
        EXPECT_EQ(events.WaitFor(kCardOut).data1, c.index);
        ASSERT_TRUE(Polls(3));
        EXPECT_EQ(events.Count(kCardOut), 1u);
    }
    EXPECT_EQ(rfid_drv_GetId(nullptr, nullptr, nullptr), -1);
    // Both outputs null is an error. A null index alone is accepted, as the tests below rely on.
    EXPECT_EQ(rfid_drv_GetId(driver, nullptr, nullptr), -1);
}

TEST_F(PyritRfidTest, AnotherCardWhileOneIsHeldWaitsForNoCard)
{
    Start();
    reader.SetCard("11111111");
    ASSERT_EQ(events.WaitFor(kCardIn).code, kCardIn);
    // The reader goes from one card to the other without a no-card answer between them. The driver
    // keeps the first ID and raises nothing until the reader has been seen empty.
    reader.SetCard("22222222");
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(events.Count(kCardIn), 1u);
    uint8_t id[8] = {};
    ASSERT_EQ(rfid_drv_GetId(driver, nullptr, id), 0);
    EXPECT_EQ(id[0], 0x11) << "still the first card";
    reader.SetStatus('x');   // neither '0' nor '1': a good answer that changes nothing
    ASSERT_TRUE(Polls(2));
    EXPECT_EQ(events.Count(kCardOut), 0u);
    // Back to the status that follows from the card set, so that the empty card below is answered
    // as no card.
    reader.SetStatus(0);
    reader.SetCard("");
    ASSERT_EQ(events.WaitFor(kCardOut).code, kCardOut);
    reader.SetCard("22222222");
    // Waits for the second card-in, since the first is still in the sink.
    ASSERT_EQ(events.WaitFor(kCardIn, 2).code, kCardIn);
    ASSERT_EQ(rfid_drv_GetId(driver, nullptr, id), 0);
    EXPECT_EQ(id[0], 0x22);
}

TEST_F(PyritRfidTest, EmptyIdOrBrokenReplyIsNoCard)
{
    Start();
    // The status says a card is present, but a blank ID is not taken as one: no event comes, and
    // GetId still answers 1.
    reader.SetCard("0000000000000");   // every ID byte 0
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(events.Count(kCardIn), 0u);
    uint8_t id[8] = {};
    EXPECT_EQ(rfid_drv_GetId(driver, nullptr, id), 1);
    // The card is taken off first, so the broken reply is met with no card held and a card-in
    // could come from that reply alone.
    reader.SetCard("");
    pty.GarbageBeforeNext({0x7F});      // a reply that does not start with 0x02
    ASSERT_TRUE(WaitFor([&] { return log.Count("reply starts with 0x7F") >= 1; }));
    EXPECT_EQ(events.Count(kCardIn), 0u);
}

TEST_F(PyritRfidTest, SilentReaderIsReportedAndPolledOn)
{
    Start();
    reader.SetCard("12121212");
    ASSERT_EQ(events.WaitFor(kCardIn).code, kCardIn);
    // Silence is an error and not a removal: the driver keeps the card and goes on asking. That is
    // why the same card raises no second card-in afterwards, and why its removal is still reported
    // at the end.
    reader.SetSilent(true);
    ASSERT_EQ(events.WaitFor(kReaderError).code, kReaderError);
    EXPECT_TRUE(WaitFor([&] { return Wrote("uid.status", "ERROR"); }));
    reader.SetSilent(false);
    ASSERT_TRUE(Polls(3));
    EXPECT_EQ(events.Count(kCardIn), 1u) << "the card held through the error raises nothing new";
    reader.SetCard("");
    EXPECT_EQ(events.WaitFor(kCardOut).code, kCardOut);
}

TEST_F(PyritRfidTest, PortThatDoesNotOpenGivesNoHandle)
{
    EXPECT_EQ(rfid_drv_Create("/dev/pts/none", kCardIn, kCardOut, kReaderError, nullptr), nullptr);
    // A null port name gives a null handle too, just like a port that does not open.
    EXPECT_EQ(rfid_drv_Create(nullptr, kCardIn, kCardOut, kReaderError, nullptr), nullptr);
}

} // namespace

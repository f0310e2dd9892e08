// The board link: frames and checks (pure), then the link on a pty against a peer that answers
// with frames the test writes: noise, pieces, the repeated-sequence answer, a wrong check.
#include "drv/board/EasySerialLink.h"
#include "drv/board/codec/EasySerialProtocol.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/peers/BytePeer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace easyserial;

// A refused packet encodes to 0 bytes and so comes back as an empty vector.
std::vector<uint8_t> Encode(const BoardPacket& p, uint8_t flags = EASYSERIAL_CRC_ARC)
{
    uint8_t frame[kMaxFrame];
    const size_t n = EncodeFrame(kBoardAddress, flags, p, frame);
    return {frame, frame + n};
}

BoardPacket Packet(uint8_t cmd, uint8_t seq, std::vector<uint8_t> data = {})
{
    BoardPacket p;
    p.cmd = cmd;
    p.seq = seq;
    p.data = std::move(data);
    return p;
}

// A frame is four bytes of header, the data and two check bytes, and its second byte holds the
// whole length. 249 data bytes make 255, the most that byte can hold; 250 would need 256 and are
// refused with 0. Without a check, three data bytes give 4 + 3 = 7.
TEST(BoardFrames, LengthsAndRefusal)
{
    const std::vector<uint8_t> empty = Encode(Packet(0x11, 1));
    ASSERT_EQ(empty.size(), 6u);
    EXPECT_EQ(empty[0], 0xFC);
    EXPECT_EQ(empty[1], 6);
    EXPECT_EQ(Encode(Packet(0x11, 1, std::vector<uint8_t>(249, 7))).size(), 255u);
    uint8_t frame[kMaxFrame];
    EXPECT_EQ(EncodeFrame(kBoardAddress, EASYSERIAL_CRC_ARC, Packet(0x11, 1, std::vector<uint8_t>(250, 7)), frame), 0u);
    const std::vector<uint8_t> plain = Encode(Packet(0x11, 1, {1, 2, 3}), EASYSERIAL_NO_CHECK);
    EXPECT_EQ(plain.size(), 7u);
    EXPECT_EQ(plain[1], 7);
}

TEST(BoardFrames, CheckKinds)
{
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    struct Case {
        uint8_t flags;
        uint16_t check;
    };
    // With both the Kermit and the ARC flag set, Kermit wins; with no flag the check is 0.
    for (const Case& c : {Case{EASYSERIAL_CRC_ARC, 0xBB3D}, Case{EASYSERIAL_CRC_XMODEM, 0x31C3},
                          Case{EASYSERIAL_CRC_KERMIT, 0x2189}, Case{EASYSERIAL_CRC_KERMIT | EASYSERIAL_CRC_ARC, 0x2189},
                          Case{0, 0}})
        EXPECT_EQ(FrameCheck(c.flags, text, sizeof text), c.check) << int(c.flags);
}

TEST(BoardFrames, ReceiverSkipsNoiseAndRefusesShortLengths)
{
    FrameReceiver r(kBoardAddress, EASYSERIAL_CRC_ARC);
    std::vector<uint8_t> bytes = {0x00, 0x13, 0xFB};
    const std::vector<uint8_t> frame = Encode(Packet(0x50, 9, {4, 5}));
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    // Overwritten by every byte, so the frame must be completed by exactly the last one.
    FrameReceiver::Result last = FrameReceiver::Result::NeedMore;
    for (uint8_t b : bytes) last = r.Feed(b);
    ASSERT_EQ(last, FrameReceiver::Result::Frame);
    // The request carries the reply's sequence, 9, so this is no repeat. dup starts out true to
    // show that TakeReply clears it.
    BoardPacket p = Packet(0, 9);
    bool dup = true;
    TakeReply(r.Frame(), r.Length(), EASYSERIAL_CRC_ARC, p, &dup);
    EXPECT_FALSE(dup);
    EXPECT_EQ(p.cmd, 0x50);
    EXPECT_EQ(p.data, (std::vector<uint8_t>{4, 5}));
    // A length byte that cannot hold header and check carries nothing.
    FrameReceiver s(kBoardAddress, EASYSERIAL_CRC_ARC);
    // The smallest checked frame has 6 bytes, so a length of 5 is refused at the length byte
    // itself, before anything more is read.
    s.Feed(0xFC);
    EXPECT_EQ(s.Feed(5), FrameReceiver::Result::BadLength);
}

// A peer that answers every frame with the reply the test set.
class ScriptedBoard : public drvpeers::IBytePeer {
public:
    // The receiver keeps its state between calls, so a request that arrives in pieces is still
    // counted once. The reply goes out as set, whatever was asked; an empty one makes the board
    // silent while its frames are still counted.
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override
    {
        // The lock covers the reply and the counter, which the test sets and reads while the pty
        // side may be feeding.
        std::lock_guard<std::mutex> lock(mMutex);
        std::vector<uint8_t> out;
        for (size_t i = 0; i < size; ++i) {
            if (mReceiver.Feed(data[i]) != FrameReceiver::Result::Frame) continue;
            ++frames;
            out.insert(out.end(), reply.begin(), reply.end());
        }
        return out;
    }
    void Set(std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        reply = std::move(bytes);
    }
    int Frames()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return frames;
    }

private:
    std::mutex mMutex;
    FrameReceiver mReceiver{kBoardAddress, EASYSERIAL_CRC_ARC};
    std::vector<uint8_t> reply;
    int frames = 0;
};

class BoardLinkTest : public ::testing::Test {
protected:
    void Open(uint8_t flags = EASYSERIAL_CRC_ARC) { ASSERT_TRUE(link.Open(pty.Path(), 115200, kBoardAddress, flags)); }
    ScriptedBoard board;
    stationtest::PtyPeer pty{board};
    EasySerialLink link;
};

TEST_F(BoardLinkTest, ReplyWithNoiseInPiecesAndTheRepeatedSequence)
{
    Open();
    std::vector<uint8_t> reply = {0x01, 0x02};   // noise before the address byte
    // Two bytes of noise and a 46-byte frame: the link has to skip the first and put the rest
    // together over several reads.
    const std::vector<uint8_t> frame = Encode(Packet(0x50, 0, std::vector<uint8_t>(40, 0xAA)));
    reply.insert(reply.end(), frame.begin(), frame.end());
    board.Set(reply);
    pty.SplitNext(30);
    BoardPacket p = Packet(0x11, 5);
    ASSERT_EQ(link.Transact(p, 1), 0);
    // Sequence 0 answers a request the board had seen: delivered as the request's.
    EXPECT_EQ(p.seq, 5);
    EXPECT_EQ(p.cmd, 0x50);
    EXPECT_EQ(p.data.size(), 40u);
}

TEST_F(BoardLinkTest, WrongCheckIsRefusedUnlessNotChecked)
{
    Open();
    std::vector<uint8_t> bad = Encode(Packet(0x50, 7, {1}));
    // Damages the check alone; header and data stay intact, so nothing else can be the reason for
    // the refusal.
    bad.back() ^= 0xFF;
    board.Set(bad);
    BoardPacket p = Packet(0x11, 7);
    ASSERT_EQ(link.Transact(p, 1), -1);
    EXPECT_EQ(p.cmd, 0x11) << "a refused reply leaves the packet";
    link.Close();

    // Only the check on received frames is switched off. Requests still carry the ARC check, which
    // the scripted board needs to recognise them.
    Open(EASYSERIAL_CRC_ARC | EASYSERIAL_NO_RX_CHECK);
    BoardPacket q = Packet(0x11, 7);
    ASSERT_EQ(link.Transact(q, 1), 0);
    EXPECT_EQ(q.cmd, 0x50);
}

TEST_F(BoardLinkTest, ReceiveResults)
{
    Open();
    std::vector<uint8_t> bad = Encode(Packet(0x50, 7, {1}));
    bad.back() ^= 0xFF;
    // Written without a request, so that Receive is tested apart from Transact.
    pty.Write(bad);
    BoardPacket p = Packet(0x11, 7);
    EXPECT_EQ(link.Receive(p), -3);
    // Also shows that the refused frame was used up and is not read a second time.
    EXPECT_EQ(link.Receive(p), -2) << "nothing to read";
    BoardPacket big = Packet(0x11, 1, std::vector<uint8_t>(250, 0));
    EXPECT_EQ(link.Send(big), -1);
    EasySerialLink closed;
    EXPECT_EQ(closed.Receive(p), -1);
}

TEST_F(BoardLinkTest, SilentBoardFailsEveryAttempt)
{
    Open();
    board.Set({});
    BoardPacket p = Packet(0x11, 3);
    // A short timeout, since all three attempts have to run out.
    p.timeout = 20;
    EXPECT_EQ(link.Transact(p, 3), -1);
    // Each attempt sends the request again; none is spent on waiting alone.
    EXPECT_EQ(board.Frames(), 3);
}

} // namespace

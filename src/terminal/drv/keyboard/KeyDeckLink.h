#pragma once
// The ZRN1 family decks' serial link: 0xFC frames (codec/KeyDeckFrame.h) on a raw line at 115200
// baud, opened non-blocking through the serial-port seam. A reply must begin within the wait after
// its request; a frame costs at most 51 read calls (each wait for a late byte of a started frame
// is bounded), so every exchange is bounded. A reply is the frame that follows its request: what
// came in before a request goes out is no reply to it. Whole frames among it are the replies of
// earlier tries that came after their wait (a busy deck or host); they are handed to the caller
// apart from the reply, since a status reply carries a key report the deck has already let go of.
//
// Threads: the driver thread.
#include "drv/common/SerialLine.h"
#include "drv/keyboard/codec/KeyDeckFrame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace drvcommon {
class StopSignal;
}

namespace keydeck {

class KeyDeckLink {
public:
    explicit KeyDeckLink(int flags = kDeckLinkFlags) : mFlags(flags) {}

    bool Open(const std::string& path);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }

    // Bytes sent; -1 without link, -2 when a write fails (or a 52nd write call would be needed).
    int Send(const Message& message);
    // Bytes of the frame; -1 without link, -2 when the frame does not come (its first byte must be
    // there already) or stays incomplete, -3 on a CRC mismatch or a length below the least.
    int Receive(Message* message);
    // Sends and receives up to attempts times, waiting waitMs before reading the reply and once
    // more after a failed attempt; 0 with the reply in *message, -1 when none came. A stop ends
    // the attempts. The frames found waiting before each request (late replies of earlier tries
    // and exchanges) go to *late in the order they came, or are dropped when late is null.
    int Transact(Message* message, int attempts, uint32_t waitMs, const drvcommon::StopSignal& stop,
                 std::vector<Message>* late = nullptr);
    // One write of raw bytes; 0 when there is nothing to write or no link.
    int WriteRaw(const uint8_t* bytes, size_t count);

private:
    // Reads what is waiting on the line (a bounded number of reads; the rest is discarded) and
    // keeps its whole frames in *late when given.
    void CollectLate(std::vector<Message>* late);

    int mFlags;
    drvcommon::SerialLine mLine;
};

} // namespace keydeck

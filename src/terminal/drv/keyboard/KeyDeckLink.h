#pragma once
// The ZRN1 family decks' serial link: 0xFC frames (codec/KeyDeckFrame.h) on a raw line at 115200
// baud, opened non-blocking through the serial-port seam. A reply must begin within the wait after
// its request; a frame costs at most 51 read calls (each wait for a late byte of a started frame
// is bounded), so every exchange is bounded. Input left over from an earlier exchange is dropped
// before a request goes out: a reply is the frame that follows its request.
//
// Threads: the driver thread.
#include "drv/common/SerialLine.h"
#include "drv/keyboard/codec/KeyDeckFrame.h"

#include <cstdint>
#include <string>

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
    // the attempts.
    int Transact(Message* message, int attempts, uint32_t waitMs, const drvcommon::StopSignal& stop);
    // One write of raw bytes; 0 when there is nothing to write or no link.
    int WriteRaw(const uint8_t* bytes, size_t count);

private:
    int mFlags;
    drvcommon::SerialLine mLine;
};

} // namespace keydeck

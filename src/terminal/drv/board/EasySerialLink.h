#pragma once
// The board link on a serial port: frames of the board codec (codec/EasySerialProtocol.h) sent
// and received with the link's timing, and the request-reply exchange with its attempts. Each
// link belongs to one driver thread (or to create before that thread starts).
//
// Messages of the link go to standard output, as the boards' tools expect them there.
#include "drv/board/codec/EasySerialProtocol.h"
#include "drv/common/DriverClock.h"
#include "drv/common/SerialLine.h"

#include <string>

namespace easyserial {

class EasySerialLink {
public:
    // Opens the port at the speed (8N1, no processing) with the address byte and link flags.
    bool Open(const std::string& path, int baud, uint8_t address, uint8_t flags);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }
    const std::string& Path() const { return mLine.Path(); }

    // The bytes written; -1 without link or with 250 or more data bytes; -2 when writing failed
    // twelve times.
    int Send(const BoardPacket& packet);
    // The bytes received with the reply in the packet; -1 without link; -2 no answer or a broken
    // frame; -3 a wrong check (the packet unchanged, pending input dropped).
    int Receive(BoardPacket& packet);
    // Up to attempts exchanges: 0 with the answer in the packet, -1 when all failed.
    int Transact(BoardPacket& packet, int attempts);
    // Drops pending input and output.
    void Flush();
    // An exchange's attempts end early once this signal is set (the driver stopping).
    void SetAbort(const drvcommon::StopSignal* abort) { mAbort = abort; }

private:
    // One byte, with up to twelve empty reads 5 ms apart.
    bool ReadByte(uint8_t& byte);

    drvcommon::SerialLine mLine;
    const drvcommon::StopSignal* mAbort = nullptr;
    uint8_t mAddress = kBoardAddress;
    uint8_t mFlags = EASYSERIAL_CRC_ARC;
    uint8_t mFrame[kMaxFrame + 1] = {};
};

} // namespace easyserial

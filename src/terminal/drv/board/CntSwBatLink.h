#pragma once
// The counters/switches/battery board's link on its serial port (115200 8N1, no processing, reads
// that never wait): one frame of codec/CntSwBatProtocol.h written as text, one read back, and the
// request-reply exchange with its attempts. It keeps nothing between exchanges: the whole reply
// must be in the port's input when Receive starts, which Transact's wait leaves time for.
//
// Threads: the driver thread (or create before that thread starts).
#include "drv/board/codec/CntSwBatProtocol.h"
#include "drv/common/DriverClock.h"
#include "drv/common/SerialLine.h"

#include <string>

namespace cntswbat {

class CntSwBatLink {
public:
    bool Open(const std::string& path);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }
    const std::string& Path() const { return mLine.Path(); }

    // The characters written (2L + 1); -1 without link or with more than 123 data bytes; -2 when
    // writing failed (a call that wrote nothing, or more than 51 calls).
    int Send(const BoardPacket& packet);
    // L with the reply's code and data in the packet (its sequence field kept); -1 without link;
    // -2 incomplete, not hexadecimal or longer than 128 bytes; -3 a wrong check.
    int Receive(BoardPacket& packet);
    // Up to attempts exchanges, each: send, wait, receive; a failed one waits again. 0 with the
    // reply in the packet, -1 when every attempt failed. *used (when given) gets the attempts made.
    int Transact(BoardPacket& packet, int attempts, unsigned waitMs, int* used = nullptr);
    // The exchange's waits end early once this signal is set (the driver stopping).
    void SetAbort(const drvcommon::StopSignal* abort) { mAbort = abort; }

private:
    bool Wait(unsigned ms);

    drvcommon::SerialLine mLine;
    const drvcommon::StopSignal* mAbort = nullptr;
};

} // namespace cntswbat

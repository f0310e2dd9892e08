#pragma once
// The serial link of the JCM ID003 validator: the port at 9600 baud, 8 data bits, even parity,
// one request/reply exchange with its retries. It knows nothing of what commands mean.
//
// Threads: the driver thread.
#include "drv/common/SerialLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace billdrv {

// One exchange's message: the request goes out from it and the reply replaces command and data.
struct Id003Message {
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

class Id003Link {
public:
    bool Open(const std::string& path);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }

    // The bytes written (data + 5); -1 without link or with data that do not fit a frame; -2 when
    // the write failed or took more than 1000 ms.
    int Send(const Id003Message& message);
    // The frame length read; -1 without link; -2 when no byte was there or the frame did not
    // complete within 1000 ms; -3 for a wrong check or a length byte below 5 (logged).
    int Receive(Id003Message& message);
    // Up to five attempts of send, 60 ms pause, receive (input left over from an earlier attempt
    // is dropped before each send). 0 with the reply in the message; -1
    // after five failures with the command set to 0x4A (communication error) and the request's
    // data left.
    int Transact(Id003Message& message);

private:
    drvcommon::SerialLine mLine;
};

} // namespace billdrv

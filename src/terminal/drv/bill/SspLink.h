#pragma once
// The serial link of the ITL SSP validator: the port at 9600 baud, 8 data bits, no parity, 2 stop
// bits, the sequence bit (1 after opening, toggled by each good reply) and one request/reply exchange
// with two tries. Reads never wait: a reply counts only when it has arrived within the 100 ms after
// its request. It knows nothing of what commands mean.
//
// Threads: the driver thread.
#include "drv/common/SerialLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace billdrv {

class SspLink {
public:
    // False when the port does not open or the address is 0x7E or more.
    bool Open(const std::string& path, uint8_t address = 0);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }
    uint8_t Sequence() const { return mSequence; }

    // 0 written, -1 no link or no data, -3 a write failed. The sequence bit stays.
    int Send(const uint8_t* data, size_t size);
    // 0 for a good frame (its data in reply, the sequence bit toggled); -1 no link, -2 nothing before
    // STX, -3 no byte with the address, -4 no LENGTH or the body incomplete, -5 a wrong CRC.
    int Receive(std::vector<uint8_t>& reply);
    // 0 answered at the first try, 1 at the second, -1 neither or no data.
    int Transact(const uint8_t* data, size_t size, std::vector<uint8_t>& reply);
    int Transact(std::initializer_list<uint8_t> data, std::vector<uint8_t>& reply)
    {
        return Transact(data.begin(), data.size(), reply);
    }

private:
    drvcommon::SerialLine mLine;
    uint8_t mAddress = 0;
    uint8_t mSequence = 1;
};

} // namespace billdrv

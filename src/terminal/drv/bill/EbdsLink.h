#pragma once
// The serial link of the validators that speak EBDS frames (MEI, BSCP): the port at 9600 baud, 7
// data bits, even parity (MEI 2 stop bits, BSCP 1), the alternating ACK bit, and one request/reply
// exchange with the instance's tries (MEI 2, BSCP 5). Reads never wait: a reply counts only when it
// has arrived whole within the 100 ms after its request. It knows nothing of what messages mean.
//
// Threads: the driver thread.
#include "drv/common/SerialLine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace billdrv {

struct EbdsInstance {
    const char* prefix;   // for the port's lines
    bool twoStopBits;
    int tries;
};
inline constexpr EbdsInstance kMeiLink{"mei_control", true, 2};
inline constexpr EbdsInstance kBscpLink{"bscp_control", false, 5};

class EbdsLink {
public:
    explicit EbdsLink(const EbdsInstance& instance) : mInstance(instance) {}
    // False when the port does not open or the device type is 8 or more. The ACK bit starts at 0.
    bool Open(const std::string& path, uint8_t deviceType = 0);
    void Close() { mLine.Close(); }
    bool IsOpen() const { return mLine.IsOpen(); }
    void ResetAck() { mAck = 0; }
    uint8_t Ack() const { return mAck; }

    // 0 written (the ACK bit toggled), -1 no link or no data, -3 a write failed.
    int Send(const uint8_t* data, size_t size, uint8_t messageType);
    // 0 for a good reply (data in reply, *messageType its type); -1 no link, -2 no STX, -3 no CTL, a
    // wrong device type or ACK bit, -4 no LEN (or one below 5, logged) or data incomplete, -5 a wrong
    // checksum, -6 no ETX, -7 no checksum byte.
    int Receive(std::vector<uint8_t>& reply, uint8_t* messageType);
    // 0 answered at the first try, 1 at a later one, -1 none answered or no data. *messageType goes
    // in as the request's and comes out as the reply's.
    int Transact(const uint8_t* data, size_t size, std::vector<uint8_t>& reply, uint8_t* messageType);
    int Transact(std::initializer_list<uint8_t> data, uint8_t messageType, std::vector<uint8_t>& reply,
                 uint8_t* replyType);

private:
    // One byte within the count of read calls; false when the count is spent.
    bool ReadByte(uint8_t& byte, int& calls);

    const EbdsInstance mInstance;
    drvcommon::SerialLine mLine;
    uint8_t mDeviceType = 0;
    uint8_t mAck = 0;
};

} // namespace billdrv

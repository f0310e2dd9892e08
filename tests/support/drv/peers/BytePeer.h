#pragma once
// What every device peer offers the pty kit and device-sim: bytes from the host in, the reply
// bytes out (written in one write). Peers lock themselves: Feed runs on the reader thread while a
// test or the simulator's prompt calls the peer's controls.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace drvpeers {

class IBytePeer {
public:
    virtual ~IBytePeer() = default;
    virtual std::vector<uint8_t> Feed(const uint8_t* data, size_t size) = 0;
};

} // namespace drvpeers

#pragma once
// A 1-Wire bus with a DS2401 behind a UART adapter, byte by byte as the host meets it: every byte
// comes back as its echo. A reset (0xF0) is echoed 0xE0 while a key is on the bus (its presence
// pulse), else 0xF0 (or 0x00 while the line is shorted). After a reset the host's slots (0x00 a 0
// bit, 0xFF a 1) carry a command byte; after the read-ROM command 0x0F the next 64 read slots (0xFF)
// carry the ROM, least significant bit first: a 0 bit turns the echo into 0xFE.
#include "support/drv/peers/BytePeer.h"

#include <array>
#include <mutex>

namespace drvpeers {

class OneWirePeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // A key with this ROM on the bus (family code, six serial bytes, CRC as given).
    void Insert(const std::array<uint8_t, 8>& rom);
    void Remove();
    // The line held low: resets echo 0x00, read slots 0x00.
    void SetShorted(bool shorted);
    int Resets() const;
    int RomReads() const;

private:
    mutable std::mutex mMutex;
    bool mPresent = false;
    bool mShorted = false;
    std::array<uint8_t, 8> mRom{};
    enum class Phase { Idle, Command, Rom } mPhase = Phase::Idle;
    int mBit = 0;
    uint8_t mCommand = 0;
    int mResets = 0;
    int mRomReads = 0;
};

} // namespace drvpeers

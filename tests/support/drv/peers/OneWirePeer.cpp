/*
 * Returns one echo per byte while stepping a small state machine: a reset opens the command phase,
 * eight slots build the command, and read-ROM opens the ROM phase. Phase and bit position are
 * members, so a transaction may span several Feed calls.
 */
#include "support/drv/peers/OneWirePeer.h"

namespace drvpeers {

std::vector<uint8_t> OneWirePeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        uint8_t echo = b;
        if (b == 0xF0) {
            ++mResets;
            echo = mShorted ? 0x00 : mPresent ? 0xE0 : 0xF0;
            mPhase = mPresent && !mShorted ? Phase::Command : Phase::Idle;
            mBit = 0;
            mCommand = 0;
        } else if (mShorted) {
            echo = 0x00;
        } else if (mPhase == Phase::Command && (b == 0x00 || b == 0xFF)) {
            // Bits arrive lowest first: 0x0F comes as four 0xFF slots, then four 0x00 slots.
            if (b == 0xFF) mCommand |= static_cast<uint8_t>(1u << mBit);
            if (++mBit == 8) {
                mPhase = mCommand == 0x0F ? Phase::Rom : Phase::Idle;
                if (mPhase == Phase::Rom) ++mRomReads;
                mBit = 0;
            }
        } else if (mPhase == Phase::Rom && b == 0xFF) {
            // Slot 10, for example, reads byte 1 (10 / 8), bit 2 (10 % 8).
            const bool one = ((mRom[static_cast<size_t>(mBit / 8)] >> (mBit % 8)) & 1) != 0;
            echo = one ? 0xFF : 0xFE;
            if (++mBit == 64) mPhase = Phase::Idle;
        }
        out.push_back(echo);
    }
    return out;
}

// A key put on an empty bus takes part from the next reset on, since only a reset leaves Idle.
void OneWirePeer::Insert(const std::array<uint8_t, 8>& rom)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRom = rom;
    mPresent = true;
}

void OneWirePeer::Remove()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mPresent = false;
    mPhase = Phase::Idle;
}

void OneWirePeer::SetShorted(bool shorted)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mShorted = shorted;
}

int OneWirePeer::Resets() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mResets;
}

int OneWirePeer::RomReads() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRomReads;
}

} // namespace drvpeers

/*
 * Answers a bill validator's one-byte protocol and keeps its state: inhibited or enabled, and
 * whether a note is in escrow. A test calls InsertNote and delivers the bytes it returns; the
 * host's accept or reject then reaches Feed, which ends the escrow. One mutex guards the state,
 * since the test and the line may use it from different threads.
 */
#include "support/drv/peers/IctPeer.h"

#include "drv/bill/codec/IctProtocol.h"

namespace drvpeers {

std::vector<uint8_t> IctPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        ++mCounts[b];
        switch (b) {
        case ict::H_RESET: out.push_back(ict::D_POWER_UP); break;
        case ict::H_STATUS:
            if (mSilent) break;
            // A fault hides the enabled or inhibited state without changing it; clearing it brings
            // that state back.
            out.push_back(mFault != 0 ? mFault : uint8_t{mInhibited ? ict::D_DISABLED : ict::D_READY});
            break;
        case ict::H_ENABLE: mInhibited = false; break;
        case ict::H_INHIBIT: mInhibited = true; break;
        case ict::H_ACCEPT:
        case ict::H_REJECT:
            // With no note held, accept and reject get no answer, so a repeated accept cannot
            // report a second stacked note.
            if (mHolding) {
                mHolding = false;
                // The condition groups as (accept or mStacksRejected): a reject with
                // mStacksRejected set reports stacked, otherwise returned.
                out.push_back(b == ict::H_ACCEPT || mStacksRejected ? ict::D_STACKED : ict::D_RETURNED);
            }
            break;
        default: out.push_back(ict::D_INVALID_COMMAND); break;
        }
    }
    return out;
}

std::vector<uint8_t> IctPeer::InsertNote(uint8_t typeByte)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mInhibited || mHolding) return {};
    // Set before the caller writes the announcement, so even an immediate accept finds the note.
    mHolding = true;
    return {ict::D_BILL, typeByte};
}

void IctPeer::SetFault(uint8_t byte)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFault = byte;
}

void IctPeer::SetInhibited(bool inhibited)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mInhibited = inhibited;
}

void IctPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void IctPeer::SetStacksRejected(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStacksRejected = on;
}

int IctPeer::Count(uint8_t hostByte) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounts[hostByte];
}

bool IctPeer::Inhibited() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mInhibited;
}

bool IctPeer::HoldingNote() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHolding;
}

} // namespace drvpeers

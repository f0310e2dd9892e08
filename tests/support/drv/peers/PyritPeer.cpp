/*
 * Gathers incoming bytes in a buffer, takes out each complete request and appends one encoded
 * reply for it. Leftover bytes wait for the next Feed, so a request may come in pieces or behind
 * noise. Requests are counted even while silent.
 */
#include "support/drv/peers/PyritPeer.h"

#include "drv/idreader/codec/PyritProtocol.h"

#include <algorithm>

namespace drvpeers {

std::vector<uint8_t> PyritPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    mPending.insert(mPending.end(), data, data + size);
    const std::vector<uint8_t>& request = pyrit::Request();
    for (;;) {
        auto at = std::search(mPending.begin(), mPending.end(), request.begin(), request.end());
        // The cut keeps noise from growing the buffer, while a request split across calls can
        // still complete.
        if (at == mPending.end()) {
            // Keep only what may still begin a request.
            if (mPending.size() > request.size()) mPending.erase(mPending.begin(), mPending.end() - request.size());
            break;
        }
        // Erases the noise in front of the request too.
        mPending.erase(mPending.begin(), at + static_cast<long>(request.size()));
        ++mRequests;
        if (mSilent) continue;
        // A status set by the test wins, but the card's characters are still encoded with it.
        const char status = mStatus ? mStatus : (mCard.empty() ? '0' : '1');
        const std::vector<uint8_t> reply = pyrit::EncodeReply(status, mCard);
        out.insert(out.end(), reply.begin(), reply.end());
    }
    return out;
}

void PyritPeer::SetCard(std::string characters)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCard = std::move(characters);
}

void PyritPeer::SetStatus(char status)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mStatus = status;
}

void PyritPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

int PyritPeer::Requests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

} // namespace drvpeers

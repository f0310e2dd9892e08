#include "support/drv/peers/KeyDeckPeer.h"

namespace drvpeers {

using keydeck::Message;

std::vector<uint8_t> KeyDeckPeer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        const keydeck::FrameReceiver::Result r = mFrames.Push(data[i]);
        if (r == keydeck::FrameReceiver::Result::BadCrc || r == keydeck::FrameReceiver::Result::BadLength) ++mBad;
        if (r != keydeck::FrameReceiver::Result::Frame) continue;
        const Message& m = mFrames.Last();
        mReceived.push_back(m);
        Message reply{m.command, {}};
        switch (m.command) {
        case keydeck::kPoll: {
            ++mPolls;
            keydeck::DeckStatus s;
            if (!mReports.empty()) {
                s.pressed = mReports.front().first & 1;
                s.released = mReports.front().first & 2;
                s.key = mReports.front().second;
                mReports.pop_front();
            }
            s.keyPresent = mRom.has_value();
            if (mRom) s.rom = *mRom;
            reply = keydeck::EncodeStatus(s);
            if (mShortStatus) reply.data.resize(mShortStatus);
            break;
        }
        case keydeck::kReset: reply.command = keydeck::kResetReply; break;
        case keydeck::kSettings: mSettings = m.data; break;
        case keydeck::kLampMode:
            if (!m.data.empty()) mLampMode = m.data[0];
            break;
        default: break;
        }
        if (mSilent) continue;
        const std::vector<uint8_t> frame = keydeck::EncodeFrame(reply, keydeck::kDeckLinkFlags);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

void KeyDeckPeer::Press(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.emplace_back(1, key);
}

void KeyDeckPeer::Release(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.emplace_back(2, key);
}

void KeyDeckPeer::PressAndRelease(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.emplace_back(3, key);
}

void KeyDeckPeer::PlugKey(std::optional<std::array<uint8_t, 7>> rom)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mRom = rom;
}

void KeyDeckPeer::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mSilent = silent;
}

void KeyDeckPeer::ShortenStatus(size_t dataBytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mShortStatus = dataBytes;
}

std::vector<Message> KeyDeckPeer::Received() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived;
}

int KeyDeckPeer::Polls() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPolls;
}

int KeyDeckPeer::BadFrames() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mBad;
}

std::vector<uint8_t> KeyDeckPeer::Settings() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSettings;
}

std::optional<uint8_t> KeyDeckPeer::LampMode() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLampMode;
}

} // namespace drvpeers

/*
 * Plays a key deck that speaks only when polled. The test queues key reports; each poll frame that
 * Feed receives takes the oldest one into its status reply, and other commands are recorded and
 * answered at once. Feed itself only adds the delay; Answer does the work under the mutex that the
 * controls and getters also use.
 */
#include "support/drv/peers/KeyDeckPeer.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace drvpeers {

using keydeck::Message;

std::vector<uint8_t> KeyDeckPeer::Feed(const uint8_t* data, size_t size)
{
    unsigned lateMs = 0;
    // Answer releases the mutex on return, so the sleep in Feed does not block the test's calls.
    std::vector<uint8_t> out = Answer(data, size, lateMs);
    // The reader thread holds the reply back, the peer's controls stay free meanwhile.
    if (lateMs) std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
    return out;
}

std::vector<uint8_t> KeyDeckPeer::Answer(const uint8_t* data, size_t size, unsigned& lateMs)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < size; ++i) {
        const keydeck::FrameReceiver::Result r = mFrames.Push(data[i]);
        // Damaged frames are counted here and then skipped below, so they appear in BadFrames but
        // not in Received.
        if (r == keydeck::FrameReceiver::Result::BadCrc || r == keydeck::FrameReceiver::Result::BadLength) ++mBad;
        if (r != keydeck::FrameReceiver::Result::Frame) continue;
        const Message& m = mFrames.Last();
        mReceived.push_back(m);
        // The default answer is the command itself without data; the cases below change it where
        // the deck says more.
        Message reply{m.command, {}};
        switch (m.command) {
        case keydeck::kPoll: {
            ++mPolls;
            keydeck::DeckStatus s;
            // With no report waiting, the status still goes out, carrying just the plugged key's
            // state.
            if (!mReports.empty()) {
                s.pressed = mReports.front().flags & 1;
                s.released = mReports.front().flags & 2;
                s.key = mReports.front().key;
                // The longest delay holds back the whole batch: two polls in one call with 50 and
                // 200 ms wait 200 ms, not 250.
                lateMs = std::max(lateMs, mReports.front().lateMs);
                mReports.pop_front();
            }
            s.keyPresent = mRom.has_value();
            if (mRom) s.rom = *mRom;
            reply = keydeck::EncodeStatus(s);
            // Cut before framing, so the frame is encoded around the short data. The size is set
            // exactly: a value above the normal length would pad with zeros.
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
        // Silence is tested after the command has taken effect: a silent deck still records
        // settings and uses up a key report per poll.
        if (mSilent) continue;
        const std::vector<uint8_t> frame = keydeck::EncodeFrame(reply, keydeck::kDeckLinkFlags);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

void KeyDeckPeer::Press(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.push_back({1, key, 0});
}

void KeyDeckPeer::Release(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.push_back({2, key, 0});
}

void KeyDeckPeer::PressAndRelease(uint8_t key)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Flags 3 is both bits, so one poll reports the press and the release together.
    mReports.push_back({3, key, 0});
}

void KeyDeckPeer::PressAndReleaseLate(uint8_t key, unsigned ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReports.push_back({3, key, ms});
}

void KeyDeckPeer::PlugKey(std::optional<std::array<uint8_t, 7>> rom)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // An empty optional unplugs the key; the change shows from the next poll on.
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

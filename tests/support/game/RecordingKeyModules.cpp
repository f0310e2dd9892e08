/*
 * Plays the key reader and the attendant key system for tests. The reader hands out the key bytes
 * and result a test has set, and notes reads and lamp commands; the key access notes each handpay
 * and returns a preset answer. Nothing links the two objects: each has its own state and mutex.
 */
#include "support/game/RecordingKeyModules.h"

#include <algorithm>

#include "game/keys/AdminKeyCodes.h"

namespace stationtest {

int32_t RecordingHumanInputDevices::ReadAdminKeyData(int32_t* length, uint8_t* data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Counted before the result is looked at, so failed reads count too.
    ++mReads;
    // A non-zero result leaves the caller's length and data untouched.
    if (mReadResult != 0) return mReadResult;
    // A longer key is cut to the limit, so the caller's buffer needs room for at most
    // kMaxKeyDataBytes. Either pointer may be null, and an empty key reads successfully with
    // length 0.
    const size_t n = std::min(mKey.size(), adminkeys::kMaxKeyDataBytes);
    if (data) std::copy(mKey.begin(), mKey.begin() + static_cast<std::ptrdiff_t>(n), data);
    if (length) *length = static_cast<int32_t>(n);
    return 0;
}

int32_t RecordingHumanInputDevices::SetKeyboardLed(int32_t command)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLeds.push_back(command);
    return -1;
}

void RecordingHumanInputDevices::SetKey(const std::vector<uint8_t>& bytes)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mKey = bytes;
}

void RecordingHumanInputDevices::SetReadResult(int32_t result)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mReadResult = result;
}

std::vector<int32_t> RecordingHumanInputDevices::Leds() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLeds;
}

int RecordingHumanInputDevices::Reads() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mReads;
}

void RecordingHumanInputDevices::Clear()
{
    // Forgets only what was recorded; the key and the read result stay set for the next read.
    std::lock_guard<std::mutex> lock(mMutex);
    mLeds.clear();
    mReads = 0;
}

int RecordingAdminKeyAccess::StartHandpay(int64_t amount, int32_t kind, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHandpays.push_back({amount, kind, text});
    return mHandpayResult;
}

int RecordingAdminKeyAccess::StartWinHandpay(const credit::WinByHand& win, int32_t jackpotLevel, int64_t shareCents)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Copies single fields out of the win, so the record stays valid after the caller's object is
    // gone.
    mWinHandpays.push_back({win.credits, win.name, win.creditType, jackpotLevel, shareCents});
    return mHandpayResult;
}

std::vector<RecordingAdminKeyAccess::WinHandpay> RecordingAdminKeyAccess::WinHandpays() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWinHandpays;
}

bool RecordingAdminKeyAccess::RemovedKeyMayUnlockStation()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMayUnlock;
}

std::vector<RecordingAdminKeyAccess::Handpay> RecordingAdminKeyAccess::Handpays() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHandpays;
}

void RecordingAdminKeyAccess::SetHandpayResult(int result)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHandpayResult = result;
}

void RecordingAdminKeyAccess::SetRemovedKeyMayUnlock(bool may)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMayUnlock = may;
}

} // namespace stationtest

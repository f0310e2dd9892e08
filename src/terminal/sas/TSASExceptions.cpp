/*
 * Holds event codes until the host takes them, as flags for the codes of one fixed table and as a
 * bounded queue for the rest. Each change to the queue is turned into text under mMutex and passed
 * through mPendingText to the writer thread, which writes the store with neither lock held.
 * Changes to the flags cause no write. mWriteMutex is taken inside mMutex, never the other way
 * round.
 */
#include "sas/TSASExceptions.h"

#include "fwk/base/TLogManager.h"
#include "sas/TSASLink.h"
#include "sas/protocol/SASCodec.h"

namespace {
// GetException reports marks in table order, so the codes must stay ascending.
constexpr uint8_t kPriorityCodes[] = {0x3D, 0x3E, 0x3F, 0x51, 0x52, 0x57, 0x67, 0x68,
                                      0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6F, 0x70};
}

TSASExceptions::TSASExceptions(ISASExceptionStore* store) : mStore(store)
{
    std::string text;
    if (mStore != nullptr && mStore->ReadExceptionText(&text)) {
        bool damaged = false;
        mQueue = sas::ParseExceptions(text, &damaged);
        // Of 40 stored entries the first 8 go and the last 32 stay.
        while (mQueue.size() > kQueueLimit)
            mQueue.pop_front();
        if (damaged)
            Logf(sas::kLogWarn, 0, "SAS: the stored exception queue was damaged; %zu exceptions kept", mQueue.size());
    }
}

bool TSASExceptions::IsPriority(uint8_t code)
{
    for (uint8_t c : kPriorityCodes)
        if (c == code)
            return true;
    return false;
}

void TSASExceptions::AddException(uint8_t code, const std::string& data, bool atFront)
{
    if (code == 0)
        return;
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    if (IsPriority(code)) {
        mMarks[code] = true;
        return;
    }
    // The front entry goes even when the new one is to be put at the front, so 32 entries stay 32.
    if (mQueue.size() >= kQueueLimit) {
        mQueue.pop_front();
        if (!mOverflowReported) {
            mOverflowReported = true;
            mMarks[kOverflow] = true;
        }
    }
    sas::ExceptionEntry entry{code, data};
    if (atFront)
        mQueue.push_front(std::move(entry));
    else
        mQueue.push_back(std::move(entry));
    QueueWrite();
}

bool TSASExceptions::GetException(sas::ExceptionEntry& out, bool remove)
{
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    for (uint8_t code : kPriorityCodes) {   // ascending
        if (mMarks[code]) {
            // Without remove the mark stays set, and the code remains pending until AckPriority or
            // a later removing call clears it.
            if (remove)
                mMarks[code] = false;
            out = {code, std::string()};
            return true;
        }
    }
    if (mQueue.empty()) {
        out = {};
        return true;
    }
    out = mQueue.front();
    if (out.code == 0x88)
        NoteReelStop(out.data);
    if (remove) {
        mQueue.pop_front();
        mOverflowReported = false;
        QueueWrite();
    }
    return true;
}

void TSASExceptions::NoteReelStop(const std::string& data)
{
    // "01#17" is cut to "17" and closed with "#" for the field parser. A number above 255 wraps,
    // 300 giving 44; text of three characters or fewer gives 255.
    uint64_t stop = 0;
    if (data.size() > 3 && sas::ExceptionField(data.substr(3) + "#", 1, &stop))
        mLastReelStop = static_cast<uint8_t>(stop % 256);
    else
        mLastReelStop = 255;
}

void TSASExceptions::AckPriority(uint8_t code)
{
    if (!IsPriority(code))
        return;
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    mMarks[code] = false;
}

// Looks only at the marks: a queued code such as 0x88 gives false even while it waits.
bool TSASExceptions::IsPending(uint8_t code) const
{
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    return mMarks[code];
}

size_t TSASExceptions::QueuedCount() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    return mQueue.size();
}

std::string TSASExceptions::Serialize() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mMutex);
    return sas::SerializeExceptions(mQueue);
}

void TSASExceptions::QueueWrite()
{
    if (mStore == nullptr)
        return;
    // The text is taken under the queue's lock, so the versions follow the order of the changes.
    std::string text = sas::SerializeExceptions(mQueue);
    {
        std::lock_guard<MyUtils::PiMutex> lock(mWriteMutex);
        mPendingText = std::move(text);
        ++mQueuedVersion;
    }
    mWriter.Post([this] { WriteLatest(); });
}

void TSASExceptions::WriteLatest()
{
    std::unique_lock<MyUtils::PiMutex> lock(mWriteMutex);
    // Only the latest text matters: a write that was overtaken is never made.
    if (mWrittenVersion == mQueuedVersion)
        return;
    const std::string text = mPendingText;
    const uint64_t version = mQueuedVersion;
    // QueueWrite takes this lock with mMutex held, so keeping it during the disk write would stall
    // whoever raises an exception. If version 6 is queued while 5 is being written, 5 is noted as
    // written and the job posted for 6 still finds work.
    lock.unlock();
    if (!mStore->WriteExceptionText(text))
        Logf(sas::kLogError, 0, "SAS: the exception queue could not be stored");
    lock.lock();
    mWrittenVersion = version;
}

void TSASExceptions::Flush()
{
    mWriter.Flush();
}

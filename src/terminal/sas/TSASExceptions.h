#pragma once
// The SAS exceptions (the host's event codes) the station still has to report, and the last reel
// stop the host can ask for. The channel takes the next one at each general poll and puts it back
// at the front when the host did not take it.
//
// Priority exceptions (0x3D, 0x3E, 0x3F, 0x51, 0x52, 0x57, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C,
// 0x6D, 0x6F, 0x70) are marks: raising one sets its mark, taking or acknowledging it clears it; a
// set mark is always reported before any queued exception, the lowest code first. Every other code
// is queued, first in first out, at most 32; a full queue drops its oldest entry and raises 0x70
// once (again only after an entry was taken).
//
// The queue in memory is the authority; every change is handed to one writer thread that keeps the
// store (the module's "SAS_exceptions.db") in the order of the changes, so a restart finds what the
// last write held. Raising an exception never waits for the disk. The marks are not stored.
#include "fwk/platform/PiMutex.h"
#include "fwk/util/TBackgroundQueue.h"
#include "sas/protocol/SASAnswers.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

// Where the queue is kept between runs (the SAS module's store file).
class ISASExceptionStore {
public:
    virtual ~ISASExceptionStore() = default;
    // The stored text (at most 8192 bytes); false when it cannot be read.
    virtual bool ReadExceptionText(std::string* text) = 0;
    virtual bool WriteExceptionText(const std::string& text) = 0;
};

class TSASExceptions {
public:
    static constexpr size_t kQueueLimit = 32;
    static constexpr uint8_t kOverflow = 0x70;

    // Loads the queue from the store (a store that cannot be read leaves it empty; damaged text
    // keeps what parses, logged). store may be null (nothing kept).
    explicit TSASExceptions(ISASExceptionStore* store);
    // Writes what is pending, then ends the writer.
    ~TSASExceptions() = default;
    TSASExceptions(const TSASExceptions&) = delete;
    TSASExceptions& operator=(const TSASExceptions&) = delete;

    // Code 0 is ignored.
    void AddException(uint8_t code, const std::string& data = std::string(), bool atFront = false);
    void AddEntry(const sas::ExceptionEntry& entry, bool atFront) { AddException(entry.code, entry.data, atFront); }
    // The next exception to report (code 0 when none), taken off when remove. Always true: the
    // queue in memory is the authority.
    bool GetException(sas::ExceptionEntry& out, bool remove);
    void AckPriority(uint8_t code);
    uint8_t GetLastReelStop() const { return mLastReelStop.load(); }
    // The reel stop an exception 0x88 carries ("01#17": 17), kept as the last one without
    // queueing the exception (a host in ordinary mode reads it with long poll 0x8F).
    void NoteReelStop(const std::string& data);
    static bool IsPriority(uint8_t code);
    bool IsPending(uint8_t code) const;
    size_t QueuedCount() const;
    std::string Serialize() const;
    // Waits until the writer has written every change made so far.
    void Flush();

private:
    void QueueWrite();      // with mMutex held
    void WriteLatest();     // writer thread

    ISASExceptionStore* mStore;
    mutable MyUtils::PiMutex mMutex;
    bool mMarks[256] = {};
    std::deque<sas::ExceptionEntry> mQueue;
    bool mOverflowReported = false;
    std::atomic<uint8_t> mLastReelStop{255};

    MyUtils::PiMutex mWriteMutex;
    std::string mPendingText;
    uint64_t mQueuedVersion = 0, mWrittenVersion = 0;
    // Last: it runs dry (every write made) before the members above go.
    MyUtils::TBackgroundQueue mWriter{"SASExceptions"};
};

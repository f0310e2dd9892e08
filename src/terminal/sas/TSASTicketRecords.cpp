/*
 * Keeps a ring of slots in memory with one stored parameter per slot. Load fills it on first use,
 * and a missing or malformed slot resets the whole ring. Adding takes a free slot at or after the
 * read pointer and writes it through before returning; acknowledging frees the slot and moves the
 * mark on. The methods call one another with the mutex held, which is why it is recursive.
 */
#include "sas/TSASTicketRecords.h"

#include "fwk/base/TLogManager.h"
#include "sas/TSASLink.h"
#include "sas/TSASModule.h"

#include <cstdio>

using sasticket::kRecordSlots;
using sasticket::ValidationRecord;

namespace {
std::string TicketRecordKey(int slot)
{
    return "VALIDATION_RECORD_" + std::to_string(slot);
}
} // namespace

bool TSASTicketRecords::Load()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mLoaded) return true;
    for (int slot = 0; slot < kRecordSlots; ++slot) {
        std::string text;
        if (mModule.GetParamText(TicketRecordKey(slot), &text) != 1 || text.empty()) {
            Reset();
            return false;
        }
        ValidationRecord record;
        if (!sasticket::RecordFromHex(text, &record)) {
            // Never read past what the stored text holds: the whole ring starts again.
            Logf(sas::kLogError, 0,
                         "ERROR: validation record %d is stored as %zu characters, not 84 hex digits; the "
                         "validation records are reset",
                         slot, text.size());
            // mLoaded stays false after a reset, so the next use reads the parameters again.
            Reset();
            return false;
        }
        mRecords[static_cast<size_t>(slot)] = record;
    }
    mLoaded = true;
    return true;
}

bool TSASTicketRecords::Store(bool persist, bool now)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // All slots are handed over in one call here; the loop further down goes slot by slot and
    // stops at the first failure.
    if (persist && now) {
        std::vector<std::pair<std::string, std::string>> values;
        for (int slot = 0; slot < kRecordSlots; ++slot)
            values.emplace_back(TicketRecordKey(slot), sasticket::RecordToHex(mRecords[static_cast<size_t>(slot)]));
        return mModule.StoreParamsNow(values);
    }
    for (int slot = 0; slot < kRecordSlots; ++slot)
        if (mModule.CreateParam(TicketRecordKey(slot), sasticket::RecordToHex(mRecords[static_cast<size_t>(slot)]),
                                persist, 0) != 1)
            return false;
    return true;
}

void TSASTicketRecords::Reset()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (int slot = 0; slot < kRecordSlots; ++slot) mRecords[static_cast<size_t>(slot)] = ValidationRecord::Free(slot);
    Store(true);
}

void TSASTicketRecords::Forget()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mLoaded = false;
}

int TSASTicketRecords::FirstUnread()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Load();
    // The lowest slot number wins, which need not be the oldest record once the ring has wrapped.
    for (int slot = 0; slot < kRecordSlots; ++slot)
        if (!mRecords[static_cast<size_t>(slot)].IsRead()) return slot;
    return -1;
}

int TSASTicketRecords::UnreadCount()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Load();
    int n = 0;
    for (const ValidationRecord& r : mRecords) n += r.IsRead() ? 0 : 1;
    return n;
}

int TSASTicketRecords::ReadPointer()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Load();
    for (int slot = 0; slot < kRecordSlots; ++slot)
        if (mRecords[static_cast<size_t>(slot)].IsMarked()) return slot;
    // No slot is marked: the first unread one gets the mark, in the cache only. With nothing
    // unread the answer is slot 0 and no mark is set.
    const int first = FirstUnread();
    if (first < 0) return 0;
    mRecords[static_cast<size_t>(first)].bytes[2] = 1;
    Store(false);
    return first;
}

int TSASTicketRecords::FirstFreeAfterReadPointer()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int p = ReadPointer();
    // Starts one past the pointer and wraps: from 29 it tries 30, 0, 1 and so on to 28. The
    // pointer's own slot is not tried, so AddLocked looks at it first.
    for (int i = 1; i < kRecordSlots; ++i) {
        const int slot = (p + i) % kRecordSlots;
        if (mRecords[static_cast<size_t>(slot)].IsRead()) return slot;
    }
    return 0;
}

int TSASTicketRecords::AddLocked(const ValidationRecord& record, bool* wasEmpty)
{
    Load();
    if (IsFull()) {
        Logf(sas::kLogError, 0, "ERROR: Adding validation record. Validation buffer full.");
        return -1;
    }
    // The pointer's own slot is used when it is free. The ring is not full here, so one of the two
    // steps finds a slot.
    int slot = ReadPointer();
    if (!mRecords[static_cast<size_t>(slot)].IsRead()) slot = FirstFreeAfterReadPointer();
    *wasEmpty = IsEmpty();
    ValidationRecord& target = mRecords[static_cast<size_t>(slot)];
    // The slot's mark outlives its record: overwriting it would lose the read pointer. The slot
    // number in byte 0 counts from 1.
    const uint8_t mark = target.bytes[2];
    ValidationRecord next = record;
    next.bytes[0] = static_cast<uint8_t>(slot + 1);
    next.bytes[1] = 0;
    next.bytes[2] = mark;
    next.bytes[25] = target.bytes[25];
    for (size_t i = 34; i < sasticket::kRecordSize; ++i) next.bytes[i] = target.bytes[i];
    target = next;
    // A new record is written before its ticket can be printed: a printed ticket always has its
    // stored record. (Marks and acknowledgements go to the batched store: one lost by a stop only
    // makes the host read a record again.)
    if (!Store(true, true)) {
        Logf(sas::kLogError, 0, "ERROR: Adding validation record. Record could not be sent to server.");
        // Counts as read again, so the slot is free for the next record.
        target.bytes[1] = 1;
        return -1;
    }
    std::printf("Validation rec added %d\n", slot);
    return slot;
}

bool TSASTicketRecords::Acknowledge(int slot, bool forced)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (slot < 0 || slot >= kRecordSlots) return false;
    // An unforced acknowledgement must name the read pointer, so a stale one cannot free another
    // record.
    if (!forced && slot != ReadPointer()) return false;
    Load();
    ValidationRecord& r = mRecords[static_cast<size_t>(slot)];
    if (!r.IsRead()) {
        r.bytes[1] = 1;
        // All marks go before one is set, so exactly one remains; after slot 30 it is slot 0.
        // Repeating an acknowledgement skips this and leaves the pointer alone.
        for (ValidationRecord& other : mRecords) other.bytes[2] = 0;
        mRecords[static_cast<size_t>((slot + 1) % kRecordSlots)].bytes[2] = 1;
    }
    Store(true);
    return true;
}

uint8_t TSASTicketRecords::PendingException()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int first = FirstUnread();
    return first < 0 ? 0 : sasticket::RecordException(mRecords[static_cast<size_t>(first)].Type());
}

ValidationRecord TSASTicketRecords::Get(int slot)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Load();
    if (slot < 0 || slot >= kRecordSlots) return ValidationRecord();
    return mRecords[static_cast<size_t>(slot)];
}

#pragma once
// The ring of 31 validation records the host reads with long poll 0x4D, kept in the parameters
// "VALIDATION_RECORD_0" to "VALIDATION_RECORD_30" (84 hex digits each) so that no record is lost by
// a restart. The read pointer mark sits on the oldest record the host has not acknowledged; new
// records fill the free slots after it. A record becomes read once the host acknowledged the
// answer that carried it.
//
// One recursive mutex guards the records, their loading and storing; the worker (adding,
// reminders, printing) and the channel thread (0x4D and its acknowledgement) share it.
#include "sas/protocol/SASTicketCodes.h"

#include <array>
#include <atomic>
#include <mutex>

class TSASModule;

class TSASTicketRecords {
public:
    explicit TSASTicketRecords(TSASModule& module) : mModule(module) {}

    std::recursive_mutex& Mutex() { return mMutex; }
    // The slot used, or -1 (buffer full, logged; or the store failed, logged, the slot freed).
    // armReminder runs when the buffer was empty before this record.
    template <class F>
    int Add(const sasticket::ValidationRecord& record, F armReminder)
    {
        std::lock_guard<std::recursive_mutex> lock(mMutex);
        bool wasEmpty = false;
        const int slot = AddLocked(record, &wasEmpty);
        if (slot >= 0 && wasEmpty) armReminder();
        return slot;
    }
    // Refused (false) outside 0..30, or when not forced and the slot is not the read pointer.
    bool Acknowledge(int slot, bool forced);
    int ReadPointer();
    int FirstUnread();
    int FirstFreeAfterReadPointer();
    int UnreadCount();
    bool IsFull() { return UnreadCount() == sasticket::kRecordSlots; }
    bool IsEmpty() { return UnreadCount() == 0; }
    // The exception of the first unread record, 0 for none.
    uint8_t PendingException();
    sasticket::ValidationRecord Get(int slot);
    bool Load();
    // persist: the station's domain (else the cache only); now: written before it returns, in one
    // transaction where the station can (else through the batched store).
    bool Store(bool persist, bool now = false);
    void Reset();
    // Drops the loaded records: the next use reads the parameters again (a restart in tests).
    void Forget();

private:
    int AddLocked(const sasticket::ValidationRecord& record, bool* wasEmpty);

    TSASModule& mModule;
    std::recursive_mutex mMutex;
    std::array<sasticket::ValidationRecord, sasticket::kRecordSlots> mRecords{};
    bool mLoaded = false;
};

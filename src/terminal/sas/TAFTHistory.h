#pragma once
// The AFT transfer history: 70 entries "AFT_HISTORY_1" .. "AFT_HISTORY_70" (each empty or a
// transaction text), "AFT_CURRENT" the index of the newest (0 before the first), and the transfer in
// progress "AFT_CURRENT_TRANSACTION". All of it lives in the module's parameters.
//
// Host indexes: 0 the transfer in progress, else the newest entry; 1..127 that entry; 129..255 the
// entry 255 - index places before the newest (0xFF the newest, 0xFE the one before); 128 none.
//
// Any thread: each parameter access is one call of the module's services.
#include "sas/TAFTTransaction.h"

#include <string>

class TSASModule;

class TAFTHistory {
public:
    static constexpr int kEntries = 70;

    explicit TAFTHistory(TSASModule& module) : mModule(module) {}

    // The record at a host index; false when there is none (an entry that does not parse is none).
    bool LoadTransaction(unsigned index, TAFTTransaction& record);
    // The transaction ID of the newest entry; empty when there is none.
    std::string GetLastTransactionId();
    // Ends the current transfer. Stored at once and in this order, so that a restart between two
    // writes never loses a finished transfer: with keep, the record becomes the next entry (its
    // buffer position set) and "AFT_CURRENT" names it; then the remembered flags (rememberFlags
    // and the record's bit 0), "AFT_TRANSFER_STATUS" (2 with keep, else 0), and the transfer in
    // progress is cleared. 1.
    int StoreTransaction(TAFTTransaction& record, bool keep, bool rememberFlags);
    // Its two halves: the entry (and "AFT_CURRENT"), then the rest.
    void WriteEntry(TAFTTransaction& record);
    void EndCurrent(const TAFTTransaction& record, bool keep, bool rememberFlags);
    // The cumulative meters of the record's type and the station's date and time.
    void FillCumulativeMeters(TAFTTransaction& record);
    // "AFT_CURRENT" as a number (0 when it is none).
    int Current();

private:
    bool LoadEntry(int position, TAFTTransaction& record);
    TSASModule& mModule;
};

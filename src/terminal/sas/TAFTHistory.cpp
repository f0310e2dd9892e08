/*
 * Keeps finished transfers in a ring of parameters and turns the host's index into a position in
 * that ring. Nothing is cached: each call reads the newest position afresh, and both reading and
 * writing go through the text form of TAFTTransaction. A finished transfer is written to the slot
 * after the newest, going from 70 back to 1, and only then is the transfer in progress cleared.
 */
#include "sas/TAFTHistory.h"

#include "sas/SASMeterIds.h"
#include "sas/TSASModule.h"

int TAFTHistory::Current()
{
    int current = 0;
    mModule.GetParamInt("AFT_CURRENT", &current);
    return current;
}

// The range test also covers an empty history, where the newest position is 0. When the text does
// not parse, the record may be partly filled and must not be used.
bool TAFTHistory::LoadEntry(int position, TAFTTransaction& record)
{
    if (position < 1 || position > kEntries)
        return false;
    std::string text;
    if (mModule.GetParamText("AFT_HISTORY_" + std::to_string(position), &text) != 1 || text.empty())
        return false;
    return TAFTTransaction::Parse(record, text);
}

bool TAFTHistory::LoadTransaction(unsigned index, TAFTTransaction& record)
{
    const int current = Current();
    // The newest entry stands in only when no transfer is in progress. A text in progress that
    // does not parse gives false, not the entry.
    if (index == 0) {
        std::string text;
        if (mModule.GetParamText("AFT_CURRENT_TRANSACTION", &text) == 1 && !text.empty())
            return TAFTTransaction::Parse(record, text);
        return LoadEntry(current, record);
    }
    // Indexes 71 to 127 come through here too and are refused by the range test of LoadEntry.
    if (index <= 127)
        return LoadEntry(static_cast<int>(index), record);
    if (index == 128 || index > 255)
        return false;
    // With the newest at 3, index 250 means 5 places back: 3 - 5 = -2, plus 70 gives entry 68. One
    // lap is added at most, so index 129 ends at -53 and LoadEntry refuses it.
    int position = current - static_cast<int>(255 - index);
    if (position <= 0)
        position += kEntries;
    return LoadEntry(position, record);
}

std::string TAFTHistory::GetLastTransactionId()
{
    TAFTTransaction record;
    return LoadEntry(Current(), record) ? record.transactionId : std::string();
}

int TAFTHistory::StoreTransaction(TAFTTransaction& record, bool keep, bool rememberFlags)
{
    if (keep)
        WriteEntry(record);
    EndCurrent(record, keep, rememberFlags);
    return 1;
}

void TAFTHistory::WriteEntry(TAFTTransaction& record)
{
    // Position 70 wraps to 1, and an unset or out-of-range pointer also leads to a valid slot.
    int next = Current() + 1;
    if (next > kEntries || next < 1)
        next = 1;
    // Set before Format, because the position is part of the stored text.
    record.bufferPosition = static_cast<uint8_t>(next);
    mModule.CreateParam("AFT_HISTORY_" + std::to_string(next), record.Format(), true, 0);
    mModule.CreateParam("AFT_CURRENT", std::to_string(next), true, 0);
}

void TAFTHistory::EndCurrent(const TAFTTransaction& record, bool keep, bool rememberFlags)
{
    // Flags without bit 0 never replace the remembered ones, which TSASAFTEngine puts into later
    // requests that lack that bit.
    if (rememberFlags && (record.transferFlags & 0x01) != 0)
        mModule.CreateParam("AFT_TRANSFER_FLAGS", std::to_string(record.transferFlags), true, 0);
    mModule.CreateParam("AFT_TRANSFER_STATUS", keep ? "2" : "0", true, 0);
    mModule.CreateParam("AFT_CURRENT_TRANSACTION", std::string(), true, 0);
}

void TAFTHistory::FillCumulativeMeters(TAFTTransaction& record)
{
    record.cumulativeCashable = record.cumulativeRestricted = record.cumulativeNonRestricted = "0";
    TSASStateStore& store = *mModule.GetStateStore();
    auto read = [&](uint16_t meter, std::string* out) { store.MeterGetText(meter, out, 0); };
    switch (record.transferType) {
    case 0x00:
        read(SASMeterIds::InHouseCashableInCents, &record.cumulativeCashable);
        read(SASMeterIds::InHouseRestrictedInCents, &record.cumulativeRestricted);
        read(SASMeterIds::InHouseNonRestrictedInCents, &record.cumulativeNonRestricted);
        break;
    case 0x10:
    case 0x11:
        read(SASMeterIds::BonusCashableInCents, &record.cumulativeCashable);
        // Bonus transfers have no restricted meter here, so the field is left empty instead of
        // "0".
        record.cumulativeRestricted.clear();
        read(SASMeterIds::BonusNonRestrictedInCents, &record.cumulativeNonRestricted);
        break;
    case 0x80:
    case 0x90:
        read(SASMeterIds::InHouseCashableOutCents, &record.cumulativeCashable);
        read(SASMeterIds::InHouseRestrictedOutCents, &record.cumulativeRestricted);
        read(SASMeterIds::InHouseNonRestrictedOutCents, &record.cumulativeNonRestricted);
        break;
    default:
        break;
    }
    mModule.GetDateTimeText(&record.date, &record.time);
}

// The AFT long polls the module answers on the channel thread.
#include "fwk/base/TLogManager.h"
#include "sas/SASPollResponses.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"

#include <string>

namespace sas {

namespace {
// The full 0x72 answer of a record.
void AppendAftRecord(TSASMessage& answer, const TAFTTransaction& t)
{
    answer.Append(t.bufferPosition);
    answer.Append(t.transferStatus);
    answer.Append(t.receiptStatus);
    answer.Append(t.transferType);
    answer.AppendBCD(TAFTTransaction::AmountOf(t.cashable), 5);
    answer.AppendBCD(TAFTTransaction::AmountOf(t.restricted), 5);
    answer.AppendBCD(TAFTTransaction::AmountOf(t.nonRestricted), 5);
    answer.Append(t.transferFlags);
    answer.AppendLE(t.assetNumber, 4);
    // The id is cut to its recorded length and the length byte is taken from the cut text, so the
    // count matches the bytes that follow even when the stored id is shorter than
    // transactionIdLength.
    const std::string id = t.transactionId.substr(0, t.transactionIdLength);
    answer.Append(static_cast<uint8_t>(id.size()));
    answer.AppendBytes(reinterpret_cast<const uint8_t*>(id.data()), static_cast<int>(id.size()));
    answer.AppendBCDText(t.date, 4);
    answer.AppendBCDText(t.time, 3);
    // An empty expiration goes out as eight zero digits, which keeps the field four bytes wide.
    answer.AppendBCDText(t.expiration.empty() ? "00000000" : t.expiration, 4);
    answer.AppendLE(t.poolId, 2);
    // Each meter is led by its own size: 0 with nothing after it, or 6 and six BCD bytes. With the
    // id this makes the record's length vary, so the answer's length byte can only be filled in at
    // the end.
    for (const std::string* meter : {&t.cumulativeCashable, &t.cumulativeRestricted, &t.cumulativeNonRestricted}) {
        if (meter->empty()) {
            answer.Append(0);
        } else {
            answer.Append(6);
            answer.AppendBCD(TAFTTransaction::AmountOf(*meter), 6);
        }
    }
}

// The request's fields into a record; false when the poll ends before them.
bool ReadAftRequest(const TSASMessage& poll, TAFTTransaction& t)
{
    uint32_t asset = 0, pool = 0;
    // The id's length is at offset 46, so 47 bytes and the two CRC bytes must be there before it
    // is read.
    if (poll.Length() < 47 + 2)
        return false;
    const int n = poll.ByteAt(46);
    // Everything after the id shifts by n. With n = 5 the expiration starts at 52, the pool at 56
    // and the receipt length at 58, and the poll needs 54 + 5 + 2 = 61 bytes. Both checks come
    // before the first write, so a false return leaves the record untouched.
    if (n < 0 || n > 20 || poll.Length() < 54 + n + 2)
        return false;
    t.transferCode = static_cast<uint8_t>(poll.ByteAt(3));
    t.transactionIndex = static_cast<uint8_t>(poll.ByteAt(4));
    t.transferType = static_cast<uint8_t>(poll.ByteAt(5));
    poll.ReadBCDText(6, 5, &t.cashable);
    poll.ReadBCDText(11, 5, &t.restricted);
    poll.ReadBCDText(16, 5, &t.nonRestricted);
    t.transferFlags = static_cast<uint8_t>(poll.ByteAt(21));
    poll.ReadLE(22, 4, &asset);
    t.assetNumber = asset;
    poll.ReadBytes(t.registrationKey.data(), 26, 20);
    t.transactionIdLength = static_cast<uint8_t>(n);
    poll.ReadText(47, n, &t.transactionId);
    poll.ReadBCDText(47 + n, 4, &t.expiration);
    poll.ReadLE(51 + n, 2, &pool);
    t.poolId = pool;
    t.receiptDataLength = static_cast<uint8_t>(poll.ByteAt(53 + n));
    return true;
}

// Puts the number of bytes after the length byte into offset 2, then adds the CRC. The order
// matters: the length must not count the CRC, and the CRC must cover the final length. An answer
// of header, index and status has five bytes, so its length becomes 2.
void CloseAftAnswer(TSASMessage& answer)
{
    answer.SetByte(2, static_cast<uint8_t>(answer.Length() - 3));
    answer.AppendCrcOfContent();
}
} // namespace

// Answers poll 0x72. Without the engine, with AFT off or for a poll under four bytes the answer
// stays empty and the result is 1, or 0 for a poll under two bytes. Otherwise one branch below
// fills the body, and the shared end closes it.
int BuildAFTTransferResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel)
{
    answer.Clear();
    TSASAFTEngine* aft = module.AFT();
    if (poll.Length() < 4 || aft == nullptr || !module.IsParamEqual("AFT_SUPPORTED", "1"))
        return poll.Length() < 2 ? 0 : 1;
    answer.Append(channel.Settings().address);
    answer.Append(0x72);
    // Holds the place of the length byte until CloseAftAnswer.
    answer.Append(0);
    const uint8_t code = static_cast<uint8_t>(poll.ByteAt(3));
    // The transaction index follows the code only when the length byte counts it: a cancel or an
    // interrogation may be sent as the code alone (length 1), and the byte after it is the CRC.
    const uint8_t index = poll.ByteAt(2) >= 2 ? static_cast<uint8_t>(poll.ByteAt(4)) : 0;
    TAFTTransaction record;
    // The transfer at a host index as it stands: none yet, none at that index, or its record.
    auto interrogate = [&](uint8_t at) {
        std::string current;
        module.GetParamText("AFT_CURRENT_TRANSACTION", &current);
        // Both the history and the stored parameter must be blank to report no transfer; if either
        // is set, the lookup by index decides.
        if (aft->History().Current() == 0 && current.empty()) {
            answer.Append(0x00);
            answer.Append(0xFF);
            answer.Append(0xFF);
        } else if (!aft->GetTransaction(at, record)) {
            answer.Append(at);
            answer.Append(0xFF);
            answer.Append(0xFF);
        } else {
            AppendAftRecord(answer, record);
        }
    };
    // The special codes are tested first: each is above 0x01 and would otherwise be refused with
    // 0xC1 below.
    if (code == 0xFE || code == 0xFF) {
        interrogate(index);
    } else if (code == 0x80) {
        // Cancel: the transfer as it ends when it could still be cancelled, else as it stands.
        if (aft->CancelTransfer(&record))
            AppendAftRecord(answer, record);
        else
            interrogate(0);
    } else if (code > 0x01) {
        answer.Append(index);
        answer.Append(0xC1);
        Logf(kLogError, 0, "AFT Error: %s", AFTTransferStatusText(0xC1));
    } else if (poll.Length() > 21 && (poll.ByteAt(21) & 0x40) != 0 && module.GetAFTLockStatus() != TSASModule::kAFTLocked) {
        // Flag bit 0x40 asks for a locked game. Without the lock the request is refused here,
        // before it is parsed or reaches the engine.
        answer.Append(index);
        answer.Append(0x94);
        Logf(kLogError, 0, "AFT Error: %s", AFTTransferStatusText(0x94));
    } else if (!ReadAftRequest(poll, record)) {
        Logf(kLogWarn, 0, "SAS: AFT transfer poll too short: %s", poll.HexDump().c_str());
        answer.Append(index);
        answer.Append(0x82);
    } else {
        aft->ApplyStoredTransferFlags(record);
        if (!aft->AcceptTransferRequest(record))
            Logf(kLogError, 0, "AFT Error: %s", AFTTransferStatusText(record.transferStatus));
        // Accepted and refused requests both get the full record; a refusal shows in its
        // transferStatus.
        AppendAftRecord(answer, record);
    }
    CloseAftAnswer(answer);
    aft->Wake();
    return 1;
}

// Acts on the lock code first and collects the state afterwards, so the answer shows the lock
// status left by this very poll. Codes other than 0x00 and 0x80 change nothing and just read the
// state.
int BuildAFTLockResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel)
{
    answer.Clear();
    TSASAFTEngine* aft = module.AFT();
    if (poll.Length() < 6 || aft == nullptr || !module.IsParamEqual("AFT_SUPPORTED", "1"))
        return poll.Length() < 2 ? 0 : 1;
    const uint8_t lockCode = static_cast<uint8_t>(poll.ByteAt(2));
    // The two BCD bytes at offset 4 are why six bytes are required above. Digits 0500 reach the
    // engine as 5000.
    if (lockCode == 0x00)
        aft->LockRequest(static_cast<uint8_t>(poll.ByteAt(3)), static_cast<uint32_t>(poll.ReadBCD(4, 2)) * 10);
    else if (lockCode == 0x80)
        aft->CancelLock();
    uint8_t available = 0, hostCashout = 0, status = 0;
    if (aft->IsInHouseEnabled()) {
        // A table is needed because kind and bit differ for the last one: kind 8 is bit 0x10. An
        // availability of 0 means the kind can be used, so kinds 1 and 8 alone give 0x11.
        const std::pair<int, uint8_t> kinds[] = {{1, 0x01}, {2, 0x02}, {4, 0x04}, {8, 0x10}};
        for (const auto& [kind, bit] : kinds)
            if (module.GetAFTTransferAvailability(kind) == 0)
                available |= bit;
        hostCashout = 0x03;
        // The base is 0x90; registered makes it 0x98, and bonus on top 0xB8. With in-house
        // transfers off the byte stays 0, even when registered.
        status = 0x10 | 0x80;
        if (module.IsParamEqual("AFT_REGISTRATION_STATUS", "1"))
            status |= 0x08;
        if (aft->IsBonusEnabled())
            status |= 0x20;
    }
    uint64_t asset = 0;
    module.GetParamInt64("AFT_ASSET_NUMBER", &asset);
    std::string c, r, n, limit, expiration;
    aft->GetTransferAmounts(&c, &r, &n, &limit);
    module.GetParamText("PREV_RESTRICTED_EXPIRATION", &expiration);
    uint64_t pool = 0;
    module.GetParamInt64("PREV_POOL_ID", &pool);
    answer.Append(channel.Settings().address);
    answer.Append(0x74);
    // The length is fixed: asset 4, five single bytes, four amounts of 5, expiration 4 and pool 2
    // make 35. A changed field must change this number too.
    answer.Append(35);
    answer.AppendLE(asset, 4);
    answer.Append(aft->GetGameLockStatus());
    answer.Append(available);
    answer.Append(hostCashout);
    answer.Append(status);
    answer.Append(0x46);
    for (const std::string* amount : {&c, &r, &n, &limit})
        answer.AppendBCD(TAFTTransaction::AmountOf(*amount), 5);
    answer.AppendBCDText(expiration.empty() ? "00000000" : expiration, 4);
    answer.AppendLE(pool, 2);
    answer.AppendCrcOfContent();
    return 1;
}

// Applies the code to the stored parameters, then reads them back for the answer, so the host sees
// the registration as stored.
int BuildAFTRegistrationResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module,
                                 TSASChannel& channel)
{
    answer.Clear();
    if (poll.Length() < 2)
        return 0;
    if (!module.IsParamEqual("AFT_SUPPORTED", "1"))
        return 1;
    const int code = poll.ByteAt(3);
    const bool takesKey = code == 0x00 || code == 0x01 || code == 0x40;
    // Code, asset number and key: the bytes up to offset 27, and the CRC after the POS ID.
    std::string key;
    uint32_t asset = 0;
    // Runs before anything is stored, so a poll that is too short changes nothing and gets an
    // empty answer. The 20 key bytes become the 40 hex digits the checks below expect.
    if (code < 0 || (takesKey && (!poll.ReadHexText(8, 20, &key) || !poll.ReadLE(4, 4, &asset)))) {
        Logf(kLogWarn, 0, "SAS: AFT registration poll too short: %s", poll.HexDump().c_str());
        return 1;
    }
    auto store = [&](const char* name, const std::string& value) { module.CreateParam(name, value, true, 1); };
    switch (code) {
    case 0x00:
        store("AFT_REGISTRATION_STATUS", "0");
        store("AFT_REGISTRATION_KEY", key);
        break;
    case 0x01:
        store("AFT_REGISTRATION_STATUS", "1");
        // Only this code stores the asset number; 0x00 and 0x40 need it in the poll but leave the
        // stored one alone.
        store("AFT_ASSET_NUMBER", std::to_string(asset));
        store("AFT_REGISTRATION_KEY", key);
        module.AddException(0x6D);   // registration acknowledged
        break;
    case 0x40:
        // The status is kept as decimal text: 0x40 is "64" here and becomes the byte 0x40 again in
        // the answer.
        store("AFT_REGISTRATION_STATUS", "64");
        store("AFT_REGISTRATION_KEY", key);
        break;
    case 0x80:
        // Cancelling leaves the asset number and a 40-digit key stored; only the status changes.
        store("AFT_REGISTRATION_STATUS", "128");
        module.AddException(0x6E);   // registration cancelled
        break;
    default:
        break;   // 0xFF and any other code read the registration
    }
    if (!takesKey) {
        std::string stored;
        module.GetParamText("AFT_REGISTRATION_KEY", &stored);
        if (stored.size() != 40)
            store("AFT_REGISTRATION_KEY", std::string(40, '0'));
    }
    int status = 0;
    module.GetParamInt("AFT_REGISTRATION_STATUS", &status);
    uint64_t storedAsset = 0;
    module.GetParamInt64("AFT_ASSET_NUMBER", &storedAsset);
    std::string storedKey;
    module.GetParamText("AFT_REGISTRATION_KEY", &storedKey);
    // A key of another length would break the fixed 20-byte field.
    if (storedKey.size() != 40)
        storedKey = std::string(40, '0');
    answer.Append(channel.Settings().address);
    answer.Append(0x73);
    // Status 1, asset 4, key 20 and POS ID 4 make 29.
    answer.Append(29);
    answer.Append(static_cast<uint8_t>(status));
    answer.AppendLE(storedAsset, 4);
    answer.AppendDigitPairs(storedKey, 40);
    answer.Append(0x00, 4);   // POS ID
    answer.AppendCrcOfContent();
    return 1;
}

} // namespace sas

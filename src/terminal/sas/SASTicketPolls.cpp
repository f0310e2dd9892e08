// The ticket and validation polls: cash-out ticket information (0x3D), the enhanced validation
// configuration (0x4C) and records (0x4D), the validation meters (0x50), the ticket in escrow
// (0x70), its redemption (0x71) and the ticket data (0x7B, 0x7C, 0x7D). The poll's fields go
// through the parsers of SASTicketCodes, which never read past the poll.
#include "fwk/base/TLogManager.h"
#include "sas/SASMeterIds.h"
#include "sas/SASPollResponses.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"
#include "sas/TSASTicketing.h"
#include "sas/protocol/SASTicketCodes.h"
#include "sas/protocol/TSASMessage.h"

namespace sas {
namespace {

// Clearing first matters because each handler appends to the answer in order. A handler that
// returns before calling this leaves the answer empty, which is how a poll is taken but not
// answered.
void TicketPollStart(TSASMessage& answer, TSASChannel& channel, uint8_t code)
{
    answer.Clear();
    answer.Append(channel.Settings().address);
    answer.Append(code);
}

// Must run after the last field, since the CRC is taken over what the answer holds by then. The
// shared tail of BuildTicketPollResponse calls it, so a handler just breaks when its fields are
// complete.
void TicketPollFinish(TSASMessage& answer)
{
    answer.AppendCrcOfContent();
}

void TicketAppendVector(TSASMessage& answer, const std::vector<uint8_t>& bytes)
{
    answer.AppendBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// The result code is dropped and the text starts empty, so callers compare or pad the text and do
// not tell a missing parameter from an empty one.
std::string TicketParam(TSASModule& module, const char* name)
{
    std::string text;
    module.GetParamText(name, &text);
    return text;
}

// Maps a validation type to its pair of meter ids. Both outputs are written only when the result
// is true, so the caller must test it before using them.
bool TicketValidationMeters(uint8_t type, uint16_t* count, uint16_t* cents)
{
    namespace ids = SASMeterIds;
    switch (type) {
    case 0x00: *count = ids::CashableTicketOutCount; *cents = ids::CashableTicketOutCents; return true;
    case 0x01: *count = ids::RestrictedTicketOutCount; *cents = ids::RestrictedTicketOutCents; return true;
    case 0x10: *count = ids::HandpayReceiptCount; *cents = ids::HandpayReceiptCents; return true;
    case 0x80: *count = ids::CashableTicketInCount; *cents = ids::CashableTicketInCents; return true;
    case 0x81: *count = ids::RestrictedTicketInCount; *cents = ids::RestrictedTicketInCents; return true;
    default: return false;
    }
}

} // namespace

// Keep this list in step with the cases of BuildTicketPollResponse: a code known to one and not to
// the other is claimed without being handled, or handled without being claimed.
bool IsTicketPollCode(int code)
{
    switch (code) {
    case 0x3D: case 0x4C: case 0x4D: case 0x50: case 0x70: case 0x71: case 0x7B: case 0x7C: case 0x7D:
        return true;
    default:
        return false;
    }
}

// Returns 0 when the poll does not belong here (no readable code, no ticketing engine, or a code
// without a case) and 1 when it was taken. Taken with an empty answer means that the station stays
// silent.
int BuildTicketPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel)
{
    answer.Clear();
    const int code = poll.Code();
    TSASTicketing* engine = module.Ticketing();
    if (code < 0 || engine == nullptr) return 0;
    const uint8_t* p = poll.Data();
    const size_t n = static_cast<size_t>(poll.Length());
    // Address 0 speaks to the whole line. The configuration polls 0x7B, 0x7C and 0x7D still apply
    // their fields then, but stop before building an answer.
    const bool broadcast = p[0] == 0;
    const auto c = static_cast<uint8_t>(code);
    switch (code) {
    case 0x3D: {
        // The mirror of 0x4D: this poll is answered only while no validation type is set, that one
        // only when there is one.
        if (engine->HasValidationType()) return 1;
        TicketPollStart(answer, channel, c);
        const std::string number = TicketParam(module, "PRINTED_VALIDATION_NUM");
        // Four BCD bytes hold eight digits, so the last eight are sent: "1234567890" goes out as
        // 34567890. A number shorter than eight digits is replaced by eight zeros.
        answer.AppendBCDText(number.size() > 7 ? number.substr(number.size() - 8) : std::string(8, '0'), 4);
        answer.AppendBCDText(TicketParam(module, "PRINTED_TICKET_AMOUNT"), 5);
        break;
    }
    case 0x4C: {
        sasticket::EnhancedConfigPoll config;
        if (!engine->IsEnhancedValidation() || !sasticket::ParseEnhancedConfigPoll(p, n, &config)) return 1;
        // The poll is applied before the answer is built, so the id and sequence number below are
        // those in force after it.
        engine->OnEnhancedConfigPoll(config.machineId, config.sequence);
        TicketPollStart(answer, channel, c);
        // Three bytes carry the low 24 bits, lowest byte first: 0x123456 is sent as 56 34 12.
        answer.AppendLE(engine->GetMachineValidationId() & 0xFFFFFF, 3);
        answer.AppendLE(engine->GetValidationSeqNum() & 0xFFFFFF, 3);
        break;
    }
    case 0x4D: {
        // The length test protects the read of p[2], the byte that selects the record.
        if (!engine->HasValidationType() || n < 3) return 1;
        TicketPollStart(answer, channel, c);
        TicketAppendVector(answer, engine->RecordAnswer(p[2]));
        break;
    }
    case 0x50: {
        uint16_t count = 0, cents = 0;
        // The length is tested first, so p[2] is read only when it is there. An unknown validation
        // type goes unanswered.
        if (n < 3 || !TicketValidationMeters(p[2], &count, &cents)) return 1;
        uint64_t countValue = 0, centsValue = 0;
        module.GetStateStore()->MeterGet(count, &countValue, 0);
        module.GetStateStore()->MeterGet(cents, &centsValue, 0);
        TicketPollStart(answer, channel, c);
        answer.Append(p[2]);
        answer.AppendBCD(countValue, 4);
        answer.AppendBCD(centsValue, 5);
        break;
    }
    case 0x70: {
        if (!engine->IsRedemptionEnabled()) return 1;
        TicketPollStart(answer, channel, c);
        std::string held;
        // With no ticket to report the answer is just a length of 1 and the status 0xFF.
        if (!engine->TicketDataForHost(&held)) {
            answer.Append(0x01);
            answer.Append(0xFF);
        } else {
            // The length 0x10 counts what follows: 1 status byte, 5 amount bytes, 1 further byte
            // and 9 BCD bytes for 18 digits, 16 in all. It must change with these fields.
            answer.Append(0x10);
            answer.Append(0x00);
            answer.Append(0x00, 5);
            answer.Append(0x00);
            answer.AppendBCDText(held, 9);
        }
        break;
    }
    case 0x71: {
        if (!engine->IsRedemptionEnabled()) return 1;
        // Run before the answer is started, so that a poll too short for its fields leaves the
        // answer empty.
        const std::vector<uint8_t> fields = engine->OnRedeemPoll(p, n);
        if (fields.empty()) {
            Logf(kLogWarn, 0, "SAS: redeem ticket poll too short for its fields (%d bytes); not answered",
                 static_cast<int>(n));
            return 1;
        }
        TicketPollStart(answer, channel, c);
        TicketAppendVector(answer, fields);
        break;
    }
    case 0x7B: {
        sasticket::ValidationStatusPoll status;
        if (!sasticket::ParseValidationStatusPoll(p, n, &status)) return 1;
        // Zero days means no change, so a host can query the settings without altering them.
        if (status.cashableDays > 0) engine->SetExpiration(0x00, status.cashableDays, 0x7B);
        if (status.restrictedDays > 0) engine->SetExpiration(0x01, status.restrictedDays, 0x7B);
        if (broadcast) return 1;
        uint64_t asset = 0;
        module.GetParamInt64("AFT_ASSET_NUMBER", &asset);
        uint8_t bits1 = 0;
        // The handpay and promo bits count only with cash-out tickets enabled, while redemption
        // stands alone. Cash-out, handpay receipts and redemption together give 0x01 | 0x06 | 0x20
        // = 0x27.
        if (engine->IsCashoutTicketEnabled()) {
            bits1 |= 0x01;
            if (engine->IsHandpayReceiptEnabled()) bits1 |= 0x06;
            if (engine->IsPromoPrintEnabled()) bits1 |= 0x08;
        }
        if (engine->IsRedemptionEnabled()) bits1 |= 0x20;
        TicketPollStart(answer, channel, c);
        // The length of the rest: 4 asset bytes, 2 bit bytes and two expirations of 2 bytes each.
        // The expirations are read back from the engine, so they already include what this poll
        // set.
        answer.Append(10);
        answer.AppendLE(asset & 0xFFFFFFFFu, 4);
        answer.Append(bits1);
        answer.Append(engine->IsValidationConfigured() ? 0x80 : 0x00);
        answer.AppendBCD(static_cast<uint64_t>(engine->GetExpirationDays(0x00)), 2);
        answer.AppendBCD(static_cast<uint64_t>(engine->GetExpirationDays(0x01)), 2);
        break;
    }
    case 0x7C: {
        std::vector<sasticket::TicketDataElement> elements;
        uint8_t length = 0;
        if (!sasticket::ParseExtendedTicketDataPoll(p, n, &elements, &length)) return 1;
        bool taken = false;
        for (const sasticket::TicketDataElement& e : elements) {
            const char* key = e.code == 0x00 ? "TICKET_LOCATION" : e.code == 0x01 ? "TICKET_ADDRESS_1"
                              : e.code == 0x02 ? "TICKET_ADDRESS_2" : e.code == 0x10 ? "RESTRICTED_TICKET_TXT" : nullptr;
            // Unknown element codes and empty texts are passed over, so the text stored earlier
            // stays in force.
            if (key == nullptr || e.text.empty()) continue;
            module.CreateParam(key, e.text, true, 0);
            taken = true;
        }
        // A poll of length 0 is a plain query and leaves the flag alone. Otherwise the flag tells
        // whether at least one element was stored.
        if (length > 0) module.CreateParam("TICKET_DATA_STATUS_FLAG", taken ? "1" : "0", true, 0);
        if (broadcast) return 1;
        TicketPollStart(answer, channel, c);
        answer.Append(static_cast<uint8_t>(TicketParam(module, "TICKET_DATA_STATUS_FLAG") == "1" ? 1 : 0));
        break;
    }
    case 0x7D: {
        sasticket::TicketDataPoll data;
        if (!sasticket::ParseTicketDataPoll(p, n, &data)) return 1;
        if (data.length != 0) {
            module.CreateParam("HOST_ID", std::to_string(data.hostId), true, 0);
            // The texts are taken only from a poll long enough to carry an expiration; a shorter
            // one updates the host id alone. An empty text keeps the stored one.
            if (data.hasExpiration) {
                engine->SetExpiration(0x00, data.expiration, 0x7D);
                if (!data.location.empty()) module.CreateParam("TICKET_LOCATION", data.location, true, 0);
                if (!data.address1.empty()) module.CreateParam("TICKET_ADDRESS_1", data.address1, true, 0);
                if (!data.address2.empty()) module.CreateParam("TICKET_ADDRESS_2", data.address2, true, 0);
                module.CreateParam("TICKET_DATA_STATUS_FLAG", "1", true, 0);
            }
        }
        if (broadcast) return 1;
        TicketPollStart(answer, channel, c);
        answer.Append(static_cast<uint8_t>(TicketParam(module, "TICKET_DATA_STATUS_FLAG") == "1" ? 1 : 0));
        // The flag is reset after it was put in the answer, so a following query of length 0
        // reports 0. The 0x7C answer reads the same flag without resetting it.
        module.CreateParam("TICKET_DATA_STATUS_FLAG", "0", true, 0);
        break;
    }
    default:
        return 0;
    }
    TicketPollFinish(answer);
    return 1;
}

} // namespace sas

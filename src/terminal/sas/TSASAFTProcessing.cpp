// One committed AFT transfer checked, booked through the module's runners, counted in the SAS
// meters and ended in the history (worker thread).
#include "fwk/base/TLogManager.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASLink.h"
#include "sas/TSASModule.h"

#include <algorithm>
#include <cinttypes>

namespace {
// Marks a transfer that no check has refused so far. It lies outside the one-byte status codes
// because 0x00 is itself a valid end status (a complete transfer).
constexpr int kAftNoStatus = -1;
} // namespace

// Works in cents except for credits. With limit 10000, 50 credits of 100 and amounts 4000
// cashable, 2000 restricted, 1050 non-restricted, the last is rounded to 1000. The room is 5000,
// the sum 7000, so cashable drops to 2000 and the others stay.
bool TSASAFTEngine::LimitTransferToMachine(uint64_t limit, uint64_t credits, uint64_t denomination, uint64_t cashable,
                                           uint64_t restricted, uint64_t nonRestricted, uint64_t* outCashable,
                                           uint64_t* outRestricted, uint64_t* outNonRestricted)
{
    bool changed = false;
    auto whole = [&](uint64_t amount) {
        // A denomination of 0 leaves the amount as it is, which also keeps the modulo from
        // dividing by zero.
        if (denomination == 0 || amount % denomination == 0)
            return amount;
        changed = true;
        return amount - amount % denomination;
    };
    // Rounding comes before cutting. When the limit is a multiple of the denomination, as
    // ProcessTransfer passes it, the room is one too, so the cuts below keep whole credits.
    uint64_t c = whole(cashable), r = whole(restricted), n = whole(nonRestricted);
    if (limit != 0) {
        const uint64_t used = credits * denomination;
        // A balance at or above the limit gives no room. The comparison keeps the unsigned
        // subtraction from wrapping to a huge value.
        const uint64_t room = limit > used ? limit - used : 0;
        auto cut = [&](uint64_t& amount) {
            // The sum is taken anew on each call, since c, r and n are captured by reference. A
            // later kind therefore loses only what the earlier cuts could not cover.
            const uint64_t sum = c + r + n;
            if (sum <= room)
                return;
            const uint64_t off = std::min(amount, sum - room);
            if (off != 0) {
                amount -= off;
                changed = true;
            }
        };
        cut(c);
        cut(n);
        cut(r);
    }
    *outCashable = c;
    *outRestricted = r;
    *outNonRestricted = n;
    return changed;
}

// Runs the checks, then one of two branches by direction. A booked transfer leaves through
// EndBooked, and "WAIT" leaves before anything is written to the history, so the same text can be
// processed again. What falls through to the end is stored as a refusal.
std::string TSASAFTEngine::ProcessTransfer(const std::string& text)
{
    TAFTTransaction record;
    int status = kAftNoStatus;
    std::string message, screen;
    // Nothing sets the status back to kAftNoStatus, so one failed check is enough to keep both
    // booking branches from running, even though later checks may still replace the code.
    auto fail = [&](int code, const std::string& why = std::string()) {
        status = code;
        if (!why.empty())
            message = why;
    };
    auto money = [&](uint64_t cents) { return mModule.FormatAmount(cents, false); };
    // A booking the station did not make: held out by a settlement past its wait, or refused.
    auto refuseUnbooked = [&](const TSASModule::AFTBooking& booking, const char* why) {
        if (booking.creditHeld)
            fail(0x87, "A round's settlement held the credit too long");
        else
            fail(0x9F, why);
    };
    TSASStateStore& store = *mModule.GetStateStore();

    // 1. The common checks; the last failing one decides.
    if (!TAFTTransaction::Parse(record, text))
        fail(0x82);
    bool maxPresent = false, inPresent = false, outPresent = false;
    const uint64_t maxCredits = ParamU64("MAX_CREDITS", &maxPresent);
    if (!maxPresent)
        fail(0x9F, "MAX CREDITS limit not defined.");
    // The value of one credit in cents. When it is 0, the failure set here also keeps the code
    // below from reaching its divisions by d.
    const uint64_t d = store.GetCreditValue();
    if (d == 0)
        fail(0x8C);
    const uint64_t inLimitUnits = ParamU64("AFT_IN_LIMIT", &inPresent);
    if (!inPresent)
        fail(0x9F, "AFT to GM limit not defined.");
    const uint64_t outLimitUnits = ParamU64("AFT_MAX_PAY_OUT", &outPresent);
    if (!outPresent)
        fail(0x9F, "AFT to host limit not defined.");
    // Turns the configured limit into whole credits, rounding down: 500 units at 25 cents a credit
    // are 500 * 100 / 25 = 2000 credits, compared later as 2000 * 25 = 50000 cents.
    const uint64_t inLimit = d != 0 ? inLimitUnits * 100 / d : inLimitUnits;
    const uint64_t outLimit = d != 0 ? outLimitUnits * 100 / d : outLimitUnits;
    if (record.transactionId == mHistory.GetLastTransactionId())
        fail(0x81);
    uint64_t winCredits = 0;
    mModule.GetParamInt64("AFT_WIN_CREDITS_TO_PAY", &winCredits);
    const uint8_t type = record.transferType;
    // A waiting win and type 0x90 belong together: while a win waits, no other type is accepted,
    // and without one 0x90 is refused by the next check.
    if (winCredits != 0 && type != 0x90)
        fail(0x9F, "Win from game is waiting to be paid");
    if (winCredits == 0 && type == 0x90)
        fail(0x8B, "No win credits for cashout");
    uint64_t credits = 0;
    if (store.MeterGet(SASMeterIds::CurrentCredits, &credits, 0) != 0)
        fail(0x9F, "Cant get credits");
    uint64_t c = TAFTTransaction::AmountOf(record.cashable);
    uint64_t r = TAFTTransaction::AmountOf(record.restricted);
    uint64_t n = TAFTTransaction::AmountOf(record.nonRestricted);
    const bool bonus = type == 0x10 || type == 0x11;
    if (bonus && r != 0)
        fail(0x82, "Bonus transfer cannot have restricted amounts");
    const bool partial = record.transferCode == 0x01;
    bool keep = true;

    // Money moves only if every check above passed. Both directions rewrite the record to its
    // final form before they call a runner, because the marker is built from that record.
    if (status == kAftNoStatus && (type == 0x00 || bonus)) {
        // 2. To the station.
        if (partial) {
            // The smaller of the two limits in cents, where a limit of 0 means none. With 1000 and
            // 500 credits at 10 cents each the limit is 5000; if both are 0 it stays 0, which
            // LimitTransferToMachine also takes as unlimited.
            const uint64_t limit = maxCredits != 0 && inLimit != 0 ? std::min(maxCredits * d, inLimit * d)
                                   : maxCredits != 0               ? maxCredits * d
                                   : inLimit != 0                  ? inLimit * d
                                                                   : 0;
            // Only the first non-zero amount, in the order cashable, restricted, non-restricted,
            // has to reach one credit. Later amounts below a credit are rounded down to zero by
            // LimitTransferToMachine.
            const uint64_t first = c != 0 ? c : r != 0 ? r : n;
            if (first != 0 && first < d)
                fail(0x85);
            else if (limit == 0 || credits * d < limit) {
                uint64_t c2 = 0, r2 = 0, n2 = 0;
                if (LimitTransferToMachine(limit, credits, d, c, r, n, &c2, &r2, &n2)) {
                    c = c2;
                    r = r2;
                    n = n2;
                }
            } else {
                fail(0x84);
            }
        } else {
            // Without the partial code the request is taken whole or refused, so nothing is
            // trimmed here. Bonus transfers skip both limits but must still be whole credits in
            // each kind.
            const uint64_t total = c + r + n;
            if (!bonus && maxCredits != 0 && maxCredits * d < total + credits * d) {
                fail(0x9F, "Credit limit reached");
                screen = "Credit limit reached";
            }
            if (!bonus && inLimit != 0 && inLimit * d < total) {
                fail(0x84, "Transfer limit reached");
                screen = "Transfer limit reached";
            }
            if (total % d != 0 || c % d != 0 || r % d != 0 || n % d != 0)
                fail(0x85);
        }
        if (status == kAftNoStatus) {
            // The record as it ends when booked: kept with the money as its marker.
            record.cashable = std::to_string(c);
            record.restricted = std::to_string(r);
            record.nonRestricted = std::to_string(n);
            // EndBooked counts both values as success and answers "ACK" for them.
            record.transferStatus = partial ? 0x01 : 0x00;
            TSASModule::AFTBooking booking;
            FillBookingMeters(booking, type, c, r, n, d);
            // The marker holds the exact request text and the finished record. FinishInterrupted
            // can thus recognise the transfer and end it with these amounts, without working them
            // out again from credits and limits that may have changed.
            booking.transfer = MarkerTransfer(text, record);
            uint64_t before = 0, after = 0;
            // The runners take credits, not cents. The divisions lose nothing, since each amount
            // has been rounded to or checked for whole credits by now.
            const bool booked = bonus ? mModule.RunAFTExternalBonusAward(type == 0x11 ? "External Bonus Handpay"
                                                                                      : "External Bonus",
                                                                         c / d, r / d, n / d, &before, &after,
                                                                         type == 0x11, 0, &booking)
                                      : mModule.RunAFTPayIn(c / d, r / d, n / d, &before, &after, 0, &booking);
            if (booked)
                return EndBooked(record, true, true, "");
            // This must be asked before the result is treated as a refusal: a runner that failed
            // because of the stop says nothing about the transfer, and a refusal would end it in
            // the history.
            if (mStop.load()) {
                // Stopped while the main thread had not taken the booking: nothing moved, and the
                // transfer stays committed for the next start.
                Logf(sas::kLogWarn, 0, "AFT: transfer %s not booked: the engine stopped; it is processed at the next start",
                     record.Describe(money).c_str());
                return "WAIT";
            }
            if (booking.inDoubt) {
                // Its marker tells on a later pass, once the database has told the booking's outcome.
                Logf(sas::kLogWarn, 0, "AFT: whether transfer %s was booked is not known yet; it waits for the database",
                     record.Describe(money).c_str());
                return "WAIT";
            }
            // One bit per kind: 1 cashable, 2 restricted, 4 non-restricted. With 5 the restricted
            // amount becomes "0" and the other two stay.
            if (booking.kindsBooked != 0) {
                // Some kinds were paid and the rest refused: the host learns what moved.
                for (int kind = 0; kind < 3; ++kind)
                    if ((booking.kindsBooked & (1u << kind)) == 0)
                        *(kind == 0 ? &record.cashable : kind == 1 ? &record.restricted : &record.nonRestricted) = "0";
                record.transferStatus = 0x01;
                Logf(sas::kLogError, 0, "AFT: transfer %s booked only in part; the station refused the rest",
                     record.Describe(money).c_str());
                return EndBooked(record, true, true, "");
            }
            // HoldTransfer turns false once the wait has run out. The code then falls to
            // refuseUnbooked, which gives 0x87 for a held credit instead of 0x9F.
            if (booking.creditHeld && HoldTransfer(text))
                return "WAIT";
            refuseUnbooked(booking, "The station refused the booking");
        }
    } else if (status == kAftNoStatus && (type == 0x80 || type == 0x90)) {
        // 3. To the host.
        if (type == 0x90 && winCredits != 0) {
            // For a win the win itself is what is paid out, so it replaces the credit meter in the
            // split below. The cashable amount asked for must cover all of it.
            credits = winCredits;
            if (c < winCredits * d)
                fail(0x9F, "Cannot transfer just a part of win from game");
        }
        uint64_t R = 0, N = 0;
        if (store.MeterGet(SASMeterIds::CurrentRestrictedCredits, &R, 0) != 0 ||
            store.MeterGet(SASMeterIds::CurrentNonRestrictedCredits, &N, 0) != 0)
            fail(0x9F, "Cannot get meters for restricted, nonrestricted credit");
        // Cashable credit is what remains after the restricted and non-restricted parts: 100
        // credits with R 30 and N 20 leave 50. Both steps stop at 0, so meters that do not add up
        // cannot wrap the unsigned result.
        uint64_t C = credits > R ? credits - R : 0;
        C = C > N ? C - N : 0;
        uint64_t transfer = 0;
        if (status == kAftNoStatus) {
            if (partial) {
                // A partial payout moves at most what is held, asked for and allowed, filling the
                // limit in the order cashable, restricted, non-restricted. With d 1, limit 100,
                // and 80, 50 and 10 both held and asked for, C stays 80, R is cut to 20 and N to
                // 0, so 100 moves.
                if (outLimit != 0 && outLimit * d < c)
                    c = outLimit * d;
                // From here on C, R and N are the credits to move and no longer the credits held.
                // An amount that is not a whole number of credits is rounded down.
                if (c < C * d)
                    C = c / d;
                if (outLimit != 0 && (outLimit > C ? outLimit - C : 0) * d < r)
                    r = (outLimit > C ? outLimit - C : 0) * d;
                if (r < R * d)
                    R = r / d;
                if (outLimit != 0 && (outLimit > C + R ? outLimit - C - R : 0) * d < n)
                    n = (outLimit > C + R ? outLimit - C - R : 0) * d;
                if (n < N * d)
                    N = n / d;
                transfer = C + R + N;
            } else {
                transfer = credits;
                // A full payout has to match the held credit exactly in each of the three kinds;
                // more or less is refused with 0x83. When several differ, the text of the last one
                // is logged.
                auto compare = [&](const char* kind, uint64_t held, uint64_t asked) {
                    if (held == asked)
                        return;
                    char line[256];
                    std::snprintf(line, sizeof line,
                                  held > asked ? "%sredit on GM (%s) greater than the requested amount to transfer to host (%s)."
                                               : "%sredit on GM (%s) smaller than the requested amount to transfer to host (%s).",
                                  kind, money(held).c_str(), money(asked).c_str());
                    fail(0x83, line);
                };
                compare("C", C * d, c);
                compare("Restricted c", R * d, r);
                compare("NonRestricted c", N * d, n);
                if (outLimit != 0 && outLimit < credits)
                    fail(0x84, "Transfer amount exceeds max AFT payout limit");
            }
        }
        // Taken from the amounts the host asked for, so it has to come before the record is
        // overwritten below. A request for zero in all kinds is not kept as a history entry,
        // whether it is booked or refused.
        keep = TAFTTransaction::AmountOf(record.cashable) + TAFTTransaction::AmountOf(record.restricted) +
                   TAFTTransaction::AmountOf(record.nonRestricted) !=
               0;
        if (status == kAftNoStatus) {
            record.cashable = std::to_string(C * d);
            record.restricted = std::to_string(R * d);
            record.nonRestricted = std::to_string(N * d);
            record.transferStatus = partial ? 0x01 : 0x00;
            // Done before the marker is built, so a transfer ended after a restart carries the
            // same cleared pool data.
            if (R != 0) {
                record.expiration.clear();
                record.poolId = 0;
            }
            TSASModule::AFTBooking booking;
            FillBookingMeters(booking, type, C * d, R * d, N * d, d);
            booking.transfer = MarkerTransfer(text, record);
            uint64_t before = 0, after = 0;
            if (mModule.RunAFTPayOut(C, R, N, &before, &after, 0, &booking)) {
                // A cross-check in credits that only logs: 100 before, 40 moved and 60 after
                // agree. The money has already moved at this point, so a mismatch does not change
                // how the transfer ends.
                if (after + transfer != before)
                    Logf(sas::kLogError, 0,
                         "WARNING: AFT PayOut, credit transfered to host (%d) plus credit remaind on GM after "
                         "transaction (%d) different from the credit on GM before transaction (%d).",
                         static_cast<int>(transfer), static_cast<int>(after), static_cast<int>(before));
                return EndBooked(record, false, keep, "");
            }
            // The same order as for a transfer to the station: a stop and an unknown outcome are
            // ruled out first, because a refusal stored for money that did move would report zero
            // amounts to the host.
            if (mStop.load()) {
                Logf(sas::kLogWarn, 0, "AFT: transfer %s not booked: the engine stopped; it is processed at the next start",
                     record.Describe(money).c_str());
                return "WAIT";
            }
            if (booking.inDoubt) {
                // Its marker tells on a later pass, once the database has told the booking's outcome.
                Logf(sas::kLogWarn, 0, "AFT: whether transfer %s was booked is not known yet; it waits for the database",
                     record.Describe(money).c_str());
                return "WAIT";
            }
            if (booking.creditHeld && HoldTransfer(text))
                return "WAIT";
            refuseUnbooked(booking, "The station refused the payout");
        }
    } else if (status == kAftNoStatus) {
        // Reached only when the checks passed but the type is none of those handled above. Nothing
        // is stored, so the caller has to deal with the empty answer.
        return std::string();
    }

    // 5. Refusal.
    record.transferStatus = static_cast<uint8_t>(status);
    // A refusal reports zero amounts because nothing moved. The keep flag was worked out before
    // this zeroing and still reflects the request.
    mHistory.FillCumulativeMeters(record);
    record.cashable = record.restricted = record.nonRestricted = "0";
    mHistory.StoreTransaction(record, keep, false);
    Logf(sas::kLogError, 0, "AFT %s: %s: %s", AFTTransferStatusText(static_cast<unsigned>(status)),
         record.Describe(money).c_str(), message.c_str());
    // Set only by the two limit checks of a complete transfer to the station; other refusals show
    // the player nothing from here.
    if (!screen.empty())
        mModule.ShowMessage(screen, 6000);
    return "ERR_ACK";
}

namespace {
// Hexadecimal keeps the marker readable whatever bytes the text holds: its digits can never be the
// '|' that separates the parts. The loop uses unsigned char so that bytes from 0x80 up do not give
// a negative index.
std::string AftHex(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2);
    for (unsigned char ch : text) {
        out += kDigits[ch >> 4];
        out += kDigits[ch & 0x0F];
    }
    return out;
}

// Accepts just what AftHex writes, so capital digits fail as well. "2f" gives 2 * 16 + 15 = 47.
// After a false return the output may hold the bytes decoded before the bad digit.
bool AftUnhex(const std::string& hex, std::string* out)
{
    if (hex.size() % 2 != 0)
        return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char ch = hex[k];
            const int nibble = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
            if (nibble < 0)
                return false;
            value = value * 16 + nibble;
        }
        *out += static_cast<char>(value);
    }
    return true;
}

// The kinds of a record that carry money: 1 cashable, 2 restricted, 4 non-restricted.
unsigned AftKindsOf(const TAFTTransaction& record)
{
    // Uses the same bits as the kinds in a marker, so the two can be compared directly: 500
    // cashable and 200 non-restricted cents give 5.
    return (TAFTTransaction::AmountOf(record.cashable) != 0 ? 1u : 0u) |
           (TAFTTransaction::AmountOf(record.restricted) != 0 ? 2u : 0u) |
           (TAFTTransaction::AmountOf(record.nonRestricted) != 0 ? 4u : 0u);
}
} // namespace

// Builds just the last two of the three parts that ReadMarker expects; the leading kinds are not
// known before the booking and are not part of this text.
std::string TSASAFTEngine::MarkerTransfer(const std::string& request, const TAFTTransaction& final)
{
    return AftHex(request) + "|" + AftHex(final.Format());
}

// Splits "5|3030|3131" into kinds 5, request "00" and final "11". The outputs may be partly filled
// when it returns false, so use them only after true.
bool TSASAFTEngine::ReadMarker(const std::string& marker, unsigned* kinds, std::string* request, std::string* final)
{
    const size_t first = marker.find('|');
    const size_t second = first == std::string::npos ? std::string::npos : marker.find('|', first + 1);
    if (second == std::string::npos || first == 0)
        return false;
    char* end = nullptr;
    const unsigned long value = std::strtoul(marker.c_str(), &end, 10);
    // The number must end exactly at the first separator, and three kinds allow no value above 7.
    // Anything else is treated as an unreadable marker.
    if (end != marker.c_str() + first || value > 7)
        return false;
    *kinds = static_cast<unsigned>(value);
    return AftUnhex(marker.substr(first + 1, second - first - 1), request) && AftUnhex(marker.substr(second + 1), final);
}

// Fills one list per kind, so a booking that covers only some kinds can be counted kind by kind.
// Types 0x10 and 0x11 count alike, as do 0x80 and 0x90.
void TSASAFTEngine::FillBookingMeters(TSASModule::AFTBooking& booking, uint8_t type, uint64_t c, uint64_t r,
                                      uint64_t n, uint64_t d)
{
    const uint64_t cents[3] = {c, r, n};
    for (int kind = 0; kind < 3; ++kind) {
        booking.meters[kind].clear();
        // A kind without money keeps an empty list; otherwise its transfer count would go up by 1
        // for nothing.
        if (cents[kind] == 0)
            continue;
        auto& m = booking.meters[kind];
        switch (type) {
        case 0x00:
            // This meter counts credits while the amount meters below count cents: 500 cents at 25
            // a credit add 20 here, 500 to the in-house amount and 1 to its count.
            m.push_back({SASMeterIds::ElectronicInCredits, d != 0 ? cents[kind] / d : 0});
            m.push_back({kind == 0 ? SASMeterIds::InHouseCashableInCents
                         : kind == 1 ? SASMeterIds::InHouseRestrictedInCents
                                     : SASMeterIds::InHouseNonRestrictedInCents,
                         cents[kind]});
            m.push_back({kind == 0 ? SASMeterIds::InHouseCashableInCount
                         : kind == 1 ? SASMeterIds::InHouseRestrictedInCount
                                     : SASMeterIds::InHouseNonRestrictedInCount,
                         1});
            break;
        case 0x10:
        case 0x11:
            if (kind == 1)
                break;   // a bonus carries no restricted amount
            m.push_back({kind == 0 ? SASMeterIds::BonusCashableInCents : SASMeterIds::BonusNonRestrictedInCents,
                         cents[kind]});
            m.push_back({kind == 0 ? SASMeterIds::BonusCashableInCount : SASMeterIds::BonusNonRestrictedInCount, 1});
            break;
        case 0x80:
        case 0x90:
            m.push_back({kind == 0 ? SASMeterIds::InHouseCashableOutCents
                         : kind == 1 ? SASMeterIds::InHouseRestrictedOutCents
                                     : SASMeterIds::InHouseNonRestrictedOutCents,
                         cents[kind]});
            m.push_back({kind == 0 ? SASMeterIds::InHouseCashableOutCount
                         : kind == 1 ? SASMeterIds::InHouseRestrictedOutCount
                                     : SASMeterIds::InHouseNonRestrictedOutCount,
                         1});
            break;
        default:
            break;
        }
    }
}

// The order of the writes is what makes a stop survivable. The marker is cleared last, so until
// the transfer is ended either the history entry or the marker shows that the money moved.
// Clearing it earlier could let the transfer be booked again.
std::string TSASAFTEngine::EndBooked(TAFTTransaction& record, bool toStation, bool keep, const char* note)
{
    auto money = [&](uint64_t cents) { return mModule.FormatAmount(cents, false); };
    // These writes set fixed values from the record, so repeating them when FinishInterrupted
    // comes here again does no harm. A transfer without restricted money leaves the remembered
    // pool alone.
    if (TAFTTransaction::AmountOf(record.restricted) != 0) {
        if (toStation) {
            mModule.CreateParam("PREV_RESTRICTED_EXPIRATION", record.expiration, true, 0);
            mModule.CreateParam("PREV_POOL_ID", std::to_string(record.poolId), true, 0);
        } else {
            // The ledger's payout moved the restricted balance already; the station's counter is
            // not rewritten here, only the SAS meter follows the credit.
            mModule.CreateParam("PREV_RESTRICTED_EXPIRATION", std::string(), true, 0);
            mModule.CreateParam("PREV_POOL_ID", "0", true, 0);
        }
    }
    if (mStopAt && mStopAt("booked"))
        return "WAIT";
    mHistory.FillCumulativeMeters(record);
    // Without an entry, FinishInterrupted has only the marker to go by.
    if (keep)
        mHistory.WriteEntry(record);
    if (mStopAt && mStopAt("entry"))
        return "WAIT";
    mHistory.EndCurrent(record, keep, toStation);
    // A failure is only logged. A marker left behind does not affect another transfer, since
    // FinishInterrupted compares the request text stored in it.
    if (mModule.ClearAFTMarker() != 1)
        Logf(sas::kLogError, 0, "AFT: the booked transfer's marker was not cleared");
    Logf(sas::kLogPlain, 0, "AFT: %s%s", record.Describe(money).c_str(), note);
    // 0x9F can arrive here too, from FinishInterrupted when the station gave everything back; that
    // gives "ERR_ACK".
    return record.transferStatus <= 0x01 ? "ACK" : "ERR_ACK";
}

// Looks for proof of the booking in the reverse order of EndBooked's writes: first the history
// entry, then the marker. Only when neither proves it does the empty answer let ProcessTransfer
// book the transfer.
std::string TSASAFTEngine::FinishInterrupted(const std::string& text)
{
    auto money = [&](uint64_t cents) { return mModule.FormatAmount(cents, false); };
    TAFTTransaction request;
    if (!TAFTTransaction::Parse(request, text))
        return std::string();
    // Its history entry is written already (the accepted ID differed from the newest entry's):
    // only the writes after the entry are left.
    const int newest = mHistory.Current();
    TAFTTransaction entry;
    // The range check comes first because a history without a newest entry has nothing to load. A
    // matching transaction ID means the stop came after WriteEntry.
    if (newest >= 1 && newest <= TAFTHistory::kEntries && mHistory.LoadTransaction(static_cast<unsigned>(newest), entry) &&
        entry.transactionId == request.transactionId) {
        Logf(sas::kLogWarn, 0, "AFT: transfer %s was ended before the stop; its end is completed",
             entry.Describe(money).c_str());
        // The status moves to 2 before the text is emptied, so a stop between the two writes never
        // leaves a committed state without its text.
        mModule.CreateParam("AFT_TRANSFER_STATUS", "2", true, 0);
        mModule.CreateParam("AFT_CURRENT_TRANSACTION", std::string(), true, 0);
        mModule.ClearAFTMarker();
        return entry.transferStatus <= 0x01 ? "ACK" : "ERR_ACK";
    }
    std::string marker;
    // An unreadable marker leaves open whether the money moved. Going on as if it were empty could
    // book the transfer twice, so the answer is "WAIT".
    if (mModule.ReadAFTMarker(&marker) != 1) {
        // Said once per transfer; asked again on every pass.
        if (mMarkerUnreadFor != text)
            Logf(sas::kLogWarn, 0, "AFT: whether transfer %s was booked cannot be read now; asked again later",
                 request.Describe(money).c_str());
        mMarkerUnreadFor = text;
        return "WAIT";
    }
    mMarkerUnreadFor.clear();
    unsigned kinds = 0;
    std::string markedRequest, finalText;
    TAFTTransaction booked;
    // The marker counts only if it was written for exactly this request text and names at least
    // one booked kind. One left from another transfer is ignored.
    if (marker.empty() || !ReadMarker(marker, &kinds, &markedRequest, &finalText) || markedRequest != text ||
        kinds == 0 || !TAFTTransaction::Parse(booked, finalText))
        return std::string();   // nothing of it was booked
    const bool toStation = booked.transferType == 0x00 || booked.transferType == 0x10 || booked.transferType == 0x11;
    // The kinds that the finished record says should carry money. If needed is 7 and the marker
    // shows 1, restricted and non-restricted are still to be booked.
    const unsigned needed = AftKindsOf(booked);
    if ((kinds & needed) != needed) {
        // Stopped between two kinds: the kinds not in yet are booked now, the others never again.
        const uint64_t d = mModule.GetStateStore()->GetCreditValue();
        // The amounts come from the finished record in the marker, not from the request, so cuts
        // made by the first attempt still hold.
        const uint64_t c = TAFTTransaction::AmountOf(booked.cashable), r = TAFTTransaction::AmountOf(booked.restricted),
                       n = TAFTTransaction::AmountOf(booked.nonRestricted);
        TSASModule::AFTBooking booking;
        FillBookingMeters(booking, booked.transferType, c, r, n, d);
        booking.transfer = MarkerTransfer(text, booked);
        // Tells the runner which kinds are in already. All three amounts are still passed, so
        // without this the earlier kinds would be booked a second time.
        booking.kindsDone = kinds;
        uint64_t before = 0, after = 0;
        bool done = false;
        if (d != 0 && toStation && booked.transferType != 0x00)
            done = mModule.RunAFTExternalBonusAward(booked.transferType == 0x11 ? "External Bonus Handpay" : "External Bonus",
                                                    c / d, r / d, n / d, &before, &after, booked.transferType == 0x11,
                                                    0, &booking);
        else if (d != 0 && toStation)
            done = mModule.RunAFTPayIn(c / d, r / d, n / d, &before, &after, 0, &booking);
        else if (d != 0)
            done = mModule.RunAFTPayOut(c / d, r / d, n / d, &before, &after, 0, &booking);
        // A stop, or a round's settlement holding the credit for now: the rest is booked on a later
        // pass (part of it is in already, so it is not refused).
        if (!done && (mStop.load() || booking.creditHeld || booking.inDoubt))
            return "WAIT";
        if (!done) {
            // The station refused the rest: the transfer ends with what is in (nothing when the
            // station gave the earlier kinds back too: then it is refused).
            const unsigned in = booking.kindsBooked;
            // With only bit 1 set, the restricted and non-restricted amounts become "0" and the
            // transfer ends with 0x01. With no bit set, all three become "0" and it ends with
            // 0x9F.
            for (int kind = 0; kind < 3; ++kind)
                if ((in & (1u << kind)) == 0)
                    *(kind == 0 ? &booked.cashable : kind == 1 ? &booked.restricted : &booked.nonRestricted) = "0";
            booked.transferStatus = in != 0 ? 0x01 : 0x9F;
            Logf(sas::kLogError, 0,
                 in != 0 ? "AFT: transfer %s booked only in part before the stop; the station refused the rest"
                         : "AFT: transfer %s refused at the restart; what was booked before the stop was given back",
                 booked.Describe(money).c_str());
        }
    }
    Logf(sas::kLogWarn, 0, "AFT: transfer %s was booked before the stop; it is ended without booking it again",
         booked.Describe(money).c_str());
    // The history entry is always kept here, because at least one kind had been booked before the
    // stop.
    return EndBooked(booked, toStation, true, " (booked before the stop)");
}

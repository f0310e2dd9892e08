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
constexpr int kAftNoStatus = -1;
} // namespace

bool TSASAFTEngine::LimitTransferToMachine(uint64_t limit, uint64_t credits, uint64_t denomination, uint64_t cashable,
                                           uint64_t restricted, uint64_t nonRestricted, uint64_t* outCashable,
                                           uint64_t* outRestricted, uint64_t* outNonRestricted)
{
    bool changed = false;
    auto whole = [&](uint64_t amount) {
        if (denomination == 0 || amount % denomination == 0)
            return amount;
        changed = true;
        return amount - amount % denomination;
    };
    uint64_t c = whole(cashable), r = whole(restricted), n = whole(nonRestricted);
    if (limit != 0) {
        const uint64_t used = credits * denomination;
        const uint64_t room = limit > used ? limit - used : 0;
        auto cut = [&](uint64_t& amount) {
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

std::string TSASAFTEngine::ProcessTransfer(const std::string& text)
{
    TAFTTransaction record;
    int status = kAftNoStatus;
    std::string message, screen;
    auto fail = [&](int code, const std::string& why = std::string()) {
        status = code;
        if (!why.empty())
            message = why;
    };
    auto money = [&](uint64_t cents) { return mModule.FormatAmount(cents, false); };
    TSASStateStore& store = *mModule.GetStateStore();

    // 1. The common checks; the last failing one decides.
    if (!TAFTTransaction::Parse(record, text))
        fail(0x82);
    bool maxPresent = false, inPresent = false, outPresent = false;
    const uint64_t maxCredits = ParamU64("MAX_CREDITS", &maxPresent);
    if (!maxPresent)
        fail(0x9F, "MAX CREDITS limit not defined.");
    const uint64_t d = store.GetCreditValue();
    if (d == 0)
        fail(0x8C);
    const uint64_t inLimitUnits = ParamU64("AFT_IN_LIMIT", &inPresent);
    if (!inPresent)
        fail(0x9F, "AFT to GM limit not defined.");
    const uint64_t outLimitUnits = ParamU64("AFT_MAX_PAY_OUT", &outPresent);
    if (!outPresent)
        fail(0x9F, "AFT to host limit not defined.");
    const uint64_t inLimit = d != 0 ? inLimitUnits * 100 / d : inLimitUnits;
    const uint64_t outLimit = d != 0 ? outLimitUnits * 100 / d : outLimitUnits;
    if (record.transactionId == mHistory.GetLastTransactionId())
        fail(0x81);
    uint64_t winCredits = 0;
    mModule.GetParamInt64("AFT_WIN_CREDITS_TO_PAY", &winCredits);
    const uint8_t type = record.transferType;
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

    if (status == kAftNoStatus && (type == 0x00 || bonus)) {
        // 2. To the station.
        if (partial) {
            const uint64_t limit = maxCredits != 0 && inLimit != 0 ? std::min(maxCredits * d, inLimit * d)
                                   : maxCredits != 0               ? maxCredits * d
                                   : inLimit != 0                  ? inLimit * d
                                                                   : 0;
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
            uint64_t before = 0, after = 0;
            const bool booked = bonus ? mModule.RunAFTExternalBonusAward(type == 0x11 ? "External Bonus Handpay"
                                                                                      : "External Bonus",
                                                                         c / d, r / d, n / d, &before, &after,
                                                                         type == 0x11, 0)
                                      : mModule.RunAFTPayIn(c / d, r / d, n / d, &before, &after, 0);
            if (!booked)
                fail(0x9F, "The station refused the booking");
        }
        if (status == kAftNoStatus) {
            if (!bonus)
                mModule.MeterAdd(SASMeterIds::ElectronicInCredits, (c + r + n) / d, 0);
            if (c != 0) {
                mModule.MeterAdd(bonus ? SASMeterIds::BonusCashableInCents : SASMeterIds::InHouseCashableInCents, c, 0);
                mModule.MeterAdd(bonus ? SASMeterIds::BonusCashableInCount : SASMeterIds::InHouseCashableInCount, 1, 0);
            }
            if (r != 0) {
                mModule.MeterAdd(SASMeterIds::InHouseRestrictedInCents, r, 0);
                mModule.MeterAdd(SASMeterIds::InHouseRestrictedInCount, 1, 0);
                mModule.CreateParam("PREV_RESTRICTED_EXPIRATION", record.expiration, true, 1);
                mModule.CreateParam("PREV_POOL_ID", std::to_string(record.poolId), true, 1);
            }
            if (n != 0) {
                mModule.MeterAdd(bonus ? SASMeterIds::BonusNonRestrictedInCents : SASMeterIds::InHouseNonRestrictedInCents,
                                 n, 0);
                mModule.MeterAdd(bonus ? SASMeterIds::BonusNonRestrictedInCount : SASMeterIds::InHouseNonRestrictedInCount,
                                 1, 0);
            }
            record.cashable = std::to_string(c);
            record.restricted = std::to_string(r);
            record.nonRestricted = std::to_string(n);
            record.transferStatus = partial ? 0x01 : 0x00;
            mHistory.FillCumulativeMeters(record);
            mHistory.StoreTransaction(record, true, true);
            Logf(sas::kLogPlain, 0, "AFT: %s", record.Describe(money).c_str());
            return "ACK";
        }
    } else if (status == kAftNoStatus && (type == 0x80 || type == 0x90)) {
        // 3. To the host.
        if (type == 0x90 && winCredits != 0) {
            credits = winCredits;
            if (c < winCredits * d)
                fail(0x9F, "Cannot transfer just a part of win from game");
        }
        uint64_t R = 0, N = 0;
        if (store.MeterGet(SASMeterIds::CurrentRestrictedCredits, &R, 0) != 0 ||
            store.MeterGet(SASMeterIds::CurrentNonRestrictedCredits, &N, 0) != 0)
            fail(0x9F, "Cannot get meters for restricted, nonrestricted credit");
        uint64_t C = credits > R ? credits - R : 0;
        C = C > N ? C - N : 0;
        uint64_t transfer = 0;
        if (status == kAftNoStatus) {
            if (partial) {
                if (outLimit != 0 && outLimit * d < c)
                    c = outLimit * d;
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
        keep = TAFTTransaction::AmountOf(record.cashable) + TAFTTransaction::AmountOf(record.restricted) +
                   TAFTTransaction::AmountOf(record.nonRestricted) !=
               0;
        if (status == kAftNoStatus) {
            uint64_t before = 0, after = 0;
            if (!mModule.RunAFTPayOut(C, R, N, &before, &after, 0)) {
                fail(0x9F, "The station refused the payout");
            } else if (after + transfer != before) {
                Logf(sas::kLogError, 0,
                     "WARNING: AFT PayOut, credit transfered to host (%d) plus credit remaind on GM after transaction "
                     "(%d) different from the credit on GM before transaction (%d).",
                     static_cast<int>(transfer), static_cast<int>(after), static_cast<int>(before));
            }
        }
        if (status == kAftNoStatus) {
            if (C != 0) {
                mModule.MeterAdd(SASMeterIds::InHouseCashableOutCents, C * d, 0);
                mModule.MeterAdd(SASMeterIds::InHouseCashableOutCount, 1, 0);
            }
            if (R != 0) {
                mModule.MeterAdd(SASMeterIds::InHouseRestrictedOutCents, R * d, 0);
                mModule.MeterAdd(SASMeterIds::InHouseRestrictedOutCount, 1, 0);
                // The ledger's payout moved the restricted balance already; the station's
                // counter is not rewritten here, only the SAS meter follows the credit.
                mModule.CreateParam("PREV_RESTRICTED_EXPIRATION", std::string(), true, 1);
                mModule.CreateParam("PREV_POOL_ID", "0", true, 1);
                record.expiration.clear();
                record.poolId = 0;
            }
            if (N != 0) {
                mModule.MeterAdd(SASMeterIds::InHouseNonRestrictedOutCents, N * d, 0);
                mModule.MeterAdd(SASMeterIds::InHouseNonRestrictedOutCount, 1, 0);
            }
            record.cashable = std::to_string(C * d);
            record.restricted = std::to_string(R * d);
            record.nonRestricted = std::to_string(N * d);
            record.transferStatus = partial ? 0x01 : 0x00;
            mHistory.FillCumulativeMeters(record);
            mHistory.StoreTransaction(record, keep, false);
            Logf(sas::kLogPlain, 0, "AFT: %s", record.Describe(money).c_str());
            return "ACK";
        }
    } else if (status == kAftNoStatus) {
        return std::string();
    }

    // 5. Refusal.
    record.transferStatus = static_cast<uint8_t>(status);
    mHistory.FillCumulativeMeters(record);
    record.cashable = record.restricted = record.nonRestricted = "0";
    mHistory.StoreTransaction(record, keep, false);
    Logf(sas::kLogError, 0, "AFT %s: %s: %s", AFTTransferStatusText(static_cast<unsigned>(status)),
         record.Describe(money).c_str(), message.c_str());
    if (!screen.empty())
        mModule.ShowMessage(screen, 6000);
    return "ERR_ACK";
}

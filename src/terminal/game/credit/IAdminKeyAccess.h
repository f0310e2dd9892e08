#pragma once
// What the station's ledger needs of the attendant key system "AdminKeySystem1": starting a
// handpay, and whether the key just removed may unlock the station (the quick key-turn unlock).
// The key system implements it; the ledger finds it by module name.
#include <cstdint>
#include <string>

#include "game/credit/MoneyParts.h"

namespace wsfwk_sdl2 {
class TApplication;
}

class IAdminKeyAccess {
public:
    static constexpr const char* ModuleName = "AdminKeySystem1";

    // Handpay kinds.
    enum HandpayKind : int32_t { HANDPAY_CASHOUT = 1, HANDPAY_WIN = 2 };

    virtual ~IAdminKeyAccess() = default;

    // Hands credits to the attendant and waits for the attendant: amount 0 = the whole cash-out
    // amount, capped by it; a positive amount adds to a pending handpay, a negative one replaces
    // its total. Sets the "Handpay lock" and posts "DoHandpay" (or "DoHandpayJP" for a win).
    // 1 started; 0 nothing to pay (then "MessageCannotHandpayRestricted" when amount was not 0).
    virtual int StartHandpay(int64_t amount, int32_t kind, const std::string& text) = 0;
    // A win the ledger could not pay into the credit, owed to the player: the attendant pays it by
    // hand. The handpay is of the win's whole amount whatever the credit holds; it is kept in the
    // database until it is paid (a start shows it again) and booked when the attendant confirms it:
    // the win, its meters (jackpotLevel 1..5 with shareCents: that level's win meters) and the
    // handpay's, in the payout's one transaction. Sets the "Handpay lock" and posts "DoHandpayJP".
    // 1 started; 0 not (a key system that cannot keep it).
    virtual int StartWinHandpay(const credit::WinByHand& /*win*/, int32_t /*jackpotLevel*/ = 0,
                                int64_t /*shareCents*/ = 0)
    {
        return 0;
    }
    // True when the identity removed last was an authenticated one (a programmed key, a built-in
    // access identity or the master identity) holding the "Unlock station" right.
    virtual bool RemovedKeyMayUnlockStation() = 0;

    // The module registered as "AdminKeySystem1" when it offers this interface, else null.
    static IAdminKeyAccess* Find(wsfwk_sdl2::TApplication* application);
};

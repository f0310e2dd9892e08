#pragma once
// What the station's command queue needs of the attendant key system "AdminKeySystem1": the
// handpay question and its two answers, and the reload of the programmed keys. The key system
// implements it beside IAdminKeyAccess; the application finds it by module name.
#include <cstdint>
#include <string>

#include "game/credit/JoinedWork.h"
#include "game/credit/MoneyParts.h"

namespace wsfwk_sdl2 {
class TApplication;
}

class IAdminKeyCommands {
public:
    virtual ~IAdminKeyCommands() = default;

    // True while a handpay waits for the attendant (between StartHandpay and PayoutCommit or
    // CancelPayout).
    virtual bool IsHandpayPending() const = 0;
    // Pays the prepared payout for a command of the queue whose sender the queue found among the
    // registered instances (logged with the sender), ends the handpay and releases its lock. also
    // (may be empty) joins the payout's one transaction with the credits paid. What became of the
    // booking: not booked while the key system is disabled or refuses the sender, or when the
    // database failed it (the handpay then stays pending); booked with 0 credits when there was
    // nothing to pay.
    virtual credit::Booking CommitPayoutForCommand(const std::string& sender, const credit::JoinedWork& also = {}) = 0;
    // Ends the handpay without paying and releases its lock.
    virtual void CancelPayout() = 0;
    // Reads the programmed keys from their parameters and, only when the read succeeded, replaces
    // the keys held with them and checks the key now inserted again. A failed read keeps the keys
    // held, so a station is never left without attendant keys. True when replaced.
    virtual bool RefreshKeys() = 0;
    // After the PIN dialog has checked a PIN: the attendant gets the rights (the 51-character
    // 'y'/'n' form of a key) as a single access, as if such a key were inserted. KeyInResult.
    virtual int GrantSingleAccess(const std::string& rights) = 0;

    // The module registered as "AdminKeySystem1" when it offers this interface, else null.
    static IAdminKeyCommands* Find(wsfwk_sdl2::TApplication* application);
};

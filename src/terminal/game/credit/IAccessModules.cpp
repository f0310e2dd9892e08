/*
 * Supplies the lookups of the two interfaces and the ledger's default bookings. The lookups cast
 * at run time, so an object that lacks the interface yields null. The bookings call the virtual
 * PayIN, PayOUT or ConfirmPayIN of the actual ledger and translate its numeric answer into a
 * Booking; the parts versions do so once per part and stop at the first refusal.
 */
#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/credit/IAttendantLedger.h"

IAdminKeyAccess* IAdminKeyAccess::Find(wsfwk_sdl2::TApplication* application)
{
    return application ? dynamic_cast<IAdminKeyAccess*>(application->FindModule(ModuleName)) : nullptr;
}

IAttendantLedger* IAttendantLedger::Of(TBalanceManager* balanceManager)
{
    // The cast goes sideways between two unrelated bases of one object, which needs the complete
    // TBalanceManager type; a null pointer stays null.
    return dynamic_cast<IAttendantLedger*>(balanceManager);
}

credit::Booking IAttendantLedger::PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also)
{
    credit::Booking booking;
    booking.end = credit::Booking::End::Booked;
    booking.result = 0;
    // The joined work travels with the last part only, so it is not handed over when an earlier
    // part is refused. An empty list answers Booked with 0 credits and never uses it.
    for (size_t i = 0; i < parts.size(); ++i) {
        int64_t credits = 0;
        const int64_t r = PayIN(parts[i].moneyType, parts[i].money, 1, &credits, false,
                                i + 1 == parts.size() ? also : credit::JoinedWork());
        if (r != 0) {
            booking.end = credit::Booking::End::Refused;
            booking.result = r;
            // Credits keeps the total of the parts booked before the refusal: after parts of 10
            // and 20, a refused third leaves 30.
            return booking;
        }
        booking.credits += credits;
    }
    return booking;
}

credit::Booking IAttendantLedger::PayINPending(int32_t moneyType, double money, bool forced)
{
    credit::Booking booking;
    int64_t credits = 0;
    booking.result = PayIN(moneyType, money, 0, &credits, forced);
    // A pending pay-in must yield a money id, so 0, which means success for a confirmed one,
    // counts as refused here.
    booking.end = booking.result >= 1 ? credit::Booking::End::Booked : credit::Booking::End::Refused;
    booking.credits = booking.result >= 1 ? credits : 0;
    return booking;
}

credit::Booking IAttendantLedger::PayINTaken(int32_t moneyType, const credit::JoinedWork& also)
{
    credit::Booking booking;
    int64_t credits = 0;
    booking.result = PayIN(moneyType, 1.0, 1, &credits, true, also);
    // On failure only result is filled in; end keeps the value a new Booking starts with.
    if (booking.result == 0) {
        booking.end = credit::Booking::End::Booked;
        booking.credits = credits;
    }
    return booking;
}

credit::Booking IAttendantLedger::PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also)
{
    credit::Booking booking;
    booking.result = PayOUT(moneyType, credits, 0, also);
    if (booking.result == 0) {
        booking.end = credit::Booking::End::Booked;
        // PayOUT answers with a status only, so the credits reported are the ones requested.
        booking.credits = credits;
    }
    return booking;
}

credit::Booking IAttendantLedger::ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also)
{
    credit::Booking booking;
    const int64_t credits = ConfirmPayIN(moneyId, true, also);
    // ConfirmPayIN answers with credits and not a status, so result is set separately; a negative
    // answer is not copied into it.
    if (credits >= 0) {
        booking.end = credit::Booking::End::Booked;
        booking.result = 0;
        booking.credits = credits;
    }
    return booking;
}

credit::Booking IAttendantLedger::PayOUTParts(const std::vector<credit::PayoutPart>& parts,
                                              const credit::JoinedWork& also, const std::vector<credit::WinByHand>& wins)
{
    credit::Booking booking;
    // Tested before the loop, so a call with wins is refused before any part is paid.
    if (!wins.empty()) {
        booking.end = credit::Booking::End::Refused;
        return booking;
    }
    booking.end = credit::Booking::End::Booked;
    booking.result = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const int64_t r = PayOUT(parts[i].moneyType, parts[i].credits, parts[i].creditType,
                                 i + 1 == parts.size() ? also : credit::JoinedWork());
        if (r != 0) {
            booking.end = credit::Booking::End::Refused;
            booking.result = r;
            return booking;
        }
        booking.credits += parts[i].credits;
    }
    return booking;
}

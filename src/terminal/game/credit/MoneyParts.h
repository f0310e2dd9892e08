#pragma once
// A money movement of several money types at once (an AFT transfer of cashable, restricted and
// non-restricted credit, an attendant payout of cashable and non-restricted credit) and what became
// of its booking. The ledger books all the parts of one movement in one transaction: a stop or a
// refusal between two parts can never leave one booked and the other not.
#include <cstdint>
#include <string>

namespace credit {

// money: the money handed to the database (currency units, or 1 for one bill or coin).
struct PayinPart {
    int32_t moneyType = 0;
    double money = 0;
};

// credits: the credits paid out; creditType: the database credit type handed to the money-out
// procedure (0: the money type's own).
struct PayoutPart {
    int32_t moneyType = 0;
    int64_t credits = 0;
    int32_t creditType = 0;
};

// A win the credit never held (the ledger could not pay it in), paid by the attendant's hand: its
// payout books it in as a win (the win's transfer and meters, the attendant-paid win meter) and out
// as attendant money of its kind, in the payout's transaction.
struct WinByHand {
    std::string name;          // the win's name ("Jackpot Win", "External Bonus", ...)
    int64_t credits = 0;
    int32_t creditType = 11;   // the win's credit type (10, 11 or 12)
};

struct Booking {
    enum class End {
        Booked,      // committed: every part and the joined work
        Refused,     // the ledger or the database refused it: nothing booked; asking again gets the same
        NotBooked,   // the database step failed (nothing refused it): nothing booked; it may be asked again
    };
    End end = End::NotBooked;
    // As PayIN and PayOUT answer: 0 booked (a pending pay-in's money id), negative otherwise.
    int64_t result = -1;
    // The credits booked, the parts together (0 unless booked).
    int64_t credits = 0;

    bool Booked() const { return end == End::Booked; }
    bool Refused() const { return end == End::Refused; }
};

} // namespace credit

#pragma once
// The system validation exchange of a cash-out by ticket: the station tells the host the kind and
// amount of the ticket it is about to print (exception 0x57, then the host's long poll 0x57) and
// the host answers with the validation system ID and number (long poll 0x58). The ticketing
// worker begins an exchange and waits for the host; the channel thread answers the two polls.
//
// Only a cash-out that waits for its number is ever reported or validated: with none waiting,
// long poll 0x57 answers type 0x80 and amount 0 (the host then knows not to send a number) and a
// long poll 0x58 is refused with status 0x80, so no number is taken for a ticket that does not
// exist.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class TSASSystemValidation {
public:
    enum State {
        kIdle = 0,        // no cash-out waits for a number
        kRequested = 1,   // exception 0x57 raised, the host has not read the cash-out yet
        kInformed = 2,    // long poll 0x57 answered: the host knows kind and amount
        kEarly = 3,       // a number came before the host had read the cash-out
        kDenied = 4,      // the host answered with system ID 0
        kAccepted = 5,    // a number came after long poll 0x57
    };
    static constexpr uint8_t kNoCashout = 0x80;   // 0x57's type and 0x58's status without a cash-out

    // A cash-out of kind (0 cashable, 1 restricted promotional) and amount (cents) now waits for
    // its validation number; the caller raises exception 0x57.
    void Begin(uint8_t kind, uint64_t cents);
    // The exchange is over (printed, refused or timed out): nothing waits any more. The state it
    // ended in (a number taken at the last moment shows as kAccepted); the number stays readable.
    State End();
    // Long poll 0x57: the waiting cash-out's kind and amount (the state becomes informed), or
    // 0x80 and 0 when none waits. True when one waited.
    bool ReadPending(uint8_t* type, uint64_t* cents);
    // Long poll 0x58: 0x80 when no cash-out waits (nothing changes); else 0x00 and the number
    // is taken (system ID 0 denies).
    uint8_t Receive(uint8_t systemId, const std::string& number);
    // Waits at most ms for the host to move the exchange on from state `from`; the state then.
    State WaitForChange(State from, unsigned ms);

    State GetState() const;
    std::string ReceivedNumber() const;   // 16 digits
    std::string ReceivedSystemId() const; // 2 digits

private:
    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    State mState = kIdle;
    uint8_t mKind = 0;
    uint64_t mCents = 0;
    std::string mNumber, mSystemId;
};

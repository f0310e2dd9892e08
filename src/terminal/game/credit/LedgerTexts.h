#pragma once
// The fixed texts and small rules of the stand-alone ledger's money bookings: the game-event labels
// of pay-ins and payouts by money type, the whole-kind payout test, the exact forced-handpay
// comparison and the notification command run on the master. Plain functions, no state.
#include <cstdint>
#include <string>

#include "game/credit/CreditArray.h"

namespace credit {

// Label of the game event of a confirmed pay-in ("Payin:Cashable:Bill:Amount: ", ...), null for a
// money type without one.
const char* PayinLabel(int32_t moneyType);
// How that event ends: " OK." for the non-restricted types, " confirmed." for the others.
const char* PayinEnding(int32_t moneyType);
// The game event of a pay-in left pending (empty for a money type without one).
std::string PendingPayinEvent(int32_t moneyType, int64_t moneyId, const std::string& moneyText,
                              const std::string& currency);
// Label of the game event of a completed payout, null for a money type without one. The transfers
// to another system are labelled with the kind they are booked as.
const char* PayoutLabel(int32_t moneyType);

// True when a payout of amount credits as moneyType takes at least the whole of its kind of the
// player's credits (then the bets on the board go first).
bool IsWholeKindPayout(int32_t moneyType, int64_t amount, const CreditArray& credits);

// True when credits are worth more than thresholdCents (0 = off), compared exactly: money =
// credits x moneyCoefficient / creditCoefficient, and the threshold is whole cents of money.
bool ExceedsCents(int64_t credits, int64_t thresholdCents, int64_t creditCoefficient, int64_t moneyCoefficient);
// The threshold in whole credits, cut (for log lines only; the comparison uses ExceedsCents).
int64_t CentsToCredits(int64_t cents, int64_t creditCoefficient, int64_t moneyCoefficient);

// The value as one shell word in single quotes (a quote inside becomes '\''), so nothing in it is
// run by the shell.
std::string ShellQuote(const std::string& value);
// The notification command the master runs: echo of the text, piped into script with its subject.
// The text goes as one quoted word; the script and subject are the system's own.
std::string NotificationCommand(const std::string& text, const std::string& script, const std::string& subject);

} // namespace credit

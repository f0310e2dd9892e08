// The station's answers to the SAS engine's hooks: money booked through the ledger, tickets
// printed, stacked and returned through the money acceptor, the AFT lock as the station's lock 21,
// the handpay handed to the attendant, the idle state and the printer mirrored on every poll.
// Everything here runs on the main thread but IsIdle and HasBetsOnTable (channel thread).
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/credit/IAdminKeyAccess.h"
#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "game/meters/TCounterSystem.h"
#include "sas/ISASOperatorMenu.h"
#include "sas/TStationSAS.h"

#include <cinttypes>
#include <vector>

namespace {
// The marker of the last booked AFT transfer: a row of the station's own parameters, written only
// inside the money's transactions and read back directly (never through the parameter cache).
const char* const kAftMarkerName = "AFT_BOOKED_MONEY";
// The wait given to both the read and the clear of the marker. When it ends without a committed
// answer, both report 0.
constexpr unsigned kAftMarkerWaitMs = 5000;
// Indexed by kind like every amounts array here, in the order {c, r, n}. The same index gives the
// bit 1 << kind in the kind masks, so a mask of 5 means cashable and non-restricted.
const int32_t kAftTypes[3] = {credit::MT_AFT_CASHABLE, credit::MT_AFT_RESTRICTED, credit::MT_AFT_NON_RESTRICTED};
const int32_t kTicketTypes[3] = {credit::MT_TICKET_CASHABLE, credit::MT_TICKET_RESTRICTED,
                                 credit::MT_TICKET_NON_RESTRICTED};
// The credit types of the kinds, in the order cashable, restricted, non-restricted: what a payout's
// money record carries, and the win credit types of the bonus kinds.
const int32_t kKindCreditTypes[3] = {credit::CT_CASHABLE, credit::CT_RESTRICTED, credit::CT_NON_RESTRICTED};

// A host text made safe for the printer: no control characters, none of the drivers' delimiters.
std::string TicketSafe(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // A plain char may be signed, and then every byte from 0x80 up would be negative and count
        // as below 0x20. The cast lets accented and multi-byte text through.
        const auto b = static_cast<unsigned char>(c);
        // Each unwanted byte becomes one space, so the text keeps its length: "A|B" turns into "A
        // B".
        if (b < 0x20 || b == 0x7F || c == '|' || c == '^')
            c = ' ';
    }
    return out;
}
} // namespace

// Answers 0 without a game client or balance. A negative sum is also answered as 0, because the
// cast to unsigned would turn it into a huge credit.
uint64_t TStationSAS::AvailableCredits()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr)
        return 0;
    const int64_t sum = balance->GetAvailableCredits().Sum();
    return sum > 0 ? static_cast<uint64_t>(sum) : 0;
}

// Returns true when a failed booking must be treated as undecided. The callers then stop with
// false before they give anything back or count any meters.
bool TStationSAS::NoteInDoubt(AFTBooking* booking, unsigned done, const char* what)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr || !balance->HasBookingsInDoubt())
        return false;
    // Its commit's answer was lost with the database link: it may be in. Nothing is given back and
    // the transfer is not refused; the marker written in its transaction tells once the database
    // is back.
    Logf(sas::kLogWarn, 0, "SAS: whether %s was booked is found out once the database is back", what);
    if (booking != nullptr) {
        // Only the kinds known to be in before this attempt are noted as booked; those of the
        // undecided attempt stay out of the mask and are marked by inDoubt alone.
        booking->inDoubt = true;
        booking->kindsBooked = done;
    }
    return true;
}

// Books the kinds that are not in yet with a single ledger call, and returns true only when
// everything asked for is booked. Example: amounts {500, 0, 200} with mask 1 already booked skip
// kind 0 by its bit and kind 1 by its zero, so only the 200 is booked and the mask becomes 5.
bool TStationSAS::BookKinds(bool in, const int32_t moneyTypes[3], const uint64_t amounts[3], const char* what,
                            const credit::JoinedWork& lastJoined)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    IAttendantLedger* ledger = client != nullptr ? IAttendantLedger::Of(client->GetBalanceManager()) : nullptr;
    if (ledger == nullptr) {
        Logf(sas::kLogError, 0, "SAS: %s not booked: the station has no ledger", what);
        return false;
    }
    // The kinds are one movement of money: every kind, its SAS meters, the transfer's marker and
    // the caller's lastJoined (the ticket pay-out's print queue) in one transaction, so a stop or
    // a refusal can never leave one kind booked and another not. A kind the booking holds as in
    // already (booked by an earlier run, or by an earlier call of this runner) is not booked again.
    AFTBooking* booking = CurrentAFTBooking();
    // Without a current booking the mask starts at 0, so every kind with an amount is booked and
    // no meters or marker are written with it.
    const unsigned done = booking != nullptr ? booking->kindsBooked : 0;
    unsigned kinds = done;
    std::vector<credit::PayinPart> payins;
    std::vector<credit::PayoutPart> payouts;
    for (int kind = 0; kind < 3; ++kind) {
        if (amounts[kind] == 0 || (done & (1u << kind)) != 0)
            continue;
        kinds |= 1u << kind;
        // The two directions use different units: a pay-in part carries money converted from
        // credits, a pay-out part carries the credits themselves with their credit type.
        if (in)
            payins.push_back(credit::PayinPart{moneyTypes[kind], client->CreditsToMoney(static_cast<int64_t>(amounts[kind]))});
        else
            payouts.push_back(
                credit::PayoutPart{moneyTypes[kind], static_cast<int64_t>(amounts[kind]), kKindCreditTypes[kind]});
    }
    // All amounts are zero or already booked. That counts as success, no transaction is opened and
    // lastJoined does not run.
    if (kinds == done) {
        NoteAftMetersCounted(booking, kinds);
        return true;
    }
    // The meters cover only the kinds added now, while the marker names all kinds booked so far.
    // With done 1 and kinds 5, the meters of mask 4 are counted and the marker starts with 5.
    const credit::JoinedWork aft = AftWork(booking, kinds & ~done, kinds, false);
    // Both pieces of work are captured by value. Either may be empty, since AftWork gives back an
    // empty function when there is no booking, and calling an empty function would throw.
    const credit::JoinedWork joined = [aft, lastJoined](int64_t credits) {
        if (aft)
            aft(credits);
        if (lastJoined)
            lastJoined(credits);
    };
    const credit::Booking booked = in ? ledger->PayINParts(payins, joined) : ledger->PayOUTParts(payouts, joined);
    // The doubt has to be settled before the give-back below: if the commit did go in, booking
    // earlier kinds back would split the transfer. A plain refusal needs no such check.
    if (!booked.Booked() && !booked.Refused() && NoteInDoubt(booking, done, what))
        return false;
    if (!booked.Booked()) {
        Logf(sas::kLogWarn, 0, "SAS: %s %s (result %" PRId64 "); nothing of it is booked", what,
             booked.Refused() ? "refused" : "not booked", booked.result);
        // The mask becomes 0 when the earlier kinds went back, or stays as it was when they could
        // not, so the booking keeps telling what is really in.
        if (booking != nullptr)
            booking->kindsBooked = GiveBackKinds(*ledger, *client, in, moneyTypes, amounts, *booking, done, what);
        return false;
    }
    NoteAftMetersCounted(booking, kinds);
    return true;
}

// Books the kinds in the done mask in the opposite direction and returns the mask of what is still
// booked afterwards: 0 on success, done unchanged otherwise.
unsigned TStationSAS::GiveBackKinds(IAttendantLedger& ledger, TAnyGameClient& client, bool in,
                                    const int32_t moneyTypes[3], const uint64_t amounts[3], const AFTBooking& booking,
                                    unsigned done, const char* what)
{
    // Kinds an earlier run booked of this transfer (it stopped between kinds, before they were one
    // booking) go back with their meters, so that the refusal of the rest moves no money; all of
    // them in one transaction, the marker naming none.
    std::vector<credit::PayinPart> payins;
    std::vector<credit::PayoutPart> payouts;
    for (int kind = 0; kind < 3; ++kind) {
        // The reverse of the test in BookKinds: here a kind is taken only when its bit is set.
        if (amounts[kind] == 0 || (done & (1u << kind)) == 0)
            continue;
        // A pay-in is undone by a pay-out and the other way round, with the same money types, so
        // each record is balanced by one of its own type.
        if (in)
            payouts.push_back(
                credit::PayoutPart{moneyTypes[kind], static_cast<int64_t>(amounts[kind]), kKindCreditTypes[kind]});
        else
            payins.push_back(credit::PayinPart{moneyTypes[kind], client.CreditsToMoney(static_cast<int64_t>(amounts[kind]))});
    }
    if (payins.empty() && payouts.empty())
        return done;
    // For a done mask of 1 this takes the meters of kind 0 down again and writes a marker that
    // starts with 0.
    const credit::JoinedWork back = AftWork(&booking, done, 0, true);
    const credit::Booking undone = in ? ledger.PayOUTParts(payouts, back) : ledger.PayINParts(payins, back);
    if (undone.Booked())
        return 0;
    Logf(sas::kLogError, 0,
         "SAS ERROR: %s refused; the kinds (mask %u) booked before it could not be booked back (result %" PRId64 ")",
         what, done, undone.result);
    return done;
}

// Builds the work that runs inside the money's transaction: meterKinds selects the meters to move,
// marked is the mask written into the marker, and back makes the meters go down instead of up.
credit::JoinedWork TStationSAS::AftWork(const AFTBooking* booking, unsigned meterKinds, unsigned marked, bool back)
{
    if (booking == nullptr)
        return {};
    TCounterSystem* counters = mpCounters;
    // The mask comes first as a decimal number, then a bar, then the transfer's own text: mask 5
    // gives "5|" followed by the transfer.
    const std::string marker = std::to_string(marked) + "|" + booking->transfer;
    // The values are copied out of the booking, so the returned work does not depend on the
    // booking staying unchanged until it runs. It does hold this module's pointer.
    std::vector<std::pair<uint16_t, uint64_t>> meters;
    for (int kind = 0; kind < 3; ++kind)
        if ((meterKinds & (1u << kind)) != 0)
            meters.insert(meters.end(), booking->meters[kind].begin(), booking->meters[kind].end());
    return [this, counters, marker, meters, back](int64_t) {
        for (const auto& [meter, value] : meters) {
            // Missing counters give -1, which takes the same path as a failed count.
            const int result = counters == nullptr ? -1
                               : back ? counters->DecrementCounter(meter, static_cast<int64_t>(value))
                                      : counters->IncrementCounter(meter, static_cast<int64_t>(value));
            // The exception undoes the whole transaction, money included, so that money is never
            // booked without its SAS meters.
            if (result != 0)
                throw RollbackTransaction("SAS meter not counted with the money");
        }
        // The same holds for the marker: without it a later run could not tell that this money is
        // in.
        if (!WriteAFTMarkerInTask(marker))
            throw RollbackTransaction("AFT marker not stored with the money");
    };
}

// Called once the outcome is known, never from inside the transaction. It brings the module's own
// meter copy and the booking's notes in line with what was committed. Kinds in kindsDone are not
// added to the copy again: kinds 5 with kindsDone 1 adds only the meters of kind 2.
void TStationSAS::NoteAftMetersCounted(AFTBooking* booking, unsigned kinds)
{
    if (booking == nullptr)
        return;
    // The meters are in the counters; the module's copy follows at once (the counters'
    // announcement sets the same values again later).
    for (int kind = 0; kind < 3; ++kind)
        if ((kinds & (1u << kind)) != 0 && (booking->kindsDone & (1u << kind)) == 0)
            for (const auto& [meter, value] : booking->meters[kind])
                GetStateStore()->MeterAdd(meter, value, 0);
    booking->kindsBooked = kinds;
    booking->metersCounted = true;
}

// Must be called from work joined to a booking, because only then does the write share the money's
// transaction. AftWork turns a false answer into a rollback.
bool TStationSAS::WriteAFTMarkerInTask(const std::string& marker)
{
    if (mpDBManager == nullptr)
        return false;
    const std::string station = App() != nullptr ? App()->GetAppId() : std::string();
    // Stays false when there is no database object or the write is refused, so either case counts
    // as not stored.
    bool stored = false;
    // On the DB thread inside the booking's task: runs in place, in the booking's transaction.
    mpDBManager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, auto&, auto&) {
        if (p == nullptr)
            return;
        const TGameDBSrv::SetParamResult r =
            p->_SetParam(station, "SAS1", kAftMarkerName, marker, std::string(), std::string(), 0, false);
        stored = r.refusal.empty();
    });
    return stored;
}

// Returns 1 when the read was committed, even if the marker is empty, and 0 when the answer is not
// known. A caller must not take 0 to mean that no transfer was booked.
int TStationSAS::ReadAFTMarker(std::string* marker)
{
    marker->clear();
    if (mpDBManager == nullptr)
        return TSASModule::ReadAFTMarker(marker);
    const std::string station = App() != nullptr ? App()->GetAppId() : std::string();
    TaskResult<std::string> r = mpDBManager->ExecuteChecked<TGameDBSrv, std::string>(
        [&station](TGameDBSrv* p, auto&, auto&) { return p != nullptr ? p->GetParamString(station, kAftMarkerName) : std::string(); },
        std::string(), kAftMarkerWaitMs);
    if (!r.Committed())
        return 0;
    *marker = r.Value();
    return 1;
}

// Clears by storing an empty value under the same name. Returns 1 only when the write was both
// accepted and committed.
int TStationSAS::ClearAFTMarker()
{
    if (mpDBManager == nullptr)
        return TSASModule::ClearAFTMarker();
    const std::string station = App() != nullptr ? App()->GetAppId() : std::string();
    TaskResult<int> r = mpDBManager->ExecuteChecked<TGameDBSrv, int>(
        [&station](TGameDBSrv* p, auto&, auto&) {
            if (p == nullptr)
                return 0;
            return p->_SetParam(station, "SAS1", kAftMarkerName, std::string(), std::string(), std::string(), 0, false)
                           .refusal.empty()
                       ? 1
                       : 0;
        },
        0, kAftMarkerWaitMs);
    return r.Committed() ? r.Value() : 0;
}

// On failure the before value may already be filled in, while after is written only once the
// booking has succeeded.
bool TStationSAS::AFTPayIn(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int /*game*/)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr || !balance->CanPayIn())
        return false;
    if (before != nullptr)
        *before = AvailableCredits();
    const uint64_t amounts[3] = {c, r, n};
    if (!BookKinds(true, kAftTypes, amounts, "AFT pay-in"))
        return false;
    // The credits travel in the pointer argument as a plain integer, so a receiver must convert it
    // back and not dereference it. A transfer of zero announces nothing.
    if (c + r + n != 0 && App() != nullptr)
        App()->PostAction("OnPayInCompleted", reinterpret_cast<void*>(static_cast<intptr_t>(c + r + n)));
    if (after != nullptr)
        *after = AvailableCredits();
    if (before != nullptr && after != nullptr)
        Logf(sas::kLogInfo, 0, "AFT Payin: Amount=%luc+%lur+%lunr, Credit before = %lu, Credit After = %lu",
             static_cast<unsigned long>(c), static_cast<unsigned long>(r), static_cast<unsigned long>(n),
             static_cast<unsigned long>(*before), static_cast<unsigned long>(*after));
    return true;
}

// There is no balance check here as there is for the pay-in; without a client or ledger, BookKinds
// fails and this returns false.
bool TStationSAS::AFTPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int /*game*/)
{
    if (before != nullptr)
        *before = AvailableCredits();
    const uint64_t amounts[3] = {c, r, n};
    if (!BookKinds(false, kAftTypes, amounts, "AFT pay-out"))
        return false;
    if (c + r + n != 0 && App() != nullptr)
        App()->PostAction("OnPayOutCompleted", reinterpret_cast<void*>(static_cast<intptr_t>(c + r + n)));
    if (after != nullptr)
        *after = AvailableCredits();
    if (before != nullptr && after != nullptr)
        Logf(sas::kLogInfo, 0, "AFT Payout: Amount=%luc+%lur+%lunr, Credit before = %lu, Credit After = %lu",
             static_cast<unsigned long>(c), static_cast<unsigned long>(r), static_cast<unsigned long>(n),
             static_cast<unsigned long>(*before), static_cast<unsigned long>(*after));
    return true;
}

// Pays each kind as a separate win with its own meters and marker, not as one booking like
// BookKinds. A failure part way therefore leaves the earlier kinds paid, and the booking records
// them.
bool TStationSAS::AFTExternalBonusAward(const std::string& reason, uint64_t c, uint64_t r, uint64_t n,
                                        uint64_t* before, uint64_t* after, bool jackpot, int /*game*/)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    if (balance == nullptr)
        return false;
    if (before != nullptr)
        *before = AvailableCredits();
    const uint64_t amounts[3] = {c, r, n};
    const int32_t defaultType = client->GetCashableCreditType();
    AFTBooking* booking = CurrentAFTBooking();
    unsigned kinds = booking != nullptr ? booking->kindsDone : 0;
    for (int kind = 0; kind < 3; ++kind) {
        if (amounts[kind] == 0 || (kinds & (1u << kind)) != 0)
            continue;
        // The win credit type is a setting of the client that outlasts the call, so both ways out
        // of the loop set it back to the cashable type; otherwise later wins would be paid in this
        // kind.
        client->SetWinCreditType(kKindCreditTypes[kind]);
        // With amounts {100, 50, 0} the first call counts the meters of kind 0 and marks 1, the
        // second counts those of kind 1 and marks 3. The marker thus always names everything paid
        // so far.
        if (balance->WinCreditsPayin(reason, static_cast<int64_t>(amounts[kind]), 0,
                                     AftWork(booking, 1u << kind, kinds | (1u << kind), false)) != 0) {
            client->SetWinCreditType(defaultType);
            if (NoteInDoubt(booking, kinds, "AFT bonus award"))
                return false;
            if (booking != nullptr) {
                // The kinds paid before stay paid: the transfer is told what of it was booked.
                NoteAftMetersCounted(booking, kinds);
            }
            return false;
        }
        kinds |= 1u << kind;
    }
    client->SetWinCreditType(defaultType);
    NoteAftMetersCounted(booking, kinds);
    const uint64_t total = c + r + n;
    if (after != nullptr) {
        // While the credit poll is off the balance is not refreshed here, so the award is added by
        // hand: 1000 available and 150 awarded are reported as 1150.
        if (client->IsCreditPollEnabled()) {
            client->RefreshCredits(true);
            *after = AvailableCredits();
        } else {
            *after = AvailableCredits() + total;
        }
    }
    // The jackpot is passed to the attendant's handpay as a negative amount, unlike the positive
    // amount in OnHandpayRequest.
    if (jackpot)
        if (auto* keys = dynamic_cast<IAdminKeyAccess*>(mpAdminKeys))
            keys->StartHandpay(-static_cast<int64_t>(total), 1, std::string());
    // Total and jackpot flag are packed into one integer, because the action carries a single
    // pointer-sized value.
    if (App() != nullptr)
        App()->PostAction("AFT_Bonus", reinterpret_cast<void*>(static_cast<intptr_t>(EncodeBonus(total, jackpot))));
    if (before != nullptr && after != nullptr)
        Logf(sas::kLogInfo, 0,
             jackpot ? "AFT Bonus IN(jackpot): Amount=%dc+%dr+%dnr, Credit before = %d, Credit After = %d"
                     : "AFT Bonus IN(win): Amount=%dc+%dr+%dnr, Credit before = %d, Credit After = %d",
             static_cast<int>(c), static_cast<int>(r), static_cast<int>(n), static_cast<int>(*before),
             static_cast<int>(*after));
    return true;
}

// Books one ticket of a single kind straight through the ledger, with no transfer marker or joined
// work.
bool TStationSAS::TicketPayIn(uint64_t credits, int kind, uint64_t* before, uint64_t* after, int /*game*/)
{
    if (before != nullptr)
        *before = AvailableCredits();
    // A kind other than 1, 5 or 6 gives type 0, and the ledger is then not called.
    const int32_t type = kind == 1 ? credit::MT_TICKET_CASHABLE
                         : kind == 5 ? credit::MT_TICKET_RESTRICTED
                         : kind == 6 ? credit::MT_TICKET_NON_RESTRICTED
                                     : 0;
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    IAttendantLedger* ledger = client != nullptr ? IAttendantLedger::Of(client->GetBalanceManager()) : nullptr;
    if (type != 0) {
        if (ledger == nullptr ||
            ledger->PayIN(type, client->CreditsToMoney(static_cast<int64_t>(credits)), 1, nullptr, false) != 0)
            return false;
    }
    if (after != nullptr)
        *after = AvailableCredits();
    if (before != nullptr && after != nullptr)
        Logf(sas::kLogInfo, 0, "TICKET Payin: Type=%d. Credit before = %lu, Credit After = %lu", kind,
             static_cast<unsigned long>(*before), static_cast<unsigned long>(*after));
    return true;
}

// Shares BookKinds with the AFT pay-out but uses the ticket money types and adds its own joined
// work, so the money and that work are committed or undone together.
bool TStationSAS::TicketPayOut(uint64_t c, uint64_t r, uint64_t n, uint64_t* before, uint64_t* after, int /*game*/)
{
    if (before != nullptr)
        *before = AvailableCredits();
    const uint64_t amounts[3] = {c, r, n};
    if (!BookKinds(false, kTicketTypes, amounts, "ticket pay-out", TicketPayOutJoinedWork()))
        return false;
    if (c + r + n != 0 && App() != nullptr)
        App()->PostAction("OnPayOutCompleted", reinterpret_cast<void*>(static_cast<intptr_t>(c + r + n)));
    if (after != nullptr)
        *after = AvailableCredits();
    if (before != nullptr && after != nullptr)
        Logf(sas::kLogInfo, 0, "TICKET Payout: Amount=%ldc+%ldr+%ldn, Credit before = %lu, Credit After = %lu",
             static_cast<long>(c), static_cast<long>(r), static_cast<long>(n), static_cast<unsigned long>(*before),
             static_cast<unsigned long>(*after));
    return true;
}

bool TStationSAS::TicketPrint(const SASTicketData& ticket, std::string* result)
{
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(mpMoneyAcceptor);
    if (acceptor == nullptr) {
        if (result != nullptr)
            *result = "PRINTER DRIVER NOT PRESENT!";
        return false;
    }
    // The printer's order of the ticket's fields; 11, 16 and 17 are not printed.
    static constexpr size_t kPrinted[15] = {6, 0, 1, 2, 3, 12, 10, 7, 8, 9, 14, 15, 4, 13, 5};
    TMoneyAcceptor::TicketTexts texts;
    // Index i is the printer's position and kPrinted[i] the ticket's field: position 0 takes field
    // 6, position 5 takes field 12. The table needs an entry for each printer text.
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = TicketSafe(ticket.fields[kPrinted[i]]);
    const bool printed = acceptor->PrintTicket(texts, false);
    if (result != nullptr)
        *result = printed ? "OK" : "ERROR BARCODE NOT PRINTED!";
    return printed;
}

// Answers 1 only when the acceptor accepted the request, and 0 when it declined or there is no
// acceptor.
int TStationSAS::OnTicket_BA_ReturnRequest()
{
    Logf(0, 0, "Tps2SAS::OnTicket_BA_ReturnRequest()");
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(mpMoneyAcceptor);
    return acceptor != nullptr && acceptor->ReturnItem() ? 1 : 0;
}

int TStationSAS::OnTicket_BA_StackRequest()
{
    Logf(0, 0, "Tps2SAS::OnTicket_BA_StackRequest()");
    auto* acceptor = dynamic_cast<TMoneyAcceptor*>(mpMoneyAcceptor);
    return acceptor != nullptr && acceptor->StackItem() ? 1 : 0;
}

// Takes the same lock that OnAFTUnlockRequest releases; the two must keep naming the same one. The
// result is 0 whether or not the station has locks.
int TStationSAS::OnAFTLockRequest(int /*action*/)
{
    if (mpClientLocks != nullptr)
        mpClientLocks->Lock(kTransactionPending);
    return 0;
}

int TStationSAS::OnAFTUnlockRequest()
{
    if (mpClientLocks != nullptr)
        mpClientLocks->Unlock(kTransactionPending);
    return 0;
}

void TStationSAS::OnCashOutRefused(PrinterFault fault)
{
    if (App() != nullptr)
        App()->PostAction("CashOutRefused", reinterpret_cast<void*>(static_cast<intptr_t>(fault)));
}

// An amount of 0 asks for the whole cash-out amount, which is read from the ledger; a negative one
// counts as nothing to pay.
void TStationSAS::OnHandpayRequest(uint64_t amount, int kind)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    if (amount == 0 && client != nullptr)
        if (IAttendantLedger* ledger = IAttendantLedger::Of(client->GetBalanceManager())) {
            const int64_t cashout = ledger->GetCashoutAmount(false);
            amount = cashout > 0 ? static_cast<uint64_t>(cashout) : 0;
        }
    if (amount == 0)
        return;
    auto* keys = dynamic_cast<IAdminKeyAccess*>(mpAdminKeys);
    if (keys != nullptr && keys->StartHandpay(static_cast<int64_t>(amount), kind, std::string()) != 0) {
        // From here on IsCashoutUnderWay answers true, even when the base module knows of no
        // cash-out.
        mCashoutHandpay.store(true);
        return;
    }
    // Nothing could be handed to the attendant: the AFT lock the request asked for goes.
    CancelAFTLock();
}

bool TStationSAS::OnHopperPayoutRequest(uint64_t credits)
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    IAttendantLedger* ledger = client != nullptr ? IAttendantLedger::Of(client->GetBalanceManager()) : nullptr;
    return ledger != nullptr && ledger->StartHopperPayout(static_cast<int64_t>(credits));
}

// A handpay started in OnHandpayRequest counts as a cash-out as well, so both sources are asked.
bool TStationSAS::IsCashoutUnderWay()
{
    return TSASModule::IsCashoutUnderWay() || mCashoutHandpay.load();
}

bool TStationSAS::HasBetsOnTable()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    return client != nullptr && client->GetBetCredit() != 0;
}

// Credit counts as held while the client's credit poll is off; without a client it is not held.
bool TStationSAS::IsCreditHeld()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    return client != nullptr && !client->IsCreditPollEnabled();
}

void TStationSAS::GetGameInfo(int /*index*/, SASGameInfo* info)
{
    info->paytable = GetPaytableId();
}

// Needs both an idle SAS state and no operator menu on screen. A GUI that offers no such menu does
// not stand in the way.
bool TStationSAS::IsIdle()
{
    if (!mState.IsIdle())
        return false;
    auto* menu = App() != nullptr ? dynamic_cast<ISASOperatorMenu*>(App()->GetGui()) : nullptr;
    return menu == nullptr || !menu->IsOperatorMenuShown();
}

void TStationSAS::HideMessage()
{
    if (App() != nullptr)
        App()->PostAction("HideAFTMessage", nullptr);
}

// The printer's state is set before the base module's poll, so whatever that poll reads of it
// comes from this pass.
int32_t TStationSAS::Poll()
{
    if (auto* acceptor = dynamic_cast<TMoneyAcceptor*>(mpMoneyAcceptor)) {
        const bool busy = acceptor->IsTicketPrinterBusy();
        SetTicketPrinterBusy(busy);
        // The printer's own flags, read each pass: a printer out of paper still answers "ready"
        // to the driver, and a cash-out by ticket must not take the credit it cannot print.
        const bool has = acceptor->HasTicketPrinter();
        // All conditions are folded into one fault value, which also decides readiness below.
        const PrinterFault fault =
            PrinterFaultOf(has, acceptor->IsTicketPrinterReady(), acceptor->IsTicketPaperLoaded(),
                           acceptor->IsTicketPaperJam(), acceptor->IsTicketHeadUp(), acceptor->IsTicketChassisOpen());
        SetTicketPrinterFault(fault);
        // Busy is kept apart from the faults: a printer at work has no fault but is not ready for
        // another ticket.
        SetTicketPrinterReady(has && fault == kPrinterCanPrint && !busy);
        SetLastTicketText(acceptor->GetLastTicket());
        if (acceptor->TakeTicketPrinted())
            SetTicketPrinted();
    }
    TSASModule::Poll();
    return 0;
}

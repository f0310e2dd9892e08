// The attendant key system's money: the handpay the station waits in, the attendant payout and
// the attendant pay-in, booked through the game client's ledger.
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "db/LogText.h"
#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/locks/TLocks.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"

namespace {

// "Entering HANDPAY MODE" goes out plain with the user level 3.
constexpr int32_t kLogHandpay = 769;

} // namespace

// Looks the ledger up afresh on each call, from the balance manager the game client has at that
// moment. A null result does not stop the payout arithmetic: StartHandpay, AddPayoutAmount and
// PreparePayout then reckon with a cash-out amount of 0, PayoutCommit leaves its outcome unbooked
// and BookPayin returns -1.
IAttendantLedger* TAdminKeySystem::Ledger()
{
    IAttendantLedger* ledger = mpGameClient ? IAttendantLedger::Of(mpGameClient->GetBalanceManager()) : nullptr;
    if (!ledger)
        Logf(LOG_ERROR, 0, "Attendant money: the game client has no ledger for attendant bookings");
    return ledger;
}

// Returns a copy, so a split computed from it works on one consistent reading of the credit even
// if the balance changes meanwhile.
credit::CreditArray TAdminKeySystem::PlayerCredits()
{
    TBalanceManager* balance = mpGameClient ? mpGameClient->GetBalanceManager() : nullptr;
    return balance ? balance->GetCredits() : credit::CreditArray();
}

// Does nothing without a game client, so the payout methods can call it without checking first.
void TAdminKeySystem::SetStationLock(uint32_t id, bool locked)
{
    if (!mpGameClient)
        return;
    if (locked)
        mpGameClient->GetLocks().Lock(id);
    else
        mpGameClient->GetLocks().Unlock(id);
}

// Sender and owner texts come from outside the module and pass through dblog::Printable before
// they reach a log line.
std::string TAdminKeySystem::DescribeOrigin(const AttendantOrigin& origin)
{
    switch (origin.kind) {
    case AttendantOrigin::Kind::RegisteredCommand:
        return "command from '" + dblog::Printable(origin.sender) + "'";
    case AttendantOrigin::Kind::Host:
        return "host link '" + dblog::Printable(origin.sender) + "'";
    case AttendantOrigin::Kind::CommandFile:
        return "command file '" + dblog::Printable(origin.sender) + "' (owner " + dblog::Printable(origin.owner) + ")";
    case AttendantOrigin::Kind::Key:
    default: {
        const TAdminKey key = GetCurrentKey();
        // Without a programmed key present the text names the identity removed last. If key 3 is
        // pulled and the payout is committed within the grace time, the line reads "key 3 (Name),
        // just removed".
        if (key.mNumber != TAdminKey::kNone)
            return "key " + std::to_string(key.mNumber) + " (" + key.mDescription + ")";
        // GetCurrentKey handed out a copy, but mPreviousKey is read in place, so its number and
        // description need the mutex to belong to the same key.
        std::lock_guard<std::recursive_mutex> lock(mKeyMutex);
        return "key " + std::to_string(mPreviousKey.mNumber) + " (" + mPreviousKey.mDescription + "), just removed";
    }
    }
}

bool TAdminKeySystem::MayMoveMoney(const AttendantOrigin& origin, const char* what)
{
    // Starts as refused, so a kind that the switch does not list moves no money.
    bool may = false;
    switch (origin.kind) {
    case AttendantOrigin::Kind::Key:
        // With grace: an attendant who pulls the key just before confirming still counts as
        // authenticated for the keep-authenticated delay.
        may = IsAuthenticated(true);
        break;
    case AttendantOrigin::Kind::RegisteredCommand:
    case AttendantOrigin::Kind::Host:
    case AttendantOrigin::Kind::CommandFile:
        // The command queue hands over money commands only from registered instances; the host
        // link is the casino's own line; the file command service only files that passed its
        // directory and owner checks.
        may = !origin.sender.empty();
        break;
    }
    if (!may)
        Logf(LOG_OPERATOR | LOG_WARN, 0,
             "Attendant %s refused: no authenticated attendant key and no trusted origin (%s)", what,
             origin.kind == AttendantOrigin::Kind::Key ? "key" : "unnamed sender");
    return may;
}

// ---- handpay and payout -------------------------------------------------------------------------

int TAdminKeySystem::StartHandpay(int64_t amount, int32_t kind, const std::string& text)
{
    // Returns 1 when the station now waits in a handpay and 0 when there is nothing to cash out.
    // In the second case no lock, total or text has changed, and the message appears only if a
    // definite amount was asked for.
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    if (cashout <= 0) {
        if (amount != 0)
            game::PostAction("MessageCannotHandpayRestricted", 0);
        return 0;
    }
    // Caps a request at what can be cashed out: 5000 asked with 3000 available becomes 3000.
    // Negative amounts pass this line unchanged.
    if (amount > cashout)
        amount = cashout;
    Logf(kLogHandpay, 0, "Entering HANDPAY MODE");
    // A pending handpay keeps its total and a positive amount adds to it; a negative amount
    // replaces it.
    if (!mHandpayPending || amount < 0)
        ClearPayout();
    // An amount of 0 asks for the whole cash-out amount.
    if (amount == 0)
        amount = cashout;
    // The sign has done its work above and is dropped here. An amount of -1 therefore arrives as 1
    // credit and is not taken for AddPayoutAmount's "whole cash-out amount" mark.
    AddPayoutAmount(amount < 0 ? -amount : amount);
    PreparePayout();
    SetStationLock(kHandpayLock, true);
    mHandpayPending = true;
    mHandpayText = text;
    mHandpayKind = kind;
    // Posted last, so that a handler finds the lock, text and kind already set. The action carries
    // the whole total, including earlier amounts and owed wins, not just the amount of this call.
    game::PostAction(kind == HANDPAY_WIN ? "DoHandpayJP" : "DoHandpay", mPayoutTotal);
    return 1;
}

// Falls back to the owed wins instead of 0, so the total remains the sum of the split and the owed
// wins. With a split of 2000 and owed wins of 5000 the total goes from 7000 to 5000.
void TAdminKeySystem::ClearPayout()
{
    // Owed wins are not the credit's: only their payout ends them.
    mPayoutTotal = GetOwedWinCredits();
    mPayoutCredits.Clear();
}

// Summed from the list on each call. Whoever changes mOwedWins must bring mPayoutTotal into line
// as well, because AddPayoutAmount and PreparePayout subtract this sum from the total to find the
// part that comes off the credit.
int64_t TAdminKeySystem::GetOwedWinCredits() const
{
    int64_t owed = 0;
    for (const OwedWin& o : mOwedWins)
        owed += o.win.credits;
    return owed;
}

// Writes one line per win: credits, credit type, jackpot level, share in cents, name. A win
// "Big;Win" of 5000 credits with type 1, level 2 and share 300 becomes "5000;1;2;300;Big Win".
// ParseOwedWins reads the same order, so the two must change together.
std::string TAdminKeySystem::OwedWinsText(const std::vector<OwedWin>& wins)
{
    std::string text;
    for (const OwedWin& o : wins) {
        std::string name = o.win.name;
        // A line break inside a name would split the record in two, so separators in it become
        // spaces.
        for (char& c : name)
            if (c == ';' || c == '\n' || c == '\r')
                c = ' ';
        text += std::to_string(o.win.credits) + ";" + std::to_string(o.win.creditType) + ";" +
                std::to_string(o.jackpotLevel) + ";" + std::to_string(o.shareCents) + ";" + name + "\n";
    }
    return text;
}

// The reverse of OwedWinsText. A line that cannot be read is logged as critical and skipped, so
// one damaged record does not hide the wins after it.
std::vector<TAdminKeySystem::OwedWin> TAdminKeySystem::ParseOwedWins(const std::string& text)
{
    std::vector<OwedWin> wins;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack its line break; it then runs to the end of the text, and the next
        // position lies past the end, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        OwedWin o;
        char name[128] = {};
        long long credits = 0, share = 0;
        int type = 0, level = 0;
        // Five fields must be found and the credits must be positive, as StartWinHandpay takes no
        // other win. The name comes last and may contain spaces; the width of 127 leaves room for
        // the terminator in the buffer, so a longer name is cut.
        if (std::sscanf(line.c_str(), "%lld;%d;%d;%lld;%127[^\n]", &credits, &type, &level, &share, name) != 5 ||
            credits <= 0) {
            Logf(LOG_CRITICAL, 0, "Owed win handpays: a line of %s cannot be read: '%s'", kOwedWinsParam,
                 dblog::Printable(line).c_str());
            continue;
        }
        o.win.credits = credits;
        o.win.creditType = type;
        o.win.name = name;
        o.jackpotLevel = level;
        o.shareCents = share;
        wins.push_back(o);
    }
    return wins;
}

// Writes the complete list in place of the stored text, so the list must already hold the new win
// when this is called.
bool TAdminKeySystem::StoreOwedWins()
{
    if (!mpDBManager || !gApplication)
        return false;
    const std::string station = gApplication->GetAppId();
    const std::string text = OwedWinsText(mOwedWins);
    // The task holds its own copies of the station and the text, because it may still run after
    // the bounded wait here has ended.
    const TaskResult<int> stored = mpDBManager->ExecuteChecked<TGameDBSrv, int>(
        [station, text](TGameDBSrv* p, auto&, auto&) {
            return p->_SetParam(station, ModuleName, kOwedWinsParam, text, "Owed win handpays",
                                "Wins the station owes the player, paid by the attendant", 0, false)
                           .refusal.empty()
                       ? 1
                       : 0;
        },
        0, mpDBManager->callerWaitMs.load());
    // Both are needed: the transaction was committed, and _SetParam did not refuse the value. A
    // timeout counts as not stored, although the write may still go through later.
    return stored.Committed() && stored.Value() == 1;
}

// Needs at least one owed win, as it reads the last one. Both callers see to that.
void TAdminKeySystem::ShowOwedHandpay()
{
    const OwedWin& last = mOwedWins.back();
    // A split prepared without a pending handpay is dropped; the split of a pending handpay stays
    // and is paid together with the wins.
    if (!mHandpayPending)
        mPayoutCredits.Clear();
    // Computed anew from its two parts instead of adding the new win, so no win is counted twice.
    // A pending split of 2000 and owed wins of 5000 and 1000 give 8000.
    mPayoutTotal = mPayoutCredits.Sum() + GetOwedWinCredits();
    Logf(kLogHandpay, 0, "Entering HANDPAY MODE");
    SetStationLock(kHandpayLock, true);
    mHandpayPending = true;
    // The newest win's name and kind replace those of a handpay that was already pending.
    mHandpayText = last.win.name;
    mHandpayKind = HANDPAY_WIN;
    game::PostAction("DoHandpayJP", mPayoutTotal);
}

// Records the win, stores the list, then shows the handpay. A failed store does not stop the
// handpay: the player is still owed the money, and the log line says that the record would not
// survive a stop.
int TAdminKeySystem::StartWinHandpay(const credit::WinByHand& win, int32_t jackpotLevel, int64_t shareCents)
{
    if (win.credits <= 0)
        return 0;
    mOwedWins.push_back(OwedWin{win, jackpotLevel, shareCents});
    const bool stored = StoreOwedWins();
    Logf(LOG_ERROR, 0,
         "Handpay of the win '%s' of %" PRId64 " credits: the credit could not take it, the attendant pays it by hand%s",
         dblog::Printable(win.name).c_str(), win.credits,
         stored ? "" : " (NOT STORED: a stop before it is paid loses it)");
    ShowOwedHandpay();
    return 1;
}

void TAdminKeySystem::RestoreOwedWins()
{
    // Wins already in the list are kept; reading the stored text now would replace them. This also
    // makes a repeated call harmless while wins are waiting.
    if (!mOwedWins.empty() || !mpDBManager || !gApplication)
        return;
    const std::string station = gApplication->GetAppId();
    const TaskResult<std::string> read = mpDBManager->ExecuteChecked<TGameDBSrv, std::string>(
        [station](TGameDBSrv* p, auto&, auto&) { return p->GetParamString(station, kOwedWinsParam); }, std::string(),
        mpDBManager->callerWaitMs.load());
    // The list stays empty after a failed read, so a later call passes the check above and tries
    // again.
    if (!read.Committed()) {
        Logf(LOG_ERROR, 0, "Owed win handpays could not be read (%s): they are shown when the database answers",
             kOwedWinsParam);
        return;
    }
    mOwedWins = ParseOwedWins(read.Value());
    if (mOwedWins.empty())
        return;
    for (const OwedWin& o : mOwedWins)
        Logf(LOG_ERROR, 0, "Handpay of the win '%s' of %" PRId64 " credits, owed since before the start, waits for the "
                           "attendant",
             dblog::Printable(o.win.name).c_str(), o.win.credits);
    ShowOwedHandpay();
}

// Changes the total but not the split, so PreparePayout has to follow before a commit.
int TAdminKeySystem::AddPayoutAmount(int64_t amount)
{
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    const int64_t owed = GetOwedWinCredits();
    // Replaces the credit part of the total instead of adding to it, and keeps the owed wins.
    if (amount == -1) {
        mPayoutTotal = owed + cashout;
        return 0;
    }
    // The limit applies to the credit part alone. With owed wins of 5000, a total of 7000 and a
    // cash-out amount of 3000, adding 1000 is accepted (2000 + 1000 = 3000), while 1500 is refused
    // and the total stays 7000.
    if (amount < 0 || mPayoutTotal - owed + amount > cashout)
        return -1;
    mPayoutTotal += amount;
    return 0;
}

int TAdminKeySystem::PreparePayout()
{
    // The owed wins are paid besides the split: it covers what comes off the credit.
    const int64_t fromCredit = mPayoutTotal - GetOwedWinCredits();
    // A total made up of owed wins alone needs no split; PayoutCommit passes the wins to the
    // ledger on their own.
    if (fromCredit <= 0)
        return 0;
    mPayoutCredits.Clear();
    IAttendantLedger* ledger = Ledger();
    const int64_t cashout = ledger ? ledger->GetCashoutAmount(false) : 0;
    // The cash-out amount is read again, as the credit may have changed since the total was put
    // together. With 1000 cashable, 500 non-restricted and 1200 to pay, the split becomes 1000 and
    // 200, and nothing remains.
    int64_t remaining = std::min(fromCredit, cashout);
    const credit::CreditArray credits = PlayerCredits();
    // Cashable credit first, then non-restricted; restricted credit is never paid out.
    const int64_t cashable = std::max<int64_t>(0, std::min(credits.Get(credit::CASHABLE), remaining));
    mPayoutCredits.Ref(credit::CASHABLE) = cashable;
    remaining -= cashable;
    const int64_t nonRestricted = std::max<int64_t>(0, std::min(credits.Get(credit::NON_RESTRICTED), remaining));
    mPayoutCredits.Ref(credit::NON_RESTRICTED) = nonRestricted;
    remaining -= nonRestricted;
    if (remaining == 0)
        return 0;
    // Reached when the two credit kinds together do not cover the amount. With 1400 to pay, 1000
    // cashable and 300 non-restricted, 100 remains: no partial split is kept, and the total stays
    // as it was.
    Logf(LOG_WARN, 0, "Cannot initiate payout - configured payout total(%" PRId64 ") exceeds payout balance(%" PRId64 ").",
         mPayoutTotal, cashout);
    mPayoutCredits.Clear();
    return 1;
}

void TAdminKeySystem::CancelPayout()
{
    // Announced before ClearPayout, which empties the split whose sum the action carries. A payout
    // without a credit part is cancelled without an announcement.
    if (mPayoutTotal != 0 && !mPayoutCredits.IsZero())
        game::PostAction(mHandpayPending ? "OnAttendantHandpayCanceled" : "OnAttendantCancelPayout",
                         mPayoutCredits.Sum());
    ClearPayout();
    // The credit part is gone by now, but with wins still owed the handpay stays pending and the
    // station stays locked.
    if (!mOwedWins.empty()) {
        // What the station owes cannot be cancelled: the handpay waits for it.
        Logf(LOG_WARN, 0, "Handpay cancelled; the owed wins of %" PRId64 " credits still wait for the attendant",
             GetOwedWinCredits());
        return;
    }
    mHandpayPending = false;
    SetStationLock(kHandpayLock, false);
}

// Returns -1 before touching anything when disabled or refused, and 0 in all other cases, so 0
// does not mean paid: a caller that must know passes booking. Pays what PreparePayout split plus
// the owed wins. Afterwards a booked or refused payout loses its split, while one the database
// failed keeps everything for another commit.
int TAdminKeySystem::PayoutCommit(const AttendantOrigin& origin, const credit::JoinedWork& also,
                                  credit::Booking* booking)
{
    credit::Booking outcome;   // not booked until it is
    if (!IsEnabled() || !MayMoveMoney(origin, "payout")) {
        if (booking)
            *booking = outcome;
        return -1;
    }
    if (mPayoutTotal != 0) {
        IAttendantLedger* ledger = Ledger();
        // Kept aside because mHandpayPending is rewritten below, before the method is done, and
        // the joined work needs the value as it was at the commit.
        const bool handpay = mHandpayPending;
        const bool externalBonus = mHandpayKind == HANDPAY_WIN &&
                                   (mHandpayText == "External Bonus" || mHandpayText == "External Bonus Handpay");
        // The handpay meters and the caller's work go into the payout's one transaction.
        TCounterSystem* counters = mpCounterSystem;
        // The owed wins' level meters and the end of their record join it too.
        const std::vector<OwedWin> owed = mOwedWins;
        std::vector<credit::WinByHand> wins;
        for (const OwedWin& o : owed)
            wins.push_back(o.win);
        // The joined work captures copies and plain pointers, not the module itself, since it runs
        // on the DB thread while these fields belong to the main thread.
        TDBManager* db = mpDBManager;
        const std::string station = gApplication ? gApplication->GetAppId() : std::string();
        const credit::JoinedWork joined = [counters, handpay, externalBonus, also, owed, db, station](int64_t credits) {
            if (counters && handpay)
                counters->IncrementCounter(meters::AttendantHandpay, credits);
            if (counters && externalBonus)
                counters->IncrementCounter(kExternalBonusMeter, credits);
            // A level of 0 means that no jackpot meters belong to the win. For a win with a level,
            // a missing counter system or a failed count undoes the whole payout, so that money
            // and meters cannot disagree.
            for (const OwedWin& o : owed)
                if (o.jackpotLevel > 0 && (!counters || counters->IncrementJackpotWinCounters(o.jackpotLevel, o.shareCents) != 0))
                    throw RollbackTransaction("jackpot meters not counted with the handpay");
            if (!owed.empty()) {
                // On the DB thread inside the payout's task: in place, in its transaction.
                const int cleared = db ? db->ExecuteSync<TGameDBSrv, int>(
                                             [&](TGameDBSrv* p, auto&, auto&) {
                                                 return p->_SetParam(station, ModuleName, kOwedWinsParam, std::string(),
                                                                     std::string(), std::string(), 0, false)
                                                                .refusal.empty()
                                                            ? 1
                                                            : 0;
                                             },
                                             0)
                                       : 0;
                // A record left behind would bring the win back through RestoreOwedWins after a
                // restart, to be paid a second time. The payout is therefore undone when the
                // record cannot be cleared.
                if (cleared != 1)
                    throw RollbackTransaction("owed wins not cleared with their payout");
            }
            // The caller's work may be an empty function, which must not be called.
            if (also)
                also(credits);
        };
        // Each kind leaves as the credit type it was: its money record says so, as every other does.
        struct KindOut {
            int kind;
            int32_t moneyType;
            int32_t creditType;
        };
        // Kinds without credits are left out. A split of 1000 cashable and 200 non-restricted
        // gives two parts; one with cashable credit alone gives one.
        std::vector<credit::PayoutPart> parts;
        for (const KindOut& k : {KindOut{credit::CASHABLE, kCashableKeyMoney, credit::CT_CASHABLE},
                                 KindOut{credit::NON_RESTRICTED, kNonRestrictedKeyMoney, credit::CT_NON_RESTRICTED}})
            if (mPayoutCredits.Get(k.kind) > 0)
                parts.push_back(credit::PayoutPart{k.moneyType, mPayoutCredits.Get(k.kind), k.creditType});
        // Every kind and every owed win is one payout: a stop between them could pay one and not
        // the other.
        if (parts.empty() && wins.empty()) {
            // A total with neither split nor owed wins leaves the ledger nothing to book. It
            // counts as finished, so a waiting handpay ends instead of staying pending.
            outcome.end = credit::Booking::End::Booked;
            outcome.result = 0;
        } else if (ledger) {
            outcome = ledger->PayOUTParts(parts, joined, wins);
        }
        // The stored record was cleared in the booking's transaction, so the list in memory may go
        // only once that is booked.
        if (outcome.Booked())
            mOwedWins.clear();
        // Leaves early on purpose: the total, split, pending flag and both station locks stay as
        // they are, which is what lets the same payout be committed again.
        if ((!parts.empty() || !wins.empty()) && outcome.end == credit::Booking::End::NotBooked) {
            // Nothing refused the payout, the database failed it: the money is still owed, and the
            // handpay waits to be committed again.
            Logf(LOG_OPERATOR | LOG_ERROR, 0,
                 "Attendant %s of %" PRId64 " credits not booked (origin: %s); it stays pending",
                 handpay ? "handpay" : "payout", mPayoutTotal, DescribeOrigin(origin).c_str());
            if (booking)
                *booking = outcome;
            return 0;
        }
        const int64_t paid = outcome.Booked() ? outcome.credits : 0;
        if (paid != 0) {
            Logf(LOG_OPERATOR | LOG_INFO, 0, "Attendant %s of %" PRId64 " credits paid; origin: %s",
                 handpay ? "handpay" : "payout", paid, DescribeOrigin(origin).c_str());
            game::PostAction("OnPayOutCompleted", paid);
            game::PostAction(handpay ? "OnAttendantHandpayDone" : "OnAttendantPayout", paid);
        } else {
            game::PostAction("MessageCannotHandpayRestricted", 0);
        }
        // Owed wins a refused payout left unpaid keep the handpay waiting.
        mHandpayPending = !mOwedWins.empty();
        // The handpay lock follows the pending flag: released after a paid handpay, held while
        // owed wins remain.
        SetStationLock(kHandpayLock, mHandpayPending);
    } else {
        outcome.end = credit::Booking::End::Booked;
        outcome.result = 0;
        game::PostAction("MessageCannotPayoutZero", 0);
    }
    // Reached by paid, refused and zero payouts alike. Refused origins and payouts the database
    // failed returned earlier and leave this lock untouched.
    SetStationLock(kGeneralLock, false);
    ClearPayout();
    if (booking)
        *booking = outcome;
    return 0;
}

// ---- pay-in ------------------------------------------------------------------------------------

double TAdminKeySystem::AddPayinAmount(double amount)
{
    // A limit of 0 means no limit. With a limit of 500 and 450 collected, adding 100 adds 50. A
    // total already above the limit is brought down to it, as the difference is then negative.
    if (mMaxPayin > 0 && mPayinTotal + amount > static_cast<double>(mMaxPayin))
        amount = static_cast<double>(mMaxPayin) - mPayinTotal;
    mPayinTotal += amount;
    return mPayinTotal;
}

// Leaves the collected total in place even after a successful booking; ResetPayinTotal has to be
// called before the next collection, or the same amount would be paid in again.
int TAdminKeySystem::AttendantPayin()
{
    if (!IsEnabled() || !MayMoveMoney(AttendantOrigin::AttendantKey(), "pay-in"))
        return 0;
    if (!(mPayinTotal > 0))
        return -1;
    // Checked again at booking, because AddPayinAmount applied the limit that held while the
    // amounts were being collected.
    if (mMaxPayin > 0 && mPayinTotal > static_cast<double>(mMaxPayin)) {
        Logf(LOG_OPERATOR | LOG_WARN, 0,
             "Attendant pay-in of %s refused: above ATTENDANT_MAX_PAYIN (%" PRId64 "); origin: %s",
             MyUtils::FormatMoney(mPayinTotal).c_str(), mMaxPayin, DescribeOrigin(AttendantOrigin::AttendantKey()).c_str());
        return -1;
    }
    return BookPayin(mPayinTotal, AttendantOrigin::AttendantKey());
}

int TAdminKeySystem::AttendantPayinAmount(double amount, const AttendantOrigin& origin)
{
    if (!IsEnabled())
        return 0;
    // Written as a negated comparison so that NaN is refused too. Infinity needs its own test, as
    // without a configured limit nothing further down would stop it.
    if (!(amount > 0) || !std::isfinite(amount))
        return -1;
    if (!MayMoveMoney(origin, "pay-in"))
        return -1;
    if (mMaxPayin > 0 && amount > static_cast<double>(mMaxPayin)) {
        Logf(LOG_OPERATOR | LOG_WARN, 0,
             "Attendant pay-in of %s refused: above ATTENDANT_MAX_PAYIN (%" PRId64 "); origin: %s",
             MyUtils::FormatMoney(amount).c_str(), mMaxPayin, DescribeOrigin(origin).c_str());
        return -1;
    }
    return BookPayin(amount, origin);
}

// Relies on its callers for the enabled, origin and limit checks; it makes none of its own.
int TAdminKeySystem::BookPayin(double amount, const AttendantOrigin& origin)
{
    IAttendantLedger* ledger = Ledger();
    // -1 marks that the ledger reported no credits; the amount is then converted below for the log
    // line and the action.
    int64_t credits = -1;
    // The credits the ledger assigned count on the attendant pay-in meter, in the pay-in's own
    // transaction.
    TCounterSystem* counters = mpCounterSystem;
    const credit::JoinedWork meter = [counters](int64_t assigned) {
        if (counters)
            counters->IncrementCounter(meters::AttendantIn, assigned);
    };
    // On failure nothing is logged as paid in and no action goes out, so listeners hear of a
    // pay-in only after the ledger has accepted it.
    if (!ledger || ledger->PayIN(kCashableKeyMoney, amount, 1, &credits, false, meter) != 0)
        return -1;
    if (credits < 0)
        credits = mpGameClient ? mpGameClient->MoneyToCredits(amount) : 0;
    // In the station's number format, as every other amount of the operator activity log.
    Logf(LOG_OPERATOR | LOG_INFO, 0, "Attendant pay-in of %s (%" PRId64 " credits) paid in; origin: %s",
         MyUtils::FormatMoney(amount).c_str(), credits, DescribeOrigin(origin).c_str());
    game::PostAction("OnAttendantPayin", credits);
    return 0;
}

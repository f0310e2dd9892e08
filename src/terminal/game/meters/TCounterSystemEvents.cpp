// The meters the counter system books for the cabinet's events, and the groups of meters booked
// together. The meters of money (bills, jackpot and bonus-spin wins, attendant money) are not booked
// on the actions that announce the money: they are groups the ledger's caller joins to the money's
// own transaction (credit/JoinedWork.h), so a stop cannot separate the money and its meters.
#include <cinttypes>
#include <cstdint>
#include <limits>

#include "fwk/app/TApplication.h"
#include "game/meters/TCounterSystemDetail.h"

using namespace meters;
using wsfwk_sdl2::TahMemberLarge;
using wsfwk_sdl2::TApplication;

namespace {

// The id itself travels in the handler's user pointer, so nothing has to be allocated or freed for
// it. The result is a number, not an address to dereference; IdOf turns it back.
void* IdAsUser(CounterId id)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(id));
}

CounterId IdOf(void* user)
{
    return static_cast<CounterId>(reinterpret_cast<intptr_t>(user));
}

} // namespace

// Binds each event to one handler and one meter id, so an event that changes two meters is added
// twice. PowerUP resets GamesSincePowerUp and adds 1 to PowerUpCounter as two separately queued
// tasks, so one can succeed without the other.
void TCounterSystem::RegisterHandlers(TApplication* app)
{
    using Method = TahMemberLarge<TCounterSystem>::Method;
    auto add = [&](const char* action, Method method, CounterId id, wsfwk_sdl2::ActionHandleType queue) {
        app->AddActionListener(action, new TahMemberLarge<TCounterSystem>(this, method, IdAsUser(id)), queue);
    };
    const auto q2 = wsfwk_sdl2::AHT_MAIN_END;
    add("PowerUP", &TCounterSystem::aaOnCounterReset, GamesSincePowerUp, q2);
    for (const char* door : {"doorCloseBig", "doorCloseSmall", "doorCloseLogic"})
        add(door, &TCounterSystem::aaOnCounterReset, GamesSinceDoorClosure, q2);
    // The big and the small door share one meter, which the poll sums with DepositBoxDoorOpen for
    // cabinet counter 6.
    add("doorOpenBig", &TCounterSystem::aaOnCounterIncrement, ExternalDoorsOpen, q2);
    add("doorOpenSmall", &TCounterSystem::aaOnCounterIncrement, ExternalDoorsOpen, q2);
    add("doorOpenLogic", &TCounterSystem::aaOnCounterIncrement, LogicDoorOpen, q2);
    add("doorOpenDepositBox", &TCounterSystem::aaOnCounterIncrement, DepositBoxDoorOpen, q2);
    add("PowerUP", &TCounterSystem::aaOnCounterIncrement, PowerUpCounter, q2);
    add("BillStackerOpen", &TCounterSystem::aaOnCounterIncrement, StackerRemove, q2);
    add("BillStackerClosed", &TCounterSystem::aaOnCounterReset, BillsInStacker, q2);
    add("BillStackerClosed", &TCounterSystem::aaOnCounterReset, BillsInStackerCredits, q2);
}

void TCounterSystem::aaOnCounterIncrement(const std::string&, void*, void* user)
{
    const CounterId id = IdOf(user);
    if (!mLoaded) return;
    int32_t game = 0;
    // Guard runs before queueing, so the count goes to the counter game at the time of the event,
    // even if the database answers much later.
    if (Guard(id, 1, game) != 0) return;
    QueueBooking([this, id, game](TGameDBSrv* p) { BookMeter(p, id, 1, game, +1, nullptr); });
}

void TCounterSystem::aaOnCounterReset(const std::string&, void*, void* user)
{
    const CounterId id = IdOf(user);
    if (id <= 0 || !mLoaded || !IsValidMeter(id, 0)) return;
    // Only the row of game 0 is reset; what was booked under another game stays.
    QueueBooking([this, key = MakeCounterKey(id, 0)](TGameDBSrv* p) {
        // A refused reset leaves before mPending is touched, so the old value stays known and no
        // update is announced.
        if (p->ResetDigitalCounter(ClientId(), key) != 0) return;
        mPending.Set(key, 0);
        mPending.AfterCommit([this, key] { PostUpdated(key); });
    });
}

int TCounterSystem::IncrementBillCounters(int64_t value)
{
    const int64_t credits = MoneyToCredits(value);
    std::vector<Booking> bookings = {{BillsInStacker, 1, +1},
                                     {BillsInStackerCredits, credits, +1},
                                     {BillsTotalCredits, credits, +1},
                                     {BillsTotalCurrency, value, +1}};
    // A value without a denomination meter gives 0 here; the other four meters are still booked.
    if (CounterId denomination = BillDenominationCounter(value)) bookings.push_back({denomination, 1, +1});
    return BookTogether(bookings);
}

int TCounterSystem::IncrementJackpotWinCounters(int32_t level, int64_t cents)
{
    // Zero cents returns before the level is checked, so it gives 0 even for a level outside 1..5.
    if (cents == 0) return 0;
    if (level < 1 || level > 5) {
        Logf(LOG_ERROR, LogCode(), "Meters: no jackpot level %d", level);
        return -1;
    }
    // Win and count meters alternate: level 3 books its credits on JackpotLevel1Win + 4 and its
    // count on JackpotLevel1Win + 5.
    const CounterId meter = JackpotLevel1Win + 2 * (level - 1);
    return BookTogether({{meter, CentsToCredits(cents), +1}, {meter + 1, 1, +1}});
}

// With 0 credits Guard leaves the win meter out, but the spin itself is still counted.
int TCounterSystem::IncrementBonusSpinCounters(int64_t credits)
{
    return BookTogether({{BonusSpinWin, credits, +1}, {BonusSpinWinQty, 1, +1}});
}

int TCounterSystem::BookTogether(const std::vector<Booking>& bookings)
{
    if (!mLoaded) return -1;
    // Shared with the task, because a caller on the main or draw thread may stop waiting and
    // return while the booking is still queued. The bookings are copied into the task for the same
    // reason.
    auto outcome = std::make_shared<Outcome>();
    // On the DB thread the commit comes only after this method has returned, so committed is still
    // false when Result looks at it; nested lets Result tell that from a failed commit.
    const bool nested = mpDBManager->IsDBThread();
    outcome->waiting = !RunBooking([this, bookings, outcome](TGameDBSrv* p) {
        outcome->failing = 0;
        for (const Booking& b : bookings) {
            int32_t game = 0;
            // Skips this booking only; the rest of the group goes on. Negative ids, which
            // IncrementCounter accepts down to -15, are left out here.
            if (b.id < 0 || Guard(b.id, b.counts, game) != 0) continue;
            BookMeter(p, b.id, b.counts, game, b.sign, outcome.get());
        }
        mPending.AfterCommit([outcome] { outcome->committed = true; });
    });
    return Result(*outcome, nested, bookings.empty() ? 0 : bookings.front().id);
}

// Gives every listed meter the same positive amount and keeps the direction in sign: 500 credits
// taken back become {id, 500, -1} for each id. An id listed twice would be booked twice.
int TCounterSystem::BookGroup(const std::vector<CounterId>& ids, uint64_t amount, int sign)
{
    if (amount == 0) return 0;
    // Above the signed 64-bit maximum the cast below would turn the amount negative, so the whole
    // group is refused before a task is made.
    if (amount > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        Logf(LOG_ERROR, LogCode(), "Meters: an amount of %" PRIu64 " credits cannot be booked", amount);
        return -1;
    }
    std::vector<Booking> bookings;
    for (CounterId id : ids)
        bookings.push_back({id, static_cast<int64_t>(amount), sign});
    return BookTogether(bookings);
}

int TCounterSystem::IncrementPayINCounters(uint64_t amount, int32_t moneyType)
{
    return BookGroup(PayInCounters(moneyType), amount, +1);
}

// Uses the same meter list as the increment, so money is taken back from the right meters only
// when moneyType is the one it was booked with.
int TCounterSystem::DecrementPayINCounters(uint64_t amount, int32_t moneyType)
{
    return BookGroup(PayInCounters(moneyType), amount, -1);
}

int TCounterSystem::IncrementPayOUTCounters(uint64_t amount, int32_t moneyType)
{
    return BookGroup(PayOutCounters(moneyType), amount, +1);
}

int TCounterSystem::DecrementPayOUTCounters(uint64_t amount, int32_t moneyType)
{
    return BookGroup(PayOutCounters(moneyType), amount, -1);
}

int TCounterSystem::IncrementBetsCounters(uint64_t amount)
{
    return BookGroup(BetsCounters(), amount, +1);
}

// Lowering a source meter never turns a cabinet counter back: the poll passes on nothing until the
// source again exceeds what was already passed on.
int TCounterSystem::DecrementBetsCounters(uint64_t amount)
{
    return BookGroup(BetsCounters(), amount, -1);
}

int TCounterSystem::IncrementWinsCounters(uint64_t amount)
{
    return BookGroup(WinsCounters(), amount, +1);
}

int TCounterSystem::DecrementWinsCounters(uint64_t amount)
{
    return BookGroup(WinsCounters(), amount, -1);
}

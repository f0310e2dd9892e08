/*
 * Reads and resets the meters behind the periodic counters page. A key's counter id is mapped to a
 * group of four consecutive meters; ReadFigures then fills one block from the counter system and
 * one from the database's global rows, and adds the time since which the station's group counts.
 * ResetGroupInTask clears the same kind of group and stores the current credit as its opening
 * balance, which later profit figures are measured against. A failed read becomes an unknown
 * figure, whereas a failed step of a reset throws so that the whole transaction is undone.
 */
#include "menu/money/CountersPage.h"

#include "db/RollbackTransaction.h"
#include "db/TGameDBSrv.h"
#include "fwk/core/TParamMan.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"

#include <limits>

namespace counterspage {

namespace {

constexpr int32_t kFirstBalanceMeter = 10;
constexpr int32_t kLastBalanceMeter = 15;

// 0 marks an id without a group of its own: ShownGroup turns it into 105, ResetGroup hands it on
// as "no reset".
int32_t GroupOfKnownId(int32_t keyCounterId)
{
    switch (keyCounterId) {
    case 1: return 101;
    case 2: return 105;
    case 5: return 201;
    case 6: return 205;
    default: return 0;
    }
}

// The figures of a block from the reads of its meters (a sum for the balance); the opening
// balance is read apart (ReadOpening).
template <class Read>
void FillBlock(Block& block, int32_t group, Read read)
{
    // One balance meter that cannot be read makes the whole balance unknown, since a partial sum
    // would look like a real figure.
    int64_t balance = 0;
    bool balanceKnown = true;
    for (int32_t id = kFirstBalanceMeter; id <= kLastBalanceMeter; ++id) {
        int64_t v = -1;
        if (read(id, v, false))
            balance += v;
        else
            balanceKnown = false;
    }
    block.value[Block::BALANCE] = balanceKnown ? balance : -1;
    block.known[Block::BALANCE] = balanceKnown;
    for (int row = Block::IN; row <= Block::WIN; ++row) {
        int64_t v = -1;
        // Rows start at IN = 1, so group 105 gives meter 105 for In and 105 + 4 - 1 = 108 for Win.
        block.known[row] = read(group + row - Block::IN, v, row == Block::WIN);
        block.value[row] = block.known[row] ? v : -1;
    }
}

} // namespace

void ReadOpening(TGameDBSrv* provider, const std::string& client, int32_t group, Block& block)
{
    int64_t opening = 0;
    const int r = provider != nullptr
                      ? provider->GetOpeningBalance(client, group, meters::OpeningBalanceCounter(group), &opening)
                      : -4;
    // 1 means an opening balance was found and 0 that none was kept. Other results, such as the -4
    // used without a provider, leave both flags false, which the page shows as a failed read.
    block.openingKnown = r == 1;
    block.openingNotKept = r == 0;
    block.opening = block.openingKnown ? opening : 0;
}

int32_t ShownGroup(int32_t keyCounterId)
{
    const int32_t group = GroupOfKnownId(keyCounterId);
    return group != 0 ? group : 105;
}

int32_t ResetGroup(int32_t keyCounterId) { return GroupOfKnownId(keyCounterId); }

std::string ResetCaption(const ResetTime& time, const std::string& lastResetCaption)
{
    const bool neverReset = time.kind == ResetTime::Kind::CountingSince || time.kind == ResetTime::Kind::NothingCounted;
    return neverReset ? std::string(kCountingSince) : lastResetCaption;
}

std::string ResetValue(const ResetTime& time, const std::string& notKnown)
{
    switch (time.kind) {
    case ResetTime::Kind::ResetAt:
    case ResetTime::Kind::CountingSince: return time.at;
    case ResetTime::Kind::NothingCounted: return "NOW";
    default: return notKnown;
    }
}

ResetTime ReadResetTime(TGameDBSrv* provider, const std::string& client, int32_t group)
{
    ResetTime time;
    if (provider == nullptr)
        return time;
    // A reset stamps the four meters of the group in one transaction: the Win meter's time is the
    // group's. A meter never reset has no counting-from time (-5).
    constexpr int64_t kNoRow = std::numeric_limits<int64_t>::min();
    // 0 is a valid meter value, so the smallest int64 marks "no row": if it is still there after
    // the call, no value was delivered.
    int64_t value = kNoRow;
    std::string from;
    const int r = provider->GetCounter(client, group + Block::WIN - Block::IN, &value, &from);
    if (r == 0 && value != kNoRow && !from.empty()) {
        time.kind = ResetTime::Kind::ResetAt;
        // Sixteen characters keep the time to the minute: "2026-12-25 18:22:07" becomes
        // "2026-12-25 18:22".
        time.at = from.substr(0, 16);
        return time;
    }
    // No reset time found (-5, or a success without row or time) goes on to ask when counting
    // began. Other errors end here as NotKnown, so that a failed read is not shown as "never
    // reset".
    if (r != 0 && r != -5)
        return time;
    std::string began;
    const int b = provider->GetCountingBegan(client, group, group + 3, &began);
    if (b == 0 && !began.empty()) {
        time.kind = ResetTime::Kind::CountingSince;
        time.at = began.substr(0, 16);
    } else if (b == -5) {
        time.kind = ResetTime::Kind::NothingCounted;
    }
    return time;
}

Figures ReadFigures(TGameDBSrv* provider, TCounterSystem* counters, int32_t keyCounterId,
                    const std::string& station)
{
    Figures f;
    const int32_t group = ShownGroup(keyCounterId);
    if (counters != nullptr)
        FillBlock(f.station, group, [&](int32_t id, int64_t& v, bool) {
            // A negative value is refused too, because -1 stands for "not known" in a block.
            const int r = counters->ReadCounter(id, &v, nullptr, true, 0);
            return r == 0 && v >= 0;
        });
    ReadOpening(provider, station, group, f.station);
    if (provider != nullptr) {
        const std::string& global = wsfwk_sdl2::TParamMan::GlobalId();
        ReadOpening(provider, global, group, f.machine);
        FillBlock(f.machine, group, [&](int32_t id, int64_t& v, bool) {
            constexpr int64_t kNoRow = std::numeric_limits<int64_t>::min();
            int64_t value = kNoRow;
            const int r = provider->GetCounter(global, id, &value, nullptr);
            if (r != 0 && r != -5)
                return false;   // the read failed
            v = value == kNoRow ? 0 : value;   // a meter without a row was never counted
            return true;
        });
    }
    f.reset = ReadResetTime(provider, station, group);
    return f;
}

namespace {

// Keeps the credit standing on the station now (balances 10..15, read from the database within the
// reset's transaction) as the opening balance of the set starting at first.
void KeepOpeningBalanceInTask(TCounterSystem* counters, int32_t first)
{
    int64_t balance = 0;
    for (int32_t id = kFirstBalanceMeter; id <= kLastBalanceMeter; ++id) {
        // An unreadable balance must stop the reset: an opening balance that is too low would
        // distort the profit of the entire new period.
        const int64_t v = counters->GetCounter(id, nullptr, true, 0);
        if (v < 0)
            throw RollbackTransaction("The balance " + std::to_string(id) + " could not be read");
        balance += v;
    }
    const int32_t opening = meters::OpeningBalanceCounter(first);
    // The meter is set to 0 and then raised by the balance, so it ends at exactly that sum: an old
    // opening of 500 and a credit of 1200 leave 1200, not 1700.
    if (counters->ResetCounter(opening, 0) != 0 || counters->IncrementCounter(opening, balance) != 0)
        throw RollbackTransaction("The opening balance " + std::to_string(opening) + " could not be kept");
}

} // namespace

int ResetGroupInTask(TCounterSystem* counters, int32_t keyCounterId, ClearedFigures* cleared)
{
    const int32_t first = ResetGroup(keyCounterId);
    if (first == 0 || counters == nullptr)
        return -1;
    // The old value has to be read before the reset wipes it. A failed read is recorded as -1 and
    // does not stop the reset; a failed reset does.
    for (int32_t id = first; id < first + 4; ++id) {
        if (cleared != nullptr) {
            int64_t held = -1;
            const bool read = counters->ReadCounter(id, &held, nullptr, true, 0) == 0;
            (*cleared)[static_cast<size_t>(id - first)] = read ? held : -1;
        }
        if (counters->ResetCounter(id, 0) != 0)
            throw RollbackTransaction("Counter " + std::to_string(id) + " could not be reset");
    }
    // This runs in the same transaction, so a throw here also takes back the four resets above.
    KeepOpeningBalanceInTask(counters, first);
    return 0;
}

} // namespace counterspage

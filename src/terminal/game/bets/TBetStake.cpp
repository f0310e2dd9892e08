/*
 * Builds one stake: its bet spots, and the limits and chip values read from its own group of
 * parameters. The constructor creates the spots, then has the database module run ReadParameters
 * while it waits, and calls it directly if that run did not complete. These values are read once,
 * except the playboard minimum, which keeps following its parameter through a listener. Listener
 * and stake share a small record guarded by a mutex, and the destructor cuts that link so that a
 * late notification finds no stake to write to.
 */
#include "game/bets/TBetStake.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "db/TDBManager.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "game/GameServices.h"

// The table-minimum listener reaches its stake through this shared record, which the stake
// disarms when it is destroyed: the parameter (and its listener) outlive every stake.
struct TBetStake::MinimumWatch {
    // Held by the listener for its whole update and by the destructor while it disarms, so a stake
    // cannot disappear halfway through a SetPlayboardMin.
    std::mutex mutex;
    TBetStake* stake = nullptr;
    wsfwk_sdl2::TAppParam* param = nullptr;
    int listenerId = 0;
};

namespace {

struct StakeKey {
    const char* key;
    const char* def;
    const char* caption;
    const char* description;
};

const char* const kChipDescription = "Value on the chip, in credits. 0-token for deletion, 33333-Max bet";

// One key of a stake and the bet types it serves: the columns and dozens share a key, and so do
// the three even chances.
struct TypedKey {
    StakeKey key;
    // Unused slots are zero-initialised, and ReadParameters skips type 0. The first slot must be
    // filled because it takes the value that was read.
    int types[3];
};

const TypedKey kMinimals[] = {
    {{"MIN_BET_35_1", "1", "MinimalBet Plain", "Minimum bet on number 35:1"}, {1}},
    {{"MIN_BET_17_1", "1", "MinimalBet Caval", "Minimum bet on two numbers 17:1"}, {2}},
    {{"MIN_BET_11_1", "1", "MinimalBet Transversals", "Minimum bet on three numbers 11:1"}, {3}},
    {{"MIN_BET_8_1", "1", "MinimalBet Carres", "Minimum bet on fourn numbers 8:1"}, {4}},
    {{"MIN_BET_6_1", "2", "MinimalBet Fifth", "Minimum bet on five numbers 6:1 (only double zero)"}, {5}},
    {{"MIN_BET_5_1", "2", "MinimalBet Sestins", "Minimum bet on six numbers 5:1"}, {6}},
    {{"MIN_BET_2_1", "3", "MinimalBet Third", "Minimum bet on twelve numbers 2:1"}, {7, 8}},
    {{"MIN_BET_1_1", "4", "MinimalBet Half", "Minimum bet on eighteen numbers 1:1"}, {9, 10, 11}},
};
const TypedKey kLimits[] = {
    {{"MAX_BET_35_1", "30", "MaximumBet Plain", "Maximum bet on number 35:1"}, {1}},
    {{"MAX_BET_17_1", "60", "MaximumBet Caval", "Maximum bet on two numbers 17:1"}, {2}},
    {{"MAX_BET_11_1", "80", "MaximumBet Transversals", "Maximum bet on three numbers 11:1"}, {3}},
    {{"MAX_BET_8_1", "120", "MaximumBet Carres", "Maximum bet on four numbers 8:1"}, {4}},
    {{"MAX_BET_6_1", "180", "MaximumBet Fifth", "Maximum bet on five numbers 6:1 (only double zero)"}, {5}},
    {{"MAX_BET_5_1", "180", "MaximumBet Sestins", "Maximum bet on six numbers 5:1"}, {6}},
    {{"MAX_BET_2_1", "350", "MaximumBet Third", "Maximum bet on twelve numbers  2:1"}, {7, 8}},
    {{"MAX_BET_1_1", "500", "MaximumBet Half", "Maximum bet on eighteen numbers 1:1"}, {9, 10, 11}},
};
const StakeKey kChipKeys[TStakeLimits::kChips] = {
    {"CHIP_1_VALUE", "0", "Chip 1 Value", kChipDescription},
    {"CHIP_2_VALUE", "1", "Chip 2 Value", kChipDescription},
    {"CHIP_3_VALUE", "2", "Chip 3 Value", kChipDescription},
    {"CHIP_4_VALUE", "5", "Chip 4 Value", kChipDescription},
    {"CHIP_5_VALUE", "10", "Chip 5 Value", kChipDescription},
    {"CHIP_6_VALUE", "33333", "Chip 6 Value", kChipDescription},
};

wsfwk_sdl2::TAppParam* Get(const std::string& prefix, const StakeKey& k)
{
    return game::GetOrSet(prefix + k.key, k.def, k.caption, k.description, game::kReadAllStoreGlobal);
}

int64_t Read(const std::string& prefix, const StakeKey& k)
{
    wsfwk_sdl2::TAppParam* p = Get(prefix, k);
    // A parameter that could not be obtained reads as 0, which for the playboard and chip-count
    // maximums means the limit is off.
    return p ? p->AsInt(0) : 0;
}

} // namespace

TBetStake::TBetStake(int stakeNumber, bool isDoubleZero)
{
    Clear();
    dbManager = game::FindModuleAs<TDBManager>("DBManager1");
    // Returning here leaves the limits as Clear set them, the spots null and no listener
    // registered, so the destructor has nothing to undo.
    if (!dbManager)
        return;
    bets::BuildCells(spots, isDoubleZero);
    const std::string prefix = Prefix(stakeNumber);
    // Set after ReadParameters has returned, so it tells a completed read from a task that did not
    // run. ExecuteAndWait's own result is not consulted.
    auto done = std::make_shared<std::atomic<bool>>(false);
    dbManager->ExecuteAndWait(
        [prefix, this, done](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            ReadParameters(prefix);
            done->store(true);
        },
        0, false, true, false);
    // A stake without its limits would take any bet: when the database task could not run, the
    // parameters come from what the parameter manager holds (or their defaults).
    if (!done->load()) {
        Logf(LOG_ERROR, 0, "Stake %d: reading the stake parameters on the database thread failed, using local values",
             stakeNumber);
        ReadParameters(prefix);
    }
}

TBetStake::~TBetStake()
{
    if (!mMinimumWatch)
        return;
    // Once this lock is taken, a running callback has finished, and a later one finds a null stake
    // and does nothing.
    std::lock_guard<std::mutex> lock(mMinimumWatch->mutex);
    mMinimumWatch->stake = nullptr;
    // The parameter is touched only while the parameter manager still exists, since the raw
    // pointer is of no use after it.
    if (mMinimumWatch->param && game::Params())
        mMinimumWatch->param->RemoveListener(mMinimumWatch->listenerId);
}

std::string TBetStake::Prefix(int stakeNumber)
{
    // Stake 3 gives "STAKE3_", so its straight-up minimum is read from "STAKE3_MIN_BET_35_1".
    // Stake -1 reads plain "MIN_BET_35_1".
    return stakeNumber < 0 ? std::string() : "STAKE" + std::to_string(stakeNumber) + "_";
}

void TBetStake::ReadParameters(const std::string& prefix)
{
    // The first type takes the value (a negative one becomes 0), the others copy what it took.
    for (const TypedKey& k : kMinimals) {
        // MIN_BET_1_1 with the value 4 is set on type 9, read back, and copied to 9, 10 and 11.
        // Reading it back gives all three the value the setter accepted, not the raw one.
        SetMinimal(k.types[0], Read(prefix, k.key));
        for (int t : k.types)
            if (t)
                SetMinimal(t, GetMinimal(k.types[0]));
    }
    for (const TypedKey& k : kLimits) {
        SetLimit(k.types[0], Read(prefix, k.key));
        for (int t : k.types)
            if (t)
                SetLimit(t, GetLimit(k.types[0]));
    }

    // The parameter itself is kept here, not just its value, because the listener is attached to
    // it below.
    wsfwk_sdl2::TAppParam* minimum =
        Get(prefix, {"BET_MIN_PB", "0", "Playboard minimal bet",
                     "The minimum bet for the entire board. If the player does not reach it, all bets are cleared."});
    // Clamped while still signed: -1 cast straight to uint64_t would become an enormous maximum,
    // whereas 0 switches the limit off.
    playboardMax = static_cast<uint64_t>(std::max<int64_t>(
        0, Read(prefix, {"BET_MAX_PB", "1500", "Playboard maximum bet",
                         "Maximum sum of all bets on the playing surface. 0=OFF"})));
    maxBetsCount = static_cast<int32_t>(std::max<int64_t>(
        0, Read(prefix, {"MAX_BETS_COUNT_ON_TABLE", "70", "Max chips on table",
                         "Maximum number of chips on the board. 0=OFF"})));
    maxWin = static_cast<uint64_t>(std::max<int64_t>(
        0, Read(prefix, {"MAX_WIN_PB", "0", "Max Table Win",
                         "Limit bets depending on the maximum possible gain, limit is already active when placing "
                         "bets. 0=OFF."})));
    for (int i = 0; i < kChips; ++i)
        chipValues[i] = static_cast<uint64_t>(Read(prefix, kChipKeys[i]));
    // Must follow the minimums loop, which fills in the value used as the id.
    stakeId = static_cast<int32_t>(GetMinimal(BT_STRAIGHT_UP));

    if (minimum && !mMinimumWatch) {   // a retried task keeps the first listener
        // The lambda holds its own shared_ptr, so the record, mutex included, stays valid for the
        // listener after the stake has released its copy.
        auto watch = std::make_shared<MinimumWatch>();
        watch->stake = this;
        watch->param = minimum;
        watch->listenerId = minimum->AddListener(
            [watch](wsfwk_sdl2::TAppParam* p, int flags) {
                // Reacts only to notifications that carry bit 16, the one passed to
                // NotifyListeners below.
                if (!(flags & 16))
                    return;
                std::lock_guard<std::mutex> lock(watch->mutex);
                if (watch->stake)
                    watch->stake->SetPlayboardMin(std::max<int64_t>(0, p->AsInt(0)));
            },
            0);
        mMinimumWatch = watch;
        // Loads the initial minimum through the same path as later changes, so the clamping to 0
        // is written once. It has to come after AddListener.
        minimum->NotifyListeners(0, 16);
    }
}

void TBetStake::ReleaseSpots()
{
    // The array keeps its size and holds null pointers, so HasSpots turns false and Spot returns
    // null instead of a dangling record.
    for (auto& s : spots)
        s.reset();
}

int64_t TBetStake::GetPlayboardMin() const
{
    // atomic_ref needs a non-const object, hence the cast; the value is only loaded. The atomic
    // access matters because the listener may store from another thread.
    return std::atomic_ref<int64_t>(const_cast<int64_t&>(playboardMin)).load();
}

void TBetStake::SetPlayboardMin(int64_t value)
{
    std::atomic_ref<int64_t>(playboardMin).store(value);
}

/*
 * Holds values in memory behind two mutexes, one for the meters and one for the rest. A call
 * checks its arguments before locking, then copies one value in or out, so no caller gets a
 * reference into the store. The text and number readers sit on top of the plain getters and leave
 * the locking to them. Meter reads do not create entries; writes and additions do.
 */
#include "sas/TSASStateStore.h"

#include <cmath>

namespace {
// Packs the pair into one key: game 2 with id 5 gives 2 * 65536 + 5 = 131077. Ids up to 1000 fit
// the low 16 bits, so pairs in range cannot collide; callers check the range first.
uint32_t MeterKey(uint32_t id, int game)
{
    return static_cast<uint32_t>(game) << 16 | id;
}
}

int TSASStateStore::MeterSet(uint32_t id, uint64_t value, int game)
{
    if (id > kMaxMeter || game > kMaxGame)
        return -1;
    // Done before the key is built: a negative game cast to unsigned would give the key of no real
    // game. Success is 1 here, but 0 in MeterGet and MeterAdd.
    if (game < 0)
        game = 0;
    std::lock_guard<MyUtils::PiMutex> lock(mMeterMutex);
    mMeters[MeterKey(id, game)] = value;
    return 1;
}

int TSASStateStore::MeterAdd(uint32_t id, uint64_t value, int game, uint32_t* refused)
{
    if (id > kMaxMeter || game < 0 || game > kMaxGame)
        return -1;
    int result = 0;
    std::lock_guard<MyUtils::PiMutex> lock(mMeterMutex);
    // The game's meter first, then the machine's. For game 0 both are the same entry, and the
    // break at the end keeps it from being booked twice.
    for (int g : {game, 0}) {
        uint64_t& meter = mMeters[MeterKey(id, g)];
        // Unsigned sums wrap, so a result below the old value means overflow: 2^64 - 1 plus 1
        // gives 0. When both meters refuse, *refused ends with the machine's index, the second one
        // written.
        if (meter + value < meter) {
            if (refused != nullptr)
                *refused = static_cast<uint32_t>(g) * 1000u + id;
            result = -2;
        } else {
            meter += value;
        }
        if (game == 0)
            break;
    }
    return result;
}

int TSASStateStore::MeterGet(uint32_t id, uint64_t* value, int game) const
{
    if (id > kMaxMeter || game < 0 || game > kMaxGame || value == nullptr)
        return -1;
    std::lock_guard<MyUtils::PiMutex> lock(mMeterMutex);
    const auto it = mMeters.find(MeterKey(id, game));
    *value = it == mMeters.end() ? 0 : it->second;
    return 0;
}

int TSASStateStore::MeterGetText(uint32_t id, std::string* text, int game) const
{
    uint64_t value = 0;
    if (text == nullptr || MeterGet(id, &value, game) != 0)
        return -1;
    *text = std::to_string(value);
    return 0;
}

bool TSASStateStore::IsMeterEqual(uint32_t id, const std::string& text, int game) const
{
    // Compares text, not numbers: "007" does not match a meter of 7, and an id or game out of
    // range matches nothing.
    std::string value;
    return MeterGetText(id, &value, game) == 0 && value == text;
}

void TSASStateStore::SetGameConfig(const std::string& key, const std::string& value, int game)
{
    if (game < 0 || game > kMaxGame)
        return;
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mGameConfig[game][key] = value;
}

std::string TSASStateStore::GetGameConfig(const std::string& key, int game) const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    const auto g = mGameConfig.find(game);
    if (g == mGameConfig.end())
        return std::string();
    const auto v = g->second.find(key);
    return v == g->second.end() ? std::string() : v->second;
}

void TSASStateStore::SetRTP(int rtp, int game)
{
    // A negative rtp turns into at least 2147483648 here, more than GetRTP's nine digits, so it
    // reads back as 0.
    SetGameConfig("RTP", std::to_string(static_cast<unsigned>(rtp)), game);
}

uint64_t TSASStateStore::GetGameConfigNumber(const std::string& key, int game) const
{
    const std::string text = GetGameConfig(key, game);
    // Eighteen digits stay below 2^64, so the loop cannot overflow.
    if (text.empty() || text.size() > 18)
        return 0;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

unsigned TSASStateStore::GetRTP(int game) const
{
    const uint64_t value = GetGameConfigNumber("RTP", game);
    return value > 999999999u ? 0 : static_cast<unsigned>(value);
}

// One setter and one getter for a plain field, both under mStateMutex; the values are stored
// unchecked.
#define SAS_STATE_GETSET(Name, Type, field)                                                                    \
    void TSASStateStore::Set##Name(Type value)                                                                 \
    {                                                                                                          \
        std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);                                                         \
        field = value;                                                                                         \
    }                                                                                                          \
    Type TSASStateStore::Get##Name() const                                                                     \
    {                                                                                                          \
        std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);                                                         \
        return field;                                                                                          \
    }

SAS_STATE_GETSET(LastAcceptedBill, uint64_t, mLastBill)
SAS_STATE_GETSET(BillCountryCode, int, mCountryCode)
SAS_STATE_GETSET(Denomination, uint8_t, mDenomination)
SAS_STATE_GETSET(PlayerDenomination, uint8_t, mPlayerDenomination)
SAS_STATE_GETSET(CreditValue, uint64_t, mCreditValue)
SAS_STATE_GETSET(TicketCashoutCredits, uint64_t, mTicketCashoutCredits)
SAS_STATE_GETSET(AFTHostCashoutFlag, uint8_t, mAFTHostCashoutFlag)
#undef SAS_STATE_GETSET

void TSASStateStore::SetSerialNumber(const std::string& text)
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mSerial = text.substr(0, kSerialLength - 1);
}

std::string TSASStateStore::GetSerialNumber() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    return mSerial;
}

void TSASStateStore::SetEnabledDenominations(const std::vector<uint8_t>& codes)
{
    // Tested before the clear, so a refused list leaves the old one in place. {1, 2, 0, 5} keeps 1
    // and 2; a list starting with 0 leaves none.
    if (codes.empty() || codes.size() > kMaxDenominations)
        return;
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mEnabledDenominations.clear();
    for (uint8_t code : codes) {
        if (code == 0)
            break;
        mEnabledDenominations.push_back(code);
    }
}

std::vector<uint8_t> TSASStateStore::GetEnabledDenominations() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    return mEnabledDenominations;
}

void TSASStateStore::SetIdleFlag(int flag, bool on)
{
    if (flag < 1 || flag > 3)
        return;
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mIdle[flag - 1] = on;
}

bool TSASStateStore::IsIdle() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    return mIdle[0] && mIdle[1] && mIdle[2];
}

void TSASStateStore::SetBATicketState(int state)
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mBATicketState = state;
    // Kept apart from the state itself because a consuming read clears that one; setting the same
    // state again still raises the sequence.
    mBATicketLastSet = state;
    ++mBATicketSequence;
}

uint64_t TSASStateStore::GetBATicketSequence() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    return mBATicketSequence;
}

int TSASStateStore::GetBATicketLastSet() const
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    return mBATicketLastSet;
}

int TSASStateStore::GetBATicketState(bool keep)
{
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    const int state = mBATicketState;
    // Stacked (2) and returned (3) are reported once; waiting (1) stays until it is replaced.
    if (!keep && state > kBAWaiting)
        mBATicketState = kBANone;
    return state;
}

uint8_t TSASStateStore::GetDenominationCode(double amount)
{
    // Amounts in ten-thousandths of a currency unit, by code 0x01..0x1F.
    static constexpr int64_t kUnits[] = {100,     500,     1000,    2500,     5000,     10000,    50000,   100000,
                                         200000,  1000000, 2000,    20000,    25000,    250000,   500000,  2000000,
                                         2500000, 5000000, 10000000, 20000000, 25000000, 50000000, 200,    300,
                                         1500,    4000,    50,      25,       20,       10,       5};
    // The largest code is 5000 units; anything past a million (or not a number) is no code, and is
    // never converted to an integer it does not fit.
    if (!(std::fabs(amount) <= 1e6))
        return 0;
    // Truncation would turn a product just below a whole number into one less; the nudge away from
    // zero prevents that. 0.05 gives 500, the second entry, so code 2. A negative amount matches
    // no entry.
    const int64_t units = static_cast<int64_t>(amount * 10000.0 + (amount >= 0 ? 1e-6 : -1e-6));
    for (size_t i = 0; i < sizeof kUnits / sizeof kUnits[0]; ++i)
        if (kUnits[i] == units)
            return static_cast<uint8_t>(i + 1);
    return 0;
}

void TSASStateStore::Reset()
{
    {
        // Freed before the state mutex is taken, so the two are never held together and need no
        // lock order.
        std::lock_guard<MyUtils::PiMutex> lock(mMeterMutex);
        mMeters.clear();
    }
    std::lock_guard<MyUtils::PiMutex> lock(mStateMutex);
    mGameConfig.clear();
    mLastBill = 0;
    mCountryCode = 39;
    mSerial = "no-serial";
    mDenomination = 1;
    mPlayerDenomination = 1;
    mEnabledDenominations = {1};
    mCreditValue = 1;
    for (bool& idle : mIdle)
        idle = true;
    mBATicketState = kBANone;
    mTicketCashoutCredits = 0;
    mAFTHostCashoutFlag = 0;
}

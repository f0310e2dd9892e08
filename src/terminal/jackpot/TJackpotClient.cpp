#include "jackpot/TJackpotClient.h"

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"

#include <algorithm>

namespace {

// Read from every domain; created in the global one.
constexpr int kReadAllCreateGlobal = 47;
constexpr int kReadAll = 15;

bool ValidLevel(int level) { return level >= 0 && level < TJackpotClient::kMaxLevels; }

std::string LevelName(int level) { return "J_LEVEL" + std::to_string(level + 1); }

} // namespace

std::string TJackpotClient::TicketFeeCentsName(int level) { return LevelName(level) + "_TICKET_FEE_CENTS"; }

std::string TJackpotClient::TicketFeeCeilingName(int level) { return LevelName(level) + "_TICKET_FEE_CEILING"; }

int32_t TJackpotClient::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "Jackpot: no jackpot controller in this build");
    if (gApplication == nullptr)
        return 0;
    for (int level = 0; level < kMaxLevels; ++level) {
        const std::string title = "Level " + std::to_string(level + 1);
        gApplication->GetOrSet(TicketFeeCentsName(level), std::to_string(kDefaultTicketFeeCents),
                               title + " Jackpot Kiosk Ticket Fee[cents]",
                               "A FEE for a ticket to participate in a jackpot. One FEE amount will be added for each "
                               "ceiling of base ticket price. If 0, no FEE will be added for jackpot participation.",
                               kReadAllCreateGlobal, true);
        gApplication->GetOrSet(TicketFeeCeilingName(level), std::to_string(kDefaultTicketFeeCeiling),
                               title + " Jackpot Kiosk Ticket Fee Ceiling",
                               "Ceiling value, for calculating FEE. Ceil value 100 will ADD one FEE amount for each "
                               "100EUR of base ticket price. If 0, only one FEE will be added to each ticket.",
                               kReadAllCreateGlobal, true);
    }
    wsfwk_sdl2::TAppParam* enable = gApplication->GetParam("JACKPOT_ENABLE", kReadAll);
    const int64_t enabled = enable != nullptr ? enable->AsInt(0) : 0;
    auto* database = dynamic_cast<TDBManager*>(gApplication->FindModule("DBManager1"));
    std::lock_guard<std::mutex> lock(mMutex);
    mEnabled = static_cast<int>(std::clamp<int64_t>(enabled, 0, mAvailable));
    if (database != nullptr && !mConnected)
        mConnected = [database] { return database->IsConnected(); };
    return 0;
}

bool TJackpotClient::IsAvailable() const
{
    std::function<bool()> connected;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mEnabled == 0)
            return false;
        connected = mConnected;
    }
    return connected && connected();
}

void TJackpotClient::SetConnectionProbe(std::function<bool()> probe)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mConnected = std::move(probe);
}

int TJackpotClient::GetAvailableLevels() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mAvailable;
}

int TJackpotClient::GetEnabledLevels() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mEnabled;
}

int TJackpotClient::GetMode(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) && level < mAvailable ? mLevels[static_cast<size_t>(level)].mode : -1;
}

int64_t TJackpotClient::GetLevelPot(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) && level < mAvailable ? mLevels[static_cast<size_t>(level)].pot : 0;
}

int64_t TJackpotClient::GetMinBetCents(int level) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return ValidLevel(level) && level < mAvailable ? mLevels[static_cast<size_t>(level)].minBetCents : 0;
}

bool TJackpotClient::HasLuckyNumber() const { return GetLuckyNumber() >= 0; }

int32_t TJackpotClient::GetLuckyNumber() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLuckyNumber;
}

void TJackpotClient::SetLuckyNumber(int32_t number)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mLuckyNumber = number >= 0 && number <= 37 ? number : -1;
}

bool TJackpotClient::ShowAnnounce() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mShowAnnounce;
}

bool TJackpotClient::IsLevel1Announced() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLevel1Announced;
}

bool TJackpotClient::ShowAnnounceLevel1() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mShowAnnounceLevel1;
}

bool TJackpotClient::IsLevel2Announced() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLevel2Announced;
}

bool TJackpotClient::ShowAnnounceLevel2() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mShowAnnounceLevel2;
}

int64_t TJackpotClient::NonNegativeParam(const std::string& name, int64_t def) const
{
    wsfwk_sdl2::TAppParam* param = gApplication != nullptr ? gApplication->GetParam(name, kReadAll) : nullptr;
    const int64_t value = param != nullptr && !param->IsNull() ? param->AsInt(def) : def;
    if (value >= 0)
        return value;
    Logf(LOG_ERROR, 0, "Jackpot: %s is %lld; taken as 0", name.c_str(), static_cast<long long>(value));
    return 0;
}

int64_t TJackpotClient::GetTicketFeeCents(int level) const
{
    return ValidLevel(level) ? NonNegativeParam(TicketFeeCentsName(level), kDefaultTicketFeeCents) : 0;
}

int64_t TJackpotClient::GetTicketFeeCeiling(int level) const
{
    return ValidLevel(level) ? NonNegativeParam(TicketFeeCeilingName(level), kDefaultTicketFeeCeiling) : 0;
}

void TJackpotClient::SetLevels(int available, int enabled)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mAvailable = std::clamp(available, 0, kMaxLevels);
    mEnabled = std::clamp(enabled, 0, mAvailable);
}

void TJackpotClient::SetLevel(int level, int mode, int64_t pot, int64_t minBetCents)
{
    if (!ValidLevel(level))
        return;
    std::lock_guard<std::mutex> lock(mMutex);
    mLevels[static_cast<size_t>(level)] = Level{mode, pot, minBetCents};
}

void TJackpotClient::SetAnnouncements(bool show, bool level1, bool showLevel1, bool level2, bool showLevel2)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mShowAnnounce = show;
    mLevel1Announced = level1;
    mShowAnnounceLevel1 = showLevel1;
    mLevel2Announced = level2;
    mShowAnnounceLevel2 = showLevel2;
}

void TJackpotClient::JackpotAutomaticReset()
{
    // No level of the stand-in is ever in the "WIN" state.
}

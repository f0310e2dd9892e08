#include "jackpot/TJackpotClient.h"

#include "fwk/base/TLogManager.h"

int32_t TJackpotClient::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "Jackpot: no jackpot controller in this build");
    return 0;
}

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

void TJackpotClient::JackpotAutomaticReset()
{
    // No level can be in the "WIN" state.
}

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

void TJackpotClient::JackpotAutomaticReset()
{
    // No level can be in the "WIN" state.
}

#include "jackpot/TBonusSpinClient.h"

#include "fwk/base/TLogManager.h"

int32_t TBonusSpinClient::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "BonusSpin: no bonus spin controller in this build");
    return 0;
}

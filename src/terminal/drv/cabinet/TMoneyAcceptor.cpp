/*
 * Stands in for the money devices where none is present: loading logs that and returns 0, control
 * requests do nothing, and the payout queries answer zero or false for whatever device number is
 * passed.
 */
#include "drv/cabinet/TMoneyAcceptor.h"

#include "fwk/base/TLogManager.h"

int32_t TMoneyAcceptor::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "MoneyAcceptor: no bill, coin, ticket or hopper device in this build");
    return 0;
}

int32_t TMoneyAcceptor::Ioctl(uint32_t /*code*/, uint64_t /*data*/) { return 0; }

int64_t TMoneyAcceptor::GetUnableToPay(int32_t /*device*/) const { return 0; }
bool TMoneyAcceptor::IsPayoutStalled(int32_t /*device*/) const { return false; }
int64_t TMoneyAcceptor::GetPaidOut(int32_t /*device*/) const { return 0; }
int64_t TMoneyAcceptor::GetPayoutUnitValue(int32_t /*device*/) const { return 0; }

#include "drv/cabinet/TCabinetMoneyAcceptor.h"

#include "fwk/base/TLogManager.h"

int32_t TCabinetMoneyAcceptor::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "MoneyAcceptor: no bill, coin, ticket or hopper device in this build");
    return 0;
}

int32_t TCabinetMoneyAcceptor::Ioctl(uint32_t /*code*/, uint64_t /*data*/) { return 0; }

bool TCabinetMoneyAcceptor::HasHopper(int32_t /*hopper*/) { return false; }
bool TCabinetMoneyAcceptor::HasRecycler() { return false; }
int64_t TCabinetMoneyAcceptor::GetPayoutUnitValue(int32_t /*device*/) { return 0; }

int64_t TCabinetMoneyAcceptor::GetUnableToPay(int32_t /*device*/) const { return 0; }
bool TCabinetMoneyAcceptor::IsPayoutStalled(int32_t /*device*/) const { return false; }
int64_t TCabinetMoneyAcceptor::GetPaidOut(int32_t /*device*/) const { return 0; }

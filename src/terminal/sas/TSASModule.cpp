#include "sas/TSASModule.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/locks/TLocks.h"

namespace {
constexpr int kReadCacheGlobalWriteGlobal = 35;
}

TSASModule::TSASModule(TLocks* clientLocks) : mpClientLocks(clientLocks)
{
    if (gApplication != nullptr)
        gApplication->GetOrSet("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", "Lock If Online Communication Down",
                               "Should the station be locked if communication with the online system is lost. 1-YES, "
                               "0-NO",
                               kReadCacheGlobalWriteGlobal, true);
    if (mpClientLocks == nullptr)
        return;
    mpClientLocks->AddGroup(kGroupLevel, "SAS Locks", kGroupId, TLocks::ADD_REPLACE);
    if (TLocks* group = mpClientLocks->GetGroup(kGroupLevel)) {
        group->AppendLock(kOnlineSystemLock, "Online system lock", 0, "");
        group->AppendLock(kTransactionPending, "Online system transaction pending", 0, "");
        group->AppendLock(kOnlineSystemDown, "Online system down", 338,
                          "Could not establish communication with online system");
        group->AppendLock(kEnhancedValidationLock, "Enhanced validation lock", 0, "");
        mLockGroupAdded = true;
    }
}

TSASModule::~TSASModule() = default;

int32_t TSASModule::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "SAS: no SAS link in this build");
    return 0;
}

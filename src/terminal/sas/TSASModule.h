#pragma once
// The base of the station's SAS module: its parameters and the lock group "SAS Locks" (level 4,
// id 2) in the game client's lock table, holding the host's locks 18 "Online system lock", 21
// "Online system transaction pending", 19 "Online system down" and 20 "Enhanced validation lock".
//
// This build has no SAS link: the module keeps its parameters and locks, and no host polls it.
#include "sas/TSASModuleIF.h"

#include <string>

class TLocks;

class TSASModule : public TSASModuleIF {
public:
    static constexpr int kGroupLevel = 4;
    static constexpr uint32_t kGroupId = 2;
    static constexpr uint32_t kOnlineSystemLock = 18, kOnlineSystemDown = 19, kEnhancedValidationLock = 20,
                              kTransactionPending = 21;

    // Registers the lock group in the client's lock table when one is given.
    explicit TSASModule(TLocks* clientLocks = nullptr);
    ~TSASModule() override;

    int32_t Load(void* startData) override;
    bool HasLockGroup() const { return mLockGroupAdded; }

protected:
    TLocks* mpClientLocks;
    std::string mStatusText;
    bool mLockGroupAdded = false;
};

#pragma once
// The base of the station's SAS module: its parameters, the lock group "SAS Locks" (level 4, id 2)
// in the game client's lock table, holding the host's locks 18 "Online system lock", 21 "Online
// system transaction pending", 19 "Online system down" and 20 "Enhanced validation lock", the
// state store the host reads, the store file of the exception queue ("SAS_exceptions.db" in the
// old-games directory) and the channel, created by Start and ended by Stop.
#include "sas/TSASExceptions.h"
#include "sas/TSASLink.h"
#include "sas/TSASModuleIF.h"
#include "sas/TSASStateStore.h"

#include <memory>
#include <mutex>
#include <string>

class TLocks;

class TSASModule : public TSASModuleIF, public ISASExceptionStore {
public:
    static constexpr int kGroupLevel = 4;
    static constexpr uint32_t kGroupId = 2;
    static constexpr uint32_t kOnlineSystemLock = 18, kOnlineSystemDown = 19, kEnhancedValidationLock = 20,
                              kTransactionPending = 21;
    static constexpr size_t kStoreLimit = 8192;

    // Registers the lock group in the client's lock table when one is given.
    explicit TSASModule(TLocks* clientLocks = nullptr);
    ~TSASModule() override;

    int32_t Load(void* startData) override;
    // Stops the channel.
    int32_t Unload() override;
    // Creates the channel with the settings and opens it: 0, or -1 when the channel refused.
    int32_t Start() override;
    // Ends and deletes the channel (its threads end once the close was requested). 0.
    int32_t Stop() override;
    bool HasLockGroup() const { return mLockGroupAdded; }

    TSASChannel* GetChannel() override { return mpChannel.get(); }
    TSASStateStore* GetStateStore() override { return &mState; }
    ISASExceptionStore* GetExceptionStore() override { return this; }

    // The store file (kept within 8192 bytes): read creates a missing file holding a zero byte.
    bool ReadExceptionText(std::string* text) override;
    bool WriteExceptionText(const std::string& text) override;
    // Where the store file lives (the old-games directory); set before Start.
    void SetStoreDirectory(const std::string& directory) { mStoreDirectory = directory; }
    std::string StorePath() const;
    // The settings the channel is opened with.
    TSASChannelSettings& ChannelSettings() { return mChannelSettings; }

    // ---- the host's requests: each queues its hook for the main thread and answers at once ------
    int LockRequest();           // long poll 0x01; 0
    int UnlockRequest();         // 0x02; 0
    int SoundEnable();           // 0x04; 0
    int SoundDisable();          // 0x03; 0
    // 0x94: 0 with a handpay pending, else 2; the hook is queued either way.
    int RemoteHandpayReset();
    // The ticket validation buffer is full; 1.
    int TicketBufferFull();

    // ---- hooks, run on the main thread; the defaults only log -----------------------------------
    virtual int OnLockRequest();
    virtual int OnUnlockRequest();
    virtual int OnSoundEnable();
    virtual int OnSoundDisable();
    virtual int OnRemoteHandpayReset();
    virtual int OnTicketBufferFull();

protected:
    TLocks* mpClientLocks;
    std::string mStatusText;
    bool mLockGroupAdded = false;
    TSASStateStore mState;
    TSASChannelSettings mChannelSettings;
    std::string mStoreDirectory;
    std::unique_ptr<TSASChannel> mpChannel;
    std::mutex mStoreMutex;
};

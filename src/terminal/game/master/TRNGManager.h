#pragma once
// The wheel registry, module "RNGManager1": the masters ("RNG" instances) that the database's
// INSTANCES table announces as online, each with its own master link; the current wheel this
// station plays on; a default link to the installation's main master (scripts and messages;
// it polls nothing); and the stations of the installation (instances offering remote control).
//
// Every part of the station reaches the master through GetCurrentInstance (or GetCurrentLink)
// and must accept none. Records and links are handed out shared (RNGData.h): a caller may keep
// them as long as it likes, a merge never frees what a caller holds.
//
// Threads: Load, Poll and the merges of background refreshes run on the main thread, the reads
// on the DB thread; the getters run on any thread under the registry mutex.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fwk/app/TAppModule.h"
#include "game/master/RNGData.h"

class TDBManager;
namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
}

class TRNGManager : public wsfwk_sdl2::TAppModule {
public:
    using Instance = TGameDBSrv::Instance;
    // Reads the INSTANCES rows with every required and none of the excluded features into rows
    // (DB thread); the row count, or a negative value when the read failed.
    using InstanceReader = std::function<int(TGameDBSrv* provider, const std::vector<std::string>& required,
                                             const std::vector<std::string>& excluded, std::vector<Instance>& rows)>;

    static constexpr uint32_t kPollMs = 1000;
    static constexpr uint32_t kRefreshMs = 60000;
    static constexpr uint32_t kSearchMs = 3000;   // refresh period while no wheel is current

    TRNGManager();
    ~TRNGManager() override;

    // 0; -1 when the module "DBManager1" does not exist.
    int32_t Load(void* data) override;
    int32_t Unload() override;
    // Every second (timed task "TRNGManager::Poll, 1000"): refreshes, looks for a wheel while
    // none is current, copies each wheel's phase and time bar.
    int32_t Poll() override;

    // Read the wheel rows ("RNG") or the station rows ("REMOTE_CONTROL", neither "RNG" nor
    // "PLUGIN"): at once (the caller waits) or in the background (merged later on the main
    // thread). A read that fails keeps the lists as they are.
    void RefreshRNGs(bool sync);
    void RefreshInstances(bool sync);
    // Merge fresh rows into the wheel list (links made, replaced on a new address, dropped with
    // their record when the row is not "ONLINE" or has vanished) or into the station list.
    void MergeRNGList(const std::vector<Instance>& rows);
    void MergeInstanceList(const std::vector<Instance>& rows);
    // Makes the wheel with that ID current; an empty name selects by "RNG_SERVER" (exact ID,
    // then the first ID containing its part up to "_", then the first wheel).
    void SelectRNG(const std::string& name);

    RNGDataPtr GetCurrentInstance() const;
    // The current wheel's link; null without a wheel (every whclient_ function accepts it).
    MasterLinkPtr GetCurrentLink() const;
    int GetRNGCount() const;
    std::vector<RNGDataPtr> GetRNGs() const;
    std::vector<RNGDataPtr> GetInstances() const;
    MasterLinkPtr GetDefaultLink() const;
    RNGDataPtr GetDefaultRecord() const;
    std::string GetSelectedName() const;
    std::string GetServerName() const;
    bool IsRefreshPending() const;

    // Replaces the database read (tests make it fail); null puts the real one back.
    void SetInstanceReader(InstanceReader reader);

    struct Registry;   // the state shared with reads still under way

private:
    void Refresh(bool wheels, bool sync);

    std::shared_ptr<Registry> mState;
    TDBManager* mpDBManager = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpPollTask = nullptr;
    int mAccessCodeListener = 0;
    wsfwk_sdl2::TAppParam* mpAccessCodeParam = nullptr;
};

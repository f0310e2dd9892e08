#pragma once
// One wheel (a master instance) or one station of the wheel registry: its INSTANCES row, its
// master link (wheels only) and what the registry copies from the link every second.
//
// Records and links are shared: the registry hands out std::shared_ptr, so a record or link a
// caller holds stays valid after a merge replaced the link or dropped the record; the link is
// stopped and freed once, when its last holder lets go of it. Every member is safe to call from
// any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "db/TGameDBSrv.h"

struct MasterLinkClient;

using MasterLinkPtr = std::shared_ptr<MasterLinkClient>;

// A new link to host:port (whclient_Create without a guard) owned by the returned pointer; null
// when the link cannot be made (port 1023 or less).
MasterLinkPtr MakeMasterLink(const std::string& host, int port);

class RNGData {
public:
    using Instance = TGameDBSrv::Instance;

    explicit RNGData(Instance instance = Instance());

    Instance GetInstance() const;
    void SetInstance(const Instance& instance);
    std::string GetId() const;
    std::string GetType() const;

    MasterLinkPtr GetLink() const;
    void SetLink(MasterLinkPtr link);

    // Copied from the link every second by the registry; -1 without a link.
    int GetTimeBarPercent() const { return mTimeBarPercent.load(); }
    int GetPhase() const { return mPhase.load(); }
    void SetTimeBarPercent(int v) { mTimeBarPercent.store(v); }
    void SetPhase(int v) { mPhase.store(v); }

    // (winning number, game id) pairs, kept for the wheel choice panel.
    std::vector<std::pair<int, int64_t>> GetWinHistory() const;
    void SetWinHistory(std::vector<std::pair<int, int64_t>> history);

private:
    mutable std::mutex mMutex;   // guards the row, the link and the history
    Instance mInstance;
    MasterLinkPtr mLink;
    std::atomic<int> mTimeBarPercent{-1};
    std::atomic<int> mPhase{-1};
    std::vector<std::pair<int, int64_t>> mWinHistory;
};

using RNGDataPtr = std::shared_ptr<RNGData>;

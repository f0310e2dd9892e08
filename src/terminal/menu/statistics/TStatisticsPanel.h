#pragma once
// The setup menu's "WIN NUMBER PERCENTAGE": how often each number of the wheel the station plays on
// won over its last 37000 results (38000 on a double-zero wheel), as a round bar over the wheel's
// picture and a table of shares. While shown it refreshes every 15 s, and at once on request (the
// wheel picture or Refresh, for a key with "Statistics").
//
// The history is read by a database task; the draw thread never waits for it: the rows are taken
// over by the next drawn frame after they came, a refresh is never started while one runs, and a
// read that fails or does not come leaves the figures as they were. The panel reads into lists of
// its own: the player screen's histories stay as they are.
//
// Threads: drawLogic and draw on the draw thread, action on the main loop (under the GUI lock); the
// task's answer arrives on the DB thread and is handed over under the panel's own lock.
#include "menu/setup/TSetupBase.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TStyleButton2;
class TStyleListBox;


namespace statistics {

class IStatisticsBar;

class TStatisticsPanel : public TSetupBase {
public:
    static constexpr uint32_t kRefreshMs = 15000;
    static constexpr int kRightStatistics = 33;
    static constexpr int kDoubleZeroResults = 38000;
    static constexpr int kSingleZeroResults = 37000;

    TStatisticsPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TStatisticsPanel() override;

    void drawLogic(gcn::Graphics* graphics) override;
    void action(const gcn::ActionEvent& event) override;
    void SetCaptions() override;

    // The next shown frame refreshes.
    void RequestRefresh() { mRefreshDue = true; }
    TStyleListBox* GetTable() const { return mpNumberTable; }
    IStatisticsBar* GetBar() const { return mpBar.get(); }
    bool IsRefreshing() const;
    // Results the figures are made of (the last refresh's).
    size_t GetResultCount() const { return mShown.size(); }

protected:
    // The id of the wheel the station plays on (the wheel registry's current one).
    virtual std::string CurrentWheelId() const;

private:
    struct Pending {
        std::mutex mutex;
        bool running = false;
        bool arrived = false;
        bool ok = false;
        std::vector<int> numbers;
    };

    bool DoubleZero() const;
    void StartRefresh();
    void Apply(std::vector<int> numbers);
    void UpdateTable();

    TStyleButton2* mpWheelButton = nullptr;
    TStyleListBox* mpNumberTable = nullptr;
    std::unique_ptr<IStatisticsBar> mpBar;
    std::shared_ptr<Pending> mPending = std::make_shared<Pending>();
    std::vector<int> mShown;
    uint32_t mLastRefresh = 0;
    bool mRefreshDue = true;   // the first shown frame refreshes, whatever the clock says
};

} // namespace statistics

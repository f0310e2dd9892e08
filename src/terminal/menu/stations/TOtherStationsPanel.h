#pragma once
// The overview of the stations of the group ("Platforms in group"): one select button per station
// (up to 19; the STANDALONE stations from the front, the others from the back), the selected
// station's credits, custom counters and devices, remote commands to it, and a LOGS menu that
// opens every log viewer for it.
//
// Nothing here makes a GUI thread wait on the database or on another station's files: at a show
// the instance list is read by a database task and the command directories are looked at by the
// panel's file worker, and the slots appear when both are done ("Please wait..." until then); the
// station refresh (at once after a show or a new selection, then every 5000 ms) reads the counters
// by a database task and the status files by the file worker. Their results come back as calls on
// the draw thread, which alone writes labels and the device table; results of an older show or of
// another station are dropped.
//
// Rights are checked at the moment of each press, keys and buttons alike: right 8 always, then
// each command's and each LOGS entry's own. A remote command is one line written into the target
// station's command file (StationRules.h: no shell, checked directory names, temporary file and
// rename); the check at show time and the write use one directory rule.
//
// Every widget of a station slot lives from the show to the end of the hide (OnHideEnd deletes
// them, an armed confirm button's countdown with it); the viewers and the last-games viewer live
// as long as the panel.
//
// Threads: action and the confirm buttons on the main loop; OnShowBegin, OnHideEnd, drawLogic and
// the result calls on the draw thread; both under the GUI lock.
#include "menu/setup/TSetupBase.h"
#include "menu/stations/StationRules.h"

#include <guichan/rectangle.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ILastGamesViewer;
class TLogBase;
class TStyleConfirmButton2;
class TStyleListBox;
class TStyleRadioButton;
namespace gcn {
class SDLTrueTypeFont;
}
namespace MyUtils {
class TBackgroundQueue;
}

class TOtherStationsPanel : public TSetupBase {
public:
    static constexpr int kSlots = 20;
    static constexpr uint32_t kRefreshMs = 5000;

    // The LOGS entries, in screen order.
    enum LogEntry : int {
        kGeneral, kParams, kGames, kBillTicket, kAttendant, kSas, kCredits, kMoney, kDayTotals, kMonthTotals,
        kJackpots, kFgHistory, kExtStorage, kLogEntries
    };
    // The command buttons of a slot.
    enum Command : int { kPayout, kTouch, kRestart, kOutOfOrder, kLock, kUnlock, kForget, kCommands };

    struct SlotView;

    TOtherStationsPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TOtherStationsPanel() override;

    void SetKeyLevel(int level) { mKeyLevel = level; }
    int GetKeyLevel() const { return mKeyLevel; }
    // The main menu's former setter (the key's counter id is its level).
    void SetKeyCounterId(int32_t id) { mKeyLevel = id; }
    // The external storage view (none).
    TPanelBase* GetExternalStoragePanel() const { return nullptr; }

    void OnShowBegin() override;
    void OnHideBegin() override {}
    void OnHideEnd() override;
    void action(const gcn::ActionEvent& event) override;
    void logic() override;
    void drawLogic(gcn::Graphics* graphics) override;
    void draw(gcn::Graphics* graphics) override;
    void SetCaptions() override;

    void HideAllLogs();
    void UnmarkLogButtons();
    bool IsAnyLogShown() const;

    // ---- inspection
    bool IsWaitingForList() const { return mWaiting; }
    int GetSlotCount() const;
    int GetSelected() const { return mSelected; }
    const SlotView* GetSlot(int i) const;
    TStyleRadioButton* GetSelectButton(int i) const;
    TStyleButton2* GetCommandButton(int slot, Command command) const;
    TStyleButton2* GetImageLogButton(int slot) const;
    TStyleButton2* GetLogButton(LogEntry entry) const { return mLogButtons[static_cast<size_t>(entry)]; }
    TLogBase* GetViewer(LogEntry entry) const;
    TLogBase* GetMachineDayTotals() const { return mpRaravize.get(); }
    // The last-games viewer's widget, which lies in this panel's parent (null without one).
    gcn::Widget* GetLastGamesWidget() const;
    // A detail label's text of the slot ("" when it has none): "name", "credit", "cashable",
    // "nonrestricted", "restricted", "profit", "payin", "payout", "bet", "win", "reset".
    std::string GetDetailText(int slot, const std::string& which) const;
    // Whether that label is shown now.
    bool IsDetailShown(int slot, const std::string& which) const;
    // The date line's text.
    std::string GetDateLine() const;
    TStyleListBox* GetDeviceTable(int slot) const;
    // Station refreshes started, and those whose counters and files came in (both parts).
    uint64_t GetRefreshesStarted() const { return mRefreshStarted; }
    uint64_t GetRefreshesDone() const { return mRefreshDone; }
    uint64_t GetListsDone() const { return mListsDone; }

    // Where the panel's parts stand. The panel is laid out for 1280x1024; on a smaller screen the
    // same parts keep their sizes and order but close up: the station buttons wrap at the screen's
    // width, the LOGS buttons share the height above Exit, the details close up in a smaller font,
    // the device table stands beside them (its columns as wide as their texts) and the command rows
    // end on the screen.
    struct Geometry {
        bool compact = false;
        int slotColumns = 15;
        int imageLogY = 180;
        int logsLabelY = 234;
        int logTop = 260;
        int logPitch = 54;
        int detailDx = 0;
        int detailRight = 610;   // where the values of the details end
        int fontGrowth = 6;      // the details' font: "FONT_SZ_GLOBAL" and this many points
        gcn::Rectangle devices{678, 185, 587, 451};
        int commandRow1 = 746;
        int commandRow2 = 826;
        gcn::Rectangle opened{140, 975, 1070, 23};
        gcn::Rectangle viewers{180, 164, 1080, 860};
    };
    static Geometry GeometryFor(int width, int height);
    const Geometry& GetGeometry() const { return mGeometry; }

private:
    struct Life;
    struct ListResult;
    struct CounterResult;
    friend struct ListApply;

    void StartListRead();
    void ApplyList(uint64_t show, const ListResult& result);
    void BuildSlot(int i, const stations::Slot& slot, bool cmdDirExists);
    void ReleaseStationWidgets();
    void StartStationRefresh();
    void ApplyCounters(uint64_t show, int slot, const CounterResult& result);
    void ApplyDevices(uint64_t show, int slot, const stations::DeviceTable& table);
    void UpdateSlotVisibility();
    // The date line: the local time to the minute, written when the minute changes.
    void ShowClock();
    void UpdateLogButtons();
    bool LogEntryAllowed(LogEntry entry) const;
    bool CommandAllowed(Command command, const SlotView& slot) const;
    void RunCommand(Command command, int target);
    std::string MoneyText(int64_t credits) const;
    std::string ParamText(const char* name, const std::string& def) const;
    std::string StationDir(const SlotView& slot, int* shownNumber, std::string* why) const;

    Geometry mGeometry;
    int mKeyLevel = 0;
    int mSelected = 0;
    std::vector<std::unique_ptr<SlotView>> mSlots;
    std::vector<gcn::Rectangle> mSlotRects;
    TStyleLabel* mpLogsLabel = nullptr;
    std::array<TStyleButton2*, kLogEntries> mLogButtons{};
    std::array<std::unique_ptr<TLogBase>, kLogEntries> mViewers{};
    std::unique_ptr<TLogBase> mpRaravize;
    std::unique_ptr<ILastGamesViewer> mpLastGames;
    TStyleLabel* mpOpenedLabel = nullptr;
    TStyleLabel* mpWaitLabel = nullptr;
    uint32_t mRefreshTick = 0;
    bool mWaiting = false;
    // A log viewer (or the last-games viewer) is open over the details: they are hidden meanwhile.
    bool mLogOpen = false;
    int64_t mClockMinute = -1;
    bool mRefreshBusy = false;
    uint64_t mShowNumber = 0;
    uint64_t mRefreshStarted = 0;
    uint64_t mRefreshDone = 0;
    uint64_t mListsDone = 0;
    int mRefreshParts = 0;
    // One font per show for the station labels, released with them.
    std::unique_ptr<gcn::SDLTrueTypeFont> mpStationFont;
    std::shared_ptr<MyUtils::TBackgroundQueue> mpFiles;
    std::shared_ptr<Life> mLife;
};

#pragma once
// The setup panel "Game configuration": one tab per wheel or lady window of the wheel registry
// (ten slots; entries after the tenth are left out), and under the selected tab that instance's
// settings, stored under the instance's own id where its master reads them: round timing, blower,
// wheel speed and speech for a wheel with its six game presets (scripts run on the master), the
// nine algorithm presets, the big player protection and the volume for a lady window. The tabs and
// sections are rebuilt at every showing from the registry of that moment.
//
// Rights of the key at the switch: 24 "Game Setup Presets" shows the presets and the blower and
// speed rows, 44 "Game Setup Advanced" shows the timing rows and makes them and the blower and
// speed rows changeable, 45 sends "GameContinue" 2 instead of 1 after a save. A preset acts only for
// an authenticated attendant holding right 24 when it is confirmed; a player key standing for a
// preset button arms that button like a first touch.
//
// No GUI thread waits on the master or on a database read: the firmware query, the preset scripts,
// "GameContinue", the volume scripts and the stored lady preset and volumes are done by the panel's
// worker, one job at a time and each with the wait its call asks for, and what they bring back
// reaches the widgets on the main loop (results of an earlier showing are dropped).
//
// Threads: logic, action, the save hooks and the timed tasks (queue 0) on the main loop; the fade
// hooks on the draw thread; both under the GUI lock. The worker only calls the master link and the
// database manager and defers the rest.
#include "game/master/RNGData.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TStyleConfirmButton2;
class TRNGManager;
namespace gcn {
class Font;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TGameConfig : public TSetupBase {
public:
    static constexpr int kSlots = 10;
    static constexpr int kWheelRows = 20;
    static constexpr int kGamePresets = 6;
    static constexpr int kLadyPresets = 9;
    static constexpr int kRightPresets = 24;
    static constexpr int kRightAdvanced = 44;
    static constexpr int kRightContinueConfirm = 45;
    static constexpr int kLogLevel = 2561;
    static constexpr unsigned kPresetWaitMs = 3000;
    static constexpr unsigned kFirmwareWaitMs = 1000;
    static constexpr unsigned kVolumeWaitMs = 1000;
    static constexpr unsigned kRefreshDelayMs = 500;
    static constexpr unsigned kVolumeDelayMs = 1000;
    static constexpr const char* kCustomSettings = "Preset NOT loaded, CUSTOM SETTINGS ARE SELECTED!";
    // Rows of a wheel section, in the order of creation.
    enum WheelRow {
        DEMO_TIME, GAME_TIME, GAME_TIME_RANDOM, BALL_OUT_TIME, BETS_OPEN_MODE, BLOW_AT_LAST_WIN_NUMBER,
        BLOW_TIMES_PRESET, BLOW_TIME_0_MAX, BLOW_TIME_0_MIN, BLOW_TIME_1_MAX, BLOW_TIME_1_MIN, BLOW_TIME_2_MAX,
        BLOW_TIME_2_MIN, MOTOR_SPEED_BETS_OPEN_1, MOTOR_SPEED_BETS_CLOSING, MOTOR_SPEED_BLOW_OUT_1,
        MOTOR_SPEED_BETS_CLOSED_1, PLAYBACK_VOLUME, AUDIO_LANG, PLAYBACK_VOICE_VERSION_INDEX
    };
    enum WheelLabel { LABEL_DURATION, LABEL_BLOWER, LABEL_SPEED, LABEL_AUDIO, LABEL_PRESET_STATUS };

    // The registry the tabs follow; by default the module "RNGManager1".
    using RegistrySource = std::function<TRNGManager*()>;

    TGameConfig(gcn::Container* parent, int x, int y, int width, int height, RegistrySource registry = {});
    ~TGameConfig() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    std::string Validate(const std::string& domainId) override;
    void AfterSaveData(const std::string& domainId) override;
    void SetCaptions() override;
    // Reloads the bound parameters that have a stored value; one still waiting for its first store
    // keeps its value.
    int Refresh() override;

    void UpdateFirmwareLabel();
    void InitWheels();
    void InitWheel(int slot, const std::string& id);
    void InitLady(int slot, const std::string& id);
    void ScheduleVolumeTask(int slot);
    void OnVolumeTask();

    // The level the wheel's volume script gets for an option: the table's level for the sixteen
    // options, an extra item's own number held within 0 to 100.
    static int WheelVolumeLevel(int position, int optionNumber);
    // The installation directory the volume scripts are named under; "" when "WorkingDir" is not a
    // plain absolute path.
    static std::string ScriptDirectory();

    // ---- inspection (tests, the setup menu)
    int GetSelectedSlot() const { return mSelectedSlot; }
    const std::string& GetSlotId(int slot) const { return mSlotId.at(static_cast<size_t>(slot)); }
    const std::string& GetSlotType(int slot) const { return mSlotType.at(static_cast<size_t>(slot)); }
    TStyleButton2* GetTab(int slot) const { return mTabButtons.at(static_cast<size_t>(slot)); }
    TStyleSlider* GetWheelSelector(int slot, WheelRow row) const;
    TStyleLabel* GetWheelLabel(int slot, WheelLabel label) const;
    TStyleConfirmButton2* GetGamePreset(int slot, int index) const;
    TStyleConfirmButton2* GetLadyPreset(int slot, int index) const;
    TStyleSlider* GetBigPlayerSelector(int slot) const;
    TStyleSlider* GetLadyVolumeSelector(int slot) const;
    TStyleLabel* GetFirmwareLabel() const { return mpFirmwareLabel; }
    int GetLastLadyPreset() const { return mLastLadyPreset; }
    // Jobs given to the worker whose results have not reached the main loop yet.
    int PendingJobs() const { return mPending.load(); }
    // The volume task is waiting for its time.
    bool IsVolumeTaskPending() const;

private:
    struct WheelSection {
        std::array<TStyleSlider*, kWheelRows> rows{};
        std::array<TStyleLabel*, 5> labels{};
        std::array<TStyleConfirmButton2*, kGamePresets> presets{};
    };
    struct LadySection {
        std::array<TStyleConfirmButton2*, kLadyPresets> presets{};
        TStyleSlider* bigPlayers = nullptr;
        TStyleSlider* volume = nullptr;
        TStyleLabel* audioLabel = nullptr;
        TStyleLabel* intensityLabel = nullptr;
    };
    // A volume to send: the instance's link, the script's command, the waits.
    struct VolumeSend {
        MasterLinkPtr link;
        bool lady = false;
        int level = 0;
        bool testSound = false;
    };

    TRNGManager* Registry() const;
    MasterLinkPtr CurrentLink() const;
    bool HasRight(int right) const;
    bool IsWheel(int slot) const;
    bool IsLady(int slot) const;
    void ClearSlot(int slot);
    TStyleSlider* Selector(int slot, const std::string& id, const std::string& key, const std::string& def,
                           const std::string& caption, int messageId, const std::string& english, int x, int y,
                           int width, int captionWidth, int mask);
    TStyleLabel* GroupLabel(int messageId, const std::string& english, int x, int y);
    void MarkGamePreset(int slot, int index);   // -1: none
    void ShowGamePresetState(int slot, long stored);
    void OnGamePreset(int slot, int index, const gcn::ActionEvent& event);
    void OnLadyPreset(int slot, int index, const gcn::ActionEvent& event);
    void SelectTab(const std::string& id, const gcn::Widget* source);
    // The slot's wheel level or lady number of its volume selector now.
    int VolumeOf(int slot) const;
    void SendVolumes(std::vector<VolumeSend> sends);
    void RestoreVolumes();
    void QueueRefresh();
    void RunOnWorker(std::function<void()> job);
    // Hands a result to the main loop: dropped when the panel is gone or rebuilt since.
    void BackToMain(uint64_t generation, std::function<void()> call);
    void WorkerLoop();

    RegistrySource mRegistry;
    std::array<WheelSection, kSlots> mWheel{};
    std::array<LadySection, kSlots> mLady{};
    std::array<TStyleButton2*, kSlots> mTabButtons{};
    std::array<std::string, kSlots> mSlotType;
    std::array<std::string, kSlots> mSlotId;
    TStyleLabel* mpFirmwareLabel = nullptr;
    int mLastLadyPreset = 1;
    int mSelectedSlot = 0;
    bool mExtraEntriesLogged = false;
    std::unique_ptr<gcn::Font> mpGroupFont;   // the group labels' font, shared by all sections
    // The volume task and the slot (and id) whose selector started it.
    wsfwk_sdl2::TTimedTaskHandler* mpVolumeTask = nullptr;
    int mVolumeSlot = -1;
    std::string mVolumeId;
    wsfwk_sdl2::TTimedTaskHandler* mpRefreshTask = nullptr;
    // Bumped by every rebuild of the sections.
    std::atomic<uint64_t> mGeneration{0};
    uint64_t mFirmwareQuery = 0;   // main loop and fade hooks only

    // The worker and what it shares with the main loop.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::atomic<int> mPending{0};
    std::mutex mJobsMutex;
    std::condition_variable mJobsWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
    std::thread mWorker;
};

#pragma once
// The "Playboard Setup" panel of the setup menu: the denomination and bill conversion, the
// mechanical-counter divisor, the virtual credit coefficients (multi-denomination), the stakes,
// the player-screen buttons and table behaviour, the number format, the fonts and the screen-saver
// delay, each a selector bound to its parameter. It is the way into the nine stake panels: one for
// the board's limits ("btn13") and one per stake (the EDIT buttons under the stake toggles).
//
// Per frame the rows follow the chosen denomination mode (SINGLE, MULTI, STAKES), the credit, pulse
// and denomination lines show what they are worth, and a first denomination above 1 forces
// indivisible denominations (the attendant's earlier choice comes back when it returns to 1).
// Before a save the conversion is checked (refused on a machine whose RAM is not cleared) and the
// settings of the other modes are reset; a save also saves the visible stake panels and the board
// panel. "Save for all" ("btnBigSeries", an attendant only) writes for every station and then drops
// this station's own values of this panel and its nine stake panels, so that the global values
// show; the hidden "Clear Terminal" id from a key does nothing.
//
// RAM CLEAR and Reset Counters (press twice; right 47, the logic door open, an attendant) run the
// installation's "presets/RAM_CLEAR.sh" or "presets/RESET_COUNTERS.sh" under "WorkingDir" through
// the command runner, off the main loop; one at a time. A script that succeeded sets the restart
// lock (30) and says a restart is needed; one that failed says so and locks nothing.
//
// Threads: construction on the thread building the operator menu (waits for the RAM-clear query
// within the database manager's caller bound); logic, action, Validate, the save hooks and the
// service tasks (queue 0) on the main loop, OnShowBegin and OnHideBegin on the draw thread, all
// under the GUI lock. The restrictions listener runs on the thread that changes the mask and only
// switches the two service buttons. The scripts run on the panel's own worker thread; their
// outcome comes back to the main loop.
#include "menu/setup/TSetupBase.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace MyUtils {
class TBackgroundQueue;
}
namespace gcn {
class Font;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TStakeSetup;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleRadioButton;
class TStyleSlider;

class TPlayBoardConfig : public TSetupBase {
public:
    static constexpr int kStakes = 8;
    static constexpr int kRightServiceCommands = 47;
    static constexpr uint8_t kNothingSaved = 255;
    static constexpr int kServiceDelayMs = 500;

    TPlayBoardConfig(gcn::Container* parent, int x, int y, int width, int height);
    ~TPlayBoardConfig() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    std::string Validate(const std::string& domainId) override;
    void AfterSaveData(const std::string& domainId) override;
    void AfterRefresh() override;

    // The service task bodies (queue 0, 500 ms after the confirming press): the script is started.
    void OnRamClear();
    void OnResetCounters();

    // ---- for the setup menu and tests ----------------------------------------------------------
    // The selector bound to the key, null when there is none.
    TStyleSlider* GetSelector(const std::string& key) const;
    TStyleRadioButton* GetStakeButton(int i) const { return mpStakeButtons.at(static_cast<size_t>(i)); }
    TStyleButton2* GetStakeEditButton(int i) const { return mpStakeEditButtons.at(static_cast<size_t>(i)); }
    TStakeSetup* GetStakePanel(int i) const { return mpStakePanels.at(static_cast<size_t>(i)).get(); }
    TStakeSetup* GetBoardLimitsPanel() const { return mpBoardLimitsPanel.get(); }
    TStyleButton2* GetBoardLimitsButton() const { return mpBoardLimitsButton; }
    TStyleButton2* GetSaveForAllButton() const { return mpSaveForAllButton; }
    TStyleButton2* GetClearTerminalButton() const { return mpClearTerminalButton; }
    TStyleConfirmButton2* GetRamClearButton() const { return mpRamClearButton; }
    TStyleConfirmButton2* GetResetCountersButton() const { return mpResetCountersButton; }
    TStyleLabel* GetPulseLabel() const { return mpPulseLabel; }
    TStyleLabel* GetCreditLabel() const { return mpCreditLabel; }
    TStyleLabel* GetCoeffLabel(int i) const { return mpCoeffLabels.at(static_cast<size_t>(i)); }
    TStyleLabel* GetSeparatorWarning() const { return mpSeparatorWarning; }
    bool IsRamCleared() const { return mRamCleared; }
    uint8_t GetSavedIndivisible() const { return mSavedIndivisible; }
    bool IsServiceRunning() const { return mServiceBusy; }

private:
    enum class Service { RamClear, ResetCounters };
    struct Item {
        std::string value;
        std::string caption;
        int id;
    };
    struct RestrictionSink;

    TStyleSlider* AddSelector(const std::string& key, int mask, const std::string& caption, int x, int y, int width,
                              int captionWidth, bool byValue, const std::vector<Item>& items, bool watched,
                              int narrowTo = -1);
    TStyleSlider* BindSelector(wsfwk_sdl2::TAppParam* param, const std::string& key, const std::string& caption,
                               int x, int y, int width, int captionWidth, bool byValue,
                               const std::vector<Item>& items, bool watched, int narrowTo);
    TStyleLabel* AddSectionTitle(const std::string& text, int x, int y);
    // Where a row laid out for 1024 lines at (x, y) stands on this panel (see the .cpp).
    int RowY(int x, int y) const;
    void BuildDenomination(int width, int height);
    void BuildStakeRow(int x, int width, int height);
    void BuildMiscellaneous();
    void BuildGraphics(int width);
    void BuildBottomRow(int width, int height);
    bool QueryRamCleared();
    void OnRestrictions(uint64_t mask);

    std::string ModeValue() const;
    std::string CurrencyValue() const;
    double CreditValue() const;
    // Every stake panel and the board panel, stakes first.
    std::vector<TStakeSetup*> SubPanels() const;
    // The station's own values of this panel and its nine stake panels dropped, the wider ones shown.
    void ResetStationValues();
    bool HasServiceRight() const;
    // Right 47, an attendant and the logic door open (the buttons active).
    bool ServiceAllowed() const;
    void StartService(Service service);
    void RunServiceScript(Service service);
    void OnServiceDone(Service service, int status);

    std::map<std::string, TStyleSlider*> mSelectors;
    TStyleLabel* mpDenominationTitle = nullptr;
    TStyleLabel* mpMiscTitle = nullptr;
    TStyleLabel* mpGraphicsTitle = nullptr;
    TStyleLabel* mpPulseLabel = nullptr;
    TStyleLabel* mpCreditLabel = nullptr;
    std::array<TStyleLabel*, 3> mpCoeffLabels{};
    TStyleLabel* mpSeparatorWarning = nullptr;
    TStyleConfirmButton2* mpRamClearButton = nullptr;
    TStyleConfirmButton2* mpResetCountersButton = nullptr;
    TStyleButton2* mpSaveForAllButton = nullptr;
    TStyleButton2* mpClearTerminalButton = nullptr;
    TStyleButton2* mpBoardLimitsButton = nullptr;
    std::array<TStyleRadioButton*, kStakes> mpStakeButtons{};
    std::array<TStyleButton2*, kStakes> mpStakeEditButtons{};
    std::array<wsfwk_sdl2::TAppParam*, kStakes> mpStakeEnableParams{};
    std::array<std::unique_ptr<TStakeSetup>, kStakes> mpStakePanels;
    std::unique_ptr<TStakeSetup> mpBoardLimitsPanel;
    uint8_t mSavedIndivisible = kNothingSaved;
    bool mRamCleared = false;
    // The panel is too short for the rows at their 1024-line places (a 768-line screen).
    bool mShortRows = false;

    std::vector<std::unique_ptr<gcn::Font>> mFonts;
    std::shared_ptr<RestrictionSink> mRestrictionSink;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    bool mServiceBusy = false;
    wsfwk_sdl2::TTimedTaskHandler* mpServiceTask = nullptr;
    std::unique_ptr<MyUtils::TBackgroundQueue> mScripts;
};

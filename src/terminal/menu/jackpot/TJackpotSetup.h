#pragma once
// The settings panel of one jackpot level ("Jackpot Setup LEVELn"): one selector for each of the
// level's fifteen global parameters ("J_LEVELn_..."), the level's live pot, hidden pot, state and
// lucky number, the total of both increments, and two service actions on the level: Reset and
// Set To This Value. The jackpot controller panel builds one per available level and shows it
// from the level's EDIT button; its Save (the base's "btnRepeat") is the controller panel's to
// handle. Every level parameter is global: a saved setting is the setting of every station.
//
// The option lists depend on the denomination and are built once, with the panel; which rows
// show follows the selected mode at once (custom restrictions on the selectors, a mode listener
// for the lucky-number and example lines).
//
// Reset and Set change the jackpot for the whole installation, so they need, at the moment of
// the confirming press, right 28 ("Jackpot Setup") and an authenticated attendant; Reset also
// right 12 and Set the logic door open; neither runs while a lucky-number game is on. The player
// keyboard's HELP and MAX keys press the buttons like a touch (the first press only arms them).
// One reset or set runs at a time; it runs on a thread of its own (the jackpot client waits on
// the jackpot database) and its outcome comes back on the main loop's queue.
//
// Threads: logic, action and the outcome handler on the main loop; OnShowBegin and OnHideBegin on
// the draw thread; both under the GUI lock. Parameter listeners run where the parameter changes.
#include "menu/setup/TSetupBase.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TDBEdit;
class TJackpotClient;
class TStyleConfirmButton2;
class TStyleLabel;
class TStyleSlider;
namespace wsfwk_sdl2 {
class TAppParam;
}

class TJackpotSetup : public TSetupBase {
public:
    static constexpr int kRightJackpotSetup = 28;
    static constexpr int kRightJackpotReset = 12;
    // Read cache and global, written global.
    static constexpr int kLevelParamMask = 35;
    static constexpr int kHiddenRestriction = 1024;
    static constexpr int kLogicDoorRestriction = 4;

    // The selectors in the order of their parameters.
    enum Selector {
        kMode,
        kPotIncrement,
        kHiddenIncrement,
        kHiddenInitial,
        kOnBetsOpen,
        kMinPot,
        kEveryMax,
        kEveryMin,
        kHoursTo,
        kHoursFrom,
        kMaxPot,
        kMinBet,
        kMinPlayers,
        kTicketFee,
        kTicketFeeCeiling,
        kSelectorCount
    };

    TJackpotSetup(int level, gcn::Container* parent, int x, int y, int width, int height);
    ~TJackpotSetup() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    // Every save of the level (the Save button, its key, the keyboard's Return, Reset's own save,
    // the controller panel's) needs right 28 and an authenticated key at that moment.
    int SaveData(bool showMessage) override;
    std::string Validate(const std::string& domainId) override;
    void AfterSaveData(const std::string& domainId) override;
    // The selectors show the values just reloaded; the FROM/TO rule starts over from them.
    void AfterRefresh() override;

    void SetEnabledLevels(int count) { mLevelsInUse = count; }
    // Pot plus hidden pot increment as last stored, in hundredths of a percent.
    int GetPercentCents() const { return mStoredPotIncrement.load() + mStoredHiddenIncrement.load(); }

    // ---- for the controller panel and tests --------------------------------------------------
    int GetLevel() const { return mLevel; }
    // The parameter key of a suffix for this level ("J_LEVEL1_MODE").
    std::string Key(const std::string& suffix) const;
    TStyleSlider* GetSelector(Selector s) const { return mSelectors[static_cast<size_t>(s)]; }
    TStyleConfirmButton2* GetResetButton() const { return mpResetButton; }
    TStyleConfirmButton2* GetSetButton() const { return mpSetButton; }
    TDBEdit* GetValueEdit() const { return mpValueEdit; }
    TStyleLabel* GetPotLabel() const { return mpPotValue; }
    TStyleLabel* GetHiddenPotLabel() const { return mpHiddenPotValue; }
    TStyleLabel* GetStateLabel() const { return mpStateValue; }
    TStyleLabel* GetLuckyCaption() const { return mpLuckyCaption; }
    TStyleLabel* GetLuckyLabel() const { return mpLuckyValue; }
    TStyleLabel* GetTotalPercentLabel() const { return mpTotalPercent; }
    TStyleLabel* GetCautionLabel(int n) const { return n == 0 ? mpCaution1 : mpCaution2; }
    TStyleLabel* GetExampleLabel(int n) const { return n == 0 ? mpExample1 : mpExample2; }
    TStyleLabel* GetMinimumHint() const { return mpMinHint; }
    // A reset or set has been started and its outcome has not come back yet.
    bool IsBusy() const { return mBusy != Busy::None; }

protected:
    // The outcome of a reset or set (0 done), on the main loop.
    virtual void OnOutcome(int result);

private:
    enum class Busy { None, Reset, Set };
    struct Flight;

    TStyleSlider* AddLevelSelector(Selector s, const std::string& suffix, const std::string& def,
                                   const std::string& paramCaption, const std::string& caption, int x, int y,
                                   bool matchByValue);
    TStyleLabel* AddInfoLabel(int x, int y, int width, bool right);
    void ListenTo(wsfwk_sdl2::TAppParam* param, int id) { mListeners.emplace_back(param, id); }
    TJackpotClient* Client() const;
    bool HasRight(int position) const;
    bool IsKeyIn() const;
    bool LuckyGameRuns() const;
    bool LogicDoorOpen() const;
    void ShowLuckyLines(bool lucky);
    void ShowCaution(bool on);
    void ApplyFromToRule();
    void UpdateButtons();
    void PressReset(const gcn::ActionEvent& event);
    void PressSet(const gcn::ActionEvent& event, bool enter);
    // Hands the operation to its thread; false when it could not be started.
    bool Start(Busy what, int64_t cents);
    void OnOutcomeAction(const std::string& name, void* data, void* user);
    std::string LevelPrefix() const;

    int mLevel;
    int mLevelsInUse = 0;
    bool mDoubleZero = false;
    std::atomic<int> mStoredPotIncrement{0};
    std::atomic<int> mStoredHiddenIncrement{0};
    std::string mSuffix;   // " EUR"

    std::array<TStyleSlider*, kSelectorCount> mSelectors{};
    TStyleLabel* mpPotCaption = nullptr;
    TStyleLabel* mpPotValue = nullptr;
    TStyleLabel* mpHiddenPotCaption = nullptr;
    TStyleLabel* mpHiddenPotValue = nullptr;
    TStyleLabel* mpStateCaption = nullptr;
    TStyleLabel* mpStateValue = nullptr;
    TStyleLabel* mpLuckyCaption = nullptr;
    TStyleLabel* mpLuckyValue = nullptr;
    TStyleLabel* mpTotalPercent = nullptr;
    TStyleLabel* mpCaution1 = nullptr;
    TStyleLabel* mpCaution2 = nullptr;
    TStyleLabel* mpExample1 = nullptr;
    TStyleLabel* mpExample2 = nullptr;
    TStyleLabel* mpCurrencyLabel = nullptr;
    TStyleLabel* mpMinHint = nullptr;
    TStyleConfirmButton2* mpResetButton = nullptr;
    TStyleConfirmButton2* mpSetButton = nullptr;
    TDBEdit* mpValueEdit = nullptr;

    wsfwk_sdl2::TAppParam* mpModeParam = nullptr;
    int mModeListenerId = 0;
    // Listeners this panel put on parameters, taken off when it goes (the parameters stay).
    std::vector<std::pair<wsfwk_sdl2::TAppParam*, int>> mListeners;

    // After a show or a refresh the FROM/TO rule first only notes both ids.
    bool mRecordIds = true;
    Busy mBusy = Busy::None;
    bool mSetByEnter = false;
    std::string mRunAction;
    std::string mDoneAction;
    std::shared_ptr<Flight> mFlight;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

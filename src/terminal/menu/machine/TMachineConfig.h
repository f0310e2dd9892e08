#pragma once
// The setup panel "Gaming Machine Setup": payment limits, text and menu languages and the audio
// volume, the bill acceptor type with the value of each of its fourteen channels and the
// recycler's channel, whether coins are enabled, and which door or meter faults lock the station.
// Every setting is a selector bound to a parameter; the base's Save stores the changed ones. The
// panel also carries the bill acceptor and recycler status lines, the recycler buttons "Fill
// Recycler" and "Empty To Stacker", and "Coins Setup", which opens the coins setup (its hidden
// child).
//
// Rows decided once, at construction: "Ticket min price" only when the game client runs in kiosk
// mode, "Lang by player" only on a roulette (IS_SLOT 0; the volume row then moves up into its
// place on a slot). Option captions keep the language of construction; titles and selector
// captions follow the menu language (SetCaptions). Only "BILL_ACC_TYPE" and "COIN_SYS_TYPE" are
// watched: a stored change of either asks for a restart.
//
// Volume: stepping the volume selector changes PLAYBACK_VOLUME in memory; its listener pushes the
// paused task "TMachineConfig::OnPlayChangeVolume, 500" to run 500 ms after the latest step, so a
// burst of steps applies the volume once.
//
// Without a game client: no kiosk row, and the top win limit's captions show the credit amount
// with the credits word (values unchanged). Without a money acceptor its test mode is left alone,
// the status lines, recycler buttons and "Coins Setup" stay hidden and their ids do nothing.
//
// At work (every visible frame): the present key's rights show the rows (36 "Hopper/Recycler
// control" the recycler lines and buttons, 37 "Coins" the coins row, 41 "Payment" the Payment
// section, 43 "Bills" the Bill Acceptor section; 36, 37 or 42 with a coin board and coins enabled
// "Coins Setup"); the channels are enabled only with a device type; the status lines follow the
// money acceptor (red on "Inhibit"); "Fill Recycler" mirrors the acceptor's refill (test) mode.
// "btnLock", "btnBigSeries" and "btnPay" act only while their buttons would show, the rights asked
// again at the moment of the input (keys of the player keyboard arrive as the same ids).
// "btnLang" pings "PING_ADDRESS" off the GUI threads (one ping at a time; a host must be a name or a
// dotted address) and shows the outcome.
//
// A save checks the bill channels against the denomination and refuses a value another station
// takes the channel at (the rows are shared: SharedRows.h). A save that changes what the station
// takes (a bill channel's value, the bill device type, coins on or off) shows the changes first and
// stores them at the second press of Save. Then it rewrites the rows of the bill channels it
// changed, and only those, as one database task, all or nothing ("ERROR" / "Bill values not applied
// to money conversion" when refused): a save of another setting (the volume) rewrites no row. A
// changed bill value with the BSCP validator asks for a restart. The denomination action rewrites
// the key, AFT and ticket rows (1001-1014) and the rows of the channels this station takes.
//
// Volume: stepping runs the installation's "set_audio_volume_terminal.sh" with the volume (argv,
// no shell) 500 ms after the last step and plays "win_1.wav"; leaving after a save that changed the
// volume keeps it and posts "OnAudioLevelChange" with it (0 for MUTE included), leaving otherwise
// returns to "USER_PLAYBACK_VOLUME".
//
// Threads: construction, logic, action, SetCaptions, the denomination handler and the volume task
// (queue 0) on the main loop; OnShowBegin and OnHideBegin on the draw thread; all under the GUI
// lock. The volume listener runs on the thread that changes the parameter.
#include "menu/machine/MoneyConversion.h"
#include "menu/machine/SharedRows.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TMoneyAcceptor;
class TStyleButton2;
class TStyleLabel;
class TStyleRadioButton;
class TStyleSlider;
namespace gcn {
class Font;
}
namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
}

namespace machine {

class TCoinsConfig;

class TMachineConfig : public TSetupBase {
public:
    static constexpr int kRightHopperControl = 36;
    static constexpr int kRightCoins = 37;
    static constexpr int kRightPayment = 41;
    static constexpr int kRightHopperEmptyAction = 42;
    static constexpr int kRightBills = 43;
    static constexpr uint32_t kVolumeDelayMs = 500;

    TMachineConfig(gcn::Container* parent, int x, int y, int width, int height);
    ~TMachineConfig() override;

    static constexpr uint32_t kPingMessageMs = 4000;
    // A bill channel's value is whole currency units.
    static constexpr int64_t kCentsPerUnit = 100;
    // How long a save waits for the other stations' settings.
    static constexpr unsigned kSharedRowsWaitMs = 5000;
    // The confirmation of a change to the money taken stays until touched.
    static constexpr int kConfirmMessageMs = -1;
    static constexpr uint32_t kRefillOffMs = 500;
    static constexpr uint32_t kRefillOffOnHideMs = 2000;
    static constexpr const char* kPingAction = "TMachineConfig::PingTest";

    // The ping in use (MyUtils::Ping by default; tests put a recorder); nullptr puts the real one
    // back. Called on the asynchronous action's thread.
    using Pinger = int (*)(const std::string& host, int& milliseconds);
    static void SetPinger(Pinger pinger);
    // A host the ping may be given: letters, digits, '.' and '-', 1 to 253 characters.
    static bool IsPingableHost(const std::string& host);
    // The message lines of a ping's outcome.
    static std::string PingLine2(int code, const std::string& host);
    static std::string PingLine3(int code, int milliseconds);

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    std::string Validate(const std::string& domainId) override;
    bool ConfirmSave() override;
    void AfterSaveData(const std::string& domainId) override;
    // The selectors show the values just reloaded (their options came after their binding).
    void AfterRefresh() override;

    // The handler of "UpdateMCIDConfigurationAfterDenomiChange": the after-save step with the
    // station's own id, shown or not.
    void UpdateMCIDConfiguration();
    // The body of the volume task: applies the volume chosen last (queue 0).
    void OnPlayChangeVolume();

    // ---- for the menu and tests ----------------------------------------------------------------
    TStyleLabel* GetPaymentTitle() const { return mpPaymentTitle; }
    TStyleLabel* GetLanguageAudioTitle() const { return mpLanguageAudioTitle; }
    TStyleLabel* GetBillAcceptorTitle() const { return mpBillAcceptorTitle; }
    TStyleLabel* GetCoinAcceptorTitle() const { return mpCoinAcceptorTitle; }
    TStyleLabel* GetLockPlatformTitle() const { return mpLockPlatformTitle; }
    TStyleSlider* GetPayInByAttendantSelector() const { return mpPayInByAttendantSel; }
    TStyleSlider* GetAttendantMaxPayInSelector() const { return mpAttendantMaxPayInSel; }
    TStyleSlider* GetPartialPayoutSelector() const { return mpPartialPayoutSel; }
    TStyleSlider* GetMaxCreditsSelector() const { return mpMaxCreditsSel; }
    TStyleSlider* GetMaxWinLimitSelector() const { return mpMaxWinLimitSel; }
    TStyleSlider* GetPayInAlarmSelector() const { return mpPayInAlarmSel; }
    TStyleSlider* GetPayOutAlarmSelector() const { return mpPayOutAlarmSel; }
    TStyleSlider* GetKioskTicketMinPriceSelector() const { return mpKioskTicketMinPriceSel; }
    TStyleSlider* GetDefLanguageSelector() const { return mpDefLanguageSel; }
    TStyleSlider* GetMenuLanguageSelector() const { return mpMenuLanguageSel; }
    TStyleSlider* GetClientDefineAudioSelector() const { return mpClientDefineAudioSel; }
    TStyleSlider* GetPlaybackVolumeSelector() const { return mpPlaybackVolumeSel; }
    TStyleSlider* GetBillAccTypeSelector() const { return mpBillAccTypeSel; }
    TStyleSlider* GetBillChannelSelector(int channel) const
    {
        return mpBillChannelSel.at(static_cast<size_t>(channel - 1));
    }
    TStyleSlider* GetBillRecycleChannelSelector() const { return mpBillRecycleChannelSel; }
    TStyleSlider* GetCoinSysTypeSelector() const { return mpCoinSysTypeSel; }
    TStyleSlider* GetLockSelector(int index) const { return mpLockSel.at(static_cast<size_t>(index)); }
    TStyleLabel* GetBillStatusLabel() const { return mpBillStatusLabel; }
    TStyleLabel* GetBillInStoreLabel() const { return mpBillInStoreLabel; }
    TStyleLabel* GetBillPaidLabel() const { return mpBillPaidLabel; }
    TStyleLabel* GetRefillModeLabel() const { return mpRefillModeLabel; }
    TStyleRadioButton* GetFillRecyclerButton() const { return mpFillRecyclerButton; }
    TStyleButton2* GetEmptyToStackerButton() const { return mpEmptyToStackerButton; }
    TStyleButton2* GetCoinsSetupButton() const { return mpCoinsSetupButton; }
    TCoinsConfig* GetCoinsConfig() const { return mpCoinsConfig.get(); }
    wsfwk_sdl2::TTimedTaskHandler* GetVolumeTask() const { return mpVolumeTask; }
    // Every selector in the order of creation.
    std::vector<TStyleSlider*> Selectors() const;
    // Runs of the volume task's body since construction.
    int VolumeRuns() const { return mVolumeRuns; }
    bool IsPinging() const;
    // Rewrites queued and not yet answered.
    int PendingRewrites() const { return mPendingRewrites; }
    bool BillValuesChanged() const { return mBillValuesChanged; }

protected:
    TMoneyAcceptor* Acceptor() const;
    // The acceptor decides again which notes it credits, after a save of the bill channels or a
    // rewrite of their rows (main loop, GUI lock held: released while it reads the rows).
    void RenewAcceptorChannels() const;
    bool HasRight(int position) const;
    // Deletes the rows of the ranges and writes the rows (each inside one of them) in one task.
    void RewriteRows(std::vector<moneyconv::IdRange> ranges, std::vector<moneyconv::Row> rows);
    // The row of a bill channel worth units currency units.
    moneyconv::Row BillRow(const moneyconv::Denomination& d, int channel, int64_t units) const;
    // "REJECT" for 0, else the grouped amount and the currency.
    std::string BillCaption(int64_t units) const;
    virtual void OnRewriteDone(bool committed);
    // Runs the volume script with the volume (0..100) and writes the log line.
    void ApplyVolume(int volume);

    bool mSavedSinceShown = false;
    int mVolumeRuns = 0;
    int mChangedVolume = 0;
    // The volume task ran since the panel was shown: on leaving, a saved choice is applied even
    // when it is MUTE (0).
    bool mVolumeChangedSinceShown = false;
    bool mBillValuesChanged = false;
    // The bill channels the save being made changes (set by Validate).
    std::vector<sharedrows::ChannelChange> mBillChanges;
    // The changes of the money taken that the last press of Save showed, to be confirmed.
    std::vector<std::string> mShownChanges;

private:
    TStyleSlider* AddSelector(const std::string& caption, wsfwk_sdl2::TAppParam* param, int x, int y,
                              int captionWidth, bool matchByText);
    TStyleLabel* AddSectionLabel(int x, int y);
    void BuildPayment();
    void BuildLanguageAndAudio();
    void BuildBillAcceptor();
    void BuildRecycler();
    void BuildCoinAcceptor(int y, int width, int height);
    void BuildLockPlatform();
    // On a panel too short for the left column's rows, packs them closer (see the .cpp).
    void PackLeftColumn();
    bool MayOpenCoinsSetup() const;
    bool MayFillRecycler() const;
    bool MayEmptyRecycler() const;
    void StartPing();
    // The channel values: the parameters' values now, or the values last stored.
    std::vector<int64_t> BillValues(bool stored) const;

    TStyleLabel* mpPaymentTitle = nullptr;
    TStyleLabel* mpLanguageAudioTitle = nullptr;
    TStyleLabel* mpBillAcceptorTitle = nullptr;
    TStyleLabel* mpCoinAcceptorTitle = nullptr;
    TStyleLabel* mpLockPlatformTitle = nullptr;

    TStyleSlider* mpPayInByAttendantSel = nullptr;
    TStyleSlider* mpAttendantMaxPayInSel = nullptr;
    TStyleSlider* mpPartialPayoutSel = nullptr;
    TStyleSlider* mpMaxCreditsSel = nullptr;
    TStyleSlider* mpMaxWinLimitSel = nullptr;
    TStyleSlider* mpPayInAlarmSel = nullptr;
    TStyleSlider* mpPayOutAlarmSel = nullptr;
    TStyleSlider* mpKioskTicketMinPriceSel = nullptr;
    TStyleSlider* mpDefLanguageSel = nullptr;
    TStyleSlider* mpMenuLanguageSel = nullptr;
    TStyleSlider* mpClientDefineAudioSel = nullptr;
    TStyleSlider* mpPlaybackVolumeSel = nullptr;
    TStyleSlider* mpBillAccTypeSel = nullptr;
    std::array<TStyleSlider*, moneyconv::kBillChannels> mpBillChannelSel{};
    TStyleSlider* mpBillRecycleChannelSel = nullptr;
    TStyleSlider* mpCoinSysTypeSel = nullptr;
    // Big door, small door, logic door, deposit box door, mechanical counters.
    std::array<TStyleSlider*, 5> mpLockSel{};

    TStyleLabel* mpBillStatusLabel = nullptr;
    TStyleLabel* mpBillInStoreLabel = nullptr;
    TStyleLabel* mpBillPaidLabel = nullptr;
    TStyleLabel* mpRefillModeLabel = nullptr;
    TStyleRadioButton* mpFillRecyclerButton = nullptr;
    TStyleButton2* mpEmptyToStackerButton = nullptr;
    TStyleButton2* mpCoinsSetupButton = nullptr;
    std::unique_ptr<TCoinsConfig> mpCoinsConfig;

    // Owned by the task manager once queued; taken out by the destructor.
    wsfwk_sdl2::TTimedTaskHandler* mpVolumeTask = nullptr;
    wsfwk_sdl2::TAppParam* mpVolumeParam = nullptr;
    int mVolumeListenerId = 0;

    // Shared with the ping's asynchronous run, which may outlive the panel.
    struct PingState;
    std::shared_ptr<PingState> mPing;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    int mPendingRewrites = 0;

    // Looked up once, at construction.
    std::string mCurrency;
    std::string mCreditsWord;
    std::vector<std::unique_ptr<gcn::Font>> mFonts;
};

} // namespace machine

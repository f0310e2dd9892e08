#pragma once
// The setup panel "Coins Setup" of the coin acceptor and hopper board: the value of each of the
// coin acceptor's 8 channels, the coins each of the sorter's 5 ways takes, each of the two hoppers'
// capacity and feeding way, and whether an empty hopper ends a payout with a handpay or waits for a
// refill. It shows the coin acceptor's and the hoppers' status as the money acceptor reports them
// and opens the hopper control panel (its hidden child, "Hopper Test") for a hopper test.
//
// Every setting is a selector bound to a parameter the money acceptor uses (global); all are
// watched, so a stored change asks for a restart of the gaming machine. A save refuses a coin value
// another station takes the channel at (the rows are shared: SharedRows.h); a save that changes a
// channel's value shows the changes first and stores them at the second press of Save. After the
// save it rewrites the rows of the coin channels it changed, and only those, in the money
// conversion table, through which an accepted coin becomes credits; when the accounting
// denomination changes ("UpdateMCIDConfigurationAfterDenomiChange", shown or not) it rewrites the
// rows of the channels this station takes, from the stored values (never a selector moved but not
// saved). A rewrite is one database task, all or nothing; when it fails the old rows stay and the
// attendant sees "ERROR" / "Coin values not applied to money conversion".
//
// Rights (the present key's, every frame and again when a command arrives): 36 "Hopper/Recycler
// control" shows "Hopper Test" (with a coin board), 37 "Coins" the channel, way and hopper rows, 42
// "Hopper empty action" the empty-action row. Saving needs an authenticated key (the base).
//
// Threads: logic, action, Validate, AfterSaveData and the denomination handler (queue 0) on the
// main loop; OnShowBegin and OnHideBegin on the draw thread; both under the GUI lock. The rewrite
// runs on the DB thread and its outcome comes back to the main loop; nothing here waits for it.
#include "menu/machine/MoneyConversion.h"
#include "menu/machine/SharedRows.h"
#include "menu/setup/TSetupBase.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class THoperControl;
class TMoneyAcceptor;
class TStyleButton2;
class TStyleLabel;
class TStyleSlider;
namespace gcn {
class Font;
}

namespace machine {

class TCoinsConfig : public TSetupBase {
public:
    static constexpr int kRightHopperControl = 36;
    static constexpr int kRightCoins = 37;
    static constexpr int kRightHopperEmptyAction = 42;
    static constexpr int kWays = 5;
    static constexpr int kHoppers = 2;
    // How the settings are registered (read all four domains, stored globally), as the money
    // acceptor does.
    static constexpr int kRegisterMask = 15 | (2 << 4);
    // How long a save waits for the other stations' settings.
    static constexpr unsigned kSharedRowsWaitMs = 5000;

    TCoinsConfig(gcn::Container* parent, int x, int y, int width, int height);
    ~TCoinsConfig() override;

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

    // The handler of "UpdateMCIDConfigurationAfterDenomiChange": the coin rows again, with the
    // denomination of now and the stored channel values.
    void UpdateMCIDConfiguration();

    // ---- for the menu and tests ----------------------------------------------------------------
    TStyleSlider* GetChannelSelector(int channel) const { return mpCoinChannelSel.at(static_cast<size_t>(channel - 1)); }
    TStyleSlider* GetWaySelector(int way) const { return mpCoinWaySel.at(static_cast<size_t>(way - 1)); }
    TStyleSlider* GetHopperCapacitySelector(int hopper) const
    {
        return mpHopperCapacitySel.at(static_cast<size_t>(hopper - 1));
    }
    TStyleSlider* GetHopperWaySelector(int hopper) const { return mpHopperWaySel.at(static_cast<size_t>(hopper - 1)); }
    TStyleSlider* GetHopperEmptyActionSelector() const { return mpHopperEmptyActionSel; }
    TStyleButton2* GetHopperTestButton() const { return mpHopperTestButton; }
    THoperControl* GetHoperControl() const { return mpHoperControl.get(); }
    TStyleLabel* GetAcceptorTitle() const { return mpAcceptorTitle; }
    TStyleLabel* GetHopperTitle(int hopper) const { return mpHopperTitle.at(static_cast<size_t>(hopper - 1)); }
    TStyleLabel* GetCoinStatusLabel() const { return mpCoinStatusLabel; }
    TStyleLabel* GetHopperStatusLabel() const { return mpHopperStatusLabel; }
    // Rewrites queued and not yet answered.
    int PendingRewrites() const { return mPendingRewrites; }

protected:
    // Deletes the rows of the ranges and writes the rows (each inside one of them) in one task.
    void RewriteCoinRows(std::vector<moneyconv::IdRange> ranges, std::vector<moneyconv::Row> rows);
    // The row of a coin channel worth cents.
    moneyconv::Row CoinRow(const moneyconv::Denomination& d, int channel, int64_t cents) const;
    // "REJECT" for 0, "20c EUR", "2 EUR".
    std::string CoinCaption(int64_t cents) const;
    // The outcome of a rewrite, on the main loop.
    virtual void OnRewriteDone(bool committed);

private:
    TStyleSlider* AddSelector(const std::string& caption, const std::string& key, const std::string& def, int x,
                              int y);
    std::vector<TStyleSlider*> Selectors() const;
    TStyleLabel* AddSectionLabel(const std::string& text, int x, int y);
    bool HasRight(int position) const;
    TMoneyAcceptor* Acceptor() const;
    bool MayTestHoppers() const;
    // The channels' values: the parameters' values now, or the values last stored.
    std::vector<int64_t> ChannelValues(bool stored) const;

    std::array<TStyleSlider*, moneyconv::kCoinChannels> mpCoinChannelSel{};
    std::array<TStyleSlider*, kWays> mpCoinWaySel{};
    std::array<TStyleSlider*, kHoppers> mpHopperCapacitySel{};
    std::array<TStyleSlider*, kHoppers> mpHopperWaySel{};
    TStyleSlider* mpHopperEmptyActionSel = nullptr;
    TStyleButton2* mpHopperTestButton = nullptr;
    std::unique_ptr<THoperControl> mpHoperControl;
    TStyleLabel* mpAcceptorTitle = nullptr;
    std::array<TStyleLabel*, kHoppers> mpHopperTitle{};
    TStyleLabel* mpCoinStatusLabel = nullptr;
    TStyleLabel* mpHopperStatusLabel = nullptr;
    std::vector<std::unique_ptr<gcn::Font>> mFonts;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    int mPendingRewrites = 0;
    // The coin channels the save being made changes (set by Validate).
    std::vector<sharedrows::ChannelChange> mCoinChanges;
    // The changes the last press of Save showed, to be confirmed.
    std::vector<std::string> mShownChanges;
};

} // namespace machine

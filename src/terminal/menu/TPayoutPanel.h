#pragma once
// The attendant's payout panel as the player screen makes it: a menu panel, hidden until shown,
// that opens on the amount to pay out. Its cash-out-amount flag picks where that amount comes
// from: set, the ledger's cash-out amount (everything but the restricted kind, through the
// ledger's cash-out adjustment); clear, the sum of all credits. Exit ("btnClear", also the player
// keyboard's key) closes it. Paying the amount out is not this panel's yet: it shows the amount.
//
// Threads: built and drawn on the draw thread; shown and its actions in the GUI logic.
#include "gui/comp/TMenuPanelBase.h"

#include <cstdint>
#include <memory>

class TBalanceManager;
class TStyleLabel;
class TPayoutEnd;

class TPayoutPanel : public TMenuPanelBase {
public:
    TPayoutPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TPayoutPanel() override;

    // Set by the attendant menu before it shows the panel: the attendant pays out, not the player.
    void SetAttendantMenu(bool on) { mAttendantMenu = on; }
    bool IsAttendantMenu() const { return mAttendantMenu; }
    // The payout's confirmation panel ("Confirm PayOUT"), made hidden with this panel in its parent.
    TPanelBase* GetPayoutEnd() const;

    void SetCashoutAmountFlag(bool on) { mCashoutAmount = on; }
    bool GetCashoutAmountFlag() const { return mCashoutAmount; }

    // The amount the panel starts from for this balance manager (0 without one, or when the flag
    // asks for the cash-out amount of a ledger that keeps none).
    int64_t StartingAmount(TBalanceManager* balance) const;

    // Takes the starting amount of the station's ledger ("GameClient1"'s), then shows the panel.
    int Show() override;
    void action(const gcn::ActionEvent& event) override;

    int64_t GetAmount() const { return mAmount; }
    // The amount as the panel writes it.
    std::string GetAmountText() const;

private:
    bool mCashoutAmount = false;
    bool mAttendantMenu = false;
    std::unique_ptr<TPayoutEnd> mpPayoutEnd;
    int64_t mAmount = 0;
    TStyleLabel* mpAmount = nullptr;
};

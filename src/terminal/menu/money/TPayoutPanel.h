#pragma once
// The payout panel ("PayOUT Manager"): the way the player's credit leaves the station on request.
//
// Attendant mode (the operator menu opens it for a key with the payout right): the attendant sets
// the amount with amount buttons or a keypad; OK books it as the attendant key system's payout
// total (or, with "ALLOW_PARTIAL_PAYOUT" 0, hands everything payable to a handpay) and shows the
// payout confirmation (TPayoutEnd), which pays or cancels. Player mode (a player screen's cash-out
// button): the player's whole credit with OK and Cancel only; OK starts the unattended payout
// through the balance manager.
//
// The value buttons "btn1".."btn9", "btn0" hold the values of "PAYOUT_BTN1_VALUE".. in money
// units. Keypad mode (one of buttons 7 to 9 worth at least one virtual credit) appends digits;
// amount-button mode adds fixed amounts ("+" captions; 0 stands for everything payable). The first
// value key after opening starts a new amount.
//
// What the station guards beyond the bare keypad:
//  - the keypad stops at the payable amount (an amount never runs past what can be paid, nor past
//    the 64-bit range);
//  - opened again while a payout total is already booked (the confirmation was left without OK or
//    Cancel), the panel shows that total and OK goes straight to the confirmation: a booked total
//    is never added a second time;
//  - the attendant-mode OK books only while an attendant is authenticated.
//
// The widgets are laid out for the operator menu's box (480 x 800, or 760 high on a low screen); a
// smaller box, as the small player screens give their pop-up (300 x 500), holds the same rows and
// buttons packed into it with the panel font scaled down, so that the panel can be finished with
// its own buttons on every screen. In player mode a notice says what the panel waits for: while it
// is up the player screen hands it every press, and those it has no use for do nothing.
//
// Threads: built on the draw thread; OnShowBegin and OnHideBegin on the draw thread (fade steps);
// logic and action in the GUI logic on the main thread. The main loop and the draw thread take
// turns on the GUI lock.
#include "gui/comp/TMenuPanelBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gcn {
class SDLTrueTypeFont;
}
class TBalanceManager;
class TPayoutEnd;
class TStyleButton2;
class TStyleLabel;

class TPayoutPanel : public TMenuPanelBase {
public:
    // The payout key confirms on its sixth press within this time from the first.
    static constexpr uint32_t kPayKeyWindowMs = 2000;
    static constexpr int kPayKeyPresses = 6;

    // Throws gcn::Exception when "AppFont.ttf" cannot be opened.
    TPayoutPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TPayoutPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    // Applies the value of a value button to the amount (the class comment).
    virtual void ApplyKeyValue(int64_t value);

    // Set by the opener before every Show: the attendant pays out (true) or the player (false).
    void SetAttendantMode(bool on) { mAttendantMode = on; }
    bool IsAttendantMode() const { return mAttendantMode; }
    // The confirmation, made hidden with this panel in the same parent.
    TPayoutEnd* GetPayoutEnd() const { return mpPayoutEnd.get(); }

    // What can be paid from this balance manager in the present mode: in attendant mode the
    // ledger's cash-out amount (adjusted when asked; 0 from a ledger that keeps none), in player
    // mode the sum of every credit kind. 0 without a balance manager.
    int64_t PayableAmount(TBalanceManager* balance, bool adjust) const;

    int64_t GetAmount() const { return mAmount; }
    bool IsAmountButtonMode() const { return mAmountButtonMode; }
    bool AllowsPartialPayout() const { return mAllowPartialPayout; }
    TStyleButton2* GetButton(const std::string& id) const;
    TStyleLabel* GetCreditLabel() const { return mpCreditValue; }
    TStyleLabel* GetMoneyLabel() const { return mpMoneyValue; }
    TStyleLabel* GetNoticeLabel() const { return mpNotice; }

private:
    // The station's payable amount in the present mode ("GameClient1"'s balance manager).
    int64_t Payable(bool adjust) const;
    void Confirm();
    void CountPayKey();
    void ClearBets();
    // Whether a keyed change of the amount may happen: not while a booked total is shown.
    bool AmountMayChange() const;
    // A press the panel has no use for (a player screen's button handed on while it is up).
    void NotTaken(const std::string& id);

    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
    std::unique_ptr<TPayoutEnd> mpPayoutEnd;
    TStyleLabel* mpTitle = nullptr;
    TStyleLabel* mpMoneyCaption = nullptr;
    TStyleLabel* mpMoneyValue = nullptr;
    TStyleLabel* mpCreditCaption = nullptr;
    TStyleLabel* mpCreditValue = nullptr;
    TStyleLabel* mpNotice = nullptr;   // what the player's panel waits for
    // "btn1".."btn9", "btn0" (entry ids 0..9), then "btn2nd12", "btnClear", "btnRepeat", "btn1st12".
    TStyleButton2* mpValueButtons[10] = {};
    TStyleButton2* mpBack = nullptr;
    TStyleButton2* mpCancel = nullptr;
    TStyleButton2* mpOk = nullptr;
    TStyleButton2* mpClear = nullptr;

    bool mAttendantMode = false;
    bool mAllowPartialPayout = false;
    bool mAmountButtonMode = true;
    bool mReplaceOnKey = true;
    // Opened on a total the key system had booked already: the amount shows it and OK only
    // confirms it.
    bool mShowsBookedTotal = false;
    int64_t mAmount = 0;
    uint32_t mPayKeyWindowStart = 0;
    bool mPayKeyWindowOpen = false;
    int mPayKeyCount = 0;
    bool mIgnoredPressLogged = false;
};

#pragma once
// The attendant pay-in panel "PayIN manager": the attendant builds an amount (money units) with the
// panel's buttons or the player keyboard's keys, sees it as money with the currency and as
// credits, and confirms it with OK; the amount is then paid in as cashable attendant-key money
// through the attendant key system, the player's "User lock" (15) is released and the operator
// menu closes. The amount being built is the key system's running pay-in total, not the panel's.
//
// Two ways of building the amount, chosen once at construction from "PAYIN_BTN7..9_VALUE": when
// one of buttons 7 to 9 is worth at least one virtual credit the ten value buttons are a keypad
// (each appends its value as the next decimal digit, "<-" takes the last digit off), otherwise
// buttons 1 to 6 add their amounts ("+1", "+10", ...) and the others are hidden.
//
// What the panel guards:
//  - OK pays in only for an authenticated attendant, touched or keyed ("btnRepeat", "btnSpin");
//    without one nothing is booked, the amount stays and the box asks for the key;
//  - a pay-in that was not booked (nothing to pay in, the ledger refused it or its transaction
//    did not commit) keeps the panel open with the amount and says so; the "User lock" is released
//    and the menu closed only after a pay-in that booked;
//  - a booked pay-in is booked once: the amount is cleared at once, and further OK presses are
//    ignored until the panel is shown again;
//  - a value key acts only while its button is shown and active;
//  - keypad arithmetic is done on whole 64-bit units and stops at kMaxTypedAmount; the key
//    system's "ATTENDANT_MAX_PAYIN" caps the total and is checked again when booking.
//
// Threads: built on the draw thread; OnShowBegin on the draw thread; logic, action and the
// booking (which waits for the ledger's database task) on the main loop, under the GUI lock.
#include "gui/comp/TMenuPanelBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace gcn {
class SDLTrueTypeFont;
}
class TAdminKeySystem;
class TAnyGameClient;
class TStyleButton2;
class TStyleLabel;

class TCreditPanel : public TMenuPanelBase {
public:
    // The largest amount (whole money units) the buttons build; a key that would go beyond it is
    // ignored.
    static constexpr int64_t kMaxTypedAmount = 999999999999LL;
    // How long the panel's refusals stay on screen.
    static constexpr int kMessageMs = 4000;

    TCreditPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TCreditPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void SetCaptions() override;

    // ---- what the panel shows (tests, screenshots) -------------------------------------------
    bool IsAmountButtonMode() const { return mAmountButtonMode; }
    std::string GetShownMoney() const;
    std::string GetShownCredits() const;
    std::string GetShownTitle() const;
    // "btn1" .. "btn9", "btn0", "btn1st12", "btn2nd12", "btnRepeat", "btnClear"; null otherwise.
    TStyleButton2* GetButton(const std::string& id) const;
    // The configured value of button n (1 .. 9, 0).
    int GetButtonValue(int n) const;

private:
    // Index 0 .. 9 of "btn1" .. "btn9", "btn0".
    static int IndexOfDigit(int n) { return n == 0 ? 9 : n - 1; }
    TAdminKeySystem* Keys() const;
    TAnyGameClient* Client() const;
    // A money value in virtual credits (credits, then virtual credits); 0 without a game client.
    int64_t VirtualCredits(double money) const;
    void Refresh();
    // The value of button index, when the button may act now; -1 otherwise.
    int64_t UsableValue(int index) const;
    void AddValue(int64_t value);
    void BackOneDigit();
    void PayIn();
    static bool Usable(TStyleButton2* button);

    bool mAmountButtonMode = false;
    // A pay-in was booked in this showing: the menu is closing.
    bool mBooked = false;
    std::array<TStyleButton2*, 10> mValueButtons{};
    std::array<int, 10> mValues{};
    TStyleButton2* mpBtnOk = nullptr;
    TStyleButton2* mpBtnCancel = nullptr;
    TStyleButton2* mpBtnClear = nullptr;
    TStyleButton2* mpBtnBack = nullptr;
    TStyleLabel* mpLblTitle = nullptr;
    TStyleLabel* mpLblMoneyCaption = nullptr;
    TStyleLabel* mpLblMoney = nullptr;
    TStyleLabel* mpLblCredits = nullptr;
    bool mOkShownActive = false;
    bool mOkStateKnown = false;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFont;
};

#pragma once
// The hopper payout error panel "Payout Error": the main menu shows it instead of itself when a
// payout through the hoppers or the bill recycler stopped with money still owed (a device's error
// flag set and its owed count not 0). Two ways out:
//   Retry Payout ("btnRepeat", shown while hopper 1 or 2 reports its error): resumes each hopper
//     that owes coins, logs "Retrying hopper<n> payment for <amount><currency>." (the last hopper
//     resumed) and closes the menu.
//   Pay via Handpay ("btnClear"): shows "Please wait...", then hands what the recycler, hopper 1
//     and hopper 2 owe (in that order) to the attendant's handpay through the money acceptor,
//     closes the menu and opens it again ("OnShowAdminMenu") with the handpay pending.
// Both act only for an authenticated attendant, touched or keyed, and only while a device reports
// its error; the repeat key does nothing while Retry is hidden. A handpay runs once per press: a
// second press while one waits is ignored, and the money acceptor hands each owed count over once.
//
// Threads: logic, action, the handpay task (queue 0) and the "HideAdminMenu" handler on the main
// loop. The handpay waits there for the devices (at most about 5 s each), as the money acceptor does.
#include "gui/comp/TMenuPanelBase.h"

#include <cstdint>
#include <string>

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TMoneyAcceptor;
class TStyleButton2;
class TStyleLabel;

class THopperRetryPanel : public TMenuPanelBase {
public:
    // The handpay starts this long after the press, so that "Please wait..." is drawn first.
    static constexpr uint32_t kHandpayDelayMs = 100;
    static constexpr int kKeyMessageMs = 3500;

    THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~THopperRetryPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override {}
    void SetCaptions() override;

    TStyleButton2* GetRetryButton() const { return mpRetry; }
    TStyleButton2* GetHandpayButton() const { return mpHandpay; }
    TStyleLabel* GetTitleLabel() const { return mpTitle; }
    bool IsHandpayPending() const { return mpHandpayTask != nullptr; }

private:
    TMoneyAcceptor* Acceptor() const;
    bool IsAttendantIn() const;
    bool AnyDeviceInError(TMoneyAcceptor& acceptor) const;
    static bool Owes(TMoneyAcceptor& acceptor, int device);
    void Retry();
    void Handpay();
    bool RunHandpay(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    void OnHideAdminMenuAction() { Hide(); }

    TStyleLabel* mpTitle = nullptr;
    TStyleButton2* mpRetry = nullptr;
    TStyleButton2* mpHandpay = nullptr;
    wsfwk_sdl2::TTimedTaskHandler* mpHandpayTask = nullptr;
};

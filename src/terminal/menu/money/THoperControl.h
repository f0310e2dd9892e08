#pragma once
// The hopper control panel "Hopper Control Panel": the attendant watches and drives the two coin
// hoppers by hand. Per configured hopper (its coin value not 0 when the panel is built) it shows the
// coin value, a status word, the coins of the current payout (total, already paid, pending) with
// their money, the coins in stock, and the commands Retry payment (while the hopper reports its
// error), Abort Payment and Pay until empty (while the money acceptor is in its test mode), Refill
// Amount (1 to 54800 coins typed in the fill editor) and Reset Stock to 0 (pressed twice). A hopper
// that is not configured shows only its name and "non-configured". The main menu builds one from
// its Hoppers button, the coins setup another from its Hopper Test button.
//
// While the panel shows it keeps the money acceptor in its test (refill) mode: the first try 1 ms
// after the fade-in starts, then once a second until the acceptor takes it (it refuses while a
// hopper still owes coins). Hiding stops both hoppers when in test mode, switches the mode off
// 1100 ms later (a show before then cancels that) and queues the store of the remembered amounts
// ("LAST_Hn_MANUAL_PAY"/"LAST_Hn_MANUAL_FILL", global, no change-log entry, not watched: a typed
// amount never asks for a restart).
//
// Every device command acts only for an authenticated attendant, touched or keyed; a key of a hidden
// or never-built button does nothing. The status is read from the money acceptor at most every
// 100 ms (and at once after a show or a command); texts are set only when they change.
//
// Threads: logic, action and the timed tasks (queue 0) on the main loop; OnShowBegin and
// OnHideBegin on the draw thread; the two take turns on the GUI lock. The hide step only queues
// the stores.
#include "menu/setup/TSetupBase.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TDBEdit;
class TMoneyAcceptor;
class TStyleButton2;
class TStyleConfirmButton2;
class TStyleLabel;

class THoperControl : public TSetupBase {
public:
    static constexpr int kHoppers = 2;
    static constexpr int kMaxRefill = 54800;
    static constexpr int kPayUntilEmpty = 65535;
    static constexpr uint32_t kFirstTryMs = 1;
    static constexpr uint32_t kRetryMs = 1000;
    static constexpr uint32_t kTestModeExitMs = 1100;
    static constexpr uint32_t kRefreshMs = 100;
    static constexpr int kInvalidValueMs = 4000;

    // The widgets of one hopper; all but the name and coin value labels are null when the hopper
    // is not configured.
    struct Hopper {
        bool configured = false;
        TStyleLabel* name = nullptr;
        TStyleLabel* coinValue = nullptr;
        TStyleLabel* status = nullptr;
        TStyleLabel* total = nullptr;
        TStyleLabel* paid = nullptr;
        TStyleLabel* pending = nullptr;
        TStyleLabel* stock = nullptr;
        TDBEdit* payEdit = nullptr;
        TDBEdit* fillEdit = nullptr;
        TStyleButton2* retry = nullptr;
        TStyleButton2* pay = nullptr;
        TStyleButton2* abort = nullptr;
        TStyleButton2* payEmpty = nullptr;
        TStyleButton2* refill = nullptr;
        TStyleConfirmButton2* resetStock = nullptr;
    };

    // The action ids of hopper 1 and 2's buttons.
    struct ButtonIds {
        const char* retry;
        const char* pay;
        const char* abort;
        const char* payEmpty;
        const char* refill;
        const char* resetStock;
    };
    static const ButtonIds kIds[kHoppers];

    THoperControl(gcn::Container* parent, int x, int y, int width, int height);
    ~THoperControl() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    // One try to put the money acceptor in its test mode: true when it is on; false when the panel
    // is hidden (no further try) or the acceptor refused (another try in 1000 ms).
    virtual bool EnableTestModeWithRetry();

    // hopper: 1 or 2.
    const Hopper& GetHopper(int hopper) const { return mHoppers[static_cast<size_t>(hopper == 2 ? 1 : 0)]; }
    TStyleLabel* GetWarningLabel() const { return mpWarning; }
    // Tries of the test mode waiting in the task queue, and whether the mode's switch-off waits.
    size_t PendingTestModeTries() const { return mTries.size(); }
    bool IsTestModeExitPending() const { return mpExitTask != nullptr; }
    // The least time between two readings of the money acceptor (kRefreshMs); 0 reads every frame.
    void SetRefreshPeriod(uint32_t ms) { mRefreshMs = ms; }
    // The amount at the start of a fill editor's text: 0 when it starts with no digit.
    static int64_t LeadingAmount(const std::string& text);
    // count coins of unit cents: "<count> coins (<money> <currency>)".
    static std::string CoinsText(int64_t count, int64_t unitCents, int decimals, const std::string& currency);

private:
    TMoneyAcceptor* Acceptor() const;
    void BuildHopper(int hopper);
    TStyleLabel* HopperLabel(const std::string& text, int x, int y, int w, int h, bool bigFont, bool right);
    void Refresh(bool force);
    void RefreshHopper(int hopper, TMoneyAcceptor& acceptor);
    // A command id of a configured hopper whose button shows; false when the id is none of them.
    bool HopperAction(const gcn::ActionEvent& event);
    void Refill(int hopper);
    void ScheduleTry(uint32_t delayMs);
    bool RunTry(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    bool RunTestModeExit(wsfwk_sdl2::TTimedTaskHandler* task, void* data);
    void CancelTestModeExit();
    // Queues the store of the remembered amounts that changed (not waited for).
    void QueueRememberedAmounts();
    static void SetLabel(TStyleLabel* label, const std::string& text);
    static void SetShown(gcn::Widget* widget, bool shown);

    std::array<Hopper, kHoppers> mHoppers{};
    TStyleLabel* mpWarning = nullptr;
    std::vector<std::unique_ptr<gcn::SDLTrueTypeFont>> mFonts;
    gcn::SDLTrueTypeFont* mpBigFont = nullptr;
    gcn::SDLTrueTypeFont* mpSmallFont = nullptr;
    int mDecimals = 2;
    uint32_t mRefreshMs = kRefreshMs;
    uint32_t mLastRefresh = 0;
    bool mRefreshDue = true;
    std::set<wsfwk_sdl2::TTimedTaskHandler*> mTries;
    wsfwk_sdl2::TTimedTaskHandler* mpExitTask = nullptr;
};

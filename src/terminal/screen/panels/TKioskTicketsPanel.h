#pragma once
// The kiosk ticket order screen: the player lays out bets on the board and turns them into an
// order of up to four combinations (each a copy of the bets, played for 1 to 30 spins after the
// spins of the earlier ones), chooses the enabled jackpot levels (each charges its ticket fee) and
// confirms. The order is stored through the procedure KIOSK_CREATE_TICKET, one ticket per
// combination: the first opens the order (no keyword), each further one joins it with the keyword
// the one before got back. Then the summary (TKioskEndPanel) shows the keyword, the screenshot saver
// is asked for a picture of the order ("OnKioskTicketScreenshot") and 3500 ms later the board's
// chips fade out ("OnKioskTicketClearChips") and the order is emptied.
//
// Confirm never waits on the GUI: the whole order is one database task (one transaction) that
// runs while "Please wait..." shows and Confirm is inactive; its final outcome comes back as the
// action "KioskOrderSettled" on the main thread (a task whose commit answer was lost is found out
// after the reconnection and is never sent twice). A refused or failed order (an error, a rollback,
// a call without a row) shows an error, keeps the order and the bets, takes no screenshot and
// clears nothing. Confirm is inactive while the order has no combination, and opening the panel
// with four combinations adds no fifth. A stored order takes no more actions (no second order of
// the same bets) until it is emptied.
//
// Actions posted (every queue): "OnKioskTicketClearAll" (Clear, or adding a combination: the board
// clears every bet), "OnKioskTicketScreenshot" (value: the order text "keyword;ticket id;status",
// valid until the next order), "OnKioskTicketClearChips".
//
// Threads: action, logic, Reset, the outcome handler and the delayed clear on the main thread;
// OnShowBegin (with Recalculate) on the draw thread; the two take turns on the GUI lock. The
// database task works on a copy of the order.
#include "gui/comp/TMenuPanelBase.h"
#include "screen/panels/TKioskOrder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TAnyGameClient;
class TBets;
class TJackpotClient;
class TKioskEndPanel;
class TStyleRadioButton;
namespace gcn {
class SDLTrueTypeFont;
}
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TKioskTicketsPanel : public TMenuPanelBase {
public:
    static constexpr uint32_t kClearDelayMs = 3500;
    static constexpr int kSummaryMs = 60000;
    // Where the panel sits on the reference screen: the radio buttons are placed by screen position.
    static constexpr int kScreenX = 320;
    static constexpr int kScreenY = 28;
    static constexpr const char* kSettledAction = "KioskOrderSettled";
    static constexpr const char* kOrderPlaced = "-Order placed (not valid until paid)";

    // The rows of a combination's block.
    enum Row { ROW_SKIP = 0, ROW_SPINS, ROW_BET, ROW_PRICE, ROW_WIN, ROW_COUNT };

    // Builds the widgets, empties the order and makes the summary as a sibling covering the screen
    // ("ScreenW" x "ScreenH", the parent's size when they are not set).
    TKioskTicketsPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TKioskTicketsPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    // Opening with bets on the table adds a combination (not beyond four); then Recalculate.
    void OnShowBegin() override;
    void OnHideBegin() override {}
    void SetCaptions() override;

    // Empties the order: no combinations, every enabled jackpot level chosen, one spin.
    void Reset();
    // The combinations in the order.
    bool HasEntries() const { return mOrder.Count() >= 1; }
    int GetEntryCount() const { return mOrder.Count(); }
    bool IsOrderPending() const { return static_cast<bool>(mPending); }
    // Stored and not yet emptied (the delayed clear or Reset empties it).
    bool IsOrderPlaced() const { return mPlaced; }

    // ---- what the screen shows, for the bottom panel and tests ------------------------------------
    const TKioskOrder& GetOrder() const { return mOrder; }
    const std::string& GetOrderText() const { return mOrderText; }
    TKioskEndPanel* GetEndPanel() const { return mpEndPanel.get(); }
    TStyleButton2* GetConfirmButton() const { return mpConfirm; }
    TStyleButton2* GetClearButton() const { return mpClear; }
    TStyleRadioButton* GetGameButton(int index) const { return mpGameButtons[static_cast<size_t>(index)]; }
    TStyleRadioButton* GetLayoutButton(int index) const { return mpLayoutButtons[static_cast<size_t>(index)]; }
    // Null beyond the enabled levels.
    TStyleRadioButton* GetJackpotButton(int level) const { return mpJackpotButtons[static_cast<size_t>(level)]; }
    int GetJackpotLevels() const { return mJackpotLevels; }
    TStyleLabel* GetValueLabel(int combination, Row row) const;
    TStyleLabel* GetFeeLabel() const { return mpFeeValue; }
    TStyleLabel* GetTotalLabel() const { return mpTotalValue; }
    TStyleLabel* GetWaitLabel() const { return mpWaitLabel; }

private:
    struct Outcome;
    void BuildWidgets();
    std::string Message(int32_t id, const char* defaultText) const;
    // Spins of the chosen game-count button, capture, button captions, fee and total, labels.
    void Recalculate();
    void RefreshLabels();
    void CaptureBets(TKioskOrder::Combination& combination);
    int64_t CreditsToCents(int64_t credits) const;
    std::string MoneyText(int64_t cents) const;
    // The chosen levels' fee settings.
    std::vector<TKioskOrder::LevelFee> LevelFees() const;
    int ChosenLevels() const;
    void UpdateConfirm();

    // ---- the order (TKioskTicketsPanelOrder.cpp) ---------------------------------------------------
    void OnTicketConfirmation();
    void OnOrderSettled();
    void OnOrderFailed();
    void OnDelayedClearChips(wsfwk_sdl2::TTimedTaskHandler* task, void* data);

    TAnyGameClient* mpClient = nullptr;
    TBets* mpBets = nullptr;
    TJackpotClient* mpJackpot = nullptr;
    int mJackpotLevels = 0;
    TKioskOrder mOrder;
    std::string mOrderText;
    std::shared_ptr<Outcome> mPending;   // the order on its way to the database
    bool mPlaced = false;                // stored; takes no more actions until emptied
    std::vector<wsfwk_sdl2::TTimedTaskHandler*> mClearTasks;   // queued delayed clears (task manager's)

    std::unique_ptr<TKioskEndPanel> mpEndPanel;
    std::array<std::unique_ptr<gcn::SDLTrueTypeFont>, 5> mFonts;   // F1 to F5
    TStyleButton2* mpClear = nullptr;
    TStyleButton2* mpConfirm = nullptr;
    std::array<TStyleRadioButton*, 10> mpGameButtons{};
    std::array<TStyleRadioButton*, TKioskOrder::kMaxCombinations> mpJackpotButtons{};
    std::array<TStyleLabel*, TKioskOrder::kMaxCombinations> mpJackpotLabels{};
    std::array<TStyleRadioButton*, TKioskOrder::kMaxCombinations> mpLayoutButtons{};
    // Per combination and row: caption and value (the skip pair of combination 0 is null).
    std::array<std::array<TStyleLabel*, ROW_COUNT>, TKioskOrder::kMaxCombinations> mpRowCaptions{};
    std::array<std::array<TStyleLabel*, ROW_COUNT>, TKioskOrder::kMaxCombinations> mpRowValues{};
    TStyleLabel* mpFeeCaption = nullptr;
    TStyleLabel* mpFeeValue = nullptr;
    TStyleLabel* mpTotalCaption = nullptr;
    TStyleLabel* mpTotalValue = nullptr;
    TStyleLabel* mpWaitLabel = nullptr;
};

#pragma once
// The setup panel "SAS Configuration utility": the station's link to the casino's SAS host (on or
// off, its address on the line), the numbers the host knows the station by, the AFT transfers the
// host may make and their limits, locking on a lost link, the cash-out priority and the ticketing
// options (printer model, accepting and printing tickets, validation type, promotional tickets,
// expiry, handpay receipts, the texts printed on tickets and the ticket limits). Every setting is
// an editor bound to a parameter the SAS module, the system devices or the money acceptor
// registers; all are watched, so a stored change asks for a restart of the gaming machine.
//
// Which rows show follows the SAS, AFT and ticket selections, applied only on the first frame
// after a show and when the SAS selection changes (the visibility pass). A pass also refills the
// link status, the three ticket text fields from their stored values and the expiry: a host-set
// expiry ("EXPIRATION_7B" above 0) is shown as the choice and disables the expiry selector.
//
// Service buttons: the service console shown and hidden ("btn20", "btn21"), the SAS line trace on
// and off through the console ("btn22", "btn23": the only two lines the panel hands the console),
// a test ticket ("btn24"), the last ticket again ("btn25"), the print queue emptied ("btn26") and
// the secure enhanced validation data cleared so that the host sends it again ("btn27"). Each acts
// only while the key present at that moment holds right 26 "SAS Setup", also from the player
// keyboard; the printer buttons also need a printer, "btn26" and "btn27" their rows shown. The two
// clearing buttons store their values at once and log who did it (no ticket number in the log).
// Printing hands the ticket to the money acceptor's printer queue; nothing waits for paper.
//
// Every setting is looked up in every domain, as the modules that use it read it, so a group's or
// this station's own value is the one shown and changed (a save stores it for this station).
//
// A setting whose parameter does not exist yet (its module never loaded) gets an editor that is
// greyed, shows its options or nothing, and stores nothing; the log names the key once.
//
// Threads: logic, action and AfterRefresh on the main loop; OnShowBegin and OnHideBegin on the draw
// thread; both under the GUI lock.
#include "menu/setup/TSetupBase.h"

#include <array>
#include <string>
#include <utility>

class TConsole;
class TDBEdit;
class TMoneyAcceptor;
class TSASModule;
class TStyleButton2;
class TStyleLabel;
class TStyleSlider;

namespace hostkeys {

class TSASConfigPanel : public TSetupBase {
public:
    static constexpr int kRightSasSetup = 26;
    static constexpr int kLogLevel = 2561;   // a plain line, also stored in the database log
    static constexpr int kSasOn = 2101248;   // 0x201000: the system devices load the SAS module
    static constexpr int kSasOnOther = 1052672;   // 0x101000: the other code they load it for
    static constexpr int kSasYesItem = 1;         // "YES" among the SAS selector's options
    static constexpr int kIthaca950 = 4198400;
    static constexpr int kFutureLogicGen2 = 4202496;

    // The settings in creation order: the left column (SAS and AFT), then the right (tickets).
    enum Row : int {
        ONLINE_SYSTEM_TYPE, ONLINE_SYSTEM_ADDRESS, AFT_ASSET_NUMBER, SERIAL_NUMBER, AFT_SUPPORTED,
        AFT_INHOUSE_ENABLED, AFT_BONUS_ENABLED, AFT_RESTRICTED_ENABLED, AFT_NONRESTRICTED_ENABLED, AFT_IN_LIMIT,
        AFT_MAX_PAY_OUT, LOCK_IF_ONLINE_COMMUNICATION_ERROR, SAS_CASHOUT_PRIORITY,
        TICKET_TYPE, TICKET_REDEMPTION, TICKET_VALIDATION, TICKET_VALIDATION_TYPE, TICKET_PROMO_REDEMPTION,
        TICKET_PROMO_PRINT, TICKET_EXPIRATION, TICKET_PRINT_HANDPAY_RECEIPT, TICKET_LOCATION, TICKET_ADDRESS_1,
        TICKET_ADDRESS_2, TICKET_IN_LIMIT, TICKET_OUT_LIMIT, TICKET_UPDATE_TEMPLATES,
        kRowCount
    };
    static const char* KeyOf(Row row);

    TSASConfigPanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TSASConfigPanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
    // The selectors and fields show the values just reloaded (their options came after binding).
    void AfterRefresh() override;

    // A text split for a two-line caption: before and after its second blank; the whole text and
    // "" with fewer than two blanks.
    static std::pair<std::string, std::string> SplitAtSecondBlank(const std::string& text);

    // ---- for the menu, tests and the benchmark -------------------------------------------------
    TStyleSlider* GetSelector(Row row) const { return mSelectors[static_cast<size_t>(row)]; }
    TDBEdit* GetEdit(Row row) const { return mEdits[static_cast<size_t>(row)]; }
    // "btn20" .. "btn27" by number; null for another.
    TStyleButton2* GetServiceButton(int number) const;
    TStyleLabel* GetLinkStatusLabel() const { return mpLinkStatusLabel; }
    TStyleLabel* GetPrinterStatusLabel() const { return mpPrinterStatusLabel; }
    const std::string& GetLastSasValue() const { return mLastSASEnabledValue; }
    // Shows and hides the rows by the selections now, refills the link status, the ticket texts
    // and the expiry (what logic does on the first frame after a show or a SAS change).
    void RunVisibilityPass();
    // The printer buttons and the printer status by the money acceptor now (every frame).
    void UpdatePrinter();

private:
    static constexpr int kServiceButtons = 8;   // btn20 .. btn27

    void BuildEditor(Row row, int x, int y);
    std::string CaptionOf(Row row) const;
    void ShowRow(Row row, bool visible);
    void UpdateLinkStatus();
    void RefillTicketTexts();
    void ApplyExpiry();
    TMoneyAcceptor* Acceptor() const;
    TConsole* FindConsole() const;
    // The present key holds "SAS Setup" now; logs a refusal of the service id when not.
    bool MayService(const std::string& id) const;
    // Who pressed: key number and description for the log (never the key's code).
    std::string KeyForLog() const;
    void PrintTestTicket();
    void PrintLastTicket(const gcn::ActionEvent& event);
    void ClearQueue();
    void ClearSecureEnhancedValidation();
    // Sets a station parameter and stores it before returning; false when the store did not commit.
    bool StoreStationValueNow(const std::string& name, const std::string& value);

    std::array<TStyleSlider*, kRowCount> mSelectors{};
    std::array<TDBEdit*, kRowCount> mEdits{};
    std::array<TStyleButton2*, kServiceButtons> mButtons{};
    TSASModule* mpSASModule = nullptr;
    TStyleLabel* mpLinkStatusLabel = nullptr;
    TStyleLabel* mpPrinterStatusLabel = nullptr;
    std::string mLastSASEnabledValue;
};

} // namespace hostkeys

#pragma once
// The payout confirmation ("Confirm PayOUT"): the last step of every attendant payout and of every
// handpay. On opening it has the attendant key system split the booked payout total over the
// credit kinds (cashable first, then non-restricted; restricted credit is never paid) and shows
// the split in credits and money, the amount for payout, what the player keeps, and the worth of
// one credit. OK pays the split (PayoutCommit), Cancel drops the booking (CancelPayout); both then
// close the whole menu. Cancel is hidden while a handpay waits: a handpay can only be confirmed.
// The panel closes by itself when the key system reports the end of a handpay, wherever it was
// ended ("OnAttendantHandpayDone", "OnAttendantHandpayCanceled").
//
// The OK keys of a player keyboard ("btnRepeat", "btnSpin") pay only while an attendant is
// authenticated (with the keep-authenticated delay after the key was pulled), exactly as the OK
// button: without one nothing is paid, the menu stays open and the button reads "Insert key".
//
// Threads: built on the draw thread; OnShowBegin and OnHideBegin on the draw thread (fade steps);
// logic and action in the GUI logic on the main thread; the two handlers on the main loop
// (queue 0). The main loop and the draw thread take turns on the GUI lock.
#include "gui/comp/TMenuPanelBase.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gcn {
class SDLTrueTypeFont;
}
class TStyleButton2;
class TStyleLabel;

class TPayoutEnd : public TMenuPanelBase {
public:
    // The value labels, for the panel's own filling and for tests.
    enum Row : int {
        CASHABLE_CREDIT,
        CASHABLE_MONEY,
        NON_RESTRICTED_CREDIT,
        NON_RESTRICTED_MONEY,
        FOR_PAYOUT,
        LEFT_CASHABLE,
        LEFT_NON_RESTRICTED,
        LEFT_RESTRICTED,
        ROW_COUNT
    };

    // Throws gcn::Exception when "AppFont.ttf" cannot be opened.
    TPayoutEnd(gcn::Container* parent, int x, int y, int width, int height);
    ~TPayoutEnd() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;

    // The handlers of "OnAttendantHandpayCanceled" and "OnAttendantHandpayDone": the panel hides.
    void OnHandpayCanceled();
    void OnHandpayDone();

    TStyleLabel* GetValueLabel(Row row) const { return mpValues[row]; }
    std::string GetValueText(Row row) const;
    TStyleLabel* GetExchangeLabel() const { return mpExchange; }
    TStyleButton2* GetOkButton() const { return mpOk; }
    TStyleButton2* GetCancelButton() const { return mpCancel; }

    // "1 credit = <money of one virtual credit>" in lower case, a blank and the currency.
    static std::string ExchangeText();

private:
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontA;
    std::unique_ptr<gcn::SDLTrueTypeFont> mpFontB;
    TStyleLabel* mpTitle = nullptr;
    TStyleLabel* mpHeading = nullptr;
    TStyleLabel* mpExchange = nullptr;
    TStyleLabel* mpCaptions[ROW_COUNT] = {};
    TStyleLabel* mpValues[ROW_COUNT] = {};
    TStyleButton2* mpOk = nullptr;
    TStyleButton2* mpCancel = nullptr;
    bool mOkShownActive = false;
    bool mOkStateKnown = false;
};

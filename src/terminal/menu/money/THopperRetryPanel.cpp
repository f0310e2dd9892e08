/*
 * Lets an attendant settle a payout that a hopper or the bill recycler left unfinished. A press
 * enters through action, which filters it by visibility and attendant and passes it to Retry or
 * Handpay. Retry acts at once, while Handpay puts up a wait message and leaves the work to
 * RunHandpay, a delayed task. The pointer mpHandpayTask ties these together: it is set while a
 * task waits, blocks a second one and lets the destructor take the task back.
 */
#include "menu/money/THopperRetryPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace {

const gcn::Color kRetryPanelWhite(255, 255, 255);
constexpr int32_t kRetryPanelLogLevel = 0xA01;   // a plain line

} // namespace

THopperRetryPanel::THopperRetryPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    // The backdrop lies at the panel's own corner, under the title and the buttons: the panel already
    // stands at the menu's box, so moving the picture by the box's origin again left the buttons
    // bare over the player's board and the picture beside them.
    SetBackgroundPosition(0, 0);
    mpTitle = AddLabel("Payout Error", 25, 25, 253, 23, kRetryPanelWhite);
    mpTitle->setAlignment(gcn::Graphics::CENTER);
    mpRetry = AddButton("btnRepeat", menushell::MenuText(1708, "Retry Payout"), 80, 146, 140, 54,
                        &GetBigButtonImages(), "[ RPT ]", kRetryPanelWhite);
    mpRetry->mClickSound = "menu_validate.wav";
    mpHandpay = AddButton("btnClear", menushell::MenuText(1709, "Pay via Handpay"), 80, 287, 140, 54,
                          &GetBigButtonImages(), "[ CLR ]", kRetryPanelWhite);
    mpHandpay->mClickSound = "menu_validate.wav";
    if (gApplication != nullptr)
        gApplication->AddActionListener(
            "HideAdminMenu",
            new wsfwk_sdl2::TahMember<THopperRetryPanel>(this, &THopperRetryPanel::OnHideAdminMenuAction),
            wsfwk_sdl2::AHT_MAIN);
}

THopperRetryPanel::~THopperRetryPanel()
{
    // The listener and the task both hold a raw pointer to this panel, so both must go before it
    // does, or a later action or the expired delay would call into a destroyed object.
    if (gApplication != nullptr) {
        gApplication->RemoveOwnerListeners(this, true);
        if (mpHandpayTask != nullptr)
            gApplication->RemoveTask(mpHandpayTask, true);
    }
    mpHandpayTask = nullptr;
}

void THopperRetryPanel::SetCaptions()
{
    mpRetry->SetCaption(menushell::MenuText(1708, "Retry Payout"), 0);
    mpHandpay->SetCaption(menushell::MenuText(1709, "Pay via Handpay"), 0);
}

TMoneyAcceptor* THopperRetryPanel::Acceptor() const
{
    // Null when the module is absent or of another type, so each caller tests the result before
    // use.
    return dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor);
}

bool THopperRetryPanel::IsAttendantIn() const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->IsAuthenticated(true);
}

bool THopperRetryPanel::AnyDeviceInError(TMoneyAcceptor& acceptor) const
{
    for (int device : {TMoneyAcceptor::RECYCLER, TMoneyAcceptor::HOPPER_2, TMoneyAcceptor::HOPPER_1})
        if (acceptor.HasPayoutError(device))
            return true;
    return false;
}

bool THopperRetryPanel::Owes(TMoneyAcceptor& acceptor, int device)
{
    // The flag alone is not enough: a device may report its error with nothing left to pay, and
    // then Retry and RunHandpay pass it over. AnyDeviceInError asks for the flag only.
    return acceptor.HasPayoutError(device) && acceptor.GetUnableToPay(device) != 0;
}

void THopperRetryPanel::logic()
{
    if (!isVisible())
        return;
    TMoneyAcceptor* acceptor = Acceptor();
    // The recycler does not count here, since Retry resumes only the two hoppers; with an error on
    // the recycler alone the button goes away and handpay remains.
    const bool hopperError = acceptor != nullptr && (acceptor->HasPayoutError(TMoneyAcceptor::HOPPER_1) ||
                                                     acceptor->HasPayoutError(TMoneyAcceptor::HOPPER_2));
    if (mpRetry->isVisible() != hopperError)
        mpRetry->setVisible(hopperError);
    TMenuPanelBase::logic();
}

void THopperRetryPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    const bool retry = id == "btnRepeat";
    if (!retry && id != "btnClear")
        return;
    // The repeat key while Retry is hidden (only the recycler owes): nothing to resume.
    if (retry && !mpRetry->isVisible())
        return;
    if (!IsAttendantIn()) {
        ShowMessage("", menushell::MenuText(1799, "Please insert admin key"), "", kKeyMessageMs);
        return;
    }
    if (retry)
        Retry();
    else
        Handpay();
}

void THopperRetryPanel::Retry()
{
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor == nullptr || !AnyDeviceInError(*acceptor))
        return;
    int hopper = 0;
    for (int n : {TMoneyAcceptor::HOPPER_1, TMoneyAcceptor::HOPPER_2})
        if (Owes(*acceptor, n)) {
            // The last hopper that owes wins, so with both owing the log line names HOPPER_2
            // although both were resumed.
            hopper = n;
            acceptor->ResumePayout(n);
        }
    // Owed pieces times the value of one, in hundredths of the currency: 3 pieces of value 200
    // give 600 / 100.0 = 6.00. The amount is 0 when an error is flagged but neither hopper owes.
    const double amount =
        hopper == 0 ? 0.0
                    : static_cast<double>(acceptor->GetUnableToPay(hopper) * acceptor->GetPayoutUnitValue(hopper)) / 100.0;
    Logf(kRetryPanelLogLevel, 0, "Retrying hopper%d payment for %.2f%s.", hopper, amount, GetCurrency().c_str());
    CloseMenu();
}

void THopperRetryPanel::Handpay()
{
    if (mpHandpayTask != nullptr)
        return;   // one handpay per press: the first is on its way
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor == nullptr || !AnyDeviceInError(*acceptor))
        return;
    // RunHandpay takes this message down, so each path below has to lead to that call.
    ShowMessage("", "Please wait...", "", 0);
    if (gApplication == nullptr) {
        RunHandpay(nullptr, nullptr);
        return;
    }
    auto* task = new wsfwk_sdl2::TtthMemberLarge<THopperRetryPanel, bool>(
        this, &THopperRetryPanel::RunHandpay, kHandpayDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, nullptr,
        "THopperRetryPanel::Handpay, 100");
    // A task that was not accepted still belongs to this method, so it is deleted here and the
    // handpay runs at once, without the delay.
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        RunHandpay(nullptr, nullptr);
        return;
    }
    mpHandpayTask = task;
}

bool THopperRetryPanel::RunHandpay(wsfwk_sdl2::TTimedTaskHandler* /*task*/, void* /*data*/)
{
    mpHandpayTask = nullptr;   // the task manager deletes the finished task
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor != nullptr)
        for (int device : {TMoneyAcceptor::RECYCLER, TMoneyAcceptor::HOPPER_1, TMoneyAcceptor::HOPPER_2})
            if (Owes(*acceptor, device))
                acceptor->DoHandpayForValueNotPaidByHopper(device);
    // The wait message goes first, then the menu closes, and only then is its reopening posted;
    // with the last two swapped, the close could take down the menu just asked for.
    HideMessage(true);
    CloseMenu();
    if (gApplication != nullptr)
        gApplication->PostAction("OnShowAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    return true;
}

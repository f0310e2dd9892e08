/*
 * Drives two coin hoppers through the money acceptor, which is looked up again at each use rather
 * than kept. The constructor fixes which hoppers are configured and builds their widgets; logic()
 * then polls the acceptor and rewrites the labels and button visibility. Button events pass
 * through HopperAction, which calls the device and marks a refresh as due, so the effect shows on
 * the next pass. Showing the panel starts a chain of timed tries for test mode, and hiding it
 * schedules the switch-off. The pending tasks point back to this object, so their handles are kept
 * for cancelling.
 */
#include "menu/money/THoperControl.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/GameServices.h"
#include "game/devices/TMoneyAcceptor.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <cctype>
#include <utility>

namespace {

const gcn::Color kHoperWhite(0xFFFFFF);
const gcn::Color kHoperRed(255, 0, 0);
const gcn::Color kHoperRetryGreen(16, 240, 16);
const gcn::Color kHoperAbortRed(240, 80, 80);
// Hopper 2's widgets lie this far right of hopper 1's.
constexpr int kHoperSecondColumn = 408;
// Read the cache and the global domain, write the global one.
constexpr int kHoperRememberedMask = 0x23;
constexpr int kHoperMessageMs = 3500;
constexpr int32_t kHoperLogLevel = 0xA01;
// Sample text in the form CoinsText builds; it fills the three payout labels until RefreshHopper
// writes real figures.
const char* const kHoperPlaceholder = "443 coins (443 EUR)";

} // namespace

// The rows are filled by position in the order of ButtonIds: retry, pay, abort, payEmpty, refill,
// resetStock. Row hopper - 1 belongs to the hopper, so "btn14" is the refill of hopper 1 and
// "btn26" that of hopper 2. Each id needs its three-letter prefix, because the button hint is the
// text after it.
const THoperControl::ButtonIds THoperControl::kIds[THoperControl::kHoppers] = {
    {"btn13", "btn15", "btn18", "btn21", "btn14", "btn17"},
    {"btn25", "btn27", "btn30", "btn33", "btn26", "btn29"},
};

// The fonts and mDecimals must be ready before BuildHopper runs, since it uses them for the labels
// and the coin value.
THoperControl::THoperControl(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mpTitleLabel->SetText(Text(936, "Hopper Control Panel"), 0);
    // Wide enough for the warning in the broadest of the layouts' fonts (QUENDO's needs 260).
    mpWarning = AddLabel("WARNING: Refill mode enabled!!", 45, 22, 270, 23, kHoperRed);
    mpWarning->SetColor(kHoperRed);
    // mFonts owns the font and mpBigFont just borrows it. If the font does not open, the pointer
    // stays null and the labels keep the font they were made with.
    if (std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 18)) {
        mpBigFont = font.get();
        mFonts.push_back(std::move(font));
    }
    if (std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 10)) {
        mpSmallFont = font.get();
        mFonts.push_back(std::move(font));
    }
    mDecimals = static_cast<int>(game::ParamInt("SYSTEM_CURRENCY_DECIMAL_PLACES", 15, 2));
    // A setting outside 0 to 6 falls back to two places: 9 becomes 2, while 0 is kept and shows
    // whole units.
    if (mDecimals < 0 || mDecimals > 6)
        mDecimals = 2;
    for (int hopper = 1; hopper <= kHoppers; ++hopper)
        BuildHopper(hopper);
    // Nothing here is saved by a button: the panel has no Save, only the way back.
    mpSaveButton->setVisible(false);
    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    // The remembered amounts are not watched: a typed fill amount never asks for a restart.
}

// Tasks still queued hold this panel's address, so they are taken out of the queue before the
// object goes away; otherwise one could run on a destroyed panel.
THoperControl::~THoperControl()
{
    if (gApplication != nullptr) {
        for (wsfwk_sdl2::TTimedTaskHandler* task : mTries)
            gApplication->RemoveTask(task, true);
        if (mpExitTask != nullptr)
            gApplication->RemoveTask(mpExitTask, true);
    }
    mTries.clear();
    mpExitTask = nullptr;
}

// The cast gives null both when there is no acceptor and when the registered one is of another
// type, so callers test the result before use.
TMoneyAcceptor* THoperControl::Acceptor() const
{
    return dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor);
}

TStyleLabel* THoperControl::HopperLabel(const std::string& text, int x, int y, int w, int h, bool bigFont, bool right)
{
    TStyleLabel* label = AddLabel(text, x, y, w, h, kHoperWhite);
    if (bigFont && mpBigFont != nullptr)
        label->setFont(mpBigFont);
    if (right)
        label->setAlignment(gcn::Graphics::RIGHT);
    return label;
}

// Builds one hopper's column; hopper counts from 1 while the arrays count from 0. Whether the
// hopper is configured is decided here and kept, so a coin value set later needs a newly built
// panel.
void THoperControl::BuildHopper(int hopper)
{
    Hopper& h = mHoppers[static_cast<size_t>(hopper - 1)];
    const ButtonIds& ids = kIds[hopper - 1];
    const int dx = hopper == 1 ? 0 : kHoperSecondColumn;
    const std::string n = std::to_string(hopper);
    TMoneyAcceptor* acceptor = Acceptor();
    const int64_t unit = acceptor != nullptr ? acceptor->GetPayoutUnitValue(hopper) : 0;
    // The unit is in hundredths of the currency: 200 shows as 2 in the coin value label. Without
    // an acceptor it is 0 and the hopper counts as not configured.
    h.configured = unit != 0;
    // "Hopper 1" in the big font takes 82 pixels: its box, and the coin value a few pixels on after it.
    h.name = HopperLabel("Hopper " + n, 44 + dx, 75, 84, 24, true, false);
    h.coinValue = HopperLabel(h.configured ? MyUtils::FloatToStr(mDecimals, true, static_cast<double>(unit) / 100.0) +
                                                 " " + GetCurrency()
                                           : "non-configured",
                              131 + dx, 78, 130, 20, false, false);   // "non-configured" whole in every font
    if (!h.configured)
        return;
    h.status = HopperLabel("", 208 + dx, 75, 160, 20, true, false);
    HopperLabel("Total to pay:", 44 + dx, 299, 140, 20, false, true);
    h.total = HopperLabel(kHoperPlaceholder, 227 + dx, 299, 160, 20, false, false);
    HopperLabel("Already paid:", 44 + dx, 321, 140, 20, false, true);
    h.paid = HopperLabel(kHoperPlaceholder, 227 + dx, 321, 160, 20, false, false);
    HopperLabel("Pending:", 44 + dx, 342, 140, 20, false, true);
    h.pending = HopperLabel(kHoperPlaceholder, 227 + dx, 342, 160, 20, false, false);

    // Makes an amount editor bound to a stored parameter, which starts at "0" if it does not exist
    // yet.
    auto editor = [&](const std::string& caption, const std::string& key, const std::string& paramCaption, int y) {
        wsfwk_sdl2::TAppParam* param = game::GetOrSet(key, "0", paramCaption, "", kHoperRememberedMask, true);
        TDBEdit* edit = AddParamEdit(caption, param, 117 + dx, y, 65, 25, 1, 150);
        if (TStyleLabel* label = edit->GetCaptionLabel()) {
            if (mpSmallFont != nullptr)
                label->setFont(mpSmallFont);
            label->setAlignment(gcn::Graphics::RIGHT);
            // Moving the caption right by 25 and narrowing it by 25 keeps its right edge in place:
            // x 10 with width 150 becomes x 35 with width 125, both ending at 160.
            label->setX(label->getX() + 25);
            label->setWidth(label->getWidth() - 25);
        }
        return edit;
    };
    h.payEdit = editor("Pay Amount  ", "LAST_H" + n + "_MANUAL_PAY", "Last Hopper " + n + " manual pay", 119);
    HopperLabel("Hopper " + n + " Stock", 44 + dx, 385, 173, 24, true, false);
    h.fillEdit = editor("Fill Amount  ", "LAST_H" + n + "_MANUAL_FILL", "Last Hopper " + n + " manual fill", 421);
    HopperLabel("Coins in stock: ", 44 + dx, 528, 140, hopper == 1 ? 22 : 20, false, true);
    h.stock = HopperLabel("1234", 227 + dx, 528, 200, 20, false, false);

    const ButtonImageSet* big = &GetBigButtonImages();
    auto button = [&](const char* id, const char* caption, int x, int y, const gcn::Color& colour) {
        // Skips the "btn" prefix of the id, so "btn13" gives the hint "[ 13 ]".
        const std::string hint = std::string("[ ") + (id + 3) + " ]";
        return AddButton(id, caption, x + dx, y, 140, 54, big, hint, colour);
    };
    h.retry = button(ids.retry, "Retry payment", 227, 157, kHoperRetryGreen);
    h.pay = button(ids.pay, "Pay Coins Amount", 44, 157, kHoperWhite);
    h.abort = button(ids.abort, "Abort Payment", 227, 227, kHoperAbortRed);
    h.payEmpty = button(ids.payEmpty, "Pay until empty", 44, 227, kHoperWhite);
    h.refill = button(ids.refill, "Refill Amount", 44, 459, kHoperWhite);
    // A stock reset cannot be undone: it asks for a second press.
    h.resetStock = AddConfirmButton(ids.resetStock, "Reset Stock to 0", 227 + dx, 459, 140, 54, big,
                                    std::string("[ ") + (ids.resetStock + 3) + " ]", kHoperWhite);
    // The pay editor and its button never show; the rest waits for the first refresh.
    h.payEdit->SetVisible(false);
    h.pay->setVisible(false);
    h.retry->setVisible(false);
    h.abort->setVisible(false);
    h.payEmpty->setVisible(false);
}

void THoperControl::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(936, "Hopper Control Panel"), 0);
    mpExitButton->SetCaption(Text(1816, "Back"), 0);
}

// ---- the refresh ----------------------------------------------------------------------------------

void THoperControl::SetLabel(TStyleLabel* label, const std::string& text)
{
    // Comparing first avoids setting the same text again on every refresh.
    if (label != nullptr && label->getCaption() != text)
        label->SetText(text, 0);
}

void THoperControl::SetShown(gcn::Widget* widget, bool shown)
{
    if (widget != nullptr && widget->isVisible() != shown)
        widget->setVisible(shown);
}

// The product is formed in whole cents and divided last: 5 coins of 200 cents are 1000 cents,
// shown as money 10.
std::string THoperControl::CoinsText(int64_t count, int64_t unitCents, int decimals, const std::string& currency)
{
    const double money = static_cast<double>(count * unitCents) / 100.0;
    return MyUtils::IntToStr(count) + " coins (" + MyUtils::FloatToStr(decimals, true, money) + " " + currency + ")";
}

void THoperControl::logic()
{
    if (!IsShownOnScreen())
        return;
    Refresh(false);
    TSetupBase::logic();
}

// Reads the acceptor when forced, when a refresh is due, when the period is 0, or when the period
// has run out. With a period of 100, a reading at tick 5000 makes a call at 5060 return early and
// one at 5120 read again.
void THoperControl::Refresh(bool force)
{
    if (!force && !mRefreshDue && mRefreshMs > 0 && !MyUtils::TimeElapsed(mLastRefresh, mRefreshMs, false))
        return;
    mRefreshDue = false;
    mLastRefresh = MyUtils::GetTicks();
    if (mLastRefresh == 0)
        mLastRefresh = 1;   // 0 would count as due at once
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor == nullptr)
        return;
    for (int hopper = 1; hopper <= kHoppers; ++hopper)
        RefreshHopper(hopper, *acceptor);
}

// Copies one hopper's state from the acceptor to its widgets. The configured test must come first,
// because the status, amount and button pointers are null for a hopper that was not configured.
void THoperControl::RefreshHopper(int hopper, TMoneyAcceptor& acceptor)
{
    Hopper& h = mHoppers[static_cast<size_t>(hopper - 1)];
    if (!h.configured)
        return;
    const int64_t unit = acceptor.GetPayoutUnitValue(hopper);
    // If the coin value has dropped to 0 since the panel was built, the labels keep their last
    // figures.
    if (unit == 0)
        return;
    const bool testMode = acceptor.IsTestMode();
    const bool error = acceptor.HasPayoutError(hopper);
    const bool low = acceptor.IsStockLow(hopper);
    const int stock = acceptor.GetHopperStock(hopper);
    // The last matching line decides the word.
    std::string status;
    // Later tests overwrite earlier ones, so their order is the priority. A hopper with an error
    // and a low stock of 40 reads "Stock LOW(<100)!", and with a stock of 0 "Stock EMPTY!"; the
    // retry button still appears for the error.
    if (acceptor.IsStockFull(hopper))
        status = "Stock FULL!";
    if (error)
        status = "ERROR!";
    if (low)
        status = "Stock LOW(<100)!";
    if (low && stock <= 0)
        status = "Stock EMPTY!";
    SetLabel(h.status, status);
    SetShown(h.retry, error);
    SetShown(h.pay, false);
    if (h.payEdit->isVisible())
        h.payEdit->SetVisible(false);
    SetShown(h.abort, testMode);
    SetShown(h.payEmpty, testMode);
    SetLabel(h.stock, MyUtils::IntToStr(stock));
    // The total is derived, not read: 3 coins pending and 7 paid give 10.
    const int64_t pending = acceptor.GetUnableToPay(hopper);
    const int64_t paid = acceptor.GetPaidOut(hopper);
    const std::string& currency = GetCurrency();
    SetLabel(h.total, CoinsText(pending + paid, unit, mDecimals, currency));
    SetLabel(h.paid, CoinsText(paid, unit, mDecimals, currency));
    SetLabel(h.pending, CoinsText(pending, unit, mDecimals, currency));
}

// ---- the commands ---------------------------------------------------------------------------------

int64_t THoperControl::LeadingAmount(const std::string& text)
{
    // Reads digits up to the first other character: "120 coins" gives 120, and "" or "abc" gives
    // 0.
    int64_t value = 0;
    for (char c : text) {
        // The cast is needed because isdigit is undefined for negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        value = value * 10 + (c - '0');
        // For "999999" the loop stops at 99999, the first value above 65535. The result is then
        // not the typed number, but it is still above kMaxRefill, so Refill rejects it.
        if (value > kPayUntilEmpty)
            return value;   // far out of range already: no overflow on a long text
    }
    return value;
}

void THoperControl::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    if (HopperAction(event))
        return;
    TSetupBase::action(event);
}

// Returns true when the event is used up, even if nothing was done, so action() does not pass it
// to the base class. The checks run from id to visibility to attendant before the device is
// touched.
bool THoperControl::HopperAction(const gcn::ActionEvent& event)
{
    const std::string& id = event.getId();
    for (int hopper = 1; hopper <= kHoppers; ++hopper) {
        const Hopper& h = mHoppers[static_cast<size_t>(hopper - 1)];
        const ButtonIds& ids = kIds[hopper - 1];
        if (!h.configured)
            continue;
        TStyleButton2* button = nullptr;
        if (id == ids.retry)
            button = h.retry;
        else if (id == ids.abort)
            button = h.abort;
        else if (id == ids.payEmpty)
            button = h.payEmpty;
        else if (id == ids.refill)
            button = h.refill;
        else if (id == ids.resetStock)
            button = h.resetStock;
        if (button == nullptr)
            continue;   // also the pay button's id: it never shows
        // A key of a hidden button does nothing.
        if (!button->isVisible())
            return true;
        // Checked at every command, so an attendant who has left since the panel opened can no
        // longer drive the hoppers.
        if (!IsAttendantIn()) {
            ShowMessage("", Text(1799, "Please insert admin key"), "", kHoperMessageMs);
            return true;
        }
        // The key of the stock reset presses its button: the reset needs the second press too.
        if (button == h.resetStock && event.getSource() != h.resetStock) {
            // The event is handed to the button as if pressed there. An event whose source is the
            // button itself skips this branch and reaches the stock reset below.
            h.resetStock->action(gcn::ActionEvent(h.resetStock, h.resetStock->getActionEventId()));
            return true;
        }
        TMoneyAcceptor* acceptor = Acceptor();
        if (acceptor == nullptr)
            return true;
        // The final else is the stock reset, so a further command needs its own branch before it.
        if (button == h.retry)
            acceptor->ResumePayout(hopper);
        else if (button == h.abort)
            acceptor->ResetPayout(hopper, 0);
        else if (button == h.payEmpty)
            acceptor->TestPayHopper(kPayUntilEmpty, hopper);
        else if (button == h.refill)
            Refill(hopper);
        else
            acceptor->SetHopperStock(0, hopper);
        // Makes the next logic() read the acceptor without waiting for the period.
        mRefreshDue = true;
        return true;
    }
    return false;
}

// Accepts 1 to 54800 coins. An empty field counts as 0 and is refused like 60000, and the message
// repeats the typed text.
void THoperControl::Refill(int hopper)
{
    const Hopper& h = mHoppers[static_cast<size_t>(hopper - 1)];
    const std::string text = h.fillEdit->getText();
    const int64_t amount = LeadingAmount(text);
    if (amount < 1 || amount > kMaxRefill) {
        ShowMessage("Invalid value", "", text, kInvalidValueMs);
        return;
    }
    if (TMoneyAcceptor* acceptor = Acceptor())
        acceptor->RefillHopper(static_cast<int>(amount), hopper);
}

// ---- test mode ------------------------------------------------------------------------------------

void THoperControl::ScheduleTry(uint32_t delayMs)
{
    // Queues one try. A task the queue refuses is deleted here and not recorded, so mTries holds
    // just accepted tasks.
    if (gApplication == nullptr)
        return;
    auto* task = new wsfwk_sdl2::TtthMemberLarge<THoperControl, bool>(
        this, &THoperControl::RunTry, delayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, nullptr,
        "THoperControl::EnableTestModeWithRetry, " + std::to_string(delayMs));
    if (gApplication->AddTask(task, 0) == nullptr) {
        delete task;
        return;
    }
    mTries.insert(task);
}

bool THoperControl::RunTry(wsfwk_sdl2::TTimedTaskHandler* task, void* /*data*/)
{
    // The handle is dropped before the try runs, because the try may add a new task to mTries and
    // the old pointer must not be removed again later.
    mTries.erase(task);   // the task manager deletes the finished task
    return EnableTestModeWithRetry();
}

// The hidden check ends the chain: without it a refusing acceptor would be asked every second
// after the panel closed, and test mode could come on behind a closed panel.
bool THoperControl::EnableTestModeWithRetry()
{
    if (!IsShownOnScreen())
        return false;
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor != nullptr && acceptor->SetTestMode(true)) {
        mRefreshDue = true;
        return true;
    }
    ScheduleTry(kRetryMs);
    return false;
}

// The pending switch-off is cancelled before a try is queued; left in place, it could turn test
// mode off under the open panel.
void THoperControl::OnShowBegin()
{
    // Open again before the last hide switched the mode off: it stays on.
    CancelTestModeExit();
    mRefreshDue = true;
    ScheduleTry(kFirstTryMs);
    TSetupBase::OnShowBegin();
}

void THoperControl::CancelTestModeExit()
{
    if (mpExitTask == nullptr)
        return;
    if (gApplication != nullptr)
        gApplication->RemoveTask(mpExitTask, true);
    mpExitTask = nullptr;
}

bool THoperControl::RunTestModeExit(wsfwk_sdl2::TTimedTaskHandler* /*task*/, void* /*data*/)
{
    // Cleared first so that neither CancelTestModeExit nor the destructor hands a finished task to
    // RemoveTask.
    mpExitTask = nullptr;   // the task manager deletes the finished task
    TMoneyAcceptor* acceptor = Acceptor();
    return acceptor != nullptr && acceptor->DisableTestMode();
}

// Payouts are reset while test mode is still on; the mode itself goes off later through the timed
// task.
void THoperControl::OnHideBegin()
{
    TMoneyAcceptor* acceptor = Acceptor();
    if (acceptor != nullptr && acceptor->IsTestMode()) {
        acceptor->ResetPayout(TMoneyAcceptor::HOPPER_1, 0);
        acceptor->ResetPayout(TMoneyAcceptor::HOPPER_2, 0);
    }
    // Removing an earlier switch-off first keeps at most one pending, since mpExitTask can hold a
    // single handle.
    CancelTestModeExit();
    if (gApplication != nullptr) {
        auto* task = new wsfwk_sdl2::TtthMemberLarge<THoperControl, bool>(
            this, &THoperControl::RunTestModeExit, kTestModeExitMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
            nullptr, "TMoneyAcceptor::DisableTestMode, 1100");
        if (gApplication->AddTask(task, 0) == nullptr)
            delete task;
        else
            mpExitTask = task;
    }
    QueueRememberedAmounts();
    TSetupBase::OnHideBegin();
}

void THoperControl::QueueRememberedAmounts()
{
    // The amounts the attendant typed, stored under the attendant's name.
    menushell::AttendantChange author;
    // The author object has to stay in scope for the whole loop so that it covers each Save.
    for (wsfwk_sdl2::TAppParam* param : mParams) {
        if (param == nullptr || !param->IsStoredValueChanged())
            continue;
        // The catch sits inside the loop, so one refused amount is logged and the remaining ones
        // are still saved.
        try {
            // Queued: the draw thread does not wait for the database.
            param->Save(wsfwk_sdl2::TAppParam::SAVE_NOT_LOGGED);
        } catch (const char* refusal) {
            Logf(LOG_WARN, 0, "Hopper control: %s not saved: %s", param->GetName().c_str(), refusal);
        }
    }
}

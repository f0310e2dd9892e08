/*
 * Lets an attendant build up an amount of money with value buttons and book it as a pay-in. The
 * running total lives in the key system, not in the panel: button events arrive in action, which
 * changes that total through AddValue, BackOneDigit or a reset, and Refresh then draws it as money
 * and as credits. The constructor reads the button values from the application parameters and
 * fixes one of two modes: the buttons add whole amounts, or they type decimal digits. PayIn hands
 * the total to the key system for booking, and clears it once the booking succeeded or its outcome
 * is in doubt.
 */
#include "menu/money/TCreditPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/AttendantOrigin.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/ShellCommon.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <cmath>
#include <cstdlib>

namespace {

// Read all four domains, write the group's.
constexpr int kPayinReadAllWriteGroup = 15 | (4 << 4);

// One value button: its event id, the parameter holding its value with that parameter's caption
// and description, the hint on the button's second line, and its position before the y is fitted
// to the panel's height.
struct PayinButtonRow {
    const char* id;
    const char* key;
    const char* caption;
    const char* description;
    const char* line2;
    int x, y;
};

// Buttons 1 .. 9, 0 in the order their parameters are registered.
const PayinButtonRow kPayinButtons[10] = {
    {"btn1", "PAYIN_BTN1_VALUE", "Payin Button1 Value", "Value on button 1 on attendant payin panel.", "[ 1 ]", 16, 343},
    {"btn2", "PAYIN_BTN2_VALUE", "Payin Button2 Value", "Value on button 2 on attendant payin panel.", "[ 2 ]", 170, 343},
    {"btn3", "PAYIN_BTN3_VALUE", "Payin Button3 Value", "Value on button 3 on attendant payin panel.", "[ 3 ]", 324, 343},
    {"btn4", "PAYIN_BTN4_VALUE", "Payin Button4 Value", "Value on button 4 on attendant payin panel.", "[ 4 ]", 16, 411},
    {"btn5", "PAYIN_BTN5_VALUE", "Payin Button5 Value", "Value on button 5 on attendant payin panel.", "[ 5 ]", 170, 411},
    {"btn6", "PAYIN_BTN6_VALUE", "Payin Button6 Value", "Value on button 6 on attendant payin panel.", "[ 6 ]", 324, 411},
    {"btn7", "PAYIN_BTN7_VALUE", "Payin Button7 Value", "Value on button 7 on attendant payin panel.", "[ 7 ]", 16, 479},
    {"btn8", "PAYIN_BTN8_VALUE", "Payin Button8 Value", "Value on button 8 on attendant payin panel.", "[ 8 ]", 170, 479},
    {"btn9", "PAYIN_BTN9_VALUE", "Payin Button9 Value", "Value on button 9 on attendant payin panel.", "[ 9 ]", 324, 479},
    {"btn0", "PAYIN_BTN0_VALUE", "Payin Button0 Value", "Value on button 0 on attendant payin panel.", "[ 0 ]", 170, 547},
};
// Same order as kPayinButtons, so index 9 belongs to button 0. With these defaults buttons 7 to 9
// are worth 0, which leads the constructor to the amount mode.
const char* const kPayinDefaults[10] = {"1", "10", "50", "100", "1000", "10000", "0", "0", "0", "0"};

// Reads a whole-number parameter, registering it with its default if needed. The default also
// stands in when there is no application, no parameter or a null value.
int64_t PayinParamInt(const char* key, const char* def, const char* caption, const char* description)
{
    if (gApplication == nullptr)
        return std::atoll(def);
    wsfwk_sdl2::TAppParam* p = gApplication->GetOrSet(key, def, caption, description, kPayinReadAllWriteGroup, false);
    return p != nullptr && !p->IsNull() ? p->AsInt(std::atoll(def)) : std::atoll(def);
}

// The player keyboard's other keys that stand for a value button (index of "btn1" .. "btn5").
int PayinKeyAlias(const std::string& id)
{
    // The result is an index into mValueButtons, not the digit on the button: 0 stands for "btn1"
    // and 4 for "btn5". -1 means the id is no alias.
    if (id == "btnGameSelect") return 0;
    if (id == "btnService") return 1;
    if (id == "btnGambleRed") return 2;
    if (id == "btnBigSeries" || id == "btnInfo") return 3;
    if (id == "btnOrphans" || id == "btnGambleBlack") return 4;
    return -1;
}

} // namespace

// The order matters: the labels and buttons are made first, then the values are read and put on
// them, and only then is the mode chosen from those values. The mode is not worked out again
// later, and without a game client at this point VirtualCredits gives 0, so the amount mode
// results.
TCreditPanel::TCreditPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    using menushell::MenuText;
    const gcn::Color white(255, 255, 255);
    mAmountButtonMode = false;
    // The operator menu's box is shorter on a low screen; the rows follow it.
    const MenuRows row(height);

    mpLblTitle = AddLabel(MenuText(925, "PayIN manager"), 25, row(25), 445, 23, white);
    mpLblTitle->setAlignment(gcn::Graphics::CENTER);

    // The panel's font is 10 larger than the global size, so the default of 15 gives 25.
    const int64_t fontSize = PayinParamInt("FONT_SZ_GLOBAL", "15", "Global FontSize", "Font size [5..100]");
    mpFont = stylecomp::OpenFont("AppFont.ttf", static_cast<int>(fontSize) + 10);
    if (!mpFont)
        Logf(LOG_WARN, 0, "PayIN panel: \"AppFont.ttf\" could not be opened; the default font is used");
    // The labels and buttons get this plain pointer while mpFont keeps the font, so mpFont must
    // not be replaced while they use it. It is null when the font did not open.
    gcn::Font* font = mpFont.get();

    // The money line stands 26 above the credit line, not 20: in the panel's font (the global size
    // and 10, taller where a layout raises the global size) lines 20 apart run into each other.
    constexpr int kMoneyRow = 124;
    mpLblMoneyCaption = AddLabel(this, MenuText(708, "Money"), 47, row(kMoneyRow), 125, 20, white, font);
    mpLblMoneyCaption->SetLayoutModes(7, 7);
    mpLblMoney = AddLabel(this, "0", 168, row(kMoneyRow), 260, 20, white, font);
    mpLblMoney->setAlignment(gcn::Graphics::RIGHT);
    mpLblMoney->SetLayoutModes(0, 7);
    TStyleLabel* equals = AddLabel(this, "=", 47, row(150), 125, 20, white, font);
    equals->SetLayoutModes(0, 7);
    mpLblCredits = AddLabel(this, "0", 168, row(150), 260, 20, white, font);
    mpLblCredits->setAlignment(gcn::Graphics::RIGHT);
    mpLblCredits->SetLayoutModes(0, 7);

    const ButtonImageSet* images = &GetBigButtonImages();
    // Takes y in layout units and fits it to the panel's height itself, so callers pass the plain
    // table value. A null font is left out, and the button keeps the font it has.
    auto button = [&](const char* id, const std::string& caption, int bx, int by, const char* line2,
                      const char* sound) {
        TStyleButton2* b = AddButton(id, caption, bx, row(by), 140, 54, images, line2, white);
        if (font != nullptr)
            b->setFont(font);
        b->mClickSound = sound;
        return b;
    };
    for (int i = 0; i < 10; ++i) {
        // This row hides the MenuRows object of the same name inside the loop; the lambda still
        // uses the outer one for the y position.
        const PayinButtonRow& row = kPayinButtons[i];
        mValueButtons[i] = button(row.id, "", row.x, row.y, row.line2, "button_press.wav");
    }
    // The ids are those of the keyboard keys, so a touch and a key press take the same branch in
    // action. Mind the names: "btn1st12" is Clear, which empties the amount, while "btnClear" is
    // Cancel, which also leaves the panel.
    mpBtnBack = button("btn2nd12", MenuText(613, "<-"), 324, 547, "[ 2nd12 ]", "button_press.wav");
    mpBtnClear = button("btn1st12", MenuText(610, "Clear"), 324, 655, "[ 1st12 ]", "button_press.wav");
    mpBtnOk = button("btnRepeat", MenuText(609, "OK"), 170, 655, "[ RPT ]", "menu_validate.wav");
    mpBtnCancel = button("btnClear", MenuText(612, "Cancel"), 16, 655, "[ CLR ]", "menu_back.wav");

    for (int i = 0; i < 10; ++i) {
        const PayinButtonRow& row = kPayinButtons[i];
        const int64_t value = PayinParamInt(row.key, kPayinDefaults[i], row.caption, row.description);
        // Entries hold 32-bit values; a configured value beyond them counts as none.
        mValues[i] = (value > INT32_MAX || value < INT32_MIN) ? 0 : static_cast<int>(value);
        const std::string text = MyUtils::IntToStr(mValues[i]);
        mValueButtons[i]->SetCaption(text, 0);
        AddEntry(i, mValues[i], text, nullptr);
    }

    // Keypad mode when one of buttons 7 to 9 is worth a virtual credit (button 0 plays no part).
    bool keypad = false;
    // Indexes 6 to 8 are buttons 7 to 9.
    for (int i = 6; i <= 8; ++i)
        keypad = keypad || VirtualCredits(mValues[i]) > 0;
    // Amount mode: only buttons 1 to 6 stay in use, moved down by 67 layout units (343 to 410, 411
    // to 478). The "+" goes before the caption set in the loop above, so 50 reads "+50"; this must
    // run after that loop.
    if (!keypad) {
        mAmountButtonMode = true;
        for (int i = 0; i < 6; ++i) {
            TStyleButton2* b = mValueButtons[i];
            b->setY(row(i < 3 ? 410 : 478));
            b->SetCaption("+" + b->GetCaption(), 0);
        }
    }
    setFocusable(true);
}

TCreditPanel::~TCreditPanel() = default;

TAdminKeySystem* TCreditPanel::Keys() const { return menushell::KeySystem(); }

// Null when the module is absent or of another type; callers check for it.
TAnyGameClient* TCreditPanel::Client() const
{
    return dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
}

// Goes from money to credits and from there to virtual credits. Without a client the answer is 0,
// so buttons 1 to 6 then turn inactive at the next showing.
int64_t TCreditPanel::VirtualCredits(double money) const
{
    TAnyGameClient* client = Client();
    return client != nullptr ? client->ToVirtualCredits(client->MoneyToCredits(money)) : 0;
}

TStyleButton2* TCreditPanel::GetButton(const std::string& id) const
{
    for (int i = 0; i < 10; ++i)
        if (id == kPayinButtons[i].id)
            return mValueButtons[i];
    if (id == "btn1st12") return mpBtnClear;
    if (id == "btn2nd12") return mpBtnBack;
    if (id == "btnRepeat") return mpBtnOk;
    if (id == "btnClear") return mpBtnCancel;
    return nullptr;
}

// Takes the digit printed on the button, not its index in mValues; a digit outside 0 to 9 gives 0.
int TCreditPanel::GetButtonValue(int n) const { return n >= 0 && n <= 9 ? mValues[IndexOfDigit(n)] : 0; }

std::string TCreditPanel::GetShownMoney() const { return mpLblMoney->getCaption(); }
std::string TCreditPanel::GetShownCredits() const { return mpLblCredits->getCaption(); }
std::string TCreditPanel::GetShownTitle() const { return mpLblTitle->getCaption(); }

// Key presses reach action by id even when the matching button is hidden or inactive, so the
// value, Clear and Back branches ask here first.
bool TCreditPanel::Usable(TStyleButton2* button)
{
    return button != nullptr && button->isVisible() && button->IsActive();
}

// Opens the panel for a new booking and applies the mode chosen in the constructor. The total is
// not cleared here: an amount still held by the key system shows again.
void TCreditPanel::OnShowBegin()
{
    mBooked = false;
    // Worked out at every showing: a button whose value does not make at least one virtual credit
    // cannot be pressed.
    for (int i = 0; i < 6; ++i)
        mValueButtons[i]->SetActive(VirtualCredits(mValues[i]) > 0);
    for (int i = 6; i < 10; ++i)
        mValueButtons[i]->setVisible(!mAmountButtonMode);
    mpBtnBack->setVisible(!mAmountButtonMode);
    Refresh();
}

// Both lines come from one reading of the total, so money and credits match. Without a key system
// both show zero.
void TCreditPanel::Refresh()
{
    TAdminKeySystem* keys = Keys();
    const double total = keys != nullptr ? keys->GetPayinTotal() : 0.0;
    mpLblCredits->SetText(MyUtils::IntToStr(VirtualCredits(total)) + " " + menushell::MenuText(709, "Credit"), 0);
    mpLblMoney->SetText(MyUtils::FormatMoney(total) + " " + GetCurrency(), 0);
}

void TCreditPanel::logic()
{
    if (!isVisible())
        return;
    const bool active = menushell::IsAttendantAuthenticated();
    // The button is touched only when the state changes; mOkStateKnown forces the first pass, when
    // there is no earlier state to compare with.
    if (!mOkStateKnown || active != mOkShownActive) {
        mOkStateKnown = true;
        mOkShownActive = active;
        mpBtnOk->SetActive(active);
        mpBtnOk->SetCaption(active ? menushell::MenuText(609, "OK") : std::string("Insert key"), 0);
    }
    TMenuPanelBase::logic();
}

void TCreditPanel::SetCaptions()
{
    using menushell::MenuText;
    mpLblTitle->SetText(MenuText(925, "PayIN manager"), 0);
    mpLblMoneyCaption->SetText(MenuText(708, "Money"), 0);
    mpBtnClear->SetCaption(MenuText(610, "Clear"), 0);
    mpBtnBack->SetCaption(MenuText(613, "<-"), 0);
    mpBtnCancel->SetCaption(MenuText(612, "Cancel"), 0);
    // logic rewrites this caption only on a change of state, so the caption must follow the state
    // last shown here, or "Insert key" would be lost until the next change.
    mpBtnOk->SetCaption(mOkStateKnown && !mOkShownActive ? std::string("Insert key") : MenuText(609, "OK"), 0);
}

// Answers -1 for "no value", because 0 is a real value: it is what the digit 0 types.
int64_t TCreditPanel::UsableValue(int index) const
{
    if (index < 0 || index > 9 || !Usable(mValueButtons[index]))
        return -1;
    return mValues[index];
}

void TCreditPanel::AddValue(int64_t value)
{
    TAdminKeySystem* keys = Keys();
    if (keys == nullptr || value < 0)
        return;
    const double total = keys->GetPayinTotal();
    // Amount mode adds the value to the total: 50 and then 10 gives 60. A press that would pass
    // the limit is dropped whole and the total stays as it was.
    if (mAmountButtonMode) {
        if (total + static_cast<double>(value) > static_cast<double>(kMaxTypedAmount))
            return;
        keys->AddPayinAmount(static_cast<double>(value));
        return;
    }
    // Keypad: the value becomes the next decimal digit of the whole units typed so far.
    const int64_t whole = static_cast<int64_t>(std::floor(total));
    // Tests whole * 10 + value against the limit without multiplying first, so nothing can
    // overflow. With a limit of 999 and the digit 5, (999 - 5) / 10 is 99: 99 may become 995,
    // while 100 is refused.
    if (whole > (kMaxTypedAmount - value) / 10)
        return;
    // The new number replaces the total, so the old one must go first: 12 and the digit 5 give
    // 125; without the reset the sum would be 137. Any fraction was dropped by the floor above.
    keys->ResetPayinTotal();
    keys->AddPayinAmount(static_cast<double>(whole * 10 + value));
}

void TCreditPanel::BackOneDigit()
{
    TAdminKeySystem* keys = Keys();
    if (keys == nullptr)
        return;
    // Dividing the whole units by 10 drops the last digit: 125 becomes 12, and 7 becomes 0. A
    // fraction goes too.
    const int64_t whole = static_cast<int64_t>(std::floor(keys->GetPayinTotal())) / 10;
    keys->ResetPayinTotal();
    keys->AddPayinAmount(static_cast<double>(whole));
}

// Ends in one of three ways: refused with the amount kept, in doubt with the amount cleared, or
// booked with the amount cleared and the menu closed. It checks the attendant itself, since action
// calls it without looking at the OK button's state.
void TCreditPanel::PayIn()
{
    using menushell::MenuText;
    if (mBooked)
        return;   // booked already in this showing: the menu is on its way out
    TAdminKeySystem* keys = Keys();
    if (keys == nullptr || !keys->IsAuthenticated(true)) {
        ShowMessage("", MenuText(1799, "Please insert admin key"), "", kMessageMs);
        return;
    }
    const double total = keys->GetPayinTotal();
    // Written as a negation so that a total that is not a number is refused along with zero and
    // negative ones.
    if (!(total > 0)) {
        ShowMessage("", "Nothing to pay in.", "", kMessageMs);
        return;
    }
    // The amount's own booking call: it answers 0 only for a pay-in that was booked (the plain
    // AttendantPayin also answers 0 when it refused for lack of an attendant). A disabled key
    // system books nothing.
    const int result = keys->IsEnabled() ? keys->AttendantPayinAmount(total, AttendantOrigin::AttendantKey()) : -1;
    if (result != 0) {
        TAnyGameClient* client = Client();
        TBalanceManager* ledger = client != nullptr ? client->GetBalanceManager() : nullptr;
        if (ledger != nullptr && ledger->HasBookingsInDoubt()) {
            // The database took the booking and its answer was lost with the link: whether it
            // committed is known once the database is back. The amount goes from the panel, so a
            // second press cannot pay the same money in twice; the credit shows what was booked.
            Logf(LOG_OPERATOR | LOG_WARN, 0,
                 "PayIN of %s not confirmed: the database did not answer; the credit shows it once the database "
                 "tells (%s)",
                 MyUtils::FormatMoney(total).c_str(), menushell::AttendantForLog().c_str());
            keys->ResetPayinTotal();
            ShowMessage("ERROR", "PayIN not confirmed.",
                        "Check the credit before paying in again.", kMessageMs);
            return;
        }
        // No booking is in doubt here, so the amount is kept and the attendant can press OK again
        // without typing it anew.
        Logf(LOG_OPERATOR | LOG_WARN, 0, "PayIN of %s was not booked; the amount stays on the panel (%s)",
             MyUtils::FormatMoney(total).c_str(), menushell::AttendantForLog().c_str());
        ShowMessage("ERROR", "PayIN failed.", MyUtils::FormatMoney(total) + " " + GetCurrency(),
                    kMessageMs);
        return;
    }
    // Set before the menu closes, so a further OK during the same showing returns at the top and
    // cannot book twice. OnShowBegin clears it.
    mBooked = true;
    keys->ResetPayinTotal();
    if (auto* client = Client())
        client->GetLocks().Unlock(TAnyGameClient::LOCK_USER);
    CloseMenu();
}

// Handles touches and keyboard keys alike by their id. Branches that give a value only set it, and
// AddValue runs once at the end; an unknown id returns without a redraw.
void TCreditPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    TAdminKeySystem* keys = Keys();
    int64_t value = -1;
    int alias = -1;
    if (id == "btn1st12") {
        if (keys != nullptr && Usable(mpBtnClear))
            keys->ResetPayinTotal();
    } else if ((alias = PayinKeyAlias(id)) >= 0) {
        value = UsableValue(alias);
    } else if (id.size() == 4 && id.compare(0, 3, "btn") == 0 && id[3] >= '0' && id[3] <= '9') {
        // Only four-character ids from "btn0" to "btn9" come here; "btn1st12" and "btn2nd12" are
        // longer and have their own branches.
        value = UsableValue(IndexOfDigit(id[3] - '0'));
    } else if (id == "btn2nd12") {
        if (Usable(mpBtnBack))
            BackOneDigit();
    } else if (id == "btnRepeat" || id == "btnSpin") {
        PayIn();
        // After a booking the menu is closing, so nothing is redrawn; after a refusal control
        // falls through to Refresh, which shows the total as PayIn left it.
        if (mBooked)
            return;
    } else if (id == "btnClear" || id == "btnAutoSpin") {
        // Cancel empties the total before hiding, since the key system would otherwise keep it for
        // the next showing.
        if (keys != nullptr)
            keys->ResetPayinTotal();
        Hide();
    } else {
        return;
    }
    if (value >= 0)
        AddValue(value);
    Refresh();
}

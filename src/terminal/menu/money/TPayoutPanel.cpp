#include "menu/money/TPayoutPanel.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/CreditArray.h"
#include "game/credit/IAttendantLedger.h"
#include "game/credit/TBalanceManager.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/gcn/TImage.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"
#include "menu/money/MoneyText.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The button values and the font size: read from every domain, written to the group's; the
// partial payout switch is written globally.
constexpr int kPayoutGroupMask = 0x4F;
constexpr int kPayoutGlobalMask = 0x2F;

TAdminKeySystem* PayoutKeys()
{
    return dynamic_cast<TAdminKeySystem*>(TPanelBase::GetModule(&TPanelBase::Shared::adminKeySystem));
}

TAnyGameClient* PayoutClient()
{
    return dynamic_cast<TAnyGameClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

std::string PayoutText(int id, const std::string& english)
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetMessage(id, english, TPanelBase::GetMenuLanguage()) : english;
}

wsfwk_sdl2::TAppParam* PayoutParam(const std::string& key, const std::string& value, const std::string& caption,
                                   const std::string& description, int mask)
{
    return gApplication != nullptr ? gApplication->GetOrSet(key, value, caption, description, mask, false) : nullptr;
}

void PayoutPost(const char* name)
{
    if (gApplication != nullptr)
        gApplication->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
}

struct PayoutButtonRow {
    const char* id;
    const char* line2;
    int column;   // of the keypad's three
    int row;      // of its four
    const char* sound;
};

// The value buttons in entry order ("btn0" is entry 9).
constexpr PayoutButtonRow kValueButtons[10] = {
    {"btn1", "[ 1 ]", 0, 0, "button_press.wav"}, {"btn2", "[ 2 ]", 1, 0, "button_press.wav"},
    {"btn3", "[ 3 ]", 2, 0, "button_press.wav"}, {"btn4", "[ 4 ]", 0, 1, "button_press.wav"},
    {"btn5", "[ 5 ]", 1, 1, "button_press.wav"}, {"btn6", "[ 6 ]", 2, 1, "button_press.wav"},
    {"btn7", "[ 7 ]", 0, 2, "button_press.wav"}, {"btn8", "[ 8 ]", 1, 2, "button_press.wav"},
    {"btn9", "[ 9 ]", 2, 2, "button_press.wav"}, {"btn0", "[ 0 ]", 1, 3, "button_press.wav"},
};

struct PayoutValueParam {
    const char* key;
    const char* caption;
    const char* description;
    const char* value;
};

// Registered in this order; the descriptions are the station's own, typing slips included.
constexpr PayoutValueParam kValueParams[10] = {
    {"PAYOUT_BTN1_VALUE", "Payout Button1 Value",
     "Value on button 1 on attendant payout panel. 0 means ALL available credit.", "1"},
    {"PAYOUT_BTN2_VALUE", "Payout Button2 Value",
     "Value on button 2 on attendant payout panel 0 means ALL available credit..", "10"},
    {"PAYOUT_BTN3_VALUE", "Payout Button3 Value",
     "Value on button 3 on attendant payout panel. 0 means ALL available credit.", "50"},
    {"PAYOUT_BTN4_VALUE", "Payout Button4 Value",
     "Value on button 4 on attendant payout panel. 0 means ALL available credit.", "100"},
    {"PAYOUT_BTN5_VALUE", "Payout Button5 Value",
     "Value on button 5 on attendant payout panel. 0 means ALL available credit.", "1000"},
    {"PAYOUT_BTN6_VALUE", "Payout Button6 Value",
     "Value on button 6 on attendant payout panel. 0 means ALL available credit.", "10000"},
    {"PAYOUT_BTN7_VALUE", "Payout Button7 Value", "Value on button 7 on attendant payout panel.", "0"},
    {"PAYOUT_BTN8_VALUE", "Payout Button8 Value", "Value on button 8 on attendant payout panel.", "0"},
    {"PAYOUT_BTN9_VALUE", "Payout Button9 Value", "Value on button 9 on attendant payout panel.", "0"},
    {"PAYOUT_BTN0_VALUE", "Payout Button0 Value", "Value on button 0 on attendant payout panel.", "0"},
};

// Where the panel's widgets stand. They are laid out for the operator menu's box (480 wide, 800 or
// 760 high, MenuRows); a smaller box (the 300 x 500 pop-up of the small player screens) keeps the
// same rows and columns packed into its own size, with the panel font scaled to its width, so that
// every row and button lies inside it.
class PayoutPlaces {
public:
    PayoutPlaces(int width, int height)
        : mRows(height), mCompact(width < MenuRows::kWidth || height < MenuRows::kShortHeight), mWidth(width),
          mHeight(height)
    {
    }

    bool Compact() const { return mCompact; }
    gcn::Rectangle Title() const
    {
        return mCompact ? gcn::Rectangle(kMargin, 12, mWidth - 2 * kMargin, 23) : gcn::Rectangle(25, mRows(25), 445, 23);
    }
    // Row 0 the money, row 1 the credit: the caption, then the value right-aligned beside it.
    gcn::Rectangle Caption(int row) const
    {
        if (!mCompact)
            return gcn::Rectangle(47, mRows(120 + 30 * row), 125, 20);
        return gcn::Rectangle(kMargin + 6, 52 + 30 * row, CaptionWidth(), 20);
    }
    gcn::Rectangle Value(int row) const
    {
        if (!mCompact)
            return gcn::Rectangle(168, mRows(120 + 30 * row), 260, 20);
        const int x = kMargin + 6 + CaptionWidth();
        return gcn::Rectangle(x, 52 + 30 * row, mWidth - kMargin - 6 - x, 20);
    }
    // The line that tells the player what the open panel waits for (player mode: no value buttons
    // stand there).
    gcn::Rectangle Notice() const
    {
        if (!mCompact)
            return gcn::Rectangle(47, mRows(200), 381, 100);
        const int top = 52 + 30 * 2 + 8;
        return gcn::Rectangle(kMargin + 6, top, mWidth - 2 * (kMargin + 6), Row(4) - 8 - top);
    }
    // Column 0..2 of row 0..3 of the keypad, or row 4, the bottom row (Cancel, OK, Clear).
    gcn::Rectangle Button(int column, int row) const
    {
        if (!mCompact)
            return gcn::Rectangle(16 + 154 * column, mRows(kFullRows[row]), kButtonW, kButtonH);
        return gcn::Rectangle(kMargin + column * (CompactButtonW() + kGap), Row(row), CompactButtonW(), kButtonH);
    }
    // The amount buttons' two rows (buttons 1 to 3, 4 to 6) just above the bottom row.
    gcn::Rectangle AmountButton(int column, int row) const
    {
        if (!mCompact)
            return gcn::Rectangle(16 + 154 * column, mRows(row == 0 ? 410 : 478), kButtonW, kButtonH);
        return Button(column, row + 2);
    }
    // OK and Cancel when they are the only buttons of the bottom row: in the small box they share its
    // width (Cancel left), in the menu's box they keep their columns.
    gcn::Rectangle OkOrCancel(bool ok) const
    {
        if (!mCompact)
            return Button(ok ? 1 : 0, 4);
        const int w = (mWidth - 2 * kMargin - kGap) / 2;
        return gcn::Rectangle(kMargin + (ok ? w + kGap : 0), Row(4), w, kButtonH);
    }
    // The panel font's point size for the size the menu's box gives it.
    int FontSize(int size) const
    {
        if (!mCompact)
            return size;
        const double scale = std::min(1.0, static_cast<double>(mWidth) / MenuRows::kWidth);
        return std::max(kLeastPoints, static_cast<int>(std::lround(size * scale)));
    }

private:
    static constexpr int kFullRows[5] = {343, 411, 479, 547, 655};
    static constexpr int kButtonW = 140;
    static constexpr int kButtonH = 54;
    static constexpr int kMargin = 10;
    static constexpr int kGap = 6;
    static constexpr int kLeastPoints = 12;

    int CaptionWidth() const { return (mWidth - 2 * (kMargin + 6)) / 3; }
    int CompactButtonW() const { return std::min(kButtonW, (mWidth - 2 * kMargin - 2 * kGap) / 3); }
    // The bottom row ends a margin above the box's bottom, each keypad row a button and a gap above it.
    int Row(int row) const { return mHeight - kMargin - kButtonH - (4 - row) * (kButtonH + kGap); }

    MenuRows mRows;
    bool mCompact;
    int mWidth;
    int mHeight;
};

// The action ids of a player keyboard that stand for value buttons 1 to 5 (entries 0 to 4).
constexpr const char* kKeyboardValueIds[5] = {"btnGameSelect", "btnService", "btnGambleRed", "btnInfo",
                                              "btnGambleBlack"};

} // namespace

TPayoutPanel::TPayoutPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    const gcn::Color white(255, 255, 255);
    // The operator menu's box is shorter on a low screen, a player screen's pop-up smaller still:
    // the rows follow the box.
    const MenuRows row(height);
    const PayoutPlaces at(width, height);
    const gcn::Rectangle title = at.Title();
    mpTitle = AddLabel(PayoutText(926, "PayOUT Manager"), title.x, title.y, title.width, title.height, white);
    mpTitle->setAlignment(gcn::Graphics::CENTER);
    wsfwk_sdl2::TAppParam* fontSize =
        PayoutParam("FONT_SZ_GLOBAL", "15", "Global FontSize", "Font size [5..100]", kPayoutGroupMask);
    const int size = fontSize != nullptr ? static_cast<int>(fontSize->AsInt(15)) : 15;
    // A font file that cannot be opened ends the construction (gcn::Exception).
    mpFont = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFont.ttf", at.FontSize(size + 10));

    auto amountRow = [&](int index, const std::string& caption, TStyleLabel*& captionLabel, TStyleLabel*& value) {
        const gcn::Rectangle c = at.Caption(index);
        captionLabel = AddLabel(caption, c.x, c.y, c.width, c.height, white);
        captionLabel->SetLayoutModes(7, 7);
        const gcn::Rectangle v = at.Value(index);
        value = AddLabel(this, "0", v.x, v.y, v.width, v.height, white, mpFont.get());
        value->setAlignment(gcn::Graphics::RIGHT);
        value->SetLayoutModes(0, 7);
    };
    amountRow(0, PayoutText(708, "Money"), mpMoneyCaption, mpMoneyValue);
    amountRow(1, PayoutText(709, "Credit"), mpCreditCaption, mpCreditValue);
    const gcn::Rectangle notice = at.Notice();
    mpNotice = AddLabel(this, "", notice.x, notice.y, notice.width, notice.height, white, nullptr);
    mpNotice->setAlignment(gcn::Graphics::CENTER);
    mpNotice->SetWordWrap(true);
    mpNotice->setVisible(false);

    const ButtonImageSet* big = &GetBigButtonImages();
    auto add = [&](const char* id, const std::string& caption, const char* line2, const gcn::Rectangle& place,
                   const char* sound) {
        TStyleButton2* button = AddButton(id, caption, place.x, place.y, place.width, place.height, big, line2, white);
        button->setFont(mpFont.get());
        button->mClickSound = sound;
        return button;
    };
    for (int i = 0; i < 10; ++i) {
        const PayoutButtonRow& b = kValueButtons[i];
        mpValueButtons[i] = add(b.id, "", b.line2, at.Button(b.column, b.row), b.sound);
    }
    mpClear = add("btn1st12", PayoutText(610, "Clear"), "[ 1st12 ]", at.Button(2, 4), "button_press.wav");
    mpBack = add("btn2nd12", PayoutText(613, "<-"), "[ 2nd12 ]", at.Button(2, 3), "button_press.wav");
    mpOk = add("btnRepeat", PayoutText(609, "OK"), "[ RPT ]", at.Button(1, 4), "menu_validate.wav");
    mpCancel = add("btnClear", PayoutText(612, "Cancel"), "[ CLR ]", at.Button(0, 4), "menu_back.wav");

    int64_t values[10] = {};
    for (int i = 0; i < 10; ++i) {
        const PayoutValueParam& p = kValueParams[i];
        wsfwk_sdl2::TAppParam* param = PayoutParam(p.key, p.value, p.caption, p.description, kPayoutGroupMask);
        values[i] = param != nullptr ? param->AsInt(0) : std::strtoll(p.value, nullptr, 10);
        const std::string text = MyUtils::IntToStr(values[i]);
        mpValueButtons[i]->SetCaption(text, 0);
        AddEntry(i, static_cast<int>(values[i]), text, nullptr);
    }
    wsfwk_sdl2::TAppParam* partial = PayoutParam("ALLOW_PARTIAL_PAYOUT", "0", "Allow PartialPayout/Handpay",
                                                 "1-Partial payout, 0-Always handpay.", kPayoutGlobalMask);
    mAllowPartialPayout = partial != nullptr && partial->AsInt(0) != 0;

    // Keypad mode when one of buttons 7 to 9 is worth at least one virtual credit.
    TAnyGameClient* client = PayoutClient();
    mAmountButtonMode = true;
    for (int i = 6; i <= 8; ++i)
        if (client != nullptr && values[i] > 0 &&
            client->ToVirtualCredits(client->MoneyToCredits(static_cast<double>(values[i]))) > 0)
            mAmountButtonMode = false;
    if (mAmountButtonMode) {
        for (int i = 0; i < 6; ++i)
            mpValueButtons[i]->setY(at.AmountButton(i % 3, i / 3).y);
        for (int i = 0; i < 6; ++i)
            if (i < 5 || values[i] != 0)
                mpValueButtons[i]->SetCaption("+" + MyUtils::IntToStr(values[i]), 0);
    }

    mpPayoutEnd = std::make_unique<TPayoutEnd>(parent != nullptr ? parent : this, x, y, MenuRows::kWidth, row.Height());
    mpPayoutEnd->SetBackgroundImage(GetPayPanelImage());
    mpPayoutEnd->SetVisible(false);
}

TPayoutPanel::~TPayoutPanel() = default;

TStyleButton2* TPayoutPanel::GetButton(const std::string& id) const
{
    for (TStyleButton2* button : mpValueButtons)
        if (button != nullptr && button->getActionEventId() == id)
            return button;
    for (TStyleButton2* button : {mpBack, mpCancel, mpOk, mpClear})
        if (button != nullptr && button->GetOwnActionId() == id)
            return button;
    return nullptr;
}

int64_t TPayoutPanel::PayableAmount(TBalanceManager* balance, bool adjust) const
{
    if (balance == nullptr)
        return 0;
    if (!mAttendantMode)
        return balance->GetCredits().Sum();
    IAttendantLedger* ledger = IAttendantLedger::Of(balance);
    if (ledger == nullptr) {
        Logf(LOG_WARN, 0, "Payout panel: the ledger keeps no cash-out amount");
        return 0;
    }
    return ledger->GetCashoutAmount(adjust);
}

int64_t TPayoutPanel::Payable(bool adjust) const
{
    TAnyGameClient* client = PayoutClient();
    return PayableAmount(client != nullptr ? client->GetBalanceManager() : nullptr, adjust);
}

void TPayoutPanel::ClearBets()
{
    // The client may refuse while the bets cannot change; the amount changes all the same.
    if (TAnyGameClient* client = PayoutClient())
        client->ClearAllBets();
}

bool TPayoutPanel::AmountMayChange() const
{
    if (!mShowsBookedTotal)
        return true;
    Logf(LOG_INFO, 0, "Payout panel: a payout total is booked; confirm or cancel it first");
    return false;
}

void TPayoutPanel::OnShowBegin()
{
    PayoutPost("HideLadyWindow");
    mpPayoutEnd->Hide();

    const bool partial = mAttendantMode && mAllowPartialPayout;
    for (int i = 0; i < 6; ++i)
        mpValueButtons[i]->setVisible(partial);
    mpClear->setVisible(partial);
    for (int i = 6; i < 10; ++i)
        mpValueButtons[i]->setVisible(partial && !mAmountButtonMode);
    mpBack->setVisible(partial && !mAmountButtonMode);
    mpOk->setVisible(true);
    mpCancel->setVisible(true);
    // Made with the player screen, before the key deck was loaded: the keys' names show once it is.
    const bool keyNames = HasPlayerKeyboard();
    for (TStyleButton2* button : mpValueButtons)
        button->mTwoLines = keyNames;
    for (TStyleButton2* button : {mpClear, mpBack, mpOk, mpCancel})
        button->mTwoLines = keyNames;
    const PayoutPlaces at(getWidth(), getHeight());
    for (auto [button, ok] : {std::pair{mpOk, true}, std::pair{mpCancel, false}}) {
        const gcn::Rectangle place = partial ? at.Button(ok ? 1 : 0, 4) : at.OkOrCancel(ok);
        button->setDimension(place);
    }
    // The player's panel says what it waits for: while it is up the screen's other buttons reach it
    // and do nothing else (the round goes on beneath it).
    mpNotice->setVisible(!mAttendantMode);
    if (!mAttendantMode)
        mpNotice->SetText(PayoutText(2371, "Press OK to cash out, or Cancel to go back to the game."), 0);
    mIgnoredPressLogged = false;
    // Every opening counts the payout key afresh.
    mPayKeyWindowOpen = false;
    mPayKeyCount = 0;

    TAnyGameClient* client = PayoutClient();
    if (client == nullptr || client->GetLocks().GetLockLevel() == 0)
        mAmount = 0;
    mShowsBookedTotal = false;
    TAdminKeySystem* keys = PayoutKeys();
    if (mAttendantMode && keys != nullptr && keys->GetPayoutAmount() != 0) {
        // A total booked earlier and neither paid nor cancelled: shown as it is, never added again.
        mAmount = keys->GetPayoutAmount();
        mShowsBookedTotal = true;
        mReplaceOnKey = true;
        return;
    }
    mAmount = Payable(true);
    if (mAmount <= 0) {
        Hide();
    }
    mReplaceOnKey = true;
}

void TPayoutPanel::OnHideBegin()
{
    PayoutPost("ShowLadyWindow");
    TMenuPanelBase::OnHideBegin();
}

void TPayoutPanel::logic()
{
    TAnyGameClient* client = PayoutClient();
    const int64_t shown = client != nullptr ? client->ToVirtualCredits(mAmount) : mAmount;
    mpCreditValue->SetText(MyUtils::IntToStr(shown), 0);
    mpMoneyValue->SetText(menumoney::MoneyWithCurrency(client != nullptr ? client->CreditsToMoney(mAmount) : 0.0), 0);
    const bool all = mAmountButtonMode && mAmount <= 0;
    const std::string caption = all ? PayoutText(710, "ALL") : PayoutText(609, "OK");
    if (mpOk->GetCaption() != caption)
        mpOk->SetCaption(caption, 0);
    TMenuPanelBase::logic();
}

void TPayoutPanel::ApplyKeyValue(int64_t value)
{
    if (!AmountMayChange())
        return;
    if (mReplaceOnKey) {
        mAmount = 0;
        mReplaceOnKey = false;
    }
    TAnyGameClient* client = PayoutClient();
    if (client == nullptr) {
        Logf(LOG_ERROR, 0, "Payout panel: no game client to convert the amount");
        return;
    }
    if (mAmountButtonMode) {
        if (value == 0) {
            action(gcn::ActionEvent(this, "btnPayoutAll"));
            return;
        }
        ClearBets();
        const int64_t credits = client->MoneyToCredits(static_cast<double>(value));
        mAmount = credits > std::numeric_limits<int64_t>::max() - mAmount ? std::numeric_limits<int64_t>::max()
                                                                           : mAmount + credits;
        return;
    }
    ClearBets();
    // Whole currency units only: the fraction of the amount goes before the digit is appended.
    const int64_t payable = Payable(false);
    const double payableMoney = std::trunc(client->CreditsToMoney(payable));
    const double money = std::trunc(client->CreditsToMoney(mAmount));
    const double next = money * 10 + static_cast<double>(value);
    if (next > payableMoney) {
        mAmount = payable;   // the keypad stops at what can be paid
        return;
    }
    mAmount = client->MoneyToCredits(next);
    if (mAmount > payable)
        mAmount = payable;
    if (mAmount <= 0)
        mAmount = payable;
}

void TPayoutPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    auto shown = [](TStyleButton2* button) { return button != nullptr && button->isVisible(); };

    if (id == "btn1st12") {
        if (!shown(mpClear))
            NotTaken(id);
        else if (AmountMayChange()) {
            mAmount = 0;
            ClearBets();
        }
        return;
    }
    for (int i = 0; i < 10; ++i) {
        const bool keyed = i < 5 && id == kKeyboardValueIds[i];
        if (id == kValueButtons[i].id || keyed) {
            if (shown(mpValueButtons[i]))
                ApplyKeyValue(GetEntryValue(i));
            else
                NotTaken(id);
            return;
        }
    }
    if (id == "btn2nd12") {
        if (!shown(mpBack))
            NotTaken(id);
        else if (AmountMayChange()) {
            if (TAnyGameClient* client = PayoutClient()) {
                const double money = std::trunc(client->CreditsToMoney(mAmount));
                mAmount = client->MoneyToCredits(std::trunc(money / 10));
            }
        }
        return;
    }
    if (id == "btnPayoutAll") {
        if (AmountMayChange()) {
            ClearBets();
            mAmount = Payable(false);
        }
        return;
    }
    if (id == "btnRepeat" || id == "btnSpin") {
        if (mpOk->IsActive())
            Confirm();
        return;
    }
    if (id == "btnPayout") {
        CountPayKey();
        return;
    }
    if (id == "btnClear" || id == "btnAutoSpin") {
        CloseMenu();
        return;
    }
    NotTaken(id);
}

void TPayoutPanel::NotTaken(const std::string& id)
{
    // The player's screen hands this panel every press while it is up; one that does nothing here
    // is noted once an opening (the panel's notice tells the player what it waits for).
    if (mAttendantMode || mIgnoredPressLogged)
        return;
    mIgnoredPressLogged = true;
    Logf(LOG_INFO, 0, "Payout panel: \"%s\" pressed while the cash-out waits for OK or Cancel", id.c_str());
}

void TPayoutPanel::Confirm()
{
    if (mAmount <= 0) {
        // Nothing chosen: the panel loads everything payable and closes without paying.
        action(gcn::ActionEvent(this, "btnPayoutAll"));
        Hide();
        return;
    }
    TAnyGameClient* client = PayoutClient();
    auto* ledger =
        dynamic_cast<TStandaloneBalanceManager*>(client != nullptr ? client->GetBalanceManager() : nullptr);
    if (!mAttendantMode) {
        if (ledger == nullptr)
            Logf(LOG_ERROR, 0, "Payout panel: no station ledger to pay %lld credits out", (long long)mAmount);
        else
            ledger->StartPayout(mAmount);
        Hide();
        return;
    }
    TAdminKeySystem* keys = PayoutKeys();
    if (keys == nullptr) {
        Logf(LOG_ERROR, 0, "Payout panel: no attendant key system, nothing booked");
        return;
    }
    if (!keys->IsAuthenticated(true)) {
        Logf(LOG_WARN, 0, "Payout panel: OK without an authenticated attendant, nothing booked");
        ShowMessage("", PayoutText(1799, "Please insert admin key"), "", 3500);
        return;
    }
    if (keys->GetPayoutAmount() != 0) {
        // Booked already (opened again on a waiting total): only the confirmation is left.
        Logf(LOG_INFO, 0, "Payout panel: payout total of %lld credits already booked, confirming it",
             (long long)keys->GetPayoutAmount());
    } else {
        if (keys->AddPayoutAmount(mAmount) != 0)
            Logf(LOG_WARN, 0, "Payout panel: %lld credits exceed the payable amount, nothing booked",
                 (long long)mAmount);
        if (!mAllowPartialPayout) {
            if (ledger == nullptr)
                Logf(LOG_ERROR, 0, "Payout panel: no station ledger for the handpay");
            else
                ledger->StartHandpay();
        }
    }
    mShowsBookedTotal = false;
    mpPayoutEnd->Show();
}

void TPayoutPanel::CountPayKey()
{
    const uint32_t now = MyUtils::GetTicks();
    if (!mPayKeyWindowOpen) {
        mPayKeyCount = 0;
        mPayKeyWindowStart = now;
        mPayKeyWindowOpen = true;
    }
    if (now - mPayKeyWindowStart <= kPayKeyWindowMs) {
        ++mPayKeyCount;
    } else {
        // Too late for this window: not counted, the next press opens a new one.
        mPayKeyWindowOpen = false;
        return;
    }
    if (mPayKeyCount >= kPayKeyPresses) {
        mPayKeyWindowOpen = false;
        action(gcn::ActionEvent(this, "btnRepeat"));
    }
}

void TPayoutPanel::SetCaptions()
{
    mpTitle->SetText(PayoutText(926, "PayOUT Manager"), 0);
    mpCreditCaption->SetText(PayoutText(709, "Credit"), 0);
    mpMoneyCaption->SetText(PayoutText(708, "Money"), 0);
    mpClear->SetCaption(PayoutText(610, "Clear"), 0);
    mpBack->SetCaption(PayoutText(613, "<-"), 0);
    mpCancel->SetCaption(PayoutText(612, "Cancel"), 0);
    mpOk->SetCaption(PayoutText(609, "OK"), 0);
    if (!mAttendantMode)
        mpNotice->SetText(PayoutText(2371, "Press OK to cash out, or Cancel to go back to the game."), 0);
}

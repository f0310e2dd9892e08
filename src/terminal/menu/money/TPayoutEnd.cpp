/*
 * Shows an attendant what a booked payout will pay and leave behind, then commits or drops it
 * through the key system. The table kPayoutEndRows describes the amount rows: the constructor
 * builds a caption and a value label from each entry, and SetCaptions walks the same table to
 * translate them. OnShowBegin has the key system split the booking and writes the amounts once per
 * opening. From then on logic keeps the OK button in step with the attendant's key, and action
 * turns a press into PayoutCommit or CancelPayout.
 */
#include "menu/money/TPayoutEnd.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/CreditArray.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "lang/TLangMessages.h"
#include "menu/money/MoneyText.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace {

// "FONT_SZ_GLOBAL": read from every domain, written to the group's.
constexpr int kPayoutEndFontMask = 0x4F;

TAdminKeySystem* PayoutEndKeys()
{
    return dynamic_cast<TAdminKeySystem*>(TPanelBase::GetModule(&TPanelBase::Shared::adminKeySystem));
}

TAnyGameClient* PayoutEndClient()
{
    return dynamic_cast<TAnyGameClient*>(TPanelBase::GetModule(&TPanelBase::Shared::gameClient));
}

std::string PayoutEndText(int id, const std::string& english, int language)
{
    TLangMessages* lang = stylecomp::FindLangMessages();
    // Falls back to the English text when no message table is found, so a label is not left blank
    // for lack of one.
    return lang != nullptr ? lang->GetMessage(id, english, language) : english;
}

std::string MenuText(int id, const std::string& english)
{
    return PayoutEndText(id, english, TPanelBase::GetMenuLanguage());
}

int PayoutEndFontSize()
{
    wsfwk_sdl2::TAppParam* size =
        gApplication != nullptr ? gApplication->GetOrSet("FONT_SZ_GLOBAL", "15", "Global FontSize",
                                                         "Font size [5..100]", kPayoutEndFontMask, true)
                                : nullptr;
    // 15 serves both without an application and as the default handed to AsInt. The constructor
    // adds 10 for the upper rows and 5 for the lower ones, so 15 gives font sizes 25 and 20.
    return size != nullptr ? static_cast<int>(size->AsInt(15)) : 15;
}

void PostToAll(const char* name)
{
    if (gApplication != nullptr)
        gApplication->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
}

// One amount row. The y passes through MenuRows before use, and upper picks the larger font and
// the deeper shadow. A row with captionHidden still gets its caption label, which is translated
// like the others but not shown.
struct PayoutEndRow {
    TPayoutEnd::Row row;
    int y;
    int textId;
    const char* caption;
    bool upper;
    bool captionHidden;
};

// Each Row value before ROW_COUNT must appear here exactly once. OnShowBegin and SetCaptions use
// the label pointers without a null test, so a missing entry would break them, and a second one
// would replace the pointers of the first.
constexpr PayoutEndRow kPayoutEndRows[] = {
    {TPayoutEnd::CASHABLE_CREDIT, 90, 722, "Cashable credit", true, false},
    {TPayoutEnd::CASHABLE_MONEY, 115, 723, "Cashable money", true, true},
    {TPayoutEnd::NON_RESTRICTED_CREDIT, 155, 830, "Non-restricted credit", true, false},
    {TPayoutEnd::NON_RESTRICTED_MONEY, 180, 831, "Non-restricted money", true, true},
    {TPayoutEnd::FOR_PAYOUT, 245, 1853, "For payout", true, false},
    {TPayoutEnd::LEFT_CASHABLE, 395, 722, "Cashable credit", false, false},
    {TPayoutEnd::LEFT_NON_RESTRICTED, 425, 830, "Non-restricted credit", false, false},
    {TPayoutEnd::LEFT_RESTRICTED, 455, 724, "Restricted credit", false, false},
};

} // namespace

TPayoutEnd::TPayoutEnd(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    const gcn::Color white(255, 255, 255, 255);
    const gcn::Color gold(255, 221, 0, 255);
    const gcn::Color black(0, 0, 0, 255);
    const gcn::Color dark(16, 16, 16, 255);

    // Opened in the payout panel's place: the same rows as its box on a low screen.
    const MenuRows row(height);
    mpTitle = AddLabel(MenuText(721, "Confirm PayOUT"), 25, row(25), 445, 23, white);
    mpTitle->setAlignment(gcn::Graphics::CENTER);

    // A font file that cannot be opened ends the construction (gcn::Exception).
    const int size = PayoutEndFontSize();
    mpFontA = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFont.ttf", size + 10);
    // The value label ends at 168 + 260 = 428 and is right-aligned, so amounts of different length
    // line up at that edge. Only the payout total is gold.
    auto addRow = [&](const PayoutEndRow& r, gcn::Font* font, int shadowOffset, const gcn::Color& shadow) {
        const gcn::Color& colour = r.row == FOR_PAYOUT ? gold : white;
        TStyleLabel* caption = AddLabel(this, MenuText(r.textId, r.caption), 47, row(r.y), 125, 20, colour, font);
        caption->SetLayoutModes(7, 7);
        caption->SetShadow(true, shadowOffset, shadow);
        caption->setVisible(!r.captionHidden);
        TStyleLabel* value = AddLabel(this, "0", 168, row(r.y), 260, 20, colour, font);
        value->setAlignment(gcn::Graphics::RIGHT);
        value->SetLayoutModes(0, 7);
        value->SetShadow(true, shadowOffset, shadow);
        mpCaptions[r.row] = caption;
        mpValues[r.row] = value;
    };
    for (const PayoutEndRow& r : kPayoutEndRows)
        if (r.upper)
            addRow(r, mpFontA.get(), 3, black);

    mpHeading = AddLabel(MenuText(1854, "Player balance after payout"), 25, row(360), 445, 23, white);
    mpHeading->setAlignment(gcn::Graphics::CENTER);
    mpHeading->SetShadow(true, 2, dark);

    mpFontB = std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + "AppFont.ttf", size + 5);
    for (const PayoutEndRow& r : kPayoutEndRows)
        if (!r.upper)
            addRow(r, mpFontB.get(), 2, dark);

    mpExchange = AddLabel(ExchangeText(), 0, row(295), width, 20, gcn::Color(255, 255, 0));
    mpExchange->setAlignment(gcn::Graphics::CENTER);
    mpExchange->SetLayoutModes(0, 7);
    mpExchange->SetShadow(true, 2, dark);

    const ButtonImageSet* big = &GetBigButtonImages();
    mpOk = AddButton("btnRepeat", MenuText(609, "OK"), 170, row(700), 140, 54, big, "[ RPT ]", white);
    mpOk->setFont(mpFontA.get());
    mpOk->mClickSound = "menu_validate.wav";
    mpCancel = AddButton("btn0", MenuText(612, "Cancel"), 324, row(700), 140, 54, big, "[ 0 ]", white);
    mpCancel->setFont(mpFontA.get());
    mpCancel->mClickSound = "menu_back.wav";

    if (gApplication != nullptr) {
        gApplication->AddActionListener("OnAttendantHandpayCanceled",
                                        new wsfwk_sdl2::TahMember<TPayoutEnd>(this, &TPayoutEnd::OnHandpayCanceled),
                                        wsfwk_sdl2::AHT_MAIN);
        gApplication->AddActionListener("OnAttendantHandpayDone",
                                        new wsfwk_sdl2::TahMember<TPayoutEnd>(this, &TPayoutEnd::OnHandpayDone),
                                        wsfwk_sdl2::AHT_MAIN);
    }
}

TPayoutEnd::~TPayoutEnd()
{
    // The handlers name this panel as their owner; the base removes its own.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

std::string TPayoutEnd::GetValueText(Row row) const
{
    return row >= 0 && row < ROW_COUNT && mpValues[row] != nullptr ? mpValues[row]->getCaption() : std::string();
}

std::string TPayoutEnd::ExchangeText()
{
    TAnyGameClient* client = PayoutEndClient();
    // One virtual credit is first turned into the client's own credit unit and then into money;
    // without a client the worth reads as zero.
    const double one = client != nullptr ? client->CreditsToMoney(client->FromVirtualCredits(1)) : 0.0;
    // The word in the station's current language: the player reads this line too.
    const std::string line =
        MyUtils::ToLower("1 " + PayoutEndText(709, "Credit", -1) + " = " + menumoney::MoneyToText(one));
    // Added after the lower-casing, so the currency keeps its own spelling; without one the line
    // ends at the amount, with no trailing blank.
    const std::string& currency = GetCurrency();
    return currency.empty() ? line : line + " " + currency;
}

void TPayoutEnd::OnHandpayCanceled() { Hide(); }

void TPayoutEnd::OnHandpayDone() { Hide(); }

void TPayoutEnd::OnShowBegin()
{
    PostToAll("HideLadyWindow");
    TAdminKeySystem* keys = PayoutEndKeys();
    TAnyGameClient* client = PayoutEndClient();
    credit::CreditArray split;
    int64_t owed = 0;   // wins the credit never held, paid as cashable attendant money beside the split
    if (keys != nullptr) {
        // PreparePayout makes the split that the getters below read, so it has to come first.
        keys->PreparePayout();
        mpCancel->setVisible(!keys->IsHandpayPending());
        split = keys->GetPayoutCredits();
        owed = keys->GetOwedWinCredits();
    } else {
        Logf(LOG_ERROR, 0, "Payout confirmation: no attendant key system, nothing can be paid");
    }
    // Owed wins raise what is paid but were never in the player's credit, so they are kept apart
    // for the remainder. With a cashable split of 300, 50 owed and a cashable balance of 500, the
    // panel shows 350 to pay and 500 - 300 = 200 left.
    const int64_t fromCredit = split.Get(credit::CASHABLE);
    const int64_t cashable = fromCredit + owed;
    const int64_t nonRestricted = split.Get(credit::NON_RESTRICTED);
    auto money = [client](int64_t credits) { return client != nullptr ? client->CreditsToMoney(credits) : 0.0; };
    auto set = [this](Row row, const std::string& text) { mpValues[row]->SetText(text, 0); };
    set(CASHABLE_CREDIT, MyUtils::IntToStr(cashable));
    set(CASHABLE_MONEY, "(" + menumoney::MoneyWithCurrency(money(cashable)) + ")");
    set(NON_RESTRICTED_CREDIT,
        MyUtils::IntToStr(client != nullptr ? client->ToVirtualCredits(nonRestricted) : nonRestricted));
    set(NON_RESTRICTED_MONEY, "(" + menumoney::MoneyWithCurrency(money(nonRestricted)) + ")");
    set(FOR_PAYOUT, menumoney::MoneyWithCurrency(money(cashable + nonRestricted)));

    TBalanceManager* balance = client != nullptr ? client->GetBalanceManager() : nullptr;
    // This balance still contains the credits about to be paid, so the lower rows subtract the
    // split from it. Restricted credit is shown whole, because no part of it is paid out.
    const credit::CreditArray player = balance != nullptr ? balance->GetCredits() : credit::CreditArray();
    set(LEFT_CASHABLE, MyUtils::IntToStr(player.Get(credit::CASHABLE) - fromCredit));
    set(LEFT_NON_RESTRICTED, MyUtils::IntToStr(player.Get(credit::NON_RESTRICTED) - nonRestricted));
    set(LEFT_RESTRICTED, MyUtils::IntToStr(player.Get(credit::RESTRICTED)));
    requestFocus();
}

void TPayoutEnd::OnHideBegin()
{
    // Answers the "HideLadyWindow" post of OnShowBegin, so the two have to stay paired.
    PostToAll("ShowLadyWindow");
    TMenuPanelBase::OnHideBegin();
}

void TPayoutEnd::logic()
{
    TAdminKeySystem* keys = PayoutEndKeys();
    const bool attendant = keys != nullptr && keys->IsAuthenticated(true);
    // The button is touched only when the attendant state changes, not on every frame.
    // mOkStateKnown is false at the start and after SetCaptions, which forces one update even if
    // the state is the same.
    if (!mOkStateKnown || attendant != mOkShownActive) {
        mOkStateKnown = true;
        mOkShownActive = attendant;
        mpOk->SetActive(attendant);
        mpOk->SetCaption(attendant ? MenuText(609, "OK") : "Insert key", 0);
    }
    TMenuPanelBase::logic();
}

void TPayoutEnd::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    TAdminKeySystem* keys = PayoutEndKeys();
    // While Cancel is hidden these ids are not taken here and fall through to the base class, so
    // none of them reaches CancelPayout while a handpay waits.
    if ((id == "btnClear" || id == "btn0" || id == "btnAutoSpin") && mpCancel->isVisible()) {
        if (keys != nullptr)
            keys->CancelPayout();
        CloseMenu();
        return;
    }
    if (id == "btnRepeat" || id == "btnSpin") {
        // The keys pay under the same condition as the button: an attendant at the cabinet.
        if (keys == nullptr || !keys->IsAuthenticated(true)) {
            Logf(LOG_WARN, 0, "Payout confirmation: OK (%s) without an authenticated attendant, nothing paid",
                 id.c_str());
            return;
        }
        // Zero means the payout was accepted. On any other result the method returns before
        // CloseMenu, so the attendant still sees the amounts and can press again.
        if (keys->PayoutCommit() != 0) {
            Logf(LOG_WARN, 0, "Payout confirmation: the attendant key system refused the payout");
            return;
        }
        CloseMenu();
        return;
    }
    TMenuPanelBase::action(event);
}

void TPayoutEnd::SetCaptions()
{
    mpTitle->SetText(MenuText(721, "Confirm PayOUT"), 0);
    mpHeading->SetText(MenuText(1854, "Player balance after payout"), 0);
    // Only the captions are rewritten; the amounts keep the text OnShowBegin gave them until the
    // next opening.
    for (const PayoutEndRow& r : kPayoutEndRows)
        mpCaptions[r.row]->SetText(MenuText(r.textId, r.caption), 0);
    // The line contains a translated word, so it is built again as a whole, which also picks up
    // the current worth of a credit.
    mpExchange->SetText(ExchangeText(), 0);
    mOkStateKnown = false;   // the next frame captions OK for the attendant's state
    mpOk->SetCaption(MenuText(609, "OK"), 0);
    mpCancel->SetCaption(MenuText(612, "Cancel"), 0);
}

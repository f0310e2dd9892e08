/*
 * Builds the coin setup panel and keeps the shared coin conversion rows in step with it. Each
 * selector is bound to a parameter, and logic() shows or hides the controls by the rights of the
 * present key. For a save, Validate fills mCoinChanges, which ConfirmSave and AfterSaveData then
 * read, so it has to run before them; mShownChanges carries the texts from one press of Save to
 * the next. A denomination change comes in as an action and rewrites the rows of the channels this
 * station takes. Both ways end in RewriteCoinRows, whose outcome returns later through
 * OnRewriteDone.
 */
#include "menu/machine/TCoinsConfig.h"

#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TImage.h"
#include "menu/machine/MachineOptions.h"
#include "menu/machine/SharedRows.h"
#include "menu/money/THoperControl.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>
#include "gui/comp/SDLTrueTypeFont.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace machine {
namespace {

const gcn::Color kCoinsWhite(0xFFFFFF);
constexpr int kCoinsColumnLeft = 0;
constexpr int kCoinsColumnRight = 390;
// The left column depends on this step: eight channel rows from y 100 end at 366, so the ways
// start at 404 (100 + 8 * 38). A changed step or channel count needs that 404 moved too.
constexpr int kCoinsRowStep = 38;
constexpr int kCoinsSelectorWidth = 214;
constexpr int kCoinsSelectorHeight = 30;
constexpr int kCoinsCaptionWidth = 150;
constexpr int kCoinsErrorMs = -1;   // until touched

// Texts in cents, channel 1 first. They register the selectors' parameters and also go to the
// shared row check, which uses them for a station with no stored value, so both must come from
// this one table.
const char* const kCoinDefaults[moneyconv::kCoinChannels] = {"0", "0", "20", "0", "100", "200", "0", "0"};
const char* const kWayDefaults[TCoinsConfig::kWays] = {"255", "100", "0", "0", "0"};

// A channel's stored text as cents: 0 for an empty text or one that is not a whole number.
int64_t CoinsChannelCents(const std::string& text)
{
    // Cleared first because strtoll leaves an old error in place. Unlike sharedrows::TextCents,
    // this lets a negative number through, so that UpdateMCIDConfiguration can log it.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(text.c_str(), &stop, 10);
    if (errno != 0 || stop == text.c_str() || *stop != '\0')
        return 0;
    return value;
}

void CoinsPostToAll(const char* action)
{
    if (gApplication != nullptr)
        gApplication->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

// Shows or hides a selector with its caption and value lines, only when that changes.
void CoinsShowSelector(TStyleSlider* selector, bool visible)
{
    if (selector != nullptr && selector->isVisible() != visible)
        selector->SetVisibleWithCaptions(visible);
}

} // namespace

TCoinsConfig::TCoinsConfig(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mpTitleLabel->SetText(Text(934, "Coins Setup"), 0);

    mpAcceptorTitle = AddSectionLabel("Acceptor/Selector", 145, 62);

    // The currency becomes part of the option captions here, when the panel is built.
    const std::string currency = GetCurrency();
    for (int n = 1; n <= moneyconv::kCoinChannels; ++n) {
        const std::string ch = std::to_string(n);
        TStyleSlider* sel = AddSelector("Channel " + ch, "COIN_" + ch + "_VALUE", kCoinDefaults[n - 1],
                                        kCoinsColumnLeft, 100 + kCoinsRowStep * (n - 1));
        // The text is what the parameter stores and the number is the option's id. Validate takes
        // the selected id as cents, so the two must name the same amount for each option.
        AddSelectorOption(sel, "REJECT", "0", 0);
        static const struct {
            const char* face;
            int cents;
        } kSmallCoins[] = {{"5c ", 5}, {"10c ", 10}, {"20c ", 20}, {"50c ", 50}, {"1 ", 100}, {"2 ", 200}};
        for (const auto& coin : kSmallCoins)
            AddSelectorOption(sel, coin.face + currency, std::to_string(coin.cents), coin.cents);
        // Faces above 2 units are offered only for currencies other than EUR. They are stored in
        // cents as well: 5 units become "500".
        if (currency != "EUR") {
            for (int units : {5, 10, 20, 50, 100, 200, 500, 1000})
                AddSelectorOption(sel, std::to_string(units) + " " + currency, std::to_string(units * 100),
                                  units * 100);
        }
        mpCoinChannelSel[static_cast<size_t>(n - 1)] = sel;
    }
    for (int w = 1; w <= kWays; ++w) {
        const std::string way = std::to_string(w);
        TStyleSlider* sel = AddSelector("Way " + way, "COIN_WAY_" + way, kWayDefaults[w - 1], kCoinsColumnLeft,
                                        404 + kCoinsRowStep * (w - 1));
        // The values are coin values in cents, except 0 for no coin and 255 for all coins.
        static const struct {
            const char* caption;
            int value;
        } kWayOptions[] = {{"NONE", 0},     {"ALL COINS", 255}, {"5 cent", 5}, {"10 cent", 10},
                           {"20 cent", 20}, {"50 cent", 50},    {"1 EUR", 100}, {"2 EUR", 200}};
        for (const auto& option : kWayOptions)
            AddSelectorOption(sel, option.caption, std::to_string(option.value), option.value);
        mpCoinWaySel[static_cast<size_t>(w - 1)] = sel;
    }

    // Each hopper block has its title one row step above its first selector: 100 - 38 = 62 puts
    // the first title level with the acceptor's.
    static const int kHopperRows[kHoppers] = {100, 290};
    for (int h = 1; h <= kHoppers; ++h) {
        const std::string hopper = std::to_string(h);
        const int row = kHopperRows[h - 1];
        mpHopperTitle[static_cast<size_t>(h - 1)] = AddSectionLabel("Hopper " + hopper + " ", 535, row - kCoinsRowStep);
        TStyleSlider* capacity = AddSelector("Capacity", "HOPER_" + hopper + "_CAPACITY", "1000", kCoinsColumnRight, row);
        for (int coins : {500, 750, 1000, 1250, 1500, 1750, 2000, 2250, 2500, 2750, 3000, 3500, 4000})
            AddSelectorOption(capacity, std::to_string(coins), std::to_string(coins), coins);
        TStyleSlider* way = AddSelector("Attached Way", "HOPER_" + hopper + "_WAY", h == 1 ? "2" : "100",
                                        kCoinsColumnRight, row + kCoinsRowStep);
        // NONE is stored as 100, clear of the way numbers 1 to 5. It is also the second hopper's
        // default, while the first hopper starts on way 2.
        AddSelectorOption(way, "NONE", "100", 100);
        for (int w = 1; w <= kWays; ++w)
            AddSelectorOption(way, "WAY " + std::to_string(w), std::to_string(w), w);
        mpHopperCapacitySel[static_cast<size_t>(h - 1)] = capacity;
        mpHopperWaySel[static_cast<size_t>(h - 1)] = way;
    }

    mpHopperEmptyActionSel = AddSelector("Hopper Empty Action", "HOPER_EMPTY_DO_HANDPAY", "0", kCoinsColumnRight, 556);
    AddSelectorOption(mpHopperEmptyActionSel, "REFILL", "0", 0);
    AddSelectorOption(mpHopperEmptyActionSel, "HANDPAY", "1", 1);

    // action() recognises the button by the id "btnPay", so the two texts must stay the same.
    mpHopperTestButton = AddButton("btnPay", "Hopper Test", 180, 648, 140, 54, &GetBigButtonImages(), "[ PAY ]",
                                   kCoinsWhite);

    // Built once, as large as this panel, and kept hidden until action() shows it for a hopper
    // test.
    mpHoperControl = std::make_unique<THoperControl>(this, 0, 0, width, height);
    mpHoperControl->SetBackgroundImage(Common().keyProgrammPanelImage);
    mpHoperControl->SetVisible(false);

    mpCoinStatusLabel = AddLabel("Coin: Communication OK.", 50, 600, 315, 20, kCoinsWhite);
    mpCoinStatusLabel->setAlignment(gcn::Graphics::RIGHT);
    mpHopperStatusLabel = AddLabel("Hoppers: Communication OK.", 50, 620, 315, 20, kCoinsWhite);
    mpHopperStatusLabel->setAlignment(gcn::Graphics::RIGHT);

    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    // Has to follow the creation of the selectors, since Selectors() collects them from the
    // members filled above.
    AfterRefresh();

    ReleaseParams();

    // The handler reads parameters and the denomination, which belong to the main thread, hence
    // AHT_MAIN. The listener holds a plain pointer to this panel, so the destructor has to remove
    // it.
    if (gApplication != nullptr)
        gApplication->AddActionListener("UpdateMCIDConfigurationAfterDenomiChange",
                                        new wsfwk_sdl2::TahMember<TCoinsConfig>(this, &TCoinsConfig::UpdateMCIDConfiguration),
                                        wsfwk_sdl2::AHT_MAIN);
}

TCoinsConfig::~TCoinsConfig()
{
    // Done first, so that no denomination action reaches a panel whose parts are already going.
    // Replies of rewrites still under way are stopped separately, through mAlive.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // The hopper control panel is this panel's child and goes with it (before the base's parts).
    mpHoperControl.reset();
}

TStyleSlider* TCoinsConfig::AddSelector(const std::string& caption, const std::string& key, const std::string& def,
                                        int x, int y)
{
    // The money acceptor registers these settings (global, the same default); registered here the
    // same way, the panel binds the one parameter and stores it where the acceptor reads it, also
    // before a coin board was ever loaded.
    wsfwk_sdl2::TAppParam* param = game::GetOrSet(key, def, key, "", kRegisterMask, true);
    return AddParamSelector(caption, param, x, y, kCoinsSelectorWidth, kCoinsSelectorHeight, kCoinsCaptionWidth,
                            false, false);
}

std::vector<TStyleSlider*> TCoinsConfig::Selectors() const
{
    // AfterRefresh works from this list, so a selector added to the panel must be added here too
    // or it keeps showing its old value.
    std::vector<TStyleSlider*> all(mpCoinChannelSel.begin(), mpCoinChannelSel.end());
    all.insert(all.end(), mpCoinWaySel.begin(), mpCoinWaySel.end());
    all.insert(all.end(), mpHopperCapacitySel.begin(), mpHopperCapacitySel.end());
    all.insert(all.end(), mpHopperWaySel.begin(), mpHopperWaySel.end());
    all.push_back(mpHopperEmptyActionSel);
    return all;
}

void TCoinsConfig::AfterRefresh()
{
    for (TStyleSlider* sel : Selectors())
        if (sel != nullptr)
            sel->RefreshFromParameter();
}

TStyleLabel* TCoinsConfig::AddSectionLabel(const std::string& text, int x, int y)
{
    TStyleLabel* label = AddLabel(text, x, y, 179, 24, kCoinsWhite);
    // The label gets only a plain pointer, so mFonts must own the font for as long as the label
    // uses it. If the font does not open, the label keeps the one it has.
    if (std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 18)) {
        label->setFont(font.get());
        mFonts.push_back(std::move(font));
    }
    return label;
}

bool TCoinsConfig::HasRight(int position) const
{
    // Without a key system the cast gives null and every right counts as missing, so the controls
    // that depend on one stay hidden.
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(position, 0);
}

TMoneyAcceptor* TCoinsConfig::Acceptor() const
{
    return dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor);
}

bool TCoinsConfig::MayTestHoppers() const
{
    TMoneyAcceptor* acceptor = Acceptor();
    // Both the button's visibility and the press itself go by this test, so the two cannot follow
    // different rules.
    return acceptor != nullptr && acceptor->HasCoinBoard() && HasRight(kRightHopperControl);
}

void TCoinsConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    const bool test = MayTestHoppers();
    if (mpHopperTestButton->isVisible() != test)
        mpHopperTestButton->setVisible(test);
    // This selector has a right of its own: it can be visible while the coin settings are hidden,
    // and the other way round.
    CoinsShowSelector(mpHopperEmptyActionSel, HasRight(kRightHopperEmptyAction));

    const bool coins = HasRight(kRightCoins);
    mpAcceptorTitle->setVisible(coins);
    for (TStyleLabel* title : mpHopperTitle)
        title->setVisible(coins);
    for (TStyleSlider* sel : mpCoinChannelSel)
        CoinsShowSelector(sel, coins);
    for (TStyleSlider* sel : mpCoinWaySel)
        CoinsShowSelector(sel, coins);
    for (int h = 0; h < kHoppers; ++h) {
        CoinsShowSelector(mpHopperCapacitySel[static_cast<size_t>(h)], coins);
        CoinsShowSelector(mpHopperWaySel[static_cast<size_t>(h)], coins);
    }

    // Without a money acceptor the lines keep what they read.
    if (TMoneyAcceptor* acceptor = Acceptor()) {
        mpCoinStatusLabel->SetText("Coin: " + acceptor->GetCoinStatusText(), 0);
        mpHopperStatusLabel->SetText("Hopper: " + acceptor->GetHopperStatusText(), 0);
    }
    TSetupBase::logic();
}

void TCoinsConfig::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    // The panel handles its own button completely and returns in both cases. Other events go on to
    // the base class.
    if (event.getId() == "btnPay" && mpHopperTestButton->isVisible()) {
        // The key may have left since the last frame: the right and the board are asked again.
        if (MayTestHoppers()) {
            mpHoperControl->Show();
            return;
        }
        Logf(LOG_WARN, 0, "Coins setup: \"Hopper Test\" refused: no coin board or the present key lacks the right");
        return;
    }
    TSetupBase::action(event);
}

void TCoinsConfig::OnShowBegin()
{
    // A change shown on an earlier visit must not count as the first press now, so confirming
    // starts over each time the panel opens.
    mShownChanges.clear();
    CoinsPostToAll("HideIPs");
    TSetupBase::OnShowBegin();
}

void TCoinsConfig::OnHideBegin()
{
    // Counterpart of the "HideIPs" posted in OnShowBegin. The two must stay paired, or the state
    // set on opening would outlast the panel.
    CoinsPostToAll("ShowIPs");
    // The hopper test ends with the panel it was opened from.
    if (mpHoperControl != nullptr && mpHoperControl->isVisible())
        mpHoperControl->Hide();
    TSetupBase::OnHideBegin();
}

void TCoinsConfig::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(934, "Coins Setup"), 0);
    mpExitButton->SetCaption(Text(1816, "Back"), 0);
}

std::string TCoinsConfig::Validate(const std::string& /*domainId*/)
{
    const moneyconv::Denomination d = moneyconv::ReadDenomination();
    // Applies only when one currency unit does not buy whole credits. With M = 2 and C = 3 a coin
    // must be a multiple of 200 cents: 100 is refused, 200 buys exactly 3 credits. All channels
    // are checked, changed or not, and 0 (REJECT) passes. M is at least 1, so the division is
    // defined.
    if (d.credits % d.money != 0) {
        for (int n = 1; n <= moneyconv::kCoinChannels; ++n) {
            const int64_t cents = mpCoinChannelSel[static_cast<size_t>(n - 1)]->GetSelectedId();
            if (cents != 0 && cents % (100 * d.money) != 0)
                return "\"Coin Channel " + std::to_string(n) + "\" must be dividable by " + MyUtils::IntToStr(d.money) +
                       " " + GetCurrency();
        }
    }
    // Taken while the old values are still stored, because the comparison needs both. The scale is
    // 1 since coin parameters are already in cents, and the defaults are in channel order like the
    // selectors.
    mCoinChanges = sharedrows::Changed(std::vector<TStyleSlider*>(mpCoinChannelSel.begin(), mpCoinChannelSel.end()),
                                       moneyconv::kCoinIds, 1,
                                       std::vector<std::string>(std::begin(kCoinDefaults), std::end(kCoinDefaults)));
    // An empty text lets the save go on, any other is the reason for refusing it. The call may
    // hold the main thread for up to kSharedRowsWaitMs, but only if a channel's value changes.
    return sharedrows::Refusal(dynamic_cast<TDBManager*>(Common().dbManager), mCoinChanges, moneyconv::kCoinIds, 1,
                               "Coin Channel", [this](int64_t cents) { return CoinCaption(cents); },
                               kSharedRowsWaitMs);
}

std::string TCoinsConfig::CoinCaption(int64_t cents) const
{
    // Examples with EUR: 0 gives "REJECT", 20 gives "20c EUR", 200 gives "2 EUR" and 205 gives
    // "2.05 EUR", where the two-digit format keeps the zero.
    const std::string currency = options::Trimmed(GetCurrency());
    if (cents <= 0)
        return "REJECT";
    if (cents < 100)
        return std::to_string(cents) + "c " + currency;
    if (cents % 100 == 0)
        return std::to_string(cents / 100) + " " + currency;
    char text[40];
    std::snprintf(text, sizeof text, "%lld.%02lld ", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return text + currency;
}

bool TCoinsConfig::ConfirmSave()
{
    // What the save changes of the coins the station takes, shown before anything is stored.
    std::vector<std::string> changes;
    // Old and new value are both in the text, for example "Coin Channel 3: 20c EUR > REJECT", so a
    // different edit makes a different text and has to be confirmed anew. A save that touches only
    // ways or hoppers gives an empty list and passes at the first press.
    for (const sharedrows::ChannelChange& c : mCoinChanges)
        changes.push_back("Coin Channel " + std::to_string(c.channel) + ": " + CoinCaption(c.storedCents) + " > " +
                          CoinCaption(c.newCents));
    if (sharedrows::ConfirmedTwice(changes, mShownChanges))
        return true;
    Logf(LOG_INFO, 0, "Coins setup: the save changes the coins taken (%s); asked to confirm",
         sharedrows::ChangesLine(changes).c_str());
    ShowMessage("COINS TAKEN CHANGE", sharedrows::ChangesLine(changes), "Press Save again to store it.",
                kCoinsErrorMs);
    return false;
}

std::vector<int64_t> TCoinsConfig::ChannelValues(bool stored) const
{
    std::vector<int64_t> cents;
    // Each channel gets an entry, with 0 for one without a usable parameter, because callers take
    // the index plus 1 as the channel number.
    for (TStyleSlider* sel : mpCoinChannelSel) {
        wsfwk_sdl2::TAppParam* param = sel != nullptr ? sel->GetParam() : nullptr;
        if (param == nullptr || param->IsNull()) {
            cents.push_back(0);
            continue;
        }
        cents.push_back(CoinsChannelCents(stored ? param->GetStoredValue() : param->AsString()));
    }
    return cents;
}

moneyconv::Row TCoinsConfig::CoinRow(const moneyconv::Denomination& d, int channel, int64_t cents) const
{
    // CoinRows derives the id from the position, so the value is put at its channel among zeros:
    // channel 3 at 20 cents gives the one row 3004. The value must be above 0, as no row is made
    // otherwise and front() would read an empty vector. Both callers leave such channels out.
    std::vector<int64_t> one(static_cast<size_t>(moneyconv::kCoinChannels), 0);
    one[static_cast<size_t>(channel - 1)] = cents;
    return moneyconv::CoinRows(d, GetCurrency(), one).front();
}

void TCoinsConfig::AfterSaveData(const std::string& /*domainId*/)
{
    // Only the rows of the channels this save changed: a save of another setting rewrites none.
    if (mCoinChanges.empty())
        return;
    const moneyconv::Denomination d = moneyconv::ReadDenomination();
    // Channels changed to REJECT drop out here, so a save that only rejects coins leaves the table
    // alone.
    auto [ranges, rows] = sharedrows::RowsOfChanges(
        mCoinChanges, moneyconv::kCoinIds,
        [&](const sharedrows::ChannelChange& c) { return CoinRow(d, c.channel, c.newCents); });
    if (!ranges.empty())
        RewriteCoinRows(std::move(ranges), std::move(rows));
}

void TCoinsConfig::UpdateMCIDConfiguration()
{
    // A new denomination changes what every coin is worth: the rows of the channels this station
    // takes (stored values). A channel this station rejects keeps its row: another station may
    // take it.
    const moneyconv::Denomination d = moneyconv::ReadDenomination();
    std::vector<moneyconv::IdRange> ranges;
    std::vector<moneyconv::Row> rows;
    // Stored values, not the ones on screen: an edit that was never saved must not reach rows the
    // other stations credit by.
    const std::vector<int64_t> cents = ChannelValues(true);
    for (size_t i = 0; i < cents.size(); ++i) {
        if (cents[i] < 0)
            Logf(LOG_WARN, 0, "Coins setup: channel %zu has the value %lld, which is no coin: no row for it", i + 1,
                 static_cast<long long>(cents[i]));
        if (cents[i] <= 0)
            continue;
        const int channel = static_cast<int>(i) + 1;
        const int32_t id = moneyconv::ChannelId(moneyconv::kCoinIds, channel);
        // One range per channel instead of the whole coin range, so the delete leaves the rows of
        // rejected channels in place. All of them still go into one rewrite, so the new
        // denomination applies to every row or to none.
        ranges.push_back(moneyconv::IdRange{id, id, moneyconv::kCoinIds.name});
        rows.push_back(CoinRow(d, channel, cents[i]));
    }
    if (!ranges.empty())
        RewriteCoinRows(std::move(ranges), std::move(rows));
}

void TCoinsConfig::RewriteCoinRows(std::vector<moneyconv::IdRange> ranges, std::vector<moneyconv::Row> rows)
{
    auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
    if (db == nullptr) {
        Logf(LOG_ERROR, 0, "Money conversion: the rows of %s were not rewritten (no database manager)",
             moneyconv::kCoinIds.name);
        // Nothing was queued, so the failure is reported directly and the count of pending
        // rewrites stays as it was.
        OnRewriteDone(false);
        return;
    }
    ++mPendingRewrites;
    // The reply may arrive after the panel is gone. It holds only this weak pointer and must test
    // it before touching any member, the counter included.
    std::weak_ptr<int> alive = mAlive;
    // The empty list means no credit type updates: each coin row already carries its own type.
    moneyconv::Rewrite(*db, ranges, std::move(rows), {}, [this, alive](bool committed) {
        if (alive.expired())
            return;
        --mPendingRewrites;
        OnRewriteDone(committed);
    });
}

void TCoinsConfig::OnRewriteDone(bool committed)
{
    // A success stays silent. After a failure the old rows remain in force, so the message stays
    // up until it is touched.
    if (!committed)
        ShowMessage("ERROR", "Coin values not applied to money conversion", "", kCoinsErrorMs);
}

} // namespace machine

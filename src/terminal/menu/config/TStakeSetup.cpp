/*
 * Builds and runs the panel that edits the chip values and betting limits of one stake or of the
 * board. Static tables give each editor's key, caption and place; the constructor walks them,
 * looks up each key under the stake's prefix and binds an editor to it. The main loop then keeps
 * the title in step with the straight-up field, while actions lead to Auto Fill, cancel or save.
 * Auto Fill writes computed amounts into the editors and leaves storing them to the save. Changing
 * the stake swaps the parameters under the same editors.
 */
#include "menu/config/TStakeSetup.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/credit/ILedgerGame.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"

#include <guichan/actionevent.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

namespace stakesetup {
namespace {

const gcn::Color kStakeWhite(0xFFFFFF);
constexpr int kStakeReadMask = 3;       // cache and global, as the game client stores them
constexpr int kStakeRetargetMask = 15;  // every domain
constexpr int kStakeSivro = 4;
constexpr int kStakeMessageMs = 3500;

// One chip selector: its key without the stake prefix, the suffix put after the translated
// caption, and its place. The rows stand in chip order, because a row's index is also the index
// into mpChips and into the computed chip amounts.
struct ChipRow {
    const char* key;
    const char* suffix;
    int x, y;
};
const ChipRow kChipRows[TStakeSetup::kChips] = {
    {"CHIP_1_VALUE", " 1", 0, 100},   {"CHIP_2_VALUE", " 2", 0, 138},   {"CHIP_3_VALUE", " 3", 0, 176},
    {"CHIP_4_VALUE", " 4", 390, 100}, {"CHIP_5_VALUE", " 5", 390, 138}, {"CHIP_6_VALUE", " 6", 390, 176},
};

// The chip options: the number is the value; 33333 places the spot's maximum, 0 clears the spot.
const int kChipValues[] = {1,   2,   3,   4,   5,   6,   7,    8,    9,    10,   12,   15,   16,    20,   25,
                           30,  40,  50,  60,  70,  80,  90,   100,  120,  150,  160,  200,  250,   300,  400,
                           500, 600, 700, 800, 900, 1000, 1200, 1500, 2000, 2500, 3000, 5000, 33333, 0};

// One limit field: the key without prefix, the caption, the column (left or right) and the line.
// GetField compares whole keys, so a key must be spelled here exactly as in kAutoFillKeys, or Auto
// Fill passes over that field.
struct LimitRow {
    const char* key;
    int textId;
    const char* text;
    bool right;
    int y;
};
// In the order the fields are made (and captioned).
const LimitRow kLimitRows[TStakeSetup::kLimitFields] = {
    {"BET_MIN_PB", 1661, "Table Min", false, 260},
    {"BET_MAX_PB", 1662, "Table Max", true, 260},
    {"MIN_BET_35_1", 1663, "Min 35 to 1", false, 300},
    {"MIN_BET_17_1", 1664, "Min 17 to 1", false, 330},
    {"MIN_BET_11_1", 1665, "Min 11 to 1", false, 360},
    {"MIN_BET_8_1", 1666, "Min 8 to 1", false, 390},
    {"MIN_BET_5_1", 1667, "Min 5 to 1", false, 420},
    {"MIN_BET_2_1", 1668, "Min 2 to 1", false, 450},
    {"MIN_BET_1_1", 1669, "Min 1 to 1", false, 480},
    {"MAX_BET_35_1", 1670, "Max 35 to 1", true, 300},
    {"MAX_BET_17_1", 1671, "Max 17 to 1", true, 330},
    {"MAX_BET_11_1", 1672, "Max 11 to 1", true, 360},
    {"MAX_BET_8_1", 1673, "Max 8 to 1", true, 390},
    {"MAX_BET_5_1", 1674, "Max 5 to 1", true, 420},
    {"MAX_BET_2_1", 1675, "Max 2 to 1", true, 450},
    {"MAX_BET_1_1", 1676, "Max 1 to 1", true, 480},
    {"MAX_BETS_COUNT_ON_TABLE", 1677, "Max Chips Positions", false, 520},
    {"MAX_WIN_PB", 1678, "Max Win", true, 520},
};
const char* const kStraightUpKey = "MIN_BET_35_1";

// The leading decimal number of a text (an optional sign, then digits), 0 when it has none;
// clamped to the 32-bit range.
int64_t LeadingNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    bool any = false;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) != 0; ++i) {
        any = true;
        // Stops growing once past the 32-bit maximum, so a long run of digits cannot overflow: the
        // largest value reached is 2147483647 * 10 + 9, which 64 bits hold.
        if (value <= std::numeric_limits<int32_t>::max())
            value = value * 10 + (text[i] - '0');
    }
    if (!any)
        return 0;
    // The cap is one above the 32-bit maximum, so callers can tell a number that is too large from
    // the maximum itself: "99999999999" gives 2147483648. Negated, the cap is exactly the 32-bit
    // minimum.
    value = std::min<int64_t>(value, int64_t{std::numeric_limits<int32_t>::max()} + 1);
    return negative ? -value : value;
}

// v times tenths / 10, rounded half up (floor(x + 0.5)), in 64 bits.
int64_t RoundedTimes(int64_t v, int64_t tenths)
{
    const int64_t scaled = v * tenths;   // tenths of the amount
    // floor(scaled / 10 + 0.5) equals floor((2 * scaled + 10) / 20), which needs no floating
    // point. For v = 5 and 15 tenths, scaled is 75, twice is 160 and the result is 8, from 7.5.
    const int64_t twice = 2 * scaled + 10;
    // Integer division cuts toward zero, so a negative numerator needs its own branch to round
    // down: v = -1 with 15 tenths gives twice = -20 and a result of -1.
    return twice >= 0 ? twice / 20 : -((-twice + 19) / 20);
}

void StakePostToAll(const char* action)
{
    if (gApplication != nullptr)
        gApplication->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

} // namespace
} // namespace stakesetup

using namespace stakesetup;

// Field by field: Min 17 .. Min 1, Max 35 .. Max 1, Table Max, Max Win; the factors in tenths.
const std::array<const char*, 15> TStakeSetup::kAutoFillKeys = {
    "MIN_BET_17_1", "MIN_BET_11_1", "MIN_BET_8_1",  "MIN_BET_5_1",  "MIN_BET_2_1",
    "MIN_BET_1_1",  "MAX_BET_35_1", "MAX_BET_17_1", "MAX_BET_11_1", "MAX_BET_8_1",
    "MAX_BET_5_1",  "MAX_BET_2_1",  "MAX_BET_1_1",  "BET_MAX_PB",   "MAX_WIN_PB"};

std::optional<TStakeSetup::AutoFillValues> TStakeSetup::ComputeAutoFill(int64_t v)
{
    if (v < 0)
        return std::nullopt;
    // In the order of the first 14 entries of kAutoFillKeys; the fifteenth, the maximum win, is
    // appended after the loop. For v = 10 the minimums are 10, 15, 15, 20, 30 and 40, the maximums
    // run from 200 to 3600 and the table maximum is 8000. Reordering one list without the other
    // puts amounts into the wrong fields.
    static const int64_t kTenths[] = {10, 15, 15, 20, 30, 40, 200, 400, 600, 800, 1200, 2400, 3600, 8000};
    AutoFillValues out;
    auto fits = [](int64_t amount) { return amount <= std::numeric_limits<int32_t>::max(); };
    for (int64_t tenths : kTenths) {
        const int64_t amount = RoundedTimes(v, tenths);
        // Tested in 64 bits, before the narrowing cast. One amount out of range drops the whole
        // result, so the fields are never filled in part.
        if (!fits(amount))
            return std::nullopt;
        out.limits.push_back(static_cast<int32_t>(amount));
    }
    // This is 180 times 15 * v, or 2700 * v, the largest of the amounts, so it sets the limit for
    // v: 795364 gives 2147482800 and fits, 795365 is refused.
    const int64_t maxWin = 180 * RoundedTimes(v, 150);
    if (!fits(maxWin))
        return std::nullopt;
    out.limits.push_back(static_cast<int32_t>(maxWin));
    // The first chip gets 0, the option captioned CLR; the others get 1, 2, 5, 10 and 20 times v.
    static const int64_t kChipTenths[kChips] = {0, 10, 20, 50, 100, 200};
    for (size_t c = 0; c < kChips; ++c) {
        const int64_t amount = RoundedTimes(v, kChipTenths[c]);
        if (!fits(amount))
            return std::nullopt;
        out.chips[c] = static_cast<int32_t>(amount);
    }
    return out;
}

std::string TStakeSetup::KeyPrefix(int stake) { return stake < 0 ? std::string() : "STAKE" + std::to_string(stake) + "_"; }

TStakeSetup::TStakeSetup(int stake, gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height), mStake(stake), mPrefix(KeyPrefix(stake))
{
    SetButtonCaptions();
    // Stays null under the layout without chip selectors; otherwise the first chip takes the
    // focus.
    mpFocusWidget = nullptr;

    if (LayoutVariant != kStakeSivro) {
        for (size_t c = 0; c < kChips; ++c) {
            const ChipRow& row = kChipRows[c];
            TStyleSlider* chip = AddParamSelector(Text(1659, "CHIP") + row.suffix, Lookup(row.key), row.x, row.y, 250,
                                                  30, 150, false, false);
            // The options go in before RefreshFromParameter, which brings the selector to the
            // parameter's value.
            for (int value : kChipValues) {
                const std::string caption = value == 33333 ? "MAX" : value == 0 ? "CLR" : std::to_string(value);
                AddSelectorOption(chip, caption, std::to_string(value), value);
            }
            chip->RefreshFromParameter();
            mpChips[c] = chip;
            if (c == 0)
                mpFocusWidget = chip;
        }
    }

    mpAutoFillButton = AddButton("btn14", Text(1660, "Auto Fill"), 405, 297, 80, 54, &GetSmallButtonImages(),
                                 "[ 14 ]", kStakeWhite);
    mpAutoFillButton->setVisible(false);

    for (const LimitRow& row : kLimitRows) {
        const bool positions = std::string(row.key) == "MAX_BETS_COUNT_ON_TABLE";
        TDBEdit* edit = AddParamEdit(Text(row.textId, row.text), Lookup(row.key), row.right ? 587 : 196, row.y, 200,
                                     25, 1, positions ? 170 : 150);
        mFields.push_back({row.key, edit});
    }

    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    mpSaveButton->setVisible(true);
    mpSaveButton->SetActive(true);

    // Called once all editors exist. The master computer panel leaves this call out because a
    // change there needs no restart.
    ReleaseParams();
}

TStakeSetup::~TStakeSetup() = default;

wsfwk_sdl2::TAppParam* TStakeSetup::Lookup(const std::string& baseKey) const
{
    // Uses mPrefix, so the prefix must be set before the first editor is made; the initializer
    // list takes care of that. The result is null without a parameter manager.
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    return params != nullptr ? params->GetParam(mPrefix + baseKey, kStakeReadMask) : nullptr;
}

TDBEdit* TStakeSetup::GetField(const std::string& baseKey) const
{
    for (const Field& f : mFields)
        if (baseKey == f.key)
            return f.edit;
    return nullptr;
}

int32_t TStakeSetup::GetStraightUpMinimum()
{
    TDBEdit* edit = GetField(kStraightUpKey);
    if (edit == nullptr)
        return 0;
    const int64_t v = LeadingNumber(edit->getText());
    // A number too large arrives as 2147483648, which the cast could not hold, so it counts as 0
    // here.
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int32_t>(v);
}

void TStakeSetup::SetButtonCaptions()
{
    const std::string back = "& " + Text(1816, "Back");
    mpExitButton->SetCaption(Text(612, "Cancel"), 0);
    mpExitButton->SetCaptionLine2(back);
    mpExitButton->mTwoLines = true;
    mpSaveButton->SetCaption(Text(635, "Save"), 0);
    mpSaveButton->SetCaptionLine2(back);
    mpSaveButton->mTwoLines = true;
}

void TStakeSetup::UpdateTitle()
{
    if (mStake < 0) {
        mpTitleLabel->SetText(Text(938, "Board limits setup"), 0);
        return;
    }
    // Read from the text in the field, not from the stored parameter, so the title follows the
    // typing. Without a ledger game client the credits are shown unconverted; the cast also yields
    // null for a null client.
    const int32_t credits = GetStraightUpMinimum();
    auto* game = dynamic_cast<ILedgerGame*>(Common().gameClient);
    const double money = game != nullptr ? game->CreditsToMoney(credits) : static_cast<double>(credits);
    mpTitleLabel->SetText(Text(937, "Stake setup") + " " + MyUtils::FormatMoney(money) + " " + GetCurrency(), 0);
}

void TStakeSetup::logic()
{
    if (!IsShownOnScreen())
        return;
    UpdateTitle();
    // Looked at only while the button is hidden. Once shown, it stays even if the field goes back
    // to its stored value, until AfterSaveData hides it.
    if (!mpAutoFillButton->isVisible()) {
        TDBEdit* edit = GetField(kStraightUpKey);
        wsfwk_sdl2::TAppParam* param = edit != nullptr ? edit->GetParam() : nullptr;
        if (param != nullptr && !param->IsNull() && param->IsStoredValueChanged())
            mpAutoFillButton->setVisible(true);
    }
    TSetupBase::logic();
}

void TStakeSetup::AutoFill()
{
    // The field's number itself, not the 32-bit reading of the title: a number past the range is
    // refused, never taken as 0.
    TDBEdit* straightUp = GetField(kStraightUpKey);
    const int64_t v = straightUp != nullptr ? LeadingNumber(straightUp->getText()) : 0;
    const std::optional<AutoFillValues> values = ComputeAutoFill(v);
    if (!values) {
        Logf(LOG_WARN, 0, "Stake setup: Auto Fill refused for the straight-up minimum %lld",
             static_cast<long long>(v));
        ShowMessage("", "Invalid value", Text(1663, "Min 35 to 1"), kStakeMessageMs);
        return;
    }
    // limits[i] belongs to kAutoFillKeys[i]. Table Min, the positions limit and the straight-up
    // minimum itself are not in that list and keep their text.
    for (size_t i = 0; i < kAutoFillKeys.size(); ++i)
        if (TDBEdit* edit = GetField(kAutoFillKeys[i]))
            edit->SetText(std::to_string(values->limits[i]));
    // The selectors are null under the layout without them, and the chip amounts then go unused.
    for (size_t c = 0; c < kChips; ++c)
        if (TStyleSlider* chip = mpChips[c])
            chip->SelectValue(std::to_string(values->chips[c]), values->chips[c]);
}

void TStakeSetup::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id == "btn14") {
        // With the button hidden the event is still used up, but nothing is filled in.
        if (mpAutoFillButton->isVisible())
            AutoFill();
        return;
    }
    if (id == "btnClear") {
        // The reload comes before hiding, because a panel set to skip the refresh on show would
        // otherwise open again with the dropped edits.
        Refresh();
        Hide();
        return;
    }
    if (id == "btnRepeat") {
        // The key, not only the button: the player keyboard's "btnRepeat" reaches here as well.
        if (!IsAttendantIn()) {
            ShowMessage("", Text(1799, "Please insert admin key"), Text(707, "for the changes to take effect."),
                        kStakeMessageMs);
            return;
        }
        SaveData(true);
        Hide();
        return;
    }
    TSetupBase::action(event);
}

void TStakeSetup::OnShowBegin()
{
    // Sent to all before the base class acts. OnHideBegin sends the counterpart, so the two have
    // to stay a pair.
    StakePostToAll("HideIPs");
    TSetupBase::OnShowBegin();
}

void TStakeSetup::OnHideBegin()
{
    StakePostToAll("ShowIPs");
    TSetupBase::OnHideBegin();
}

void TStakeSetup::SetCaptions()
{
    TSetupBase::SetCaptions();
    UpdateTitle();
    for (size_t c = 0; c < kChips; ++c)
        if (mpChips[c] != nullptr)
            mpChips[c]->SetCaption(Text(1659, "CHIP") + kChipRows[c].suffix);
    mpAutoFillButton->SetCaption(Text(1660, "Auto Fill"), 0);
    // Pairs mFields with kLimitRows by index. This holds because the constructor adds exactly one
    // field per row, in the same order.
    for (size_t i = 0; i < mFields.size(); ++i)
        mFields[i].edit->SetCaption(Text(kLimitRows[i].textId, kLimitRows[i].text));
    SetButtonCaptions();
}

std::string TStakeSetup::Validate(const std::string& /*domainId*/) { return ""; }

void TStakeSetup::AfterSaveData(const std::string& /*domainId*/) { mpAutoFillButton->setVisible(false); }

void TStakeSetup::AfterRefresh()
{
    for (TStyleSlider* chip : mpChips)
        if (chip != nullptr)
            chip->RefreshFromParameter();
}

void TStakeSetup::SetStake(int stake)
{
    // Kept because the editors' current parameters still carry the old prefix, while mPrefix
    // already holds the new one when the names are rebuilt.
    const std::string oldPrefix = mPrefix;
    mStake = stake;
    mPrefix = KeyPrefix(stake);
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return;
    auto retarget = [&](wsfwk_sdl2::TDBParamControl* control) {
        // An editor without a usable parameter has no name to derive the new key from, so it is
        // left as it is.
        wsfwk_sdl2::TAppParam* old = control != nullptr ? control->GetParam() : nullptr;
        if (old == nullptr || old->IsNull())
            return;
        // Takes the old prefix off and puts the new one on: from stake 2 to 5, STAKE2_BET_MAX_PB
        // becomes BET_MAX_PB and then STAKE5_BET_MAX_PB. Coming from the board, the old prefix is
        // empty and the whole name is the base.
        const std::string& name = old->GetName();
        const std::string base =
            !oldPrefix.empty() && name.compare(0, oldPrefix.size(), oldPrefix) == 0 ? name.substr(oldPrefix.size()) : name;
        wsfwk_sdl2::TAppParam* next = params->GetParam(old->GetId(), mPrefix + base, kStakeRetargetMask);
        control->SetParam(next);
        // The bound list follows, so Save, Cancel and the reset work on the new stake's keys.
        for (wsfwk_sdl2::TAppParam*& bound : mParams)
            if (bound == old)
                bound = next != nullptr && !next->IsNull() ? next : nullptr;
    };
    for (TStyleSlider* chip : mpChips)
        retarget(chip);
    for (const Field& f : mFields)
        retarget(f.edit);
    // Entries whose new parameter is missing were set to null above. They are removed after both
    // loops, so the list is not resized while retarget walks it.
    mParams.erase(std::remove(mParams.begin(), mParams.end(), nullptr), mParams.end());
    AfterRefresh();
}

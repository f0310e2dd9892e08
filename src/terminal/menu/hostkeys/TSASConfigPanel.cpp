/*
 * Builds the attendant's panel for the SAS, AFT and ticket settings, one editor per row of a
 * constant table, and runs the service buttons beneath them. BuildEditor ties a row to its stored
 * parameter, and AfterRefresh copies the parameters into the editors. On shown frames logic
 * compares the SAS choice with the one the last visibility pass recorded; when they differ, the
 * pass decides which rows show, refills the ticket texts and sets the expiry. Button presses go
 * through action, which checks the present key's right before a service runs. The clearing
 * services store station values at once.
 */
#include "menu/hostkeys/TSASConfigPanel.h"

#include "drv/console/TConsole.h"
#include "fwk/app/GuiLockReleased.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/platform/TimeSource.h"
#include "game/devices/DeviceEvent.h"
#include "game/devices/TMoneyAcceptor.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/shell/ShellCommon.h"
#include "sas/TSASModule.h"

#include <guichan/actionevent.hpp>

#include <cstdint>
#include <ctime>

namespace hostkeys {
namespace {

using wsfwk_sdl2::TAppParam;

const gcn::Color kPanelWhite(0xFFFFFF);
constexpr int kSelectorWidth = 200;
constexpr int kSelectorHeight = 30;
constexpr int kEditWidth = 194;
constexpr int kEditHeight = 25;
constexpr int kRowPitch = 38;
constexpr int kFirstRowY = 100;
constexpr int kLastRightRowY = 599;
constexpr int kRowHeight = 30;
constexpr int kRowGap = 10;
// The service row's top above the panel's bottom: the full panel's, a short panel's (above the
// frame's Exit and Save, which stand 64 above it).
constexpr int kServiceRowRise = 180;
constexpr int kShortServiceRowRise = 128;
constexpr int kFrameRowRise = 64;
constexpr int kReadAll = 1 | 2 | 4 | 8;
constexpr int kStationDomain = 8;

enum class Options { None, SasType, Address, NoYes, Priority, TicketType, ValidationType, Expiry };
enum class Suffix { None, Currency, One, Two };

// One line of the panel: the parameter it edits, its caption and the kind of editor it gets. Where
// edit is true, options and byValueText play no part; where it is false, inputMode plays none.
struct SettingRow {
    const char* key;
    bool edit;
    int messageId;
    const char* text;
    Suffix suffix;
    Options options;
    bool byValueText;   // selectors: match the stored value by the option's value text
    int inputMode;      // fields
    int captionWidth;
};

// In creation order (TSASConfigPanel::Row).
const SettingRow kRows[TSASConfigPanel::kRowCount] = {
    {"ONLINE_SYSTEM_TYPE", false, 1503, "SAS Enabled", Suffix::None, Options::SasType, false, 0, 150},
    {"ONLINE_SYSTEM_ADDRESS", false, 1679, "SAS Net Address", Suffix::None, Options::Address, false, 0, 150},
    {"AFT_ASSET_NUMBER", true, 1680, "Asset Number", Suffix::None, Options::None, false, 0, 150},
    {"SERIAL_NUMBER", true, 799, "Serial Number", Suffix::None, Options::None, false, 0, 150},
    {"AFT_SUPPORTED", false, 1504, "AFT Enabled", Suffix::None, Options::NoYes, true, 0, 150},
    {"AFT_INHOUSE_ENABLED", false, 1505, "AFT InHouseEnabled", Suffix::None, Options::NoYes, true, 0, 150},
    {"AFT_BONUS_ENABLED", false, 1506, "AFT BonusEnabled", Suffix::None, Options::NoYes, true, 0, 150},
    {"AFT_RESTRICTED_ENABLED", false, 1507, "AFT Enable Restricted", Suffix::None, Options::NoYes, true, 0, 150},
    {"AFT_NONRESTRICTED_ENABLED", false, 1538, "AFT Enable Non-Restricted", Suffix::None, Options::NoYes, true, 0,
     150},
    {"AFT_IN_LIMIT", true, 1510, "AFTPayin Limit", Suffix::Currency, Options::None, false, 1, 200},
    {"AFT_MAX_PAY_OUT", true, 1511, "AFTPayout Limit", Suffix::Currency, Options::None, false, 1, 200},
    {"LOCK_IF_ONLINE_COMMUNICATION_ERROR", false, 1681, "Lock On Link Down", Suffix::None, Options::NoYes, false, 0,
     150},
    {"SAS_CASHOUT_PRIORITY", false, 1682, "Cashout priority", Suffix::None, Options::Priority, true, 0, 150},
    {"TICKET_TYPE", false, 1849, "Ticket Device Type", Suffix::None, Options::TicketType, false, 0, 150},
    {"TICKET_REDEMPTION", false, 1683, "Ticket Accept", Suffix::None, Options::NoYes, true, 0, 150},
    {"TICKET_VALIDATION", false, 1684, "Ticket Print", Suffix::None, Options::NoYes, true, 0, 150},
    {"TICKET_VALIDATION_TYPE", false, 1685, "Validation Type", Suffix::None, Options::ValidationType, true, 0,
     150},
    {"TICKET_PROMO_REDEMPTION", false, 1686, "Promo Accept", Suffix::None, Options::NoYes, true, 0, 150},
    {"TICKET_PROMO_PRINT", false, 1687, "Promo Print", Suffix::None, Options::NoYes, true, 0, 150},
    {"TICKET_EXPIRATION", false, 1688, "Ticket Expiration", Suffix::None, Options::Expiry, true, 0, 150},
    {"TICKET_PRINT_HANDPAY_RECEIPT", false, 1689, "Print Handpay Receipt", Suffix::None, Options::NoYes, true, 0,
     150},
    {"TICKET_LOCATION", true, 1690, "Ticket Title", Suffix::None, Options::None, false, 0, 150},
    {"TICKET_ADDRESS_1", true, 1691, "Ticket Address", Suffix::One, Options::None, false, 0, 150},
    {"TICKET_ADDRESS_2", true, 1691, "Ticket Address", Suffix::Two, Options::None, false, 0, 150},
    {"TICKET_IN_LIMIT", true, 1692, "Ticket Payin Limit", Suffix::Currency, Options::None, false, 1, 200},
    {"TICKET_OUT_LIMIT", true, 1693, "Ticket Payout Limit", Suffix::Currency, Options::None, false, 1, 200},
    {"TICKET_UPDATE_TEMPLATES", false, 1694, "Update printer templates", Suffix::None, Options::NoYes, true, 0,
     150},
};

// Splits the table into two columns: the rows up to the cashout priority stand left, the others
// right. A row inserted above the split moves the left rows after it down by one pitch, 38, and
// leaves the right column in place.
constexpr int kLeftRows = TSASConfigPanel::SAS_CASHOUT_PRIORITY + 1;

// The service buttons: id, caption (message id 0: a fixed literal), x, width.
struct ButtonDef {
    const char* id;
    int messageId;
    const char* caption;
    const char* keyLabel;
    int x;
};
const ButtonDef kButtons[7] = {
    {"btn20", 0, "Show Con", "[ 20 ]", 52},    {"btn21", 0, "Hide Con", "[ 21 ]", 132},
    {"btn22", 0, "rxtx ON", "[ 22 ]", 232},    {"btn23", 0, "rxtx OFF", "[ 23 ]", 312},
    {"btn24", 0, "Print TEST", "[ 24 ]", 412}, {"btn25", 0, "Print Last", "[ 25 ]", 492},
    {"btn26", 1695, "Clear Queue", "[ 26 ]", 572},
};
constexpr int kSevX = 672;
constexpr int kSevWidth = 140;
constexpr int kSevMessage = 1696;
const char* const kSevText = "Clear Secure Enhanced Validation";

const char* const kTestNumber = "010123456789098769";

// The number of a service id "btn20" .. "btn27", else -1.
int ServiceNumber(const std::string& id)
{
    // The length is tested first, so the reads of characters 3 and 4 stay inside the text. "btn24"
    // gives 24, while "btn28" and "btn2" give -1.
    if (id.size() != 5 || id.compare(0, 3, "btn") != 0 || id[3] != '2' || id[4] < '0' || id[4] > '7')
        return -1;
    return 20 + (id[4] - '0');
}

std::string FormatNow(const char* format)
{
    const std::time_t now = MyUtils::GetNow();
    std::tm parts{};
    gmtime_r(&now, &parts);   // the station keeps its clock in UTC
    char text[32] = {};
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

// Entries of the print queue text ("cents~type" joined by '#').
int QueuedTickets(const std::string& queue)
{
    // Counts the pieces that are not empty: "500~1#700~1" gives 2, while an empty text, a doubled
    // '#' or one at the end adds nothing. After a closing '#' start equals the size; that last
    // round finds no further '#' and leaves the loop.
    int count = 0;
    size_t start = 0;
    while (start <= queue.size()) {
        const size_t end = queue.find('#', start);
        const size_t stop = end == std::string::npos ? queue.size() : end;
        if (stop > start)
            ++count;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return count;
}

// The number itself travels in the pointer argument, so a receiver must turn it back into an
// integer and must not follow it.
void PostToggleKeyboard(intptr_t value)
{
    if (gApplication != nullptr)
        gApplication->PostAction("ToggleKeyboard", reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

} // namespace

const char* TSASConfigPanel::KeyOf(Row row) { return kRows[row].key; }

TSASConfigPanel::TSASConfigPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    // An empty value equals none of the SAS selector's option values, so the first shown frame
    // runs the visibility pass.
    mLastSASEnabledValue.clear();
    mpTitleLabel->SetText(Text(929, "SAS Configuration utility"), 0);

    for (int r = 0; r < kRowCount; ++r) {
        const bool left = r < kLeftRows;
        const int index = left ? r : r - kLeftRows;
        // The index counts from the top of the row's own column: row 4 stands left at 100 + 38 * 4
        // = 252. The last row on the right is set to 599, where the pitch alone would give 100 +
        // 38 * 13 = 594. Edit fields start 153 further right than selectors in both columns.
        const int rowY = !left && r == TICKET_UPDATE_TEMPLATES ? kLastRightRowY : kFirstRowY + kRowPitch * index;
        const int columnX = kRows[r].edit ? (left ? 183 : 593) : (left ? 30 : 440);
        BuildEditor(static_cast<Row>(r), columnX, rowY);
    }

    // The service buttons 180 above the bottom and the printer's line over them; on a short panel
    // (768 lines) that row ran over the right column's last rows: there the buttons stand between
    // those rows and the frame's Exit and Save, and the printer's line beside Save.
    const bool roomBelowRows = height - kServiceRowRise >= kLastRightRowY + kRowHeight + kRowGap;
    const int buttonY = roomBelowRows ? height - kServiceRowRise : height - kShortServiceRowRise;
    const int printerY = roomBelowRows ? height - kServiceRowRise - 20 : height - kFrameRowRise + 17;
    for (size_t b = 0; b < 7; ++b) {
        const ButtonDef& item = kButtons[b];
        const std::string caption = item.messageId > 0 ? Text(item.messageId, item.caption) : item.caption;
        mButtons[b] = AddButton(item.id, caption, item.x, buttonY, 80, 54, &GetSmallButtonImages(), item.keyLabel,
                                kPanelWhite);
    }

    mpPrinterStatusLabel = AddLabel("Printer ready.", 412, printerY, 240, 20, kPanelWhite);
    mpLinkStatusLabel = AddLabel("SAS Disabled", 180, 73, 200, 20, kPanelWhite);
    mpSASModule = nullptr;

    const std::pair<std::string, std::string> sev = SplitAtSecondBlank(Text(kSevMessage, kSevText));
    mButtons[7] = AddButton("btn27", sev.first, kSevX, buttonY, kSevWidth, 54, &GetBigButtonImages(), sev.second,
                            kPanelWhite);
    mButtons[7]->mTwoLines = true;   // its second line is part of its caption, keyboard or not

    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    AfterRefresh();
    ReleaseParams();
}

TSASConfigPanel::~TSASConfigPanel() = default;

// Text and bracket join without a blank: a currency of "EUR" gives "AFTPayin Limit[EUR]". The two
// address rows share one message and differ by the number added here.
std::string TSASConfigPanel::CaptionOf(Row row) const
{
    const SettingRow& item = kRows[row];
    std::string caption = Text(item.messageId, item.text);
    switch (item.suffix) {
    case Suffix::Currency:
        caption += "[" + GetCurrency() + "]";
        break;
    case Suffix::One:
        caption += " 1";
        break;
    case Suffix::Two:
        caption += " 2";
        break;
    case Suffix::None:
        break;
    }
    return caption;
}

// Sets one of mEdits[row] and mSelectors[row] and leaves the other alone; ShowRow and SetCaptions
// tell the two kinds apart by that. Without a usable parameter the editor is still made, but
// disabled, so the row keeps its place and the per-frame code finds an editor there.
void TSASConfigPanel::BuildEditor(Row row, int x, int y)
{
    const SettingRow& item = kRows[row];
    TAppParam* param = nullptr;
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current()) {
        // Read in every domain, as the modules that use the setting read it: a group's or this
        // station's own value is the one that counts, and the one a save must change (a global
        // row edited under it would be saved and never used).
        param = params->GetParam(item.key, kReadAll);
        if (param != nullptr && param->IsNull()) {
            // Binding the shared empty parameter would let the editor write into it; without a
            // parameter it stays out of the saved and watched set.
            Logf(LOG_WARN, 0, "SAS setup: no parameter \"%s\" yet (its module was never loaded); its editor stores "
                              "nothing",
                 item.key);
            param = nullptr;
        }
    }
    const std::string caption = CaptionOf(row);
    if (item.edit) {
        TDBEdit* edit = AddParamEdit(caption, param, x, y, kEditWidth, kEditHeight, item.inputMode, item.captionWidth);
        if (param == nullptr)
            edit->setEnabled(false);
        mEdits[row] = edit;
        return;
    }
    TStyleSlider* sel = AddParamSelector(caption, param, x, y, kSelectorWidth, kSelectorHeight, item.captionWidth,
                                         false, item.byValueText);
    // An option has a caption, a value text and an id. Rows that store words, such as the cashout
    // priority, are matched by the text; the SAS and ticket device rows are matched by the id,
    // which there is the stored code.
    switch (item.options) {
    case Options::SasType:
        AddSelectorOption(sel, "NO", "0", 0);
        AddSelectorOption(sel, "YES", std::to_string(kSasOn), kSasOn);
        mpFocusWidget = sel;
        break;
    case Options::Address:
        for (int a = 1; a <= 127; ++a)
            AddSelectorOption(sel, std::to_string(a), std::to_string(a), a);
        break;
    case Options::NoYes:
        AddSelectorOption(sel, "NO", "0", 0);
        AddSelectorOption(sel, "YES", "1", 1);
        break;
    case Options::Priority:
        AddSelectorOption(sel, "AFT", "AFT", 0);
        AddSelectorOption(sel, "TICKET", "TICKET", 1);
        AddSelectorOption(sel, "HANDPAY", "HANDPAY", 2);
        break;
    case Options::TicketType:
        AddSelectorOption(sel, "NONE", "0", 0);
        AddSelectorOption(sel, "ITHACA 950", std::to_string(kIthaca950), kIthaca950);
        AddSelectorOption(sel, "FL GEN2", std::to_string(kFutureLogicGen2), kFutureLogicGen2);
        break;
    case Options::ValidationType:
        AddSelectorOption(sel, "ENHANCED", "ENHANCED", 0);
        AddSelectorOption(sel, "SYSTEM", "SYSTEM", 1);
        break;
    case Options::Expiry:
        AddSelectorOption(sel, "1 day", "1", 1);
        for (int days : {5, 10, 15, 20, 30, 60, 120, 150, 180})
            AddSelectorOption(sel, std::to_string(days) + " days", std::to_string(days), days);
        AddSelectorOption(sel, "Never", "9999", 9999);
        break;
    case Options::None:
        break;
    }
    if (param == nullptr)
        sel->SetEnabled(false);
    mSelectors[row] = sel;
}

// The blank at the cut belongs to neither part: "Clear Secure Enhanced Validation" becomes "Clear
// Secure" and "Enhanced Validation". A translation with fewer than two blanks goes whole into the
// first part and leaves the second empty.
std::pair<std::string, std::string> TSASConfigPanel::SplitAtSecondBlank(const std::string& text)
{
    const size_t first = text.find(' ');
    const size_t second = first == std::string::npos ? std::string::npos : text.find(' ', first + 1);
    if (second == std::string::npos)
        return {text, ""};
    return {text.substr(0, second), text.substr(second + 1)};
}

TStyleButton2* TSASConfigPanel::GetServiceButton(int number) const
{
    if (number < 20 || number >= 20 + kServiceButtons)
        return nullptr;
    return mButtons[static_cast<size_t>(number - 20)];
}

// Brings the stored values into the editors. The YES option has to take on the stored SAS code
// before the selectors are refreshed, or a stored 0x101000 would find no option of its own.
void TSASConfigPanel::AfterRefresh()
{
    // The system devices load the SAS module for either SAS code: an installation's other one
    // (0x101000) reads "YES" too, and "YES" keeps it until another choice is stored.
    if (TStyleSlider* sas = mSelectors[ONLINE_SYSTEM_TYPE]; sas != nullptr && sas->GetParam() != nullptr) {
        const auto code = static_cast<int32_t>(sas->GetParam()->AsInt(0));
        const bool on = devices::MatchesCode(code, kSasOn) || devices::MatchesCode(code, kSasOnOther);
        // For a stored 0x101000 the option gets the text "1052672" and the same number as its id.
        // With neither code stored it goes back to kSasOn, so that choosing YES then stands for
        // that code.
        sas->SetItemValue(kSasYesItem, std::to_string(on ? code : kSasOn), on ? code : kSasOn);
    }
    for (TStyleSlider* sel : mSelectors)
        if (sel != nullptr)
            sel->RefreshFromParameter();
    for (TDBEdit* edit : mEdits)
        if (edit != nullptr && edit->GetParam() != nullptr)
            edit->ShowParamValue();
}

void TSASConfigPanel::OnShowBegin()
{
    // The first frame after every show runs the whole pass and reads the expiry again.
    mLastSASEnabledValue.clear();
    // With -1 as the tag, ApplyExpiry skips its test for a moved selector and takes the stored
    // days.
    mSelectors[TICKET_EXPIRATION]->mUserTag = -1;
}

void TSASConfigPanel::OnHideBegin()
{
    // A console opened from here closes with the panel.
    if (TConsole* console = FindConsole())
        console->Hide();
    TSetupBase::OnHideBegin();
}

void TSASConfigPanel::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(929, "SAS Configuration utility"), 0);
    for (int r = 0; r < kRowCount; ++r) {
        if (mSelectors[static_cast<size_t>(r)] != nullptr)
            mSelectors[static_cast<size_t>(r)]->SetCaption(CaptionOf(static_cast<Row>(r)));
        else if (mEdits[static_cast<size_t>(r)] != nullptr)
            mEdits[static_cast<size_t>(r)]->SetCaption(CaptionOf(static_cast<Row>(r)));
    }
    // The first six service buttons have fixed captions, so only the last two are translated
    // again. Both lines of the last one are set together, since the place of the cut depends on
    // the language.
    mButtons[6]->SetCaption(Text(1695, "Clear Queue"), 0);
    const std::pair<std::string, std::string> sev = SplitAtSecondBlank(Text(kSevMessage, kSevText));
    mButtons[7]->SetCaption(sev.first, 0);
    mButtons[7]->SetCaptionLine2(sev.second);
}

// ---- per frame --------------------------------------------------------------------------------

void TSASConfigPanel::ShowRow(Row row, bool visible)
{
    if (TStyleSlider* sel = mSelectors[row])
        sel->SetVisibleWithCaptions(visible);
    else if (TDBEdit* edit = mEdits[row])
        edit->SetVisible(visible);
}

void TSASConfigPanel::UpdateLinkStatus()
{
    // The lookup repeats on each call until the module is found; afterwards the kept pointer is
    // used. Until then the label keeps its earlier text.
    if (mpSASModule == nullptr && gApplication != nullptr)
        mpSASModule = dynamic_cast<TSASModule*>(gApplication->FindModule("SAS1"));
    if (mpSASModule == nullptr)
        return;
    std::string text;
    mpSASModule->GetLinkStatusText(&text);
    mpLinkStatusLabel->SetText(text, 0);
}

// Puts the stored texts into the three ticket fields again, over anything typed but not saved. The
// parameter is looked up afresh by its key, and a missing or null one leaves the field as it is.
void TSASConfigPanel::RefillTicketTexts()
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return;
    for (Row row : {TICKET_LOCATION, TICKET_ADDRESS_1, TICKET_ADDRESS_2}) {
        TDBEdit* edit = mEdits[row];
        if (edit->GetParam() == nullptr)
            continue;
        TAppParam* stored = params->GetParam(kRows[row].key, kReadAll);
        if (stored != nullptr && !stored->IsNull())
            edit->SetText(stored->GetStoredValue());
    }
}

// Selects the days that apply: EXPIRATION_7B when it is above 0, else TICKET_EXPIRATION. A stored
// 45 matches no listed option, so "45 days" with the value "45" is added and selected, while 9999
// finds "Never". When neither parameter has a value, 0 is handled the same way and shows as "0
// days".
void TSASConfigPanel::ApplyExpiry()
{
    TStyleSlider* sel = mSelectors[TICKET_EXPIRATION];
    // The attendant moved it since the last pass: the choice stays.
    if (sel->mUserTag != -1 && sel->mUserTag != sel->GetSelectedId())
        return;
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return;
    auto read = [params](const char* key) -> long {
        TAppParam* p = params->GetParam(key, kReadAll);
        return p != nullptr && !p->IsNull() ? static_cast<long>(p->AsInt(0)) : 0L;
    };
    long days = read("EXPIRATION_7B");
    if (days > 0)
        sel->SetEnabled(false);   // the host decides the expiry
    else
        days = read("TICKET_EXPIRATION");
    // Plain decimal digits, as the options' value texts are written (no grouping).
    const std::string text = std::to_string(days);
    const std::string caption = text + " days";
    int found = -1;
    // The search compares value texts and ends at the first match, so a later pass finds the
    // option added by an earlier one and adds no second.
    for (int i = 0; i < sel->GetItemCount() && found < 0; ++i)
        if (sel->GetItem(i).mValue == text)
            found = i;
    if (found < 0)
        sel->AddItem(caption, text, static_cast<int>(days));
    else if (sel->GetItem(found).mCaption == "*" + text)
        // The selector's own stand-in for a stored value it had no option for: named as an expiry.
        sel->SetItemCaption(caption, text, static_cast<int>(days));
    sel->SelectValue(text, static_cast<int>(days));
    // Remembers what this pass selected. If the selected id differs at the next pass, the selector
    // has been moved, and the early return above keeps that choice.
    sel->mUserTag = sel->GetSelectedId();
}

// Works from the current selections, not from the stored parameters, so a choice not yet saved
// counts here. The SAS choice is recorded at the end; while it stays the same, logic does not
// start the pass again.
void TSASConfigPanel::RunVisibilityPass()
{
    auto value = [this](Row row) { return mSelectors[row]->GetSelectedValue(); };
    const bool sas = value(ONLINE_SYSTEM_TYPE) != "0";
    const bool aft = sas && value(AFT_SUPPORTED) == "1";
    const bool printing = sas && value(TICKET_VALIDATION) == "1";
    // The flag for printing asks for "1", this one for anything but "0". With SAS on and a value
    // that is neither, the ticket text and limit rows show while the rows tied to printing stay
    // hidden.
    const bool printingNotOff = sas && value(TICKET_VALIDATION) != "0";
    const bool accepting = sas && value(TICKET_REDEMPTION) == "1";
    const bool enhanced = printing && value(TICKET_VALIDATION_TYPE) == "ENHANCED";

    ShowRow(AFT_SUPPORTED, sas);
    mpLinkStatusLabel->setVisible(sas);
    if (sas)
        UpdateLinkStatus();
    for (Row row : {ONLINE_SYSTEM_ADDRESS, SERIAL_NUMBER, AFT_ASSET_NUMBER, LOCK_IF_ONLINE_COMMUNICATION_ERROR,
                    TICKET_TYPE, TICKET_REDEMPTION, TICKET_VALIDATION})
        ShowRow(row, sas);
    for (Row row : {AFT_INHOUSE_ENABLED, AFT_BONUS_ENABLED, AFT_RESTRICTED_ENABLED, AFT_NONRESTRICTED_ENABLED,
                    AFT_IN_LIMIT, AFT_MAX_PAY_OUT})
        ShowRow(row, aft);
    ShowRow(SAS_CASHOUT_PRIORITY, aft && printing);
    ShowRow(TICKET_VALIDATION_TYPE, printing);
    ShowRow(TICKET_PROMO_REDEMPTION, accepting);
    ShowRow(TICKET_PROMO_PRINT, printing);
    ShowRow(TICKET_EXPIRATION, printing);
    ShowRow(TICKET_PRINT_HANDPAY_RECEIPT, enhanced);
    mButtons[7]->setVisible(enhanced);
    for (Row row : {TICKET_LOCATION, TICKET_ADDRESS_1, TICKET_ADDRESS_2, TICKET_IN_LIMIT, TICKET_OUT_LIMIT,
                    TICKET_UPDATE_TEMPLATES})
        ShowRow(row, printingNotOff);
    mButtons[6]->setVisible(printing);

    RefillTicketTexts();
    ApplyExpiry();
    mLastSASEnabledValue = value(ONLINE_SYSTEM_TYPE);
}

// Runs on each shown frame, so the two print buttons and the status line come and go with the
// printer. Without an acceptor all three are hidden and the status text is left alone.
void TSASConfigPanel::UpdatePrinter()
{
    TMoneyAcceptor* acceptor = Acceptor();
    const bool printer = acceptor != nullptr && acceptor->HasTicketPrinter();
    mButtons[4]->setVisible(printer);
    mButtons[5]->setVisible(printer);
    mpPrinterStatusLabel->setVisible(printer);
    if (acceptor == nullptr)
        return;
    const bool ready = acceptor->IsTicketPrinterReady();
    const char* text = nullptr;
    // The first matching state wins: a raised head is reported before an open chassis, and both
    // before paper faults. The low-paper flag gives a warning while the printer is ready, but
    // tells "Paper OUT" from "Paper not loaded" once no paper is reported.
    if (ready && mpPrinterStatusLabel->isVisible())
        text = acceptor->IsTicketPaperLow() ? "Printer warning: Ticket LOW" : "Printer Ready";
    else if (acceptor->IsTicketHeadUp())
        text = "Printer error: Head is UP";
    else if (acceptor->IsTicketChassisOpen())
        text = "Printer error: Chasis is OPEN";
    else if (!acceptor->IsTicketPaperLoaded())
        text = acceptor->IsTicketPaperLow() ? "Printer error: Paper OUT" : "Printer error: Paper not loaded";
    else if (acceptor->IsTicketPaperJam())
        text = "Printer error: Paper JAM!";
    else if (!ready)
        text = "Printer error: Not ready";   // never a stale "Printer Ready"
    if (text != nullptr)
        mpPrinterStatusLabel->SetText(text, 0);
}

void TSASConfigPanel::logic()
{
    if (!IsShownOnScreen())
        return;
    if (mSelectors[ONLINE_SYSTEM_TYPE]->GetSelectedValue() != mLastSASEnabledValue)
        RunVisibilityPass();
    UpdatePrinter();
    TSetupBase::logic();
}

// ---- service buttons --------------------------------------------------------------------------

TMoneyAcceptor* TSASConfigPanel::Acceptor() const { return dynamic_cast<TMoneyAcceptor*>(Common().moneyAcceptor); }

// Null when there is no application, or no module of that name and type. The callers test for it,
// so the console buttons then do nothing.
TConsole* TSASConfigPanel::FindConsole() const
{
    return gApplication != nullptr ? dynamic_cast<TConsole*>(gApplication->FindModule("GUIConsole1")) : nullptr;
}

// Asked at each service press, so the right counts as it stands at that moment. Without a key
// system the answer is no.
bool TSASConfigPanel::MayService(const std::string& id) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    if (keys != nullptr && keys->HasRight(kRightSasSetup, 0))
        return true;
    Logf(LOG_WARN, 0, "SAS setup: \"%s\" refused: the present key lacks the right \"SAS Setup\"", id.c_str());
    return false;
}

std::string TSASConfigPanel::KeyForLog() const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    if (keys == nullptr)
        return "no key system";
    return "key " + std::to_string(keys->GetKeyNumber()) + " (" + keys->GetKeyName() + ")";
}

void TSASConfigPanel::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    const int number = ServiceNumber(id);
    // A hidden printer, queue or validation button leaves its id to the base.
    if (number < 0 || (number >= 24 && !GetServiceButton(number)->isVisible())) {
        TSetupBase::action(event);
        return;
    }
    if (!MayService(id))
        return;
    switch (number) {
    case 20:
        if (TConsole* console = FindConsole()) {
            console->Show();
            PostToggleKeyboard(-1);
        }
        break;
    case 21:
        if (TConsole* console = FindConsole())
            console->Hide();
        break;
    case 22:
        if (TConsole* console = FindConsole()) {
            console->Show();
            PostToggleKeyboard(-1);
            console->RunCommand("sas rxtx 1");
        }
        break;
    case 23:
        if (TConsole* console = FindConsole())
            console->RunCommand("sas rxtx 0");
        break;
    case 24:
        // Asked again at the press, because the button's visibility dates from the last frame, and
        // PrintTestTicket uses the acceptor without a test of its own.
        if (Acceptor() != nullptr && Acceptor()->HasTicketPrinter())
            PrintTestTicket();
        break;
    case 25:
        if (Acceptor() != nullptr && Acceptor()->HasTicketPrinter())
            PrintLastTicket(event);
        break;
    case 26:
        ClearQueue();
        break;
    case 27:
        ClearSecureEnhancedValidation();
        break;
    default:
        break;
    }
}

void TSASConfigPanel::PrintTestTicket()
{
    // The entries are matched by their place, so their order must follow TicketTexts. "%F" gives
    // the date as year-month-day and "%R" the time as hours and minutes, both in UTC. The texts
    // mark the ticket as a void demo, and the same test number stands in it twice.
    const TMoneyAcceptor::TicketTexts texts = {
        kTestNumber,        "DEMO TICKET",    "Ticket Address 1", "Ticket Address 2",
        "VOID  DEMO  VOID", "VOID 00000 EUR", "",                 FormatNow("%F"),
        FormatNow("%R"),    "Test ticket",    "15 days",          "Gamble or die.",
        kTestNumber,        "VALIDATION",     "Ticket void after",
    };
    // The acceptor queues it for the printer's thread; nothing here waits for paper.
    if (Acceptor()->PrintTicket(texts, true))
        ShowMessage("Printing TEST ticket", kTestNumber, "TAKE TICKET", 8000);
    else
        ShowMessage("Printing TEST ticket", "ERROR!!!", "Is printer connected? Is paper loaded?", 7000);
}

// A result of -3 is treated as no ticket to repeat. The test ticket is then printed by sending
// "btn24" through action, so the right and the button's visibility are checked again, and the test
// print shows its own message after this one.
void TSASConfigPanel::PrintLastTicket(const gcn::ActionEvent& event)
{
    const int result = Acceptor()->ReprintLastTicket();
    if (result == 0) {
        ShowMessage("Printing LAST ticket", "", "OK", 6000);
    } else if (result == -3) {
        ShowMessage("Printing LAST ticket", "ERROR!!!", "No last ticket to print available. Printing TEST ticket!",
                    3000);
        action(gcn::ActionEvent(event.getSource(), "btn24"));
    } else {
        ShowMessage("Printing LAST ticket", "ERROR!!!", "", 5000);
    }
}

// Writes one value in the station's domain and tells whether it was committed. False covers a
// missing parameter manager, a parameter that could not be made, a refused save and any outcome
// other than Committed; the callers note it in the log and go on.
bool TSASConfigPanel::StoreStationValueNow(const std::string& name, const std::string& value)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    if (params == nullptr)
        return false;
    menushell::AttendantChange author;
    TAppParam* param = params->CreateParam(name, value, kStationDomain, "", "");
    if (param == nullptr || param->IsNull())
        return false;
    // This object lives until the method returns, so the save and the log line for a refusal run
    // without the GUI lock. Code that touches widgets belongs above this line or in the callers,
    // and the callers must expect that the panel's state may have changed meanwhile.
    GuiLockReleased released;
    try {
        return param->Save(TSetupBase::kSaveStoreMode) == TAppParam::StoreOutcome::Committed;
    } catch (const char* refusal) {
        Logf(LOG_ERROR, 0, "SAS setup: %s not stored: %s", name.c_str(), refusal);
        return false;
    }
}

void TSASConfigPanel::ClearQueue()
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    int tickets = 0;
    bool record = false;
    // The ticket count and the waiting record are read before the stores below, which empty both;
    // the log line needs them.
    if (params != nullptr) {
        TAppParam* queue = params->GetParam("TICKETS_TO_PRINT", kReadAll);
        TAppParam* rec = params->GetParam("TICKET_REC_TO_PRINT", kReadAll);
        tickets = queue != nullptr && !queue->IsNull() ? QueuedTickets(queue->AsString()) : 0;
        record = rec != nullptr && !rec->IsNull() && !rec->AsString().empty();
    }
    // Both stores are made whatever the first one returns, so a failure with the record does not
    // keep the queue from being cleared.
    const bool recCleared = StoreStationValueNow("TICKET_REC_TO_PRINT", "");
    const bool queueCleared = StoreStationValueNow("TICKETS_TO_PRINT", "");
    Logf(kLogLevel, 0, "SAS setup: print queue cleared by %s: %d queued ticket(s)%s dropped%s", KeyForLog().c_str(),
         tickets, record ? " and the ticket record waiting to print" : "",
         recCleared && queueCleared ? "" : " (not all stored yet)");
    ShowMessage("", "Print QUEUE cleared.", "", 3000);
}

// Clearing means storing "0" in the station's VALIDATION_CONF_SET, not removing the parameter. The
// log line names the present key and says when the store was not committed.
void TSASConfigPanel::ClearSecureEnhancedValidation()
{
    const bool stored = StoreStationValueNow("VALIDATION_CONF_SET", "0");
    Logf(kLogLevel, 0, "SAS setup: secure enhanced validation data cleared by %s; new data is taken from the host%s",
         KeyForLog().c_str(), stored ? "" : " (not stored yet)");
    ShowMessage(" - CONFIRMATION - ", "TITO Enhanced validation parameters were cleared.",
                "New parameters will be fetched automatically from host.", 5000);
}

} // namespace hostkeys

/*
 * Builds the playboard setup panel, a page of selectors each bound to one stored parameter, and
 * keeps its rows consistent with one another while it is shown. The constructor creates the
 * widgets and files the selectors in a map under their parameter names; the per-frame pass, the
 * checks before a save and the caption update find them there again by name. The per-frame pass
 * works from what is selected at that moment, stored or not, and decides which rows, stake buttons
 * and value lines are visible. A save first runs the checks, which also rewrite dependent
 * parameters, and is then carried on to the stake and board limit sub-panels. The two service
 * commands take another path: a confirmed press, a short timed task, a script on a background
 * queue, and the outcome handed back to the main loop.
 */
#include "menu/config/TPlayBoardConfig.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/util/TBackgroundQueue.h"
#include "game/credit/ILedgerGame.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "gui/gcn/TImage.h"
#include "menu/config/TStakeSetup.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <mutex>
#include <unistd.h>

namespace playboardsetup {
namespace {

const gcn::Color kBoardWhite(0xFFFFFF);
// The masks add up domain bits: 1 is the cache, 2 global and 4 the group, so 3 = 1 + 2 and 5 = 1 +
// 4. A wrong mask binds a row to a value of another domain.
constexpr int kMaskGlobal = 3;    // cache and global
constexpr int kMaskGroup = 5;     // cache and group
constexpr int kMaskAny = 15;      // every domain
constexpr int kSelectorHeight = 30;
// The rows' places at 1024 lines: their pitch, the divisor row (the second denomination row), the
// Miscellaneous and Graphics titles and first rows, the lowest row's bottom; the denomination rows'
// value lines end left of this column. The bottom row's buttons stand kBottomRowRise above the
// panel's bottom.
constexpr int kPitch = 38;
// Also the threshold in RowY: left-hand rows from this line down are moved on a short panel, and
// rows above it stay where they are.
constexpr int kDivisorRow = 176;
constexpr int kLowerTitleRow = 404;
constexpr int kFirstLowerRow = 442;
constexpr int kLowestRowBottom = 824;
constexpr int kDenominationColumnEnd = 420;
constexpr int kBottomRowRise = 64;
// The same on a short panel.
constexpr int kShortPitch = 35;
// With the pitch of 35 the left-hand rows 176, 214, 252, 290 and 328 land on 138, 173, 208, 243
// and 278. The last selector then ends at 308, ten lines above the short Miscellaneous title at
// 318.
constexpr int kShortDivisorRow = 138;
constexpr int kShortLowerTitleRow = 318;
// From here the rows 442 to 784 become 346 to 661; the last selector ends at 691, above the bottom
// row's buttons, which start at 704 on a panel of 768 lines.
constexpr int kShortFirstLowerRow = 346;
// The stake toggles' row (STAKES mode; each one's EDIT under it): on a short panel right under the
// closer denomination mode row, the EDIT buttons above the first Miscellaneous row.
constexpr int kStakeRow = 254;
// The right-hand denomination rows' left edge (their selectors end at the panel's edge), and the
// Indivisible row's place at 1024 lines (under the third denomination's row).
constexpr int kShortRightRowX = 515;
// One pitch under the third denomination: 328 + 38 = 366.
constexpr int kIndivisibleRow = 366;
// The toggles cover 214 to 268 and the EDIT buttons under them 272 to 326, which fits between the
// mode row (173 to 203) and the first Miscellaneous row at 346.
constexpr int kShortStakeRow = 214;
// The denomination's change while playing: its row's width from caption to right arrow (it ends at
// the panel's edge), its place on a short panel (the Denomination Mode row's), and there Board
// Limits Setup's place in the bottom row.
constexpr int kWhilePlayingRowWidth = 400;
// This is already the final place: 138 + (214 - 176) * 35 / 38 = 173. BindSelector still passes it
// through RowY, which leaves it alone because 173 lies above kDivisorRow; a value of 176 or more
// could be moved a second time.
constexpr int kShortWhilePlayingRow = 173;
// The save for all button ends at 186 + 80 = 266, so Board Limits Setup starts two pixels to the
// right of it.
constexpr int kShortBoardLimitsX = 268;
// The amount and currency selectors share the line's 350 pixels; the currency's needs room for its
// text between its arrows (at 100 the arrows left 20 pixels for "EUR").
constexpr int kAmountWidth = 210;
constexpr int kCurrencyWidth = 140;
constexpr int kQuendo = 8;
constexpr int kServiceMessageMs = 5000;
constexpr int kUntilTouched = -1;
constexpr int kMessageMs = 3500;
const char* const kValuesInCredits = "VALUES ARE IN CREDITS";

// Works byte by byte. The cast matters because std::tolower accepts only values of unsigned char
// or EOF, and a plain char above 127 may be negative.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Takes its text by value because MyUtils::Trim changes the string in place; the caller's string
// stays as it was.
std::string Trimmed(std::string text)
{
    MyUtils::Trim(text);
    return text;
}

// A selector's caption area narrowed to width, its right edge kept.
void NarrowCaption(TStyleSlider* selector, int width)
{
    // A selector may lack one or both caption lines. A width of 0 closes the caption area up
    // altogether, which the amount and currency selectors use.
    for (TStyleLabel* line : {selector->mpCaptionLine1, selector->mpCaptionLine2}) {
        if (line == nullptr)
            continue;
        // The new x is worked out from the old width, so it has to be set before the width. A line
        // at 10 with width 150 narrowed to 130 moves to 30, and its right edge stays at 160.
        line->setX(line->getX() + line->getWidth() - width);
        line->setWidth(width);
    }
}

// Takes the captions along with the selector, which a plain setVisible would not promise. A null
// selector is accepted because GetSelector returns null for a row that was not built, and an
// unchanged state is skipped because this runs in every frame.
void ShowSelector(TStyleSlider* selector, bool visible)
{
    if (selector != nullptr && selector->isVisible() != visible)
        selector->SetVisibleWithCaptions(visible);
}

// The counterpart of ShowSelector for widgets without separate captions, with the same tolerance
// for null and for an unchanged state.
void ShowWidget(gcn::Widget* widget, bool visible)
{
    if (widget != nullptr && widget->isVisible() != visible)
        widget->setVisible(visible);
}

// The names are relative to the "presets" directory that RunServiceScript puts in front of them;
// the log lines use them as well.
const char* ServiceScript(bool ramClear) { return ramClear ? "RAM_CLEAR.sh" : "RESET_COUNTERS.sh"; }
const char* ServiceTitle(bool ramClear) { return ramClear ? "-- RAM CLEAR --" : "-- RESET ALL COUNTERS --"; }

} // namespace
} // namespace playboardsetup

using namespace playboardsetup;

// Between the parameter manager's listener list (which keeps it) and the panel: the panel
// disconnects itself when it goes, so a later change of the mask reaches nothing.
struct TPlayBoardConfig::RestrictionSink {
    // Held by the listener for the whole of OnRestrictions, so the destructor, which takes it too,
    // waits for a running call before the panel goes away.
    std::mutex mutex;
    // Null from the destructor on; the listener tests it under the mutex before each call.
    TPlayBoardConfig* panel = nullptr;
};

// The order counts: mRamCleared and mShortRows must be known before the builders run, because
// BuildDenomination enables the conversion by the first and RowY places rows by the second. The
// restrictions listener comes after the bottom row, so the service buttons it switches already
// exist.
TPlayBoardConfig::TPlayBoardConfig(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height)
{
    mpTitleLabel->SetText(Text(922, "Playboard Setup"), 0);
    SetChildrenTabIn(false);
    // OnShowBegin of this panel calls Refresh itself at each showing.
    mNoRefreshOnShow = true;
    // Asked once, when the panel is built. The enabling of the conversion selectors and the check
    // in Validate both rest on this answer, so a RAM clear done later is not noticed by this panel
    // object.
    mRamCleared = QueryRamCleared();
    // A panel of fewer than 888 lines counts as short: at 887 the buttons start at 823, above the
    // lowest row's end at 824, while at 888 they start exactly at 824.
    mShortRows = kLowestRowBottom > height - kBottomRowRise;

    BuildDenomination(width, height);
    BuildStakeRow(x, width, height);
    BuildMiscellaneous();
    BuildGraphics(width);
    BuildBottomRow(width, height);

    mRestrictionSink = std::make_shared<RestrictionSink>();
    mRestrictionSink->panel = this;
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current()) {
        // The listener owns a share of the sink and does not capture the panel itself, so it stays
        // valid in the manager's list however long that list outlives the panel.
        std::shared_ptr<RestrictionSink> sink = mRestrictionSink;
        params->AddRestrictionsListener(
            [sink](uint64_t mask) {
                std::lock_guard<std::mutex> lock(sink->mutex);
                if (sink->panel != nullptr)
                    sink->panel->OnRestrictions(mask);
            },
            true);
    }
    mpFocusWidget = GetSelector("BILL_CURRENCY_TO_CREDIT");
}

// Cuts the ways back into the panel before the parts they use are destroyed: first the
// restrictions listener, then the timed service task, then the script queue, and the sub-panels
// after these.
TPlayBoardConfig::~TPlayBoardConfig()
{
    if (mRestrictionSink) {
        std::lock_guard<std::mutex> lock(mRestrictionSink->mutex);
        mRestrictionSink->panel = nullptr;
    }
    // The task calls a member function of this panel, so one that has not fired yet must be taken
    // out of the application first. The pointer is null when no task is waiting.
    if (mpServiceTask != nullptr && gApplication != nullptr)
        gApplication->RemoveTask(mpServiceTask, true);
    mpServiceTask = nullptr;
    // A script already started is waited for; its outcome finds the panel gone.
    mScripts.reset();
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // The sub-panels are this panel's children and go with it (before the base's parts).
    mpBoardLimitsPanel.reset();
    for (auto& panel : mpStakePanels)
        panel.reset();
}

// Asks the database and blocks the caller until the answer comes or the database manager's caller
// wait is over. Each failure, whether no database or an outcome other than Committed, returns
// false, so a doubtful state keeps the conversion locked.
bool TPlayBoardConfig::QueryRamCleared()
{
    auto* db = dynamic_cast<TDBManager*>(Common().dbManager);
    if (db == nullptr) {
        Logf(LOG_WARN, 0, "Playboard setup: no database; the machine counts as not RAM cleared");
        return false;
    }
    TaskResult<bool> result = db->Submit<TGameDBSrv, bool>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->IsMachineRamCleared();
        },
        false, false, true, false);
    // There is something to wait for only when the submit gave an id; the outcome is tested
    // afterwards in either case.
    if (result.Id() != 0)
        db->WaitForTask(result.Id(), db->callerWaitMs.load());
    if (result.Outcome() != TaskOutcome::Committed) {
        Logf(LOG_WARN, 0, "Playboard setup: the RAM clear state is not known; the conversion stays locked");
        return false;
    }
    return result.Value();
}

// Returns null for a key without a row, as for FONT_SZ_BALANCE and FONT_SZ_GAME_MESSAGE in the
// QUENDO layout. Callers that use the result unchecked ask for rows that are built in every
// layout.
TStyleSlider* TPlayBoardConfig::GetSelector(const std::string& key) const
{
    auto it = mSelectors.find(key);
    return it != mSelectors.end() ? it->second : nullptr;
}

// Looks the parameter up in the domains of the mask and leaves the rest to BindSelector. Without a
// parameter manager the row is still built, bound to null, so the lookups by key keep working.
TStyleSlider* TPlayBoardConfig::AddSelector(const std::string& key, int mask, const std::string& caption, int x,
                                            int y, int width, int captionWidth, bool byValue,
                                            const std::vector<Item>& items, bool watched, int narrowTo)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* param = params != nullptr ? params->GetParam(key, mask) : nullptr;
    return BindSelector(param, key, caption, x, y, width, captionWidth, byValue, items, watched, narrowTo);
}

// Takes a parameter that was already found, so a row whose parameter must first be registered can
// share the building steps. The key is both the name to watch and the map entry by which the other
// methods find the selector.
TStyleSlider* TPlayBoardConfig::BindSelector(wsfwk_sdl2::TAppParam* param, const std::string& key,
                                             const std::string& caption, int x, int y, int width, int captionWidth,
                                             bool byValue, const std::vector<Item>& items, bool watched,
                                             int narrowTo)
{
    // RowY is applied here, so callers give the selector places for 1024 lines. Labels made with
    // AddLabel do not pass this point and call RowY themselves.
    TStyleSlider* selector =
        AddParamSelector(caption, param, x, RowY(x, y), width, kSelectorHeight, captionWidth, false, byValue);
    if (watched)
        if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
            params->WatchParam(key);
    for (const Item& item : items)
        AddSelectorOption(selector, item.caption, item.value, item.id);
    // A negative narrowTo keeps the caption as wide as it was made, and 0 removes its area.
    if (narrowTo >= 0)
        NarrowCaption(selector, narrowTo);
    // The options came after the binding: show the parameter's value among them.
    selector->RefreshFromParameter();
    mSelectors[key] = selector;
    return selector;
}

int TPlayBoardConfig::RowY(int x, int y) const
{
    // The rows are laid out for 1024 lines and the lowest ends at 824; a shorter panel (768 lines)
    // would put the last ones under the bottom row's buttons and past the bottom. There the rows
    // follow one another closer (35 lines: two caption lines of 19 apart), in the same order: the
    // left-hand denomination rows from the divisor down (their value lines with them) close up
    // under the first, and the Miscellaneous and Graphics sections follow them. The right-hand
    // denomination rows keep their places beside Board Limits Setup.
    if (!mShortRows)
        return y;
    // The sections are tested from the bottom up, so each test needs only a lower bound. The
    // product comes before the integer division: 480 gives 346 + 38 * 35 / 38 = 381, whereas 35 /
    // 38 taken first would be 0 and put all these rows on one line.
    if (y >= kFirstLowerRow)
        return kShortFirstLowerRow + (y - kFirstLowerRow) * kShortPitch / kPitch;
    // Catches what lies between the section titles and the first row under them, moved by a fixed
    // 86 lines and not squeezed.
    if (y >= kLowerTitleRow)
        return kShortLowerTitleRow + (y - kLowerTitleRow);
    // The x test separates the columns: value lines at 400 to 412 move with their selectors, while
    // right-hand rows such as the one at 515 stay. The value line at 184 becomes 138 + 8 * 35 / 38
    // = 145, seven lines under its row at 138.
    if (y >= kDivisorRow && x < kDenominationColumnEnd)
        return kShortDivisorRow + (y - kDivisorRow) * kShortPitch / kPitch;
    return y;
}

// The font is kept in mFonts because the label holds just a pointer to it. When opening fails the
// title keeps its default font, and the next title tries again.
TStyleLabel* TPlayBoardConfig::AddSectionTitle(const std::string& text, int x, int y)
{
    TStyleLabel* label = AddLabel(text, x, RowY(x, y), 179, 24, kBoardWhite);
    // The three titles share one font: opening a TrueType font is the dearest step of the build.
    if (mFonts.empty())
        if (std::unique_ptr<gcn::SDLTrueTypeFont> font = stylecomp::OpenFont("AppFont.ttf", 18))
            mFonts.push_back(std::move(font));
    if (!mFonts.empty())
        label->setFont(mFonts.front().get());
    return label;
}

// Lays out the conversion line (credits = amount and currency), the counter divisor, the mode, and
// the rows that depend on the mode. Rows for different modes may share a place, as the credit line
// and the first denomination do; logic decides which of them is seen.
void TPlayBoardConfig::BuildDenomination(int width, int height)
{
    const std::string creditLower = Lower(Text(709, "Credit"));
    mpDenominationTitle = AddSectionTitle(Text(797, "Denomination"), 145, 62);

    std::vector<Item> credits;
    // Each item carries the stored text, the caption and a number. The number is what CreditValue
    // calculates with, so it must equal the stored text.
    for (int n : {1, 2, 4, 5, 10, 20, 50, 100})
        credits.push_back({std::to_string(n), std::to_string(n) + " " + creditLower, n});
    TStyleSlider* creditsSel = AddSelector("BILL_CREDIT_TO_CURRENCY", kMaskGlobal, Text(757, "Accounting denomination"),
                                           0, 100, 250, 150, false, credits, true);
    TStyleLabel* equals = AddLabel(" = ", 408, 107, 50, 17, kBoardWhite);
    equals->setAlignment(gcn::Graphics::CENTER);

    std::vector<Item> amounts;
    for (int n : {1, 2, 4, 5, 10, 20, 25, 50, 100, 200, 250, 500})
        amounts.push_back({std::to_string(n), std::to_string(n), n});
    // The dots belong to the captions alone: "1.000" is shown, but 1000 is stored and used in
    // calculations. They are fixed and do not follow the separator settings of the Graphics
    // section.
    const struct {
        int value;
        const char* caption;
    } kLarge[] = {{1000, "1.000"},     {2000, "2.000"},     {5000, "5.000"},     {10000, "10.000"},
                  {20000, "20.000"},   {50000, "50.000"},   {100000, "100.000"}, {200000, "200.000"},
                  {500000, "500.000"}, {1000000, "1.000.000"}};
    for (const auto& l : kLarge)
        amounts.push_back({std::to_string(l.value), l.caption, l.value});
    // Watched as well: the running client reads the conversion once, so a change needs a restart.
    TStyleSlider* amountSel =
        AddSelector("BILL_CURRENCY_TO_CREDIT", kMaskGlobal, "", 316, 100, kAmountWidth, 150, false, amounts, true, 0);
    // Locks both halves of the conversion on a machine that is not RAM cleared. Validate refuses a
    // changed conversion again at the save, so the lock does not depend on the widgets alone.
    creditsSel->SetEnabled(mRamCleared);
    amountSel->SetEnabled(mRamCleared);

    // The ids are fixed numbers and not positions: the list goes from 12 to 14. This selector is
    // bound by value, so the text, blanks included, is what is matched and stored.
    static const struct {
        int id;
        const char* value;
    } kCurrencies[] = {{0, "AUTO"},  {1, "EUR"},  {2, "USD"},  {3, "CSD"},  {4, "GBP"},  {5, "CZK"},   {6, "RUB"},
                       {7, "RON"},   {8, "BAM"},  {9, "BGN"},  {10, "MKD"}, {11, "KZT"}, {12, "PLN"},  {14, "CHF"},
                       {15, "BYR"},  {16, "HRK"}, {17, " $ "}, {18, "ALL"}, {19, "NTD"}, {20, " ¥ "},  {21, "TWD"},
                       {22, "PHP"},  {23, "NT$"}, {24, " € "}, {25, "KM "}, {26, "RSD"}, {27, " Q "},  {28, "GTQ"},
                       {29, ""},     {30, "RD$"}, {31, "LEI"}, {32, "PYG"}, {33, "COP"}, {34, "DOP"},  {35, "CRC"},
                       {36, "ZAR"},  {37, "UAH"}, {38, "PEN"}, {39, "HNL"}, {40, "CLP"}, {41, "SOL"},  {42, "Ar "},
                       {43, "INR"},  {44, "XAF"}};
    std::vector<Item> currencies;
    for (const auto& c : kCurrencies)
        currencies.push_back({c.value, c.id == 29 ? "   " : c.value, c.id});
    // Starts where the amount selector's share ends. With the caption area of 150 the amount's box
    // runs from 466 to 676 and the currency's from 676 to 816.
    AddSelector("BILL_CURRENCY", kMaskGlobal, "", 316 + kAmountWidth, 100, kCurrencyWidth, 150, true, currencies, true,
                0);

    std::vector<Item> divisors;
    // The number made by atoi is the factor for the "1 pulse" line in logic; with the option "0"
    // that line shows a worth of zero.
    for (const char* d : {"0", "1", "2", "3", "5", "10", "100", "1000", "10000", "100000"})
        divisors.push_back({d, d, std::atoi(d)});
    AddSelector("MCNT_DIVISOR", kMaskGlobal, Text(1924, "Mechanical Counters Divisor"), 0, 176, 250, 150, true,
                divisors, false);
    // The amount in this text, as in the other value lines, is a filler that logic replaces in its
    // first pass over the shown panel.
    mpPulseLabel = AddLabel(" 1 pulse = 0.20 EUR", 410, RowY(410, 184), 200, 17, kBoardWhite);
    mpPulseLabel->setAlignment(gcn::Graphics::LEFT);
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
        params->WatchParam("MCNT_DIVISOR");
    // Stands in the place of the first denomination's row; logic shows one or the other, depending
    // on whether the mode is MULTI.
    mpCreditLabel = AddLabel("0.20 EUR", 412, RowY(412, 224), 250, 17, kBoardWhite);

    // logic and Validate compare these stored texts directly: "0" single, "1" multi, "2" stakes.
    // Changing one here means changing the comparisons there.
    AddSelector("DENOMINATION_MODE", kMaskGlobal, Text(1516, "Denomination Mode"), 0, 214, 250, 150, true,
                {{"0", "SINGLE", 0}, {"1", "MULTI", 1}, {"2", "STAKES", 2}}, true);

    static const int kCoefficients[] = {1, 2, 3, 4, 5, 10, 15, 20, 25, 30, 40, 50, 100, 150, 200, 250, 300, 400, 500};
    std::vector<Item> listB, listC;
    // The two lists differ only at 1. The first denomination may equal the base and reads "1 X
    // BASE", while for the second and third a coefficient of 1 means that the denomination is off.
    for (int n : kCoefficients) {
        const std::string caption = std::to_string(n) + " X BASE";
        listB.push_back({std::to_string(n), caption, n});
        listC.push_back({std::to_string(n), n == 1 ? "OFF" : caption, n});
    }
    static const struct {
        const char* key;
        int textId;
        const char* text;
        int y;
    } kCoeffRows[] = {{"VIRTUAL_CREDIT_COEFF_1", 1648, "First denomination", 252},
                      {"VIRTUAL_CREDIT_COEFF_2", 1649, "Second denomination", 290},
                      {"VIRTUAL_CREDIT_COEFF_3", 1650, "Third denomination", 328}};
    // The index ties three things together: the key's suffix is i + 1, the label is
    // mpCoeffLabels[i], and only row 0 gets the list without "OFF". The order of the table
    // therefore has to stay.
    for (size_t i = 0; i < 3; ++i) {
        const auto& row = kCoeffRows[i];
        AddSelector(row.key, kMaskGlobal, Text(row.textId, row.text), 0, row.y, 250, 150, false, i == 0 ? listB : listC,
                    true, 120);
        // The line is placed 8 below its row. Its x of 400 is under kDenominationColumnEnd, so
        // RowY moves it together with the selector on a short panel.
        mpCoeffLabels[i] = AddLabel(" =  0.20 EUR", 400, RowY(400, row.y + 8), 200, 17, kBoardWhite);
    }

    // The change of denomination while playing has a value box as wide as the left column's: its
    // longest option ("WITH BUTTON PAY") reads whole there. It stands beside the Denomination Mode
    // row, whose own value line shows only when this row does not (a single denomination), and ends
    // at the panel's edge; on a short panel Board Limits Setup, which stood there, goes down to the
    // bottom row between the saves and RAM CLEAR.
    AddSelector("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", kMaskGroup, Text(796, "Denomi, while playing"),
                width - kWhilePlayingRowWidth, mShortRows ? kShortWhilePlayingRow : 214,
                250, 150, false, {{"0", "DENY CHANGE", 0}, {"1", "ALLOW CHANGE", 1}, {"2", "WITH BUTTON PAY", 2}},
                true);

    mpBoardLimitsButton = AddButton("btn13", Text(1588, "Board Limits Setup"), mShortRows ? kShortBoardLimitsX : 591,
                                    mShortRows ? height - kBottomRowRise : 150, 140, 54, &GetBigButtonImages(),
                                    "[ 13 ]", kBoardWhite);
    // The index -1 sets this panel apart from the stake panels, which are created with their stake
    // number from 0 up. It covers the same area as this panel and is a child of it.
    mpBoardLimitsPanel = std::make_unique<TStakeSetup>(-1, this, 0, 0, width, height);
    // A save there reaches this panel too (its "btnRepeat").
    mpBoardLimitsPanel->GetSaveButton()->addActionListener(this);
    mpBoardLimitsPanel->SetBackgroundImage(Common().keyProgrammPanelImage);

    // At the panel's right edge. On a short panel the second denomination's value line comes up
    // beside this row and the caption starts after that line; at 1024 lines the row stands under the
    // value lines (beside them a wider font's first line ran into its caption).
    AddSelector("ALLOW_INDIVISIBLE_DENOMINATIONS", kMaskGlobal, Text(1522, "Indivisible denominations"),
                kShortRightRowX, mShortRows ? 252 : kIndivisibleRow, 155, 150, false,
                {{"0", "DENY", 0}, {"1", "ALLOW", 1}}, true, 130);
    // Marks that no earlier choice for the indivisible row is being held; logic fills and empties
    // it.
    mSavedIndivisible = kNothingSaved;
}

// Creates a toggle, an EDIT button and a sub-panel for each stake. The three arrays share one
// index, and logic, action and the save hooks rely on that.
void TPlayBoardConfig::BuildStakeRow(int x, int width, int height)
{
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    for (int i = 0; i < kStakes; ++i) {
        const size_t s = static_cast<size_t>(i);
        // Key numbers go in steps of three: stake 0 has toggle 15 and EDIT 14, stake 1 has 18 and
        // 17.
        const std::string toggleNo = std::to_string(3 * i + 15);
        const std::string editNo = std::to_string(3 * i + 14);
        // Each toggle has a radio group of its own, so several stakes can be on at once. The strip
        // is centred as if eight toggles of 80 pixels stood in it: at a width of 1024 the first
        // one is 192 from x. The caption is a filler until logic writes the stake's minimum.
        TStyleRadioButton* toggle =
            AddRadioButtonAt("btn" + toggleNo, "nastavljamo caption v logic()", "grpSTAKE" + std::to_string(i),
                             x + (width - 640) / 2 + 80 * i, mShortRows ? kShortStakeRow : kStakeRow, 80, 54,
                             &GetSmallButtonImages(), nullptr, 0, 0,
                             kBoardWhite);
        toggle->mCaptionLine2 = "[ " + toggleNo + " ]";
        toggle->SetViewTag(i);
        toggle->mDeselectOnClick = true;
        toggle->mSelectOnPress = false;
        toggle->setSelected(false);
        // A toggle only changes its own state; the panel reads it.
        toggle->removeActionListener(this);
        mpStakeButtons[s] = toggle;

        wsfwk_sdl2::TAppParam* enable =
            params != nullptr ? params->GetParam("STAKE_" + std::to_string(i) + "_ENABLE", kMaskGlobal) : nullptr;
        // A parameter without a value is treated like a missing one, so later code has to test for
        // a null pointer only.
        if (enable != nullptr && enable->IsNull())
            enable = nullptr;
        mpStakeEnableParams[s] = enable;
        // No selector binds the enable parameter, so it is entered in the panel's parameter list
        // by hand.
        if (enable != nullptr)
            mParams.push_back(enable);

        // The toggle is 54 high, so the offset of 58 leaves a gap of four lines.
        mpStakeEditButtons[s] = AddButton("btn" + editNo, Text(1651, "EDIT"), toggle->getX(), toggle->getY() + 58, 80,
                                          54, &GetSmallButtonImages(), "[ " + editNo + " ]", kBoardWhite);

        mpStakePanels[s] = std::make_unique<TStakeSetup>(i, this, 0, 0, width, height);
        mpStakePanels[s]->SetBackgroundImage(Common().keyProgrammPanelImage);
    }
}

// The options stand in the order in which they are shown, which is not always numeric; the stored
// value is the first field. Reordering a list is harmless, but changing a value alters the meaning
// of settings already stored.
void TPlayBoardConfig::BuildMiscellaneous()
{
    const std::string creditLower = Lower(Text(709, "Credit"));
    const std::string creditUpper = Upper(Text(709, "Credit"));
    mpMiscTitle = AddSectionTitle(Text(1589, "Miscellaneous"), 145, 404);
    AddSelector("LOCK_BUTTON_DISABLED", kMaskGroup, Text(1519, "Lock button"), 0, 442, 250, 150, false,
                {{"1", "DISABLED", 1}, {"0", "ENABLED", 0}}, false);
    AddSelector("PAYOUT_BUTTON_DISABLED", kMaskGroup, Text(1520, "Player payout button"), 0, 480, 250, 150, false,
                {{"1", "DISABLED", 1}, {"0", "ENABLED", 0}, {"2", "DIRECT PAYOUT", 2}}, false);
    AddSelector("CLOSE_ADMIN_MENU_ON_KEY_OUT", kMaskGroup, Text(1855, "Close menu on key out"), 0, 518, 250, 150,
                false, {{"0", "NO", 0}, {"1", "YES", 1}}, false);
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    // Registers the parameter with the default "0" (enabled) if it does not exist yet, which a
    // plain lookup by AddSelector would not do. Without a parameter manager the row is bound to
    // null.
    wsfwk_sdl2::TAppParam* start =
        params != nullptr ? params->GetOrSet("START_BUTTON_DISABLED", "0", "Is Start(inPlayerGUI) Disabled",
                                             "Is the start button disabled. 0-ON, 1-OFF", kMaskAny | (4 << 4), true)
                          : nullptr;
    BindSelector(start, "START_BUTTON_DISABLED", Text(1825, "Start button"), 0, 556, 250, 150, false,
                 {{"1", "DISABLED", 1}, {"0", "ENABLED", 0}}, false, -1);
    // The ids run 0, 2, 3, 1, 4, 6, 7: 5 is not offered, and an id tells nothing about the place
    // in the list.
    AddSelector("SHOW_MAIN_BALANCE_IN_CREDIT", kMaskAny, Text(798, "Balance Unit"), 0, 594, 250, 150, false,
                {{"0", "Balance MONEY", 0},
                 {"2", "Balance MONEY/" + creditUpper, 2},
                 {"3", "Balance " + creditUpper + "/MONEY", 3},
                 {"1", "Full " + creditUpper, 1},
                 {"4", "Full MONEY", 4},
                 {"6", "Full MONEY/" + creditUpper, 6},
                 {"7", "Full " + creditUpper + "/MONEY", 7}},
                false);
    AddSelector("IGNORE_MINIMAL_BET_IF_NO_BALANCE", kMaskAny,
                Text(1521, "If not enough " + creditLower + " for min bet"), 0, 632, 250, 150, false,
                {{"0", "DENY BET", 0}, {"1", "ALLOW BET", 1}}, false);
    AddSelector("ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", kMaskAny, Text(1647, "Board Track Change"), 0, 670, 250, 150, true,
                {{"0", "Only if Compatible", 0}, {"1", "ALWAYS", 1}}, false);
    AddSelector("DISABLE_CLEAR_ALL_AFTER_BLOW", kMaskAny, Text(1523, "ClearALL button after ball out"), 0, 708, 250,
                150, false, {{"1", "DENY", 1}, {"0", "ALLOW", 0}}, false);
    AddSelector("SHOW_WIN_VALUES_AT_WIN", kMaskAny, Text(1535, "Show Win Values On Table"), 0, 746, 250, 150, false,
                {{"0", "Leve Bet Value", 0},
                 {"1", "Win Chips Only", 1},
                 {"2", "Win Number Only", 2},
                 {"3", "Win Chips&Number", 3}},
                false);
    AddSelector("AUDIO_ANNOUNCE_ON_TERMINAL", kMaskAny, Text(1775, "Announce Win On   Terminal Audio"), 0, 784, 250,
                150, false, {{"0", "DISABLED", 0}, {"1", "ENABLED", 1}}, false);
}

// The rows' x and caption widths differ but add up to the same column: 410 + 130, 400 + 140 and
// 390 + 150 are all 540, so the value boxes line up. A changed caption width needs the opposite
// change of x.
void TPlayBoardConfig::BuildGraphics(int width)
{
    mpGraphicsTitle = AddSectionTitle(Text(1590, "Graphics"), 535, 404);
    AddSelector("SYSTEM_DECIMAL_SEPARATOR", kMaskGlobal, Text(1892, "Decimal Separator"), 410, 442, 250, 130, true,
                {{",", ",", 0}, {".", ".", 1}}, true);
    AddSelector("SYSTEM_THOUSAND_SEPARATOR", kMaskGlobal, Text(1893, "Thousands Separator"), 400, 480, 250, 140, true,
                {{",", ",", 0}, {".", ".", 1}, {"", "NONE", 2}}, true);
    std::vector<Item> places;
    for (int n = 0; n <= 9; ++n)
        places.push_back({std::to_string(n), std::to_string(n), n});
    AddSelector("SYSTEM_CURRENCY_DECIMAL_PLACES", kMaskGlobal, Text(1899, "Currency Decimal Places"), 400, 518, 250,
                140, true, places, true);
    // Hidden at first; logic shows it as long as the two separators are equal.
    mpSeparatorWarning =
        AddLabel(Text(1894, "Incorrect setting for system separators."), 420, RowY(420, 556), width - 430, 20, gcn::Color(255, 255, 0));
    mpSeparatorWarning->SetTextMode(7);
    mpSeparatorWarning->setVisible(false);

    std::vector<Item> listD, listE;
    for (int n : {11, 12, 13, 14, 15, 16, 18, 20, 22, 23, 24, 25, 26, 27, 28, 30, 32})
        listD.push_back({std::to_string(n), std::to_string(n) + " pix", n});
    for (int n = 11; n <= 28; ++n)
        listE.push_back({std::to_string(n), std::to_string(n) + " pix", n});
    // QUENDO draws neither a balance nor a status line in a font of its own: those two rows are left
    // out and the rows below move up. (Made and hidden, they were shown again by the first refresh
    // of their restrictions and lay under the rows moved into their place.)
    const bool quendo = LayoutVariant == kQuendo;
    // Counts the lines freed by the rows left out: in the QUENDO layout the message font moves
    // from 670 to 632 and the screen saver from 746 to 670. RowY is applied to the shifted place,
    // so both corrections work together.
    int shift = 0;
    AddSelector("FONT_SZ_GLOBAL", kMaskAny, Text(1653, "Global Font"), 390, 556, 250, 150, true, listD, false);
    AddSelector("FONT_SZ_CHIP", kMaskAny, Text(1654, "Chip Font"), 390, 594, 250, 150, true, listE, false);
    if (quendo)
        shift = 38;
    else
        AddSelector("FONT_SZ_BALANCE", kMaskAny, Text(1655, "Balance Font"), 390, 632, 250, 150, true, listD, false);
    AddSelector("FONT_SZ_MSG_BOX", kMaskAny, Text(1656, "Message Font"), 390, 670 - shift, 250, 150, true, listD, false);
    if (quendo)
        shift += 38;
    else
        AddSelector("FONT_SZ_GAME_MESSAGE", kMaskAny, Text(1657, "Status Font"), 390, 708, 250, 150, true, listD, false);
    // "100" is 100 seconds (the registered default), captioned as such.
    AddSelector("SCREEN_SAVER", kMaskAny, Text(1658, "Screen saver"), 390, 746 - shift, 250, 150, true,
                {{"0", "OFF", 0},
                 {"30", "30 sec", 30},
                 {"60", "1 min", 60},
                 {"100", "100 sec", 100},
                 {"300", "5 min", 300},
                 {"600", "10 min", 600}},
                false);
}

// The row starts 64 lines above the bottom and its buttons are 54 high, so ten lines stay free
// under them. The service buttons are placed from the right edge and the save button from the
// left.
void TPlayBoardConfig::BuildBottomRow(int width, int height)
{
    const int row = height - kBottomRowRise;
    mpClearTerminalButton = AddButton("btnChip", Text(633, "Defaults"), 266, row, 80, 54, &GetSmallButtonImages(),
                                      "[ CHIP ]", gcn::Color(184, 0, 0));
    mpClearTerminalButton->SetCaption("Clear", 0);
    mpClearTerminalButton->SetCaptionLine2("Terminal");
    mpClearTerminalButton->mTwoLines = true;
    mpClearTerminalButton->setVisible(false);

    mpSaveForAllButton = AddButton("btnBigSeries", Text(635, "Save"), 186, row, 80, 54, &GetSmallButtonImages(),
                                   Text(634, "for ALL"), SaveColour());
    mpSaveForAllButton->mClickSound = "menu_validate.wav";
    mpSaveForAllButton->SetCaptionLine2Colour(SaveLine2Colour());
    mpSaveForAllButton->mTwoLines = true;

    // Confirm buttons need a second press, so action sees the id once the press is confirmed.
    // Their second caption line is left empty here because logic uses it for the door hint.
    mpRamClearButton = AddConfirmButton("btnRamClear", "RAM CLEAR", width - 410, row, 140, 54, &GetBigButtonImages(),
                                        "", kBoardWhite);
    mpResetCountersButton = AddConfirmButton("btnResetCounters", Text(1945, "Reset Counters"), width - 270, row, 140,
                                             54, &GetBigButtonImages(), "", kBoardWhite);
}

// A set bit is a restriction in force, so the logic door is open when its bit is clear. The result
// is kept nowhere but in the buttons' active state: logic and ServiceAllowed read it back from the
// RAM CLEAR button, and switching that button for another reason would falsify the door state.
void TPlayBoardConfig::OnRestrictions(uint64_t mask)
{
    const bool doorOpen = (mask & static_cast<uint64_t>(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR)) == 0;
    if (mpRamClearButton != nullptr)
        mpRamClearButton->SetActive(doorOpen);
    if (mpResetCountersButton != nullptr)
        mpResetCountersButton->SetActive(doorOpen);
}

// ---- per frame -----------------------------------------------------------------------------

std::string TPlayBoardConfig::ModeValue() const
{
    // Gives the mode selected now, which may not be saved yet; without the row it counts as
    // SINGLE.
    TStyleSlider* mode = GetSelector("DENOMINATION_MODE");
    return mode != nullptr ? mode->GetSelectedValue() : "0";
}

std::string TPlayBoardConfig::CurrencyValue() const
{
    TStyleSlider* currency = GetSelector("BILL_CURRENCY");
    return currency != nullptr ? currency->GetSelectedValue() : GetCurrency();
}

// The worth of one credit in money: an amount of 20 for 100 credits gives 0.20. Zero credits give
// 0.0 and no division; Validate refuses to save such a conversion.
double TPlayBoardConfig::CreditValue() const
{
    const int amount = GetSelector("BILL_CURRENCY_TO_CREDIT")->GetSelectedId();
    const int credits = GetSelector("BILL_CREDIT_TO_CURRENCY")->GetSelectedId();
    return credits > 0 ? static_cast<double>(amount) / static_cast<double>(credits) : 0.0;
}

// Without a key system there is no right, and the service buttons stay hidden.
bool TPlayBoardConfig::HasServiceRight() const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(kRightServiceCommands, 0);
}

// Runs in every frame, so widgets are mostly touched only when something changed. The steps depend
// on their order: an EDIT button follows its toggle's visibility, and the indivisible rule reads
// the visibility that the MULTI step has just set.
void TPlayBoardConfig::logic()
{
    if (!IsShownOnScreen())
        return;
    // 1, 2: the service buttons.
    const bool service = HasServiceRight();
    ShowWidget(mpRamClearButton, service);
    ShowWidget(mpResetCountersButton, service);
    // The state set by OnRestrictions, read from one button and applied to both.
    const bool doorOpen = mpRamClearButton->IsActive();
    for (TStyleConfirmButton2* button : {mpRamClearButton, mpResetCountersButton}) {
        if (!doorOpen || !service) {
            // A first press never counts towards a confirmation once the button may not act.
            if (button->IsArmed())
                button->Disarm();
        }
        // The door hint takes precedence. With the door open the second line is cleared only on a
        // button that is not armed, so an armed one keeps its text until it is confirmed or
        // disarmed.
        if (!doorOpen) {
            button->SetCaptionLine2("Open Logic door");
            button->mTwoLines = true;
        } else if (!button->IsArmed()) {
            button->SetCaptionLine2("");
            button->mTwoLines = false;
        }
    }

    // 3, 4: the stake row and the board limits by the mode.
    const std::string mode = ModeValue();
    // Some currency texts carry blanks around the sign, such as " $ ". They are cut off here
    // because the toggle's caption adds its own single blank.
    const std::string currency = Trimmed(CurrencyValue());
    auto* game = dynamic_cast<ILedgerGame*>(Common().gameClient);
    for (size_t i = 0; i < kStakes; ++i) {
        TStyleRadioButton* toggle = mpStakeButtons[i];
        ShowWidget(toggle, mode == "2");
        if (toggle->isVisible()) {
            const int32_t minimum = mpStakePanels[i]->GetStraightUpMinimum();
            // The minimum is held in credits and converted by the game. Without a ledger game the
            // bare number of credits is shown in place of money.
            const double money = game != nullptr ? game->CreditsToMoney(minimum) : static_cast<double>(minimum);
            const std::string caption = MyUtils::FormatMoney(money) + " " + currency;
            if (toggle->getCaption() != caption)
                toggle->SetCaption(caption);
        }
        // EDIT is offered for a selected stake in STAKES mode only. AfterSaveData takes this
        // visibility as the sign that the stake is in use, so a change here also changes what is
        // saved.
        ShowWidget(mpStakeEditButtons[i], toggle->isVisible() && toggle->isSelected());
    }
    // In STAKES mode the limits come from the stake panels, so the common board limits are not
    // offered then.
    ShowWidget(mpBoardLimitsButton, mode == "0" || mode == "1");

    // 5: the multi-denomination rows.
    const bool multi = mode == "1";
    for (const char* key : {"ALLOW_INDIVISIBLE_DENOMINATIONS", "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING",
                            "VIRTUAL_CREDIT_COEFF_1", "VIRTUAL_CREDIT_COEFF_2", "VIRTUAL_CREDIT_COEFF_3"})
        ShowSelector(GetSelector(key), multi);
    ShowWidget(mpCreditLabel, !multi);
    for (TStyleLabel* label : mpCoeffLabels)
        ShowWidget(label, multi);

    // 6: what a pulse, a credit and each denomination are worth.
    const double v = CreditValue();
    const std::string unit = " " + CurrencyValue();
    const int divisor = GetSelector("MCNT_DIVISOR")->GetSelectedId();
    // With a credit worth 0.20 and a divisor of 100, a pulse is worth 20.
    mpPulseLabel->SetText("1 pulse = " + MyUtils::FormatMoney(divisor * v) + unit, 0);
    mpCreditLabel->SetText("1 credit = " + MyUtils::FormatMoney(v) + unit, 0);
    for (size_t i = 0; i < 3; ++i) {
        // A coefficient of 5 at 0.20 per credit gives 1.00. For the second and third row a
        // coefficient of 1 reads "OFF", so their line is left blank.
        const int multiplier = GetSelector("VIRTUAL_CREDIT_COEFF_" + std::to_string(i + 1))->GetSelectedId();
        // Each line says what one credit of its denomination is worth, read as the credit label is: a
        // bare "credit = " beside the selector was read as a line whose first figure was cut off.
        mpCoeffLabels[i]->SetText(i > 0 && multiplier == 1
                                      ? std::string()
                                      : "1 credit = " + MyUtils::FormatMoney(multiplier * v) + unit,
                                  0);
    }

    // 7: a first denomination above the base forces indivisible denominations.
    TStyleSlider* first = GetSelector("VIRTUAL_CREDIT_COEFF_1");
    TStyleSlider* indivisible = GetSelector("ALLOW_INDIVISIBLE_DENOMINATIONS");
    // Both tests are needed because a row may be hidden by the mode or by a restriction. A row
    // hidden either way forces nothing, so leaving MULTI also releases the indivisible row.
    const bool firstShown = first->isVisible() && first->GetRestrictionState() != wsfwk_sdl2::TDBParamControl::RS_HIDDEN;
    if (firstShown && first->GetSelectedId() != 1) {
        // The operator's choice is remembered once, before ALLOW is forced. With DENY selected and
        // the coefficient going from 1 to 5, a 0 is kept, and the row then shows ALLOW and is
        // disabled. Later frames must not overwrite the 0 with the forced 1.
        if (mSavedIndivisible == kNothingSaved)
            mSavedIndivisible = static_cast<uint8_t>(indivisible->GetSelectedId() == 1 ? 1 : 0);
        if (indivisible->GetSelectedId() != 1)
            indivisible->SelectValue("1", 1);
        if (indivisible->isEnabled())
            indivisible->SetEnabled(false);
    } else {
        if (!indivisible->isEnabled())
            indivisible->SetEnabled(true);
        // Back at coefficient 1 the kept choice returns, DENY in that example, and the store is
        // emptied. Without emptying it, every frame would undo what the operator selects next.
        if (mSavedIndivisible != kNothingSaved) {
            indivisible->SelectValue(std::to_string(mSavedIndivisible), mSavedIndivisible);
            mSavedIndivisible = kNothingSaved;
        }
    }

    // 8, 9.
    ShowWidget(mpSeparatorWarning, GetSelector("SYSTEM_DECIMAL_SEPARATOR")->GetSelectedValue() ==
                                       GetSelector("SYSTEM_THOUSAND_SEPARATOR")->GetSelectedValue());
    // The button is inactive without an attendant, but the same action can also come from a key,
    // so action asks again.
    mpSaveForAllButton->SetActive(IsAttendantIn());
    TSetupBase::logic();
}

// ---- buttons and keys ----------------------------------------------------------------------

void TPlayBoardConfig::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    for (size_t i = 0; i < kStakes; ++i) {
        if (id == mpStakeButtons[i]->getActionEventId()) {
            // BuildStakeRow took this panel off the toggle's listeners, so the toggle's own click
            // does not arrive here and the state is not flipped twice.
            mpStakeButtons[i]->setSelected(!mpStakeButtons[i]->isSelected());
            return;
        }
        if (id == mpStakeEditButtons[i]->GetOwnActionId()) {
            mpStakePanels[i]->Show();
            if (TStyleLabel* subtitle = mpStakePanels[i]->GetSubtitleLabel())
                subtitle->SetText(kValuesInCredits, 0);
            return;
        }
    }
    if (id == "btn13") {
        // The key may be pressed in STAKES mode, when the button is hidden; the action is then
        // swallowed without opening the panel.
        if (mpBoardLimitsButton->isVisible()) {
            mpBoardLimitsPanel->Show();
            if (TStyleLabel* subtitle = mpBoardLimitsPanel->GetSubtitleLabel())
                subtitle->SetText(kValuesInCredits, 0);
        }
        return;
    }
    if (id == "btnChip") {
        // The hidden "Clear Terminal" only follows a save for all; a key alone drops nothing.
        Logf(LOG_INFO, 0, "Playboard setup: \"btnChip\" from a key ignored (only a save for all resets)");
        return;
    }
    if (id == "btnBigSeries") {
        if (!IsAttendantIn()) {
            ShowMessage("", Text(1799, "Please insert admin key"), Text(707, "for the changes to take effect."),
                        kMessageMs);
            return;
        }
        // The station's own values are dropped only after the save for all returned 1. Dropped
        // after a failed save, they would be gone without the new shared values to replace them.
        if (SaveForAll(true) == 1)
            ResetStationValues();
        return;
    }
    if (id == "btnRamClear") {
        StartService(Service::RamClear);
        return;
    }
    if (id == "btnResetCounters") {
        StartService(Service::ResetCounters);
        return;
    }
    TSetupBase::action(event);
}

// Lists the stake panels in index order and then the board limits. The pointers are borrowed: this
// panel owns the sub-panels.
std::vector<TStakeSetup*> TPlayBoardConfig::SubPanels() const
{
    std::vector<TStakeSetup*> panels;
    for (const auto& panel : mpStakePanels)
        panels.push_back(panel.get());
    panels.push_back(mpBoardLimitsPanel.get());
    return panels;
}

// Goes through this panel and its sub-panels and drops, for each parameter, the value stored for
// this station alone.
void TPlayBoardConfig::ResetStationValues()
{
    // Only the rows of this station's own id go: the values just written for all stations (global
    // or the group's) stay, and the station reads them from now on.
    const std::string appId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    std::vector<TSetupBase*> panels{this};
    for (TStakeSetup* panel : SubPanels())
        panels.push_back(panel);
    for (TSetupBase* panel : panels) {
        for (wsfwk_sdl2::TAppParam* param : panel->GetParams()) {
            // A parameter whose value for this station comes from the group or from the global
            // domain has no row of its own to drop.
            if (param == nullptr || param->GetIdDomain(appId) != APPLICATION)
                continue;
            // Deleting comes before reloading, since a reload made first would fetch the station's
            // own value again. The widgets are refreshed once per panel, after all its parameters
            // were reloaded.
            param->DeleteStored();
            param->Reload();
        }
        panel->Refresh();
    }
}

// The values are reloaded before the base starts the showing, so an unsaved selection of an
// earlier showing does not appear again.
void TPlayBoardConfig::OnShowBegin()
{
    Refresh();
    TSetupBase::OnShowBegin();
}

// Closes an open sub-panel together with this one, before the base hides the rest. The stake
// panels are looked at only when the board limits are not open.
void TPlayBoardConfig::OnHideBegin()
{
    if (mpBoardLimitsPanel->isVisible()) {
        mpBoardLimitsPanel->Hide();
    } else {
        for (const auto& panel : mpStakePanels)
            if (panel->isVisible())
                panel->Hide();
    }
    TSetupBase::OnHideBegin();
}

// Fetches the texts again after the base has done its own part. Each table entry holds a
// selector's key, the text's number and the English wording passed along with it.
void TPlayBoardConfig::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(922, "Playboard Setup"), 0);
    mpDenominationTitle->SetText(Text(797, "Denomination"), 0);
    mpMiscTitle->SetText(Text(1589, "Miscellaneous"), 0);
    mpGraphicsTitle->SetText(Text(1590, "Graphics"), 0);
    const std::string creditLower = Lower(Text(709, "Credit"));
    static const struct {
        const char* key;
        int textId;
        const char* text;
    } kCaptions[] = {
        {"BILL_CREDIT_TO_CURRENCY", 757, "Accounting denomination"},
        {"DENOMINATION_MODE", 1516, "Denomination Mode"},
        {"VIRTUAL_CREDIT_COEFF_1", 1648, "First  denomination"},
        {"VIRTUAL_CREDIT_COEFF_2", 1649, "Second  denomination"},
        {"VIRTUAL_CREDIT_COEFF_3", 1650, "Third  denomination"},
        {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", 796, "Denomi, while playing"},
        {"ALLOW_INDIVISIBLE_DENOMINATIONS", 1522, "Indivisible denominations"},
        {"LOCK_BUTTON_DISABLED", 1519, "Lock button"},
        {"PAYOUT_BUTTON_DISABLED", 1520, "Player payout button"},
        {"START_BUTTON_DISABLED", 1825, "Start button"},
        {"SHOW_MAIN_BALANCE_IN_CREDIT", 798, "Balance Unit"},
        {"ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", 1647, "Board Track Change"},
        {"DISABLE_CLEAR_ALL_AFTER_BLOW", 1523, "ClearALL button after ball out"},
        {"SHOW_WIN_VALUES_AT_WIN", 1535, "Show Win Values On Table"},
        {"AUDIO_ANNOUNCE_ON_TERMINAL", 1775, "Announce Win On Terminal Audio"},
        {"FONT_SZ_GLOBAL", 1653, "Global Font"},
        {"FONT_SZ_CHIP", 1654, "Chip Font"},
        {"FONT_SZ_BALANCE", 1655, "Balance Font"},
        {"FONT_SZ_MSG_BOX", 1656, "Message Font"},
        {"FONT_SZ_GAME_MESSAGE", 1657, "Status Font"},
        {"SCREEN_SAVER", 1658, "Screen saver"},
        {"SYSTEM_DECIMAL_SEPARATOR", 1892, "Decimal Separator"},
        {"SYSTEM_THOUSAND_SEPARATOR", 1893, "Thousands Separator"},
        {"SYSTEM_CURRENCY_DECIMAL_PLACES", 1899, "Currency Decimal Places"},
    };
    // Rows left out of the current layout have no selector and are passed over.
    for (const auto& c : kCaptions)
        if (TStyleSlider* selector = GetSelector(c.key))
            selector->SetCaption(Text(c.textId, c.text));
    // Kept outside the table because its English text is put together with the current word for
    // credit.
    if (TStyleSlider* ignore = GetSelector("IGNORE_MINIMAL_BET_IF_NO_BALANCE"))
        ignore->SetCaption(Text(1521, "If not enough " + creditLower + " for min bet"));
    mpResetCountersButton->SetCaption(Text(1945, "Reset Counters"), 0);
    mpBoardLimitsButton->SetCaption(Text(1588, "Board Limits Setup"), 0);
    mpClearTerminalButton->SetCaption(Text(633, "Defaults"), 0);
    mpSaveForAllButton->SetCaption(Text(635, "Save"), 0);
    for (TStyleButton2* edit : mpStakeEditButtons)
        edit->SetCaption(Text(1651, "EDIT"), 0);
    mpSeparatorWarning->SetText(Text(1894, "Incorrect setting for system separators."), 0);
}

// ---- checks and saving ---------------------------------------------------------------------

std::string TPlayBoardConfig::Validate(const std::string& /*domainId*/)
{
    // Returns an empty text when the save may go on, otherwise the reason for refusing. Besides
    // checking, it brings the parameters that depend on the mode into line; the refusals come
    // first, so a refused save has changed none of them.
    TStyleSlider* amount = GetSelector("BILL_CURRENCY_TO_CREDIT");
    TStyleSlider* credits = GetSelector("BILL_CREDIT_TO_CURRENCY");
    if (amount->GetSelectedId() <= 0)
        return "Invalid value for \"Conversion\" - it must be greater than 0.";
    if (credits->GetSelectedId() <= 0)
        return "Invalid value for \"= Credit\" - it must be greater than 0.";
    // Compares with the stored value, so a selector moved away and back again does not count as a
    // change. A selector without a usable parameter counts as unchanged.
    auto changed = [](TStyleSlider* selector) {
        wsfwk_sdl2::TAppParam* param = selector->GetParam();
        return param != nullptr && !param->IsNull() && param->IsStoredValueChanged();
    };
    const bool denominationChanged = changed(amount) || changed(credits);
    if (denominationChanged && !mRamCleared)
        return "Can not change \"" + Text(757, "Accounting denomination") + "\" if machine is not RAM CLEARED!!!";

    // Reached only when the changed conversion is allowed, since the refusal above has already
    // returned.
    if (denominationChanged && gApplication != nullptr)
        gApplication->PostAction("UpdateMCIDConfigurationAfterDenomiChange", nullptr, wsfwk_sdl2::AHT_ANY);
    // Writes to the parameter and not to the selector. Missing parameters are passed over, so a
    // row that could not be bound does not stop the save.
    auto set = [](TStyleSlider* selector, const char* value) {
        wsfwk_sdl2::TAppParam* param = selector != nullptr ? selector->GetParam() : nullptr;
        if (param != nullptr && !param->IsNull())
            param->SetValue(value);
    };
    auto setEnables = [this](const std::array<bool, kStakes>& on) {
        for (size_t i = 0; i < kStakes; ++i)
            if (mpStakeEnableParams[i] != nullptr)
                mpStakeEnableParams[i]->SetValue(on[i] ? "1" : "0");
    };
    TStyleSlider* coeff[3] = {GetSelector("VIRTUAL_CREDIT_COEFF_1"), GetSelector("VIRTUAL_CREDIT_COEFF_2"),
                              GetSelector("VIRTUAL_CREDIT_COEFF_3")};
    const std::string mode = ModeValue();
    // SINGLE uses the base denomination alone: the three coefficients go back to 1 and all stakes
    // are switched off, so nothing stays behind from another mode.
    if (mode == "0") {
        for (TStyleSlider* c : coeff)
            set(c, "1");
        setEnables({});
    } else if (mode == "1") {
        // The same denomination twice is not kept: with 5 in both rows the third is written as 1,
        // which reads "OFF".
        if (coeff[1]->GetSelectedId() == coeff[2]->GetSelectedId())
            set(coeff[2], "1");
        setEnables({});
    } else if (mode == "2") {
        for (TStyleSlider* c : coeff)
            set(c, "1");
        // STAKES needs at least one stake. With none selected the first is switched on, and this
        // must happen before the toggles are read into the array below.
        const bool any = std::any_of(mpStakeButtons.begin(), mpStakeButtons.end(),
                                     [](TStyleRadioButton* b) { return b->isSelected(); });
        if (!any)
            mpStakeButtons[0]->setSelected(true);
        std::array<bool, kStakes> on{};
        for (size_t i = 0; i < kStakes; ++i)
            on[i] = mpStakeButtons[i]->isSelected();
        setEnables(on);
    }
    return "";
}

// Carries the save on to the sub-panels with the same reach: for all stations when the domain is
// the global one, otherwise as an ordinary save.
void TPlayBoardConfig::AfterSaveData(const std::string& domainId)
{
    const bool forAll = domainId == wsfwk_sdl2::TParamMan::GlobalId();
    auto save = [forAll](TStakeSetup* panel) {
        if (forAll)
            panel->SaveForAll(false);
        else
            panel->SaveData(false);
    };
    // Only stakes in use are saved, recognised by their visible EDIT button, whose state comes
    // from the last pass of logic. The board limits after the loop are saved in every mode.
    for (size_t i = 0; i < kStakes; ++i)
        if (mpStakeEditButtons[i]->isVisible())
            save(mpStakePanels[i].get());
    save(mpBoardLimitsPanel.get());
}

// Brings everything that hangs on the parameters up to date after a reload: the selectors, the
// stake toggles, which no selector binds, and the sub-panels.
void TPlayBoardConfig::AfterRefresh()
{
    for (auto& entry : mSelectors)
        entry.second->RefreshFromParameter();
    // A stake without an enable parameter shows as off, and so does one whose value does not read
    // as a number other than 0.
    for (size_t i = 0; i < kStakes; ++i)
        mpStakeButtons[i]->setSelected(mpStakeEnableParams[i] != nullptr && mpStakeEnableParams[i]->AsInt(0) != 0);
    for (TStakeSetup* panel : SubPanels()) {
        // The sub-panels are refreshed right here, so they need not do it again when they are
        // opened.
        panel->SetSkipRefreshOnShow(true);
        panel->Refresh();
    }
}

// ---- service commands ----------------------------------------------------------------------

bool TPlayBoardConfig::ServiceAllowed() const
{
    // Three conditions together: the right, an attendant present, and the open logic door, which
    // is read from the RAM CLEAR button's active state.
    return HasServiceRight() && IsAttendantIn() && mpRamClearButton->IsActive();
}

// Starts a service command in two steps: the notice appears at once, and the script follows from a
// timed task. The kind of service chooses the title, the text and the task's method.
void TPlayBoardConfig::StartService(Service service)
{
    const bool ramClear = service == Service::RamClear;
    // The confirming press may come a while after the first: the right, the attendant and the
    // logic door are asked again.
    if (!ServiceAllowed()) {
        Logf(LOG_WARN, 0, "Playboard setup: %s refused (right %d, an attendant and the logic door open needed)",
             ServiceScript(ramClear), kRightServiceCommands);
        return;
    }
    // Set from here until OnServiceDone, so neither the same command nor the other one can start
    // while a script is waiting or running.
    if (mServiceBusy) {
        Logf(LOG_WARN, 0, "Playboard setup: %s ignored, a service script is still running", ServiceScript(ramClear));
        return;
    }
    mServiceBusy = true;
    ShowMessage(ServiceTitle(ramClear),
                ramClear ? "The machine will restart after RAM CLEAR is done!"
                         : "The machine will restart after digital counters are reset!",
                Text(787, "Please wait..."), kServiceMessageMs);
    // The delay leaves the main loop time to draw the notice before the script is started.
    auto* task = new wsfwk_sdl2::TtthMember<TPlayBoardConfig, void>(
        this, ramClear ? &TPlayBoardConfig::OnRamClear : &TPlayBoardConfig::OnResetCounters, kServiceDelayMs, 0,
        ramClear ? "TPlayBoardConfig::OnRamClear, 500" : "TPlayBoardConfig::OnResetCounters, 500");
    // An accepted task belongs to the application; the pointer is kept so that the destructor can
    // withdraw it.
    if (gApplication != nullptr && gApplication->AddTask(task, 0) != nullptr) {
        mpServiceTask = task;
        return;
    }
    // A task that was not accepted is still owned here. The script is then run at once, because
    // leaving now would keep mServiceBusy set and block both commands.
    delete task;
    RunServiceScript(service);
}

void TPlayBoardConfig::OnRamClear()
{
    // The task has fired, so its pointer is dropped first; otherwise the destructor would try to
    // remove a task that is already done.
    mpServiceTask = nullptr;
    RunServiceScript(Service::RamClear);
}

void TPlayBoardConfig::OnResetCounters()
{
    mpServiceTask = nullptr;
    RunServiceScript(Service::ResetCounters);
}

// Works out the script's full path on the calling thread and leaves the run to the queue, so the
// panel stays responsive for as long as the script takes.
void TPlayBoardConfig::RunServiceScript(Service service)
{
    std::string dir;
    if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current()) {
        wsfwk_sdl2::TAppParam* workingDir = params->GetParam("WorkingDir", kMaskAny);
        if (workingDir != nullptr && !workingDir->IsNull())
            dir = workingDir->AsString();
    }
    if (dir.empty() || dir[0] != '/') {
        // The installation's scripts are run by their full path only.
        char cwd[PATH_MAX];
        const std::string base = getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string("/");
        // With the current directory "/opt/game", an empty setting or "." gives "/opt/game" and
        // "bin" gives "/opt/game/bin". An absolute setting does not come here and is used as it
        // is.
        dir = dir.empty() || dir == "." ? base : base + "/" + dir;
    }
    const std::string path = dir + "/presets/" + ServiceScript(service == Service::RamClear);
    Logf(LOG_INFO, 0, "Playboard setup: running %s", path.c_str());
    // The queue is created at the first command and kept for later ones; the destructor ends it.
    if (!mScripts)
        mScripts = std::make_unique<MyUtils::TBackgroundQueue>("serviceScript");
    // Tells later whether the panel still exists. A weak reference is needed, since a shared one
    // would keep the mark alive and make the test useless.
    std::weak_ptr<int> alive = mAlive;
    mScripts->Post([this, alive, path, service] {
        // Blocks the queue's thread until the script ends; its exit status is the only result
        // passed on.
        const int status = MyUtils::Commands().RunPowerCommand({path}, false);
        auto done = [this, alive, service, status] {
            if (!alive.expired())
                OnServiceDone(service, status);
        };
        // The outcome touches widgets and the game's locks, so it is deferred to the main loop,
        // and the panel's existence is tested there and not when the script ends. Without an
        // application it is called directly.
        if (gApplication != nullptr)
            gApplication->Defer(done, true);
        else
            done();
    });
}

void TPlayBoardConfig::OnServiceDone(Service service, int status)
{
    const bool ramClear = service == Service::RamClear;
    // Cleared for success and failure alike, so a failed command can be tried again without
    // rebuilding the panel.
    mServiceBusy = false;
    // Any status but 0 is a failure: the message shows the number and stays until it is touched,
    // and the game is not locked because no restart is called for.
    if (status != 0) {
        Logf(LOG_ERROR, 0, "Playboard setup: %s failed (exit status %d); the station is not locked",
             ServiceScript(ramClear), status);
        ShowMessage("ERROR", std::string(ramClear ? "RAM CLEAR" : "RESET ALL COUNTERS") + " failed!",
                    "Exit status " + std::to_string(status), kUntilTouched);
        return;
    }
    Logf(LOG_INFO, 0, "Playboard setup: %s done; restart required", ServiceScript(ramClear));
    // After a successful script the game is locked under the restart id, so play does not go on
    // with the state from before the script. The notice stays until touched, but touching it does
    // not release the lock here.
    if (auto* game = dynamic_cast<ILedgerGame*>(Common().gameClient))
        game->GetLocks().Lock(kRestartLockId);
    ShowMessage(ServiceTitle(ramClear), Text(1534, "You must RESTART THE GAMING MACHINE"),
                Text(707, "for the changes to take effect."), kUntilTouched);
}

/*
 * Shows the stations of the group as a grid of select buttons and, for the selected one, its
 * counters, device table, remote commands and log viewers. OnShowBegin starts a list read that
 * goes from the database thread to the file worker and ends on the draw thread in ApplyList, which
 * builds the widgets of each slot. From then on drawLogic starts a refresh every kRefreshMs, and
 * its two halves, counters and device files, come back through ApplyCounters and ApplyDevices.
 * Results carry the show number and a weak Life, so those of an ended show or a deleted panel are
 * dropped. A press in action selects a station, writes a command file into its directory or opens
 * a viewer.
 */
#include "menu/stations/TOtherStationsPanel.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/SysUtils.h"
#include "fwk/util/TBackgroundQueue.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "menu/ILastGamesViewer.h"
#include "menu/logs/HistoryLogViewers.h"
#include "menu/logs/LogTableViewers.h"
#include "menu/logs/MoneyLogViewers.h"
#include "menu/logs/PlatformTotalsViewers.h"
#include "menu/money/CountersPage.h"
#include "menu/shell/ShellCommon.h"

#include <guichan/actionevent.hpp>
#include <guichan/color.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <optional>

namespace {

const gcn::Color kStationWhite(255, 255, 255);
const gcn::Color kStationGreen(48, 207, 59);
constexpr int kReadAll = 15;   // cache, global, group and station
// The read bits of kReadAll plus a 4 moved into the next four bits: 15 + 64 = 79.
constexpr int kReadAllWriteGroup = 15 | (4 << 4);
// Checked before the specific right of a log, a command or the Image Log: a key without this one
// gets none of them.
constexpr int kPanelRight = 8;

// The station key table: the action ids of the select buttons.
const int kSlotKeys[] = {3, 6, 9, 12, 15, 18, 21, 24, 27, 30};

// One LOGS button: filter says whether its viewer is narrowed to the selected station before it
// opens, and right is what LogEntryAllowed asks of the key.
struct LogButtonDef {
    const char* id;
    int message;
    const char* caption;
    const char* line2;
    bool filter;
    int right;
};
// LogEntry indexes this table as well as mLogButtons and mViewers, so the rows must keep the order
// of the enum. An entry added there without a row here would have a null id, which action compares
// with a std::string. The two entries that stay hidden come last, so they leave no gap in the
// column of buttons.
const LogButtonDef kLogButtons[TOtherStationsPanel::kLogEntries] = {
    {"btn1", 682, "General", "[ 1 ]", true, 15},        {"btn4", 683, "Param`s", "[ 4 ]", true, 16},
    {"btn7", 684, "Games", "[ 7 ]", false, 17},         {"btn10", 679, "Bill&Ticket", "[ 10 ]", true, 15},
    {"btn13", 680, "Attendant", "[ 13 ]", true, 15},    {"btn16", 681, "SAS", "[ 16 ]", true, 26},
    {"btn19", 616, "Credits", "[ 19 ]", true, 18},      {"btn22", 617, "Money", "[ 22 ]", true, 19},
    {"btn25", 1736, "Day Totals", "[ 25 ]", true, 20},  {"btn31", 1797, "Month Totals", "[ 31 ]", true, 20},
    {"btn28", 1735, "Jackpots", "[ 28 ]", false, 21},   {"btn26", 501, "FG History", "[ 26 ]", false, 18},
    {"btn29", 502, "Ext.storage", "[ 29 ]", false, -1},
};

// One remote command: word is what WriteCommandFile puts into the station's directory, and ok or
// failed becomes the button's confirmed caption once the outcome is known.
struct CommandDef {
    const char* id;
    int message;
    const char* caption;
    const char* line2;
    int x;
    int row;   // 0: the upper command row, 1: the lower
    const char* word;
    const char* ok;
    const char* failed;
};
// Indexed by Command, like SlotView::commands, so a row moved here without the enum would send
// another button's word.
const CommandDef kCommandDefs[TOtherStationsPanel::kCommands] = {
    {"btn1st12", 639, "PayOUT", "[ 1st12 ]", 220, 0, "PAYOUT", "Payout OK!", "Payout Failed!"},
    {"btn2nd12", 672, "Touch Calibration", "[ 2nd12 ]", 424, 1, "TOUCH_CALIB", "Calibration OK!",
     "Calibration Failed!"},
    {"btn3rd12", 1530, "Restart", "[ 3rd12 ]", 590, 1, "RESTART", "Restart OK!", "Restart Failed!"},
    {"btnRed", 1713, "Out of Order Lock", "", 590, 0, "OUT_OF_ORDER_LOCK", "Out of order OK!", "Out of order Failed!"},
    {"btnOdd", 676, "Lock", "[ ODD ]", 424, 0, "LOCK", "Lock OK!", "Lock Failed!"},
    {"btnBlack", 759, "Unlock", "[ BLACK ]", 756, 0, "OUT_OF_ORDER_UNLOCK", "Unlock OK!", "Unlock Failed!"},
    {"btnEven", 1903, "Forget", "[ EVEN ]", 756, 1, "FORGET", "Clearing!", "Failed!"},
};

// The detail labels of a station: key, message, default, x, y, width, caption (or value / centred).
enum class LabelKind { Caption, Value, Centre };
// The given x serves captions alone: BuildSlot sets values flush with the right edge of the
// details and centres the heading. A message of 0 means that no text is looked up and a
// placeholder stands in until the counters arrive.
struct DetailDef {
    const char* key;
    int message;
    const char* text;
    int x, y, width;
    LabelKind kind;
    bool green;
};
// ApplyCounters finds its labels by these keys. A key changed here but not there leaves the label
// on its placeholder without any error, because a key that is not found is passed over.
const DetailDef kDetails[] = {
    {"creditCaption", 709, "Credit", 230, 230, 90, LabelKind::Caption, true},
    {"credit", 0, "", 405, 230, 205, LabelKind::Value, true},
    {"cashableCaption", 722, "Cashable credit", 230, 255, 90, LabelKind::Caption, false},
    {"cashable", 0, "", 405, 255, 205, LabelKind::Value, false},
    {"nonrestrictedCaption", 830, "Non-restricted credit", 230, 280, 90, LabelKind::Caption, false},
    {"nonrestricted", 0, "", 405, 280, 205, LabelKind::Value, false},
    {"restrictedCaption", 724, "Restricted credit", 230, 305, 90, LabelKind::Caption, false},
    {"restricted", 0, "", 405, 305, 205, LabelKind::Value, false},
    {"heading", 902, "Custom Counters", 194, 400, 453, LabelKind::Centre, false},
    {"profitCaption", 821, "Profit", 230, 435, 90, LabelKind::Caption, false},
    {"profit", 0, "", 405, 435, 205, LabelKind::Value, false},
    {"payinCaption", 637, "PayIN", 230, 460, 90, LabelKind::Caption, false},
    {"payin", 0, "", 405, 460, 205, LabelKind::Value, false},
    {"payoutCaption", 639, "PayOUT", 230, 485, 90, LabelKind::Caption, false},
    {"payout", 0, "", 405, 485, 205, LabelKind::Value, false},
    {"betCaption", 1013, "BET", 230, 510, 90, LabelKind::Caption, false},
    {"bet", 0, "", 405, 510, 205, LabelKind::Value, false},
    {"winCaption", 1012, "WIN", 230, 535, 90, LabelKind::Caption, false},
    {"win", 0, "", 405, 535, 205, LabelKind::Value, false},
    {"resetCaption", 719, "Last reset at:", 230, 570, 90, LabelKind::Caption, false},
    {"reset", 0, "", 400, 600, 210, LabelKind::Value, false},
};

// The full layout's size; a smaller panel closes up (TOtherStationsPanel::Geometry).
constexpr int kFullWidth = 1280;
// Both measures must be reached for the full layout: a panel of 1280 by 1000 is already laid out
// compactly.
constexpr int kFullHeight = 1024;
// The LOGS entries that can ever show (FG History and Ext.storage never do).
constexpr int kShownLogEntries = 11;
constexpr int kExitRowRise = 64;   // the Exit button's top, above the panel's bottom edge
constexpr int kRightMargin = 8;
constexpr int kViewerTop = 164;
// Kept free on both sides of the table: it is handed to the list box, is where the first column
// starts, and is taken off twice from the width the columns may share.
constexpr int kDeviceMargin = 5;
// The list box is created with this many rows, while ApplyDevices writes DeviceTable::kRows of
// them, so the two have to agree.
constexpr int kDeviceRows = 16;
// The row whose text in column 1 runs on to the end of column 4. That text must not count when
// columns are measured, or it would widen column 1 for all rows.
constexpr int kDeviceWideRow = 4;
// Room beside a cell's text, so that a text and its neighbour's never touch.
constexpr int kDeviceCellPad = 8;

// A reading (a temperature, a voltage) has only a name and a value: the name takes the room of the
// empty type and port beside it and the value that of the empty version.
bool IsReadingRow(const std::array<std::string, stations::DeviceTable::kColumns>& cells)
{
    // Column 3, the value, is not tested, so a reading whose value is still empty is laid out as a
    // reading too.
    return !cells[0].empty() && cells[1].empty() && cells[2].empty() && cells[4].empty();
}

// The columns as wide as their texts need, within the table (stations::DeviceColumnWidths); the
// texts that span several columns (the long bill version, the readings) are left out of the needs.
void FitDeviceColumns(TStyleListBox& box, const stations::DeviceTable& t)
{
    // Works in two passes: first the widest text of each column is measured, then, if the fitted
    // widths differ from the present ones, all cells are moved and resized.
    constexpr int columns = stations::DeviceTable::kColumns;
    std::vector<int> needs(columns, 0), current(columns, 0);
    for (int col = 0; col < columns; ++col) {
        // The cell in row 0 stands for its whole column, both here and where ApplyDevices works
        // out the spans.
        current[static_cast<size_t>(col)] = box.GetCellWidth(col, 0);
        for (int row = 0; row < kDeviceRows; ++row) {
            const auto& cells = t.cells[static_cast<size_t>(row)];
            // The wide row still counts in column 0, since its name has to fit like the others.
            // Hidden rows are left out so that a text nobody sees takes no room.
            if ((row == kDeviceWideRow && col != 0) || !t.visible[static_cast<size_t>(row)] || IsReadingRow(cells))
                continue;
            const TLBCell* cell = box.GetCell(col, row);
            // A cell or its font may be missing; the text is then not measured and adds nothing to
            // the column's need.
            const gcn::Font* font = cell != nullptr ? cell->getFont() : nullptr;
            const std::string& text = cells[static_cast<size_t>(col)];
            if (font != nullptr && !text.empty())
                needs[static_cast<size_t>(col)] =
                    std::max(needs[static_cast<size_t>(col)], font->getWidth(text) + kDeviceCellPad);
        }
    }
    // The columns share what lies between the margins: on a panel 1024 wide the table has 468
    // pixels, so 458 are left for them.
    const std::vector<int> widths = stations::DeviceColumnWidths(needs, current, box.getWidth() - 2 * kDeviceMargin);
    if (widths == current)
        return;
    // Columns are laid end to end from the left margin, so one that grows pushes those after it to
    // the right. The wide row and the readings are cut back to plain columns as well, which is why
    // ApplyDevices sets its spans after this call and not before.
    int x = kDeviceMargin;
    for (int col = 0; col < columns; ++col) {
        for (int row = 0; row < kDeviceRows; ++row) {
            box.SetCellX(col, row, x);
            box.SetCellWidth(col, row, widths[static_cast<size_t>(col)]);
        }
        x += widths[static_cast<size_t>(col)];
    }
}

// Turns "BET" into "Bet". An empty text gives an empty one, because substr(0, 1) accepts it and
// the loop does not run.
std::string FirstUpperRestLower(const std::string& text)
{
    std::string upper = text;
    // The cast to unsigned char is needed: a byte above 127 can be negative as a plain char, and
    // toupper is undefined for such values.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string out = upper.substr(0, 1);
    for (size_t i = 1; i < upper.size(); ++i)
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(upper[i])));
    return out;
}

} // namespace

// What results coming back hold of the panel: the panel while it lives.
struct TOtherStationsPanel::Life {
    // Set in the constructor and cleared first thing in the destructor. A callback that has locked
    // the Life must still test this pointer, because its own lock can keep the Life around after
    // the panel has gone.
    TOtherStationsPanel* panel = nullptr;
};

// The two vectors run in parallel: element i of each belongs to slot i, and ApplyList indexes both
// with the same i.
struct TOtherStationsPanel::ListResult {
    std::vector<stations::Slot> slots;
    std::vector<bool> cmdDirExists;
};

// What one read on the database thread brings back, in credits; MoneyText turns them into money on
// the draw thread. creditTotal also contains the three credit kinds listed before it and is used
// as the balance in the profit.
struct TOtherStationsPanel::CounterResult {
    int64_t cashable = 0, restricted = 0, nonRestricted = 0, creditTotal = 0;
    int64_t payin = 0, payout = 0, bet = 0, win = 0;
    // The period's opening balance, as the periodic counters page reads it.
    counterspage::Block period;
    counterspage::ResetTime reset;
    // Set as the last step of the read, so the default result handed to Submit counts as not read
    // and its zeros never reach the labels.
    bool read = false;
};

// Owns the widgets of one station while the panel's container holds plain pointers to them, so
// they must leave the container before they are destroyed (ReleaseStationWidgets). What is null
// depends on the station: an empty slot has just its select button, a filled one that is not
// standalone adds the name, Restart and Forget, and a standalone one has the details and the
// device table too.
struct TOtherStationsPanel::SlotView {
    stations::Slot slot;
    bool cmdDirExists = false;
    std::unique_ptr<TStyleRadioButton> select;
    std::unique_ptr<TStyleLabel> name;
    std::vector<std::pair<std::string, std::unique_ptr<TStyleLabel>>> details;
    std::array<std::unique_ptr<TStyleConfirmButton2>, kCommands> commands{};
    std::unique_ptr<TStyleButton2> imageLog;
    std::unique_ptr<TStyleListBox> devices;

    // Gives null for an unknown key and for a station built without details, so callers can ask
    // without first checking what kind of station it is.
    TStyleLabel* Detail(const std::string& key) const
    {
        for (const auto& [k, label] : details)
            if (k == key)
                return label.get();
        return nullptr;
    }
};

// Works out the layout from the size alone. The full layout keeps the defaults of Geometry and
// sets just the date line and the viewer area; a smaller panel gets nearly all its positions
// computed here.
TOtherStationsPanel::Geometry TOtherStationsPanel::GeometryFor(int width, int height)
{
    Geometry g;
    g.opened = {140, height - 49, width - 210, 23};
    // A viewer opens below the two rows of station buttons (they end at 158): at 120 it covered
    // the second row's buttons, with more stations than one row holds.
    g.viewers = {180, kViewerTop, width - 200, height - kViewerTop};
    if (width >= kFullWidth && height >= kFullHeight)
        return g;
    g.compact = true;
    const int x0 = LayoutVariant == 1 ? 45 : 28;
    // Buttons are 80 wide: with 1024 pixels and a left edge of 28, (1024 - 28 - 8) / 80 gives 12
    // columns. The lower bound of 1 matters, because the constructor divides by this number.
    g.slotColumns = std::clamp((width - x0 - kRightMargin) / 80, 1, 15);
    // Below the two rows of station buttons (they end at 158).
    g.imageLogY = kViewerTop;
    // The Image Log button is 54 high, so with its top at 164 the label stands at 218 and the LOGS
    // buttons start at 244.
    g.logsLabelY = g.imageLogY + 54;
    g.logTop = g.logsLabelY + 26;
    // Shares the height above the Exit row among the entries that show: for 768 it is (768 - 64 -
    // 4 - 244) / 11 = 41, and the last button ends at 695, above the Exit row at 704. Below 30 a
    // button would be too low, so on a very flat panel the column may run past that row instead.
    g.logPitch = std::clamp((height - kExitRowRise - 4 - g.logTop) / kShownLogEntries, 30, 54);
    // The details move left to the LOGS column's edge and close up in a smaller font; the device
    // table takes the room that leaves (its texts, a port such as "/dev/ttyUSB0" among them, need
    // more than the full table's fifth of it).
    g.detailDx = -26;
    g.detailRight = 540;
    g.fontGrowth = 3;
    // The table takes what is left to the right of the details: it starts at 540 + 8 = 548 and is
    // 468 wide on a panel of 1024.
    const int devicesX = g.detailRight + kRightMargin;
    g.devices = {devicesX, 185, width - devicesX - kRightMargin, 451};
    // The lower command row is level with the Exit button and the upper one 60 above it, which
    // leaves 6 pixels between buttons 54 high. With a height of 768 the rows are at 704 and 644,
    // just below the device table's end at 636.
    g.commandRow2 = height - kExitRowRise;
    g.commandRow1 = g.commandRow2 - 60;
    // The date the panel opened stands over the device table.
    g.opened = {g.devices.x, 160, g.devices.width, 23};
    return g;
}

// Creates what lives as long as the panel: the labels, LOGS buttons, viewers and the file worker.
// The widgets of the stations are not made here but at each show, once the list is known.
TOtherStationsPanel::TOtherStationsPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TSetupBase(parent, x, y, width, height), mGeometry(GeometryFor(width, height)), mLife(std::make_shared<Life>())
{
    mLife->panel = this;
    mpTitleLabel->SetText(Text(946, "Platforms in group"), 0);
    mpSaveButton->setVisible(false);
    mSelected = 0;
    const int x0 = LayoutVariant == 1 ? 45 : 28;
    // Slots fill a row from left to right and then wrap: with 12 columns, index 12 is back at the
    // left edge with y = 50 + 54 = 104, and that second row ends at 158.
    for (int i = 0; i < kSlots; ++i)
        mSlotRects.emplace_back(x0 + 80 * (i % mGeometry.slotColumns), 50 + 54 * (i / mGeometry.slotColumns), 80, 54);

    // The image viewer hangs on the parent and takes its size, so it can cover more than this
    // panel. Make may give nothing; then no station gets an Image Log button, and the other uses
    // test for it.
    mpLastGames = lastgames::Make(parent, 0, 0, parent != nullptr ? parent->getWidth() : width,
                                  parent != nullptr ? parent->getHeight() : height);
    if (mpLastGames)
        mpLastGames->HideViewer();

    mpExitButton->setVisible(true);
    mpExitButton->SetActive(true);
    mRefreshTick = 0;
    const gcn::Rectangle& opened = mGeometry.opened;
    mpOpenedLabel = AddLabel("1.1.2000 00:00:00", opened.x, opened.y, opened.width, opened.height, kStationWhite);
    mpOpenedLabel->setAlignment(gcn::Graphics::CENTER);
    mpLogsLabel = AddLabel("LOGS", 28, mGeometry.logsLabelY, 140, 26, kStationWhite);
    mpLogsLabel->setAlignment(gcn::Graphics::CENTER);
    // The pitch is also the height of a button, so the buttons touch without overlapping whatever
    // pitch GeometryFor chose.
    for (int k = 0; k < kLogEntries; ++k) {
        const LogButtonDef& b = kLogButtons[k];
        mLogButtons[static_cast<size_t>(k)] = AddButton(b.id, Text(b.message, b.caption), 28,
                                                        mGeometry.logTop + mGeometry.logPitch * k, 140, mGeometry.logPitch,
                                                        &GetBigButtonImages(), b.line2, kStationWhite);
    }
    mpWaitLabel = AddLabel("", 28, 120, width - 56, 26, kStationWhite);
    mpWaitLabel->setAlignment(gcn::Graphics::CENTER);
    mpWaitLabel->setVisible(false);

    const int vx = mGeometry.viewers.x, vy = mGeometry.viewers.y, vw = mGeometry.viewers.width,
              vh = mGeometry.viewers.height;
    // Viewers start hidden because IsAnyLogShown judges by visibility alone: one left visible
    // would hide the details and commands of the station.
    auto place = [&](std::unique_ptr<TLogBase> viewer) {
        viewer->SetBackgroundImage(nullptr);
        viewer->setVisible(false);
        return viewer;
    };
    mViewers[kGeneral] = place(std::make_unique<TEventLogPanel>(this, vx, vy, vw, vh));
    // Kept outside mViewers, as no LOGS button leads to it. HideAllLogs, IsAnyLogShown and the
    // destructor therefore have to name it separately.
    mpRaravize = place(std::make_unique<TRaravizeLogPanel>(this, vx, vy, vw, vh));
    mViewers[kCredits] = place(std::make_unique<TCreditLogPanel>(this, vx, vy, vw, vh));
    mViewers[kJackpots] = place(std::make_unique<TJackpotHistoryLog>(this, vx, vy, vw, vh));
    mViewers[kBillTicket] = place(std::make_unique<TTicketsLog>(this, vx, vy, vw, vh));
    mViewers[kAttendant] = place(std::make_unique<TOperatorLog>(this, vx, vy, vw, vh));
    mViewers[kSas] = place(std::make_unique<TSASLog>(this, vx, vy, vw, vh));
    mViewers[kGames] = place(std::make_unique<TGamesLogPanel>(this, vx, vy, vw, vh));
    mViewers[kParams] = place(std::make_unique<TParamLogPanel>(this, vx, vy, vw, vh));
    mViewers[kMoney] = place(std::make_unique<TMoneyLogPanel>(this, vx, vy, vw, vh));
    mViewers[kDayTotals] = place(std::make_unique<TPBTotalLogPanel>(this, vx, vy, vw, vh));
    mViewers[kMonthTotals] = place(std::make_unique<TPBTotalLogMonthPanel>(this, vx, vy, vw, vh));

    // One queue serves both the directory checks of the list and the device files of each refresh,
    // which keeps file access off the draw thread.
    mpFiles = std::make_shared<MyUtils::TBackgroundQueue>("StationFiles");
    // Created once here, read at every refresh.
    if (gApplication != nullptr)
        gApplication->GetOrSet("DISABLE_RESTART_BUTTONS", "0", "Disable restart buttons",
                               "Show restart button. 1-true, 0-false", kReadAllWriteGroup, true);
    setVisible(false);
}

TOtherStationsPanel::~TOtherStationsPanel()
{
    // Comes before the flush, so a callback that runs while the panel is being taken apart finds
    // no panel to work on.
    mLife->panel = nullptr;
    mLife.reset();
    // The file worker's jobs finish before the panel's parts go (unless a database answer still
    // holds the queue: its jobs then find the panel gone).
    mpFiles->Flush();
    mpFiles.reset();
    // Has to happen while the panel is still a working container, since each station widget is
    // taken out of it before being deleted.
    ReleaseStationWidgets();
    for (auto& viewer : mViewers)
        viewer.reset();
    mpRaravize.reset();
}

// ---------------------------------------------------------------- parameters and texts

std::string TOtherStationsPanel::ParamText(const char* name, const std::string& def) const
{
    // The default stands in when there is no application, when the parameter does not exist and
    // when it is null; a parameter that holds an empty text is returned as it is.
    if (gApplication == nullptr)
        return def;
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(name, kReadAll);
    return p != nullptr && !p->IsNull() ? p->AsString() : def;
}

std::string TOtherStationsPanel::MoneyText(int64_t credits) const
{
    auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    // The game client knows what a credit is worth. Without one a credit counts as a hundredth, so
    // 12345 credits become 123.45.
    const double money = client != nullptr ? client->CreditsToMoney(credits) : static_cast<double>(credits) / 100.0;
    const int places = std::atoi(ParamText("SYSTEM_CURRENCY_DECIMAL_PLACES", "2").c_str());
    return MyUtils::FloatToStr(places, true, money) + " " + GetCurrency();
}

// An empty result means that no directory could be worked out, which RunCommand treats as a
// command not sent. Both out parameters may be null and are passed straight on.
std::string TOtherStationsPanel::StationDir(const SlotView& slot, int* shownNumber, std::string* why) const
{
    const auto dir = stations::StationDirectory(ParamText("OldGamesDir", ""),
                                                ParamText("NETWORK_ADDR_WITHOUT_NUMBER", ""), slot.slot, shownNumber,
                                                why);
    return dir.value_or("");
}

// ---------------------------------------------------------------- the station list

void TOtherStationsPanel::OnShowBegin()
{
    // Everything about the stations is rebuilt at each show, so a change in the group or its
    // parameters is picked up by closing and opening the panel.
    ReleaseStationWidgets();
    mSelected = 0;
    // Raised before the read starts, so an answer to an earlier show no longer matches and is
    // dropped.
    ++mShowNumber;
    // Keeps drawLogic from starting refreshes while there are no slots yet; ApplyList or OnHideEnd
    // clears it.
    mWaiting = true;
    mpWaitLabel->SetText(Text(787, "Please wait..."), 0);
    mpWaitLabel->setVisible(true);
    // No real minute is negative, so the ShowClock that follows is sure to write the line.
    mClockMinute = -1;
    ShowClock();
    mRefreshTick = 0;
    StartListRead();
}

// Collects the parameters here and copies them into the callbacks, so the file worker needs
// neither the panel nor its parameters. The result passes through three threads, and each step
// checks that the panel still exists before going on.
void TOtherStationsPanel::StartListRead()
{
    const int stationCount = std::atoi(ParamText("TERMINALS_COUNT", "1").c_str());
    const std::string ownId = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    const std::string oldGamesDir = ParamText("OldGamesDir", "");
    const std::string prefix = ParamText("NETWORK_ADDR_WITHOUT_NUMBER", "");
    const uint64_t show = mShowNumber;
    // Weak, so that a read under way does not keep the Life going after the panel has released it.
    std::weak_ptr<Life> life = mLife;
    // Held by the database's answer too: the queue outlives a panel deleted while the list is read.
    std::shared_ptr<MyUtils::TBackgroundQueue> files = mpFiles;

    // After the list: the command directories on the file worker, then the slots on the draw thread.
    auto finish = [life, show, stationCount, ownId, oldGamesDir, prefix, files](std::vector<stations::StationEntry> rows) {
        auto held = life.lock();
        if (!held || held->panel == nullptr)
            return;
        // The directories of the stations are tested on the worker because a slow disk or network
        // share would otherwise hold up drawing.
        files->Post([life, show, stationCount, ownId, oldGamesDir, prefix, rows] {
            auto result = std::make_shared<ListResult>();
            result->slots = stations::AssignSlots(stationCount, rows, ownId);
            for (const stations::Slot& s : result->slots) {
                bool exists = false;
                if (s.filled) {
                    const auto dir = stations::StationDirectory(oldGamesDir, prefix, s, nullptr);
                    exists = dir && MyUtils::DirExists(*dir + "/CMD/");
                }
                // Added for empty slots as well, which keeps this vector in step with the slots.
                result->cmdDirExists.push_back(exists);
            }
            if (gApplication == nullptr)
                return;
            gApplication->DeferToDraw(
                [life, show, result] {
                    // Checked a second time: the panel may have been deleted between the posting
                    // of the job and this frame.
                    if (auto p = life.lock(); p && p->panel != nullptr)
                        p->panel->ApplyList(show, *result);
                },
                true);
        });
    };

    // Without a database the same path is taken with an empty list, so the waiting text still goes
    // away and the slots that TERMINALS_COUNT calls for appear.
    auto* manager = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    if (manager == nullptr) {
        Logf(LOG_WARN, 0, "Station overview: no database; only the slots of TERMINALS_COUNT");
        finish({});
        return;
    }
    // Told the outcome whatever it is: a failed read still ends the wait, with empty slots.
    using Rows = std::vector<stations::StationEntry>;
    // The first function does the reading, the value after it is the result if that never delivers
    // one, and the last function receives the outcome. The optional tells a failed read (nullopt)
    // from a group without registered stations (an empty list).
    manager->Submit<TGameDBSrv, std::optional<Rows>>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) -> std::optional<Rows> {
            std::vector<TGameDBSrv::Instance> list;
            if (p->GetRegisteredInstances(list, {"REMOTE_CONTROL"}, {"RNG", "PLUGIN"}) < 0)
                return std::nullopt;
            Rows rows;
            for (const TGameDBSrv::Instance& i : list)
                rows.push_back({i.ID, i.TYPE, i.TYPE_NUMBER, i.SupportsFeature("STANDALONE")});
            return rows;
        },
        std::optional<Rows>(), [finish](TaskOutcome outcome, const std::optional<Rows>& rows) {
            if (outcome != TaskOutcome::Committed || !rows)
                Logf(LOG_WARN, 0, "Station overview: the station list could not be read; empty slots only");
            finish(outcome == TaskOutcome::Committed && rows ? *rows : Rows());
        });
}

void TOtherStationsPanel::ApplyList(uint64_t show, const ListResult& result)
{
    // Drops a list that arrives after the panel was hidden, or hidden and shown again; a later
    // show has its own read under way.
    if (show != mShowNumber || !isVisible())
        return;
    // The old widgets must be out of the container first: BuildSlot replaces the view in its
    // place, which would delete widgets the container still points to.
    ReleaseStationWidgets();
    mWaiting = false;
    mpWaitLabel->setVisible(false);
    const std::string fontName = MyUtils::GetResourcePath() + "AppFont.ttf";
    // The growth is added to the global size, so the default of 15 becomes 18 in the compact
    // layout. The clamp keeps an unusable parameter, which atoi reads as 0, from asking for a font
    // too small to draw.
    const int size = std::atoi(ParamText("FONT_SZ_GLOBAL", "15").c_str()) + mGeometry.fontGrowth;
    // A font that cannot be loaded must not cost the whole panel: the labels then keep their
    // default font.
    try {
        mpStationFont = std::make_unique<gcn::SDLTrueTypeFont>(fontName, std::clamp(size, 5, 106));
    } catch (...) {
        mpStationFont.reset();
    }
    for (size_t i = 0; i < result.slots.size(); ++i)
        BuildSlot(static_cast<int>(i), result.slots[i], result.cmdDirExists[i]);
    // If no slot is this station, the selection stays at the first slot, as OnShowBegin set it.
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i]->slot.isThis)
            mSelected = static_cast<int>(i);
    // A tick of 0 means that a refresh is due, so the next frame reads the selected station
    // without waiting out the interval.
    ++mListsDone;
    mRefreshTick = 0;
    UpdateSlotVisibility();
}

// Builds the widgets of one slot, which stay hidden apart from the select button until
// UpdateSlotVisibility shows those of the selected station. The index must lie within mSlotRects,
// as it is not checked here.
void TOtherStationsPanel::BuildSlot(int i, const stations::Slot& slot, bool cmdDirExists)
{
    auto view = std::make_unique<SlotView>();
    view->slot = slot;
    view->cmdDirExists = cmdDirExists;
    const gcn::Rectangle& r = mSlotRects[static_cast<size_t>(i)];
    // The first ten slots get ids from the key table, index 0 "btn3" and index 9 "btn30"; later
    // ones share "btn0". The shared id does no harm, as action finds the station by which button
    // is selected and not by the id.
    const std::string id = "btn" + std::to_string(i < 10 ? kSlotKeys[i] : 0);
    // An empty slot is named by its position counted from 1, so index 2 reads "Terminal 3" when
    // the message has its default text.
    const std::string caption = slot.filled ? slot.caption : Text(790, "Terminal") + " " + std::to_string(i + 1);
    view->select = std::make_unique<TStyleRadioButton>(caption, kStationWhite);
    view->select->addKeyListener(this);
    view->select->addActionListener(this);
    view->select->setSize(r.width, r.height);
    view->select->SetImageBorder(10);
    const ButtonImageSet& small = GetSmallButtonImages();
    view->select->SetImageHighlight(small.highlight);
    view->select->SetImagePressed(small.pressed);
    view->select->SetImageNormal(small.normal);
    view->select->SetImageDisabled(small.disabled);
    view->select->setActionEventId(id);
    // The common group leaves at most one of these buttons selected, and action relies on that
    // when it stops at the first selected one.
    view->select->setGroup("grpStationSelect");
    view->select->SetActive(slot.filled);
    view->select->setSelected(slot.isThis);
    view->select->mCaptionLine2 = slot.isThis ? "(this)" : "";
    view->select->mTwoLines = slot.isThis;
    view->select->setVisible(true);
    add(view->select.get(), r.x, r.y);

    // The labels share the panel's station font and hold a plain pointer to it, so the font may be
    // released only after them.
    auto label = [&](const std::string& text, int x, int y, int w, const gcn::Color& colour) {
        auto l = std::make_unique<TStyleLabel>(text, colour);
        l->setDimension(gcn::Rectangle(x, y, w, 24));
        if (mpStationFont)
            l->setFont(mpStationFont.get());
        l->setVisible(false);
        add(l.get());
        return l;
    };
    // Takes over the button, dresses and registers it, and hands it back. Its pointer goes into
    // both the container and mActionElements, and ReleaseStationWidgets has to take it out of
    // both.
    auto button = [&](std::unique_ptr<TStyleButton2> b, const std::string& bid, const std::string& line2, int x, int y) {
        b->addKeyListener(this);
        b->addActionListener(this);
        b->setSize(140, 54);
        const ButtonImageSet& big = GetBigButtonImages();
        b->SetImageHighlight(big.highlight);
        b->SetImagePressed(big.pressed);
        b->SetImageNormal(big.normal);
        b->SetImageDisabled(big.disabled);
        b->SetCaptionLine2(line2);
        b->setVisible(false);
        add(b.get(), x, y);
        mActionElements.push_back(b.get());
        (void)bid;
        return b;
    };
    // Makes a button that asks for a second press before it reports its action. RunCommand or a
    // refusal later replaces the "OK!" set here with the real outcome.
    auto confirm = [&](Command c) {
        const CommandDef& s = kCommandDefs[c];
        auto b = std::make_unique<TStyleConfirmButton2>(Text(s.message, s.caption), kStationWhite, "button_press.wav");
        b->mPromptCaption = "Confirm?";
        b->mConfirmedCaption = "OK!";
        b->SetActionId(s.id);
        std::string line2 = s.line2;
        if (c == kOutOfOrder)
        {
            // The translated text is lowered and put in brackets: "Permanent lock" gives
            // "(permanent lock)" as the second line.
            std::string lower = Text(1777, "Permanent lock");
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            line2 = "(" + lower + ")";
        }
        auto made = button(std::move(b), s.id, line2, s.x,
                           s.row == 0 ? mGeometry.commandRow1 : mGeometry.commandRow2);
        // The cast back is correct because the object handed to the helper just above was created
        // as a TStyleConfirmButton2.
        auto* raw = static_cast<TStyleConfirmButton2*>(made.release());
        if (c == kOutOfOrder)
            raw->mTwoLines = true;
        view->commands[static_cast<size_t>(c)].reset(raw);
    };

    if (slot.filled) {
        const int dx = mGeometry.detailDx;
        // The name and the heading centred over the captions and values (453 wide on the full
        // panel, as far as the values end).
        const int centredWidth = mGeometry.detailRight - 230 - dx + 73;
        const int centredX = (230 + dx + mGeometry.detailRight) / 2 - centredWidth / 2;
        view->name = label(slot.caption, centredX, 195, centredWidth, kStationWhite);
        view->name->setAlignment(gcn::Graphics::CENTER);
        // Counters, devices and the full set of commands are for standalone stations; others get
        // the two commands in the else branch.
        if (slot.entry.standalone) {
            for (const DetailDef& d : kDetails) {
                std::string text = d.message != 0 ? Text(d.message, d.text) : std::string();
                // The messages for BET and WIN may come in capitals; here they are brought into
                // line with the other captions, as "Bet" and "Win".
                if (d.message == 1013 || d.message == 1012)
                    text = FirstUpperRestLower(text);
                if (d.kind == LabelKind::Value)
                    text = std::string(d.key) == "reset" ? "1.1.2000 00:00:00" : "1000,00 " + GetCurrency();
                // On the compact panel a value 205 wide starts at 540 - 205 = 335 and a caption at
                // 230 - 26 = 204; on the full one they come out at the positions in the table.
                const int x = d.kind == LabelKind::Value    ? mGeometry.detailRight - d.width
                              : d.kind == LabelKind::Centre ? centredX
                                                            : d.x + dx;
                auto l = label(text, x, d.y, d.kind == LabelKind::Centre ? centredWidth : d.width,
                               d.green ? kStationGreen : kStationWhite);
                if (d.kind == LabelKind::Caption)
                    l->SetTextMode(7);
                else
                    l->setAlignment(d.kind == LabelKind::Value ? gcn::Graphics::RIGHT : gcn::Graphics::CENTER);
                view->details.emplace_back(d.key, std::move(l));
            }
            // Payout is not built for the station the panel runs on, so its entry in commands
            // stays null and code going through the commands has to test for that.
            for (int c = 0; c < kCommands; ++c)
                if (c != kPayout || !slot.isThis)
                    confirm(static_cast<Command>(c));
            if (mpLastGames) {
                std::string caption2 = Text(638, "Image Log");
                if (caption2 == "G_Hist")
                    caption2 = "Image History";
                auto b = std::make_unique<TStyleButton2>(caption2, kStationWhite, "");
                b->mClickSound = "button_press.wav";
                b->setActionEventId("btn2to1_1");
                view->imageLog = button(std::move(b), "btn2to1_1", "[ BTN2TO1_1 ]", 28, mGeometry.imageLogY);
            }
            const gcn::Rectangle& d = mGeometry.devices;
            // The list box is given the panel as its parent instead of being added here. Its five
            // columns must match DeviceTable::kColumns.
            view->devices = std::make_unique<TStyleListBox>(this, d.x, d.y, d.width, d.height, 5, kDeviceRows, 1,
                                                            kDeviceMargin);
            view->devices->setVisible(false);
        } else {
            confirm(kRestart);
            confirm(kForget);
        }
    }
    // Slots must be built for each index from 0 without gaps, because UpdateSlotVisibility and
    // action use the entries of mSlots without testing them for null.
    if (static_cast<int>(mSlots.size()) <= i)
        mSlots.resize(static_cast<size_t>(i) + 1);
    mSlots[static_cast<size_t>(i)] = std::move(view);
}

// Takes each widget out of the action list and the container first and deletes it afterwards with
// mSlots; the other way round both would hold dangling pointers for a while. Calling it with no
// slots built does nothing harmful, so show, hide, apply and the destructor all use it.
void TOtherStationsPanel::ReleaseStationWidgets()
{
    for (auto& view : mSlots) {
        if (!view)
            continue;
        auto drop = [this](gcn::Widget* w) {
            if (w == nullptr)
                return;
            // The list holds TActionElement pointers, a different base of the same object whose
            // address may differ, so each is cast to Widget before the comparison.
            std::erase_if(mActionElements, [w](TActionElement* e) { return dynamic_cast<gcn::Widget*>(e) == w; });
            // The container throws when asked to remove a widget it does not hold, hence the test
            // of the parent.
            if (w->getParent() == this)
                remove(w);
        };
        drop(view->select.get());
        drop(view->name.get());
        for (auto& [key, l] : view->details)
            drop(l.get());
        for (auto& c : view->commands)
            drop(c.get());
        drop(view->imageLog.get());
        drop(view->devices.get());
    }
    // Deleting an armed confirm button removes its countdown with it.
    mSlots.clear();
    // Released after the labels that point to it.
    mpStationFont.reset();
}

void TOtherStationsPanel::OnHideEnd()
{
    ++mShowNumber;   // results still under way belong to the show that ended
    ReleaseStationWidgets();
    mWaiting = false;
}

// ---------------------------------------------------------------- rights and visibility

bool TOtherStationsPanel::LogEntryAllowed(LogEntry entry) const
{
    // These two entries are refused whatever the key allows, and an entry without a viewer has
    // nothing to open.
    if (entry == kExtStorage || entry == kFgHistory || !mViewers[static_cast<size_t>(entry)])
        return false;
    if (!menushell::HasRight(kPanelRight) || !menushell::HasRight(kLogButtons[entry].right))
        return false;
    // The jackpot history also needs a jackpot client that runs a local jackpot; without the
    // module the entry stays inactive.
    if (entry == kJackpots) {
        auto* jackpot = gApplication != nullptr ? dynamic_cast<TJackpotClient*>(gApplication->FindModule("JackpotClient1"))
                                                : nullptr;
        return jackpot != nullptr && jackpot->IsLocalJackpot();
    }
    return true;
}

// Asks for the rights of the key at the moment of the call. UpdateSlotVisibility uses it to show
// some of the buttons, and action asks again before it sends anything, because the key may have
// been changed in between.
bool TOtherStationsPanel::CommandAllowed(Command command, const SlotView& slot) const
{
    if (!menushell::HasRight(kPanelRight))
        return false;
    switch (command) {
    case kPayout: return menushell::HasRight(2);
    case kTouch: return menushell::HasRight(27);
    // Restart goes away for everyone when DISABLE_RESTART_BUTTONS holds a number other than 0; a
    // text that is no number reads as 0 and leaves it available.
    case kRestart: return menushell::HasRight(9) && std::atoi(ParamText("DISABLE_RESTART_BUTTONS", "0").c_str()) == 0;
    // Forget needs the CMD directory as part of the permission itself; for the other commands
    // action tests the directory separately.
    case kForget: return menushell::HasRight(25) && slot.cmdDirExists;
    case kLock:
    case kOutOfOrder: return menushell::HasRight(8);
    case kUnlock: return menushell::HasRight(14);
    default: return false;
    }
}

// Runs in each frame, so a key that is put in or taken out changes the buttons at once, without an
// event.
void TOtherStationsPanel::UpdateLogButtons()
{
    for (int k = 0; k < kLogEntries; ++k) {
        TStyleButton2* b = mLogButtons[static_cast<size_t>(k)];
        // Hidden and not just inactive, since action ignores a LOGS button that is not visible.
        if (k == kFgHistory || k == kExtStorage) {
            b->setVisible(false);
            continue;
        }
        b->SetActive(LogEntryAllowed(static_cast<LogEntry>(k)));
    }
}

// The one place that decides which station widgets show. It must run after any change of
// mSelected, mLogOpen or the slots, and each refresh calls it as well so that changed rights take
// effect.
void TOtherStationsPanel::UpdateSlotVisibility()
{
    for (size_t i = 0; i < mSlots.size(); ++i) {
        SlotView& v = *mSlots[i];
        const bool sel = static_cast<int>(i) == mSelected;
        // An open viewer lies over the details and command rows: they wait hidden under it.
        const bool shownSel = sel && !mLogOpen;
        for (int c = 0; c < kCommands; ++c) {
            TStyleConfirmButton2* b = v.commands[static_cast<size_t>(c)].get();
            if (b == nullptr)
                continue;
            bool shown = shownSel;
            // These three disappear without their right. The lock, unlock and forget buttons stay
            // visible for the selected station, and a press without the right is refused in
            // action.
            if (c == kPayout || c == kTouch || c == kRestart)
                shown = shownSel && CommandAllowed(static_cast<Command>(c), v);
            // Commands travel as files, so without the station's CMD directory none of the buttons
            // can be pressed.
            const bool active = v.cmdDirExists && (c != kForget || menushell::HasRight(25));
            // A button waiting for its second press is reset when it is hidden or made inactive,
            // so it does not come back half confirmed.
            if (!shown || !active)
                b->Disarm();
            b->setVisible(shown);
            b->SetActive(active);
        }
        if (v.imageLog) {
            // Follows the selection even while a viewer is open: the button ends at 28 + 140 = 168
            // and the viewers start at 180, so nothing covers it.
            v.imageLog->setVisible(sel);
            v.imageLog->SetActive(v.cmdDirExists && menushell::HasRight(3));
        }
        if (v.name)
            v.name->setVisible(shownSel);
        for (auto& [key, l] : v.details)
            l->setVisible(shownSel);
        if (v.devices)
            v.devices->setVisible(shownSel && v.cmdDirExists);
    }
}

// ---------------------------------------------------------------- the station refresh

void TOtherStationsPanel::StartStationRefresh()
{
    // Done before the checks below, so visibility is brought up to date even when no read can
    // start.
    UpdateSlotVisibility();
    // One refresh at a time: if a slow station is still being read, this turn is skipped and does
    // not pile up more work.
    if (mRefreshBusy || mSelected < 0 || mSelected >= static_cast<int>(mSlots.size()))
        return;
    const SlotView& v = *mSlots[static_cast<size_t>(mSelected)];
    const stations::StationEntry& e = v.slot.entry;
    if (!v.slot.filled || (e.type != "TERMINAL" && e.type != "PLATFORM"))
        return;
    const uint64_t show = mShowNumber;
    const int slot = mSelected;
    std::weak_ptr<Life> life = mLife;
    // Busy until both parts, devices and counters, have reported. The counts are plain numbers
    // because they are touched on the draw thread alone.
    mRefreshBusy = true;
    mRefreshParts = 0;
    ++mRefreshStarted;
    // Called even for results that ApplyDevices or ApplyCounters turn down as stale; otherwise
    // mRefreshBusy would stay set after a change of show and no refresh would start again.
    auto partDone = [](TOtherStationsPanel* panel) {
        if (++panel->mRefreshParts == 2) {
            panel->mRefreshBusy = false;
            ++panel->mRefreshDone;
        }
    };

    // The device table on the file worker.
    if (v.devices) {
        std::string why;
        const auto dir = stations::StationDirectory(ParamText("OldGamesDir", ""),
                                                    ParamText("NETWORK_ADDR_WITHOUT_NUMBER", ""), v.slot, nullptr,
                                                    &why);
        // The names come from the message table here on the draw thread; the worker only reads files.
        std::map<int, std::string> collected;
        // A trial run without a directory, whose reader answers "-" to everything, just to learn
        // which names the table asks for. The real run on the worker then takes them from this map
        // and falls back to the default for an id that is not in it.
        stations::ReadDeviceTable("", [](const std::string&, const std::string&) { return std::string("-"); },
                                  [&](int id, const std::string& def) {
                                      collected[id] = Text(id, def);
                                      return collected[id];
                                  });
        // An empty directory is passed on as it is, so the reader answers "-" and does not look
        // for files under "/VER/" at the root.
        const std::string statusDir = dir ? *dir + "/VER/" : std::string();
        mpFiles->Post([life, show, slot, statusDir, collected, partDone] {
            const stations::DeviceTable table = stations::ReadDeviceTable(
                statusDir,
                [](const std::string& directory, const std::string& name) {
                    return directory.empty() ? std::string("-") : MyUtils::ReadFirstLine(directory, name);
                },
                [&collected](int id, const std::string& def) {
                    auto it = collected.find(id);
                    return it != collected.end() ? it->second : def;
                });
            if (gApplication != nullptr)
                gApplication->DeferToDraw(
                    [life, show, slot, table, partDone] {
                        if (auto p = life.lock(); p && p->panel != nullptr) {
                            p->panel->ApplyDevices(show, slot, table);
                            partDone(p->panel);
                        }
                    },
                    true);
        });
    } else {
        // A station without a device table has this part counted as done, so the counters alone
        // end the refresh.
        ++mRefreshParts;
    }

    // The counters on the database thread.
    auto* manager = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    // A station without a number has no counter key; this part ends at once while the device part
    // carries on.
    if (manager == nullptr || e.number == 0) {
        partDone(this);
        return;
    }
    // Counters are stored under type and number, for example "TERMINAL_5".
    const std::string key = e.type + "_" + std::to_string(e.number);
    // The group of custom counters follows from mKeyLevel and is fixed before the read, so one
    // result never mixes two groups. The four counters lie in a row: in, out, bet, win.
    const int first = stations::FirstCustomCounter(mKeyLevel);
    manager->Submit<TGameDBSrv, CounterResult>(
        [key, first](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            CounterResult result;
            // The value starts at 0 and the return of GetCounter is not looked at, so a counter
            // that delivers nothing counts as 0.
            auto read = [&](int id) {
                int64_t value = 0;
                p->GetCounter(key, id, &value, nullptr);
                return value;
            };
            result.cashable = read(11);
            result.restricted = read(10);
            result.nonRestricted = read(12);
            // Adds up counters 10 to 15, the three credits above among them; the labels show those
            // three, the profit needs the whole.
            for (int id = 10; id <= 15; ++id)
                result.creditTotal += read(id);
            result.payin = read(first);
            result.payout = read(first + 1);
            result.bet = read(first + 2);
            result.win = read(first + 3);
            counterspage::ReadOpening(p, key, first, result.period);
            result.reset = counterspage::ReadResetTime(p, key, first);
            result.read = true;
            return result;
        },
        CounterResult{},
        [life, show, slot, partDone](TaskOutcome outcome, const CounterResult& result) {
            if (gApplication == nullptr)
                return;
            // A failed read ends the refresh too; the labels keep what they showed.
            const bool read = outcome == TaskOutcome::Committed && result.read;
            gApplication->DeferToDraw(
                [life, show, slot, result, read, partDone] {
                    if (auto p = life.lock(); p && p->panel != nullptr) {
                        // A failed read leaves the labels alone, but the part is still reported as
                        // done, so the next interval tries again.
                        if (read)
                            p->panel->ApplyCounters(show, slot, result);
                        partDone(p->panel);
                    }
                },
                true);
        });
}

// Fills the labels of one slot from a finished read, if the show in which it was started is still
// the current one.
void TOtherStationsPanel::ApplyCounters(uint64_t show, int slot, const CounterResult& r)
{
    if (show != mShowNumber || slot < 0 || slot >= static_cast<int>(mSlots.size()))
        return;
    SlotView& v = *mSlots[static_cast<size_t>(slot)];
    // Passes over a label that the station does not have. The first amount set is the sum of the
    // three kinds: 1000 cashable, 200 restricted and 300 non-restricted credits show as 1500 in
    // money.
    auto set = [&](const char* key, const std::string& text) {
        if (TStyleLabel* l = v.Detail(key))
            l->SetText(text, 0);
    };
    set("credit", MoneyText(r.cashable + r.restricted + r.nonRestricted));
    set("cashable", MoneyText(r.cashable));
    set("restricted", MoneyText(r.restricted));
    set("nonrestricted", MoneyText(r.nonRestricted));
    set("payin", MoneyText(r.payin));
    set("payout", MoneyText(r.payout));
    set("bet", MoneyText(r.bet));
    set("win", MoneyText(r.win));
    // The profit as the periodic counters page works it out: In - Out - (balance - the balance
    // that stood at the group's last reset).
    counterspage::Block period = r.period;
    // The block arrives with the opening balance, and the live readings are filled in here. With
    // 10000 in, 6000 out, a balance of 1500 and an opening balance of 500 the profit is 10000 -
    // 6000 - (1500 - 500) = 3000.
    period.value[counterspage::Block::IN] = r.payin;
    period.value[counterspage::Block::OUT] = r.payout;
    period.value[counterspage::Block::BALANCE] = r.creditTotal;
    period.known[counterspage::Block::IN] = period.known[counterspage::Block::OUT] =
        period.known[counterspage::Block::BALANCE] = true;
    // Without a known opening balance no figure is shown, since one worked out from a missing
    // value would look like a real profit.
    if (period.ProfitKnown()) {
        const int64_t profit = period.Profit();
        set("profit", stations::ProfitText(profit, MoneyText(profit)));
    } else {
        set("profit", period.openingNotKept ? std::string(counterspage::kProfitNotKnown) : std::string("-"));
    }
    // Since when the group counts, as the periodic counters page says it.
    set("resetCaption", counterspage::ResetCaption(r.reset, Text(719, "Last reset at:")));
    set("reset", counterspage::ResetValue(r.reset, "-"));
}

// Writes all texts first, then fits the columns, then sets the spans. That order matters: fitting
// measures the new texts and may undo the spans.
void TOtherStationsPanel::ApplyDevices(uint64_t show, int slot, const stations::DeviceTable& t)
{
    if (show != mShowNumber || slot < 0 || slot >= static_cast<int>(mSlots.size()))
        return;
    TStyleListBox* box = mSlots[static_cast<size_t>(slot)]->devices.get();
    if (box == nullptr)
        return;
    for (int row = 0; row < stations::DeviceTable::kRows; ++row) {
        for (int col = 0; col < stations::DeviceTable::kColumns; ++col)
            box->SetCellText(col, row, t.cells[static_cast<size_t>(row)][static_cast<size_t>(col)], 0);
        box->SetCellAlignment(0, row, gcn::Graphics::LEFT);
        const stations::Shade shade = t.shade[static_cast<size_t>(row)];
        const gcn::Color colour = shade == stations::Shade::Red      ? gcn::Color(255, 0, 0)
                                  : shade == stations::Shade::Yellow ? gcn::Color(255, 255, 0)
                                                                     : gcn::Color(255, 255, 255);
        // Shades are applied to these two rows alone, on the name and the value. White is written
        // as well, so a row returns to normal once its shade does.
        if (row >= 12 && row <= 13) {
            box->SetCellColor(0, row, colour);
            box->SetCellColor(3, row, colour);
        }
        box->SetRowVisible(row, t.visible[static_cast<size_t>(row)]);
    }
    FitDeviceColumns(*box, t);
    // The readings' names and values span the empty cells beside them, so that "Cabinet
    // Temperature" and "45/60°C" read whole.
    for (int row = 0; row < stations::DeviceTable::kRows; ++row) {
        if (!IsReadingRow(t.cells[static_cast<size_t>(row)]))
            continue;
        // With column 0 at 5, column 3 at 200 and column 4 ending at 450, the name gets 195 pixels
        // and the value 250.
        const int valueX = box->GetCellX(3, 0);
        box->SetCellWidth(0, row, valueX - box->GetCellX(0, 0));
        box->SetCellWidth(3, row, box->GetCellX(4, 0) + box->GetCellWidth(4, 0) - valueX);
    }
    // The long bill version starts under the Type column and spans the row to the Version
    // column's end, beside its name under the Bills row's.
    const int versionX = box->GetCellX(1, 0);
    box->SetCellAlignment(1, kDeviceWideRow, gcn::Graphics::LEFT);
    box->SetCellWidth(1, kDeviceWideRow, box->GetCellX(4, 0) + box->GetCellWidth(4, 0) - versionX);
}

// ---------------------------------------------------------------- frames and actions

void TOtherStationsPanel::logic() { TSetupBase::logic(); }

// The panel's clockwork, run in each frame on the draw thread: button rights, clock, viewer state,
// and the refresh when it is due.
void TOtherStationsPanel::drawLogic(gcn::Graphics* graphics)
{
    if (!isVisible())
        return;
    UpdateLogButtons();
    ShowClock();
    // Viewers are polled and compared with the last known state, so it does not matter which path
    // opened or closed one.
    if (const bool open = IsAnyLogShown(); open != mLogOpen) {
        mLogOpen = open;
        UpdateSlotVisibility();
    }
    const uint32_t now = MyUtils::GetTicks();
    // The unsigned difference stays right when the tick counter wraps: from 4294967000 to 704 it
    // gives 1000.
    if (!mWaiting && (mRefreshTick == 0 || now - mRefreshTick >= kRefreshMs)) {
        // 0 is reserved for "due at once", so a tick that happens to be 0 is stored as 1. It is
        // stored before the start, so a turn skipped because of a busy refresh waits a full
        // interval.
        mRefreshTick = now == 0 ? 1 : now;
        StartStationRefresh();
    }
    TPanelBase::drawLogic(graphics);
}

void TOtherStationsPanel::draw(gcn::Graphics* graphics) { TSetupBase::draw(graphics); }

// Called in each frame but rewrites the label only when the minute changes, because the text shows
// no seconds.
void TOtherStationsPanel::ShowClock()
{
    const std::time_t now = MyUtils::GetNow();
    if (now / 60 == mClockMinute)
        return;
    mClockMinute = now / 60;
    char text[50] = {};
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, "%F %R", &local);
    mpOpenedLabel->SetText(text, 0);
}

// Leaves the image viewer alone; action closes that one itself, so that a press on its own button
// can keep it open.
void TOtherStationsPanel::HideAllLogs()
{
    for (auto& viewer : mViewers)
        if (viewer)
            viewer->Hide();
    if (mpRaravize)
        mpRaravize->Hide();
    UnmarkLogButtons();
}

void TOtherStationsPanel::UnmarkLogButtons()
{
    for (TStyleButton2* b : mLogButtons)
        if (b != nullptr)
            b->SetSelected(false);
}

// Counts the image viewer too, though it hangs on the parent and is not one of mViewers.
bool TOtherStationsPanel::IsAnyLogShown() const
{
    for (const auto& viewer : mViewers)
        if (viewer && viewer->isVisible())
            return true;
    if (mpRaravize && mpRaravize->isVisible())
        return true;
    return mpLastGames && mpLastGames->IsViewerShown();
}

// Expects a selected slot that has this button, with rights and directory already checked, as
// action does. It tests neither the index nor the pointer.
void TOtherStationsPanel::RunCommand(Command command, int target)
{
    const CommandDef& item = kCommandDefs[command];
    SlotView& v = *mSlots[static_cast<size_t>(mSelected)];
    TStyleConfirmButton2* button = v.commands[static_cast<size_t>(command)].get();
    // Starts as the requested number so that the log has one to show even if StationDirectory
    // leaves it unchanged.
    int shown = target;
    std::string why;
    const std::string dir = StationDir(v, &shown, &why);
    // Nothing is written without a directory; the reason then comes from StationDir, otherwise
    // from the failed write, and both end up in the same log line.
    const bool sent = !dir.empty() && stations::WriteCommandFile(dir, item.word, &why);
    // Success means that the file was written, not that the station has carried out the command.
    button->mConfirmedCaption = sent ? item.ok : item.failed;
    if (sent)
        Logf(2563, 0, "Command %s sent to Station%d", item.word, shown);
    else
        Logf(LOG_WARN, 0, "Station overview: command %s for station %d not sent: %s", item.word, shown, why.c_str());
}

// Handles a press in a fixed order: note what was open, close it, take over the selection, then
// try commands, the Image Log and the LOGS buttons, and finally the base class. The state must be
// noted first, because closing the viewers wipes it out.
void TOtherStationsPanel::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    auto selectedView = [this]() -> SlotView* {
        return mSelected >= 0 && mSelected < static_cast<int>(mSlots.size()) ? mSlots[static_cast<size_t>(mSelected)].get()
                                                                             : nullptr;
    };
    // A press on an inactive button selects nothing new; the radio button of the current station
    // is set again so that the display matches mSelected.
    if (id == "buttonDISABLED") {
        if (SlotView* v = selectedView(); v != nullptr && v->select)
            v->select->setSelected(true);
        return;
    }
    // What was open before this press: its own LOGS button closes it, Exit closes only it.
    TLogBase* wasOpen = nullptr;
    for (auto& viewer : mViewers)
        if (viewer && viewer->isVisible())
            wasOpen = viewer.get();
    // Unlike wasOpen this also covers the image viewer, which has no LOGS button.
    const bool anyWasShown = IsAnyLogShown();
    // Presses with these ids leave an open viewer as it is; any other press closes it.
    static const char* const kKeep[] = {"btnGambleRed", "btnGambleBlack", "btnAutoSpin", "btnSpin",
                                        "btnPayout",    "btnService",     "btnInfo",     "btnGameSelect"};
    if (std::none_of(std::begin(kKeep), std::end(kKeep), [&](const char* k) { return id == k; })) {
        HideAllLogs();
        // A press on the Image Log button must not close the viewer it is about to show.
        if (mpLastGames && !id.starts_with("btn2to1_1"))
            mpLastGames->HideViewer();
    }

    // 0 stands for no usable station: nothing is selected, or the selected entry has no number.
    // Commands and the Image Log are then refused with a message.
    int target = 0;
    const int before = mSelected;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        if (mSlots[i]->select && mSlots[i]->select->isSelected()) {
            mSelected = static_cast<int>(i);
            target = mSlots[i]->slot.entry.number;
            // Set on any press while a station is selected, so the figures are read again in the
            // next frame and not just after a change of station.
            mRefreshTick = 0;
            break;
        }
    }
    if (mSelected != before)
        UpdateSlotVisibility();

    SlotView* v = selectedView();
    for (int c = 0; c < kCommands; ++c) {
        if (id != kCommandDefs[c].id || v == nullptr)
            continue;
        TStyleConfirmButton2* b = v->commands[static_cast<size_t>(c)].get();
        // A hidden button can still be meant by its id, for instance from a key; the command is
        // then left alone.
        if (b == nullptr || !b->isVisible())
            break;
        if (target == 0) {
            ShowMessage("Error:", "Please select Station with upper buttons.", "Command NOT executed.", 3000);
            return;
        }
        // The rights of the key present now, whatever the buttons showed.
        if (!CommandAllowed(static_cast<Command>(c), *v) || !v->cmdDirExists) {
            Logf(LOG_WARN, 0, "Station overview: %s refused: the present key lacks the right", kCommandDefs[c].word);
            b->mConfirmedCaption = kCommandDefs[c].failed;
            return;
        }
        RunCommand(static_cast<Command>(c), target);
        return;
    }
    if (id == "btn2to1_1" && v != nullptr && v->imageLog && v->imageLog->isVisible() && mpLastGames) {
        if (!menushell::HasRight(kPanelRight) || !menushell::HasRight(3) || !v->cmdDirExists)
            return;
        if (target == 0) {
            ShowMessage("Error:", "Please select Station with upper buttons.", "Command NOT executed.", 3000);
        } else {
            // The station has to be set before the viewer is shown, so that it opens on the right
            // one.
            mpLastGames->SetStation(target, v->slot.entry.id);
            mpLastGames->ShowViewer();
        }
    }
    for (int k = 0; k < kLogEntries; ++k) {
        if (id != kLogButtons[k].id || !mLogButtons[static_cast<size_t>(k)]->isVisible())
            continue;
        TLogBase* viewer = mViewers[static_cast<size_t>(k)].get();
        // A second press on the button of the open viewer only closes it, which makes the LOGS
        // buttons toggles. A missing viewer or right ends the same way.
        if (viewer == nullptr || viewer == wasOpen || !LogEntryAllowed(static_cast<LogEntry>(k))) {
            HideAllLogs();
            break;
        }
        // The filter is set before Show, so the viewer starts with the selected station; a log
        // without the filter flag is shown as it is.
        if (kLogButtons[k].filter && v != nullptr)
            viewer->SetPlatformFilter(v->slot.entry.number, v->slot.entry.id);
        viewer->SetVisible(false);
        viewer->Show();
        // HideAllLogs removed the marks earlier in this press, so just the button of the viewer
        // now open is marked.
        mLogButtons[static_cast<size_t>(k)]->SetSelected(true);
        break;
    }
    // The base class gets the press only if no viewer was open before it and none is open now.
    if (!anyWasShown && !IsAnyLogShown())
        TSetupBase::action(event);
}

void TOtherStationsPanel::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(946, "Terminals in group"), 0);
    std::string heading;
    // Drops dashes and spaces and raises the rest to capitals, so "- Logs -" becomes "LOGS".
    for (char c : Text(933, "LOGS"))
        if (c != '-' && c != ' ')
            heading += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    mpLogsLabel->SetText(heading, 0);
    // Only the fixed buttons are renamed here; station widgets take their texts when they are
    // built at the next show.
    for (int k = 0; k < kLogEntries; ++k)
        mLogButtons[static_cast<size_t>(k)]->SetCaption(Text(kLogButtons[k].message, kLogButtons[k].caption), 0);
}

// ---------------------------------------------------------------- inspection

int TOtherStationsPanel::GetSlotCount() const { return static_cast<int>(mSlots.size()); }

// The bounds check that the getters below rely on: an index out of range gives null, also while
// the list is still being read and there are no slots.
const TOtherStationsPanel::SlotView* TOtherStationsPanel::GetSlot(int i) const
{
    return i >= 0 && i < static_cast<int>(mSlots.size()) ? mSlots[static_cast<size_t>(i)].get() : nullptr;
}

TStyleRadioButton* TOtherStationsPanel::GetSelectButton(int i) const
{
    const SlotView* v = GetSlot(i);
    return v != nullptr ? v->select.get() : nullptr;
}

// Null has two meanings: no such slot, or a station built without this command, such as Payout on
// this station itself.
TStyleButton2* TOtherStationsPanel::GetCommandButton(int slot, Command command) const
{
    const SlotView* v = GetSlot(slot);
    return v != nullptr ? v->commands[static_cast<size_t>(command)].get() : nullptr;
}

TStyleButton2* TOtherStationsPanel::GetImageLogButton(int slot) const
{
    const SlotView* v = GetSlot(slot);
    return v != nullptr ? v->imageLog.get() : nullptr;
}

// Null when no image viewer could be made.
gcn::Widget* TOtherStationsPanel::GetLastGamesWidget() const
{
    return mpLastGames ? mpLastGames->ViewerWidget() : nullptr;
}

// Null for an entry that has no viewer; the entry itself is not range checked.
TLogBase* TOtherStationsPanel::GetViewer(LogEntry entry) const { return mViewers[static_cast<size_t>(entry)].get(); }

// The name is kept apart from the details, so it is handled before the lookup. Hidden labels
// return their text as well, and a missing slot or label gives an empty one.
std::string TOtherStationsPanel::GetDetailText(int slot, const std::string& which) const
{
    const SlotView* v = GetSlot(slot);
    if (v == nullptr)
        return "";
    if (which == "name")
        return v->name ? v->name->getCaption() : "";
    const TStyleLabel* l = v->Detail(which);
    return l != nullptr ? l->getCaption() : "";
}

// A missing label counts as not shown, so a station without details gives false and not an error.
bool TOtherStationsPanel::IsDetailShown(int slot, const std::string& which) const
{
    const SlotView* v = GetSlot(slot);
    if (v == nullptr)
        return false;
    const TStyleLabel* l = which == "name" ? v->name.get() : v->Detail(which);
    return l != nullptr && l->isVisible();
}

std::string TOtherStationsPanel::GetDateLine() const { return mpOpenedLabel->getCaption(); }

// Null for an unknown slot and for stations that are not standalone, which get no table.
TStyleListBox* TOtherStationsPanel::GetDeviceTable(int slot) const
{
    const SlotView* v = GetSlot(slot);
    return v != nullptr ? v->devices.get() : nullptr;
}

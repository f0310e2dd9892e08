/*
 * Shows the periodic counters of the station and the machine, and lets an attendant with the right
 * reset them. Reads and resets are submitted to the database manager and leave a pending result in
 * mFill or mReset; logic polls both each visible frame, so the GUI does not wait for the database.
 * A reset asked for during a round is held back until the round settles, and is dropped if the
 * rights go or the page closes first. After a finished reset the figures are read again. The
 * details button hides the page and opens the totals log through a short timed task.
 */
#include "menu/money/TCountersPanel.h"

#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/shell/ShellCommon.h"
#include "menu/MenuBoxOrigin.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

#include <algorithm>
#include <ctime>

namespace {

constexpr int kCountersReadAll = 15;
constexpr int kCountersReadAllWriteGroup = 15 | (4 << 4);
constexpr int kCountersQuendo = 8;
// Row tops of the two blocks on the full-height box, 30 apart. The index matches
// counterspage::Block::Row, except that row 0 shows the profit, which is worked out from the
// balance.
const int kStationRows[5] = {105, 135, 165, 195, 225};
const int kMachineRows[5] = {345, 375, 405, 435, 465};

// "BET" -> "Bet": upper-cased, then all but the first character lower-cased.
std::string CountersWord(const std::string& text)
{
    return MyUtils::ToLower(MyUtils::ToUpper(text, false), true);
}

// Gives the default when there is no application, no such parameter or a null value, so callers
// need no checks of their own.
int64_t CountersParamInt(const char* key, int64_t def)
{
    if (gApplication == nullptr)
        return def;
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(key, kCountersReadAll);
    return p != nullptr && !p->IsNull() ? p->AsInt(def) : def;
}

} // namespace

TCountersPanel::TCountersPanel(gcn::Container* parent, int x, int y, int width, int height)
    : TMenuPanelBase(parent, x, y, width, height)
{
    using menushell::MenuText;
    UseParentMessageBox();
    const gcn::Color white(255, 255, 255);

    int64_t fontSize = 15;
    if (gApplication != nullptr)
        if (wsfwk_sdl2::TAppParam* p = gApplication->GetOrSet("FONT_SZ_GLOBAL", "15", "Global FontSize",
                                                              "Font size [5..100]", kCountersReadAllWriteGroup, false);
            p != nullptr && !p->IsNull())
            fontSize = p->AsInt(15);
    // The page's font is ten above the global size, so the default 15 gives 25. mpFont owns it and
    // the labels get the bare pointer, so it has to live as long as they do.
    mpFont = stylecomp::OpenFont("AppFont.ttf", static_cast<int>(fontSize) + 10);
    if (!mpFont)
        Logf(LOG_WARN, 0, "Counters page: \"AppFont.ttf\" could not be opened; the default font is used");
    gcn::Font* font = mpFont.get();

    // The operator menu's box is shorter on a low screen; the rows follow it.
    const MenuRows boxRow(height);
    mpLblTitle = AddLabel(MenuText(902, "Periodic Counters"), 25, boxRow(25), 445, 23, white);
    mpLblTitle->setAlignment(gcn::Graphics::CENTER);
    for (int block = 0; block < 2; ++block) {
        const int* rows = block == 0 ? kStationRows : kMachineRows;
        for (int row = 0; row < 5; ++row) {
            TStyleLabel* caption = AddLabel(this, "", 30, boxRow(rows[row]), 165, 15, white, font);
            caption->setAlignment(gcn::Graphics::RIGHT);
            // A caption wider than its column ("Terminal Profit:" in the big font, or a longer
            // translation) is shrunk to it, never cut at its left edge.
            caption->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_TO_TEXT);
            // The long number is a placeholder; ShowData replaces it before the first figures
            // arrive.
            TStyleLabel* value = AddLabel(this, "9999999999.00", 136, boxRow(rows[row]), 310, 15, white, font);
            value->setAlignment(gcn::Graphics::RIGHT);
            value->SetLayoutModes(0, 7);
            mCaptions[block][row] = caption;
            mValues[block][row] = value;
        }
    }
    SetBlockCaptions();
    // The box's width (the line once ran 180 pixels past the box's right edge), centred in it; a
    // long date and time of the last reset is shrunk to it.
    mpLblLastReset = AddLabel(MenuText(719, "Last reset at:"), 10, boxRow(550), 460, 23, white);
    mpLblLastReset->setAlignment(gcn::Graphics::CENTER);
    mpLblLastReset->SetLayoutModes(TStyleLabel::SIZE_SHRINK, TStyleLabel::SIZE_TO_TEXT);
    mpLblDate = AddLabel("1.1.2000 00:00:00", 10, boxRow(740), 460, 23, white);
    mpLblDate->setAlignment(gcn::Graphics::CENTER);
    mpLblDate->SetLayoutModes(0, 7);

    const ButtonImageSet* images = &GetBigButtonImages();
    // The ids are the names action compares with. Keys of the player keyboard arrive under the
    // same names, which is why the buttons carry the key's label as well.
    mpBtnExit = AddButton("btnClear", MenuText(608, "Exit"), 16, boxRow(655), 140, 54, images, "[ CLR ]", white);
    mpBtnExit->mClickSound = "menu_back.wav";
    mpBtnReset = AddConfirmButton("btnRepeat", MenuText(714, "Reset"), 170, boxRow(655), 140, 54, images, "[ RPT ]", white);
    mpBtnReset->mClickSound = "menu_validate.wav";
    mpBtnDetails = AddButton("btnHelp", MenuText(1710, "Details.."), 324, boxRow(655), 140, 54, images, "[ HELP ]", white);
}

TCountersPanel::~TCountersPanel()
{
    // The pending task holds a bare pointer to this panel and would call ShowTotalsLog on a
    // destroyed object if it stayed queued.
    if (mpTotalsTask != nullptr && gApplication != nullptr)
        gApplication->RemoveTask(mpTotalsTask, true);
    mpTotalsTask = nullptr;
}

void TCountersPanel::SetBlockCaptions()
{
    using menushell::MenuText;
    for (int block = 0; block < 2; ++block) {
        mCaptions[block][0]->SetText(
            (block == 0 ? MenuText(1585, "Terminal Profit") : MenuText(1586, "Machine Profit")) + ":", 0);
        mCaptions[block][1]->SetText(MenuText(637, "PayIN") + ":", 0);
        mCaptions[block][2]->SetText(MenuText(639, "PayOUT") + ":", 0);
        mCaptions[block][3]->SetText(CountersWord(MenuText(1013, "BET")) + ":", 0);
        mCaptions[block][4]->SetText(CountersWord(MenuText(1012, "WIN")) + ":", 0);
    }
}

// Rewrites the fixed texts in the current language. The figures and the reset line are left alone,
// as they are written together with the data.
void TCountersPanel::SetCaptions()
{
    using menushell::MenuText;
    mpLblTitle->SetText(MenuText(902, "Periodic Counters"), 0);
    SetBlockCaptions();
    mpBtnReset->SetCaption(MenuText(714, "Reset"), 0);
    mpBtnExit->SetCaption(MenuText(608, "Exit"), 0);
    mpBtnDetails->SetCaption(MenuText(1710, "Details.."), 0);
}

// Without a game client there is no rate to convert with, so the number of credits is shown as it
// is, still with the currency's decimal places (2 if the parameter is missing).
std::string TCountersPanel::Money(int64_t credits) const
{
    auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    const double money = client != nullptr ? client->CreditsToMoney(credits) : static_cast<double>(credits);
    return MyUtils::FloatToStr(static_cast<int>(CountersParamInt("SYSTEM_CURRENCY_DECIMAL_PLACES", 2)), true, money);
}

// Builds the text for the operator log in the form "In 12.00, Out 3.00, Bet unknown, Win 0.50".
// The names follow the order in which ResetGroupInTask fills the array; a value of -1 reads
// "unknown".
std::string TCountersPanel::ClearedText(const counterspage::ClearedFigures& cleared) const
{
    static const char* const kNames[] = {"In", "Out", "Bet", "Win"};
    std::string text;
    for (size_t k = 0; k < cleared.size(); ++k) {
        if (k != 0)
            text += ", ";
        text += std::string(kNames[k]) + " " + (cleared[k] >= 0 ? Money(cleared[k]) : std::string("unknown"));
    }
    return text;
}

// Starts a fresh read of the page. It blanks the figures, writes the current time and submits the
// read; TakeFill shows the answer, either at once or in a later frame.
void TCountersPanel::ShowData()
{
    using menushell::MenuText;
    mpLblTitle->SetText(MenuText(902, "Custom Counters") + " [" + GetCurrency() + "]", 0);
    // Old figures are removed first, so that those of another key or period do not stand on the
    // page while the read runs or after it fails.
    for (auto& block : mValues)
        for (TStyleLabel* label : block)
            label->SetText(kUnknown, 0);
    mpLblLastReset->SetText(MenuText(719, "Last reset at:") + " " + kUnknown, 0);
    char date[50] = "";
    const std::time_t now = MyUtils::GetNow();
    std::tm local{};
    // Gives the same form as the reset time, for example "2026-12-25 18:22".
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(date, sizeof date, "%F %R", &local);
    mpLblDate->SetText(date, 0);

    auto* db = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    auto* counters = dynamic_cast<TCounterSystem*>(GetModule(&Shared::counterSystem));
    if (db == nullptr) {
        Logf(LOG_ERROR, 0, "Counters page: no database manager; the figures cannot be read");
        // An earlier read that is still pending is given up, so its answer cannot appear later.
        mFill.reset();
        return;
    }
    // Taken as local copies because the task runs on the DB thread, while the GUI may set another
    // key id on the panel in the meantime.
    const int32_t keyCounterId = mKeyCounterId;
    const std::string station = gApplication != nullptr ? gApplication->GetAppId() : std::string();
    // Assigning mFill also lets go of an earlier read: when ShowData is called twice in a row,
    // just the newer answer is shown.
    mFill = db->Submit<TGameDBSrv, counterspage::Figures>(
        [counters, keyCounterId, station](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                          IBPP::Ptr<IBPP::ITransaction>&) {
            return counterspage::ReadFigures(p, counters, keyCounterId, station);
        },
        counterspage::Figures());
    // The message has to be up before TakeFill is called: for a read that is already done,
    // TakeFill takes it down again, and the other way round it would stay on finished figures.
    ShowMessage("", MenuText(787, "Please wait..."), "", kFillMessageMs);
    // A task run in place (a caller on the DB thread) is done already.
    TakeFill();
}

void TCountersPanel::ShowFigures(const counterspage::Figures& figures)
{
    using counterspage::Block;
    for (int b = 0; b < 2; ++b) {
        const Block& block = b == 0 ? figures.station : figures.machine;
        auto& labels = mValues[b];
        if (block.ProfitKnown()) {
            // With In 1000, Out 400, a balance of 700 and an opening balance of 200 the profit is
            // 1000 - 400 - (700 - 200) = 100 and gets a "+". Zero stays without a sign, and a loss
            // brings its minus from Money.
            const int64_t profit = block.Profit();
            labels[0]->SetText((profit > 0 ? "+" : "") + Money(profit), 0);
        } else if (block.openingNotKept) {
            // Read as 0, the missing opening balance would show the old, wrong profit.
            labels[0]->SetText(counterspage::kProfitNotKnown, 0);
        } else {
            labels[0]->SetText(kUnknown, 0);
        }
        // Rows are judged one by one, so a single meter that failed shows as unknown beside its
        // good neighbours.
        for (int row = Block::IN; row <= Block::WIN; ++row)
            labels[row]->SetText(block.known[row] ? Money(block.value[row]) : std::string(kUnknown), 0);
    }
    std::string text = counterspage::ResetCaption(figures.reset, menushell::MenuText(719, "Last reset at:")) + " " +
                       counterspage::ResetValue(figures.reset, kUnknown);
    // The reason a profit shows "not known", under the figures.
    if (figures.station.openingNotKept || figures.machine.openingNotKept)
        text += std::string(" - ") + counterspage::kProfitKnownAfterReset;
    mpLblLastReset->SetText(text, 0);
}

// Polls the pending read without waiting. It returns at once when nothing is pending or the answer
// is still open, so it can be called on each frame.
void TCountersPanel::TakeFill()
{
    if (!mFill)
        return;
    const TaskOutcome outcome = mFill->Outcome();
    if (outcome == TaskOutcome::NotKnownYet)
        return;
    if (outcome == TaskOutcome::Committed) {
        // The group is logged as shown, not as resettable: counter id 2 gives 105-108, and so does
        // an id without a group of its own.
        const int32_t group = counterspage::ShownGroup(mKeyCounterId);
        Logf(LOG_INFO, 0, "Periodic counters page: meters %d-%d of counter id %d read for the station and the machine",
             group, group + 3, mKeyCounterId);
        ShowFigures(mFill->Value());
        HideMessage(false);
    } else {
        Logf(LOG_ERROR, 0, "Counters page: the counters could not be read");
        ShowMessage("ERROR", "The counters could not be read.", "", kErrorMessageMs);
    }
    // Released after success and failure alike, so that a result is shown and logged once and not
    // again on the next frame.
    mFill.reset();
}

// Tells whether a reset is allowed at this moment. The answer can change between a press and the
// reset itself, so it is asked again on the confirmed press and on each frame while a reset waits.
bool TCountersPanel::MayReset() const
{
    if (mMode != PERIODIC || counterspage::ResetGroup(mKeyCounterId) == 0)
        return false;
    auto* keys = menushell::KeySystem();
    return keys != nullptr && keys->HasRight(kRightResetPeriodic) && keys->IsAuthenticated(true);
}

// A round counts as in play while committed bets are not zero. Without a client or a ledger there
// is nothing to wait for, and the reset starts at once.
bool TCountersPanel::RoundInPlay() const
{
    auto* client = dynamic_cast<TAnyGameClient*>(GetModule(&Shared::gameClient));
    TBalanceManager* ledger = client != nullptr ? client->GetBalanceManager() : nullptr;
    return ledger != nullptr && !ledger->GetCommittedBets().IsZero();
}

// Entry point for a confirmed reset. It either submits the reset now or sets mResetWaiting, which
// logic watches. Example: with a bet of 10 placed and a win of 50 still to come, a reset in
// between would put the 10 in the old period and the 50 in the new one.
void TCountersPanel::RequestReset()
{
    if (!RoundInPlay()) {
        StartReset();
        return;
    }
    // Reset now, the round's bets stay in the period that ends and what settles them (the win or
    // the bets given back) falls in the new one: the new period would show a win of nothing it
    // played. The reset follows the round.
    if (!mResetWaiting)
        Logf(LOG_INFO, 0, "Periodic counters of counter id %d: reset waits for the round in play to settle",
             mKeyCounterId);
    // A further request while one is waiting adds no second reset and no second log line; it just
    // renews the name and the message.
    mResetWaiting = true;
    mResetBy = menushell::AttendantForLog();
    ShowResetWaits();
}

// Gives up a reset that has not been submitted yet. One already handed to the database is held in
// mReset and is not touched here.
void TCountersPanel::DropWaitingReset(const char* why)
{
    mResetWaiting = false;
    Logf(LOG_OPERATOR | LOG_WARN, 0,
         "Periodic counters of counter id %d were not reset: %s before the round in play settled; asked by %s",
         mKeyCounterId, why, mResetBy.c_str());
}

void TCountersPanel::ShowResetWaits()
{
    // The time is kept so that logic can put the message up again when its display time has run
    // out.
    mResetWaitShownAt = MyUtils::GetTicks64();
    ShowMessage("", kResetWaitsLine1, kResetWaitsLine2, kFillMessageMs);
}

// Brings the buttons in line with the mode, the key and the rights. The right to reset decides
// whether the button is seen, authentication whether it can be pressed. The setters are called on
// a change, not on each frame.
void TCountersPanel::ApplyButtons()
{
    auto* keys = menushell::KeySystem();
    const bool shown = mMode == PERIODIC && counterspage::ResetGroup(mKeyCounterId) != 0 && keys != nullptr &&
                       keys->HasRight(kRightResetPeriodic);
    const bool active = keys != nullptr && keys->IsAuthenticated(true);
    if (mpBtnReset->isVisible() != shown)
        mpBtnReset->setVisible(shown);
    // mResetStateKnown forces the first SetActive call, as the stored flag says nothing about the
    // button until it has been applied once.
    if (!mResetStateKnown || mResetActive != active) {
        mResetStateKnown = true;
        mResetActive = active;
        mpBtnReset->SetActive(active);
    }
    // A press from before the button could act never counts towards a confirmation.
    if (!(shown && active) && mpBtnReset->IsArmed())
        mpBtnReset->Disarm();
    const bool details = mMode != PERIODIC;
    if (mpBtnDetails->isVisible() != details)
        mpBtnDetails->setVisible(details);
}

// Runs the page frame by frame while it is visible. Finished reads and resets are taken first,
// then a waiting reset is decided. A hidden page takes no results; they stay pending until it is
// visible again.
void TCountersPanel::logic()
{
    if (!isVisible())
        return;
    ApplyButtons();
    TakeFill();
    TakeReset();
    if (mResetWaiting) {
        // The rights are checked before the round, so a reset whose attendant has lost them is
        // dropped even if the round settles in the same frame.
        if (!MayReset()) {
            DropWaitingReset("the rights went");
            HideMessage(false);
        } else if (!RoundInPlay()) {
            // Cleared before the submission, so that the next frame does not start the same reset
            // again.
            mResetWaiting = false;
            StartReset();
        } else if (MyUtils::GetTicks64() - mResetWaitShownAt >= static_cast<uint64_t>(kFillMessageMs)) {
            ShowResetWaits();   // the box says so for as long as the reset waits
        }
    }
    TMenuPanelBase::logic();
}

// Submits the reset to the database manager. It is called directly when no round is in play, or
// from logic once the round has settled.
void TCountersPanel::StartReset()
{
    if (mReset)
        return;   // one reset at a time
    auto* db = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    auto* counters = dynamic_cast<TCounterSystem*>(GetModule(&Shared::counterSystem));
    if (db == nullptr || counters == nullptr) {
        ShowMessage("ERROR", "The counters were not reset.", "", kErrorMessageMs);
        return;
    }
    const int32_t keyCounterId = mKeyCounterId;
    // Taken now because the database may answer after the attendant's key is gone, and the log
    // entry still has to name someone.
    mResetBy = menushell::AttendantForLog();
    Logf(LOG_INFO, 0, "Periodic counters of counter id %d: reset requested", keyCounterId);
    mReset = db->Submit<TGameDBSrv, counterspage::ClearedFigures>(
        [counters, keyCounterId](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            counterspage::ClearedFigures cleared{{-1, -1, -1, -1}};
            // An id without a group has to end as a failure: returning normally would commit an
            // empty transaction and the page would report a reset that cleared nothing.
            if (counterspage::ResetGroupInTask(counters, keyCounterId, &cleared) != 0)
                throw RollbackTransaction("No reset group");
            return cleared;
        },
        counterspage::ClearedFigures{{-1, -1, -1, -1}});
    // Both values must be set before TakeReset, which may go straight on to measure how long the
    // answer has been outstanding.
    mResetStartedAt = MyUtils::GetTicks64();
    mResetWaitsForDb = false;
    TakeReset();
}

// Tells the attendant that the database is slow or away. It stays silent while the connection is
// up and kResetAnswerMs has not passed, so an ordinary quick reset shows no waiting message.
void TCountersPanel::ShowResetWaitsForDatabase()
{
    auto* db = dynamic_cast<TDBManager*>(GetModule(&Shared::dbManager));
    const uint64_t now = MyUtils::GetTicks64();
    const bool unanswered = db == nullptr || !db->IsConnected() || now - mResetStartedAt >= kResetAnswerMs;
    if (!unanswered)
        return;
    if (!mResetWaitsForDb) {
        // Nothing is lost: the reset is made once the database answers, and the page shows it then.
        Logf(LOG_OPERATOR | LOG_WARN, 0, "Periodic counters of counter id %d: reset waits for the database; asked by %s",
             mKeyCounterId, mResetBy.c_str());
        // From here on the log entry is not repeated for this reset; later calls just renew the
        // message once its display time has passed.
        mResetWaitsForDb = true;
    } else if (now - mResetWaitShownAt < static_cast<uint64_t>(kFillMessageMs)) {
        return;
    }
    mResetWaitShownAt = now;
    ShowMessage("", kResetWaitsDbLine1, kResetWaitsDbLine2, kFillMessageMs);
}

// Polls the pending reset and reports its end. StartReset calls it once for a task that is already
// done, logic on the frames after that.
void TCountersPanel::TakeReset()
{
    if (!mReset)
        return;
    const TaskOutcome outcome = mReset->Outcome();
    if (outcome == TaskOutcome::NotKnownYet) {
        ShowResetWaitsForDatabase();
        return;
    }
    // The figures are copied out before the handle is released. With mReset empty, StartReset
    // accepts a new request again.
    const counterspage::ClearedFigures cleared = mReset->Value();
    mReset.reset();
    mResetWaitsForDb = false;
    if (outcome == TaskOutcome::Committed) {
        // The figures first: the operator activity log's column shows the start of a line, and the
        // figures an auditor looks for must be in it.
        Logf(LOG_OPERATOR | LOG_INFO, 0, "Periodic counters reset: cleared %s; counter id %d, by %s",
             ClearedText(cleared).c_str(), mKeyCounterId, mResetBy.c_str());
        // Posted after the commit is known, so listeners do not hear of a reset that was rolled
        // back.
        menushell::PostValue("CountersSoftReset", 0);
        // A new read fetches the cleared meters and the new reset time from the database instead
        // of assuming zeros.
        ShowData();
    } else {
        Logf(LOG_OPERATOR | LOG_ERROR, 0, "Periodic counters of counter id %d were not reset; asked by %s",
             mKeyCounterId, mResetBy.c_str());
        ShowData();
        ShowMessage("ERROR", "The counters were not reset.", "", kErrorMessageMs);
    }
}

// Called by the timed task once its delay is over. The pointer is just forgotten, so that the
// destructor does not remove a task that has ended and a later press can queue a new one.
void TCountersPanel::ShowTotalsLog()
{
    mpTotalsTask = nullptr;   // the task manager deletes the finished task
    if (mpTotalsLog != nullptr)
        mpTotalsLog->Show();
}

// Handles the page's three commands, from its own buttons and from keyboard keys with the same
// ids. What it does not use goes on to the base class.
void TCountersPanel::action(const gcn::ActionEvent& event)
{
    if (!isVisible())
        return;
    const std::string& id = event.getId();
    if (id == "btnClear") {
        Hide();
        return;
    }
    if (id == "btnHelp") {
        Hide();
        // The log is built on the first use and kept, so its place and size come from the screen
        // as it was then.
        if (mpTotalsLog == nullptr) {
            // The log covers the screen as the menu's own totals do: a menu drawn as a window in
            // the middle of a smaller screen (820 wide at 102 on a 1024x768 one) would cut it, so
            // there it lies in the menu's parent, at most the screen's size.
            auto* area = dynamic_cast<gcn::Container*>(getParent());
            if (area != nullptr && area->getParent() != nullptr && area->getWidth() < area->getParent()->getWidth())
                area = dynamic_cast<gcn::Container*>(area->getParent());
            const int screenWidth = static_cast<int>(CountersParamInt("ScreenW", 0));
            const int screenHeight = static_cast<int>(CountersParamInt("ScreenH", 0));
            int lx = 0, ly = 0;
            if (screenWidth == 1920) {
                // Centres the log, 1280 wide, on the wide screen: (1920 - 1280) / 2 = 320.
                lx = 320;
                ly = LayoutVariant == kCountersQuendo ? 8 : 28;
            }
            // The log is at most 1280x1024 and shrinks with the screen: 1024x768 gives 1024x768. A
            // size that is not known (0) gives the full 1280x1024.
            mpTotalsLog = std::make_unique<TTotalsAllLog>(area, lx, ly, screenWidth > 0 ? std::min(1280, screenWidth) : 1280,
                                                          screenHeight > 0 ? std::min(1024, screenHeight) : 1024);
        }
        // A task that is still queued will show the log anyway, so a second press adds no other.
        if (mpTotalsTask == nullptr && gApplication != nullptr) {
            auto* task = new wsfwk_sdl2::TtthMember<TCountersPanel, void>(
                this, &TCountersPanel::ShowTotalsLog, kTotalsDelayMs, wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                "TTotalsAllLog::Show, 30");
            // An accepted task belongs to the task manager; a refused one is still ours and has to
            // be deleted here.
            if (gApplication->AddTask(task, 0) == nullptr)
                delete task;
            else
                mpTotalsTask = task;
        }
        ShowMessage("", menushell::MenuText(787, "Please wait..."), "", kWaitMessageMs);
        return;
    }
    if (id == "btnRepeat") {
        // The rights as they are now, not as the last frame left them.
        ApplyButtons();
        if (mpBtnReset->isVisible()) {
            // The source tells the two cases apart. An event from the button itself is its
            // confirmed press and may reset; one from elsewhere is a key, which is passed to the
            // button so that it needs the same confirmation as a touch.
            if (event.getSource() == mpBtnReset) {
                // The button's confirmed press.
                if (MayReset())
                    RequestReset();
            } else if (mpBtnReset->IsActive()) {
                // The player keyboard's key presses the button like a touch: it arms it first.
                mpBtnReset->action(gcn::ActionEvent(mpBtnReset, mpBtnReset->getActionEventId()));
            }
            // With the button visible the event ends here, even if it could not act. With it
            // hidden, the key goes on to the base class.
            return;
        }
    }
    TMenuPanelBase::action(event);
}

// A button armed during an earlier visit must not let a single press confirm a reset now, so it is
// disarmed before the new read starts.
void TCountersPanel::OnShowBegin()
{
    menushell::PostValue("DigitalCountersShow", 0);
    mpBtnReset->Disarm();
    ShowData();
}

void TCountersPanel::OnHideBegin()
{
    // Hiding a page that is not visible posts nothing, so the hide message is not sent for a page
    // that was not on show.
    if (isVisible())
        menushell::PostValue("DigitalCountersHide", 0);
    // A waiting reset ends with the page, because logic no longer watches the round or the rights
    // once it is hidden.
    if (mResetWaiting)
        DropWaitingReset("the page closed");
}

// Block 0 is the station and 1 the machine; row 0 is the profit, followed by In, Out, Bet and Win.
// An index outside these ranges gives an empty text.
std::string TCountersPanel::GetShownValue(int block, int row) const
{
    return block >= 0 && block < 2 && row >= 0 && row < 5 ? mValues[block][row]->getCaption() : std::string();
}

std::string TCountersPanel::GetShownCaption(int block, int row) const
{
    return block >= 0 && block < 2 && row >= 0 && row < 5 ? mCaptions[block][row]->getCaption() : std::string();
}

std::string TCountersPanel::GetShownTitle() const { return mpLblTitle->getCaption(); }
std::string TCountersPanel::GetShownLastReset() const { return mpLblLastReset->getCaption(); }
std::string TCountersPanel::GetShownDate() const { return mpLblDate->getCaption(); }

/*
 * Shows a panel that sends wheel and cylinder commands to the master and displays the cylinder's
 * state and the master's log. A press goes from action, in two cases by way of PressAgain, to
 * Send, which picks the call on the current link; logic refreshes the buttons and the status list
 * each frame. The two calls that wait for an answer, the log fetch and Continue, run one after
 * another on a worker thread, and their results return through gApplication->Defer. Those deferred
 * results check mAlive before they touch the panel.
 */
#include "menu/machine/TCylinderControl.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterGameState.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "menu/machine/MasterLogFeed.h"
#include "menu/machine/TTmpPanel.h"

#include <guichan/actionevent.hpp>
#include <guichan/graphics.hpp>

namespace machine {
namespace {

const gcn::Color kControlWhite(0xFFFFFF);
const gcn::Color kWarningRed(0xFF0000);
constexpr int kButtonW = 80;
constexpr int kButtonH = 54;

// One command button: its action id, the message id and English text of its caption, its position,
// and the name logged when its command is sent. The index in kButtons is also the index in
// mCommandButtons, so the order of the rows carries meaning.
struct ButtonRow {
    const char* id;
    int messageId;
    const char* english;
    int x, y;
    const char* signal;   // the log line's signal name
};
// The 17 command buttons in the order the frame's logic switches them.
constexpr ButtonRow kButtons[17] = {
    {"btn3", 604, "C Open", 50, 280, "OPEN_COUPOLA"},
    {"btn2", 657, "C Stop", 140, 280, "STOP_COUPOLA"},
    {"btn1", 603, "C Close", 230, 280, "CLOSE_COUPOLA"},
    {"btn6", 658, "Swallow", 50, 100, "RAISE_DRUM"},
    {"btn5", 659, "Blow", 50, 170, "BLOW"},
    {"btn9", 630, "G Pause", 230, 100, "GAME_PAUSE"},
    {"btn8", 629, "G Resume", 230, 170, "GAME_RESUME"},
    {"btn15", 607, "Continue", 320, 100, "GAME_CONTINUE"},
    {"btn20", 661, "Reset SA", 320, 170, "GAME_RESET_SA"},
    {"btn13", 656, "MS", 50, 526, "MOTOR_SPEED_0"},
    {"btn16", 656, "MS", 140, 526, "MOTOR_SPEED_1"},
    {"btn19", 656, "MS", 230, 526, "MOTOR_SPEED_2"},
    {"btn22", 656, "MS", 320, 526, "MOTOR_SPEED_3"},
    {"btn25", 656, "MS", 50, 580, "MOTOR_SPEED_4"},
    {"btn28", 656, "MS", 140, 580, "MOTOR_SPEED_5"},
    {"btn31", 656, "MS", 230, 580, "MOTOR_SPEED_6"},
    {"btn34", 656, "MS", 320, 580, "MOTOR_SPEED_7"},
};
// The index ranges into kButtons: 0 to 2 are the cupola buttons, 3 to 8 the game commands, 9 to 16
// the motor speeds. The speed sent is the index minus kFirstSpeed, so "btn22" at index 12 sends
// speed 3. A row moved or inserted changes these meanings.
constexpr size_t kCupolaButtons = 3;
constexpr size_t kFirstSpeed = 9;
// The buttons' column ends at 400 (and the titles and the status list with it); the console
// starts right of it.
constexpr int kConsoleLeft = 410;
constexpr int kStatusRows = 15;
// The list's cells start 1 + 5 lines below its top and end 5 above its bottom.
constexpr int kStatusListMargins = 10;
// The frame's address lines ("IP: ...") take the bottom right corner's last lines.
constexpr int kStatusBottomGap = 40;

// Rows 0, 5 and 10 are blank spacers that part the groups. RefreshStatus writes the values by row
// number, so a row added or moved here has to be moved there too.
const char* const kStatusCaptions[15] = {"",        "BLOW:",    "BALL:",  "COVER:",   "DOOR:",
                                         "",        "SLOT :",   "SLOT/S:", "M.REG:",  "M.SPEED:",
                                         "",        "WIN NUM:", "SPINS:", "ERROR:",   "SERIAL:"};
// What the value column shows until the first RefreshStatus. A nullptr marks a spacer row: the
// constructor gives it neither a value nor an alignment.
const char* const kStatusStart[15] = {nullptr, "OFF", "IN EJECT", "CLOSED", "CLOSED", nullptr, "0", "0",
                                      "0",     "0",   nullptr,    "0",      "0",      "0",      "0"};

// Returns nullptr for an id without a button, such as "btn14" and "btn21", which Send therefore
// handles before it looks here.
const ButtonRow* RowOf(const std::string& id)
{
    for (const ButtonRow& row : kButtons)
        if (id == row.id)
            return &row;
    return nullptr;
}

} // namespace

// Builds the widgets, the paused log task and the worker thread. The buttons are made without
// captions, so SetCaptions has to come last, when every title and button it writes to exists.
TCylinderControl::TCylinderControl(gcn::Container* parent, int x, int y, int width, int height, LinkSource links)
    : TSetupBase(parent, x, y, width, height), mLinks(std::move(links))
{
    mNoRefreshOnShow = true;
    // The console of the master's log, where the screen size puts it, kept inside the panel beside
    // the buttons: the screen's rectangle taken from the panel's corner ran half off the screen.
    int screenW = 0;
    // Without an application the width stays 0 and there is no log task, but the panel is still
    // built.
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* p = gApplication->GetParam("ScreenW", 15);
        screenW = p != nullptr ? static_cast<int>(p->AsInt(0)) : 0;
    }
    // The status place is worked out before the console, because on a short panel the status list
    // takes the bottom of the console's column and consoleBottom limits the console's height.
    const StatusPlace status = PlaceStatus(height);
    const TTmpPanel::Rect r = TTmpPanel::FitInto(TTmpPanel::RectFor(screenW), width, status.consoleBottom, kConsoleLeft);
    mpConsoleSurface = new TTmpPanel(this, r.x, r.y, r.w, r.h);
    mpConsoleSurface->setVisible(false);
    mpConsoleSurface->OpenConsole(MyUtils::GetResourcePath() + "/ConsoleFont.png");
    if (gApplication != nullptr) {
        auto* task = new wsfwk_sdl2::TtthMember<TCylinderControl, void>(
            this, &TCylinderControl::FetchLogHistory, kLogPeriodMs, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
            "TCylinderControl::FetchLogHistory, 1000");
        // AddTask takes the task over only when it returns a pointer; after nullptr it is still
        // ours to delete, and the panel runs without the log feed. The task starts paused, since
        // OnShowBegin restarts it.
        mpLogTask = gApplication->AddTask(task, 0);
        if (mpLogTask == nullptr)
            delete task;
        else
            mpLogTask->Pause();
    }

    mpTitleLabel->SetText(Text(916, "Game Control"), 0);
    auto title = [this](int id, const char* english, int ty, int tx = 50) {
        TStyleLabel* label = AddLabel(Text(id, english), tx, ty, 350, 30, kControlWhite);
        label->setAlignment(gcn::Graphics::CENTER);
        return label;
    };
    mpGameControlTitle = title(915, "....Game control....", 60);
    // Makes the button at table index i and stores it at the same index. substr(3) drops the "btn"
    // of the id, so "btn15" is labelled "[ 15 ]".
    auto button = [this](size_t i) {
        const ButtonRow& row = kButtons[i];
        const std::string id = row.id;
        mCommandButtons[i] = AddButton(id, "", row.x, row.y, kButtonW, kButtonH, &GetSmallButtonImages(),
                                       "[ " + id.substr(3) + " ]", kControlWhite);
    };
    for (size_t i = 3; i < kFirstSpeed; ++i)
        button(i);
    mpCupolaTitle = title(948, "....Cupola control....", 240);
    for (size_t i = 0; i < kCupolaButtons; ++i)
        button(i);
    mpDoorWarningLabel = AddLabel(Text(949, "All doors must be closed to open cupola cover!"), 50, 320, 350, 60,
                                  kWarningRed);
    mpDoorWarningLabel->setAlignment(gcn::Graphics::CENTER);
    mpDoorWarningLabel->setVisible(false);
    mpMotorSpeedTitle = title(950, "....Motor speed....", 486);
    for (size_t i = kFirstSpeed; i < 17; ++i)
        button(i);
    mpCylinderStatusTitle = title(913, "....Cylinder status....", status.titleY, status.x);
    mpSaveButton->setVisible(false);

    mpStatusList = new TStyleListBox(this, status.x + 40, status.listY, 310, status.listHeight, 2, kStatusRows, 1, 5);
    mpStatusList->setVisible(true);
    mpStatusList->setOpaque(false);
    // Writes the fixed captions once; later only column 1 changes.
    for (int row = 0; row < 15; ++row) {
        mpStatusList->SetCellText(0, row, kStatusCaptions[row], 0);
        if (kStatusStart[row] != nullptr) {
            mpStatusList->SetCellText(1, row, kStatusStart[row], 0);
            mpStatusList->SetCellAlignment(0, row, gcn::Graphics::LEFT);
            mpStatusList->SetCellAlignment(1, row, gcn::Graphics::CENTER);
        }
    }
    // Started once the widgets exist. The thread sleeps in WorkerLoop until RunOnWorker queues a
    // job or the destructor stops it.
    mWorker = std::thread([this] { WorkerLoop(); });
    SetCaptions();
}

// Chooses between two layouts by the height each status row would get. The first leaves the list
// height - 700 lines: a panel 1080 high gives 380, and 370 without the margins, a little over 24
// for each of the 15 rows. If that is below kStatusRowMin the second layout is used.
TCylinderControl::StatusPlace TCylinderControl::PlaceStatus(int height)
{
    const StatusPlace below{50, 650, 670, height - 700, height};
    if (below.listHeight >= kStatusRows * kStatusRowMin + kStatusListMargins)
        return below;
    // Under the motor speed buttons a short panel leaves the rows a few lines each: the status takes
    // the bottom of the console's column instead, its rows as tall as they need.
    const int listHeight = kStatusRows * kStatusRowMin + kStatusListMargins;
    // Reckoned upwards from the bottom edge: the gap for the address lines, then the list, the
    // title 20 above the list, and the console's end 30 above the list, which keeps 10 lines
    // between console and title.
    const int listY = height - kStatusBottomGap - listHeight;
    return {kConsoleLeft, listY - 20, listY, listHeight, listY - 30};
}

// The order matters: mAlive is cleared first, so a result already deferred returns without using
// the panel, then the worker is joined before the widgets go. The join waits for a job in
// progress, so closing can take as long as the master's answer; jobs still queued are dropped.
TCylinderControl::~TCylinderControl()
{
    *mAlive = false;
    {
        std::lock_guard<std::mutex> lock(mJobsMutex);
        // Set under the mutex, so that the worker cannot miss it between testing its wait
        // condition and falling asleep.
        mStopping = true;
    }
    mJobsWake.notify_all();
    if (mWorker.joinable())
        mWorker.join();
    if (gApplication != nullptr && mpLogTask != nullptr)
        gApplication->RemoveTask(mpLogTask, true);
    if (mpStatusList != nullptr) {
        remove(mpStatusList);
        delete mpStatusList;
    }
    if (mpConsoleSurface != nullptr)
        delete mpConsoleSurface;
}

// A link source given to the constructor comes first; otherwise the link is the wheel manager's
// current one. The result is null when there is no manager, and callers fetch it anew for each use
// instead of keeping it.
MasterLinkPtr TCylinderControl::Link() const
{
    if (mLinks)
        return mLinks();
    // The panels' shared module lookup: no search by name in the frame's path.
    auto* wheels = dynamic_cast<TRNGManager*>(GetModule(&Shared::rngManager));
    return wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
}

// Without a key system every right is refused, so no command can be sent.
bool TCylinderControl::HasRight(int position) const
{
    auto* keys = dynamic_cast<TAdminKeySystem*>(Common().adminKeySystem);
    return keys != nullptr && keys->HasRight(position, 0);
}

// Both ends count: phases 24 and 40 lock the commands, 23 and 41 do not. logic and action share
// this test, so the buttons and the two ids without a button obey the same range.
bool TCylinderControl::PhaseLocks(int phase)
{
    return phase >= 24 && phase <= 40;
}

bool TCylinderControl::PhaseLocksCommands() const
{
    MasterLinkPtr link = Link();
    return PhaseLocks(whclient_GetPhase(link.get()));
}

// Returns nullptr for an unknown id, which action treats like a button that cannot be pressed.
TStyleButton2* TCylinderControl::GetButton(const std::string& id) const
{
    for (size_t i = 0; i < 17; ++i)
        if (id == kButtons[i].id)
            return mCommandButtons[i];
    return nullptr;
}

// A result of zero or more counts as sent; a negative one is logged with its code.
void TCylinderControl::LogSent(const std::string& signal, int result)
{
    if (result >= 0)
        Logf(kLogLevel, 0, "%s signal sent to wheelhost.", signal.c_str());
    else
        Logf(kLogLevel, 0, "%s signal NOT sent to wheelhost (code %d).", signal.c_str(), result);
}

// Queues a job for the worker thread. mPending goes up before the job is visible to the worker and
// comes down only in the job's deferred result, so it counts work whose outcome has not yet been
// handled.
void TCylinderControl::RunOnWorker(std::function<void()> job)
{
    ++mPending;
    {
        std::lock_guard<std::mutex> lock(mJobsMutex);
        mJobs.push_back(std::move(job));
    }
    mJobsWake.notify_one();
}

// Runs the jobs one at a time in the order queued. A Continue can therefore wait behind a log
// fetch that is still in progress.
void TCylinderControl::WorkerLoop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mJobsMutex);
            mJobsWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            // Tested before the queue is read, so a stop wins over waiting jobs.
            if (mStopping)
                return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        // Called after the lock is released; otherwise RunOnWorker would block its caller for as
        // long as the job waits for the master.
        job();
    }
}

// Sends the command of an id to the master and logs the outcome. The game control right is read
// here, at the moment of sending, and covers every command; the cupola commands need their own
// right as well, which action checks. The phase is not tested here, so callers must have done
// that.
void TCylinderControl::Send(const std::string& id)
{
    if (!HasRight(kRightGameControl)) {
        Logf(LOG_WARN, 0, "Game control: \"%s\" refused: the present key lacks the right", id.c_str());
        return;
    }
    MasterLinkPtr link = Link();
    MasterLinkClient* l = link.get();
    if (id == "btn14") {
        LogSent("GAME_START", whclient_GameStart(l));
        return;
    }
    if (id == "btn21") {
        LogSent("GAME_RESTART", whclient_RestartGame(l));
        return;
    }
    const ButtonRow* row = RowOf(id);
    if (row == nullptr)
        return;
    const std::string signal = row->signal;
    if (id == "btn3")
        LogSent(signal, whclient_OpenCylinder(l));
    else if (id == "btn2")
        LogSent(signal, whclient_StopCylinderDoor(l));
    else if (id == "btn1")
        LogSent(signal, whclient_CloseCylinder(l));
    else if (id == "btn6")
        LogSent(signal, whclient_RaiseDrum(l));
    else if (id == "btn5")
        LogSent(signal, whclient_StartBlow(l, 2000, 255));
    else if (id == "btn9")
        LogSent(signal, whclient_PauseSA(l));
    else if (id == "btn8")
        LogSent(signal, whclient_ResumeSA(l));
    else if (id == "btn20")
        LogSent(signal, whclient_ResetSA(l));
    else if (id == "btn15") {
        // Waits for the master's answer: on the worker, one at a time.
        if (mContinuing.exchange(true)) {
            Logf(LOG_WARN, 0, "Game control: Continue is still waiting for the master");
            return;
        }
        // The right is read now, on the caller's thread, and only the resulting mode goes to the
        // worker. The job also captures link rather than the raw pointer l, so it holds a copy of
        // its own while it waits.
        const int mode = HasRight(kRightContinueConfirm) ? 2 : 1;
        std::weak_ptr<bool> alive = mAlive;
        RunOnWorker([this, link, mode, alive] {
            const int result = whclient_GameContinue(link.get(), mode);
            auto done = [this, result, alive] {
                if (alive.expired() || !*alive.lock())
                    return;
                LogSent("GAME_CONTINUE", result);
                // Cleared only once the result is handled, so a second Continue is refused from
                // the press until then.
                mContinuing = false;
                --mPending;
            };
            if (gApplication != nullptr)
                gApplication->Defer(done, true);
        });
    } else {
        for (size_t i = kFirstSpeed; i < 17; ++i)
            if (id == kButtons[i].id)
                LogSent(signal, whclient_SetMotorSpeed(l, static_cast<int>(i - kFirstSpeed), 255));
    }
}

// Sends a command only at its second press. The first press arms the flag of that command (0 for
// "btn21", 1 for "btn20") and disarms the other, so pressing "btn20", then "btn21", then "btn20"
// sends nothing and leaves "btn20" armed. logic disarms both once kConfirmMs has passed, the time
// for which the message is shown.
void TCylinderControl::PressAgain(const std::string& id, int flag)
{
    if (mConfirmArmed[static_cast<size_t>(flag)]) {
        mConfirmArmed = {};
        mConfirmTime = 0;
        Send(id);
        return;
    }
    mConfirmArmed = {};
    mConfirmArmed[static_cast<size_t>(flag)] = true;
    ShowMessage("", Text(727, "Press again while this message is visible..."), "", static_cast<int>(kConfirmMs));
    mConfirmTime = MyUtils::GetTicks();
}

// Decides whether a press may go on to Send. For the visible buttons the phase gate is their
// active state, which logic keeps up to date.
void TCylinderControl::action(const gcn::ActionEvent& event)
{
    if (!IsShownOnScreen())
        return;
    const std::string& id = event.getId();
    if (id == "btnClear") {
        TMenuPanelBase::Hide();
        return;
    }
    // Keys 14 and 21 have no button, but start and restart are no less a command while the
    // master's round runs: they obey the same phase gate as the buttons, read now.
    if (id == "btn14" || id == "btn21") {
        if (PhaseLocksCommands()) {
            Logf(LOG_WARN, 0, "Game control: \"%s\" refused while the master's round runs", id.c_str());
            return;
        }
        if (id == "btn14")
            Send(id);
        else
            PressAgain(id, 0);
        return;
    }
    TStyleButton2* button = GetButton(id);
    if (button == nullptr || !button->IsActive() || !button->isVisible())
        return;
    // OnShowBegin sets the visibility of these buttons only when the panel is shown, so the right
    // is asked again here in case the key has changed since.
    const bool cupola = id == "btn1" || id == "btn2" || id == "btn3";
    if (cupola && !HasRight(kRightCupola))
        return;
    if (id == "btn20")
        PressAgain(id, 1);
    else
        Send(id);
}

// Copies the master's cylinder state into the value column. The numbers used with set are the rows
// of kStatusCaptions.
void TCylinderControl::RefreshStatus(MasterLinkClient* link)
{
    auto set = [this](int row, const std::string& text) {
        // Writes a cell only when its text differs, since this runs every frame.
        if (mpStatusList->GetCellText(1, row) != text)
            mpStatusList->SetCellText(1, row, text, 0);
    };
    // One copy of the cylinder's items: the rows show one answer of the master, never the start
    // of one and the rest of the next, which the link may take in between.
    MasterCylinderState cylinder;
    const bool linked = whclient_GetCylinderState(link, cylinder);
    // Without a link every bit reads as false, so the rows show "OFF" and "CLOSED".
    auto bit = [&](MasterCylinderState::StatusBit b) { return linked && cylinder.Status(b); };
    set(1, bit(MasterCylinderState::kBlowOn) ? "ON" : "OFF");
    // The later tests win: with both the eject and the rotating bit set the row reads "ROTATING".
    // With none of the three set, or no link, mBallText keeps the last known place.
    if (bit(MasterCylinderState::kBallInEject))
        mBallText = "IN EJECT";
    if (bit(MasterCylinderState::kBallRotating))
        mBallText = "ROTATING";
    if (bit(MasterCylinderState::kBallOnWheel))
        mBallText = "ON WHEEL";
    set(2, mBallText);
    set(3, bit(MasterCylinderState::kCoverOpen) ? "OPENED" : "CLOSED");
    set(4, bit(MasterCylinderState::kDoorOpen) ? "OPENED" : "CLOSED");
    // Without a link the signed rows read -1, the 8-bit ones 255 and the 16-bit ones 65535.
    auto row = [linked](unsigned value, const char* none) { return linked ? std::to_string(value) : std::string(none); };
    set(6, row(cylinder.slot, "-1"));
    set(7, row(cylinder.slotRate, "-1"));
    set(8, row(cylinder.motorRegister, "255"));
    set(9, row(cylinder.motorSpeed, "255"));
    set(11, row(cylinder.winNumber, "-1"));
    set(12, row(cylinder.spins, "65535"));
    set(13, row(cylinder.error, "255"));
    set(14, row(cylinder.serial, "65535"));
}

// Runs the frame's work while the panel is on screen: ends an expired confirmation, sets the
// buttons by phase and refreshes the status list.
void TCylinderControl::logic()
{
    if (!IsShownOnScreen())
        return;
    // A mConfirmTime of 0 means that no command is armed.
    if (mConfirmTime != 0 && MyUtils::GetTicks() - mConfirmTime > kConfirmMs) {
        mConfirmArmed = {};
        mConfirmTime = 0;
    }
    MasterLinkPtr link = Link();
    const int16_t phase = whclient_GetPhase(link.get());
    const int16_t detail = whclient_GetPhaseDetail(link.get());
    const bool busy = PhaseLocks(phase);
    for (TStyleButton2* button : mCommandButtons)
        if (button->IsActive() == busy)
            button->SetActive(!busy);
    // True in phase 81 when bits 0x01 and 0x10 of the detail are both clear: a detail of 0x20
    // raises the warning, 0x10 or 0x21 does not.
    const bool doorOpen = phase == 81 && (detail & 0x11) == 0;
    mpDoorWarningLabel->setVisible(doorOpen);
    // Has to follow the loop above. Phase 81 is outside the locked range, so that loop activates
    // every button, and these three are then switched off again. When the condition ends, the same
    // loop brings them back on the next frame.
    if (doorOpen)
        for (size_t i = 0; i < kCupolaButtons; ++i)
            mCommandButtons[i]->SetActive(false);
    RefreshStatus(link.get());
    TSetupBase::logic();
}

// Called by the periodic log task. It only queues the fetch, because the call may wait up to
// kLogWaitMs for the answer; the lines are printed in the deferred part.
void TCylinderControl::FetchLogHistory()
{
    if (mFetching.exchange(true))
        return;   // the last fetch is still waiting: this period is skipped
    MasterLinkPtr link = Link();
    std::weak_ptr<bool> alive = mAlive;
    RunOnWorker([this, link, alive] {
        std::string answer = whclient_PopLogHistory(link.get(), kLogWaitMs);
        auto done = [this, answer = std::move(answer), alive] {
            if (alive.expired() || !*alive.lock())
                return;
            PrintLog(answer);
            // Cleared after printing, so one answer is on the console before the next fetch can
            // start.
            mFetching = false;
            --mPending;
        };
        if (gApplication != nullptr)
            gApplication->Defer(done, true);
    });
}

void TCylinderControl::PrintLog(const std::string& answer)
{
    for (const std::string& line : MasterLogLines(answer))
        mpConsoleSurface->Print(line);
}

void TCylinderControl::ShowConsole()
{
    mpConsoleSurface->ShowConsole();
}

// Also pauses the log task, so no new fetch starts while the panel is hidden. A fetch already
// queued still prints its lines. ShowConsole does not restart the task; OnShowBegin does.
void TCylinderControl::HideConsole()
{
    mpConsoleSurface->HideConsole();
    if (mpLogTask != nullptr)
        mpLogTask->Pause();
}

// Sets the poll interval for the cylinder state that RefreshStatus reads, shows the cupola buttons
// by the present key's right, and starts the log feed.
void TCylinderControl::OnShowBegin()
{
    whclient_SetCylinderPollInterval(Link().get(), kStatePeriodMs);
    const bool cupola = HasRight(kRightCupola);
    for (size_t i = 0; i < kCupolaButtons; ++i)
        mCommandButtons[i]->setVisible(cupola);
    ShowConsole();
    if (mpLogTask != nullptr)
        mpLogTask->Restart();
}

void TCylinderControl::OnHideBegin()
{
    HideConsole();
    // Puts the poll interval back to 0 only if the panel was visible, so hiding a panel that is
    // not shown leaves the link's interval alone.
    if (isVisible())
        whclient_SetCylinderPollInterval(Link().get(), 0);
}

// Sets every text again from the message table; the constructor uses it for the buttons' first
// captions.
void TCylinderControl::SetCaptions()
{
    TSetupBase::SetCaptions();
    mpTitleLabel->SetText(Text(916, "Game Control"), 0);
    mpGameControlTitle->SetText(Text(915, "....Game control...."), 0);
    mpCupolaTitle->SetText(Text(948, "....Cupola control...."), 0);
    mpMotorSpeedTitle->SetText(Text(950, "....Motor speed...."), 0);
    mpCylinderStatusTitle->SetText(Text(913, "....Cylinder status...."), 0);
    mpDoorWarningLabel->SetText(Text(949, "All doors must be closed to open cupola cover!"), 0);
    for (size_t i = 0; i < 17; ++i) {
        const ButtonRow& row = kButtons[i];
        std::string caption = Text(row.messageId, row.english);
        // The eight speed buttons share message 656, so the number tells them apart: index 9
        // becomes "MS 0" and index 16 "MS 7" with the English text.
        if (i >= kFirstSpeed)
            caption += " " + std::to_string(i - kFirstSpeed);
        mCommandButtons[i]->SetCaption(caption, 0);
    }
}

} // namespace machine

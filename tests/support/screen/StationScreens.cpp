#include "support/screen/StationScreens.h"

#include "app/FlavourTable.h"
#include "app/PlayerLayout.h"
#include "app/TRaravizeStandaloneApp.h"
#include "app/TSystemGUI.h"
#include "db/TDBManager.h"
#include "db/fb/IBPP.h"
#include "fwk/base/Utf8.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/TBets.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/gcn/TGui.h"
#include "jackpot/TJackpotClient.h"
#include "gui/comp/TStyleContainer.h"
#include "menu/config/TPlayBoardConfig.h"
#include "menu/config/TStakeSetup.h"
#include "menu/hostkeys/TKeyProgramm.h"
#include "menu/hostkeys/TKeyProperties.h"
#include "menu/jackpot/TJackpotConfigPanel.h"
#include "menu/jackpot/TJackpotSetup.h"
#include "menu/keyboard/TKeyboard.h"
#include "menu/logs/TLogBase.h"
#include "menu/logs/TTotalsAllLog.h"
#include "menu/machine/TCoinsConfig.h"
#include "menu/machine/TMachineConfig.h"
#include "menu/money/TCountersPanel.h"
#include "menu/money/TCreditPanel.h"
#include "menu/money/THoperControl.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/money/TPayoutEnd.h"
#include "menu/money/TPayoutPanel.h"
#include "menu/shell/TPanelMenu.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "menu/StationMenuLayer.h"
#include "menu/machine/TCylinderControl.h"
#include "menu/overlays/HelpTables.h"
#include "menu/overlays/THelpSystem2.h"
#include "menu/stations/TOtherStationsPanel.h"
#include "screen/board/BoardGeometry.h"
#include "sas/protocol/SASTicketCodes.h"
#include "screen/panel/TBottomPanel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/panels/TJackpotHistoryPanel.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "screen/panels/LastGamesViewerAdapter.h"
#include "screen/widgets/StatisticsBarWidget.h"
#include "menu/shell/TSetupPanel.h"
#include "menu/setup/TSetupBase.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "support/db/StationProgram.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/screen/ResultsStation.h"

#include "PanelParts.h"

#include <guichan/actionevent.hpp>
#include <guichan/basiccontainer.hpp>
#include <guichan/widget.hpp>

#include <SDL.h>
#include <SDL_ttf.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace screens {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (real time, at most ms) for a condition looked at every 100 ms: a look on the draw thread
// asks for a frame, and a frame of a moving screen is drawn again.
// ms on a quiet machine, stretched like every whole-program wait of the suite (the sanitizer
// builds, the run's load): the visit waits for a round, a film or a panel of the running station.
bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    stationtest::ProgramDeadline deadline(stationtest::ProgramBound(static_cast<unsigned>(ms)));
    while (!condition()) {
        if (deadline.Passed())
            return false;
        SleepMs(100);
    }
    return true;
}

using stationtest::ExecuteOnOwnConnection;

// A setting of the installation (a group, "GLOBAL" or "TERMINAL", or a station).
void Setting(const std::string& client, const std::string& name, const std::string& value)
{
    ExecuteOnOwnConnection("UPDATE OR INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE, ATTR_CAPTION) VALUES ('" +
                           client + "', '" + name + "', '" + value + "', '" + name + "') MATCHING (CLIENT_IP, ATTR_NAME)");
}

// The demo's installation as scripts/run.sh seeds it: the wheel, the currency, three denominations
// offered when the credit comes, two jackpot levels (the first a lucky-number one; here its lucky
// number is also shown while bets are open),
// the player's cash-out through the payout panel (CASH OUT opens it), the attendant's pay-in; the
// mouse as the touch screen with the identity calibration of the layout's size; no screen saver.
void SeedInstallation(const LayoutScreen& layout)
{
    const char* global[][2] = {
        {"RNG_SERVER", "WHEEL_1"},
        {"ACCOUNTING_CURRENCY", "EUR"},
        {"BILL_CREDIT_TO_CURRENCY", "100"},
        {"DENOMINATION_MODE", "1"},
        {"VIRTUAL_CREDIT_COEFF_1", "1"},
        {"VIRTUAL_CREDIT_COEFF_2", "2"},
        {"VIRTUAL_CREDIT_COEFF_3", "5"},
        {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "0"},
        {"JACKPOT_ENABLE", "2"},
        {"JACKPOT_AVAILABLE", "2"},
        {"J_LEVEL1_MODE", "1"},
        {"J_LEVEL1_MIN_BET_CENTS", "5"},
        // The round's lucky number shown while bets are open: the round's picture has the jackpot box
        // with its lucky level, the idle one without (the installation's default shows it at close).
        {"J_LEVEL1_LUCKY_WHILE_BETS_OPEN", "1"},
        {"J_LEVEL2_MODE", "0"},
        {"PAYOUT_BUTTON_DISABLED", "0"},
        {"ALLOW_PAYIN_BY_ATTENDANT", "1"},
    };
    for (const auto& row : global)
        Setting("GLOBAL", row[0], row[1]);
    Setting("TERMINAL", "TERMINAL_FLAVOUR", layout.key);
    Setting("TERMINAL", "TOUCH_TYPE", "0");
    Setting("TERMINAL", "SCREEN_SAVER", "0");
    Setting("TERMINAL", "KIOSK_MODE", "0");
    const int xs[2] = {(layout.width + 4) / 8, (7 * layout.width + 4) / 8};
    const int ys[2] = {(layout.height + 4) / 8, (7 * layout.height + 4) / 8};
    for (int n = 1; n <= 4; ++n) {
        Setting("TERMINAL", "TOUCH_CALIB_" + std::to_string(n) + "X", std::to_string(xs[(n - 1) % 2]));
        Setting("TERMINAL", "TOUCH_CALIB_" + std::to_string(n) + "Y", std::to_string(ys[(n - 1) / 2]));
    }
    ExecuteOnOwnConnection("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_TYPE_NUMBER, INSTANCE_STATUS, "
                           "INSTANCE_MAC_ADDRESS, INSTANCE_PHYSICAL_IP, INSTANCE_LISTEN_PORT, INSTANCE_SSH_PORT, "
                           "INSTANCE_SUPPORTED_FEATURES) VALUES ('BACKOFFICE_1', 'BACKOFFICE', 1, 'ONLINE', '02:00:00:00:00:b0', "
                           "'127.0.0.1', -1, -1, 'BACKOFFICE;') MATCHING (INSTANCE_ID)");
    // The wheel's history: the number bars and statistics show a played wheel, every number of the
    // wheel once but five that never came, then 9 four times, 22 three and 31 twice: the hot numbers
    // and the cold ones (a statistics window's) cannot be told alike.
    IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
    stationtest::SeedResults(connection, {32, 15, 19, 4, 21, 2, 25, 17, 34, 6,  27, 13, 36, 11, 30, 8,
                                          23, 10, 5,  24, 16, 0, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,
                                          9,  22, 31, 9,  22, 9},
                             1000, "WHEEL_1");
    connection->Disconnect();
}

// ---- the station --------------------------------------------------------------------------------

// The children of a library container (kept protected by the library).
struct ChildrenOf : gcn::BasicContainer {
    static const std::list<gcn::Widget*>& Get(gcn::BasicContainer* container)
    {
        return container->*(&ChildrenOf::mWidgets);
    }
};

// No panel of the tree is fading in or out (draw thread).
bool Settled(gcn::Widget* widget)
{
    if (!widget->isVisible())
        return true;
    if (auto* panel = dynamic_cast<TPanelBase*>(widget); panel != nullptr && (panel->IsShowing() || panel->IsHiding()))
        return false;
    if (auto* container = dynamic_cast<gcn::BasicContainer*>(widget))
        for (gcn::Widget* child : ChildrenOf::Get(container))
            if (!Settled(child))
                return false;
    return true;
}

bool ShownInAll(const gcn::Widget* widget)
{
    for (const gcn::Widget* w = widget; w != nullptr; w = w->getParent())
        if (!w->isVisible())
            return false;
    return true;
}

bool InsideAny(const gcn::Widget* widget, const std::vector<const gcn::Widget*>& layers)
{
    for (const gcn::Widget* w = widget; w != nullptr; w = w->getParent())
        if (std::find(layers.begin(), layers.end(), w) != layers.end())
            return true;
    return false;
}

// A message box of the tree shows, other than the layers' own (draw thread): a notice a moment ago's
// step brought up ("Please wait..." while a panel reads its rows), gone again a moment later.
bool BoxShown(gcn::Widget* widget, const std::vector<const gcn::Widget*>& layers)
{
    if (!widget->isVisible())
        return false;
    if (dynamic_cast<TMessageBox*>(widget) != nullptr)
        return !InsideAny(widget, layers);
    if (auto* container = dynamic_cast<gcn::BasicContainer*>(widget))
        for (gcn::Widget* child : ChildrenOf::Get(container))
            if (BoxShown(child, layers))
                return true;
    return false;
}

// The widget is on the screen as a person sees it (draw thread): shown with its parents and every
// panel it lies in at full opacity.
bool OnScreen(const gcn::Widget* widget)
{
    if (!ShownInAll(widget))
        return false;
    for (const gcn::Widget* w = widget; w != nullptr; w = w->getParent())
        if (auto* panel = dynamic_cast<const TPanelBase*>(w); panel != nullptr && panel->GetAlpha() < 255)
            return false;
    return true;
}


// The system GUI with a snapshot of the frame drawn after a request: the widgets and texts while
// the frame is composed, its pixels before it is presented.
class ScreenGui : public TSystemGUI {
public:
    void DrawWidgets() override
    {
        bool take = false;
        std::vector<const gcn::Widget*> layers;
        {
            std::lock_guard<std::mutex> guard(mLock);
            take = mWanted && !mFramed;
            layers = mLayers;
        }
        if (take) {
            // The picture is of a frame drawn after one that showed the screen already: a panel
            // opened a moment ago is on the screen, not on its way there.
            bool onScreen = GetTopContainer() != nullptr;
            for (const gcn::Widget* layer : layers)
                onScreen = onScreen && OnScreen(layer);
            std::lock_guard<std::mutex> guard(mLock);
            mFramesOnScreen = onScreen ? mFramesOnScreen + 1 : 0;
            take = mFramesOnScreen >= 2;
        }
        if (!take) {
            TSystemGUI::DrawWidgets();
            return;
        }
        mTaker.Begin();
        TSystemGUI::DrawWidgets();
        auto* gui = dynamic_cast<gcn::TGui*>(GetWidgetGui());
        screenfit::Snapshot snapshot;
        if (gui != nullptr && GetTopContainer() != nullptr)
            snapshot = mTaker.End(*gui, GetTopContainer(), layers, mWidth, mHeight);
        else
            mTaker.Abandon();
        std::lock_guard<std::mutex> guard(mLock);
        mSnapshot = std::move(snapshot);
        mSnapped = true;
    }

    void BeforePresent() override
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            if (!mWanted || !mSnapped || mFramed)
                return;
        }
        screenfit::Frame frame;
        frame.width = mWidth;
        frame.height = mHeight;
        frame.pixels.assign(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight), 0);
        const bool read = SDL_RenderReadPixels(GetRenderer(), nullptr, SDL_PIXELFORMAT_RGB888, frame.pixels.data(),
                                               mWidth * 4) == 0;
        std::lock_guard<std::mutex> guard(mLock);
        if (!read) {
            mSnapped = false;   // the next frame again
            return;
        }
        for (uint32_t& p : frame.pixels)
            p &= 0xffffff;
        mFrame = std::move(frame);
        mFramed = true;
        mDone.notify_all();
    }

    // Any thread: a frame drawn once the layers under check (none: the whole screen) were on the
    // screen for a frame already; false when none came in time (ms on a quiet machine, following the
    // load as every wait on the program does).
    bool Take(const std::vector<const gcn::Widget*>& layers, int width, int height, screenfit::Snapshot& snapshot,
              screenfit::Frame& frame, unsigned ms = 20000)
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mWanted = true;
            mSnapped = mFramed = false;
            mFramesOnScreen = 0;
            mLayers = layers;
            mWidth = width;
            mHeight = height;
        }
        stationtest::ProgramDeadline deadline(stationtest::ProgramBound(ms));
        std::unique_lock<std::mutex> lock(mLock);
        while (!mFramed) {
            lock.unlock();
            OnWindowSizeChanged();   // drawn and presented even when nothing changed
            lock.lock();
            if (mDone.wait_until(lock, std::min(deadline.End(), Clock::now() + std::chrono::milliseconds(200)),
                                 [this] { return mFramed; }))
                break;
            if (deadline.Passed()) {
                mWanted = false;
                return false;
            }
        }
        mWanted = false;
        snapshot = std::move(mSnapshot);
        frame = std::move(mFrame);
        return true;
    }

private:
    std::mutex mLock;
    std::condition_variable mDone;
    bool mWanted = false;
    bool mSnapped = false;
    bool mFramed = false;
    int mFramesOnScreen = 0;   // draw thread: frames in a row drawn with the layers on the screen
    std::vector<const gcn::Widget*> mLayers;
    int mWidth = 0;
    int mHeight = 0;
    screenfit::SnapshotTaker mTaker;   // draw thread
    screenfit::Snapshot mSnapshot;
    screenfit::Frame mFrame;
};

class ScreenStation : public TRaravizeStandaloneApp {
public:
    ScreenStation() : TRaravizeStandaloneApp("/nonexistent/backup.chk") {}
    ~ScreenStation() override { JoinDrawThread(); }
    ScreenGui* gui = nullptr;

protected:
    wsfwk_sdl2::TAppGuiModuleBase* CreateGuiModule() override { return gui = new ScreenGui(); }
    void OnDBManagerCreated(TDBManager* manager) override { stationtest::PointAtTestDatabase(*manager); }
};

// Runs the call on the draw thread (between two frames, under the GUI lock, where the panels' own
// work runs) and waits for it; false when it did not run within the time.
bool OnDrawThread(ScreenStation& app, const std::function<void()>& call, int timeoutMs = 10000)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    app.DeferToDraw(
        [call, done] {
            call();
            done->set_value();
        },
        true);
    return ran.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

// The visit on its worker thread.
class Visit {
public:
    Visit(ScreenStation& app, const LayoutScreen& layout, stationtest::MasterSim& master,
          stationtest::DeviceSim& devices, const std::string& root, const std::function<void(const Shot&)>& take)
        : mApp(app), mLayout(layout), mMaster(master), mDevices(devices), mRoot(root), mTake(take)
    {
    }

    std::string Run(bool panels)
    {
        mClient = dynamic_cast<TRaravizeClient*>(mApp.FindModule("GameClient1"));
        mBets = dynamic_cast<TBets*>(mApp.FindModule("Bets1"));
        if (mClient == nullptr || mClient->GetBalanceManager() == nullptr || mBets == nullptr || mApp.gui == nullptr)
            return "the station has no game client, ledger or bets";
        if (!WaitUntil([&] { return mClient->CanPlaceBets(); }, 60000))
            return "betting never opened";
        if (std::string error = Denomination(); !error.empty())
            return error;
        if (std::string error = Round(); !error.empty())
            return error;
        if (std::string error = Player(); !error.empty())
            return error;
        if (std::string error = Locked(); !error.empty())
            return error;
        if (std::string error = Message(); !error.empty())
            return error;
        if (!panels)
            return "";
        return Panels();
    }

private:
    // Hands out the screen as the next frame draws it, once every fade is over and (unless the screen
    // is about it) every message box a moment ago's step brought up is gone again.
    // With boardInSight the screen is a notice while bets are taken: the board must stay in sight.
    // fill adds what the visit knows of the screen (a statistics window's history) before it is
    // handed out.
    std::string Screen(const std::string& name, std::vector<const gcn::Widget*> layers, bool withMessage = false,
                       bool boardInSight = false, const std::function<void(Shot&)>& fill = nullptr)
    {
        gcn::Widget* top = mApp.gui->GetTopContainer();
        // The bound follows the machine's load: a fade on a busy machine takes longer, and a screen
        // taken mid-fade shows widgets over each other that a person never sees so.
        WaitUntil(
            [&] {
                bool settled = false;
                OnDrawThread(mApp, [&] { settled = Settled(top) && (withMessage || !BoxShown(top, layers)); });
                return settled;
            },
            15000);
        QuietScreen();
        Shot shot;
        shot.name = name;
        if (!mApp.gui->Take(layers, mLayout.width, mLayout.height, shot.snapshot, shot.frame))
            return "no frame of the screen \"" + name + "\" was drawn with what it shows on the screen";
        // The player's screen seen whole: the button faces its artwork leaves for the station's captions.
        if (layers.empty())
            shot.snapshot.faces = ArtworkFaces();
        if (boardInSight)
            shot.snapshot.board = screenfit::Box{gBoardLeft, gBoardTop, gBoardWidth, gBoardHeight};
        if (fill)
            fill(shot);
        mTake(shot);
        return "";
    }

    // The widgets' own steps after the fades (meters counting up, captions): the screen stands still
    // once two frame steps in a row drew nothing new; 200 ms at the least, 400 ms at the most (a
    // screen that keeps moving, a busy machine's slow frames).
    void QuietScreen()
    {
        const auto start = Clock::now();
        uint64_t presented = mApp.gui->GetFramesPresented();
        uint64_t steps = mApp.gui->GetFrameSteps();
        while (Clock::now() - start < std::chrono::milliseconds(400)) {
            SleepMs(20);
            if (const uint64_t now = mApp.gui->GetFramesPresented(); now != presented) {
                presented = now;
                steps = mApp.gui->GetFrameSteps();
                continue;
            }
            if (mApp.gui->GetFrameSteps() >= steps + 2 && Clock::now() - start >= std::chrono::milliseconds(200))
                return;
        }
    }

    // A screen a person opens that did not come up: handed out by its name with what happened, so
    // that the fit test names it, and the visit goes on.
    void NotShown(const std::string& name, const std::string& what)
    {
        Shot shot;
        shot.name = name;
        shot.findings.push_back({screenfit::Kind::NotShown, name, what});
        mTake(shot);
    }

    // The button faces the layout's artwork paints on its board view without a caption of its own.
    std::vector<screenfit::Box> ArtworkFaces()
    {
        int variant = 0;
        for (const station::FlavourDefaults& row : station::FlavourTable())
            if (mLayout.key == row.key)
                variant = row.variant;
        std::vector<screenfit::Box> faces;
        for (const assetgen::PanelPart& part : assetgen::PanelParts(variant, mBets->IsDoubleZero(), false)) {
            const bool button = part.look == assetgen::PartLook::Button || part.look == assetgen::PartLook::LightButton ||
                                part.look == assetgen::PartLook::MidButton;
            if (button && part.text.empty())
                faces.push_back(screenfit::Box{part.x, part.y, part.w, part.h});
        }
        return faces;
    }

    // What became of the back office's latest pay-in at the station: "" before the station took it,
    // else "taken, not settled" or "settled with <result>" (0 booked, -4 payments not allowed then).
    static std::string PayInSettlement()
    {
        IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(connection, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(connection, tr);
        st->Execute("SELECT FIRST 1 e.SETTLED, e.SETTLE_RESULT FROM COMMAND_QUEUE q JOIN COMMAND_EXECUTIONS e ON "
                    "e.CMD_ID = q.CMD_ID WHERE q.CMD_FROM = 'BACKOFFICE_1' AND q.CMD_NAME = 'PAYIN' ORDER BY q.CMD_ID DESC");
        std::string state;
        if (st->Fetch())
            state = stationtest::ColumnText(st, 1) == "1" ? "settled with " + stationtest::ColumnText(st, 2)
                                                             : "taken, not settled";
        st.clear();
        tr->Commit();
        connection->Disconnect();
        return state;
    }

    // The back office pays 100.00 in, as run.sh's demo does once the station takes money: on a busy
    // machine the boards (and with them the station's locks) come up late, and a pay-in the
    // station refused then is offered again once it takes money. Every wait follows the load.
    std::string PayIn()
    {
        TBalanceManager* ledger = mClient->GetBalanceManager();
        std::string state;
        for (int offer = 1; offer <= 3; ++offer) {
            if (!WaitUntil([&] { return ledger->CanPayIn(); }, 60000))
                return "the station never took money (pay-ins not allowed: its ledger, a lock or its boards)";
            ExecuteOnOwnConnection("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) "
                                   "VALUES ('BACKOFFICE_1', 'GLOBAL', 'PAYIN', 10000, '1002')");
            // The credit is looked at every pass, the command's row at most every second.
            Clock::time_point looked;
            state.clear();
            const bool ended = WaitUntil(
                [&] {
                    if (ledger->GetAvailableCredits().Sum() >= 10000)
                        return true;
                    if (Clock::now() - looked < std::chrono::seconds(1))
                        return false;
                    looked = Clock::now();
                    state = PayInSettlement();
                    return state.rfind("settled", 0) == 0;
                },
                30000);
            const auto credited = [&] { return ledger->GetAvailableCredits().Sum() >= 10000; };
            if (credited())
                return "";
            if (state == "settled with 0")   // booked: the credit follows the booking's commit
                return WaitUntil(credited, 30000) ? "" : "the pay-in was booked and its credit never showed";
            if (!ended)
                break;
            // Refused (payments not allowed at that moment): offered again.
        }
        return "the back office's pay-in never arrived (" + (state.empty() ? "the station never took the command" : state) +
               ")";
    }

    TVirtualCreditSelect* Chooser()
    {
        station::IPlayerBottomPanel* panel = mApp.gui->GetBottomPanel();
        if (panel == nullptr)
            return nullptr;
        for (gcn::Widget* w : panel->GetTouchTakingPanels())
            if (auto* chooser = dynamic_cast<TVirtualCreditSelect*>(w))
                return chooser;
        return nullptr;
    }

    // The back office's pay-in brings the chooser up; the first denomination is chosen.
    std::string Denomination()
    {
        if (std::string error = PayIn(); !error.empty())
            return error;
        TVirtualCreditSelect* chooser = Chooser();
        if (chooser == nullptr)
            return "the layout has no denomination chooser";
        bool shown = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { shown = ShownInAll(chooser); });
                return shown;
            },
            15000);
        if (!shown)
            return "the denomination chooser did not come up with the credit";
        if (std::string error = Screen("denomination", {chooser}); !error.empty())
            return error;
        OnDrawThread(mApp, [&] { chooser->action(gcn::ActionEvent(nullptr, "btn1st12")); });
        return Hidden(chooser) ? "" : "the denomination chooser stayed after the choice";
    }

    // Straight bets on 17, 20, 32 and 5 as a player lays them; the station may still be registering
    // in the round that just opened, so the first bet is tried again for a while.
    int PlaceBets()
    {
        int placed = 0;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] {
                    for (int number : {17, 20, 32, 5}) {
                        int x = -1, y = -1;
                        if (mBets->GetNumberSpot(number, &x, &y) == 0 && mClient->AddBet(x, y, 10) == 0)
                            ++placed;
                    }
                });
                return placed > 0;
            },
            15000);
        return placed;
    }

    // A number of the master's status ("game_id", "phase"); -1 when it says none.
    int64_t Status(const std::string& key)
    {
        const std::string status = mMaster.Control("status");
        const size_t at = status.find("\"" + key + "\": ");
        return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + key.size() + 4);
    }

    // The master (paused) stepped on until it stands at the phase of a round after the game given.
    bool StepTo(int phase, int64_t after)
    {
        for (int step = 0; step < 40; ++step) {
            const int64_t game = Status("game_id");
            const int64_t now = Status("phase");
            if (game > after && now == phase)
                return true;
            mMaster.Control("next_phase");
            SleepMs(400);   // the station follows every step
        }
        return false;
    }

    // The next round's betting, with the station taking bets.
    bool NextBetting()
    {
        const int64_t game = Status("game_id");
        if (!StepTo(21, game))
            return false;
        // On a slow run the station may still be taking bets in the round before the one the
        // master now holds open; it leaves that round when it sees the master's (a game id
        // error, then a new registration). Bets are placed only in the round the master holds.
        const int64_t open = Status("game_id");
        return WaitUntil([&] { return mClient->CanPlaceBets() && mClient->GetRegisteredGameId() == open; }, 30000);
    }

    // A round won on 17, then the next one open with bets on the table and the master held there.
    std::string Round()
    {
        mMaster.Control("pause");
        // The lucky number of the visit's rounds is one no bet of the visit lies on: no jackpot is won
        // (its show would cover the screen for half a minute in a round chance picks), so every run
        // meets the same screens.
        mMaster.Control("set_lucky", "[1, 36, 40]");
        // The board takes no chip in the round the denomination was chosen in: a round on.
        if (!NextBetting())
            return "the next round's betting never opened: " + mMaster.Control("status");
        mMaster.Control("set_win_number", "[17, 1]");
        if (PlaceBets() == 0)
            return "no bet could be placed";
        const int64_t game = Status("game_id");
        if (!StepTo(40, game - 1))
            return "the master never showed the winning number: " + mMaster.Control("status");
        if (!WaitUntil([&] { return mClient->GetLastWin() > 0; }, 30000))
            return "the round's win never came";
        // The round's wins raise no box (the station's record of their end carries the wins dialog's
        // time and shows none): the win is seen on the round's own picture below.
        SleepMs(3000);   // the win shown, the meters counted
        if (!NextBetting())
            return "betting never opened after the won round: " + mMaster.Control("status");
        if (PlaceBets() == 0)
            return "no bet could be placed in the round after the win";
        SleepMs(2500);   // the meters count the bets, the pots settle
        // A jackpot won in the round plays its win show (SIVRO's film covers the whole panel) after a
        // delay and for its length: the round's picture is the board once the show is over.
        if (!WinShowOver(45000))
            return "the jackpot's win show never ended";
        if (std::string error = Screen("round", {}); !error.empty())
            return error;
        return JackpotIdle();
    }

    // The same round with no lucky number announced: the jackpot box in its idle state (the round's
    // picture shows it while the round's lucky level is in play).
    std::string JackpotIdle()
    {
        auto* jackpot = dynamic_cast<TJackpotClient*>(mApp.FindModule("JackpotClient1"));
        mMaster.Control("set_lucky", "[0, -1, 1]");
        if (jackpot != nullptr && !WaitUntil([&] { return !jackpot->HasLuckyNumber(); }, 15000))
            return "the station kept the lucky number the master took back";
        SleepMs(1000);   // the box's next refresh
        return Screen("jackpot-idle", {});
    }

    // Waits (at most ms) until no jackpot win show is pending or playing over the player's screen.
    bool WinShowOver(int ms)
    {
        station::IPlayerBottomPanel* panel = mApp.gui->GetBottomPanel();
        if (panel == nullptr)
            return true;
        auto* base = dynamic_cast<TBottomPanel*>(panel);
        bool over = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { over = (base == nullptr || !base->IsJackpotShowRunning()) && panel->IsAfterGameDone(); });
                return over;
            },
            ms);
        return over;
    }

    // ---- the player's own screens ----------------------------------------------------------------

    TPanelBase* BottomPanel()
    {
        station::IPlayerBottomPanel* panel = mApp.gui->GetBottomPanel();
        return panel != nullptr ? dynamic_cast<TPanelBase*>(panel->GetPanelWidget()) : nullptr;
    }

    // A button of the widget tree under the widget that a press with the id reaches, shown with its
    // parents (null: the screen offers none).
    static TStyleButton2* OfferedButton(gcn::Widget* widget, const std::string& id)
    {
        if (widget == nullptr || !widget->isVisible())
            return nullptr;
        if (auto* button = dynamic_cast<TStyleButton2*>(widget); button != nullptr && button->GetOwnActionId() == id)
            return button;
        if (auto* container = dynamic_cast<gcn::BasicContainer*>(widget))
            for (gcn::Widget* child : ChildrenOf::Get(container))
                if (TStyleButton2* found = OfferedButton(child, id))
                    return found;
        return nullptr;
    }

    bool Offers(TPanelBase* bottom, const std::string& id)
    {
        bool offered = false;
        OnDrawThread(mApp, [&] { offered = OfferedButton(bottom, id) != nullptr; });
        return offered;
    }

    // Waits (at most ms) until the box shows a line holding the text, then keeps it up for the picture.
    bool HoldBox(TMessageBox* box, const std::string& text, int ms = 15000)
    {
        bool shown = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] {
                    for (int row = 0; row < 5 && !shown; ++row)
                        shown = MyUtils::ToUpper(box->GetCellText(0, row)).find(MyUtils::ToUpper(text)) !=
                                std::string::npos;
                    shown = shown && box->isVisible();
                    if (shown)
                        box->ShowFor(60000);
                });
                return shown;
            },
            ms);
        return shown;
    }

    // What the player reaches from the board while bets are taken: the statistics window, the help
    // pages, the last game, the jackpot history, the cash-out with its payout boxes, the round's
    // notices and the player's own lock.
    std::string Player()
    {
        TPanelBase* bottom = BottomPanel();
        if (bottom == nullptr)
            return "the layout has no player panel";
        Statistics(bottom);
        Help(bottom);
        LastGame(bottom);
        JackpotHistory(bottom);
        if (std::string error = CashOut(bottom); !error.empty())
            return error;
        if (std::string error = Notices(); !error.empty())
            return error;
        return PlayerLock(bottom);
    }

    // The statistics window, as its button opens it, with its hot and cold numbers and how often
    // each number came in the results the station counts them over.
    void Statistics(TPanelBase* bottom)
    {
        auto* frame = dynamic_cast<TStatisticsFrame*>(mApp.gui->GetBottomPanel()->GetStatisticsFrame());
        if (frame == nullptr)
            return;
        Press(bottom, "btnStatistics");
        if (!Shown(frame)) {
            NotShown("statistics", "btnStatistics opened no statistics window");
            return;
        }
        const auto fill = [&](Shot& shot) {
            screenfit::Snapshot::HotCold& hc = shot.snapshot.hotCold;
            OnDrawThread(mApp, [&] {
                const auto numbers = [](TStyleNumberBlock* block, std::vector<int>& into) {
                    if (block == nullptr)
                        return false;
                    for (int place = 0; place < std::min(block->mCount, TStyleNumberBlock::kPlaces); ++place)
                        if (const int number = block->GetEntry(place).number; number >= 0)
                            into.push_back(number);
                    return true;
                };
                const bool hot = numbers(frame->GetHotBlock(), hc.hot);
                const bool cold = numbers(frame->GetColdBlock(), hc.cold);
                hc.shown = hot || cold;
            });
            if (hc.shown)
                hc.counts = WheelCounts(TStatisticsFrame::kHistoryCount);
        };
        if (std::string error = Screen("statistics", {frame}, false, false, fill); !error.empty())
            NotShown("statistics", error);
        OnDrawThread(mApp, [&] { frame->Hide(); });
        Hidden(frame);
    }

    // How often each number of the wheel came in its last results (0 for one that never came), as
    // the database holds them.
    std::map<int, int> WheelCounts(int results)
    {
        std::map<int, int> counts;
        for (int n = 0; n <= (mBets->IsDoubleZero() ? 37 : 36); ++n)
            counts[n] = 0;
        IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
        IBPP::Transaction tr = IBPP::TransactionFactory(connection, IBPP::amRead);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(connection, tr);
        st->Execute("SELECT RES_WIN_NUM, COUNT(RES_WIN_NUM) FROM C_WIN_NUM_HIST2(" + std::to_string(results) +
                    ", 'WHEEL_1') GROUP BY RES_WIN_NUM");
        while (st->Fetch()) {
            int32_t number = 0, count = 0;
            st->Get(1, number);
            st->Get(2, count);
            counts[number] = count;
        }
        st.clear();
        tr->Commit();
        connection->Disconnect();
        return counts;
    }

    // The help, as HELP opens it: each page, turned as the player turns it, then closed. Its pages
    // cover the player's screen: what is judged is the page, and the spots of the page that turn
    // and close it, which a person must see.
    void Help(TPanelBase* bottom)
    {
        auto* help = dynamic_cast<THelpSystem2*>(mApp.FindModule("Help1"));
        if (help == nullptr)
            return;
        // Pages made for the screen open with their fade; without one the opening closes at once,
        // which a short wait sees.
        int pages = 0;
        OnDrawThread(mApp, [&] { pages = help->GetPageCount(); });
        Press(bottom, "btnHelp");
        bool open = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] {
                    open = help->IsShown() && !help->IsFadingIn() && help->GetPageCount() > 0;
                    pages = help->GetPageCount();
                });
                return open;
            },
            pages > 0 ? 10000 : 3000);
        if (!open) {
            NotShown("help", "HELP showed no page (" + std::to_string(pages) + " pages for the screen)");
            OnDrawThread(mApp, [&] { help->HideHelp(); });
            return;
        }
        int variant = 0;
        for (const station::FlavourDefaults& row : station::FlavourTable())
            if (mLayout.key == row.key)
                variant = row.variant;
        for (int page = 0; page < pages; ++page) {
            const auto fill = [&](Shot& shot) { JudgeHelpPage(shot, help, variant); };
            const std::string name = "help/page-" + std::to_string(page + 1);
            if (std::string error = Screen(name, {}, false, false, fill); !error.empty())
                NotShown(name, error);
            if (page + 1 < pages) {
                OnDrawThread(mApp, [&] { help->NextPage(); });
                bool turned = false;
                WaitUntil(
                    [&] {
                        OnDrawThread(mApp, [&] { turned = !help->IsAnimating(); });
                        return turned;
                    },
                    10000);
            }
        }
        OnDrawThread(mApp, [&] { help->CloseHelp(); });
        WaitUntil(
            [&] {
                bool closed = false;
                OnDrawThread(mApp, [&] { closed = !help->IsShown(); });
                return closed;
            },
            10000);
    }

    // A help page over the player's screen: the widgets under it are not the page's; the page is a
    // box of its own and each spot that turns or closes it a control a person must see (a spot
    // that looks like the page around it is none a person finds).
    void JudgeHelpPage(Shot& shot, THelpSystem2* help, int variant)
    {
        for (screenfit::Widget& w : shot.snapshot.widgets)
            w.checked = false;
        for (screenfit::Text& t : shot.snapshot.texts)
            t.checked = false;
        SDL_Rect page{};
        OnDrawThread(mApp, [&] { page = help->GetRect(); });
        screenfit::Widget whole;
        whole.name = "Help1";
        whole.path = "/help";
        whole.rect = screenfit::Box{page.x, page.y, page.w, page.h};
        whole.parentArea = screenfit::Box{0, 0, mLayout.width, mLayout.height};
        whole.parent = "the screen";
        whole.order = static_cast<int>(shot.snapshot.widgets.size()) + 1;
        shot.snapshot.widgets.push_back(whole);
        struct Spot {
            help::Action action;
            const char* name;
            int left = -1, top = -1, right = -1, bottom = -1;
        } spots[] = {{help::Action::CLOSE, "the help's close spot"},
                     {help::Action::NEXT, "the help's next-page spot"},
                     {help::Action::PREVIOUS, "the help's previous-page spot"},
                     {help::Action::FIRST, "the help's first-page spot"}};
        constexpr int kStep = 2;
        for (int y = 0; y < mLayout.height; y += kStep)
            for (int x = 0; x < mLayout.width; x += kStep) {
                const help::Action action = help::ReleaseAction(variant, x, y);
                for (Spot& spot : spots)
                    if (spot.action == action) {
                        spot.left = spot.left < 0 ? x : std::min(spot.left, x);
                        spot.top = spot.top < 0 ? y : spot.top;
                        spot.right = std::max(spot.right, x + kStep);
                        spot.bottom = y + kStep;
                    }
            }
        for (const Spot& spot : spots) {
            if (spot.left < 0) {
                if (spot.action == help::Action::CLOSE)
                    shot.findings.push_back({screenfit::Kind::NotShown, "Help1", "no spot of the page closes the help"});
                continue;
            }
            screenfit::Widget control = whole;
            control.name = std::string("Help1/") + spot.name;
            control.path = "/help/" + std::to_string(static_cast<int>(spot.action));
            control.rect = screenfit::Box{spot.left, spot.top, spot.right - spot.left, spot.bottom - spot.top};
            control.parentArea = whole.rect;
            control.parent = "Help1";
            control.control = true;
            control.active = true;
            control.reached = true;
            control.receiver = control.name;
            control.order = whole.order + 1;
            shot.snapshot.widgets.push_back(control);
        }
    }

    // The last game's picture, as the player's LAST GAME button opens it.
    void LastGame(TPanelBase* bottom)
    {
        auto* base = dynamic_cast<TBottomPanel*>(bottom);
        TLastGamesPanel* viewer = base != nullptr ? base->GetLastGamesPanel() : nullptr;
        if (viewer == nullptr || !Offers(bottom, "btnLastGame"))
            return;
        Press(bottom, "btnLastGame");
        if (!Shown(viewer)) {
            NotShown("last-game", "LAST GAME opened no viewer");
            return;
        }
        // The round's picture is read after the viewer opens.
        WaitUntil(
            [&] {
                bool picture = false;
                OnDrawThread(mApp, [&] { picture = viewer->HasPicture(); });
                return picture;
            },
            10000);
        if (std::string error = Screen("last-game", {viewer}); !error.empty())
            NotShown("last-game", error);
        Press(viewer, "btnClear");
        if (!Hidden(viewer))
            OnDrawThread(mApp, [&] { viewer->Hide(); });
        Hidden(viewer);
    }

    // The jackpot history, as a touch on the pots opens it.
    void JackpotHistory(TPanelBase* bottom)
    {
        auto* base = dynamic_cast<TBottomPanel*>(bottom);
        TJackpotHistoryPanel* history = base != nullptr ? base->GetJackpotHistoryPanel() : nullptr;
        if (history == nullptr || !Offers(bottom, "btnJackpotHistory"))
            return;
        // A first touch brings pots that still roll to their value; the history opens on the next. It
        // closes by itself 16 s after it opened: a picture a busy machine did not take in that time is
        // taken from the history opened again.
        std::string error;
        for (int opening = 0; opening < 2; ++opening) {
            for (int press = 0; press < 3 && !history->isVisible(); ++press) {
                Press(bottom, "btnJackpotHistory");
                Shown(history, 3000);
            }
            if (!Shown(history, 1000)) {
                NotShown("jackpot-history", "a touch on the pots opened no jackpot history");
                return;
            }
            error = Screen("jackpot-history", {history});
            if (error.empty() || history->isVisible())
                break;
        }
        if (!error.empty())
            NotShown("jackpot-history", error);
        Press(history, "btnClose");
        if (!Hidden(history))
            OnDrawThread(mApp, [&] { history->Hide(); });
        Hidden(history);
    }

    // CASH OUT (the bets cleared first): the payout panel the player confirms the cash-out in (left
    // with Cancel: the credit stays), then the boxes a cash-out shows while the hoppers pay (paying, and run empty) and
    // when the ticket printer cannot print (refused, and a ticket owed), held up for the picture
    // (this station has no hoppers or printer to pay with).
    std::string CashOut(TPanelBase* bottom)
    {
        TPayoutPanel* payout = nullptr;
        for (gcn::Widget* w : mApp.gui->GetBottomPanel()->GetTouchTakingPanels())
            if (auto* panel = dynamic_cast<TPayoutPanel*>(w); panel != nullptr && payout == nullptr)
                payout = panel;
        if (payout == nullptr) {
            NotShown("payout", "the layout has no payout panel for CASH OUT");
        } else {
            // The player's bets taken off the table first: a cash-out leaves none behind.
            Press(bottom, "btnClear");
            Press(bottom, "btnPay");
            if (!Shown(payout)) {
                NotShown("payout", "CASH OUT opened no payout panel");
            } else {
                if (std::string error = Screen("payout", {payout}); !error.empty())
                    NotShown("payout", error);
                Press(payout, "btnClear");
                if (!Hidden(payout))
                    OnDrawThread(mApp, [&] { payout->Hide(); });
                if (!Hidden(payout))
                    return "the payout panel stayed after Cancel";
            }
        }
        TMessageBox* status = mApp.gui->GetStatusBox();
        if (status != nullptr) {
            const struct {
                const char* name;
                bool stalled;
            } boxes[] = {{"payout/hoppers", false}, {"payout-empty", true}};
            for (const auto& b : boxes) {
                OnDrawThread(mApp, [&] { mApp.gui->ShowPayoutLines(b.stalled, 12550, 10050, 2500, 60000); });
                if (!Shown(status))
                    return std::string("the payout box did not show for ") + b.name;
                std::string error = Screen(b.name, {status});
                OnDrawThread(mApp, [&] { status->HideMessage(); });
                if (!error.empty())
                    return error;
                if (!Hidden(status))
                    return "the payout box stayed";
            }
        }
        return "";
    }

    // The notices a round and a cash-out bring up, each through the action the station posts for
    // it, held up for the picture while bets are taken (the board kept in sight): the system's
    // message box, its pop-up box by the last touch, and the player panel's own box.
    std::string Notices()
    {
        TMessageBox* message = mApp.gui->GetMessageBox();
        TMessageBox* popup = mApp.gui->GetPopupBox();
        auto* base = dynamic_cast<TBottomPanel*>(BottomPanel());
        TMessageBox* own = base != nullptr ? base->GetMessageBox() : nullptr;
        const struct {
            const char* name;
            const char* action;
            int64_t value;
            TMessageBox* box;
            const char* shows;   // a text of its lines
        } notices[] = {
            // The system's box with its longest notices (one of a line is "message" and the
            // stake's notice), the pop-up (its texts are of a line), the panel's box of three lines
            // and of one.
            {"message/bets-given-back", "ClientBetsGivenBack", 250, message, "given back"},
            {"message/cash-out-refused", "CashOutRefused", 1, message, "CASH OUT"},
            {"message/ticket-owed", "TicketOwed", sasticket::OwedNotice(2500, 1), message, "owed"},
            {"popup/too-late", "ClientBetsTooLate", 0, popup, "CLOSED"},
            {"popup/not-enough-credit", "ClientNotEnoughCreditNoneGiven", 0, popup, "credit"},
            {"panel/stake-changed", "OnStakeChangeShowMessage", 0, own, "Stake"},
            {"panel/calling-attendant", "ServiceMessage", 0, own, "attendant"},
        };
        for (const auto& n : notices) {
            if (n.box == nullptr)
                continue;
            if (!mClient->CanPlaceBets())
                return std::string("betting was not open for ") + n.name;
            mApp.PostAction(n.action, reinterpret_cast<void*>(static_cast<intptr_t>(n.value)), wsfwk_sdl2::AHT_ANY);
            if (!HoldBox(n.box, n.shows)) {
                NotShown(n.name, std::string(n.action) + " brought up no box with \"" + n.shows + "\"");
                continue;
            }
            std::string error = Screen(n.name, {n.box}, true, true);
            OnDrawThread(mApp, [&] { n.box->HideMessage(); });
            if (!error.empty())
                return error;
            if (!Hidden(n.box))
                return std::string("the box of ") + n.name + " stayed";
        }
        return "";
    }

    // The player's own lock: LOCK once ("Press lock again to lock..."), again (the station locked
    // by the player, its lock's message and overlay), then unlocked by the back office's command (an
    // attendant's file command lifts only the general lock).
    std::string PlayerLock(TPanelBase* bottom)
    {
        auto* base = dynamic_cast<TBottomPanel*>(bottom);
        TMessageBox* own = base != nullptr ? base->GetMessageBox() : nullptr;
        Press(bottom, "btnLock");
        if (own == nullptr || !HoldBox(own, "again", 5000)) {
            NotShown("lock/press-again", "LOCK told nothing of a second press");
        } else {
            std::string error = Screen("lock/press-again", {own}, true, true);
            if (!error.empty())
                return error;
        }
        // The second press locks within 4 s of the first; a picture a busy machine took longer over
        // let that time run out, and the player presses twice again.
        bool pending = false;
        OnDrawThread(mApp, [&] { pending = base != nullptr && base->IsLockPending(); });
        if (!pending)
            Press(bottom, "btnLock");
        Press(bottom, "btnLock");
        const bool locked = WaitUntil([&] { return mClient->GetLocks().IsLocked(TAnyGameClient::LOCK_USER); }, 10000);
        if (own != nullptr)
            OnDrawThread(mApp, [&] { own->HideMessage(); });
        if (!locked) {
            NotShown("lock/player", "LOCK pressed twice did not lock the station");
            return "";
        }
        gcn::Widget* overlay = mApp.gui->GetBottomPanel()->GetClientLockOverlay();
        TMessageBox* box = mApp.gui->GetMessageBox();
        SleepMs(1000);   // the lock's message in its box
        std::vector<const gcn::Widget*> layers = {box};
        if (overlay != nullptr && Shown(overlay, 5000))
            layers.push_back(overlay);
        std::string error = Screen("lock/player", layers, true);
        ExecuteOnOwnConnection("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME) VALUES ('BACKOFFICE_1', 'GLOBAL', "
                               "'UNLOCK')");
        if (!WaitUntil([&] { return !mClient->GetLocks().IsLocked(TAnyGameClient::LOCK_USER); }, 30000))
            return "the station stayed locked by the player after the back office's UNLOCK";
        if (box != nullptr)
            Hidden(box, 15000);
        return error;
    }

    // The attendant's lock, through the file command an attendant leaves.
    std::string Locked()
    {
        if (std::string error = FileCommand("LOCK"); !error.empty())
            return error;
        gcn::Widget* overlay = nullptr;
        if (station::IPlayerBottomPanel* panel = mApp.gui->GetBottomPanel())
            overlay = panel->GetClientLockOverlay();
        bool locked = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { locked = overlay == nullptr || ShownInAll(overlay); });
                return locked && mClient->GetLocks().IsLocked(TAnyGameClient::LOCK_GENERAL);
            },
            15000);
        if (!locked)
            return "the station did not lock on the file command";
        SleepMs(1000);   // the lock's message in its box
        // What is checked: the lock's message and the overlay that shows the station locked.
        std::vector<const gcn::Widget*> layers = {mApp.gui->GetMessageBox()};
        if (overlay != nullptr)
            layers.push_back(overlay);
        if (std::string error = Screen("locked", layers, true); !error.empty())
            return error;
        if (std::string error = FileCommand("UNLOCK"); !error.empty())
            return error;
        if (!WaitUntil([&] { return !mClient->GetLocks().IsLocked(TAnyGameClient::LOCK_GENERAL); }, 15000))
            return "the station stayed locked after the file command";
        return "";
    }

    // The message the station shows when the online system (the back office) stops answering, its
    // longest line among them, held in the message box for the picture.
    std::string Message()
    {
        TMessageBox* box = mApp.gui->GetMessageBox();
        if (box == nullptr)
            return "";
        if (!mClient->CanPlaceBets())
            return "betting was not open for the messages";
        OnDrawThread(mApp, [&] { mApp.gui->ShowMessage("", "", "", 60000, 780, 1532, 788); });
        std::string error = Screen("message", {box}, true, true);
        OnDrawThread(mApp, [&] { box->HideMessage(); });
        if (!error.empty() || !Hidden(box))
            return error.empty() ? "the message box stayed" : error;
        return StakeRaised(box);
    }

    // A bet raised to its minimum while bets are taken, with the amount (3 credits): the notice as
    // the game client's action brings it, held up for the picture.
    std::string StakeRaised(TMessageBox* box)
    {
        mApp.PostAction("ClientBetRaisedToMinimum", reinterpret_cast<void*>(static_cast<intptr_t>(3)),
                        wsfwk_sdl2::AHT_ANY);
        bool shown = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] {
                    for (int row = 1; row <= 3; ++row)
                        shown = shown || box->GetCellText(0, row).find("Stake raised") != std::string::npos;
                    shown = shown && box->isVisible();
                    if (shown)
                        box->ShowFor(60000);
                });
                return shown;
            },
            15000);
        if (!shown)
            return "the stake's notice never came up";
        std::string error = Screen("message/stake-raised", {box}, true, true);
        OnDrawThread(mApp, [&] { box->HideMessage(); });
        return error;
    }

    std::string FileCommand(const std::string& line)
    {
        const fs::path dir = fs::path(mRoot) / "CMD";
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec,
                        ec);
        const fs::path temporary = dir / ".screens";
        {
            std::ofstream out(temporary);
            out << line << "\n";
        }
        fs::rename(temporary, dir / ("screens_" + std::to_string(++mCommands)), ec);
        return ec ? "cannot leave the file command " + line + ": " + ec.message() : "";
    }

    // ---- the attendant's panels ------------------------------------------------------------------

    TPanelMenu* Menu()
    {
        station::IOperatorMenu* menu = mApp.gui->GetPanelMenu();
        return menu != nullptr ? dynamic_cast<TPanelMenu*>(&menu->Panel()) : nullptr;
    }

    // Waits until the widget is shown (with its parents); false when it never was.
    bool Shown(gcn::Widget* widget, int ms = 10000)
    {
        bool shown = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { shown = widget != nullptr && ShownInAll(widget); });
                return shown;
            },
            ms);
        return shown;
    }

    // Waits until the widget itself is hidden; false when it stayed.
    bool Hidden(gcn::Widget* widget, int ms = 10000)
    {
        bool hidden = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { hidden = !widget->isVisible(); });
                return hidden;
            },
            ms);
        return hidden;
    }

    // Presses a button of a panel by its id, as a touch on it would (the panel's own dispatcher).
    void Press(TPanelBase* panel, const std::string& id)
    {
        OnDrawThread(mApp, [&] { panel->action(gcn::ActionEvent(nullptr, id)); });
    }

    void HideAt(TPanelBase* panel)
    {
        OnDrawThread(mApp, [&] {
            panel->SetVisible(false);
            if (TPanelMenu* menu = Menu(); menu != nullptr && menu->isVisible())
                menu->requestFocus();
        });
    }

    // Opens a panel through a press on its parent panel, hands its screen out and closes it.
    std::string PanelScreen(const std::string& name, TPanelBase* parent, const std::string& id, TPanelBase* panel)
    {
        if (panel == nullptr)
            return "no panel for " + name;
        Press(parent, id);
        if (!Shown(panel))
            return "the panel \"" + name + "\" did not open on " + id;
        std::string error = Screen(name, {panel});
        HideAt(panel);
        return error;
    }

    // The coin setup of the machine setup: its button is offered only with a coin board in the cabinet,
    // which this station has none of; the panel is opened as its button would.
    std::string CoinsSetup(TSetupPanel* setup)
    {
        auto* machineSetup = dynamic_cast<machine::TMachineConfig*>(setup->GetSetupPanel("btn4"));
        TPanelBase* coins = machineSetup != nullptr ? machineSetup->GetCoinsConfig() : nullptr;
        if (coins == nullptr)
            return "";
        Press(setup, "btn4");
        if (!Shown(machineSetup))
            return "the machine setup did not open";
        OnDrawThread(mApp, [&] { coins->Show(); });
        std::string error = Shown(coins) ? Screen("setup/coins", {coins}) : "the coin setup did not show";
        HideAt(coins);
        HideAt(machineSetup);
        return error;
    }

    // Waits (at most ms) for a state of the key programming panel seen on the draw thread.
    bool KeyState(const std::function<bool()>& state, int ms = 15000)
    {
        bool now = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { now = state(); });
                return now;
            },
            ms);
        return now;
    }

    // A key's rights, as an attendant reaches them with the cards at the reader: the station holds
    // no programmed key (the visit has full access by PIN). A first card laid on the simulated
    // reader is offered the first slot and programmed; taken off, a second card is offered the
    // second slot ("setup/keys/new") and programmed; its EDIT opens its rights
    // ("setup/keys/rights"). The card is taken off and full access granted again afterwards.
    std::string KeyRights(TAdminKeySystem& keys, TSetupPanel* setup)
    {
        auto* program = dynamic_cast<hostkeys::TKeyProgramm*>(setup->GetSetupPanel("btn14"));
        if (program == nullptr)
            return "no key programming panel";
        Press(setup, "btn14");
        if (!Shown(program))
            return "the key programming did not open";
        std::string error;
        // Each card: laid on the reader, offered a slot with its PROGRAM button, programmed there.
        const auto programCard = [&](const std::string& card, int slot, const char* picture) -> std::string {
            mDevices.Command("card card " + card);
            if (!KeyState([&] {
                    return keys.GetKeyNumber() == TAdminKey::kUnknownOrMaster &&
                           program->GetProgramButton(slot)->isVisible();
                }))
                return "the card " + card + " was not offered key " + std::to_string(slot) + " (key " +
                       std::to_string(keys.GetKeyNumber()) + ")";
            if (picture != nullptr)
                if (std::string e = Screen(picture, {program}); !e.empty())
                    return e;
            Press(program, "btnRepeat");
            if (!KeyState([&] { return keys.GetKeyNumber() == slot && !keys.GetKeyCode(slot).empty(); }))
                return "the card " + card + " was not programmed as key " + std::to_string(slot);
            // "PROGRAMMED!" in the setup's message box, for three seconds.
            if (TMessageBox* box = program->GetMessageBox(); box != nullptr && !Hidden(box, 15000))
                return "the programming's message stayed";
            return "";
        };
        const auto takeOff = [&] {
            mDevices.Command("nocard card");
            return KeyState([&] { return keys.GetKeyNumber() == TAdminKey::kNone; });
        };
        error = programCard("04A1B2C3D4E5F607", 1, nullptr);
        if (error.empty() && !takeOff())
            error = "the first card was still read after it was taken off";
        if (error.empty())
            error = programCard("04CAFE0102030405", 2, "setup/keys/new");
        hostkeys::TKeyProperties* rights = program->GetPermissions(2);
        if (error.empty() && !KeyState([&] { return program->GetEditButton(2)->IsActive(); }))
            error = "the second key's EDIT never became active";
        if (error.empty()) {
            Press(program, program->GetEditButton(2)->getActionEventId());
            if (rights == nullptr || !Shown(rights))
                error = "the key's rights did not open on EDIT";
            else
                error = Screen("setup/keys/rights", {rights});
        }
        if (rights != nullptr)
            HideAt(rights);
        HideAt(program);
        takeOff();
        keys.GrantFullAccess("the screens' visit");
        return error;
    }

    // The station overview as a cabinet with the demo's devices shows it (their status files as
    // the drivers write them in `run.sh`'s demo: each device's own type, port, status and version;
    // the validator's version is long enough for the row of its own), then each of a few LOGS
    // viewers opened over it and the Image Log.
    std::string Platforms(TPanelMenu* menu)
    {
        TOtherStationsPanel* platforms = menu->GetOtherStationsPanel();
        if (platforms == nullptr)
            return "no station overview";
        const fs::path ver = fs::path(mRoot) / "VER";
        std::error_code ec;
        fs::create_directories(ver, ec);
        const char* files[][2] = {
            {"coin.type", "CCTalk v1"},      {"coin.port", "/dev/ttyUSB0"},   {"coin.status", "OK"},
            {"coin.version", "v5, proto: 3"}, {"hopper.type", "CCTalk v1"},  {"hopper.port", "/dev/ttyUSB0"},
            {"hopper.status", "OK"},         {"hopper.version", "v5, proto: 3"}, {"bill.type", "JCM ID0003"},
            {"bill.port", "/dev/ttyUSB1"},   {"bill.status", "OK"},
            {"bill.version", "ID003 PEER VALIDATOR V1.00 2026-12-15"},      {"ticket.type", "FL GEN2"},
            {"ticket.port", "/dev/ttyS1"},   {"ticket.status", "OK"},         {"ticket.version", "generic"},
            {"keyboard.type", "ZRN1"},       {"keyboard.port", "/dev/ttyUSB2"}, {"keyboard.status", "OK"},
            {"keyboard.version", "1.1"},
            {"switches.type", "CntSwBat"},   {"switches.port", "/dev/ttyUSB3"}, {"switches.status", "OK"},
            {"switches.version", "2024-03-14"}, {"counters.type", "CntSwBat"}, {"counters.port", "/dev/ttyUSB3"},
            {"counters.status", "OK"},       {"counters.version", "2024-03-14"}, {"sas.type", "SAS 6.0.2"},
            {"sas.port", "/dev/ttyS0"},      {"sas.status", "LINK OK"},       {"sas.version", "1@19200bps"},
            {"board.temperature", "45"},
        };
        for (const auto& [name, text] : files)
            std::ofstream(ver / name) << text << "\n";
        Press(menu, "btn1");
        if (!Shown(platforms))
            return "the station overview did not open on btn1";
        bool read = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] {
                    TStyleListBox* table = platforms->GetDeviceTable(platforms->GetSelected());
                    read = !platforms->IsWaitingForList() && platforms->GetRefreshesDone() > 0 &&
                           platforms->GetRefreshesDone() == platforms->GetRefreshesStarted() && table != nullptr &&
                           table->GetCellText(1, 3) == "JCM ID0003";
                });
                return read;
            },
            15000);
        if (!read)
            return "the station overview never showed the station's devices";
        if (std::string error = Screen("menu/platforms", {platforms}); !error.empty())
            return error;
        // The overview's own notice box with its longest notice (a command asked for no station),
        // held up for the picture.
        if (TMessageBox* notice = platforms->GetMessageBox()) {
            OnDrawThread(mApp, [&] {
                platforms->ShowMessage("Error:", "Please select Station with upper buttons.", "Command NOT executed.",
                                       60000);
            });
            std::string error = Shown(notice) ? Screen("menu/platforms/notice", {notice}, true)
                                              : std::string("the station overview's notice did not show");
            OnDrawThread(mApp, [&] { platforms->HideMessage(true); });
            if (!error.empty())
                return error;
        }
        // Every LOGS entry that opens a viewer (the entries without one, and those the rights leave
        // out, show no button or nothing).
        const struct {
            const char* name;
            const char* id;
            TOtherStationsPanel::LogEntry entry;
        } logs[] = {
            {"menu/platforms/general", "btn1", TOtherStationsPanel::kGeneral},
            {"menu/platforms/params", "btn4", TOtherStationsPanel::kParams},
            {"menu/platforms/games", "btn7", TOtherStationsPanel::kGames},
            {"menu/platforms/bill-ticket", "btn10", TOtherStationsPanel::kBillTicket},
            {"menu/platforms/attendant", "btn13", TOtherStationsPanel::kAttendant},
            {"menu/platforms/sas", "btn16", TOtherStationsPanel::kSas},
            {"menu/platforms/credits", "btn19", TOtherStationsPanel::kCredits},
            {"menu/platforms/money", "btn22", TOtherStationsPanel::kMoney},
            {"menu/platforms/day-totals", "btn25", TOtherStationsPanel::kDayTotals},
            {"menu/platforms/month-totals", "btn31", TOtherStationsPanel::kMonthTotals},
            {"menu/platforms/jackpots", "btn28", TOtherStationsPanel::kJackpots},
            {"menu/platforms/fg-history", "btn26", TOtherStationsPanel::kFgHistory},
            {"menu/platforms/ext-storage", "btn29", TOtherStationsPanel::kExtStorage},
        };
        for (const auto& log : logs) {
            TLogBase* viewer = platforms->GetViewer(log.entry);
            bool offered = false;
            OnDrawThread(mApp, [&] {
                TStyleButton2* button = platforms->GetLogButton(log.entry);
                offered = viewer != nullptr && button != nullptr && ShownInAll(button);
            });
            if (!offered)
                continue;
            uint64_t before = 0;
            OnDrawThread(mApp, [&] { before = viewer->GetRefreshesSettled(); });
            Press(platforms, log.id);
            if (!Shown(viewer))
                return std::string("the viewer \"") + log.name + "\" did not open on " + log.id;
            bool rows = false;
            WaitUntil(
                [&] {
                    OnDrawThread(mApp, [&] { rows = viewer->GetRefreshesSettled() > before; });
                    return rows;
                },
                15000);
            if (!rows)
                return std::string("the viewer \"") + log.name + "\" never read its rows";
            if (std::string error = Screen(log.name, {platforms}); !error.empty())
                return error;
            Press(platforms, log.id);   // its own entry closes it
            if (!Hidden(viewer))
                return std::string("the viewer \"") + log.name + "\" did not close on " + log.id;
        }
        // The Image Log: the last games of this station, over the whole screen.
        if (gcn::Widget* images = platforms->GetLastGamesWidget()) {
            Press(platforms, "btn2to1_1");
            if (!Shown(images))
                return "the Image Log did not open";
            if (std::string error = Screen("menu/platforms/image-log", {images}); !error.empty())
                return error;
            OnDrawThread(mApp, [&] { images->setVisible(false); });
        }
        HideAt(platforms);
        return "";
    }

    // The game control as the attendant meets it while the master's round locks its commands (the
    // buttons inactive, their captions still to be read): the held round stepped on to the ball in
    // the wheel, then on to the next round's betting, and the round's messages gone again.
    std::string GameControlLocked(TSetupPanel* setup)
    {
        auto* control = dynamic_cast<machine::TCylinderControl*>(setup->GetSetupPanel("btn20"));
        if (control == nullptr)
            return "";
        Press(setup, "btn20");
        if (!Shown(control))
            return "the game control did not open";
        const int64_t game = Status("game_id");
        if (!StepTo(30, game - 1))
            return "the master never reached the ball in the wheel: " + mMaster.Control("status");
        bool locked = false;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { locked = !control->GetButton("btn5")->IsActive(); });
                return locked;
            },
            15000);
        std::string error = locked ? Screen("setup/game-control/round", {control}) : "the round never locked the game control";
        // On to the next round's betting (the station, its menu open, takes no bets: no wait for them).
        StepTo(21, game);
        if (gcn::Widget* box = mApp.gui->GetMessageBox(); box != nullptr)
            Hidden(box, 30000);
        HideAt(control);
        return error;
    }

    std::string Panels()
    {
        // The PIN entry, as a back office's request opens it.
        if (gcn::Widget* pin = mApp.gui->GetPinDialogWidget()) {
            OnDrawThread(mApp, [&] {
                if (station::IPinDialog* dialog = mApp.gui->GetPinDialog())
                    dialog->Open("4711", std::string(46, 'y') + "n" + std::string(4, 'y'), "the screens' visit");
            });
            if (!Shown(pin))
                return "the PIN entry did not open";
            if (std::string error = Screen("pin", {pin}); !error.empty())
                return error;
            OnDrawThread(mApp, [&] { pin->setVisible(false); });
        }
        auto* keys = dynamic_cast<TAdminKeySystem*>(mApp.FindModule(TAdminKeySystem::ModuleName));
        if (keys == nullptr)
            return "no attendant key system";
        keys->GrantFullAccess("the screens' visit");
        TPanelMenu* menu = Menu();
        if (menu == nullptr || !Shown(menu))
            return "the attendant menu did not open with full access";
        if (std::string error = Screen("menu", {menu}); !error.empty())
            return error;
        struct First {
            const char* name;
            const char* id;
            TPanelBase* panel;
        } firsts[] = {
            {"menu/payin", "btn3", menu->GetCreditPanel()},
            {"menu/payout", "btn9", menu->GetPayoutPanel()},
            {"menu/periodic", "btn2", menu->GetCountersPanel()},
            {"menu/lifetime", "btn5", menu->GetTotalsAllLog()},
            {"menu/power", "btn7", menu->GetPowerMenuPanel()},
        };
        for (const First& f : firsts)
            if (std::string error = PanelScreen(f.name, menu, f.id, f.panel); !error.empty())
                return error;
        if (std::string error = TotalsLog(menu); !error.empty())
            return error;
        if (std::string error = Keyboard(menu); !error.empty())
            return error;
        if (std::string error = Platforms(menu); !error.empty())
            return error;
        // The hopper control: its button is offered only with hoppers in the cabinet, which this
        // station has none of; the panel is opened as its button would. It puts the money devices
        // in their test mode, which the player's screen tells in its message box for as long as the
        // panel is open: the picture shows the two together. It is closed as the attendant closes
        // it, which ends the test mode (and the message) a moment later.
        if (TPanelBase* hoppers = menu->GetHopperControl()) {
            OnDrawThread(mApp, [&] { hoppers->Show(); });
            if (!Shown(hoppers))
                return "the hopper control did not show";
            if (gcn::Widget* box = mApp.gui->GetMessageBox(); box != nullptr && !Shown(box))
                return "the hopper control's test mode was not told on the player's screen";
            if (std::string error = Screen("menu/hoppers", {hoppers}, true); !error.empty())
                return error;
            Press(hoppers, "btnClear");
            if (!Hidden(hoppers))
                return "the hopper control did not close on its close button";
            HideAt(hoppers);
        }
        TSetupPanel* setup = menu->GetSetupPanel();
        Press(menu, "btn8");
        if (setup == nullptr || !Shown(setup))
            return "the setup menu did not open";
        if (std::string error = Screen("menu/setup", {setup}); !error.empty())
            return error;
        const char* slots[][2] = {
            {"setup/playboard", "btn1"}, {"setup/machine", "btn4"}, {"setup/game-control", "btn20"},
            {"setup/sas", "btn13"},      {"setup/jackpot", "btn19"}, {"setup/game", "btn7"},
            {"setup/statistics", "btn23"}, {"setup/keys", "btn14"}, {"setup/master", "btn10"},
        };
        for (const auto& slot : slots) {
            TPanelBase* panel = setup->GetSetupPanel(slot[1]);
            if (std::string error = PanelScreen(slot[0], setup, slot[1], panel); !error.empty())
                return error;
        }
        if (std::string error = CoinsSetup(setup); !error.empty())
            return error;
        if (std::string error = SetupSubPages(setup); !error.empty())
            return error;
        if (std::string error = GameControlLocked(setup); !error.empty())
            return error;
        if (std::string error = KeyRights(*keys, setup); !error.empty())
            return error;
        HideAt(setup);
        // The hopper payout error, as the menu shows it after a payout that stopped.
        TPanelBase* retry = menu->GetHopperRetryPanel();
        if (retry != nullptr) {
            OnDrawThread(mApp, [&] { retry->Show(); });
            if (!Shown(retry))
                return "the hopper payout error panel did not show";
            if (std::string error = Screen("hopper-retry", {retry}); !error.empty())
                return error;
            HideAt(retry);
        }
        // Last: the payout's confirmation, whose Cancel closes the whole menu.
        return PayoutConfirmation(menu);
    }

    // The daily totals log the periodic counters open on their LOG button (after a moment's
    // "Please wait...").
    std::string TotalsLog(TPanelMenu* menu)
    {
        TCountersPanel* counters = menu->GetCountersPanel();
        if (counters == nullptr)
            return "";
        Press(menu, "btn2");
        if (!Shown(counters))
            return "the periodic counters did not open on btn2";
        Press(counters, "btnHelp");
        TTotalsAllLog* log = nullptr;
        WaitUntil(
            [&] {
                OnDrawThread(mApp, [&] { log = counters->GetTotalsLog(); });
                return log != nullptr && Shown(log, 100);
            },
            15000);
        if (log == nullptr || !Shown(log, 100)) {
            NotShown("menu/periodic/totals", "the periodic counters' LOG opened no totals log");
            HideAt(counters);
            return "";
        }
        // Its rows, read after it opens.
        WaitUntil(
            [&] {
                uint64_t settled = 0;
                OnDrawThread(mApp, [&] { settled = log->GetRefreshesSettled(); });
                return settled > 0;
            },
            15000);
        std::string error = Screen("menu/periodic/totals", {log});
        HideAt(log);
        HideAt(counters);
        return error;
    }

    // The on-screen keyboard over the main menu, as its Keyboard button slides it in.
    std::string Keyboard(TPanelMenu* menu)
    {
        auto* keyboard = dynamic_cast<TKeyboard*>(mApp.gui->GetOnScreenKeyboard());
        if (keyboard == nullptr)
            return "";
        const auto state = [&] {
            int now = TKeyboard::OTHER;
            OnDrawThread(mApp, [&] { now = keyboard->GetSlideState(); });
            return now;
        };
        Press(menu, "btnKeyboard");
        if (!WaitUntil([&] { return state() == TKeyboard::SHOWN; }, 10000)) {
            NotShown("menu/keyboard", "Keyboard slid no keyboard in");
            return "";
        }
        std::string error = Screen("menu/keyboard", {keyboard});
        Press(menu, "btnKeyboard");
        if (!WaitUntil([&] { return state() == TKeyboard::HIDDEN; }, 10000))
            return "the keyboard did not slide out on Keyboard";
        return error;
    }

    // The setup pages a setup page opens: the first stake and the board limits of the playboard
    // setup, the first jackpot level of the jackpot setup (each as its button would).
    std::string SetupSubPages(TSetupPanel* setup)
    {
        auto* board = dynamic_cast<TPlayBoardConfig*>(setup->GetSetupPanel("btn1"));
        auto* jackpot = dynamic_cast<TJackpotConfigPanel*>(setup->GetSetupPanel("btn19"));
        const struct {
            const char* name;
            const char* id;
            TPanelBase* page;
            TPanelBase* sub;
        } pages[] = {
            {"setup/playboard/stake", "btn1", board, board != nullptr ? board->GetStakePanel(0) : nullptr},
            {"setup/playboard/limits", "btn1", board, board != nullptr ? board->GetBoardLimitsPanel() : nullptr},
            {"setup/jackpot/level", "btn19", jackpot, jackpot != nullptr ? jackpot->GetLevelPanel(0) : nullptr},
        };
        for (const auto& p : pages) {
            if (p.page == nullptr || p.sub == nullptr)
                continue;
            Press(setup, p.id);
            if (!Shown(p.page))
                return std::string("the setup page of ") + p.name + " did not open";
            OnDrawThread(mApp, [&] { p.sub->Show(); });
            std::string error = Shown(p.sub) ? Screen(p.name, {p.sub}) : std::string("the page ") + p.name + " did not show";
            HideAt(p.sub);
            HideAt(p.page);
            if (!error.empty())
                return error;
        }
        return "";
    }

    // The attendant's payout: an amount keyed, OK, and the confirmation it asks for, which closes
    // the menu: its Cancel drops the booking (the credit stays); a payout handed to a handpay (this
    // station pays nothing in part) offers only OK, which the attendant presses.
    std::string PayoutConfirmation(TPanelMenu* menu)
    {
        TPayoutPanel* payout = menu->GetPayoutPanel();
        TPayoutEnd* confirm = payout != nullptr ? payout->GetPayoutEnd() : nullptr;
        if (confirm == nullptr)
            return "";
        const int64_t credit = mClient->GetBalanceManager()->GetAvailableCredits().Sum();
        Press(menu, "btn9");
        if (!Shown(payout))
            return "the payout panel did not open on btn9";
        Press(payout, "btn1");
        Press(payout, "btnRepeat");
        if (!Shown(confirm)) {
            NotShown("menu/payout/confirm", "OK of the payout opened no confirmation");
            HideAt(payout);
            return "";
        }
        // A handpay's notice on the player's screen stays as long as the handpay waits.
        std::string error = Screen("menu/payout/confirm", {confirm}, true);
        bool cancel = false;
        OnDrawThread(mApp, [&] {
            TStyleButton2* button = confirm->GetCancelButton();
            cancel = button != nullptr && button->isVisible();
        });
        Press(confirm, cancel ? "btnClear" : "btnRepeat");
        if (!Hidden(confirm))
            return std::string("the payout's confirmation stayed after ") + (cancel ? "Cancel" : "OK");
        if (cancel &&
            !WaitUntil([&] { return mClient->GetBalanceManager()->GetAvailableCredits().Sum() == credit; }, 10000))
            return "the credit changed with a payout cancelled";
        return error;
    }

    ScreenStation& mApp;
    LayoutScreen mLayout;
    stationtest::MasterSim& mMaster;
    stationtest::DeviceSim& mDevices;
    std::string mRoot;
    std::function<void(const Shot&)> mTake;
    TRaravizeClient* mClient = nullptr;
    TBets* mBets = nullptr;
    int mCommands = 0;
};

} // namespace

std::vector<LayoutScreen> Layouts()
{
    std::vector<LayoutScreen> layouts;
    for (const station::FlavourDefaults& row : station::FlavourTable())
        if (std::string(row.key) != "TOLVANE")   // KORVA's screens under another name
            layouts.push_back({row.key, row.width, row.height});
    return layouts;
}

std::string VisitScreens(const Plan& plan, const std::function<void(const Shot&)>& take)
{
    LayoutScreen layout;
    for (const LayoutScreen& l : Layouts())
        if (l.key == plan.layout)
            layout = l;
    if (layout.key.empty())
        return "no layout " + plan.layout;
    std::unique_ptr<stationtest::TempDir> temporary;
    std::string root = plan.workDir;
    if (root.empty()) {
        temporary = std::make_unique<stationtest::TempDir>("station-screens");
        root = temporary->path();
    }
    fs::create_directories(root);
    stationtest::PrivateDisplay display(std::to_string(layout.width) + "x" + std::to_string(layout.height) + "x24");
    if (!display.Ready())
        return "no Xvfb display of " + std::to_string(layout.width) + "x" + std::to_string(layout.height);
    setenv("DISPLAY", display.Name().c_str(), 1);
    setenv("STATION_MASTER_HOST", "127.0.0.1", 0);
    stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    SeedInstallation(layout);
    stationtest::MasterSim::Options options;
    options.database = db.ConnectionString();
    options.databaseUser = db.User();
    options.databasePassword = db.Password();
    options.cycle = true;
    options.type = "WHEEL";   // as an installation's wheel (and the local run's) is registered
    options.jackpotLevels = 2;
    options.jackpotLuckyLevel = 1;
    stationtest::MasterSim master(options);
    // The attendant's card reader (device-sim's LOMB reader), on which the visit programs two cards.
    stationtest::DeviceSim devices({{"card", "lomb"}});
    Setting("TERMINAL", "ADMIN_KEY_TYPE", "1081344");   // 0x108000: the LOMB RFID reader
    Setting("TERMINAL", "ADMIN_KEY_PORT", devices.Path("card"));
    master.Control("set_pace", R"([{"init": 1, "starting": 1, "bets_open": 60, "closing": 1, "reading": 2,
                                    "finishing": 2}])");
    if (!stationtest::LinkLayoutFolders(root, STATION_RESOURCES_PATH, layout.key))
        return "no artwork folders for " + layout.key;
    setenv("TERMINAL_PORT", "7777", 1);
    setenv("TERMINAL_SSH_PORT", "22", 1);
    setenv("WORKING_DIR", (root + "/station").c_str(), 1);
    setenv("OLD_GAMES_DIR", root.c_str(), 1);
    setenv("DB_SRV", db.Server().c_str(), 1);
    setenv("STATION_DB_NAME", db.Path().c_str(), 1);
    setenv("DB_UNAME", db.ScrambledUser().c_str(), 1);
    setenv("DB_PASS", db.ScrambledPassword().c_str(), 1);
    setenv("NETWORK_NAME", "lo", 1);
    setenv("LOG_FILENAME", (root + "/station.log").c_str(), 1);
    setenv("DISABLE_REBOOT_ON_EXIT", "1", 1);
    setenv("SHELL_CMD_RESTART", "true", 1);
    setenv("SHELL_CMD_SHUTDOWN", "true", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("FPS", std::to_string(stationtest::kProgramFps).c_str(), 1);
    // The folders that build on the application plug in before the start-up, as the program's do.
    static std::once_flag installed;
    std::call_once(installed, [] {
        menu::InstallStationMenuLayer();
        screenwidgets::InstallStatisticsBar();
        screenpanels::InstallLastGamesViewer();
        station::InstallPlayerLayouts();
    });
    const fs::path cwd = fs::current_path();
    fs::current_path(root);

    std::string error;
    {
        auto app = std::make_unique<ScreenStation>();
        if (app->Init() != 0) {
            app->JoinDrawThread();
            app->Shutdown();
            app.reset();
            error = "the station did not start (see " + root + "/station.log)";
        } else {
            std::atomic<bool> ended{false};
            std::thread worker([&] {
                // The start follows the machine's load as the whole-program waits do.
                const bool running = stationtest::WaitForProgram(
                    [&] { return app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, 0); }, 120000);
                try {
                    if (running) {
                        Visit visit(*app, layout, master, devices, root, take);
                        error = visit.Run(plan.panels);
                    } else {
                        error = "the station did not reach running";
                    }
                    master.Control("resume");
                } catch (const std::exception& e) {
                    // A simulator that stops answering ends the visit, not the test program.
                    if (error.empty())
                        error = std::string("the visit stopped: ") + e.what();
                }
                for (int i = 0; i < 100 && !ended.load(); ++i) {
                    if (i % 10 == 0)
                        app->PushKeyEvent(true, SDLK_ESCAPE, 0);
                    SleepMs(100);
                }
            });
            app->Run();
            ended = true;
            worker.join();
            app.reset();
        }
    }
    if (TTF_WasInit() != 0)
        TTF_Quit();
    SDL_Quit();
    fs::current_path(cwd);
    return error;
}

std::string WritePng(const screenfit::Frame& frame, const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return "cannot write " + path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        std::fclose(file);
        return "libpng failed on " + path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(frame.width) * 3);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t p = frame.At(x, y);
            row[static_cast<size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return "";
}

} // namespace screens

// The wheel choice panel on a real widget tree with the generated artwork, the wheel registry
// ("RNGManager1") filled by the test, a round automaton ("GameSA1") that is not running (its wheel
// change shows as the action it posts), the test database for the last numbers (the other tests
// have no database: their number bars stay empty) and the master simulator for a connected
// wheel's time bar.
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/MasterSim.h"
#include "support/gui/comp/WidgetTest.h"

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/TActionHandler.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleTimeBar.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/widgets/TStyleNumberBar.h"

#include <guichan/actionevent.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The panel takes this size, and the boxes expected in the grid test follow from it; a change here
// means working them out again.
constexpr int kScreenW = 1920;
constexpr int kScreenH = 1080;

// Created at the first call and shared by later ones, so tests that need no master never start the
// simulator.
stationtest::MasterSim& WheelSim()
{
    static stationtest::MasterSim sim;
    return sim;
}

// Builds a registry row for an online wheel. The id must not be empty, because its last character
// makes the end of the MAC address: 'A' is 65 and gives 75, 'B' gives 76. The remainder keeps the
// value between 10 and 89, always two digits, and ids that end in neighbouring letters get
// different addresses.
TGameDBSrv::Instance WheelRow(const std::string& id, int port = 0)
{
    TGameDBSrv::Instance row;
    row.ID = id;
    row.TYPE = "RNG";
    row.STATUS = "ONLINE";
    row.MAC_ADDRESS = "02:00:00:00:01:" + std::to_string(10 + id.back() % 80);
    row.PHYSICAL_IP = "127.0.0.1";
    row.LISTEN_PORT = port;   // 1023 or less: no master link
    row.SUPPORTED_FEATURES = {"RNG"};
    return row;
}

// Writes position and size as "x,y WxH", so a failed comparison prints both boxes in readable
// form. The position is relative to the parent widget.
std::string BoxOf(const gcn::Widget* w)
{
    return std::to_string(w->getX()) + "," + std::to_string(w->getY()) + " " + std::to_string(w->getWidth()) + "x" +
           std::to_string(w->getHeight());
}

// Puts the panel among the parts it talks to: a registry filled through SetWheels and an automaton
// whose wheel changes are counted by a listener. A test usually runs its body in WithPanel, opens
// the panel with ShowNow and then looks at the buttons built there, since a change in the registry
// shows up at the next opening.
class WheelChoice : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        // The variable lives outside the fixture, so its value is kept for TearDown before the
        // tests' own replaces it.
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        registry = new TRNGManager();
        registry->Register(app.get(), "RNGManager1", nullptr);   // not loaded: the test fills it
        (new TGameSA())->Register(app.get(), "GameSA1", nullptr);
        // Registered for the main queue, so the count moves when WheelChangesPosted runs that
        // queue and not at the moment of posting.
        app->AddActionListener("SAOnRNGChange", new wsfwk_sdl2::TahLambda([this](const std::string&, void*) {
                                   ++wheelChanges;
                               }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        WidgetTest::TearDown();
    }

    // "DBManager1" on the test database (the buttons read their wheels' last numbers through it).
    void AddDatabase()
    {
        stationtest::ManagerOptions options;
        // The provider factory has to be in place before the manager loads, so loading is left to
        // the explicit call below.
        options.load = false;
        db = stationtest::MakeManager(options).release();
        db->SetProviderFactory([] { return new TRaravizeDBSrv(); });
        db->Register(app.get(), "DBManager1", nullptr, 100);
        ASSERT_EQ(db->Load(nullptr), 0);
        // A busy server takes its time: the reads of the show wait only the caller bound.
        ASSERT_TRUE(stationtest::WaitFor([&] { return db->IsConnected(); }, 60000)) << "the DB manager connected";
    }
    // The tree with the panel over a 1920 x 1080 screen; the shared panel pictures fresh for each
    // test and given back while the renderer lives.
    void WithPanel(const std::function<void(TRNGMenuPanel&)>& body)
    {
        WidgetTest::WithTree([&] {
            TPanelBase::ResetShared();
            {
                // The inner block ends the panel before the shared pictures are given back a
                // second time.
                TRNGMenuPanel panel(top.get(), 0, 0, kScreenW, kScreenH);
                // Starts hidden, so that ShowNow goes through a complete opening.
                panel.SetVisible(false);
                body(panel);
            }
            TPanelBase::ResetShared();
        });
    }
    // Show, the start of its fade (where the buttons are built) and its end.
    void ShowNow(TRNGMenuPanel& panel)
    {
        panel.Show();
        RunDeferred();
        // One millisecond past the fade's length, so the drawLogic that follows takes the last
        // step and the panel no longer counts as showing.
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        panel.drawLogic(graphics.get());
        ASSERT_FALSE(panel.IsShowing());
    }
    // The rows are the complete list: a wheel left out of them has no button at the next opening.
    void SetWheels(const std::vector<TGameDBSrv::Instance>& rows)
    {
        registry->MergeRNGList(rows);
    }
    // Works in two steps: the posted actions are first handed to the queues, then the main queue
    // runs the listener. The result is the total since the start of the test, so a caller
    // interested in one step compares it with an earlier value.
    int WheelChangesPosted()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        return wheelChanges;
    }
    std::string Current() const
    {
        const RNGDataPtr current = registry->GetCurrentInstance();
        return current ? current->GetId() : "<none>";
    }
    // A touch on a wheel's choice button: its event (with the id an inactive button gives it) through
    // the wheel button, as the widget library delivers it.
    void Touch(TRNGButton& button)
    {
        TStyleButton2* choice = button.GetChoiceButton();
        button.action(gcn::ActionEvent(choice, choice->getActionEventId()));
    }

    // Null until AddDatabase is called. The manager is released from its smart pointer and
    // registered with the application, so the fixture does not delete it.
    TDBManager* db = nullptr;
    TRNGManager* registry = nullptr;
    int wheelChanges = 0;
    int32_t savedLayout = 0;
};

// ---- grid ---------------------------------------------------------------------------------------------

TEST_F(WheelChoice, GridHoldsOneButtonPerWheelInTheMiddleRowUpToThreeThenTwoRows)
{
    // A row is cut into equal columns with a 600 wide button centred in each. Three wheels give
    // columns of 1920 / 3 = 640 and a margin of (640 - 600) / 2 = 20, hence x = 20, 660 and 1300;
    // two give 960 and 180, hence 180 and 1140. From four wheels on there are two rows with half
    // the count, rounded up, as columns, so five wheels fill three places above and two below.
    struct Case {
        int wheels;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"660,340 600x320"}},
        {2, {"180,340 600x320", "1140,340 600x320"}},
        {3, {"20,340 600x320", "660,340 600x320", "1300,340 600x320"}},
        {4, {"180,10 600x400", "1140,10 600x400", "180,420 600x400", "1140,420 600x400"}},
        {5, {"20,10 600x400", "660,10 600x400", "1300,10 600x400", "20,420 600x400", "660,420 600x400"}},
        {6,
         {"20,10 600x400", "660,10 600x400", "1300,10 600x400", "20,420 600x400", "660,420 600x400",
          "1300,420 600x400"}},
    };
    WithPanel([&](TRNGMenuPanel& panel) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.wheels);
            std::vector<TGameDBSrv::Instance> rows;
            for (int i = 0; i < c.wheels; ++i)
                rows.push_back(WheelRow("WHEEL_" + std::string(1, static_cast<char>('A' + i))));
            SetWheels(rows);
            // The same panel serves all cases and is still open from the one before; it is hidden
            // so that the next opening builds its buttons again.
            panel.SetVisible(false);
            ShowNow(panel);
            std::vector<std::string> boxes;
            for (const auto& button : panel.GetButtons()) {
                boxes.push_back(BoxOf(button.get()));
                EXPECT_EQ(button->getParent(), &panel);
                EXPECT_EQ(button->GetChoiceButton()->getActionEventId(), "btn_" + button->GetWheelId());
                EXPECT_EQ(BoxOf(button->GetChoiceButton()), "0,0 " + std::to_string(button->getWidth()) + "x" +
                                                                 std::to_string(button->getHeight()));
            }
            EXPECT_EQ(boxes, c.boxes);
            // The close area covers the panel under the buttons.
            TStyleButton2* close = panel.GetCloseButton();
            EXPECT_EQ(BoxOf(close), "0,0 1920x1080");
            EXPECT_EQ(close->mClickSound, "menu_back.wav");
        }
    });
}

TEST_F(WheelChoice, EveryShowBuildsTheButtonsAnewFromTheRegistry)
{
    WithPanel([&](TRNGMenuPanel& panel) {
        SetWheels({WheelRow("WHEEL_A"), WheelRow("WHEEL_B")});
        ShowNow(panel);
        ASSERT_EQ(panel.GetButtons().size(), 2u);
        panel.SetVisible(false);
        SetWheels({WheelRow("WHEEL_A"), WheelRow("WHEEL_B"), WheelRow("WHEEL_C")});
        ShowNow(panel);
        ASSERT_EQ(panel.GetButtons().size(), 3u);
        panel.SetVisible(false);
        // The wheel that stood last is now the sole one. Checking its id as well as the count
        // shows that the first place did not keep its old wheel.
        SetWheels({WheelRow("WHEEL_C")});
        ShowNow(panel);
        ASSERT_EQ(panel.GetButtons().size(), 1u);
        EXPECT_EQ(panel.GetButtons()[0]->GetWheelId(), "WHEEL_C");
    });
}

// ---- choosing -----------------------------------------------------------------------------------------

TEST_F(WheelChoice, ChoiceFollowsTheWheelStatusAndWhetherItIsCurrent)
{
    struct Case {
        const char* what;
        const char* touched;
        const char* status;       // the touched wheel's status when the panel shows
        const char* current;      // afterwards
        int changes;              // wheel changes told to the automaton
        bool closing;
        // Compared with the id of each button, so "" expects none to be marked. That is the
        // outcome of touching the current wheel: the panel closes and no change is told.
        const char* selected;     // the button marked afterwards ("" none)
    };
    const Case cases[] = {
        {"another online wheel", "WHEEL_B", "ONLINE", "WHEEL_B", 1, true, "WHEEL_B"},
        {"the current wheel", "WHEEL_A", "ONLINE", "WHEEL_A", 0, true, ""},
        {"a wheel out of service: nothing happens", "WHEEL_B", "OFFLINE", "WHEEL_A", 0, false, "WHEEL_A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WithPanel([&](TRNGMenuPanel& panel) {
            SetWheels({WheelRow("WHEEL_A"), WheelRow("WHEEL_B")});
            // The registry lasts through all cases and the first one leaves WHEEL_B current, so
            // the starting point is set again here.
            registry->SelectRNG("WHEEL_A");
            for (const RNGDataPtr& wheel : registry->GetRNGs()) {
                if (wheel->GetId() != c.touched)
                    continue;
                // The status is changed before the panel opens, because the buttons are built then
                // and take their active state from it.
                TGameDBSrv::Instance row = wheel->GetInstance();
                row.STATUS = c.status;
                wheel->SetInstance(row);
            }
            // Selecting WHEEL_A may already have told of a change. Running the queues now takes it
            // into the starting value, so the difference below belongs to the touch alone.
            const int before = WheelChangesPosted();
            ShowNow(panel);
            ASSERT_EQ(panel.GetButtons().size(), 2u);
            for (const auto& button : panel.GetButtons())
                EXPECT_EQ(button->IsSelected(), button->GetWheelId() == "WHEEL_A") << "the current one is marked";
            TRNGButton* touched = nullptr;
            for (const auto& button : panel.GetButtons())
                if (button->GetWheelId() == c.touched)
                    touched = button.get();
            ASSERT_NE(touched, nullptr);
            EXPECT_EQ(touched->GetChoiceButton()->IsActive(), std::string(c.status) == "ONLINE");

            Touch(*touched);
            // The closing fade starts in a deferred draw method; IsHiding is checked after it has
            // run.
            RunDeferred();
            EXPECT_EQ(Current(), c.current);
            EXPECT_EQ(WheelChangesPosted() - before, c.changes);
            EXPECT_EQ(panel.IsHiding(), c.closing);
            EXPECT_TRUE(panel.isVisible()) << "a close fades out";
            for (const auto& button : panel.GetButtons())
                EXPECT_EQ(button->IsSelected(), button->GetWheelId() == c.selected) << button->GetWheelId();
        });
    }
}

TEST_F(WheelChoice, TouchBesideTheButtonsOrTheClearKeyCloses)
{
    WithPanel([&](TRNGMenuPanel& panel) {
        SetWheels({WheelRow("WHEEL_A")});
        ShowNow(panel);
        panel.action(gcn::ActionEvent(panel.GetCloseButton(), "btnClear"));
        RunDeferred();
        EXPECT_TRUE(panel.IsHiding());
        // This test selects no wheel beforehand, so a wheel picked by opening or closing the panel
        // would show here.
        EXPECT_EQ(Current(), "<none>") << "nothing chosen";
        EXPECT_EQ(WheelChangesPosted(), 0);
    });
}

// ---- what a button shows --------------------------------------------------------------------------------

TEST_F(WheelChoice, EachButtonShowsTheLastNumbersOfItsOwnWheelNewestFirst)
{
    // Fifteen results of one wheel and three of another, interleaved by game id.
    IBPP::Database conn = stationtest::TestDatabase::Get().Connect();
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(conn);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(conn, tr);
        // WHEEL_N1 gets the even ids 770100 to 770128 with the numbers 1 to 15, WHEEL_N2 the odd
        // ids 770101 to 770105 with 30 to 32. A read by game id that ignored the wheel would mix
        // the two.
        for (int i = 0; i < 15; ++i)
            st->Execute("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_WIN_NUM) values (" +
                        std::to_string(770100 + 2 * i) + ", 'WHEEL_N1', 50, " + std::to_string(i + 1) + ")");
        for (int i = 0; i < 3; ++i)
            st->Execute("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_PHASE, GAME_WIN_NUM) values (" +
                        std::to_string(770101 + 2 * i) + ", 'WHEEL_N2', 50, " + std::to_string(30 + i) + ")");
        // Committed before the database manager connects, so the rows are there when the buttons
        // read them in ShowNow.
        tr->Commit();
    }
    conn->Disconnect();
    AddDatabase();
    WithPanel([&](TRNGMenuPanel& panel) {
        SetWheels({WheelRow("WHEEL_N1"), WheelRow("WHEEL_N2")});
        ShowNow(panel);
        ASSERT_EQ(panel.GetButtons().size(), 2u);
        auto shown = [](const TRNGButton& button) {
            std::vector<int> numbers;
            const TStyleNumberBar* bar = button.GetNumberBar();
            // A button without a number bar yields an empty list here instead of a null access.
            for (int i = 0; bar != nullptr && i < bar->GetCount(); ++i)
                numbers.push_back(bar->GetEntry(i).number);
            return numbers;
        };
        // A 600 wide button takes (600 - 10) / (44 + 4) = 12 balls of 44 pixels.
        const TRNGButton& first = *panel.GetButtons()[0];
        ASSERT_NE(first.GetNumberBar(), nullptr);
        EXPECT_EQ(first.GetNumberBar()->GetCapacity(), 12);
        // Twelve balls with eleven gaps take 12 * 44 + 11 * 4 = 572 pixels, and (600 - 572) / 2 =
        // 14 centres them in the button.
        EXPECT_EQ(BoxOf(first.GetNumberBar()), "14,255 572x45");
        // Of the fifteen results the newest twelve fit, 15 down to 4; the oldest three are left
        // out. The other wheel has three results, and its bar holds just those.
        EXPECT_EQ(shown(first), (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
        EXPECT_EQ(shown(*panel.GetButtons()[1]), (std::vector<int>{32, 31, 30}));
    });
}

TEST_F(WheelChoice, ConnectedWheelShowsItsTimeBarAndOneWithoutMasterNone)
{
    WithPanel([&](TRNGMenuPanel& panel) {
        // WHEEL_T2 keeps the default port 0 and so gets no master link, which is why it must show
        // no time bar.
        SetWheels({WheelRow("WHEEL_T1", WheelSim().GamePort()), WheelRow("WHEEL_T2")});
        RNGDataPtr connected;
        for (const RNGDataPtr& wheel : registry->GetRNGs())
            if (wheel->GetId() == "WHEEL_T1")
                connected = wheel;
        ASSERT_TRUE(connected && connected->GetLink());
        // The link paces itself on the clock.
        const auto deadline = std::chrono::steady_clock::now() + stationtest::Bound();
        // Being connected is not enough: the wait goes on until the link also reports a time bar
        // value of 0 or more. The deadline runs on real time, since the test clock moves only as
        // this loop pushes it.
        while (!(whclient_IsConnected(connected->GetLink().get()) &&
                 whclient_GetTimeBarPercent(connected->GetLink().get()) >= 0) &&
               std::chrono::steady_clock::now() < deadline) {
            clock.Advance(60);
            // The short real pause lets the simulator answer between two steps of the test clock.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        ASSERT_TRUE(whclient_IsConnected(connected->GetLink().get())) << "the link to the simulator connected";
        // Opened after the link is up, because the buttons, and the time bar with them, are built
        // at the opening.
        ShowNow(panel);
        ASSERT_EQ(panel.GetButtons().size(), 2u);
        const TRNGButton& withMaster = *panel.GetButtons()[0];
        ASSERT_NE(withMaster.GetTimeBar(), nullptr);
        // A margin of 5 on both sides leaves 600 - 2 * 5 = 590, and 296 + 19 = 315 leaves 5 below
        // in the 320 high button.
        EXPECT_EQ(BoxOf(withMaster.GetTimeBar()), "5,296 590x19");
        EXPECT_EQ(panel.GetButtons()[1]->GetTimeBar(), nullptr);
        // The bar follows the link at every logic pass (a poll may land in between).
        const int before = whclient_GetTimeBarPercent(connected->GetLink().get());
        panel.logic();
        const int after = whclient_GetTimeBarPercent(connected->GetLink().get());
        const int target = withMaster.GetTimeBar()->GetTargetPercent();
        EXPECT_TRUE(target == before || target == after) << target << " " << before << " " << after;
    });
}

} // namespace

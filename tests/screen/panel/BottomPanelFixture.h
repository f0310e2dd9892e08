#pragma once
// The bottom panel on a station reduced to what the panel talks to: the game-core test application
// on the test database ("DBManager1"), the stand-alone game client ("GameClient1") over a recording
// ledger, "Bets1", the counter system, recording cabinet modules, a language table the test fills
// ("LangMessages1") and, when a test asks for it, the wheel registry ("RNGManager1") on the master
// simulator. The panel is a small test layout (TestPanel): it makes none of the widgets itself;
// a test gives it the ones it needs (AddMessageBox, AddWidget ...), and every virtual operation
// notes its name and the queue it ran on before it runs the base behaviour.
//
//   class MyPanelTest : public paneltest::BottomPanelTest {};
//   TEST_F(MyPanelTest, Something) {
//       MakePanel();                              // layout variant 7 unless SetLayout before
//       TMessageBox* box = AddMessageBox();
//       Post("ServiceMessage");                   // any action, value, queue
//       RunQueues();                              // posted -> queue 1 (draw) -> queue 0 (main) -> tasks
//       EXPECT_EQ(Lines(), (Lines3{"", "Calling attendant!!", ""}));
//       EXPECT_EQ(panel->Calls(), ...);           // "OnMessage@1" and so on
//   }
//
// Link: station_screen station_test_game station_test_db (see CMakeLists.txt here).
// Leaks: in the AddressSanitizer build run with ASAN_OPTIONS=detect_leaks=1 and
// LSAN_OPTIONS=suppressions=<source>/scripts/lsan.supp (the Firebird client's own leaks).
#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TMessageBox.h"
#include "screen/panel/TBottomPanel.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"

#include <guichan/widgets/button.hpp>
#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace paneltest {

// The queue whose handlers run now (-1: called directly by the test).
inline int gRunningQueue = -1;

// Message texts a test sets; every other id answers its default text.
class Texts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = texts.find(id);
        return it != texts.end() ? it->second : defaultText;
    }
    void Set(int32_t id, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        texts[id] = text;
    }

private:
    std::mutex mutex;
    std::map<int32_t, std::string> texts;
};

class RoundErrors : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    bool IsErrorState(int code) override { return code == 0 || (code >= 51 && code <= 99); }
};

// The stand-alone client with its sounds kept quiet and the repeat of the last bets counted (and,
// when repeatResult is set, answered without touching the bets).
class PanelClient : public TRaravizeStandaloneClient {
public:
    using TRaravizeStandaloneClient::TRaravizeStandaloneClient;
    int PlayClientSound(const std::string&) override { return 1; }
    int RepeatOrDoubleAll() override
    {
        ++repeatCalls;
        return repeatResult ? *repeatResult : TRaravizeStandaloneClient::RepeatOrDoubleAll();
    }
    // The virtual-credit coefficient as the client stores it once accepted.
    void StoreVirtualCreditCoefficient(int32_t coefficient) { virtualCreditCoefficient.store(coefficient); }
    void SetLastGameBet(int64_t bet) { lastGameBet.store(bet); }
    void SetWonCredit(int64_t credits) { mWonCredit.store(credits); }
    int repeatCalls = 0;
    std::optional<int> repeatResult;
};

// The test layout: every member the base reads is public, every virtual operation is noted.
class TestPanel : public TBottomPanel {
public:
    using TBottomPanel::TBottomPanel;

    bool IsAfterGameDone() override { return afterGameDone; }

    void ToggleLock() override { Note("ToggleLock"), TBottomPanel::ToggleLock(); }
    void ResetLockPending() override { Note("ResetLockPending"), TBottomPanel::ResetLockPending(); }
    void OnBetsOpen() override { Note("OnBetsOpen"), TBottomPanel::OnBetsOpen(); }
    void ShowCreditsIfEmpty() override { Note("ShowCreditsIfEmpty"), TBottomPanel::ShowCreditsIfEmpty(); }
    void OnBetsClosed() override { Note("OnBetsClosed"), TBottomPanel::OnBetsClosed(); }
    void OnWinNumber(const std::string& n, void* v) override { Note("OnWinNumber", v), TBottomPanel::OnWinNumber(n, v); }
    void AnnounceWinNumber(const std::string& n, void* v) override
    {
        Note("AnnounceWinNumber", v), TBottomPanel::AnnounceWinNumber(n, v);
    }
    void OnWinsCalculated(const std::string& n, void* v) override
    {
        Note("OnWinsCalculated", v), TBottomPanel::OnWinsCalculated(n, v);
    }
    void OnWinsShown() override { Note("OnWinsShown"), TBottomPanel::OnWinsShown(); }
    void OnClientLock() override { Note("OnClientLock"), TBottomPanel::OnClientLock(); }
    void OnClientUnlock() override { Note("OnClientUnlock"), TBottomPanel::OnClientUnlock(); }
    void OnClearBetValueToDisplay() override { Note("OnClearBetValueToDisplay"), TBottomPanel::OnClearBetValueToDisplay(); }
    void OnChipValueChange(const std::string& n, void* v) override
    {
        Note("OnChipValueChange", v), TBottomPanel::OnChipValueChange(n, v);
    }
    void OnMessage(const std::string& n, void* v) override { Note("OnMessage:" + n), TBottomPanel::OnMessage(n, v); }
    void OnJackpotWon(const std::string& n, void* v) override { Note("OnJackpotWon", v), TBottomPanel::OnJackpotWon(n, v); }
    void OnTableTrackToggle(const std::string& n, void* v) override
    {
        Note("OnTableTrackToggle", v), TBottomPanel::OnTableTrackToggle(n, v);
    }
    void OnTableTrackFinish(const std::string& n, void* v) override
    {
        Note("OnTableTrackFinish", v), TBottomPanel::OnTableTrackFinish(n, v);
    }
    void OnScreenSaverShow() override { Note("OnScreenSaverShow"), TBottomPanel::OnScreenSaverShow(); }
    void OnBetsStakeChange(const std::string& n, void* v) override
    {
        Note("OnBetsStakeChange", v), TBottomPanel::OnBetsStakeChange(n, v);
    }
    void RefreshChipButtons(const std::string& n, void* v) override
    {
        Note("RefreshChipButtons", v), TBottomPanel::RefreshChipButtons(n, v);
    }
    void SetCaptions() override { Note("SetCaptions"), TBottomPanel::SetCaptions(); }
    void OnPlayerGone() override { Note("OnPlayerGone"), TBottomPanel::OnPlayerGone(); }
    void OnRNGChange() override { Note("OnRNGChange"), TBottomPanel::OnRNGChange(); }
    void OnStakeChangeShowMessage() override { Note("OnStakeChangeShowMessage"), TBottomPanel::OnStakeChangeShowMessage(); }

    // "Operation@queue", with ":value" for the operations that take one.
    std::vector<std::string> Calls() const { return mCalls; }
    void ClearCalls() { mCalls.clear(); }

    bool afterGameDone = false;

    using TBottomPanel::mpBetModeButton;
    using TBottomPanel::mpBoardPanel;
    using TBottomPanel::mpChipButtons;
    using TBottomPanel::mpCreditsPanel;
    using TBottomPanel::mpCreditValueLabel;
    using TBottomPanel::mpMinBetLabel;
    using TBottomPanel::mpMaxBetLabel;
    using TBottomPanel::mpCreditsVisibilityButton;
    using TBottomPanel::mpHelpButton;
    using TBottomPanel::mpLastGameButton;
    using TBottomPanel::mpLockOverlay;
    using TBottomPanel::mpMessageBox;
    using TBottomPanel::mpMuteButton;
    using TBottomPanel::mpStartButton;
    using TBottomPanel::mLatchedBet;
    using TBottomPanel::mLatchedWon;
    using TBottomPanel::mGameStartPending;
    using TBottomPanel::mSelectedChip;
    using TBottomPanel::AmountText;
    using TBottomPanel::LimitsPages;
    using TBottomPanel::TurnLimitsPage;
    using TBottomPanel::WriteLimitsButton;

private:
    void Note(const std::string& name) { mCalls.push_back(name + "@" + std::to_string(gRunningQueue)); }
    void Note(const std::string& name, void* value)
    {
        mCalls.push_back(name + "@" + std::to_string(gRunningQueue) + ":" +
                         std::to_string(static_cast<int64_t>(reinterpret_cast<intptr_t>(value))));
    }
    std::vector<std::string> mCalls;
};

using Lines3 = std::array<std::string, 3>;

// "x,y width x height" of a widget.
inline std::string Box(const gcn::Widget* w)
{
    return std::to_string(w->getX()) + "," + std::to_string(w->getY()) + " " + std::to_string(w->getWidth()) + "x" +
           std::to_string(w->getHeight());
}

inline void* Value(int64_t v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }

class BottomPanelTest : public ::testing::Test {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 200;

    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        // The panels share module pointers and the currency text found by the first one.
        TPanelBase::ResetShared();
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        station = std::string("P_") + info->test_suite_name() + "_" + info->name();
        for (char& c : station)
            if (c == '/') c = '_';
        if (station.size() > 60) station = station.substr(station.size() - 60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(station);
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        manager = app->AddDBManager();
    }

    void TearDown() override
    {
        panel.reset();
        for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
            it->reset();
        widgets.clear();
        top.reset();
        if (counters) {
            counters->Unregister();
            counters = nullptr;
        }
        app.reset();
        sim.reset();
        LayoutVariant = savedLayout;
        TPanelBase::ResetShared();
        MyUtils::SetTimeSource(nullptr);
    }

    void SetLayout(int32_t variant) { LayoutVariant = variant; }

    // Registers the neighbours and loads the client; settings are read at load, so a test sets
    // them (app->SetParam) before. A test that registers a board of its own loads without the
    // recording one (recordingBoard false).
    void LoadStation(bool recordingBoard = true)
    {
        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        (new stationtest::RecordingMoneyAcceptor())->Register(app.get(), "MoneyAcceptor1", nullptr);
        texts = new Texts();
        texts->Register(app.get(), "LangMessages1", nullptr);
        (new RoundErrors())->Register(app.get(), IGameErrorTest::kModuleName, nullptr);
        client = new PanelClient([this] {
            auto ledger = std::make_unique<stationtest::RecordingBalanceManager>();
            recording = ledger.get();
            return ledger;
        });
        client->Register(app.get(), "GameClient1", nullptr);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
        if (recordingBoard) {
            board = new stationtest::RecordingBoardGraphics();
            board->Register(app.get(), IBoardGraphics::kModuleName, nullptr);
        }
        ASSERT_EQ(client->Load(nullptr), 0);
    }

    // The wheel registry on the master simulator (one wheel, "WHEEL_1"); the link polls it.
    void StartMaster()
    {
        // The link thread paces itself on the clock: it runs on the real one.
        MyUtils::SetTimeSource(nullptr);
        auto& db = stationtest::TestDatabase::Get();
        IBPP::Database conn = db.Connect();
        {
            IBPP::Transaction tr = IBPP::TransactionFactory(conn);
            tr->Start();
            IBPP::Statement st = IBPP::StatementFactory(conn, tr);
            st->Execute("delete from INSTANCES");
            tr->Commit();
        }
        conn->Disconnect();
        stationtest::MasterSim::Options options;
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        sim = std::make_unique<stationtest::MasterSim>(options);
        registry = new TRNGManager();
        ASSERT_EQ(registry->Register(app.get(), "RNGManager1", nullptr), 0);
        ASSERT_EQ(registry->Load(nullptr), 0);
        ASSERT_TRUE(registry->GetCurrentLink());
    }

    // The panel under a top container of the panel's size; LoadStation first when not done.
    void MakePanel()
    {
        if (client == nullptr)
            LoadStation();
        top = std::make_unique<gcn::Container>();
        top->setDimension(gcn::Rectangle(0, 0, kWidth, kHeight));
        panel = std::make_unique<TestPanel>(top.get(), 0, 0, kWidth, kHeight);
        // Shown, as the player-screen build does.
        panel->SetPanelVisible(true);
    }

    // A three-line message box of the layout (hidden until shown), speaking the test's texts.
    TMessageBox* AddMessageBox()
    {
        auto* box = new TMessageBox(panel.get(), 0, 0, 400, 120, 1, 4, nullptr, nullptr, 0, 0);
        widgets.emplace_back(box);
        panel->mpMessageBox = box;
        return box;
    }
    // A plain button of the layout (visible, enabled), a child of the panel.
    gcn::Button* AddButton(const std::string& id)
    {
        auto* button = new gcn::Button(id);
        button->setActionEventId(id);
        panel->add(button);
        widgets.emplace_back(button);
        return button;
    }
    TStyleContainer* AddContainer()
    {
        auto* container = new TStyleContainer(panel.get(), 0, 0, 10, 10, nullptr);
        widgets.emplace_back(container);
        return container;
    }
    // Six chip buttons "btnChip1" to "btnChip6".
    void AddChipButtons()
    {
        for (int i = 0; i < TBottomPanel::kChips; ++i)
            panel->mpChipButtons[i] = AddButton("btnChip" + std::to_string(i + 1));
    }
    std::string ChipCaption(int i) const
    {
        auto* button = dynamic_cast<gcn::Button*>(panel->mpChipButtons[i]);
        return button != nullptr ? button->getCaption() : "<none>";
    }

    // What the message box shows on its three lines.
    Lines3 Lines() const
    {
        TMessageBox* box = panel->mpMessageBox;
        if (box == nullptr || !box->isVisible())
            return {"<hidden>", "", ""};
        return {box->GetCellText(0, 1), box->GetCellText(0, 2), box->GetCellText(0, 3)};
    }
    // How long the box stays from now (ms), as the message asked (its fade-in not counted).
    int64_t ShownFor() const
    {
        return static_cast<int64_t>(panel->mpMessageBox->GetHideTime()) - TMessageBox::kFadeMs -
               static_cast<int64_t>(MyUtils::GetTicks());
    }

    void Post(const std::string& name, void* value = nullptr,
              wsfwk_sdl2::ActionHandleType queue = wsfwk_sdl2::AHT_ANY)
    {
        app->PostAction(name, value, queue);
    }
    // The posted actions to their queues, then the draw thread's queue, the main queue and the
    // main thread's due tasks, as one pass of the station's loops would.
    void RunQueues()
    {
        app->ProcessPostedActions();
        gRunningQueue = 1;
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        gRunningQueue = 0;
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ProcessTask(0);
        gRunningQueue = -1;
    }
    void Advance(uint32_t ms) { clock.Advance(ms); }
    // The box's fades run on the draw thread: its deferred calls, then its frame step once a fade's
    // time has passed.
    void FinishFade(TMessageBox* box)
    {
        app->ExecuteDeferredDrawMethods(nullptr);
        Advance(static_cast<uint32_t>(TMessageBox::kFadeMs));
        box->drawLogic(nullptr);
    }

    // The current stake's six chip values.
    void SetChips(std::array<int64_t, 6> values)
    {
        TBetStake* stake = bets->GetCurrentStake();
        ASSERT_NE(stake, nullptr);
        for (size_t i = 0; i < 6; ++i)
            stake->chipValues[i] = static_cast<uint64_t>(values[i]);
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    int32_t savedLayout = 0;
    std::string station;
    std::unique_ptr<stationtest::MasterSim> sim;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    Texts* texts = nullptr;
    PanelClient* client = nullptr;
    stationtest::RecordingBalanceManager* recording = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    stationtest::RecordingBoardGraphics* board = nullptr;
    TRNGManager* registry = nullptr;
    std::unique_ptr<gcn::Container> top;
    std::unique_ptr<TestPanel> panel;
    std::vector<std::unique_ptr<gcn::Widget>> widgets;
};

} // namespace paneltest

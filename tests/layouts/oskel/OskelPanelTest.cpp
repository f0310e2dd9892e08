// The OSKEL player screen on the game core and the test database: construction with the generated
// artwork on a hidden window (last-win pictures per wheel, a missing picture, with and without the
// jackpot film, the bar, the message box, the chip label, the denomination button under the time
// bar), its failures (no parent, no board); the key vocabulary through the game client and through
// the key codes; the round events; the per-frame meters, link state and jackpot box.
#include "OskelStation.h"

#include "game/bets/BetTypes.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "jackpot/TJackpotClient.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/gui/Resources.h"
#include "support/gui/DrawOnce.h"
#include "support/gui/Screenshot.h"

#include <guichan/key.hpp>
#include <guichan/keyevent.hpp>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace oskeltest {
namespace {

namespace fs = std::filesystem;

// The panel with the artwork: a hidden window's renderer loads the pictures.
class OskelScreen : public OskelStation {
protected:
    // Walks the 26 by 9 betting grid row by row and leaves the cursor on the first split it meets.
    // FAIL returns only from this helper, so a caller has to wrap the call in
    // ASSERT_NO_FATAL_FAILURE or it would go on with the cursor wherever it was.
    void CursorOnASplit()
    {
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 26; ++x)
                if (bets->GetBetType(x, y) == BT_SPLIT) {
                    client->SetCursor(x, y);
                    return;
                }
        FAIL() << "no split on the board";
    }
    void SetUp() override
    {
        // The station comes up first and does not depend on a display. Without one the canvas
        // stays null, HasScreen() is false, and the tests that need pictures skip themselves while
        // the rest still run.
        OskelStation::SetUp();
        if (std::getenv("DISPLAY") == nullptr)
            return;
        canvas = std::make_unique<guitest::Canvas>(1024, 768);
        // A canvas that failed to open is dropped, so a non-null canvas means a usable renderer.
        if (!canvas->Ok()) {
            canvas.reset();
            return;
        }
        // The loader gets its renderer before it becomes the image loader that guichan shares
        // across the process, so no picture can be requested through it without one.
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
    }
    // Also called by hand from tests that rebuild the station in a loop, so it has to leave
    // everything ready for another SetUp.
    void TearDown() override
    {
        // The order matters: the station goes first, then the cached images, and the canvas that
        // owns the renderer last. Textures released after their renderer would be touching freed
        // state.
        OskelStation::TearDown();
        gcn::TImage::ClearCache();
        // The image loader is a static pointer in guichan and this one is a member of the fixture,
        // so it has to be cleared before the fixture dies.
        gcn::Image::setImageLoader(nullptr);
        canvas.reset();
        // The path is empty unless ResourcesWithout ran. Removing the tree deletes the links
        // themselves and leaves the real resources they point to.
        if (!shadow.empty())
            fs::remove_all(shadow);
    }
    bool HasScreen() const { return canvas != nullptr; }
    // The layout's resources without the given files (relative names; one folder level deep).
    void ResourcesWithout(const std::set<std::string>& missing)
    {
        // Builds a temporary folder of symbolic links to the real resources and makes it the
        // resource path, so a file can be absent without touching the source tree. It has to run
        // before the panel is made, because the pictures are loaded during construction.
        const fs::path real = guitest::LayoutResourceDir("OSKEL");
        // The process id keeps test processes running side by side out of each other's folders; a
        // leftover folder from an earlier process with the same id is removed before use.
        shadow = fs::temp_directory_path() / ("oskel_res_" + std::to_string(::getpid()));
        fs::remove_all(shadow);
        fs::create_directories(shadow);
        for (const auto& entry : fs::directory_iterator(real)) {
            const std::string name = entry.path().filename().string();
            if (missing.count(name) != 0)
                continue;
            bool inside = false;
            // A prefix test: rfind from position 0 matches only at the start. With
            // "WinNumbers/LastWin5.png" missing, the entry "WinNumbers" matches, and the added
            // slash keeps a folder such as "WinNumbers2" from matching too.
            for (const std::string& m : missing)
                inside = inside || m.rfind(name + "/", 0) == 0;
            if (!inside) {
                // An entry that holds none of the missing files is linked whole, folder or file.
                // The target is made absolute because a relative one would be resolved from the
                // folder of the link, not from the working directory.
                fs::create_symlink(fs::canonical(entry.path()), shadow / name);
                continue;
            }
            // A folder that holds a missing file cannot be linked whole, so it becomes a real
            // folder whose children are linked one by one, leaving out the missing ones. Linking
            // the folder would bring the missing file back.
            fs::create_directories(shadow / name);
            for (const auto& child : fs::directory_iterator(entry.path()))
                if (missing.count(name + "/" + child.path().filename().string()) == 0)
                    fs::create_symlink(fs::canonical(child.path()), shadow / name / child.path().filename());
        }
        MyUtils::SetResourcePath(shadow.string() + "/");
    }
    // The film's fade out, finished as the draw thread would.
    void SettleFilm()
    {
        // Three steps in order: the queued draw methods run, the clock moves on by a second, and
        // the film's own draw logic then sees that the time has passed. The film is null when its
        // file did not load, so only the last step is conditional.
        app->ExecuteDeferredDrawMethods(nullptr);
        clock.Advance(1000);
        if (TVideoPanel* film = panel->GetJackpotFilm())
            film->drawLogic(nullptr);
    }

    // Null when there is no display or the window could not be opened; HasScreen() reads exactly
    // this.
    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureLoader loader;
    fs::path shadow;
};

// ---- construction ---------------------------------------------------------------------------------------

TEST_F(OskelScreen, BuildsTheScreenForEitherWheel)
{
    for (const char* doubleZero : {"0", "1"}) {
        SCOPED_TRACE(doubleZero);
        // The framework has already run SetUp once, so each pass first takes that station down and
        // builds a fresh one. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        if (!HasScreen())
            GTEST_SKIP() << "no display for the pictures";
        // Set after SetUp and before LoadStation, so the station and the panel are both built with
        // the wheel type already in place.
        app->SetParam("IS_DOUBLE_ZERO", doubleZero);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        const bool dz = doubleZero[0] == '1';
        ASSERT_EQ(TBottomPanelOSKEL::Current(), panel.get());
        ASSERT_NE(panel->GetLastWinPictures(), nullptr);
        // A single-zero wheel has the numbers 0 to 36, which makes 37 pictures. The double-zero
        // wheel adds 00, kept as number 37, for 38 pictures; on the single-zero wheel the same
        // number has no picture.
        EXPECT_EQ(panel->GetLastWinPictures()->GetImageCount(), dz ? 38 : 37);
        EXPECT_EQ(panel->WinPictureIndex(37), dz ? 37 : TStyleImageList::kNothing);
        EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), 0);
        ASSERT_NE(panel->GetNumberBar(), nullptr);
        EXPECT_EQ(panel->GetNumberBar()->GetCapacity(), 18);
        ASSERT_NE(panel->GetMessageBox(), nullptr);
        EXPECT_EQ(panel->GetMessageBox()->getX(), 262);
        EXPECT_EQ(panel->GetMessageBox()->getParent(), &top);
        // Chip indexes count from zero, so index 1 is the second chip, the one chosen at the
        // start. The label and the game client have to agree with it.
        EXPECT_EQ(panel->GetChipIndex(), 1);
        EXPECT_EQ(panel->GetChipValueLabel()->getCaption(), std::to_string(Chip(1)));
        EXPECT_EQ(client->GetChipValue(), Chip(1));
        EXPECT_EQ(panel->GetStatisticsWindow(), nullptr);
        EXPECT_EQ(panel->GetLateralBetMaxWidth(), 2);
        EXPECT_EQ(panel->GetSelectWhilePlaying(), 1);
        EXPECT_EQ(panel->GetGameIdLabel()->getFont(), static_cast<gcn::Font*>(panel->GetFont(TBottomPanelOSKEL::kStatusFont)));
        EXPECT_EQ(panel->GetCreditLabel()->getFont(), static_cast<gcn::Font*>(panel->GetFont(TBottomPanelOSKEL::kMeterFont)));
        EXPECT_EQ(panel->GetMalfunctionLabel()->getCaption(), "Malfunction voids all plays and pays");
        EXPECT_EQ(panel->GetBoardNumberLabel()->getParent(), &top);
        // The film loaded: its two texts exist, hidden, and the film fades out of sight.
        ASSERT_NE(panel->GetJackpotFilm(), nullptr);
        ASSERT_NE(panel->GetJackpotWinTitle(), nullptr);
        EXPECT_FALSE(panel->GetJackpotWinTitle()->isVisible());
        SettleFilm();
        EXPECT_FALSE(panel->GetJackpotFilm()->isVisible());
        EXPECT_TRUE(panel->IsAfterGameDone());
    }
}

TEST_F(OskelScreen, TheDenominationButtonTakesTouchesUnderTheTimeBar)
{
    LoadStation();
    MakePanel();
    TStyleButton2* denomi = panel->GetDenomiButton();
    TStyleTimeBar* bar = panel->GetTimeBar();
    ASSERT_NE(denomi, nullptr);
    ASSERT_NE(bar, nullptr);
    // Comparing the two rectangles as vectors checks position and size at once and prints all four
    // values of both when they differ.
    EXPECT_EQ(std::vector<int>({bar->getX(), bar->getY(), bar->getWidth(), bar->getHeight()}),
              std::vector<int>({denomi->getX(), denomi->getY(), denomi->getWidth(), denomi->getHeight()}));
    EXPECT_EQ(bar->getParent(), panel.get());
    // A separate gui object used only to ask which widget would receive the mouse at a point,
    // without sending any event.
    gcn::TGui hit;
    hit.setTop(&top);
    // The point lies in the rectangle that bar and button share, so the answer tells which of the
    // two gets the touch.
    EXPECT_EQ(hit.getMouseReceiverAt(388 + 122, 709 + 6), denomi) << "the bar is drawn over it but lets touches through";
    // Detaches the screen's top widget, which outlives this local gui object.
    hit.setTop(nullptr);
    // Only pop-ups keep touches from the board: the jackpot boxes beside it are none of them.
    panel->GetJackpotBox()->setVisible(true);
    for (gcn::Widget* taking : panel->GetTouchTakingPanels()) {
        EXPECT_NE(taking, panel->GetJackpotBox());
        EXPECT_NE(taking, panel->GetJackpotBoxDisabled());
    }
}

TEST_F(OskelScreen, AMissingPictureKeepsTheOthersInPlaceAndNoFilmIsHarmless)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display for the pictures";
    ResourcesWithout({"WinNumbers/LastWin5.png", "JackpotWin.mp4"});
    LoadStation();
    // The loading error is printed while the panel is being built, so the capture has to surround
    // MakePanel.
    testing::internal::CaptureStdout();
    MakePanel();
    const std::string out = testing::internal::GetCapturedStdout();
    // The double slash is expected: the resource path set by ResourcesWithout already ends in one,
    // and the picture's name is added with another.
    EXPECT_NE(out.find("Error Loading " + shadow.string() + "//WinNumbers/LastWin5.png"), std::string::npos) << out;
    // The list holds only pictures that loaded, 37 less one, so from number 6 on the list index is
    // one below the number. WinPictureIndex carries that shift: 4 stays at 4, 5 has none, 6 is at
    // 5. Using the number as an index would show the picture of 7 for a win on 6.
    EXPECT_EQ(panel->GetLastWinPictures()->GetImageCount(), 36);
    EXPECT_EQ(panel->WinPictureIndex(5), TStyleImageList::kNothing);
    EXPECT_EQ(panel->WinPictureIndex(6), 5) << "number 6 keeps its own picture";
    // The winning number travels in the pointer argument itself; nothing is pointed to, and the
    // handler must not dereference it.
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{6}));
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), 5);
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{5}));
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), TStyleImageList::kNothing) << "none rather than another's";
    // No film: no win texts, and the round never waits for it.
    EXPECT_EQ(panel->GetJackpotFilm(), nullptr);
    EXPECT_EQ(panel->GetJackpotWinTitle(), nullptr);
    EXPECT_EQ(panel->GetJackpotWinValue(), nullptr);
    EXPECT_TRUE(panel->IsAfterGameDone());
    Press("btnChip4");
    EXPECT_EQ(panel->GetChipIndex(), 3);
}

TEST_F(OskelScreen, WithoutAParentNothingIsBuiltAndWithoutABoardThePanelStillRuns)
{
    LoadStation();
    // A proper panel is made first, so that the end of the test can tell whether the orphan
    // replaced it as the current one.
    MakePanel();
    testing::internal::CaptureStdout();
    {
        // The inner block ends the orphan's life before the checks below, so they cover its
        // destructor as well: neither building nor destroying it may change Current().
        TBottomPanelOSKEL orphan(nullptr, 0, 0, 1024, 768);
        EXPECT_EQ(orphan.GetCreditSelect(), nullptr);
        EXPECT_EQ(orphan.GetChipValueLabel(), nullptr);
        // Each handler is called on a panel that has no widgets. There is nothing to compare; the
        // test holds if the calls return.
        orphan.logic();
        orphan.OnBetsOpen();
        orphan.OnBetsClosed();
        orphan.OnWinNumber("", reinterpret_cast<void*>(intptr_t{3}));
        orphan.OnScreenSaverShow();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("I need a parent!\n"), std::string::npos) << out;
    EXPECT_EQ(TBottomPanelOSKEL::Current(), panel.get()) << "the orphan did not take the place";
}

TEST_F(OskelScreen, ARefusedBoardLeavesThePanelRunningWithoutOne)
{
    // No game core: the board module cannot load.
    MakePanel();
    // LoadStation is left out on purpose, and the panel is then built with a null board while its
    // other widgets exist.
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    ASSERT_NE(panel->GetChipValueLabel(), nullptr) << "the rest of the screen is built";
    EXPECT_NE(panel->GetMessageBox(), nullptr);
    panel->logic();
    // These keys reach for the cursor, the bets, the payout or the chips, so each one exercises a
    // path that has to cope with the missing board and game core.
    for (const char* id : {"btnChip", "btnChip3", "btnTrack", "btnRepeat", "btnPay", "btnStart", "btnLang", "btnMax"})
        Press(id);
    panel->OnBetsOpen();
    panel->OnBetsClosed();
    panel->OnWinNumber("", reinterpret_cast<void*>(intptr_t{3}));
    panel->OnClientLock();
    panel->OnClientUnlock();
    panel->OnScreenSaverShow();
    panel->logic();
}

// ---- the key vocabulary -------------------------------------------------------------------------------

TEST_F(OskelScreen, TheChipKeySkipsEmptyChipsAndEachChipKeyTakesItsChip)
{
    LoadStation();
    MakePanel();
    // Six chips, with index 0 as the eraser. From index 2 the chip key passes the empty chips 3
    // and 4 and lands on 5; the next press wraps around, passes the eraser and lands on 1.
    SetChips({0, 10, 20, 0, 0, 50});
    Press("btnChip3");
    EXPECT_EQ(panel->GetChipIndex(), 2);
    Press("btnChip");
    EXPECT_EQ(panel->GetChipIndex(), 5);
    EXPECT_EQ(client->GetChipValue(), 50);
    EXPECT_EQ(panel->GetChipValueLabel()->getCaption(), "50");
    Press("btnChip");
    EXPECT_EQ(panel->GetChipIndex(), 1) << "over the eraser";
    EXPECT_EQ(client->GetChipValue(), 10);
    // From index 0 the key steps to 1, which is empty, then skips to 2, 3 and 4 and stops there
    // although 4 is empty too. The limit on skips is what ends the search when hardly any chip has
    // a value.
    SetChips({10, 0, 0, 0, 0, 0});
    Press("btnChip1");
    Press("btnChip");
    EXPECT_EQ(panel->GetChipIndex(), 4) << "three skips at most: the empty chip is taken";
    EXPECT_EQ(client->GetChipValue(), 0);
    // A chip of the maximum bet shows its digits.
    SetChips({0, 33333, 5, 10, 25, 100});
    Press("btnChip2");
    EXPECT_EQ(panel->GetChipValueLabel()->getCaption(), "33333");
}

TEST_F(OskelScreen, TheKeysBetOnTheCursorOnlyWhereTheyMayAndTrackSwitchesNothing)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    Press("btnChip2");
    // One key press with the cursor position it starts from and whether a bet must result. The
    // single bet key works on a split as well; the maximum and neighbour keys need the cursor on a
    // number.
    struct Row {
        const char* id;
        bool onNumber;   // else the cursor on a split
        bool bets;
    } rows[] = {
        {"btnBet", true, true},      {"btnBet", false, true},      {"btnMax", true, true},
        {"btnMax", false, false},    {"btnNeighb1", true, true},   {"btnNeighb1", false, false},
        {"btnNeighb", true, true},   {"btnNeighb", false, false},  {"btnZerroGame", true, true},
        {"btnBigSeries", true, true}, {"btnOrphans1", true, true}, {"btnSeries58", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + (row.onNumber ? " on 17" : " on a split"));
        // Each row starts from an empty table, otherwise a bet left by the row before would make a
        // refused key look as if it had bet.
        ClearTable();
        ASSERT_EQ(client->GetBetCredit(), 0);
        if (row.onNumber) {
            CursorOn(17);
        } else {
            ASSERT_NO_FATAL_FAILURE(CursorOnASplit());
        }
        Press(row.id);
        EXPECT_EQ(client->GetBetCredit() > 0, row.bets);
    }
    // The neighbours of 17 at the lateral key: two each side at this layout's width.
    ClearTable();
    CursorOn(17);
    Press("btnNeighb1");
    // Two neighbours on each side of 17 plus 17 itself make five numbers, each with one chip of
    // the value chosen by btnChip2 above. Chip values are in virtual credits while the bet is
    // counted in the client's own credits, hence the conversion.
    EXPECT_EQ(client->GetBetCredit(), 5 * client->FromVirtualCredits(Chip(1)));
    // The racetrack key: the lateral width back to 0, no view switch posted.
    stationtest::ActionLog posted(*app, {"ToggleTrackMode"});
    // Starts from a width other than 0, so that the reset by the track key can be seen.
    client->SetLateralWidth(3);
    Press("btnTrack");
    for (const auto& [name, value] : posted.Drain())
        EXPECT_NE(value, 3) << "no switch to a racetrack view";
    EXPECT_EQ(client->GetLateralWidth(), 0);
}

TEST_F(OskelScreen, ThePayKeyCashesOutOnlyWhenAPayoutMayRun)
{
    // The first row is the case that pays; each later row changes one condition from it, so a
    // failure points at the guard concerned. The last row does not pay but has the key step the
    // denomination instead.
    struct Row {
        const char* name;
        int64_t credit;
        bool betOnTable;
        bool locked;
        const char* disabled;
        const char* denomination;
        bool pays;
        bool chooserSteps;
    } rows[] = {
        {"credit", 500, false, false, "0", "1", true, false},
        {"no credit", 0, false, false, "0", "1", false, false},
        {"a bet on the table", 500, true, false, "0", "1", false, false},
        {"locked", 500, false, true, "0", "1", false, false},
        {"switched off", 500, false, false, "1", "1", false, false},
        {"denomination mode 2", 500, false, false, "0", "2", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("PAYOUT_BUTTON_DISABLED", row.disabled);
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", row.denomination);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(row.credit);
        if (row.betOnTable) {
            CursorOn(17);
            Press("btnBet");
            ASSERT_GT(client->GetBetCredit(), 0);
        }
        // The lock comes after the bet and everything else is prepared, since a locked client
        // drops the keys the preparation uses.
        if (row.locked)
            client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
        // The log is opened only now, so actions posted while the station was being prepared are
        // not taken for the pay key's work.
        stationtest::ActionLog posted(*app, {"CashOutButtonPressed", "OnStakeChangeShowMessage"});
        // The worth of one virtual credit, taken before the press: if the key steps the
        // denomination, this conversion changes.
        const int64_t before = client->FromVirtualCredits(1);
        Press("btnPay");
        const std::vector<std::string> names = posted.DrainNames();
        const bool paid = std::find(names.begin(), names.end(), "CashOutButtonPressed") != names.end();
        EXPECT_EQ(paid, row.pays);
        EXPECT_EQ(panel->GetPayout()->isVisible(), row.pays);
        if (row.pays) {
            EXPECT_FALSE(panel->GetPayout()->IsAttendantMode()) << "the player's own credit is paid";
        }
        // A step shows either as a changed conversion or as a posted action besides the cash-out.
        // A plain payout posts one name, and 1 is not greater than 1, so it does not count as a
        // step; without a payout a single name is enough.
        EXPECT_EQ(client->FromVirtualCredits(1) != before || names.size() > (paid ? 1u : 0u), row.chooserSteps);
        // This holds for the row with a bet too: the ledger still has the full 500 while the bet
        // lies on the table.
        EXPECT_EQ(ledger->GetCredits().Sum(), row.credit) << "nothing paid by the key itself";
    }
}

TEST_F(OskelScreen, TheLockKeyNeedsCreditAndHonoursItsSwitch)
{
    for (const char* disabled : {"0", "1"}) {
        SCOPED_TRACE(disabled);
        TearDown();
        SetUp();
        app->SetParam("LOCK_BUTTON_DISABLED", disabled);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(0);
        Press("btnLock");
        // The first press also shows that a refused key leaves nothing pending, so the second
        // press, after credit arrives, is judged on its own.
        EXPECT_FALSE(panel->IsLockPending()) << "no credit, nothing on the table";
        ledger->SetCredits(credit::CreditArray::Of(300, 0, 0));
        Press("btnLock");
        EXPECT_EQ(panel->IsLockPending(), disabled[0] == '0');
    }
}

TEST_F(OskelScreen, GuardsComeBeforeTheVocabularyAndAnEmptyStationIsAskedForCredit)
{
    LoadStation();
    MakePanel();
    Playing(0);
    RunQueues();
    // Nothing on the station, bets open: any key shows the hint and still does its work.
    Press("btnChip4");
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    EXPECT_EQ(panel->GetChipIndex(), 3);
    // A lock drops every key.
    client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
    // The lock was taken on the client alone, without calling the panel's lock handler, so it is
    // the key path that checks the lock. The chip staying at index 3 shows the key was dropped,
    // not delayed.
    Press("btnChip2");
    EXPECT_EQ(panel->GetChipIndex(), 3);
    client->GetLocks().Unlock(TAnyGameClient::LOCK_GENERAL);
    // The open chooser takes every key.
    panel->GetCreditSelect()->SetVisible(true);
    Press("btnChip2");
    EXPECT_EQ(panel->GetChipIndex(), 3);
    panel->GetCreditSelect()->setVisible(false);
    Press("btnChip2");
    EXPECT_EQ(panel->GetChipIndex(), 1);
}

TEST_F(OskelScreen, TheKeyDeckReachesTheVocabularyThroughItsKeyCodes)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    SetChips({0, 10, 20, 30, 40, 50});
    Press("btnChip2");
    // The deck's codes (the code in both halves of the key value): the chip key, then the bet key.
    auto key = [this](int code) {
        // The event is handed straight to the panel's key handler, so neither focus nor the gui's
        // input queue plays a part.
        gcn::KeyEvent event(panel.get(), false, false, false, false, gcn::KeyEvent::PRESSED, false,
                            gcn::Key((code << 16) | code));
        panel->keyPressed(event);
    };
    // Code 222 acts as the chip key: from index 1 it moves to index 2, worth 20, and the bet
    // placed next by code 233 has that value.
    key(222);
    EXPECT_EQ(panel->GetChipIndex(), 2);
    EXPECT_EQ(client->GetChipValue(), 20);
    CursorOn(17);
    key(233);
    EXPECT_EQ(client->GetBetCredit(), client->FromVirtualCredits(20));
    key(236);   // the third chip key
    EXPECT_EQ(panel->GetChipIndex(), 2);
}

// ---- round events ---------------------------------------------------------------------------------------------

TEST_F(OskelScreen, TheBarAndThePictureFollowTheRound)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display for the pictures";
    // The double-zero wheel makes 37 a valid number below, and 38 the first one past the end.
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    // Seeded before the panel exists, because the bar reads the history during construction.
    Seed({4, 9, 13});
    MakePanel();
    TStyleNumberBar* bar = panel->GetNumberBar();
    ASSERT_EQ(bar->GetCount(), 3) << "the history read at construction";
    // Few numbers: bets open reads the history again.
    Seed({21, 22});
    panel->OnBetsOpen();
    EXPECT_EQ(bar->GetCount(), 5);
    Seed({1});
    panel->OnBetsOpen();
    EXPECT_EQ(bar->GetCount(), 5) << "five numbers held: no new read";
    // Bets close: no picture, an empty newest entry; the win fills it.
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), TStyleImageList::kNothing);
    // An entry of -1 is the empty place. It sits at the front but is not counted, so the count
    // stays at 5 and goes to 6 only when the win fills it.
    EXPECT_EQ(bar->GetEntry(0).number, -1);
    EXPECT_EQ(bar->GetCount(), 5);
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{37}));
    EXPECT_EQ(bar->GetEntry(0).number, 37);
    EXPECT_EQ(bar->GetEntry(0).colour, TStyleNumberBar::GREEN);
    EXPECT_EQ(bar->GetCount(), 6);
    EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), 37) << "the 00 picture";
    // A number outside the wheel changes nothing.
    for (intptr_t wrong : {38, -1}) {
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(wrong));
        EXPECT_EQ(bar->GetEntry(0).number, 37);
        EXPECT_EQ(panel->GetLastWinPictures()->GetIndex(), 37);
    }
    // A round without a number leaves its empty entry; the next close pushes another.
    panel->OnBetsClosed();
    panel->OnBetsClosed();
    EXPECT_EQ(bar->GetEntry(0).number, -1);
    EXPECT_EQ(bar->GetEntry(1).number, -1);
    EXPECT_EQ(bar->GetEntry(2).number, 37);
}

TEST_F(OskelScreen, TheEraserGivesWayToTheSecondChipWhenBetsClose)
{
    LoadStation();
    MakePanel();
    SetChips({0, 10, 20, 30, 40, 50});
    // Selects index 0, the eraser. Closing the bets moves the choice to index 1 and passes the new
    // value on to the client as well.
    Press("btnChip1");
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetChipIndex(), 1);
    EXPECT_EQ(client->GetChipValue(), 10);
    Press("btnChip4");
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetChipIndex(), 3) << "any other chip stays";
}

TEST_F(OskelScreen, TheMetersKeepTheLastBetAndWinUntilThreeSecondsIntoTheBets)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    ShowCredits(true);
    SetChips({0, 10, 20, 30, 40, 50});
    Press("btnChip2");
    CursorOn(17);
    Press("btnBet");
    // The meters are written by logic(), so each change needs a frame before its caption can be
    // read. Here 1000 less the bet of 10 leaves 990.
    panel->logic();
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "10");
    EXPECT_EQ(panel->GetCreditLabel()->getCaption(), "990");
    ClearTable();
    panel->logic();
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "10") << "the last bet stays";
    panel->OnBetsOpen();
    // One millisecond short of three seconds, then two more to 3001, which brackets the limit from
    // both sides. RunQueues lets the due timer run before the frame that shows its effect.
    clock.Advance(2999);
    RunQueues();
    panel->logic();
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "10");
    clock.Advance(2);
    RunQueues();
    panel->logic();
    EXPECT_EQ(panel->GetBetLabel()->getCaption(), "0");
    // In money: the credit is a cent.
    ShowCredits(false);
    panel->logic();
    EXPECT_EQ(panel->GetCreditLabel()->getCaption(), "10.00");
    EXPECT_EQ(panel->GetDenomiButton()->GetCaption(), "0.01");
    EXPECT_TRUE(panel->GetDenomiButton()->IsActive());
    CursorOn(17);
    Press("btnBet");
    panel->logic();
    EXPECT_FALSE(panel->GetDenomiButton()->IsActive()) << "no denomination change with bets on the table";
}

TEST_F(OskelScreen, ALockHidesTheMetersAndTheNextFrameShowsThemAgain)
{
    LoadStation();
    MakePanel();
    client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
    panel->OnClientLock();
    EXPECT_TRUE(panel->GetLockPanel()->isVisible());
    for (TStyleLabel* label : {panel->GetChipValueLabel(), panel->GetCreditLabel(), panel->GetWinLabel(),
                               panel->GetBetLabel()})
        EXPECT_FALSE(label->isVisible());
    // The client is still locked during this frame, so the meters come back through the per-frame
    // pass and not through the unlock.
    panel->logic();
    EXPECT_TRUE(panel->GetCreditLabel()->isVisible()) << "kept as the layout always did";
    client->GetLocks().Unlock(TAnyGameClient::LOCK_GENERAL);
    panel->OnClientUnlock();
    EXPECT_FALSE(panel->GetLockPanel()->isVisible());
}

TEST_F(OskelScreen, TheScreenSaverBringsBackTheSecondChipAndTheBoardView)
{
    LoadStation();
    MakePanel();
    // Moves to index 4 and, with the lateral width below, away from the resting state, so both
    // resets can be seen.
    Press("btnChip5");
    client->SetLateralWidth(2);
    stationtest::ActionLog posted(*app, {"ToggleTrackMode"});
    panel->OnScreenSaverShow();
    EXPECT_EQ(panel->GetChipIndex(), 1);
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    EXPECT_EQ(client->GetLateralWidth(), 0);
    // Compares the whole log, so exactly one switch is posted, with the value 2.
    EXPECT_EQ(posted.Drain(), (std::vector<std::pair<std::string, int64_t>>{{"ToggleTrackMode", 2}}));
}

// ---- per frame ---------------------------------------------------------------------------------------------

TEST_F(OskelScreen, WithoutTheMasterTheFrameSaysSoEveryPass)
{
    LoadStation();
    MakePanel();
    // No master answers in this test, so the first frame already has to report the lost link, on
    // the label and in the critical box.
    panel->logic();
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Network error!");
    EXPECT_TRUE(CriticalBoxShown());
    // A hidden panel does nothing per frame.
    panel->SetPanelVisible(false);
    // The credit changes only after the panel is hidden, so the new amount would appear only if
    // the frame still did its work.
    ledger->SetCredits(credit::CreditArray::Of(777, 0, 0));
    panel->logic();
    EXPECT_NE(panel->GetCreditLabel()->getCaption(), "777");
}

// The jackpot's master state as the test sets it.
struct FakeMasterView : IJackpotMasterView {
    // Every level starts at -1; the test fills only level 0. The lucky number starts at -1 as
    // well, which leaves its label empty.
    int64_t pots[4] = {-1, -1, -1, -1};
    int lucky = -1, luckyLevel = 0;
    int64_t Pot(int level) override { return pots[level]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return lucky; }
    int LuckyLevel() override { return luckyLevel; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

TEST_F(OskelScreen, TheJackpotBoxShowsThePotInCreditsOrMoney)
{
    app->SetParam("JACKPOT_POT_VALUE_DECIMAL_PLACES", "0");
    LoadStation();
    auto* jackpot = new TJackpotClient();
    jackpot->Register(app.get(), "JackpotClient1", nullptr);
    jackpot->SetLevels(4, 1);
    auto master = std::make_shared<FakeMasterView>();
    jackpot->SetMasterView(master);
    master->pots[0] = 12345;
    // Calls the timer's handler by hand so the client takes the pot from the master view now,
    // without waiting for the timer.
    jackpot->OnGetUpdateLuckyNumberTimer();
    MakePanel();
    Playing(0);
    ShowCredits(true);
    panel->logic();
    EXPECT_EQ(panel->GetJackpotValueLabel()->getCaption(), "12345 credit") << "a credit is a cent";
    EXPECT_EQ(panel->GetJackpotValueLabelDisabled()->getCaption(), "");
    EXPECT_EQ(panel->GetJackpotBetLabel()->getCaption(), "Jackpot Bet: 1Credit");
    ShowCredits(false);
    panel->logic();
    // 12345 credits of one cent are 123.45, shown as 123 because the parameter set at the start
    // allows no decimal places.
    EXPECT_EQ(panel->GetJackpotValueLabel()->getCaption(), "EUR 123");
    EXPECT_EQ(panel->GetJackpotBetLabel()->getCaption(), "Jackpot Bet: 0.01 EUR");
    EXPECT_EQ(panel->GetLuckyNumberLabel()->getCaption(), "") << "no lucky number";
}

// ---- what a person sees ---------------------------------------------------------------------------------------

TEST_F(OskelScreen, AScreenshotShowsTheLastWinPictureAndTheMeters)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display";
    LoadStation();
    MakePanel();
    // The film has to be out of sight before the single frame is drawn.
    SettleFilm();
    Playing(1000);
    panel->OnBetsClosed();
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{17}));
    // Brings the meters up to date; DrawOnce below then draws that state.
    panel->logic();
    const guitest::Shot shot = guitest::DrawOnce(canvas->Renderer(), top, 1024, 768);
    shot.Save("oskel_panel");
    // The last-win picture of 17 (black) with its number, the credit meter's digits.
    const SDL_Rect picture{1 + 10, 456 + 10, 76, 76};
    EXPECT_GT(guitest::InkBox(shot, {0, 0, 0, 255}, 8, &picture).w, 0);
    const SDL_Rect credit{68, 615, 306, 30};
    EXPECT_GT(guitest::InkBox(shot, {0, 0, 0, 255}, 8, &credit).w, 0) << "the credit meter";
}

} // namespace
} // namespace oskeltest

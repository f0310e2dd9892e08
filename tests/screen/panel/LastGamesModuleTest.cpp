// The last-games module on the game core and the test database, drawing into a real renderer
// (Xvfb): what a round leaves in the old-games directory, the idle rule, the money chunks, the
// camera wait and an unload while writers run. The save delays and the clock run on the time seam.
#include "screen/panels/TLastGames.h"
#include "screen/panels/TVideoControl2.h"

#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TCanvas.h"
#include "gui/TAppGuiModule.h"
#include "WindowGui.h"
#include "BottomPanelFixture.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"
#include "support/gui/Resources.h"

using historytest::kScreenH;
using historytest::kScreenW;
using historytest::WindowGui;
#include "game/master/MasterLink.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {


// The module with a screen of its own: blue, a red marker at the top left; fixed delays.
class ScreenLastGames : public TLastGames {
public:
    using TLastGames::TLastGames;
    uint64_t game = 100;
    uint32_t delay = 0;
    int draws = 0;

protected:
    void DrawScreen(bool) override
    {
        ++draws;
        SDL_Renderer* renderer = gApplication->GetGui()->GetRenderer();
        SDL_SetRenderDrawColor(renderer, 0, 0, 200, 255);
        wsfwk_sdl2::TCanvas::FillRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
        SDL_Rect marker{0, 0, 40, 40};
        wsfwk_sdl2::TCanvas::FillRect(renderer, &marker);
    }
    uint32_t RandomDelay(uint32_t) override { return delay; }
    uint64_t CurrentGameId() override { return game; }
};

class LastGamesModule : public paneltest::BottomPanelTest {
public:
    void SetUp() override
    {
        paneltest::BottomPanelTest::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        guitest::UseGeneratedResources();
        gui = std::make_unique<WindowGui>();
        ASSERT_NE(gui->renderer, nullptr) << SDL_GetError();
        app->SetGui(gui.get());
        dir = temp.path() + "/old_games";
        app->SetParam("OldGamesDir", dir);
        app->SetParam("ScreenW", std::to_string(kScreenW));
        app->SetParam("ScreenH", std::to_string(kScreenH));
        app->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
        LoadStation();
        recording->SetCredits(credit::CreditArray::Of(500));
    }
    void TearDown() override
    {
        if (module) {
            module->Unload();
            module.reset();
        }
        app->SetGui(nullptr);
        gui.reset();
        paneltest::BottomPanelTest::TearDown();
    }
    void MakeModule()
    {
        module = std::make_unique<ScreenLastGames>(nullptr, 0, 0, kScreenW, kScreenH, "LastGames1");
        ASSERT_EQ(module->Load(nullptr), 0);
    }
    // One round: bets close, then game finish; every save task run and every writer done.
    void Round()
    {
        Post("ClientAfterBet");
        RunQueues();
        Settle();
        Post("SACalculateWins2Execute");
        RunQueues();
        Settle();
    }
    // The save tasks due (a task runs once more than its delay has passed) and the writers done.
    void Settle()
    {
        Advance(module->delay + 1);
        app->ProcessTask(0);
        module->JoinWriters();
    }
    // -1 while none is stored.
    int64_t SavedIndex()
    {
        wsfwk_sdl2::TAppParam* p = app->GetParam("LAST_G_SAVE_IX", 15);
        return p != nullptr && !p->IsNull() ? p->AsInt(-1) : -1;
    }
    // A wheel with a camera on the master simulator, its screenshot flag kept down.
    void StartCameraWheel()
    {
        MyUtils::SetTimeSource(nullptr);   // the link paces itself on the real clock
        stationtest::MasterSim::Options options;
        auto& db = stationtest::TestDatabase::Get();
        options.database = db.ConnectionString();
        options.databaseUser = db.User();
        options.databasePassword = db.Password();
        options.videoUrl = "rtsp://127.0.0.1:1/cam";
        sim = std::make_unique<stationtest::MasterSim>(options);
        sim->Control("set_item", "[10, 0]");
        registry = new TRNGManager();
        ASSERT_EQ(registry->Register(app.get(), "RNGManager1", nullptr), 0);
        ASSERT_EQ(registry->Load(nullptr), 0);
        ASSERT_TRUE(registry->GetCurrentLink());
        ASSERT_TRUE(stationtest::WaitFor([&] { return whclient_IsConnected(registry->GetCurrentLink().get()); }))
            << "the link never reached the simulator";
        MyUtils::SetTimeSource(&clock);
        ASSERT_FALSE(registry->GetCurrentInstance()->GetInstance().VIDEO_URL.empty());
    }
    // The game id a saved picture carries ("" when it has none).
    static std::string GameIdIn(const std::string& path)
    {
        std::vector<wsfwk_sdl2::TAppGuiModule::PngTextEntry> entries;
        if (wsfwk_sdl2::TAppGuiModule::ReadPngText(path, entries, 20) != 0)
            return "";
        for (const auto& entry : entries)
            if (entry.key == "Game ID")
                return entry.text;
        return "";
    }
    static std::string LinkOf(const std::string& path)
    {
        std::error_code error;
        return fs::read_symlink(path, error).string();
    }
    size_t Pictures()
    {
        size_t n = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            n += entry.is_regular_file() && entry.path().extension() == ".png";
        return n;
    }

    stationtest::TempDir temp{"lastgames"};
    std::string dir;
    std::unique_ptr<WindowGui> gui;
    std::unique_ptr<ScreenLastGames> module;
};

TEST_F(LastGamesModule, RoundLeavesItsPictureInTheNextSlotWithUprightScreenAndChunks)
{
    app->SetParam("LAST_G_SAVE_IX", "3999");
    MakeModule();
    Round();
    EXPECT_EQ(SavedIndex(), 0) << "3999 of 4000 wraps to slot 0";
    ASSERT_TRUE(fs::exists(dir + "/0.png"));
    EXPECT_EQ(fs::read_symlink(dir + "/byGID/G100_0.png").string(), "./../0.png");
    EXPECT_EQ(fs::read_symlink(dir + "/byGID/G100_1.png").string(), "./../0.png") << "bets close and finish share a slot";
    EXPECT_EQ(module->GetLastSavedPath(), dir + "/0.png");
    EXPECT_TRUE(module->IsScreenshotSaved());

    SDL_Surface* picture = IMG_Load((dir + "/0.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, kScreenW);
    EXPECT_EQ(picture->h, kScreenH);
    auto pixel = [&](int x, int y) {
        SDL_Color c{0, 0, 0, 0};
        const uint8_t* p = static_cast<uint8_t*>(picture->pixels) + y * picture->pitch + x * picture->format->BytesPerPixel;
        uint32_t value = 0;
        std::memcpy(&value, p, picture->format->BytesPerPixel);
        SDL_GetRGB(value, picture->format, &c.r, &c.g, &c.b);
        return std::array<int, 3>{c.r, c.g, c.b};
    };
    EXPECT_EQ(pixel(2, 2), (std::array<int, 3>{255, 0, 0})) << "the marker stays top left";
    EXPECT_EQ(pixel(kScreenW - 300 - 10, kScreenH - 226 - 10), (std::array<int, 3>{0, 0, 200}));
    EXPECT_EQ(pixel(kScreenW - 300 - 10, kScreenH - 226 - 10 + 200) [2], 0) << "the band under the copy is dark";
    SDL_FreeSurface(picture);

    const lastgames::TextChunks chunks = module->GetChunks();
    ASSERT_EQ(chunks.size(), 9u);
    EXPECT_EQ(chunks[0], (std::pair<std::string, std::string>{"GAME COUNTERS:", ""}));
    EXPECT_EQ(chunks[1].second, "100");
    EXPECT_EQ(chunks[8].first, "Finished Balance");
    EXPECT_EQ(chunks[4].second, "N/A") << "the client holds no bets-open balance";
    EXPECT_NE(chunks[5].second.find("EUR"), std::string::npos);
}

TEST_F(LastGamesModule, PlayerWhoLeavesGetsTwoMorePicturesThenOneGoneNotice)
{
    MakeModule();
    stationtest::ActionLog gone(*app, {"OnPlayerGone"});
    struct Step {
        bool credit;
        int64_t index;   // LAST_G_SAVE_IX after the round
        size_t goneNotices;
    };
    const Step steps[] = {{true, 1, 0}, {false, 2, 0}, {false, 3, 0}, {false, 3, 1}, {false, 3, 1}, {true, 4, 1}};
    size_t notices = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        recording->SetCredits(credit::CreditArray::Of(steps[i].credit ? 500 : 0));
        module->game = 200 + i;
        // One picture per round: game finish only.
        Post("SACalculateWins2Execute");
        RunQueues();
        Settle();
        EXPECT_EQ(SavedIndex(), steps[i].index) << "round " << i;
        notices += gone.DrainNames().size();
        EXPECT_EQ(notices, steps[i].goneNotices) << "round " << i;
        EXPECT_TRUE(module->IsScreenshotSaved()) << "round " << i;
    }
}

TEST_F(LastGamesModule, DemoComposesButWritesNothing)
{
    app->SetParam("DEMO", "1");
    MakeModule();
    Round();
    EXPECT_EQ(Pictures(), 0u);
    EXPECT_EQ(SavedIndex(), -1);
    EXPECT_GE(module->draws, 2);
}

// A wheel with a camera whose master keeps the screenshot flag down: with the camera's video on the
// screen (not loaded), seventeen checks before the save; a layout without a video control (PALVIN,
// SIVRO, OSKEL, MARLET) waits for no flag: its picture is saved after the usual short delay, and the
// round's end is not held for the checks.
TEST_F(LastGamesModule, CameraFlagThatNeverComesGivesSeventeenChecksThenTheSave)
{
    ASSERT_NO_FATAL_FAILURE(StartCameraWheel());
    MakeModule();
    // No video control: saved within the short delay, no flag checked.
    Post("SACalculateWins2Execute");
    RunQueues();
    Settle();
    EXPECT_EQ(module->GetFlagChecks(), 0);
    EXPECT_EQ(SavedIndex(), 1);
    EXPECT_TRUE(module->IsScreenshotSaved());

    TVideoControl2 video(nullptr, 0, 0, 40, 30, "camera");
    module->SetVideoControl(&video);
    Post("SACalculateWins2Execute");
    RunQueues();
    EXPECT_FALSE(module->IsScreenshotSaved());
    for (int i = 0; i < 40 && module->GetFlagChecks() < TLastGames::kFlagChecks; ++i) {
        Advance(501);
        app->ProcessTask(1);
    }
    EXPECT_EQ(module->GetFlagChecks(), TLastGames::kFlagChecks);
    Advance(600);
    app->ProcessTask(1);
    EXPECT_EQ(module->GetFlagChecks(), TLastGames::kFlagChecks) << "no 18th check";
    Settle();
    EXPECT_EQ(SavedIndex(), 2);
    EXPECT_TRUE(module->IsScreenshotSaved());
    module->SetVideoControl(nullptr);
}

// A round's final picture held by the camera's flag while the next round's bets close: the held
// picture is the finished round's (not the next round's screen), it takes the next slot, and the
// next round's picture of bets closing waits for it and goes to the slot after it. Every link of a
// round leads to that round's slot.
TEST_F(LastGamesModule, FinalPictureHeldByTheCameraKeepsItsRoundAndTheNextRoundTakesTheNextSlot)
{
    ASSERT_NO_FATAL_FAILURE(StartCameraWheel());
    MakeModule();
    TVideoControl2 video(nullptr, 0, 0, 40, 30, "camera");
    module->SetVideoControl(&video);
    module->game = 500;
    Round();   // bets close at once; the final picture waits for the flag
    EXPECT_FALSE(module->IsScreenshotSaved());
    EXPECT_LE(SavedIndex(), 0) << "no final picture saved yet";

    // The next round's bets close while the flag is still awaited.
    module->game = 501;
    Post("ClientAfterBet");
    RunQueues();
    Settle();
    EXPECT_FALSE(fs::exists(dir + "/byGID/G501_0.png")) << "saved before the last round's final picture";

    for (int i = 0; i < 40 && module->GetFlagChecks() < TLastGames::kFlagChecks; ++i) {
        Advance(501);
        app->ProcessTask(1);
        app->ProcessTask(0);
    }
    for (int i = 0; i < 4; ++i) {   // the final's save, then the picture put off for it
        Advance(501);
        app->ProcessTask(0);
        module->JoinWriters();
    }
    EXPECT_TRUE(module->IsScreenshotSaved());
    EXPECT_EQ(SavedIndex(), 1);
    EXPECT_EQ(GameIdIn(dir + "/1.png"), "500") << "the held picture is the finished round's";
    EXPECT_EQ(LinkOf(dir + "/byGID/G500_0.png"), "./../1.png");
    EXPECT_EQ(LinkOf(dir + "/byGID/G500_1.png"), "./../1.png");
    EXPECT_EQ(LinkOf(dir + "/byGID/G501_0.png"), "./../2.png");
    EXPECT_EQ(GameIdIn(dir + "/2.png"), "501");
    module->SetVideoControl(nullptr);
}

TEST_F(LastGamesModule, UnloadWhileWritersRunAndSavesQueued)
{
    MakeModule();
    for (int i = 0; i < 6; ++i) {
        module->game = 300 + i;
        Post("ClientAfterBet");
        RunQueues();
        Post("SACalculateWins2Execute");
        RunQueues();
        Advance(1);
        app->ProcessTask(0);   // writers started, not joined
    }
    module->delay = 3000;
    Post("SACalculateWins2Execute");
    RunQueues();   // a save task still waiting
    module->Unload();
    Advance(4000);
    app->ProcessTask(0);   // the dropped task does not run on the unloaded module
    EXPECT_EQ(SavedIndex(), 6);
    EXPECT_TRUE(fs::exists(dir + "/6.png"));
}

TEST_F(LastGamesModule, KioskTextSplitsIntoTitleTicketAndStatus)
{
    MakeModule();
    // Without kiosk mode the handler is not registered: call it as the action would.
    char text[] = "Order";
    module->OnKioskTicketScreenshot("OnKioskTicketScreenshot", text, nullptr);
    Settle();
    EXPECT_EQ(SavedIndex(), 1);
    EXPECT_TRUE(module->GetChunks().empty()) << "a ticket picture has no chunks";
    EXPECT_TRUE(fs::is_symlink(dir + "/byGID/G18446744073709551615_0.png")) << "no round is tracked for a ticket";
}

} // namespace

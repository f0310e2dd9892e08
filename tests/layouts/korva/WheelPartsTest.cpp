// The KORVA panel's wheel parts on a real widget tree with the generated artwork: the wheel
// video at the layout's place playing the current wheel's INSTANCE_VIDEO_URL (a clip written at
// test time), "btnSetRNG" offered with two wheels and not with one, opening the wheel choice; and,
// with jackpot levels in use, the jackpot film loaded hidden and looping, shown by the base's
// jackpot show from its beginning and hidden again at its end. The wheel video's control is handed
// to the round pictures ("LastGames1") and taken back with the panel; "btnLastGame" opens the
// last games' viewer in player mode on the newest picture of the own ring.
#include "support/fwk/WaitFor.h"
#include "support/gui/comp/WidgetTest.h"
#include "support/screen/VideoClip.h"

#include "app/SkinSurfaces.h"
#include "fwk/core/TAppParam.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "screen/panels/LastGamesFiles.h"
#include "screen/panels/TLastGames.h"
#include "screen/panels/TLastGamesPanel.h"
#include "screen/panels/TRNGMenuPanel.h"
#include "screen/panels/TVideoControl2.h"
#include "screen/panels/TVideoPanel.h"
#include "gui/comp/TStyleTimeBar.h"
#include "screen/board/TBoardPanel.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "support/screen/TestBoard.h"

#include <guichan/actionevent.hpp>
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1920;
constexpr int kH = 1080;

TGameDBSrv::Instance WheelRow(const std::string& id, const std::string& video)
{
    TGameDBSrv::Instance row;
    row.ID = id;
    row.TYPE = "RNG";
    row.STATUS = "ONLINE";
    row.MAC_ADDRESS = "02:00:00:00:02:" + std::to_string(10 + id.back() % 80);
    row.PHYSICAL_IP = "127.0.0.1";
    row.LISTEN_PORT = 0;   // no master link
    row.VIDEO_URL = video;
    row.SUPPORTED_FEATURES = {"RNG"};
    return row;
}

class KorvaWheelParts : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        savedLayout = LayoutVariant;
        LayoutVariant = 7;
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        app->CreateParam("JACKPOT_MASTER_AUDIO_DELAY", "-3", 1, "", "");   // no sound in the show
        registry = new TRNGManager();
        registry->Register(app.get(), "RNGManager1", nullptr);   // not loaded: the test fills it
        videotest::ClipFormat clip;
        clip.frames = 50;
        camera = dir / "cam.mp4";
        ASSERT_EQ(videotest::WriteClip(camera, clip), "");
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        WidgetTest::TearDown();
    }
    void WithPanel(const std::function<void(TBottomPanelKORVA&)>& body)
    {
        WithTree(
            [&] {
                TPanelBase::ResetShared();
                {
                    TBottomPanelKORVA panel(top.get(), 0, 0, kW, kH);
                    panel.setVisible(true);   // as the player screen shows it
                    body(panel);
                }
                TPanelBase::ResetShared();
            },
            kW, kH);
    }
    void SetWheels(int count)
    {
        std::vector<TGameDBSrv::Instance> rows;
        for (int i = 1; i <= count; ++i)
            rows.push_back(WheelRow("WHEEL_" + std::to_string(i), camera));
        registry->MergeRNGList(rows);
        registry->SelectRNG("WHEEL_1");
    }
    static std::vector<int> Rect(const gcn::Widget& w) { return {w.getX(), w.getY(), w.getWidth(), w.getHeight()}; }
    // Pictures the control shows on the manual clock (bounded).
    bool PicturesShown(TVideoControl2& control, uint64_t count)
    {
        const uint64_t target = control.GetShownPictures() + count;
        return stationtest::WaitFor([&] {
            clock.Advance(16);
            control.Present();
            return control.GetShownPictures() >= target;
        });
    }

    // "LastGames1", registered and not loaded: the panel only hands it the wheel video's control.
    TLastGames* RegisterLastGames()
    {
        auto* module = new TLastGames(nullptr, 0, 0, kW, kH, "LastGames1");
        module->Register(app.get(), "LastGames1", nullptr);
        return module;
    }
    // A picture in the ring slot with the round's "Game ID" entry.
    static void WriteSlot(const std::string& folder, int slot, int64_t game)
    {
        lastgames::SaveJob job;
        job.picture = lastgames::SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 32, 24, 32, SDL_PIXELFORMAT_ARGB8888));
        job.chunks = {{"Game ID", std::to_string(game)}, {"Credit", "100.00"}};
        job.dir = folder;
        job.slot = slot;
        job.gameId = static_cast<uint64_t>(game);
        job.pictureCount = 2;
        ASSERT_EQ(lastgames::WriteJob(job), 0);
    }

    stationtest::TempDir dir;
    std::string camera;
    TRNGManager* registry = nullptr;
    int32_t savedLayout = 0;
};

TEST_F(KorvaWheelParts, OneWheelShowsItsCameraAndNoChoiceTwoWheelsOfferTheChoice)
{
    for (int wheels : {1, 2}) {
        SCOPED_TRACE(std::to_string(wheels) + " wheels");
        SetWheels(wheels);
        WithPanel([&](TBottomPanelKORVA& panel) {
            TVideoPanel* video = panel.GetWheelVideo();
            ASSERT_NE(video, nullptr);
            EXPECT_FALSE(video->IsLoadFailed());
            EXPECT_EQ(Rect(*video), (std::vector<int>{682, 9, 556, 251})) << "the layout's video place";
            ASSERT_NE(video->GetVideoControl(), nullptr);
            EXPECT_EQ(video->GetVideoControl()->GetSource(), camera);
            EXPECT_TRUE(video->isVisible());
            EXPECT_TRUE(video->GetVideoControl()->GetVisible());
            EXPECT_TRUE(PicturesShown(*video->GetVideoControl(), 3)) << "the wheel's camera plays";
            EXPECT_EQ(panel.GetJackpotFilm(), nullptr) << "no jackpot levels, no film";

            panel.RunFrameLogic();
            TStyleButton2* choice = panel.FindButton("btnSetRNG");
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->isVisible(), wheels > 1);
            ASSERT_NE(panel.GetWheelChoice(), nullptr);
            EXPECT_FALSE(panel.GetWheelChoice()->isVisible());
            panel.action(gcn::ActionEvent(choice, "btnSetRNG"));
            EXPECT_EQ(panel.GetWheelChoice()->isVisible(), wheels > 1)
                << "the wheel choice opens only where there is a choice";
            video->GetVideoControl()->CloseVideo();
        });
    }
}

TEST_F(KorvaWheelParts, NoCameraAddressLeavesTheVideoHidden)
{
    registry->MergeRNGList({WheelRow("WHEEL_1", "")});
    registry->SelectRNG("WHEEL_1");
    WithPanel([&](TBottomPanelKORVA& panel) {
        ASSERT_NE(panel.GetWheelVideo(), nullptr);
        EXPECT_TRUE(panel.GetWheelVideo()->IsLoadFailed());
        EXPECT_FALSE(panel.GetWheelVideo()->isVisible());
        EXPECT_EQ(panel.GetWheelVideo()->GetVideoControl(), nullptr);
    });
}

TEST_F(KorvaWheelParts, TheJackpotShowPlaysTheFilmFromItsBeginningAndHidesIt)
{
    auto* jackpot = new TJackpotClient();
    jackpot->Register(app.get(), "JackpotClient1", nullptr);
    jackpot->SetLevels(4, 2);
    SetWheels(1);
    WithPanel([&](TBottomPanelKORVA& panel) {
        TVideoPanel* film = panel.GetJackpotFilm();
        ASSERT_NE(film, nullptr) << "jackpot levels in use make the film";
        ASSERT_FALSE(film->IsLoadFailed());
        TVideoControl2* control = film->GetVideoControl();
        EXPECT_EQ(control->GetSource(), MyUtils::GetResourcePath() + "JackpotWin.mp4");
        EXPECT_EQ(Rect(*film), (std::vector<int>{0, 0, kW, kH}));
        EXPECT_FALSE(film->isVisible()) << "hidden until a jackpot is won";
        EXPECT_FALSE(control->GetVisible());
        EXPECT_TRUE(control->IsMuted());
        EXPECT_FALSE(control->IsAutoZoom());
        EXPECT_FALSE(film->IsSizeToggleEnabled());

        panel.OnJackpotWon("JackpotWon", reinterpret_cast<void*>(intptr_t{250000}));
        EXPECT_FALSE(film->isVisible()) << "the show comes six seconds later";
        bool shown = false;
        for (int t = 0; t < 6100 && !shown; t += 10) {
            clock.Advance(10);
            app->ProcessTask(0);
            shown = film->isVisible();
        }
        ASSERT_TRUE(shown) << "the jackpot show never showed the film";
        EXPECT_TRUE(control->GetVisible()) << "the film's control is shown with its panel";
        ASSERT_TRUE(PicturesShown(*control, 1));
        EXPECT_EQ(control->GetPlayClock(), 0) << "the film starts at its beginning";
        for (int t = 0; t < 23000 && film->isVisible(); t += 10) {
            clock.Advance(10);
            app->ProcessTask(0);
        }
        EXPECT_FALSE(film->isVisible()) << "the show's end hides the film";
        EXPECT_FALSE(control->GetVisible());
        EXPECT_TRUE(control->IsLoaded()) << "the film stays loaded for the next win";
    });
}

TEST_F(KorvaWheelParts, TheWheelVideoIsHandedToTheRoundPicturesAndTakenBackWithThePanel)
{
    TLastGames* pictures = RegisterLastGames();
    SetWheels(1);
    TVideoControl2* handed = nullptr;
    WithPanel([&](TBottomPanelKORVA& panel) {
        ASSERT_NE(panel.GetWheelVideo(), nullptr);
        handed = panel.GetWheelVideo()->GetVideoControl();
        ASSERT_NE(handed, nullptr);
        EXPECT_EQ(pictures->GetVideoControl(), handed) << "the final picture renews the camera's region from it";
        handed->CloseVideo();
    });
    EXPECT_EQ(pictures->GetVideoControl(), nullptr) << "the control went with the panel and was taken back";

    // A wheel without a camera hands nothing over.
    registry->MergeRNGList({WheelRow("WHEEL_1", "")});
    registry->SelectRNG("WHEEL_1");
    WithPanel([&](TBottomPanelKORVA&) { EXPECT_EQ(pictures->GetVideoControl(), nullptr); });
}

TEST_F(KorvaWheelParts, LastGamesOpensTheViewerInPlayerModeOnTheNewestPictureOfTheOwnRing)
{
    const std::string oldGames = dir / "old games";
    ASSERT_TRUE(lastgames::MakeDirectories(oldGames));
    WriteSlot(oldGames, 6, 4711);
    WriteSlot(oldGames, 7, 4712);
    app->CreateParam("OldGamesDir", oldGames, 1, "", "");
    struct Case {
        const char* newest;   // "LAST_G_SAVE_IX", null for none stored
        int slot;
        bool picture;
        int64_t game;
    };
    const Case cases[] = {
        {nullptr, 0, false, 0},   // none stored yet: slot 0, which has no file
        {"7", 7, true, 4712},
        {"6", 6, true, 4711},
        {"8", 8, false, 0},       // a slot without a file: "NoLastGame.png", no game
    };
    SetWheels(1);
    WithPanel([&](TBottomPanelKORVA& panel) {
        TLastGamesPanel* viewer = panel.GetLastGamesPanel();
        ASSERT_NE(viewer, nullptr);
        TStyleButton2* lastGame = panel.FindButton("btnLastGame");
        ASSERT_NE(lastGame, nullptr);
        EXPECT_TRUE(lastGame->isVisible());
        EXPECT_TRUE(viewer->IsPlayerMode());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.newest != nullptr ? c.newest : "none stored");
            wsfwk_sdl2::TAppParam* none = c.newest == nullptr ? app->GetParam("LAST_G_SAVE_IX", 15) : nullptr;
            if (c.newest == nullptr)
                ASSERT_TRUE(none == nullptr || none->IsNull());
            else
                app->CreateParam("LAST_G_SAVE_IX", c.newest, 1, "", "");
            viewer->SetVisible(false);
            EXPECT_FALSE(viewer->isVisible());
            panel.action(gcn::ActionEvent(lastGame, "btnLastGame"));
            EXPECT_TRUE(viewer->isVisible());
            EXPECT_EQ(viewer->GetDirectory(), oldGames) << "the own station's ring";
            EXPECT_EQ(viewer->GetCurrentIndex(), c.slot);
            EXPECT_EQ(viewer->HasPicture(), c.picture);
            EXPECT_EQ(viewer->GetGameId(), c.game);
            EXPECT_TRUE(viewer->IsPlayerMode()) << "a player never pages through earlier rounds";
        }
        panel.GetWheelVideo()->GetVideoControl()->CloseVideo();
    });
}

// The default variant drawn, for a person to look at (no pixel golden): two jackpot levels, one
// wheel; the game core is not here, so the board panel is missing and its buttons sit on the panel.
TEST_F(KorvaWheelParts, TheDefaultScreenIsDrawnForAPersonToLookAt)
{
    auto* jackpot = new TJackpotClient();
    jackpot->Register(app.get(), "JackpotClient1", nullptr);
    jackpot->SetLevels(4, 2);
    SetWheels(1);
    WithPanel([&](TBottomPanelKORVA& panel) {
        ASSERT_NE(panel.GetGoldPot(), nullptr);
        EXPECT_GT(panel.GetGoldPot()->GetDigitCount(), 0) << "the pot display has its digits with a renderer";
        panel.SetCaptions();
        panel.RunFrameLogic();
        const guitest::Shot shot = DrawTree();
        EXPECT_EQ(shot.Width(), kW);
        EXPECT_EQ(shot.Height(), kH);
        EXPECT_FALSE(shot.Save("KORVA_screen").empty());
        panel.GetWheelVideo()->GetVideoControl()->CloseVideo();
    });
}

// The board's neighbours as names only: the KORVA board loads with them.
class KorvaNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The history bar's places wear the layout's pictures (a played number full, the others empty, the
// newest large) and the time bar its two looks cut from the board view's skins, filling from the
// right: drawn and read back.
TEST_F(KorvaWheelParts, TheHistoryAndTimeBarsWearTheLayoutsPictures)
{
    ASSERT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("KORVA"), kW, false));
    TPanelBase::SetSkinSource(&station::SkinSource());
    (new KorvaNamedModule())->Register(app.get(), "Bets1", nullptr);
    (new KorvaNamedModule())->Register(app.get(), "GameClient1", nullptr);
    SetWheels(1);
    WithPanel([&](TBottomPanelKORVA& panel) {
        TStyleNumberBar2* history = panel.GetHistoryBar();
        ASSERT_NE(history, nullptr);
        history->Clear();
        history->PushNumber(5, 0);       // a number the station did not play
        history->PushNumber(17, 4242);   // the newest, played in game 4242
        ASSERT_NE(panel.GetBoardPanel(), nullptr) << "the KORVA board loaded";
        TStyleTimeBar* bar = panel.GetTimeBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(panel.GetTimeBarLook(true), nullptr);
        ASSERT_NE(panel.GetTimeBarLook(false), nullptr);
        panel.GetWheelVideo()->setVisible(false);

        // The tree once (the history bar); then the time bar by itself at its place, since the tree's
        // draw runs the panel's frame logic, which empties the bar while no game client takes bets.
        const guitest::Shot tree = DrawTree();
        tree.Save("KORVA_history_bar");
        // Places 0 (newest, large, played: black 17) and 1 (not played: red 5), just inside their borders.
        EXPECT_TRUE(guitest::Near(tree.At(5 + 4, 315 + 4), guitest::Colour{0x38, 0x38, 0x38, 255}, 8));
        EXPECT_TRUE(guitest::Near(tree.At(5 + 58 + 4, 315 + 4), guitest::Colour{0xb0, 0x20, 0x20, 255}, 8));

        struct Look {
            int percent;
            bool leftFilled, rightFilled;
        } const looks[] = {{0, false, false}, {50, false, true}, {100, true, true}};
        const guitest::Colour filled{0xf0, 0xb0, 0x20, 255}, empty{0x20, 0x2a, 0x24, 255};
        for (const Look& look : looks) {
            bar->SetPercent(look.percent, false);
            ClearFrame();
            graphics->_beginDraw();
            graphics->pushClipArea(gcn::Rectangle(0, 369, kW, 11));
            bar->draw(graphics.get());
            graphics->popClipArea();
            graphics->_endDraw();
            const guitest::Shot shot = guitest::Capture(Renderer());
            EXPECT_TRUE(guitest::Near(shot.At(100, 374), look.leftFilled ? filled : empty, 8)) << look.percent;
            EXPECT_TRUE(guitest::Near(shot.At(1800, 374), look.rightFilled ? filled : empty, 8)) << look.percent;
        }
        // A played number pressed shows the empty look.
        EXPECT_NE(history->GetButton(0)->GetImagePressed(), nullptr);
        EXPECT_NE(history->GetButton(0)->GetImagePressed(), history->GetButton(0)->GetImageNormal());
        panel.GetWheelVideo()->GetVideoControl()->CloseVideo();
    });
    TPanelBase::SetSkinSource(nullptr);
    boardtest::FreeSkins();
}

} // namespace

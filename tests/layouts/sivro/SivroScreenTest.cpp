// The SIVRO panel on a real widget tree with the generated artwork (Xvfb): the jackpot-win video
// loaded stopped and hidden with its two shadowed texts, or, without the film, none of them and the
// panel otherwise complete; the after-game answer following the video; the pot displays'
// separator pictures by the decimal separator; the time bar's looks cut from the board view's
// skins, filling from the left; and a picture of the whole screen.
#include "support/gui/comp/WidgetTest.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "fwk/base/TextUtils.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVideoPanel.h"

#include <filesystem>
#include <functional>

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;

class SivroNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

class SivroScreenDrawn : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        savedLayout = LayoutVariant;
        LayoutVariant = 4;
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        ASSERT_TRUE(guitest::UseLayoutResources("SIVRO"));
        (new SivroNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new SivroNamedModule())->Register(app.get(), "GameClient1", nullptr);
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        MyUtils::DecimalSeparator = savedSeparator;
        WidgetTest::TearDown();
    }
    void WithPanel(const std::function<void(TBottomPanelSIVRO&)>& body)
    {
        WithTree(
            [&] {
                TPanelBase::ResetShared();
                {
                    TBottomPanelSIVRO panel(top.get(), 0, 0, kW, kH);
                    panel.setVisible(true);   // as the player screen shows it
                    body(panel);
                    if (panel.GetJackpotVideo() != nullptr && panel.GetJackpotVideo()->GetVideoControl() != nullptr)
                        panel.GetJackpotVideo()->setVisible(false);
                }
                TPanelBase::ResetShared();
            },
            kW, kH);
    }
    // The SIVRO folder without the jackpot film: links to every other entry.
    std::string FolderWithoutFilm()
    {
        namespace fs = std::filesystem;
        const fs::path source = guitest::LayoutResourceDir("SIVRO");
        const fs::path target = dir / "nofilm";
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.path().filename() != "JackpotWin.mp4")
                fs::create_symlink(fs::canonical(entry.path()), target / entry.path().filename());
        return target.string() + "/";
    }
    int savedLayout = 0;
    char savedSeparator = MyUtils::DecimalSeparator;
};

TEST_F(SivroScreenDrawn, TheJackpotFilmLoadsStoppedAndHiddenWithItsTwoTexts)
{
    WithPanel([&](TBottomPanelSIVRO& panel) {
        TVideoPanel* film = panel.GetJackpotVideo();
        ASSERT_NE(film, nullptr) << "the generated JackpotWin.mp4 loads";
        EXPECT_FALSE(film->isVisible());
        EXPECT_TRUE(panel.IsAfterGameDone());
        TStyleLabel* win = panel.GetJackpotWinLabel();
        TStyleLabel* value = panel.GetJackpotWinValueLabel();
        ASSERT_NE(win, nullptr);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(win->getCaption(), "JACKPOT WIN");
        EXPECT_EQ(value->getCaption(), "INIT");
        EXPECT_EQ((std::vector<int>{win->getX(), win->getY(), win->getWidth()}), (std::vector<int>{246, 350, 780}));
        EXPECT_EQ(value->getY(), 500);
        EXPECT_FALSE(win->isVisible());
        EXPECT_FALSE(value->isVisible());
        // While the film plays the round waits for it.
        film->setVisible(true);
        EXPECT_FALSE(panel.IsAfterGameDone());
        film->setVisible(false);
        EXPECT_TRUE(panel.IsAfterGameDone());
    });
}

TEST_F(SivroScreenDrawn, WithoutTheFilmThePanelIsCompleteWithoutItAndItsTexts)
{
    MyUtils::SetResourcePath(FolderWithoutFilm());
    WithPanel([&](TBottomPanelSIVRO& panel) {
        EXPECT_EQ(panel.GetJackpotVideo(), nullptr);
        EXPECT_EQ(panel.GetJackpotWinLabel(), nullptr);
        EXPECT_EQ(panel.GetJackpotWinValueLabel(), nullptr);
        EXPECT_TRUE(panel.IsAfterGameDone()) << "no film counts as hidden";
        ASSERT_NE(panel.GetBoardPanel(), nullptr);
        EXPECT_NE(panel.GetChip(3), nullptr);
        EXPECT_NE(panel.GetButton("btnStart"), nullptr);
        EXPECT_NE(panel.GetClientLockPanel(), nullptr) << "the last widgets are there";
        EXPECT_NE(panel.GetPotCyphers(), nullptr);
    });
}

TEST_F(SivroScreenDrawn, ThePotDisplaysTakeTheirSeparatorsByTheDecimalSeparator)
{
    struct Row {
        char separator;
        const char* first;
        const char* second;
    } rows[] = {{',', "/JackpotCypherDot.gif", "/JackpotCypherComma.gif"},
                {'.', "/JackpotCypherComma.gif", "/JackpotCypherDot.gif"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.separator);
        MyUtils::DecimalSeparator = row.separator;
        WithPanel([&](TBottomPanelSIVRO& panel) {
            const std::string& first = panel.GetFirstSeparatorImage();
            const std::string& second = panel.GetSecondSeparatorImage();
            EXPECT_EQ(first.substr(first.size() - std::string(row.first).size()), row.first);
            EXPECT_EQ(second.substr(second.size() - std::string(row.second).size()), row.second);
            TStyleCyphers2* pot = panel.GetPotCyphers();
            ASSERT_NE(pot, nullptr);
            EXPECT_EQ(pot->GetDigitCount(), 9);
            EXPECT_EQ(pot->GetDecimals(), 2);
            EXPECT_EQ(panel.GetPotCyphersDisabled()->GetDecimals(), 2);
        });
    }
}

// The whole screen drawn once (the picture is written beside the test), and the time bar's two looks
// cut from the board view's skins: empty at 0 %, filled from the left.
TEST_F(SivroScreenDrawn, TheScreenIsDrawnAndTheTimeBarFillsFromTheLeft)
{
    ASSERT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("SIVRO"), kW, false));
    TPanelBase::SetSkinSource(&station::SkinSource());
    WithPanel([&](TBottomPanelSIVRO& panel) {
        ASSERT_NE(panel.GetBoardPanel(), nullptr) << "the SIVRO board loaded";
        TStyleTimeBar* bar = panel.GetTimeBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ((std::vector<int>{bar->getX(), bar->getY(), bar->getWidth(), bar->getHeight()}),
                  (std::vector<int>{351, 100, 595, 39}));
        const guitest::Shot screen = DrawTree();
        screen.Save("SIVRO_screen");
        // The chip buttons and the bottom row wear their skin cuts: not the cleared black.
        EXPECT_FALSE(guitest::Near(screen.At(111 + 41, 811 + 40), displaytest::kBlack, 4));
        EXPECT_FALSE(guitest::Near(screen.At(1088 + 80, 905 + 47), displaytest::kBlack, 4));

        const guitest::Shot empty = [&] {
            bar->SetPercent(0, false);
            return DrawTree();
        }();
        bar->SetPercent(100, false);
        ClearFrame();
        graphics->_beginDraw();
        graphics->pushClipArea(gcn::Rectangle(351, 100, 595, 39));
        bar->draw(graphics.get());
        graphics->popClipArea();
        graphics->_endDraw();
        const guitest::Shot full = guitest::Capture(Renderer());
        EXPECT_FALSE(guitest::Near(full.At(351 + 20, 100 + 20), empty.At(351 + 20, 100 + 20), 4)) << "the left end fills";
    });
    TPanelBase::SetSkinSource(nullptr);
    boardtest::FreeSkins();
}

} // namespace

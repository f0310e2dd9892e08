// The TREVIX panel's jackpot box on a real widget tree with the generated artwork (Xvfb), where the
// pot displays have their digits: a falling pot is shown at once and a growing one rolls; the pots in
// credits by the currency-sign setting 2; the currency left off a pot too big for it; a pot fraction
// of 0 shown whole with one warning; a picture of the screen with its pots.
#include "support/fwk/CapturedLog.h"
#include "support/gui/comp/WidgetTest.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"

#include "game/client/TRaravizeStandaloneClient.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"

#include <guichan/actionevent.hpp>

#include <functional>

namespace {

constexpr int kW = 1280;
constexpr int kH = 1024;

class TrevixNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// The master's jackpot state as the test sets it.
struct PotsView : IJackpotMasterView {
    int64_t pots[4] = {-1, -1, -1, -1};
    int64_t Pot(int level) override { return pots[level]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return -1; }
    int LuckyLevel() override { return 0; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

class TrevixJackpotDrawn : public displaytest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        if (IsSkipped())
            return;
        savedLayout = LayoutVariant;
        LayoutVariant = 1;
        app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
        Setting("JACKPOT_ENABLE", "2");
        ASSERT_TRUE(guitest::UseLayoutResources("TREVIX"));
        (new TrevixNamedModule())->Register(app.get(), "Bets1", nullptr);
        client = new TRaravizeStandaloneClient();
        client->Register(app.get(), "GameClient1", nullptr);
        client->SetCoefficients(100, 1);   // a credit is a cent
        jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(4, 2);
        jackpot->SetMasterView(master);
    }
    void TearDown() override
    {
        LayoutVariant = savedLayout;
        WidgetTest::TearDown();
    }
    // A setting as the station's global row holds it (cache only).
    void Setting(const char* name, const char* value)
    {
        app->CreateParam(app->GlobalId(), name, value, true, "", "");
        app->CreateParam(name, value, 1, "", "");
    }
    void Pots(int64_t gold, int64_t silver)
    {
        master->pots[0] = gold;
        master->pots[1] = silver;
        jackpot->OnGetUpdateLuckyNumberTimer();
    }
    void WithPanel(const std::function<void(TBottomPanelTREVIX&)>& body)
    {
        WithTree(
            [&] {
                TPanelBase::ResetShared();
                {
                    TBottomPanelTREVIX panel(top.get(), 0, 0, kW, kH);
                    panel.setVisible(true);
                    body(panel);
                }
                TPanelBase::ResetShared();
            },
            kW, kH);
    }

    int savedLayout = 0;
    TRaravizeStandaloneClient* client = nullptr;   // owned by the application
    TJackpotClient* jackpot = nullptr;             // owned by the application
    std::shared_ptr<PotsView> master = std::make_shared<PotsView>();
};

TEST_F(TrevixJackpotDrawn, AFallingPotIsShownAtOnceAndAGrowingOneRolls)
{
    Pots(250000, 5000);
    WithPanel([&](TBottomPanelTREVIX& panel) {
        TStyleCyphers2* gold = panel.GetPot(true);
        TStyleCyphers2* silver = panel.GetPot(false);
        ASSERT_NE(panel.GetBoardPanel(), nullptr);
        ASSERT_EQ(panel.GetJackpotEnable(), 2);
        ASSERT_NE(gold, nullptr);
        ASSERT_NE(silver, nullptr);
        if (panel.IsShowInCredits())
            panel.action(gcn::ActionEvent(panel.GetCreditDisplayToggle(), "btnCreditDisplayToggle"));
        ASSERT_FALSE(panel.IsShowInCredits());
        // One frame: the panel's refresh, then the displays' own roll step.
        auto frame = [&] {
            panel.drawLogic(nullptr);
            gold->Update();
            silver->Update();
        };
        frame();
        EXPECT_EQ(gold->GetValue(), 250000) << "the gold display shows level 0";
        EXPECT_EQ(gold->GetDisplayedValue(), 250000) << "never set: at once";
        EXPECT_EQ(silver->GetValue(), 5000) << "the silver display shows level 1";
        EXPECT_DOUBLE_EQ(gold->GetScale(), 1.0);
        EXPECT_EQ(gold->GetDecimals(), panel.GetJackpotDecimalPlaces());

        Pots(250300, 5000);
        frame();
        EXPECT_EQ(gold->GetValue(), 250300);
        EXPECT_LT(gold->GetDisplayedValue(), 250300) << "growing: it rolls there";
        EXPECT_GE(gold->GetDisplayedValue(), 250000);

        Pots(100000, 5000);   // won and reset
        frame();
        EXPECT_EQ(gold->GetValue(), 100000);
        EXPECT_EQ(gold->GetDisplayedValue(), 100000) << "falling: at once";
    });
}

TEST_F(TrevixJackpotDrawn, CurrencySignTwoShowsThePotsInCredits)
{
    Setting("J_DISPLAY_SHOW_CURRENCY_SIGN", "2");
    Pots(250000, 5000);
    WithPanel([&](TBottomPanelTREVIX& panel) {
        ASSERT_EQ(panel.GetJackpotCurrencySign(), 2);
        if (panel.IsShowInCredits())
            panel.action(gcn::ActionEvent(panel.GetCreditDisplayToggle(), "btnCreditDisplayToggle"));
        panel.drawLogic(nullptr);
        TStyleCyphers2* gold = panel.GetPot(true);
        ASSERT_NE(gold, nullptr);
        EXPECT_EQ(gold->GetDecimals(), 0) << "whole credits, though the meters show money";
        // 100 money units are 10000 credits of a cent: the cents show as credits.
        EXPECT_DOUBLE_EQ(gold->GetScale(), 1.0);
        EXPECT_EQ(gold->GetValue(), 250000);
    });
}

TEST_F(TrevixJackpotDrawn, APotFractionOfZeroShowsThePotWholeWithOneWarning)
{
    Setting("JACKPOT_POT_DENOMI_IMENOVALEC", "0");
    Pots(123400, 5000);
    WithPanel([&](TBottomPanelTREVIX& panel) {
        stationtest::CapturedLog log;
        for (int frame = 0; frame < 3; ++frame)
            panel.drawLogic(nullptr);
        ASSERT_NE(panel.GetPot(true), nullptr);
        EXPECT_EQ(panel.GetPot(true)->GetUnscaledValue(), 123400);
        int warnings = 0;
        for (const auto& [level, text] : log.Lines())
            if (text.find("pot fraction") != std::string::npos)
                ++warnings;
        EXPECT_EQ(warnings, 1);
    });
}

// The whole screen drawn with its pots (the picture is written beside the test): the gold pot's
// digits are on it.
TEST_F(TrevixJackpotDrawn, TheScreenIsDrawnWithItsPots)
{
    ASSERT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("TREVIX"), kW, false));
    TPanelBase::SetSkinSource(&station::SkinSource());
    Pots(250000, 5000);
    WithPanel([&](TBottomPanelTREVIX& panel) {
        TStyleCyphers2* gold = panel.GetPot(true);
        ASSERT_NE(gold, nullptr);
        panel.logic();   // the device lines go, as in every frame
        for (int frame = 0; frame < 3; ++frame) {
            panel.drawLogic(nullptr);
            gold->Update();
            panel.GetPot(false)->Update();
        }
        const guitest::Shot screen = DrawTree();
        screen.Save("TREVIX_jackpot");
        gold->GetWidget()->setVisible(false);
        const guitest::Shot without = DrawTree();
        const gcn::Widget* area = gold->GetWidget();
        int differing = 0;
        for (int y = area->getY(); y < area->getY() + area->getHeight(); y += 2)
            for (int x = area->getX(); x < area->getX() + area->getWidth(); x += 2)
                differing += guitest::Near(screen.At(x, y), without.At(x, y), 8) ? 0 : 1;
        EXPECT_GT(differing, 20) << "the pot's digits are drawn";
    });
    TPanelBase::SetSkinSource(nullptr);
    boardtest::FreeSkins();
}

} // namespace

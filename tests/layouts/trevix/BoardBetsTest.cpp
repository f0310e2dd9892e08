// The TREVIX board module over the real bets module and game client of the results station (no
// window: a GUI module without one): its load voids the top edge row in every stake, so the bets
// module refuses a bet there and reports no bet type, while the bottom edge keeps its streets and
// six-lines.
#include "TrevixStation.h"

#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"
#include "support/fwk/AppTestSupport.h"

namespace trevixtest {
namespace {

class TrevixBoardOverBets : public TrevixStation {};

TEST_F(TrevixBoardOverBets, TheTopEdgeRowIsVoidedInEveryStake)
{
    // Three stakes of the eight.
    for (const char* key : {"STAKE_0_ENABLE", "STAKE_2_ENABLE", "STAKE_5_ENABLE"})
        app->SetParam(key, "1");
    LoadStation();
    auto* gui = new apptest::FakeGui();
    ASSERT_EQ(gui->Register(app.get(), "GUI1", nullptr, -1), 0);
    app->SetGui(gui);
    int stakes = 0;
    for (int n = 0; n < TBets::kStakes; ++n)
        stakes += bets->GetStake(n) != nullptr ? 1 : 0;
    ASSERT_EQ(stakes, 3);
    EXPECT_GT(bets->GetBetType(2, 0), 0) << "a street before the load";

    auto* board = new TBoardGraphicsTREVIX();
    static int loadNow = 1;
    // "BoardGraphics1" is the results station's: the module is loaded under a name of its own.
    ASSERT_EQ(board->Register(app.get(), "BoardGraphicsTREVIX", &loadNow, -1), 0);

    int checked = 0;
    for (int n = 0; n < TBets::kStakes; ++n) {
        const TBetStake* stake = bets->GetStake(n);
        if (stake == nullptr)
            continue;
        ++checked;
        const int32_t id = stake->stakeId;
        for (int x = 1; x <= 25; ++x) {
            const TBetSpot* spot = stake->Spot(x, 0);
            if (spot != nullptr) {
                EXPECT_EQ(spot->betType, 0) << "stake " << id << ", cell " << x << ", 0";
            }
        }
    }
    EXPECT_EQ(checked, stakes);
    for (int x = 1; x <= 25; ++x)
        EXPECT_EQ(bets->GetBetType(x, 0), -1) << x;
    EXPECT_NE(bets->AddBet(2, 0, 1), 0) << "no bet on the top edge";
    EXPECT_GT(bets->GetBetType(2, 6), 0);
    EXPECT_GT(bets->GetBetType(3, 6), 0);
    app->SetGui(nullptr);
}

} // namespace
} // namespace trevixtest

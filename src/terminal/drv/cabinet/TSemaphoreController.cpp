/*
 * Turns the game client's state into a numbered tower light pattern. Each constructor fills its
 * pattern tables, and each Update walks a priority list in which the first rule that holds picks
 * the number; Choose then records it and passes that table on. No earlier state is consulted, so
 * the order of the tests alone decides which condition shows.
 */
#include "drv/cabinet/TSemaphoreController.h"

#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"

#include <initializer_list>
#include <utility>

namespace {

constexpr devices::Rgb kTowerRed{255, 0, 0};
constexpr devices::Rgb kTowerAmber{255, 120, 0};
constexpr devices::Rgb kTowerGreen{0, 255, 0};
constexpr devices::Rgb kTowerBlack{0, 0, 0};
constexpr uint32_t kTowerHandpayLock = 3;
constexpr uint32_t kTowerDoorGroup = 6;

// The table starts zeroed, so places after the listed steps stay zero. The list must fit in a
// LightTable, because i simply counts up.
devices::LightTable TowerPattern(std::initializer_list<std::pair<devices::Rgb, uint8_t>> steps)
{
    devices::LightTable table{};
    size_t i = 0;
    for (const auto& [colour, time] : steps) table[i++] = devices::MakeLightStep(colour, 100, 100, time, 0);
    return table;
}

bool HandpayPending(TLocks& locks) { return locks.IsLocked(kTowerHandpayLock); }

} // namespace

void TSemaphoreController::Choose(uint8_t number)
{
    // The number indexes the seven tables directly, so it must be 0 to 6.
    mPattern = number;
    SetRGBSemaphore(&mPatterns[number]);
}

TDefaultSemaphoreController::TDefaultSemaphoreController()
{
    mPatterns[0] = TowerPattern({{kTowerBlack, 255}});
    mPatterns[1] = TowerPattern({{kTowerGreen, 255}});
    mPatterns[2] = TowerPattern({{kTowerAmber, 255}});
    mPatterns[3] = TowerPattern({{kTowerAmber, 2}, {kTowerBlack, 2}, {kTowerBlack, 0}});
    mPatterns[4] = TowerPattern({{kTowerRed, 255}});
    mPatterns[5] = TowerPattern({{kTowerRed, 2}, {kTowerBlack, 2}, {kTowerBlack, 0}});
    mPatterns[6] = TowerPattern({{kTowerAmber, 5}, {kTowerRed, 5}, {kTowerBlack, 0}});
}

void TDefaultSemaphoreController::Update(TAnyGameClient& client)
{
    TLocks& locks = client.GetLocks();
    const bool handpay = HandpayPending(locks);
    // The handpay lock is a station lock, so the first rule takes it: the third never applies.
    if (locks.GetLockLevel() != 0) return Choose(4);
    if (client.IsGameInError() && !handpay) return Choose(5);
    if (handpay) return Choose(6);
    if (client.GetStraightUpWin() != 0) return Choose(3);
    // A null ledger counts as no credit, but the bet credit still decides: with no ledger, a bet
    // credit of 5 gives pattern 2 and 0 gives pattern 1.
    const TBalanceManager* ledger = client.GetBalanceManager();
    const bool credit = (ledger && !ledger->GetCredits().IsSumZero()) || client.GetBetCredit() != 0;
    Choose(credit ? 2 : 1);
}

TFranceSemaphoreController::TFranceSemaphoreController()
{
    // Numbers 0 and 4 stay black here, and Update does not choose them.
    mPatterns[1] = TowerPattern({{kTowerBlack, 255}});
    mPatterns[2] = TowerPattern({{kTowerRed, 255}});
    mPatterns[3] = TowerPattern({{kTowerGreen, 255}});
    mPatterns[5] = TowerPattern({{kTowerAmber, 255}});
    mPatterns[6] = TowerPattern({{kTowerAmber, 5}, {kTowerBlack, 0}});
}

void TFranceSemaphoreController::Update(TAnyGameClient& client)
{
    TLocks& locks = client.GetLocks();
    const bool handpay = HandpayPending(locks);
    if (locks.IsLocked(kTowerDoorGroup)) return Choose(2);
    // An error during a handpay falls through, so pattern 6 shows rather than 5.
    if (client.IsGameInError() && !handpay) return Choose(5);
    if (handpay) return Choose(6);
    Choose(client.GetStraightUpWin() != 0 ? 3 : 1);
}

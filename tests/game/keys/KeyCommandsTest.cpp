// What the command queue and the PIN dialog ask of the key system: the handpay confirmation for a
// registered sender, and the single access with the dialog's rights.
#include <gtest/gtest.h>

#include "KeySystemFixture.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/IAdminKeyCommands.h"

using namespace keytest;

namespace {

TEST_F(KeySystemTest, APendingHandpayIsConfirmedForARegisteredSender)
{
    SetCredits(250, 50);
    ASSERT_EQ(keys->StartHandpay(0, IAdminKeyAccess::HANDPAY_CASHOUT, ""), 1);
    IAdminKeyCommands& commands = *keys;
    ASSERT_TRUE(commands.IsHandpayPending());
    EXPECT_TRUE(commands.CommitPayoutForCommand("BACKOFFICE_1").Booked());
    EXPECT_FALSE(commands.IsHandpayPending());
    EXPECT_FALSE(HandpayLocked());
    EXPECT_EQ(ledger->payouts.size(), 2u) << "cashable and non-restricted paid without a key at the cabinet";
    EXPECT_GE(log->Count("BACKOFFICE_1"), 1) << "the origin is logged";
}

TEST_F(KeySystemTest, ThePinDialogsSingleAccessIsAKeyWithItsRights)
{
    IAdminKeyCommands& commands = *keys;
    EXPECT_EQ(commands.GrantSingleAccess(adminkeys::kUserRights), TAdminKeySystem::KEY_ACCEPTED);
    EXPECT_TRUE(keys->IsAuthenticated(false));
    EXPECT_EQ(keys->GetCurrentKey().mRights, adminkeys::kUserRights);
}

} // namespace

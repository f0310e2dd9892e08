// The stand-in jackpot client's availability: levels in use and, only then asked, a connected
// jackpot database.
#include "jackpot/TJackpotClient.h"

#include <gtest/gtest.h>

namespace {

TEST(JackpotClientTest, AvailableWithLevelsInUseAndTheDatabaseConnected)
{
    struct Case {
        int enabled;
        bool connected;
        bool available;
        int asked;
    } cases[] = {
        {0, true, false, 0},    // no level in use: the database is never asked
        {0, false, false, 0},
        {2, true, true, 1},
        {2, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        SCOPED_TRACE(c.connected);
        TJackpotClient client;
        client.SetLevels(4, c.enabled);
        int asked = 0;
        client.SetConnectionProbe([&] {
            ++asked;
            return c.connected;
        });
        EXPECT_EQ(client.IsAvailable(), c.available);
        EXPECT_EQ(asked, c.asked);
    }
    TJackpotClient noDatabase;
    noDatabase.SetLevels(4, 2);
    EXPECT_FALSE(noDatabase.IsAvailable()) << "levels without a jackpot database";
}

} // namespace

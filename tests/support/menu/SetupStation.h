#pragma once
// What the setup panels' tests share: a station on the test database registered as a standalone
// TERMINAL under a MAC address of the test's own, and statements run on a connection of the test's
// own (as another program would change the rows).
#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/TestGameClient.h"

#include <string>
#include <utility>

namespace stationtest {

// The station application of a setup panel's test. As the station does, a watched parameter's
// stored change sets the game client's restart lock (once the test has set `client`).
class SetupStation : public TDBApplication {
public:
    explicit SetupStation(std::string macAddress) : mMacAddress(std::move(macAddress)) {}
    int32_t Init() override
    {
        CreateParam("MACAddress", mMacAddress, 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        if (InitDB<TGameDBSrv>() != 0)
            return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 0; }
    void OnWatchedParamChanged() override
    {
        if (client != nullptr)
            client->GetLocks().Lock(TAnyGameClient::LOCK_RESTART_REQUIRED);
    }
    TestGameClient* client = nullptr;

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        PointAtTestDatabase(*manager);
        manager->callerWaitMs = BoundMs();
        manager->retryPause = [] { return 1u; };
    }

private:
    std::string mMacAddress;
};

} // namespace stationtest

#pragma once
// The application the game-core tests run in: the module registry, the action bus, the timed
// tasks and the parameters (held in memory, nothing printed or stored), plus helpers to see the
// actions the game core posted and to put a DB manager on the test database under "DBManager1".
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fwk/app/TApplication.h"
#include "fwk/core/Parameter.h"

class TDBManager;

namespace stationtest {

class GameTestApp : public wsfwk_sdl2::TApplication {
public:
    ~GameTestApp() override;
    int32_t Init() override { return 0; }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
    Parameter OnRequestValue(const std::string&, const std::string&) override { return Parameter(); }
    void OnStoreValue(wsfwk_sdl2::TAppParam*, int) override {}
    void OnStoreValues(const std::vector<wsfwk_sdl2::TAppParam*>&) override {}

    // Sets a parameter of the own station in the cache (as a stored value would read).
    void SetParam(const std::string& key, const std::string& value);
    // Registers a DB manager on the test database, with the roulette provider, as "DBManager1"
    // and loads it (the application owns it then).
    TDBManager* AddDBManager();
};

// Records the actions posted under the names it watches (with their values). Actions posted to
// every queue reach it when Drain runs the main queue.
class ActionLog {
public:
    ActionLog(wsfwk_sdl2::TApplication& app, const std::vector<std::string>& names);
    ~ActionLog();
    // Hands the posted actions to the queues and runs the main queue; then what arrived, in order.
    std::vector<std::pair<std::string, int64_t>> Drain();
    // The names alone, after Drain.
    std::vector<std::string> DrainNames();

private:
    wsfwk_sdl2::TApplication& mApp;
    std::mutex mMutex;
    std::vector<std::pair<std::string, int64_t>> mSeen;
};

} // namespace stationtest

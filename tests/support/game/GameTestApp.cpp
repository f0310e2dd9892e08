#include "support/game/GameTestApp.h"

#include <functional>

#include <gtest/gtest.h>

#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

namespace stationtest {
namespace {

// Owned by the log, so that the log removes exactly its own handlers.
class LogHandler : public wsfwk_sdl2::TActionHandler {
public:
    LogHandler(void* owner, std::function<void(const std::string&, void*)> record)
        : TActionHandler(owner, 1), mRecord(std::move(record))
    {
    }
    void Execute(std::string name, void* data) override { mRecord(name, data); }

private:
    std::function<void(const std::string&, void*)> mRecord;
};

} // namespace

GameTestApp::~GameTestApp()
{
    CloseModules();
    JoinDrawThread();
}

void GameTestApp::SetParam(const std::string& key, const std::string& value)
{
    CreateParam(key, value, 1, "", "");
}

TDBManager* GameTestApp::AddDBManager()
{
    ManagerOptions options;
    options.load = false;
    TDBManager* manager = MakeManager(options).release();
    manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
    // A loaded test machine may keep the database busy for seconds; a synchronous call that gave up
    // on its answer would leave a module half loaded and its test waiting for nothing.
    manager->callerWaitMs = stationtest::BoundMs(30000);
    manager->Register(this, "DBManager1", nullptr, 100);
    if (manager->Load(nullptr) != 0)
        ADD_FAILURE() << "the DB manager did not connect to the test database";
    return manager;
}

ActionLog::ActionLog(wsfwk_sdl2::TApplication& app, const std::vector<std::string>& names) : mApp(app)
{
    for (const std::string& name : names) {
        auto* handler = new LogHandler(this, [this](const std::string& registered, void* data) {
            std::lock_guard<std::mutex> lock(mMutex);
            mSeen.emplace_back(registered, static_cast<int64_t>(reinterpret_cast<intptr_t>(data)));
        });
        mApp.AddActionListener(name, handler, wsfwk_sdl2::AHT_MAIN);
    }
}

ActionLog::~ActionLog()
{
    mApp.RemoveOwnerListeners(this, true);
}

std::vector<std::pair<std::string, int64_t>> ActionLog::Drain()
{
    mApp.ProcessPostedActions();
    mApp.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    std::lock_guard<std::mutex> lock(mMutex);
    auto seen = std::move(mSeen);
    mSeen.clear();
    return seen;
}

std::vector<std::string> ActionLog::DrainNames()
{
    std::vector<std::string> names;
    for (const auto& [name, value] : Drain())
        names.push_back(name);
    return names;
}

} // namespace stationtest

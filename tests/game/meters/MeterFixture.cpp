#include "MeterFixture.h"

#include <cstdlib>

namespace metertest {

void MeterTest::SetUp()
{
    MyUtils::SetTimeSource(&clock);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mClient = std::string("M_") + info->test_suite_name() + "_" + info->name();
    for (char& c : mClient)
        if (c == '/') c = '_';
    if (mClient.size() > 60) mClient = mClient.substr(mClient.size() - 60);

    app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(mClient);
    stationtest::ManagerOptions options;
    options.load = false;
    options.ownConnection = ownConnection;
    manager = stationtest::MakeManager(options).release();
    manager->retryPause = [] { return 1u; };
    if (throughLink) {
        const char* port = std::getenv("STATION_FB_PORT");
        link = std::make_unique<stationtest::TcpForwarder>((port && *port) ? std::atoi(port) : 3050);
        stationtest::RouteThroughLink(*manager, *link);
        manager->requestTimeoutMs = 2000;
        manager->resolveWaitMs = 5000;
    }
    manager->Register(app.get(), "DBManager1", nullptr, 100);
    ASSERT_EQ(manager->Load(nullptr), 0);
    devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    client = new MeterGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    check = stationtest::TestDatabase::Get().Connect();

    app->AddActionListener("CounterUpdated", new wsfwk_sdl2::TahLambda([this](const std::string&, void* data) {
                               std::lock_guard lock(mMutex);
                               mUpdates.push_back(static_cast<int64_t>(reinterpret_cast<intptr_t>(data)));
                           }),
                           wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("RAM_CLEAR_DETECTED",
                           new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++mRamClears; }),
                           wsfwk_sdl2::AHT_MAIN);
    if (!noCounterSystem) StartCounterSystem();
}

void MeterTest::StartCounterSystem()
{
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    counters->MechanicalCountersPoll(0, 0, false);
    Drain();
    TakeUpdates();
}

void MeterTest::StopCounterSystem()
{
    if (!counters) return;
    counters->Unregister();
    counters = nullptr;
}

void MeterTest::TearDown()
{
    StopCounterSystem();
    if (link) link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    if (check) check->Disconnect();
    app.reset();   // unloads and deletes the other modules
    link.reset();
    MyUtils::SetTimeSource(nullptr);
}

void MeterTest::Settle()
{
    manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
}

std::map<int32_t, int64_t> MeterTest::AllRows()
{
    std::map<int32_t, int64_t> rows;
    for (const auto& [key, value] : AllRowsWithStamps())
        if (!IsPeriodStamp(key)) rows[key] = value;
    return rows;
}

bool MeterTest::IsPeriodStamp(int32_t key)
{
    return key <= -1001 && key >= -1011;
}

int64_t MeterTest::Stamp(int32_t slotBase)
{
    const auto rows = AllRowsWithStamps();
    auto it = rows.find(-1000 - slotBase / 1000);
    return it == rows.end() ? -999 : it->second;
}

std::map<int32_t, int64_t> MeterTest::AllRowsWithStamps()
{
    std::map<int32_t, int64_t> rows;
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    st->Prepare("SELECT COUNTER_INDEX, COUNTER_VALUE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = ?");
    st->Set(1, mClient);
    st->Execute();
    while (st->Fetch()) {
        int32_t key = 0;
        int64_t value = 0;
        st->Get(1, key);
        st->Get(2, value);
        rows[key] = value;
    }
    st.clear();
    tr->Commit();
    return rows;
}

int64_t MeterTest::Row(int32_t key)
{
    auto rows = AllRows();
    auto it = rows.find(key);
    return it == rows.end() ? -999 : it->second;
}

void MeterTest::SetRow(int32_t key, int64_t value)
{
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    st->Prepare("UPDATE OR INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) VALUES (?, ?, ?) "
                "MATCHING (CLIENT_IP, COUNTER_INDEX)");
    st->Set(1, mClient);
    st->Set(2, key);
    st->Set(3, value);
    st->Execute();
    st.clear();
    tr->Commit();
}

void MeterTest::Drain()
{
    // Handlers post in turn (a booking announces its meters): pass until nothing is left.
    do {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        // The cabinet's events queue their bookings: what those post comes once they ran.
        Settle();
    } while (app->GetPostedCount() > 0);
}

std::vector<int64_t> MeterTest::TakeUpdates()
{
    std::lock_guard lock(mMutex);
    std::vector<int64_t> out;
    out.swap(mUpdates);
    return out;
}

} // namespace metertest

/*
 * Sets up the modules a shell test works with on top of the menu fixture and gives the test
 * helpers to drive them. Time is moved by hand: the helpers advance the fixture's clock, and those
 * that wait for a simulated master also sleep briefly between looks. Wheels fills the registry
 * with simulated masters and selects the first; Phase and Flush go through the registry's current
 * link, so a wheel has to be selected before them.
 */
#include "ShellFixture.h"

#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TPanelBase.h"
#include "jackpot/TJackpotClient.h"
#include "menu/shell/TSetupPanel.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"

#include <chrono>
#include <thread>

namespace menutest {

void ShellFixture::SetUp()
{
    MenuFixture::SetUp();
    // A skip in the base set-up returns only from that function, so it has to be checked here
    // before app is used.
    if (IsSkipped())
        return;
    TPanelBase::ResetShared();
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), "AdminKeySystem1", nullptr), 0);
    jackpot = new TJackpotClient();
    ASSERT_EQ(jackpot->Register(app.get(), "JackpotClient1", nullptr), 0);
    jackpot->SetLevels(2, 2);
    registry = new TRNGManager();
    ASSERT_EQ(registry->Register(app.get(), "RNGManager1", nullptr), 0);   // not loaded: the test fills it
    acceptor = new stationtest::RecordingMoneyAcceptor();
    ASSERT_EQ(acceptor->Register(app.get(), "MoneyAcceptor1", nullptr), 0);
    TSetupPanel::SetAddressSource([this] { return addresses; });
}

void ShellFixture::TearDown()
{
    // The source set in SetUp captures this fixture, so it is cleared before the fixture goes; a
    // later call would otherwise reach a destroyed object.
    TSetupPanel::SetAddressSource(nullptr);
    MenuFixture::TearDown();
}

// Each right is an index into 51 letters and must lie in 0 to 50: {0, 3} gives "ynny" followed by
// 47 more n's.
void ShellFixture::KeyWith(std::initializer_list<int> rights)
{
    std::string text(51, 'n');
    for (int r : rights)
        text[static_cast<size_t>(r)] = 'y';
    ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", text), TAdminKeySystem::KEY_ACCEPTED);
}

void ShellFixture::PullKey() { keys->KeyOut(); }

void ShellFixture::Step(uint32_t ms)
{
    clock.Advance(ms);
    app->Pass();
    app->ProcessTask(0);
}

void ShellFixture::ShowFully(TPanelBase& panel)
{
    panel.Show();
    Frame();
    // One millisecond past the fade time, so that the second frame finds the fade over.
    clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
    Frame();
    ASSERT_FALSE(panel.IsShowing());
}

stationtest::MasterSim& ShellFixture::Sim1()
{
    // Built on the first call and shared by later tests in the process, so its recorded calls
    // outlive a test.
    static stationtest::MasterSim sim;
    return sim;
}

stationtest::MasterSim& ShellFixture::Sim2()
{
    static stationtest::MasterSim sim([] {
        stationtest::MasterSim::Options o;
        o.id = "WHEEL_2";
        o.pointEnvironment = false;
        return o;
    }());
    return sim;
}

void ShellFixture::Wheels(const std::vector<std::pair<std::string, stationtest::MasterSim*>>& wheels)
{
    std::vector<TGameDBSrv::Instance> rows;
    for (const auto& [id, sim] : wheels) {
        TGameDBSrv::Instance row;
        row.ID = id;
        row.TYPE = "RNG";
        row.STATUS = "ONLINE";
        // The rows added so far number the address: the first wheel ends in 10, the second in 11.
        row.MAC_ADDRESS = "02:00:00:00:02:" + std::to_string(10 + static_cast<int>(rows.size()));
        row.PHYSICAL_IP = "127.0.0.1";
        row.LISTEN_PORT = sim->GamePort();
        row.SUPPORTED_FEATURES = {"RNG"};
        row.VALID = true;
        rows.push_back(row);
    }
    registry->MergeRNGList(rows);
    // An empty list has no front to select.
    if (!wheels.empty())
        registry->SelectRNG(wheels.front().first);
}

bool ShellFixture::Deliver(stationtest::MasterSim& sim, const std::string& method, size_t count, int64_t since)
{
    // Real time bounds the wait; each look moves the links' clock a little.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stationtest::BoundMs());
    while (std::chrono::steady_clock::now() < end) {
        if (sim.Calls(method, since).size() >= count)
            return true;
        clock.Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last look, for a call that came in during the final sleep.
    return sim.Calls(method, since).size() >= count;
}

// The sim has to be the one behind the current link, or the wait runs out and gives false.
bool ShellFixture::Phase(stationtest::MasterSim& sim, int phase)
{
    sim.Control("set_item", "[0, " + std::to_string(phase) + "]");
    const MasterLinkPtr link = registry->GetCurrentLink();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stationtest::BoundMs());
    while (std::chrono::steady_clock::now() < end) {
        if (whclient_GetPhase(link.get()) == phase)
            return true;
        clock.Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool ShellFixture::Flush(stationtest::MasterSim& sim)
{
    // Taken before the event is sent, so an equal marker among the shared sim's older calls
    // doesn't count.
    const int64_t since = sim.LastSeq();
    // The counter makes each marker differ from the fixture's earlier ones: at 3 it is "[77, 3]",
    // which must match the recorded parameters to the letter.
    const std::string marker = "[77, " + std::to_string(++flushes) + "]";
    whclient_GenerateStationEvent(registry->GetCurrentLink().get(), 77, flushes);
    const auto seen = [&] {
        for (const auto& call : sim.Calls("GenerateStationEvent", since))
            if (call.params == marker)
                return true;
        return false;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(stationtest::BoundMs());
    while (std::chrono::steady_clock::now() < end) {
        if (seen())
            return true;
        clock.Advance(50);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return seen();
}

} // namespace menutest

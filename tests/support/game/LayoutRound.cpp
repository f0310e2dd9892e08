/*
 * Sets up a roulette-style round for layout tests around one shared simulator: the wheel registry
 * is given a link to it, the round automaton takes over its module name, and game and phase are
 * then pushed into the simulator and awaited on the link. Control calls act on the simulator at
 * once, but the link learns of them later, so the helpers poll instead of assuming. Reset the
 * simulator before each test, since its state outlives the fixture.
 */
#include "support/game/LayoutRound.h"

#include "fwk/app/TApplication.h"
#include "fwk/locks/TSAState.h"
#include "game/automaton/TGameSA.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RoundStation.h"

#include <chrono>

namespace stationtest {

MasterSim& RoundMaster()
{
    static MasterSim sim;
    return sim;
}

int64_t FreshGame(int64_t base)
{
    // Set on the first call only, so a later call's base is ignored. With base 1000000 and a clock
    // ending in 12345 seconds, next starts at 2234500 and the first game returned is 2234501.
    static int64_t next = base + (std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count() %
                                  100000) *
                                     100;
    return ++next;
}

void ResetRoundMaster()
{
    MasterSim& sim = RoundMaster();
    sim.Control("clear_items");
    sim.Control("set_phase", "[10, -1]");
    sim.Control("set_game", "[0, -1]");
}

MasterLinkPtr ServeWheel(TRNGManager& wheels, const std::string& id, const std::string& type)
{
    const int port = RoundMaster().GamePort();
    // The reader stays in the registry after this function returns, so it captures copies of id,
    // type and port. A query whose first required feature is not RNG gets no rows.
    wheels.SetInstanceReader([id, type, port](TGameDBSrv*, const std::vector<std::string>& required,
                                              const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
        rows.clear();
        if (required.empty() || required.front() != "RNG")
            return 0;
        TRNGManager::Instance row;
        row.ID = id;
        row.TYPE = type;
        row.STATUS = "ONLINE";
        row.PHYSICAL_IP = "127.0.0.1";
        row.LISTEN_PORT = port;
        row.SUPPORTED_FEATURES = {"RNG"};
        row.VALID = true;
        rows.push_back(row);
        return 1;
    });
    wheels.RefreshRNGs(true);
    wheels.SelectRNG(id);
    return wheels.GetCurrentLink();
}

TGameSA* PutRoundAutomaton(wsfwk_sdl2::TApplication& app, TRNGManager& wheels, wsfwk_sdl2::TAppModule*& standIn)
{
    AnswerEndOfRound(app);
    standIn = app.FindModule(TGameSA::ModuleName);
    // The name must be free before the new automaton registers under it; standIn stays null when
    // nobody held it.
    if (standIn != nullptr)
        app.RemoveModule(standIn);
    auto* sa = new TGameSA();
    TRNGManager* registry = &wheels;
    // Asks the registry at every call rather than keeping one link, so the registry must outlive
    // the automaton's use of it.
    sa->SetLinkSource([registry] { return registry->GetCurrentLink(); });
    sa->Register(&app, TGameSA::ModuleName, nullptr);
    return sa;
}

::testing::AssertionResult MasterAt(const MasterLinkPtr& link, int phase, int64_t game, std::optional<int> win)
{
    // Both -1 and nullopt send -1, but only -1 makes the wait below check the win number too.
    const int sentWin = win.value_or(-1);
    RoundMaster().Control("set_game", "[" + std::to_string(game) + ", " + std::to_string(sentWin) + "]");
    RoundMaster().Control("set_phase", "[" + std::to_string(phase) + "]");
    if (WaitFor([&] {
            return whclient_GetPhase(link.get()) == phase && whclient_GetGameId(link.get()) == game &&
                   (!win || whclient_GetWinNumber(link.get()) == *win);
        }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the link never saw phase " << phase << " of game " << game << " (it sees phase "
                                         << whclient_GetPhase(link.get()) << " of game " << whclient_GetGameId(link.get())
                                         << ")";
}

bool PollSaTo(TGameSA& sa, const std::string& name, int maxPolls, const std::function<void()>& afterEachPoll)
{
    for (int i = 0; i < maxPolls; ++i) {
        // Looks before polling, so an automaton already in the state returns true without a poll
        // or a frame.
        auto* s = sa.GetCurrentState();
        if (s != nullptr && s->GetEnterCount() > 0 && s->GetName() == name)
            return true;
        sa.Poll();
        afterEachPoll();
    }
    return false;
}

bool WhileMasterSilent(const MasterLinkPtr& link, const std::function<void()>& frame, const std::function<void()>& look)
{
    RoundMaster().Control("silence", R"([true, "close", "game"])");
    // The screen steps inside the wait's condition, so it keeps running while the link times out.
    const bool down = WaitFor([&] {
        frame();
        return !whclient_IsConnected(link.get());
    });
    frame();
    look();
    RoundMaster().Control("silence", R"([false, "close", "game"])");
    return down;
}

} // namespace stationtest

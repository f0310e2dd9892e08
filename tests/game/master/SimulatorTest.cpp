// The master simulator as later tests and the local run use it: its round cycle on its own clock,
// the rows it writes for the master (GAME_PHASE_DATA with the close of bets and the winning
// number), and arrays taken as one parameter or as several.
#include <XmlRpc.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "db/TDBManager.h"
#include "game/master/MasterTransport.h"
#include "support/db/TestDatabase.h"

namespace {

using namespace mastertest;

// Drives a simulated master through its control commands and its XML-RPC port, then checks what it
// reports, records and writes to the database. The round tests build a simulator of their own, let
// it cycle or step it with next_phase, and read numbers out of its status text with IntAfter. The
// database tests set the winning number before the first step and wait for wait_db before a
// manager of their own queries the rows. The array test uses the shared simulator instead and
// picks out its own calls by sequence number.
int IntAfter(const std::string& json, const std::string& key)
{
    // The match needs the quoted key, a colon and one space. The 4 added to the key's length skips
    // the two quotes, the colon and the space, so for game_id the number is read 7 + 4 = 11
    // characters after the match.
    const size_t at = json.find("\"" + key + "\": ");
    return at == std::string::npos ? -999 : std::atoi(json.c_str() + at + key.size() + 4);
}

TEST(Simulator, RunsRoundsOnItsOwnClock)
{
    stationtest::MasterSim::Options options;
    options.cycle = true;
    options.pointEnvironment = false;
    stationtest::MasterSim sim(options);
    sim.Control("set_pace", R"([{"init": 0.02, "starting": 0.05, "bets_open": 0.15, "closing": 0.05,
                                 "reading": 0.1, "finishing": 0.05}])");
    std::set<int> phases;
    int firstGame = -1, game = -1;
    // The condition also collects: each poll adds the phase it saw to the set, so a phase that
    // passes between two polls is missed.
    ASSERT_TRUE(WaitFor([&] {
        const std::string status = sim.Control("status");
        phases.insert(IntAfter(status, "phase"));
        game = IntAfter(status, "game_id");
        if (firstGame < 0 && game > 0)
            firstGame = game;
        // The first game may be met halfway through. Waiting for two ids more, say from 5 to 7,
        // means that game 6 has run whole while the phases were collected.
        return firstGame > 0 && game >= firstGame + 2;
    }, 10000));
    for (int phase : {20, 21, 24, 30, 40})
        EXPECT_TRUE(phases.count(phase)) << "phase " << phase << " never seen";
}

TEST(Simulator, TakesAnArrayAsOneParameterOrAsSeveral)
{
    ResetSim();
    auto client = masterlink::NewXmlRpcClient("127.0.0.1", Sim().GamePort());
    XmlRpc::XmlRpcValue pair, one, result;
    // Assigning by index makes the value an array. The client sends the elements of an array as
    // separate parameters, so pair goes out as two numbers and one as a single array.
    pair[0] = 2000;
    pair[1] = 255;
    one[0] = pair;   // the array as a single parameter
    const int64_t since = Sim().LastSeq();
    // execute also returns true when the reply is a fault, so isFault has to be asked as well.
    ASSERT_TRUE(client->execute("StartBlow", pair, result, 2.0) && !client->isFault());
    ASSERT_TRUE(client->execute("StartBlow", one, result, 2.0) && !client->isFault());
    const auto calls = Sim().Calls("StartBlow", since);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].params, "[2000, 255]");
    EXPECT_EQ(calls[1].params, "[2000, 255]");
    // A wrong shape is a fault, so a station bug shows.
    XmlRpc::XmlRpcValue bad;
    bad[0] = "2000";
    EXPECT_FALSE(client->execute("StartBlow", bad, result, 2.0) && !client->isFault());
}

// A simulator writing to the test database as the wheel with this id, rounds stepped by hand.
stationtest::MasterSim::Options WheelWritingToTheDatabase(const std::string& id)
{
    auto& db = stationtest::TestDatabase::Get();
    stationtest::MasterSim::Options options;
    options.database = db.ConnectionString();
    options.databaseUser = db.User();
    options.databasePassword = db.Password();
    options.pointEnvironment = false;
    // The id is what the tests find their rows by: RNG_ID in GAME_PHASE_DATA and CLIENT_IP in LOG.
    options.id = id;
    return options;
}

TEST(Simulator, WritesTheCloseOfBetsAndTheWinningNumberOfEachRound)
{
    stationtest::MasterSim sim(WheelWritingToTheDatabase("WHEEL_9"));
    sim.Control("set_win_number", "[17]");
    // Through one round by hand: 20 (new game), 21 to 23, 24, 30 (bets closed), 35, 40 (number).
    int game = -1;
    // One phase per call: 20, 21, 22, 23, 24, 30, 35, 40.
    for (int step = 0; step < 8; ++step)
        sim.Control("next_phase");
    const std::string status = sim.Control("status");
    game = IntAfter(status, "game_id");
    ASSERT_EQ(IntAfter(status, "phase"), 40);
    ASSERT_EQ(IntAfter(status, "win_number"), 17);
    ASSERT_EQ(sim.Control("wait_db", "[20]"), "true");
    EXPECT_NE(sim.Control("db_status").find("\"errors\": 0"), std::string::npos) << sim.Control("db_status");

    auto manager = stationtest::MakeManager();
    const std::string row = manager->ExecuteSync<TGameDBSrv, std::string>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            // The start of phase 30 differs from run to run, so the query only asks whether it is
            // set.
            st->Prepare("SELECT RNG_ID, GAME_WIN_NUM, GAME_P30_START IS NOT NULL, GAME_PHASE FROM GAME_PHASE_DATA "
                        "WHERE GAME_ID = ?");
            st->Set(1, int64_t(game));
            st->Execute();
            if (!st->Fetch())
                return std::string("<no row>");
            std::string id;
            int16_t number = -1;
            bool closed = false;
            int32_t phase = 0;
            st->Get(1, id);
            st->Get(2, number);
            st->Get(3, closed);
            st->Get(4, phase);
            return id + " " + std::to_string(number) + " " + (closed ? "closed" : "open") + " " +
                   std::to_string(phase);
        },
        std::string("<failed>"));
    EXPECT_EQ(row, "WHEEL_9 17 closed 40");
    manager->Stop();
}

TEST(Simulator, WritesTheWheelsRoundLogAsTheMasterDoes)
{
    stationtest::MasterSim::Options options = WheelWritingToTheDatabase("WHEEL_8");
    options.roundLog = 60;   // the round's events only: no telemetry line comes due in a stepped round
    stationtest::MasterSim sim(options);
    sim.Control("set_win_number", "[5]");
    for (int step = 0; step < 8; ++step)
        sim.Control("next_phase");
    const int game = IntAfter(sim.Control("status"), "game_id");
    ASSERT_EQ(sim.Control("wait_db", "[20]"), "true");
    EXPECT_NE(sim.Control("db_status").find("\"errors\": 0"), std::string::npos) << sim.Control("db_status");

    auto manager = stationtest::MakeManager();
    const std::vector<std::string> lines = manager->ExecuteSync<TGameDBSrv, std::vector<std::string>>(
        [&](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>& st, IBPP::Ptr<IBPP::ITransaction>&) {
            st->Prepare("SELECT LOG_MESSAGE FROM LOG WHERE CLIENT_IP = 'WHEEL_8' AND GAME_ID = ? ORDER BY LOG_ID");
            st->Set(1, int64_t(game));
            st->Execute();
            std::vector<std::string> out;
            while (st->Fetch()) {
                std::string text;
                st->Get(1, text);
                // Cut at the first semicolon or digit, as the numbers vary: "Winning number 5"
                // becomes "Winning number ". A message with neither stays whole.
                out.push_back(text.substr(0, text.find_first_of(";0123456789")));
            }
            return out;
        },
        std::vector<std::string>{"<failed>"});
    EXPECT_EQ(lines, (std::vector<std::string>{"Game ", "Bets open", "No more bets soon", "Bets closed",
                                                "Ball dropped into a pocket", "Winning number "}));
    manager->Stop();
}

} // namespace

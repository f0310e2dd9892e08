#include "PlayboardFixture.h"

#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/bets/TBetStake.h"
#include "game/client/TAnyGameClient.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

#include <cstdlib>

namespace playboardtest {
namespace {

// Both masks share the low four bits and differ only in the bit above them: 15 + 32 = 47 here, 15
// + 64 = 79 for the group one.
constexpr int kStoreGlobal = 15 | (2 << 4);
constexpr int kStoreGroup = 15 | (4 << 4);

struct Registered {
    const char* key;
    const char* def;
    // Picks the mask at registration in SetUp and the domain, 5 or 3, that Store looks the
    // parameter up in.
    bool group;
};
// As the owners register them (the currency and the fonts as a layout would set them).
const Registered kRegistered[] = {
    {"BILL_CREDIT_TO_CURRENCY", "1", false},
    {"BILL_CURRENCY_TO_CREDIT", "1", false},
    {"BILL_CURRENCY", "EUR", false},
    {"MCNT_DIVISOR", "100", false},
    {"DENOMINATION_MODE", "0", false},
    {"VIRTUAL_CREDIT_COEFF_1", "1", false},
    {"VIRTUAL_CREDIT_COEFF_2", "2", false},
    {"VIRTUAL_CREDIT_COEFF_3", "5", false},
    {"ALLOW_INDIVISIBLE_DENOMINATIONS", "1", false},
    {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", true},
    {"LOCK_BUTTON_DISABLED", "0", true},
    {"PAYOUT_BUTTON_DISABLED", "0", true},
    {"CLOSE_ADMIN_MENU_ON_KEY_OUT", "1", true},
    {"SHOW_MAIN_BALANCE_IN_CREDIT", "2", true},
    {"IGNORE_MINIMAL_BET_IF_NO_BALANCE", "0", true},
    {"ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", "1", true},
    {"DISABLE_CLEAR_ALL_AFTER_BLOW", "1", true},
    {"SHOW_WIN_VALUES_AT_WIN", "2", true},
    {"AUDIO_ANNOUNCE_ON_TERMINAL", "0", true},
    {"SYSTEM_DECIMAL_SEPARATOR", ",", false},
    {"SYSTEM_THOUSAND_SEPARATOR", ".", false},
    {"SYSTEM_CURRENCY_DECIMAL_PLACES", "2", false},
    {"FONT_SZ_GLOBAL", "20", false},
    {"FONT_SZ_CHIP", "16", true},
    {"FONT_SZ_BALANCE", "20", true},
    {"FONT_SZ_MSG_BOX", "25", true},
    {"FONT_SZ_GAME_MESSAGE", "20", true},
    {"SCREEN_SAVER", "100", true},
};

} // namespace

// Builds a 51-character string of flags, one per position: Rights({0, 2}) gives "yny" followed by
// 48 times 'n'. Each index must lie in 0 to 50, since operator[] does no range check.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}


// Reads over its own connection and a read-committed transaction, so it sees only what has been
// committed. No matching row gives nullopt, while a row holding SQL NULL gives an empty string.
std::optional<std::string> StoredValue(const std::string& stationId, const std::string& key)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = ?");
    st->Set(1, stationId);
    st->Set(2, key);
    st->Execute();
    std::optional<std::string> value;
    if (st->Fetch()) {
        std::string text;
        if (!st->IsNull(1))
            st->Get(1, text);
        value = text;
    }
    // Drops the statement before the transaction it was created on is committed.
    st.clear();
    tr->Commit();
    return value;
}




void PlayboardTest::SetUp()
{
    // The skip returns from SetUp at once, so nothing below is created; googletest still calls
    // TearDown.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    savedLayout = LayoutVariant;
    MyUtils::SetCommandRunner(&runner);
    stationtest::TestDatabase::Get();
    log = std::make_unique<stationtest::CapturedLog>();
    ASSERT_TRUE(screen.Open(1280, 1024));
    app = std::make_unique<PlayboardStation>();
    ASSERT_EQ(app->Init(), 0);
    app->CreateParam("ScreenW", "1280", 1, "", "");
    for (const Registered& r : kRegistered)
        app->GetOrSet(r.key, r.def, r.key, "", r.group ? kStoreGroup : kStoreGlobal, true);
    // These keys are not in kRegistered, so Store falls back to domain 3 for them, in line with
    // the global mask used here.
    for (int n = 0; n < 8; ++n)
        app->GetOrSet("STAKE_" + std::to_string(n) + "_ENABLE", "0", "Stake", "", kStoreGlobal, true);
    client = new stationtest::TestGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    client->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE,
                               "Restart required lock", 342, "Restart required");
    app->client = client;
    auto* hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    auto* devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    int start = 1;
    counters = new TCounterSystem();
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    keys->Enable();
    // The game's stake objects register the board's and every stake's limits and chips.
    for (int n = -1; n < 8; ++n)
        stakes.push_back(std::make_unique<TBetStake>(n, false));
    Flush();
}

// Also runs after SetUp stopped early at a failed assertion, hence the null checks. Stakes go
// before the modules and the application, and the screen closes only once the application is
// destroyed.
void PlayboardTest::TearDown()
{
    TPanelBase::ResetShared();
    stakes.clear();
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    if (app)
        app->CloseModules();
    app.reset();
    screen.Close();
    log.reset();
    MyUtils::SetCommandRunner(nullptr);
    LayoutVariant = savedLayout;
}

void PlayboardTest::Pass()
{
    app->ExecuteDeferredMethods();
    app->ExecuteDeferredDrawMethods(nullptr);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

// Pumps a round before each check, so the condition is never tested ahead of the first Pass.
bool PlayboardTest::PassUntil(const std::function<bool()>& condition)
{
    return stationtest::WaitFor([&] {
        Pass();
        return condition();
    });
}

// The job does nothing and its result is dropped; it is there for the synchronous round trip
// through the database manager after the poll.
void PlayboardTest::Flush()
{
    app->TParamMan::Poll();
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
}

// A failed assertion leaves only this method, not the calling test. FONT_SZ_CHIP, for example, is
// looked up in domain 5 and FONT_SZ_GLOBAL in domain 3.
void PlayboardTest::Store(const std::string& key, const std::string& value)
{
    // Where its owner keeps it: the registered parameter of its write domain.
    bool group = false;
    for (const Registered& r : kRegistered)
        if (key == r.key)
            group = r.group;
    wsfwk_sdl2::TAppParam* p = app->GetParam(key, group ? 5 : 3);
    ASSERT_NE(p, nullptr) << key;
    ASSERT_FALSE(p->IsNull()) << key;
    p->SetValue(value);
    p->Save(6);
    Flush();
}

// Deleting first lets repeated calls start from the same state. The delete covers indexes 51 to 54
// for all stations; passing false then leaves exactly one row in that range, index 52 with value
// 7.
void PlayboardTest::RamCleared(bool cleared)
{
    stationtest::ExecuteOnOwnConnection("DELETE FROM DIGITAL_COUNTERS WHERE COUNTER_INDEX >= 51 AND COUNTER_INDEX <= 54");
    if (!cleared)
        stationtest::ExecuteOnOwnConnection("INSERT INTO DIGITAL_COUNTERS (CLIENT_IP, COUNTER_INDEX, COUNTER_VALUE) VALUES ('pb-station', 52, 7)");
}

bool PlayboardTest::RestartLocked() { return client->GetLocks().IsLocked(TAnyGameClient::LOCK_RESTART_REQUIRED); }

} // namespace playboardtest

/*
 * Sets up a station application with the real key system for the key panel tests, and stands in
 * for the key reader, the frame loop and the button clicks. SetUp registers the modules and stores
 * two keys; a test then drives a panel with Present, Remove, Press and Pass, and reads the outcome
 * back with Stored. The session's rights and clipboard live outside the fixture, so both SetUp and
 * TearDown set them.
 */
#include "KeyPanelsFixture.h"

#include "db/TGameDBSrv.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/TAdminKey.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "menu/hostkeys/KeyRightsSession.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"

#include <SDL.h>

#include <guichan/actionevent.hpp>

#include <cstdlib>

namespace hostkeystest {

// Positions count from 0 and are not checked, so each must lie in 0 to 50: Rights({1, 2}) gives
// "nyyn" followed by 47 more 'n'.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

std::string StoredKeyValue(int key, const char* suffix)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    // Read committed sees only what the station's own connection has committed, so pending writes
    // must be flushed first, as Stored does.
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = 'GLOBAL' AND ATTR_NAME = ?");
    st->Set(1, "KEY_" + std::to_string(key) + suffix);
    st->Execute();
    std::string value = "<none>";
    if (st->Fetch() && !st->IsNull(1))
        st->Get(1, value);
    st.clear();
    tr->Commit();
    return value;
}

int32_t KeysStation::Init()
{
    CreateParam("MACAddress", "hostkeys-station", 1, "", "");
    CreateParam("realClientIP", "127.0.0.1", 1, "", "");
    CreateParam("ClientPort", "6666", 1, "", "");
    if (InitDB<TGameDBSrv>() != 0)
        return -1;
    return RegisterWithDB("TERMINAL", {"STANDALONE"}) < 0 ? -1 : 0;
}

void KeysStation::OnDBManagerCreated(TDBManager* manager)
{
    stationtest::PointAtTestDatabase(*manager);
    manager->callerWaitMs = stationtest::BoundMs();
}

void KeyPanelsTest::SetUp()
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    stationtest::TestDatabase::Get();
    ASSERT_TRUE(screen.Open(1280, 1024));

    app = std::make_unique<KeysStation>();
    ASSERT_EQ(app->Init(), 0);
    app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
    app->CreateParam("ScreenW", "1280", 1, "", "");
    hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    client = new stationtest::TestGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    // The table is emptied and read again, so keys left by an earlier test cannot fill the slots
    // that tests expect empty.
    keys->DeleteAllKeys();
    keys->ReloadKeys();
    ASSERT_EQ(keys->SaveKey(3, kCode3, adminkeys::kBlankRights, 7, "Three"), 0);
    ASSERT_EQ(keys->SaveKey(4, kCode4, adminkeys::kBlankRights, 7, "Four"), 0);
    hostkeys::KeyRightsSession::SetClipboard("");
    hostkeys::KeyRightsSession::SetOperatorRights(adminkeys::kFullRights);
    actions = std::make_unique<stationtest::ActionLog>(
        *app, std::vector<std::string>{"HideIPs", "ShowIPs", "OnAdminKeyIn", "OnAdminKeyOut", "HideAdminMenu"});
}

void KeyPanelsTest::TearDown()
{
    hostkeys::KeyRightsSession::ClearOperatorRights();
    hostkeys::KeyRightsSession::SetClipboard("");
    // The log was built on the application, so it goes first.
    actions.reset();
    TPanelBase::ResetShared();
    // TearDown also runs after a skipped or failed SetUp, when these pointers may still be null.
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    if (app)
        app->CloseModules();
    app.reset();
    screen.Close();
}

void KeyPanelsTest::Pass()
{
    // Posted actions are handed over before the queues run, so they are carried out in this same
    // pass.
    app->ExecuteDeferredMethods();
    app->ExecuteDeferredDrawMethods(nullptr);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

// Calls the panel's listener directly, so a hidden or disabled button can be pressed too.
void KeyPanelsTest::Press(gcn::Widget& panel, const std::string& id)
{
    auto* listener = dynamic_cast<gcn::ActionListener*>(&panel);
    ASSERT_NE(listener, nullptr);
    listener->action(gcn::ActionEvent(&panel, id));
}

std::string KeyPanelsTest::Stored(int key, const char* suffix)
{
    app->TParamMan::Poll();
    // The empty call waits its turn behind the writes that Poll sent.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
    return StoredKeyValue(key, suffix);
}

int32_t KeyPanelsTest::Present(uint64_t value)
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyPresented;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(6));
    // The value travels in the pointer itself, which must therefore hold all 48 bits of a
    // six-number code.
    e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
    return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&e)));
}

int32_t KeyPanelsTest::Remove()
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = devices::kClassIdReader | devices::kIdKeyRemoved;
    return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&e)));
}

uint64_t KeyPanelsTest::ValueOf(std::initializer_list<int> bytes)
{
    uint64_t value = 0;
    int shift = 0;
    for (int b : bytes) {
        // The first number becomes the lowest byte: 12, 255, 0, 9, 30, 40 gives 0x281E0900FF0C.
        // Widening comes before the shift, which reaches 40 bits.
        value |= static_cast<uint64_t>(b & 0xFF) << shift;
        shift += 8;
    }
    return value;
}

} // namespace hostkeystest

/*
 * Brings up the modules that the system devices work with, each registered with the application
 * under a fixed name, and leaves the module under test out. A test first sets its parameters, then
 * calls LoadDevices, which registers a new module and loads it; Feed, TakeKeys and the pointers to
 * the neighbouring modules then drive and observe it. Feed needs a prior LoadDevices, because it
 * uses the module pointer without a check.
 */
#include "SystemDevicesFixture.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/devices/DeviceEvent.h"
#include "game/master/TRNGManager.h"
#include "sas/TStationSAS.h"

#include <SDL_events.h>

namespace cabinettest {

void SystemDevicesTest::SetUp()
{
    // The base goes first: it provides the application and the client used below.
    MoneyAcceptorTest::SetUp();
    attendant = new AttendantStandIn();
    attendant->Register(app.get(), "AdminKeySystem1", nullptr);
    hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), "HID1", nullptr);
    acceptor = new TCabinetMoneyAcceptor();
    acceptor->Register(app.get(), "MoneyAcceptor1", nullptr);
    sas = new TStationSAS(&client->GetLocks());
    sas->Register(app.get(), "SAS1", nullptr);
    wheels = new TRNGManager();
    wheels->Register(app.get(), "RNGManager1", nullptr);
    // Nothing of the installation's own: no board unless a test asks for one.
    app->SetParam("IOBOARD_TYPE", "0");
    app->SetParam("ONLINE_SYSTEM_TYPE", "0");
    app->SetParam("MCNT_DIVISOR", "100");
    app->SetParam("MCNT_DIVISOR_MASK", "79");
}

void SystemDevicesTest::TearDown()
{
    // The devices are unloaded before the money acceptor, which may still hold their board.
    if (devices) devices->Unload();
    if (acceptor) acceptor->Unload();
    if (sas) sas->Unload();
    MoneyAcceptorTest::TearDown();
}

int32_t SystemDevicesTest::LoadDevices()
{
    // Supports a second load in one test: the old module is shut down before its successor takes
    // the name.
    if (devices) devices->Unload();
    devices = new TestSystemDevices();
    devices->Register(app.get(), "SystemDevices1", nullptr);
    return devices->Load(nullptr);
}

int32_t SystemDevicesTest::Feed(int32_t code, intptr_t data1, intptr_t data2)
{
    SDL_Event e{};
    e.type = devices::kDeviceEventType;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(data1);
    e.user.data2 = reinterpret_cast<void*>(data2);
    // The event is passed by address and lives on this stack frame, so it is valid during this
    // call.
    return devices->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
}

void SystemDevicesTest::SetGlobal(const std::string& key, const std::string& value)
{
    app->CreateParam(wsfwk_sdl2::TParamMan::GlobalId(), key, value, true, "", "");
}

std::string SystemDevicesTest::Param(const std::string& key) const
{
    wsfwk_sdl2::TAppParam* p = app->GetParam(key, 15);
    return p ? p->GetValue() : std::string();
}

void SystemDevicesTest::UseWheel(int gamePort)
{
    TGameDBSrv::Instance row;
    row.ID = "WHEEL_1";
    row.TYPE = "RNG";
    row.STATUS = "ONLINE";
    row.PHYSICAL_IP = "127.0.0.1";
    row.LISTEN_PORT = gamePort;
    row.VALID = true;
    wheels->MergeRNGList({row});
    wheels->SelectRNG("WHEEL_1");
}

std::vector<std::vector<int64_t>> SystemDevicesTest::TakeKeys()
{
    std::vector<std::vector<int64_t>> out;
    for (const auto& e : events.Events())
        if (e.code & devices::kClassKeyboard) out.push_back({e.code, e.data1, e.data2});
    // This also drops events of other classes recorded so far.
    events.Clear();
    return out;
}

} // namespace cabinettest

#pragma once
// The system devices module on the test database, beside a real money acceptor: the money
// acceptor's fixture (application, DB manager, game client, counter system, recording status files,
// device events and log) plus the modules the system devices need by name — an attendant key
// system whose presence the test sets, a recording "HID1", the SAS module "SAS1" and the wheel
// registry "RNGManager1" (pointed at a master simulator by the tests that need station events).
#include "MoneyAcceptorFixture.h"

#include "drv/cabinet/TCabinetSystemDevices.h"
#include "game/keys/TAdminKeySystem.h"
#include "support/game/RecordingKeyModules.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TStationSAS;
class TRNGManager;

namespace cabinettest {

// "AdminKeySystem1" with an attendant present or not, as the test says; it notes the handpays it is
// asked to start (on the main loop's thread) as "amount/kind".
class AttendantStandIn : public TAdminKeySystem {
public:
    int32_t Load(void*) override { return 0; }
    bool IsAuthenticated(bool /*grace*/) override { return present.load(); }
    int StartHandpay(int64_t amount, int32_t kind, const std::string& /*text*/) override
    {
        handpays.push_back(std::to_string(amount) + "/" + std::to_string(kind));
        return 1;
    }
    std::atomic<bool> present{false};
    std::vector<std::string> handpays;
};

// The module with the station's number fixed and the open-door sound counted.
class TestSystemDevices : public TCabinetSystemDevices {
public:
    int Sounds() const { return mSounds.load(); }

protected:
    int32_t OwnStationNumber() const override { return 7; }
    void PlayOpenDoorSound() override { ++mSounds; }

private:
    std::atomic<int> mSounds{0};
};

class SystemDevicesTest : public MoneyAcceptorTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh module loaded with the parameters set so far; its Load result.
    int32_t LoadDevices();
    // Feeds one device event to the module as the main loop would; its answer.
    int32_t Feed(int32_t code, intptr_t data1 = 0, intptr_t data2 = 0);
    // Sets a parameter of the global domain in the cache (the door options are read only there).
    void SetGlobal(const std::string& key, const std::string& value);
    // The value of a parameter as the station reads it ("" when missing).
    std::string Param(const std::string& key) const;
    // Points "RNGManager1" at a wheel on that game port.
    void UseWheel(int gamePort);
    // The keyboard events the module pushed (code, key, extra), in order, and forgets them.
    std::vector<std::vector<int64_t>> TakeKeys();

    TestSystemDevices* devices = nullptr;   // owned by the application
    TCabinetMoneyAcceptor* acceptor = nullptr;
    AttendantStandIn* attendant = nullptr;
    stationtest::RecordingHumanInputDevices* hid = nullptr;
    TStationSAS* sas = nullptr;
    TRNGManager* wheels = nullptr;
};

} // namespace cabinettest

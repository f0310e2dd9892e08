// The real drivers behind "HID1"'s driver interfaces: thin owners of the drivers' handles.
#include "drv/input/InputDriverFactory.h"

#include "drv/idreader/Ds2401Reader.h"
#include "drv/idreader/PyritRfid.h"
#include "drv/input/GalaxTouch.h"
#include "drv/input/LombRfid.h"
#include "drv/input/TMouseCalibration.h"
#include "drv/keyboard/DunelKeyboard.h"
#include "drv/keyboard/Zrn1Keyboard.h"
#include "drv/link/DriverConfig.h"
#include "drv/touch/EloTouch.h"
#include "drv/touch/MicroTouch.h"

#include <cstdio>

namespace hiddrv {
namespace {

// Owns its handle from construction to destruction. The factory wraps only non-null handles, and
// an object must not be copied, since both copies would destroy the same handle.
class Zrn1FamilyDeck : public KeyDeckDriver {
public:
    explicit Zrn1FamilyDeck(Keyboard1Handle handle) : mHandle(handle) {}
    ~Zrn1FamilyDeck() override { keyboard1_Destroy(mHandle); }
    void Reset() override { keyboard1_Reset(mHandle); }
    void SetActive() override { keyboard1_SetActive(mHandle); }
    void SetIdle() override { keyboard1_SetIdle(mHandle); }
    void SetLed(uint8_t command) override { keyboard1_SetLed(mHandle, command); }
    // The result code passes through unchanged, so keyboard1_GetId has to keep to the codes that
    // the interface promises.
    int GetId(int16_t* index, uint8_t* id) override { return keyboard1_GetId(mHandle, index, id); }

private:
    Keyboard1Handle mHandle;
};

// Adds no checks of its own: a level of -1, for example, goes on to the deck's driver, which
// decides about it.
class RealDunelDeck : public DunelDriver {
public:
    explicit RealDunelDeck(DunelHandle handle) : mHandle(handle) {}
    ~RealDunelDeck() override { DUNEL_Destroy(mHandle); }
    void SetLevel(int percent) override { DUNEL_SetLevel(mHandle, percent); }
    void SetChipLamp(int chip) override { DUNEL_SetChipLamp(mHandle, chip); }
    void OpenSmallDoor() override { DUNEL_OpenSmallDoor(mHandle); }
    void OpenBigDoor() override { DUNEL_OpenBigDoor(mHandle); }
    void SendCommandOL() override { DUNEL_SendCommandOL(mHandle); }

private:
    DunelHandle mHandle;
};

// The three reader classes differ only in the C functions they call; the module sees one interface
// and need not know which reader it has.
class Ds2401Driver : public IdReaderDriver {
public:
    explicit Ds2401Driver(Ds2401Handle handle) : mHandle(handle) {}
    ~Ds2401Driver() override { ds2401drv_Destroy(mHandle); }
    int GetId(int16_t* index, uint8_t* id) override { return ds2401drv_GetId(mHandle, index, id); }

private:
    Ds2401Handle mHandle;
};

class PyritDriver : public IdReaderDriver {
public:
    explicit PyritDriver(RfidDrvHandle handle) : mHandle(handle) {}
    // Destroying the wrapper is what ends the driver, so whoever holds the unique_ptr decides how
    // long the reader runs.
    ~PyritDriver() override { rfid_drv_Destroy(mHandle); }
    int GetId(int16_t* index, uint8_t* id) override { return rfid_drv_GetId(mHandle, index, id); }

private:
    RfidDrvHandle mHandle;
};

class LombDriver : public IdReaderDriver {
public:
    explicit LombDriver(LombRfidHandle handle) : mHandle(handle) {}
    ~LombDriver() override { lomb_rfid_destroy(mHandle); }
    // Lands in LombRfid.cpp, where the ID comes from the last status frame and the call does no
    // serial traffic.
    int GetId(int16_t* index, uint8_t* id) override { return lomb_rfid_drv_GetCardId(mHandle, index, id); }

private:
    LombRfidHandle mHandle;
};

// A template because CalibrateDevice is not reached through a shared base here: Controller must
// derive from Calibrator and have a CalibrateDevice of its own.
template <class Controller>
class SerialTouch : public TouchDriver {
public:
    explicit SerialTouch(std::unique_ptr<Controller> controller) : mController(std::move(controller)) {}
    // The reference is valid only as long as this object, which owns the controller.
    Calibrator& Calibration() override { return *mController; }
    int CalibrateDevice() override { return mController->CalibrateDevice(); }

private:
    std::unique_ptr<Controller> mController;
};

// The controller is built first and then moved into its wrapper. If its constructor throws, no
// wrapper exists yet and the exception reaches the caller of CreateSerialTouch.
template <class Controller, class... Args>
std::unique_ptr<TouchDriver> MakeSerialTouch(Args&&... args)
{
    return std::make_unique<SerialTouch<Controller>>(std::make_unique<Controller>(std::forward<Args>(args)...));
}

} // namespace

std::unique_ptr<KeyDeckDriver> InputDriverFactory::CreateKeyDeck(const std::string& port, const KeyDeckSettings& s)
{
    // The codes are plain integers in a fixed order, so two swapped ones would still compile;
    // compare with the driver's declaration when changing them.
    Keyboard1Handle handle = keyboard1_Create(port.c_str(), s.map, s.pressedCode, s.releasedCode, s.linkLostCode,
                                              s.keyInCode, s.keyOutCode, nullptr, s.repeatDelay, s.repeatInterval,
                                              s.pollInterval);
    return handle ? std::make_unique<Zrn1FamilyDeck>(handle) : nullptr;
}

std::unique_ptr<DunelDriver> InputDriverFactory::CreateDunel(const std::string& port, const DunelSettings& s)
{
    DunelHandle handle = DUNEL_Create(port.c_str(), s.pressedCode, s.releasedCode, s.errorCode);
    // A driver that did not start is reported as a null pointer, never as a wrapper around a null
    // handle.
    return handle ? std::make_unique<RealDunelDeck>(handle) : nullptr;
}

std::unique_ptr<IdReaderDriver> InputDriverFactory::CreateIdReader(ReaderKind kind, const std::string& port,
                                                                   const ReaderSettings& s)
{
    switch (kind) {
    case ReaderKind::Ds2401: {
        drvcfg::Ds2401Config config;
        // Cuts a port name that does not fit and always ends it with a zero: a field of N bytes
        // keeps at most N - 1 characters.
        std::snprintf(config.port, sizeof config.port, "%s", port.c_str());
        config.insertedCode = s.inCode;
        config.removedCode = s.outCode;
        // Must start as null, because the handle and not the call's result decides below whether
        // the driver exists.
        Ds2401Handle handle = nullptr;
        ds2401drv_Create(&handle, &config);
        return handle ? std::make_unique<Ds2401Driver>(handle) : nullptr;
    }
    case ReaderKind::Pyrit: {
        RfidDrvHandle handle = rfid_drv_Create(port.c_str(), s.inCode, s.outCode, s.errorCode, nullptr);
        return handle ? std::make_unique<PyritDriver>(handle) : nullptr;
    }
    case ReaderKind::Lomb: {
        // The one reader that is given restoredCode. Its handle comes back before the connection
        // is made, so a missing reader shows up as events and not as null here.
        LombRfidHandle handle = lomb_rfid_create(port.c_str(), s.inCode, s.outCode, s.errorCode, s.restoredCode);
        return handle ? std::make_unique<LombDriver>(handle) : nullptr;
    }
    }
    // Reached only by a value outside the enumeration. With no default label, compilers can warn
    // when a new kind lacks its case.
    return nullptr;
}

std::unique_ptr<TouchDriver> InputDriverFactory::CreateSerialTouch(TouchKind kind, const std::string& port,
                                                                   const TouchSettings& s)
{
    switch (kind) {
    case TouchKind::Galax:
        // Takes the operation and initialising codes before the targets, unlike the two
        // controllers below, and needs no divider.
        return MakeSerialTouch<galaxtouchdrv::TGalaxTouch>(port, s.operationCode, s.initialisingCode, s.pointCodes,
                                                           s.successCode, s.errorCode, s.commErrorCode, s.sampleCode);
    case TouchKind::Elo:
        // The sample code of the settings is not passed to this controller.
        return MakeSerialTouch<etdrv::TEloTouch>(port, s.divider, s.pointCodes, s.successCode, s.errorCode,
                                                 s.commandSuccessCode, s.commandErrorCode, s.initialisingCode,
                                                 s.operationCode, s.commErrorCode);
    case TouchKind::MicroTouch:
        // The same order as for the Elo controller, with the sample code added at the end.
        return MakeSerialTouch<mtdrv::TMicroTouch>(port, s.divider, s.pointCodes, s.successCode, s.errorCode,
                                                   s.commandSuccessCode, s.commandErrorCode, s.initialisingCode,
                                                   s.operationCode, s.commErrorCode, s.sampleCode);
    }
    return nullptr;
}

std::unique_ptr<TMouseCalibration> InputDriverFactory::CreateMouseCalibration(std::unique_ptr<XInputProperties> x)
{
    // The X access changes owner here, null included; an exception from the constructor passes
    // through to the caller.
    return std::make_unique<TMouseCalibration>(std::move(x));
}

} // namespace hiddrv

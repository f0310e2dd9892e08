#pragma once
// The drivers "HID1" makes for the devices its type parameters name. The module asks the factory
// for each driver it chooses and talks to the drivers only through the small interfaces below, so
// that a test can hand it drivers of its own and see which one was chosen, on which port and with
// which settings, and that Unload destroys it. The factory itself makes the real drivers: the
// ZRN1-family and DUNEL decks of drv/keyboard, the DS2401 and PYRIT readers of drv/idreader, the LOMB
// reader, the eGalax controller and "MOUSECALIBRATOR1" of this folder, the Elo and MicroTouch
// controllers of drv/touch.
//
// Threads: everything on the loader's (draw) thread, as the drivers' create and destroy calls are;
// the drivers' own getters and commands are safe from any thread.
#include "drv/input/calib/KeyDeckKeyMap.h"

#include <cstdint>
#include <memory>
#include <string>

class Calibrator;
class TMouseCalibration;
class XInputProperties;

namespace hiddrv {

// A player key deck of the ZRN1 family (ZRN1, TRV, OSKEL, OSKEL V2), with its own 1-Wire reader.
class KeyDeckDriver {
public:
    virtual ~KeyDeckDriver() = default;
    virtual void Reset() = 0;
    virtual void SetActive() = 0;
    virtual void SetIdle() = 0;
    virtual void SetLed(uint8_t command) = 0;
    // The key at the deck's reader, as IdReaderDriver::GetId.
    virtual int GetId(int16_t* index, uint8_t* id) = 0;
};

// The DUNEL deck: chip lamps, the betting-time brightness and the door outputs.
class DunelDriver {
public:
    virtual ~DunelDriver() = default;
    virtual void SetLevel(int percent) = 0;   // -1 (no betting time) is refused by the deck's driver
    virtual void SetChipLamp(int chip) = 0;
    virtual void OpenSmallDoor() = 0;
    virtual void OpenBigDoor() = 0;
    virtual void SendCommandOL() = 0;
};

// An attendant-key reader: 0 a key or card present (its index and ID bytes), 1 none, -1 both
// outputs null.
class IdReaderDriver {
public:
    virtual ~IdReaderDriver() = default;
    virtual int GetId(int16_t* index, uint8_t* id) = 0;
};

// A serial touch controller: the calibration it keeps and the controller's own calibration command
// (0 started, -1 error, -2 busy).
class TouchDriver {
public:
    virtual ~TouchDriver() = default;
    virtual Calibrator& Calibration() = 0;
    virtual int CalibrateDevice() = 0;
};

struct KeyDeckSettings {
    const keydeck::KeyDeckKeyMap* map = nullptr;
    int32_t pressedCode = 0, releasedCode = 0, linkLostCode = 0, keyInCode = 0, keyOutCode = 0;
    uint8_t repeatDelay = 0, repeatInterval = 0, pollInterval = 0;   // units of 10 ms
};

struct DunelSettings {
    int32_t pressedCode = 0, releasedCode = 0, errorCode = 0;
};

enum class ReaderKind { Ds2401, Pyrit, Lomb };

struct ReaderSettings {
    int32_t inCode = 0, outCode = 0, errorCode = 0;
    int32_t restoredCode = 0;   // the LOMB reader's link back; the others report none
};

enum class TouchKind { Galax, Elo, MicroTouch };

struct TouchSettings {
    uint32_t divider = 0;   // Elo and MicroTouch: the controller's coordinate divider
    int32_t operationCode = 0, initialisingCode = 0;
    int32_t pointCodes[4] = {};
    int32_t successCode = 0, errorCode = 0, commandSuccessCode = 0, commandErrorCode = 0, commErrorCode = 0,
            sampleCode = 0;
};

class InputDriverFactory {
public:
    virtual ~InputDriverFactory() = default;
    // Null when the driver could not start (the module logs "load ERROR" and goes on without it).
    virtual std::unique_ptr<KeyDeckDriver> CreateKeyDeck(const std::string& port, const KeyDeckSettings& settings);
    virtual std::unique_ptr<DunelDriver> CreateDunel(const std::string& port, const DunelSettings& settings);
    virtual std::unique_ptr<IdReaderDriver> CreateIdReader(ReaderKind kind, const std::string& port,
                                                           const ReaderSettings& settings);
    // Throws std::runtime_error as the controllers' drivers do when their port cannot be found.
    virtual std::unique_ptr<TouchDriver> CreateSerialTouch(TouchKind kind, const std::string& port,
                                                           const TouchSettings& settings);
    // The X input calibration module on the X access given (null: the real one); throws
    // WrongCalibratorException without an X server. The caller registers it with the application.
    virtual std::unique_ptr<TMouseCalibration> CreateMouseCalibration(std::unique_ptr<XInputProperties> x);
};

} // namespace hiddrv

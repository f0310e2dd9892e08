/*
 * Takes the input module from load to shutdown and passes run-time commands to the key deck and
 * the ID reader. Load finds the modules it depends on, then builds touch, key deck, ID reader and
 * listeners in that order, because later steps look at what earlier ones made. The configured
 * types are matched as masks to pick a driver, while the run-time commands compare the stored type
 * exactly. A key deck or reader that cannot be created leaves a null pointer, which the commands
 * check, so loading goes on without it. Unload removes listeners and tasks before the drivers they
 * call.
 */
#include "drv/input/TInputDevices.h"

#include "drv/input/calib/KeyDeckKeyMap.h"
#include "drv/link/DriverConfig.h"
#include "fwk/app/TApplication.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/base/TLogManager.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TBalanceManager.h"
#include "game/devices/DeviceEvent.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/core/TParamMan.h"

#include <SDL_events.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

namespace {
// ScreenW / ScreenH, 0 when missing: the component covers the whole picture.
int32_t ScreenSize(const char* name)
{
    // Runs while the base class is still being constructed, so it may use the parameter manager
    // but no member of the module.
    wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
    wsfwk_sdl2::TAppParam* p = params ? params->GetParam(name, 15) : nullptr;
    return p ? static_cast<int32_t>(p->AsInt(0)) : 0;
}
} // namespace

TInputDevices::TInputDevices()
    : TGuiComponent(nullptr, 0, 0, ScreenSize("ScreenW"), ScreenSize("ScreenH"), "HID1"),
      mDrivers(std::make_shared<hiddrv::InputDriverFactory>())
{
    // Visibility is also the calibration state, since IsCalibrating() returns GetVisible(); a
    // hidden screen means no calibration is running.
    SetVisible(false);
    // The button rectangles are scaled from the 1080 layout to the component's size, so this has
    // to follow the base constructor that received ScreenW and ScreenH.
    mConfirm = calibscreen::ScaleButton(calibscreen::kConfirmButton1080, GetWidth(), GetHeight());
    mCancel = calibscreen::ScaleButton(calibscreen::kCancelButton1080, GetWidth(), GetHeight());
}

namespace {
constexpr int32_t kHidLog = 0xD00;
constexpr uint32_t kLockCardReader = 13;

// The key decks by KEYBOARD_TYPE, tested as masks in this order.
struct KeyDeckRow {
    // All bits of the mask must be present in the configured type, and the first matching row
    // wins. A type of 0x21800 holds both the ZRN1 mask 0x21000 and the DUNEL mask 0x20800 and
    // loads ZRN1, because this table is searched before DUNEL is tested.
    int32_t mask;
    const char* type;
    const char* loading;
    const keydeck::KeyDeckKeyMap& (*map)();
    bool oskel;   // its repeat and poll settings are parameters; only the reset is queued
};
const KeyDeckRow kKeyDecks[] = {
    {devices::DT_KEYS_ZRN1, "ZRN1", "Loading Keyboard ZRN1 on %s", keydeck::Zrn1KeyMap, false},
    {devices::DT_KEYS_TRV, "TRV", "Loading Keyboard TRV-KEYBOARD on %s", keydeck::TrvKeyMap, false},
    {devices::DT_KEYS_OSKEL, "OSKEL", "Loading Keyboard OSKEL-KEYBOARD on %s", keydeck::OskelKeyMap, true},
    {devices::DT_KEYS_V2, "TRV V2", "Loading Keyboard OSKEL-KEYBOARD V2 on %s", keydeck::OskelV2KeyMap, true},
};

bool HasBits(int32_t value, int32_t mask) { return (value & mask) == mask; }
} // namespace

// Null selects the real drivers, so the loaders can use mDrivers without a check. Drivers that
// already exist are not replaced; the new factory counts from the next Load.
void TInputDevices::SetDriverFactory(std::shared_ptr<hiddrv::InputDriverFactory> factory)
{
    mDrivers = factory ? std::move(factory) : std::make_shared<hiddrv::InputDriverFactory>();
}

// After Unload the driver pointers are already empty and these resets do nothing.
TInputDevices::~TInputDevices()
{
    DestroyDrivers();
    mOwnedTouch.reset();
}

// Every return of -1 comes before this call has made a status file, driver, task or listener, so a
// failed load leaves none of them to undo.
int32_t TInputDevices::Load(void* /*startData*/)
{
    if (!TTF_WasInit() && TTF_Init() != 0) {
        std::printf("TTF_Init: %s\n", SDL_GetError());
        return -1;
    }
    SetVisible(false);
    wsfwk_sdl2::TApplication* app = wsfwk_sdl2::TAppModule::GetApplication();
    if (!app) return -1;
    mpDatabase = app->FindModule("DBManager1");
    if (!mpDatabase || !app->GetGui()) {
        Logf(kHidLog | LOG_ERROR, 0, "HID: no database module or no GUI module; input devices not loaded");
        return -1;
    }
    mpGameClient = app->FindModule("GameClient1");
    if (!mpGameClient) {
        Logf(kHidLog | LOG_ERROR, 0, "HID: no game client; input devices not loaded");
        return -1;
    }
    // The qualified name reaches the base component's own load; a plain Load() would pick this
    // class's empty override.
    TGuiComponent::Load();
    // Until something moves the touch point, the getters return -1, which lies outside the
    // picture.
    mTouchX = -1;
    mTouchY = -1;
    mpStartTask = nullptr;
    mTouchFiles = std::make_unique<drvcommon::DeviceStatusFiles>("touch");
    mKeyboardFiles = std::make_unique<drvcommon::DeviceStatusFiles>("keyboard");
    mUidFiles = std::make_unique<drvcommon::DeviceStatusFiles>("uid");
    // Three groups of four keys give twelve files. Resetting them first means a device that is not
    // configured shows "-" instead of values from an earlier run.
    for (auto* files : {mTouchFiles.get(), mKeyboardFiles.get(), mUidFiles.get()})
        for (const char* key : {"type", "port", "status", "version"}) files->Write(key, "-");
    LoadTouch(*app);
    // The key deck must be loaded before the ID reader, which may use the deck and its port, and
    // before BindActions, which tests mDunel.
    LoadKeyDeck(*app);
    LoadIdReader(*app);
    BindActions(*app);
    LoadScreen(app->GetGui()->GetRenderer());
    return 0;
}

// The listeners and the lamp task hold a pointer to this module, so they must be gone before it
// is; Unload removes them by owner.
void TInputDevices::BindActions(wsfwk_sdl2::TApplication& app)
{
    using Member = wsfwk_sdl2::TahMember<TInputDevices>;
    // A complete pay-out idles the deck without looking at the balance, unlike OnAdminKeyOut,
    // which checks the credits first.
    app.AddActionListener("OnAllCreditPayOUT", new Member(this, &TInputDevices::OnKeyDeckIdle), wsfwk_sdl2::AHT_MAIN);
    app.AddActionListener("OnPayInCompleted", new Member(this, &TInputDevices::OnKeyDeckActive), wsfwk_sdl2::AHT_MAIN);
    app.AddActionListener("OnAdminKeyOut", new Member(this, &TInputDevices::OnAdminKeyOut), wsfwk_sdl2::AHT_MAIN);
    app.AddActionListener("OnAdminKeyIn", new Member(this, &TInputDevices::OnKeyDeckActive), wsfwk_sdl2::AHT_MAIN);
    app.AddActionListener("StartTouchCalibration",
                          new wsfwk_sdl2::TahMember<TInputDevices, int32_t>(this, &TInputDevices::StartTouchCalibration),
                          wsfwk_sdl2::AHT_MAIN);
    // The chip and lamp handlers are needed only when a DUNEL driver was really created, not
    // merely configured.
    if (!mDunel) return;
    app.AddActionListener("ClientOnChipValueChange",
                          new wsfwk_sdl2::TahMemberLarge<TInputDevices>(this, &TInputDevices::OnChipAction, nullptr),
                          wsfwk_sdl2::AHT_MAIN);
    auto* task = new wsfwk_sdl2::TtthMember<TInputDevices, int32_t>(this, &TInputDevices::LampsTask, 500,
                                                                    wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                                    "THumanInputDevices::KeyboardLedsUpdate");
    // A task the application did not accept still belongs to this method and is deleted here;
    // mpLampsTask is set only for an accepted one.
    if (app.AddTask(task, 0))
        mpLampsTask = task;
    else
        delete task;
}

void TInputDevices::OnChipAction(const std::string& /*name*/, void* data, void* /*user*/)
{
    // The chip value travels in the pointer itself: data does not point to anything and must not
    // be dereferenced.
    OnChipValueChange(static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
}

int32_t TInputDevices::LampsTask()
{
    KeyboardLedsUpdate();
    return 0;
}

void TInputDevices::KeyboardLedsUpdate()
{
    // This comparison is exact although LoadKeyDeck matches by mask, so a type with further bits
    // has a DUNEL driver but gets no lamp level.
    if (mKeyboardType.load() != devices::DT_KEYS_DUNEL) return;
    // The value stays -1 if the application, the wheel module or its current link is missing.
    int percent = -1;
    if (wsfwk_sdl2::TApplication* app = GetApplication())
        if (auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1")))
            if (MasterLinkPtr link = wheels->GetCurrentLink()) percent = whclient_GetTimeBarPercent(link.get());
    if (mDunel) mDunel->SetLevel(percent);
}

void TInputDevices::OnAdminKeyOut()
{
    auto* client = dynamic_cast<TAnyGameClient*>(mpGameClient);
    TBalanceManager* balance = client ? client->GetBalanceManager() : nullptr;
    // If the game client or its balance cannot be reached, the deck keeps its state; the
    // calibration is cancelled in either case.
    if (balance && balance->GetAvailableCredits().IsZero()) SetKeyDeckActive(false);
    Logf(kHidLog, 0, "TOUCH: Got admin key out event...cancel calibration");
    CancelCalibration();
}

// Picks at most one deck driver and returns at the first match. The type, port and status files
// are set even if creation fails, so the driver pointer, not the type, tells whether a deck is
// there.
void TInputDevices::LoadKeyDeck(wsfwk_sdl2::TApplication& app)
{
    // 15 | (4 << 4) is 79, or 0x4F, the same last argument the repeat parameters below pass.
    mKeyboardType = static_cast<int32_t>(app.ReadIntParam("KEYBOARD_TYPE", "0", "Keyboard Type", "Player keyboard type",
                                                          15 | (4 << 4)));
    mKeyboardPort = drvcommon::PrintableText(app.ReadTextParam("KEYBOARD_PORT")).substr(0, 499);
    const int32_t type = mKeyboardType.load();
    for (const KeyDeckRow& row : kKeyDecks) {
        if (!HasBits(type, row.mask)) continue;
        mKeyboardFiles->Write("type", row.type);
        mKeyboardFiles->Write("port", mKeyboardPort);
        // Delay, interval and poll are bytes in units of 10 ms, so 80 and 5 mean 800 ms and 50 ms.
        // Parameters must stay within 0..255, as 300 would arrive as 44. The poll value is 0 here,
        // but the OSKEL parameter defaults to 4.
        uint8_t settings[3] = {80, 5, 0};
        if (row.oskel) {
            settings[0] = static_cast<uint8_t>(app.ReadIntParam("KEYBOARD_RPT_INIT_DELAY", "80", "Key Repeat Initial Delay",
                                                                "Delay to start repeating keys. The unit is 10ms.", 0x4f));
            settings[1] = static_cast<uint8_t>(app.ReadIntParam("KEYBOARD_RPT_INTERVAL", "5", "Key Repeat Interval",
                                                                "Delay during key repetition. The unit is 10ms.", 0x4f));
            settings[2] = static_cast<uint8_t>(app.ReadIntParam(
                "KEYBOARD_POLL_INTERVAL", "4", "Key Poll Interval",
                "Delay for keyboard typing. The keyboard itself adds 25ms, so a value of 0 means 25ms. The unit is 10ms.", 0x4f));
        }
        Logf(kHidLog, 0, row.loading, mKeyboardPort.c_str());
        hiddrv::KeyDeckSettings deck;
        // This is the address of the object the function returns by reference, not a copy, so the
        // map must outlive its use through these settings.
        deck.map = &row.map();
        deck.pressedCode = row.mask | devices::kKeyboardKey;
        deck.releasedCode = row.mask | devices::kKeyboardKeyUp;
        // A lost link is reported under the pressed code, so a handler cannot tell the two apart
        // by the code alone.
        deck.linkLostCode = deck.pressedCode;
        // Keys at the deck's own 1-Wire reader carry the reader's type, not the deck's, so their
        // codes are the same for every row of the table.
        deck.keyInCode = devices::DT_KEY_ONEWIRE_DECK | devices::kIdKeyPresented;
        deck.keyOutCode = devices::DT_KEY_ONEWIRE_DECK | devices::kIdKeyRemoved;
        deck.repeatDelay = settings[0];
        deck.repeatInterval = settings[1];
        deck.pollInterval = settings[2];
        mKeyDeck = mDrivers->CreateKeyDeck(mKeyboardPort, deck);
        if (mKeyDeck) {
            mKeyDeck->Reset();
            if (!row.oskel) {
                mKeyDeck->SetActive();
                for (uint8_t lamp : {2, 1, 2}) mKeyDeck->SetLed(lamp);
            }
        }
        Logf(kHidLog, 0, "%s", mKeyDeck ? "load OK" : "load ERROR");
        return;
    }
    if (HasBits(type, devices::DT_KEYS_DUNEL)) {
        mKeyboardFiles->Write("type", "DUNEL");
        mKeyboardFiles->Write("port", mKeyboardPort);
        Logf(kHidLog, 0, "Loading Keyboard DUNEL-KEYBOARD on %s", mKeyboardPort.c_str());
        hiddrv::DunelSettings deck;
        deck.pressedCode = devices::DT_KEYS_DUNEL | devices::kKeyboardKey;
        deck.releasedCode = devices::DT_KEYS_DUNEL | devices::kKeyboardKeyUp;
        deck.errorCode = deck.pressedCode;
        mDunel = mDrivers->CreateDunel(mKeyboardPort, deck);
        Logf(kHidLog, 0, "%s", mDunel ? "load OK" : "load ERROR");
        return;
    }
    Logf(kHidLog, 0, "NOT LOADING Keyboard driver. Type=%d", type);
}

void TInputDevices::LoadIdReader(wsfwk_sdl2::TApplication& app)
{
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "0x10" gives 16 and "010"
    // gives 8. Text without a number gives 0, which loads no reader.
    mIdReaderType = static_cast<int32_t>(std::strtol(app.ReadTextParam("ADMIN_KEY_TYPE").c_str(), nullptr, 0));
    LoadAdminKeyReaderType(mIdReaderType);
    mIdReaderPort = drvcommon::PrintableText(app.ReadTextParam("ADMIN_KEY_PORT")).substr(0, 499);
    const int32_t type = mIdReaderType;
    // No driver is created here: the key deck serves as the reader and GetUserId asks it directly,
    // hence the keyboard's port in the status file.
    if (HasBits(type, devices::DT_KEY_ONEWIRE_DECK)) {
        mUidFiles->Write("type", "1Wire(Kbrd)");
        mUidFiles->Write("port", mKeyboardPort);
        Logf(kHidLog, 0, "Using UID device from keyboard on %s", mIdReaderPort.c_str());
        Logf(kHidLog, 0, "%s", mKeyDeck ? "load OK" : "load ERROR");
        return;
    }
    // The readers with a port of their own, tested as masks in this order.
    struct ReaderRow {
        int32_t mask;
        hiddrv::ReaderKind kind;
        const char* type;
        const char* loading;
    };
    static const ReaderRow kReaders[] = {
        {devices::DT_KEY_DS2401, hiddrv::ReaderKind::Ds2401, "1Wire(RS232)", "Loading UID device DS2401_OVER_RS232 on %s"},
        {devices::DT_KEY_PYRIT, hiddrv::ReaderKind::Pyrit, "pyritRFID", "Loading UID device PYRIT_RFID on %s"},
        {devices::DT_KEY_LOMB, hiddrv::ReaderKind::Lomb, "lombRFID", "Loading UID device LOMB_RFID on %s"},
    };
    for (const ReaderRow& row : kReaders) {
        if (!HasBits(type, row.mask)) continue;
        mUidFiles->Write("type", row.type);
        mUidFiles->Write("port", mIdReaderPort);
        Logf(kHidLog, 0, row.loading, mIdReaderPort.c_str());
        hiddrv::ReaderSettings codes;
        if (row.kind == hiddrv::ReaderKind::Ds2401) {
            // The DS2401 driver reports with codes of its own, which the key system knows.
            codes.inCode = drvcfg::kDs2401InsertedCode;
            codes.outCode = drvcfg::kDs2401RemovedCode;
        } else {
            // Each code is the reader's type mask combined with an event bit pattern, so the code
            // names both the device and what happened.
            codes.inCode = row.mask | devices::kIdKeyPresented;
            codes.outCode = row.mask | devices::kIdKeyRemoved;
            codes.errorCode = row.mask | devices::kIdError;
            // Restored communication is reported as the bare type mask, without event bits, and
            // only the LOMB reader is given this code.
            if (row.kind == hiddrv::ReaderKind::Lomb) codes.restoredCode = row.mask;
        }
        mIdReader = mDrivers->CreateIdReader(row.kind, mIdReaderPort, codes);
        // The mask is stored even if creation failed; GetUserId tests mIdReader before comparing
        // it.
        mIdReaderMask = row.mask;
        Logf(kHidLog, 0, "%s", mIdReader ? "load OK" : "load ERROR");
        return;
    }
    Logf(kHidLog, 0, "NOT LOADING UserID driver. Type=%d", type);
}

void TInputDevices::DestroyDrivers()
{
    mKeyDeck.reset();
    mDunel.reset();
    mIdReader.reset();
    mIdReaderMask = 0;
}

int32_t TInputDevices::Unload()
{
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        // Listeners and tasks go first, because their handlers use the drivers and screen released
        // below.
        app->RemoveOwnerListeners(this, true);
        // The cancel, start, lamp and 1500 ms tasks: none may run on a module that is going.
        while (wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(this)) app->RemoveTask(task, true);
    }
    // The tasks were removed above, so these pointers would otherwise refer to objects that are
    // gone.
    mpLampsTask = nullptr;
    mpCancelTask = nullptr;
    mpStartTask = nullptr;
    ReleaseScreen();
    // A serial touch driver is this module's; the calibration module belongs to the application.
    mpTouch = nullptr;
    // mpTouch may point to this driver, which is why it is cleared before the driver is destroyed.
    mOwnedTouch.reset();
    DestroyDrivers();
    return 0;
}

// Either output may be null, but not both. The driver's result is passed on unchanged.
int32_t TInputDevices::GetUserId(int16_t* index, uint8_t* id)
{
    if (!index && !id) return -1;
    // The exact type only: a type with further bits loads its reader by mask but reads nothing here.
    if (mIdReaderType == devices::DT_KEY_ONEWIRE_DECK) return mKeyDeck ? mKeyDeck->GetId(index, id) : -1;
    if (mIdReader && mIdReaderType == mIdReaderMask) return mIdReader->GetId(index, id);
    return -1;
}

void TInputDevices::SetKeyDeckActive(bool active)
{
    if (mKeyboardType.load() != devices::DT_KEYS_ZRN1 || !mKeyDeck) return;
    if (active)
        mKeyDeck->SetActive();
    else
        mKeyDeck->SetIdle();
}

void TInputDevices::OnChipValueChange(int32_t chipValue)
{
    if (mKeyboardType.load() != devices::DT_KEYS_DUNEL || !mDunel) return;
    // The position in the table is the lamp number, so a chip value of 10 lights lamp 2. Other
    // values send no command.
    const int32_t values[4] = {1, 5, 10, 25};
    for (int chip = 0; chip < 4; ++chip)
        if (chipValue == values[chip]) mDunel->SetChipLamp(chip);
}

int32_t TInputDevices::OpenSmallDoor()
{
    if (mKeyboardType.load() == devices::DT_KEYS_DUNEL && mDunel) mDunel->OpenSmallDoor();
    // This is returned even after the command was passed to the deck, so it does not signal a
    // failure.
    return -1;
}

int32_t TInputDevices::OpenBigDoor()
{
    if (mKeyboardType.load() == devices::DT_KEYS_DUNEL && mDunel) mDunel->OpenBigDoor();
    return -1;
}

int32_t TInputDevices::SendDoorCommandOL()
{
    if (mKeyboardType.load() == devices::DT_KEYS_DUNEL && mDunel) mDunel->SendCommandOL();
    return -1;
}

void TInputDevices::SetAdminKeyReaderType(int32_t type)
{
    // Only the base class takes the new type; this module's mIdReaderType and loaded driver stay
    // as they are, so GetUserId goes on reading the same device.
    THumanInputDevices::SetAdminKeyReaderType(type);
    Logf(LOG_INFO, 0, "HID: the attendant keys are read by the device of type 0x%X", static_cast<unsigned>(type));
}

int32_t TInputDevices::ReadAdminKeyData(int32_t* length, uint8_t* data)
{
    int16_t index = -1;
    const int32_t result = GetUserId(&index, data);
    // Despite its name, length receives the key's index, not a byte count: 0 for a LOMB card. It
    // is left untouched unless a key is present.
    if (result == 0 && length) *length = index;
    return result;
}

int32_t TInputDevices::SetKeyboardLed(int32_t command)
{
    // Only the low byte of the command reaches the deck, so 0x102 is sent as 2.
    if (mKeyboardType.load() == devices::DT_KEYS_ZRN1 && mKeyDeck) mKeyDeck->SetLed(static_cast<uint8_t>(command));
    return -1;
}


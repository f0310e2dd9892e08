// Which drivers "HID1" asks its driver factory for, by "KEYBOARD_TYPE", "ADMIN_KEY_TYPE" and
// "TOUCH_TYPE", with which port and settings; that Unload destroys every driver it was given; and
// that the module's commands reach the driver chosen. A recording factory stands in for the real
// drivers, so no port is opened here.
#include "HidFixture.h"
#include "drv/input/InputDriverFactory.h"
#include "drv/input/TMouseCalibration.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace hidtest;

// Everything the recording drivers were asked: "create ...", their commands, "destroy <name>".
using Journal = std::vector<std::string>;

// Turns a code into the spelling the expected lines use: 135169 becomes "0x21001", upper case and
// without leading zeros. %X takes an unsigned argument, hence the cast; a negative value would
// come out as its 32-bit pattern, -1 as 0xFFFFFFFF.
std::string Hex(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

// Writes one line for each call and does nothing else. The driver holds its own share of the
// journal, so the line its destructor writes still has a place to go when the factory is already
// gone.
class RecordingDeck : public hiddrv::KeyDeckDriver {
public:
    explicit RecordingDeck(std::shared_ptr<Journal> journal) : mJournal(std::move(journal)) {}
    ~RecordingDeck() override { mJournal->push_back("destroy deck"); }
    void Reset() override { mJournal->push_back("deck reset"); }
    void SetActive() override { mJournal->push_back("deck active"); }
    void SetIdle() override { mJournal->push_back("deck idle"); }
    void SetLed(uint8_t command) override { mJournal->push_back("deck lamp " + std::to_string(command)); }
    // Reports success and marks the first byte alone. 0xDE differs from the 0x5A of
    // RecordingReader, so a test can tell from the identity whether the deck's own reader or a
    // separate one answered. A null id is still journalled.
    int GetId(int16_t* /*index*/, uint8_t* id) override
    {
        mJournal->push_back("deck id");
        if (id) id[0] = 0xDE;
        return 0;
    }

private:
    std::shared_ptr<Journal> mJournal;
};

class RecordingDunel : public hiddrv::DunelDriver {
public:
    explicit RecordingDunel(std::shared_ptr<Journal> journal) : mJournal(std::move(journal)) {}
    ~RecordingDunel() override { mJournal->push_back("destroy dunel"); }
    // The percentage is recorded as it arrives, without a range check, so a -1 from the module
    // shows up as "dunel level -1".
    void SetLevel(int percent) override { mJournal->push_back("dunel level " + std::to_string(percent)); }
    void SetChipLamp(int chip) override { mJournal->push_back("dunel chip " + std::to_string(chip)); }
    void OpenSmallDoor() override { mJournal->push_back("dunel small door"); }
    void OpenBigDoor() override { mJournal->push_back("dunel big door"); }
    void SendCommandOL() override { mJournal->push_back("dunel OL"); }

private:
    std::shared_ptr<Journal> mJournal;
};

// One class stands for the three reader kinds. The factory passes the name, and that name starts
// the "id" line and ends the "destroy" line, so a test can see which kind was asked.
class RecordingReader : public hiddrv::IdReaderDriver {
public:
    RecordingReader(std::shared_ptr<Journal> journal, std::string name) : mJournal(std::move(journal)), mName(std::move(name)) {}
    ~RecordingReader() override { mJournal->push_back("destroy " + mName); }
    int GetId(int16_t* /*index*/, uint8_t* id) override
    {
        mJournal->push_back(mName + " id");
        if (id) id[0] = 0x5A;
        return 0;
    }

private:
    std::shared_ptr<Journal> mJournal;
    std::string mName;
};

class RecordingTouch : public hiddrv::TouchDriver {
public:
    RecordingTouch(std::shared_ptr<Journal> journal, std::string name) : mJournal(std::move(journal)), mName(std::move(name)) {}
    ~RecordingTouch() override { mJournal->push_back("destroy " + mName); }
    // The calibrator is part of the driver, so the reference is good only as long as the driver
    // lives.
    Calibrator& Calibration() override { return mCalibration; }
    // Returns success at once and sends no event, so whatever the module does while it waits for a
    // calibration to end stays observable.
    int CalibrateDevice() override
    {
        mJournal->push_back(mName + " calibrate");
        return 0;
    }

private:
    std::shared_ptr<Journal> mJournal;
    std::string mName;
    Calibrator mCalibration{false};
};

// Each method for a deck, reader or serial touch driver writes its "create" line first and looks
// at the fail flag afterwards. A refused creation is therefore in the journal as well, and the
// null pointer it returns is how the module learns that a driver did not start.
class RecordingFactory : public hiddrv::InputDriverFactory {
public:
    std::unique_ptr<hiddrv::KeyDeckDriver> CreateKeyDeck(const std::string& port, const hiddrv::KeyDeckSettings& s) override
    {
        // The whole line is compared as text, so the order of the fields matters. The timing part
        // is repeat delay, repeat interval and poll interval: "timing 80/5/4" means 80, 5 and 4 in
        // that order.
        journal->push_back("create deck " + MapName(s.map) + " on " + port + ": keys " + Hex(s.pressedCode) + "/" +
                           Hex(s.releasedCode) + " lost " + Hex(s.linkLostCode) + ", key in/out " + Hex(s.keyInCode) +
                           "/" + Hex(s.keyOutCode) + ", timing " + std::to_string(s.repeatDelay) + "/" +
                           std::to_string(s.repeatInterval) + "/" + std::to_string(s.pollInterval));
        if (fail) return nullptr;
        return std::make_unique<RecordingDeck>(journal);
    }
    std::unique_ptr<hiddrv::DunelDriver> CreateDunel(const std::string& port, const hiddrv::DunelSettings& s) override
    {
        journal->push_back("create dunel on " + port + ": keys " + Hex(s.pressedCode) + "/" + Hex(s.releasedCode) +
                           " error " + Hex(s.errorCode));
        if (fail) return nullptr;
        return std::make_unique<RecordingDunel>(journal);
    }
    std::unique_ptr<hiddrv::IdReaderDriver> CreateIdReader(hiddrv::ReaderKind kind, const std::string& port,
                                                           const hiddrv::ReaderSettings& s) override
    {
        // The lookup below uses at(), which throws for a kind that is not in this table, so a line
        // without a name cannot get into the journal.
        const std::map<hiddrv::ReaderKind, std::string> names = {
            {hiddrv::ReaderKind::Ds2401, "ds2401"}, {hiddrv::ReaderKind::Pyrit, "pyrit"}, {hiddrv::ReaderKind::Lomb, "lomb"}};
        const std::string name = names.at(kind);
        journal->push_back("create " + name + " on " + Shorten(port) + ": in " + Hex(s.inCode) + " out " + Hex(s.outCode) +
                           " error " + Hex(s.errorCode) + " back " + Hex(s.restoredCode));
        if (fail) return nullptr;
        return std::make_unique<RecordingReader>(journal, name);
    }
    std::unique_ptr<hiddrv::TouchDriver> CreateSerialTouch(hiddrv::TouchKind kind, const std::string& port,
                                                           const hiddrv::TouchSettings& s) override
    {
        const std::map<hiddrv::TouchKind, std::string> names = {
            {hiddrv::TouchKind::Galax, "galax"}, {hiddrv::TouchKind::Elo, "elo"}, {hiddrv::TouchKind::MicroTouch, "micro"}};
        const std::string name = names.at(kind);
        journal->push_back("create " + name + " on " + port + ": divider " + std::to_string(s.divider));
        // Copied because the parameter is a reference that need not outlive the call, while a test
        // reads the event codes after Load has returned.
        touchSettings = s;
        if (fail) return nullptr;
        return std::make_unique<RecordingTouch>(journal, name);
    }
    // Unlike the other creations this one makes a real object through the base class, and the fail
    // flag has no effect on it. Ownership of the X properties passes through to the base.
    std::unique_ptr<TMouseCalibration> CreateMouseCalibration(std::unique_ptr<XInputProperties> x) override
    {
        journal->push_back("create mouse calibration");
        return InputDriverFactory::CreateMouseCalibration(std::move(x));   // on the fixture's X stand-in
    }

    // The creations alone, in order.
    std::vector<std::string> Created() const { return Matching("create "); }
    // Looks for the prefix at position 0 and nowhere else: "deck " finds "deck reset" but neither
    // "create deck ..." nor "destroy deck". The lines are copies in journal order, so a result
    // does not change when later commands are recorded.
    std::vector<std::string> Matching(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& line : *journal)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    // Shared with each driver made here. A new factory starts with an empty journal, which is why
    // the counts of one load do not include those of the load before it.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    hiddrv::TouchSettings touchSettings;
    // Must be set before Load, because the drivers are created during that call.
    bool fail = false;   // every driver fails to start

private:
    // Recognises a map by its address, not by its contents. It depends on each accessor handing
    // out the same object every time; a copy of a map would be reported as "unknown map".
    static std::string MapName(const keydeck::KeyDeckKeyMap* map)
    {
        if (map == &keydeck::Zrn1KeyMap()) return "ZRN1 map";
        if (map == &keydeck::TrvKeyMap()) return "TRV map";
        if (map == &keydeck::OskelKeyMap()) return "OSKEL map";
        if (map == &keydeck::OskelV2KeyMap()) return "OSKEL V2 map";
        return "unknown map";
    }
    // A long port as its length, to keep the table readable.
    static std::string Shorten(const std::string& port)
    {
        // A port of 499 characters becomes "499 characters", while one of exactly 40 is still
        // written out in full.
        return port.size() > 40 ? std::to_string(port.size()) + " characters" : port;
    }
};

// Keeps a share of the factory next to the module's, so the journal can still be read after Unload
// has destroyed the drivers.
class DriverChoice : public HidFixture {
protected:
    // A fresh module on a fresh recording factory, loaded.
    RecordingFactory& LoadWithRecorder()
    {
        // A test may load several times, so the module of the previous round leaves the
        // application first. The calibration module is found by name and removed too, as Unload of
        // the input module does not take it away. On a first call either may be missing, hence the
        // checks.
        if (hid) hid->Unregister();
        if (wsfwk_sdl2::TAppModule* module = app.FindModule("MOUSECALIBRATOR1")) module->Unregister();
        // Drops the fixture's share of the previous factory. A reference returned by an earlier
        // call must not be used after this point; take the new one.
        factory = std::make_shared<RecordingFactory>();
        Make();
        // Has to come between Make and Load: the module needs to exist, and Load is where it asks
        // for its drivers.
        hid->SetDriverFactory(factory);
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_EQ(hid->Load(nullptr), 0);
        return *factory;
    }

    std::shared_ptr<RecordingFactory> factory;
};

// Each row is a full round: set the parameters, load a new module, compare the creations and the
// log line, unload, and count the destructions. The rows share one log but have a journal each.
TEST_F(DriverChoice, TypeMasksChooseTheDriverItsPortAndSettings)
{
    // One character more than the module passes on: the row that uses it expects the reader to be
    // given 499.
    const std::string longPort(500, 'p');
    struct Case {
        const char* what;
        std::string keyboardType, adminType, touchType;
        std::string adminPort;
        std::vector<std::string> created;
        const char* logged;
    };
    const std::string deck = "create deck ";
    // The deck's codes are its type plus a low bit: ZRN1 is 0x21000, so pressed is 0x21001 and
    // released 0x21002, and a lost link uses the pressed code again. The key in/out pair belongs
    // to the deck's own reader type, 0x102000, and is passed even when another reader is chosen.
    const std::string zrn1Codes = " on /dev/deck: keys 0x21001/0x21002 lost 0x21001, key in/out 0x102002/0x102004, ";
    // The types are decimal strings that are easier to read in hex. 151552 is 0x25000, which has
    // both the ZRN1 bit 0x1000 and the TRV bit 0x4000. 1083392 is 0x108800, the LOMB type 0x108000
    // with 0x800 added. 4096 is 0x1000, the ZRN1 bit without 0x20000, and so no deck. TOUCH_TYPE
    // "1" keeps touch out of the deck rows, because "0" would create the mouse calibration.
    const Case cases[] = {
        {"ZRN1 and TRV bits: ZRN1 is tested first, with the LOMB reader", "151552", "1081344", "1", "/dev/card",
         {deck + "ZRN1 map" + zrn1Codes + "timing 80/5/0",
          "create lomb on /dev/card: in 0x108002 out 0x108004 error 0x108001 back 0x108000"},
         "Loading UID device LOMB_RFID on /dev/card"},
        {"TRV deck with the deck's own reader", "147456", "1056768", "1", "ignored",
         {deck + "TRV map on /dev/deck: keys 0x24001/0x24002 lost 0x24001, key in/out 0x102002/0x102004, timing 80/5/0"},
         "Using UID device from keyboard on ignored"},
        {"OSKEL V2 deck, its timing parameters at their defaults, DS2401 reader", "132096", "1052672", "1", "/dev/ds",
         {deck + "OSKEL V2 map on /dev/deck: keys 0x20401/0x20402 lost 0x20401, key in/out 0x102002/0x102004, "
                 "timing 80/5/4",
          "create ds2401 on /dev/ds: in 0x101002 out 0x101004 error 0x0 back 0x0"},
         "Loading Keyboard OSKEL-KEYBOARD V2 on /dev/deck"},
        {"DUNEL deck, PYRIT reader", "133120", "1064960", "1", "/dev/pyrit",
         {"create dunel on /dev/deck: keys 0x20801/0x20802 error 0x20801",
          "create pyrit on /dev/pyrit: in 0x104002 out 0x104004 error 0x104001 back 0x0"},
         "Loading Keyboard DUNEL-KEYBOARD on /dev/deck"},
        {"DUNEL deck has no 1-Wire reader", "133120", "1056768", "1", "",
         {"create dunel on /dev/deck: keys 0x20801/0x20802 error 0x20801"}, "load ERROR"},
        {"no deck, a reader type with a further bit loads by mask, port cut to 499", "0", "1083392", "1", longPort,
         {"create lomb on 499 characters: in 0x108002 out 0x108004 error 0x108001 back 0x108000"},
         "NOT LOADING Keyboard driver. Type=0"},
        {"unknown deck and reader types", "4096", "1050624", "1", "", {}, "NOT LOADING UserID driver. Type=1050624"},
        {"eGalax controller", "0", "0", "81920", "", {"create galax on /dev/touch: divider 0"}, "load OK"},
        {"Elo controller", "0", "0", "73728", "", {"create elo on /dev/touch: divider 1"}, "Loading ELO-Touch on /dev/touch"},
        {"MicroTouch controller", "0", "0", "69632", "", {"create micro on /dev/touch: divider 3"},
         "Loading Microtouch on \"/dev/touch\""},
        {"the operating system's touch screens", "0", "0", "98304", "", {"create mouse calibration"},
         "Loading /dev/psaux Mouse Calibrator(for touchscreens with USB)"},
        {"the mouse", "0", "0", "0", "", {"create mouse calibration"}, "Loading Mouse Calibrator(without touchscreens)"},
        {"unknown touch type", "0", "0", "12345", "", {}, "NOT LOADING Touchscreen driver. Type=12345, Port=/dev/touch"},
    };
    // These two ports are the same for every row, so they are set once; the reader's port differs
    // and is set inside the loop.
    Set("KEYBOARD_PORT", "/dev/deck");
    Set("TOUCH_PORT", "/dev/touch");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set("KEYBOARD_TYPE", c.keyboardType);
        Set("ADMIN_KEY_TYPE", c.adminType);
        Set("ADMIN_KEY_PORT", c.adminPort);
        Set("TOUCH_TYPE", c.touchType);
        // The log carries on from row to row, and texts such as "load ERROR" are not tied to one
        // driver, so the count is taken before the load and must have grown by exactly one after
        // it.
        const int before = log.Count(c.logged);
        RecordingFactory& recorder = LoadWithRecorder();
        // Compares the complete list, so an extra creation, a missing one or a reader created
        // before its deck makes the row fail.
        EXPECT_EQ(recorder.Created(), c.created);
        EXPECT_EQ(log.Count(c.logged), before + 1) << c.logged;
        EXPECT_EQ(hid->Unload(), 0);
        // Every driver the module was given is destroyed by Unload (the calibration module is the
        // application's, not the module's).
        size_t owned = 0;
        // The first row counts 2, a deck and a reader; the mouse row counts 0.
        for (const std::string& line : c.created) owned += line == "create mouse calibration" ? 0 : 1;
        // The module object still exists here, so these destructions come from Unload and not from
        // the module's own destructor.
        EXPECT_EQ(recorder.Matching("destroy ").size(), owned);
    }
}

// The three timing parameters must arrive in the order delay, interval, poll: 30, 7 and 2 give
// "timing 30/7/2". With none of them set, the OSKEL V2 row of the table above gets 80/5/4.
TEST_F(DriverChoice, OskelTimingComesFromItsParametersAndItStaysIdle)
{
    Set("KEYBOARD_TYPE", "163840");   // 0x28000
    Set("KEYBOARD_PORT", "/dev/deck");
    Set("KEYBOARD_RPT_INIT_DELAY", "30");
    Set("KEYBOARD_RPT_INTERVAL", "7");
    Set("KEYBOARD_POLL_INTERVAL", "2");
    Set("TOUCH_TYPE", "1");
    RecordingFactory& recorder = LoadWithRecorder();
    // The whole journal is compared, not a selection, so an activation or lamp command for this
    // deck would fail the test. It is read before any unload and therefore holds no "destroy"
    // line.
    EXPECT_EQ(*recorder.journal,
              (Journal{"create deck OSKEL map on /dev/deck: keys 0x28001/0x28002 lost 0x28001, key in/out 0x102002/0x102004, "
                       "timing 30/7/2",
                       "deck reset"}))
        << "only the reset is queued for an OSKEL deck";
}

// Loads twice with different decks and readers and follows the same module calls to different
// drivers. The recorder is a pointer because it has to be moved to the second factory after the
// second load.
TEST_F(DriverChoice, CommandsReachTheDriverChosen)
{
    Set("TOUCH_TYPE", "1");
    Set("KEYBOARD_PORT", "/dev/deck");
    Set("ADMIN_KEY_PORT", "/dev/card");
    uint8_t id[8] = {};

    Set("KEYBOARD_TYPE", "135168");     // exactly ZRN1
    Set("ADMIN_KEY_TYPE", "1056768");   // the deck's own reader
    RecordingFactory* recorder = &LoadWithRecorder();
    // Loading alone already sends these five commands to a ZRN1 deck. The list is checked before
    // the test gives commands of its own, which would add to it.
    EXPECT_EQ(recorder->Matching("deck "),
              (std::vector<std::string>{"deck reset", "deck active", "deck lamp 2", "deck lamp 1", "deck lamp 2"}));
    // The -1 does not mean that the deck was left out: the lamp command is found in the journal
    // below. The journal, not the return value, shows what reached the driver.
    EXPECT_EQ(hid->SetKeyboardLed(3), -1);
    hid->SetKeyDeckActive(false);
    EXPECT_EQ(hid->GetUserId(nullptr, id), 0);
    EXPECT_EQ(id[0], 0xDE) << "the deck's reader";
    // Works because GetUserId was the last call made; a command inserted between the two would
    // become the last line.
    EXPECT_EQ(recorder->journal->back(), "deck id");
    EXPECT_EQ(recorder->Matching("deck lamp 3").size(), 1u);
    EXPECT_EQ(recorder->Matching("deck idle").size(), 1u);

    Set("KEYBOARD_TYPE", "133120");     // DUNEL
    Set("ADMIN_KEY_TYPE", "1081344");   // exactly LOMB
    recorder = &LoadWithRecorder();
    // The chip value 25 reaches the deck as chip number 3, so the module translates it before
    // calling the driver.
    hid->OnChipValueChange(25);
    hid->KeyboardLedsUpdate();   // no current wheel: -1, which the deck's driver refuses
    // The three door commands return -1 here as well, yet each of them is in the list of "dunel"
    // lines below.
    EXPECT_EQ(hid->OpenSmallDoor(), -1);
    EXPECT_EQ(hid->OpenBigDoor(), -1);
    EXPECT_EQ(hid->SendDoorCommandOL(), -1);
    EXPECT_EQ(hid->GetUserId(nullptr, id), 0);
    // The same buffer held 0xDE from the first half, so this value can only have come from the
    // reader created by the second load.
    EXPECT_EQ(id[0], 0x5A);
    EXPECT_EQ(recorder->Matching("dunel "), (std::vector<std::string>{"dunel chip 3", "dunel level -1", "dunel small door",
                                                                       "dunel big door", "dunel OL"}));
    EXPECT_EQ(recorder->Matching("lomb id").size(), 1u);
    EXPECT_EQ(hid->SetKeyboardLed(1), -1);
    // The journal is new since the second load, so the ZRN1 lines of the first half cannot be
    // found here.
    EXPECT_TRUE(recorder->Matching("deck").empty()) << "no ZRN1 deck to take a lamp command";
}

// The factory returns null for touch, deck and reader alike. Load must still succeed, and later
// calls must cope with the missing drivers.
TEST_F(DriverChoice, DriversThatFailToStartLeaveTheModuleWorking)
{
    Set("TOUCH_TYPE", "81920");
    Set("KEYBOARD_TYPE", "135168");
    Set("ADMIN_KEY_TYPE", "1081344");
    // Done by hand instead of with LoadWithRecorder, which creates the factory and loads in one go
    // and leaves no moment to set the fail flag.
    factory = std::make_shared<RecordingFactory>();
    factory->fail = true;
    Make();
    hid->SetDriverFactory(factory);
    ASSERT_EQ(hid->Load(nullptr), 0);
    EXPECT_EQ(log.Count("load ERROR"), 3) << "touch, deck and reader";
    EXPECT_EQ(hid->GetTouchDriver(), nullptr);
    EXPECT_EQ(hid->SetKeyboardLed(2), -1);
    // There is no result to check; the call just has to get through without a deck.
    hid->SetKeyDeckActive(true);
    uint8_t id[8] = {};
    EXPECT_EQ(hid->GetUserId(nullptr, id), -1);
    EXPECT_EQ(hid->StartTouchCalibration(), 0);
    EXPECT_EQ(hid->Unload(), 0);
    // No driver object was ever handed over, so there was nothing to destroy, although the journal
    // does contain the "create" lines.
    EXPECT_TRUE(factory->Matching("destroy").empty());
}

TEST_F(DriverChoice, SerialControllerGetsTheModulesEventCodesAndItsCalibrationCommand)
{
    Set("TOUCH_TYPE", "69632");   // MicroTouch
    Set("TOUCH_PORT", "/dev/touch");
    RecordingFactory& recorder = LoadWithRecorder();
    // Refers to the factory's copy, so it stays readable as long as the fixture keeps this
    // factory.
    const hiddrv::TouchSettings& s = recorder.touchSettings;
    // The codes the module's event dispatch expects back from the controller.
    EXPECT_EQ(std::vector<int32_t>(s.pointCodes, s.pointCodes + 4), (std::vector<int32_t>{0x10002, 0x10004, 0x10008, 0x10010}));
    // Collected in a fixed order so that one comparison covers the eight fields and a failure
    // prints them together. Both lists must be changed in step.
    const std::vector<int32_t> codes = {s.operationCode,      s.initialisingCode, s.successCode,   s.errorCode,
                                        s.commandSuccessCode, s.commandErrorCode, s.commErrorCode, s.sampleCode};
    // With the four point codes above these are twelve different codes, each 0x10000 plus one bit
    // of its own from 0x1 to 0x800. Two equal codes would be indistinguishable when they come back
    // as events.
    EXPECT_EQ(codes, (std::vector<int32_t>{0x10100, 0x10200, 0x10040, 0x10080, 0x10400, 0x10800, 0x10001, 0x10020}));
    ASSERT_NE(hid->GetTouchDriver(), nullptr);
    EXPECT_EQ(hid->StartTouchCalibration(), 0);
    EXPECT_EQ(recorder.Matching("micro calibrate").size(), 1u);
    // Still calibrating, because the recording driver sends no event that could end it.
    EXPECT_TRUE(hid->IsCalibrating());
}

} // namespace

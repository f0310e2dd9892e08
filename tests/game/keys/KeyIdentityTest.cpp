// The key system's identities: the reader's events, lookup among the programmed keys, the master,
// unknown and built-in identities, what IsAuthenticated and HasRight answer for each, the grace
// after a removal, the lock-out after unknown keys and the first key of a station without keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>

#include "KeySystemFixture.h"
#include "fwk/core/TAppParam.h"
#include "game/devices/DeviceEvent.h"
#include "fwk/core/TParamMan.h"
#include "game/keys/AdminKeyCodes.h"

using namespace keytest;

namespace {

// 12-255-0-9-30-40
constexpr uint64_t kKeyA = 0x0000281E0900FF0CULL;
// Keys are programmed under this text but presented by the value above, so the two have to change
// together.
const char* const kCodeA = "12-255-0-9-30-40";
// 1-2-3-4-5-6
constexpr uint64_t kKeyB = 0x0000060504030201ULL;
const char* const kCodeB = "1-2-3-4-5-6";
// Each of its six bytes is 170, and no test programs it. Small numbers added to it change only the
// lowest byte, which is the first in the code, so they give further distinct unknown keys.
constexpr uint64_t kStranger = 0x0000AAAAAAAAAAAAULL;
// Rights granting only position 1 ("PayIN") and 14 ("Unlock station").
const std::string kPayInAndUnlock = [] {
    // Positions run from 0 to 50, hence 51 characters.
    std::string r(51, 'n');
    r[1] = 'y';
    r[14] = 'y';
    return r;
}();

TEST_F(KeySystemTest, ReaderEventsTurnIntoIdentitiesAndLamps)
{
    // Both programmed keys are needed: one is presented as a six-byte value, the other as seven
    // bytes fetched from the reader.
    Program(3, kCodeA, adminkeys::kFullRights, "Floor manager", 7);
    Program(4, "12-0-255-7-3-9-40", kPayInAndUnlock, "Cashier", 8);
    // Takes away whatever programming has queued, so that the first case sees only its own
    // actions.
    Drain();

    struct Case {
        const char* name;
        std::function<int32_t()> event;
        int32_t result;
        int32_t number;
        std::vector<int32_t> leds;
        std::vector<std::string> actions;
    };
    // The cases share one station and depend on their order. The second key is presented while the
    // first is still in, so the old identity is closed before the new one opens, which gives three
    // actions. The unknown key closes key 4 in the same way but announces no key of its own.
    // Refused and foreign events after the removal leave the number at -1 and post nothing.
    const Case cases[] = {
        {"value_of_a_programmed_key", [&] { return PresentValue(kKeyA); }, 1, 3, {3}, {"OnAdminKeyIn"}},
        {"seven_bytes_read_from_the_reader", [&] { return PresentBytes({12, 0, 255, 7, 3, 9, 40}); }, 1, 4, {3},
         {"OnAdminKeyOut", "HideAdminMenu", "OnAdminKeyIn"}},
        {"unknown_key", [&] { return PresentValue(kStranger); }, 1, -2, {2, 0},
         {"OnAdminKeyOut", "HideAdminMenu"}},
        {"removal", [&] { return Remove(); }, 1, -1, {}, {"OnAdminKeyOut", "HideAdminMenu"}},
        {"reader_without_a_key", [&] { hid->SetReadResult(1); int32_t r = PresentBytes({1, 2, 3, 4, 5, 6, 7});
                                       // The failing read result has to be put back to 0 here, or
                                       // the reads of the later cases would fail for the wrong
                                       // reason.
                                       hid->SetReadResult(0); return r; },
         -1, -1, {}, {}},
        {"length_differs_from_the_event", [&] {
             // The reader holds seven bytes while the event announces eight. The mismatch is
             // refused with -1 and no identity is made from the bytes.
             hid->SetKey({12, 0, 255, 7, 3, 9, 40});
             SDL_Event e{};
             e.type = devices::kDeviceEventType;
             e.user.code = devices::kClassIdReader | devices::kIdKeyPresented;
             // The length travels as an integer inside the pointer field; it is not an address.
             e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(8));
             return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, ReaderEvent::Data(&e));
         },
         -1, -1, {}, {}},
        {"all_zero_key_is_refused_without_a_lamp", [&] { return PresentBytes({0, 0, 0, 0, 0, 0, 0}); }, 1, -1, {}, {}},
        {"other_device_event", [&] {
             // The event type is the reader's, but the device class is not. The answer is 0 for an
             // event that does not concern the key system, as distinct from -1 for a reader event
             // that failed.
             SDL_Event e{};
             e.type = devices::kDeviceEventType;
             e.user.code = devices::kClassKeyboard | devices::kKeyboardKey;
             return keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, ReaderEvent::Data(&e));
         },
         0, -1, {}, {}},
        {"not_an_sdl_event_code", [&] { return keys->Ioctl(7, 0); }, 0, -1, {}, {}},
    };
    for (const Case& c : cases) {
        // Lamps are compared per case, so the record has to start empty each time.
        hid->Clear();
        EXPECT_EQ(c.event(), c.result) << c.name;
        EXPECT_EQ(keys->GetKeyNumber(), c.number) << c.name;
        EXPECT_EQ(hid->Leds(), c.leds) << c.name;
        // Taking the names also empties them, so a case never sees the actions of the one before.
        EXPECT_EQ(DrainNames(), c.actions) << c.name;
    }
}

TEST_F(KeySystemTest, DisabledModuleIgnoresTheReader)
{
    Program(3, kCodeA, adminkeys::kFullRights);
    keys->Disable();
    // A disabled module answers a reader event with 0, as if it were not its own, while a direct
    // KeyIn is told KEY_REFUSED.
    EXPECT_EQ(PresentValue(kKeyA), 0);
    EXPECT_EQ(keys->KeyIn(kCodeA, ""), TAdminKeySystem::KEY_REFUSED);
    EXPECT_EQ(keys->GetKeyNumber(), -1);
    keys->Enable();
    // The same key works at once after Enable, without being removed first: the ignored event has
    // left nothing behind.
    EXPECT_EQ(PresentValue(kKeyA), 1);
    EXPECT_EQ(keys->GetKeyNumber(), 3);
}

// How each identity answers the menu's questions.
TEST_F(KeySystemTest, IdentitiesAnswerAuthenticationAndRights)
{
    Program(3, kCodeA, kPayInAndUnlock, "Cashier", 7);
    struct Case {
        const char* name;
        std::function<void()> become;
        int32_t number;
        bool authenticated;
        bool withGrace;
        bool payIn;   // position 1
        bool panic;   // position 46
        bool ramClear;   // position 47
    };
    // Grace applies only to IsAuthenticated(true). A key just removed still passes that question,
    // but HasRight already refuses it everything. The unknown key is refused pay in although the
    // user rights hold position 1, because rights count only for an authenticated identity. Full
    // access is granted RAM clear but not panic.
    const Case cases[] = {
        {"no_key", [] {}, -1, false, false, false, false, false},
        {"programmed_key", [&] { PresentValue(kKeyA); }, 3, true, true, true, false, false},
        {"unknown_key_has_user_rights_but_no_say", [&] { PresentValue(kStranger); }, -2, false, false, false, false,
         false},
        {"full_access_after_a_checked_pin", [&] { keys->GrantFullAccess("PIN check"); }, 9, true, true, true, false,
         true},
        {"single_access_with_the_pins_rights", [&] { keys->KeyIn(adminkeys::kSingleAccessCode, kPayInAndUnlock); }, 9,
         true, true, true, false, false},
        {"single_access_without_rights_grants_nothing", [&] { keys->KeyIn(adminkeys::kSingleAccessCode, ""); }, 9,
         true, true, false, false, false},
        {"programmed_key_just_removed", [&] { PresentValue(kKeyA); Remove(); }, -1, false, true, false, false, false},
        {"programmed_key_removed_long_ago", [&] { PresentValue(kKeyA); Remove(); clock.Advance(3501); }, -1, false,
         false, false, false, false},
        {"unknown_key_just_removed_gives_no_grace", [&] { PresentValue(kStranger); Remove(); }, -1, false, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        // Each case starts with no key present. The order matters: the removal may itself open a
        // grace period, which the clock then has to pass.
        keys->KeyOut();
        clock.Advance(10000);   // no grace left from the case before
        c.become();
        EXPECT_EQ(keys->GetKeyNumber(), c.number) << c.name;
        EXPECT_EQ(keys->IsAuthenticated(false), c.authenticated) << c.name;
        EXPECT_EQ(keys->IsAuthenticated(true), c.withGrace) << c.name;
        EXPECT_EQ(keys->HasRight(AR_PAY_IN), c.payIn) << c.name;
        EXPECT_EQ(keys->HasRight(AR_PANIC), c.panic) << c.name;
        EXPECT_EQ(keys->HasRight(AR_RAM_CLEAR), c.ramClear) << c.name;
    }
    // Programmed keys answer from their records whoever is present.
    EXPECT_TRUE(keys->HasRight(AR_UNLOCK_STATION, 3));
    // This asks for the record of key 3, which grants positions 1 and 14 only.
    EXPECT_FALSE(keys->HasRight(AR_PAY_OUT, 3));
    // Slots 4 and 11 hold no key here, so asking for their rights gives false and not the answer
    // of whoever is present.
    EXPECT_FALSE(keys->HasRight(AR_PAY_IN, 4));
    EXPECT_FALSE(keys->HasRight(AR_PAY_IN, 11));
    // The permission panel edits a programmed key's rights in memory, or the present identity's.
    keys->SetKeyRights(3, adminkeys::kFullRights);
    // The edit takes effect without presenting the key again.
    EXPECT_TRUE(keys->HasRight(AR_PAY_OUT, 3));
    keys->KeyIn(adminkeys::kSingleAccessCode, kPayInAndUnlock);
    // Slot 7 holds no programmed key, so the new rights go to the single access that is present.
    // It gains pay out, which its own text did not grant, and slot 7 stays empty.
    keys->SetKeyRights(7, adminkeys::kFullRights);
    EXPECT_TRUE(keys->HasRight(AR_PAY_OUT));
    EXPECT_EQ(keys->GetKeyRights(7), "");
}

TEST_F(KeySystemTest, GraceEndsExactlyAtTheDelayAndSurvivesTheTickWrap)
{
    Program(3, kCodeA, kPayInAndUnlock);
    for (uint32_t start : {1000u, 0xFFFFF000u}) {
        clock.SetTicks(start);
        PresentValue(kKeyA);
        Remove();
        // The limit is inclusive: 3500 ms after the removal the grace still holds, and one
        // millisecond later it is over.
        clock.Advance(3500);
        EXPECT_TRUE(keys->IsAuthenticated(true)) << start;
        clock.Advance(1);
        EXPECT_FALSE(keys->IsAuthenticated(true)) << start;
    }
}

TEST_F(KeySystemTest, RemovedKeyMayUnlockOnlyWithTheRight)
{
    Program(3, kCodeA, kPayInAndUnlock);
    // This key holds every right but position 14, which shows that unlocking depends on that one
    // position and not on how much else a key may do.
    Program(4, kCodeB, std::string(51, 'y').replace(14, 1, "n"));
    // Before any removal there is no key to answer for, so the result is false.
    EXPECT_FALSE(keys->RemovedKeyMayUnlockStation());
    PresentValue(kKeyA);
    Remove();
    EXPECT_TRUE(keys->RemovedKeyMayUnlockStation());
    PresentValue(kKeyB);
    Remove();
    // The latest removal counts: the permission left by the first key must not carry over to the
    // second.
    EXPECT_FALSE(keys->RemovedKeyMayUnlockStation());
    // An unknown key inherits the user rights, which hold position 14, yet unlocks nothing.
    PresentValue(kStranger);
    Remove();
    EXPECT_FALSE(keys->RemovedKeyMayUnlockStation());
}

TEST_F(KeySystemTest, KeyOutHidesTheMenuOnlyWhenAsked)
{
    Program(3, kCodeA, kPayInAndUnlock);
    PresentValue(kKeyA);
    // Drops the key-in action, so that the list compared below holds only what the removal posts.
    Drain();
    // The setting is changed while the module runs and must count at the very next removal,
    // without a restart.
    app->GetParam("CLOSE_ADMIN_MENU_ON_KEY_OUT", 15)->SetValue("0");
    Remove();
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut"}));
    PresentValue(kKeyA);
    app->GetParam("CLOSE_ADMIN_MENU_ON_KEY_OUT", 15)->SetValue("1");
    // The second key-in has to be dropped as well before the removal is observed.
    Drain();
    Remove();
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu"}));
}

TEST_F(KeySystemTest, KeyCodesReachTheLogMasked)
{
    Program(3, kCodeA, kPayInAndUnlock);
    PresentValue(kKeyA);
    Remove();
    PresentValue(kStranger);
    Remove();
    for (const auto& [level, text] : log->Lines()) {
        EXPECT_EQ(text.find(kCodeA), std::string::npos) << text;
        // Three bytes in a row are enough to catch a partly shown code. The single last byte 170
        // is allowed to appear.
        EXPECT_EQ(text.find("170-170-170"), std::string::npos) << text;
    }
    const std::string a = adminkeys::MaskKeyCode(kCodeA);
    // The expected line is built with MaskKeyCode, so this test does not fix the tag itself.
    EXPECT_EQ(log->Count("Key 3 (" + a + ") was inserted."), 1);
    // The text stops at the # sign and leaves the tag open.
    EXPECT_EQ(log->Count("Unknown key inserted(***-170#"), 1);
    EXPECT_EQ(log->Count("Key 3(" + a + ") removed."), 1);
}

// ---- lock-out ------------------------------------------------------------------------------------

TEST_F(KeySystemTest, UnknownKeysInARowLockDetectionOutForTheLockTime)
{
    // Seven unknown keys in a row are tolerated here and the eighth locks detection out. The
    // second run of seven shows the reset: had the known key not cleared the count, its first key
    // would already have been the eighth. OnKeyCode is called directly because PresentValue
    // returns 1 for known and unknown keys alike.
    Program(3, kCodeA, kPayInAndUnlock);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(keys->OnKeyCode(1, kStranger + static_cast<uint64_t>(i)), TAdminKeySystem::KEY_UNKNOWN) << i;
    // A known key in between starts the count again.
    EXPECT_EQ(PresentValue(kKeyA), 1);
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(keys->OnKeyCode(1, kStranger + static_cast<uint64_t>(i)), TAdminKeySystem::KEY_UNKNOWN) << i;
    // Two runs of seven, counted before the key that triggers the lock-out.
    EXPECT_EQ(log->Count("Unknown key inserted("), 14);
    EXPECT_EQ(keys->OnKeyCode(1, kStranger), TAdminKeySystem::KEY_LOCKED_OUT);
    EXPECT_FALSE(keys->IsEnabled());
    EXPECT_EQ(log->Count("Key detection is disabled for 100 seconds."), 1);
    EXPECT_EQ(PresentValue(kKeyA), 0);   // ignored
    EXPECT_EQ(keys->KeyIn(kCodeA, ""), TAdminKeySystem::KEY_REFUSED);

    // At 99999 ms detection is still off. The 2 ms below bring the total to 100001, just past the
    // 100 seconds named in the log.
    clock.Advance(99999);
    Drain();
    EXPECT_FALSE(keys->IsEnabled());
    clock.Advance(2);
    Drain();
    EXPECT_TRUE(keys->IsEnabled());
    // The count started again with the lock-out.
    EXPECT_EQ(keys->OnKeyCode(1, kStranger), TAdminKeySystem::KEY_UNKNOWN);
    EXPECT_EQ(PresentValue(kKeyA), 1);
}

TEST_F(KeySystemTest, NoLockOutWhenUnlimitedOrAfterAShortRun)
{
    Program(3, kCodeA, kPayInAndUnlock);
    // "0" means no limit, so 50 unknown keys change nothing. Any other number is the unknown key
    // that locks: with "3" the second is still only unknown and the third locks, and with "1" the
    // very first does.
    const struct {
        const char* allowed;
        int unknownKeys;
        bool lockedOut;
    } cases[] = {{"0", 50, false}, {"3", 2, false}, {"3", 3, true}, {"1", 1, true}};
    for (const auto& c : cases) {
        app->SetParam("UNSUCCESSFULL_LOGINS_ALLOWED", c.allowed);
        // The module is started again after the setting changes, so that each case runs with its
        // own limit and a fresh count.
        keys->Unregister();
        StartKeys();
        int last = 0;
        // Up to 49 is added to a low byte of 170, which gives 219 at most, so each key differs and
        // no carry reaches the next byte.
        for (int i = 0; i < c.unknownKeys; ++i)
            last = keys->OnKeyCode(1, kStranger + static_cast<uint64_t>(i));
        EXPECT_EQ(last == TAdminKeySystem::KEY_LOCKED_OUT, c.lockedOut) << c.allowed << " x" << c.unknownKeys;
        EXPECT_EQ(keys->IsEnabled(), !c.lockedOut) << c.allowed << " x" << c.unknownKeys;
    }
}

// ---- the first key of a station without programmed keys ------------------------------------------

TEST_F(KeySystemTest, FirstKeyBecomesMasterOnlyOnClearMetersOrWithTheLogicDoorOpen)
{
    struct Case {
        const char* name;
        bool moneyIn;
        bool doorOpen;
        bool master;
    };
    // Nothing is programmed in this test. Money in the meters rules the master key out unless the
    // logic door is open, and with clear meters the closed door does not matter.
    const Case cases[] = {
        {"meters_clear", false, false, true},
        {"money_in_door_closed", true, false, false},
        {"money_in_door_open", true, true, true},
    };
    for (const Case& c : cases) {
        keys->KeyOut();
        app->SetRestriction(wsfwk_sdl2::TParamMan::R_RAM_CLEAR, c.moneyIn);
        app->PostAction(c.doorOpen ? "doorOpenLogic" : "doorCloseLogic", nullptr, wsfwk_sdl2::AHT_ANY);
        // The door state arrives as a posted action, so the queue has to be worked off before the
        // key is presented.
        Drain();
        const int result = PresentValue(kKeyB);
        const TAdminKey key = keys->GetCurrentKey();
        EXPECT_EQ(result, 1) << c.name;
        // Master and unknown key carry the same number, so the checks that follow tell them apart
        // by description, counter and rights.
        EXPECT_EQ(key.mNumber, -2) << c.name;
        EXPECT_EQ(key.mDescription, c.master ? "Master Key" : "User Key") << c.name;
        EXPECT_EQ(key.mCounterId, c.master ? 2 : -2) << c.name;
        EXPECT_EQ(keys->IsAuthenticated(false), c.master) << c.name;
        EXPECT_EQ(keys->HasRight(AR_KEY_PROGRAM), c.master) << c.name;
        // Only the last lamp is compared, because an unknown key sets more than one. A master ends
        // on the same lamp as a programmed key.
        EXPECT_EQ(hid->Leds().back(), c.master ? 3 : 0) << c.name;
    }
    // Two of the three cases make a master; the refused one must not write this line.
    EXPECT_EQ(log->Count("No keys are programmed. Key (***-6#"), 2);
    EXPECT_EQ(log->LevelOf("No keys are programmed. Key"), TAdminKeySystem::kLogKeyWarn);
}

TEST_F(KeySystemTest, ProgrammingTheMasterKeyMakesItKeyOne)
{
    PresentValue(kKeyB);
    ASSERT_EQ(keys->GetKeyNumber(), -2);
    // The number -2 asks for the code of the present key that is not programmed yet.
    EXPECT_EQ(keys->GetKeyCode(-2), kCodeB);
    // The present key moves into slot 1 and takes on its new name and counter while it is still
    // inserted; 0 means it worked.
    EXPECT_EQ(keys->SetCurrentKey(1, adminkeys::kFullRights, 4, "Owner"), 0);
    EXPECT_EQ(keys->GetKeyNumber(), 1);
    EXPECT_EQ(keys->GetKeyCode(1), kCodeB);
    EXPECT_EQ(keys->FindKeyByCode(kCodeB), 1);
    // Now that a key is programmed, another key is a stranger.
    keys->KeyOut();
    // The event result is 1 for a stranger too, so only the name shows whether the key was
    // recognised.
    EXPECT_EQ(PresentValue(kKeyA), 1);
    EXPECT_EQ(keys->GetKeyName(), "User Key");
    EXPECT_EQ(PresentValue(kKeyB), 1);
    EXPECT_EQ(keys->GetKeyName(), "Owner");
    EXPECT_EQ(keys->GetCurrentCounterId(), 4);
}

// ---- full access -------------------------------------------------------------------------------

TEST_F(KeySystemTest, FullAccessNeedsAVerifiedPath)
{
    // The posted action alone must give no identity, no grace and no further action, since nothing
    // has been checked.
    app->PostAction("RequestOpenAdminMenuWithFullAccess", nullptr, wsfwk_sdl2::AHT_ANY);
    EXPECT_EQ(DrainNames(), std::vector<std::string>{});
    EXPECT_EQ(keys->GetKeyNumber(), -1);
    EXPECT_FALSE(keys->IsAuthenticated(true));
    // The code of full access is refused as a key code, unlike that of single access, which KeyIn
    // accepts in the tests above. GrantFullAccess is the way that works.
    EXPECT_EQ(keys->KeyIn(adminkeys::kFullAccessCode, ""), TAdminKeySystem::KEY_REFUSED);
    EXPECT_EQ(keys->GetKeyNumber(), -1);

    EXPECT_EQ(keys->GrantFullAccess("PIN check"), TAdminKeySystem::KEY_ACCEPTED);
    EXPECT_EQ(keys->GetKeyId(), adminkeys::kFullAccessCode);
    EXPECT_EQ(keys->GetKeyName(), "RootKey");
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyIn"}));
    // Reloading the keys keeps it.
    keys->ReloadKeys();
    EXPECT_EQ(keys->GetKeyId(), adminkeys::kFullAccessCode);
    Drain();
    // Closing the menu ends a built-in access, but not a key.
    app->PostAction("AttendantMenuOnClose", nullptr, wsfwk_sdl2::AHT_ANY);
    EXPECT_EQ(DrainNames(), (std::vector<std::string>{"OnAdminKeyOut", "HideAdminMenu"}));
    EXPECT_EQ(keys->GetKeyNumber(), -1);
    Program(3, kCodeA, kPayInAndUnlock);
    PresentValue(kKeyA);
    Drain();
    app->PostAction("AttendantMenuOnClose", nullptr, wsfwk_sdl2::AHT_ANY);
    EXPECT_EQ(DrainNames(), std::vector<std::string>{});
    EXPECT_EQ(keys->GetKeyNumber(), 3);
}

TEST(KeySystemLoad, NeedsItsFourModules)
{
    // Each round leaves out one module and registers the other three before the key system starts,
    // so the failure can only come from the missing one.
    for (const char* missing : {"DBManager1", "GameClient1", "HID1", "CounterSystem1"}) {
        stationtest::GameTestApp app;
        auto add = [&](wsfwk_sdl2::TAppModule* m, const char* name) {
            if (std::string(name) == missing)
                delete m;
            else
                m->Register(&app, name, nullptr);
        };
        // The DB manager and the counter system are only looked up by name and type here.
        add(new TDBManager(), "DBManager1");
        add(new KeysGameClient(), "GameClient1");
        add(new stationtest::RecordingHumanInputDevices(), "HID1");
        add(new TCounterSystem(), "CounterSystem1");
        auto* keys = new TAdminKeySystem();
        int start = 1;
        EXPECT_EQ(keys->Register(&app, TAdminKeySystem::ModuleName, &start), -1) << missing;
        // The failed start must leave no parameter behind. An unknown parameter is answered with
        // the shared NullParam object, hence the comparison by address.
        EXPECT_EQ(app.GetParam("UNSUCCESSFULL_LOGINS_ALLOWED", 1), &wsfwk_sdl2::TAppParam::NullParam) << missing;
    }
}

} // namespace

// The attendant key system: the module's life, the ID reader's events, the key identity and the
// programmed keys. The money side is in TAdminKeySystemPayments.cpp.
#include "game/keys/TAdminKeySystem.h"

#include <SDL.h>

#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <string>

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/GameServices.h"
#include "game/client/TAnyGameClient.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/TAdminKeySystemPrivate.h"
#include "game/keys/THumanInputDevices.h"
#include "game/meters/TCounterSystem.h"

using adminkeys::Guard;
using adminkeys::kKeyReadMask;
using adminkeys::kKeySuffixes;
using adminkeys::NonNull;

namespace {

// Card codes go through here before they enter a log line. GrantFullAccess prints a code directly,
// but that one is the fixed text of the built-in identity.
std::string Masked(const std::string& code)
{
    return adminkeys::MaskKeyCode(code);
}

} // namespace

TAdminKeySystem::TAdminKeySystem() = default;

// The listeners and the lockout task hold a raw pointer to this object, so Unload has to withdraw
// them before the members go away.
TAdminKeySystem::~TAdminKeySystem()
{
    if (mLoaded)
        Unload();
}

// Slots are numbered from 1 here and in the store, while mKeys is indexed from 0: slot 3 with the
// suffix "_CODE" is the parameter "KEY_3_CODE" and the record mKeys[2].
std::string TAdminKeySystem::KeyParamName(int n, const char* suffix)
{
    return "KEY_" + std::to_string(n) + suffix;
}

// ---- module ------------------------------------------------------------------------------------

int32_t TAdminKeySystem::Load(void* /*startData*/)
{
    // All four modules are looked up before a member is set. If one is absent, Load returns -1
    // with mLoaded still false, and a later Unload has nothing to undo.
    auto* db = game::FindModuleAs<TDBManager>("DBManager1");
    auto* client = game::FindModuleAs<TAnyGameClient>("GameClient1");
    auto* hid = game::FindModuleAs<THumanInputDevices>(THumanInputDevices::ModuleName);
    auto* counters = game::FindModuleAs<TCounterSystem>(TCounterSystem::ModuleName);
    if (!db || !client || !hid || !counters)
        return -1;
    mpDBManager = db;
    mpGameClient = client;
    mpHumanInputDevices = hid;
    mpCounterSystem = counters;

    {
        Guard lock(mKeyMutex);
        mCurrentKey = TAdminKey();
        // -1 marks that no key has supplied a counter id since the start, whereas a default
        // TAdminKey carries 0.
        mCurrentKey.mCounterId = -1;
        mPreviousKey = TAdminKey();
        mPreviousKey.mCode.clear();
        mPreviousKey.mCounterId = -1;
        mKeyOutTicks = 0;
        mKeyOutSeen = false;
        for (TAdminKey& k : mKeys)
            k = TAdminKey();
    }
    mPayoutTotal = 0;
    mPayoutCredits.Clear();
    mOwedWins.clear();
    mPayinTotal = 0;
    mLoaded = true;
    // The ten records are read before Enable, so the first card accepted after it is compared with
    // the full table and is not taken for the first key of a station without keys. No key is
    // present yet, so ReloadKeys skips its lookup.
    ReloadKeys();
    Enable();
    mWrongKeyCount = 0;
    mHandpayPending = false;

    const int mask = game::kReadAllStoreGroup;
    // Registers the default text if the parameter does not exist yet and reads it as a number. The
    // same text, parsed with stol, is the fallback when no parameter object comes back, so def
    // must be a valid number.
    auto readInt = [](const char* key, const char* def, const char* caption, const char* description, int m) {
        wsfwk_sdl2::TAppParam* p = game::GetOrSet(key, def, caption, description, m, true);
        const long fallback = std::stol(def);
        return static_cast<int64_t>(p ? p->AsInt(fallback) : fallback);
    };
    mLoginsAllowed = readInt("UNSUCCESSFULL_LOGINS_ALLOWED", "8", "Unsuccessfull logins allowed",
                             "How many times in a row we allow the wrong key. Then we lock down the for "
                             "UNSUCCESSFULL_LOGINS_LOCK_TIME time",
                             mask);
    mLockTimeSec = readInt("UNSUCCESSFULL_LOGINS_LOCK_TIME", "100", "Unsuccessfull logins lock time",
                           "For how long we block key insertion when we insert an unknown key more than "
                           "UNSUCCESSFULL_LOGINS_ALLOWED times. Value in seconds.",
                           mask);
    mMaxPayin = readInt("ATTENDANT_MAX_PAYIN", "0", "Attendant Payin Max",
                        "Maximum amount a attendant can pay with a single application. Value in currency.",
                        game::kReadAllStoreGlobal);
    mCloseMenuParam = game::GetOrSet("CLOSE_ADMIN_MENU_ON_KEY_OUT", "1", "Close Menu On Key Out",
                                     "Automatically close the admin menu when the key is removed.", mask, true);
    if (mCloseMenuParam) {
        // The listener reacts to bit 1 or bit 16. The NotifyListeners call below passes 16, so the
        // starting value is read by the same code as later changes.
        mCloseMenuListener = mCloseMenuParam->AddListener(
            [this](wsfwk_sdl2::TAppParam* p, int flags) {
                if (flags & (1 | 16))
                    mCloseMenuOnKeyOut = p->AsInt(1);
            },
            0);
        mCloseMenuParam->NotifyListeners(static_cast<unsigned>(mCloseMenuListener), 16);
    }
    mKeepAuthenticatedMs = readInt("ADMIN_KEEP_AUTHENTICATED_DELAY", "3500", "Allow Payin After KeyOut Time",
                                   "How much time do we still allow execution of critical sections in Admin Menu "
                                   "after key out[miliseconds].",
                                   mask);

    if (wsfwk_sdl2::TApplication* app = gApplication) {
        using H = wsfwk_sdl2::TahMember<TAdminKeySystem, void>;
        // The handlers are registered with this object as their owner, which is what lets Unload
        // drop them all with one RemoveOwnerListeners call.
        app->AddActionListener("RequestOpenAdminMenuWithFullAccess", new H(this, &TAdminKeySystem::OnRequestFullAccess),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("AttendantMenuOnClose", new H(this, &TAdminKeySystem::OnAttendantMenuClose),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("doorOpenLogic", new H(this, &TAdminKeySystem::OnLogicDoorOpen), wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("doorCloseLogic", new H(this, &TAdminKeySystem::OnLogicDoorClose), wsfwk_sdl2::AHT_MAIN);
        // Everything is loaded then (the ledger's handpay lock too): owed wins wait in the handpay.
        app->AddActionListener("PowerUP", new H(this, &TAdminKeySystem::RestoreOwedWins), wsfwk_sdl2::AHT_MAIN);
    }
    return 0;
}

int32_t TAdminKeySystem::Unload()
{
    if (!mLoaded)
        return 0;
    // Cleared before anything else: a key reload that was deferred to the main thread may still
    // run after this, and OnKeyRightsChanged returns when it finds the flag false.
    mLoaded = false;
    if (wsfwk_sdl2::TApplication* app = gApplication) {
        app->RemoveOwnerListeners(this, true);
        // A lockout still counting down would otherwise call EndLockout on an unloaded module and
        // enable it again.
        if (mLockoutTask) {
            app->RemoveTask(mLockoutTask, true);
            mLockoutTask = nullptr;
        }
    }
    if (mCloseMenuParam)
        mCloseMenuParam->RemoveListener(mCloseMenuListener);
    mCloseMenuParam = nullptr;
    Guard lock(mKeyMutex);
    for (int n = 1; n <= kKeySlots; ++n)
        ForgetRightsWatch(n);
    return 0;
}

// Takes reader events out of the SDL event whose address is passed in data. While the module is
// disabled, as during a lockout, both insertions and removals are reported as not handled and the
// identity does not change.
int32_t TAdminKeySystem::Ioctl(uint32_t code, uint64_t data)
{
    if (!IsEnabled() || code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0)
        return IOCTL_NOT_HANDLED;
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    if (event.type != devices::kDeviceEventType)
        return IOCTL_NOT_HANDLED;
    const int32_t eventCode = event.user.code;
    const int32_t keyIn = devices::kClassIdReader | devices::kIdKeyPresented;
    const int32_t keyOut = devices::kClassIdReader | devices::kIdKeyRemoved;
    // The whole bit pattern is compared, not just a non-zero overlap, because an event that shares
    // only the reader class or only some event bits must not count as a key.
    if ((eventCode & keyIn) == keyIn) {
        int result;
        // A reader event comes in two forms. A non-null data2 is itself the key's value. Otherwise
        // the bytes are fetched from the device, and data1 holds the length the event announced. A
        // different length means the data is not what the event spoke of, and it is dropped.
        if (event.user.data2 != nullptr) {
            result = OnKeyCode(1, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(event.user.data2)));
        } else {
            uint8_t buffer[adminkeys::kMaxKeyDataBytes];
            std::memset(buffer, 0, sizeof buffer);
            int32_t length = 0;
            if (!mpHumanInputDevices || mpHumanInputDevices->ReadAdminKeyData(&length, buffer) != 0 ||
                static_cast<intptr_t>(length) != reinterpret_cast<intptr_t>(event.user.data1)) {
                Logf(LOG_WARN, 0, "Attendant key: the reader's key data could not be read");
                return IOCTL_UNREADABLE;
            }
            // OnKeyData adds 1 to its count, so passing kKeyDataBytes - 1 makes the code from
            // exactly kKeyDataBytes bytes. The buffer was zeroed, so a shorter read is padded with
            // zeros and gives the same code each time.
            result = OnKeyData(buffer, static_cast<int>(adminkeys::kKeyDataBytes) - 1);
        }
        // An unknown key switches its light on and then off again, while an accepted key's light
        // is left on. Refused keys and a lockout do not touch the lights.
        if (mpHumanInputDevices) {
            if (result == KEY_ACCEPTED) {
                mpHumanInputDevices->SetKeyboardLed(THumanInputDevices::LED_KEY_ACCEPTED);
            } else if (result == KEY_UNKNOWN) {
                mpHumanInputDevices->SetKeyboardLed(THumanInputDevices::LED_UNKNOWN_KEY);
                mpHumanInputDevices->SetKeyboardLed(THumanInputDevices::LED_OFF);
            }
        }
        return IOCTL_HANDLED;
    }
    if ((eventCode & keyOut) == keyOut) {
        KeyOut();
        return IOCTL_HANDLED;
    }
    return IOCTL_NOT_HANDLED;
}

// ---- key identity ------------------------------------------------------------------------------

int TAdminKeySystem::OnKeyData(const uint8_t* bytes, int count)
{
    // Here count is one less than the number of bytes used, so bytes must hold at least count + 1
    // of them.
    if (!bytes || count < 0)
        return 0;
    const std::string code = adminkeys::KeyCodeFromBytes(bytes, static_cast<size_t>(count) + 1);
    {
        // A key with a number from 1 to 10 is taken out here even if the new code is then refused
        // as unreadable, a case in which KeyInChecked returns before its own KeyOut. KeyOut locks
        // mKeyMutex again, so the mutex must be recursive.
        Guard lock(mKeyMutex);
        if (mCurrentKey.mNumber > 0 && mCurrentKey.mNumber <= kKeySlots)
            KeyOut();
    }
    return KeyIn(code, std::string());
}

int TAdminKeySystem::OnKeyCode(int /*kind*/, uint64_t value)
{
    return KeyIn(adminkeys::KeyCodeFromValue(value), std::string());
}

// Takes no lock itself: the caller must hold mKeyMutex, as KeyInChecked does.
bool TAdminKeySystem::HasProgrammedKey() const
{
    for (const TAdminKey& k : mKeys)
        if (k.mNumber > 0)
            return true;
    return false;
}

// Decides whether an unprogrammed station may give a card full permission: either the logic door
// is open, or the parameter manager does not report the RAM clear restriction. Without a parameter
// manager only the door counts.
bool TAdminKeySystem::MayBootstrapMasterKey() const
{
    if (mLogicDoorOpen)
        return true;
    // The counter system marks the meters as no longer clear with the first money in.
    wsfwk_sdl2::TParamMan* params = game::Params();
    return params && (params->GetRestrictions() & wsfwk_sdl2::TParamMan::R_RAM_CLEAR) == 0;
}

void TAdminKeySystem::AnnounceKeyIn()
{
    if (wsfwk_sdl2::TApplication* app = gApplication)
        app->PostAction("OnAdminKeyIn", this, wsfwk_sdl2::AHT_ANY);
}

// Entry for codes that come from a reader. The full access code is turned away here because it is
// an ordinary text that a reader could deliver too. LookUpCurrentAgain calls KeyInChecked directly
// and handles that code itself.
int TAdminKeySystem::KeyIn(const std::string& code, const std::string& rights)
{
    if (code == adminkeys::kFullAccessCode) {
        Logf(kLogKeyWarn, 0, "Full access refused: it is granted only after a verified PIN or key");
        return KEY_REFUSED;
    }
    return KeyInChecked(code, rights);
}

int TAdminKeySystem::LookUpCurrentAgain()
{
    // The card did not move, its record changed (saved, deleted, reloaded): no removal and no
    // insertion go into the log, only who the key present is now, when that changed.
    Guard lock(mKeyMutex);
    // Both values are copied first because KeyOut, called during the lookup, resets the number to
    // -1 and the code to "NO_KEY". Example: key 3 is present and its record is erased. The lookup
    // finds no match, and the log says it is no programmed key now (was key 3).
    const int before = mCurrentKey.mNumber;
    const std::string code = mCurrentKey.mCode;
    mLookingUpAgain = true;
    int result = KEY_ACCEPTED;
    // Full access has no record in mKeys, so KeyInChecked would not find it. It is set up afresh
    // here instead, unless the module is disabled, in which case the identity is left as it was.
    if (code == adminkeys::kFullAccessCode) {
        if (!IsEnabled()) {
            result = KEY_REFUSED;
        } else {
            KeyOut();
            mCurrentKey = TAdminKey::FullAccess();
            AnnounceKeyIn();
        }
    } else {
        result = KeyInChecked(code, mCurrentKey.mRights);
    }
    mLookingUpAgain = false;
    if (mCurrentKey.mNumber != before) {
        auto who = [](int number) {
            return number >= 1 && number <= kKeySlots ? "key " + std::to_string(number)
                                                      : std::string("no programmed key");
        };
        Logf(kLogKeyInfo, 0, "Key (%s) present: its record changed, it is %s now (was %s).", Masked(code).c_str(),
             who(mCurrentKey.mNumber).c_str(), who(before).c_str());
    }
    return result;
}

// Turns a code into the current identity. It tries single access first, then the master identity
// if no key is programmed, then the ten records, and ends with an unknown key. The strings are
// taken by value because LookUpCurrentAgain passes mCurrentKey.mRights, and mCurrentKey is
// overwritten below.
int TAdminKeySystem::KeyInChecked(std::string code, std::string rights)
{
    Guard lock(mKeyMutex);
    if (!IsEnabled() || adminkeys::IsUnreadableCode(code))
        return KEY_REFUSED;
    // Only a positive number is taken out with the full removal events. An identity with a
    // negative number, such as an unknown card, is simply overwritten, and mPreviousKey keeps the
    // key remembered before it.
    if (mCurrentKey.mNumber > 0)
        KeyOut();

    if (code == adminkeys::kSingleAccessCode) {
        mCurrentKey = TAdminKey::SingleAccess(rights);
        if (!mLookingUpAgain)
            Logf(kLogKeyInfo, 0, "Key %d (%s) was inserted.", mCurrentKey.mNumber, Masked(code).c_str());
        AnnounceKeyIn();
        mWrongKeyCount = 0;
        return KEY_ACCEPTED;
    }

    if (!HasProgrammedKey()) {
        // When this is refused, the code falls through to the unknown key below and also counts as
        // a wrong try.
        if (MayBootstrapMasterKey()) {
            mCurrentKey = TAdminKey::Master(code);
            if (!mLookingUpAgain)
                Logf(kLogKeyWarn, 0, "No keys are programmed. Key (%s) was assigned full permission.",
                     Masked(code).c_str());
            AnnounceKeyIn();
            mWrongKeyCount = 0;
            return KEY_ACCEPTED;
        }
        Logf(kLogKeyWarn, 0,
             "No keys are programmed, but money has come in and the logic door is closed: key (%s) gets no "
             "permission. Open the logic door to program keys.",
             Masked(code).c_str());
    } else {
        for (const TAdminKey& k : mKeys) {
            // The number test skips empty slots, whose default code "NO_KEY" could otherwise
            // match. If two slots hold the same code, the lower slot wins.
            if (k.mNumber >= 1 && k.mCode == code) {
                mCurrentKey = k;
                if (!mLookingUpAgain)
                    Logf(kLogKeyInfo, 0, "Key %d (%s) was inserted.", k.mNumber, Masked(code).c_str());
                AnnounceKeyIn();
                mWrongKeyCount = 0;
                return KEY_ACCEPTED;
            }
        }
    }

    // The unknown card is still recorded as the current identity, so that GetKeyId can return its
    // code. No OnAdminKeyIn is posted for it.
    mCurrentKey = TAdminKey::Unknown(code);
    if (!mProgrammingToken.empty() && code == mProgrammingToken) {
        if (!mLookingUpAgain)
            Logf(kLogKeyInfo, 0, "Key (%s) presented for programming.", Masked(code).c_str());
        return KEY_UNKNOWN;
    }
    // A key looked up again after its record went is no new try of an unknown key.
    if (mLookingUpAgain)
        return KEY_UNKNOWN;
    // With a limit of 8, the first seven unknown cards in a row return KEY_UNKNOWN. The eighth
    // makes 8 < 8 false and starts the lockout. An accepted card sets the count back to 0, and a
    // limit of 0 turns the lockout off.
    ++mWrongKeyCount;
    if (mLoginsAllowed == 0 || mWrongKeyCount < mLoginsAllowed) {
        Logf(kLogKeyWarn, 0, "Unknown key inserted(%s).", Masked(code).c_str());
        return KEY_UNKNOWN;
    }
    Disable();
    if (wsfwk_sdl2::TApplication* app = gApplication) {
        if (mLockoutTask)
            app->RemoveTask(mLockoutTask, true);
        // Seconds become milliseconds in 64 bits: 100 gives 100000. A zero or negative time gives
        // 0, and a product above the 32-bit limit is cut to that limit instead of wrapping to a
        // short lock.
        const int64_t ms = mLockTimeSec > 0 ? mLockTimeSec * 1000 : 0;
        auto* task = new wsfwk_sdl2::TtthMember<TAdminKeySystem, void>(
            this, &TAdminKeySystem::EndLockout, static_cast<uint32_t>(ms > UINT32_MAX ? UINT32_MAX : ms),
            wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED, "TAdminKeySystem::Enable, UnsuccessfulLoginsLockTime*1000");
        // Once added, the task belongs to the queue. A null result means it was not taken over, so
        // it is deleted here.
        mLockoutTask = app->AddTask(task, 0);
        if (!mLockoutTask)
            delete task;
    }
    Logf(kLogKeyWarn, 0, "Too many unknown administrator keys were detected. Key detection is disabled for %" PRId64
                         " seconds.",
         mLockTimeSec);
    // The tries that led to the lockout are spent. Afterwards the full number of wrong keys is
    // allowed again.
    mWrongKeyCount = 0;
    return KEY_LOCKED_OUT;
}

// Runs when the lock time is over. The pointer has to be cleared because Unload and the next
// lockout would otherwise ask the application to remove a task that is already gone.
void TAdminKeySystem::EndLockout()
{
    mLockoutTask = nullptr;   // a counted task is deleted by its queue after this run
    Enable();
}

// Installs the full access identity that KeyIn refuses. The check of the PIN or key is the
// caller's duty and must be done before the call: verifiedBy is only written to the log. During a
// lockout the call is refused and the present key stays.
int TAdminKeySystem::GrantFullAccess(const std::string& verifiedBy)
{
    Guard lock(mKeyMutex);
    if (!IsEnabled())
        return KEY_REFUSED;
    if (mCurrentKey.mNumber > 0)
        KeyOut();
    mCurrentKey = TAdminKey::FullAccess();
    Logf(kLogKeyWarn, 0, "Full access granted after %s.", verifiedBy.c_str());
    Logf(kLogKeyInfo, 0, "Key %d (%s) was inserted.", mCurrentKey.mNumber, mCurrentKey.mCode.c_str());
    AnnounceKeyIn();
    return KEY_ACCEPTED;
}

// Remembers the present key as mPreviousKey and blanks its number, code and description. The
// rights and the counter id stay in mCurrentKey, so code that reads them must first ask whether a
// key is authenticated, as HasRight does.
void TAdminKeySystem::KeyOut()
{
    Guard lock(mKeyMutex);
    // A key looked up again stays where it is (LookUpCurrentAgain): nothing was removed.
    if (!mLookingUpAgain) {
        if (mCurrentKey.mNumber <= 0)
            Logf(kLogKeyInfo, 0, "Unknown key removed(%s).", Masked(mCurrentKey.mCode).c_str());
        else
            Logf(kLogKeyInfo, 0, "Key %d(%s) removed.", mCurrentKey.mNumber, Masked(mCurrentKey.mCode).c_str());
    }
    // A second removal in a row finds no key, and the key remembered from the first one must not
    // be replaced by the blank identity.
    if (mCurrentKey.mNumber != TAdminKey::kNone)
        mPreviousKey = mCurrentKey;
    mCurrentKey.mNumber = TAdminKey::kNone;
    mCurrentKey.mCode = adminkeys::kNoKeyCode;
    mCurrentKey.mDescription.clear();
    mKeyOutTicks = MyUtils::GetTicks();
    mKeyOutSeen = true;
    if (wsfwk_sdl2::TApplication* app = gApplication) {
        app->PostAction("OnAdminKeyOut", this, wsfwk_sdl2::AHT_ANY);
        if (mCloseMenuOnKeyOut != 0)
            app->PostAction("HideAdminMenu", this, wsfwk_sdl2::AHT_ANY);
    }
}

std::string TAdminKeySystem::GetLastKeyName()
{
    Guard lock(mKeyMutex);
    // Only a key actually taken out counts: the start leaves the last key without one.
    const bool removed = mKeyOutSeen && !mPreviousKey.mCode.empty() && mPreviousKey.mCode != adminkeys::kNoKeyCode;
    return removed ? mPreviousKey.mDescription : std::string("NO LAST KEY");
}

// Returns the text even when no authenticated key is present. HasRight is the call that also
// checks the identity.
std::string TAdminKeySystem::GetCurrentKeyRights()
{
    Guard lock(mKeyMutex);
    return mCurrentKey.mRights;
}

// While a token is set, the card with that code can be presented without counting towards the
// lockout. It must therefore be set before the card is read.
void TAdminKeySystem::SetProgrammingToken(const std::string& code)
{
    Guard lock(mKeyMutex);
    mProgrammingToken = code;
}

// With grace, a key taken out a moment ago still counts. At a delay of 3500 ms, a key removed at
// tick 10000 is valid up to and including tick 13500. A negative delay turns the grace off.
bool TAdminKeySystem::IsAuthenticated(bool grace)
{
    Guard lock(mKeyMutex);
    if (mCurrentKey.IsAuthenticated())
        return true;
    if (!grace || !mKeyOutSeen || !mPreviousKey.IsAuthenticated())
        return false;
    // An unsigned difference survives the wrap of the tick counter.
    const uint32_t elapsed = MyUtils::GetTicks() - mKeyOutTicks;
    // Example of the wrap: removed at tick 4294967290 and asked at tick 10, the difference is 16
    // ms. It is widened to 64 bits so that the comparison with the signed setting is not done
    // unsigned.
    return mKeepAuthenticatedMs >= 0 && static_cast<int64_t>(elapsed) <= mKeepAuthenticatedMs;
}

// A keyNumber of 0 asks about the key present now, which must be authenticated. From 1 to 10 it
// asks about the stored record, whether or not that key is inserted. An empty slot or another
// number has no rights.
bool TAdminKeySystem::HasRight(int32_t position, int32_t keyNumber)
{
    Guard lock(mKeyMutex);
    if (keyNumber == 0)
        return mCurrentKey.IsAuthenticated() && mCurrentKey.HasRight(position);
    if (keyNumber >= 1 && keyNumber <= kKeySlots && mKeys[keyNumber - 1].mNumber == keyNumber)
        return mKeys[keyNumber - 1].HasRight(position);
    return false;
}

// Looks at the last removed key without a time limit, unlike IsAuthenticated with grace.
bool TAdminKeySystem::RemovedKeyMayUnlockStation()
{
    Guard lock(mKeyMutex);
    return mKeyOutSeen && mPreviousKey.IsAuthenticated() && mPreviousKey.HasRight(AR_UNLOCK_STATION);
}

int TAdminKeySystem::GetProgrammedKeyCount()
{
    Guard lock(mKeyMutex);
    int n = 0;
    for (const TAdminKey& k : mKeys)
        n += k.mNumber > 0;
    return n;
}

// Returns a copy taken under one lock. A caller that needs several fields should use this, since
// separate calls to GetKeyNumber and GetKeyName could straddle a change of key.
TAdminKey TAdminKeySystem::GetCurrentKey()
{
    Guard lock(mKeyMutex);
    return mCurrentKey;
}

int32_t TAdminKeySystem::GetKeyNumber()
{
    Guard lock(mKeyMutex);
    return mCurrentKey.mNumber;
}

std::string TAdminKeySystem::GetKeyId()
{
    Guard lock(mKeyMutex);
    return mCurrentKey.mCode;
}

std::string TAdminKeySystem::GetKeyName()
{
    Guard lock(mKeyMutex);
    return mCurrentKey.mDescription;
}

// Key 3 described as "Shift" gives "Key 3 - Shift". Identities with a negative number show their
// description alone, and after a removal, which empties it, the text is "attendant".
std::string TAdminKeySystem::DescribeCurrentKey()
{
    Guard lock(mKeyMutex);
    if (mCurrentKey.mNumber >= 0)
        return "Key " + std::to_string(mCurrentKey.mNumber) + " - " + mCurrentKey.mDescription;
    return mCurrentKey.mDescription.empty() ? std::string("attendant") : mCurrentKey.mDescription;
}

int32_t TAdminKeySystem::GetCurrentCounterId()
{
    Guard lock(mKeyMutex);
    return mCurrentKey.mCounterId;
}

// A slot counts as filled when its record carries its own number. The value -2 stands for the
// unknown or master key and is answered only while such a key is present. Other numbers give an
// empty text.
std::string TAdminKeySystem::GetKeyCode(int32_t number)
{
    Guard lock(mKeyMutex);
    if (number >= 1 && number <= kKeySlots && mKeys[number - 1].mNumber == number)
        return mKeys[number - 1].mCode;
    if (number == TAdminKey::kUnknownOrMaster && mCurrentKey.mNumber == number)
        return mCurrentKey.mCode;
    return {};
}

std::string TAdminKeySystem::GetKeyDescription(int32_t number)
{
    Guard lock(mKeyMutex);
    if (number >= 1 && number <= kKeySlots && mKeys[number - 1].mNumber == number)
        return mKeys[number - 1].mDescription;
    if (number == TAdminKey::kUnknownOrMaster && mCurrentKey.mNumber == number)
        return mCurrentKey.mDescription;
    return {};
}

// Covers the stored slots only. Unlike GetKeyCode, it gives an empty text for -2; the rights of a
// present unknown or master key come from GetCurrentKeyRights.
std::string TAdminKeySystem::GetKeyRights(int32_t number)
{
    Guard lock(mKeyMutex);
    if (number >= 1 && number <= kKeySlots && mKeys[number - 1].mNumber == number)
        return mKeys[number - 1].mRights;
    return {};
}

// 0 is returned both for an empty slot and for a key stored without a counter id.
int32_t TAdminKeySystem::GetKeyCounterId(int32_t number)
{
    Guard lock(mKeyMutex);
    if (number >= 1 && number <= kKeySlots && mKeys[number - 1].mNumber == number)
        return mKeys[number - 1].mCounterId;
    return 0;
}

// Changes the copy in memory only, so the next LoadKey of the slot brings the stored text back. A
// number without a filled slot, including an empty slot from 1 to 10, changes the present key's
// rights instead.
void TAdminKeySystem::SetKeyRights(int32_t number, const std::string& rights)
{
    Guard lock(mKeyMutex);
    if (number >= 1 && number <= kKeySlots && mKeys[number - 1].mNumber == number)
        mKeys[number - 1].mRights = rights;
    else
        mCurrentKey.mRights = rights;
}

int32_t TAdminKeySystem::FindKeyByCode(const std::string& code)
{
    Guard lock(mKeyMutex);
    for (const TAdminKey& k : mKeys)
        if (k.mNumber >= 1 && k.mCode == code)
            return k.mNumber;
    return TAdminKey::kUnknownOrMaster;
}

// ---- programmed keys ---------------------------------------------------------------------------

int TAdminKeySystem::ReloadKeys()
{
    Guard lock(mKeyMutex);
    // The present key is looked up once, against all ten records: looked up after each one, it
    // could meet a station that seems to have no keys yet and pass for the master key.
    mReloading = true;
    for (int n = 1; n <= kKeySlots; ++n)
        LoadKey(n);
    mReloading = false;
    // Tested against kNone and not for a positive number, so that a card present as unknown is
    // looked up as well and is recognised once a record with its code has been loaded.
    if (mCurrentKey.mNumber != TAdminKey::kNone)
        LookUpCurrentAgain();
    return 0;
}

// The caller holds mKeyMutex and passes a slot from 1 to 10, as the index is not checked here. An
// id of 0 means that no listener was registered.
void TAdminKeySystem::ForgetRightsWatch(int n)
{
    RightsWatch& w = mRightsWatchers[n - 1];
    if (w.param && w.id != 0)
        w.param->RemoveListener(w.id);
    w = RightsWatch();
}

// Rebuilds one record from its four parameters. The slot is emptied first, so a missing code, or
// the code "0", leaves it unprogrammed whatever the other three parameters hold.
void TAdminKeySystem::LoadKey(int n)
{
    if (n < 1 || n > kKeySlots)
        return;
    wsfwk_sdl2::TParamMan* params = game::Params();
    Guard lock(mKeyMutex);
    mKeys[n - 1] = TAdminKey();
    wsfwk_sdl2::TAppParam* code = params ? NonNull(params->GetParam(KeyParamName(n, "_CODE"), kKeyReadMask)) : nullptr;
    const std::string codeText = code ? code->GetValue() : std::string();
    if (codeText.empty() || codeText == "0") {
        ForgetRightsWatch(n);
        // The key now present lost its record: look it up again (unknown, or the master identity
        // when no key is left).
        if (mCurrentKey.mNumber == n && !mReloading)
            LookUpCurrentAgain();
        return;
    }
    TAdminKey key;
    key.mNumber = n;
    key.mCode = codeText;
    // params cannot be null from here on: without it the code text was empty and the method has
    // returned above.
    wsfwk_sdl2::TAppParam* rights = NonNull(params->GetParam(KeyParamName(n, "_RIGHTS"), kKeyReadMask));
    wsfwk_sdl2::TAppParam* desc = NonNull(params->GetParam(KeyParamName(n, "_DESC"), kKeyReadMask));
    wsfwk_sdl2::TAppParam* counter = NonNull(params->GetParam(KeyParamName(n, "_COUNTER_ID"), kKeyReadMask));
    key.mRights = rights ? rights->GetValue() : std::string();
    key.mDescription = desc ? desc->GetValue() : std::string();
    key.mCounterId = counter ? static_cast<int32_t>(counter->AsInt(0)) : 0;
    RightsWatch& w = mRightsWatchers[n - 1];
    // The listener is registered once per parameter object: a reload that finds the same object
    // keeps it, as a second one would reload the key twice per change. Only the rights are
    // watched, so a change of another value alone shows at the next load.
    if (rights && w.param != rights) {
        ForgetRightsWatch(n);
        w.param = rights;
        std::weak_ptr<bool> alive = mAlive;
        w.id = rights->AddListener(
            [this, n, alive](wsfwk_sdl2::TAppParam*, int flags) {
                // SaveKey and RefreshKeys load the key themselves once all its values are written.
                if (!(flags & 1) || alive.expired() || mSavingKey.load())
                    return;
                // Listeners run inside the parameter's own lock, on the thread that changed it: the
                // key is loaded again later, on the main thread, with no parameter lock held.
                auto reload = [this, n, alive] {
                    if (!alive.expired())
                        OnKeyRightsChanged(n);
                };
                if (gApplication)
                    gApplication->Defer(reload, true, false);
                else
                    reload();
            },
            0);
    }
    // The record is stored before the lookup because KeyInChecked searches mKeys. If the slot now
    // holds another code, the card still in the reader is no longer found there and loses this
    // identity.
    mKeys[n - 1] = key;
    if (mCurrentKey.mNumber == n && !mReloading)
        LookUpCurrentAgain();
}

void TAdminKeySystem::OnKeyRightsChanged(int n)
{
    Guard lock(mKeyMutex);
    // This runs deferred, and the module may have been unloaded in the meantime. Loading the key
    // then would register a new listener that nobody removes.
    if (!mLoaded)
        return;
    LoadKey(n);
}

// Writes the four parameters of a slot and loads the record back from them. Returns -1, with
// nothing written, for a slot outside 1 to 10, a code that may not be stored or a missing
// application, and 0 otherwise.
int TAdminKeySystem::SaveKey(int n, const std::string& code, const std::string& rights, int32_t counterId,
                             const std::string& description)
{
    if (n < 1 || n > kKeySlots || !adminkeys::IsStorableCode(code))
        return -1;
    wsfwk_sdl2::TApplication* app = gApplication;
    if (!app)
        return -1;
    // Who changed what, for the operator activity log: the author the panel stores under (the
    // programming session's operator), else the key present now.
    std::string author = wsfwk_sdl2::TParamMan::GetChangeAuthor();
    if (author.empty())
        author = GetCurrentKey().mNumber != TAdminKey::kNone ? DescribeOrigin(AttendantOrigin::AttendantKey())
                                                             : std::string("the station");
    TAdminKey before;
    {
        Guard lock(mKeyMutex);
        // The old record is copied before the writes, because LoadKey replaces it at the end and
        // the log line needs the old code and rights.
        before = mKeys[n - 1];
        // Without the flag, the write of the rights would trigger a reload while the description
        // and the counter id are still the old ones.
        mSavingKey = true;
        app->CreateParam(KeyParamName(n, "_CODE"), code, ::GLOBAL, "", "");
        app->CreateParam(KeyParamName(n, "_RIGHTS"), rights, ::GLOBAL, "", "");
        app->CreateParam(KeyParamName(n, "_DESC"), description, ::GLOBAL, "", "");
        app->RegisterParamInt(KeyParamName(n, "_COUNTER_ID"), counterId, ::GLOBAL, "", "");
        mSavingKey = false;
    }
    app->PollLogAndParams();
    // A slot that held another card: that card lost its rights, and the new one starts from none.
    const bool slotHeldAKey = before.mNumber == n;
    const bool sameCard = slotHeldAKey && before.mCode == code;
    const std::string replaced =
        slotHeldAKey && !sameCard ? ", replacing the card (" + Masked(before.mCode) + ")" : std::string();
    // For the same card only the difference is logged. For a new card in slot 3 the comparison
    // starts from no rights, so all its granted rights appear as turned on.
    Logf(kLogKeyInfo, 0, "Key %d (%s) was programmed by %s%s: %s", n, Masked(code).c_str(), author.c_str(),
         replaced.c_str(), adminkeys::RightsChangeText(sameCard ? before.mRights : std::string(), rights).c_str());
    LoadKey(n);
    return 0;
}

int TAdminKeySystem::SetCurrentKey(int n, const std::string& rights, int32_t counterId, const std::string& description)
{
    Guard lock(mKeyMutex);
    const int saved = SaveKey(n, mCurrentKey.mCode, rights, counterId, description);
    if (saved != 0)
        return saved;
    // The card being programmed is usually present under a number other than n, and LoadKey looks
    // the present key up again only when the numbers match. Its new identity is therefore filled
    // in here.
    mCurrentKey.mNumber = n;
    mCurrentKey.mRights = rights;
    mCurrentKey.mCounterId = counterId;
    mCurrentKey.mDescription = description;
    return 0;
}

int TAdminKeySystem::DeleteKey(int n)
{
    if (n < 1 || n > kKeySlots)
        return 1;
    wsfwk_sdl2::TParamMan* params = game::Params();
    Guard lock(mKeyMutex);
    // The listener goes first, while the parameter it is attached to still exists. Only the
    // parameters are deleted below: mKeys keeps the record until LoadKey or ReloadKeys reads the
    // slot again.
    ForgetRightsWatch(n);
    if (!params)
        return 1;
    for (const char* suffix : kKeySuffixes) {
        // Looked up first, so that a value the cache has not seen yet is deleted from the store too.
        if (wsfwk_sdl2::TAppParam* p = NonNull(params->GetParam(KeyParamName(n, suffix), kKeyReadMask)))
            params->DeleteParam(p);
    }
    return 1;
}

int TAdminKeySystem::DeleteAllKeys()
{
    // The ten slots are cleared through the parameter manager first, which also drops their
    // listeners. The patterns below then work directly on the database.
    for (int n = 1; n <= kKeySlots; ++n)
        DeleteKey(n);
    if (!mpDBManager)
        return 1;
    const int failed = mpDBManager->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            int bad = 0;
            // A bare underscore in an SQL LIKE pattern matches any one character, hence the
            // backslashes. A failed pattern does not stop the following ones: bad counts the
            // failures, from 0 to 3.
            for (const char* pattern : {"KEY\\_%", "OWNER\\_KEY\\_%", "MASTER\\_KEY\\_%"})
                bad += p->DeleteParamsLike(pattern) != 0;
            return bad;
        },
        -1, mpDBManager->callerWaitMs.load());
    if (failed != 0)
        Logf(LOG_ERROR, 0, "Attendant keys: deleting the stored key parameters failed");
    else
        Logf(kLogKeyInfo, 0, "Attendant keys: every stored key was deleted");
    return 1;
}

// ---- action handlers ---------------------------------------------------------------------------

void TAdminKeySystem::OnRequestFullAccess()
{
    // The request changes no identity. Full access is given through GrantFullAccess.
    Logf(kLogKeyWarn, 0,
         "Full access requested through \"RequestOpenAdminMenuWithFullAccess\" refused: the request carries no "
         "verified PIN or key");
}

// The built-in identities have no card whose removal would end them, so closing the menu does it.
// A real card stays the current key until it is taken out.
void TAdminKeySystem::OnAttendantMenuClose()
{
    Guard lock(mKeyMutex);
    if (mCurrentKey.mCode == adminkeys::kFullAccessCode || mCurrentKey.mCode == adminkeys::kSingleAccessCode)
        KeyOut();
}

// The door state is weighed in MayBootstrapMasterKey when a key is looked up. Opening or closing
// the door does not change the identity of a key already present.
void TAdminKeySystem::OnLogicDoorOpen()
{
    mLogicDoorOpen = true;
}

void TAdminKeySystem::OnLogicDoorClose()
{
    mLogicDoorOpen = false;
}

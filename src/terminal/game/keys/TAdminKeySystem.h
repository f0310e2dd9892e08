#pragma once
// The attendant key system, module "AdminKeySystem1".
//
// Keys: the ID reader's events reach the module through its Ioctl; each key becomes a key code,
// is looked up among up to ten programmed keys (parameters KEY_n_CODE, KEY_n_RIGHTS, KEY_n_DESC and
// KEY_n_COUNTER_ID) and becomes the current identity with its rights, announced with
// "OnAdminKeyIn", "OnAdminKeyOut" and "HideAdminMenu". The operator menu asks IsAuthenticated and
// HasRight. Too many unknown keys in a row switch key detection off for a while.
//
// Money: the module keeps the attendant payout (its total and its split over the cashable and
// non-restricted credit), the handpay the station waits in, and the attendant pay-in being
// collected, and books them through the game client's ledger.
//
// What the station guards beyond the bare key logic:
//  - a station without programmed keys gives the first key full rights only while the meters are
//    clear (no money has come in yet) or the logic door is open;
//  - HasRight for the present identity answers false unless it is authenticated;
//  - the grace time after a key is pulled only follows an authenticated identity;
//  - full access is granted by GrantFullAccess, called by the path that checked a PIN, never by
//    the action "RequestOpenAdminMenuWithFullAccess", which any module may post;
//  - pay-ins and payout commits need an authenticated attendant or a trusted origin
//    (AttendantOrigin), pay-ins are capped by "ATTENDANT_MAX_PAYIN", and both log their origin;
//  - key codes appear in the log masked.
//
// Threads: Ioctl runs on the main thread (the application's event dispatch), the action handlers
// and the lock-out task on queue 0, the panels' calls on the main thread, and a change of a
// KEY_n_RIGHTS parameter on whichever thread changes it. The key identity is guarded by one
// recursive mutex; the money fields are used from the main thread (and the command queue's
// commands, which the main thread runs).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/app/TAppModule.h"
#include "game/credit/CreditArray.h"
#include "game/keys/AttendantOrigin.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/keys/IAdminKeyCommands.h"
#include "game/keys/TAdminKey.h"

class TAnyGameClient;
class TDBManager;
class THumanInputDevices;
class TCounterSystem;
class IAttendantLedger;
namespace wsfwk_sdl2 {
class TAppParam;
class TTimedTaskHandler;
} // namespace wsfwk_sdl2

class TAdminKeySystem : public wsfwk_sdl2::TAppModule, public IAdminKeyAccess, public IAdminKeyCommands {
public:
    static constexpr const char* ModuleName = "AdminKeySystem1";
    static constexpr int kKeySlots = 10;

    // KeyIn results.
    enum KeyInResult : int { KEY_REFUSED = -1, KEY_ACCEPTED = 0, KEY_UNKNOWN = 1, KEY_LOCKED_OUT = 2 };
    // Ioctl results.
    enum IoctlResult : int32_t { IOCTL_NOT_HANDLED = 0, IOCTL_HANDLED = 1, IOCTL_UNREADABLE = -1 };
    // Station locks of the game client's table the payouts use.
    static constexpr uint32_t kGeneralLock = 1;
    static constexpr uint32_t kHandpayLock = 3;
    // Attendant money types.
    static constexpr int32_t kCashableKeyMoney = 1002;
    static constexpr int32_t kNonRestrictedKeyMoney = 1009;
    // "Machine Paid External Bonus Win".
    static constexpr int32_t kExternalBonusMeter = 561;
    // Log levels of the key lines (user level 10 with the tag's byte).
    static constexpr int32_t kLogKeyInfo = 2563;
    static constexpr int32_t kLogKeyWarn = 2564;

    TAdminKeySystem();
    ~TAdminKeySystem() override;

    // ---- module ------------------------------------------------------------------------------
    // Finds "DBManager1", "GameClient1", "HID1" and "CounterSystem1" (-1 with nothing registered
    // when one is missing), loads the programmed keys, registers the parameters and the handlers.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // AIOCTL_HANDLE_SDL_EVENT with the ID reader's device events; IoctlResult.
    int32_t Ioctl(uint32_t code, uint64_t data) override;

    // ---- key identity ------------------------------------------------------------------------
    // Makes the code (with rights, for the PIN's single access) the current identity; KeyInResult.
    // "_FULL_ACCESS_" is refused here: GrantFullAccess is its only way in.
    int KeyIn(const std::string& code, const std::string& rights);
    void KeyOut();
    // A key read as bytes: the code of bytes 0..count. A programmed key present is taken out first.
    int OnKeyData(const uint8_t* bytes, int count);
    // A key delivered as a 64-bit value: the code of its six low bytes.
    int OnKeyCode(int kind, uint64_t value);
    // Full access for an attendant whose PIN (or key) the caller has checked; verifiedBy names the
    // check for the log. KeyInResult.
    int GrantFullAccess(const std::string& verifiedBy);

    // ---- programmed keys ---------------------------------------------------------------------
    int ReloadKeys();
    void LoadKey(int n);
    // 0 written; -1 for a blank code or a number outside 1..10.
    int SaveKey(int n, const std::string& code, const std::string& rights, int32_t counterId,
                const std::string& description);
    int SetCurrentKey(int n, const std::string& rights, int32_t counterId, const std::string& description);
    int DeleteKey(int n);
    // Deletes the key parameters of every station (KEY_%, OWNER_KEY_%, MASTER_KEY_%). 1.
    int DeleteAllKeys();

    // ---- queries -----------------------------------------------------------------------------
    virtual int32_t GetKeyNumber();
    std::string GetKeyId();
    std::string GetKeyName();
    // Who the present identity is, for logs and the parameters' change log: "Key 3 - Name" for a
    // programmed key (as the menu names it), the description alone for an access without a key
    // number (a PIN), "attendant" when there is nothing to name.
    std::string DescribeCurrentKey();
    // Who acts for an origin, as the money and operator lines name it: "key 3 (Name)" (", just
    // removed" within the keep-authenticated delay after the key was pulled), "command from 'X'",
    // "host link 'X'", "command file 'X' (owner Y)".
    std::string DescribeOrigin(const AttendantOrigin& origin);
    int32_t GetCurrentCounterId();
    // The access level of the present identity, as it was stored when it became present: 6 for full
    // access or a checked PIN, 2 for the first key learned as master key, else the level its
    // programming gives (kept with a programmed key as its counter id).
    int32_t GetKeyLevel() { return GetCurrentCounterId(); }
    // The description of the key removed last; "NO LAST KEY" before any removal.
    std::string GetLastKeyName();
    // The present identity's rights text (a removal leaves it as it was).
    std::string GetCurrentKeyRights();
    // The unprogrammed code the key programming panel now offers for programming: presenting it again
    // is not counted towards the unknown-key lock-out (any other unknown code is). "" for none.
    void SetProgrammingToken(const std::string& code);
    std::string GetKeyCode(int32_t number);
    std::string GetKeyDescription(int32_t number);
    std::string GetKeyRights(int32_t number);
    int32_t GetKeyCounterId(int32_t number);
    void SetKeyRights(int32_t number, const std::string& rights);
    int32_t FindKeyByCode(const std::string& code);
    // keyNumber 0: the present identity, only while it is authenticated; 1 to 10: the programmed
    // key's rights; anything else false.
    bool HasRight(int32_t position, int32_t keyNumber = 0);
    static bool CheckRight(const std::string& rights, int32_t position) { return adminkeys::CheckRight(rights, position); }
    // An authenticated identity is present; with grace also while an authenticated identity was
    // pulled no more than "ADMIN_KEEP_AUTHENTICATED_DELAY" ms ago.
    virtual bool IsAuthenticated(bool grace);
    // A copy of the present identity (for panels and tests).
    TAdminKey GetCurrentKey();
    // How many of the key slots hold a programmed key.
    int GetProgrammedKeyCount();

    // ---- handpay and attendant payout ----------------------------------------------------------
    int StartHandpay(int64_t amount, int32_t kind, const std::string& text) override;
    // Owed wins are kept in the station's parameter "HANDPAY_WINS_DUE" (one per line) until the
    // payout that books them clears it in its transaction.
    int StartWinHandpay(const credit::WinByHand& win, int32_t jackpotLevel = 0, int64_t shareCents = 0) override;
    // The credits of the owed wins waiting in the handpay (part of GetPayoutAmount).
    int64_t GetOwedWinCredits() const;
    // "PowerUP": owed wins a run left unpaid wait in the handpay again.
    void RestoreOwedWins();
    static constexpr const char* kOwedWinsParam = "HANDPAY_WINS_DUE";
    bool RemovedKeyMayUnlockStation() override;
    int64_t GetPayoutAmount() const { return mPayoutTotal; }
    const credit::CreditArray& GetPayoutCredits() const { return mPayoutCredits; }
    void ClearPayout();
    // amount -1: the whole cash-out amount. 0; -1 when the total would pass the cash-out amount.
    int AddPayoutAmount(int64_t amount);
    // Splits the total over cashable, then non-restricted credit. 0 ready; 1 cannot be split.
    int PreparePayout();
    void CancelPayout() override;
    // Pays the split, its parts in one transaction with also (may be empty). 0; -1 when the module
    // is disabled or the origin may not move money. A payout the database failed (nothing refused
    // it) keeps the handpay pending, so that it can be committed again. booking (may be null) is
    // told what became of the booking.
    int PayoutCommit(const AttendantOrigin& origin, const credit::JoinedWork& also = {},
                     credit::Booking* booking = nullptr);
    int PayoutCommit() { return PayoutCommit(AttendantOrigin::AttendantKey()); }
    bool IsHandpayPending() const override { return mHandpayPending; }
    const std::string& GetHandpayText() const { return mHandpayText; }
    int32_t GetHandpayKind() const { return mHandpayKind; }

    // ---- the command queue's calls (TAdminKeySystemCommands.cpp) ------------------------------
    // PayoutCommit for a command whose sender the queue found among the registered instances.
    credit::Booking CommitPayoutForCommand(const std::string& sender, const credit::JoinedWork& also = {}) override;
    // Reads the programmed keys' parameters from the database again and, only when every read was
    // answered, takes them over and looks the present key up again. A database that does not
    // answer leaves the keys held as they are (a station is never left without its keys). True when
    // taken over.
    bool RefreshKeys() override;
    // The PIN dialog's single access with the rights given to it.
    int GrantSingleAccess(const std::string& rights) override;

    // ---- attendant pay-in --------------------------------------------------------------------
    double GetPayinTotal() const { return mPayinTotal; }
    void ResetPayinTotal() { mPayinTotal = 0; }
    // Adds to the total, which stops at "ATTENDANT_MAX_PAYIN"; the new total.
    double AddPayinAmount(double amount);
    // Pays the collected total in as cashable credit. 0 (also when refused for lack of an
    // authenticated attendant); -1 nothing to pay in or the pay-in failed.
    int AttendantPayin();
    // Pays the amount in for the origin. 0 (also while the module is disabled); -1 for an amount of 0
    // or less, one above "ATTENDANT_MAX_PAYIN", an origin that may not move money or a failed pay-in.
    int AttendantPayinAmount(double amount, const AttendantOrigin& origin);

    // ---- action handlers (queue 0) -------------------------------------------------------------
    void OnRequestFullAccess();
    void OnAttendantMenuClose();
    void OnLogicDoorOpen();
    void OnLogicDoorClose();

private:
    struct RightsWatch {
        wsfwk_sdl2::TAppParam* param = nullptr;
        int id = 0;
    };

    static std::string KeyParamName(int n, const char* suffix);
    // By value: the present identity, whose code the caller may pass, changes on the way.
    int KeyInChecked(std::string code, std::string rights);
    // The present identity looked up again after its record changed (caller holds mKeyMutex).
    int LookUpCurrentAgain();
    bool HasProgrammedKey() const;
    // Whether a station without programmed keys may hand the first key full rights now.
    bool MayBootstrapMasterKey() const;
    void AnnounceKeyIn();
    void EndLockout();
    void OnKeyRightsChanged(int n);
    void ForgetRightsWatch(int n);
    // The ledger's attendant bookings, or null (logged).
    IAttendantLedger* Ledger();
    credit::CreditArray PlayerCredits();
    // Whether the origin may move money now; logs a refusal.
    bool MayMoveMoney(const AttendantOrigin& origin, const char* what);
    void SetStationLock(uint32_t id, bool locked);
    // Books a pay-in the caller has checked and announces the credits it brought.
    int BookPayin(double amount, const AttendantOrigin& origin);
    // A win owed to the player and paid by the attendant (StartWinHandpay).
    struct OwedWin {
        credit::WinByHand win;
        int32_t jackpotLevel = 0;
        int64_t shareCents = 0;
    };
    static std::string OwedWinsText(const std::vector<OwedWin>& wins);
    static std::vector<OwedWin> ParseOwedWins(const std::string& text);
    // Writes the owed wins to the database and waits for it (bounded); false when not known stored.
    bool StoreOwedWins();
    // The handpay waits for the owed wins: lock, pending, its text and "DoHandpayJP".
    void ShowOwedHandpay();

    int64_t mWrongKeyCount = 0;
    std::string mProgrammingToken;   // under mKeyMutex
    TAnyGameClient* mpGameClient = nullptr;
    TDBManager* mpDBManager = nullptr;
    THumanInputDevices* mpHumanInputDevices = nullptr;
    TCounterSystem* mpCounterSystem = nullptr;
    std::string mHandpayText;
    int32_t mHandpayKind = 0;
    int64_t mLockTimeSec = 100;
    int64_t mLoginsAllowed = 8;
    int64_t mMaxPayin = 0;
    std::atomic<int64_t> mCloseMenuOnKeyOut{1};   // followed by a listener on any thread
    int64_t mKeepAuthenticatedMs = 3500;
    uint32_t mKeyOutTicks = 0;
    bool mKeyOutSeen = false;
    int64_t mPayoutTotal = 0;   // the split's credits and the owed wins' together
    credit::CreditArray mPayoutCredits;
    std::vector<OwedWin> mOwedWins;   // main thread
    double mPayinTotal = 0;
    TAdminKey mCurrentKey;
    TAdminKey mPreviousKey;
    TAdminKey mKeys[kKeySlots];
    bool mHandpayPending = false;
    RightsWatch mRightsWatchers[kKeySlots];

    std::recursive_mutex mKeyMutex;   // the identities, the programmed keys and the counters above
    // SaveKey and RefreshKeys load the keys themselves once every value is in place.
    std::atomic<bool> mSavingKey{false};
    bool mReloading = false;   // ReloadKeys looks the present key up once, at its end
    bool mLookingUpAgain = false;   // LookUpCurrentAgain runs: the card did not move
    std::atomic<bool> mLogicDoorOpen{false};
    // Deferred work checks it: the module may be gone by the time the main thread runs it.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    bool mLoaded = false;
    wsfwk_sdl2::TAppParam* mCloseMenuParam = nullptr;
    int mCloseMenuListener = 0;
    wsfwk_sdl2::TTimedTaskHandler* mLockoutTask = nullptr;   // owned by the task queue while queued
};

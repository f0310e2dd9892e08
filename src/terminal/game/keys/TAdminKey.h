#pragma once
// One attendant key identity: a programmed key, a built-in access identity (full access from the
// operator menu, single access from its PIN dialog), the master identity of a station without
// programmed keys, an unknown key, or none. Its rights are a text with one character per
// AdminRight position, 'y' granted and anything else refused.
#include <cstdint>
#include <string>

// The positions of a rights text and the operator function each guards.
enum AdminRight : int32_t {
    AR_PAY_IN = 1,
    AR_PAY_OUT = 2,
    AR_GAMES_HISTORY = 3,
    AR_PERIODIC_COUNTER = 4,
    AR_LIFETIME_COUNTER = 5,
    AR_RESET_PERIODIC_COUNTER = 6,
    AR_COUPOLA = 7,
    AR_PLATFORMS = 8,
    AR_POWER_OPTIONS = 9,
    AR_MONEY_COLLECT_MODE = 10,
    AR_WIN_JACKPOT_RESET = 11,
    AR_COUNT_JACKPOT_RESET = 12,
    AR_GAME_CONTINUE = 13,
    AR_UNLOCK_STATION = 14,
    AR_EVENT_LOG = 15,
    AR_PARAM_CHANGES_LOG = 16,
    AR_OLD_GAMES_LOG = 17,
    AR_CREDITS = 18,
    AR_MONEY = 19,
    AR_PB_TOTALS_LOG = 20,
    AR_TOTALS_LOG = 21,
    AR_PLAYBOARD_SETUP = 22,
    AR_MACHINE_SETUP = 23,
    AR_GAME_SETUP_PRESETS = 24,
    AR_GAME_CONTROL = 25,
    AR_SAS_SETUP = 26,
    AR_TOUCH_CALIBRATION = 27,
    AR_JACKPOT_SETUP = 28,
    AR_KEY_PROGRAM = 29,
    AR_PROGRAM_MASTER_KEY = 30,
    AR_GAME_CONTROL_PANEL = 32,
    AR_STATISTICS = 33,
    AR_REMOTE_ASSISTANCE = 34,
    AR_REMOTE_ASSISTANCE_2 = 35,
    AR_HOPPER_RECYCLER = 36,
    AR_COINS = 37,
    AR_BONUS_SPIN_SETUP = 39,
    AR_PAYMENT = 41,
    AR_HOPPER_EMPTY_ACTION = 42,
    AR_BILLS = 43,
    AR_GAME_SETUP_ADVANCED = 44,
    AR_GAME_CONTINUE_CUPOLA = 45,
    AR_PANIC = 46,
    AR_RAM_CLEAR = 47,
};

namespace adminkeys {

constexpr int kRightsLength = 51;
// Every position but 46 ("Panic", which no built-in identity grants).
extern const char* const kFullRights;
// What an unknown key may see: positions 1 to 4, 8, 9, 11, 14, 15, 17 to 19, 27, 34 and 35.
extern const char* const kUserRights;
// A blank record: positions 48 to 50 only.
extern const char* const kBlankRights;

// Codes of the built-in identities, and the code of no key.
extern const char* const kFullAccessCode;     // "_FULL_ACCESS_"
extern const char* const kSingleAccessCode;   // "_SINGLE_ACCESS_"
extern const char* const kNoKeyCode;          // "NO_KEY"

// One right as the key permissions panel shows it: its switch's message id and English caption
// and its cell in the panel's grid (column 0 to 3, row 0 to 12). Positions 0, 31, 38, 40 and 48 to
// 50 have no switch. Positions 25 and 32 share the caption "Game Control" but are two rights.
struct RightRow {
    int32_t position;
    int32_t messageId;   // 0: a fixed caption that is never translated ("RAM CLEAR")
    const char* english;
    const char* suffix;  // appended after the looked-up text (" 1", " 2"), or ""
    int column;
    int row;
};
// The 44 switches in the panel's creation order, which is also the order the keyboard steps through.
extern const RightRow kRightRows[44];
// The row of a position, or null for a position without a switch.
const RightRow* FindRight(int32_t position);

// The caption the key-permission panel shows for a position (English, with its suffix); empty for
// a position without one.
std::string RightCaption(int32_t position);

// True when position is 0 or more, inside the text and 'y' there.
bool CheckRight(const std::string& rights, int32_t position);

// Which rights a change of a rights text turned on and which off, by their captions in position
// order ("right 47" for a position without one): "rights on: Payment, Bills; off: Coins", with
// "none" for an empty side, or "rights unchanged".
std::string RightsChangeText(const std::string& before, const std::string& after);

} // namespace adminkeys

struct TAdminKey {
    // Numbers that are not a programmed key's 1 to 10.
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kUnknownOrMaster = -2;
    static constexpr int32_t kBuiltIn = 9;

    int32_t mNumber = kNone;
    std::string mCode = adminkeys::kNoKeyCode;
    std::string mRights = adminkeys::kBlankRights;
    std::string mDescription = "NO KEY PRESENT";
    int32_t mCounterId = 0;

    // The operator menu's "_FULL_ACCESS_" identity.
    static TAdminKey FullAccess();
    // The PIN dialog's "_SINGLE_ACCESS_" identity with the PIN's rights.
    static TAdminKey SingleAccess(const std::string& rights);
    // The first key of a station without programmed keys.
    static TAdminKey Master(const std::string& code);
    // A key no programmed key matches.
    static TAdminKey Unknown(const std::string& code);

    bool HasRight(int32_t position) const { return adminkeys::CheckRight(mRights, position); }
    // A programmed key, a built-in access identity or the master identity; an unknown key and
    // no key are not.
    bool IsAuthenticated() const;
};

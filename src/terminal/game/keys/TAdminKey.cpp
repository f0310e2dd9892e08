/*
 * Holds the rights model of attendant keys and builds the identities that are not programmed keys.
 * A rights string has one character per position, and kRightRows gives a position its caption.
 * CheckRight reads one position, and RightsChangeText compares two strings through it to word a
 * change. The TAdminKey factories pair a code with one of the rights constants, and
 * IsAuthenticated later judges the identity by its number and, for one number, by those rights.
 */
#include "game/keys/TAdminKey.h"

#include <algorithm>

namespace adminkeys {

// The index in these strings is the right's position, so inserting or dropping a character shifts
// every right after it. This one also serves as the master key's mark in IsAuthenticated, and its
// single 'n' stands fifth from the end.
const char* const kFullRights = "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyy";
const char* const kUserRights = "nyyyynnnyynynnyynyyynnnnnnnynnnnnnyynnnnnnnnnnnnnnn";
const char* const kBlankRights = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnyyy";

// Reserved words in place of reader codes; they contain no '-', and MaskKeyCode lets them through
// unmasked.
const char* const kFullAccessCode = "_FULL_ACCESS_";
const char* const kSingleAccessCode = "_SINGLE_ACCESS_";
const char* const kNoKeyCode = "NO_KEY";

// Creation order: column 0, column 1, column 2, column 3 top to bottom, then 39, 45, 46, 47 as the
// panel makes them.
const RightRow kRightRows[44] = {
    {AR_PAY_IN, 637, "PayIN", "", 0, 0},
    {AR_PAY_OUT, 639, "PayOUT", "", 0, 1},
    {AR_GAMES_HISTORY, 1752, "View games history", "", 0, 2},
    {AR_PERIODIC_COUNTER, 601, "Periodic Counter", "", 0, 3},
    {AR_RESET_PERIODIC_COUNTER, 1753, "Reset Periodic Counter", "", 0, 4},
    {AR_LIFETIME_COUNTER, 602, "Lifetime Counter", "", 0, 5},
    {AR_COUPOLA, 1754, "Cupola open/close", "", 0, 6},
    {AR_POWER_OPTIONS, 1755, "Power options", "", 0, 7},
    {AR_MONEY_COLLECT_MODE, 1528, "Money Collect Mode", "", 0, 8},
    {AR_WIN_JACKPOT_RESET, 1756, "Win Jackpot reset", "", 0, 9},
    {AR_COUNT_JACKPOT_RESET, 1757, "Count Jackpot reset", "", 0, 10},
    {AR_GAME_CONTINUE, 1758, "Game Continue", "", 1, 1},
    {AR_PLATFORMS, 1712, "Platforms", "", 1, 2},
    {AR_UNLOCK_STATION, 759, "Unlock station", "", 1, 3},
    {AR_EVENT_LOG, 908, "Event log", "", 1, 4},
    {AR_PARAM_CHANGES_LOG, 1759, "Param Changes log", "", 1, 5},
    {AR_OLD_GAMES_LOG, 924, "Old Games log", "", 1, 6},
    {AR_CREDITS, 616, "Credits", "", 1, 7},
    {AR_MONEY, 617, "Money", "", 1, 8},
    {AR_PB_TOTALS_LOG, 1760, "PB Totals log", "", 1, 9},
    {AR_TOTALS_LOG, 943, "Totals log", "", 1, 10},
    {AR_PLAYBOARD_SETUP, 922, "Playboard Setup", "", 2, 0},
    {AR_MACHINE_SETUP, 921, "Gaming Machine Setup", "", 2, 1},
    {AR_PAYMENT, 1591, "Payment", "", 2, 2},
    {AR_BILLS, 1761, "Bills", "", 2, 3},
    {AR_COINS, 1762, "Coins", "", 2, 4},
    {AR_HOPPER_RECYCLER, 1763, "Hopper/Recycler control", "", 2, 5},
    {AR_HOPPER_EMPTY_ACTION, 1764, "Hopper empty action", "", 2, 6},
    {AR_GAME_SETUP_PRESETS, 1765, "Game Setup Presets", "", 2, 7},
    {AR_GAME_SETUP_ADVANCED, 1766, "Game Setup Advanced", "", 2, 8},
    {AR_GAME_CONTROL, 623, "Game Control", "", 2, 9},
    {AR_SAS_SETUP, 670, "SAS Setup", "", 2, 10},
    {AR_TOUCH_CALIBRATION, 672, "Touch Calibration", "", 3, 0},
    {AR_JACKPOT_SETUP, 674, "Jackpot Setup", "", 3, 1},
    {AR_KEY_PROGRAM, 626, "Key program", "", 3, 2},
    {AR_PROGRAM_MASTER_KEY, 1767, "Program MasterKey", "", 3, 3},
    {AR_GAME_CONTROL_PANEL, 623, "Game Control", "", 3, 5},
    {AR_STATISTICS, 624, "Statistics", "", 3, 6},
    {AR_REMOTE_ASSISTANCE, 1769, "Request remote Assistance", " 1", 3, 7},
    {AR_REMOTE_ASSISTANCE_2, 1769, "Request remote Assistance", " 2", 3, 8},
    {AR_BONUS_SPIN_SETUP, 678, "Bonus Spin Setup", "", 3, 9},
    {AR_GAME_CONTINUE_CUPOLA, 1770, "Game Continue (cupola confirm)", "", 1, 0},
    {AR_PANIC, 1793, "Panic", "", 3, 12},
    {AR_RAM_CLEAR, 0, "RAM CLEAR", "", 3, 11},
};

// Linear search returning a pointer into the static table, which the caller must not free; null
// when no row has the position.
const RightRow* FindRight(int32_t position)
{
    for (const RightRow& row : kRightRows)
        if (row.position == position)
            return &row;
    return nullptr;
}

// The suffix separates rows that share a text, giving "Request remote Assistance 1" and "Request
// remote Assistance 2"; an unknown position gives an empty string, which RightsChangeText relies
// on.
std::string RightCaption(int32_t position)
{
    const RightRow* row = FindRight(position);
    return row != nullptr ? std::string(row->english) + row->suffix : std::string();
}

bool CheckRight(const std::string& rights, int32_t position)
{
    // The sign is tested before the cast, since a negative position would become a huge size_t. A
    // position past the end of a short string is denied, as is any character but a lowercase 'y'.
    return position >= 0 && static_cast<size_t>(position) < rights.size() && rights[position] == 'y';
}

std::string RightsChangeText(const std::string& before, const std::string& after)
{
    std::string on, off;
    // Running to the longer length catches rights lost or gained at the tail; positions one string
    // lacks count as not granted, so "y" against "yn" is unchanged.
    const size_t length = std::max(before.size(), after.size());
    for (size_t p = 0; p < length; ++p) {
        const int32_t position = static_cast<int32_t>(p);
        const bool was = CheckRight(before, position);
        if (was == CheckRight(after, position))
            continue;
        std::string caption = RightCaption(position);
        // A granted position without a table row is still reported, by its number.
        if (caption.empty())
            caption = "right " + std::to_string(position);
        // A differing position that was granted before has been taken away, so it goes to the off
        // list.
        std::string& side = was ? off : on;
        side += (side.empty() ? "" : ", ") + caption;
    }
    if (on.empty() && off.empty())
        return "rights unchanged";
    // Gaining only the Credits right reads "rights on: Credits; off: none".
    return "rights on: " + (on.empty() ? std::string("none") : on) +
           "; off: " + (off.empty() ? std::string("none") : off);
}

} // namespace adminkeys

TAdminKey TAdminKey::FullAccess()
{
    TAdminKey k;
    k.mNumber = kBuiltIn;
    k.mCode = adminkeys::kFullAccessCode;
    k.mRights = adminkeys::kFullRights;
    k.mDescription = "RootKey";
    k.mCounterId = 6;
    return k;
}

// With empty rights the substr(13) of the 15-character code leaves "S_", which holds no 'y', so
// CheckRight refuses every position.
TAdminKey TAdminKey::SingleAccess(const std::string& rights)
{
    TAdminKey k;
    k.mNumber = kBuiltIn;
    k.mCode = adminkeys::kSingleAccessCode;
    // Without the PIN's rights the identity takes the code's tail, which grants nothing.
    k.mRights = rights.empty() ? k.mCode.substr(13) : rights;
    k.mDescription = "Single Access";
    k.mCounterId = 6;
    return k;
}

TAdminKey TAdminKey::Master(const std::string& code)
{
    TAdminKey k;
    k.mNumber = kUnknownOrMaster;
    k.mCode = code;
    k.mRights = adminkeys::kFullRights;
    k.mDescription = "Master Key";
    k.mCounterId = 2;
    return k;
}

// Carries the same number as a master key; only the lesser rights keep IsAuthenticated from
// accepting it.
TAdminKey TAdminKey::Unknown(const std::string& code)
{
    TAdminKey k;
    k.mNumber = kUnknownOrMaster;
    k.mCode = code;
    k.mRights = adminkeys::kUserRights;
    k.mDescription = "User Key";
    k.mCounterId = -2;
    return k;
}

bool TAdminKey::IsAuthenticated() const
{
    // Master and unknown keys share a number, so the whole rights string must equal kFullRights; a
    // master key whose rights differ in one character no longer passes.
    return mNumber > 0 || (mNumber == kUnknownOrMaster && mRights == adminkeys::kFullRights);
}

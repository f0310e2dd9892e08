#include "game/keys/TAdminKey.h"

namespace adminkeys {

const char* const kFullRights = "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyy";
const char* const kUserRights = "nyyyynnnyynynnyynyyynnnnnnnynnnnnnyynnnnnnnnnnnnnnn";
const char* const kBlankRights = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnyyy";

const char* const kFullAccessCode = "_FULL_ACCESS_";
const char* const kSingleAccessCode = "_SINGLE_ACCESS_";
const char* const kNoKeyCode = "NO_KEY";

const char* RightCaption(int32_t position)
{
    switch (position) {
    case AR_PAY_IN: return "PayIN";
    case AR_PAY_OUT: return "PayOUT";
    case AR_GAMES_HISTORY: return "View games history";
    case AR_PERIODIC_COUNTER: return "Periodic Counter";
    case AR_LIFETIME_COUNTER: return "Lifetime Counter";
    case AR_RESET_PERIODIC_COUNTER: return "Reset Periodic Counter";
    case AR_COUPOLA: return "Coupola open/close";
    case AR_PLATFORMS: return "Platforms";
    case AR_POWER_OPTIONS: return "Power options";
    case AR_MONEY_COLLECT_MODE: return "Money Colect Mode";
    case AR_WIN_JACKPOT_RESET: return "Win Jackpot reset";
    case AR_COUNT_JACKPOT_RESET: return "Count Jackpot reset";
    case AR_GAME_CONTINUE: return "Game Continue";
    case AR_UNLOCK_STATION: return "Unlock station";
    case AR_EVENT_LOG: return "Event log";
    case AR_PARAM_CHANGES_LOG: return "Param Changes log";
    case AR_OLD_GAMES_LOG: return "Old Games log";
    case AR_CREDITS: return "Credits";
    case AR_MONEY: return "Money";
    case AR_PB_TOTALS_LOG: return "PB Totals log";
    case AR_TOTALS_LOG: return "Totals log";
    case AR_PLAYBOARD_SETUP: return "Playboard Setup";
    case AR_MACHINE_SETUP: return "Gaming Machine Setup";
    case AR_GAME_SETUP_PRESETS: return "Game Setup Presets";
    case AR_GAME_CONTROL: return "Game Control";
    case AR_SAS_SETUP: return "SAS Setup";
    case AR_TOUCH_CALIBRATION: return "Touch Calibration";
    case AR_JACKPOT_SETUP: return "Jackpot Setup";
    case AR_KEY_PROGRAM: return "Key program";
    case AR_PROGRAM_MASTER_KEY: return "Program MasterKey";
    case AR_STATISTICS: return "Statistics";
    case AR_REMOTE_ASSISTANCE: return "Request remote Assistance";
    case AR_HOPPER_RECYCLER: return "Hopper/Recycler control";
    case AR_COINS: return "Coins";
    case AR_BONUS_SPIN_SETUP: return "Bonus Spin Setup";
    case AR_PAYMENT: return "Payment";
    case AR_HOPPER_EMPTY_ACTION: return "Hopper empty action";
    case AR_BILLS: return "Bills";
    case AR_GAME_SETUP_ADVANCED: return "Game Setup Advanced";
    case AR_GAME_CONTINUE_CUPOLA: return "Game Coninue (cupola confirm)";
    case AR_PANIC: return "Panic";
    case AR_RAM_CLEAR: return "RAM CLEAR";
    default: return "";
    }
}

bool CheckRight(const std::string& rights, int32_t position)
{
    return position >= 0 && static_cast<size_t>(position) < rights.size() && rights[position] == 'y';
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
    return mNumber > 0 || (mNumber == kUnknownOrMaster && mRights == adminkeys::kFullRights);
}

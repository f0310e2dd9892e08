/*
 * Base of the station application: it marks the critical parameters, reads the backup document,
 * and ties the TILT, restart and online-link events to the client locks. The constructor has to
 * run before modules create parameters, and Init then sets up the TILT lock, the link listeners
 * and the periodic disk sync. The locks are reached through GetClientLocks at each use, and every
 * lock step is skipped while it returns null. A TILT requested before Init is remembered in a flag
 * and applied once its lock exists.
 */
#include "app/TStandaloneApplication.h"

#include "app/ParamMasks.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TAsyncTimedTaskHandler.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/CommandRunner.h"

#include <json/json.h>

#include <fstream>

using wsfwk_sdl2::TAppParam;

using station::kReadCacheGlobalWriteGlobal;

namespace {

// Built once during static initialization, so an application object must not be constructed from
// another file's static initializer, where the list could still be empty. The loop adds
// BILL_1_VALUE to BILL_14_VALUE.
const std::vector<std::string> kCriticalNames = [] {
    std::vector<std::string> names = {
        "ADMIN_KEY_PORT", "ADMIN_KEY_TYPE", "AFT_ASSET_NUMBER", "AFT_BONUS_ENABLED", "AFT_INHOUSE_ENABLED",
        "AFT_IN_LIMIT", "AFT_MAX_PAY_OUT", "AFT_NONRESTRICTED_ENABLED", "AFT_RESTRICTED_ENABLED", "AFT_SUPPORTED",
        "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "ALLOW_INDIVISIBLE_DENOMINATIONS", "ALLOW_PARTIAL_PAYOUT",
        "ALLOW_PAYIN_BY_ATTENDANT", "ATTENDANT_MAX_PAYIN"};
    for (int i = 1; i <= 14; ++i)
        names.push_back("BILL_" + std::to_string(i) + "_VALUE");
    const char* rest[] = {
        "BILL_ACCEPT_BANKNOTES", "BILL_ACCEPT_TICKETS", "BILL_ACC_PORT", "BILL_ACC_TYPE", "BILL_CREDIT_TO_CURRENCY",
        "BILL_CURRENCY", "BILL_CURRENCY_TO_CREDIT", "BRXV6_BUTTON_LIGHTS_MAX_PWM", "BRXV6_ILLUMINATION_MAX_PWM",
        "BRXV6_SEMAPHORE_MAX_PWM", "CLOSE_ADMIN_MENU_ON_KEY_OUT", "DEMO", "DENOMINATION_MODE", "DO_INTEGRITY_CHECK",
        "GAMES_ORDER", "IOBOARD_PORT", "IOBOARD_TYPE", "JACKPOT_AUTO_RESET", "JACKPOT_CONTROLLER", "JACKPOT_DB_SRV",
        "JACKPOT_ENABLE", "JURISDICTION", "LOCK_IF_BIG_DOOR_OPEN", "LOCK_IF_DEPOSIT_BOX_DOOR_OPEN",
        "LOCK_IF_LOGIC_DOOR_OPEN", "LOCK_IF_MECHANICAL_COUNTERS_ERROR", "LOCK_IF_ONLINE_COMMUNICATION_ERROR",
        "LOCK_IF_SMALL_DOOR_OPEN", "MACHINE_LOCATION", "MACHINE_OWNER", "MAX_BET_CENTS", "MAX_CREDITS",
        "MAX_WIN_LIMIT", "MCNT_CENTRAL_ENABLE", "MCNT_DIVISOR", "ONLINE_SYSTEM_ADDRESS", "ONLINE_SYSTEM_PORT",
        "ONLINE_SYSTEM_TYPE", "PAYOUT_BUTTON_DISABLED", "PAYOUT_FORCE_HANDPAY_TRESHOLD_CENTS", "PAY_IN_ALARM",
        "PAY_OUT_ALARM", "RESTRICTED_TICKET_TXT", "SAS_CASHOUT_PRIORITY", "SAS_TIME_CONTROL", "SEMAPHORE_MODE",
        "SEMAPHORE_TYPE", "SHOW_MAIN_BALANCE_IN_CREDIT", "TICKET_ADDRESS_1", "TICKET_ADDRESS_2",
        "TICKET_EXPIRATION", "TICKET_IN_LIMIT", "TICKET_LOCATION", "TICKET_OUT_LIMIT", "TICKET_PORT",
        "TICKET_PRINT_HANDPAY_RECEIPT", "TICKET_PROMO_PRINT", "TICKET_PROMO_REDEMPTION", "TICKET_REDEMPTION",
        "TICKET_TYPE", "TICKET_VALIDATION", "TICKET_VALIDATION_TYPE", "VIRTUAL_CREDIT_COEFF_1",
        "VIRTUAL_CREDIT_COEFF_2", "VIRTUAL_CREDIT_COEFF_3"};
    names.insert(names.end(), std::begin(rest), std::end(rest));
    return names;
}();

} // namespace

const std::vector<std::string>& TStandaloneApplication::CriticalNames() { return kCriticalNames; }

// A missing or unreadable backup file is not an error: the document stays null and GetBackupText
// then answers false for every member.
TStandaloneApplication::TStandaloneApplication(const std::string& backupDocumentPath)
    : mpBackupDocument(std::make_unique<Json::Value>())
{
    // Before any module creates its parameters: only parameters created after this are marked.
    TAppParam::ReportedNames.insert(kCriticalNames.begin(), kCriticalNames.end());

    std::ifstream file(backupDocumentPath);
    if (!file.is_open())
        return;
    Json::CharReaderBuilder reader;
    reader["allowComments"] = true;
    std::string errors;
    Json::Value document;
    // Parsed into a local value and moved over only on success, so a broken file cannot leave half
    // a document behind.
    if (Json::parseFromStream(reader, file, &document, &errors))
        *mpBackupDocument = std::move(document);
}

TStandaloneApplication::~TStandaloneApplication()
{
    // The task exists only if Init ran. It is stopped and joined before its object is released.
    if (mpDiskSyncTask) {
        mpDiskSyncTask->StopAndJoin();
        mpDiskSyncTask.reset();
    }
}

// Gives only members stored as JSON strings: a member holding the number 5 answers false, not "5".
// On false the caller's text is left unchanged.
bool TStandaloneApplication::GetBackupText(const std::string& member, std::string& text) const
{
    const Json::Value& document = *mpBackupDocument;
    // The object test comes first because isMember may not be called on an array or a plain value.
    if (!document.isObject() || !document.isMember(member))
        return false;
    const Json::Value& value = document[member];
    if (!value.isString())
        return false;
    text = value.asString();
    return true;
}

// An application without client locks keeps this null; one that has them overrides it, and the
// lock steps in this class take effect.
TLocks* TStandaloneApplication::GetClientLocks() { return nullptr; }

int32_t TStandaloneApplication::Init()
{
    GetOrSet("JURISDICTION", "NONE", "Jurisdiction",
             "Jurisdiction name for configuration restriction (NONE, DEFAULT, PANAMA,..)", kReadCacheGlobalWriteGlobal,
             true);
    WatchParam("JURISDICTION");

    if (TLocks* locks = GetClientLocks()) {
        locks->AddGroup(kTiltGroupLevel, "Tilt group", kTiltGroupId, TLocks::ADD_REPLACE, "OnGroupTiltLock", nullptr);
        // The group has to be added before it can be fetched by its level and given the TILT lock.
        if (TLocks* group = locks->GetGroup(kTiltGroupLevel)) {
            group->AddLock(1, kTiltLockId, TLocks::ADD_REPLACE, "TILT lock!!!", 339, "Gaming machine is in TILT.",
                           "OnClientTiltLock", nullptr);
            // Only a restart clears a TILT.
            group->SetUnlockCondition(kTiltLockId, [] { return false; });
        }
        // Catches up on a RequestTilt made before this point. It must follow AddLock, since the
        // lock id is defined only there.
        if (mTiltRequested)
            locks->Lock(kTiltLockId);
    }

    AddActionListener("SAS_LinkDown",
                      new wsfwk_sdl2::TahMember<TStandaloneApplication>(this, &TStandaloneApplication::OnSASLinkDown),
                      wsfwk_sdl2::AHT_MAIN);
    AddActionListener("SAS_LinkUp",
                      new wsfwk_sdl2::TahMember<TStandaloneApplication>(this, &TStandaloneApplication::OnSASLinkUp),
                      wsfwk_sdl2::AHT_MAIN);

    // A repeated Init keeps the task already running. It repeats forever, so the destructor is the
    // place that ends it.
    if (!mpDiskSyncTask)
        mpDiskSyncTask = std::make_unique<wsfwk_sdl2::TAsyncTimedTaskHandler>(
            [] { MyUtils::Commands().Sync(); }, kDiskSyncPeriodMs, wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
            "async task: disk sync", true, false);
    return 0;
}

// Works before and after Init: the flag lets Init apply an early request, while the direct call
// locks at once when the locks are there. Nothing in this class clears the flag. The reason goes
// to the log; the lock keeps its own fixed text.
void TStandaloneApplication::RequestTilt(const std::string& reason)
{
    Logf(LOG_ERROR, 0, "TILT: %s", reason.c_str());
    mTiltRequested = true;
    if (TLocks* locks = GetClientLocks())
        locks->Lock(kTiltLockId);
}

void TStandaloneApplication::OnRestartRequired()
{
    if (TLocks* locks = GetClientLocks())
        locks->Lock(kRestartRequiredLockId);
}

void TStandaloneApplication::OnRestartNoLongerRequired()
{
    TLocks* locks = GetClientLocks();
    // Asks first whether the lock is set, so that the log line below is written only when a lock
    // is really lifted.
    if (locks == nullptr || !locks->IsLocked(kRestartRequiredLockId))
        return;
    Logf(LOG_INFO, 0, "Restart no longer required: every watched setting is again the one the station plays with");
    locks->Unlock(kRestartRequiredLockId);
}

void TStandaloneApplication::OnSASLinkDown()
{
    // The setting is fetched at each loss of the link, not kept from start-up. With its default of
    // "0", or with no parameter at all, the station plays on without a lock.
    TAppParam* lockIfDown = GetOrSet("LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", "Lock If Online Communication Down",
                                     "Should the station be locked if communication with the online system is lost. "
                                     "1-YES, 0-NO",
                                     kReadCacheGlobalWriteGlobal, true);
    if (lockIfDown == nullptr || lockIfDown->AsInt(0) == 0)
        return;
    if (TLocks* locks = GetClientLocks())
        locks->Lock(kOnlineSystemDownLockId);
}

// Unlocks without looking at the setting. If it was 1 when the link went down and has since been
// changed to 0, the lock must still go when the link returns.
void TStandaloneApplication::OnSASLinkUp()
{
    if (TLocks* locks = GetClientLocks())
        locks->Unlock(kOnlineSystemDownLockId);
}

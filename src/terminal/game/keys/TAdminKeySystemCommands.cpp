// What the station's command queue asks of the attendant key system: the handpay confirmation of
// a registered sender, the reload of the programmed keys, and the PIN dialog's single access.
#include "game/keys/TAdminKeySystem.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "game/keys/TAdminKey.h"

#include <map>

namespace {

constexpr int kKeyReadMask = ::CACHE | ::GLOBAL;
const char* const kKeySuffixes[] = {"_CODE", "_RIGHTS", "_DESC", "_COUNTER_ID"};

wsfwk_sdl2::TAppParam* NonNull(wsfwk_sdl2::TAppParam* p)
{
    return p == &wsfwk_sdl2::TAppParam::NullParam ? nullptr : p;
}

} // namespace

int TAdminKeySystem::CommitPayoutForCommand(const std::string& sender)
{
    return PayoutCommit(AttendantOrigin::RegisteredCommand(sender));
}

int TAdminKeySystem::GrantSingleAccess(const std::string& rights) { return KeyIn(adminkeys::kSingleAccessCode, rights); }

bool TAdminKeySystem::RefreshKeys()
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    if (mpDBManager == nullptr || params == nullptr)
        return false;
    // One read of everything stored for the station first: the keys held are replaced only when
    // the database answered, so a lost connection never leaves the station without its keys.
    const std::string own = params->GetOwnId();
    TaskResult<int> read = mpDBManager->ExecuteChecked<TGameDBSrv, int>(
        [own](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            std::map<std::string, Parameter> stored;
            return p->LoadParamsForClient(own, stored);
        },
        -1, mpDBManager->callerWaitMs.load());
    if (read.Outcome() != TaskOutcome::Committed || read.Value() < 0) {
        Logf(LOG_ERROR, 0, "Attendant keys: the stored keys could not be read (%s); the keys held stay",
             TaskOutcomeName(read.Outcome()));
        return false;
    }
    for (int n = 1; n <= kKeySlots; ++n)
        for (const char* suffix : kKeySuffixes)
            if (wsfwk_sdl2::TAppParam* p = NonNull(params->GetParam(KeyParamName(n, suffix), kKeyReadMask)))
                p->Reload();
    ReloadKeys();
    Logf(kLogKeyInfo, 0, "Attendant keys: reloaded from the database");
    return true;
}

// What the station's command queue asks of the attendant key system: the handpay confirmation of
// a registered sender, the reload of the programmed keys, and the PIN dialog's single access.
#include "game/keys/TAdminKeySystem.h"

#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "game/keys/TAdminKey.h"
#include "game/keys/TAdminKeySystemPrivate.h"

#include <map>
#include <mutex>
#include <string>

using adminkeys::Guard;
using adminkeys::kKeyReadMask;
using adminkeys::kKeySuffixes;
using adminkeys::NonNull;

credit::Booking TAdminKeySystem::CommitPayoutForCommand(const std::string& sender, const credit::JoinedWork& also)
{
    credit::Booking booking;
    PayoutCommit(AttendantOrigin::RegisteredCommand(sender), also, &booking);
    return booking;
}

int TAdminKeySystem::GrantSingleAccess(const std::string& rights) { return KeyIn(adminkeys::kSingleAccessCode, rights); }

bool TAdminKeySystem::RefreshKeys()
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    if (!mpDBManager || !params)
        return false;
    // Every value first: nothing changes unless the database answered them all.
    std::map<std::string, Parameter> stored;
    const unsigned waitMs = mpDBManager->callerWaitMs.load();
    for (int n = 1; n <= kKeySlots; ++n) {
        for (const char* suffix : kKeySuffixes) {
            const std::string name = KeyParamName(n, suffix);
            bool known = false;
            Parameter answer = dbparams::GetSpecificParam(*mpDBManager, Parameter::GlobalId(), name, waitMs, &known);
            if (!known) {
                Logf(LOG_ERROR, 0, "Attendant keys: %s could not be read; the keys held stay in force", name.c_str());
                return false;
            }
            stored.emplace(name, answer);
        }
    }
    Guard lock(mKeyMutex);
    mSavingKey = true;   // the keys are loaded once, below, with all their values in place
    for (int n = 1; n <= kKeySlots; ++n) {
        for (const char* suffix : kKeySuffixes) {
            const std::string name = KeyParamName(n, suffix);
            const Parameter& answer = stored.at(name);
            const bool has = !answer.IsNull() && answer.GetId() == Parameter::GlobalId();
            wsfwk_sdl2::TAppParam* cached = NonNull(params->GetParamFromCache(name, kKeyReadMask, false));
            if (cached && has) {
                // Taken over as the stored value: nothing is written back.
                cached->BeginUpdate();
                cached->SetValue(answer.GetValue());
                cached->MarkStored();
                cached->EndUpdate();
            } else if (cached) {
                if (std::string(suffix) == "_RIGHTS")
                    ForgetRightsWatch(n);
                params->RemoveParam(cached);
            } else if (has) {
                params->GetParam(name, kKeyReadMask);
            }
        }
    }
    mSavingKey = false;
    ReloadKeys();
    Logf(kLogKeyInfo, 0, "Attendant keys read again from the database");
    return true;
}

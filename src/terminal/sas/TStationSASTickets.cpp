// The station's writes of the ticketing side's parameters: each row is written before the caller
// goes on (not left to the batched store), and the print queue's new text of a cash-out by ticket
// is written inside the pay-out's own transaction, so the money leaves the credit only together
// with the tickets that pay it.
#include "db/RollbackTransaction.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "game/GameServices.h"
#include "sas/TStationSAS.h"

namespace {
// These flags go with each row written here; a secret parameter gets one more bit in
// TicketParamFlags.
constexpr int64_t kTicketStateFlags = 11;

// Asks the application whether it holds the parameter as a secret and, if so, adds
// kSetParamSecret, so that rewriting the row passes the mark on. Without an application, or for an
// unknown or null parameter, only the base flags are returned.
int64_t TicketParamFlags(wsfwk_sdl2::TApplication* app, const std::string& name)
{
    wsfwk_sdl2::TAppParam* param = app != nullptr ? app->GetParam(name, 15) : nullptr;
    const bool secret = param != nullptr && !param->IsNull() && param->IsSecret();
    return kTicketStateFlags | (secret ? TGameDBSrv::kSetParamSecret : 0);
}
} // namespace

// Runs inside a database task on the connection object that ExecuteSync passes in. The row is
// keyed by the station's own ID, so an empty ID is a failure and not a write under a blank key.
// The memory copy is left alone: callers refresh it after the task has succeeded.
bool TStationSAS::WriteTicketParamRow(TGameDBSrv* p, const std::string& name, const std::string& value)
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    const std::string station = params != nullptr ? params->GetOwnId() : std::string();
    if (p == nullptr || station.empty())
        return false;
    return p->_SetParam(station, "NOCHANGELOG", name, value, "", "", TicketParamFlags(App(), name), false).stored;
}

// Call this only for a value the database has accepted. With a known station ID the value goes to
// the parameter manager under that ID, otherwise to the module's own CreateParam.
void TStationSAS::CacheTicketParam(const std::string& name, const std::string& value)
{
    wsfwk_sdl2::TParamMan* params = game::Params();
    if (params != nullptr && !params->GetOwnId().empty())
        params->CreateParam(params->GetOwnId(), name, value, true, "", "", true);
    else
        CreateParam(name, value, true, 0);
}

bool TStationSAS::StoreParamNow(const std::string& name, const std::string& value)
{
    // Without a database manager or a parameter manager the base class does the storing.
    if (mpDBManager == nullptr || game::Params() == nullptr)
        return TSASModule::StoreParamNow(name, value);
    const bool stored = mpDBManager->ExecuteSync<TGameDBSrv, bool>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return WriteTicketParamRow(p, name, value);
        },
        false);
    if (!stored) {
        Logf(sas::kLogError, 0, "SAS ERROR: parameter %s could not be stored", name.c_str());
        return false;
    }
    // Memory follows the database: after a failed write the old value stays in use and the caller
    // gets false.
    CacheTicketParam(name, value);
    return true;
}

bool TStationSAS::StoreParamsNow(const std::vector<std::pair<std::string, std::string>>& values)
{
    if (mpDBManager == nullptr || game::Params() == nullptr)
        return TSASModule::StoreParamsNow(values);
    const bool stored = mpDBManager->ExecuteSync<TGameDBSrv, bool>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            // The rows stand or fall together. If the second of three fails, the exception rolls
            // back the first, and the cache loop below is not reached for any of them.
            for (const auto& [name, value] : values)
                if (!WriteTicketParamRow(p, name, value))
                    throw RollbackTransaction("parameter " + name + " not written");
            return true;
        },
        false);
    if (!stored) {
        Logf(sas::kLogError, 0, "SAS ERROR: %zu parameters could not be stored together", values.size());
        return false;
    }
    for (const auto& [name, value] : values)
        CacheTicketParam(name, value);
    return true;
}

// Gives the pay-out a piece of work to run within its transaction, or an empty one when there is
// no text to join or no database to write to. The name and text are taken now and copied into the
// lambda, so the work writes the queue as it stood at this call. The lambda also holds this, so
// the station must outlive it.
credit::JoinedWork TStationSAS::TicketPayOutJoinedWork()
{
    const std::pair<std::string, std::string> join = GetTicketPayOutJoin();
    if (join.first.empty() || mpDBManager == nullptr || game::Params() == nullptr)
        return {};
    TDBManager* db = mpDBManager;
    return [this, db, join](int64_t) {
        const bool stored = db->ExecuteSync<TGameDBSrv, bool>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return WriteTicketParamRow(p, join.first, join.second);
            },
            false);
        // Without its tickets the pay-out does not happen.
        if (!stored)
            throw RollbackTransaction("the print queue could not be written with the ticket pay-out");
    };
}

#include "db/TDBEventHandler.h"

#include "db/LogText.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"

#include <algorithm>
#include <set>

namespace {

const std::set<std::string>& GuardedCommands()
{
    static const std::set<std::string> names{
        "PAYIN", "PAYOUT", "HANDPAY_CONFIRM", "HANDPAY_CANCEL",          // money
        "LOCK", "UNLOCK", "REQUEST_RESART", "REQUEST_RESTART",           // locks
        "OPEN_MENU_WITH_PIN", "RESET_MECHANICAL_CTG", "REFRESH_KEYS",    // menu, meters, keys
        "RESTART", "SHUTDOWN", "ENABLE_FORCED_WRITE_DB", "DISABLE_FORCED_WRITE_DB",
    };
    return names;
}

} // namespace

bool TDBEventHandler::IsGuardedCommand(const std::string& name) { return GuardedCommands().count(name) != 0; }

bool TDBEventHandler::IsMoneyCommand(const std::string& name)
{
    return name == "PAYIN" || name == "PAYOUT" || name == "HANDPAY_CONFIRM" || name == "HANDPAY_CANCEL";
}

void TDBEventHandler::OnDBEvent(TGameDBSrv* provider, const std::string& name, int /*count*/)
{
    if (name.size() >= 8 && name.compare(0, 7, "NEW_CMD") == 0) {
        // Whatever id the event carries, the station fetches its own commands (the procedure
        // answers the group's and the global ones too).
        ProcessCommands(provider, gApplication ? gApplication->GetAppId() : std::string(), mLogNewCommands);
        return;
    }
    Logf(LOG_WARN, 0, "Unknown event received from DB (%s)!", dblog::Printable(name).c_str());
}

uint64_t TDBEventHandler::ProcessCommands(TGameDBSrv* provider, const std::string& clientId, bool log)
{
    if (!provider) return 0;
    auto entry = mLastCommandIds.find(clientId);
    if (entry == mLastCommandIds.end()) {
        Parameter last = provider->_GetParamForIP(clientId, "LAST_DB_COMMAND", 0);
        int64_t start = (!last.IsNull() && last.GetId() == clientId) ? last.AsInt(0) : -1;
        entry = mLastCommandIds.emplace(clientId, start).first;
    }
    const int64_t lastId = entry->second;
    std::vector<DBCommand> rows;
    provider->GetCommands(clientId, lastId, rows);
    if (rows.empty()) return 0;

    const int64_t newest = rows.back().id;
    if (newest > lastId)
        entry->second = newest;
    else
        Logf(LOG_WARN, 0, "Next command ID returned is not newer than the previous one! (%ld vs %ld)",
             static_cast<long>(lastId), static_cast<long>(newest));

    // The sender check needs the database, so it is made here and its answer travels with the row.
    const size_t bar = clientId.find('_');
    const std::string group = bar == std::string::npos ? clientId : clientId.substr(0, bar);
    std::vector<FetchedCommand> fetched;
    fetched.reserve(rows.size());
    std::map<std::string, bool> known;
    for (DBCommand& row : rows) {
        FetchedCommand f{std::move(row), Refusal::None};
        const std::string& to = f.command.for_;
        if (to != clientId && to != group && to != "GLOBAL") {
            f.refusal = Refusal::NotAddressed;
        } else if (IsGuardedCommand(f.command.name)) {
            auto k = known.find(f.command.from);
            if (k == known.end()) {
                std::vector<TGameDBSrv::Instance> senders;
                if (!f.command.from.empty()) provider->FindInstances(f.command.from, senders);
                const bool registered = std::any_of(senders.begin(), senders.end(), [&](const TGameDBSrv::Instance& i) {
                    return i.ID == f.command.from;
                });
                k = known.emplace(f.command.from, registered).first;
            }
            if (!k->second) f.refusal = Refusal::UnknownSender;
        }
        fetched.push_back(std::move(f));
    }
    const uint64_t count = fetched.size();
    if (gApplication) {
        gApplication->Defer([this, fetched = std::move(fetched), clientId, log]() { RunCommands(fetched, clientId, log); },
                            false, false);
    } else {
        RunCommands(fetched, clientId, log);
    }
    return count;
}

void TDBEventHandler::RunCommands(const std::vector<FetchedCommand>& rows, const std::string& clientId, bool log)
{
    for (const FetchedCommand& row : rows) {
        // Parameters stay out of the log: a command may carry a PIN.
        if (log) Logf(LOG_SILENT, 0, "New command in DB: %s", row.command.ToLogString().c_str());
        if (row.refusal == Refusal::UnknownSender) {
            Logf(LOG_WARN, 0, "Refused command %s: sender '%s' is not a registered instance",
                 row.command.ToLogString().c_str(), dblog::Printable(row.command.from).c_str());
            continue;
        }
        if (row.refusal == Refusal::NotAddressed) {
            Logf(LOG_WARN, 0, "Refused command %s: addressed to '%s', not to this station",
                 row.command.ToLogString().c_str(), dblog::Printable(row.command.for_).c_str());
            continue;
        }
        if (IsMoneyCommand(row.command.name))
            Logf(LOG_INFO, 0, "Money command %s (amount %ld) from sender '%s'",
                 dblog::Printable(row.command.name).c_str(), static_cast<long>(row.command.GetParamInt()),
                 dblog::Printable(row.command.from).c_str());
        try {
            OnDBCommand(row.command, clientId);
        } catch (...) {
            Logf(LOG_WARN, 0, "Something went wrong executing command %s!", row.command.ToLogString().c_str());
        }
    }
}

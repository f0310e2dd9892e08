/*
 * Takes queued commands from the database in two halves. ProcessCommands does all the work that
 * needs the provider: it finds the client's position in the queue, picks up open money commands,
 * and has CheckRows attach a refusal and a settle flag to each row. RunCommands later acts on
 * those stored answers without a provider, logging refused rows and passing the others to
 * OnDBCommand. Between calls the object keeps the last id per client, the money ids already handed
 * out and whether recovery has been done.
 */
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

// These four names must also stay in GuardedCommands: CheckRows looks up the sender of guarded
// names only, so a name listed just here would be marked and run as money without a sender check.
bool TDBEventHandler::IsMoneyCommand(const std::string& name)
{
    return name == "PAYIN" || name == "PAYOUT" || name == "HANDPAY_CONFIRM" || name == "HANDPAY_CANCEL";
}

void TDBEventHandler::OnDBEvent(TGameDBSrv* provider, const std::string& name, int /*count*/)
{
    // "NEW_CMD1" passes, while the bare seven-character "NEW_CMD" falls through to the warning.
    if (name.size() >= 8 && name.compare(0, 7, "NEW_CMD") == 0) {
        // Whatever id the event carries, the station fetches its own commands (the procedure
        // answers the group's and the global ones too).
        ProcessCommands(provider, gApplication ? gApplication->GetAppId() : std::string(), mLogNewCommands);
        return;
    }
    Logf(LOG_WARN, 0, "Unknown event received from DB (%s)!", dblog::Printable(name).c_str());
}

uint64_t TDBEventHandler::ProcessCommands(TGameDBSrv* provider, const std::string& clientId, bool log, bool recover)
{
    if (!provider) return 0;
    auto entry = mLastCommandIds.find(clientId);
    if (entry == mLastCommandIds.end()) {
        Parameter last = provider->_GetParamForIP(clientId, "LAST_DB_COMMAND", 0);
        // The stored position counts only if it was saved under exactly this client id; otherwise
        // the start is -1, below any id from 0 up. The parameter is read once per client, and
        // later calls go by the map entry.
        int64_t start = (!last.IsNull() && last.GetId() == clientId) ? last.AsInt(0) : -1;
        entry = mLastCommandIds.emplace(clientId, start).first;
    }
    std::vector<FetchedCommand> fetched;
    if (recover && !mRecovered) {
        // Money commands an earlier run took and did not settle (it stopped before, or the
        // database failed their booking): they run again, and their booking settles them once.
        std::vector<DBCommand> open;
        if (provider->GetOpenMoneyCommands(clientId, open) >= 0) {
            // Set only after a successful query, so a failed one is repeated at the next call with
            // recover.
            mRecovered = true;
            // The open commands can include ones this run has marked itself and already passed on;
            // without this filter they would run twice.
            open.erase(std::remove_if(open.begin(), open.end(),
                                      [this](const DBCommand& c) { return mMoneyHandedOut.count(c.id) != 0; }),
                       open.end());
            // Their mark already exists, and CheckRows opens none for recovered rows, so the flag
            // is set here. CheckRows clears it again for a refused one.
            for (DBCommand& c : open)
                c.settles = true;
            fetched = CheckRows(provider, clientId, open, true);
        }
    }
    const int64_t lastId = entry->second;
    std::vector<DBCommand> rows;
    provider->GetCommands(clientId, lastId, rows);
    if (!rows.empty()) {
        // Takes the last row as the newest, so the rows must come in ascending id order. With
        // lastId 40 and rows 41, 42 and 45 the position becomes 45; it is never moved back.
        const int64_t newest = rows.back().id;
        if (newest > lastId)
            entry->second = newest;
        else
            Logf(LOG_WARN, 0, "Next command ID returned is not newer than the previous one! (%ld vs %ld)",
                 static_cast<long>(lastId), static_cast<long>(newest));
    }
    std::vector<FetchedCommand> fresh = CheckRows(provider, clientId, rows, false);
    // CheckRows moves the commands out of rows but leaves its size alone. Refused rows are
    // counted, recovered ones are not.
    const uint64_t count = rows.size();
    for (FetchedCommand& f : fresh)
        fetched.push_back(std::move(f));
    if (fetched.empty()) return 0;
    // Must come before the hand-over below, which moves fetched away.
    for (const FetchedCommand& f : fetched)
        if (f.command.settles) mMoneyHandedOut.insert(f.command.id);
    if (gApplication) {
        // The closure owns the rows and a copy of the client id, as it may run after this call has
        // returned. It also holds this, so the handler must outlive the deferred call.
        gApplication->Defer([this, fetched = std::move(fetched), clientId, log]() { RunCommands(fetched, clientId, log); },
                            false, false);
    } else {
        RunCommands(fetched, clientId, log);
    }
    return count;
}

std::vector<TDBEventHandler::FetchedCommand> TDBEventHandler::CheckRows(TGameDBSrv* provider,
                                                                        const std::string& clientId,
                                                                        std::vector<DBCommand>& rows, bool recovered)
{
    // The sender check needs the database, so it is made here and its answer travels with the row.
    const size_t bar = clientId.find('_');
    // "CASHDESK_5" gives the group "CASHDESK"; an id without an underscore is its own group.
    const std::string group = bar == std::string::npos ? clientId : clientId.substr(0, bar);
    std::vector<FetchedCommand> fetched;
    fetched.reserve(rows.size());
    // Remembers the answer per sender for this call, so several guarded commands from one sender
    // cost one lookup.
    std::map<std::string, bool> known;
    for (DBCommand& row : rows) {
        FetchedCommand f{std::move(row), Refusal::None, recovered};
        const std::string& to = f.command.for_;
        if (to != clientId && to != group && to != "GLOBAL") {
            f.refusal = Refusal::NotAddressed;
        } else if (IsGuardedCommand(f.command.name)) {
            auto k = known.find(f.command.from);
            if (k == known.end()) {
                std::vector<TGameDBSrv::Instance> senders;
                // An empty sender is not looked up; the list stays empty and the command is
                // refused.
                if (!f.command.from.empty()) provider->FindInstances(f.command.from, senders);
                const bool registered = std::any_of(senders.begin(), senders.end(), [&](const TGameDBSrv::Instance& i) {
                    return i.ID == f.command.from;
                });
                k = known.emplace(f.command.from, registered).first;
            }
            if (!k->second) f.refusal = Refusal::UnknownSender;
        }
        if (IsMoneyCommand(f.command.name) && f.command.id >= 0) {
            // The mark goes into the fetch's own transaction (this task's): the command is never
            // taken without it. A refused one is settled as refused; it never runs.
            if (f.refusal != Refusal::None) {
                provider->SettleMoneyCommand(f.command.id, clientId, cmdsettle::kRefusedSender, 0, recovered);
                f.command.settles = false;
            } else if (!recovered) {
                const int opened = provider->OpenMoneyCommand(f.command.id, clientId);
                // Only an answer of 1 means the mark was made. With any other the command still
                // runs, but with settles false, so its id is not remembered as handed out.
                f.command.settles = opened == 1;
                if (opened != 1)
                    Logf(LOG_ERROR, 0,
                         "Money command %s could not be marked as taken (%d): it is booked without its mark, and "
                         "a stop before its booking would lose it",
                         f.command.ToLogString().c_str(), opened);
            }
        }
        fetched.push_back(std::move(f));
    }
    return fetched;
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
            Logf(LOG_INFO, 0, "Money command %s (amount %ld) from sender '%s'%s",
                 dblog::Printable(row.command.name).c_str(), static_cast<long>(row.command.GetParamInt()),
                 dblog::Printable(row.command.from).c_str(),
                 row.recovered ? ", taken before the last stop and not settled: run now" : "");
        // An exception ends only the command that threw it; the rows after it still run.
        try {
            OnDBCommand(row.command, clientId);
        } catch (...) {
            Logf(LOG_WARN, 0, "Something went wrong executing command %s!", row.command.ToLogString().c_str());
        }
    }
}

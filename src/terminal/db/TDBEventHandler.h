#pragma once
// Turns the database's "NEW_CMD..." events into fetching the station's new commands from the
// command queue and running each of them, in queue order, on the main thread through OnDBCommand.
//
// Threads: OnDBEvent and ProcessCommands run on the DB thread (inside a task); the commands run
// later on the main thread with its deferred calls.
#include "db/DBCommand.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class TGameDBSrv;

class TDBEventHandler {
public:
    TDBEventHandler() = default;
    virtual ~TDBEventHandler() = default;

    // Runs one command; 1 when handled. This base handles nothing. Main thread.
    virtual int OnDBCommand(const DBCommand& command, const std::string& clientId) { return 0; }
    // The provider's event callback: a name of more than 7 characters that begins with "NEW_CMD"
    // fetches the station's commands; any other name is logged and ignored. DB thread.
    virtual void OnDBEvent(TGameDBSrv* provider, const std::string& name, int count);

    // Fetches the client's commands after the last one fetched in this run (the first time after
    // "LAST_DB_COMMAND") and hands them to the main thread. Returns the number fetched. DB thread.
    // In the same transaction as the fetch, every money command taken is marked open (or, refused
    // already, settled), so that the fetch and that mark cannot be separated. With recover (once a
    // run, when the station takes money again after its start) the money commands an earlier run
    // took and left open go first, oldest first.
    uint64_t ProcessCommands(TGameDBSrv* provider, const std::string& clientId, bool log, bool recover = false);

    // Commands that move money, lock or unlock, open the menu, reset meters or keys, restart,
    // power off or switch forced writes: they run only when their sender is a registered instance.
    // Senders and addressees are compared byte for byte here: the database ignores trailing blanks
    // when it compares text, so "CASHDESK_5 " would pass its own comparison as "CASHDESK_5".
    static bool IsGuardedCommand(const std::string& name);
    // Commands that move money; each is logged with its sender.
    static bool IsMoneyCommand(const std::string& name);

    // Last command id fetched per client id in this run.
    const std::map<std::string, int64_t>& LastCommandIds() const { return mLastCommandIds; }

protected:
    std::map<std::string, int64_t> mLastCommandIds;
    bool mLogNewCommands = true;
    // Money commands handed to the main thread in this run (their ids): a recovery never hands one
    // out a second time. DB thread.
    std::set<int64_t> mMoneyHandedOut;
    bool mRecovered = false;

private:
    enum class Refusal {
        None,
        UnknownSender,   // a guarded command from a sender that is not exactly a registered instance
        NotAddressed,    // addressed to neither this station, its group nor GLOBAL, byte for byte
    };
    struct FetchedCommand {
        DBCommand command;
        Refusal refusal = Refusal::None;
        bool recovered = false;   // taken by an earlier run and left open
    };
    // The sender and addressee checks of the rows; refused money commands are settled as such.
    std::vector<FetchedCommand> CheckRows(TGameDBSrv* provider, const std::string& clientId,
                                          std::vector<DBCommand>& rows, bool recovered);
    // Main thread: runs the fetched commands one after the other.
    void RunCommands(const std::vector<FetchedCommand>& rows, const std::string& clientId, bool log);
};

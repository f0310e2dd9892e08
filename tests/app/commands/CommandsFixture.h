/*
 * Lets a test run commands against a whole station and then compare everything its neighbours were
 * asked as one ordered list of text lines. CommandApp owns the journal and passes a reference to
 * it to the ledger inside its client and to its menu, so calls to different neighbours keep their
 * order relative to each other. RecordingKeySystem is not a member of CommandApp: a test creates
 * it on the application's journal and registers it as a module. Public fields choose the answers
 * the neighbours give and have to be set before the command that reads them.
 */
#pragma once
// A stand-alone station for the command tests: a game client with its real lock table over a
// ledger that records its attendant bookings, an attendant key system that records the handpay
// and key calls, and a menu that records the PIN requests. Parameters live in memory.
#include "app/TStandaloneApplication.h"
#include "drv/console/IMenuPinOpener.h"
#include "fwk/base/TLogManager.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/keys/IAdminKeyCommands.h"
#include "game/credit/IAttendantLedger.h"
#include "support/game/RecordingBalanceManager.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace commandtest {

// What the station's neighbours were asked, in order, one line per call.
struct Journal {
    // Not guarded by a mutex, unlike CommandApp's log lines, so it must be written and read from
    // one thread at a time.
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
};

class CommandLedger : public stationtest::RecordingBalanceManager, public IAttendantLedger {
public:
    explicit CommandLedger(Journal& journal) : mJournal(journal) {}
    int64_t GetCashoutAmount(bool) override { return cashout; }
    // Reports success with 0 and leaves the joined work uncalled, unlike PayIN.
    int64_t PayOUT(int32_t moneyType, int64_t amount, int32_t, const credit::JoinedWork&) override
    {
        mJournal.Add("payout " + std::to_string(moneyType) + " " + std::to_string(amount));
        return 0;
    }
    int64_t PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                  const credit::JoinedWork& also) override
    {
        char line[96];
        // Two fixed decimals keep the text comparable as a whole: money 25 with type 1002 and
        // confirm 1 reads "payin 1002 25.00 1".
        std::snprintf(line, sizeof line, "payin %d %.2f %d%s", moneyType, money, confirm, forced ? " forced" : "");
        mJournal.Add(line);
        // The credits are filled in even when payinResult is a refusal, so a caller has to go by
        // the returned result.
        if (creditsOut != nullptr)
            *creditsOut = creditsAssigned;
        // Joined work belongs to a booking that succeeded: a refusal skips it, and so does an
        // empty function.
        if (payinResult == 0 && also)
            also(creditsAssigned);
        return payinResult;
    }
    bool IsLedgerLoaded() const override { return loaded; }
    int64_t cashout = 0;
    int64_t creditsAssigned = 0;
    // 0 books the payin; another value, such as -4, is returned as the refusal.
    int64_t payinResult = 0;
    bool loaded = true;

private:
    Journal& mJournal;
};

class CommandClient : public TAnyGameClient {
public:
    explicit CommandClient(Journal& journal) : ledger(journal) {}
    bool IsGameInError() override { return false; }
    int64_t GetStraightUpWin() override { return 0; }
    void ClearAllBets() override {}
    // The ledger is a member, so the pointer is borrowed and lasts only as long as this client.
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    CommandLedger ledger;
};

// Keeps one bit of handpay state: StartHandpay sets pending, CommitPayoutForCommand and
// CancelPayout clear it. That is why a cancel followed by a confirm can be tested without a real
// payout.
class RecordingKeySystem : public wsfwk_sdl2::TAppModule, public IAdminKeyAccess, public IAdminKeyCommands {
public:
    explicit RecordingKeySystem(Journal& journal) : mJournal(journal) {}
    int32_t Load(void*) override { return 0; }
    int StartHandpay(int64_t amount, int32_t kind, const std::string& text) override
    {
        // The quotes make an empty text visible: amount 0, kind 1 and no text give "handpay 0 1
        // ''".
        mJournal.Add("handpay " + std::to_string(amount) + " " + std::to_string(kind) + " '" + text + "'");
        pending = true;
        return 1;
    }
    bool RemovedKeyMayUnlockStation() override { return false; }
    bool IsHandpayPending() const override { return pending; }
    credit::Booking CommitPayoutForCommand(const std::string& sender, const credit::JoinedWork&) override
    {
        mJournal.Add("commit " + sender);
        pending = false;
        credit::Booking booked;
        booked.end = credit::Booking::End::Booked;
        booked.result = 0;
        return booked;
    }
    void CancelPayout() override
    {
        mJournal.Add("cancel");
        pending = false;
    }
    bool RefreshKeys() override
    {
        mJournal.Add("refresh keys");
        return refreshSucceeds;
    }
    int GrantSingleAccess(const std::string& rights) override
    {
        mJournal.Add("single access " + rights);
        return 0;
    }
    bool pending = false;
    bool refreshSucceeds = true;

private:
    Journal& mJournal;
};

class RecordingMenu : public IMenuPinOpener {
public:
    explicit RecordingMenu(Journal& journal) : mJournal(journal) {}
    void OpenMenuWithPin(const std::string& pin, const std::string& rights, const PinRequestOrigin& origin) override
    {
        // The PIN is kept in plain text so a test can prove it arrived. The journal is separate
        // from the application log, where the PIN must not appear.
        mJournal.Add("menu " + pin + " " + rights + " from " + origin.Describe());
    }

private:
    Journal& mJournal;
};

class CommandApp : public TStandaloneApplication {
public:
    // The default backup path leads nowhere, so checksums come from the package files unless a
    // test passes a document of its own.
    explicit CommandApp(const std::string& logPath, const std::string& backup = "/nonexistent/backup.chk")
        : TStandaloneApplication(backup), client(journal), menu(journal)
    {
        Open(logPath, nullptr, nullptr, false);
        client.Load(nullptr);   // the client's lock table
    }
    ~CommandApp() override
    {
        // Thread and log are stopped in the destructor body because client, mLog and the other
        // members are destroyed right after it.
        JoinDrawThread();
        Close();
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }
    TAnyGameClient* GetGameClient() override { return withClient ? &client : nullptr; }
    TLocks* GetClientLocks() override { return withClient ? &client.GetLocks() : nullptr; }
    IMenuPinOpener* GetMenuPinOpener() override { return withMenu ? &menu : nullptr; }
    // An empty entry is only passed on. The lock ends before the base class is called, so that
    // code never runs with mLogMutex held.
    void OnWriteLog(const wsfwk_sdl2::TLogEntryPtr& entry, int remaining) override
    {
        if (entry) {
            std::lock_guard<std::mutex> lock(mLogMutex);
            mLog.emplace_back(entry->level, entry->text);
        }
        TStandaloneApplication::OnWriteLog(entry, remaining);
    }
    // The lines logged so far with their levels.
    std::vector<std::pair<int32_t, std::string>> Log()
    {
        // Polling comes before locking: OnWriteLog takes the same mutex, which is not recursive,
        // so an entry delivered on this thread during the poll would deadlock under the lock.
        wsfwk_sdl2::TLogManager::Poll();
        std::lock_guard<std::mutex> lock(mLogMutex);
        return mLog;
    }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    int LogCount(const std::string& part)
    {
        int n = 0;
        for (const auto& line : Log())
            n += line.second.find(part) != std::string::npos;
        return n;
    }

    // Declared ahead of client and menu because both keep a reference to it; members are built in
    // this order and destroyed in reverse.
    Journal journal;
    CommandClient client;
    RecordingMenu menu;
    bool withClient = true;
    bool withMenu = true;

private:
    std::mutex mLogMutex;
    std::vector<std::pair<int32_t, std::string>> mLog;
};

} // namespace commandtest

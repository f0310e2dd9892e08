#pragma once
// The application base of a stand-alone player station, between the database-backed application
// and the station's concrete application: the process-wide set of critical parameter names whose
// stored changes are announced to the casino host, the checksum backup document, the tilt group
// and TILT lock in the game client's lock table, the reaction to the casino host's link going down
// and coming back, the "Restart required lock" while a watched parameter waits for a restart, and
// a thread that flushes the file system every five seconds.
//
// Threads: construction, Init and the SAS link handlers run on the main thread;
// OnRestartRequired and OnRestartNoLongerRequired on whichever thread changed the watched
// parameter; the disk sync task on its own thread ("async_async task: disk sync").
#include "db/TDBApplication.h"

#include <memory>
#include <string>
#include <vector>

namespace Json {
class Value;
}
namespace wsfwk_sdl2 {
class TAsyncTimedTaskHandler;
}
namespace credit {
struct Booking;
}
class IMenuPinOpener;
class TAnyGameClient;
class TLocks;

class TStandaloneApplication : public TDBApplication {
public:
    static constexpr const char* kBackupDocumentPath = "/var/BRX/backup.chk";
    static constexpr uint32_t kTiltLockId = 17;
    static constexpr uint32_t kTiltGroupId = 5000;
    static constexpr int kTiltGroupLevel = 17;
    static constexpr uint32_t kOnlineSystemLockId = 18;
    static constexpr uint32_t kOnlineSystemDownLockId = 19;
    static constexpr uint32_t kRestartRequiredLockId = 30;
    static constexpr uint32_t kDiskSyncPeriodMs = 5000;

    // Reads the checksum backup document from the path (the installation's by default).
    explicit TStandaloneApplication(const std::string& backupDocumentPath = kBackupDocumentPath);
    ~TStandaloneApplication() override;

    // The end of the start-up: "JURISDICTION" (watched), the tilt group and TILT lock, the SAS link
    // handlers and the disk sync thread. Always 0.
    int32_t Init() override;

    // The station's commands of the command queue, after the database application's own: 1 when
    // the command is one of them (StationCommands.cpp). Main thread.
    int OnDBCommand(const DBCommand& command, const std::string& clientId) override;
    // The money type of a remote pay-in: the text's leading decimal digits, 0 without any.
    static uint32_t ParseMoneyType(const std::string& text);
    // The GUI module that opens the operator menu behind a PIN; none here.
    virtual IMenuPinOpener* GetMenuPinOpener() { return nullptr; }

    // ---- CORE package checksum (CoreChecksum.cpp); on the calling thread, which they block ----
    // One check as "DO_INTEGRITY_CHECK" says: 2 stores the current checksum and switches to 1,
    // 1 compares it with the stored one, anything else checks nothing. Posts "OnIntegrityCheck".
    // 1, or 0 when the check failed.
    int OnIntegrityCheck();
    // The CORE package's checksum, computed afresh (the backup document's entry for the package
    // wins when it is a checksum); empty without a package.
    virtual std::string GetCoreChecksum();
    // The current checksum becomes the accepted one ("MD5_CORE").
    virtual void StoreCoreChecksum();
    // 1 when the current checksum is the accepted one, else 0 ("CoreChecksumFailed"). A checksum
    // other than the last seen one ("MD5_LAST") is noted in "MD5_changes.log".
    virtual int CheckCoreChecksum();
    virtual void StoreFurtherChecksums() {}
    virtual void AfterChecksumsStored() {}
    virtual int OnIntegrityCheckSkipped() { return 1; }
    const std::string& GetCurrentCoreChecksum() const { return mCurrentCoreChecksum; }
    void SetCurrentCoreChecksum(const std::string& checksum) { mCurrentCoreChecksum = checksum; }
    // Where the packages lie ("./packages", relative to the working directory).
    void SetPackagesDir(const std::string& dir) { mPackagesDir = dir; }
    // Locks the "Restart required lock" of the game client.
    virtual void OnRestartRequired();
    // Releases it: every watched value is again the one the station plays with.
    virtual void OnRestartNoLongerRequired();
    // The game client module; none here.
    virtual TAnyGameClient* GetGameClient() { return nullptr; }
    // The game client's lock table; none without a game client.
    virtual TLocks* GetClientLocks();
    void OnWatchedParamChanged() override { OnRestartRequired(); }
    void OnWatchedParamsApplied() override { OnRestartNoLongerRequired(); }

    // Sets the TILT lock now when it exists, else as soon as Init has added it. The reason is logged.
    void RequestTilt(const std::string& reason);
    bool IsTiltRequested() const { return mTiltRequested; }

    // The 94 names whose parameters are marked critical.
    static const std::vector<std::string>& CriticalNames();
    // The checksum backup document (null when the file is missing or is no JSON).
    const Json::Value& GetBackupDocument() const { return *mpBackupDocument; }
    // The string member of the backup document when it is an object that has it.
    bool GetBackupText(const std::string& member, std::string& text) const;
    bool IsDiskSyncRunning() const { return mpDiskSyncTask != nullptr; }

protected:
    void OnSASLinkDown();
    void OnSASLinkUp();
    // The money commands: each settles its command exactly once (TDBApplication::SettlementWork).
    void RemotePayin(const DBCommand& command, const std::string& clientId);
    void ConfirmHandpay(const DBCommand& command, const std::string& clientId);
    // Settles a money command after its booking: a booking's own transaction settled a booked
    // one; a refused one is settled as refused; one the database failed stays open.
    void SettleAfter(const DBCommand& command, const std::string& clientId, const credit::Booking& booking,
                     bool settledBefore);
    // Appends the line about the checksum's change to "MD5_changes.log" in the old-games directory.
    void NoteChecksumChange(const std::string& previous, const std::string& current);

    std::string mCurrentCoreChecksum;
    std::string mPackagesDir = "./packages";

private:
    std::unique_ptr<wsfwk_sdl2::TAsyncTimedTaskHandler> mpDiskSyncTask;
    std::unique_ptr<Json::Value> mpBackupDocument;
    bool mTiltRequested = false;
};

#pragma once
// The file command service "FileCommandService1": commands, one a line, that other stations, the
// operator's tools or a USB stick leave as files.
//
// Two sources:
//  - the command directory "<OldGamesDir>/CMD": the thread "FileCmdSrv" scans it every 3000 ms,
//    reads every line of each trusted file (FileCommandRules.h says which), removes the file and
//    hands each line, in order, to the main thread ("HandleFileCmdSrvLine");
//  - the USB stick named by "ExportUSBDevName": the thread "PollUSBStick" looks every 5000 ms for
//    it in the kernel's disk list and, for a stick not handled yet, mounts it read-only through
//    the shared stick helper (under its lock, so the menu's update never mounts at the same time),
//    reads ".raravize.cmd", unmounts it and hands its lines to the main thread ("PollUSBStick").
//    Once its commands were read the stick counts as handled until it is pulled; an unmount that
//    failed is retried alone.
// Every command runs on the main thread (ParseCommand). A stick's command runs only while an
// attendant is authenticated or a cabinet door is open.
//
// Threads: Load, Unload and every handler on the main thread; the two threads only detect and read.
#include "fwk/app/TAppModule.h"
#include "fwk/base/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class SharedStatusText;
namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}
class TDBManager;
class TAnyGameClient;

class TFileCmdSrv : public wsfwk_sdl2::TAppModule {
public:
    static constexpr const char* ModuleName = "FileCommandService1";
    static constexpr int32_t kInfo = 2563;   // category 10, INFO
    static constexpr int32_t kWarn = 2564;   // category 10, WARN
    static constexpr uint32_t kMessageMs = 10000;
    static constexpr uint32_t kCommitDelayMs = 1000;
    static constexpr uint32_t kForgetWaitMs = 5000;
    static constexpr uint32_t kMasterWaitMs = 3000;
    static constexpr const char* kDefaultMountPoint = "/mnt/tmp1";
    static constexpr const char* kStickFile = ".raravize.cmd";
    static constexpr const char* kMountOptions = "ro,nosuid,nodev,noexec";

    // The directory thread's start: its period and its directory.
    struct FileCheckThreadArgs {
        int mIntervalMs = 3000;
        TFileCmdSrv* mpOwner = nullptr;
        std::string mCommandDir;
    };

    // Where a line came from, for the log and the payout's origin.
    struct LineOrigin {
        bool stick = false;
        std::string file;    // the file's name ("command_file", ".raravize.cmd")
        std::string owner;   // "uid 1000" of the file, or the stick's device
        std::string Describe() const;
    };

    TFileCmdSrv();
    ~TFileCmdSrv() override;

    int32_t Load(void* startData) override;
    int32_t Unload() override;
    int32_t Ioctl(uint32_t code, uint64_t data) override;
    void OnDisable() override;

    // Periods of the two threads; tests shorten them before Load.
    void SetIntervals(int fileCheckMs, int stickCheckMs);

    // Main thread: executes one command line (the keyword and its effect); always 0.
    int32_t ParseCommand(std::string line);
    int32_t ParseCommand(std::string line, const LineOrigin& origin);
    // Main thread: handler of "HandleFileCmdSrvLine" (data: a line the directory thread queued, or
    // null to disable the module).
    void handleLineRead(const std::string& name, void* data, void* user);
    // Main thread: handler of "PollUSBStick": runs the lines the stick thread read, if any.
    void PollUSBStick();
    void OnDoHandpay();
    void OnPayOutCompleted();

    // For tests and the log.
    bool IsPayoutPending() const { return mPayoutPending; }
    bool IsStickHandled() const { return mUSBStickHandled.load(); }
    uint64_t FileScans() const { return mFileScans.load(); }
    uint64_t StickPasses() const { return mStickPasses.load(); }
    const std::string& CommandDir() const { return mCommandDir; }
    const std::string& StickName() const { return mUSBDevName; }
    const std::string& Pin() const { return mPin; }
    const std::string& Rights() const { return mRights; }

private:
    struct QueuedLine {
        std::string line;
        LineOrigin origin;
    };

    void FileCheckThread(std::unique_ptr<FileCheckThreadArgs> args);
    void ScanDirectory(const std::string& dir);
    void USBStickCheckThread();
    void StickPass();
    // The stick's command file's lines (empty ones left out); none when it has no such file.
    std::vector<std::string> ReadStickFile();
    void RunStickLine(std::string line, const LineOrigin& origin);
    void RemoveStaleFiles(const std::string& dir);
    // Takes a queued line back (null when it is not among the queued ones).
    std::unique_ptr<QueuedLine> TakeQueued(void* token);

    void Restart();
    void Forget();
    void ForgetWait();
    void ForgetFinish();
    void Payout(const LineOrigin& origin);
    void OutOfOrderUnlock();
    void OpenMenuWithPin(const LineOrigin& origin);
    void SetLock(uint32_t id, bool locked);
    bool AttendantOrDoorOpen();
    void WipePin();

    std::unique_ptr<std::thread> mpUSBCheckThread;
    MyUtils::Semaphore mStopUSBCheck;
    MyUtils::Semaphore mStopFileCheck;
    std::atomic<bool> mUSBStickHandled{false};
    std::string mUSBDevName;   // fixed at Load; its first partition is tried as well, never stored
    std::unique_ptr<SharedStatusText> mpMessage;
    std::string mPin;
    std::string mRights;
    TAnyGameClient* mpGameClient = nullptr;
    std::unique_ptr<std::thread> mpFileCheckThread;
    TDBManager* mpDBManager = nullptr;
    bool mPayoutPending = false;
    LineOrigin mPayoutOrigin;
    std::string mMountPoint;

    std::string mCommandDir;
    std::atomic<bool> mRunning{false};   // the directory thread's "enabled" test, read without the module's lock
    int mFileIntervalMs = 3000;
    int mStickIntervalMs = 5000;
    uid_t mUid = 0;
    gid_t mWritersGid = 0;
    bool mStickOff = false;
    bool mUnmountPending = false;        // stick thread only
    std::string mTrustProblem;           // directory thread only: the last reason logged
    std::atomic<uint64_t> mFileScans{0};
    std::atomic<uint64_t> mStickPasses{0};

    std::mutex mQueueMutex;
    std::deque<std::unique_ptr<QueuedLine>> mQueued;   // lines handed to the main thread, not run yet
    std::vector<QueuedLine> mStickLines;               // the stick's lines for the main thread
    bool mHandlersAdded = false;

    // FORGET: the registration's task, its start, the master's line, and the task awaiting it.
    uint64_t mForgetTaskId = 0;
    uint32_t mForgetStart = 0;
    std::string mForgetCommand;
    wsfwk_sdl2::TTimedTaskHandler* mpForgetTask = nullptr;
};

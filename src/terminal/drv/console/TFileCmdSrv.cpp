/*
 * Takes text commands from files dropped into a directory and from one file on a USB stick, and
 * carries them out on the main thread. Two worker threads do the file work: they read lines, park
 * them in mQueued or mStickLines under mQueueMutex and then post an action. The handlers of those
 * actions take the lines out again and bring them to ParseCommand, which picks the action by
 * keyword; stick lines must first pass the attendant-or-door test. A payout and a FORGET are
 * finished later by posted actions and timed tasks, with their progress kept in members. Unload
 * stops and joins both threads, so it has to run before the queues and handlers go.
 */
#include "drv/console/TFileCmdSrv.h"

#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/LogText.h"
#include "drv/console/FileCommandRules.h"
#include "drv/console/IMenuPinOpener.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/SharedStatusText.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/platform/UsbStick.h"
#include "game/client/TAnyGameClient.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/devices/TSystemDevices.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Ids in the game client's lock set. The plain lock and unlock commands touch the first, while
// OutOfOrderUnlock clears both.
constexpr uint32_t kGeneralLock = 1;
constexpr uint32_t kOutOfOrderLock = 4;

// Overwrites a string's characters before it is cleared, so that a PIN does not linger in freed memory.
void Wipe(std::string& text)
{
    // Writes through a volatile pointer must be carried out; plain ones could be dropped as dead
    // stores, because the string is cleared straight afterwards. The loop needs the old size, so
    // it has to run before clear().
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// Linux takes at most 15 characters here and leaves the name unchanged when given more;
// "FileCmdSrv" (10) and "PollUSBStick" (12) both fit.
void NameThread(const char* name) { pthread_setname_np(pthread_self(), name); }

// The handpay commit of a PAYOUT command, one second after "DoHandpay": PayoutCommit of the key
// system with the command file as its origin. It belongs to the key system, which removes its
// tasks when it goes.
class PayoutCommitTask : public wsfwk_sdl2::TTimedTaskHandler {
public:
    PayoutCommitTask(TAdminKeySystem* keys, AttendantOrigin origin)
        : TTimedTaskHandler(TFileCmdSrv::kCommitDelayMs, MODE_COUNTED, nullptr, "TAdminKeySystem::PayoutCommit, 1000"),
          mKeys(keys), mOrigin(std::move(origin))
    {
    }
    void Execute(void*) override { mKeys->PayoutCommit(mOrigin); }
    void* GetOwner() override { return mKeys; }

private:
    TAdminKeySystem* mKeys;
    // Held by value, so a second PAYOUT that overwrites mPayoutOrigin during the delay does not
    // change the sender this commit is booked under.
    AttendantOrigin mOrigin;
};

} // namespace

// Text for the log. A directory file "a.txt" written by user 1000 gives "the command file 'a.txt'
// (owner uid 1000)"; for a stick the owner part is the device path, "/dev/" plus the device name.
std::string TFileCmdSrv::LineOrigin::Describe() const
{
    if (stick)
        return "the USB stick's file '" + file + "' (" + owner + ")";
    return "the command file '" + file + "' (owner " + owner + ")";
}

// These rights hold until a PIN line brings its own. OpenMenuWithPin wipes the PIN after use but
// leaves the rights as they are.
TFileCmdSrv::TFileCmdSrv() : mRights(filecmd::kInitialRights) {}

TFileCmdSrv::~TFileCmdSrv()
{
    // First of all, because it joins the threads: after it nothing more can be pushed into the
    // queues or posted to the listeners removed next.
    Unload();
    if (mHandlersAdded && mpApplication != nullptr)
        mpApplication->RemoveOwnerListeners(this, true);
    WipePin();
    // Lines handed to the main thread but not run yet go with the module, unrun.
    std::lock_guard<std::mutex> lock(mQueueMutex);
    mQueued.clear();
    mStickLines.clear();
}

void TFileCmdSrv::SetIntervals(int fileCheckMs, int stickCheckMs)
{
    // Call before Load. The directory thread works from a copy of its interval made there, so a
    // later change does not reach it.
    mFileIntervalMs = fileCheckMs;
    mStickIntervalMs = stickCheckMs;
}

int32_t TFileCmdSrv::Ioctl(uint32_t, uint64_t) { return 0; }

void TFileCmdSrv::WipePin() { Wipe(mPin); }

// ---- load and unload ---------------------------------------------------------------------------

int32_t TFileCmdSrv::Load(void*)
{
    wsfwk_sdl2::TApplication* app = GetApplication();
    if (app == nullptr)
        return -1;
    mpDBManager = dynamic_cast<TDBManager*>(app->FindModule("DBManager1"));
    mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    // Tested before any listener or thread exists, so a refused load leaves nothing behind to
    // undo.
    if (mpGameClient == nullptr || app->GetGui() == nullptr || mpDBManager == nullptr) {
        Logf(LOG_ERROR, 0, "FileCommandService: no game client, GUI module or database module; not loaded");
        return -1;
    }
    // The directory check and the check of each command file compare ownership against this
    // effective user id.
    mUid = ::geteuid();
    mCommandDir = app->ReadTextParam("OldGamesDir", 15) + "/CMD";
    // Must come before the directory thread starts, or its first scan would carry out a command
    // left from an earlier run, such as an old restart.
    RemoveStaleFiles(mCommandDir);

    // Registered ahead of the thread, so the first line it posts already finds its handler.
    // mHandlersAdded then tells the destructor that there are listeners to remove.
    app->AddActionListener("HandleFileCmdSrvLine",
                           new wsfwk_sdl2::TahMemberLarge<TFileCmdSrv>(this, &TFileCmdSrv::handleLineRead, nullptr),
                           wsfwk_sdl2::AHT_MAIN);
    mHandlersAdded = true;
    Logf(0, 0, "Starting FileCommandService FileCheck thread.");
    auto args = std::make_unique<FileCheckThreadArgs>();
    args->mIntervalMs = mFileIntervalMs;
    args->mpOwner = this;
    args->mCommandDir = mCommandDir;
    // Set before the thread is created: its loop ends as soon as it reads false here.
    mRunning = true;
    mpFileCheckThread = std::make_unique<std::thread>(&TFileCmdSrv::FileCheckThread, this, std::move(args));

    mUSBDevName = app->ReadTextParam("ExportUSBDevName", 15);
    if (mUSBDevName.empty()) {
        // The environment is asked only when the parameter is empty. If the name is still empty
        // afterwards, no stick is configured: that is no error, and the stick thread just idles
        // through its passes.
        app->CreateFromEnv("EXPORT_USB_KEY_DEV_NAME", "ExportUSBDevName", 0);
        mUSBDevName = app->ReadTextParam("ExportUSBDevName", 15);
    }
    mMountPoint = kDefaultMountPoint;
    // A result of 0 is taken to mean that the parameter now exists; with any other result the
    // default mount point stays.
    if (app->CreateFromEnv("EXPORT_USB_KEY_MOUNT_POINT", "ExportUSBMountPoint", 1) == 0)
        mMountPoint = app->ReadTextParam("ExportUSBMountPoint", 1);
    mStickOff = false;
    if (!mUSBDevName.empty() && !MyUtils::UsbStick::ValidDeviceName(mUSBDevName)) {
        Logf(LOG_ERROR, 0, "FileCommandService: USB stick name '%s' is not a device name; the stick check is off",
             dblog::Printable(mUSBDevName).c_str());
        // The thread is started even so and skips its work on this flag, which keeps starting and
        // stopping the same in every configuration.
        mStickOff = true;
    } else if (!mUSBDevName.empty() && !MyUtils::UsbStick::ValidMountPoint(mMountPoint)) {
        Logf(LOG_ERROR, 0, "FileCommandService: USB mount point '%s' is not a plain absolute path; the stick check is off",
             dblog::Printable(mMountPoint).c_str());
        mStickOff = true;
    }
    app->AddActionListener("PollUSBStick", new wsfwk_sdl2::TahMember<TFileCmdSrv>(this, &TFileCmdSrv::PollUSBStick),
                           wsfwk_sdl2::AHT_MAIN);
    Logf(0, 0, "Starting FileCommandService USBStickCheck thread.");
    // Started after the device name, mount point and mStickOff are settled, since the thread reads
    // them without a lock.
    mpUSBCheckThread = std::make_unique<std::thread>(&TFileCmdSrv::USBStickCheckThread, this);

    mpMessage = std::make_unique<SharedStatusText>();
    app->AddActionListener("DoHandpay", new wsfwk_sdl2::TahMember<TFileCmdSrv>(this, &TFileCmdSrv::OnDoHandpay),
                           wsfwk_sdl2::AHT_MAIN);
    app->AddActionListener("OnPayOutCompleted",
                           new wsfwk_sdl2::TahMember<TFileCmdSrv>(this, &TFileCmdSrv::OnPayOutCompleted),
                           wsfwk_sdl2::AHT_MAIN);
    mPayoutPending = false;
    return 0;
}

int32_t TFileCmdSrv::Unload()
{
    // Can be called twice, as happens when the destructor follows an explicit unload: joined
    // threads are reset to null and the task pointer is cleared.
    Disable();
    mRunning = false;
    // A posted stop ends a thread's WaitFor at once, so the joins below need not sit out a whole
    // interval. They do wait for a scan or stick pass that is already running.
    mStopUSBCheck.PostIfEmpty();
    mStopFileCheck.PostIfEmpty();
    if (mpFileCheckThread && mpFileCheckThread->joinable())
        mpFileCheckThread->join();
    mpFileCheckThread.reset();
    if (mpUSBCheckThread && mpUSBCheckThread->joinable())
        mpUSBCheckThread->join();
    mpUSBCheckThread.reset();
    // A FORGET still waiting for its registration is dropped here, before its task could call into
    // a module that is gone; its request to the master and its restart then do not happen.
    if (mpForgetTask != nullptr && mpApplication != nullptr)
        mpApplication->RemoveTask(mpForgetTask, true);
    mpForgetTask = nullptr;
    // The system message stays until the module goes: a posted "SystemMessage" may still carry it.
    return 0;
}

// Ends the directory thread at its next wake-up. The stick thread does not look at this flag and
// runs on until Unload posts its stop.
void TFileCmdSrv::OnDisable() { mRunning = false; }

void TFileCmdSrv::RemoveStaleFiles(const std::string& dir)
{
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the directory's place is left alone. A
    // missing directory is no problem either: the first scan creates it.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return;
    int removed = 0;
    while (const dirent* e = ::readdir(d)) {
        // Limited to regular files, judged without following links: subdirectories and symbolic
        // links stay, and "." and ".." drop out by the same test.
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            ::unlinkat(::dirfd(d), e->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(d);
    if (removed > 0)
        Logf(kInfo, 0, "FileCommandService: %d command file(s) left from before the start removed unread", removed);
}

// ---- the directory thread ----------------------------------------------------------------------

void TFileCmdSrv::FileCheckThread(std::unique_ptr<FileCheckThreadArgs> args)
{
    NameThread("FileCmdSrv");
    Logf(kInfo, 0, "FileCommandService FileCheck thread will use commandDir '%s'.", args->mCommandDir.c_str());
    // The wait comes first, so the first scan runs one interval after the start. mRunning is read
    // after the wait, so a module disabled during the sleep is not scanned for once more.
    while (!mStopFileCheck.WaitFor(static_cast<unsigned>(args->mIntervalMs)) && mRunning.load()) {
        // An exception that left the thread function would end the whole process; a failed scan is
        // logged instead and the next interval tries again.
        try {
            ScanDirectory(args->mCommandDir);
        } catch (const std::exception& e) {
            Logf(kWarn, 0, "FileCommandService: scan of '%s' failed: %s", args->mCommandDir.c_str(), e.what());
        }
        ++mFileScans;
    }
    args.reset();
    Logf(kInfo, 0, "FileCommandService: terminating FileCheck thread!");
}

void TFileCmdSrv::ScanDirectory(const std::string& dir)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        Logf(kInfo, 0, "FileCommandService: Can not open directory '%s' -> creating it!", dir.c_str());
        // A directory made just now holds no commands, so the work starts with the next scan. The
        // process umask can take bits away from the 0770.
        if (::mkdir(dir.c_str(), 0770) == 0)
            return;
        Logf(kInfo, 0, "FileCommandService: Can not create directory '%s' -> disabling module", dir.c_str());
        mRunning = false;
        // The null pointer is the signal for handleLineRead to disable the module on the main
        // thread; this thread ends by itself through mRunning.
        GetApplication()->PostAction("HandleFileCmdSrvLine", nullptr, wsfwk_sdl2::AHT_ANY);
        return;
    }
    std::string why;
    if (!filecmd::TrustedDirectory(dir, mUid, &why)) {
        // Said once per reason, not every scan.
        if (why != mTrustProblem)
            Logf(kWarn, 0, "FileCommandService: command directory '%s' %s; no command is taken from it", dir.c_str(),
                 why.c_str());
        mTrustProblem = why;
        return;
    }
    // Forgetting the reason after a good check means that the same problem is logged again if it
    // comes back later.
    mTrustProblem.clear();
    // Files are checked against the directory's own group unless the environment names another.
    // The value must be a number to its last character: "1005" is taken, while "1005x" leaves the
    // directory's group in force.
    gid_t writers = st.st_gid;
    if (const char* configured = std::getenv("FILE_COMMAND_WRITER_GID"); configured != nullptr && *configured != 0) {
        char* end = nullptr;
        const unsigned long gid = std::strtoul(configured, &end, 10);
        if (end != nullptr && *end == 0)
            writers = static_cast<gid_t>(gid);
    }
    // Opened without following a link, and from here on files are read and removed relative to
    // this descriptor. Swapping the path for another directory during the scan therefore does not
    // redirect it.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return;
    // On success the stream takes over the descriptor, and closedir at the end closes both. dirFd
    // is therefore valid for the loop below but must not be closed separately; only the failure
    // branch does that.
    DIR* d = ::fdopendir(dirFd);
    if (d == nullptr) {
        ::close(dirFd);
        return;
    }
    // Names are gathered before any file is touched, so removing files does not disturb the
    // directory walk. Files come in the order readdir gives, which is not sorted; lines within one
    // file keep their order.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    using Outcome = filecmd::FileRead::Outcome;
    for (const std::string& name : names) {
        const std::string path = dir + "/" + name;
        filecmd::FileRead r = filecmd::ReadCommandFile(dirFd, name, mUid, writers, MyUtils::GetNow());
        // These two outcomes leave the file for a later scan. With any other outcome the file is
        // unlinked before its content is acted on, so that one file gives its commands once.
        if (r.outcome == Outcome::Skip || r.outcome == Outcome::Wait)
            continue;
        ::unlinkat(dirFd, name.c_str(), 0);
        switch (r.outcome) {
        case Outcome::Refused:
            Logf(kWarn, 0, "FileCommandService: file '%s' (%s, owner uid %u) removed unread",
                 dblog::Printable(path).c_str(), r.why.c_str(), static_cast<unsigned>(r.owner));
            break;
        case Outcome::Unreadable:
            Logf(kWarn, 0, "FileCommandService: Got file '%s', but cannot open it!", dblog::Printable(path).c_str());
            break;
        case Outcome::TooLong:
            Logf(kWarn, 0, "FileCommandService: File open/read '%s' throw error! (%s)", dblog::Printable(path).c_str(),
                 r.why.c_str());
            break;
        default:
            // Every line in its turn; an empty one carries no command.
            for (std::string& line : r.lines) {
                if (line.empty())
                    continue;
                auto queued = std::make_unique<QueuedLine>();
                queued->line = std::move(line);
                queued->origin.file = name;
                queued->origin.owner = "uid " + std::to_string(r.owner);
                // The raw address serves as a ticket: ownership moves into mQueued and the action
                // carries just the pointer. The push has to precede the post, or the main thread
                // could look for the line before it is there.
                void* token = queued.get();
                {
                    std::lock_guard<std::mutex> lock(mQueueMutex);
                    mQueued.push_back(std::move(queued));
                }
                GetApplication()->PostAction("HandleFileCmdSrvLine", token, wsfwk_sdl2::AHT_ANY);
            }
            break;
        }
    }
    ::closedir(d);
}

// Compares the ticket with the stored addresses and does not dereference it, so a ticket whose
// line is already gone gives null. On a match the line leaves the queue under the lock and belongs
// to the caller.
std::unique_ptr<TFileCmdSrv::QueuedLine> TFileCmdSrv::TakeQueued(void* token)
{
    std::lock_guard<std::mutex> lock(mQueueMutex);
    for (auto it = mQueued.begin(); it != mQueued.end(); ++it) {
        if (it->get() == token) {
            std::unique_ptr<QueuedLine> line = std::move(*it);
            mQueued.erase(it);
            return line;
        }
    }
    return nullptr;
}

// ---- the stick thread --------------------------------------------------------------------------

void TFileCmdSrv::USBStickCheckThread()
{
    NameThread("PollUSBStick");
    while (!mStopUSBCheck.WaitFor(static_cast<unsigned>(mStickIntervalMs))) {
        // Tested inside the loop instead of ending the thread, which stays ready for its stop
        // signal.
        if (mUSBDevName.empty() || mStickOff)
            continue;
        try {
            StickPass();
        } catch (const std::exception& e) {
            std::printf("TFileCmdSrv PollUSBStick Thread exception1: %s\n", e.what());
        }
        ++mStickPasses;
    }
}

void TFileCmdSrv::StickPass()
{
    // One insertion goes like this: the first pass that sees the stick mounts it, reads the file
    // and sets mUSBStickHandled; later passes return early; a pass that finds the stick gone
    // resets the flag, so plugging it in again runs its commands again.
    MyUtils::UsbStick& stick = MyUtils::Stick();
    // An unmount that failed earlier is retried first and takes up the whole pass. Until it
    // succeeds there is no presence test, and the stick still counts as handled.
    if (mUnmountPending) {
        std::lock_guard<std::mutex> lock(stick.Lock());
        if (stick.Unmount(mMountPoint) == 0) {
            std::printf("UMOUNT OK\n");
            mUnmountPending = false;
        } else {
            std::printf("UMOUNT FAILED\n");
        }
        return;
    }
    if (!stick.IsPresent(mUSBDevName)) {
        mUSBStickHandled = false;
        return;
    }
    if (mUSBStickHandled.load())
        return;
    std::vector<std::string> lines;
    {
        // Held from the mount to the unmount, so other users of this lock cannot mount or unmount
        // in between.
        std::lock_guard<std::mutex> lock(stick.Lock());
        std::string mounted;
        // A failed mount leaves mUSBStickHandled false, so the next pass tries again.
        if (stick.Mount(mUSBDevName, mMountPoint, kMountOptions, &mounted) != 0) {
            std::printf("MOUNT ERROR for /dev/%s on %s\n", mUSBDevName.c_str(), mMountPoint.c_str());
            return;
        }
        std::printf("MOUNT OK, checking for file %s...", kStickFile);
        lines = ReadStickFile();
        // The stick's commands are read: the stick is handled whatever its unmount does, so the
        // commands never run twice for one insertion.
        mUSBStickHandled = true;
        if (stick.Unmount(mMountPoint) == 0) {
            std::printf("UMOUNT OK\n");
        } else {
            std::printf("UMOUNT FAILED\n");
            mUnmountPending = true;
        }
    }
    std::fflush(stdout);
    if (!lines.empty()) {
        {
            std::lock_guard<std::mutex> lock(mQueueMutex);
            for (std::string& line : lines)
                mStickLines.push_back(QueuedLine{std::move(line), LineOrigin{true, kStickFile, "/dev/" + mUSBDevName}});
        }
        // One action serves the whole batch, because PollUSBStick takes the entire list. If two
        // batches pile up, the first action runs both and the second finds nothing.
        GetApplication()->PostAction("PollUSBStick", nullptr, wsfwk_sdl2::AHT_ANY);
    }
}

std::vector<std::string> TFileCmdSrv::ReadStickFile()
{
    // The descriptor is closed before this method returns; left open, it would keep the file
    // system busy when StickPass unmounts it.
    const int dirFd = ::open(mMountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    filecmd::FileRead r = filecmd::ReadStickFile(dirFd, kStickFile);
    ::close(dirFd);
    // A stick without the command file is an ordinary case and passes without a log entry; a file
    // that exists but cannot be used is logged with its reason below.
    if (r.outcome == filecmd::FileRead::Outcome::Skip)
        return {};   // no such file
    std::printf("\nFILE FOUND, executing command...\n");
    if (r.outcome != filecmd::FileRead::Outcome::Lines) {
        Logf(kWarn, 0, "FileCommandService: the USB stick's file '%s' is not read: %s", kStickFile, r.why.c_str());
        return {};
    }
    std::vector<std::string> lines;
    for (std::string& line : r.lines)
        if (!line.empty())
            lines.push_back(std::move(line));
    return lines;
}

// ---- main thread: lines and commands -----------------------------------------------------------

void TFileCmdSrv::handleLineRead(const std::string&, void* data, void*)
{
    // Null comes from ScanDirectory when the command directory could not be created.
    if (data == nullptr) {
        Logf(kInfo, 0, "FileCommandService: handleLineRead got empty line - disabling module");
        Disable();
        return;
    }
    std::unique_ptr<QueuedLine> queued = TakeQueued(data);
    if (!queued)
        return;
    const std::string& raw = queued->line;
    // These two lines are logged from their raw form through ForLog, because their arguments are
    // split off below and the raw text is wiped before ParseCommand runs.
    if (raw.compare(0, std::strlen(filecmd::kShowMessageBox), filecmd::kShowMessageBox) == 0 ||
        raw.compare(0, std::strlen(filecmd::kPinCommand), filecmd::kPinCommand) == 0)
        Logf(kInfo, 0, "Command '%s' received from File", filecmd::ForLog(raw).c_str());
    filecmd::DirectoryLine split = filecmd::SplitDirectoryLine(raw);
    if (!split.problem.empty())
        Logf(kWarn, 0, "%s", split.problem.c_str());
    // The text and its display time are stored now; the action that shows them is posted later by
    // ParseCommand.
    if (split.message && mpMessage) {
        mpMessage->SetText(filecmd::MessageText(*split.message));
        mpMessage->SetValue(static_cast<int32_t>(kMessageMs));
    }
    if (split.pinCommand) {
        // The previous PIN is overwritten first, since a plain assignment could leave its
        // characters in memory. The newest PIN line wins, and its PIN stays until OpenMenuWithPin
        // uses it or the module goes.
        WipePin();
        mPin = split.pin;
        mRights = split.rights;
        Wipe(split.pin);
    }
    // The raw line may hold the PIN too. ParseCommand gets the split line instead.
    Wipe(queued->line);
    ParseCommand(split.line, queued->origin);
}

void TFileCmdSrv::PollUSBStick()
{
    std::vector<QueuedLine> taken;
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        // The swap keeps the lock short: the commands run without it, and the stick thread can add
        // new lines meanwhile.
        taken.swap(mStickLines);
    }
    for (QueuedLine& queued : taken)
        RunStickLine(std::move(queued.line), queued.origin);
}

void TFileCmdSrv::RunStickLine(std::string line, const LineOrigin& origin)
{
    // Asked anew for each line at the moment it would run, so closing the door or signing out
    // part-way through a file stops the remaining lines.
    if (!AttendantOrDoorOpen()) {
        Logf(kWarn, 0, "FileCommandService: command '%s' of the USB stick ignored: no attendant and no open door",
             filecmd::ForLog(line).c_str());
        return;
    }
    // The argument is cut off so that Match sees the bare keyword: with "Hello" behind the prefix,
    // "Hello" goes through MessageText into the shared text and the line becomes the keyword
    // alone. Directory lines get this from SplitDirectoryLine.
    if (line.compare(0, std::strlen(filecmd::kShowMessageBox), filecmd::kShowMessageBox) == 0 && mpMessage) {
        mpMessage->SetText(filecmd::MessageText(line.substr(std::strlen(filecmd::kShowMessageBox))));
        mpMessage->SetValue(static_cast<int32_t>(kMessageMs));
        line = filecmd::kShowMessageBox;
    }
    const filecmd::Keyword keyword = filecmd::Match(line);
    // Comes on top of the attendant test: even with an attendant signed in, a stick can neither
    // start a payout nor open the admin menu.
    if (keyword == filecmd::Keyword::Payout || keyword == filecmd::Keyword::OpenAdminMenuFullAccess ||
        keyword == filecmd::Keyword::OpenAdminMenuCustomAccessWithPin) {
        Logf(kInfo, 0, "FileCommandService: '%s' is never taken from a USB stick", filecmd::KeywordText(keyword));
        return;
    }
    ParseCommand(line, origin);
}

bool TFileCmdSrv::AttendantOrDoorOpen()
{
    // Either condition is enough. A module that is not found counts as a no, so with both absent
    // the stick's lines are ignored.
    wsfwk_sdl2::TApplication* app = GetApplication();
    auto* keys = dynamic_cast<TAdminKeySystem*>(app->FindModule(TAdminKeySystem::ModuleName));
    if (keys != nullptr && keys->IsAuthenticated(true))
        return true;
    auto* devices = dynamic_cast<TSystemDevices*>(app->FindModule(TSystemDevices::ModuleName));
    return devices != nullptr && devices->GetDoorStatus(false) != 0;
}

int32_t TFileCmdSrv::ParseCommand(std::string line)
{
    // For callers that name no sender. The line is treated as a directory command, so the limits
    // RunStickLine puts on sticks do not apply.
    return ParseCommand(std::move(line), LineOrigin{false, "command_file", "unknown"});
}

int32_t TFileCmdSrv::ParseCommand(std::string line, const LineOrigin& origin)
{
    using filecmd::Keyword;
    const Keyword keyword = filecmd::Match(line);
    // Accepted without effect, and left before the log line so that they do not fill the log.
    if (keyword == Keyword::TellOn || keyword == Keyword::TellOff)
        return 0;
    Logf(kInfo, 0, "Command '%s' received from File", filecmd::ForLog(line).c_str());
    if (filecmd::IsPrivileged(keyword))
        Logf(kInfo, 0, "FileCommandService: %s from %s", filecmd::KeywordText(keyword), origin.Describe().c_str());
    // A setting the command changes goes into the change log under its sender.
    wsfwk_sdl2::TParamMan::ChangeAuthorScope author((origin.stick ? "USB stick file '" : "command file '") +
                                                    origin.file + "'");
    // The author scope above lasts to the end of this method and so covers settings changed
    // directly by a command, such as OUT_OF_ORDER. Posted actions and timed tasks run after it has
    // ended.
    wsfwk_sdl2::TApplication* app = GetApplication();
    switch (keyword) {
    case Keyword::TouchCalib:
        Logf(kInfo, 0, "Starting touch calibration...");
        if (app->FindModule("HID1") == nullptr)
            Logf(kWarn, 0, "FileCommandService: no input-device module HID1; no touch calibration");
        else
            app->PostAction("StartTouchCalibration", nullptr, wsfwk_sdl2::AHT_MAIN);
        break;
    case Keyword::Restart:
        Logf(kInfo, 0, "Restarting playstation...");
        Restart();
        break;
    case Keyword::Forget:
        Logf(kInfo, 0, "Clearing playboard number and restarting...");
        Forget();
        break;
    case Keyword::Payout:
        Logf(kInfo, 0, "Invoking payout...");
        Payout(origin);
        break;
    case Keyword::Lock:
        Logf(kInfo, 0, "Station is going to LOCK PLAY...");
        SetLock(kGeneralLock, true);
        break;
    case Keyword::Unlock:
        Logf(kInfo, 0, "Station is going to UNLOCK PLAY...");
        SetLock(kGeneralLock, false);
        break;
    case Keyword::OutOfOrderLock:
        Logf(kInfo, 0, "Station is going to OUT OF ORDER lock...");
        SetLock(kOutOfOrderLock, true);
        break;
    case Keyword::OutOfOrderUnlock:
        OutOfOrderUnlock();
        break;
    case Keyword::OpenExternalMemoryPanel:
        app->PostAction("OnShowExternalMemory", nullptr, wsfwk_sdl2::AHT_ANY);
        break;
    case Keyword::OpenAdminMenuFullAccess:
        // Full access comes only from the PIN path of the attendant key system; a file that any
        // writer of the directory can leave never grants it.
        Logf(kWarn, 0, "FileCommandService: OPEN_ADMIN_MENU_FULL_ACCESS refused: full access needs the PIN");
        break;
    case Keyword::OpenAdminMenuCustomAccessWithPin:
        OpenMenuWithPin(origin);
        break;
    case Keyword::AutoStartUsbUpdate:
        app->PostAction("OnUSBUpdateRequest", nullptr, wsfwk_sdl2::AHT_ANY);
        break;
    case Keyword::ShowMessageBox:
        // The pointer posted is the module's one shared text object, filled by handleLineRead or
        // RunStickLine just before, so it has to outlive the action.
        if (mpMessage)
            app->PostAction("SystemMessage", mpMessage.get(), wsfwk_sdl2::AHT_ANY);
        break;
    case Keyword::AcceptExternalMemorySn:
        Logf(kInfo, 0, "Accepting current external memory serial number...");
        break;
    case Keyword::ResetExternalMemory:
        Logf(kInfo, 0, "Reset current external memory to 0 values...");
        break;
    default:
        // A known command with an argument it does not take is named so, not as an unknown one.
        if (const std::optional<filecmd::BadArgument> bad = filecmd::FindBadArgument(line))
            Logf(kWarn, 0, "%s", filecmd::BadArgumentText(*bad).c_str());
        else
            Logf(kWarn, 0, "Unknown command '%s'.", filecmd::ForLog(line).c_str());
        break;
    }
    return 0;
}

void TFileCmdSrv::Restart() { GetApplication()->BeginQuit(2, false); }

void TFileCmdSrv::SetLock(uint32_t id, bool locked)
{
    if (mpGameClient != nullptr)
        mpGameClient->GetLocks().SetLockState(id, locked, false);
}

void TFileCmdSrv::OutOfOrderUnlock()
{
    if (mpGameClient != nullptr) {
        TLocks& locks = mpGameClient->GetLocks();
        // The two branches differ in the log text alone; what happens below is the same for each.
        if (locks.IsLocked(kOutOfOrderLock))
            Logf(kInfo, 0, "Station is going from OUT OF ORDER lock to OPERATIONAL state...");
        else if (locks.IsLocked(kGeneralLock))
            Logf(kInfo, 0, "Station is going only to UNLOCK PLAY, because it is not in OUT OF ORDER LOCK...");
    }
    // The out-of-order lock clears only while the parameter reads 0: set it first.
    GetApplication()->RegisterParamInt("OUT_OF_ORDER", 0, 8, "", "");
    // Both locks are released whichever was set, so this command also ends a plain lock. For
    // instance, with the general lock alone set, the second call is the one that frees play.
    SetLock(kOutOfOrderLock, false);
    SetLock(kGeneralLock, false);
}

void TFileCmdSrv::OpenMenuWithPin(const LineOrigin& origin)
{
    // The PIN must have arrived with a directory line; the opening command uses it up, so another
    // opening needs the PIN again.
    if (mPin.empty()) {
        Logf(kWarn, 0, "FileCommandService: %s without a PIN; nothing opened", filecmd::kPinCommand);
        return;
    }
    wsfwk_sdl2::TAppGuiModuleBase* gui = GetApplication()->GetGui();
    // A GUI without this interface opens nothing, and the PIN is wiped all the same.
    if (auto* opener = dynamic_cast<IMenuPinOpener*>(gui))
        opener->OpenMenuWithPin(mPin, mRights, PinRequestOrigin{PinRequestOrigin::Source::CommandFile, origin.file});
    // The PIN was handed over; the module keeps no copy of it.
    WipePin();
}

// ---- payout ------------------------------------------------------------------------------------

void TFileCmdSrv::Payout(const LineOrigin& origin)
{
    // A payout runs in stages: StartPayout here, then "DoHandpay" if a handpay is needed, then
    // PayoutCommitTask after its delay. mPayoutPending links the first two, and
    // "OnPayOutCompleted" clears it when the payout completes without that stage.
    auto* ledger = mpGameClient ? dynamic_cast<TStandaloneBalanceManager*>(mpGameClient->GetBalanceManager()) : nullptr;
    if (ledger == nullptr) {
        Logf(kWarn, 0, "FileCommandService: no stand-alone ledger; no payout");
        return;
    }
    // Only a payout that started may be followed by its handpay's commit; one that could not
    // start would leave the next handpay of anyone to be committed without an attendant.
    if (ledger->StartPayout(-1) == 0) {
        mPayoutPending = true;
        // Kept because "DoHandpay" arrives as a separate action that carries no sender.
        mPayoutOrigin = origin;
    } else {
        mPayoutPending = false;
        Logf(kInfo, 0, "FileCommandService: the payout did not start; no handpay will be committed for it");
    }
}

void TFileCmdSrv::OnDoHandpay()
{
    // A handpay that no PAYOUT command is waiting for belongs to someone else and is left to the
    // attendant.
    if (!mPayoutPending)
        return;
    Logf(kInfo, 0, "FileCommand: Handpay condition detected, resetting handpay");
    // One commit per PAYOUT command.
    mPayoutPending = false;
    auto* keys = dynamic_cast<TAdminKeySystem*>(GetApplication()->FindModule(TAdminKeySystem::ModuleName));
    if (keys == nullptr) {
        Logf(kWarn, 0, "FileCommandService: no attendant key system; the handpay is left to the attendant");
        return;
    }
    auto* task = new PayoutCommitTask(keys, AttendantOrigin::CommandFile(mPayoutOrigin.file, mPayoutOrigin.owner));
    // Null means that the application did not take the task, which then still belongs to this
    // method; otherwise the application owns it.
    if (GetApplication()->AddTask(task, 0) == nullptr)
        delete task;
}

// Without this reset, a handpay that comes up later for another reason would be committed under
// the old command.
void TFileCmdSrv::OnPayOutCompleted() { mPayoutPending = false; }

// ---- forget ------------------------------------------------------------------------------------

void TFileCmdSrv::Forget()
{
    wsfwk_sdl2::TApplication* app = GetApplication();
    auto* station = dynamic_cast<TDBApplication*>(app);
    // Stays -1 when the application is not a database station; ForgetCommand gets the number as it
    // is and decides whether a command can be built from it.
    const int number = station != nullptr ? station->GetOwnInstance().TYPE_NUMBER : -1;
    std::string prefix = "10.5.10.";
    // The default gives way whenever the parameter exists.
    if (app->GetParam("NETWORK_ADDR_WITHOUT_NUMBER", 15) != nullptr)
        prefix = app->ReadTextParam("NETWORK_ADDR_WITHOUT_NUMBER", 15);
    const char* homes = std::getenv("FORGET_HOMES_DIR");
    std::string why;
    const std::optional<std::string> command = filecmd::ForgetCommand(homes ? homes : "", prefix, number, &why);
    if (!command) {
        Logf(kWarn, 0, "FileCommandService: FORGET refused: %s", why.c_str());
        return;
    }
    // A repeated FORGET must not replace the start time and task id that the running wait depends
    // on.
    if (mpForgetTask != nullptr)
        return;   // one FORGET is already on its way
    mForgetCommand = *command;
    mForgetStart = MyUtils::GetTicks();
    // The lambda copies the number and does not capture the module, so it does not depend on the
    // module's lifetime when it runs later.
    mForgetTaskId = mpDBManager->Enqueue(
        [number](TGameDBSrv* db, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            TGameDBSrv::Instance row;
            std::string caption;
            db->RegisterInstance("PLATFORM", "", "", 0, 0, "", "", "", "", number, row, caption);
        },
        false, true, false);
    // The main thread never waits for the database: a task looks every 50 ms whether the
    // registration is done, and gives it 5 s.
    auto* task = new wsfwk_sdl2::TtthMember<TFileCmdSrv>(this, &TFileCmdSrv::ForgetWait, 50,
                                                        wsfwk_sdl2::TTimedTaskHandler::MODE_FOREVER,
                                                        "TFileCmdSrv::ForgetWait, 50");
    // If the wait cannot be scheduled, FORGET goes on at once without knowing whether the
    // registration is done, so that the restart still takes place.
    if (app->AddTask(task, 0) != nullptr)
        mpForgetTask = task;
    else {
        delete task;
        ForgetFinish();
    }
}

void TFileCmdSrv::ForgetWait()
{
    const bool finished = mpDBManager->IsTaskFinished(mForgetTaskId);
    // Called about every 50 ms: a registration done after 120 ms is noticed at the third look,
    // near 150 ms. Once the limit is reached FORGET goes on regardless, with a warning.
    if (!finished && MyUtils::GetTicks() - mForgetStart < kForgetWaitMs)
        return;
    if (!finished)
        Logf(kWarn, 0, "FileCommandService: the registration of FORGET did not finish within %u ms; going on",
             static_cast<unsigned>(kForgetWaitMs));
    if (mpForgetTask != nullptr) {
        // The task repeats forever, so it is stopped before the final step, which could otherwise
        // run a second time. Clearing the pointer keeps Unload from removing the task again.
        mpForgetTask->Stop(true);
        mpForgetTask = nullptr;
    }
    ForgetFinish();
}

void TFileCmdSrv::ForgetFinish()
{
    wsfwk_sdl2::TApplication* app = GetApplication();
    auto* wheels = dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1"));
    MasterLinkPtr link = wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
    // This call holds up the main thread, for at most kMasterWaitMs.
    if (link) {
        // The restart follows at once and takes the link with it: wait (bounded) until the master
        // has the request, or a queued one would be dropped unsent.
        if (whclient_RunScriptDetachWait(link.get(), mForgetCommand, kMasterWaitMs) != 0)
            Logf(kWarn, 0, "FileCommandService: the master did not take the removal of this station's directory");
    } else {
        Logf(kWarn, 0, "FileCommandService: no current wheel; the master was not asked to remove this station's directory");
    }
    // Reached in each case: the master took the request, did not take it, or could not be asked.
    Restart();
}

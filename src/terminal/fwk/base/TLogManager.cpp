/*
 * Collects log lines from many threads in a queue and writes them to a dated file when Poll runs.
 * WriteLog stamps and formats a line in the caller's thread and queues it; Poll takes the whole
 * queue, writes each entry to the file and then hands it to the callback and the hook. The file
 * state is guarded by a recursive mutex and the queue by its own lock; where both are needed, the
 * file mutex is taken first. Open must come before any queued logging, and Close drains what is
 * left. The free functions at the end reach one manager through a global pointer.
 */
#include "fwk/base/TLogManager.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/base/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace wsfwk_sdl2 {

namespace {

// Set by the first manager that opens while the pointer is null, and cleared only by that same
// manager's Close or destructor. It is atomic because logging threads read it without a lock.
std::atomic<TLogManager*> gGlobalLog{nullptr};

// Append, and close on exec: the shell commands the station starts must not inherit the log.
constexpr const char* kAppendMode = "ae";

// The C library's asctime form ("Sun Dec 13 05:30:22 2026") without its newline, built here
// so that it never depends on the process locale. Each thread keeps the stamp of the last
// second it logged in: the local time conversion takes a process-wide lock in the C library,
// and busy threads log many lines per second.
const std::string& TimeStamp()
{
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local std::time_t cachedSecond = static_cast<std::time_t>(-1);
    thread_local std::string cachedStamp;
    const std::time_t now = MyUtils::GetNow();
    // The test for an empty stamp covers a clock that returns -1, which equals the initial
    // cachedSecond and would otherwise yield an empty stamp.
    if (now != cachedSecond || cachedStamp.empty()) {
        const std::tm tm = MyUtils::LocalTime(now);
        char buf[64] = {};
        // The weekday and month index the name tables, so a value out of range falls back to entry
        // 0 instead of reading past the array.
        const int wday = (tm.tm_wday >= 0 && tm.tm_wday < 7) ? tm.tm_wday : 0;
        const int mon = (tm.tm_mon >= 0 && tm.tm_mon < 12) ? tm.tm_mon : 0;
        std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[wday], kMonths[mon], tm.tm_mday,
                      tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
        cachedStamp = buf;
        cachedSecond = now;
    }
    return cachedStamp;
}

// Writes one whole line to standard output in a single call, so that lines of several
// threads never interleave.
void EchoLine(uint8_t color, const std::string& line)
{
    std::string out;
    if (color != 0) {
        // The colour codes need at most 7 + 3 + 1 + 4 bytes, plus 1 for the newline, so 24 extra
        // bytes avoid a second allocation.
        out.reserve(line.size() + 24);
        out += "\x1b[38;5;";
        out += std::to_string(color);
        out += 'm';
        out += line;
        out += "\x1b[0m";
    } else {
        out.reserve(line.size() + 1);
        out += line;
    }
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The needle must not be empty: an empty one is found at every position, and erasing nothing would
// loop for ever.
void RemoveAll(std::string& text, const std::string& needle)
{
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos))
        text.erase(pos, needle.size());
}

// The log name with every ".log" and ".txt" taken out of its file name part. The directory
// part stays as given: a directory such as "x.logs" must not turn into another one.
std::string BaseNameOf(const std::string& logName)
{
    // Only what follows the last slash is edited: "x.logs/app.log" gives "x.logs/app", and a name
    // without a slash is edited from its start.
    const size_t slash = logName.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    std::string file = logName.substr(start);
    RemoveAll(file, ".log");
    RemoveAll(file, ".txt");
    return logName.substr(0, start) + file;
}

// Uses up the argument list, which the caller must have started and must end. Text that does not
// fit the fixed buffer is cut, and a formatting error gives an empty string.
std::string FormatMessage(const char* format, va_list args)
{
    char buf[TLogManager::kFormatBuffer];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n < 0)
        return std::string();
    // vsnprintf returns the length the full text would have had, so it is limited to what the
    // buffer really holds, one byte less than its size because of the terminating zero.
    return std::string(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
}

} // namespace

TLogManager* GetGlobalLogManager() { return gGlobalLog.load(); }

TLogManager::TLogManager() = default;

// The queue is not drained here: queued lines reach the file only through Poll or Close.
TLogManager::~TLogManager()
{
    // A manager destroyed without Close must not stay reachable through the free functions.
    TLogManager* self = this;
    // The exchange succeeds only when the pointer still names this manager, so destroying a second
    // one leaves the global log in place.
    gGlobalLog.compare_exchange_strong(self, nullptr);
    if (mFile)
        std::fclose(mFile);
}

const char* TLogManager::LevelTag(int32_t level)
{
    // Only the low byte chooses the tag, so a user level keeps a normal severity there: 0x10003
    // gets the tag of level 3.
    switch (level & 0xFF) {
    case 0:
    case 1:
    case 8:
        return ": ";
    case 2:
        return ": debINFO: ";
    case 3:
        return ": INFO: ";
    case 4:
        return ": WARN: ";
    case 5:
        return ": ERROR: ";
    case 6:
        return ": debERROR: ";
    case 7:
        return ": CRITICAL: ";
    default:
        return "";
    }
}

std::string TLogManager::BuildLine(const std::string& stamp, int32_t level, const std::string& text)
{
    const char* tag = LevelTag(level);
    std::string line;
    line.reserve(stamp.size() + 32 + text.size());
    line += stamp;
    // Levels above 0x10000 also show their full number: 0x10003 gives the stamp, then ":
    // LT_USER_65539", then ": INFO: " and the text. 0x10000 itself gets no such part.
    if (static_cast<uint32_t>(level) > 0x10000u) {
        line += ": LT_USER_";
        line += std::to_string(static_cast<uint32_t>(level));
    }
    line += tag;
    line += text;
    return line;
}

std::string TLogManager::DatedFileName(const std::string& logName, const std::string& date)
{
    return BaseNameOf(logName) + "_" + date + ".log";
}

// Returns 0 once the line is queued and -1 when the log is not open. It never takes the file
// mutex, so a caller does not wait for a Poll that is busy writing; the line reaches the file at a
// later Poll or at Close.
int TLogManager::WriteLog(uint8_t color, int32_t level, int64_t code, const std::string& text)
{
    // An early exit that saves the formatting; the check that decides is the one under the queue
    // lock.
    if (mOpen.load() == 0)
        return -1;
    auto entry = std::make_shared<TLogEntry>();
    entry->level = level;
    entry->code = code;
    entry->color = color;
    // A line holds text: a byte from outside that is not valid UTF-8 (a device's answer, a file's
    // garbage) is written as "\xNN", so the log stays text for grep, the console and the database.
    std::string message = MyUtils::Utf8Escaped(text);
    entry->text = BuildLine(TimeStamp(), level, message);

    if (mEcho.load())
        EchoLine(color, entry->text);

    ScopedLock lock(&mQueue);
    // Checked again under the lock: Close drains the queue under it, so a line either lands
    // before the drain or is refused here.
    if (mOpen.load() == 0)
        return -1;
    // The bare message is kept, without stamp and tag, for GetLastText. It can be moved because
    // the full line was already built from it.
    mLastText = std::move(message);
    mQueue.Value().push_back(std::move(entry));
    return 0;
}

// Does nothing here; Poll calls it for each entry after the callback and catches what it throws.
void TLogManager::OnWriteLog(const TLogEntryPtr&, int) {}

// Bypasses the queue, so the line may stand in the file ahead of lines logged earlier that still
// wait for Poll. True means that it was also written to the log file and flushed; false means that
// it went to standard output at best.
bool TLogManager::WriteNowWithoutWaiting(int32_t level, const std::string& text)
{
    const std::string line = BuildLine(TimeStamp(), level, MyUtils::Utf8Escaped(text)) + "\n";
    // Straight to the descriptor: a stuck thread may hold the output stream's own lock.
    for (size_t done = 0; done < line.size();) {
        // A write may take only part of the line, so the loop goes on from the bytes done. An
        // interrupted call is repeated; any other failure gives up on standard output and still
        // tries the file.
        const ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Only tried, never waited for: the thread that holds the mutex may be the one that is stuck.
    std::unique_lock<std::recursive_mutex> fileLock(mFileMutex, std::try_to_lock);
    if (!fileLock.owns_lock() || mFile == nullptr)
        return false;
    std::fwrite(line.data(), 1, line.size(), mFile);
    return std::fflush(mFile) == 0;
}

int TLogManager::Logf(int32_t level, int64_t code, const char* format, ...)
{
    // Checked before formatting, so a null format never reaches vsnprintf and a closed log costs
    // no formatting.
    if (!format || mOpen.load() == 0)
        return -1;
    va_list args;
    va_start(args, format);
    std::string text = FormatMessage(format, args);
    va_end(args);
    WriteLog(0, level, code, text);
    return 0;
}

int TLogManager::LogColorf(uint8_t color, int32_t level, int64_t code, const char* format, ...)
{
    if (!format || mOpen.load() == 0)
        return -1;
    va_list args;
    va_start(args, format);
    std::string text = FormatMessage(format, args);
    va_end(args);
    WriteLog(color, level, code, text);
    return 0;
}

// Returns 0 even when no file could be opened, since the log then works through the callback or
// the echo. OnLogOpened runs after OpenLocked has released its hold on the file mutex.
int TLogManager::Open(const std::string& name, TLogWriteCallback callback, void* userData, bool prune)
{
    OpenLocked(name, callback, userData, prune);
    OnLogOpened(name);
    return 0;
}

void TLogManager::OpenLocked(const std::string& name, TLogWriteCallback callback, void* userData, bool prune)
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    mDate.clear();
    mBaseName.clear();
    mName = name;
    mCallback = callback;
    mUserData = userData;
    mPrune = prune;
    // Must come before OpenFile, which turns the echo on again when there is neither a file nor a
    // callback.
    mEcho.store(false);
    const uint32_t now = MyUtils::GetTicks();
    mLastDateCheck = now;
    mLastReopen = now;
    mLastFlush = now;
    OpenFile();
    TLogManager* none = nullptr;
    gGlobalLog.compare_exchange_strong(none, this);
    // Last, so that WriteLog refuses lines until the file, the callback and the timers are set up.
    mOpen.store(1);
}

// Keeps the kKeptFiles most recently written ".log" files whose stem begins with the given one and
// removes the rest. OpenFile calls it before creating the day's file, so one more than that number
// may exist afterwards.
void TLogManager::PruneOldFiles(const std::string& directory, const std::string& stem)
{
    // A log directory we cannot list or clean must not stop the station: report and go on.
    std::error_code ec;
    if (!fs::is_directory(directory, ec))
        return;
    struct Candidate {
        fs::path path;
        fs::file_time_type written;
    };
    std::vector<Candidate> files;
    fs::directory_iterator it(directory, ec);
    if (ec) {
        std::printf("logman: cannot list log directory %s: %s\n", directory.c_str(), ec.message().c_str());
        return;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry& e = *it;
        // Each file has its own error code, so trouble with one file skips that file and does not
        // end the listing.
        std::error_code fileEc;
        if (!e.is_regular_file(fileEc) || e.path().extension() != ".log")
            continue;
        const std::string fileStem = e.path().stem().string();
        if (fileStem.compare(0, stem.size(), stem) != 0)
            continue;
        const auto written = e.last_write_time(fileEc);
        if (fileEc)
            continue;   // vanished meanwhile
        files.push_back({e.path(), written});
    }
    if (ec)
        std::printf("logman: listing log directory %s failed: %s\n", directory.c_str(), ec.message().c_str());
    if (files.size() <= kKeptFiles)
        return;
    // Newest first, so everything from index kKeptFiles on is the oldest part: with kKeptFiles + 2
    // candidates, the last two are removed.
    std::stable_sort(files.begin(), files.end(),
                     [](const Candidate& a, const Candidate& b) { return a.written > b.written; });
    for (size_t i = kKeptFiles; i < files.size(); ++i) {
        std::error_code removeEc;
        fs::remove(files[i].path, removeEc);
        if (removeEc)
            std::printf("logman: cannot remove old log file %s: %s\n", files[i].path.c_str(),
                        removeEc.message().c_str());
    }
}

// Derives everything from mName, so Poll can call it again for a new day. For "logs/app.log" it
// prunes "logs" by the stem "app" and opens "logs/app_<date>.log". Returns -1 only when there is
// neither a file nor a callback.
int TLogManager::OpenFile()
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    mBaseName = BaseNameOf(mName);
    const fs::path namePath(mName);
    const std::string stem = namePath.filename().stem().string();
    const std::string directory = namePath.has_parent_path() ? namePath.parent_path().string() : std::string(".");

    if (mPrune)
        PruneOldFiles(directory, stem);

    // Remembered beside the path, because Poll compares it with the current date to notice a new
    // day.
    mDate = MyUtils::GetDateString();
    mFilePath = mBaseName + "_" + mDate + ".log";

    if (!mFilePath.empty()) {
        std::error_code ec;
        if (!fs::exists(mFilePath, ec)) {
            const fs::path parent = fs::path(mFilePath).parent_path();
            if (!parent.empty())
                fs::create_directories(parent, ec);   // a failure shows when the file is created
            // The heading goes in through a handle of its own, and only when the file did not
            // exist; closing it puts the heading ahead of all that the main handle appends.
            if (std::FILE* header = std::fopen(mFilePath.c_str(), kAppendMode)) {
                std::fputs("== APP CREATED THIS FILE ==\n", header);
                std::fclose(header);
            }
        }
        if (mFile)
            std::fclose(mFile);
        mFile = std::fopen(mFilePath.c_str(), kAppendMode);
        if (mFile) {
            std::fputs("\n\n", mFile);
        } else {
            std::printf("logman: cannot open log file %s (%s); log lines go to standard output only\n",
                        mFilePath.c_str(), std::strerror(errno));
            std::fflush(stdout);
        }
    }

    if (mFile || mCallback)
        return 0;
    // Without a file or a callback nobody would see the lines, so WriteLog now prints them itself.
    mEcho.store(true);
    return -1;
}

// Does nothing when no file is open. mFilePath stays set, so the last path can still be asked for,
// while mBaseName is built again by OpenFile.
void TLogManager::CloseFile()
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    if (!mFile)
        return;
    std::fclose(mFile);
    mFile = nullptr;
    std::printf("%s closed.\n", mBaseName.c_str());
    mBaseName.clear();
}

// Adds no newline in the file; callers that write a log line append it themselves.
void TLogManager::WriteToFile(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    if (mFile)
        std::fwrite(text.data(), 1, text.size(), mFile);
    else
        std::printf("logman(logfile error): %s\n", text.c_str());
}

// Holds the file mutex throughout, so two threads that poll cannot mix their batches. It is
// recursive, which lets the helpers below, and a callback on this thread, lock it again.
int TLogManager::Poll()
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    if (mOpen.load() == 0)
        return -1;
    std::deque<TLogEntryPtr> batch;
    {
        ScopedLock lock(&mQueue);
        // Swapping empties the queue in one short step, so logging threads are not held up by the
        // file. Lines logged by the callback land in the new queue and wait for the next Poll.
        batch.swap(mQueue.Value());
    }

    mRemaining = static_cast<int>(batch.size());
    if (!batch.empty()) {
        // The history shares the entries with the batch and drops its oldest ones beyond
        // kHistorySize.
        mHistory.insert(mHistory.end(), batch.begin(), batch.end());
        while (mHistory.size() > kHistorySize)
            mHistory.pop_front();
    }

    for (const TLogEntryPtr& entry : batch) {
        // Lowered before the calls, so they learn how many entries follow: a batch of three
        // reports 2, 1 and 0.
        --mRemaining;
        // Checked only while entries are being written, so an idle log starts no new file at
        // midnight but when lines come again.
        if (MyUtils::TimeElapsed(mLastDateCheck, kDateCheckMs, true)) {
            const std::string today = MyUtils::GetDateString();
            if (today != mDate) {
                mDate = today;
                WriteToFile("Switching to log with date " + today);
                CloseFile();
                OpenFile();
            }
        }
        WriteToFile(entry->text + "\n");
        if (mCallback) {
            // An exception from the callback must not escape: the remaining entries have already
            // left the queue and would be lost.
            try {
                mCallback(mUserData, entry, mRemaining);
            } catch (...) {
                std::printf("LogManager:Poll:pfOnWriteLog unhandled exception\n");
            }
        }
        try {
            OnWriteLog(entry, mRemaining);
        } catch (...) {
            std::printf("LogManager:Poll:OnWriteLog unhandled exception\n");
        }
    }

    if (mFile) {
        // Written lines may sit in the stream's buffer until this periodic flush, which spares a
        // flush for each line.
        if (MyUtils::TimeElapsed(mLastFlush, kFlushMs, true))
            std::fflush(mFile);
    } else if (MyUtils::TimeElapsed(mLastReopen, kReopenMs, true) && !mFilePath.empty()) {
        // Tries the same path again at intervals, so logging to the file resumes once the cause of
        // the failure is gone.
        mFile = std::fopen(mFilePath.c_str(), kAppendMode);
    }
    return 0;
}

// Takes the file mutex before the queue lock, as Poll does; the opposite order could deadlock with
// it. A second call finds the log closed and returns.
void TLogManager::Close()
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    std::deque<TLogEntryPtr> rest;
    {
        ScopedLock lock(&mQueue);
        if (mOpen.load() != 1)
            return;
        mOpen.store(0);
        rest.swap(mQueue.Value());
    }
    TLogManager* self = this;
    gGlobalLog.compare_exchange_strong(self, nullptr);
    // Lines logged during shutdown (the modules' farewells) still belong in the file. They no
    // longer go to the callback or the hook: those write to the console and the database,
    // which are gone by the time the log closes.
    for (const TLogEntryPtr& entry : rest)
        WriteToFile(entry->text + "\n");
    CloseFile();
}

// Hands out the oldest history line and removes it, so each is returned once. An empty string
// means that the log is closed or the history is used up.
std::string TLogManager::PopHistoryLine()
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    if (mOpen.load() == 0 || mHistory.empty())
        return std::string();
    std::string text = mHistory.front()->text;
    mHistory.pop_front();
    return text;
}

std::string TLogManager::GetFilePath() const
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    return mFilePath;
}

// Can be false while the log is open, as when the file could not be created and Poll still
// retries.
bool TLogManager::IsFileOpen() const
{
    std::lock_guard<std::recursive_mutex> fileLock(mFileMutex);
    return mFile != nullptr;
}

std::string TLogManager::GetLastText() const
{
    ScopedLock lock(&mQueue);
    return mLastText;
}

} // namespace wsfwk_sdl2

using wsfwk_sdl2::GetGlobalLogManager;

// These free functions return -1 when there is no global manager. They load a plain pointer and do
// not own it, so the manager must outlive every call in progress.
int Log(const std::string& text)
{
    auto* log = GetGlobalLogManager();
    return log ? log->Log(0, 0, text) : -1;
}

int Log(int32_t level, const std::string& text)
{
    auto* log = GetGlobalLogManager();
    return log ? log->Log(level, 0, text) : -1;
}

int Log(int32_t level, int64_t code, const std::string& text)
{
    auto* log = GetGlobalLogManager();
    return log ? log->Log(level, code, text) : -1;
}

namespace {

// Takes a va_list because a variadic function cannot pass its "..." on; the callers start and end
// the list.
int WriteFormatted(uint8_t color, int32_t level, int64_t code, const char* format, va_list args)
{
    auto* log = GetGlobalLogManager();
    if (!log || !format)
        return -1;
    return log->WriteLog(color, level, code, wsfwk_sdl2::FormatMessage(format, args));
}

} // namespace

int Logf(int32_t level, int64_t code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = WriteFormatted(0, level, code, format, args);
    va_end(args);
    return result;
}

int LogColorf(uint8_t color, int32_t level, int64_t code, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int result = WriteFormatted(color, level, code, format, args);
    va_end(args);
    return result;
}

int LogOrPrintf(int32_t level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted before the log is asked, so the same text is at hand for standard error when the
    // log refuses it. The format must not be null here.
    const std::string text = wsfwk_sdl2::FormatMessage(format, args);
    va_end(args);
    const int result = Log(level, text);
    if (result < 0)
        std::fprintf(stderr, "%s\n", text.c_str());
    return result;
}

// Must be called regularly by the program, since queued lines are written only by Poll and Close.
int LogPoll()
{
    auto* log = GetGlobalLogManager();
    return log ? log->Poll() : -1;
}

// Gives the newest accepted message, even if Poll has not written it yet, or an empty string
// without a global manager.
std::string GetLastLogLine()
{
    auto* log = GetGlobalLogManager();
    return log ? log->GetLastText() : std::string();
}

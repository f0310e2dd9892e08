#pragma once
// The station's log: any thread stamps, echoes and queues a line; the main loop's Poll writes
// the queued lines to a dated file and hands each one to the callback and the OnWriteLog hook.
#include "fwk/base/ThreadSafeProperty.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

// Level values: the low 8 bits choose the tag after the time stamp, the bits above are a
// category carried unchanged. Levels above 0x10000 also get ": LT_USER_<level>".
enum : int32_t {
    LOG_SILENT = 0,     // plain line, never stored in the database
    LOG_PLAIN = 1,      // plain line
    LOG_DEBINFO = 2,
    LOG_INFO = 3,
    LOG_WARN = 4,
    LOG_ERROR = 5,
    LOG_DEBERROR = 6,
    LOG_CRITICAL = 7,
    LOG_CONSOLE = 8,    // plain line, never stored in the database
    // Category of what an operator did (an attendant's money action, reset or save): the database
    // log's operator activity viewer lists the levels 0xA00..0xAFF, e.g. LOG_OPERATOR | LOG_INFO.
    LOG_OPERATOR = 0xA00,
};

namespace wsfwk_sdl2 {

// One queued line; always held by a shared pointer.
struct TLogEntry {
    int32_t level = 0;
    int64_t code = 0;     // carried unchanged (callers pass the game id or 0)
    std::string text;     // complete line: time stamp, tags and message, without line end
    uint8_t color = 0;    // console colour (256-colour palette), 0 for none
};

using TLogEntryPtr = std::shared_ptr<TLogEntry>;
// Called by Poll for every written entry with the number of entries of the batch still to come.
using TLogWriteCallback = void (*)(void* userData, const TLogEntryPtr& entry, int remaining);

class TLogManager {
public:
    TLogManager();
    virtual ~TLogManager();
    TLogManager(const TLogManager&) = delete;
    TLogManager& operator=(const TLogManager&) = delete;

    // Any thread. Stamps, echoes (when on) and queues one line; -1 when not open.
    virtual int WriteLog(uint8_t color, int32_t level, int64_t code, const std::string& text);
    // Main thread (from Poll), once per written entry. The default does nothing.
    virtual void OnWriteLog(const TLogEntryPtr& entry, int remaining);

    int Log(int32_t level, int64_t code, const std::string& text) { return WriteLog(0, level, code, text); }
    int Log(int32_t level, const std::string& text) { return WriteLog(0, level, 0, text); }
    int LogString(const std::string& text) { return WriteLog(0, 0, 0, text); }
    int Logf(int32_t level, int64_t code, const char* format, ...) __attribute__((format(printf, 4, 5)));
    int LogColorf(uint8_t color, int32_t level, int64_t code, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    // Any thread, for a last word while other threads may be stuck (a close that did not finish):
    // writes the line to standard output and, when no other thread holds the file, straight into
    // the file, flushed. Never waits for a lock; false when the file could not be written.
    bool WriteNowWithoutWaiting(int32_t level, const std::string& text);

    // Main thread. Opens the log under name (directory part, stem used for the dated files);
    // the first manager opened becomes the global one. Returns 0.
    int Open(const std::string& name, TLogWriteCallback callback = nullptr, void* userData = nullptr,
             bool prune = true);
    // Main thread. Writes the lines still queued, then closes the file.
    void Close();
    // Main thread. Writes the queued lines, switches the file at a date change, flushes.
    int Poll();

    int OpenFile();
    void CloseFile();
    void WriteToFile(const std::string& text);

    void SetEcho(bool on) { mEcho.store(on); }
    void SetEchoToStdout(bool on) { SetEcho(on); }
    bool GetEcho() const { return mEcho.load(); }
    bool IsOpen() const { return mOpen.load() != 0; }

    // Oldest line of the history of written lines, removed from it; empty when there is none.
    std::string PopHistoryLine();
    // Message text (without stamp and tags) of the most recent WriteLog.
    std::string GetLastText() const;
    // Path of the file being written (empty before the first Open).
    std::string GetFilePath() const;
    bool IsFileOpen() const;

    static constexpr size_t kHistorySize = 50;
    static constexpr size_t kKeptFiles = 39;
    static constexpr uint32_t kDateCheckMs = 10000;
    static constexpr uint32_t kFlushMs = 100;
    static constexpr uint32_t kReopenMs = 37840;
    static constexpr size_t kFormatBuffer = 2048;

    // The line as WriteLog builds it for a time stamp of 24 characters (exposed for the tests
    // and the console, which format history lines the same way).
    static std::string BuildLine(const std::string& stamp, int32_t level, const std::string& text);
    // The tag written after the time stamp for the low 8 bits of a level.
    static const char* LevelTag(int32_t level);
    // <dir>/<stem>_<date>.log for a log name such as "logs/app.log" or "tmpLog.txt".
    static std::string DatedFileName(const std::string& logName, const std::string& date);

protected:
    // Main thread, at the end of Open, outside the log's lock, with the name Open was given.
    virtual void OnLogOpened(const std::string& /*name*/) {}

private:
    void OpenLocked(const std::string& name, TLogWriteCallback callback, void* userData, bool prune);
    void PruneOldFiles(const std::string& directory, const std::string& stem);
    void RunBatch();

    // Poll belongs to the main thread, but the crash handler and long-running work elsewhere
    // also write the log out, and the shutdown closes it from the draw thread: the file, the
    // history and the stamps are only touched under this lock.
    mutable std::recursive_mutex mFileMutex;
    std::string mName;
    std::string mBaseName;
    std::string mDate;
    std::string mFilePath;
    std::atomic<bool> mEcho{false};
    bool mPrune = false;
    std::atomic<int32_t> mOpen{0};
    uint32_t mLastDateCheck = 0;
    uint32_t mLastReopen = 0;
    uint32_t mLastFlush = 0;
    std::FILE* mFile = nullptr;   // the dated log file, null while none is open
    mutable ThreadSafeProperty<std::deque<TLogEntryPtr>> mQueue;   // its lock also guards mLastText
    std::deque<TLogEntryPtr> mHistory;
    TLogWriteCallback mCallback = nullptr;
    void* mUserData = nullptr;
    int mRemaining = 0;
    std::string mLastText;
};

// The manager that the free functions write to: the first one opened, until it is closed.
TLogManager* GetGlobalLogManager();

} // namespace wsfwk_sdl2

// Free functions on the global log manager; -1 (or an empty text) when there is none.
int Log(const std::string& text);
int Log(int32_t level, const std::string& text);
int Log(int32_t level, int64_t code, const std::string& text);
int Logf(int32_t level, int64_t code, const char* format, ...) __attribute__((format(printf, 3, 4)));
int LogColorf(uint8_t color, int32_t level, int64_t code, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// For failures that must never go unseen: the line goes to the global log, or to standard error
// when no log is open (before the log opens, after the shutdown step closed it).
int LogOrPrintf(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int LogPoll();
std::string GetLastLogLine();

/*
 * Follows log lines from the call that queues them to the places they end up in: the file, the
 * callback, the hook, the history and standard output. A stepped clock and a temporary directory
 * make time stamps, dated file names and the flush, retry and date-check intervals exact. The
 * usual path is Open, a log call, PollAndFlush, a look at what Record or HookedLog collected or at
 * the file, and then Close. The free functions act on the first manager that was opened, so tests
 * that use them depend on no other manager being open.
 */
#include "TestSupport.h"
#include "support/fwk/TempDir.h"

#include "fwk/base/TLogManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::ReadLines;
using stationtest::TempDir;
using testsupport::SteppedClock;
using wsfwk_sdl2::TLogEntryPtr;
using wsfwk_sdl2::TLogManager;

constexpr std::time_t kMonday1305 = 1797253507;     // Mon Dec 14 13:05:07 2026 UTC
constexpr std::time_t kBeforeMidnight = 1797292790; // Mon Dec 14 23:59:50 2026 UTC
const char* const kStamp = "Mon Dec 14 13:05:07 2026";
const char* const kHeader = "== APP CREATED THIS FILE ==";

// Records what Poll hands to the callback and to the hook.
struct Seen {
    // Record fills the three lists in step, so one index means one entry in all of them; HookedLog
    // leaves codes empty.
    std::vector<std::string> texts;
    std::vector<int> remaining;
    std::vector<int64_t> codes;
};

// The user pointer is the Seen passed to Open and must outlive the polling. The text recorded is
// the finished line with time stamp and tag, not the bare message.
void Record(void* user, const TLogEntryPtr& entry, int remaining)
{
    auto* seen = static_cast<Seen*>(user);
    seen->texts.push_back(entry->text);
    seen->remaining.push_back(remaining);
    seen->codes.push_back(entry->code);
}

class HookedLog : public TLogManager {
public:
    void OnWriteLog(const TLogEntryPtr& entry, int remaining) override
    {
        hook.texts.push_back(entry->text);
        hook.remaining.push_back(remaining);
        // The entry is recorded before the throw, so a test can count entries whose hook failed. A
        // null throwOn means the hook does not throw.
        if (throwOn && entry->text.find(throwOn) != std::string::npos)
            throw std::runtime_error("hook failed");
    }
    Seen hook;
    const char* throwOn = nullptr;
};

class LogManagerTest : public ::testing::Test {
protected:
    // Poll once the flush interval has passed, so the file holds everything written.
    void PollAndFlush(TLogManager& log)
    {
        // Several tests log more lines after this step and still expect kStamp, so kFlushMs + 1 ms
        // must not carry the clock into the next second.
        clock->Advance(TLogManager::kFlushMs + 1);
        ASSERT_EQ(log.Poll(), 0);
    }

    SteppedClock clock{1000, kMonday1305};
    TempDir dir{"fwkbase"};
};

// ---- line format ----------------------------------------------------------------------------

struct LevelCase {
    int32_t level;
    const char* afterStamp;   // what follows the time stamp before the message
};

// The low byte picks the tag, and a level above 65536 also shows its whole value as an unsigned
// number. 65539 is 0x10003: the low byte 3 gives INFO after LT_USER_65539. Low bytes 9 and 255
// have neither tag nor separator, so the message follows the time stamp or the number with nothing
// in between. -1 is read as 4294967295, whose low byte is 255.
const LevelCase kLevelCases[] = {
    {0, ": "},
    {1, ": "},
    {2, ": debINFO: "},
    {3, ": INFO: "},
    {4, ": WARN: "},
    {5, ": ERROR: "},
    {6, ": debERROR: "},
    {7, ": CRITICAL: "},
    {8, ": "},
    {9, ""},
    {255, ""},
    {13 * 256 + 4, ": WARN: "},               // a category above the low byte is carried, not shown
    {264, ": "},                              // low byte 8
    {0x10000, ": "},                          // 65536 itself is not a user level
    {65539, ": LT_USER_65539: INFO: "},
    {0x10009, ": LT_USER_65545"},             // no tag: the message follows the number directly
    {-1, ": LT_USER_4294967295"},
};

class LogLevelTest : public LogManagerTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LogLevelTest, TagAfterTimeStamp)
{
    const LevelCase& c = GetParam();
    TLogManager log;
    Seen seen;
    log.Open(dir / "levels.log", Record, &seen, false);
    ASSERT_EQ(log.Log(c.level, 42, "Door open"), 0);
    PollAndFlush(log);
    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_EQ(seen.texts[0], std::string(kStamp) + c.afterStamp + "Door open");
    EXPECT_EQ(seen.codes[0], 42);
    // The free function reads the global manager, which is this one because no other is open. It
    // returns the bare message, without stamp and tag.
    EXPECT_EQ(GetLastLogLine(), "Door open");
    log.Close();
}

INSTANTIATE_TEST_SUITE_P(LogLevels, LogLevelTest, ::testing::ValuesIn(kLevelCases), [](const auto& info) {
    const int32_t level = info.param.level;
    // Test names may not hold a minus sign, so -1 becomes "minus1". Widening first keeps the
    // negation defined even for the smallest 32-bit level.
    return level < 0 ? "minus" + std::to_string(-static_cast<int64_t>(level)) : std::to_string(level);
});

TEST_F(LogManagerTest, LogfCutsAt2047Characters)
{
    TLogManager log;
    Seen seen;
    log.Open(dir / "long.log", Record, &seen, false);
    const std::string longText(3000, 'x');
    // A cut message is still a success: the call returns 0.
    EXPECT_EQ(log.Logf(3, 0, "%s", longText.c_str()), 0);
    EXPECT_EQ(GetLastLogLine().size(), 2047u);
    EXPECT_EQ(Logf(3, 0, "%s!", longText.c_str()), 0);   // the free function cuts the same way
    EXPECT_EQ(GetLastLogLine().size(), 2047u);
    PollAndFlush(log);
    ASSERT_EQ(seen.texts.size(), 2u);
    // The limit counts the message alone. Stamp (24) and tag (8) come on top, so this line has
    // 2079 characters.
    EXPECT_EQ(seen.texts[0], std::string(kStamp) + ": INFO: " + std::string(2047, 'x'));
    log.Close();
}

TEST_F(LogManagerTest, EchoWritesWholeLineWithColour)
{
    TLogManager log;
    log.Open(dir / "echo.log", nullptr, nullptr, false);
    log.SetEcho(true);
    ::testing::internal::CaptureStdout();
    log.LogColorf(196, 4, 0, "Door %s", "open");
    // Colour 0 writes no escape sequences at all, while 196 wraps the line and resets the colour
    // before the newline.
    LogColorf(0, 3, 0, "plain %d", 7);
    // The capture ends before any Poll, so the echo must come from the logging call itself.
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("\x1b[38;5;196m") + kStamp + ": WARN: Door open\x1b[0m\n" + kStamp + ": INFO: plain 7\n");
    log.Close();
}

// Whether the bytes are UTF-8 as the C library's converter reads it (not the log's own test).
bool ConvertsAsUtf8(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = bytes;
    // One input byte yields at most one character of 4 bytes, so the output cannot run full and a
    // failure can only mean bad input. The extra 4 bytes keep the buffer from being empty.
    std::vector<char> out(in.size() * 4 + 4);
    char* inp = in.data();
    char* outp = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const size_t result = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // iconv reports -1 for an invalid sequence and also for one cut off at the end, so a text that
    // stops in the middle of a character fails too.
    return result != static_cast<size_t>(-1) && inLeft == 0;
}

// "\xNN" read back as the byte it stands for.
std::string Unescaped(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The length test comes before text[i + 2] and text[i + 3] are read, and the cast is
        // needed because isxdigit is undefined for negative values. For "\x1b" at index 0, 3 < 4
        // holds and the byte 27 is added.
        if (text.compare(i, 2, "\\x") == 0 && i + 3 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) && std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            // Together with the loop's own step this passes all four characters of the escape.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST_F(LogManagerTest, RandomBytesBecomeATextLineThatKeepsValidCharactersAndLosesNothing)
{
    TLogManager log;
    Seen seen;
    log.Open(dir / "bytes.log", Record, &seen, false);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(154);
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>(random() & 0xff);
    // Characters of two, three and four bytes. The literal is split after \x9F because the
    // following "e" would otherwise be read as one more hex digit.
    const std::string words = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC 5,00 \xF0\x9F\x8E\xB2";
    // Backslashes of the noise would read as escapes when the line is read back: none are sent.
    for (char& c : bytes)
        if (c == '\\')
            c = '/';
    // Noise stands on both sides of the valid text, so the log has to find its way back to whole
    // characters after broken ones.
    const std::string message = "Unknown command '" + bytes + words + bytes + "'.";
    ASSERT_FALSE(ConvertsAsUtf8(message)) << "the noise must hold bytes that are not UTF-8";
    log.Log(4, message);
    // Must be read before Close, after which there is no global manager to ask.
    const std::string last = GetLastLogLine();
    PollAndFlush(log);
    log.Close();

    const std::string file = ReadFile(dir / "bytes_2026-12-14.log");
    EXPECT_TRUE(ConvertsAsUtf8(file));
    EXPECT_EQ(file.find('\0'), std::string::npos) << "a NUL makes grep call the file binary";
    ASSERT_EQ(seen.texts.size(), 1u);
    const std::string line = seen.texts[0];
    EXPECT_NE(line.find(words), std::string::npos) << "valid multi-byte text is kept as it is";
    // Cutting off the 32 characters of stamp and tag leaves the escaped message, which must turn
    // back into exactly the bytes that were logged.
    EXPECT_EQ(Unescaped(line.substr(std::string(kStamp).size() + std::string(": WARN: ").size())), message)
        << "every byte can be read back";
    EXPECT_TRUE(ConvertsAsUtf8(last)) << "the start-up screen's last line is text too";
}

// ---- not open, global manager ------------------------------------------------------------------

TEST_F(LogManagerTest, NothingHappensBeforeOpenOrAfterClose)
{
    TLogManager log;
    EXPECT_EQ(log.Log(3, "x"), -1);
    EXPECT_EQ(log.Logf(3, 0, "x"), -1);
    EXPECT_EQ(log.Poll(), -1);
    // With no global manager the free functions fail with -1 just as the methods of a closed
    // manager do, and the last line is empty.
    EXPECT_EQ(Log("x"), -1);
    EXPECT_EQ(Logf(3, 0, "x"), -1);
    EXPECT_EQ(LogColorf(1, 3, 0, "x"), -1);
    EXPECT_EQ(LogPoll(), -1);
    EXPECT_EQ(GetLastLogLine(), "");
    log.Open(dir / "once.log", nullptr, nullptr, false);
    // A null format is refused even while the log is open.
    EXPECT_EQ(log.Logf(3, 0, nullptr), -1);
    log.Close();
    log.Close();   // a second Close does nothing
    EXPECT_EQ(log.Log(3, "x"), -1);
    EXPECT_EQ(Log(3, "x"), -1);
    EXPECT_EQ(log.PopHistoryLine(), "");
}

TEST_F(LogManagerTest, FirstOpenedManagerIsGlobalUntilItCloses)
{
    TLogManager first;
    TLogManager second;
    first.Open(dir / "first.log", nullptr, nullptr, false);
    second.Open(dir / "second.log", nullptr, nullptr, false);
    EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), &first);
    EXPECT_EQ(Log(3, 5, "to the first"), 0);
    EXPECT_EQ(first.GetLastText(), "to the first");
    EXPECT_EQ(second.GetLastText(), "");
    // Closing a manager that is not the global one must leave the global one in place.
    second.Close();
    EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), &first);
    first.Close();
    EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), nullptr);
    {
        TLogManager dropped;
        dropped.Open(dir / "dropped.log", nullptr, nullptr, false);
        EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), &dropped);
    }
    // Destroyed without Close: the free functions must not reach it any more.
    EXPECT_EQ(wsfwk_sdl2::GetGlobalLogManager(), nullptr);
    EXPECT_EQ(Log(3, "after"), -1);
}

// ---- poll: callback, hook, history -------------------------------------------------------------

TEST_F(LogManagerTest, PollHandsEveryEntryToCallbackThenHookWithRemainingCount)
{
    HookedLog log;
    Seen seen;
    log.Open(dir / "hook.log", Record, &seen, false);
    for (const char* text : {"one", "two", "three"})
        log.Log(3, text);
    PollAndFlush(log);
    // The count is the number of entries still to come in the same batch: three entries give 2, 1,
    // 0. The next Poll counts afresh, so a single entry gets 0.
    EXPECT_EQ(seen.remaining, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(log.hook.remaining, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(log.hook.texts, seen.texts);
    log.Log(3, "four");
    PollAndFlush(log);
    EXPECT_EQ(log.hook.remaining.back(), 0);
    log.Close();
}

TEST_F(LogManagerTest, ThrowingCallbackOrHookDoesNotStopTheBatch)
{
    HookedLog log;
    log.throwOn = "two";
    log.Open(dir / "throw.log", [](void*, const TLogEntryPtr& e, int) {
        // The callback throws an int, which is no std::exception, while the hook throws a
        // runtime_error; Poll has to catch both. They fail on different entries, so each failure
        // is seen by itself.
        if (e->text.find("one") != std::string::npos)
            throw 5;
    }, nullptr, false);
    for (const char* text : {"one", "two", "three"})
        log.Log(3, text);
    ::testing::internal::CaptureStdout();
    PollAndFlush(log);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LogManager:Poll:pfOnWriteLog unhandled exception"), std::string::npos);
    EXPECT_NE(out.find("LogManager:Poll:OnWriteLog unhandled exception"), std::string::npos);
    // The hook saw all three entries, so the callback's throw on "one" did not skip the hook for
    // that entry.
    EXPECT_EQ(log.hook.texts.size(), 3u);
    const std::string file = ReadFile(log.GetFilePath());
    for (const char* text : {": INFO: one\n", ": INFO: two\n", ": INFO: three\n"})
        EXPECT_NE(file.find(text), std::string::npos) << text;
    log.Close();
}

TEST_F(LogManagerTest, HistoryKeepsTheLast50WrittenLines)
{
    TLogManager log;
    log.Open(dir / "history.log", nullptr, nullptr, false);
    for (int i = 0; i < 30; ++i)
        log.Logf(1, 0, "line %d", i);
    PollAndFlush(log);
    // The second batch pushes the total to 60, so the ten oldest lines must go although an earlier
    // Poll had stored them.
    for (int i = 30; i < 60; ++i)
        log.Logf(1, 0, "line %d", i);
    log.Poll();
    // Lines come out oldest first, from 10 to 59, and an empty string marks the end.
    for (int i = 10; i < 60; ++i)
        EXPECT_EQ(log.PopHistoryLine(), std::string(kStamp) + ": line " + std::to_string(i));
    EXPECT_EQ(log.PopHistoryLine(), "");
    log.Close();
}

TEST_F(LogManagerTest, LineLoggedFromInsideTheHookWaitsForTheNextPoll)
{
    struct Relogging : TLogManager {
        void OnWriteLog(const TLogEntryPtr& entry, int) override
        {
            // Calls the manager's own Log while Poll is running. Only "first" gets a reply;
            // answering every entry would leave a new line for each following Poll.
            if (entry->text.find("first") != std::string::npos)
                Log(3, "from hook");
        }
    } log;
    Seen seen;
    log.Open(dir / "relog.log", Record, &seen, false);
    log.Log(3, "first");
    PollAndFlush(log);
    ASSERT_EQ(seen.texts.size(), 1u);
    PollAndFlush(log);
    ASSERT_EQ(seen.texts.size(), 2u);
    EXPECT_NE(seen.texts[1].find("from hook"), std::string::npos);
    log.Close();
}

// ---- files ----------------------------------------------------------------------------------------

struct NameCase {
    const char* logName;
    const char* fileName;   // relative to the working directory
};

// The ending .txt or .log is dropped before the date is added, and "a.txt.log" loses both. The
// test directory starts without subdirectories, so Open also has to create "logs" and "deep/er".
const NameCase kNameCases[] = {
    {"tmpLog.txt", "tmpLog_2026-12-14.log"},
    {"app.log", "app_2026-12-14.log"},
    {"logs/app.log", "logs/app_2026-12-14.log"},
    {"deep/er/station", "deep/er/station_2026-12-14.log"},
    {"a.txt.log", "a_2026-12-14.log"},
    {"x.logs/app.log", "x.logs/app_2026-12-14.log"},   // a directory name keeps its ".log"
};

class LogFileNameTest : public LogManagerTest, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process. TearDown must restore it, or later
        // tests would run inside this test's directory.
        mOldCwd = fs::current_path();
        fs::current_path(dir.path());
    }
    void TearDown() override { fs::current_path(mOldCwd); }
    fs::path mOldCwd;
};

TEST_P(LogFileNameTest, DatedFileBesideTheName)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(TLogManager::DatedFileName(c.logName, "2026-12-14"), c.fileName);
    TLogManager log;
    log.Open(c.logName, nullptr, nullptr, true);
    EXPECT_EQ(log.GetFilePath(), c.fileName);
    ASSERT_TRUE(log.IsFileOpen());
    log.Log(3, "hello");
    // No Poll has run, so it is Close that writes the queued line.
    log.Close();
    EXPECT_EQ(ReadFile(c.fileName), std::string(kHeader) + "\n\n\n" + kStamp + ": INFO: hello\n");
}

INSTANTIATE_TEST_SUITE_P(LogNames, LogFileNameTest, ::testing::ValuesIn(kNameCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.logName; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

TEST_F(LogManagerTest, SecondStartOnTheSameDayAppendsWithoutHeader)
{
    const std::string name = dir / "app.log";
    for (const char* text : {"first run", "second run"}) {
        TLogManager log;
        log.Open(name, nullptr, nullptr, true);
        log.Log(1, text);
        PollAndFlush(log);
        log.Close();
    }
    // Each start puts two empty lines before its own output, but the header appears only when the
    // file is new.
    EXPECT_EQ(ReadFile(dir / "app_2026-12-14.log"), std::string(kHeader) + "\n\n\n" + kStamp + ": first run\n\n\n" +
                                                        kStamp + ": second run\n");
}

TEST_F(LogManagerTest, CloseWritesTheLinesStillQueuedButNotToCallbackOrHook)
{
    HookedLog log;
    Seen seen;
    log.Open(dir / "close.log", Record, &seen, false);
    log.Log(3, "written by poll");
    PollAndFlush(log);
    log.Log(3, "Module DBManager1 shut down successfully!");
    log.Log(3, "last words");
    log.Close();
    EXPECT_EQ(ReadFile(dir / "close_2026-12-14.log"), std::string(kHeader) + "\n\n\n" + kStamp +
                                                          ": INFO: written by poll\n" + kStamp +
                                                          ": INFO: Module DBManager1 shut down successfully!\n" +
                                                          kStamp + ": INFO: last words\n");
    // The count stays at 1: Close writes the two queued lines to the file but hands them to
    // neither callback nor hook.
    EXPECT_EQ(seen.texts.size(), 1u);
    EXPECT_EQ(log.hook.texts.size(), 1u);
}

TEST_F(LogManagerTest, DateSwitchMovesToTheNewDatedFile)
{
    clock->SetNow(kBeforeMidnight);
    TLogManager log;
    log.Open(dir / "app.log", nullptr, nullptr, true);
    log.Log(3, "before midnight");
    PollAndFlush(log);

    // Past midnight, but nothing logged: the old file stays in use.
    clock->Advance(20000);
    // The date is now Dec 15, 00:00:10. An empty queue must not cause a switch, or a quiet night
    // would leave a file without log lines.
    log.Poll();
    EXPECT_EQ(log.GetFilePath(), dir / "app_2026-12-14.log");

    ::testing::internal::CaptureStdout();
    log.Log(3, "after midnight");
    log.Log(3, "and more");
    PollAndFlush(log);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The message names the log by its path without date and ending.
    EXPECT_NE(out.find(dir / "app closed."), std::string::npos) << out;
    EXPECT_EQ(log.GetFilePath(), dir / "app_2026-12-15.log");
    log.Close();

    // The old file ends with the switching note, which has no newline after it. Both later lines
    // go to the new file, which gets a header of its own.
    const std::string oldFile = ReadFile(dir / "app_2026-12-14.log");
    EXPECT_EQ(oldFile, std::string(kHeader) + "\n\n\nMon Dec 14 23:59:50 2026: INFO: before midnight\n"
                                              "Switching to log with date 2026-12-15");
    EXPECT_EQ(ReadFile(dir / "app_2026-12-15.log"), std::string(kHeader) +
                                                        "\n\n\nTue Dec 15 00:00:10 2026: INFO: after midnight\n"
                                                        "Tue Dec 15 00:00:10 2026: INFO: and more\n");
}

TEST_F(LogManagerTest, DateIsComparedAtMostEveryTenSeconds)
{
    clock->SetNow(kBeforeMidnight);
    TLogManager log;
    log.Open(dir / "app.log", nullptr, nullptr, false);
    clock->Advance(9000);   // 23:59:59, 9 s after Open: no check due yet
    log.Log(3, "a");
    log.Poll();
    clock->Advance(2000);   // 00:00:01, 11 s after Open: checks and switches
    log.Log(3, "b");
    log.Poll();
    EXPECT_EQ(log.GetFilePath(), dir / "app_2026-12-15.log");
    // SetNow moves the date but not the elapsed time the interval is measured in, so this jump of
    // nearly a day does not make a check due.
    clock->SetNow(kBeforeMidnight + 86400 + 5);   // Dec 15 23:59:55
    clock->Advance(5000);                         // Dec 16, but only 5 s after the last check
    log.Log(3, "c");
    log.Poll();
    EXPECT_EQ(log.GetFilePath(), dir / "app_2026-12-15.log") << "checked again within 10 s";
    // 5000 + 5001 ms is the first moment more than 10 s after the last check.
    clock->Advance(5001);
    log.Log(3, "d");
    log.Poll();
    EXPECT_EQ(log.GetFilePath(), dir / "app_2026-12-16.log");
    log.Close();
    // Line "c" was logged on Dec 16 but stays in the file of Dec 15, ahead of the switching note,
    // because no check was due when it was written.
    EXPECT_NE(ReadFile(dir / "app_2026-12-15.log").find(": INFO: c\nSwitching to log with date 2026-12-16"),
              std::string::npos);
}

// ---- pruning ----------------------------------------------------------------------------------------

void Touch(const std::string& path, std::time_t mtime)
{
    // The temporary stream closes at the end of this statement. The times must be set after that,
    // since writing would renew them.
    std::ofstream(path) << "old\n";
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

class LogPruneTest : public LogManagerTest {
protected:
    void SetUp() override
    {
        // 45 old files of this log, their names in an order unrelated to their age.
        for (int i = 0; i < 45; ++i) {
            // 17 and 45 share no factor, so the 45 names are all different: i = 1, 2, 3 gives
            // old17, old34, old6. Pruning by name instead of by age would therefore remove the
            // wrong files.
            const std::string name = dir / ("app_old" + std::to_string((i * 17) % 45) + ".log");
            // The ages run from 45 days for i = 0 down to one day for i = 44.
            Touch(name, kMonday1305 - 86400 * (45 - i));
            byAge.push_back(name);   // oldest first
        }
        // These are older than every file of the log, so a name match that is too wide would
        // remove them first. Each misses the pattern by its beginning or its ending.
        for (const char* other : {"other_1.log", "app_notes.txt", "zapp_2.log", "app.log.bak"})
            Touch(dir / other, kMonday1305 - 86400 * 100);
        // Its name fits the pattern, but it is a directory and must survive.
        fs::create_directory(dir / "app_dir.log");
    }
    std::vector<std::string> byAge;
};

TEST_F(LogPruneTest, OpeningKeepsThe39NewestOfThisLog)
{
    TLogManager log;
    log.Open(dir / "app.log", nullptr, nullptr, true);
    log.Close();
    for (size_t i = 0; i < byAge.size(); ++i)
        EXPECT_EQ(fs::exists(byAge[i]), i >= 6) << byAge[i];
    for (const char* other : {"other_1.log", "app_notes.txt", "zapp_2.log", "app.log.bak", "app_dir.log"})
        EXPECT_TRUE(fs::exists(dir / other)) << other;
    EXPECT_TRUE(fs::exists(dir / "app_2026-12-14.log"));
}

TEST_F(LogPruneTest, WithoutPruneFlagNothingIsRemoved)
{
    TLogManager log;
    log.Open(dir / "app.log", nullptr, nullptr, false);
    log.Close();
    for (const auto& name : byAge)
        EXPECT_TRUE(fs::exists(name)) << name;
}

// ---- a log that cannot be written ----------------------------------------------------------------

struct UnwritableCase {
    const char* name;
    bool withCallback;
    bool echoExpected;
};

class LogUnwritableTest : public LogManagerTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(LogUnwritableTest, ClearMessageLinesReachStdoutAndReopenLater)
{
    const UnwritableCase& c = GetParam();
    // Everything runs as root, so a directory that cannot be made is one below a regular file.
    std::ofstream(dir / "blocker") << "not a directory\n";
    // With a regular file in the path, "logs" cannot be created below it, not even by root.
    const std::string name = dir / "blocker/logs/app.log";
    Seen seen;
    TLogManager log;
    ::testing::internal::CaptureStdout();
    log.Open(name, c.withCallback ? Record : nullptr, &seen, true);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("logman: cannot open log file " + dir / "blocker/logs/app_2026-12-14.log"), std::string::npos)
        << out;
    EXPECT_FALSE(log.IsFileOpen());
    // Without a callback the lines would have no other way out, so Open turns the echo on; with
    // one it stays off.
    EXPECT_EQ(log.GetEcho(), c.echoExpected);

    ::testing::internal::CaptureStdout();
    log.Log(4, "Door open");
    log.Poll();
    out = ::testing::internal::GetCapturedStdout();
    const std::string line = std::string(kStamp) + ": WARN: Door open";
    EXPECT_NE(out.find("logman(logfile error): " + line + "\n"), std::string::npos) << out;
    // The position matters, not just the match. Without echo the same text is still found, but at
    // 23, behind the "logman(logfile error): " prefix that Poll writes.
    EXPECT_EQ(out.find(line + "\n") == 0, c.echoExpected) << out;   // echoed by the writing call
    EXPECT_EQ(seen.texts.size(), c.withCallback ? 1u : 0u);

    // The directory appears; the next retry after 37840 ms opens the file (no header then).
    fs::remove(dir / "blocker");
    fs::create_directories(dir / "blocker/logs");
    // At exactly this interval the retry is not due yet; it takes one millisecond more.
    clock->Advance(TLogManager::kReopenMs);
    ::testing::internal::CaptureStdout();
    log.Poll();
    EXPECT_FALSE(log.IsFileOpen()) << "not yet: exactly the retry interval";
    clock->Advance(1);
    log.Poll();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(log.IsFileOpen());
    log.Log(4, "Door closed");
    log.Close();
    // 13:05:07 plus 37.841 s gives 13:05:44. "Door open" is missing because a line that went to
    // standard output is not written again once the file opens.
    EXPECT_EQ(ReadFile(dir / "blocker/logs/app_2026-12-14.log"), "Mon Dec 14 13:05:44 2026: WARN: Door closed\n");
}

const UnwritableCase kUnwritableCases[] = {
    {"WithoutCallbackEchoIsTurnedOn", false, true},
    {"WithCallbackLinesStillReachIt", true, false},
};

INSTANTIATE_TEST_SUITE_P(LogUnwritableCases, LogUnwritableTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

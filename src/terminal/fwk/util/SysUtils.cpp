/*
 * Runs shell commands and window changes in the background and answers simple questions about
 * files. Shell commands and window changes have a queue each, so neither waits behind the other,
 * and each has its own flush. SystemAsyncState adds a table of pending commands on top of the
 * shell queue, so that of several quick commands of one kind the newest is started. File writes
 * are passed to the status-file writer; the reading and testing functions work directly in the
 * caller's thread.
 */
#include "fwk/util/SysUtils.h"

#include "fwk/platform/CommandRunner.h"
#include "fwk/util/StatusFiles.h"
#include "fwk/util/TBackgroundQueue.h"
#include "fwk/base/TLogManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace MyUtils {

namespace {

TBackgroundQueue& WindowQueue()
{
    static TBackgroundQueue queue("windowState");
    return queue;
}

TBackgroundQueue& ShellQueue()
{
    static TBackgroundQueue queue("shellAsync");
    return queue;
}

// The latest command of each kind not yet started.
struct PendingStates {
    std::mutex mutex;
    std::map<std::string, std::string> commands;
};

PendingStates& Pending()
{
    static PendingStates pending;
    return pending;
}

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string HostName()
{
    // One byte less is offered than the zeroed buffer holds, so the name ends in a zero even when
    // it is cut.
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

// Runs as a job of the window queue. The window is looked up at that moment, not when the change
// was asked for. The tail command runs whether or not the window was found.
void ApplyWindowState(const std::string& title, const std::vector<std::string>& states, const std::string& tail)
{
    std::string listing;
    // A fixed command line: nothing of the title reaches the shell.
    Commands().RunShell("wmctrl -l", &listing);
    const std::string winId = FindWindowId(listing, HostName(), title);
    if (winId.empty()) {
        Logf(LOG_WARN, 0, "SetWindowState: no window titled \"%s\" in the window list", title.c_str());
    } else {
        // The id from the listing is used instead of the title, and the arguments go as a list,
        // with no shell to interpret them. Each state is a command of its own.
        for (const auto& state : states)
            Commands().RunArgv({"wmctrl", "-i", "-r", winId, "-b", state});
    }
    if (!tail.empty())
        Commands().RunShell(tail);
}

} // namespace

void SystemAsync(const std::string& command)
{
    ShellQueue().Post([command] { Commands().RunShellDetached(command); });
}

// Keeps one waiting command for each kind. If A, B and C of one kind come before the queue gets to
// them, A posts the job, B and C only replace the text, and the job starts C, at the place in the
// queue that A had.
void SystemAsyncState(const std::string& kind, const std::string& command)
{
    {
        PendingStates& pending = Pending();
        std::lock_guard<std::mutex> lock(pending.mutex);
        // One already waiting: the job posted for it starts this one instead.
        if (!pending.commands.insert_or_assign(kind, command).second)
            return;
    }
    ShellQueue().Post([kind] {
        std::string latest;
        {
            PendingStates& pending = Pending();
            std::lock_guard<std::mutex> lock(pending.mutex);
            const auto it = pending.commands.find(kind);
            if (it == pending.commands.end())
                return;
            latest = std::move(it->second);
            // Taken out under the lock before it is started: a command arriving from now on finds
            // no entry and posts its own job, so it is not lost.
            pending.commands.erase(it);
        }
        Commands().RunShellDetached(latest);
    });
}

// Covers SystemAsync and SystemAsyncState, which share the queue; window changes need
// FlushWindowState.
void FlushSystemAsync()
{
    ShellQueue().Flush();
}

void WriteFileAsync(const std::string& directory, const std::string& name, const std::string& text)
{
    StatusFiles().Write(directory, name, text);
}

// "-" stands for a refused name or a file that cannot be opened; an empty file gives an empty
// string instead.
std::string ReadFirstLine(const std::string& directory, const std::string& name)
{
    const std::string path = StatusFilePath(directory, name);
    if (path.empty())
        return "-";
    std::ifstream in(path);
    if (!in.is_open())
        return "-";
    std::string line;
    std::getline(in, line);
    return line;
}

bool DirExists(const std::string& path)
{
    return std::filesystem::is_directory(path);
}

// lstat looks at the path itself, so a link whose target is missing still exists here. With
// regular alone, a link to a regular file counts; with symlink alone, only a link does; with both,
// either will do; with neither, anything at the path, a directory included.
bool FileExists(const std::string& path, bool regular, bool symlink)
{
    struct stat own {};
    if (::lstat(path.c_str(), &own) != 0)
        return false;
    const bool isLink = S_ISLNK(own.st_mode);
    auto isRegular = [&] {
        struct stat target {};
        return ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode);
    };
    if (regular && symlink)
        return isLink || isRegular();
    if (regular)
        return isRegular();
    if (symlink)
        return isLink;
    return true;
}

void SetWindowState(const std::string& title, const std::vector<std::string>& states, const std::string& tail)
{
    WindowQueue().Post([title, states, tail] { ApplyWindowState(title, states, tail); });
}

void FlushWindowState()
{
    WindowQueue().Flush();
}

// Looks for the host name, a space and the title, as they stand together in a line of the window
// list, and returns that line's first field. For host "st1" and title "Station", the line "0x0340
// 0 st1 Station" gives "0x0340". Empty when no line fits.
std::string FindWindowId(const std::string& listing, const std::string& host, const std::string& title)
{
    const std::string needle = host + " " + title;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        // A hit that fails the boundary test does not rule out the line; the search resumes one
        // character further on.
        for (std::size_t pos = line.find(needle); pos != std::string::npos; pos = line.find(needle, pos + 1)) {
            const std::size_t end = pos + needle.size();
            // The title must not run on into a longer word ("Station" is not "Stationary"); a title
            // that ends in a sign matches whatever follows it.
            const bool boundary = end >= line.size() || !IsWordChar(line[end]) || !IsWordChar(needle.back());
            if (boundary) {
                std::istringstream fields(line);
                std::string id;
                fields >> id;
                return id;
            }
        }
    }
    return {};
}

} // namespace MyUtils

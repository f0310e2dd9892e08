/*
 * Holds the rules for commands given as lines of text in files: which files and directories are
 * accepted, how a line is split into keyword and arguments, and what may reach a log, a message or
 * a shell. The keyword table is the one source for matching, naming and privilege. Match accepts a
 * bare keyword only, so SplitDirectoryLine takes the arguments off the two commands that have them
 * and leaves the keyword as the line. Refusals come back as values with a reason text, and nothing
 * here keeps state between calls.
 */
#include "drv/console/FileCommandRules.h"

#include "db/LogText.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace filecmd {
namespace {

struct KeywordRow {
    Keyword keyword;
    const char* text;
    bool privileged;
};
// Searched from the top by Match, KeywordText and IsPrivileged. A keyword without a row is never
// matched, has an empty text and counts as not privileged.
const KeywordRow kKeywords[] = {
    {Keyword::TellOn, "TELLON", false},
    {Keyword::TellOff, "TELLOFF", false},
    {Keyword::TouchCalib, "TOUCH_CALIB", false},
    {Keyword::Restart, "RESTART", true},
    {Keyword::Forget, "FORGET", true},
    {Keyword::Payout, "PAYOUT", true},
    {Keyword::Lock, "LOCK", true},
    {Keyword::Unlock, "UNLOCK", true},
    {Keyword::OutOfOrderLock, "OUT_OF_ORDER_LOCK", true},
    {Keyword::OutOfOrderUnlock, "OUT_OF_ORDER_UNLOCK", true},
    {Keyword::OpenExternalMemoryPanel, "OPEN_EXTERNAL_MEMORY_PANEL", true},
    {Keyword::OpenAdminMenuFullAccess, "OPEN_ADMIN_MENU_FULL_ACCESS", true},
    {Keyword::OpenAdminMenuCustomAccessWithPin, kPinCommand, true},
    {Keyword::AutoStartUsbUpdate, "AUTO_START_USB_UPDATE", true},
    {Keyword::ShowMessageBox, kShowMessageBox, false},
    {Keyword::AcceptExternalMemorySn, "ACCEPT_EXTERNAL_MEMORY_SN", false},
    {Keyword::ResetExternalMemory, "RESET_EXTERNAL_MEMORY", false},
};

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Quotes, blanks and shell signs are all outside this set, which is what lets ForgetCommand put
// the path between single quotes. The bytes are taken as unsigned because isalnum is undefined for
// negative values.
bool SafePathChars(const std::string& path)
{
    for (unsigned char ch : path)
        if (!(std::isalnum(ch) || ch == '_' || ch == '.' || ch == '/' || ch == '-'))
            return false;
    return true;
}

// Returns false in every case, so a check can report and leave in one statement; why may be null.
bool Fail(std::string* why, const std::string& reason)
{
    if (why != nullptr)
        *why = reason;
    return false;
}

} // namespace

Keyword Match(const std::string& line)
{
    // The length test makes the whole line count: strcasecmp stops at a zero byte, so "LOCK"
    // followed by a zero byte and more text would otherwise match. "lock" matches, "LOCK " does
    // not.
    for (const KeywordRow& row : kKeywords)
        if (line.size() == std::strlen(row.text) && strcasecmp(line.c_str(), row.text) == 0)
            return row.keyword;
    return Keyword::Unknown;
}

const char* KeywordText(Keyword keyword)
{
    for (const KeywordRow& row : kKeywords)
        if (row.keyword == keyword)
            return row.text;
    return "";
}

bool IsPrivileged(Keyword keyword)
{
    for (const KeywordRow& row : kKeywords)
        if (row.keyword == keyword)
            return row.privileged;
    return false;
}

std::optional<BadArgument> FindBadArgument(const std::string& line)
{
    // For "PAYOUT 50" the blank is at 6, the keyword is Payout and the argument "50". "PAYOUT "
    // has nothing after its blank and is not reported here.
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || blank == 0 || blank + 1 >= line.size())
        return std::nullopt;
    const Keyword keyword = Match(line.substr(0, blank));
    // The last two keywords take arguments by design, so text after them is no mistake.
    if (keyword == Keyword::Unknown || keyword == Keyword::ShowMessageBox ||
        keyword == Keyword::OpenAdminMenuCustomAccessWithPin)
        return std::nullopt;
    return BadArgument{keyword, line.substr(blank + 1)};
}

std::string BadArgumentText(const BadArgument& bad)
{
    // PAYOUT pays the whole credit: what follows it could only be meant as an amount.
    const char* what = bad.keyword == Keyword::Payout ? "amount" : "argument";
    return std::string(KeywordText(bad.keyword)) + ": bad " + what + " '" + dblog::Printable(bad.argument) + "'";
}

DirectoryLine SplitDirectoryLine(const std::string& raw)
{
    DirectoryLine out;
    out.line = raw;
    if (StartsWith(raw, kShowMessageBox)) {
        if (raw.find(' ') == std::string::npos) {
            out.line = kCommandError;
            out.problem = std::string(kShowMessageBox) + ": bad argument (a blank and the message's text expected)";
        } else {
            // Everything after the keyword is kept, the separating blank included.
            out.message = raw.substr(std::strlen(kShowMessageBox));
            out.line = kShowMessageBox;
        }
        return out;
    }
    if (!StartsWith(raw, kPinCommand))
        return out;
    const size_t keywordLength = std::strlen(kPinCommand);
    // Never the arguments themselves: they hold the PIN.
    const std::string problem = std::string(kPinCommand) + ": bad argument (a PIN, a blank and " +
                                std::to_string(kRightsLength) + " rights of 'y' or 'n' expected)";
    // "<keyword> <pin> <rights>": the PIN ends at the next blank, the rights run to the line's end.
    if (raw.size() <= keywordLength + 1 || raw[keywordLength] != ' ') {
        out.line = kCommandError;
        out.problem = problem;
        return out;
    }
    const std::string rest = raw.substr(keywordLength + 1);
    // The blank after the PIN is required even without rights: after the keyword, " 1234" is
    // refused, while " 1234 " gives PIN 1234 and the default rights. Two blanks after the keyword
    // would mean an empty PIN and are refused too.
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos || blank == 0) {
        out.line = kCommandError;
        out.problem = problem;
        return out;
    }
    std::string pin = rest.substr(0, blank);
    std::string rights = rest.substr(blank + 1);
    if (rights.empty())
        rights = kDefaultPinRights;
    // The default rights pass through the same check. A further blank in the line lands in the
    // rights and fails there, being neither 'y' nor 'n'.
    bool valid = rights.size() == kRightsLength && rights.find_first_not_of("yn") == std::string::npos;
    for (unsigned char ch : pin)
        valid = valid && ch > ' ' && ch != 0x7f;
    if (!valid) {
        out.line = kCommandError;
        out.problem = problem;
        return out;
    }
    // Set only here, after all checks, so a refused line never carries a PIN or rights.
    out.pinCommand = true;
    out.pin = std::move(pin);
    out.rights = std::move(rights);
    out.line = kPinCommand;
    return out;
}

std::string ForLog(const std::string& line)
{
    // The prefix alone decides, so a malformed line such as the keyword with the PIN run onto it
    // is masked as well.
    if (StartsWith(line, kPinCommand))
        return line.size() > std::strlen(kPinCommand) ? std::string(kPinCommand) + " ****" : std::string(kPinCommand);
    return dblog::Printable(line);
}

std::string MessageText(const std::string& text)
{
    // Comes first because the walk below takes each character's length from its lead byte alone;
    // 0xc3 0xa9, for one, is a step of two.
    const std::string valid = dblog::ValidUtf8(text);
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < valid.size();) {
        const unsigned char lead = static_cast<unsigned char>(valid[i]);
        size_t length = 1;
        if (lead >= 0xf0)
            length = 4;
        else if (lead >= 0xe0)
            length = 3;
        else if (lead >= 0xc0)
            length = 2;
        // Keeps i from passing the end of the text.
        length = std::min(length, valid.size() - i);
        const bool control = length == 1 && (lead < 0x20 || lead == 0x7f);
        // U+0080..U+009F are control characters too (two bytes, 0xc2 0x80..0x9f).
        const bool c1 = length == 2 && lead == 0xc2 && static_cast<unsigned char>(valid[i + 1]) < 0xa0;
        if (!control && !c1) {
            // The limit counts characters, not bytes, and dropped control characters do not use it
            // up. Testing before the append means a character is never cut in half.
            if (chars == kMaxMessageChars)
                break;
            out.append(valid, i, length);
            ++chars;
        }
        i += length;
    }
    return out;
}

std::optional<std::string> ForgetCommand(const std::string& homes, const std::string& prefix, int number,
                                         std::string* why)
{
    // "10.5.10.": three groups of one to three digits, each followed by a dot.
    int groups = 0;
    size_t digits = 0;
    bool prefixOk = !prefix.empty();
    // digits counts the current group and starts again at each dot. "1000." fails at its fourth
    // digit, "10..5." at the second dot, and "10.5.10" ends with digits at 2 and two groups only.
    for (char ch : prefix) {
        if (ch >= '0' && ch <= '9') {
            prefixOk = prefixOk && ++digits <= 3;
        } else if (ch == '.') {
            prefixOk = prefixOk && digits > 0;
            digits = 0;
            ++groups;
        } else {
            prefixOk = false;
        }
    }
    prefixOk = prefixOk && groups == 3 && digits == 0;
    if (!prefixOk) {
        Fail(why, "the network prefix '" + dblog::Printable(prefix) + "' is not three numbers each followed by a dot");
        return std::nullopt;
    }
    if (number < 1 || number > 254) {
        Fail(why, "the station number " + std::to_string(number) + " is not 1..254");
        return std::nullopt;
    }
    if (homes.empty()) {
        Fail(why, "no homes directory of the master is configured (FORGET_HOMES_DIR)");
        return std::nullopt;
    }
    // The final slash makes the prefix a name inside the directory instead of a longer form of its
    // last part. ".." needs its own test because SafePathChars lets dots through. homes[0] and
    // back() rely on the empty case having returned above.
    if (homes[0] != '/' || homes.back() != '/' || homes.find("..") != std::string::npos || !SafePathChars(homes)) {
        Fail(why, "the homes directory '" + dblog::Printable(homes) +
                      "' is not an absolute path of letters, digits and _./- ending in /");
        return std::nullopt;
    }
    return "sleep 3; rm -rf '" + homes + prefix + std::to_string(number) + "'";
}

bool TrustedDirectory(const std::string& path, uid_t uid, std::string* why)
{
    struct stat st {};
    // lstat does not follow a link, so a symbolic link to a directory is refused by the next test.
    if (::lstat(path.c_str(), &st) != 0)
        return Fail(why, std::string("cannot be read: ") + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        return Fail(why, "is not a directory");
    if (st.st_uid != uid && st.st_uid != 0)
        return Fail(why, "belongs to uid " + std::to_string(st.st_uid));
    if ((st.st_mode & S_IWOTH) != 0)
        return Fail(why, "is writable by everyone");
    return true;
}

namespace {

// Reads the open file's lines, each up to its line feed (not kept); a last line without one is
// taken as it stands (noLineFeed set). TooLong for a line without a line feed within kMaxLineBytes
// or a file above kMaxFileBytes, Unreadable when reading fails.
FileRead ReadLines(int fd, bool* noLineFeed)
{
    FileRead r;
    *noLineFeed = false;
    std::string text;
    char buffer[kMaxLineBytes];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.outcome = FileRead::Outcome::Unreadable;
            r.why = std::strerror(errno);
            return r;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        // Tested after each chunk, so an oversized file is given up at most one buffer past the
        // limit and not read to its end.
        if (text.size() > kMaxFileBytes) {
            r.outcome = FileRead::Outcome::TooLong;
            r.why = "more than " + std::to_string(kMaxFileBytes) + " bytes";
            return r;
        }
    }
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        const size_t end = lf == std::string::npos ? text.size() : lf;
        // The line feed counts towards the limit: the longest accepted line has kMaxLineBytes - 1
        // bytes before it.
        if (end - start >= kMaxLineBytes) {
            r.outcome = FileRead::Outcome::TooLong;
            r.why = "line " + std::to_string(r.lines.size() + 1) + " has no line feed within " +
                    std::to_string(kMaxLineBytes) + " bytes";
            // Lines already split are dropped, so a file is taken whole or not at all.
            r.lines.clear();
            return r;
        }
        r.lines.push_back(text.substr(start, end - start));
        if (lf == std::string::npos) {
            *noLineFeed = true;
            break;
        }
        // After a final line feed start equals the size and the loop ends without an extra empty
        // line. "A\n\nB" gives "A", "" and "B", with noLineFeed set.
        start = lf + 1;
    }
    // An empty file is a writer that has not written yet.
    *noLineFeed = *noLineFeed || text.empty();
    r.outcome = FileRead::Outcome::Lines;
    return r;
}

// Closes the descriptor on every way out of the function that holds it; made only once the open
// has succeeded.
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

} // namespace

FileRead ReadStickFile(int dirFd, const std::string& name)
{
    FileRead r;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // A file that vanished before the look is passed over; other failures are reported.
        r.outcome = errno == ENOENT ? FileRead::Outcome::Skip : FileRead::Outcome::Unreadable;
        r.why = std::strerror(errno);
        return r;
    }
    r.owner = st.st_uid;
    const int fd = S_ISREG(st.st_mode) ? ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC) : -1;
    if (fd < 0) {
        r.outcome = FileRead::Outcome::Refused;
        r.why = S_ISREG(st.st_mode) ? std::strerror(errno) : "not a regular file";
        return r;
    }
    FdCloser closer{fd};
    // The name may have been given to another file between the look and the open, so the type is
    // checked again on the descriptor.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.outcome = FileRead::Outcome::Refused;
        r.why = "not a regular file";
        return r;
    }
    bool noLineFeed = false;
    // Unlike ReadCommandFile, this does not act on a missing last line feed: the lines are
    // returned as they stand.
    FileRead read = ReadLines(fd, &noLineFeed);
    read.owner = st.st_uid;
    return read;
}

FileRead ReadCommandFile(int dirFd, const std::string& name, uid_t uid, gid_t writersGid, std::time_t now)
{
    FileRead r;
    struct stat st {};
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        r.why = std::strerror(errno);
        return r;
    }
    r.owner = st.st_uid;
    if (S_ISDIR(st.st_mode)) {
        r.outcome = FileRead::Outcome::Skip;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.outcome = FileRead::Outcome::Refused;
        r.why = S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file";
        return r;
    }
    // Opened without following a link and without waiting on a FIFO swapped in since the look.
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // With O_NOFOLLOW, ELOOP means that a link has taken the name since the look, which is
        // refused like a link seen at once.
        r.outcome = errno == ELOOP ? FileRead::Outcome::Refused : FileRead::Outcome::Unreadable;
        r.why = std::strerror(errno);
        return r;
    }
    FdCloser closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.outcome = FileRead::Outcome::Refused;
        r.why = "not a regular file";
        return r;
    }
    // Owner and group come from the opened file, not from the earlier look, so the test below
    // judges the file that will be read.
    r.owner = st.st_uid;
    // One match is enough: the given user, root, or the writers' group.
    if (st.st_uid != uid && st.st_uid != 0 && st.st_gid != writersGid) {
        r.outcome = FileRead::Outcome::Refused;
        r.why = "a foreign owner";
        return r;
    }
    bool noLineFeed = false;
    FileRead read = ReadLines(fd, &noLineFeed);
    read.owner = st.st_uid;
    if (read.outcome != FileRead::Outcome::Lines || !noLineFeed)
        return read;
    // The last line without a line feed: a writer may still be at it. A file changed a moment ago
    // waits for the next scan.
    const std::time_t age = now - st.st_mtime;
    // A file time slightly ahead of now also counts as fresh, while one far ahead does not, so a
    // wrong clock cannot hold a file back for long. The lines are cleared so that no half-written
    // command is used; once the file is old enough, its last line is accepted without a line feed.
    if (age < FileRead::kFreshSeconds && age > -FileRead::kFreshSeconds) {
        read.outcome = FileRead::Outcome::Wait;
        read.lines.clear();
    }
    return read;
}

} // namespace filecmd

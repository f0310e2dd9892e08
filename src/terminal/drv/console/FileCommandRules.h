#pragma once
// What the file command service decides without threads, modules or a database, so that it is
// tested on its own: how a command line reads (its keyword, an argument it does not take, the
// message text and the PIN with its rights), how it is written into the log, the master's removal
// line of FORGET, and whether the command directory and a file in it may be trusted, with the
// reading of one command file.
//
// A command file carries one command a line, each line read and handled in order. Anyone who can
// put a file into the command directory can pay
// out, unlock or restart the station, so the directory is the trust boundary: it must be a real
// directory of the station's user (or root) that others cannot write, and a file is read only when
// it is a regular file (never through a symbolic link) of the station's user, root or the writers'
// group. Values that reach the master's shell are checked against narrow patterns first.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace filecmd {

// The seventeen keywords, in the order a line is matched against them.
enum class Keyword {
    TellOn,
    TellOff,
    TouchCalib,
    Restart,
    Forget,
    Payout,
    Lock,
    Unlock,
    OutOfOrderLock,
    OutOfOrderUnlock,
    OpenExternalMemoryPanel,
    OpenAdminMenuFullAccess,
    OpenAdminMenuCustomAccessWithPin,
    AutoStartUsbUpdate,
    ShowMessageBox,
    AcceptExternalMemorySn,
    ResetExternalMemory,
    Unknown,
};

inline constexpr const char* kShowMessageBox = "SHOW_MESSAGEBOX";
inline constexpr const char* kPinCommand = "OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN";
inline constexpr const char* kCommandError = "command_error";
// The rights before the first PIN command: only rights 48 to 50.
inline constexpr const char* kInitialRights = "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnyyy";
// The rights of a PIN command that names none: every right but number 46.
inline constexpr const char* kDefaultPinRights = "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyynyyyy";
inline constexpr size_t kRightsLength = 51;
inline constexpr size_t kMaxMessageChars = 200;
inline constexpr size_t kMaxLineBytes = 4096;
// A command file larger than this is no list of commands: it is removed unread.
inline constexpr size_t kMaxFileBytes = 65536;

// The keyword the whole line equals without regard to case; Unknown otherwise.
Keyword Match(const std::string& line);
const char* KeywordText(Keyword keyword);
// Commands that move money, open the menu, change the locks or restart the station: their file
// and its owner go into the stored log.
bool IsPrivileged(Keyword keyword);

// A keyword that takes no argument, followed by a blank and one ("PAYOUT -5", "LOCK extra args"):
// not an unknown command but a known one with a bad argument. SHOW_MESSAGEBOX and the PIN command
// take arguments of their own (SplitDirectoryLine) and are never reported so.
struct BadArgument {
    Keyword keyword = Keyword::Unknown;
    std::string argument;   // everything after the first blank
};
std::optional<BadArgument> FindBadArgument(const std::string& line);
// The log's line for it: "PAYOUT: bad amount '-5'", "LOCK: bad argument 'extra args'" (the
// argument escaped as ForLog escapes a line).
std::string BadArgumentText(const BadArgument& bad);

// A line from the command directory after its arguments were taken off.
struct DirectoryLine {
    std::string line;                  // what ParseCommand gets: the keyword alone, the plain line or "command_error"
    std::optional<std::string> message;   // SHOW_MESSAGEBOX: the text after the keyword (its blank included)
    bool pinCommand = false;           // OPEN_ADMIN_MENU_CUSTOM_ACCESS_WITH_PIN with a usable PIN and rights
    std::string pin;
    std::string rights;
    std::string problem;               // "command_error": what is wrong with the arguments, for the log
};
// SHOW_MESSAGEBOX needs a blank after the keyword; the PIN command needs "<keyword> <pin> <rights>"
// with a non-empty PIN, and rights that are empty (then kDefaultPinRights) or exactly 51 'y'/'n'.
// Anything else of the two becomes "command_error"; other lines pass unchanged.
DirectoryLine SplitDirectoryLine(const std::string& raw);

// The line as the log shows it: control characters escaped, and the PIN of a PIN command
// replaced by "****" (whatever follows the keyword is never shown).
std::string ForLog(const std::string& line);
// A system message's text: control characters dropped, at most 200 characters (UTF-8 sequences
// are never cut).
std::string MessageText(const std::string& text);

// "sleep 3; rm -rf '<homes><prefix><number>'" for FORGET, or nullopt with the reason: the prefix
// must be three numbers of one to three digits each followed by a dot ("10.5.10."), the number
// 1..254, the homes directory absolute, of letters, digits and "_./-", without "..", ending in "/".
std::optional<std::string> ForgetCommand(const std::string& homes, const std::string& prefix, int number,
                                         std::string* why);

// ---- the command directory and its files

// Whether the directory may hand out commands: a directory itself (not a link), owned by uid or
// root, not writable by others. The reason in why when not.
bool TrustedDirectory(const std::string& path, uid_t uid, std::string* why);

// What reading one entry of the command directory came to.
struct FileRead {
    enum class Outcome {
        Lines,       // lines holds every line, in order (empty ones too); remove the file
        Refused,     // not a regular file, or a foreign owner: remove unread, warn
        Unreadable,  // could not be opened or read: remove, warn
        TooLong,     // a line without a line feed within kMaxLineBytes, or more than kMaxFileBytes:
                     // remove unread, warn
        Wait,        // the last line has no line feed yet and the file changed within kFreshSeconds:
                     // leave it for the next scan
        Skip,        // a subdirectory: leave it alone
    };
    static constexpr std::time_t kFreshSeconds = 2;
    Outcome outcome = Outcome::Unreadable;
    std::vector<std::string> lines;
    uid_t owner = 0;
    std::string why;
};
// Reads the entry name of the directory open as dirFd: never through a symbolic link, never a
// FIFO or device, only a regular file owned by uid, root or the group writersGid. now is the time
// the freshness of a file whose last line has no line feed is measured against.
FileRead ReadCommandFile(int dirFd, const std::string& name, uid_t uid, gid_t writersGid, std::time_t now);

// Reads the stick's command file name in the directory open as dirFd (the stick's top directory):
// only a regular file, never through a link; Skip when there is no such entry. The stick's files
// have whatever owner its file system gives them, and the stick is read at once after mounting.
FileRead ReadStickFile(int dirFd, const std::string& name);

} // namespace filecmd

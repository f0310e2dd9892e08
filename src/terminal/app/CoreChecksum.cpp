// The integrity check of the CORE package: its MD5 digest, the accepted checksum ("MD5_CORE"), the
// last seen one ("MD5_LAST") with every change noted in "MD5_changes.log", and the actions that
// report the outcome. The change log is written here, never through a shell: the checksums come
// from the database and from the backup document, and neither may become a command.
#include "app/TStandaloneApplication.h"

#include "db/LogText.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/Checksums.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

using wsfwk_sdl2::TAppParam;

namespace {

// Read from the cache and the station's domain, written in the station's.
constexpr int kReadCacheStationWriteStation = 137;
constexpr int kReadCacheGlobal = 3;
constexpr int kReadAll = 15;

// Accepts exactly 32 hexadecimal digits, the length of a 16-byte MD5 digest written as text, in
// either case. An empty text is refused.
bool IsChecksum(const std::string& text)
{
    if (text.size() != 32)
        return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Checksums are compared as plain text, so both spellings of a hex digit must be brought to one
// case first. The cast to unsigned char is needed because tolower is undefined for negative char
// values.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "%a %d.%b.%Y %T" in UTC with the C locale's names, whatever locale the program has set.
std::string ChangeLogTime(std::time_t now)
{
    // The names come from these tables because strftime would take them from the current locale.
    // Time 0 gives "Thu 01.Jan.1970 00:00:00".
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    gmtime_r(&now, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d.%s.%04d %02d:%02d:%02d", kDays[t.tm_wday % 7], t.tm_mday,
                  kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// A missing parameter and a null value both read as empty text, so callers can compare without
// testing the pointer.
std::string Text(TAppParam* param) { return param != nullptr && !param->IsNull() ? param->AsString() : std::string(); }

} // namespace

// Finds the CORE package, computes its MD5 and lets a valid backup checksum take precedence over
// it. The result is lower case, or empty when there is no package, or when the file cannot be read
// and no valid backup exists.
std::string TStandaloneApplication::GetCoreChecksum()
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path package;
    if (fs::is_directory(mPackagesDir, error)) {
        // The error-code forms keep an unreadable folder from throwing; an error ends the search
        // with no package found.
        for (fs::directory_iterator it(mPackagesDir, error), end; !error && it != end; it.increment(error)) {
            if (!it->is_regular_file(error))
                continue;
            const std::string stem = it->path().stem().string();
            // The length test keeps the four-letter comparison below from matching shorter names.
            // The extension must be lower case, while the name may be in any case: "core_12.pack"
            // fits, "CORE.PACK" does not.
            if (stem.size() < 4 || it->path().extension().string() != ".pack")
                continue;
            std::string head = stem.substr(0, 4);
            for (char& c : head)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (head == "CORE") {
                package = it->path();
                // The first match wins, and a directory iterator promises no order, so which of
                // several CORE packages is taken is not defined.
                break;
            }
        }
    }
    std::string checksum;
    if (!package.empty()) {
        uint8_t digest[16];
        if (MD5OfFile(package.string(), digest))
            checksum = HexEncode(digest, sizeof digest, false);
        std::string backup;
        // The backup is looked up by the file name without its extension. A text that is not a
        // checksum is logged and the computed digest stays in force.
        if (GetBackupText(package.stem().string(), backup)) {
            if (IsChecksum(backup))
                checksum = backup;
            else
                Logf(LOG_WARN, 0, "Backup checksum of %s ignored: '%s' is not an MD5 checksum",
                     dblog::Printable(package.stem().string()).c_str(), dblog::Printable(backup).c_str());
        }
    }
    return Lower(checksum);
}

// Makes the current checksum the accepted one, which CheckCoreChecksum later compares against.
void TStandaloneApplication::StoreCoreChecksum()
{
    TAppParam* core = GetOrSet("MD5_CORE", mCurrentCoreChecksum, "The MD5 sum of CORE pack",
                               "The MD5 sum of the CORE pack, or empty if not calculated",
                               kReadCacheStationWriteStation, false);
    if (core == nullptr)
        return;
    // The comparison must come before SetValue, which overwrites the old value and would hide the
    // change.
    if (Text(core) != mCurrentCoreChecksum)
        PostAction("CoreChecksumChanged", nullptr, wsfwk_sdl2::AHT_ANY);
    core->SetValue(mCurrentCoreChecksum);
    core->Save(TAppParam::SAVE_LOGGED);
}

// Returns 1 when the current checksum is the accepted one, otherwise 0. MD5_LAST follows each
// change, but MD5_CORE is not rewritten here. With A accepted and B now present, the first check
// notes A to B and returns 0; the next finds B in MD5_LAST, notes nothing and still returns 0
// until B is stored as accepted.
int TStandaloneApplication::CheckCoreChecksum()
{
    TAppParam* last = GetOrSet("MD5_LAST", mCurrentCoreChecksum, "The last known MD5 sum of CORE pack",
                               "The last known MD5 sum of the CORE pack, or empty if not calculated",
                               kReadCacheStationWriteStation, false);
    if (last != nullptr && Text(last) != mCurrentCoreChecksum) {
        // The note needs the old value, so it is written before MD5_LAST is replaced.
        NoteChecksumChange(Text(last), mCurrentCoreChecksum);
        last->SetValue(mCurrentCoreChecksum);
        last->Save(TAppParam::SAVE_LOGGED);
    }
    TAppParam* core = GetOrSet("MD5_CORE", mCurrentCoreChecksum, "The MD5 sum of CORE pack",
                               "The MD5 sum of the CORE pack, or empty if not calculated",
                               kReadCacheStationWriteStation, false);
    const int result = Text(core) == mCurrentCoreChecksum ? 1 : 0;
    if (result == 0)
        PostAction("CoreChecksumFailed", nullptr, wsfwk_sdl2::AHT_ANY);
    return result;
}

void TStandaloneApplication::NoteChecksumChange(const std::string& previous, const std::string& current)
{
    const std::string path = Text(GetParam("OldGamesDir", kReadAll)) + "/MD5_changes.log";
    // The stored value may be anything a database client wrote: control characters are escaped,
    // so it cannot forge a line of its own.
    const std::string line = ChangeLogTime(MyUtils::GetNow()) + ": MD5 for CORE pack changed from '" +
                             dblog::Printable(previous) + "' to '" + dblog::Printable(current) + "'\n";
    // O_APPEND keeps the earlier entries, and O_NOFOLLOW makes the open fail if the log's name is
    // a symbolic link, so the line cannot land in another file that way.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        Logf(LOG_WARN, 0, "Cannot open %s to note the CORE checksum's change", dblog::Printable(path).c_str());
        return;
    }
    // The whole line goes out in one call; a short write is logged and not repeated.
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size()))
        Logf(LOG_WARN, 0, "Cannot write the CORE checksum's change to %s", dblog::Printable(path).c_str());
    ::close(fd);
}

// Mode 2 accepts the present checksums, mode 1 checks against them, and a missing, null or other
// value skips the check. Only a failed check returns 0; storing and skipping return 1.
int TStandaloneApplication::OnIntegrityCheck()
{
    TAppParam* mode = GetParam("DO_INTEGRITY_CHECK", kReadCacheGlobal);
    const int64_t value = mode != nullptr && !mode->IsNull() ? mode->AsInt(0) : 0;
    int result = 1;
    if (value == 2) {
        StoreCoreChecksum();
        StoreFurtherChecksums();
        AfterChecksumsStored();
        // Storing happens once: the mode falls back to 1, so later runs check. It is reset last,
        // after the checksums are stored. The pointer is valid here, since a missing parameter
        // gives value 0.
        mode->SetValue("1");
        mode->Save(TAppParam::SAVE_NOT_LOGGED);
    } else if (value == 1) {
        result = CheckCoreChecksum();
    } else {
        OnIntegrityCheckSkipped();
    }
    // Posted after each of the three paths, also when the check failed.
    PostAction("OnIntegrityCheck", nullptr, wsfwk_sdl2::AHT_ANY);
    return result;
}

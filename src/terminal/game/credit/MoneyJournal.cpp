/*
 * Keeps a text file of money units in step with an in-memory list of the open ones. Open must come
 * first: it replays the file, where a unit line adds an entry and a done line removes one, puts a
 * Damaged unit in place of each unreadable line, and leaves a descriptor open for appending. Add
 * and Done write and sync their line first and change the list only when that worked. Methods
 * ending in Locked expect the caller to hold mMutex, which must not be taken twice. The line
 * format lives in UnitLine and DoneLine and again in Open's parser, so both sides have to change
 * together.
 */
#include "game/credit/MoneyJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "db/LogText.h"
#include "fwk/base/TLogManager.h"
#include "fwk/util/Checksums.h"

namespace credit {

namespace {

struct KindName {
    UnitKind kind;
    const char* name;
};
// These words are stored on disk: renaming one turns lines already written into Damaged records at
// the next Open. A new UnitKind needs an entry here, or its line is written with "?" and cannot be
// read back.
constexpr KindName kKindNames[] = {
    {UnitKind::Coin, "coin"},
    {UnitKind::Bill, "bill"},
    {UnitKind::CoinNotPaid, "coin-not-paid"},
    {UnitKind::BillNotPaid, "bill-not-paid"},
    {UnitKind::BillConfirm, "bill-confirm"},
    {UnitKind::CoinsPaidOut, "coins-paid-out"},
    {UnitKind::BillsPaidOut, "bills-paid-out"},
    {UnitKind::Damaged, "damaged"},
};

// The money type a damaged line still shows ("unit <id> <kind> <money type> ..."), else 0.
int32_t MoneyTypeShown(const std::string& line)
{
    std::istringstream fields(line);
    std::string word, kind;
    uint64_t id = 0;
    int32_t type = 0;
    UnitKind known{};
    // Only a hint, as the line has already been refused: "unit 7 coin" gives 0, and a line torn
    // inside the number, such as "unit 7 coin 30", gives 30.
    if (fields >> word >> id >> kind >> type && word == "unit" && UnitKindOf(kind, known) && known != UnitKind::Damaged)
        return type;
    return 0;
}

std::string WithCrc(const std::string& text)
{
    char crc[16];
    // Always a space and eight digits, leading zeros included, because CheckedText cuts the CRC
    // off by position.
    std::snprintf(crc, sizeof crc, " %08x",
                  CRC32(0, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return text + crc;
}

// The text before the CRC when the line's CRC matches it; false for a torn or damaged line.
bool CheckedText(const std::string& line, std::string& text)
{
    // Ten characters are the least that can hold some text, the space and the CRC; the size test
    // also keeps the subtractions below from wrapping around.
    if (line.size() < 10 || line[line.size() - 9] != ' ') return false;
    text = line.substr(0, line.size() - 9);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x",
                  CRC32(0, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return line.compare(line.size() - 8, 8, expected) == 0;
}

bool WriteAll(int fd, const std::string& bytes)
{
    // One write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated, and a result of 0 counts as failure so that the loop cannot
    // spin.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "/data/j" gives "/data", "/j" gives "/" and a bare "j" gives the current folder.
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A new or renamed file's name in its folder reaches the disk with the folder's own sync.
void SyncFolder(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

uint64_t MoneyJournal::DrawUnitId()
{
    uint64_t id = 0;
    while (id == 0) {
        if (ReadUrandom(&id, sizeof id) != sizeof id) RandomBytes(&id, sizeof id);
        // Clearing the top bit keeps the id within a signed 64-bit integer. A draw that leaves 0
        // is repeated, since Open refuses a unit with id 0.
        id &= 0x7FFFFFFFFFFFFFFFull;
    }
    return id;
}

bool IsPayoutUnit(UnitKind kind)
{
    return kind == UnitKind::CoinsPaidOut || kind == UnitKind::BillsPaidOut;
}

const char* UnitKindName(UnitKind kind)
{
    for (const KindName& k : kKindNames)
        if (k.kind == kind) return k.name;
    return "?";
}

bool UnitKindOf(const std::string& name, UnitKind& kind)
{
    for (const KindName& k : kKindNames)
        if (name == k.name) {
            kind = k.kind;
            return true;
        }
    return false;
}

std::string MoneyJournal::UnitLine(const TakenUnit& unit)
{
    char text[160];
    const int n = std::snprintf(text, sizeof text, "unit %" PRIu64 " %s %d %" PRId64, unit.id, UnitKindName(unit.kind),
                                static_cast<int>(unit.moneyType), unit.moneyId);
    // Credits are written for payout kinds only, matching Open, which demands them there and
    // refuses any further field on the other kinds: "unit 7 coins-paid-out 3002 0 50" against
    // "unit 7 coin 3002 0", each before its CRC.
    if (IsPayoutUnit(unit.kind) && n > 0 && static_cast<size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), " %" PRId64, unit.credits);
    return WithCrc(text);
}

std::string MoneyJournal::DoneLine(uint64_t id)
{
    return WithCrc("done " + std::to_string(id));
}

MoneyJournal::MoneyJournal(std::string path, IdSource ids) : mPath(std::move(path)), mIds(std::move(ids))
{
    if (!mIds) mIds = DrawUnitId;
}

MoneyJournal::~MoneyJournal()
{
    if (mFd >= 0) ::close(mFd);
}

bool MoneyJournal::IsOpen() const
{
    std::lock_guard lock(mMutex);
    return mFd >= 0;
}

size_t MoneyJournal::OpenCount() const
{
    std::lock_guard lock(mMutex);
    return mOpen.size();
}

size_t MoneyJournal::BrokenLines() const
{
    std::lock_guard lock(mMutex);
    return mBroken;
}

std::vector<TakenUnit> MoneyJournal::OpenUnits() const
{
    std::lock_guard lock(mMutex);
    // A copy, so the caller can walk it and call Done on the way without holding the lock.
    return mOpen;
}

bool MoneyJournal::Open()
{
    std::lock_guard lock(mMutex);
    // Open may be called again: it starts over and rebuilds the list from the file alone. When
    // reading fails, the descriptor stays at -1 and Add returns false.
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    mOpen.clear();
    mBroken = 0;

    std::string content;
    const int in = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file is simply an empty journal. Any other error returns before the rewrite, which
    // would otherwise replace unread records with an empty list.
    if (in < 0 && errno != ENOENT) {
        Logf(LOG_ERROR, 0, "Money journal %s cannot be read: %s", mPath.c_str(), std::strerror(errno));
        return false;
    }
    if (in >= 0) {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                Logf(LOG_ERROR, 0, "Money journal %s cannot be read: %s", mPath.c_str(), std::strerror(errno));
                ::close(in);
                return false;
            }
            if (n == 0) break;
            content.append(buffer, static_cast<size_t>(n));
        }
        ::close(in);
    }

    std::vector<std::string> broken;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < content.size()) {
        const size_t end = content.find('\n', at);
        const bool torn = end == std::string::npos;
        const std::string line = content.substr(at, torn ? std::string::npos : end - at);
        at = torn ? content.size() : end + 1;
        ++lineNumber;
        std::string text;
        std::istringstream fields;
        std::string word;
        // A last line without its newline is refused even when its CRC would match, because a
        // record is only complete with its end of line.
        bool read = !torn && CheckedText(line, text);
        if (read) {
            fields.str(text);
            fields >> word;
        }
        if (read && word == "unit") {
            TakenUnit unit;
            std::string kind;
            read = static_cast<bool>(fields >> unit.id >> kind >> unit.moneyType >> unit.moneyId) &&
                   UnitKindOf(kind, unit.kind) && unit.id != 0;
            // A payout carries its credits; nothing else follows the money id.
            if (read && IsPayoutUnit(unit.kind))
                read = static_cast<bool>(fields >> unit.credits) && unit.credits > 0;
            std::string rest;
            if (read && fields >> rest)
                read = false;
            // A repeated id keeps the first entry and does not count as a broken line.
            if (read && std::none_of(mOpen.begin(), mOpen.end(), [&](const TakenUnit& u) { return u.id == unit.id; }))
                mOpen.push_back(unit);
        } else if (read && word == "done") {
            uint64_t id = 0;
            read = static_cast<bool>(fields >> id);
            // An id without an open unit is accepted. This happens when the unit's own line was
            // damaged; that line still becomes a Damaged record, even though its done line is
            // intact.
            if (read)
                mOpen.erase(std::remove_if(mOpen.begin(), mOpen.end(), [id](const TakenUnit& u) { return u.id == id; }),
                            mOpen.end());
        } else {
            read = false;
        }
        if (!read) {
            Logf(LOG_ERROR, 0, "Money journal %s: line %zu is %s and left out (kept in %s.broken): \"%s\"",
                 mPath.c_str(), lineNumber, torn ? "torn (the station stopped while writing it)" : "damaged",
                 mPath.c_str(), dblog::Printable(line).c_str());
            broken.push_back(line);
        }
    }
    mBroken = broken.size();
    // Must come before RewriteLocked, which drops the raw lines from the journal. If the copy
    // fails, this is logged and Open carries on with the Damaged units.
    if (!broken.empty()) KeepBrokenLocked(broken);
    // Each line left out stands in the journal as a record of its own until it is dealt with: a
    // stop before that must not lose the only trace of it.
    for (const std::string& line : broken) {
        TakenUnit damaged;
        damaged.kind = UnitKind::Damaged;
        damaged.moneyType = MoneyTypeShown(line);
        // Drawn after the whole file has been read, and each unit is added before the next draw,
        // so the new ids clash neither with the open units nor with each other.
        damaged.id = NewIdLocked();
        mOpen.push_back(damaged);
    }
    for (const TakenUnit& unit : mOpen)
        if (unit.kind == UnitKind::Damaged)
            Logf(LOG_WARN, 0, "Money journal: damaged record (unit %" PRIu64 ", money type %d if shown) open: the money "
                              "it stood for is to be checked against the cash box",
                 unit.id, static_cast<int>(unit.moneyType));
        else
            Logf(LOG_WARN, 0, "Money journal: %s of money type %d (unit %" PRIu64 ") taken and not booked yet; it is "
                              "booked once the database is reachable",
                 UnitKindName(unit.kind), static_cast<int>(unit.moneyType), unit.id);
    // Written again with the open units only: a done pair or a broken line is not read twice, and
    // a torn last line cannot run into the next unit's.
    if (!content.empty() && !RewriteLocked()) return false;
    // Opened only after the rewrite, whose rename puts a different file under this name; an
    // earlier descriptor would go on appending to the replaced one. O_APPEND also serves Done:
    // after it empties the file, the next line starts at the new end and not at the old offset.
    mFd = ::open(mPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (mFd < 0) {
        Logf(LOG_ERROR, 0, "Money journal %s cannot be written: %s; units taken while the database is away are not "
                           "kept over a stop",
             mPath.c_str(), std::strerror(errno));
        return false;
    }
    // The file may just have been created here. With content, RewriteLocked has already synced the
    // folder.
    if (content.empty()) SyncFolder(mPath);
    return true;
}

void MoneyJournal::KeepBrokenLocked(const std::vector<std::string>& lines)
{
    const std::string path = mPath + ".broken";
    // Appended to, so the broken lines of earlier starts stay in the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    if (fd < 0 || !WriteAll(fd, bytes) || ::fsync(fd) != 0)
        Logf(LOG_ERROR, 0, "Money journal: the broken lines cannot be kept in %s: %s", path.c_str(),
             std::strerror(errno));
    if (fd >= 0) ::close(fd);
}

bool MoneyJournal::RewriteLocked()
{
    const std::string temporary = mPath + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::string bytes;
    for (const TakenUnit& unit : mOpen) bytes += UnitLine(unit) + "\n";
    // The new content is complete and synced under a temporary name before the rename swaps it in,
    // so a stop at any moment leaves either the old journal or the whole new one.
    const bool written = fd >= 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved because the close below may overwrite errno; the log line takes this value when
    // writing failed and the current errno when the rename did.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!written || ::rename(temporary.c_str(), mPath.c_str()) != 0) {
        Logf(LOG_ERROR, 0, "Money journal %s cannot be written again: %s", mPath.c_str(),
             std::strerror(written ? errno : error));
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(mPath);
    return true;
}

bool MoneyJournal::AppendLocked(const std::string& line)
{
    if (mFd < 0) return false;
    // fdatasync is enough here, since it also brings out the file size needed to read the new line
    // back.
    if (!WriteAll(mFd, line + "\n") || ::fdatasync(mFd) != 0) {
        Logf(LOG_ERROR, 0, "Money journal %s: a line cannot be written: %s", mPath.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

uint64_t MoneyJournal::NewIdLocked()
{
    // Draws until an id fits, so an id source that keeps giving 0 or an open unit's id would hold
    // the caller here with the mutex locked.
    for (;;) {
        const uint64_t id = mIds();
        if (id != 0 && std::none_of(mOpen.begin(), mOpen.end(), [id](const TakenUnit& u) { return u.id == id; }))
            return id;
    }
}

bool MoneyJournal::Add(TakenUnit& unit)
{
    std::lock_guard lock(mMutex);
    if (mFd < 0) return false;
    unit.id = NewIdLocked();
    // On failure the caller's unit keeps the id just drawn, though the list has no entry for it.
    if (!AppendLocked(UnitLine(unit))) return false;
    mOpen.push_back(unit);
    return true;
}

bool MoneyJournal::Done(uint64_t id)
{
    std::lock_guard lock(mMutex);
    const auto it = std::find_if(mOpen.begin(), mOpen.end(), [id](const TakenUnit& u) { return u.id == id; });
    // An id that is not open counts as done, so Done can be repeated for the same unit without
    // harm.
    if (it == mOpen.end()) return true;
    // Also false when the journal is closed, for example when Open read units but could not open
    // the file for writing; the unit then stays in the list.
    if (!AppendLocked(DoneLine(id))) return false;
    mOpen.erase(it);
    // The done line is already on disk, so emptying the file is mere tidying. If it fails, the
    // unit and done lines cancel out at the next Open, and the result is still true.
    if (mOpen.empty() && (::ftruncate(mFd, 0) != 0 || ::fdatasync(mFd) != 0))
        Logf(LOG_WARN, 0, "Money journal %s cannot be emptied: %s; its done units are left out when it is read",
             mPath.c_str(), std::strerror(errno));
    return true;
}

} // namespace credit

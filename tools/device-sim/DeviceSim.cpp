/*
 * Plays the device end of the station's serial lines, one pseudo terminal per device, and lets a
 * person or a script steer the devices by text commands. Run is the loop: it waits on the device
 * lines and the command input, passes device bytes to OnProtocolBytes and whole lines to Command.
 * Device bytes are first turned into readable text for the received list and the log, then fed to
 * the device's peer, whose answer SendRaw writes back. Commands change the same peers or send
 * bytes unasked. Run starts no thread, so a stalled write or a slow command holds up all the
 * devices.
 */
#include "DeviceSim.h"
#include "KeyNames.h"

#include "drv/board/codec/BrexaV6Protocol.h"
#include "drv/board/codec/CntSwBatProtocol.h"
#include "drv/idreader/codec/OneWire.h"
#include "drv/board/codec/VeltoProtocol.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace devicesim {

namespace {

// The kinds Add accepts. Each needs a matching line in Add that makes its peer: a kind listed here
// without one would pass the check, and Peer() would then dereference an id003 that was not set.
const char* const kKinds[] = {"id003", "ict", "mei", "ssp", "bscp", "ithaca950", "gen2", "velto", "brexav6", "cntswbat", "egalax", "elo", "microtouch", "pyrit", "ds2401", "zrn1", "dunel", "lomb"};

// Splits at any run of blanks, so a word is never empty and an argument cannot contain a space.
// The command handlers rely on this when they tell commands apart by the number of words.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// The whole text must be a number, otherwise def comes back: "12x" and "" both give def. Base 0
// accepts the C prefixes, so "0x1F" is 31 and "010" is 8. Callers choose a def outside their range
// when bad text has to be refused.
int Int(const std::string& text, int def = 0)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0' && !text.empty() ? static_cast<int>(v) : def;
}

// Bytes in hexadecimal ("%" for none), and back (nothing for text that is not).
std::string Hex(const uint8_t* data, size_t size)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // A visible mark instead of nothing, so an empty field still counts as one word in a note, and
    // ParseHex can read it back.
    if (size == 0) return "%";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x0A becomes "0A", so each byte takes exactly two characters.
        out.push_back(kDigits[data[i] >> 4]);
        out.push_back(kDigits[data[i] & 0xF]);
    }
    return out;
}
// Tells "no bytes" from "not hexadecimal": "%" gives an empty vector that is present, bad text
// gives nullopt. Callers have to test the optional before the size.
std::optional<std::vector<uint8_t>> ParseHex(const std::string& text)
{
    std::vector<uint8_t> out;
    if (text == "%") return out;
    // An odd number of digits is refused rather than padded, because it would be unclear which
    // byte is the short one.
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character that is no hexadecimal digit, so for "4G" end points
        // at the G and the whole text is refused.
        if (!end || *end != '\0') return std::nullopt;
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

// An ID003 command as "recv" shows it: its name, then its data in hexadecimal.
std::string Id003Text(uint8_t command, const uint8_t* data, size_t size)
{
    static const std::pair<uint8_t, const char*> kNames[] = {
        {0x11, "STATUS"},  {0x40, "RESET"},   {0x41, "STACK1"},   {0x42, "STACK2"},  {0x43, "RETURN"},
        {0x44, "HOLD"},    {0x50, "ACK"},     {0x88, "VERSION"},  {0x89, "BOOT_VERSION"},
        {0xC0, "ENABLE_DENOMINATIONS"}, {0xC1, "SECURITY"}, {0xC3, "INHIBIT"}, {0xC6, "BARCODE"},
        {0xC7, "BAR_INHIBIT"}};
    // The code in hexadecimal is the fallback; the loop replaces it when the table has a name. An
    // unknown command 0x99 with the data 01 is shown as "99 01".
    std::string out = Hex(&command, 1);
    for (const auto& [code, name] : kNames)
        if (code == command) out = name;
    if (size > 0) out += " " + Hex(data, size);
    return out;
}

// An EBDS request by what it asks: "POLL <data>", "STACK", "RETURN", "PROBE", "START", "SOFT_RESET",
// "VARIANT", "JAM_QUERY", "ENABLE", "DISABLE", "NOTE_QUERY <index>".
std::string EbdsText(uint8_t type, const uint8_t* data, size_t size)
{
    const std::string hex = Hex(data, size);
    if (type == ebds::MT_OMNIBUS && size == 3) {
        // These two values of the second byte are compared whole, before its single bits are
        // looked at. The first byte then decides: 1F 10 00 is "START", 7F 10 00 is "PROBE".
        if (data[1] == 0x10 || data[1] == 0x0C) return data[0] == 0x1F ? "START" : "PROBE";
        // The stack bit is tested before the return bit, so a request with both set is shown as
        // "STACK". With 7F 1C 10 neither bit is set (0x1C has no 0x20 and no 0x40), which gives
        // "POLL 7F1C10".
        if (data[1] & 0x20) return "STACK";
        if (data[1] & 0x40) return "RETURN";
        return "POLL " + hex;
    }
    if (type == ebds::MT_AUX && size == 3) {
        if (data[0] == 0x7F) return "SOFT_RESET";
        if (data[2] == 0x08) return "VARIANT";
        if (data[2] == 0x23) return "JAM_QUERY";
    }
    if (type == ebds::MT_EXTENDED && size >= 2 && data[0] == 0x03) return data[1] ? "ENABLE" : "DISABLE";
    // The size test covers data[4], the index shown. A shorter message of this sort falls through
    // to the general form below.
    if (type == ebds::MT_EXTENDED && size >= 5 && data[0] == 0x02) return "NOTE_QUERY " + std::to_string(data[4]);
    // Whatever was not recognised keeps its type in decimal and its data, so nothing the station
    // sends is lost from the notes.
    return "TYPE" + std::to_string(type) + " " + hex;
}

// An SSP command by name.
std::string SspText(const uint8_t* data, size_t size)
{
    static const std::pair<uint8_t, const char*> kNames[] = {
        {0x01, "RESET"}, {0x02, "SET_INHIBITS"}, {0x03, "CMD_03"}, {0x07, "POLL"},
        {0x09, "DISABLE"}, {0x0A, "ENABLE"}, {0x11, "SYNC"},
    };
    // Starts as the hexadecimal of the whole command, which is what an unknown one keeps. A known
    // one has its first byte replaced by the name: 02 FF 01 becomes "SET_INHIBITS FF01", a lone 07
    // becomes "POLL".
    std::string text = Hex(data, size);
    for (const auto& n : kNames)
        if (size > 0 && n.first == data[0]) text = size > 1 ? std::string(n.second) + " " + Hex(data + 1, size - 1) : n.second;
    return text;
}
} // namespace

// Three answers: 1 the device takes money now, 0 the station has it inhibited, -1 the kind has no
// money input that is tracked here. Callers must sort out -1 before using the result as a truth
// value.
int Device::MoneyInState() const
{
    if (id003) return id003->Inhibited() ? 0 : 1;
    if (ict) return ict->Inhibited() ? 0 : 1;
    if (ebds) return ebds->Accepting() ? 1 : 0;
    if (ssp) return ssp->Enabled() ? 1 : 0;
    if (brexa) return brexa->MoneyInEnabled() ? 1 : 0;
    return -1;
}

// Add sets exactly one of these pointers for a device, so the order of the tests does not matter.
// The id003 at the end is taken without a test and is right only for a device made by Add. The
// Device keeps ownership of the peer.
drvpeers::IBytePeer& Device::Peer() const
{
    if (ict) return *ict;
    if (ebds) return *ebds;
    if (ssp) return *ssp;
    if (brexa) return *brexa;
    if (cntswbat) return *cntswbat;
    if (galax) return *galax;
    if (elo) return *elo;
    if (microtouch) return *microtouch;
    if (pyrit) return *pyrit;
    if (onewire) return *onewire;
    if (keydeck) return *keydeck;
    if (dunel) return *dunel;
    if (lomb) return *lomb;
    if (gen2) return *gen2;
    if (ithaca) return *ithaca;
    return *id003;
}


// Makes the terminal pair and the peer for one device. The device joins mDevices only in the last
// step, so a failure at any point before leaves the list as it was, with the reason on standard
// error.
bool Simulator::Add(const std::string& name, const std::string& kind)
{
    bool known = false;
    for (const char* k : kKinds) known = known || kind == k;
    if (!known || Find(name)) {
        std::fprintf(stderr, "device-sim: %s=%s: %s\n", name.c_str(), kind.c_str(),
                     known ? "the name is taken" : "unknown kind");
        return false;
    }
    auto d = std::make_unique<Device>();
    d->name = name;
    d->kind = kind;
    // O_NOCTTY keeps the terminal from becoming the controlling one of this process, and O_CLOEXEC
    // keeps it from being inherited by programs started later. The same flags are used for the
    // other end below.
    d->master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // The other end can be opened only after grantpt and unlockpt, so all three steps have to
    // succeed here. The chain stops at the first failure, which leaves its errno for the message.
    if (d->master < 0 || ::grantpt(d->master) != 0 || ::unlockpt(d->master) != 0) {
        std::fprintf(stderr, "device-sim: cannot make a pty for %s: %s\n", name.c_str(), std::strerror(errno));
        return false;
    }
    // ptsname answers in storage of its own that a later call may overwrite, so the path is copied
    // into the device at once.
    const char* slave = ::ptsname(d->master);
    d->path = slave ? slave : "";
    // The simulator keeps the station's end open as well. With no holder of that end left, reads
    // on a Linux master fail with EIO and poll reports a hang-up; this descriptor prevents that
    // while the station is not connected or reconnects.
    d->slave = slave ? ::open(slave, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (d->slave < 0) {
        std::fprintf(stderr, "device-sim: cannot open %s: %s\n", d->path.c_str(), std::strerror(errno));
        return false;
    }
    // Raw on both ends: the station's driver sets its end raw too, but lines must not echo before.
    for (int fd : {d->master, d->slave}) {
        // Raw mode also ends line buffering and the translation of carriage returns. Binary frames
        // would otherwise wait for a newline or arrive changed. If the settings cannot be read,
        // the end is left as it is.
        struct termios tio {};
        if (::tcgetattr(fd, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd, TCSANOW, &tio);
        }
    }
    ::fcntl(d->master, F_SETFL, ::fcntl(d->master, F_GETFL) | O_NONBLOCK);
    // From here one line fits the kind and creates its peer. Some kinds share a peer class and
    // pointer: brexav6 and velto use brexa, mei and bscp use ebds. Code that has to tell those
    // apart compares d->kind, not the pointer.
    if (kind == "id003") d->id003 = std::make_unique<drvpeers::Id003Peer>();
    if (kind == "ict") d->ict = std::make_unique<drvpeers::IctPeer>();
    if (kind == "brexav6") d->brexa = std::make_unique<drvpeers::BrexaV6Peer>();
    if (kind == "velto") d->brexa = std::make_unique<drvpeers::BrexaV6Peer>(drvpeers::BrexaV6Peer::Model::Velto);
    if (kind == "cntswbat") {
        d->cntswbat = std::make_unique<drvpeers::CntSwBatPeer>();
        d->cntswbat->SetClockRunning(true);   // a board's clock goes on from the time the station set
    }
    if (kind == "egalax") d->galax = std::make_unique<drvpeers::GalaxPeer>();
    if (kind == "elo") d->elo = std::make_unique<drvpeers::EloPeer>();
    if (kind == "microtouch") d->microtouch = std::make_unique<drvpeers::MicroTouchPeer>();
    if (kind == "pyrit") d->pyrit = std::make_unique<drvpeers::PyritPeer>();
    if (kind == "ds2401") d->onewire = std::make_unique<drvpeers::OneWirePeer>();
    if (kind == "zrn1") d->keydeck = std::make_unique<drvpeers::KeyDeckPeer>();
    if (kind == "dunel") d->dunel = std::make_unique<drvpeers::DunelPeer>();
    if (kind == "lomb") d->lomb = std::make_unique<drvpeers::LombPeer>();
    if (kind == "mei") d->ebds = std::make_unique<drvpeers::EbdsPeer>(drvpeers::EbdsPeer::Personality::Mei);
    if (kind == "bscp") d->ebds = std::make_unique<drvpeers::EbdsPeer>(drvpeers::EbdsPeer::Personality::Bscp);
    if (kind == "ssp") d->ssp = std::make_unique<drvpeers::SspPeer>();
    if (kind == "gen2") d->gen2 = std::make_unique<drvpeers::Gen2Peer>();
    if (kind == "ithaca950") d->ithaca = std::make_unique<drvpeers::IthacaPeer>();
    // The list holds the devices by pointer, so a Device* from Find stays valid when later
    // additions make the vector grow.
    mDevices.push_back(std::move(d));
    return true;
}

// Writes one line "name kind path" per device to a temporary file and renames it into place.
// Whoever waits for path to appear therefore never reads a half-written list.
bool Simulator::WriteReadyFile(const std::string& path) const
{
    const std::string temp = path + ".tmp";
    {
        // The surrounding block ends the stream's life, which flushes and closes the file before
        // the rename below.
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& d : mDevices) out << d->name << ' ' << d->kind << ' ' << d->path << '\n';
        if (!out) {
            std::fprintf(stderr, "device-sim: cannot write %s\n", temp.c_str());
            return false;
        }
    }
    // The temporary name differs only by its suffix, so both are in the same folder and rename can
    // replace the target in a single step. An earlier file at path is replaced.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "device-sim: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

// Returns null for an unknown name. The simulator keeps ownership of the device.
Device* Simulator::Find(const std::string& name)
{
    for (auto& d : mDevices)
        if (d->name == name) return d.get();
    return nullptr;
}

// Opens, appends and closes for each note, so a reader following the file sees each line as soon
// as it is noted. An empty log path turns the notes off.
void Simulator::Note(const std::string& text) const
{
    if (mLogPath.empty()) return;
    std::ofstream out(mLogPath, std::ios::app);
    out << text << '\n';
}

// Writes the bytes to the station and notes them with "<", the mark for this direction. A muted
// device drops them without a note, which holds for replies and for bytes sent by a command alike.
void Simulator::SendRaw(Device& d, const std::string& bytes, bool note)
{
    if (d.muted) return;
    // The master does not block, so one write may take only part of the bytes. done counts what
    // has gone and the loop goes on from there; an interrupted write is simply tried again.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(d.master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd p {d.master, POLLOUT, 0};
            // The line is full because the station is not reading. Each such stall may last a
            // second, then the rest of the message is given up, so that one idle reader cannot
            // stop the simulator for good.
            if (::poll(&p, 1, 1000) <= 0) break;
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (note) Note(d.name + " < " + Hex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// Works in two passes over what was read. The loop turns the bytes into notes where the kind has a
// decoder here; then the peer gets the same bytes and whatever changed in it is noted. The reply
// goes out last, so the log shows a request and its effects before the answer.
void Simulator::OnProtocolBytes(Device& d, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        std::string text;
        if (d.cntswbat || d.gen2 || d.ithaca || d.pyrit || d.onewire || d.elo || d.microtouch || d.keydeck || d.dunel || d.lomb) {
            break;   // noted below, from what the device made of them; the readers' and decks' polls, bus slots and touch probes are not noted
        } else if (d.galax) {
            // The controller's commands, noted as "CMD <letter>".
            if (d.galaxFrames.Push(data[i]) == galax::ReplyAssembler::Step::Done) {
                // The assembler belongs to the device and keeps an unfinished frame between calls,
                // so a command split over two reads is still noted once, when its last byte
                // arrives.
                const uint8_t command = d.galaxFrames.Take().command;
                // A printable command is shown as its letter and any other in hexadecimal: 0x41
                // gives "CMD A", 0x0A gives "CMD 0A".
                text = command >= 0x20 && command < 0x7F ? std::string("CMD ") + static_cast<char>(command)
                                                         : "CMD " + Hex(&command, 1);
            }
        } else if (d.brexa) {
            // The board link's frames, noted as "REQ <command> <hex data>".
            if (d.boardFrames.Feed(data[i]) == easyserial::FrameReceiver::Result::Frame) {
                const uint8_t* f = d.boardFrames.Frame();
                // Both kinds run on the same peer class and the same framing but have separate
                // command tables, so the name has to be looked up by kind.
                const char* name = d.kind == "velto" ? velto::FindCommandByCode(f[3]).name
                                                     : brexav6::FindCommandByCode(f[3]).name;
                // The data start after four bytes, the command at f[3] being the last of them, and
                // two more bytes follow the data. A frame of 8 bytes thus shows 2 bytes of data,
                // f[4] and f[5].
                text = std::string("REQ ") + name + " " + Hex(f + 4, d.boardFrames.Length() - 6);
            }
        } else if (d.ict) {
            // Bytes of this kind are noted one at a time without assembling a frame, so each byte
            // becomes an entry of its own in the received list.
            text = Hex(data + i, 1);
        } else if (d.ebds) {
            // The receiver has three sorts of answer: a finished frame is named, NeedMore leaves
            // the text empty, and any other result is noted as "MALFORMED" at the byte that showed
            // it. The ssp and id003 branches below work the same way.
            const ebds::FrameReceiver::Result r = d.ebdsFrames.Feed(data[i]);
            if (r == ebds::FrameReceiver::Result::Frame)
                text = EbdsText(d.ebdsFrames.MessageType(), d.ebdsFrames.Data(), d.ebdsFrames.DataSize());
            else if (r != ebds::FrameReceiver::Result::NeedMore)
                text = "MALFORMED";
        } else if (d.ssp) {
            const ssp::FrameReceiver::Result r = d.sspFrames.Feed(data[i]);
            if (r == ssp::FrameReceiver::Result::Frame) text = SspText(d.sspFrames.Data(), d.sspFrames.DataSize());
            else if (r != ssp::FrameReceiver::Result::NeedMore) text = "MALFORMED";
        } else {
            const id003::FrameReceiver::Result r = d.frames.Feed(data[i]);
            if (r == id003::FrameReceiver::Result::Frame)
                text = Id003Text(d.frames.Command(), d.frames.Data(), d.frames.DataSize());
            else if (r != id003::FrameReceiver::Result::NeedMore)
                text = "MALFORMED";
        }
        // No text means that this byte completed nothing; the frame receivers hold what they have
        // so far.
        if (text.empty()) continue;
        // Entries are added at the end and this code removes none, so an index a caller got
        // through "recv" keeps pointing at the same entry.
        d.received.push_back(text);
        Note(d.name + " > " + text);
    }
    // A muted device has still recorded what the station sent, but its peer never sees the bytes.
    // Its state therefore stays where it was, and after unmuting it does not answer what it
    // missed.
    if (d.muted) return;
    const std::vector<uint8_t> reply = d.Peer().Feed(data, size);
    if (d.cntswbat) {
        // notedRequests counts the requests already noted and goes up by one for each entry here,
        // so the next call asks from there on.
        for (const auto& r : d.cntswbat->Requests(d.notedRequests)) {
            const std::string text = CntSwBatText(r);
            d.received.push_back(text);
            Note(d.name + " > " + text);
            ++d.notedRequests;
        }
    }
    if (d.brexa) {
        // A hopper's payout as it goes: "NAME hopper H paid N" at each coin.
        for (int h = 1; h <= 2; ++h) {
            const int paid = d.brexa->Paid(h);
            if (paid == d.notedPaid[h - 1]) continue;
            // A count that goes back to 0 is stored but not noted. Without storing it, a payout of
            // one coin after another payout of one coin would look unchanged and leave no line.
            d.notedPaid[h - 1] = paid;
            if (paid > 0) Note(d.name + " hopper " + std::to_string(h) + " paid " + std::to_string(paid));
        }
    }
    for (const std::string& frame : NewDeckFrames(d)) {
        d.received.push_back(frame);
        Note(d.name + " > " + frame);
    }
    for (const std::string& ticket : NewTickets(d)) {
        d.received.push_back(ticket);
        Note(d.name + " printed: " + ticket);
    }
    // The station switching the device's money in on or off: "NAME money in enabled / inhibited".
    if (const int moneyIn = d.MoneyInState(); moneyIn >= 0 && moneyIn != d.notedMoneyIn) {
        // Only a change is noted, so a station that repeats the same setting leaves a single line.
        // Kinds without money input answer -1 and do not get here.
        d.notedMoneyIn = moneyIn;
        Note(d.name + (moneyIn ? " money in enabled" : " money in inhibited"));
    }
    if (!reply.empty()) SendRaw(d, std::string(reply.begin(), reply.end()));
}

void Simulator::OnBytes(Device& d, const char* data, size_t size)
{
    OnProtocolBytes(d, reinterpret_cast<const uint8_t*>(data), size);
}

// Runs one line and returns the lines to print: a first one starting with "ok" or "err", then any
// listing with "> " before each entry. Commands common to all kinds are handled here and the rest
// goes to ProtocolCommand. A blank line gets no answer.
std::vector<std::string> Simulator::Command(const std::string& text)
{
    const std::vector<std::string> w = Words(text);
    if (w.empty()) return {};
    const std::string& cmd = w[0];
    if (cmd == "list") {
        std::string out = "ok";
        for (const auto& d : mDevices) out += " " + d->name + " " + d->kind + " " + d->path;
        return {out};
    }
    // Answered before the device lookup because it names no device, as with "list". Only the
    // answer is made here; Run ends the loop.
    if (cmd == "quit") return {"ok bye"};
    Device* d = w.size() > 1 ? Find(w[1]) : nullptr;
    if (!d) return {"err no such device"};
    if (cmd == "mute" && w.size() == 3) {
        // Any word other than "0" mutes. Muting works in the simulator, between the line and the
        // peer, so it is there for all kinds.
        d->muted = w[2] != "0";
        return {"ok"};
    }
    if (cmd == "acceptor" && w.size() == 2) {
        // Asks the peer for its present state instead of using notedMoneyIn, which is only brought
        // up to date when bytes arrive from the station.
        const int moneyIn = d->MoneyInState();
        if (moneyIn < 0) return {"err " + d->kind + " takes no money"};
        return {moneyIn ? "ok enabled" : "ok inhibited"};
    }
    if (cmd == "recv" && w.size() == 3) {
        const size_t from = static_cast<size_t>(std::max(0, Int(w[2])));
        // The first line tells how many entries follow. With 5 received, "recv NAME 3" gives "ok
        // 2" and entries 3 and 4, and a start of 9 gives "ok 0". The start plus this count is
        // where the next call should begin.
        std::vector<std::string> out{"ok " + std::to_string(from < d->received.size() ? d->received.size() - from : 0)};
        for (size_t i = from; i < d->received.size(); ++i) out.push_back("> " + d->received[i]);
        return out;
    }
    return ProtocolCommand(*d, w);
}

// The commands of the validators played in their own protocol.
std::vector<std::string> Simulator::BrexaCommand(Device& d, const std::vector<std::string>& w)
{
    drvpeers::BrexaV6Peer& b = *d.brexa;
    const std::string& cmd = w[0];
    if (cmd == "coin" && (w.size() == 3 || (w.size() == 4 && w[3] == "anyway"))) {
        const int ch = Int(w[2]);
        // Int gives 0 for text that is no number, so this range test refuses such text as well as
        // a wrong channel. The same holds for the other ranges that begin at 1.
        if (ch < 1 || ch > 8) return {"err channels 1 to 8"};
        const drvpeers::BrexaV6Peer::Intake intake = b.PutCoin(ch, w.size() == 4);
        if (intake == drvpeers::BrexaV6Peer::Intake::MoneyInInhibited) {
            Note(d.name + " coin " + std::to_string(ch) + " refused: money in inhibited");
            // A refusal by the station's own inhibit is an expected outcome, so the answer still
            // begins with "ok". "err" is kept for commands that could not be carried out as
            // written.
            return {"ok rejected: the coin acceptor is inhibited"};
        }
        if (intake == drvpeers::BrexaV6Peer::Intake::ChannelInhibited)
            return {"ok rejected: the station inhibits coin channel " + std::to_string(ch)};
    } else if (cmd == "set" && w.size() == 5 && w[2] == "byte") {
        // A status answer byte held at a value until "set NAME byte I -1".
        const int at = Int(w[3], -1);
        // The -1 Int returns for unreadable text fails this test too, so a mistyped index cannot
        // hold byte 0 by accident.
        if (at < 0 || at > 37) return {"err byte index"};
        b.HoldStatusByte(static_cast<size_t>(at), Int(w[4], -1));
    } else if (cmd == "set" && w.size() == 4 && w[2] == "doors") {
        // The door byte as the board reports it.
        d.doors = static_cast<uint8_t>(Int(w[3]));
        // The value is also kept in d.doors, so a later "door" command changes a single bit of it
        // instead of starting from all doors closed.
        b.SetDoors(d.doors);
    } else if (cmd == "bill" && w.size() == 3) {
        const int ch = Int(w[2]);
        if (ch < 1 || ch > 16) return {"err channels 1 to 16"};
        const drvpeers::BrexaV6Peer::Intake intake = b.PutBill(ch);
        if (intake == drvpeers::BrexaV6Peer::Intake::MoneyInInhibited) {
            Note(d.name + " bill " + std::to_string(ch) + " refused: money in inhibited");
            return {"ok rejected: the bill validator is inhibited"};
        }
        if (intake == drvpeers::BrexaV6Peer::Intake::ChannelInhibited)
            return {"ok rejected: the station inhibits bill channel " + std::to_string(ch)};
    } else if (cmd == "ticket" && w.size() == 3) {
        b.InsertTicket(w[2]);
    } else if (cmd == "door" && w.size() == 4) {
        // Door 1 big, 2 deposit box, 3 logic, 4 small; the board's door bits come in swapped
        // pairs: deposit box, big, small, logic.
        const int door = Int(w[2]);
        if (door < 1 || door > 4) return {"err no such door on this board"};
        // Indexed by door number; entry 0 is unused. Door 1 is bit 1, door 2 bit 0, door 3 bit 3
        // and door 4 bit 2. With all closed, opening doors 2 and 1 gives 0x01, then 0x03, and
        // closing door 2 leaves 0x02.
        static const int kRawBit[5] = {0, 1, 0, 3, 2};
        const bool open = w[3] != "0" && w[3] != "close";
        const auto bit = static_cast<uint8_t>(1 << kRawBit[door]);
        d.doors = static_cast<uint8_t>(open ? (d.doors | bit) : (d.doors & ~bit));
        b.SetDoors(d.doors);
    } else if (cmd == "button" && w.size() == 4) {
        // Button 0..9 pressed (1) or released (0); inputs 80..83 on (1) or off (0).
        const int n = Int(w[2]);
        const bool on = w[3] != "0";
        // The two ranges have opposite polarity: pressing button 3 passes false, while switching
        // input 81 on passes true.
        b.Input(static_cast<uint8_t>(n), n >= 80 ? on : !on);
    } else if (cmd == "key" && w.size() == 4) {
        b.AdminKey(w[2] != "0" && w[2] != "out", Int(w[3]));
    } else if (cmd == "stock" && w.size() == 4) {
        const int hopper = Int(w[2]);
        if (hopper != 1 && hopper != 2) return {"err hopper 1 or 2"};
        b.SetHopperStock(hopper, Int(w[3]));
    } else if (cmd == "counters") {
        std::string out = "ok";
        for (int i = 0; i < 8; ++i) out += " " + std::to_string(b.CounterPulses(i));
        return {out};
    } else if (cmd == "busy" && w.size() == 3) {
        b.BusyNext(Int(w[2]));
    } else if (cmd == "silent" && w.size() == 3) {
        b.SetSilent(w[2] != "0");
    } else if (cmd == "boot" && w.size() == 3) {
        b.SetBootMode(w[2] != "0");
    } else if (cmd == "powerup") {
        b.PowerUp();
    } else {
        // Also reached by a known command with the wrong number of words, since the word count is
        // part of each test above.
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

// A request of the counters/switches board noted as its command name and hexadecimal data; the
// counters' requests as "INC <meter> <pulses>", "CLR <meter>" (the meter 0..7 the board counter is
// wired to), "CLR_CNT_ER", "EN_CNT", "DIS_CNT"; "NOT DONE " before one the board did not carry out.
std::string Simulator::CntSwBatText(const drvpeers::CntSwBatPeer::Request& r)
{
    const std::vector<uint8_t>& data = r.data;
    // Turns a board counter back into its meter by trying the eight meters against
    // MapCounterIndex, so the mapping is written down only once. A counter that no meter maps to
    // is shown by its own number.
    const auto meter = [](uint8_t counter) {
        for (int m = 0; m < 8; ++m)
            if (cntswbat::MapCounterIndex(m) == counter) return std::to_string(m);
        return std::to_string(counter);
    };
    std::string text;
    if (r.cmd == cntswbat::CMD_INC_CNT && data.size() >= 3) {
        // The pulse count comes low byte first, and the shift binds tighter than the "or": the
        // bytes 2C 01 after the counter are 0x2C + 0x100, which is 300.
        text = "INC " + meter(data[0]) + " " + std::to_string(data[1] | data[2] << 8);
    } else if (r.cmd == cntswbat::CMD_CLR_CNT && !data.empty()) {
        text = "CLR " + meter(data[0]);
    } else if (r.cmd == cntswbat::CMD_CLR_CNT_ER || r.cmd == cntswbat::CMD_EN_CNT || r.cmd == cntswbat::CMD_DIS_CNT) {
        // Moves the pointer past the first four characters of the table's name. The row is used
        // without a test, so these three codes have to stay in the command table.
        text = cntswbat::FindCommandByCode(r.cmd)->name + 4;   // "CLR_CNT_ER", "EN_CNT", "DIS_CNT"
    } else {
        const cntswbat::CntSwBatCommand* row = cntswbat::FindCommandByCode(r.cmd);
        // A code without a table row is shown in decimal. Increments and clears with too few data
        // bytes also end up here, with the bytes they did carry.
        text = row ? row->name : "CMD_" + std::to_string(r.cmd);
        if (!data.empty()) text += " " + Hex(data.data(), data.size());
    }
    // A request the board did not carry out (a repeat answered DUP, an error, silence).
    return r.carriedOut ? text : "NOT DONE " + text;
}

// The counters/switches board's commands: its switches, doors and inputs, its counters per meter,
// its faults.
std::vector<std::string> Simulator::CntSwBatCommand(Device& d, const std::vector<std::string>& w)
{
    drvpeers::CntSwBatPeer& b = *d.cntswbat;
    const std::string& cmd = w[0];
    if (cmd == "set" && w.size() == 4 && w[2] == "switches") {
        b.SetSwitches(static_cast<uint8_t>(Int(w[3])));
    } else if ((cmd == "door" || cmd == "switch") && w.size() == 4) {
        // Door 1 big, 2 deposit box, 3 logic: inputs 0..2, set while open; any input 0..7 by number.
        const int n = Int(w[2], -1);
        // Doors count from 1 and inputs from 0, so door 3 is input 2. With -1 as the default, text
        // that is no number fails the range tests below for both commands.
        const int input = cmd == "door" ? n - 1 : n;
        if (cmd == "door" && (n < 1 || n > 3)) return {"err no such door on this board"};
        if (input < 0 || input > 7) return {"err inputs 0 to 7"};
        const bool on = w[3] != "0" && w[3] != "close";
        const auto bit = static_cast<uint8_t>(1 << input);
        // Starts from the switches as the peer has them, so the other inputs stay put: with 0x01
        // set, opening door 3 adds 0x04 and gives 0x05, and closing it returns to 0x01.
        b.SetSwitches(static_cast<uint8_t>(on ? (b.Switches() | bit) : (b.Switches() & ~bit)));
    } else if (cmd == "counters") {
        std::string out = "ok";
        // Read in meter order through the same mapping CntSwBatText reverses, so the positions in
        // this answer match the meter numbers in the "INC" and "CLR" notes.
        for (int meter = 0; meter < 8; ++meter) out += " " + std::to_string(b.CounterPulses(cntswbat::MapCounterIndex(meter)));
        return {out};
    } else if (cmd == "dup" && w.size() == 3) {
        b.DupNext(Int(w[2]));
    } else if (cmd == "err" && w.size() == 3) {
        b.ErrNext(Int(w[2]));
    } else if (cmd == "silent" && w.size() == 3) {
        b.SetSilent(w[2] != "0");
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

// A touch is sent at once instead of waiting for the station to ask. It goes through SendRaw, so
// it is noted with "<", and a muted device sends nothing.
std::vector<std::string> Simulator::GalaxCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if ((cmd == "touch" || cmd == "lift") && w.size() == 4) {
        const int x = Int(w[2]), y = Int(w[3]);
        if (x < 0 || x > 2047 || y < 0 || y > 2047) return {"err raw positions 0 to 2047"};
        // Touch and lift build the same kind of packet for a position; the last argument, true for
        // "touch", is the only difference.
        const std::vector<uint8_t> packet = drvpeers::GalaxPeer::Touch(x, y, cmd == "touch");
        SendRaw(d, std::string(packet.begin(), packet.end()));
    } else if (cmd == "silent" && w.size() == 3) {
        d.galax->SetSilent(w[2] != "0");
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

std::vector<std::string> Simulator::TouchCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if ((cmd == "touch" || cmd == "stream" || cmd == "lift") && w.size() == 4) {
        const int x = Int(w[2]), y = Int(w[3]);
        // The two panels have different coordinate ranges, and the error text below takes its
        // limit from here. For elo the limit is the largest value of the 16-bit arguments it is
        // cast to.
        const int most = d.elo ? 65535 : microtouch::kMaxCoordinate;
        if (x < 0 || x > most || y < 0 || y > most) return {"err raw positions 0 to " + std::to_string(most)};
        std::vector<uint8_t> bytes;
        if (d.elo) {
            const uint8_t status = cmd == "touch" ? elo::kInitialTouch : cmd == "stream" ? elo::kStream : elo::kUntouch;
            bytes = drvpeers::EloPeer::Touch(status, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
        } else {
            // This report only knows down and up, so "stream" is sent just like "touch". Elo has a
            // status of its own for each of the three commands.
            bytes = drvpeers::MicroTouchPeer::Report(x, y, cmd != "lift");
        }
        SendRaw(d, std::string(bytes.begin(), bytes.end()));
    } else if (cmd == "silent" && w.size() == 3) {
        if (d.elo) d.elo->SetSilent(w[2] != "0");
        else d.microtouch->SetSilent(w[2] != "0");
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

std::vector<std::string> Simulator::PyritCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if (cmd == "card" && w.size() == 3) {
        if (w[2].size() > 14) return {"err at most 14 ID characters"};
        d.pyrit->SetCard(w[2]);
    } else if (cmd == "nocard" && w.size() == 2) {
        d.pyrit->SetCard("");
    } else if (cmd == "silent" && w.size() == 3) {
        d.pyrit->SetSilent(w[2] != "0");
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

std::vector<std::string> Simulator::OneWireCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if (cmd == "key" && w.size() == 3) {
        // The ROM in hexadecimal, family code first; seven bytes get their CRC appended.
        const std::optional<std::vector<uint8_t>> rom = ParseHex(w[2]);
        // Both sizes are accepted on purpose of the caller: with 8 bytes the last one is used
        // exactly as given, and it is not checked against the others.
        if (!rom || (rom->size() != 7 && rom->size() != 8)) return {"err 7 or 8 bytes in hexadecimal"};
        // The zeros matter: bytes[7] is the starting value of the CRC below. Each step feeds one
        // ROM byte into it, and after the seventh it holds the finished CRC in its place as the
        // last byte.
        std::array<uint8_t, 8> bytes{};
        std::copy(rom->begin(), rom->end(), bytes.begin());
        if (rom->size() == 7)
            for (int i = 0; i < 7; ++i) bytes[7] = onewire::Crc8(bytes[static_cast<size_t>(i)], bytes[7]);
        d.onewire->Insert(bytes);
    } else if (cmd == "nokey" && w.size() == 2) {
        d.onewire->Remove();
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

// The key decks' frames as text. ZRN1 family: "RESET", "SETTINGS <hex>", "LAMP <hex>", "IDLE",
// "ACTIVE", "CMD <hex> <hex data>" (polls left out). DUNEL: "LAMPS <hex of the 32 lamp bytes>",
// "BRIGHTNESS <0..40>", "DOOR small", "DOOR big", "OUTPUT L", "MALFORMED" (a byte that starts no
// frame or a frame with a wrong check).
std::vector<std::string> Simulator::NewDeckFrames(Device& d)
{
    // Returns the frames that arrived since the last call and moves the device's notedFrames past
    // them. A caller has to use the result, because the same frames are not returned again. Kinds
    // other than the decks get an empty list.
    std::vector<std::string> out;
    if (d.keydeck) {
        const std::vector<keydeck::Message> all = d.keydeck->Received();
        for (; d.notedFrames < all.size(); ++d.notedFrames) {
            const keydeck::Message& m = all[d.notedFrames];
            const std::string data = Hex(m.data.data(), m.data.size());
            switch (m.command) {
            // Polls add no text but still move the counter on, so they are not looked at again on
            // the next call.
            case keydeck::kPoll: break;
            case keydeck::kReset: out.push_back("RESET"); break;
            case keydeck::kSettings: out.push_back("SETTINGS " + data); break;
            case keydeck::kLampMode: out.push_back("LAMP " + data); break;
            case keydeck::kIdle: out.push_back("IDLE"); break;
            case keydeck::kActive: out.push_back("ACTIVE"); break;
            default: out.push_back("CMD " + Hex(&m.command, 1) + " " + data); break;
            }
        }
    } else if (d.dunel) {
        const std::vector<dunel::Frame> all = d.dunel->Frames();
        for (; d.notedFrames < all.size(); ++d.notedFrames) {
            const dunel::Frame& f = all[d.notedFrames];
            switch (f.kind) {
            case dunel::Frame::Kind::Lamps: out.push_back("LAMPS " + Hex(f.lamps.data(), f.lamps.size())); break;
            case dunel::Frame::Kind::Brightness: out.push_back("BRIGHTNESS " + std::to_string(f.level)); break;
            case dunel::Frame::Kind::SmallDoor: out.push_back("DOOR small"); break;
            case dunel::Frame::Kind::BigDoor: out.push_back("DOOR big"); break;
            case dunel::Frame::Kind::OutputL: out.push_back("OUTPUT L"); break;
            case dunel::Frame::Kind::Bad: out.push_back("MALFORMED"); break;
            }
        }
    }
    return out;
}

// The key decks' keys: "press NAME N", "release NAME N", "tap NAME N" (pressed and released in one
// report; a DUNEL deck sends byte N for any of them; a ZRN1 deck's key also by its name, "keys NAME"
// lists them), the ZRN1 family deck's 1-Wire key ("key NAME
// HEX": seven ROM bytes, family code first; "nokey NAME") and "silent NAME 1|0".
std::vector<std::string> Simulator::KeyDeckCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if (cmd == "keys" && w.size() == 2 && d.keydeck) {
        std::vector<std::string> out = {"ok " + std::to_string(Zrn1NamedKeys().size())};
        for (const NamedKey& key : Zrn1NamedKeys())
            out.push_back("> " + key.name + " " + std::to_string(key.raw) + " " + key.is);
        return out;
    }
    if ((cmd == "press" || cmd == "release" || cmd == "tap") && w.size() == 3) {
        // A ZRN1 deck's key by its number or by the name of what the station takes it for.
        const bool number = !w[2].empty() && w[2].find_first_not_of("0123456789") == std::string::npos;
        // Only a zrn1 deck has key names, and text made of digits alone is always a number. "0x1F"
        // is therefore looked up as a name.
        const std::optional<int> named = number || !d.keydeck ? std::nullopt : Zrn1Key(w[2]);
        if (!number && !named) return {"err no such key: a number 0 to 255" + std::string(d.keydeck ? " or a name of \"keys " + d.name + "\"" : "")};
        const int key = named ? *named : Int(w[2]);
        if (key < 0 || key > 255) return {"err key numbers 0 to 255"};
        const uint8_t k = static_cast<uint8_t>(key);
        // The dunel deck puts its byte on the line at once. For the zrn1 deck the commands below
        // change the peer's key state and this function sends nothing itself.
        if (d.dunel) SendRaw(d, std::string(1, static_cast<char>(k)));
        else if (cmd == "press") d.keydeck->Press(k);
        else if (cmd == "release") d.keydeck->Release(k);
        else d.keydeck->PressAndRelease(k);
    } else if (cmd == "key" && w.size() == 3 && d.keydeck) {
        const std::optional<std::vector<uint8_t>> rom = ParseHex(w[2]);
        // Exactly seven bytes here, unlike the ds2401 command, which takes an eighth as well.
        if (!rom || rom->size() != 7) return {"err 7 bytes in hexadecimal"};
        std::array<uint8_t, 7> bytes{};
        std::copy(rom->begin(), rom->end(), bytes.begin());
        d.keydeck->PlugKey(bytes);
    } else if (cmd == "nokey" && w.size() == 2 && d.keydeck) {
        d.keydeck->PlugKey(std::nullopt);
    } else if (cmd == "silent" && w.size() == 3 && d.keydeck) {
        d.keydeck->SetSilent(w[2] != "0");
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

// The LOMB reader: "card NAME HEX" (the eight payload bytes of a status frame: none 0xFF is a
// card, all 0xFF no card, a mix tells nothing), "nocard NAME", "silent NAME 1|0", "broken NAME
// crc|length|none".
std::vector<std::string> Simulator::LombCommand(Device& d, const std::vector<std::string>& w)
{
    // These commands only change the peer. Nothing is sent from here: the reader's frames go out
    // from SendPacedFrames at their own pace.
    const std::string& cmd = w[0];
    if (cmd == "card" && w.size() == 3) {
        const std::optional<std::vector<uint8_t>> bytes = ParseHex(w[2]);
        if (!bytes || bytes->size() != lomb::kPayloadSize) return {"err 8 bytes in hexadecimal"};
        std::array<uint8_t, lomb::kPayloadSize> payload{};
        std::copy(bytes->begin(), bytes->end(), payload.begin());
        d.lomb->SetCard(payload);
    } else if (cmd == "nocard" && w.size() == 2) {
        d.lomb->SetCard(std::nullopt);
    } else if (cmd == "silent" && w.size() == 3) {
        d.lomb->SetSilent(w[2] != "0");
    } else if (cmd == "broken" && w.size() == 3) {
        using Broken = drvpeers::LombPeer::Broken;
        if (w[2] != "crc" && w[2] != "length" && w[2] != "none") return {"err broken crc, length or none"};
        // The word was checked just above, so whatever is neither "crc" nor "length" can only be
        // "none".
        d.lomb->SetBroken(w[2] == "crc" ? Broken::Crc : w[2] == "length" ? Broken::Length : Broken::None);
    } else {
        return {"err unknown command for " + d.kind};
    }
    return {"ok"};
}

// A printed ticket as text: "TICKET " and its texts separated by "|". GEN2: the print command's
// template, copies and data positions; Ithaca 950: the ticket's lines, the object selections left
// out.
std::vector<std::string> Simulator::NewTickets(Device& d)
{
    // Like NewDeckFrames, hands out each item once: notedTickets in the device counts the tickets
    // already returned.
    std::vector<std::string> out;
    if (d.gen2) {
        const std::vector<std::string> printed = d.gen2->Printed();
        for (; d.notedTickets < printed.size(); ++d.notedTickets) {
            const std::string& c = printed[d.notedTickets];   // "^P|...|^"
            // Drops three characters at the front and two at the end: "^P|1|A|^" has 8, so 3 are
            // kept from position 3, "1|A". The size test is needed because size() - 5 is unsigned
            // and would wrap for a shorter text.
            out.push_back("TICKET " + (c.size() >= 5 ? c.substr(3, c.size() - 5) : std::string()));
        }
    } else if (d.ithaca) {
        const std::vector<std::vector<uint8_t>> tickets = d.ithaca->Tickets();
        for (; d.notedTickets < tickets.size(); ++d.notedTickets) {
            const std::vector<uint8_t>& t = tickets[d.notedTickets];
            std::string text;
            for (size_t i = 0; i < t.size(); ++i) {
                // Together with the loop's own step this passes over three bytes. The bytes 1D 4F
                // 01 41 0D 42 0D 0C give "A|B|", and the last separator is removed after the loop.
                if (t[i] == 0x1D) i += 2;   // GS 'O' n
                else if (t[i] == 0x0D) text += '|';
                else if (t[i] != 0x0C) text += static_cast<char>(t[i]);
            }
            if (!text.empty() && text.back() == '|') text.pop_back();
            out.push_back("TICKET " + text);
        }
    }
    return out;
}

// The ticket printers' conditions ("state NAME WHAT 1|0") and the held ticket ("hold NAME 1|0").
std::vector<std::string> Simulator::PrinterCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if (cmd == "hold" && w.size() == 3) {
        if (d.gen2) d.gen2->Hold(w[2] != "0");
        else d.ithaca->Hold(w[2] != "0");
        return {"ok"};
    }
    if (cmd != "state" || w.size() != 4) return {"err unknown command for " + d.kind};
    const std::string& what = w[2];
    // As with the other on/off words, anything but "0" counts as on.
    const bool on = w[3] != "0";
    // GEN2: flag byte and bit; Ithaca 950: status byte and bit (paper out: the paper-loaded bit cleared).
    struct Condition {
        const char* name;
        int gen2Byte;
        uint8_t gen2Bit;
        // 0 here means that the Ithaca printer has no such condition, and the command answers with
        // an error.
        int ithacaByte;
        uint8_t ithacaBit;
    };
    static const Condition kConditions[] = {
        {"paperout", 1, 0x04, 4, 0x02}, {"paperlow", 4, 0x01, 4, 0x01}, {"headup", 1, 0x08, 3, 0x08},
        {"chassis", 5, 0x04, 3, 0x10},  {"jam", 4, 0x02, 4, 0x80},      {"busy", 3, 0x08, 4, 0x40},
        {"fault", 1, 0x10, 0, 0},       {"powerup", 5, 0x01, 0, 0},
    };
    for (const Condition& c : kConditions) {
        if (what != c.name) continue;
        if (d.gen2) {
            d.gen2->SetFlag(c.gen2Byte, c.gen2Bit, on);
        } else {
            if (c.ithacaByte == 0) return {"err no " + what + " on " + d.kind};
            // Paper out is the one condition stored the other way round on this printer. "state
            // NAME paperout 1" passes false for bit 0x02 of byte 4, while "paperlow 1" passes true
            // for bit 0x01.
            d.ithaca->SetBits(c.ithacaByte, c.ithacaBit, what == "paperout" ? !on : on);
        }
        return {"ok"};
    }
    return {"err conditions: paperout, paperlow, headup, chassis, jam, busy, fault, powerup"};
}

std::vector<std::string> Simulator::ProtocolCommand(Device& d, const std::vector<std::string>& w)
{
    const std::string& cmd = w[0];
    if (d.brexa) return BrexaCommand(d, w);
    if (d.cntswbat) return CntSwBatCommand(d, w);
    if (d.galax) return GalaxCommand(d, w);
    if (d.elo || d.microtouch) return TouchCommand(d, w);
    if (d.pyrit) return PyritCommand(d, w);
    if (d.onewire) return OneWireCommand(d, w);
    if (d.keydeck || d.dunel) return KeyDeckCommand(d, w);
    if (d.lomb) return LombCommand(d, w);
    if (d.gen2 || d.ithaca) return PrinterCommand(d, w);
    if (cmd == "bill" && w.size() == 3) {
        const int ch = Int(w[2]);
        // A validator the station inhibits takes no note at all (its answer below): noted as refused.
        if (d.MoneyInState() == 0) Note(d.name + " bill " + std::to_string(ch) + " refused: money in inhibited");
        if (d.id003) {
            if (ch < 1 || ch > 9) return {"err channels 1 to 9"};
            // Channel 1 is the code 0x61 and channel 9 is 0x69.
            const auto code = static_cast<uint8_t>(0x60 + ch);
            // The inhibit is read before the note goes in. A note the peer does not take is an
            // error, and only one it took is then reported as rejected by the station.
            const bool inhibited = d.id003->DenominationInhibited(code);
            if (!d.id003->InsertNote(code)) return {"err the validator is not accepting"};
            if (inhibited) return {"ok rejected: the station inhibits channel " + std::to_string(ch)};
        } else if (d.ebds) {
            // MEI: the note table's position ch - 1 (its money channel); BSCP: channel ch.
            if (ch < 1 || ch > 14) return {"err channels 1 to 14"};
            // On a mei, channel 1 is note 0; on a bscp it is note 1. Both use the same peer, so
            // the kind decides.
            const int note = d.kind == "mei" ? ch - 1 : ch;
            if (!d.ebds->InsertNote(note)) {
                // Sorts out why the note was not taken. The station's inhibit is named only if the
                // validator was otherwise ready, accepting and idle; in any other state the answer
                // is the general error.
                if (d.ebds->Accepting() && d.ebds->Phase() == "idle" && d.ebds->NoteInhibited(note))
                    return {"ok rejected: the station inhibits channel " + std::to_string(ch)};
                return {"err the validator is not accepting"};
            }
        } else if (d.ssp) {
            // The validator counts from 0: bill channel ch is its channel ch - 1.
            if (ch < 1 || ch > 9) return {"err channels 1 to 9"};
            if (!d.ssp->InsertNote(static_cast<uint8_t>(ch - 1))) return {"err the validator is not accepting"};
            if (d.ssp->ChannelInhibited(static_cast<uint8_t>(ch - 1)))
                return {"ok rejected: the station inhibits channel " + std::to_string(ch)};
        } else {
            if (ch < 1 || ch > 8) return {"err channels 1 to 8"};
            // Channels 1 to 8 become the codes 0x40 to 0x47. This validator announces a note
            // unasked, so the peer returns the bytes to send now, and an empty result means it did
            // not take the note.
            const std::vector<uint8_t> bytes = d.ict->InsertNote(static_cast<uint8_t>(0x3F + ch));
            if (bytes.empty()) return {"err the validator is not accepting"};
            SendRaw(d, std::string(bytes.begin(), bytes.end()));
        }
        return {"ok"};
    }
    if (cmd == "ticket" && w.size() == 3 && (d.id003 || d.kind == "mei")) {
        // The condition above compares the kind because a bscp device has an ebds peer too but
        // gets no tickets.
        if (!(d.id003 ? d.id003->InsertTicket(w[2]) : d.ebds->InsertTicket(w[2]))) return {"err the validator is not accepting"};
        return {"ok"};
    }
    if (cmd == "escrow" && w.size() >= 2 && d.id003) {
        // Escrow data as they are, in hexadecimal ("escrow bill" alone: none).
        const std::optional<std::vector<uint8_t>> data = ParseHex(w.size() > 2 ? w[2] : "%");
        // Only unreadable text is an error. "%" is a valid escrow without data and goes on to the
        // peer.
        if (!data) return {"err hexadecimal data"};
        if (!d.id003->InsertEscrow(*data)) return {"err the validator is not accepting"};
        return {"ok"};
    }
    if (cmd == "reject" && w.size() == 3 && d.id003) {
        d.id003->Reject(static_cast<uint8_t>(Int(w[2])));
        return {"ok"};
    }
    if (cmd == "fault" && w.size() == 3) {
        const uint8_t code = static_cast<uint8_t>(Int(w[2]));
        if (d.id003) d.id003->SetFault(code);
        else if (d.ict) d.ict->SetFault(code);
        else return {"err no faults for " + d.kind + " (see cassette, jam, full)"};
        return {"ok"};
    }
    if (d.ebds && w.size() == 3 && (cmd == "cassette" || cmd == "jam" || cmd == "full")) {
        // Read as a number, unlike "silent" and "mute": "1" is on, while a word such as "yes"
        // gives 0 and is off.
        const bool on = Int(w[2]) != 0;
        if (cmd == "cassette") d.ebds->SetCassette(on);
        if (cmd == "jam") d.ebds->SetJammed(on);
        if (cmd == "full") d.ebds->SetFull(on);
        return {"ok"};
    }
    if (d.ssp && cmd == "event" && w.size() >= 3) {
        // Event bytes for the next poll reply, in hexadecimal ("event bill E3": cassette removed).
        const std::optional<std::vector<uint8_t>> data = ParseHex(w[2]);
        if (!data) return {"err hexadecimal data"};
        d.ssp->QueuePoll(*data);
        return {"ok"};
    }
    return {"err unknown command for " + d.kind};
}

// Sends each LOMB reader's next frame when kLombPaceMs has passed since its last. Run calls it on
// every wake-up, and traffic of other devices can wake it early, so the time is checked for each
// device.
void Simulator::SendPacedFrames()
{
    const auto now = std::chrono::steady_clock::now();
    for (auto& d : mDevices) {
        if (!d->lomb || now - d->lastPaced < std::chrono::milliseconds(kLombPaceMs)) continue;
        // Set to the present time rather than moved on by one interval, so after a delay the
        // reader sends one frame and not a burst to catch up. It is also set when the peer has no
        // frame to give.
        d->lastPaced = now;
        const std::vector<uint8_t> frame = d->lomb->NextFrame();
        if (!frame.empty()) SendRaw(*d, std::string(frame.begin(), frame.end()), false);   // the reader's pace: not noted
    }
}

// Serves devices and commands until "quit" or, without stay, until the command input ends; both
// return 0. A poll error other than an interruption returns 1. With stay, the devices go on being
// served after the input has ended.
int Simulator::Run(int commandFd, bool prompt, bool stay)
{
    std::string input;
    bool inputOpen = true;
    char buffer[4096];
    if (prompt) std::printf("device-sim> "), std::fflush(stdout);
    while (true) {
        std::vector<struct pollfd> fds;
        // The command input always has slot 0, so device i is found at fds[i + 1]. Once the input
        // has ended the slot holds -1, which poll ignores, and the numbering stays the same.
        fds.push_back({inputOpen ? commandFd : -1, POLLIN, 0});
        bool paced = false;   // a device that speaks on its own (the LOMB reader): wake at its pace
        for (const auto& d : mDevices) {
            fds.push_back({d->master, POLLIN, 0});
            paced = paced || d->lomb;
        }
        // Without a paced device it waits as long as nothing happens. After an interruption all
        // revents are still the 0 they were made with, so the turn goes on and finds nothing to
        // read.
        if (::poll(fds.data(), fds.size(), paced ? kLombPaceMs : -1) < 0 && errno != EINTR) return 1;
        SendPacedFrames();
        // Devices are served before commands, so a "recv" handled in this turn already sees the
        // bytes read just before it.
        for (size_t i = 0; i < mDevices.size(); ++i) {
            if (!(fds[i + 1].revents & POLLIN)) continue;
            // One read per device and turn. What does not fit the buffer stays in the line and
            // wakes the next poll at once, so a busy device cannot shut out the others.
            const ssize_t n = ::read(mDevices[i]->master, buffer, sizeof buffer);
            if (n > 0) OnBytes(*mDevices[i], buffer, static_cast<size_t>(n));
        }
        // A closed pipe may report only POLLHUP. Without testing for it the end of the input would
        // go unnoticed and poll would keep returning at once.
        if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::read(commandFd, buffer, sizeof buffer);
        if (n <= 0) {
            if (!stay) return 0;
            // Takes the ended input out of the poll set; it would otherwise report its end on
            // every turn and keep the loop spinning.
            inputOpen = false;
            continue;
        }
        input.append(buffer, static_cast<size_t>(n));
        // A read may bring several lines or part of one. Complete lines are run in order, and the
        // rest waits in input for the bytes that finish it.
        for (size_t end; (end = input.find('\n')) != std::string::npos;) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            for (const std::string& reply : Command(line)) std::printf("%s\n", reply.c_str());
            // Leaves only for a line with this single word, after its answer has been printed.
            // Lines that came in behind it are not run.
            if (Words(line).size() == 1 && Words(line)[0] == "quit") {
                std::fflush(stdout);
                return 0;
            }
            if (prompt) std::printf("device-sim> ");
            // Output to a pipe is buffered in blocks, so a program waiting for the answer would
            // not get it without this flush.
            std::fflush(stdout);
        }
    }
}

} // namespace devicesim

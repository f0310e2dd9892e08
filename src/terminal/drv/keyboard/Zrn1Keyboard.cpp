/*
 * Runs the deck as a chain of states on the driver thread: connect, reconnect until a poll is
 * answered, reset and configure, then poll for good. A deck that does not confirm its reset or
 * stops answering polls sends the chain back to reconnecting. Commands from other threads wait in
 * a queue that only the polling state empties, so those queued while the link is down go out after
 * it recovers. Status replies become key events and update the plugged-in key's index and ID,
 * which idMutex guards for readers on other threads.
 */
#include "drv/keyboard/Zrn1Keyboard.h"

#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "drv/keyboard/KeyDeckLink.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace keydeck {

namespace {
constexpr uint32_t kPeriodMs = 5;
constexpr uint32_t kWaitMs = 10;
// Shared by three limits: silence while polling, a reset without confirmation, and the time before
// a deck missing at start is reported.
constexpr uint32_t kLostMs = 1500;
constexpr size_t kIdSize = 7;
// The seventh ID byte is not compared, so IDs that differ only there count as the same key.
constexpr size_t kMatchedBytes = 6;
constexpr int32_t kLog = 0xD00;
} // namespace

struct Keyboard1Context : drvcommon::DriverCore<Keyboard1Context> {
    Keyboard1Context() : DriverCore("keyboard_drv", kPeriodMs) {}
    // The thread must end before the link, queue and mutexes it uses are destroyed.
    ~Keyboard1Context() override { Stop(); }

    int StartState();
    int ReconnectState();
    int ResetState();
    int StatusState();
    int Connect();
    int Transact(Message* message, int attempts, std::vector<Message>* late = nullptr)
    {
        return link.Transact(message, attempts, kWaitMs, StopFlag(), late);
    }
    void OnStatus(const DeckStatus& status);
    // A status reply: its key report and the 1-Wire key it shows; a short one is logged and dropped.
    void OnStatusReply(const Message& reply);
    int KnownIndex(const std::array<uint8_t, 7>& rom) const;
    int Queue(Message message);

    KeyDeckLink link;
    std::string port;
    // Borrowed from the creator, so it must outlive the driver.
    const KeyDeckKeyMap* keyMap = nullptr;
    uint8_t known[idreader::kKnownKeys * kIdSize] = {};
    uint8_t settings[3] = {};
    int32_t pressedCode = 0, releasedCode = 0, lostCode = 0, keyInCode = 0, keyOutCode = 0;
    drvcommon::DeviceStatusFiles files{"keyboard"};
    // Whether the link was ever up or given up on at start: a loss from then on is announced.
    bool announce = false;
    bool blankLogged = false;
    std::mutex queueMutex;
    std::deque<Message> queue;   // under queueMutex
    std::mutex idMutex;
    // -1 means no key, 0 a key that is not in the known list, and 1 upwards the position of its
    // entry in that list.
    int16_t index = -1;                 // under idMutex
    std::array<uint8_t, kIdSize> id{};  // under idMutex, most significant byte first
};

int Keyboard1Context::Queue(Message message)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    queue.push_back(std::move(message));
    return 0;
}

// A fixed port is only opened, not probed; the search also demands an answer and leaves the first
// answering port open. Callers ignore the result, because ReconnectState's own poll decides
// whether the link works.
int Keyboard1Context::Connect()
{
    if (!drvcommon::IsAutoPort(port)) {
        Logf(kLog, 0, "ZRN1: Connecting with ZRN1 only on port %s", port.c_str());
        return link.Open(port) ? 0 : -1;
    }
    // Taken once for the whole search, so a port opened by another process after this point is not
    // skipped.
    const std::string listing = drvcommon::OpenFilesListing();
    for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts(drvcommon::DefaultPortCandidates())) {
        if (StopFlag().IsSet()) return -1;
        if (drvcommon::NamedInListing(listing, candidate) || !link.Open(candidate)) continue;
        Logf(kLog, 0, "ZRN1: Autoconfig checking for device on %s", candidate.c_str());
        Message probe{kPoll, {}};
        // A silent port costs about 40 ms: two attempts, each with a 10 ms wait for the reply and
        // another 10 ms after the failure.
        if (Transact(&probe, 2) == 0) {
            Logf(kLog, 0, "ZRN1: Autoconfig FOUND on %s", candidate.c_str());
            files.Write("port", "A:" + drvcommon::PrintableText(candidate));
            return 0;
        }
        Logf(kLog, 0, "ZRN1: Autoconfig NO DEVICE on %s", candidate.c_str());
        link.Close();
    }
    files.Write("status", "PORT FAILED");
    files.Write("port", "AUTO");
    Logf(kLog, 0, "ZRN1: Autoconfig DID NOT FIND ANY KEYBOARDS on ANY PORT");
    return -1;
}

// The first connection runs here, on the driver thread, so that a port search never holds up the
// loader.
int Keyboard1Context::StartState()
{
    Connect();
    // Taken whether or not the connection succeeded: only ReconnectState's poll leads on to the
    // reset.
    SetState(&Keyboard1Context::ReconnectState);
    return 0;
}

int Keyboard1Context::ReconnectState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        // Pushed on each entry, so also at start before the deck has had a chance to answer; the
        // error line and the status files wait for announce.
        MyUtils::DeviceEvents().Push(lostCode, 0, 0);
        if (announce) {
            Logf(kLog | LOG_ERROR, 0, "keyboard1: Communication error!");
            files.Write("status", "ERROR");
            files.Write("version", "Connecting..");
        }
    }
    static const uint8_t kZeros[255] = {};
    // Goes out raw, without a frame around it, and must come before Close because it uses the old
    // connection. Without a link nothing is written.
    link.WriteRaw(kZeros, sizeof kZeros);
    if (!Pause(150)) return 0;
    link.Close();
    if (!Pause(50)) return 0;
    Connect();
    Message probe{kPoll, {}};
    // If Connect failed the link is closed, so this fails too and the next pass starts over.
    if (Transact(&probe, 1) == 0) {
        Logf(announce ? kLog | LOG_INFO : kLog, 0, "keyboard1: Communication OK!");
        announce = true;
        SetState(&Keyboard1Context::ResetState);
        return 0;
    }
    // Reports a deck that has not answered since start, once, after 1500 ms. Setting announce
    // keeps the line from repeating, while the state stays and goes on trying.
    if (!announce && drvcommon::Elapsed(r.entry, kLostMs)) {
        announce = true;
        Logf(kLog | LOG_ERROR, 0, "keyboard1: Communication error!");
    }
    return 0;
}

int Keyboard1Context::ResetState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) files.Write("status", "RESETTING");
    Message reset{kReset, {}};
    // Any other reply does not count as a reset; the request is repeated on the next pass until
    // the time limit sends the driver back to reconnecting.
    if (Transact(&reset, 1) == 0 && reset.command == kResetReply) {
        // Follows each confirmed reset, so a recovered deck gets its settings again. The result is
        // not checked.
        Message set{kSettings, {settings[0], settings[1], settings[2]}};
        Transact(&set, 1);
        SetState(&Keyboard1Context::StatusState);
        return 0;
    }
    if (drvcommon::Elapsed(r.entry, kLostMs)) {
        Logf(kLog | LOG_INFO, 0, "keyboard1: stateResetKeyboard, timeout.");
        SetState(&Keyboard1Context::ReconnectState);
    }
    return 0;
}

// Returns the position counted from 1, so a match in the third slot gives 3 and an unknown key
// gives 0. When two slots match, the first wins.
int Keyboard1Context::KnownIndex(const std::array<uint8_t, 7>& rom) const
{
    for (int entry = 0; entry < idreader::kKnownKeys; ++entry) {
        const uint8_t* k = known + static_cast<size_t>(entry) * kIdSize;
        // Without this an unused slot would be compared like a real key. When no known keys were
        // given, all slots are blank and the result is 0.
        if (idreader::IsBlankId(k, kIdSize)) continue;
        if (std::equal(rom.begin(), rom.begin() + kMatchedBytes, k)) return entry + 1;
    }
    return 0;
}

void Keyboard1Context::OnStatus(const DeckStatus& status)
{
    const KeyDeckKey& key = (*keyMap)[status.key];
    // One report can carry both flags; the press is pushed before the release.
    if (status.pressed) MyUtils::DeviceEvents().Push(pressedCode, key.x, key.y);
    if (status.released) MyUtils::DeviceEvents().Push(releasedCode, key.x, key.y);
    std::lock_guard<std::mutex> lock(idMutex);
    const int16_t before = index;
    // Acts only on the change from absent to present. A key that stays plugged in, even an unknown
    // one with index 0, is not announced again on later polls.
    if (status.keyPresent && before < 0) {
        if (idreader::IsBlankId(status.rom.data(), status.rom.size())) {
            if (!blankLogged) Logf(kLog | LOG_WARN, 0, "keyboard1: key with an empty ID: no key");
            blankLogged = true;
            // Leaves index at -1, so the next report is examined afresh and a readable ID still
            // counts as an insertion. blankLogged limits the warning to one until the key is
            // reported absent.
            return;
        }
        index = static_cast<int16_t>(KnownIndex(status.rom));
        // ROM bytes 01 02 .. 07 are stored as 07 .. 02 01.
        std::reverse_copy(status.rom.begin(), status.rom.end(), id.begin());
        MyUtils::DeviceEvents().Push(keyInCode, index, 0);
    } else if (!status.keyPresent) {
        blankLogged = false;
        if (before >= 0) {
            // Carries the index found at insertion. The ID bytes stay in place; index -1 alone
            // marks them as no longer held.
            MyUtils::DeviceEvents().Push(keyOutCode, before, 0);
            index = -1;
        }
    }
}

void Keyboard1Context::OnStatusReply(const Message& reply)
{
    if (const std::optional<DeckStatus> status = DecodeStatus(reply))
        OnStatus(*status);
    else
        Logf(kLog | LOG_WARN, 0, "keyboard1: status reply of %zu bytes dropped", reply.data.size());
}

// Makes one exchange per pass, and a queued command takes the place of that pass's poll.
int Keyboard1Context::StatusState()
{
    bool entered = false;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        files.Write("status", "OK");
        files.Write("version", "1.1");
    }
    Message next;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (!queue.empty()) {
            next = std::move(queue.front());
            queue.pop_front();
            queued = true;
        }
    }
    // The deck lets go of a key report when it answers a poll, so a status reply that came after
    // its exchange had given up on it still carries a key press: every status reply counts, in the
    // order they came (one that turns up where a queued command's reply was awaited too).
    std::vector<Message> replies;
    if (queued) {
        // Sent like any other command; its reply is not looked at, nor is it sent again.
        if (Transact(&next, 3, &replies) == 0) replies.push_back(std::move(next));
        // Restarts the silence timer whether or not the command was answered, so only polls can
        // reveal a lost deck. If the last status reply was 1400 ms ago, a command sent now gives
        // the deck another full 1500 ms.
        r.last = drvcommon::Now();
    } else {
        Message poll{kPoll, {}};
        // Only a status reply to this poll restarts the timer; late ones collected in replies are
        // still handled below but do not.
        if (Transact(&poll, 3, &replies) == 0 && poll.command == kStatusReply) r.last = drvcommon::Now();
        // After a failed exchange poll still holds the request, which the loop below passes over
        // because it is no status reply. Appending it last keeps late replies ahead of the current
        // one.
        replies.push_back(std::move(poll));
    }
    for (const Message& reply : replies)
        if (reply.command == kStatusReply) OnStatusReply(reply);
    if (drvcommon::Elapsed(r.last, kLostMs)) {
        Logf(kLog | LOG_INFO, 0, "keyboard1: stateStatusRequest_, timeout.");
        SetState(&Keyboard1Context::ReconnectState);
    }
    return 0;
}

} // namespace keydeck

Keyboard1Handle keyboard1_Create(const char* port, const keydeck::KeyDeckKeyMap* keyMap, int32_t pressedCode,
                                 int32_t releasedCode, int32_t linkLostCode, int32_t keyInCode, int32_t keyOutCode,
                                 const uint8_t* knownKeys, uint8_t repeatDelay, uint8_t repeatInterval,
                                 uint8_t pollInterval)
{
    if (!port || !keyMap) return nullptr;
    auto c = std::make_unique<keydeck::Keyboard1Context>();
    if (knownKeys)
        std::memcpy(c->known, knownKeys, sizeof c->known);
    else
        std::memset(c->known, 0xFF, sizeof c->known);
    c->keyMap = keyMap;
    c->pressedCode = pressedCode;
    c->releasedCode = releasedCode;
    c->lostCode = linkLostCode;
    c->keyInCode = keyInCode;
    c->keyOutCode = keyOutCode;
    c->settings[0] = repeatDelay;
    c->settings[1] = repeatInterval;
    c->settings[2] = pollInterval;
    c->port = std::string(port).substr(0, 100);
    c->files.Write("version", "Connecting..");
    // Must follow the assignments above: the thread uses these fields without a lock.
    c->Start(&keydeck::Keyboard1Context::StartState);
    drvcommon::PrintLine("keyboard1: Thread started on " + drvcommon::PrintableText(c->port) + ".");
    return c.release();
}

void keyboard1_Destroy(Keyboard1Handle handle) { drvcommon::DestroyDriver(handle, "keyboard1"); }

int keyboard1_GetId(Keyboard1Handle handle, int16_t* index, uint8_t* id)
{
    return handle ? idreader::ReadHeldId(handle->idMutex, handle->index, handle->id, index, id) : -1;
}

int keyboard1_Reset(Keyboard1Handle handle) { return handle ? handle->Queue({keydeck::kReset, {}}) : -1; }
int keyboard1_SetLed(Keyboard1Handle handle, uint8_t value) { return handle ? handle->Queue({keydeck::kLampMode, {value}}) : -1; }
int keyboard1_SetIdle(Keyboard1Handle handle) { return handle ? handle->Queue({keydeck::kIdle, {}}) : -1; }
int keyboard1_SetActive(Keyboard1Handle handle) { return handle ? handle->Queue({keydeck::kActive, {}}) : -1; }

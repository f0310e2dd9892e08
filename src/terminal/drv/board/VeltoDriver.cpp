/*
 * Runs a coin board over a serial link with a state machine on one driver thread: start, optional
 * firmware upload, connect, then polling, which falls back to connect when the board stops
 * answering or reports a reset. Other threads append requests to the queue and read or change the
 * status record under its lock; they do not touch the link. A polling pass sends a pending
 * configuration, the request at the head of the queue or a status request. Answers to the last two
 * are decoded into the record under the lock, and their events and files follow after it is
 * released.
 */
#include "drv/board/VeltoDriver.h"

#include "drv/board/BoardHandle.h"
#include "drv/board/CoinBoardCore.h"
#include "drv/board/EasySerialLink.h"
#include "drv/board/FirmwareImage.h"
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/board/codec/VeltoProtocol.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace velto {

using brexav6::BoardStatus;
using brexav6::Effects;
using easyserial::BoardPacket;

namespace {
constexpr uint32_t kVeltoPeriodMs = 20;
constexpr int kVeltoBaud = 19200;
constexpr int32_t kVeltoLevel = 0xD00;
constexpr int32_t kVeltoLevelUpgrade = 0xD01;
constexpr int32_t kVeltoLevelSkip = 0xD06;
constexpr uint16_t kVeltoReplyWaitMs = 200;
constexpr size_t kVeltoFrameLimit = 128;   // the longest answer frame the driver takes
// With Pause(100) between the reads this is a nominal wait of 40 s for the boot loader.
constexpr int kVeltoGreetingPauses = 400;

} // namespace

// The names offered to the AUTO scan in OpenAtCreate. The list is built on the first call and
// kept, so the returned reference stays valid.
const std::vector<std::string>& VeltoPortCandidates()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3",
                                                  "/dev/ttyUSB4", "/dev/ttyS0",   "/dev/ttyS1",   "/dev/ttyS2",
                                                  "/dev/ttyS3",   "/dev/ttyS4"};
    return list;
}

// The state functions run on the driver thread. OpenAtCreate and the SendInit it calls run on the
// creating thread, which is allowed only because the driver thread has not started by then.
class VeltoContext : public board::TBoardDriver, public drvcommon::DriverCore<VeltoContext>, public coinboard::CoinBoardCore {
public:
    explicit VeltoContext(const drvcfg::VeltoConfig& config);
    // The thread is stopped before the link is closed, and here rather than in a base destructor,
    // because its state functions use members of this class.
    ~VeltoContext() override
    {
        Stop();
        mLink.Close();
    }

    int StartState();
    int UpgradeState();
    int ConnectState();
    int PollState();

    // Create: the fixed port opened, or "AUTO" scanned with CMD_INIT; false when nothing answered.
    bool OpenAtCreate();
    int SendInit();
    // Under the status lock: lamp flags and values, kept for the next CMD_LIGHTS_SET.
    uint8_t mLampBits = 0;
    // One byte per lamp, at the same index as the lamp's bit in mLampBits.
    uint8_t mLampValues[8] = {};

private:
    // Exists only while the driver is connecting. A start of 0 means that the missing board has
    // already been reported.
    struct ConnectTimer {
        uint32_t start = 0;
        uint32_t lastAttempt = 0;
    };
    // Exists only while the driver is polling. lastGood drives the flush and the reconnect,
    // flushed limits the flush to one per silent stretch, and ticketInEscrow is carried from one
    // status answer to the next.
    struct PollRecord {
        uint32_t lastGood = 0;
        uint16_t cycle = 0;
        uint16_t initCounter = 0;
        bool flushed = false;
        bool ticketInEscrow = false;
    };

    // Dropping both records makes the next state begin afresh, since each state takes an empty
    // record as the sign of its first pass. A reference into either record is invalid after this
    // call.
    void Switch(State state)
    {
        mConnectTimer.reset();
        mPoll.reset();
        SetState(state);
    }
    int OpenLink();
    // Tells a lost connection from a first connect or a reconnect after a board reset;
    // ConnectState chooses its events and log lines by it.
    bool WasPolling() const { return Previous() == &VeltoContext::PollState && !mAfterReset; }
    void WriteBoth(const char* key, const std::string& value)
    {
        WriteFile(std::string("coin.") + key, value);
        WriteFile(std::string("hopper.") + key, value);
    }
    // Does nothing once a switch has dropped the polling record. Clearing flushed lets the next
    // silent stretch flush the buffers again.
    void MarkGood()
    {
        if (!mPoll) return;
        mPoll->lastGood = drvcommon::Now();
        mPoll->flushed = false;
    }
    // The exchange of the working packet; false (logged) for an answer frame past the limit.
    bool Exchange(int attempts);
    brexav6::DecodeContext Decoding() const
    {
        brexav6::DecodeContext c;
        c.dialect = &brexav6::kVeltoDialect;
        c.coinCodes = mConfig.coinMcids;
        c.billCodes = mConfig.billMcids;
        c.epochSeconds = static_cast<int64_t>(std::time(nullptr));
        return c;
    }
    void RequestCycle();
    void StatusPoll();
    // The upload steps; false when the upload failed (logged).
    bool Upload(const std::string& image);
    // The result of OpenLink is not needed: while the port is closed, the next SendInit fails in
    // Transact and ConnectState comes back here.
    void Recover()
    {
        mLink.Close();
        Pause(200);
        OpenLink();
    }

    const drvcfg::VeltoConfig mConfig;
    std::string mPort;

    // Driver thread (and create before it).
    easyserial::EasySerialLink mLink;
    // Holds the request before an exchange and the answer after it, so a caller that still needs
    // the request must keep a copy.
    BoardPacket mWork;
    std::optional<ConnectTimer> mConnectTimer;
    std::optional<PollRecord> mPoll;
    bool mAfterReset = false;   // the connect state came from a board reset: no previous state
};

// The core gets the codes of mConfig, not those of the parameter, because it keeps the pointer for
// its whole life while config belongs to the caller. The strnlen bound keeps the port name within
// its array even when no terminator is there.
VeltoContext::VeltoContext(const drvcfg::VeltoConfig& config)
    : TBoardDriver(Kind::Velto), DriverCore("veltodrv", kVeltoPeriodMs), CoinBoardCore(&velto::CodeOf, mConfig.codes), mConfig(config),
      mPort(config.port, strnlen(config.port, drvcfg::kPortNameSize - 1))
{
    mStatus.initConfig = Widen(config.settings);
    if (!config.billFiles) LeaveFilesOf("bill");
    mWork.timeout = kVeltoReplyWaitMs;
    // Without this signal, a stop would have to wait until all 20 attempts of a running exchange
    // had failed.
    mLink.SetAbort(&StopFlag());
    WriteBoth("version", "Connecting..");
}

// ---- link, CMD_INIT, create ---------------------------------------------------------------------------

int VeltoContext::OpenLink()
{
    // The port name goes to the status files even when opening fails, so they show which port was
    // tried.
    mLink.Close();
    const bool opened = mLink.Open(mPort, kVeltoBaud, easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC);
    WriteBoth("port", mPort);
    return opened ? 0 : -1;
}

// True means only that an answer of acceptable length came, which may still be an error or busy
// code; each caller checks mWork.cmd. When the attempts fail, mWork still holds the request.
bool VeltoContext::Exchange(int attempts)
{
    if (mLink.Transact(mWork, attempts) != 0) return false;
    if (mWork.data.size() + easyserial::FrameOverhead(easyserial::EASYSERIAL_CRC_ARC) > kVeltoFrameLimit) {
        Logf(LOG_WARN, 0, "velto: answer 0x%02X of %zu data bytes refused: longer than %zu bytes", mWork.cmd,
             mWork.data.size(), kVeltoFrameLimit);
        return false;
    }
    return true;
}

// The settings and their version are copied under the lock, which is then released for the
// exchange, as that can take seconds and would block every getter. Success needs CMD_OK with
// exactly the listed reply length; anything else returns -2 and leaves the pending flag alone.
int VeltoContext::SendInit()
{
    uint32_t version = 0;
    mWork = BoardPacket{};
    mWork.cmd = CMD_INIT;
    mWork.seq = NextSequence();
    mWork.timeout = kVeltoReplyWaitMs;
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        const auto data = InitData(Narrow(mStatus.initConfig));
        mWork.data.assign(data.begin(), data.end());
        version = mStatus.initConfigVersion;
    }
    const bool ok = Exchange(20) && mWork.cmd == CMD_OK &&
                    static_cast<int32_t>(mWork.data.size()) == FindCommandByCode(mWork.cmd).replyLength;
    if (!ok) return -2;
    // If version 3 was sent and SetBoardInitConfig raised it to 4 during the exchange, the
    // versions differ, the flag stays set and PollState sends again.
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    // A configuration set meanwhile is still to be sent.
    if (mStatus.initConfigVersion == version) mStatus.initConfigPending = 0;
    return 0;
}

// A fixed port gives true even when it does not open, since ConnectState keeps trying to reopen
// it. The AUTO scan needs an answer to CMD_INIT, and mPort then keeps the port found, so later
// reconnects go there without a new scan.
bool VeltoContext::OpenAtCreate()
{
    if (!drvcommon::IsAutoPort(mPort)) {
        OpenLink();
        return true;
    }
    for (const std::string& port : MyUtils::SerialPorts().AutoPorts(VeltoPortCandidates())) {
        // A name that would not fit a configuration's port field, terminator included, is passed
        // over, as is a port already in use.
        if (port.size() >= drvcfg::kPortNameSize || !drvcommon::PortIsFree(port)) continue;
        mPort = port;
        if (OpenLink() != 0) continue;
        if (SendInit() == 0) {
            Logf(LOG_SILENT, 0, "velto: Autoconfig checking for device on %s - FOUND", port.c_str());
            // This replaces the plain name just written by OpenLink; the prefix marks a port found
            // by the scan.
            WriteBoth("port", "A:" + port);
            return true;
        }
        Logf(LOG_SILENT, 0, "velto: Autoconfig checking for device on %s - NO DEVICE", port.c_str());
        mLink.Close();
    }
    WriteBoth("status", "PORT FAILED");
    WriteBoth("port", "AUTO");
    drvcommon::PrintLine("velto: AUTOCONFIG FAILED!");
    return false;
}

// ---- states -------------------------------------------------------------------------------------------

int VeltoContext::StartState()
{
    // When Pause returns false the state is left as it is and no upload begins.
    if (Pause(500)) Switch(&VeltoContext::UpgradeState);
    return 0;
}

// The first pass marks every device as disconnected and announces the loss if polling came before.
// After that CMD_INIT goes out at most once in 5 s, and the passes between return at once. The
// first good answer leads to PollState.
int VeltoContext::ConnectState()
{
    if (!mConnectTimer) {
        mConnectTimer = ConnectTimer{drvcommon::Now(), 0};
        // Requests are refused from here on, before anybody hears of the lost link.
        const bool billOnline = WithStatusMut([](BoardStatus& s) {
            const bool bill = s.billValidatorConnected != 0;
            s.boardConnected = s.coinAcceptorConnected = s.billValidatorConnected = s.billRecyclerConnected = 0;
            s.hopperConnected[0] = s.hopperConnected[1] = 0;
            return bill;
        });
        if (WasPolling()) {
            Push(drvcfg::VB_COMM_LOST);
            Logf(kVeltoLevel, 0, "velto: Communication ERROR!");
        } else {
            Logf(kVeltoLevel, 0, "velto: Trying to communicate...");
        }
        WriteBoth("status", "ERROR");
        WriteBoth("version", "Connecting..");
        if (billOnline) {
            WriteFile("bill.status", "ERROR");
            WriteFile("bill.version", "Connecting..");
        }
    }
    ConnectTimer& t = *mConnectTimer;
    if (!drvcommon::Elapsed(t.lastAttempt, 5000)) return 0;
    // Taken before the exchange, so the 5 s run from the start of an attempt and not from its end.
    t.lastAttempt = drvcommon::Now();
    // After polling, the loss was already announced on the first pass. A board absent at start, or
    // one that has reset, gets 5 s to answer before the event is pushed.
    if (t.start != 0 && !WasPolling() && drvcommon::Elapsed(t.start, 5000)) {
        // A board missing from the start is reported once.
        Push(drvcfg::VB_COMM_LOST);
        Logf(kVeltoLevel, 0, "velto: Communication ERROR!");
        t.start = 0;
    }
    if (SendInit() != 0) {
        Recover();
        return 0;
    }
    if (WasPolling()) Logf(kVeltoLevel, 0, "velto: Communication OK!");
    // Set before the event is pushed, so that whoever reacts to VB_COMM_OK can place requests at
    // once.
    WithStatusMut([](BoardStatus& s) { return s.boardConnected = 1; });
    Push(drvcfg::VB_COMM_OK);
    // The limit is not tested, so a full queue cannot keep the version request out.
    Enqueue("CMD_GET_VERSION", {}, kVeltoReplyWaitMs, false);
    // Cleared only now because WasPolling was still needed above; the next silence then counts as
    // a lost connection again.
    mAfterReset = false;
    Switch(&VeltoContext::PollState);
    return 0;
}

// Sends the head of the queue and removes it only after the outcome is known. A busy answer can
// leave it there for another pass; every other outcome drops it, so that one failing request
// cannot block those behind it.
void VeltoContext::RequestCycle()
{
    const BoardPacket request = Front();
    // The copy in request survives the exchange, and the decoder needs it to know what the answer
    // belongs to.
    mWork = request;
    const bool exchanged = Exchange(20);
    const bool good = exchanged && mWork.cmd != CRC_ERR && mWork.cmd != BUSY_RESPONSE;
    const VeltoCommand& asked = FindCommandByCode(request.cmd);
    const VeltoCommand& answered = FindCommandByCode(mWork.cmd);
    if (good) {
        // A short answer is not decoded, yet it counts as a sign of life below, because the board
        // did reply.
        if (static_cast<int32_t>(mWork.data.size()) < answered.replyLength) {
            Logf(kVeltoLevel, 0, "coins: COMMAND RESPONSE ERROR, data too short, skipping command!(%s response:%s[%d])",
                 asked.name, answered.name, mWork.cmd);
        } else {
            Effects effects;
            WithStatusMut([&](BoardStatus& s) {
                brexav6::DecodeCommandAnswer(request, mWork, Decoding(), s, effects);
                return 0;
            });
            // Applied after the lock is released, so that pushing events and writing files does
            // not hold up the getters.
            Apply(effects);
        }
        MarkGood();
    } else if (exchanged && mWork.cmd == BUSY_RESPONSE) {
        drvcommon::PrintLine("coins: BusyResponse");
        Pause(500);
        // A busy board is still alive, so waiting for it must not lead to a reconnect. With three
        // resends allowed, a request goes out at most four times before it falls through to the
        // log line and the drop.
        MarkGood();
        if (ResendAfterBusy()) return;
    }
    if (!good)
        Logf(kVeltoLevelSkip, 0, "coins: COMMAND RESPONSE ERROR, skipping command (%s reason:%s[%d])", asked.name,
             exchanged ? answered.name : asked.name, exchanged ? mWork.cmd : request.cmd);
    DropFront();
}

// Every early return leaves lastGood unchanged, so repeated failures add up to the flush and then
// the reconnect in PollState. The polling record must exist, because ticketInEscrow is handed to
// the decoder.
void VeltoContext::StatusPoll()
{
    mWork = BoardPacket{};
    mWork.cmd = CMD_STATUS_RQ;
    mWork.seq = NextSequence();
    mWork.timeout = kVeltoReplyWaitMs;
    if (!Exchange(20)) return;
    if (mWork.cmd == CMD_ERR || mWork.cmd == CRC_ERR || mWork.cmd == CMD_UNKNOWN) return;
    if (static_cast<int32_t>(mWork.data.size()) < FindCommandByCode(mWork.cmd).replyLength) return;
    Effects effects;
    WithStatusMut([&](BoardStatus& s) {
        brexav6::DecodeStatusAnswer(mWork, Decoding(), s, mPoll->ticketInEscrow, effects);
        return 0;
    });
    Apply(effects);
    if (effects.reconnect) {
        // The board was reset: connect again, as from no state before.
        mAfterReset = true;
        Switch(&VeltoContext::ConnectState);
        return;
    }
    if (effects.goodExchange) MarkGood();
}

int VeltoContext::PollState()
{
    // lastGood starts at the present time, which gives the board the full 4 s before silence
    // counts against it.
    if (!mPoll) mPoll = PollRecord{drvcommon::Now(), 0, 0, false, false};
    PollRecord& p = *mPoll;
    ++p.cycle;
    ++p.initCounter;
    // With a configuration pending, passes 1, 2 and 3 send CMD_INIT and pass 4 goes on below,
    // where the counter returns to 0. Requests, status polls and the silence check therefore still
    // get a turn while the board refuses the configuration.
    if (WithStatus([](const BoardStatus& s) { return s.initConfigPending; }) && p.initCounter % 4 != 0) {
        SendInit();
        return 0;
    }
    p.initCounter = 0;
    // With requests waiting, cycles 1 to 4 serve the queue and cycle 5 asks for the status, so a
    // long queue cannot starve the status record.
    if (QueueLength() > 0 && p.cycle % 5 != 0) RequestCycle();
    else StatusPoll();
    // From here on mPoll is used instead of p, which refers to a destroyed record after a switch.
    if (!mPoll) return 0;   // the board reset sent the driver back to connect
    // The flush at 3 s is a last try before the reconnect at 4 s. An exchange whose 20 attempts
    // all time out takes about 7.7 s (200 + 60 + 25 + 100 ms each), so both can happen in the same
    // pass.
    if (drvcommon::Elapsed(mPoll->lastGood, 3000) && !mPoll->flushed) {
        Logf(kVeltoLevel, 0, "velto: Communication BAD, FLUSHING I/O buffers!");
        mLink.Flush();
        mPoll->flushed = true;
    }
    if (drvcommon::Elapsed(mPoll->lastGood, 4000)) Switch(&VeltoContext::ConnectState);
    return 0;
}

// ---- firmware upload -----------------------------------------------------------------------------------

namespace {
// Writes all bytes to a non-blocking descriptor; false when it stops taking them.
bool WriteAllBytes(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full output buffer gets up to 2 s to drain before each further write; a timeout or
            // a poll error gives up. An interrupted write takes the same path.
            struct pollfd p {fd, POLLOUT, 0};
            if (::poll(&p, 1, 2000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}
// Appends the local time as YYYY-MM-DD_HH-MM, 16 characters, which fits the 32-byte buffer.
std::string UpgradedName(const std::string& path)
{
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%F_%H-%M", &local);
    return path + ".upgraded_" + stamp;
}
} // namespace

// Asks the board to reboot, then sends the image over a descriptor of its own, bypassing the
// framed link. A failure before the rename leaves the image under its name, so the next driver
// start tries again.
bool VeltoContext::Upload(const std::string& image)
{
    mWork = BoardPacket{};
    mWork.cmd = CMD_REBOOT;
    mWork.seq = NextSequence();
    mWork.timeout = kVeltoReplyWaitMs;
    const bool answered = Exchange(20);
    // The boot loader does not get EasySerial frames, so the link gives up the port before it is
    // opened again as a plain descriptor.
    mLink.Close();
    std::string error;
    const int fd = MyUtils::SerialPorts().Open(mPort, kVeltoBaud, &error);
    if (fd < 0) {
        std::printf("%s: %s\n", mPort.c_str(), error.c_str());
        Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgrade failed!");
        return false;
    }
    // The boot loader's line: output flow control, reads of at least four bytes.
    struct termios tio {};
    // Starting from the current settings keeps the speed and character size that Open chose; only
    // the input, output, local and read-wait settings are replaced.
    if (::tcgetattr(fd, &tio) == 0) {
        tio.c_iflag = IXON;
        tio.c_oflag = 0;
        tio.c_lflag = 0;
        tio.c_cc[VTIME] = 10;
        tio.c_cc[VMIN] = 4;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    ::tcflush(fd, TCIOFLUSH);
    bool ok = true;
    if (answered) {
        Pause(800);
    } else {
        // No answer: the board may sit in its boot loader already, which greets ("KAVR").
        PauseUnscaled(20);
        int pauses = 0;
        while (true) {
            char greeting[6] = {};
            const ssize_t n = ::read(fd, greeting, sizeof greeting);
            if (n > 0) std::printf("velto: %.*s\n", static_cast<int>(std::min<ssize_t>(n, 5)), greeting);
            // At least four bytes must come in one read; the text is printed but not compared.
            if (n > 3) break;
            if (++pauses > kVeltoGreetingPauses || !Pause(100)) {
                Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgrade failed (no KAVR received)!");
                ok = false;
                break;
            }
        }
        if (ok) PauseUnscaled(20);
    }
    if (ok) {
        Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgrade started...");
        std::ifstream in(image, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Reading through the iterators leaves the stream state alone, so this catches an image
        // that could not be opened.
        if (!in.good() && !in.eof()) ok = false;
        if (ok && !WriteAllBytes(fd, content)) ok = false;
        // Waits until the last byte has left the port, so that the 1200 ms below count from the
        // real end of the transfer.
        if (ok) ::tcdrain(fd);
        if (!ok) Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgrade failed (system result=%d)!", errno);
    }
    ::close(fd);
    if (!ok) return false;
    Pause(1200);
    const std::string renamed = UpgradedName(image);
    // The new name is what stops UpgradeState from finding the image and uploading it again at the
    // next start. If the rename fails, false is returned although the board has taken the image.
    if (std::rename(image.c_str(), renamed.c_str()) != 0) {
        Logf(LOG_ERROR, 0, "velto: firmware image %s not renamed: %s", image.c_str(), std::strerror(errno));
        return false;
    }
    std::rename((image + ".sha256").c_str(), (renamed + ".sha256").c_str());
    Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgraded successfuly.");
    return true;
}

// Runs once per driver start, and every path leads to ConnectState. Without an image, or with one
// that fails its digest check, the board is left as it is.
int VeltoContext::UpgradeState()
{
    const std::string image(mConfig.firmware, strnlen(mConfig.firmware, drvcfg::kPortNameSize - 1));
    if (image.empty() || ::access(image.c_str(), F_OK) != 0) {
        Logf(kVeltoLevel, 0, "velto: Can not find firmware file(%s). Skipping upgrade.", image.c_str());
        Switch(&VeltoContext::ConnectState);
        return 0;
    }
    if (!board::FirmwareImageVerified(image, "velto")) {
        Switch(&VeltoContext::ConnectState);
        return 0;
    }
    // Makes requests answer -2 during the upload instead of piling up in the queue.
    WithStatusMut([](BoardStatus& s) { return s.boardConnected = 0; });
    Logf(kVeltoLevelUpgrade, 0, "velto: ***Firmware upgrade requested.");
    WriteBoth("status", "UPGRADING");
    if (WithStatus([](const BoardStatus& s) { return s.billValidatorConnected; })) WriteFile("bill.status", "UPGRADING");
    const bool done = Upload(image);
    // Upload has closed the framed link whatever its result, so it must be opened again before
    // connecting.
    Recover();
    Switch(&VeltoContext::ConnectState);
    if (done) Pause(3000);
    return 0;
}

// ---- create, destroy ---------------------------------------------------------------------------------

VeltoContext* VeltoCreate(const drvcfg::VeltoConfig& config)
{
    // The thread starts last, since OpenAtCreate uses the link without a lock. The caller owns the
    // returned context and hands it back through VeltoDestroy; nullptr means that the scan found
    // no board or something threw.
    try {
        auto context = std::make_unique<VeltoContext>(config);
        if (!context->OpenAtCreate()) return nullptr;
        context->Start(&VeltoContext::StartState);
        drvcommon::PrintLine("velto: Thread started.");
        return context.release();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "velto: create failed: %s", e.what());
        return nullptr;
    }
}

// Opens no port and starts no thread; unlike VeltoCreate, it lets exceptions reach the caller.
VeltoContext* VeltoCreateIdle(const drvcfg::VeltoConfig& config) { return new VeltoContext(config); }

std::vector<BoardPacket> QueuedRequests(VeltoContext* context)
{
    return context ? context->Queued() : std::vector<BoardPacket>{};
}

void VeltoDestroy(VeltoContext* context) { drvcommon::DestroyDriver(context, "velto"); }

board::TBoardDriver* AsBoardHandle(VeltoContext* context) { return context; }

VeltoContext* FromBoardHandle(board::TBoardDriver* handle)
{
    // The kind is checked first because static_cast does no check of its own, and a handle of
    // another board's driver would give an unusable pointer.
    return handle && handle->BoardKind() == board::TBoardDriver::Kind::Velto ? static_cast<VeltoContext*>(handle)
                                                                             : nullptr;
}

// ---- requests and getters -----------------------------------------------------------------------------

int SetLights(VeltoContext* c, int32_t lampCode)
{
    if (!c) return drvcommon::kBadHandle;
    bool on = false;
    const int lamp = LampOf(lampCode, &on);
    struct Built {
        int result;
        std::array<uint8_t, 9> payload;
    };
    // The test, the lamp update and the payload share one lock, so callers setting different lamps
    // at once do not lose each other's changes. The payload carries all lamps, and a change stays
    // recorded even if Enqueue refuses the request, so the next call sends it along.
    const Built built = c->WithStatusMut([&](BoardStatus& s) -> Built {
        if (s.boardConnected != 1) return {drvcommon::kNotReady, {}};
        if (lamp < 0) return {drvcommon::kQueueFull, {}};
        const auto bit = static_cast<uint8_t>(1 << lamp);
        // For index 2 the bit is 0x04: switching off turns bits 0x05 into 0x01, and switching on
        // turns them back into 0x05.
        c->mLampBits = static_cast<uint8_t>(on ? c->mLampBits | bit : c->mLampBits & ~bit);
        // The value is in bits 16 to 23 and the code in the low 16. For 0x00F70051 the value is
        // 0xF7 and the code 81, so 0x07 is stored.
        const auto value = static_cast<uint8_t>((static_cast<uint32_t>(lampCode) >> 16) & 0xFF);
        // Lamp 5 switched off keeps only the value's low four bits.
        c->mLampValues[lamp] = (lampCode & 0xFFFF) == 81 ? static_cast<uint8_t>(value & 0x0F) : value;
        return {drvcommon::kAccepted, LightsPayload(c->mLampBits, c->mLampValues, s.versionBytes[3])};
    });
    if (built.result != drvcommon::kAccepted) return built.result;
    return coinboard::Guarded("SetLights exception 3", [&] {
        return c->Enqueue("CMD_LIGHTS_SET", std::vector<uint8_t>(built.payload.begin(), built.payload.end()),
                          kVeltoReplyWaitMs, true);
    });
}

int SetSemaphore(VeltoContext* c, int red, int green, int blue, int a, int b, int d)
{
    if (!c) return drvcommon::kBadHandle;
    // Red and blue together give 4 + 1 = 5. The payload carries d, b and a in that order, each cut
    // to its low byte, so 256 is sent as 0.
    const auto mask = static_cast<uint8_t>((red ? 4 : 0) | (green ? 2 : 0) | (blue ? 1 : 0));
    return c->Request("CMD_SEMAPHORE_SET",
                      {7, mask, static_cast<uint8_t>(d), static_cast<uint8_t>(b), static_cast<uint8_t>(a)}, true);
}

// The requests and getters the Velto board shares with the BrexaV6 board (CoinBoardCore.h).
#define VELTO_SHARED(type, fn, params, args) \
    type fn params { return coinboard::fn args; }
// The qualified call reaches the core's function of the same name instead of calling itself. A
// null context stays null when converted to the base pointer, so the core's answers for a missing
// handle apply.
VELTO_SHARED(int, EnableCoinAcceptor, (VeltoContext* c), (c))
VELTO_SHARED(int, DisableCoinAcceptor, (VeltoContext* c), (c))
VELTO_SHARED(int, ResetCoinAcceptor, (VeltoContext* c), (c))
VELTO_SHARED(int, StackBill, (VeltoContext* c), (c))
VELTO_SHARED(int, ReturnBill, (VeltoContext* c), (c))
VELTO_SHARED(int, ReadBillBarcode, (VeltoContext* c), (c))
VELTO_SHARED(int, DispenseBills, (VeltoContext* c, uint16_t n), (c, n))
VELTO_SHARED(int, StopDispense, (VeltoContext* c), (c))
VELTO_SHARED(int, EmptyBillStoreToCashbox, (VeltoContext* c), (c))
VELTO_SHARED(int, SetWorkingMode, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, SetSelectorOutput, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, SetStakeTypeLone, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, SetAccumulatedValueBanco, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, SetGameOverSignal, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, SetUpperGameActive, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, ResetHopperPayout, (VeltoContext* c, uint8_t h, uint16_t n), (c, h, n))
VELTO_SHARED(int, ResumeHopper, (VeltoContext* c, uint8_t h), (c, h))
VELTO_SHARED(int, RefillHopper, (VeltoContext* c, uint8_t h, uint16_t n), (c, h, n))
VELTO_SHARED(int, SetHopperStock, (VeltoContext* c, uint8_t h, uint16_t n), (c, h, n))
VELTO_SHARED(int, HopperPay, (VeltoContext* c, uint8_t h, uint16_t n), (c, h, n))
VELTO_SHARED(int, HopperTestPay, (VeltoContext* c, uint8_t h, uint16_t n), (c, h, n))
VELTO_SHARED(int, ExternalEEPROMWrite, (VeltoContext* c, uint16_t a, const uint8_t* d, uint8_t n), (c, a, d, n))
VELTO_SHARED(int, ExternalEEPROMRead, (VeltoContext* c, uint16_t a, uint8_t n), (c, a, n))
VELTO_SHARED(int, ExternalEEPROMPoll, (VeltoContext* c, uint8_t v), (c, v))
VELTO_SHARED(int, RequestVersion, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, IsBoardConnected, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, IsCoinAcceptorConnected, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, IsHopperConnected, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(uint8_t, IsBillValidatorConnected, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, GetWorkingMode, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, GetHopperFlagA, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(uint8_t, GetHopperFlagB, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(uint8_t, GetHopperErrorPending, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(int32_t, GetHopperCoinsToGive, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(int32_t, GetHopperCoinsPaid, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(int32_t, GetHopperSignedCount, (VeltoContext* c, int h), (c, h))
VELTO_SHARED(uint8_t, GetStatusFlag6, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, GetBillRecyclerFlag0, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, GetBillRecyclerFlag1, (VeltoContext* c), (c))
VELTO_SHARED(uint8_t, GetBillRecyclerFlag2, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerByte24, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerByte28, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerStoreToStack, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerBillsPaidOut, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerBillsPayoutRemain, (VeltoContext* c), (c))
VELTO_SHARED(int32_t, GetBillRecyclerBillsUnableToPay, (VeltoContext* c), (c))
VELTO_SHARED(bool, IsExternalEEPROMConnected, (VeltoContext* c), (c))
VELTO_SHARED(int, GetExternalEEPROMData, (VeltoContext* c, uint8_t* b, uint8_t n), (c, b, n))
#undef VELTO_SHARED

uint8_t IsPeripheral4Connected(VeltoContext* c) { return coinboard::IsBillRecyclerConnected(c); }
// Reads the same version byte that SetLights hands to LightsPayload.
uint8_t GetProtocolVersion(VeltoContext* c)
{
    return c ? c->WithStatus([](const BoardStatus& s) { return s.versionBytes[3]; }) : 0;
}

// Returns the settings last stored here, which the board may not have confirmed yet.
int GetBoardInitConfig(VeltoContext* c, drvcfg::VeltoSettings* config)
{
    if (!c || !config) return -1;
    *config = c->WithStatus([](const BoardStatus& s) { return Narrow(s.initConfig); });
    return 0;
}

// Only stores the settings and marks them, so it returns 0 even with no board connected. PollState
// sends them on a coming pass, or ConnectState does with its CMD_INIT; the raised version tells a
// running SendInit that its copy is out of date.
int SetBoardInitConfig(VeltoContext* c, const drvcfg::VeltoSettings* config)
{
    if (!c || !config) return -1;
    c->WithStatusMut([config](BoardStatus& s) {
        s.initConfig = Widen(*config);
        s.initConfigPending = 1;
        return ++s.initConfigVersion;
    });
    return 0;
}

} // namespace velto

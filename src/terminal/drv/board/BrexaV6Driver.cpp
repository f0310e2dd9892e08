/*
 * Drives the coin board over a serial link from one driver thread that moves between the start,
 * connect, upgrade and poll states. Callers on other threads do not touch the port: requests go
 * into the board queue, getters read the shared status, and the poll state sends one exchange per
 * pass and decodes the answer into that status. Answers yield effects, applied after the status
 * has been updated. Silence for two seconds leads back to connect, which retries about once a
 * second. Creation itself opens the port and runs the upgrade step before the thread exists, so
 * these two also run on the caller's thread.
 */
#include "drv/board/BrexaV6Driver.h"

#include "drv/board/BoardHandle.h"
#include "drv/board/CoinBoardCore.h"
#include "drv/board/EasySerialLink.h"
#include "drv/board/FirmwareImage.h"
#include "drv/board/codec/BrexaV6Status.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TParamMan.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/core/TAppParam.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

namespace brexav6 {

using easyserial::BoardPacket;

namespace {
constexpr uint32_t kPeriodMs = 20;
constexpr int kBaud = 115200;
constexpr int32_t kLevelPlain = 0xD00;
constexpr int32_t kLevelUpgrade = 0xD01;
constexpr int32_t kLevelSkip = 0xD04;
constexpr size_t kSlidesWhileDown = 100;
constexpr uint16_t kReplyWaitMs = 200;
constexpr const char* kDefaultScriptDir = "/home/terminal";
const char* const kIoDevices[] = {"coin", "hopper", "switches", "buttons"};
// What a board that does not answer leaves unknown: the devices behind it and its counters.
const char* const kLostDevices[] = {"coin", "hopper", "switches", "buttons", "counters"};
} // namespace

// The board link's port table for "AUTO".
const std::vector<std::string>& BrexaV6PortCandidates()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6",
                                                  "/dev/ttyUSB7", "/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyUSB0"};
    return list;
}

// One object is the handle the money acceptor holds, the state machine and the request queue with
// its status. The members below mLink belong to the driver thread and have no lock; code for other
// threads has to go through the queue or the status accessors.
class BoardContext : public board::TBoardDriver, public drvcommon::DriverCore<BoardContext>, public coinboard::CoinBoardCore {
public:
    explicit BoardContext(const drvcfg::BrexaV6Config& config);
    // The thread uses members of this class, so it has to end before they are destroyed. This is
    // also the stop that runs when creation throws and the unique_ptr drops the context.
    ~BoardContext() override { Stop(); }

    // States (driver thread; create runs Connect and the upgrade step before the thread starts).
    int StartState();
    int ConnectState();
    int PollState();
    int UpgradeState();
    // Finds (AUTO) or opens the board's port; 0 when the board answered. With probe false a fixed
    // port is only opened and recorded (create's step before the upgrade, which only needs the port).
    int Connect(bool probe = true);
    int SendInit(int attempts);
    // Asks the board for its version: 0 when a well-formed answer came, -2 otherwise.
    int ProbeBoard(int attempts);

    int Slides(const char* name, const devices::LightStep* steps, size_t maxSteps, bool pwm);

private:
    // Lives for one stay in the connect state. A start of 0 means the missing board has been
    // reported; lastAttempt spaces the tries.
    struct ConnectTimer {
        uint32_t start = 0;
        uint32_t lastAttempt = 0;
    };
    // Lives for one stay in the poll state, so a reconnect forgets the step counters and the
    // ticket in escrow. lastGood is the time of the last good exchange, and flushed keeps the
    // buffers from being flushed again during the same silence.
    struct PollRecord {
        uint32_t lastGood = 0;
        uint16_t step = 0;
        uint16_t initCounter = 0;
        bool flushed = false;
        bool ticketInEscrow = false;
    };
    // Dropping both records is how a state knows it has just been entered: an empty record makes
    // it run its entry steps. References into mPoll or mConnectTimer are dead after this call, so
    // a caller must return or test the record again.
    void Switch(State state)
    {
        mConnectTimer.reset();
        mPoll.reset();
        SetState(state);
    }
    int OpenPort(const std::string& port);
    // Tells a link lost while polling from a board not yet reached; ConnectState reports the first
    // at once and the second only after five seconds.
    bool WasPolling() const { return Previous() == &BoardContext::PollState; }
    void WriteAll(const char* key, const std::string& value)
    {
        for (const char* d : kIoDevices) WriteFile(std::string(d) + "." + key, value);
    }
    // The status files of everything behind a board that does not answer.
    void WriteLost()
    {
        for (const char* d : kLostDevices) WriteFile(std::string(d) + ".status", "ERROR");
        if (mUidOnBoard) WriteFile("uid.status", "ERROR");
        if (Read(&BoardStatus::billValidatorConnected)) WriteFile("bill.status", "ERROR");
    }
    // The constructor stores the result, so a later change of the parameter does not reach an
    // existing context. Without a parameter manager or the parameter the answer is false.
    static bool UidOnBoard()
    {
        wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
        wsfwk_sdl2::TAppParam* p = params ? params->GetParam("UID_TYPE", 15) : nullptr;
        return p && p->AsInt(0) == 0x802000;
    }
    // Posted after each connect and after each configuration the poll state has delivered; without
    // a parameter manager it does nothing.
    static void PostReset()
    {
        if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
            params->PostAction("OnBoardCommunicatioReset", nullptr);
    }
    void SetPortParam(const std::string& value)
    {
        if (wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current())
            params->CreateParam("BREXAV6_PORT", value, 1, "", "");
    }
    // Restarts the silence measured by PollState and allows one new flush. Outside the poll state
    // there is no record and nothing to mark.
    void MarkGood()
    {
        if (!mPoll) return;
        mPoll->lastGood = drvcommon::Now();
        mPoll->flushed = false;
    }
    // Built anew for each answer, so the time is the current one, in seconds since local midnight:
    // 13:05:10 gives 46800 + 300 + 10 = 47110.
    DecodeContext Decoding() const
    {
        DecodeContext c;
        c.coinCodes = mConfig.coinMcids;
        c.billCodes = mConfig.billMcids;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        c.timeOfDay = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
        c.uidOnBoard = mUidOnBoard;
        return c;
    }
    void QueuedCommand();
    void StatusPoll();
    bool RunUpgradeScript(const std::string& port, const std::vector<std::string>& tail);

    const drvcfg::BrexaV6Config mConfig;
    const std::string mPort;
    const bool mUidOnBoard;
    // The port handed to the upgrade script. A fixed port is stored even if it cannot be opened; a
    // scan that finds no board leaves this empty.
    std::string mPortFound;

    // Driver thread (and create before it).
    easyserial::EasySerialLink mLink;
    // Holds the request before an exchange and the answer after it, which is why QueuedCommand
    // keeps its own copy of the request.
    BoardPacket mWork;
    std::optional<ConnectTimer> mConnectTimer;
    std::optional<PollRecord> mPoll;
    // Set on the first run of UpgradeState, even when the upgrade is skipped or fails, so a
    // context tries at most once.
    bool mUpgradeDone = false;
    bool mToldPort = false;      // the fixed port was named in the log since the last connect
    bool mReportedLost = false;  // a board missing from the start was reported lost
    bool mAnnounceUp = false;    // connected: communication established goes with the next status
};

BoardContext::BoardContext(const drvcfg::BrexaV6Config& config)
    : TBoardDriver(Kind::BrexaV6), DriverCore("BrexaV6", kPeriodMs), CoinBoardCore(&brexav6::CodeOf, mConfig.codes), mConfig(config),
      mPort(config.port, strnlen(config.port, drvcfg::kPortNameSize - 1)), mUidOnBoard(UidOnBoard())
{
    mStatus.initConfig = config.settings;
    // Without billFiles this driver leaves the bill status files alone, though its code goes on
    // naming them.
    if (!config.billFiles) LeaveFilesOf("bill");
    mWork.timeout = kReplyWaitMs;
    mLink.SetAbort(&StopFlag());
    WriteFile("coin.version", "Connecting..");
    WriteFile("hopper.version", "Connecting..");
}

// Packs the steps as six bytes each, up to and including the first one marked last, or maxSteps of
// them: three semaphore steps with the third marked last give 18 bytes. The caller's array needs
// maxSteps entries unless a last step comes earlier. With pwm the red and green bytes go out as 0,
// whatever the step holds.
int BoardContext::Slides(const char* name, const devices::LightStep* steps, size_t maxSteps, bool pwm)
{
    std::vector<uint8_t> payload;
    for (size_t i = 0; i < maxSteps; ++i) {
        const devices::LightStep& s = steps[i];
        const uint8_t bytes[6] = {pwm ? uint8_t(0) : s.red, pwm ? uint8_t(0) : s.green, s.blue, s.time, s.slide, s.extra};
        payload.insert(payload.end(), bytes, bytes + 6);
        if (s.IsLast()) break;
    }
    // The size test and the insertion share one lock, so no other holder of it can add a request
    // in between.
    std::lock_guard<std::recursive_mutex> lock(mBoardQueueMutex);
    // While the board is down these tables still queue, up to a hundred waiting requests.
    if (!Connected() && mBoardQueue.size() > kSlidesWhileDown) return drvcommon::kNotReady;
    return Enqueue(name, std::move(payload), kReplyWaitMs, true);
}

// ---- port, connect, CMD_INIT ----------------------------------------------------------------------

int BoardContext::OpenPort(const std::string& port)
{
    // The port files are written even when opening fails, so during a scan they name the port
    // tried last.
    mLink.Close();
    const bool opened = mLink.Open(port, kBaud, easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC);
    WriteFile("coin.port", port);
    WriteFile("hopper.port", port);
    return opened ? 0 : -1;
}

// Sends the configuration and clears the pending mark only if it is still the one that was sent.
// If version 4 goes out and a setter raises it to 5 during the exchange, the mark stays and
// PollState sends again. Also serves as the probe of the port scan.
int BoardContext::SendInit(int attempts)
{
    uint32_t version = 0;
    BoardPacket packet;
    packet.cmd = CMD_INIT;
    packet.seq = NextSequence();
    packet.timeout = 1000;
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        const auto data = InitData(mStatus.initConfig);
        packet.data.assign(data.begin(), data.end());
        version = mStatus.initConfigVersion;
    }
    // The exchange runs without the status lock: getters never wait for the board.
    const bool ok = mLink.Transact(packet, attempts) == 0 &&
                    static_cast<int32_t>(packet.data.size()) == FindCommandByCode(packet.cmd).replyLength &&
                    packet.cmd == CMD_OK;
    // After the exchange packet holds the answer. It counts only as CMD_OK with exactly the data
    // length the command table gives for it; an error answer fails like silence.
    if (!ok) return -2;
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    // A configuration set meanwhile is still to be sent.
    if (mStatus.initConfigVersion == version) mStatus.initConfigPending = 0;
    return 0;
}

// Only the success of the exchange counts; code and data of the answer are not looked at. The
// version is fetched for decoding later, by the request ConnectState queues.
int BoardContext::ProbeBoard(int attempts)
{
    BoardPacket packet;
    packet.cmd = CMD_GET_VERSION;
    packet.seq = NextSequence();
    packet.timeout = kReplyWaitMs;
    return mLink.Transact(packet, attempts) == 0 ? 0 : -2;
}

// A fixed port is recorded first, then opened and, with probe, asked for its version. For AUTO
// each candidate is opened and sent the configuration, whatever probe says, so finding a board
// also configures it. Either way 0 leaves the link open, and a port that did not answer is closed
// again.
int BoardContext::Connect(bool probe)
{
    if (!drvcommon::IsAutoPort(mPort)) {
        if (!mToldPort) {
            Logf(kLevelPlain, 0, "BrexaV6: Connecting with DEVICE only on port %s", mPort.c_str());
            mToldPort = true;
        }
        WriteFile("coin.port", mPort);
        WriteFile("hopper.port", mPort);
        SetPortParam(mPort);
        mPortFound = mPort;
        if (OpenPort(mPort) != 0) return -1;
        if (!probe) return 0;
        // An open port is no board: the link counts as up only once the board has answered, so a
        // silent board stays lost. The question asks for its version, which changes nothing on the
        // board and carries no event that would be lost with the answer.
        if (ProbeBoard(3) == 0) return 0;
        mLink.Close();
        return -1;
    }
    for (const std::string& port : MyUtils::SerialPorts().AutoPorts(BrexaV6PortCandidates())) {
        // A name that would not fit the configuration's port field, or a port not reported free,
        // is passed over without being opened.
        if (port.size() >= drvcfg::kPortNameSize || !drvcommon::PortIsFree(port)) continue;
        if (OpenPort(port) != 0) continue;
        if (SendInit(3) == 0) {
            Logf(LOG_SILENT, 0, "BrexaV6: Autoconfig checking for device on %s - FOUND", port.c_str());
            WriteAll("port", "A:" + port);
            SetPortParam(port);
            mPortFound = port;
            return 0;
        }
        Logf(LOG_SILENT, 0, "BrexaV6: Autoconfig checking for device on %s - NO DEVICE", port.c_str());
        mLink.Close();
    }
    WriteAll("status", "PORT FAILED");
    WriteAll("port", "AUTO");
    SetPortParam("ERROR");
    // Forgets a port found earlier, so an upgrade is not pointed at a port where the board no
    // longer answers.
    mPortFound.clear();
    Logf(kLevelPlain, 0, "BrexaV6: Autoconfig DID NOT FIND DEVICE on ANY PORT");
    return -1;
}

// If Pause returns false the state is left as it is and no connect follows.
int BoardContext::StartState()
{
    if (Pause(500)) Switch(&BoardContext::ConnectState);
    return 0;
}

// Runs until the board answers: the first pass reports and clears the connection flags, later
// passes try at most once a second. Success marks the board connected, queues a version request
// and leaves for the upgrade or the poll. A failed try just returns 0 and the state stays.
int BoardContext::ConnectState()
{
    if (!mConnectTimer) {
        mConnectTimer = ConnectTimer{drvcommon::Now(), 0};
        if (WasPolling()) {
            Push(drvcfg::BX_COMM_LOST);
            Logf(kLevelPlain, 0, "BrexaV6: Communication ERROR!");
            WriteLost();
            WriteAll("version", "Connecting..");
            if (mUidOnBoard) WriteFile("uid.version", "Connecting..");
            if (Read(&BoardStatus::billValidatorConnected)) WriteFile("bill.version", "Connecting..");
        } else {
            Logf(kLevelPlain, 0, "BrexaV6: Trying to communicate...");
        }
        // The flags are cleared only now because WriteLost and the bill.version test above read
        // billValidatorConnected; cleared earlier, the bill files would keep their old text.
        WithStatusMut([](BoardStatus& s) {
            s.boardConnected = s.coinAcceptorConnected = s.billValidatorConnected = s.billRecyclerConnected = 0;
            s.hopperConnected[0] = s.hopperConnected[1] = 0;
            return 0;
        });
    }
    ConnectTimer& t = *mConnectTimer;
    if (!drvcommon::Elapsed(t.lastAttempt, 1000)) return 0;
    t.lastAttempt = drvcommon::Now();
    // A link lost while polling was reported on entry, so this branch serves only a board not yet
    // reached. Setting start to 0 below stops a second report during this stay.
    if (t.start != 0 && !WasPolling() && drvcommon::Elapsed(t.start, 5000)) {
        // A board missing from the start is reported once, and what sits behind it is not OK.
        Push(drvcfg::BX_COMM_LOST);
        Logf(kLevelPlain, 0, "BrexaV6: Communication ERROR!");
        WriteLost();
        t.start = 0;
        mReportedLost = true;
    }
    mLink.Close();
    if (Connect() != 0) return 0;
    mToldPort = false;
    if (WasPolling() || mReportedLost) Logf(kLevelPlain, 0, "BrexaV6: Communication OK!");
    mReportedLost = false;
    WithStatusMut([](BoardStatus& s) { return s.boardConnected = 1; });
    // Communication established is told with the first status answer (StatusPoll): whoever
    // acts on it then reads the doors as they are now, not as they were before the silence.
    mAnnounceUp = true;
    Enqueue("CMD_GET_VERSION", {}, kReplyWaitMs, false);
    PostReset();
    WriteFile("switches.status", "OK");
    WriteFile("buttons.status", "OK");
    // BrexaV6Create has run the upgrade step before the thread starts, so its contexts go straight
    // to the poll. Where that step has not run, it comes first and leads back here.
    Switch(mUpgradeDone ? &BoardContext::PollState : &BoardContext::UpgradeState);
    return 0;
}

// ---- poll ---------------------------------------------------------------------------------------------

void BoardContext::QueuedCommand()
{
    // The request stays at the head of the queue during the exchange and is dropped afterwards,
    // whether it was answered, refused or lost. The one exception is a busy board: if
    // ResendAfterBusy agrees, the early return leaves the request in place.
    const BoardPacket request = Front();
    mWork = request;
    const bool exchanged = mLink.Transact(mWork, 20) == 0;
    const bool good = exchanged && mWork.cmd != RES_CRC_ERROR && mWork.cmd != RES_BUSY;
    const BrexaV6Command& asked = FindCommandByCode(request.cmd);
    const BrexaV6Command& answered = FindCommandByCode(mWork.cmd);
    bool reconnect = false;
    if (good) {
        // Too short an answer is not decoded, since the decoder would lack data, but it still
        // proves that the board is talking and so counts as good below.
        if (static_cast<int32_t>(mWork.data.size()) < answered.replyLength) {
            Logf(kLevelPlain, 0,
                 "BrexaV6: COMMAND RESPONSE ERROR, data too short, skipping command!(%s response:%s[%d])", asked.name,
                 answered.name, mWork.cmd);
        } else {
            Effects effects;
            // The decoder only collects its effects while it changes the status; Apply carries
            // them out after the status call has returned.
            WithStatusMut([&](BoardStatus& s) {
                DecodeCommandAnswer(request, mWork, Decoding(), s, effects);
                return 0;
            });
            Apply(effects);
            reconnect = effects.reconnect;
        }
        MarkGood();
    } else if (exchanged && mWork.cmd == RES_BUSY) {
        std::printf("BrexaV6: BusyResponse\n");
        std::fflush(stdout);
        // The wait gives the board time before the next request, and MarkGood after it keeps the
        // half second from counting as silence.
        Pause(500);
        MarkGood();
        if (ResendAfterBusy()) return;
    }
    if (!good)
        Logf(kLevelSkip, 0, "BrexaV6: COMMAND RESPONSE ERROR, skipping command (%s reason:%s[%d])", asked.name,
             exchanged ? answered.name : "VOID_VOID", exchanged ? mWork.cmd : 0);
    DropFront();
    // Comes after DropFront so that the request which caused the reconnect is not sent again. It
    // also empties mPoll, which PollState tests on return.
    if (reconnect) Switch(&BoardContext::ConnectState);
}

// Asks once for the status, without repeats. A failed or refused exchange returns quietly: the
// next pass asks again, and PollState notices lasting silence through lastGood.
void BoardContext::StatusPoll()
{
    mWork = BoardPacket{};
    mWork.cmd = CMD_STATUS_RQ;
    mWork.seq = NextSequence();
    mWork.timeout = kReplyWaitMs;
    if (mLink.Transact(mWork, 1) != 0) return;
    if (mWork.cmd == CMD_ERR || mWork.cmd == RES_CRC_ERROR || mWork.cmd == CMD_UNKNOWN) return;
    Effects effects;
    WithStatusMut([&](BoardStatus& s) {
        // ticketInEscrow is kept in the poll record, so the decoder can compare one status answer
        // with the next.
        DecodeStatusAnswer(mWork, Decoding(), s, mPoll->ticketInEscrow, effects);
        return 0;
    });
    Apply(effects);
    // The decoder decides whether the answer was a good one. If not, the silence goes on counting
    // and a waiting announcement of the connection is held back.
    if (!effects.goodExchange) return;
    MarkGood();
    if (mAnnounceUp) {
        mAnnounceUp = false;
        Push(drvcfg::BX_COMM_OK);
    }
}

// Each pass makes one exchange, in the order of pending configuration, queued request, status
// question. Afterwards the time since the last good exchange decides: one second flushes the link
// once, two seconds go back to connect.
int BoardContext::PollState()
{
    if (!mPoll) {
        // lastGood starts at the present, so a fresh connection gets the full two seconds before
        // it can count as lost.
        mPoll = PollRecord{drvcommon::Now(), 0, 0, false, false};
        for (const char* f : {"counters.status", "switches.status", "buttons.status"}) WriteFile(f, "OK");
        if (mUidOnBoard) WriteFile("uid.status", "OK");
    }
    PollRecord& p = *mPoll;
    ++p.step;
    ++p.initCounter;
    const bool pending = Read(&BoardStatus::initConfigPending) != 0;
    // If the configuration stays pending, passes 1 to 3 send it and pass 4 falls through to an
    // ordinary exchange and resets the counter. Repeated changes of the configuration therefore
    // cannot starve the queue and the status.
    if (pending && p.initCounter % 4 != 0) {
        if (SendInit(20) != 0) {
            Switch(&BoardContext::ConnectState);
            return 0;
        }
        PostReset();
        return 0;
    }
    p.initCounter = 0;
    const bool queued = QueueLength() > 0;
    // With requests waiting, four passes serve the queue and the fifth asks for the status, so
    // doors and buttons stay current under load. When step wraps from 65535 to 0 there are merely
    // two status questions in a row.
    if (queued && p.step % 5 != 0) QueuedCommand();
    else StatusPoll();
    if (!mPoll) return 0;   // the version answer sent the driver back to connect
    // Reads mPoll and not p, and only after the test above, because a switch of state ends the
    // record p refers to.
    if (drvcommon::Elapsed(mPoll->lastGood, 1000) && !mPoll->flushed) {
        Logf(kLevelPlain, 0, "BrexaV6: Communication BAD, FLUSHING I/O buffers!");
        mLink.Flush();
        mPoll->flushed = true;
    }
    if (drvcommon::Elapsed(mPoll->lastGood, 2000)) Switch(&BoardContext::ConnectState);
    return 0;
}

// ---- firmware upgrade ------------------------------------------------------------------------------

bool BoardContext::RunUpgradeScript(const std::string& port, const std::vector<std::string>& tail)
{
    // An unset and an empty HOME_DIR both lead to the default directory. The script gets the
    // image, the port and then the tail, for example: image /dev/ttyUSB3 2 quiet. Only a result of
    // 0 counts as success.
    const char* home = std::getenv("HOME_DIR");
    std::vector<std::string> argv = {std::string(home && *home ? home : kDefaultScriptDir) + "/upgradeBRXv6Firmware.sh",
                                     mConfig.firmware, port};
    argv.insert(argv.end(), tail.begin(), tail.end());
    return MyUtils::Commands().RunArgv(argv) == 0;
}

// Programs the firmware image if there is one, and ends in the connect state on every path. It
// blocks while the script runs, up to two times, so whoever calls it waits that long: the creating
// thread or the driver thread.
int BoardContext::UpgradeState()
{
    const bool ranBefore = mUpgradeDone;
    mUpgradeDone = true;
    const std::string image(mConfig.firmware, strnlen(mConfig.firmware, drvcfg::kPortNameSize - 1));
    // The usual way out: no image configured, none on disk, or a second visit. The flag was set
    // above, so an image that appears later waits for a new context.
    if (ranBefore || image.empty() || ::access(image.c_str(), F_OK) != 0) {
        Logf(kLevelPlain, 0, "BrexaV6: Skipping upgrade.");
        Switch(&BoardContext::ConnectState);
        return 0;
    }
    // An image that fails the check stays on disk and is not programmed; the next context checks
    // it again.
    if (!board::FirmwareImageVerified(image, "BrexaV6")) {
        Switch(&BoardContext::ConnectState);
        return 0;
    }
    if (MyUtils::SerialPtyOnly()) {
        Logf(kLevelPlain, 0, "BrexaV6: pseudo-terminals only: the firmware upgrade script is not run");
        Switch(&BoardContext::ConnectState);
        return 0;
    }
    const std::string port = mPortFound;
    WithStatusMut([](BoardStatus& s) { return s.boardConnected = 0; });
    Logf(kLevelUpgrade, 0, "BrexaV6: ***Firmware upgrade requested.");
    WriteAll("status", "UPGRADING");
    WriteFile("uid.status", "UPGRADING");
    if (Read(&BoardStatus::billValidatorConnected)) WriteFile("bill.status", "UPGRADING");
    // The script is given the port by name, so the link lets go of it before the script starts.
    mLink.Close();
    Pause(500);
    Logf(kLevelUpgrade, 0, "BrexaV6: checking if CPU already in ISP mode, if yes we start programming.");
    // The first run covers a board already in ISP mode. Only if it fails is the board told to
    // reboot, and the script run again with other arguments.
    bool ok = RunUpgradeScript(port, {"2", "quiet"});
    Pause(500);
    if (!ok) {
        Logf(kLevelUpgrade, 0, "BrexaV6: ***Device not in ISP state, trying to reboot MCU in ISP.");
        if (OpenPort(port) == 0) {
            BoardPacket reboot;
            reboot.cmd = CMD_REBOOT;
            reboot.seq = NextSequence();
            reboot.data = {1};
            // Sent without waiting for an answer. The data byte is 1 here, where RebootBoard sends
            // 0.
            mLink.Send(reboot);
            Pause(500);
            mLink.Close();
        }
        Logf(kLevelUpgrade, 0, "BrexaV6: invoking: upgradeBRXv6Firmware.sh %s %s 130.", image.c_str(), port.c_str());
        ok = RunUpgradeScript(port, {"130"});
        Pause(500);
    }
    if (ok) {
        Logf(kLevelUpgrade, 0, "BrexaV6: ***Firmware upgraded successfuly.");
        // Removing the image and its checksum file keeps the next start from programming the same
        // firmware again. After a failed upgrade both stay, so the next context tries once more.
        if (::unlink(image.c_str()) != 0) Logf(LOG_ERROR, 0, "BrexaV6: firmware image %s not removed", image.c_str());
        ::unlink((image + ".sha256").c_str());
        Pause(500);
    }
    Connect();
    Switch(&BoardContext::ConnectState);
    return 0;
}

// ---- create, destroy ---------------------------------------------------------------------------------

BoardContext* BrexaV6Create(const drvcfg::BrexaV6Config* config)
{
    if (!config) return nullptr;
    try {
        auto context = std::make_unique<BoardContext>(*config);
        // The result is ignored on purpose of the flow: a missing board does not fail creation, as
        // the thread goes on trying. Only an exception or a null config gives nullptr.
        context->Connect(false);
        context->UpgradeState();
        // UpgradeState has left the machine set to connect; the thread is nevertheless given
        // StartState as its first state and so pauses before it reconnects.
        context->Start(&BoardContext::StartState);
        drvcommon::PrintLine("BrexaV6: Thread started.");
        return context.release();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "BrexaV6: create failed: %s", e.what());
        return nullptr;
    }
}

// Neither opens a port nor starts a thread, so requests stay in the queue, where QueuedRequests
// shows them. Unlike BrexaV6Create it lets exceptions through.
BoardContext* BrexaV6CreateIdle(const drvcfg::BrexaV6Config* config)
{
    return config ? new BoardContext(*config) : nullptr;
}

std::vector<BoardPacket> QueuedRequests(BoardContext* context)
{
    return context ? context->Queued() : std::vector<BoardPacket>{};
}

// The context must not be used by any other thread from here on; Stop comes first so that the
// second message is printed before the object goes.
void BrexaV6Destroy(BoardContext* context)
{
    if (!context) return;
    drvcommon::PrintLine("BrexaV6: Waiting for thread to finish.");
    context->Stop();
    drvcommon::PrintLine("BrexaV6: Thread terminated.");
    delete context;
}

// The context has several base classes, so the way back is FromBoardHandle and not a plain
// reinterpretation of the pointer.
board::TBoardDriver* AsBoardHandle(BoardContext* context) { return context; }

// The kind is tested before the cast, so a handle of the Velto board gives nullptr like a null
// handle does.
BoardContext* FromBoardHandle(board::TBoardDriver* handle)
{
    return handle && handle->BoardKind() == board::TBoardDriver::Kind::BrexaV6 ? static_cast<BoardContext*>(handle)
                                                                               : nullptr;
}

// ---- requests ----------------------------------------------------------------------------------------



int SetButtonLights(BoardContext* c, const uint32_t* entries, int16_t count)
{
    // The payload is one leading byte and two per entry, so the size is tested before anything is
    // allocated: two lamps need 5 bytes.
    if (!c || count < 0 || (count > 0 && !entries) || 1 + 2 * count > static_cast<int>(easyserial::kMaxData))
        return drvcommon::kBadHandle;
    if (!c->Connected()) return drvcommon::kNotReady;
    return coinboard::Guarded("SetButtonLights exception 3", [&] {
        std::vector<uint8_t> payload(1 + 2 * static_cast<size_t>(count), 0);
        payload[0] = 0x01;
        for (int i = 0; i < count; ++i) {
            // The low 16 bits of an entry are the key and bits 16 to 23 the value for its lamp:
            // 0x00640005 means key 5 with value 100. The top byte is ignored.
            const int lamp = LampIndex(static_cast<uint16_t>(entries[i] & 0xFFFF));
            // A key without a lamp keeps its place with lamp 0xFF, which no lamp has.
            payload[1 + 2 * static_cast<size_t>(i)] = lamp < 0 ? 0xFF : static_cast<uint8_t>(lamp);
            payload[2 + 2 * static_cast<size_t>(i)] = lamp < 0 ? 0 : static_cast<uint8_t>((entries[i] >> 16) & 0xFF);
        }
        return c->Enqueue("CMD_LIGHTS_SET", std::move(payload), kReplyWaitMs, true);
    });
}

int SetIlluminationSlides(BoardContext* c, const devices::LightStep* s)
{
    return c && s ? c->Slides("CMD_ILLUMINATION_SLIDE_SET", s, 20, false) : drvcommon::kBadHandle;
}
int SetSemaphoreSlides(BoardContext* c, const devices::LightStep* s)
{
    return c && s ? c->Slides("CMD_SEMAPHORE_SLIDE_SET", s, 10, false) : drvcommon::kBadHandle;
}
int SetButtonPWMSlides(BoardContext* c, const devices::LightStep* s)
{
    return c && s ? c->Slides("CMD_BTN_PWM_SLIDE_SET", s, 5, true) : drvcommon::kBadHandle;
}
int SetMaxPWM(BoardContext* c, int a, int b, int d)
{
    if (!c) return drvcommon::kBadHandle;
    // Each value is cut to its low byte, so 256 would be sent as 0.
    return c->Request("CMD_MAX_PWM_SET", {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(d)}, true);
}

// The requests the BrexaV6 board shares with the Velto board (CoinBoardCore.h).
#define BREXAV6_SHARED(type, fn, params, args) \
    type fn params { return coinboard::fn args; }
// Each line defines a function of this namespace that passes its arguments to the coinboard
// function of the same name; null handles are therefore left to that function. A parameter list
// and its argument list have to be kept in step by hand.
BREXAV6_SHARED(int, EnableCoinAcceptor, (BoardContext* c), (c))
BREXAV6_SHARED(int, DisableCoinAcceptor, (BoardContext* c), (c))
BREXAV6_SHARED(int, ResetCoinAcceptor, (BoardContext* c), (c))
BREXAV6_SHARED(int, StackBill, (BoardContext* c), (c))
BREXAV6_SHARED(int, ReturnBill, (BoardContext* c), (c))
BREXAV6_SHARED(int, ReadBillBarcode, (BoardContext* c), (c))
BREXAV6_SHARED(int, DispenseBills, (BoardContext* c, uint16_t n), (c, n))
BREXAV6_SHARED(int, StopDispense, (BoardContext* c), (c))
BREXAV6_SHARED(int, EmptyBillStoreToCashbox, (BoardContext* c), (c))
BREXAV6_SHARED(int, SetWorkingMode, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, SetSelectorOutput, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, SetStakeTypeLone, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, SetAccumulatedValueBanco, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, SetGameOverSignal, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, SetUpperGameActive, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, ResetHopperPayout, (BoardContext* c, uint8_t h, uint16_t n), (c, h, n))
BREXAV6_SHARED(int, ResumeHopper, (BoardContext* c, uint8_t h), (c, h))
BREXAV6_SHARED(int, RefillHopper, (BoardContext* c, uint8_t h, uint16_t n), (c, h, n))
BREXAV6_SHARED(int, SetHopperStock, (BoardContext* c, uint8_t h, uint16_t n), (c, h, n))
BREXAV6_SHARED(int, HopperPay, (BoardContext* c, uint8_t h, uint16_t n), (c, h, n))
BREXAV6_SHARED(int, HopperTestPay, (BoardContext* c, uint8_t h, uint16_t n), (c, h, n))
BREXAV6_SHARED(int, ExternalEEPROMWrite, (BoardContext* c, uint16_t a, const uint8_t* d, uint8_t n), (c, a, d, n))
BREXAV6_SHARED(int, ExternalEEPROMRead, (BoardContext* c, uint16_t a, uint8_t n), (c, a, n))
BREXAV6_SHARED(int, ExternalEEPROMPoll, (BoardContext* c, uint8_t v), (c, v))
BREXAV6_SHARED(int, RequestVersion, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, IsBoardConnected, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, IsCoinAcceptorConnected, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, IsBillValidatorConnected, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, IsBillRecyclerConnected, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, IsHopperConnected, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(uint8_t, GetWorkingMode, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, GetBillRecyclerFlag0, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, GetBillRecyclerFlag1, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, GetBillRecyclerFlag2, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerByte24, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerBillsPaidOut, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerBillsPayoutRemain, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerBillsUnableToPay, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerByte28, (BoardContext* c), (c))
BREXAV6_SHARED(int32_t, GetBillRecyclerStoreToStack, (BoardContext* c), (c))
BREXAV6_SHARED(uint8_t, GetHopperFlagA, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(uint8_t, GetHopperFlagB, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(uint8_t, GetHopperErrorPending, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(int32_t, GetHopperCoinsToGive, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(int32_t, GetHopperCoinsPaid, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(int32_t, GetHopperSignedCount, (BoardContext* c, int h), (c, h))
BREXAV6_SHARED(uint8_t, GetStatusFlag6, (BoardContext* c), (c))
BREXAV6_SHARED(bool, IsExternalEEPROMConnected, (BoardContext* c), (c))
BREXAV6_SHARED(int, GetExternalEEPROMData, (BoardContext* c, uint8_t* b, uint8_t n), (c, b, n))
#undef BREXAV6_SHARED

int IncrementCounter(BoardContext* c, uint16_t index, uint16_t count)
{
    // Counters are numbered 0 to 7 and a count of 0 is refused. The count travels low byte first:
    // 300 goes out as 2C 01.
    if (!c || index > 7 || count == 0) return drvcommon::kBadHandle;
    return c->Request("CMD_INC_CNT",
                      {static_cast<uint8_t>(index), static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)},
                      true);
}

int ClearCounter(BoardContext* c, uint8_t index)
{
    if (!c || index > 7) return drvcommon::kBadHandle;
    return c->Request("CMD_CLR_CNT", {index}, false);
}

// The data byte 0 sets this apart from the reboot in UpgradeState, which sends 1 to reach ISP
// mode.
int RebootBoard(BoardContext* c) { return c ? c->Request("CMD_REBOOT", {0x00}, false) : drvcommon::kBadHandle; }

int GetBoardInitConfig(BoardContext* c, BoardInitConfig* config)
{
    if (!c || !config) return -1;
    *config = c->WithStatus([](const BoardStatus& s) { return s.initConfig; });
    return 0;
}

int SetBoardInitConfig(BoardContext* c, const BoardInitConfig* config)
{
    if (!c || !config) return -1;
    // Nothing is sent here: the poll state finds the pending mark and sends the copy.
    // Configuration, mark and version change in one status call, so SendInit cannot clear the mark
    // for a configuration it has not sent.
    c->WithStatusMut([config](BoardStatus& s) {
        s.initConfig = *config;
        s.initConfigPending = 1;
        return ++s.initConfigVersion;
    });
    return 0;
}

// ---- getters -----------------------------------------------------------------------------------------

uint8_t GetDoorSwitches(BoardContext* c) { return c ? c->Read(&BoardStatus::doorSwitches) & 0x0F : 0; }
// Bit 4 of the byte whose low four bits are the door switches: 0x13 reads as doors 0x03 and
// auxiliary switch 1.
uint8_t GetAuxSwitch(BoardContext* c) { return c && (c->Read(&BoardStatus::doorSwitches) & 0x10) ? 1 : 0; }
uint16_t GetButtonInputs(BoardContext* c) { return c ? static_cast<uint16_t>(c->Read(&BoardStatus::buttonInputs)) : 0; }
// The status holds hundredths, so 2350 reads as 23.5; the voltages below are in tenths, so 121
// reads as 12.1. -111.0 stands for a missing context, not for a board that is silent.
double GetBoardTemperature(BoardContext* c) { return c ? c->Read(&BoardStatus::boardTemperature) / 100.0 : -111.0; }
double GetBoardVoltage12V(BoardContext* c) { return c ? c->Read(&BoardStatus::voltage12V) / 10.0 : -111.0; }
double GetBoardVoltage5V(BoardContext* c) { return c ? c->Read(&BoardStatus::voltage5V) / 10.0 : -111.0; }
const char* GetBarcodeText(BoardContext* c)
{
    return c ? c->WithStatus([](const BoardStatus& s) { return static_cast<const char*>(s.barcodeText); }) : "";
}

} // namespace brexav6

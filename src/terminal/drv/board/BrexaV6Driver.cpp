#include "drv/board/BrexaV6Driver.h"

#include "drv/board/BoardHandle.h"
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
constexpr size_t kQueueLimit = 1000;
constexpr size_t kSlidesWhileDown = 100;
constexpr int kBusyResends = 3;
constexpr uint16_t kReplyWaitMs = 200;
constexpr const char* kDefaultScriptDir = "/home/terminal";
const char* const kIoDevices[] = {"coin", "hopper", "switches", "buttons"};
} // namespace

// The board link's port table for "AUTO".
const std::vector<std::string>& BrexaV6PortCandidates()
{
    static const std::vector<std::string> list = {"/dev/ttyUSB3", "/dev/ttyUSB4", "/dev/ttyUSB5", "/dev/ttyUSB6",
                                                  "/dev/ttyUSB7", "/dev/ttyUSB2", "/dev/ttyUSB1", "/dev/ttyUSB0"};
    return list;
}

class BoardContext : public board::TBoardDriver, public drvcommon::DriverCore<BoardContext> {
public:
    explicit BoardContext(const drvcfg::BrexaV6Config& config);
    ~BoardContext() override { Stop(); }

    // States (driver thread; create runs Connect and the upgrade step before the thread starts).
    int StartState();
    int ConnectState();
    int PollState();
    int UpgradeState();
    int Connect();
    int SendInit(int attempts);

    uint8_t NextSequence();
    // Appends a request; -3 when it tests the limit and more than limit requests wait.
    int Enqueue(const char* name, std::vector<uint8_t> payload, uint16_t waitMs, bool testLimit,
                size_t limit = kQueueLimit);
    int Request(const char* name, std::vector<uint8_t> payload, bool testLimit, uint16_t waitMs = kReplyWaitMs);
    int Slides(const char* name, const devices::LightStep* steps, size_t maxSteps, bool pwm);
    int StartPayout();   // the payout fields reset; -2 when not connected
    bool Connected() const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return mStatus.boardConnected == 1;
    }
    std::vector<BoardPacket> Queued() const
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        std::vector<BoardPacket> out;
        for (const QueuedRequest& q : mQueue) out.push_back(q.packet);
        return out;
    }
    size_t QueueLength() const
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        return mQueue.size();
    }

    template <class T>
    T Read(T BoardStatus::*field) const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return mStatus.*field;
    }
    template <class F>
    auto WithStatus(F f) const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return f(mStatus);
    }
    template <class F>
    auto WithStatusMut(F f)
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return f(mStatus);
    }

private:
    struct ConnectTimer {
        uint32_t start = 0;
        uint32_t lastAttempt = 0;
    };
    struct PollRecord {
        uint32_t lastGood = 0;
        uint16_t step = 0;
        uint16_t initCounter = 0;
        bool flushed = false;
        bool ticketInEscrow = false;
    };
    struct QueuedRequest {
        BoardPacket packet;
        int busyResends = 0;
    };

    void Switch(State state)
    {
        mConnectTimer.reset();
        mPoll.reset();
        SetState(state);
    }
    int OpenPort(const std::string& port);
    bool WasPolling() const { return Previous() == &BoardContext::PollState; }
    void Push(int event, intptr_t data1 = 0, intptr_t data2 = 0)
    {
        const int32_t code = mConfig.codes[event];
        if (code != 0) MyUtils::DeviceEvents().Push(code, data1, data2);
    }
    void WriteFile(const std::string& file, const std::string& value);
    void WriteAll(const char* key, const std::string& value)
    {
        for (const char* d : kIoDevices) WriteFile(std::string(d) + "." + key, value);
    }
    static bool UidOnBoard()
    {
        wsfwk_sdl2::TParamMan* params = wsfwk_sdl2::TParamMan::Current();
        wsfwk_sdl2::TAppParam* p = params ? params->GetParam("UID_TYPE", 15) : nullptr;
        return p && p->AsInt(0) == 0x802000;
    }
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
    void MarkGood()
    {
        if (!mPoll) return;
        mPoll->lastGood = drvcommon::Now();
        mPoll->flushed = false;
    }
    void Apply(const Effects& effects);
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
    std::string mPortFound;

    mutable std::recursive_mutex mQueueMutex;
    std::deque<QueuedRequest> mQueue;
    uint8_t mSequence = 0;

    mutable std::recursive_mutex mStatusMutex;
    BoardStatus mStatus;

    // Driver thread (and create before it).
    easyserial::EasySerialLink mLink;
    BoardPacket mWork;
    std::optional<ConnectTimer> mConnectTimer;
    std::optional<PollRecord> mPoll;
    bool mUpgradeDone = false;
    std::map<std::string, drvcommon::DeviceStatusFiles> mFiles;
};

BoardContext::BoardContext(const drvcfg::BrexaV6Config& config)
    : TBoardDriver(Kind::BrexaV6), DriverCore("BrexaV6", kPeriodMs), mConfig(config),
      mPort(config.port, strnlen(config.port, drvcfg::kPortNameSize - 1)), mUidOnBoard(UidOnBoard())
{
    mStatus.initConfig = config.settings;
    mWork.timeout = kReplyWaitMs;
    mLink.SetAbort(&StopFlag());
    WriteFile("coin.version", "Connecting..");
    WriteFile("hopper.version", "Connecting..");
}

void BoardContext::WriteFile(const std::string& file, const std::string& value)
{
    const size_t dot = file.find('.');
    const std::string device = file.substr(0, dot);
    auto it = mFiles.find(device);
    if (it == mFiles.end()) it = mFiles.emplace(device, drvcommon::DeviceStatusFiles(device)).first;
    it->second.Write(file.substr(dot + 1), value);
}

uint8_t BoardContext::NextSequence()
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    if (mSequence == 0) mSequence = 1;
    return mSequence++;
}

int BoardContext::Enqueue(const char* name, std::vector<uint8_t> payload, uint16_t waitMs, bool testLimit,
                          size_t limit)
{
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    if (testLimit && mQueue.size() > limit) return drvcommon::kQueueFull;
    QueuedRequest q;
    q.packet.seq = NextSequence();
    q.packet.cmd = CodeOf(name);
    q.packet.data = std::move(payload);
    q.packet.timeout = waitMs;
    mQueue.push_back(std::move(q));
    return drvcommon::kAccepted;
}

int BoardContext::Request(const char* name, std::vector<uint8_t> payload, bool testLimit, uint16_t waitMs)
{
    if (!Connected()) return drvcommon::kNotReady;
    return Enqueue(name, std::move(payload), waitMs, testLimit);
}

int BoardContext::Slides(const char* name, const devices::LightStep* steps, size_t maxSteps, bool pwm)
{
    std::vector<uint8_t> payload;
    for (size_t i = 0; i < maxSteps; ++i) {
        const devices::LightStep& s = steps[i];
        const uint8_t bytes[6] = {pwm ? uint8_t(0) : s.red, pwm ? uint8_t(0) : s.green, s.blue, s.time, s.slide, s.extra};
        payload.insert(payload.end(), bytes, bytes + 6);
        if (s.IsLast()) break;
    }
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    // While the board is down these tables still queue, up to a hundred waiting requests.
    if (!Connected() && mQueue.size() > kSlidesWhileDown) return drvcommon::kNotReady;
    return Enqueue(name, std::move(payload), kReplyWaitMs, true);
}

int BoardContext::StartPayout()
{
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    if (mStatus.boardConnected != 1) return drvcommon::kNotReady;
    mStatus.recyclerBillsPaidOut = mStatus.recyclerPayoutRemain = mStatus.recyclerUnableToPay = 0;
    for (int h = 0; h < 2; ++h) {
        mStatus.hopperCoinsToGive[h] = 0;
        mStatus.hopperCoinsPaid[h] = kPaidPayoutStart;
    }
    return drvcommon::kAccepted;
}

// ---- port, connect, CMD_INIT ----------------------------------------------------------------------

int BoardContext::OpenPort(const std::string& port)
{
    mLink.Close();
    const bool opened = mLink.Open(port, kBaud, easyserial::kBoardAddress, easyserial::EASYSERIAL_CRC_ARC);
    WriteFile("coin.port", port);
    WriteFile("hopper.port", port);
    return opened ? 0 : -1;
}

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
    if (!ok) return -2;
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    // A configuration set meanwhile is still to be sent.
    if (mStatus.initConfigVersion == version) mStatus.initConfigPending = 0;
    return 0;
}

int BoardContext::Connect()
{
    if (!drvcommon::IsAutoPort(mPort)) {
        Logf(kLevelPlain, 0, "BrexaV6: Connecting with DEVICE only on port %s", mPort.c_str());
        WriteFile("coin.port", mPort);
        WriteFile("hopper.port", mPort);
        SetPortParam(mPort);
        mPortFound = mPort;
        return OpenPort(mPort);
    }
    for (const std::string& port : MyUtils::SerialPorts().AutoPorts(BrexaV6PortCandidates())) {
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
    mPortFound.clear();
    Logf(kLevelPlain, 0, "BrexaV6: Autoconfig DID NOT FIND DEVICE on ANY PORT");
    return -1;
}

int BoardContext::StartState()
{
    if (Pause(500)) Switch(&BoardContext::ConnectState);
    return 0;
}

int BoardContext::ConnectState()
{
    if (!mConnectTimer) {
        mConnectTimer = ConnectTimer{drvcommon::Now(), 0};
        if (WasPolling()) {
            Push(drvcfg::BX_COMM_LOST);
            Logf(kLevelPlain, 0, "BrexaV6: Commmunication ERROR!");
            WriteAll("status", "ERROR");
            WriteAll("version", "Connecting..");
            if (mUidOnBoard) {
                WriteFile("uid.status", "ERROR");
                WriteFile("uid.version", "Connecting..");
            }
            if (Read(&BoardStatus::billValidatorConnected)) {
                WriteFile("bill.status", "ERROR");
                WriteFile("bill.version", "Connecting..");
            }
        } else {
            Logf(kLevelPlain, 0, "BrexaV6: Trying to communicate...");
        }
        WithStatusMut([](BoardStatus& s) {
            s.boardConnected = s.coinAcceptorConnected = s.billValidatorConnected = s.billRecyclerConnected = 0;
            s.hopperConnected[0] = s.hopperConnected[1] = 0;
            return 0;
        });
    }
    ConnectTimer& t = *mConnectTimer;
    if (!drvcommon::Elapsed(t.lastAttempt, 1000)) return 0;
    t.lastAttempt = drvcommon::Now();
    if (t.start != 0 && !WasPolling() && drvcommon::Elapsed(t.start, 5000)) {
        // A board missing from the start is reported once.
        Push(drvcfg::BX_COMM_LOST);
        Logf(kLevelPlain, 0, "BrexaV6: Commmunication ERROR!");
        t.start = 0;
    }
    mLink.Close();
    if (Connect() != 0) return 0;
    if (WasPolling()) Logf(kLevelPlain, 0, "BrexaV6: Commmunication OK!");
    WithStatusMut([](BoardStatus& s) { return s.boardConnected = 1; });
    Push(drvcfg::BX_COMM_OK);
    Enqueue("CMD_GET_VERSION", {}, kReplyWaitMs, false);
    PostReset();
    WriteFile("switches.status", "OK");
    WriteFile("buttons.status", "OK");
    Switch(mUpgradeDone ? &BoardContext::PollState : &BoardContext::UpgradeState);
    return 0;
}

// ---- poll ---------------------------------------------------------------------------------------------

void BoardContext::Apply(const Effects& effects)
{
    for (const Effects::Line& line : effects.lines) Logf(line.level, 0, "%s", line.text.c_str());
    for (const Effects::Event& e : effects.events) Push(e.index, e.data1, e.data2);
    for (const Effects::File& f : effects.files) WriteFile(f.name, f.value);
    if (effects.readBarcode) Enqueue("CMD_BILL_READ_BARCODE_DATA", {}, kReplyWaitMs, false);
}

void BoardContext::QueuedCommand()
{
    BoardPacket request;
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        request = mQueue.front().packet;
    }
    mWork = request;
    const bool exchanged = mLink.Transact(mWork, 20) == 0;
    const bool good = exchanged && mWork.cmd != RES_CRC_ERROR && mWork.cmd != RES_BUSY;
    const BrexaV6Command& asked = FindCommandByCode(request.cmd);
    const BrexaV6Command& answered = FindCommandByCode(mWork.cmd);
    bool reconnect = false;
    if (good) {
        if (static_cast<int32_t>(mWork.data.size()) < answered.replyLength) {
            Logf(kLevelPlain, 0,
                 "BrexaV6: COMMAND RESPONSE ERROR, data too short, skipping command!(%s response:%s[%d])", asked.name,
                 answered.name, mWork.cmd);
        } else {
            Effects effects;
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
        Pause(500);
        MarkGood();
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        QueuedRequest& front = mQueue.front();
        if (front.busyResends < kBusyResends) {
            // Sent again with a fresh sequence number, so the board takes it as new.
            ++front.busyResends;
            front.packet.seq = NextSequence();
            return;
        }
    }
    if (!good)
        Logf(kLevelSkip, 0, "BrexaV6: COMMAND RESPONSE ERROR, skipping command (%s reason:%s[%d])", asked.name,
             exchanged ? answered.name : "VOID_VOID", exchanged ? mWork.cmd : 0);
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        mQueue.pop_front();
    }
    if (reconnect) Switch(&BoardContext::ConnectState);
}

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
        DecodeStatusAnswer(mWork, Decoding(), s, mPoll->ticketInEscrow, effects);
        return 0;
    });
    Apply(effects);
    if (effects.goodExchange) MarkGood();
}

int BoardContext::PollState()
{
    if (!mPoll) {
        mPoll = PollRecord{drvcommon::Now(), 0, 0, false, false};
        for (const char* f : {"counters.status", "switches.status", "buttons.status"}) WriteFile(f, "OK");
        if (mUidOnBoard) WriteFile("uid.status", "OK");
    }
    PollRecord& p = *mPoll;
    ++p.step;
    ++p.initCounter;
    const bool pending = Read(&BoardStatus::initConfigPending) != 0;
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
    if (queued && p.step % 5 != 0) QueuedCommand();
    else StatusPoll();
    if (!mPoll) return 0;   // the version answer sent the driver back to connect
    if (drvcommon::Elapsed(mPoll->lastGood, 1000) && !mPoll->flushed) {
        Logf(kLevelPlain, 0, "BrexaV6: Commmunication BAD, FLUSHING I/O buffers!");
        mLink.Flush();
        mPoll->flushed = true;
    }
    if (drvcommon::Elapsed(mPoll->lastGood, 2000)) Switch(&BoardContext::ConnectState);
    return 0;
}

// ---- firmware upgrade ------------------------------------------------------------------------------

bool BoardContext::RunUpgradeScript(const std::string& port, const std::vector<std::string>& tail)
{
    const char* home = std::getenv("HOME_DIR");
    std::vector<std::string> argv = {std::string(home && *home ? home : kDefaultScriptDir) + "/upgradeBRXv6Firmware.sh",
                                     mConfig.firmware, port};
    argv.insert(argv.end(), tail.begin(), tail.end());
    return MyUtils::Commands().RunArgv(argv) == 0;
}

int BoardContext::UpgradeState()
{
    const bool ranBefore = mUpgradeDone;
    mUpgradeDone = true;
    const std::string image(mConfig.firmware, strnlen(mConfig.firmware, drvcfg::kPortNameSize - 1));
    if (ranBefore || image.empty() || ::access(image.c_str(), F_OK) != 0) {
        Logf(kLevelPlain, 0, "BrexaV6: Skipping upgrade.");
        Switch(&BoardContext::ConnectState);
        return 0;
    }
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
    mLink.Close();
    Pause(500);
    Logf(kLevelUpgrade, 0, "BrexaV6: checking if CPU already in ISP mode, if yes we start programming.");
    bool ok = RunUpgradeScript(port, {"2", "quiet"});
    Pause(500);
    if (!ok) {
        Logf(kLevelUpgrade, 0, "BrexaV6: ***Device not in ISP state, trying to reboot MCU in ISP.");
        if (OpenPort(port) == 0) {
            BoardPacket reboot;
            reboot.cmd = CMD_REBOOT;
            reboot.seq = NextSequence();
            reboot.data = {1};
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
        context->Connect();
        context->UpgradeState();
        context->Start(&BoardContext::StartState);
        drvcommon::PrintLine("BrexaV6: Thread started.");
        return context.release();
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "BrexaV6: create failed: %s", e.what());
        return nullptr;
    }
}

BoardContext* BrexaV6CreateIdle(const drvcfg::BrexaV6Config* config)
{
    return config ? new BoardContext(*config) : nullptr;
}

std::vector<BoardPacket> QueuedRequests(BoardContext* context)
{
    return context ? context->Queued() : std::vector<BoardPacket>{};
}

void BrexaV6Destroy(BoardContext* context)
{
    if (!context) return;
    drvcommon::PrintLine("BrexaV6: Waiting for thread to finish.");
    context->Stop();
    drvcommon::PrintLine("BrexaV6: Thread terminated.");
    delete context;
}

board::TBoardDriver* AsBoardHandle(BoardContext* context) { return context; }

BoardContext* FromBoardHandle(board::TBoardDriver* handle)
{
    return handle && handle->BoardKind() == board::TBoardDriver::Kind::BrexaV6 ? static_cast<BoardContext*>(handle)
                                                                               : nullptr;
}

// ---- requests ----------------------------------------------------------------------------------------

namespace {
std::vector<uint8_t> Le16(uint16_t v) { return {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)}; }
const char* Hopper(uint8_t hopper, const char* h1, const char* h2) { return hopper == 1 ? h1 : hopper == 2 ? h2 : nullptr; }

// A request that throws answers a negative code, never 0.
template <class F>
int Guarded(const char* what, F f)
{
    try {
        return f();
    } catch (const std::exception&) {
        std::printf("%s\n", what);
        std::fflush(stdout);
        return drvcommon::kBadHandle;
    }
}
} // namespace

int SetButtonLights(BoardContext* c, const uint32_t* entries, int16_t count)
{
    if (!c || count < 0 || (count > 0 && !entries) || 1 + 2 * count > static_cast<int>(easyserial::kMaxData))
        return drvcommon::kBadHandle;
    if (!c->Connected()) return drvcommon::kNotReady;
    return Guarded("SetButtonLights exception 3", [&] {
        std::vector<uint8_t> payload(1 + 2 * static_cast<size_t>(count), 0);
        payload[0] = 0x01;
        for (int i = 0; i < count; ++i) {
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
    return c->Request("CMD_MAX_PWM_SET", {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(d)}, true);
}

#define BREXAV6_PLAIN(fn, name)                                                       \
    int fn(BoardContext* c) { return c ? c->Request(name, {}, false) : drvcommon::kBadHandle; }
BREXAV6_PLAIN(EnableCoinAcceptor, "CMD_COIN_ACC_ENABLE")
BREXAV6_PLAIN(DisableCoinAcceptor, "CMD_COIN_ACC_DISABLE")
BREXAV6_PLAIN(ResetCoinAcceptor, "CMD_COIN_ACC_RESET")
BREXAV6_PLAIN(ReadBillBarcode, "CMD_BILL_READ_BARCODE_DATA")
BREXAV6_PLAIN(StopDispense, "CMD_BILL_DISPENSE_EMERGENCY_STOP")
BREXAV6_PLAIN(EmptyBillStoreToCashbox, "CMD_BILL_EMPTY_STORE_TO_CASHBOX")
BREXAV6_PLAIN(RequestVersion, "CMD_GET_VERSION")
#undef BREXAV6_PLAIN

#define BREXAV6_BYTE(fn, name)                                                                        \
    int fn(BoardContext* c, uint8_t value) { return c ? c->Request(name, {value}, false) : drvcommon::kBadHandle; }
BREXAV6_BYTE(SetSelectorOutput, "CMD_SELECTOR_OUTPUT_SET")
BREXAV6_BYTE(SetStakeTypeLone, "CMD_SET_STAKE_TYPE_LONE")
BREXAV6_BYTE(SetAccumulatedValueBanco, "CMD_SET_ACCUMULATED_VALUE_BANCO")
BREXAV6_BYTE(SetGameOverSignal, "CMD_SET_GAME_OVER_SIGNAL")
BREXAV6_BYTE(SetUpperGameActive, "CMD_SET_UPPER_GAME_ACTIVE")
#undef BREXAV6_BYTE

int ExternalEEPROMPoll(BoardContext* c, uint8_t value)
{
    return c ? c->Request("CMD_EXT_EEPROM_POLL", {value}, true) : drvcommon::kBadHandle;
}

int SetWorkingMode(BoardContext* c, uint8_t mode)
{
    if (!c) return drvcommon::kBadHandle;
    if (!c->Connected()) return drvcommon::kNotReady;
    c->WithStatusMut([mode](BoardStatus& s) { return s.workingMode = mode; });
    return c->Enqueue("CMD_SET_WORKING_MODE", {mode}, kReplyWaitMs, false);
}

namespace {
int EscrowRequest(BoardContext* c, const char* name)
{
    if (!c) return drvcommon::kBadHandle;
    if (!c->Connected()) return drvcommon::kNotReady;
    if (c->WithStatus([](const BoardStatus& s) { return s.initConfig.holdInEscrow; }) == 0) return drvcommon::kAccepted;
    return c->Enqueue(name, {}, kReplyWaitMs, false);
}
int PayoutRequest(BoardContext* c, const char* name, std::vector<uint8_t> payload)
{
    if (!name) return drvcommon::kBadHandle;
    const int r = c->StartPayout();
    if (r != drvcommon::kAccepted) return r;
    return c->Enqueue(name, std::move(payload), kReplyWaitMs, true);
}
} // namespace

int StackBill(BoardContext* c) { return EscrowRequest(c, "CMD_BILL_STACK"); }
int ReturnBill(BoardContext* c) { return EscrowRequest(c, "CMD_BILL_RETURN"); }

int DispenseBills(BoardContext* c, uint16_t count)
{
    // The board takes one byte: a larger count would be sent cut to its low byte.
    if (!c || count > 255) return drvcommon::kBadHandle;
    return PayoutRequest(c, "CMD_BILL_DISPENSE_BILLS", {static_cast<uint8_t>(count)});
}

int HopperPay(BoardContext* c, uint8_t hopper, uint16_t count)
{
    if (!c) return drvcommon::kBadHandle;
    return PayoutRequest(c, Hopper(hopper, "CMD_H1_PAY", "CMD_H2_PAY"), Le16(count));
}

int HopperTestPay(BoardContext* c, uint8_t hopper, uint16_t count)
{
    if (!c) return drvcommon::kBadHandle;
    return PayoutRequest(c, Hopper(hopper, "CMD_H1_TEST_PAY", "CMD_H2_TEST_PAY"), Le16(count));
}

int ResetHopperPayout(BoardContext* c, uint8_t hopper, uint16_t count)
{
    const char* name = count == 0 ? Hopper(hopper, "CMD_H1_RESET", "CMD_H2_RESET")
                                  : Hopper(hopper, "CMD_H1_UnPAY", "CMD_H2_UnPAY");
    if (!c || !name) return drvcommon::kBadHandle;
    return count == 0 ? c->Request(name, {}, false) : c->Request(name, Le16(count), true);
}

int ResumeHopper(BoardContext* c, uint8_t hopper)
{
    const char* name = Hopper(hopper, "CMD_H1_RESUME", "CMD_H2_RESUME");
    if (!c || !name) return drvcommon::kBadHandle;
    return c->Request(name, {}, false);
}

int RefillHopper(BoardContext* c, uint8_t hopper, uint16_t count)
{
    const char* name = Hopper(hopper, "CMD_H1_REFIL", "CMD_H2_REFIL");
    if (!c || !name) return drvcommon::kBadHandle;
    return c->Request(name, Le16(count), true);
}

int SetHopperStock(BoardContext* c, uint8_t hopper, uint16_t count)
{
    const char* name = Hopper(hopper, "CMD_H1_SET_STOCK", "CMD_H2_SET_STOCK");
    if (!c || !name) return drvcommon::kBadHandle;
    return c->Request(name, Le16(count), true);
}

int ExternalEEPROMWrite(BoardContext* c, uint16_t address, const uint8_t* data, uint8_t length)
{
    if (!c || length > 246 || (length > 0 && !data)) return drvcommon::kBadHandle;
    if (!c->Connected()) return drvcommon::kNotReady;
    return Guarded("ExternalEEPROMWrite exception 1", [&] {
        std::vector<uint8_t> payload = {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8), length};
        payload.insert(payload.end(), data, data + length);
        return c->Enqueue("CMD_EXT_EEPROM_WRITE", std::move(payload), 250, true);
    });
}

int ExternalEEPROMRead(BoardContext* c, uint16_t address, uint8_t length)
{
    if (!c || length > 246) return drvcommon::kBadHandle;
    return c->Request("CMD_EXT_EEPROM_READ",
                      {static_cast<uint8_t>(address & 0xFF), static_cast<uint8_t>(address >> 8), length}, true, 150);
}

int IncrementCounter(BoardContext* c, uint16_t index, uint16_t count)
{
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
    c->WithStatusMut([config](BoardStatus& s) {
        s.initConfig = *config;
        s.initConfigPending = 1;
        return ++s.initConfigVersion;
    });
    return 0;
}

// ---- getters -----------------------------------------------------------------------------------------

namespace {
int H(int hopper) { return (hopper & 0xFF) == 1 ? 0 : 1; }
} // namespace

uint8_t IsBoardConnected(BoardContext* c) { return c ? c->Read(&BoardStatus::boardConnected) : 0; }
uint8_t IsCoinAcceptorConnected(BoardContext* c) { return c ? c->Read(&BoardStatus::coinAcceptorConnected) : 0; }
uint8_t IsBillValidatorConnected(BoardContext* c) { return c ? c->Read(&BoardStatus::billValidatorConnected) : 0; }
uint8_t IsBillRecyclerConnected(BoardContext* c) { return c ? c->Read(&BoardStatus::billRecyclerConnected) : 0; }
uint8_t IsHopperConnected(BoardContext* c, int hopper)
{
    return c ? c->WithStatus([hopper](const BoardStatus& s) { return s.hopperConnected[H(hopper)]; }) : 0;
}
uint8_t GetWorkingMode(BoardContext* c) { return c ? c->Read(&BoardStatus::workingMode) : 0; }
uint8_t GetDoorSwitches(BoardContext* c) { return c ? c->Read(&BoardStatus::doorSwitches) & 0x0F : 0; }
uint8_t GetAuxSwitch(BoardContext* c) { return c && (c->Read(&BoardStatus::doorSwitches) & 0x10) ? 1 : 0; }
uint16_t GetButtonInputs(BoardContext* c) { return c ? static_cast<uint16_t>(c->Read(&BoardStatus::buttonInputs)) : 0; }
uint8_t GetBillRecyclerFlag0(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerFlag0) : 0; }
uint8_t GetBillRecyclerFlag1(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerFlag1) : 0; }
uint8_t GetBillRecyclerFlag2(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerFlag2) : 0; }
int32_t GetBillRecyclerByte24(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerByte24) : 0; }
int32_t GetBillRecyclerBillsPaidOut(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerBillsPaidOut) : 0; }
int32_t GetBillRecyclerBillsPayoutRemain(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerPayoutRemain) : 0; }
int32_t GetBillRecyclerBillsUnableToPay(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerUnableToPay) : 0; }
int32_t GetBillRecyclerByte28(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerByte28) : 0; }
int32_t GetBillRecyclerStoreToStack(BoardContext* c) { return c ? c->Read(&BoardStatus::recyclerStoreToStack) : 0; }
uint8_t GetHopperFlagA(BoardContext* c, int hopper)
{
    return c ? c->WithStatus([hopper](const BoardStatus& s) { return s.hopperFlagA[H(hopper)]; }) : 0;
}
uint8_t GetHopperFlagB(BoardContext* c, int hopper)
{
    return c ? c->WithStatus([hopper](const BoardStatus& s) { return s.hopperFlagB[H(hopper)]; }) : 0;
}
uint8_t GetHopperErrorPending(BoardContext* c, int hopper)
{
    return c ? c->WithStatus([hopper](const BoardStatus& s) { return s.hopperErrorPending[H(hopper)]; }) : 0;
}
int32_t GetHopperCoinsToGive(BoardContext* c, int hopper)
{
    if (!c || (hopper != 1 && hopper != 2)) return 0;
    return c->WithStatus([hopper](const BoardStatus& s) { return s.hopperCoinsToGive[hopper - 1]; });
}
int32_t GetHopperCoinsPaid(BoardContext* c, int hopper)
{
    if (!c) return 0;
    const int32_t v = c->WithStatus([hopper](const BoardStatus& s) { return s.hopperCoinsPaid[H(hopper)]; });
    return v < 0 ? 0 : v;
}
int32_t GetHopperSignedCount(BoardContext* c, int hopper)
{
    return c ? c->WithStatus([hopper](const BoardStatus& s) { return s.hopperSignedCount[H(hopper)]; }) : 0;
}
uint8_t GetStatusFlag6(BoardContext* c) { return c ? c->Read(&BoardStatus::statusFlag6) : 1; }
bool IsExternalEEPROMConnected(BoardContext* c)
{
    return c && c->WithStatus([](const BoardStatus& s) { return s.boardConnected && s.externalEEPROMConnected; });
}
int GetExternalEEPROMData(BoardContext* c, uint8_t* buffer, uint8_t size)
{
    if (!c) return -1;
    if (!buffer) return 0;
    return c->WithStatus([&](const BoardStatus& s) {
        const size_t n = std::min<size_t>(size, s.eepromDataLength);
        std::memcpy(buffer, s.eepromData, n);
        return static_cast<int>(n);
    });
}
double GetBoardTemperature(BoardContext* c) { return c ? c->Read(&BoardStatus::boardTemperature) / 100.0 : -111.0; }
double GetBoardVoltage12V(BoardContext* c) { return c ? c->Read(&BoardStatus::voltage12V) / 10.0 : -111.0; }
double GetBoardVoltage5V(BoardContext* c) { return c ? c->Read(&BoardStatus::voltage5V) / 10.0 : -111.0; }
const char* GetBarcodeText(BoardContext* c)
{
    return c ? c->WithStatus([](const BoardStatus& s) { return static_cast<const char*>(s.barcodeText); }) : "";
}

} // namespace brexav6

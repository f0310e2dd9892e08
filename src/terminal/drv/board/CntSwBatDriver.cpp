/*
 * Runs a state machine on one thread: StartState pauses, ConnectState identifies the board,
 * RunState exchanges packets until the link is lost and then returns to ConnectState. The entry
 * points at the end append packets to mQueue; RunState sends the front one, and HandleReply turns
 * its answer into events, stored status and further requests. Polls and clears use the separate
 * mProbe packet, outside the queue. mQueueMutex guards the queue, mStatusMutex what is known of
 * the board; where both are held, the status lock is taken first. The link and probe have no lock,
 * so create uses them before the thread starts.
 */
#include "drv/board/CntSwBatDriver.h"

#include "drv/board/CntSwBatLink.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"
#include "fwk/platform/TimeSource.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

namespace cntswbat {

namespace {
constexpr uint32_t kPeriodMs = 50;
constexpr uint32_t kStartPauseMs = 500;
constexpr uint32_t kCounterStatusMs = 500;
constexpr uint32_t kLinkLostMs = 3000;
constexpr uint32_t kReconnectPauseMs = 5000;
constexpr int kAttempts = 5;
constexpr unsigned kReplyWaitMs = 30;
constexpr size_t kQueueLimit = 1000;
constexpr int kDuplicatesTolerated = 9;
constexpr size_t kPortSize = 100;

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Flushed per call, since standard output is block-buffered when it goes to a file or pipe and
    // the lines would show up late.
    std::fflush(stdout);
}

// Local time of a date and time of day (-1 fields give midnight); 0 for a date mktime refuses.
std::time_t LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime decide whether daylight saving applies on that date. Fields out of range are
    // normalised, not refused: day 0 of March becomes the last day of February.
    t.tm_isdst = -1;
    const std::time_t v = std::mktime(&t);
    return v == -1 ? 0 : v;
}

std::string TimeText(std::time_t t, const char* format)
{
    std::tm local{};
    localtime_r(&t, &local);
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}
} // namespace

class CntSwBatContext : public drvcommon::DriverCore<CntSwBatContext> {
public:
    CntSwBatContext(std::string port, int connectivityCheck, int halfPulseTime, const CntSwBatCodes& codes);
    // Stops before the members go: the states running on the thread belong to this class and use
    // its link, queue and mutexes. CntSwBat_Destroy has called Stop already by then, so a second
    // call must stay harmless.
    ~CntSwBatContext() override { Stop(); }

    // Create, before the thread: the port opened or searched; false when the search found nothing.
    bool OpenOrSearch();
    void Begin()
    {
        Start(&CntSwBatContext::StartState);
        Print("CntSwBat: Thread started.\n");
    }

    int StartState();
    int ConnectState();
    int RunState();

    int Request(const char* name, std::vector<uint8_t> payload, bool testLimit);
    int SetClock();
    uint8_t Switches() const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return SwitchByte();
    }
    CntSwBatInfo Info() const;
    std::vector<BoardPacket> Queued() const
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        return {mQueue.begin(), mQueue.end()};
    }

private:
    // Bookkeeping of one stay in RunState. Enter drops it on a change of state and RunState's next
    // first pass makes a new one, so neither the 3 s limit nor the DUP count carries over from an
    // earlier connection.
    struct RunRecord {
        uint32_t lastGood = 0;
        uint16_t passes = 0;
        int duplicates = 0;
        bool frontSent = false;   // the front packet went out before without a good reply
    };

    void AfterPass() override;
    void Push(int32_t code, intptr_t data1 = 0, intptr_t data2 = 0)
    {
        if (code != 0) MyUtils::DeviceEvents().Push(code, data1, data2);
    }
    // Both file sets describe the same board, so version and status go to the two together.
    void WriteBoth(const char* key, const std::string& value)
    {
        mSwitchesFiles.Write(key, value);
        mCountersFiles.Write(key, value);
    }
    void Enter(State state)
    {
        mRun.reset();
        SetState(state);
    }
    bool Connected() const
    {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        return mConnected;
    }
    uint8_t SwitchByte() const   // under mStatusMutex
    {
        uint8_t bits = 0;
        // Input i lands in bit i: with inputs 0 and 5 set the byte is 0x21.
        for (int i = 0; i < 8; ++i) bits |= static_cast<uint8_t>(mInputs[i] << i);
        return bits;
    }
    // One exchange on the probe packet.
    bool Probe(uint8_t code);
    bool ProbeGood() const
    {
        return ReplyGood(mProbe) && mProbe.cmd != 0 && mProbe.data.size() > 2;
    }
    void ApplyEdges(uint8_t now, uint8_t before, std::time_t when);
    void ApplyRecord(const SwitchRecord& r)
    {
        ApplyEdges(r.now, r.before, LocalTime(r.year, r.month, r.day, r.hour, r.minute, r.second));
    }
    void QueuedExchange(RunRecord& run);
    void Poll(RunRecord& run);
    void CountDuplicate(RunRecord& run);   // a DUP answer keeps the link for at most ten in a row
    void HandleReply(const BoardPacket& reply);
    void CounterStatus(const BoardPacket& reply);
    void Battery(const BoardPacket& reply);

    const std::string mPort;
    const CntSwBatCodes mCodes;

    mutable std::recursive_mutex mQueueMutex;
    // Not emptied when the link is lost: requests that still wait go out after the next
    // connection, ahead of those ConnectState adds.
    std::deque<BoardPacket> mQueue;
    // Next sequence number, taken under mQueueMutex once the thread runs; it wraps from 255 to 0.
    // The constructor takes the first one for mProbe.
    uint8_t mSequence = 0;

    // Recursive because HandleReply and CounterStatus queue requests while holding it, and Request
    // locks it again to read mConnected.
    mutable std::recursive_mutex mStatusMutex;
    // Makes the byte 0xF0 until the board has told otherwise. The first switch state is compared
    // with this, so it decides which inputs count as changed then.
    uint8_t mInputs[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // True until ConnectState first runs, so a context without a thread accepts requests into its
    // queue.
    bool mConnected = true;
    std::time_t mBoardTime = 0;
    std::time_t mBoardTimeRead = 0;
    std::string mBattery = "UNKNOWN";
    bool mCharging = false;
    bool mBatteryGood = false;
    uint16_t mMillivolts = 0;
    std::string mPcbName;
    std::time_t mFirmwareDate = 0;
    std::time_t mInterfaceDate = 0;
    uint8_t mConnectivityCheck = 0;
    int32_t mHalfPulseTime = 0;
    bool mCountersEnabled = false;
    bool mCommonWiresOk = true;
    uint8_t mWireErrors = 0;

    // Driver thread (and create before it).
    CntSwBatLink mLink;
    BoardPacket mProbe;
    std::optional<RunRecord> mRun;
    bool mConnectEntered = false;
    bool mAnnounceUp = false;   // connected: communication established goes with the switch state
    uint32_t mLastCounterStatus = 0;
    drvcommon::DeviceStatusFiles mSwitchesFiles{"switches"};
    drvcommon::DeviceStatusFiles mCountersFiles{"counters"};
};

CntSwBatContext::CntSwBatContext(std::string port, int connectivityCheck, int halfPulseTime, const CntSwBatCodes& codes)
    : DriverCore("CntSwBat", kPeriodMs), mPort(std::move(port)), mCodes(codes),
      mConnectivityCheck(static_cast<uint8_t>(connectivityCheck)), mHalfPulseTime(halfPulseTime)
{
    WriteBoth("version", "Connecting..");
    // The probe keeps this number for its whole life, while each queued request takes a new one.
    mProbe.seq = mSequence++;
    // The link keeps a pointer to the base's stop flag; mLink, a member, is destroyed before the
    // base is.
    mLink.SetAbort(&StopFlag());
}

bool CntSwBatContext::OpenOrSearch()
{
    if (!drvcommon::IsAutoPort(mPort)) {
        mLink.Open(mPort);   // a failure is the connect state's to handle
        return true;
    }
    const std::string found =
        drvcommon::AutoPortScan("CntSwBat", drvcommon::DefaultPortCandidates(), mSwitchesFiles, [&](const std::string& port) {
            if (!mLink.Open(port)) return false;
            if (Probe(CMD_GET_ID) && ProbeGood()) return true;
            mLink.Close();
            return false;
        });
    if (found.empty()) {
        mCountersFiles.Write("status", "PORT FAILED");
        mCountersFiles.Write("port", "AUTO");
        return false;
    }
    mCountersFiles.Write("port", "A:" + found);
    return true;
}

bool CntSwBatContext::Probe(uint8_t code)
{
    // Code and data are set afresh each time, because Transact leaves the board's answer in the
    // same packet. Whoever needs the previous answer must have read it before the next Probe.
    mProbe.cmd = code;
    mProbe.data.clear();
    return mLink.Transact(mProbe, kAttempts, kReplyWaitMs) == 0;
}

int CntSwBatContext::Request(const char* name, std::vector<uint8_t> payload, bool testLimit)
{
    {
        std::lock_guard<std::recursive_mutex> status(mStatusMutex);
        // The status lock is released before the queue lock is taken. If the link drops in
        // between, the request is still queued and waits for the next connection.
        if (!mConnected) return drvcommon::kNotReady;
    }
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    // Tested before the push: with 1000 waiting one more is accepted, with 1001 it is refused.
    // Requests with testLimit false go in at any length, so the driver's own follow-ups are not
    // turned away by a flood of increments.
    if (testLimit && mQueue.size() > kQueueLimit) return drvcommon::kQueueFull;
    BoardPacket p;
    // Number and place in the queue are given under one lock, so packets go out in the order of
    // their numbers.
    p.seq = mSequence++;
    p.cmd = CodeOf(name);
    p.data = std::move(payload);
    mQueue.push_back(std::move(p));
    return drvcommon::kAccepted;
}

int CntSwBatContext::SetClock()
{
    const std::time_t now = MyUtils::GetNow();
    std::tm t{};
    localtime_r(&now, &t);
    BoardPacket rtc, cfg;
    rtc.cmd = CMD_SET_RTC;
    // The year goes out as an offset from 2000, modulo 64: 2025 is sent as 25. A leap second,
    // which tm_sec gives as 60, is sent as 0.
    rtc.data = {static_cast<uint8_t>((t.tm_year + 1900 - 2000) % 64), static_cast<uint8_t>(t.tm_mon + 1),
                static_cast<uint8_t>(t.tm_mday), static_cast<uint8_t>(t.tm_hour), static_cast<uint8_t>(t.tm_min),
                static_cast<uint8_t>(t.tm_sec % 60)};
    cfg.cmd = CMD_SET_CFG;
    {
        std::lock_guard<std::recursive_mutex> status(mStatusMutex);
        cfg.data = {mConnectivityCheck, static_cast<uint8_t>(mHalfPulseTime & 0xFF)};
    }
    // One lock for both packets keeps the configuration directly behind the clock, with no other
    // thread's request between them.
    std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
    rtc.seq = mSequence++;
    mQueue.push_back(std::move(rtc));
    cfg.seq = mSequence++;
    mQueue.push_back(std::move(cfg));
    return drvcommon::kAccepted;
}

CntSwBatInfo CntSwBatContext::Info() const
{
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    CntSwBatInfo i;
    i.connected = mConnected;
    i.pcbName = mPcbName;
    i.firmwareDate = mFirmwareDate;
    i.interfaceDate = mInterfaceDate;
    i.boardTime = mBoardTime;
    i.battery = mBattery;
    i.batteryMillivolts = mMillivolts;
    i.countersEnabled = mCountersEnabled;
    i.commonWiresOk = mCommonWiresOk;
    return i;
}

void CntSwBatContext::ApplyEdges(uint8_t now, uint8_t before, std::time_t when)
{
    // Held over the whole loop: a listener on another thread that gets the first event and asks
    // for the switches waits until all edges are stored. The time is the caller's, the board's own
    // for a recorded event and the host's for a state read.
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    for (const SwitchEdge& e : SwitchEdges(now, before)) {
        Push(mCodes.switchChange, e.code, static_cast<intptr_t>(when));
        mInputs[e.input] = e.set ? 1 : 0;
    }
}

// ---- states ---------------------------------------------------------------------------------------

int CntSwBatContext::StartState()
{
    mLastCounterStatus = drvcommon::Now();
    // A pause cut short returns without a change of state.
    if (!Pause(kStartPauseMs)) return 0;
    Enter(&CntSwBatContext::ConnectState);
    SkipNextPause();
    return 0;
}

int CntSwBatContext::ConnectState()
{
    // False only when coming from StartState. The first failed connection after a start is
    // therefore silent; the state is then entered again, and that entry reports the error.
    const bool hadState = Previous() == &CntSwBatContext::RunState || Previous() == &CntSwBatContext::ConnectState;
    // Runs once per entry. ConnectState stays current through the later attempts, and without the
    // flag each of them would push commError again.
    if (!mConnectEntered) {
        mConnectEntered = true;
        {
            std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
            mConnected = false;
        }
        if (hadState) {
            Print("CntSwBat: Communication ERROR!\n");
            Push(mCodes.commError);
            WriteBoth("status", "ERROR");
            WriteBoth("version", "Connecting..");
        }
    }
    if (Probe(CMD_GET_ID) && ProbeGood()) {
        const std::vector<uint8_t>& d = mProbe.data;
        std::string firmwareText;
        {
            std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
            // The name is the three bytes d[1] to d[3]. Two dates follow as day, month, year: 5,
            // 3, 21 in d[4] to d[6] is 2021-03-05.
            mPcbName.assign(reinterpret_cast<const char*>(&d[1]), 3);
            mPcbName = drvcommon::PrintableText(mPcbName);
            Print("CntSwBat: Device PCB name is %s\n", mPcbName.c_str());
            mFirmwareDate = LocalTime(d[6] + 2000, d[5], d[4]);
            firmwareText = TimeText(mFirmwareDate, "%Y-%m-%d");
            Print("CntSwBat: Device Firmware DATE is %s\n", firmwareText.c_str());
            mInterfaceDate = LocalTime(d[9] + 2000, d[8], d[7]);
            Print("CntSwBat: Device Interface DATE is %s\n", TimeText(mInterfaceDate, "%Y-%m-%d").c_str());
        }
        WriteBoth("version", firmwareText);
        Print("CntSwBat: Communication OK!\n");
        // Communication established is told once the switch state below is in (HandleReply):
        // whoever acts on it then reads the doors as they are now.
        mAnnounceUp = true;
        {
            std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
            mConnected = true;
            // Assumed good again, so a common wire fault that outlasted the lost link is reported
            // anew by the next counter status.
            mCommonWiresOk = true;
        }
        // Must follow mConnected = true, or Request would refuse these. The order counts too: the
        // board's clock is read before it is set, so the time printed is the board's own, and the
        // switch state comes last, after the recorded events were asked for.
        CntSwBat_GetClock(this);
        CntSwBat_GetBattery(this);
        CntSwBat_GetSwitchEvents(this);
        CntSwBat_SetClock(this);
        CntSwBat_EnableCounters(this);
        CntSwBat_GetSwitchState(this);
        mConnectEntered = false;
        Enter(&CntSwBatContext::RunState);
        return 0;
    }
    // Close, pause and open again before the next attempt; the result of Open is not needed, as a
    // port that stayed closed fails the next probe.
    mLink.Close();
    if (!Pause(kReconnectPauseMs)) return 0;
    mLink.Open(mPort);
    if (!hadState) {
        // Entered again with a previous state: the next failure is reported, once.
        mConnectEntered = false;
        Enter(&CntSwBatContext::ConnectState);
    }
    return 0;
}

int CntSwBatContext::RunState()
{
    if (!mRun) {
        mRun.emplace();
        mRun->lastGood = drvcommon::Now();
        WriteBoth("status", "OK");
    }
    RunRecord& run = *mRun;
    ++run.passes;
    bool queued = false;
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        queued = !mQueue.empty();
    }
    // Passes 1 to 4 serve the queue and pass 5 polls, so a long queue cannot hold back switch
    // events. With an empty queue each pass polls.
    if (queued && run.passes % 5 != 0) QueuedExchange(run);
    else Poll(run);
    // Failed exchanges leave lastGood alone, so they need no count of their own: the link is given
    // up when more than 3000 ms go by without a refresh.
    if (drvcommon::Elapsed(run.lastGood, kLinkLostMs)) {
        if (run.duplicates > kDuplicatesTolerated)
            Print("CntSwBat: Too many duplicated commands received, going to communication error.\n");
        // Destroys the record that run refers to; run must not be used after this.
        Enter(&CntSwBatContext::ConnectState);
    }
    return 0;
}

void CntSwBatContext::QueuedExchange(RunRecord& run)
{
    BoardPacket packet;
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        // Copied so that no lock is held during the exchange and other threads can go on queueing.
        // They only append and only this thread removes, so the front is still the same packet
        // when it is popped below.
        packet = mQueue.front();
    }
    // Transact overwrites packet with the answer; this copy keeps what was asked, for the DUP
    // case.
    const BoardPacket request = packet;
    int used = 0;
    const bool exchanged = mLink.Transact(packet, kAttempts, kReplyWaitMs, &used) == 0;
    const bool good = exchanged && ReplyGood(packet);
    // The board carried out a packet it answers DUP to: it went out before (an earlier pass or
    // attempt) and its reply was lost. Sending it again would only be answered DUP again.
    const bool doneBefore = exchanged && packet.cmd == CMD_DUP && (run.frontSent || used > 1);
    // The packet stays in front and goes out again with the same sequence number, which is what
    // lets the board recognise the repeat. A DUP to the very first sending also ends here:
    // frontSent is still false and used is 1, so only a second DUP counts as done.
    if (!good && !doneBefore) {
        run.frontSent = true;
        return;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(mQueueMutex);
        mQueue.pop_front();
    }
    run.frontSent = false;
    if (doneBefore) {
        const CntSwBatCommand* row = FindCommandByCode(request.cmd);
        Logf(LOG_INFO, 0, "CntSwBat: %s (sequence %d) answered DUP after a resend: taken as done",
             row ? row->name : "?", request.seq);
        // The switch state whose answer was lost is asked again: communication established waits
        // for it.
        if (request.cmd == CMD_GET_SW && mAnnounceUp) CntSwBat_GetSwitchState(this);
        // Still a DUP answer: it counts toward the limit as the poll's do.
        CountDuplicate(run);
        return;
    }
    // Called after the pop, so requests it queues go to the end. It may run exchanges of its own
    // on mProbe, which leave this packet untouched.
    HandleReply(packet);
    run.lastGood = drvcommon::Now();
    run.duplicates = 0;
}

void CntSwBatContext::CountDuplicate(RunRecord& run)
{
    // The first ten DUP answers in a row raise the count from 0 to 10 and refresh lastGood. The
    // eleventh does neither, so the 3 s limit starts to run out unless a good answer resets the
    // count.
    if (run.duplicates > kDuplicatesTolerated) return;
    ++run.duplicates;
    run.lastGood = drvcommon::Now();
}

void CntSwBatContext::Poll(RunRecord& run)
{
    const bool exchanged = Probe(CMD_GET_SW_EV);
    if (exchanged && ReplyGood(mProbe)) {
        SwitchRecord r;
        if (DecodeSwitchRecord(mProbe, r) && r.waiting != 0) {
            // Applied before the record is cleared on the board: if the clear fails, the change is
            // already stored and pushed.
            ApplyRecord(r);
            Probe(CMD_CLR_SW_EV);
        }
        run.duplicates = 0;
        run.lastGood = drvcommon::Now();
    }
    // After a clear, mProbe holds that exchange and not the poll's, so a DUP to the clear is
    // counted here as well.
    if (exchanged && mProbe.cmd == CMD_DUP) CountDuplicate(run);
}

void CntSwBatContext::HandleReply(const BoardPacket& reply)
{
    const std::vector<uint8_t>& d = reply.data;
    switch (reply.cmd) {
    case CMD_INC_CNT: {
        std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
        // Each increment that was carried out is followed by a request to clear the counter
        // errors.
        CntSwBat_ClearCounterErrors(this);
        break;
    }
    case CMD_GET_SW: {
        uint8_t before = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
            // Read in a lock of its own, apart from ApplyEdges. Nothing changes mInputs in
            // between, since only the driver thread writes it.
            before = SwitchByte();
        }
        ApplyEdges(d[1], before, MyUtils::GetNow());
        if (mAnnounceUp) {
            mAnnounceUp = false;
            Push(mCodes.commOk);
        }
        break;
    }
    case CMD_GET_SW_EV: {
        SwitchRecord r;
        DecodeSwitchRecord(reply, r);
        // Events are drained one per request: a record is applied and cleared, and an answer to
        // the clear above 1 asks for the next. Once none waits, the stored ones are asked for in
        // the same way.
        if (r.waiting == 0) {
            CntSwBat_GetSwitchEventsNV(this);
            break;
        }
        ApplyRecord(r);
        if (Probe(CMD_CLR_SW_EV) && mProbe.data.size() > 1 && mProbe.data[1] > 1) CntSwBat_GetSwitchEvents(this);
        break;
    }
    case CMD_GET_SW_NV:
        // Stored events are cleared without being reported.
        if (d[1] != 0 && Probe(CMD_CLR_SW_NV) && mProbe.data.size() > 1 && mProbe.data[1] > 1)
            CntSwBat_GetSwitchEventsNV(this);
        break;
    case CMD_GET_RTC: {
        const std::time_t board = LocalTime(d[1] + 2000, d[2], d[3], d[4], d[5], d[6]);
        {
            std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
            mBoardTimeRead = MyUtils::GetNow();
            mBoardTime = board;
        }
        Print("CntSwBat: Current date/time on device is %s\n", TimeText(board, "%R %Y-%m-%d").c_str());
        break;
    }
    case CMD_GET_BAT: Battery(reply); break;
    case CMD_SET_CFG: Print("CntSwBat: Configuration updated successfuly\n"); break;
    case CMD_GET_CNT_ST: CounterStatus(reply); break;
    default: break;
    }
}

void CntSwBatContext::Battery(const BoardPacket& reply)
{
    BatteryReading b;
    DecodeBattery(reply, b);
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    mCharging = b.charging;
    mBatteryGood = b.good;
    mMillivolts = b.millivolts;
    const char* charging = b.charging ? "YES" : "NO";
    const char* good = b.good ? "OK" : "FAULT";
    // Charging, condition and voltage are stored by now whatever the presence. A presence other
    // than 0, 1 or 2 keeps the previous battery text.
    switch (b.presence) {
    case 0:
        mBattery = "UNKNOWN";
        Print("CntSwBat: Batery on device is UNKNOWN(voltage=%d [mV], charging=%s, status=%s) \n", b.millivolts, charging,
              good);
        break;
    case 1:
        mBattery = "NOT PRESENT";
        Print("CntSwBat: Batery on device is NOT PRESENT\n");
        break;
    case 2:
        mBattery = "PRESENT";
        Print("CntSwBat: Batery on device is PRESENT(voltage=%d [mV], charging=%s, status=%s) \n", b.millivolts, charging,
              good);
        break;
    default: break;
    }
}

void CntSwBatContext::CounterStatus(const BoardPacket& reply)
{
    const uint8_t state = reply.data[1], wires = reply.data[2];
    std::lock_guard<std::recursive_mutex> lock(mStatusMutex);
    const bool enabled = (state & 0x80) != 0;
    // Compared with the previous status, as this runs about twice a second and would otherwise
    // print the same line each time.
    if (enabled && !mCountersEnabled) Print("CntSwBat: Counters Enabled!\n");
    if (!enabled && mCountersEnabled) Print("CntSwBat: Counters Disabled!\n");
    mCountersEnabled = enabled;
    // Without the connectivity check the wire bits are ignored: no wire events, and mCommonWiresOk
    // stays true.
    if (!mConnectivityCheck) return;
    const bool common = (state & 0x02) != 0;
    if (mCommonWiresOk && !common) {
        Push(mCodes.wiresError);
        Print("CntSwBat: Counters CommonWires Error!\n");
    }
    if (!mCommonWiresOk && common) {
        Push(mCodes.wiresOk);
        // Once the common wires are back the counters are enabled again by request; the next
        // status shows whether they are.
        CntSwBat_EnableCounters(this);
        Print("CntSwBat: Counters CommonWires Status OK!\n");
    }
    mCommonWiresOk = common;
    // A wire's line when it changes: into error, or back.
    for (int i = 0; i < 8; ++i) {
        // With wires 0x05 after 0x01 only wire 2 is printed as an error, wire 0 being known
        // already. Single wires give console lines only, the common wires events too.
        const bool now = (wires >> i) & 1, before = (mWireErrors >> i) & 1;
        if (now && !before) Print("CntSwBat: Counter Wire %d Error!\n", i);
        if (!now && before) Print("CntSwBat: Counter Wire %d Status OK!\n", i);
    }
    mWireErrors = wires;
}

void CntSwBatContext::AfterPass()
{
    if (Current() == &CntSwBatContext::StartState) return;
    if (!drvcommon::Elapsed(mLastCounterStatus, kCounterStatusMs)) return;
    // Restarted even when the request is refused for want of a connection; the next try is then
    // 500 ms later.
    mLastCounterStatus = drvcommon::Now();
    CntSwBat_GetCounterStatus(this);
}

// ---- entry points -----------------------------------------------------------------------------------

namespace {
CntSwBatContext* MakeContext(const char* port, int connectivityCheck, int halfPulseTime, const CntSwBatCodes& codes)
{
    if (!port) return nullptr;
    // Reads at most 100 characters, so a port buffer without a terminator within that length is
    // not read further.
    return new CntSwBatContext(std::string(port, strnlen(port, kPortSize)), connectivityCheck, halfPulseTime, codes);
}
} // namespace

CntSwBatContext* CntSwBat_Create(const char* port, int connectivityCheck, int halfPulseTime, int32_t switchCode,
                                 int32_t unused1, int32_t unused2, int32_t commOk, int32_t commError,
                                 int32_t wiresOk, int32_t wiresError)
{
    const CntSwBatCodes codes{switchCode, unused1, unused2, commOk, commError, wiresOk, wiresError};
    CntSwBatContext* c = MakeContext(port, connectivityCheck, halfPulseTime, codes);
    if (!c) return nullptr;
    if (!c->OpenOrSearch()) {
        delete c;
        return nullptr;
    }
    // Only now, because the search uses mLink and mProbe on the caller's thread; from here on they
    // belong to the driver thread.
    c->Begin();
    return c;
}

CntSwBatContext* CntSwBat_CreateIdle(const char* port, int connectivityCheck, int halfPulseTime,
                                     const CntSwBatCodes& codes)
{
    return MakeContext(port, connectivityCheck, halfPulseTime, codes);
}

void CntSwBat_Destroy(CntSwBatContext* context)
{
    if (!context) return;
    Print("CntSwBat: Waiting for thread to finish.\n");
    context->Stop();
    Print("CntSwBat: Thread terminated.\n");
    delete context;
}

std::vector<BoardPacket> CntSwBat_Queued(CntSwBatContext* c) { return c ? c->Queued() : std::vector<BoardPacket>{}; }

namespace {
int Plain(CntSwBatContext* c, const char* name) { return c ? c->Request(name, {}, false) : drvcommon::kBadHandle; }
} // namespace

int CntSwBat_GetSwitchEvents(CntSwBatContext* c) { return Plain(c, "CMD_GET_SW_EV"); }
int CntSwBat_GetSwitchEventsNV(CntSwBatContext* c) { return Plain(c, "CMD_GET_SW_NV"); }
int CntSwBat_EnableCounters(CntSwBatContext* c) { return Plain(c, "CMD_EN_CNT"); }
int CntSwBat_DisableCounters(CntSwBatContext* c) { return Plain(c, "CMD_DIS_CNT"); }
int CntSwBat_ClearCounterErrors(CntSwBatContext* c) { return Plain(c, "CMD_CLR_CNT_ER"); }
int CntSwBat_GetSwitchState(CntSwBatContext* c) { return Plain(c, "CMD_GET_SW"); }
int CntSwBat_GetClock(CntSwBatContext* c) { return Plain(c, "CMD_GET_RTC"); }
int CntSwBat_GetBattery(CntSwBatContext* c) { return Plain(c, "CMD_GET_BAT"); }
int CntSwBat_GetCounterStatus(CntSwBatContext* c) { return Plain(c, "CMD_GET_CNT_ST"); }

int CntSwBat_IncrementCounter(CntSwBatContext* c, uint16_t index, uint16_t pulses)
{
    if (!c || index > 7 || pulses == 0) return drvcommon::kBadHandle;
    // The range is checked on the caller's index, before it is mapped to the board's counter
    // number.
    const auto counter = static_cast<uint8_t>(MapCounterIndex(index));
    // Pulses go low byte first: 300 is 0x012C and is sent as 0x2C, 0x01.
    return c->Request("CMD_INC_CNT", {counter, static_cast<uint8_t>(pulses & 0xFF), static_cast<uint8_t>(pulses >> 8)},
                      true);
}

int CntSwBat_ClearCounter(CntSwBatContext* c, uint16_t index)
{
    if (!c || index > 7) return drvcommon::kBadHandle;
    return c->Request("CMD_CLR_CNT", {static_cast<uint8_t>(MapCounterIndex(index))}, false);
}

int CntSwBat_SetClock(CntSwBatContext* c) { return c ? c->SetClock() : drvcommon::kBadHandle; }

uint8_t CntSwBat_GetSwitches(CntSwBatContext* c) { return c ? c->Switches() : 0; }

CntSwBatInfo CntSwBat_Info(CntSwBatContext* c) { return c ? c->Info() : CntSwBatInfo{}; }

} // namespace cntswbat

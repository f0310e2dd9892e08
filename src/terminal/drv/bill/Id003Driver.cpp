/*
 * Drives a validator through commands and replies, as a state machine whose State methods run on
 * the driver thread. The usual path is StateReset, StatePoll, StateInitialize when the validator
 * reports its start, then StatePoll again, which passes each status on to the state that handles
 * it and takes the queued requests. A note goes from StateEscrow through Stack to StateVendValid,
 * where it is credited. Lasting silence leads to StateCommError, which opens the port again and
 * starts over with StateReset. The states hand on the last reply in mMessage; mStatusMutex guards
 * the channel, barcode and connected flag.
 */
#include "drv/bill/Id003Driver.h"

#include "drv/bill/Id003Link.h"
#include "drv/bill/codec/Id003Protocol.h"
#include "drv/common/AutoPortScan.h"
#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace billdrv {

namespace {
constexpr uint32_t kPeriodMs = 10;
constexpr uint32_t kNoAnswerMs = 8000;
constexpr uint32_t kInitializeMs = 56000;
constexpr uint32_t kRejectPauseMs = 5000;
constexpr size_t kBarcodeSize = 18;
// Lies outside the banknote channels 1 to 9, so ChannelValue gives -1 for it and mChannel can tell
// a ticket from a note.
constexpr int kTicketChannel = 100;
constexpr int32_t kLevelPlain = 0xD00;
} // namespace

class Id003Driver : public drvcommon::DriverCore<Id003Driver> {
public:
    explicit Id003Driver(const drvcfg::Id003Config& c);
    // Stops the thread while the derived object is whole: in the base destructor mLink and
    // mMessage would be gone and this AfterPass could no longer be reached.
    ~Id003Driver() override { Stop(); }

    int IsConnected()
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mConnected;
    }
    // Copies all 19 bytes, terminator included, so destination must have room for them whatever
    // the length of the barcode. The lock keeps StateEscrow from rewriting the text during the
    // copy.
    void GetBarcode(char* destination)
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        std::memcpy(destination, mBarcode, sizeof mBarcode);
    }

    // States (driver thread).
    int StatePoll();
    int StatePowerUp();
    int StateReset();
    int StateInitialize();
    int StateEscrow();
    int StateStack1() { return Stack(id003::CMD_STACK1, "EscrowResponseAction: Accepting bill in stack1!"); }
    int StateStack2() { return Stack(id003::CMD_STACK2, "EscrowResponseAction: Accepting bill in stack2!"); }
    int StateReturn();
    int StateVendValid();
    int StateDisable() { return Inhibit(true); }
    int StateEnable() { return Inhibit(false); }
    int StateDeviceError();
    int StateCommError();

    bool PortScan();

protected:
    void AfterPass() override;

private:
    // mMessage is request and reply in one: after a result of 0 it holds what the validator
    // answered, which is what Replied tests and what StateEscrow and StatePowerUp read first. A
    // state that hands its reply on must therefore not start another exchange before it leaves.
    int Transact(uint8_t command, std::initializer_list<uint8_t> data = {})
    {
        mMessage.command = command;
        mMessage.data.assign(data);
        return mLink.Transact(mMessage);
    }
    bool Replied(uint8_t command) const { return mMessage.command == command; }
    bool RepliedWithData(uint8_t command) const { return mMessage.command == command && !mMessage.data.empty(); }
    int Stack(uint8_t command, const char* acceptedText);
    int Inhibit(bool inhibit);
    void Push(int event, intptr_t data1 = 0, intptr_t data2 = 0)
    {
        if (mCodes[event] != 0) MyUtils::DeviceEvents().Push(mCodes[event], data1, data2);
    }
    // Channel 1 is mMcids[0]; 0 (no note) and 100 (a ticket) both give -1.
    int32_t ChannelValue(int channel) const { return channel >= 1 && channel <= 9 ? mMcids[channel - 1] : -1; }
    // Under mStatusMutex: the item in escrow reported with the ticket or the banknote event.
    void ReportItem(int ticketEvent, int billEvent);
    bool OpenAndProbe(const std::string& port);

    // Settings, copied at create.
    const uint8_t mDenominationMask;
    const uint8_t mChannel9Accepted;
    const uint8_t mSecurityMask;
    const uint8_t mAcceptTickets;
    const uint8_t mAcceptBanknotes;
    const uint32_t mBarcodeLength;
    const uint32_t mBarcodeType;
    const uint32_t mEscrowWaitMs;
    int32_t mCodes[drvcfg::kValidatorEvents] = {};
    int32_t mMcids[9] = {};
    const std::string mPort;

    // Driver thread.
    Id003Link mLink;
    Id003Message mMessage{0x4B, {}};
    std::string mStatusText = "Driver init...";
    std::string mLastPrinted;
    drvcommon::DeviceStatusFiles mFiles{"bill"};

    // Status record.
    std::mutex mStatusMutex;
    // Starts at 1, so that a validator not reached even once still gives a communication-error
    // event when StateCommError is first entered.
    int mConnected = 1;
    // 0 for none, 1 to 9 for a note, 100 for a ticket; set in StateEscrow and cleared in
    // StateVendValid.
    int mChannel = 0;
    char mBarcode[kBarcodeSize + 1] = {};
};

Id003Driver::Id003Driver(const drvcfg::Id003Config& c)
    : DriverCore("ebadrv", kPeriodMs), mDenominationMask(c.denominationMask),
      mChannel9Accepted(c.channel9Accepted != 0 ? 1 : 0), mSecurityMask(c.securityMask),
      mAcceptTickets(c.acceptTickets), mAcceptBanknotes(c.acceptBanknotes),
      mBarcodeLength(static_cast<uint32_t>(c.barcodeLength)), mBarcodeType(static_cast<uint32_t>(c.barcodeType)),
      mEscrowWaitMs(static_cast<uint32_t>(c.escrowWaitMs)),
      mPort(c.port, strnlen(c.port, drvcfg::kPortNameSize - 1))
{
    std::memcpy(mCodes, c.codes, sizeof mCodes);
    std::memcpy(mMcids, c.mcids, sizeof mMcids);
    mFiles.Write("version", "Connecting..");
}

void Id003Driver::AfterPass()
{
    if (mStatusText == mLastPrinted) return;
    mLastPrinted = mStatusText;
    drvcommon::PrintLine("EBA serial: " + mStatusText);
}

bool Id003Driver::OpenAndProbe(const std::string& port)
{
    if (!mLink.Open(port)) return false;
    // Only a validator answers the version request with a version text.
    if (Transact(id003::CMD_VERSION) == 0 && mMessage.data.size() >= 30) return true;
    mLink.Close();
    return false;
}

bool Id003Driver::PortScan()
{
    if (drvcommon::IsAutoPort(mPort)) {
        // An empty result means that no candidate passed the probe; otherwise OpenAndProbe has
        // left mLink open on the port found. The fixed port below is opened without a probe, so a
        // silent device there shows only when StateReset gets no answer for 8 s.
        if (!drvcommon::AutoPortScan("ebadrv", drvcommon::DefaultPortCandidates(), mFiles,
                                     [this](const std::string& p) { return OpenAndProbe(p); })
                 .empty())
            return true;
        Logf(kLevelPlain, 0, "ebadrv: Autoconfig DID NOT FIND DEVICE on ANY PORT");
        return false;
    }
    Logf(kLevelPlain, 0, "ebadrv: Connecting with DEVICE only on port %s", mPort.c_str());
    mFiles.Write("port", mPort);
    return mLink.Open(mPort);
}

int Id003Driver::StatePoll()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) mFiles.Write("status", "OK");
    if (Transact(id003::CMD_STATUS) == 0) {
        r.last = drvcommon::Now();
        // A validator that reports its start is set up before any request reaches it: the inhibit
        // command of a queued enable or disable would end its initializing before the denominations,
        // the security and the barcode settings were sent (a note the station does not take would
        // then be accepted).
        const bool starting = mMessage.command == id003::ST_INITIALIZE || mMessage.command == id003::ST_POWER_UP ||
                              mMessage.command == id003::ST_POWER_UP_ACCEPTOR ||
                              mMessage.command == id003::ST_POWER_UP_STACKER;
        // The set-up's end is reported before a request takes over the pass.
        const bool setUp = Previous() == &Id003Driver::StateInitialize;
        // Reached only after an answered status request, so requests stay queued while the
        // validator is silent. They also come before the status just read: an escrow or VEND VALID
        // seen in this pass is then left to a later one.
        if (!starting && TakeRequest()) {
            if (setUp) Push(drvcfg::VE_COMM_OK);
            return 0;
        }
        switch (mMessage.command) {
        case id003::ST_IDLING:
        case id003::ST_ACCEPTING:
        case id003::ST_STACKING:
        case id003::ST_STACKED:
        case id003::ST_HOLDING:
        case id003::ST_DISABLED:
        case id003::ST_PAUSE:
            Pause(100);
            break;
        case id003::ST_ESCROW: SetState(&Id003Driver::StateEscrow); return 0;
        case id003::ST_VEND_VALID:
            SkipNextPause();
            SetState(&Id003Driver::StateVendValid);
            return 0;
        case id003::ST_REJECTING:
            if (!mMessage.data.empty())
                if (const char* text = id003::RejectReasonText(mMessage.data[0])) drvcommon::PrintLine(text);
            Pause(kRejectPauseMs);
            break;
        case id003::ST_INITIALIZE: SetState(&Id003Driver::StateInitialize); return 0;
        case id003::ST_POWER_UP:
        case id003::ST_POWER_UP_ACCEPTOR:
        case id003::ST_POWER_UP_STACKER: SetState(&Id003Driver::StatePowerUp); return 0;
        case id003::ST_STACKER_FULL:
        case id003::ST_STACKER_OPEN:
        case id003::ST_JAM_ACCEPTOR:
        case id003::ST_JAM_STACKER:
        case id003::ST_CHEATED:
        case id003::ST_FAILURE:
        case id003::ST_COMM_ERROR: SetState(&Id003Driver::StateDeviceError); return 0;
        default: break;
        }
        // Taken again because the pauses above would otherwise count as silence: after the 5 s of
        // a rejected note only 3 of the 8 s would be left.
        r.last = drvcommon::Now();
    }
    if (drvcommon::Elapsed(r.last, kNoAnswerMs)) {
        mStatusText = "No response from device on " + mPort;
        SetState(&Id003Driver::StateCommError);
        return 0;
    }
    // First poll after a finished set-up: the event goes out, and setting the state once more
    // makes polling its own predecessor, so the next pass does not push it again.
    if (Previous() == &Id003Driver::StateInitialize) {
        Push(drvcfg::VE_COMM_OK);
        SetState(&Id003Driver::StatePoll);
    }
    Pause(150);
    return 0;
}

int Id003Driver::StatePowerUp()
{
    mStatusText = "Device powerup...";
    // The reply that brought StatePoll here is still in mMessage. The event carries the value of
    // whatever mChannel still holds, -1 for no note or a ticket.
    if (Replied(id003::ST_POWER_UP_ACCEPTOR)) Push(drvcfg::VE_POWERUP_ACCEPTOR, ChannelValue(mChannel));
    if (Replied(id003::ST_POWER_UP_STACKER)) Push(drvcfg::VE_POWERUP_STACKER, ChannelValue(mChannel));
    SetState(&Id003Driver::StateReset);
    return 0;
}

int Id003Driver::StateReset()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) mStatusText = "Reseting device...";
    // Each pass repeats the reset until the validator acknowledges it; 8 s after entry without
    // that, the link counts as lost.
    if (Transact(id003::CMD_RESET) != 0 || !Replied(id003::ST_ACK)) {
        if (drvcommon::Elapsed(r.entry, kNoAnswerMs)) SetState(&Id003Driver::StateCommError);
        return 0;
    }
    if (Transact(id003::CMD_VERSION) == 0 && RepliedWithData(id003::CMD_VERSION)) {
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            mConnected = 1;
        }
        Push(drvcfg::VE_COMM_OK);
        mFiles.Write("status", "RESETTING");
        mFiles.Write("version", std::string(mMessage.data.begin(), mMessage.data.end()));
        Transact(id003::CMD_BOOT_VERSION);
    }
    SetState(&Id003Driver::StatePoll);
    return 0;
}

int Id003Driver::StateInitialize()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) mStatusText = "Device init... ";
    if (drvcommon::Elapsed(r.last, kNoAnswerMs)) {
        mStatusText = "No response from device on " + mPort;
        SetState(&Id003Driver::StateCommError);
        return 0;
    }
    // A step is marked only after its commands were answered, so a return of -1 repeats just that
    // step in the next pass, and each finished step restarts the 8 s of silence. Marking a step
    // too early would leave a setting unsent.
    auto done = [&](int step) {
        r.step[step] = true;
        r.last = drvcommon::Now();
    };
    if (!r.step[0]) {
        if (Transact(id003::CMD_ENABLE, {1, 1}) != 0) return -1;
        // The inhibit bits: denominations 1 to 8 in the first byte, the ninth in bit 0 of the second.
        if (Transact(id003::CMD_ENABLE,
                     {static_cast<uint8_t>(~mDenominationMask), static_cast<uint8_t>(mChannel9Accepted ^ 1)}) != 0 ||
            !RepliedWithData(id003::CMD_ENABLE))
            return -1;
        done(0);
    }
    if (!r.step[1]) {
        if (Transact(id003::CMD_SECURITY, {0, 0}) != 0 || !Replied(id003::CMD_SECURITY)) return -1;
        if (Transact(id003::CMD_SECURITY, {mSecurityMask, 1}) != 0 || !RepliedWithData(id003::CMD_SECURITY)) return -1;
        done(1);
    }
    if (!r.step[2]) {
        // Data 0 is what StateEnable sends too, so the denomination and security steps have to
        // come first, or notes could be taken under other settings.
        if (Transact(id003::CMD_INHIBIT, {0}) != 0 || !RepliedWithData(id003::CMD_INHIBIT)) return -1;
        done(2);
    }
    if (!r.step[3]) {
        if (Transact(id003::CMD_BARCODE, {static_cast<uint8_t>(mBarcodeType), static_cast<uint8_t>(mBarcodeLength)}) !=
                0 ||
            !Replied(id003::CMD_BARCODE))
            return -1;
        // Bit 1 blocks tickets and bit 0 banknotes. Both accepted gives 0, banknotes alone 2,
        // tickets alone 1, neither 3; of each setting only the lowest bit counts.
        const uint8_t bar = static_cast<uint8_t>(((mAcceptTickets ^ 1) & 1) * 2 + ((mAcceptBanknotes ^ 1) & 1));
        if (Transact(id003::CMD_BAR_INHIBIT, {bar}) != 0 || !Replied(id003::CMD_BAR_INHIBIT)) return -1;
        done(3);
    }
    if (Transact(id003::CMD_STATUS) != 0 || Replied(id003::ST_INITIALIZE)) {
        // A validator still initializing is not silent, so the 8 s limit is held off and the wait
        // is bounded by the 56 s from entry.
        if (mMessage.command == id003::ST_INITIALIZE) r.last = drvcommon::Now();
        if (drvcommon::Elapsed(r.entry, kInitializeMs)) SetState(&Id003Driver::StateDeviceError);
        return 0;
    }
    mStatusText = "Device initialized!";
    SetState(&Id003Driver::StatePoll);
    return 0;
}

int Id003Driver::StateEscrow()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mStatusText = "Waiting application to ack ESCROW... ";
        // Decodes the reply that StatePoll received; this has to happen on entry, because the hold
        // command below overwrites mMessage.
        const id003::Escrow e = id003::DecodeEscrow(mMessage.data.data(), mMessage.data.size(), kBarcodeSize);
        std::lock_guard<std::mutex> lock(mStatusMutex);
        switch (e.kind) {
        case id003::Escrow::Kind::Ticket:
            // DecodeEscrow gets kBarcodeSize as its limit and reports a longer barcode as another
            // kind, so at most 18 characters and the terminator go into the 19 bytes.
            std::memcpy(mBarcode, e.barcode.data(), e.barcode.size());
            mBarcode[e.barcode.size()] = '\0';
            mChannel = kTicketChannel;
            // The event carries the address of mBarcode, not a copy: the text belongs to the
            // driver and changes with the next escrow.
            Push(drvcfg::VE_TICKET_ESCROW, reinterpret_cast<intptr_t>(mBarcode),
                 static_cast<intptr_t>(e.barcode.size()));
            break;
        case id003::Escrow::Kind::Banknote:
            mChannel = e.channel;
            Push(drvcfg::VE_ESCROW, ChannelValue(mChannel));
            break;
        default: {
            // An item nobody can name (an unknown code, no data, a barcode longer than the text
            // holds): offered with no money code, so the money acceptor returns it.
            static const char* const kWhy[] = {"", "", "unknown denomination code", "no data", "barcode too long"};
            // kWhy is indexed by the number of the kind, so its order has to follow Escrow::Kind;
            // the two empty entries are the kinds handled above.
            Logf(LOG_WARN, 0, "ebadrv: escrow with %s (code 0x%02X, %zu data bytes): the item is offered as unknown",
                 kWhy[static_cast<int>(e.kind)], e.code, mMessage.data.size());
            mChannel = 0;
            mBarcode[0] = '\0';
            Push(drvcfg::VE_ESCROW, ChannelValue(0));
            break;
        }
        }
    }
    // StatePoll is where requests are taken, so a waiting stack or return request sends the state
    // back there, and polling then hands over to it.
    if (RequestsWaiting()) {
        SetState(&Id003Driver::StatePoll);
        return 0;
    }
    Transact(id003::CMD_HOLD);
    Pause(100);
    if (drvcommon::Elapsed(r.entry, mEscrowWaitMs)) {
        mStatusText = "EBA_DRIVER: Application wait timeout, returning money...";
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            ReportItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
        }
        Transact(id003::CMD_STATUS);
        SetState(&Id003Driver::StateReturn);
    }
    return 0;
}

void Id003Driver::ReportItem(int ticketEvent, int billEvent)
{
    if (mChannel == kTicketChannel) Push(ticketEvent, reinterpret_cast<intptr_t>(mBarcode));
    else Push(billEvent, ChannelValue(mChannel));
}

int Id003Driver::Stack(uint8_t command, const char* acceptedText)
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (Transact(command) == 0 && Replied(id003::ST_ACK)) {
        mStatusText = acceptedText;
        std::lock_guard<std::mutex> lock(mStatusMutex);
        // A ticket is reported as soon as the command is acknowledged, a note only by
        // StateVendValid. mChannel is kept in both cases, because that state still needs it.
        if (mChannel == kTicketChannel) {
            Push(drvcfg::VE_TICKET_STACKED, reinterpret_cast<intptr_t>(mBarcode));
            drvcommon::PrintLine("id003:stateAckVendValid:confirming ITEM to aplication..");
        }
        SetState(&Id003Driver::StatePoll);
        return 0;
    }
    // Without an acknowledgement the command is sent again in each pass; after 8 s polling resumes
    // and nothing is reported, so the validator's next status decides what follows.
    if (drvcommon::Elapsed(r.entry, kNoAnswerMs)) {
        mStatusText = "EscrowResponseAction: Can not STACK - T_I_M_E_O_U_T...";
        SetState(&Id003Driver::StatePoll);
    }
    return 0;
}

int Id003Driver::StateReturn()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (Transact(id003::CMD_RETURN) == 0 && Replied(id003::ST_ACK)) {
        mStatusText = "EscrowResponseAction: Bill returned!";
        std::lock_guard<std::mutex> lock(mStatusMutex);
        ReportItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
        SetState(&Id003Driver::StatePoll);
        return 0;
    }
    if (!drvcommon::Elapsed(r.entry, kNoAnswerMs)) return 0;
    if (mMessage.command == id003::ST_ESCROW || mMessage.command == id003::ST_HOLDING) {
        mStatusText = "EscrowResponseAction: REJECT - T_I_M_E_O_U_T...";
        std::lock_guard<std::mutex> lock(mStatusMutex);
        ReportItem(drvcfg::VE_TICKET_RETURNED, drvcfg::VE_RETURNED);
    }
    SetState(&Id003Driver::StatePoll);
    return 0;
}

int Id003Driver::StateVendValid()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    // The credit is given on entry, before the first ACK, and not in the passes that repeat the
    // ACK.
    if (entered) {
        mStatusText = "VendValid acknowledge!";
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (mChannel != kTicketChannel) {
            // A note is credited once: its channel is cleared when it is reported, so a VEND VALID
            // the validator repeats later (after a lost link, a power cycle) credits nothing.
            if (mChannel == 0) {
                Logf(LOG_WARN, 0, "ebadrv: VEND VALID without an announced note: nothing is credited");
            } else {
                Push(drvcfg::VE_STACKED, ChannelValue(mChannel));
                mChannel = 0;
                drvcommon::PrintLine("id003:stateAckVendValid:confirming ITEM to aplication..");
            }
        }
    }
    if (Transact(id003::CMD_STATUS) != 0) {
        if (drvcommon::Elapsed(r.last, kNoAnswerMs)) {
            mStatusText = "No response in vendvalid from device on " + mPort;
            SetState(&Id003Driver::StateCommError);
        }
        return 0;
    }
    // Whether the ACK arrived shows only in the next status: while that is still VEND VALID,
    // another one is sent after the 500 ms pause.
    if (Replied(id003::ST_VEND_VALID)) {
        Id003Message ack{id003::CMD_ACK, {}};
        mLink.Send(ack);
        Pause(500);
        r.last = drvcommon::Now();
        drvcommon::PrintLine("id003:stateAckVendValid:SentACK to BILL");
        return 0;
    }
    drvcommon::PrintLine("id003:stateAckVendValid:BILL accepted ACK(changed status from VEND_VALID)");
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        if (mChannel == kTicketChannel) mChannel = 0;   // the ticket was reported by the stack state
    }
    SetState(&Id003Driver::StatePoll);
    return 0;
}

int Id003Driver::Inhibit(bool inhibit)
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        mStatusText = inhibit ? "Device disabled!" : "Device enabled!";
        mFiles.Write("status", inhibit ? "DISABLED" : "ENABLED");
    }
    // A confirmed command and 8 s without one end the state alike, so a validator that does not
    // confirm cannot keep the driver from polling.
    if ((Transact(id003::CMD_INHIBIT, {static_cast<uint8_t>(inhibit ? 1 : 0)}) == 0 &&
         RepliedWithData(id003::CMD_INHIBIT)) ||
        drvcommon::Elapsed(r.entry, kNoAnswerMs))
        SetState(&Id003Driver::StatePoll);
    return 0;
}

int Id003Driver::StateDeviceError()
{
    bool entered;
    drvcommon::StateRecord& r = Record(&entered);
    if (entered) {
        r.lastCode = 0xFF;
        mStatusText = "------ Device Error Waiting for device to become ready... -------";
        mFiles.Write("status", "DEV ERROR");
    }
    // No answer is handled as ST_COMM_ERROR, so silence here goes to StateReset, which gives the
    // link up after its own 8 s.
    const int c = Transact(id003::CMD_STATUS) == 0 ? int{mMessage.command} : int{id003::ST_COMM_ERROR};
    switch (c) {
    case id003::ST_STACKER_FULL:
    case id003::ST_STACKER_OPEN:
    case id003::ST_JAM_ACCEPTOR:
    case id003::ST_JAM_STACKER:
    case id003::ST_CHEATED:
    case id003::ST_FAILURE:
    case id003::ST_COMM_ERROR:
        if (c != r.lastCode) {
            if (c == id003::ST_STACKER_FULL) {
                Push(drvcfg::VE_STACKER_FULL);
                mStatusText = "------ Device Error: Stacker full! -------";
            }
            if (c == id003::ST_STACKER_OPEN) {
                Push(drvcfg::VE_STACKER_OPEN);
                mStatusText = "------ Device Error: Stacker open! -------";
            }
            // Take an open stacker followed by a jam in the acceptor. The first pass pushes
            // VE_STACKER_OPEN; the pass that sees the jam finds lastCode still open and pushes
            // VE_STACKER_CLOSED, then VE_JAM_ACCEPTOR. When the jam clears, lastCode is the jam,
            // so the default branch pushes no second closed event.
            if (r.lastCode == id003::ST_STACKER_OPEN) {
                Push(drvcfg::VE_STACKER_CLOSED);
                mStatusText = "------ Device Error: Stacker closed! -------";
            }
            if (c == id003::ST_JAM_ACCEPTOR) {
                Push(drvcfg::VE_JAM_ACCEPTOR);
                mStatusText = "------ Device Error: Jam in acceptor! -------";
            }
            if (c == id003::ST_JAM_STACKER) {
                Push(drvcfg::VE_JAM_STACKER);
                mStatusText = "------ Device Error: Jam in stacker! -------";
            }
            r.lastCode = c;
        }
        if (c == id003::ST_FAILURE || c == id003::ST_COMM_ERROR) SetState(&Id003Driver::StateReset);
        return 0;
    default:
        std::printf("device ok, returning to statusrequest code = %d\n", c);
        if (r.lastCode == id003::ST_STACKER_OPEN) Push(drvcfg::VE_STACKER_CLOSED);
        mStatusText = "------ Device OK! -------";
        SetState(&Id003Driver::StatePoll);
        return 0;
    }
}

int Id003Driver::StateCommError()
{
    bool entered;
    Record(&entered);
    if (entered) {
        bool was;
        {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // Only the step from 1 to 0 is reported. StateReset sets the flag back when it has
            // read a version, so failed reconnections in between stay quiet.
            was = mConnected == 1;
            mConnected = 0;
        }
        if (was) Push(drvcfg::VE_COMM_ERROR);
        mFiles.Write("status", "ERROR");
        mFiles.Write("version", "Connecting..");
    }
    mStatusText = "------ Communication Error. Check device connection and parameters. -------";
    mLink.Close();
    if (!Pause(1000)) return 0;
    if (PortScan()) SetState(&Id003Driver::StateReset);
    return 0;
}

// ---- entry points -------------------------------------------------------------------------------

Id003Handle Id003Create(const drvcfg::Id003Config* config)
{
    if (!config) return nullptr;
    try {
        auto* driver = new Id003Driver(*config);
        // Runs on the caller's thread and uses mLink, so it has to be finished before Start; its
        // result picks the first state. With no port found the driver is still returned and keeps
        // searching from StateCommError.
        const bool found = driver->PortScan();
        driver->Start(found ? &Id003Driver::StateReset : &Id003Driver::StateCommError);
        drvcommon::PrintLine("ebadrv: Thread started.");
        return driver;
    } catch (const std::exception& e) {
        Logf(LOG_ERROR, 0, "ebadrv: cannot create the driver: %s", e.what());
        return nullptr;
    }
}

void Id003Destroy(Id003Handle handle) { drvcommon::DestroyDriver(handle); }

// Queued as a state function; StatePoll enters it after the next answered status that does not
// report a start.
int Id003Stack(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateStack1); }
int Id003Stack2(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateStack2); }
int Id003Return(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateReturn); }
int Id003Reset(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateReset); }
int Id003Disable(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateDisable); }
int Id003Enable(Id003Handle handle) { return drvcommon::QueueState(handle, &Id003Driver::StateEnable); }

int Id003GetBarcode(Id003Handle handle, char* destination)
{
    if (!handle || !destination) return drvcommon::kBadHandle;
    handle->GetBarcode(destination);
    return 0;
}

int Id003IsConnected(Id003Handle handle) { return handle ? handle->IsConnected() : 1; }

} // namespace billdrv

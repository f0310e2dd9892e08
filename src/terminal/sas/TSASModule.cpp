/*
 * Connects the station to its SAS host and decides who pays when credit leaves the machine. Load
 * takes over the start data and hooks the station's actions, Start then builds the engines and the
 * channel, Poll turns the link's state into one-time events, and Stop takes everything down in a
 * fixed order. Cash-out actions run through CashOut, which offers the credits to the host or a
 * ticket first and leaves the rest to PayOutByCabinet. Requests from other threads are queued for
 * the main thread, while the channel gate, the handpay, the exception store and the ROM signature
 * have a mutex apiece.
 */
#include "sas/TSASModule.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/StatusFileWriter.h"
#include "sas/SASMeterIds.h"
#include "sas/TSASAFTEngine.h"
#include "sas/TSASTicketing.h"
#include "sas/TSASChannel.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {
// Parameter masks: read domains | write domain << 4 (cache 1, global 2, group 4, station 8).
constexpr int kReadCacheGlobalWriteGlobal = 1 | 2 | (2 << 4);
// Reads cache and station, writes station: 1 + 8 + 128 = 137.
constexpr int kReadCacheStationWriteStation = 1 | 8 | (8 << 4);
// Reads all four domains, writes station: 15 + 128 = 143.
constexpr int kReadAllWriteStation = 1 | 2 | 4 | 8 | (8 << 4);
// A read mask alone (3), used for lookups that create nothing, so its write bits stay 0.
constexpr int kCacheGlobal = 1 | 2;
// The bit in a parameter listener's flags that is tested for a changed stored value; flags of 17
// pass the test, flags of 1 do not.
constexpr int kStoredValueChanged = 16;

// The action's data pointer is the number itself, not the address of one, so it must not be
// dereferenced. A null pointer reads as an amount of 0.
uint64_t AmountOf(void* data)
{
    return static_cast<uint64_t>(reinterpret_cast<intptr_t>(data));
}
} // namespace

TSASModule::TSASModule(TLocks* clientLocks) : mpClientLocks(clientLocks)
{
    // The constructor takes gApplication directly; the later methods go through App(), which
    // prefers the module's own application.
    wsfwk_sdl2::TApplication* app = gApplication;
    if (app != nullptr)
        mpOnlineDownLock = app->GetOrSet(
            "LOCK_IF_ONLINE_COMMUNICATION_ERROR", "0", "Lock If Online Communication Down",
            "Should the station be locked if communication with the online system is lost. 1-YES, 0-NO",
            kReadCacheGlobalWriteGlobal, true);
    if (mpClientLocks != nullptr) {
        mpClientLocks->AddGroup(kGroupLevel, "SAS Locks", kGroupId, TLocks::ADD_REPLACE);
        // The group is fetched back to fill it. If it is not there, mLockGroupAdded stays false
        // and the validation lock is left alone from then on.
        if (TLocks* group = mpClientLocks->GetGroup(kGroupLevel)) {
            group->AppendLock(kOnlineSystemLock, "Online system lock", 302, "Online system requested a lock.");
            group->AppendLock(kTransactionPending, "Online system transaction pending", 341,
                              "Online system is in the process of validating a transaction");
            group->AppendLock(kOnlineSystemDown, "Online system down", 338,
                              "Could not establish communication with online system");
            group->AppendLock(kEnhancedValidationLock, "Enhanced validation lock", 340,
                              "Enhanced validation not configured.");
            // Lock 19 stays while the link is down and the station is to be locked for it.
            group->SetUnlockCondition(kOnlineSystemDown, [this] {
                // True allows the unlock. Without the parameter, or with it at 0, a lost link does
                // not hold the lock.
                return !(mLinkDown.load() && mpOnlineDownLock != nullptr && mpOnlineDownLock->AsInt(0) != 0);
            });
            group->SetUnlockCondition(kEnhancedValidationLock, [this] { return IsEnhancedValidationReady(); });
            // Implies that mpClientLocks is not null; OnValidationConfSet relies on that and tests
            // just this flag.
            mLockGroupAdded = true;
        }
    }
    if (app != nullptr) {
        mpValidationConfSet = app->GetOrSet("VALIDATION_CONF_SET", "0", "ValidationConfigSet",
                                            "1 if machine validation id and validation seq num received from online",
                                            kReadCacheStationWriteStation, false);
        // The listener's id is kept because the lambda captures this and the destructor has to
        // remove it.
        if (mpValidationConfSet != nullptr)
            mValidationListener = mpValidationConfSet->AddListener([this](wsfwk_sdl2::TAppParam*, int flags) {
                // Other notifications about the parameter are ignored, so the lock is reconsidered
                // just for a change of the stored value.
                if ((flags & kStoredValueChanged) != 0)
                    OnValidationConfSet();
            });
        mpBillAcceptorParam = app->GetOrSet("SAS_BILL_ACCEPTOR_ENABLED", "1", "SAS Bill Acceptor Enabled",
                                            "SAS persistent value if bill acceptor enabled", kReadAllWriteStation,
                                            false);
    }
}

TSASModule::~TSASModule()
{
    // The module goes: its threads end whatever was asked before.
    RequestClose();
    // Derived parts are already gone here, so virtual calls made from Stop reach this class's
    // versions and no override.
    Stop();
    // The parameter belongs to the application and can outlive the module; a listener left behind
    // would call into a destroyed object.
    if (mpValidationConfSet != nullptr && mValidationListener != 0)
        mpValidationConfSet->RemoveListener(mValidationListener);
    if (mHandlersAdded && App() != nullptr)
        App()->RemoveOwnerListeners(this, true);
}

wsfwk_sdl2::TApplication* TSASModule::App() const
{
    return GetApplication() != nullptr ? GetApplication() : gApplication;
}

// Sets or releases lock 20 after the stored flag changed. A flag other than 0 releases it; a flag
// of 0 locks when an online system is configured, ticket validation is on and its type is
// "ENHANCED".
void TSASModule::OnValidationConfSet()
{
    if (!mLockGroupAdded || mpValidationConfSet == nullptr)
        return;
    if (mpValidationConfSet->AsInt(0) != 0) {
        mpClientLocks->Unlock(kEnhancedValidationLock);
        return;
    }
    wsfwk_sdl2::TApplication* app = App();
    if (app == nullptr)
        return;
    // A parameter that does not exist counts as 0, which below means that the feature is off and
    // no lock is set.
    auto intOf = [app](const char* name) {
        wsfwk_sdl2::TAppParam* p = app->GetParam(name, kCacheGlobal);
        return p != nullptr ? p->AsInt(0) : 0L;
    };
    wsfwk_sdl2::TAppParam* type = app->GetParam("TICKET_VALIDATION_TYPE", kCacheGlobal);
    // The null test has to come before the text comparison, which would otherwise go through a
    // null pointer.
    if (intOf("ONLINE_SYSTEM_TYPE") != 0 && intOf("TICKET_VALIDATION") != 0 && type != nullptr &&
        type->AsString() == "ENHANCED")
        mpClientLocks->Lock(kEnhancedValidationLock);
}

// Serves as the unlock condition of lock 20. It also answers true without an application, so a
// module on its own does not hold the lock.
bool TSASModule::IsEnhancedValidationReady()
{
    wsfwk_sdl2::TApplication* app = App();
    if (app == nullptr || app->ReadTextParam("TICKET_VALIDATION_TYPE") != "ENHANCED")
        return true;
    return mpValidationConfSet != nullptr && mpValidationConfSet->AsInt(0) == 1;
}

int32_t TSASModule::Load(void* startData)
{
    const auto* data = static_cast<const SASStartData*>(startData);
    // Checked before anything is stored, so a refused load keeps the earlier start data. Addresses
    // 1 and 127 pass, 0 and 128 do not.
    if (data == nullptr || data->address == 0 || data->address > 127) {
        Logf(LOG_ERROR, 0, "SAS: not loaded: %s",
             data == nullptr ? "no start data" : "station address outside 1..127");
        return -1;
    }
    mStart = *data;
    // The port is a fixed character array copied as it came; the forced terminator bounds it
    // before ChannelPort turns it into a string.
    mStart.port[sizeof mStart.port - 1] = '\0';
    // Start casts this value to an unsigned type, where a negative timeout would become a huge
    // one. 200000 is kept, 200001 becomes 5000.
    if (mStart.commTimeoutMs <= 0 || mStart.commTimeoutMs > 200000)
        mStart.commTimeoutMs = 5000;
    wsfwk_sdl2::TApplication* app = App();
    // Has to be known before the first WriteStatus and before the exception store is opened, since
    // both build their paths from it. When empty, they use paths relative to the working
    // directory.
    mOldGamesDir = app != nullptr ? app->ReadTextParam("OldGamesDir") : std::string();
    mLoaded = true;
    WriteStatus("sas.version", "Connecting..");
    {
        // The directory may differ from that of an earlier load, so the cached text is dropped and
        // the next ReadExceptionText goes to the file again.
        std::lock_guard<std::mutex> lock(mStoreMutex);
        mStoreCache.clear();
        mStoreLoaded = false;
    }
    // The values the host reads start over.
    mState.Reset();
    SetHandpay(0, 0);
    mCashoutReason = 0;
    // A second Load without an Unload in between must not register the handlers twice: one button
    // press would then cash out twice.
    if (app != nullptr && !mHandlersAdded) {
        // "DoHandpay" also catches "DoHandpayJP" (actions match by prefix); the jackpot handler,
        // run after it, makes that handpay a jackpot.
        app->AddActionListener("DoHandpay",
                               new wsfwk_sdl2::TahMemberLarge<TSASModule>(this, &TSASModule::OnHandpay, nullptr),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener(
            "DoHandpayJP", new wsfwk_sdl2::TahMemberLarge<TSASModule>(this, &TSASModule::OnHandpayJackpot, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener(
            "ONLINE_CashoutButtonPressed",
            new wsfwk_sdl2::TahMemberLarge<TSASModule>(this, &TSASModule::OnCashoutButtonPressed, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener(
            "ONLINE_CashoutLimit",
            new wsfwk_sdl2::TahMemberLarge<TSASModule>(this, &TSASModule::OnCashoutLimit, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        mHandlersAdded = true;
    }
    // Starts from "link up", so that a link found down by the first Poll counts as an edge and is
    // reported.
    mLinkDown = false;
    return 0;
}

int32_t TSASModule::Unload()
{
    // Runs while mLoaded is still true, because Stop writes the "LINK DOWN" status for a loaded
    // module only.
    Stop();
    if (mHandlersAdded && App() != nullptr)
        App()->RemoveOwnerListeners(this, true);
    mHandlersAdded = false;
    mLoaded = false;
    return 0;
}

void TSASModule::SetChannelGate(ChannelGate gate, const std::string& why)
{
    std::lock_guard<std::mutex> lock(mGateMutex);
    mGate = gate;
    // A reason is kept for a refusal alone; going back to Loading or Open drops the old one.
    mGateWhy = gate == ChannelGate::Refused ? why : std::string();
}

std::string TSASModule::ChannelRefusal() const
{
    std::lock_guard<std::mutex> lock(mGateMutex);
    switch (mGate) {
    case ChannelGate::Loading:
        return "the load has not finished";
    case ChannelGate::Refused:
        // The empty string means "not refused" to Start, so a refusal given without a reason needs
        // a text of its own.
        return mGateWhy.empty() ? std::string("the load failed") : mGateWhy;
    case ChannelGate::Open:
        break;
    }
    return std::string();
}

int32_t TSASModule::Start()
{
    // A restart ends the running channel first, even if the gate then refuses the new one; a
    // refused Start therefore leaves no channel behind.
    if (mpChannel)
        Stop();
    const std::string refusal = ChannelRefusal();
    if (!refusal.empty()) {
        // What the host would read now are defaults, not this machine: it hears nothing instead.
        Logf(LOG_ERROR, 0, "SAS: the channel stays closed: %s", refusal.c_str());
        return -1;
    }
    // Comes after the Stop above, which requests the close. With that request still standing, the
    // new channel and engines would start into a shutdown.
    ClearCloseRequest();
    SetRxTxLog(false);
    // A module that was never loaded skips this and opens with whatever was put into
    // ChannelSettings. The timeout was already brought into range by Load.
    if (mLoaded) {
        mChannelSettings.port = ChannelPort();
        mChannelSettings.address = mStart.address;
        mChannelSettings.baud = static_cast<int>(mStart.portSpeed);
        mChannelSettings.linkDownMs = static_cast<uint32_t>(mStart.commTimeoutMs);
        // The configured response time holds over the channel's own.
        if (mStart.responseTimeoutMs > 0)
            mChannelSettings.maxAnswerMs = static_cast<uint32_t>(mStart.responseTimeoutMs);
    }
    // The AFT engine runs where the station declared its parameters.
    if (App() != nullptr && App()->GetParam("AFT_CURRENT", 15) != nullptr)
        mpAft = std::make_unique<TSASAFTEngine>(*this, true);
    // So does the ticketing engine.
    if (App() != nullptr && App()->GetParam("TICKETS_TO_PRINT", 15) != nullptr &&
        App()->GetParam("TICKET_REC_TO_PRINT", 15) != nullptr)
        mpTicketing = std::make_unique<TSASTicketing>(*this, true);
    // Configured as a local object and handed to mpChannel when complete, so nobody reaches a
    // channel that still has default settings.
    auto channel = std::make_unique<TSASChannel>(this);
    channel->Settings() = mChannelSettings;
    channel->SetBaudRate(mChannelSettings.baud);
    Logf(sas::kLogInfo, 0, "SAS_6.0.2 channel opened with network address=%d on %s", mChannelSettings.address,
         mChannelSettings.port.c_str());
    // Kept before it opens: its thread may ask the module for it at once. A port that does not
    // open leaves the link down; Poll reports it.
    mpChannel = std::move(channel);
    mpChannel->Open();
    // Written before the host has been heard from. Poll replaces it with "LINK DOWN" when it sees
    // the link change to down.
    WriteStatus("sas.status", "LINK OK");
    WriteStatus("sas.version", VersionText());
    return 0;
}

// Every ask calls Start before Get, so a poll needs no separate preparation. The mutex keeps an
// ask from overlapping with Stop, which ends the pass.
bool TSASModule::RomSignature(uint16_t seed, uint16_t* signature)
{
    std::lock_guard<std::mutex> lock(mRomMutex);
    mRomSignature.Start(mProgramImage);
    return mRomSignature.Get(seed, signature);
}

int32_t TSASModule::Stop()
{
    // Comes first so that waits which watch the close request give up, instead of holding back the
    // stops below.
    RequestClose();
    {
        std::lock_guard<std::mutex> lock(mRomMutex);
        mRomSignature.Stop();
    }
    // The worker first: it raises exceptions on the channel.
    if (mpAft)
        mpAft->Stop();
    // The engines are only halted here, not deleted: the channel is still open and can call back
    // into the module, which hands out pointers to them.
    if (mpTicketing)
        mpTicketing->Stop();
    if (mpChannel) {
        mpChannel->Close();
        mpChannel.reset();
    }
    // With the channel closed and deleted, nothing on its side can use the engines any more, so
    // they can be destroyed.
    mpAft.reset();
    mpTicketing.reset();
    if (mLoaded) {
        WriteStatus("sas.status", "LINK DOWN");
        WriteStatus("sas.version", "Connecting..");
    }
    return 0;
}

int32_t TSASModule::Poll()
{
    // The gate is copied out under its mutex, so the lock is not held during the logging, posting
    // and file writing below.
    bool refused = false;
    {
        std::lock_guard<std::mutex> lock(mGateMutex);
        refused = mGate == ChannelGate::Refused;
    }
    // A load that failed is a lost link to whoever follows the link (the station's lock for it).
    if (!mLoaded && !refused)
        return 0;
    const bool down = IsLinkDown();
    wsfwk_sdl2::TApplication* app = App();
    // Compares with the state of the previous poll. Up then down enters this branch once; a second
    // poll with the link still down enters neither branch.
    if (down && !mLinkDown.load()) {
        Logf(LOG_ERROR, 0, "SAS Link Down!");
        if (app != nullptr)
            app->PostAction("SAS_LinkDown", reinterpret_cast<void*>(intptr_t{0}));
        WriteStatus("sas.status", "LINK DOWN");
        WriteStatus("sas.version", "Connecting..");
        // Without its host the bill acceptor is enabled again.
        SetBillAcceptorEnabled(true);
    } else if (!down && mLinkDown.load()) {
        Logf(LOG_INFO, 0, "SAS Link OK!");
        if (app != nullptr)
            app->PostAction("SAS_LinkUp", reinterpret_cast<void*>(intptr_t{1}));
        WriteStatus("sas.status", "LINK OK");
        WriteStatus("sas.version", VersionText());
    }
    // Stored last, because both tests above need the previous value. The unlock condition of lock
    // 19 reads it as well.
    mLinkDown = down;
    return 0;
}

void TSASModule::SetBillAcceptorEnabled(bool enabled)
{
    if (mpBillAcceptorParam == nullptr)
        return;
    mpBillAcceptorParam->SetValue(enabled ? "1" : "0");
    try {
        // A failed save that arrives as a text is logged and goes no further, so it cannot break
        // off Poll. The value set above is not taken back here.
        mpBillAcceptorParam->Save();
    } catch (const char* why) {
        Logf(LOG_ERROR, 0, "SAS: SAS_BILL_ACCEPTOR_ENABLED not saved: %s", why);
    }
}

int TSASModule::GetLinkStatusText(std::string* out)
{
    int code = kCommunicationOk;
    const char* text = "communication ok";
    // Both cases without a channel share code 2; the gate decides just the text, so callers that
    // need to tell a failed load apart must look at that.
    if (!mpChannel) {
        code = kNotLoaded;
        std::lock_guard<std::mutex> lock(mGateMutex);
        text = mGate == ChannelGate::Refused ? "load failed" : "not loaded";
    } else if (!mpChannel->Link().IsUp()) {
        code = kCommunicationLost;
        text = "communication lost";
    }
    if (out != nullptr)
        *out = text;
    return code;
}

// Address 1 at 19200 gives "1@19200bps".
std::string TSASModule::VersionText() const
{
    return std::to_string(mStart.address) + "@" + std::to_string(mStart.portSpeed) + "bps";
}

void TSASModule::WriteStatus(const std::string& file, const std::string& text)
{
    MyUtils::StatusFiles().Write(mOldGamesDir.empty() ? std::string("VER") : mOldGamesDir + "/VER", file, text);
}

// Amount and type change under one lock, so no reader meets a half-written amount and two writers
// cannot mix their pairs.
void TSASModule::SetHandpay(uint64_t amount, int type)
{
    std::lock_guard<std::mutex> lock(mHandpayMutex);
    mHandpayAmount = amount;
    mHandpayType = type;
}

uint64_t TSASModule::GetHandpayAmount()
{
    std::lock_guard<std::mutex> lock(mHandpayMutex);
    return mHandpayAmount;
}

int TSASModule::GetHandpayType()
{
    std::lock_guard<std::mutex> lock(mHandpayMutex);
    return mHandpayType;
}

int TSASModule::CashOut(uint64_t amount, int reason)
{
    // A win already waiting for the host blocks a further cash-out. It returns before the reason
    // is stored, so the reason of the cash-out under way survives.
    if (GetAFTWinCredits() != 0)
        return 0;
    mCashoutReason = reason;
    // Stays empty when the parameter does not exist, which leads to the handpay branch.
    std::string priority;
    GetParamText("SAS_CASHOUT_PRIORITY", &priority);
    // The && chain tries the next payer only after the one before answered false, so the credits
    // are offered to one taker at a time. For the cash-out limit (reason 2) the host is asked with
    // the win flag set.
    if (priority == "AFT") {
        if (!PayOutViaAFT(amount, reason == 2) && !PayOutViaTicket(amount))
            PayOutByCabinet(amount, reason);
    } else if (priority == "TICKET") {
        if (!PayOutViaTicket(amount) && !PayOutViaAFT(amount, reason == 2))
            PayOutByCabinet(amount, reason);
    } else {
        HandpayRequest(amount, reason);
    }
    // Tells that the cash-out was dealt with, not that it was paid: a refusal inside
    // PayOutByCabinet also ends here.
    return 1;
}

void TSASModule::PayOutByCabinet(uint64_t credits, int reason, PrinterFault ticketFault)
{
    // A win above the cash-out limit is the attendant's to pay; the player's own cash-out takes
    // the cabinet's coins first.
    if (reason == 1 && OnHopperPayoutRequest(credits)) {
        Logf(sas::kLogPlain, 0, "Paying OUT via hoppers.");
        // Nothing of it waits for the host any more.
        AFTUnlockRequest();
        // AFTUnlockRequest queues this hook just for a lock that was held. Calling it directly as
        // well releases the station's side when the lock status was already "not locked".
        OnAFTUnlockRequest();
        return;
    }
    // The player's own cash-out is refused, credit kept, while only a printer that cannot print
    // stands in its way; a forced cash-out goes on to the attendant.
    if (reason == 1 && RefuseCashOutForPrinter(ticketFault)) {
        // Only a lock still pending is ended; one already granted to the host is left as it is.
        if (GetAFTLockStatus() == kAFTLockPending)
            AFTUnlockRequest();
        return;
    }
    HandpayRequest(credits, reason);
}

void TSASModule::PayOutAfterHost(uint64_t credits, int reason)
{
    if (PayOutViaTicket(credits))
        return;
    // Raised before the work is queued and lowered after it ran, so IsCashoutUnderWay has no gap
    // in which a host transfer could take the same credit.
    ++mCabinetQueued;
    RunQueued([this, credits, reason] {
        PayOutByCabinet(credits, reason);
        --mCabinetQueued;
    });
}

void TSASModule::PayOutWithoutValidation(uint64_t credits, int reason)
{
    // Only the player's own cash-out waits for a ticket; a forced one is the attendant's.
    if (reason != 1) {
        HandpayRequest(0, reason);
        return;
    }
    ++mCabinetQueued;
    RunQueued([this, credits, reason] {
        // The fault passed along makes the refusal work with a healthy printer. With reason 1 and
        // no hopper payment, RefuseCashOutForPrinter finds printer fault 0, takes 6 instead and
        // keeps the credit.
        PayOutByCabinet(credits, reason, kTicketValidationMissing);
        --mCabinetQueued;
    });
}

bool TSASModule::IsCashoutUnderWay()
{
    // Covers both routes: a ticket that has taken the credits, and a cash-out still waiting for
    // the main thread.
    return mState.GetTicketCashoutCredits() != 0 || mCabinetQueued.load() > 0;
}

bool TSASModule::RefuseCashOutForPrinter(PrinterFault why)
{
    // With tickets off, no printer can be the obstacle; false sends the caller on to the handpay.
    if (!IsParamEqual("TICKET_VALIDATION", "1"))
        return false;
    // A real printer fault wins over the caller's reason: paper out (1) with a missing validation
    // number (6) is reported as 1, which is what someone at the machine can put right.
    PrinterFault fault = GetTicketPrinterFault();
    if (fault == kPrinterCanPrint)
        fault = why;
    // A ticket under system validation takes its number from the host: none while the link is
    // down (the station's first seconds, before the host polls, or the host away).
    if (fault == kPrinterCanPrint && IsParamEqual("TICKET_VALIDATION_TYPE", "SYSTEM") && IsLinkDown())
        fault = kTicketValidationMissing;
    // Reached with a printer that works and a number that can be had, so a ticket is not what
    // stands in the way.
    if (fault == kPrinterCanPrint)
        return false;
    if (fault == kTicketValidationMissing)
        Logf(sas::kLogWarn, 0, "Cash-out refused: the ticket has no validation number from the host; the credit stays");
    else
        Logf(sas::kLogWarn, 0, "Cash-out refused: the ticket printer cannot print (fault %d); the credit stays",
             static_cast<int>(fault));
    // The ledger set the transaction lock when it handed the cash-out over: nothing is pending now.
    OnAFTUnlockRequest();
    OnCashOutRefused(fault);
    return true;
}

void TSASModule::OnHandpay(const std::string& /*name*/, void* data, void* /*user*/)
{
    const uint64_t amount = AmountOf(data);
    // A zero amount leaves an earlier pending handpay untouched and raises no exception.
    if (amount == 0)
        return;
    // Stored before the exception is raised, because the host may ask for the handpay as soon as
    // it sees the exception.
    SetHandpay(amount, 1);
    AddException(0x51);   // handpay pending
}

// Corrects the type and raises no exception of its own. For "DoHandpayJP" with 500, OnHandpay
// first stores 500 as type 1 and raises 0x51, then this handler stores 500 as type 2.
void TSASModule::OnHandpayJackpot(const std::string& /*name*/, void* data, void* /*user*/)
{
    const uint64_t amount = AmountOf(data);
    if (amount != 0)
        SetHandpay(amount, 2);
}

void TSASModule::OnCashoutButtonPressed(const std::string& /*name*/, void* data, void* /*user*/)
{
    // The host is told of the press even if CashOut then does nothing because a win is waiting.
    AddException(0x66);   // cash-out button pressed
    CashOut(AmountOf(data), 1);
}

void TSASModule::OnCashoutLimit(const std::string& /*name*/, void* data, void* /*user*/)
{
    CashOut(AmountOf(data), 2);
}

std::string TSASModule::StorePath() const
{
    return (mOldGamesDir.empty() ? std::string(".") : mOldGamesDir) + "/SAS_exceptions.db";
}

bool TSASModule::ReadExceptionText(std::string* text)
{
    std::lock_guard<std::mutex> lock(mStoreMutex);
    if (!mStoreLoaded) {
        // Set before the file is tried, so a store that cannot be opened or created is not tried
        // again on each read. The first call then returns false, later ones return true with the
        // empty cache.
        mStoreLoaded = true;
        const std::string path = StorePath();
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // A missing store is an empty queue, made so the next run finds the file.
            std::ofstream create(path, std::ios::binary);
            create.put('\0');
            mStoreCache.clear();
            text->clear();
            if (!create) {
                Logf(LOG_ERROR, 0, "SAS: %s cannot be created; the exception queue starts empty", path.c_str());
                return false;
            }
            Logf(sas::kLogInfo, 0, "%s was created", path.c_str());
            return true;
        }
        std::string content(kStoreLimit, '\0');
        in.read(content.data(), static_cast<std::streamsize>(kStoreLimit));
        // A file shorter than the buffer leaves zero bytes behind the data; cutting to the count
        // really read removes them.
        content.resize(static_cast<size_t>(in.gcount()));
        // A full buffer alone does not prove that there is more: a file of exactly 8192 bytes also
        // fills it. The look at the next byte tells the two apart.
        if (content.size() == kStoreLimit && in.peek() != std::char_traits<char>::eof())
            Logf(sas::kLogWarn, 0, "SAS: %s is longer than %zu bytes; the rest is not read", path.c_str(),
                 kStoreLimit);
        // The text ends at the first zero byte and is 8191 characters at most. A zero at position
        // 12 gives 12 characters; without one, find returns its largest value and the minimum
        // picks 8191.
        mStoreCache = content.substr(0, std::min(content.find('\0'), kStoreLimit - 1));
    }
    *text = mStoreCache;
    return true;
}

bool TSASModule::WriteExceptionText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mStoreMutex);
    const std::string path = StorePath();
    // Placed beside the real file so that the rename stays within one directory and needs no
    // copying.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.put('\0');
        // Pushes the buffered bytes out before the test, so a failed write is noticed while the
        // old store is still in place. The stream's scope ends before the rename, which closes the
        // file first.
        out.flush();
        if (!out) {
            std::printf("Can not create/access '%s'\n", path.c_str());
            return false;
        }
    }
    // Replaced in one step: a crash leaves the old queue or the new one, never half of one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::printf("Can not create/access '%s'\n", path.c_str());
        return false;
    }
    // Refreshed only after the rename worked, so a failed write leaves the cache matching the old
    // file. It is cut to the longest text a read would give.
    mStoreCache = text.substr(0, kStoreLimit - 1);
    // A write before the first read also counts as loaded; otherwise the next read would go to the
    // file for a text that is already here.
    mStoreLoaded = true;
    return true;
}

int TSASModule::LockRequest()
{
    // The 0 returned says that the request was queued, not that the hook ran; the hook's own
    // result is dropped. The other host requests below work the same way.
    RunQueued([this] { OnLockRequest(); });
    return 0;
}

int TSASModule::UnlockRequest()
{
    RunQueued([this] { OnUnlockRequest(); });
    return 0;
}

int TSASModule::SoundEnable()
{
    RunQueued([this] { OnSoundEnable(); });
    return 0;
}

int TSASModule::SoundDisable()
{
    RunQueued([this] { OnSoundDisable(); });
    return 0;
}

int TSASModule::BillAcceptorRequest(bool enable)
{
    RunQueued([this, enable] { SetBillAcceptorEnabled(enable); });
    return 0;
}

int TSASModule::RemoteHandpayReset()
{
    // Taken before the hook is queued, because a hook that clears the handpay could otherwise turn
    // the answer from 0 into 2.
    const int answer = GetHandpayAmount() != 0 ? 0 : 2;
    RunQueued([this] { OnRemoteHandpayReset(); });
    return answer;
}

int TSASModule::TicketBufferFull()
{
    RunQueued([this] { OnTicketBufferFull(); });
    return 1;
}

int TSASModule::OnLockRequest()
{
    Logf(sas::kLogPlain, 0, "Lock Reqest from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnUnlockRequest()
{
    Logf(sas::kLogPlain, 0, "Unlock Reqest from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnSoundEnable()
{
    Logf(sas::kLogPlain, 0, "Sound enable from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnSoundDisable()
{
    Logf(sas::kLogPlain, 0, "Sound disable from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnRemoteHandpayReset()
{
    Logf(sas::kLogPlain, 0, "Remote handpay reset from SAS - overload this virtual function.");
    return 0;
}

int TSASModule::OnTicketBufferFull()
{
    Logf(sas::kLogPlain, 0, "Ticket buffer full - TILT TILT TILT - overload this virtual function.");
    return 0;
}

int TSASModule::MeterAdd(uint16_t id, uint64_t value, int game)
{
    // Both numbers are checked before the store is touched, so a bad one changes no meter. The
    // limits themselves are valid values.
    if (id > TSASStateStore::kMaxMeter || game < 0 || game > TSASStateStore::kMaxGame)
        return -1;
    // A full restricted cash-out books 0: nothing to add, nothing to report.
    if (value == 0)
        return 0;
    uint32_t refused = 0;
    const int result = mState.MeterAdd(id, value, game, &refused);
    if (result != 0) {
        uint64_t current = 0;
        // The refused meter comes back as game * 1000 + id: 3012 means meter 12 of game 3. Its
        // value is read just for the log line.
        mState.MeterGet(refused % 1000u, &current, static_cast<int>(refused / 1000u));
        Logf(sas::kLogError, 0, "SAS ERROR: Can not ADD value to meter(MeterID=%u, arMeters[]=%llu, ForValue=%llu).",
             refused, static_cast<unsigned long long>(current), static_cast<unsigned long long>(value));
        return result;
    }
    // The meters are booked before the hook runs, and the call waits until the main thread has run
    // it. Callers must therefore not hold a lock that the hook needs.
    if (!RunWaiting([this, id, value] { OnMeterIncrement(id, value); })) {
        Logf(sas::kLogWarn, 0, "SAS: counter %u not incremented by %llu: the station is closing", id,
             static_cast<unsigned long long>(value));
        return -3;
    }
    return 0;
}

int TSASModule::MeterReset(uint16_t id, int game)
{
    if (id > TSASStateStore::kMaxMeter || game < 0 || game > TSASStateStore::kMaxGame)
        return -1;
    mState.MeterSet(id, 0, game);
    // A refused hook is just logged and the result is still 0, unlike MeterAdd, which reports it
    // as -3. The host's meter is already 0 at this point.
    if (!RunWaiting([this, id, game] { OnMeterReset(id, game); }))
        Logf(sas::kLogWarn, 0, "SAS: counter %u of game %d not reset: the station is closing", id, game);
    return 0;
}

void TSASModule::ValidateHandpay(uint64_t paidCredits)
{
    // Done before the ticket checks, so the host sees the paid amount even when ticket validation
    // is off.
    SetHandpay(paidCredits, 0);
    if (!IsParamEqual("TICKET_VALIDATION", "1"))
        return;
    // A receipt needs all of these: receipts switched on, enhanced validation, and its
    // configuration received from the host. If one is missing, the handpay is counted in the
    // no-receipt meters.
    const bool receipts = IsParamEqual("TICKET_PRINT_HANDPAY_RECEIPT", "1") &&
                          IsParamEqual("TICKET_VALIDATION_TYPE", "ENHANCED") && mpValidationConfSet != nullptr &&
                          mpValidationConfSet->AsInt(0) == 1;
    // The engine gets the amount in cents as text: 250 credits at a credit value of 5 give "1250".
    if (receipts && mpTicketing) {
        mpTicketing->TicketEvent("validate handpay", "", "", std::to_string(paidCredits * mState.GetCreditValue()), "",
                                 "HANDPAY RECEIPT", 0);
        return;
    }
    // Receipts are configured but no ticketing engine runs. The no-receipt meters are left out
    // here, as they would count a handpay that belongs to the receipts.
    if (receipts) {
        // The receipt and its meters are the ticketing side's.
        Logf(sas::kLogInfo, 0, "SAS: handpay of %llu credits paid; its receipt is the ticketing side's",
             static_cast<unsigned long long>(paidCredits));
        return;
    }
    // Books the amount in cents and a count of 1, both for game 0, which is the machine itself. A
    // handpay of 0 adds nothing to the first meter but still raises the count.
    MeterAdd(SASMeterIds::HandpayNoReceiptCents, GetHandpayAmount() * mState.GetCreditValue(), 0);
    MeterAdd(SASMeterIds::HandpayNoReceiptCount, 1, 0);
}

void TSASModule::ResetHandpay()
{
    SetHandpay(0, 0);
}

int TSASModule::OnMeterIncrement(uint16_t id, uint64_t value)
{
    std::printf("Requested permanent increment for meter with ID=%d by %lu counts. - PLEASE OVERLOAD THIS FUNCTION\n",
                id, static_cast<unsigned long>(value));
    return 0;
}

int TSASModule::OnMeterReset(uint16_t id, int game)
{
    std::printf("Requested reset for meter with ID=%d of game %d. - PLEASE OVERLOAD THIS FUNCTION\n", id, game);
    return 0;
}

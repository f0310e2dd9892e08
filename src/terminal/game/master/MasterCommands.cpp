// Every request the station sends to the master besides the link's own polls: the queued and
// the synchronous command patterns and the operations built on them.
#include <XmlRpcValue.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "fwk/platform/TimeSource.h"
#include "game/bets/TStakeLimits.h"
#include "game/master/MasterLinkClient.h"

using XmlRpc::XmlRpcValue;
using masterlink::WaitOutcome;

namespace {

// Guards gAccessCode, which one thread may replace while another is building a command that
// carries it.
std::mutex gAccessCodeMutex;
std::string gAccessCode = "p7rw3qzt";   // the installation's value unless configured

// How long the operations built on Synchronous wait. It exceeds one default try of 2 seconds but
// not two, so after a first try that times out only part of a second one fits into the wait.
constexpr uint32_t kSyncWaitMs = 3000;
// The poll constants are the milliseconds SubmitAndWait sleeps between two looks at the command.
constexpr uint32_t kPollSlow = 10;
constexpr uint32_t kPollFast = 5;
constexpr size_t kSmsChars = 1024;

// setSize creates the slots first and the loop then fills them in the order given. Plain ints in
// the list become XmlRpcValue items by implicit conversion.
XmlRpcValue Array(std::initializer_list<XmlRpcValue> items)
{
    XmlRpcValue v;
    v.setSize(static_cast<int>(items.size()));
    int i = 0;
    for (const XmlRpcValue& item : items)
        v[i++] = item;
    return v;
}

// Lets StakeInt test the type beforehand, so that a wrong one raises BadStake and not the general
// exception of AsInt64.
bool IsInteger(const XmlRpcValue& v)
{
    return v.getType() == XmlRpcValue::TypeInt || v.getType() == XmlRpcValue::TypeLongLong;
}

// An integer item as 64 bits; anything else throws (the caller's exception answer).
int64_t AsInt64(const XmlRpcValue& v)
{
    if (v.getType() == XmlRpcValue::TypeInt)
        return static_cast<int>(v);
    if (v.getType() == XmlRpcValue::TypeLongLong)
        return static_cast<long long>(v);
    throw std::runtime_error("not an integer");
}

// Stricter than AsInt64: a 64-bit item is refused too, so no value is silently shortened to an
// int.
int AsInt(const XmlRpcValue& v)
{
    if (v.getType() != XmlRpcValue::TypeInt)
        throw std::runtime_error("not an integer");
    return static_cast<int>(v);
}

// Hands out a reference into v, so callers copy the text while the reply still exists.
const std::string& AsText(const XmlRpcValue& v)
{
    if (v.getType() != XmlRpcValue::TypeString)
        throw std::runtime_error("not a string");
    return static_cast<const std::string&>(v);
}

// Anything but an array counts as 0 items, so one length test in a reader also covers a reply of
// the wrong type.
int Size(const XmlRpcValue& v)
{
    return v.getType() == XmlRpcValue::TypeArray ? v.size() : 0;
}

// Parameters and the auto-delete flag are set before the command reaches the queue, so the link
// thread finds it complete at its first try.
MasterCommandPtr NewCommand(const char* method, const XmlRpcValue& params, bool autoDelete)
{
    auto command = std::make_shared<MasterCommand>(method);
    command->SetParams(params);
    command->SetAutoDelete(autoDelete);
    return command;
}

// Queued (fire and forget): 0 queued, -2 queue full, -1 no link or exception.
int Queue(MasterLinkClient* c, const char* method, const XmlRpcValue& params = XmlRpcValue())
{
    // Tested here because Enqueue locks the link's mutex without checking the pointer.
    if (!c)
        return -1;
    try {
        // The pointer is not kept, so nobody on this side can ask for the answer later. A 0 says
        // that the command was queued, not that the master received or accepted it.
        return masterlink::Enqueue(c, NewCommand(method, params, true));
    } catch (...) {
        return -1;
    }
}

// A synchronous call's outcome: with Done, result holds the answer when it could be copied.
struct SyncCall {
    WaitOutcome outcome = WaitOutcome::Error;
    // Stays false unless the outcome is Done and GetResult succeeded.
    bool copied = false;
    XmlRpcValue result;
};

// The two limits are independent: waitMs bounds how long the caller waits in total, timeoutSeconds
// bounds a single try on the link thread.
SyncCall RunSync(MasterLinkClient* c, const char* method, const XmlRpcValue& params, uint32_t waitMs,
                 uint32_t pollMs, double timeoutSeconds = MasterCommand::kDefaultTimeoutSeconds)
{
    SyncCall call;
    auto command = NewCommand(method, params, false);
    command->SetTimeout(timeoutSeconds);
    call.outcome = masterlink::SubmitAndWait(c, command, waitMs, pollMs);
    if (call.outcome == WaitOutcome::Done)
        call.copied = command->GetResult(call.result) == 0;
    return call;
}

bool Connected(MasterLinkClient* c) { return whclient_IsConnected(c); }

// What a synchronous operation answers when it cannot read an answer.
struct SyncCodes {
    // Callers fill these by position: {-2, -4, -1, -5} means -2 for a full queue, -4 for a
    // time-out, -1 for an exception and -5 for an answer without a usable result.
    int64_t queueFull, timedOut, exception, noResult;
};

// Runs a synchronous call and hands the copied answer to read; a reply item of an unexpected
// type (read throws) gives the exception code.
template <class F>
int64_t Synchronous(MasterLinkClient* c, const char* method, const XmlRpcValue& params, uint32_t pollMs,
                    const SyncCodes& k, F read)
{
    try {
        SyncCall call = RunSync(c, method, params, kSyncWaitMs, pollMs);
        switch (call.outcome) {
        case WaitOutcome::QueueFull: return k.queueFull;
        case WaitOutcome::TimedOut: return k.timedOut;
        case WaitOutcome::Error: return k.exception;
        case WaitOutcome::Done: break;
        }
        // A reply that is no array ends here, so read can index the items after testing only their
        // number.
        if (!call.copied || call.result.getType() != XmlRpcValue::TypeArray)
            return k.noResult;
        return read(call.result);
    } catch (...) {
        return k.exception;
    }
}

// reply[index] as an integer, the no-result code when the reply is shorter.
auto ItemAsInt(int index, int64_t noResult)
{
    // Both values are captured by copy because the lambda outlives this call. With index 1 and
    // code 0, a reply of one item gives 0 and a reply {5, 9} gives 9.
    return [index, noResult](const XmlRpcValue& r) { return Size(r) > index ? AsInt64(r[index]) : noResult; };
}

} // namespace

// ---- the two patterns ------------------------------------------------------------------------

namespace masterlink {

std::string AccessCode()
{
    std::lock_guard<std::mutex> lock(gAccessCodeMutex);
    return gAccessCode;
}

int Enqueue(MasterLinkClient* c, const MasterCommandPtr& command)
{
    try {
        {
            // The inner block releases the queue mutex before Nudge, so the link thread, once
            // woken, does not have to wait for this caller's lock.
            std::lock_guard<std::mutex> lock(c->queueMutex);
            // A full queue refuses the new command and leaves the waiting ones in place.
            if (c->queue.size() >= MasterLinkClient::kMaxQueued)
                return -2;
            c->queue.push_back(command);
        }
        // The link thread may be asleep until its next poll: the command goes out sooner.
        Nudge(c);
        return 0;
    } catch (...) {
        return -1;
    }
}

// Polls the command's flags until it is done, has failed or waitMs is over. A command that has
// used up its tries also comes back as TimedOut, without sitting out the rest of the wait. On the
// link thread the same outcome is returned at once and nothing is queued.
WaitOutcome SubmitAndWait(MasterLinkClient* c, const MasterCommandPtr& command, uint32_t waitMs, uint32_t pollMs)
{
    if (!c)
        return WaitOutcome::Error;
    // The link thread would wait for itself.
    if (std::this_thread::get_id() == c->mainThreadId.load())
        return WaitOutcome::TimedOut;
    // The wait counts from the submission: the command is in the queue, for anyone to see, only
    // after the time it started from was read.
    const uint32_t start = MyUtils::GetTicks();
    const int queued = Enqueue(c, command);
    if (queued == -2)
        return WaitOutcome::QueueFull;
    if (queued != 0)
        return WaitOutcome::Error;
    while (!command->IsDone()) {
        {
            std::lock_guard<std::mutex> lock(c->queueMutex);
            if (MyUtils::GetTicks() - start > waitMs || command->IsFailed()) {
                // Still queued or running: the link thread finishes it and lets it go; either way
                // the last holder frees it, exactly once.
                if (!command->IsDone())
                    command->SetAutoDelete(true);
                return WaitOutcome::TimedOut;
            }
        }
        // The queue mutex is already released here, so others can use the queue between two looks.
        // pollMs sets roughly how late a finished command is noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return WaitOutcome::Done;
}

} // namespace masterlink

// Commands already built hold their own copy of the code, so a change reaches only those built
// afterwards.
void whclient_SetAccessCode(const std::string& code)
{
    std::lock_guard<std::mutex> lock(gAccessCodeMutex);
    gAccessCode = code;
}

// ---- queued operations -----------------------------------------------------------------------

int whclient_GameStart(MasterLinkClient* c) { return Queue(c, "GameStart"); }
int whclient_PauseSA(MasterLinkClient* c) { return Queue(c, "PauseSA"); }
int whclient_ResumeSA(MasterLinkClient* c) { return Queue(c, "ResumeSA"); }
int whclient_RestartGame(MasterLinkClient* c) { return Queue(c, "RestartGame"); }
int whclient_ResetSA(MasterLinkClient* c) { return Queue(c, "ResetSA"); }
int whclient_OpenCylinder(MasterLinkClient* c) { return Queue(c, "OpenCylinder"); }
int whclient_CloseCylinder(MasterLinkClient* c) { return Queue(c, "CloseCylinder"); }
int whclient_StopCylinderDoor(MasterLinkClient* c) { return Queue(c, "StopCylinderDoor"); }
int whclient_RaiseDrum(MasterLinkClient* c) { return Queue(c, "RaiseDrum"); }
// XmlRpc++ sends each item of an array as a parameter of its own, so this request carries two
// ints. The default XmlRpcValue used by the requests without arguments is invalid and sends no
// parameters.
int whclient_StartBlow(MasterLinkClient* c, int a, int b) { return Queue(c, "StartBlow", Array({a, b})); }
int whclient_SetMotorSpeed(MasterLinkClient* c, int a, int b) { return Queue(c, "SetMotorSpeed", Array({a, b})); }
int whclient_SetMotorSpeedRaw(MasterLinkClient* c, int a, int b)
{
    return Queue(c, "SetMotorSpeedRaw", Array({a, b}));
}
// A value that is no array travels as the single parameter, so a lone int needs no Array around
// it.
int whclient_SetNextPhase(MasterLinkClient* c, int n) { return Queue(c, "SetNextPhase", XmlRpcValue(n)); }
int whclient_SetAfterGameFinishState(MasterLinkClient* c, int state)
{
    return Queue(c, "SetAfterGameFinishState", XmlRpcValue(state));
}
int whclient_FinishGame(MasterLinkClient* c, int n) { return Queue(c, "FinishGame", XmlRpcValue(n)); }
int whclient_ReverseSync(MasterLinkClient* c, int n) { return Queue(c, "ReverseSync", XmlRpcValue(n)); }
int whclient_GenerateStationEvent(MasterLinkClient* c, int event, int value)
{
    return Queue(c, "GenerateStationEvent", Array({event, value}));
}
int whclient_SetBetCreditStatus(MasterLinkClient* c, int a, int b)
{
    return Queue(c, "SetBetCreditStatus", Array({a, b}));
}

namespace {

// Keeps the order of the wins. Only the low 32 bits of a value are sent, so 4294967301 goes out as
// 5.
XmlRpcValue WinArray(const MasterWinValues& wins)
{
    XmlRpcValue v;
    v.setSize(static_cast<int>(wins.size()));
    for (size_t i = 0; i < wins.size(); ++i)
        v[static_cast<int>(i)] = static_cast<int>(static_cast<int32_t>(wins[i]));   // cut to 32 bits
    return v;
}

int QueueText(MasterLinkClient* c, const char* method, const char* format, va_list args)
{
    if (!c)
        return -1;
    if (!format)
        return -1;
    // vsnprintf writes at most 1023 characters and the terminator, so a longer message is cut and
    // still sent.
    char text[kSmsChars];
    std::vsnprintf(text, sizeof text, format, args);
    return Queue(c, method, XmlRpcValue(std::string(text)));
}

} // namespace

int whclient_RegisterWinValues(MasterLinkClient* c, const MasterWinValues& wins)
{
    if (!c)
        return -1;
    // WinArray allocates before Queue enters its own try block, so this one is needed to turn such
    // an exception into -1.
    try {
        return Queue(c, "RegisterWinValues", WinArray(wins));
    } catch (...) {
        return -1;
    }
}

int whclient_RegisterMultipleWinValues(MasterLinkClient* c, const std::vector<MasterWinValues>& list)
{
    if (!c)
        return -1;
    // With nothing to register no command is queued, so here 0 does not mean that something is on
    // its way.
    if (list.empty())
        return 0;
    try {
        XmlRpcValue v;
        v.setSize(static_cast<int>(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            v[static_cast<int>(i)] = WinArray(list[i]);
        return Queue(c, "RegisterMultipleWinValues", v);
    } catch (...) {
        return -1;
    }
}

// Takes the text as it is: percent signs have no meaning and the length limit of the printf forms
// does not apply.
int whclient_SendSMS(MasterLinkClient* c, const std::string& text) { return Queue(c, "SendSMS", XmlRpcValue(text)); }
int whclient_SendSMSInfo(MasterLinkClient* c, const std::string& text)
{
    return Queue(c, "SendSMSInfo", XmlRpcValue(text));
}
int whclient_SendSMSWarning(MasterLinkClient* c, const std::string& text)
{
    return Queue(c, "SendSMSWarning", XmlRpcValue(text));
}

// The printf forms: the text formatted into 1024 characters, then queued.
#define WHCLIENT_PRINTF_FORM(name, method)                             \
    int name(MasterLinkClient* c, const char* format, ...)             \
    {                                                                  \
        va_list args;                                                  \
        va_start(args, format);                                        \
        const int r = QueueText(c, method, format, args);              \
        va_end(args);                                                  \
        return r;                                                      \
    }
// These four differ only in the method name. The format is interpreted, so text that may contain
// percent signs has to be passed as an argument to "%s". The result is held in r so that va_end
// runs before the return.
WHCLIENT_PRINTF_FORM(whclient_SendSMSf, "SendSMS")
WHCLIENT_PRINTF_FORM(whclient_SendSMSInfof, "SendSMSInfo")
WHCLIENT_PRINTF_FORM(whclient_SendSMSWarningf, "SendSMSWarning")
WHCLIENT_PRINTF_FORM(whclient_SendSMSError, "SendSMSError")
#undef WHCLIENT_PRINTF_FORM

int whclient_SetDateTime(MasterLinkClient* c, int16_t a, int16_t b, int16_t cc, int16_t d, int16_t e)
{
    if (!c)
        return -1;
    // The order on the wire differs from the order of the arguments: a call with 1, 2, 3, 4, 5
    // sends 3, 4, 5, 2, 1 and then the access code.
    return Queue(c, "SetDateTime",
                 Array({int(cc), int(d), int(e), int(b), int(a), XmlRpcValue(masterlink::AccessCode())}));
}

int whclient_RunScriptDetach(MasterLinkClient* c, const std::string& command)
{
    // An empty command is refused with the same -1 as a missing link, before anything is queued.
    if (!c || command.empty())
        return -1;
    return Queue(c, "RunScriptDetach", Array({XmlRpcValue(command), XmlRpcValue(masterlink::AccessCode())}));
}

int whclient_RunScriptDetachWait(MasterLinkClient* c, const std::string& command, unsigned waitMs)
{
    if (!c || command.empty())
        return -1;
    try {
        const SyncCall call = RunSync(c, "RunScriptDetach",
                                      Array({XmlRpcValue(command), XmlRpcValue(masterlink::AccessCode())}), waitMs,
                                      kPollFast);
        // Only the outcome counts and the reply is not looked at: any answer without a fault gives
        // 0, whatever the script did. -6 covers both an elapsed wait and a command whose tries
        // have all failed.
        switch (call.outcome) {
        case WaitOutcome::Done: return 0;
        case WaitOutcome::QueueFull: return -2;
        case WaitOutcome::TimedOut: return -6;
        default: return -1;
        }
    } catch (...) {
        return -1;
    }
}

int whclient_IncCounters(MasterLinkClient* c, int counter, int value, bool wait)
{
    // Adding nothing succeeds before the link is even looked at, so a zero value gives 0 with a
    // null or disconnected link too.
    if (value == 0)
        return 0;
    if (!c)
        return -1;
    if (!Connected(c))
        return -3;
    // Without wait the result only tells whether the command was queued; with wait it is the first
    // item of the master's reply or one of the negative codes below.
    if (!wait)
        return Queue(c, "IncCounters", Array({counter, value}));
    return static_cast<int>(
        Synchronous(c, "IncCounters", Array({counter, value}), kPollSlow, {-2, -4, -1, -5}, ItemAsInt(0, -5)));
}

// ---- jackpot commands --------------------------------------------------------------------

namespace {

// Sets text only when the command was really queued. A disconnected link also gives 0 but leaves
// text as it was, so text is what tells the two cases apart.
int QueueJackpot(MasterLinkClient* c, const char* method, const XmlRpcValue& params, std::string& text)
{
    if (!c)
        return -1;
    if (!Connected(c))
        return 0;   // nothing sent
    try {
        // Enqueue is called directly, not through Queue, so that a full queue (-211) can be told
        // from other errors (-212).
        const int r = masterlink::Enqueue(c, NewCommand(method, params, true));
        if (r == -2)
            return -211;
        if (r != 0)
            return -212;
        text = "Command sent to master";
        return 0;
    } catch (...) {
        return -212;
    }
}

} // namespace

int whclient_jBet(MasterLinkClient* c, const std::string& jackpot, const std::string& client, int amount,
                  std::string& text)
{
    return QueueJackpot(c, "jBet", Array({XmlRpcValue(jackpot), XmlRpcValue(client), amount}), text);
}

int whclient_jOnOff(MasterLinkClient* c, const std::string& jackpot, int on, std::string& text)
{
    return QueueJackpot(c, "jOnOff", Array({XmlRpcValue(jackpot), on}), text);
}

int whclient_jReset(MasterLinkClient* c, const std::string& jackpot, std::string& text)
{
    // The one-item array reaches the master as a single parameter, just as a bare value would.
    return QueueJackpot(c, "jReset", Array({XmlRpcValue(jackpot)}), text);
}

int whclient_jSetToValue(MasterLinkClient* c, const std::string& jackpot, int value, std::string& text)
{
    return QueueJackpot(c, "jSetToValue", Array({XmlRpcValue(jackpot), value}), text);
}

// ---- synchronous operations --------------------------------------------------------------

int whclient_GameContinue(MasterLinkClient* c, int n)
{
    if (!c)
        return -1;
    // The connection is not asked for first, so a link that is down may show only as -6 once the
    // wait is over. A full queue gives -2, an exception -1 and a reply without a first item -5.
    return static_cast<int>(
        Synchronous(c, "GameContinue", XmlRpcValue(n), kPollSlow, {-2, -6, -1, -5}, ItemAsInt(0, -5)));
}

int64_t whclient_GetTimestamp(MasterLinkClient* c)
{
    if (!c)
        return -1;
    if (!Connected(c))
        return 0;
    // The time is the second item of the reply, kept in 64 bits. 0 stands for no time available:
    // not connected, timed out, or a reply with fewer than two items.
    return Synchronous(c, "GetTimestamp", XmlRpcValue(), kPollSlow, {-2, 0, -1, 0}, ItemAsInt(1, 0));
}

namespace {

// The codes of the calls that need a connected link and poll every 5 ms.
constexpr SyncCodes kQueryCodes{-5, -3, -6, -4};

// The -1 and -2 given here do not occur in kQueryCodes, which uses -3 to -6, so each way to fail
// keeps a code of its own.
template <class F>
int ConnectedQuery(MasterLinkClient* c, const char* method, F read)
{
    if (!c)
        return -1;
    if (!Connected(c))
        return -2;
    return static_cast<int>(Synchronous(c, method, XmlRpcValue(), kPollFast, kQueryCodes, read));
}

} // namespace

int whclient_GetDoubleZero(MasterLinkClient* c)
{
    return ConnectedQuery(c, "GetDoubleZero", [](const XmlRpcValue& r) -> int64_t {
        if (Size(r) < 1)
            return kQueryCodes.noResult;
        // Folding every nonzero value to 1 keeps the answer apart from the negative codes: 37 and
        // -1 both give 1.
        return AsInt64(r[0]) != 0 ? 1 : 0;
    });
}

int whclient_GetVideoStreamURL(MasterLinkClient* c, std::string& first, std::string& second)
{
    return ConnectedQuery(c, "GetVideoStreamURL", [&](const XmlRpcValue& r) -> int64_t {
        if (Size(r) < 2)
            return kQueryCodes.noResult;
        // Both items are read before either output is written. If the second is no string, AsText
        // throws and first and second keep their old contents.
        const std::string a = AsText(r[0]);
        const std::string b = AsText(r[1]);
        first = a;
        second = b;
        return 0;
    });
}

int whclient_GetParam(MasterLinkClient* c, const std::string& name, std::string& text)
{
    if (!c)
        return -1;
    return static_cast<int>(Synchronous(c, "GetParam", XmlRpcValue(name), kPollFast, {-2, -3, -1, -4},
                                        [&](const XmlRpcValue& r) -> int64_t {
                                            if (Size(r) < 1)
                                                return -4;
                                            // An integer parameter is returned as the function's
                                            // result and text stays untouched; a string goes into
                                            // text with 0 returned. An item of any other type
                                            // makes AsText throw, which gives -1.
                                            if (r[0].getType() == XmlRpcValue::TypeInt)
                                                return static_cast<int>(r[0]);
                                            text = AsText(r[0]);
                                            return 0;
                                        }));
}

namespace {

// Marks one malformed stake. As a type of its own it lets GetStakes skip that entry, while other
// exceptions still end the whole call.
struct BadStake {};

int64_t StakeInt(const XmlRpcValue& v)
{
    if (!IsInteger(v))
        throw BadStake{};
    return AsInt64(v);
}

// A member that may be missing (read as 0 or as an empty list).
const XmlRpcValue* Member(XmlRpcValue& item, const char* name)
{
    // The test has to come first: the non-const operator[] of an XML-RPC struct would insert the
    // missing name.
    if (!item.hasMember(name))
        return nullptr;
    return &item[name];
}

// A missing list is allowed and gives null, but a member of that name that is no array spoils the
// whole stake.
const XmlRpcValue* ListMember(XmlRpcValue& item, const char* name)
{
    const XmlRpcValue* v = Member(item, name);
    if (v && v->getType() != XmlRpcValue::TypeArray)
        throw BadStake{};
    return v;
}

int64_t IntMember(XmlRpcValue& item, const char* name)
{
    const XmlRpcValue* v = Member(item, name);
    return v ? StakeInt(*v) : 0;
}

TStakeLimits ParseStake(XmlRpcValue& item)
{
    if (item.getType() != XmlRpcValue::TypeStruct)
        throw BadStake{};
    TStakeLimits s;
    s.Clear();
    const XmlRpcValue* limits = ListMember(item, "limits");
    const XmlRpcValue* minimals = ListMember(item, "minimals");
    // Bet types count from 1 and the reply's lists from 0, so limits[0] becomes the limit of type
    // 1. Entries beyond the end of a short list become 0, and items after kBetTypes are ignored.
    for (int j = 0; j < TStakeLimits::kBetTypes; ++j) {
        s.SetLimit(j + 1, limits && limits->size() > j ? StakeInt((*limits)[j]) : 0);
        s.SetMinimal(j + 1, minimals && minimals->size() > j ? StakeInt((*minimals)[j]) : 0);
    }
    s.playboardMin = std::max<int64_t>(0, IntMember(item, "playboardMin"));
    // Negative numbers are raised to 0 before the cast, because -1 as an unsigned 64-bit value
    // would become the largest possible maximum.
    s.playboardMax = static_cast<uint64_t>(std::max<int64_t>(0, IntMember(item, "playboardMax")));
    s.maxBetsCount = static_cast<int32_t>(std::max<int64_t>(0, IntMember(item, "maxBetsCount")));
    s.maxWin = static_cast<uint64_t>(std::max<int64_t>(0, IntMember(item, "maxWin")));
    // Slots that the reply does not fill have to read as 0.
    s.chipValues.fill(0);
    if (const XmlRpcValue* chips = ListMember(item, "chipValues")) {
        // The smaller of the two counts keeps the loop inside both the reply and the fixed array.
        // A reply {5, -1} sets the first chip to 5 and the second to 0, and the rest stay 0.
        const int n = std::min(TStakeLimits::kChips, chips->size());
        for (int k = 0; k < n; ++k)
            s.chipValues[k] = static_cast<uint64_t>(std::max<int64_t>(0, StakeInt((*chips)[k])));
    }
    return s;
}

} // namespace

// Adds to list without clearing it, so a caller that wants only the fresh stakes passes an empty
// one.
int whclient_GetStakes(MasterLinkClient* c, std::vector<TStakeLimits>& list)
{
    if (!c)
        return -1;
    return static_cast<int>(Synchronous(c, "GetStakes", XmlRpcValue(), kPollFast, {-2, -3, -1, -4},
                                        [&](const XmlRpcValue& reply) -> int64_t {
                                            // The member lookups need a non-const item and the
                                            // reply is const, so the work is done on a copy.
                                            XmlRpcValue r = reply;
                                            for (int i = 0; i < r.size(); ++i) {
                                                try {
                                                    // ParseStake throws before push_back runs, so no
                                                    // half-read stake gets into the list. Skipped
                                                    // entries leave no gap: if entry 1 of 0, 1, 2 is
                                                    // malformed, the stakes 0 and 2 end up side by side.
                                                    list.push_back(ParseStake(r[i]));
                                                } catch (const BadStake&) {
                                                    std::printf("ERROR: Could not parse stake %d!\n", i);
                                                    std::fflush(stdout);
                                                }
                                            }
                                            // Skipped stakes do not change the result; 0 is
                                            // returned even if none could be parsed.
                                            return 0;
                                        }));
}

int whclient_jGamble(MasterLinkClient* c, const std::string& jackpot, const std::string& client, int a, int64_t b,
                     int& out, std::string& text)
{
    if (!c)
        return -1;
    // Nothing is sent, and out and text keep their values, although the result is 0.
    if (!Connected(c))
        return 0;
    const XmlRpcValue params =
        Array({XmlRpcValue(jackpot), XmlRpcValue(client), a, static_cast<int>(static_cast<int32_t>(b))});
    // The codes are -211 for a full queue, -200 for a time-out, -212 for an exception or an item
    // of the wrong type, and -210 for an answer with fewer than three items.
    return static_cast<int>(Synchronous(c, "jGamble", params, kPollSlow, {-211, -200, -212, -210},
                                        [&](const XmlRpcValue& r) -> int64_t {
                                            if (Size(r) < 3)
                                                return -210;
                                            // All three items are converted before text and out
                                            // are written, so a wrong type in the last one leaves
                                            // both as they were.
                                            const int result = AsInt(r[0]);
                                            const std::string t = AsText(r[1]);
                                            const int o = AsInt(r[2]);
                                            text = t;
                                            out = o;
                                            return result;
                                        }));
}

namespace {

// The texts of the script calls.
const char* const kScriptException = "!Error1!";
const char* const kScriptQueueFull = "!Error2!";
// Stands for an answer that could not be copied and also for a script reply that is too short or
// has a nonzero first item.
const char* const kScriptFailed = "!Error3!";
const char* const kScriptTimeout = "!timeout!";
// Marks a script that succeeded but whose reply has no text item.
const char* const kScriptNoData = "!NoData!";

// A text call (scripts, log history): the marker texts for every outcome but an answer, which
// read turns into the result; a reply that is no array or has items of the wrong type is "!Error1!".
template <class F>
std::string TextCall(MasterLinkClient* c, const char* method, const XmlRpcValue& params, unsigned waitMs,
                     double timeoutSeconds, F read)
{
    try {
        SyncCall call = RunSync(c, method, params, waitMs, kPollSlow, timeoutSeconds);
        switch (call.outcome) {
        case WaitOutcome::QueueFull: return kScriptQueueFull;
        case WaitOutcome::TimedOut: return kScriptTimeout;
        case WaitOutcome::Error: return kScriptException;
        case WaitOutcome::Done: break;
        }
        // This test precedes the type test so that a missing copy gives its own marker and is not
        // taken for a malformed reply.
        if (!call.copied)
            return kScriptFailed;
        if (call.result.getType() != XmlRpcValue::TypeArray)
            return kScriptException;
        return read(call.result);
    } catch (...) {
        return kScriptException;
    }
}

std::string Script(MasterLinkClient* c, const char* method, const std::string& command, unsigned waitMs)
{
    // The empty text means that nothing was sent; the failures after this point all give a marker
    // text.
    if (!c || command.empty())
        return {};
    const XmlRpcValue params = Array({XmlRpcValue(command), XmlRpcValue(masterlink::AccessCode())});
    // One try may last a second longer than the caller waits: a waitMs of 2500 gives 3.5 seconds.
    // A slow script is therefore not started a second time by a timed-out try while the caller is
    // still waiting.
    return TextCall(c, method, params, waitMs, 1.0 + waitMs / 1000.0, [](const XmlRpcValue& r) -> std::string {
        const int size = r.size();
        // Item 0 must be the int 0 and item 2 holds the text; item 1 only has to exist. So {0, 0,
        // "ok"} gives "ok", {0, 0} gives the no-data marker, and {1, 0, "ok"}, {0} or an empty
        // array give the failed marker.
        if (size > 0 && r[0].getType() != XmlRpcValue::TypeInt)
            return kScriptException;
        if (!(size > 1 && static_cast<int>(r[0]) == 0))
            return kScriptFailed;
        return size > 2 ? AsText(r[2]) : kScriptNoData;
    });
}

} // namespace

std::string whclient_RunScript(MasterLinkClient* c, const std::string& command, unsigned waitMs)
{
    return Script(c, "RunScript", command, waitMs);
}

std::string whclient_RunScriptUbuntu(MasterLinkClient* c, const std::string& command, unsigned waitMs)
{
    return Script(c, "RunScriptUbuntu", command, waitMs);
}

std::string whclient_PopLogHistory(MasterLinkClient* c, unsigned waitMs)
{
    if (!c)
        return {};
    // The division drops the fraction, so 2500 ms gives a try of 3.0 seconds, which still outlasts
    // the caller's wait.
    return TextCall(c, "PopLogHistory", XmlRpcValue(), waitMs, waitMs / 1000 + 1.0, [](const XmlRpcValue& r) {
        std::string text;
        // The pieces are joined in reply order without a separator, and an empty array gives an
        // empty text. One item that is no string makes AsText throw, so the text joined so far is
        // dropped and the exception marker returned.
        for (int i = 0; i < r.size(); ++i)
            text += AsText(r[i]);
        return text;
    });
}

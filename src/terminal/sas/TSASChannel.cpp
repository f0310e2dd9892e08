/*
 * Answers a host's SAS polls from one thread of its own, which takes messages off the link, works
 * out whom they address and sends back exceptions or the responder's answers. NextPoll supplies
 * the messages and tracks whether the link is up, and Run decides on the answer and passes it to
 * SendResponse, which keeps the timing window. An acknowledgement is not a message in itself: it
 * is read from what the host sends next, so Run often fetches one message ahead and carries it
 * into the next pass. Ticks, flags and answer counters are shared with other threads through
 * atomics and a mutex. Open starts the thread, and Close must stop it before settings change or
 * the object goes away.
 */
#include "sas/TSASChannel.h"

#include "fwk/base/TLogManager.h"
#include "fwk/platform/ThreadPriority.h"
#include "fwk/platform/TimeSource.h"
#include "sas/TSASModuleIF.h"
#include "sas/protocol/SASAnswers.h"

#include <algorithm>
#include <chrono>

namespace {
// Passed to the link when there is no module; it stays false, so closing is never requested
// through it.
const std::atomic<bool> kNeverClosing{false};
using Target = sas::TSASMessage::Target;
}

TSASChannel::TSASChannel(TSASModuleIF* module)
    : mpModule(module),
      mLink(mSettings, module != nullptr ? module->CloseFlag() : kNeverClosing),
      mpExceptions(std::make_unique<TSASExceptions>(module != nullptr ? module->GetExceptionStore() : nullptr)),
      mLastPollTick(MyUtils::GetTicks()),
      mLastAckTick(MyUtils::GetTicks())
{
}

TSASChannel::~TSASChannel()
{
    Close();
}

// The channel is closed before the setting changes because the running thread works with the link
// built on mSettings. It is reopened only if it was running before; the name is cut to 255
// characters.
void TSASChannel::SetPort(const std::string& name)
{
    const bool running = IsRunning();
    if (running)
        Close();
    mSettings.port = name.substr(0, 255);
    if (running)
        Open();
}

// Rates outside the list become 19200, which is also how 19200 itself is set: 14400 gives 19200,
// while 9600 stays 9600. As in SetPort, a running channel is closed around the change.
void TSASChannel::SetBaudRate(int rate)
{
    const bool running = IsRunning();
    if (running)
        Close();
    switch (rate) {
    case 300: case 600: case 1200: case 1800: case 2400: case 4800: case 9600:
    case 38400: case 57600: case 115200: case 230400:
        mSettings.baud = rate;
        break;
    default:
        mSettings.baud = 19200;
        break;
    }
    if (running)
        Open();
}

// Returns -4 without a module, which is what lets Run use mpModule unchecked. A second call while
// running changes nothing and returns 1.
int TSASChannel::Open()
{
    if (mpModule == nullptr)
        return -4;
    if (IsRunning())
        return 1;
    // Close leaves this flag set, so it has to be cleared before the thread starts or Run would
    // end at once.
    mStopChannel = false;
    mLink.Open();
    // Both ticks restart here so that IsCommunicationLost measures silence from the opening, not
    // from an earlier session.
    mLastPollTick = MyUtils::GetTicks();
    mLastAckTick = MyUtils::GetTicks();
    mThread = std::thread([this] { Run(); });
    return 1;
}

// May be called when nothing runs, as the destructor does. It must not be called from the channel
// thread, for instance out of a responder callback, because the thread would then join itself.
int TSASChannel::Close()
{
    mStopChannel = true;
    // The stop is requested before the join so that a wait inside the link can end; the link is
    // closed only after the join, when the thread no longer uses it.
    mLink.RequestStop();
    if (mThread.joinable())
        mThread.join();
    mLink.Close();
    return 1;
}

bool TSASChannel::Stopping() const
{
    return mStopChannel.load() || (mpModule != nullptr && mpModule->IsCloseRequested());
}

// Unsigned subtraction survives the wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32. A tick
// slightly ahead of now would give a huge value, such as 0xFFFFFFFE for 2 ms, so the upper half of
// the range counts as 0.
uint32_t TSASChannel::Since(uint32_t tick)
{
    const uint32_t elapsed = MyUtils::GetTicks() - tick;
    return elapsed >= 0x80000000u ? 0 : elapsed;
}

// Polls and acknowledgements are timed separately: a host that keeps polling but never
// acknowledges is reported as lost too.
bool TSASChannel::IsCommunicationLost() const
{
    return !mLink.IsUp() || Since(mLastPollTick.load()) > kLostMs || Since(mLastAckTick.load()) > kLostMs;
}

// Brings a link that is down up again on a sync poll or on traffic for another station. A poll for
// this station is not in the test, so it leaves the link down.
bool TSASChannel::TakeLinkUp(const sas::TSASMessage& message)
{
    const uint8_t a = mSettings.address;
    if (!message.IsGeneralPoll(a, Target::Other) && !message.IsLongPoll(a, Target::Other) && !message.IsSyncPoll())
        return false;
    mLink.SetUp(true);
    mGeneralPolls = 0;
    WatchCheck(message);
    Logf(sas::kLogInfo, 0, "SAS: the host polls again (%s)", message.HexDump().c_str());
    return true;
}

// Returns true only with a message Run should look at. False covers stopping, silence, an empty
// message and the message that brought the link up, so callers waiting for an acknowledgement must
// treat false as none received.
bool TSASChannel::NextPoll(sas::TSASMessage& poll)
{
    const uint8_t a = mSettings.address;
    if (!mLink.IsUp()) {
        while (!mLink.IsUp()) {
            if (Stopping())
                return false;
            if (mLink.WaitPoll(poll) == 0) {
                // No port: nothing can come until the channel is opened again.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            TakeLinkUp(poll);
        }
        // The message that brought the link up is for no one here.
        return false;
    }
    if (mLink.WaitPoll(poll) == 0) {
        // Silence while the link is up takes it down; the next call then stays in the loop above
        // until TakeLinkUp succeeds or the channel stops.
        mLink.SetUp(false);
        return false;
    }
    if (poll.Empty())
        return false;
    if (!mLink.IsUp()) {
        // The link went down while this message was awaited: the sync or the poll for another
        // station that ended the silence brings it up again at once (it is not lost).
        TakeLinkUp(poll);
        return false;
    }
    WatchCheck(poll);
    // Only polls for this station refresh the tick, so traffic for others does not hide that the
    // host has stopped polling here.
    if (poll.IsGeneralPoll(a, Target::This) || poll.IsLongPoll(a, Target::This))
        mLastPollTick = MyUtils::GetTicks();
    return true;
}

// Runs on incoming messages only, so an expiry is noticed with the next message, not at the moment
// it happens.
void TSASChannel::WatchCheck(const sas::TSASMessage& message)
{
    // Cancelling comes before the expiry check: an awaited poll that arrives late still stops its
    // timer and nothing is issued again.
    if (message.IsLongPoll(mSettings.address, Target::This)) {
        for (PollWatch& watch : mWatches)
            if (watch.poll == message.Code())
                watch.timer.Stop();
    }
    for (PollWatch& watch : mWatches) {
        if (!watch.timer.IsRunning() || !watch.timer.IsExpired())
            continue;
        // Stopped for every expired watch, so one expiry acts once. Exception 0x51 is queued again
        // only while the module still reports a handpay with both amount and type non-zero.
        watch.timer.Stop();
        if (watch.exception == 0x51 && mpModule != nullptr && mpModule->GetHandpayAmount() != 0 &&
            mpModule->GetHandpayType() != 0) {
            mpExceptions->AddException(0x51);
            Logf(sas::kLogError, 0,
                 "SAS poll for 0x%x was not received within %d ms. Another HAND_PAY_JACKPOT_IS_PENDING exception was "
                 "issued.",
                 watch.exception, static_cast<int>(kWatchMs));
        }
    }
}

// Another general poll for this station is not an acknowledgement, and the caller then puts the
// exception back.
bool TSASChannel::IsAckAfterGeneral(const sas::TSASMessage& next)
{
    const uint8_t a = mSettings.address;
    const bool ack = next.IsSyncPoll() || next.IsLongPoll(a, Target::This) || next.IsGeneralPoll(a, Target::Other) ||
                     next.IsLongPoll(a, Target::Other);
    if (ack)
        mLastAckTick = MyUtils::GetTicks();
    return ack;
}

// The same long poll code again means the host is repeating itself: after 0x10, another 0x10
// acknowledges nothing, while 0x11 does.
bool TSASChannel::IsAckAfterLong(const sas::TSASMessage& poll, const sas::TSASMessage& next)
{
    const uint8_t a = mSettings.address;
    const bool ack = next.IsSyncPoll() || next.IsGeneralPoll(a) ||
                     (next.IsLongPoll(a, Target::This) && next.Code() != poll.Code()) ||
                     next.IsLongPoll(a, Target::Other);
    if (ack)
        mLastAckTick = MyUtils::GetTicks();
    return ack;
}

SASAnswerTimes TSASChannel::AnswerTimes() const
{
    std::lock_guard<std::mutex> lock(mTimesMutex);
    return mTimes;
}

bool TSASChannel::IsBroadcastCommand(int code)
{
    switch (code) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08:
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x0E:
    case 0x7B: case 0x7C: case 0x7D: case 0x7F: case 0xAA:
        return true;
    default:
        return false;
    }
}

// Returns 1 only when the link reports the answer sent; an empty or late answer gives 0. Callers
// rely on this to decide whether an exception was really offered.
int TSASChannel::SendResponse(const sas::TSASMessage& poll, const sas::TSASMessage& answer)
{
    if (answer.Empty())
        return 0;
    const uint32_t t = Since(poll.endTick);
    if (t > mSettings.maxAnswerMs) {
        Logf(sas::kLogWarn, 0, "SAS Poll not sent (%s), because response time is (%d) - configured max_response_time(%d)",
             answer.HexDump().c_str(), static_cast<int>(t), static_cast<int>(mSettings.maxAnswerMs));
        std::lock_guard<std::mutex> lock(mTimesMutex);
        ++mTimes.late;
        return 0;
    }
    // Holds back an answer that is ready too early: with a minimum of 5 ms and 2 ms gone, it
    // sleeps 3 ms. The time is then measured again, so the statistics include the wait.
    if (t < mSettings.minAnswerDelayMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(mSettings.minAnswerDelayMs - t));
    const uint32_t at = Since(poll.endTick);
    if (sas::gTrace.load())
        Logf(sas::kLogTrace, 0, "SAS TX: %s (%u ms, %u ms after the poll) wake-up 0", answer.HexDump().c_str(),
             MyUtils::GetTicks(), at);
    const int sent = mLink.Send(answer, false);
    if (sent == 1) {
        std::lock_guard<std::mutex> lock(mTimesMutex);
        ++mTimes.sent;
        mTimes.maxMs = std::max(mTimes.maxMs, at);
        // Times beyond the table are counted in its last bucket, which keeps the index in range.
        ++mTimes.perMs[std::min<uint32_t>(at, SASAnswerTimes::kBuckets - 1)];
    }
    // A one-byte answer is compared with the watched exception codes; a match starts the timer
    // that WatchCheck later stops or lets expire.
    if (answer.Length() == 1) {
        for (PollWatch& watch : mWatches)
            if (watch.exception == answer.Data()[0])
                watch.timer.Start(kWatchMs);
    }
    return sent;
}

// Outside real-time mode, entries that only that mode can report are skipped until an ordinary one
// turns up. False means the store gave nothing, and Run then stays silent.
bool TSASChannel::TakeException(sas::ExceptionEntry& entry)
{
    if (!mpExceptions->GetException(entry, true))
        return false;
    // Taken off for good (0x88 leaves its reel stop for long poll 0x8F).
    while (!mRealTime.load() && sas::IsRealTimeOnlyException(entry.code))
        if (!mpExceptions->GetException(entry, true))
            return false;
    return true;
}

void TSASChannel::Run()
{
    if (!MyUtils::SetThisThread("SASChannel", MyUtils::ThreadClass::Latency))
        Logf(sas::kLogInfo, 0, "SAS: the channel runs at plain priority (the system refused a higher one)");
    sas::TSASMessage poll, next, answer;
    bool havePoll = false;
    ISASResponder* responder = mpModule->GetResponder();
    while (!Stopping()) {
        if (!havePoll && !NextPoll(poll)) {
            if (!mLink.IsOpen())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // Cleared before the message is handled; the branches that read ahead set it again, so
        // that a fetched message is neither lost nor handled twice.
        havePoll = false;
        const uint8_t a = mSettings.address;
        // Address 0 ends the thread; Close still joins it.
        if (a == 0)
            return;

        const bool forThis = poll.IsGeneralPoll(a, Target::This) || poll.IsLongPoll(a, Target::This);
        if (forThis && Since(poll.endTick) > mSettings.maxAnswerMs) {
            // Taken after the window: the host gave up on it already and will send it again.
            std::lock_guard<std::mutex> lock(mTimesMutex);
            ++mTimes.stale;
            if (sas::gTrace.load())
                Logf(sas::kLogTrace, 0, "SAS: poll taken %u ms after it came, not answered: %s", Since(poll.endTick),
                     poll.HexDump().c_str());
            continue;
        }

        if (poll.IsGeneralPoll(a, Target::This)) {
            sas::ExceptionEntry entry;
            if (!TakeException(entry))
                continue;
            if (mRealTime.load())
                sas::BuildRealTimeEventResponse(answer, a, entry.code, entry.data);
            else
                sas::BuildExceptionResponse(answer, entry.code);
            if (SendResponse(poll, answer) != 1) {
                // Never on the line: not an offer, and the host's next poll acknowledges nothing.
                mpExceptions->AddEntry(entry, true);
                continue;
            }
            ++mGeneralPolls;
            if (entry.code == 0) {
                // Nothing was offered: a host that keeps polling an idle station must not use up
                // the retries of the next exception.
                mGeneralPolls = 0;
            }
            // With 3 retries, the first and second unacknowledged offers are put back, but the
            // third makes the count 3, skips the wait and leaves the exception off the store.
            if (mGeneralPolls < mSettings.retries) {
                if (!NextPoll(next)) {
                    mpExceptions->AddEntry(entry, true);
                    continue;
                }
                if (IsAckAfterGeneral(next))
                    mGeneralPolls = 0;
                else
                    mpExceptions->AddEntry(entry, true);
                poll = next;
                havePoll = true;
            }
            continue;
        }

        const bool broadcast = poll.IsLongPoll(a, Target::Broadcast);
        if (poll.IsLongPoll(a, Target::This) || broadcast) {
            mGeneralPolls = 0;
            // A fragment the gap closed (a code not known, a poll shorter than its length) is
            // not answered, even when its last two bytes happen to be its CRC.
            if (!poll.IsComplete()) {
                if (sas::gTrace.load())
                    Logf(sas::kLogTrace, 0, "SAS: incomplete poll not answered: %s", poll.HexDump().c_str());
                continue;
            }
            const char type = poll.PollType();
            if (broadcast) {
                // Carried out when it is a command for the whole loop and its CRC holds; never
                // answered, not even with a negative acknowledge.
                if ((type == 'S' || type == 'M') && IsBroadcastCommand(poll.Code()) && poll.IsCrcOk() &&
                    responder != nullptr) {
                    answer.Clear();
                    responder->Answer(poll, answer, *this);
                } else if (sas::gTrace.load()) {
                    Logf(sas::kLogTrace, 0, "SAS: broadcast let go: %s", poll.HexDump().c_str());
                }
                continue;
            }
            if (mRealTime.load()) {
                sas::ExceptionEntry entry;
                // Looks first without removing, so codes 0 and 0x1F stay where they are and the
                // long poll gets its normal answer. Otherwise the event is sent in place of that
                // answer.
                if (mpExceptions->GetException(entry, false) && entry.code != 0 && entry.code != 0x1F) {
                    mpExceptions->GetException(entry, true);
                    sas::BuildRealTimeEventResponse(answer, a, entry.code, entry.data);
                    if (SendResponse(poll, answer) != 1) {
                        mpExceptions->AddEntry(entry, true);
                        continue;
                    }
                    if (!NextPoll(next)) {
                        mpExceptions->AddEntry(entry, true);
                        continue;
                    }
                    // An identical message counts as a repeat, so the event returns to the store;
                    // a different one leaves it removed.
                    if (next.Equals(poll))
                        mpExceptions->AddEntry(entry, true);
                    poll = next;
                    havePoll = true;
                    continue;
                }
            }
            if (type == 'R' || type == 'S') {
                answer.Clear();
                if (type == 'S' && !poll.IsCrcOk()) {
                    sas::BuildAckResponse(answer, sas::AckKind::Nack, a);
                    SendResponse(poll, answer);
                    continue;
                }
                if (responder != nullptr)
                    responder->Answer(poll, answer, *this);
                const bool sent = SendResponse(poll, answer) == 1;
                // AfterSend runs as soon as the answer is out, AfterAck only once the next message
                // proves the host took it. Work that depends on receipt therefore belongs in
                // AfterAck.
                if (sent && responder != nullptr)
                    responder->AfterSend(answer, *this);
                if (!NextPoll(next))
                    continue;
                if (sent && IsAckAfterLong(poll, next) && responder != nullptr)
                    responder->AfterAck(poll, *this);
                poll = next;
                havePoll = true;
                continue;
            }
            // Type M gets its answer without reading ahead, so neither AfterSend nor AfterAck is
            // called for it. A failed CRC gives a negative acknowledge and the responder is not
            // asked.
            if (type == 'M') {
                answer.Clear();
                if (!poll.IsCrcOk())
                    sas::BuildAckResponse(answer, sas::AckKind::Nack, a);
                else if (responder != nullptr)
                    responder->Answer(poll, answer, *this);
                SendResponse(poll, answer);
            }
            continue;   // a code the station does not know: no answer
        }
        // Sync poll, traffic for another station.
        mGeneralPolls = 0;
    }
}

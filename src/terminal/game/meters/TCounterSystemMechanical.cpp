// The cabinet's eight mechanical counters. Meter n (1..8) holds how much of its source meter has
// already been passed on to cabinet counter n; the poll passes on the difference and books it on
// meter n within the same transaction, so every unit is passed on once: the pulses and the
// master's central counters follow only when that transaction commits.
#include <algorithm>
#include <climits>
#include <ctime>

#include "fwk/app/TApplication.h"
#include "fwk/platform/TimeSource.h"
#include "game/devices/TSystemDevices.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystemDetail.h"

using namespace meters;

namespace {

constexpr int64_t kCounter8Jackpots = 101;

} // namespace

int TCounterSystem::MechanicalCountersPoll(CounterId /*id*/, int64_t /*counts*/, bool force)
{
    if (!mLoaded || IsDemo()) return 0;
    RunBooking([this, force](TGameDBSrv* p) { PollInTask(p, force); });
    return 0;
}

void TCounterSystem::OnMechanicalCounterTimer(wsfwk_sdl2::TTimedTaskHandler*, void*)
{
    if (!mLoaded || IsDemo()) return;
    // The poll is queued, never waited for: the timer runs on the main thread, which must go on
    // drawing and answering while the database is away. A poll still queued (the link is down) is
    // not joined by another one: it passes on everything due when it runs.
    const uint64_t queued = mQueuedPoll.load();
    if (queued != 0 && !mpDBManager->IsTaskFinished(queued)) return;
    // A new month or year starts its slots here too, so the totals of the new period read 0, not
    // what the slot counted the last time round, before anything is booked in it.
    std::tm now{};
    const std::time_t t = MyUtils::GetNow();
    localtime_r(&t, &now);
    const int32_t year = now.tm_year + 1900;
    const int32_t month = now.tm_mon + 1;
    const bool newPeriod = mMonthStarted.load() != year * 100 + month || mYearStarted.load() != year;
    mQueuedPoll = QueueBooking([this, year, month, newPeriod](TGameDBSrv* p) {
        if (newPeriod) StartPeriodsInTask(p, year, month);
        PollInTask(p, true);
    });
}

int64_t TCounterSystem::MeterInTask(TGameDBSrv* p, CounterId id, bool force)
{
    const int64_t known = mPending.Get(MakeCounterKey(id, 0));
    if (known != -1 && !force) return known;
    return ReadMeter(p, id, 0, nullptr, nullptr);
}

int64_t TCounterSystem::SumInTask(TGameDBSrv* p, std::initializer_list<CounterId> ids, bool force)
{
    int64_t sum = 0;
    for (CounterId id : ids) {
        const int64_t value = MeterInTask(p, id, force);
        if (value < 0) return -1;
        sum += value;
    }
    return sum;
}

void TCounterSystem::PollInTask(TGameDBSrv* p, bool force)
{
    // In demo mode nothing can be booked, so nothing that is passed on could be recorded.
    if (IsDemo()) return;
    PassOn(p, 1, MeterInTask(p, TotalIn, force), true);
    PassOn(p, 2, MeterInTask(p, TotalOut, force), true);
    PassOn(p, 3, MeterInTask(p, TotalBet, force), true);
    PassOn(p, 4, MeterInTask(p, TotalWin, force), true);
    PassOn(p, 5, MeterInTask(p, GamesPlayed, force), false);
    PassOn(p, 6, SumInTask(p, {ExternalDoorsOpen, DepositBoxDoorOpen}, force), false);
    PassOn(p, 7, SumInTask(p, {517, 519, 521, 523, 525}, force), true);

    const int64_t mode = mCounter8Mode.load();
    if (mode == kCounter8Jackpots) {
        PassOn(p, 8, SumInTask(p, {518, 520, 522, 524, 526}, force), true);
    } else if (mode >= 1 && mode <= 100) {
        // Meter 8 follows the bets in credits; the cabinet counter moves mode hundredths of a step
        // per credit, the hundredths left over carried to the next poll.
        const int64_t source = MeterInTask(p, TotalBet, force);
        const int64_t passed = MeterInTask(p, MechanicalCounter8, false);
        if (source < 0 || passed < 0) return;
        const int64_t delta = source - passed;
        if (delta <= 0) return;
        const int64_t total = delta * mode + mPending.Counter8Remainder(mCounter8Remainder.load());
        mPending.SetCounter8Remainder(total % 100);
        const int64_t pulses = total / 100;
        if (pulses > 0) {
            mPending.AfterCommit([this, pulses] { Pulse(8, pulses); });
            if (mCentralCounters.load() != 0)
                mPending.AfterCommit([this, pulses] { SendCentralCounter(8, pulses); });
        }
        BookMeter(p, MechanicalCounter8, delta, 0, +1, nullptr);
    }
}

void TCounterSystem::PassOn(TGameDBSrv* p, int32_t counter, int64_t source, bool toMaster)
{
    // A meter that could not be read is no value: that counter waits for the next poll.
    if (source < 0) return;
    const int64_t passed = MeterInTask(p, counter, false);
    if (passed < 0) return;
    const int64_t delta = source - passed;
    if (delta <= 0) return;
    mPending.AfterCommit([this, counter, delta] { Pulse(counter, delta); });
    if (toMaster && mCentralCounters.load() != 0)
        mPending.AfterCommit([this, counter, delta] { SendCentralCounter(counter, delta); });
    // Books meter n and its twins; the poll it runs passes on what is due on the counters after it.
    BookMeter(p, counter, delta, 0, +1, nullptr);
}

void TCounterSystem::Pulse(int32_t counter, int64_t pulses)
{
    if (mpSystemDevices) mpSystemDevices->IncrementMechanicalCounter(counter, pulses);
}

void TCounterSystem::SendCentralCounter(int32_t counter, int64_t value)
{
    // The master's counters on the current wheel; without a wheel there is nobody to tell. Its
    // answer does not matter: meter n has moved either way.
    wsfwk_sdl2::TApplication* app = mpApplication ? mpApplication : gApplication;
    auto* registry = app ? dynamic_cast<TRNGManager*>(app->FindModule("RNGManager1")) : nullptr;
    MasterLinkPtr link = registry ? registry->GetCurrentLink() : nullptr;
    if (!link) return;
    // The master counts in 32 bits: a larger amount goes in parts.
    while (value > 0) {
        const int part = static_cast<int>(std::min<int64_t>(value, INT_MAX));
        whclient_IncCounters(link.get(), counter, part, false);
        value -= part;
    }
}

/*
 * Passes exceptions to the open channel and carries hooks to the application's loop, queued or
 * waited for. The channel is looked up on each call; without one, exceptions are dropped and the
 * link counts as down. A live ScopedWaitGiveUp lends its flag to RunWaiting through a thread-local
 * pointer.
 */
#include "sas/TSASModuleIF.h"

#include "fwk/app/TApplication.h"
#include "sas/TSASChannel.h"
#include "sas/protocol/SASAnswers.h"

void TSASModuleIF::AddException(uint8_t code, const std::string& data)
{
    TSASChannel* channel = GetChannel();
    if (channel == nullptr)
        return;
    // With real-time reporting on, such a code falls through to the ordinary queue.
    if (sas::IsRealTimeOnlyException(code) && !channel->IsRealTimeReporting()) {
        // A host in ordinary mode never hears it; what it carries stays readable (0x8F).
        channel->Exceptions().NoteReelStop(data);
        return;
    }
    channel->Exceptions().AddException(code, data);
}

void TSASModuleIF::AckException(uint8_t code)
{
    if (TSASChannel* channel = GetChannel())
        channel->Exceptions().AckPriority(code);
}

bool TSASModuleIF::IsLinkDown()
{
    TSASChannel* channel = GetChannel();
    return channel == nullptr || channel->IsCommunicationLost();
}

void TSASModuleIF::SetRxTxLog(bool on)
{
    sas::gTrace = on;
}

void TSASModuleIF::RunQueued(std::function<void()> hook)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    // With no application there is no loop to defer to, so the hook runs inline on the calling
    // thread.
    if (app == nullptr) {
        hook();
        return;
    }
    app->Defer(std::move(hook));
}

namespace {
// The give-up flag of the calling thread's waiting hooks (ScopedWaitGiveUp).
thread_local const std::atomic<bool>* tSasWaitGiveUp = nullptr;
} // namespace

TSASModuleIF::ScopedWaitGiveUp::ScopedWaitGiveUp(const std::atomic<bool>* flag) : mPrevious(tSasWaitGiveUp)
{
    tSasWaitGiveUp = flag;
}

TSASModuleIF::ScopedWaitGiveUp::~ScopedWaitGiveUp()
{
    // Restoring the outer flag lets scopes nest, provided they end in reverse order on the same
    // thread.
    tSasWaitGiveUp = mPrevious;
}

bool TSASModuleIF::RunWaiting(std::function<void()> hook)
{
    wsfwk_sdl2::TApplication* app = GetApplication() != nullptr ? GetApplication() : gApplication;
    if (app == nullptr) {
        hook();
        return true;
    }
    // Read here on the calling thread and captured by value, so the predicate tests this caller's
    // flag whichever thread evaluates it.
    const std::atomic<bool>* giveUp = tSasWaitGiveUp;
    ++mWaitingHooks;
    const bool ran = giveUp == nullptr ? app->DeferWait(std::move(hook))
                                       : app->DeferWait(std::move(hook), [giveUp] { return giveUp->load(); });
    --mWaitingHooks;
    return ran;
}

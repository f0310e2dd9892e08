#pragma once
// The casino host interface as the rest of the station sees it: the module "SAS1". The SAS engine
// (channel, exception queue, responders) reaches the module only through this interface.
//
// Hooks run on the main thread, whichever thread asks for them, by one of two patterns:
// - queued (RunQueued): on the main thread at once, from another thread at the main loop's next
//   deferred-call step; the caller goes on and the hook's result is dropped;
// - waiting (RunWaiting): on the main thread at once, from another thread the caller waits until the
//   main loop has run it. Once closing has begun a waiting hook is refused before it is queued, and
//   one the main loop has not taken when closing begins is dropped with its caller told (false):
//   closing never waits for a SAS thread, and nothing is booked after its caller gave up. A worker
//   that is stopped on its own (TSASAFTEngine::Stop, often from the main thread, which then cannot
//   run the hook) gives up the same way through its stop flag (ScopedWaitGiveUp).
#include "fwk/app/TAppModule.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class ISASExceptionStore;
class ISASResponder;
class TSASChannel;
class TSASStateStore;

class TSASModuleIF : public wsfwk_sdl2::TAppModule {
public:
    ~TSASModuleIF() override = default;

    // Sets the close request: the channel's, the link's and the workers' loops end.
    void RequestClose() override { mCloseRequested = true; }
    bool IsCloseRequested() const { return mCloseRequested.load(); }
    const std::atomic<bool>& CloseFlag() const { return mCloseRequested; }

    // ---- what the SAS engine asks of the module ---------------------------------------------
    // Adds an exception at the back of the channel's queue; nothing while no channel exists.
    virtual void AddException(uint8_t code, const std::string& data = std::string());
    // Clears the pending mark of a priority exception; nothing while no channel exists.
    virtual void AckException(uint8_t code);
    // The open channel, null while not started.
    virtual TSASChannel* GetChannel() { return nullptr; }
    // Where the exception queue is kept between runs; null keeps nothing.
    virtual ISASExceptionStore* GetExceptionStore() { return nullptr; }
    // Answers the long polls; null answers none.
    virtual ISASResponder* GetResponder() { return nullptr; }
    // The values the host reads (meters, identity, denominations...); null when the module keeps
    // none.
    virtual TSASStateStore* GetStateStore() { return nullptr; }
    // The pending handpay (amount 0 and kind 0 when none); 1 cancelled credits, 2 jackpot.
    virtual uint64_t GetHandpayAmount() { return 0; }
    virtual int GetHandpayType() { return 0; }
    virtual bool IsLinkDown();
    // Switches the link's RX/TX trace ("sas rxtx 1" / "sas rxtx 0").
    virtual void SetRxTxLog(bool on);
    // The number of games implemented, the selected game and the enabled games (the station
    // reports none).
    virtual int GetNumberOfGames() { return 0; }
    virtual int GetSelectedGame() { return 0; }
    virtual int EnableGame(int /*game*/, bool /*enable*/) { return 0; }
    virtual void GetEnabledGames(std::vector<int>* /*games*/) {}

    // While it lives, the waiting hooks of the calling thread also give up once flag is set (a
    // hook the main loop has not taken yet is dropped and RunWaiting answers false).
    class ScopedWaitGiveUp {
    public:
        explicit ScopedWaitGiveUp(const std::atomic<bool>* flag);
        ~ScopedWaitGiveUp();
        ScopedWaitGiveUp(const ScopedWaitGiveUp&) = delete;
        ScopedWaitGiveUp& operator=(const ScopedWaitGiveUp&) = delete;

    private:
        const std::atomic<bool>* mPrevious;
    };
    // Waiting hooks handed to the main thread and not answered yet (diagnostics and tests).
    int WaitingHooks() const { return mWaitingHooks.load(); }

    // The paytable identifier the host reads (0x1F, and 0x53 through the station's game): set by
    // the load, read by the channel thread.
    std::string GetPaytableId() const
    {
        std::lock_guard<std::mutex> lock(mPaytableMutex);
        return mPaytableId;
    }
    void SetPaytableId(const std::string& id)
    {
        std::lock_guard<std::mutex> lock(mPaytableMutex);
        mPaytableId = id;
    }

protected:
    // A restart after a stop: the new channel's threads run again.
    void ClearCloseRequest() { mCloseRequested = false; }
    // The two hook patterns (above). RunWaiting answers false when the hook did not run.
    void RunQueued(std::function<void()> hook);
    bool RunWaiting(std::function<void()> hook);

private:
    mutable std::mutex mPaytableMutex;
    std::string mPaytableId = "000000";
    std::atomic<bool> mCloseRequested{false};
    std::atomic<int> mWaitingHooks{0};
};

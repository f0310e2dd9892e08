#pragma once
// The station's SAS module "SAS1": reports changes of critical parameters ("DBParameterChanged")
// to the casino host. Without a SAS link in this build the report is a log line.
//
// The system devices module loads it with the host link's port and timing (SASStartData) and starts
// it: Start opens the SAS channel on the port (through the serial seam) and writes "sas.status" and
// "sas.version"; Poll keeps "sas.status" up to date ("Link up", "Link down", "COM Error") and posts
// "SAS_LinkUp" and "SAS_LinkDown" when the link changes.
#include "sas/SASStartData.h"
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"

#include <memory>
#include <string>

class SharedStatusText;

class Tps2SAS : public TSASModule {
public:
    explicit Tps2SAS(TLocks* clientLocks = nullptr);
    ~Tps2SAS() override;

    // startData: a SASStartData, copied. -1 without one or for an address of 0 or above 127; a
    // communication time-out of 0 or from 200000 ms on becomes 5000.
    int32_t Load(void* startData) override;
    int32_t Unload() override;
    // (Re)starts the channel; writes the status files. 0, or -1 when the channel refused.
    int32_t Start() override;
    // Main thread, every pass of the main loop: the status file follows the port's state.
    int32_t Poll() override;
    int ReportedChanges() const { return mReportedChanges; }
    const SASStartData& GetStartData() const { return mStart; }
    bool IsPortOpen() { return GetChannel() != nullptr && GetChannel()->Link().IsOpen(); }

private:
    void OnCriticalParameterChanged(const std::string& name, void* data, void* user);

    wsfwk_sdl2::TAppModule* mpMoneyAcceptor = nullptr;
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
    std::unique_ptr<SharedStatusText> mpStatus;
    void WriteStatus(const std::string& file, const std::string& text);

    int mReportedChanges = 0;
    bool mListening = false;
    SASStartData mStart;
    bool mLoaded = false;
    bool mLinkUp = false;
    std::string mStatus;       // "sas.status" as written last
    std::string mVerDir;
};

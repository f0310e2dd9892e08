#pragma once
// The station's SAS module "SAS1": reports changes of critical parameters ("DBParameterChanged")
// to the casino host. Without a SAS link in this build the report is a log line.
#include "sas/TSASModule.h"

#include <memory>
#include <string>

class SharedStatusText;

class Tps2SAS : public TSASModule {
public:
    explicit Tps2SAS(TLocks* clientLocks = nullptr);
    ~Tps2SAS() override;

    int32_t Load(void* startData) override;
    int32_t Unload() override;
    int ReportedChanges() const { return mReportedChanges; }

private:
    void OnCriticalParameterChanged(const std::string& name, void* data, void* user);

    wsfwk_sdl2::TAppModule* mpMoneyAcceptor = nullptr;
    wsfwk_sdl2::TAppModule* mpGameClient = nullptr;
    std::unique_ptr<SharedStatusText> mpStatus;
    int mReportedChanges = 0;
    bool mListening = false;
};

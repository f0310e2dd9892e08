#pragma once
// The station's SAS module "SAS1": the base module with the station's port choice ("AUTO" takes
// the first candidate line that opens) and its report of critical parameter changes
// ("DBParameterChanged") to the casino host (a log line until the host reads them).
//
// The system devices module loads it with the host link's port and timing (SASStartData), starts
// it and polls it: the base writes "sas.status" / "sas.version" and posts "SAS_LinkUp" and
// "SAS_LinkDown" when the link changes.
#include "sas/TSASChannel.h"
#include "sas/TSASModule.h"

#include <string>

class TStationSAS : public TSASModule {
public:
    explicit TStationSAS(TLocks* clientLocks = nullptr);
    ~TStationSAS() override;

    int32_t Unload() override;
    int ReportedChanges() const { return mReportedChanges; }
    bool IsPortOpen() { return GetChannel() != nullptr && GetChannel()->Link().IsOpen(); }

protected:
    std::string ChannelPort() override;

private:
    void OnCriticalParameterChanged(const std::string& name, void* data, void* user);

    int mReportedChanges = 0;
    bool mListening = false;
};

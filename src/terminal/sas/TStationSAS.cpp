#include "sas/TStationSAS.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/SerialPort.h"
#include "sas/TSASChannel.h"

#include <unistd.h>

TStationSAS::TStationSAS(TLocks* clientLocks) : TSASModule(clientLocks)
{
    // Listening starts with construction: a critical change made while the station starts is
    // reported too.
    if (gApplication != nullptr) {
        gApplication->AddActionListener(
            "DBParameterChanged",
            new wsfwk_sdl2::TahMemberLarge<TStationSAS>(this, &TStationSAS::OnCriticalParameterChanged, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        mListening = true;
    }
}

TStationSAS::~TStationSAS()
{
    RequestClose();
    Stop();
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

std::string TStationSAS::ChannelPort()
{
    std::string port = mStart.port;
    std::string error;
    switch (MyUtils::ClassifyPortText(port)) {
    case MyUtils::PortTextKind::Path:
        return port;
    case MyUtils::PortTextKind::Auto:
        // The first candidate that opens is the line.
        for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts({"/dev/ttyS0", "/dev/ttyUSB1"})) {
            const int fd = MyUtils::SerialPorts().Open(candidate, static_cast<int>(mStart.portSpeed), &error);
            if (fd >= 0) {
                ::close(fd);
                return candidate;
            }
        }
        if (error.empty())
            error = "no port to try";
        break;
    default:
        error = "not AUTO or a path under /dev/";
        break;
    }
    Logf(LOG_ERROR, 0, "SAS: port \"%s\" not opened: %s", mStart.port, error.c_str());
    return std::string();
}

int32_t TStationSAS::Unload()
{
    TSASModule::Unload();
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    mListening = false;
    return 0;
}

void TStationSAS::OnCriticalParameterChanged(const std::string& /*name*/, void* data, void* /*user*/)
{
    auto* param = static_cast<wsfwk_sdl2::TAppParam*>(data);
    if (param == nullptr)
        return;
    ++mReportedChanges;
    Logf(LOG_INFO, 0, "SAS: critical parameter %s changed (no host link to report it to)", param->GetName().c_str());
}

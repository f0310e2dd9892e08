/*
 * Ties the SAS channel to the station: it settles which serial port to use, passes the timing on
 * to the channel and turns the channel's state into status files and application actions. Load
 * must accept the start data first, because Start and Poll do nothing until it has. Start fills
 * the channel settings before the base class starts the channel, then polls once; later polls
 * compare the link with the state remembered from the pass before. The parameter listener is
 * independent of this and lives from construction to Unload or destruction.
 */
#include "sas/Tps2SAS.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/SharedStatusText.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/SerialPort.h"
#include "fwk/platform/StatusFileWriter.h"
#include "sas/TSASChannel.h"

#include <unistd.h>

Tps2SAS::Tps2SAS(TLocks* clientLocks) : TSASModule(clientLocks), mpStatus(std::make_unique<SharedStatusText>(false))
{
    // Listening starts with construction: a critical change made while the station starts is
    // reported too.
    if (gApplication != nullptr) {
        gApplication->AddActionListener(
            "DBParameterChanged",
            new wsfwk_sdl2::TahMemberLarge<Tps2SAS>(this, &Tps2SAS::OnCriticalParameterChanged, nullptr),
            wsfwk_sdl2::AHT_MAIN);
        mListening = true;
    }
}

Tps2SAS::~Tps2SAS()
{
    // The module is closed and stopped before its listeners are removed. After an Unload
    // mListening is false and the removal is skipped.
    RequestClose();
    Stop();
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

int32_t Tps2SAS::Load(void* startData)
{
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        mpMoneyAcceptor = app->FindModule("MoneyAcceptor1");
        mpGameClient = app->FindModule("GameClient1");
    }
    const auto* data = static_cast<const SASStartData*>(startData);
    if (data == nullptr || data->address == 0 || data->address > 127) {
        Logf(LOG_ERROR, 0, "SAS: not loaded: %s", data == nullptr ? "no start data" : "station address outside 1..127");
        return -1;
    }
    // The data is copied, so the caller's structure need not outlive this call. The forced
    // terminator keeps Start from reading past the array when the port text fills it completely.
    mStart = *data;
    mStart.port[sizeof mStart.port - 1] = '\0';
    if (mStart.commTimeoutMs <= 0 || mStart.commTimeoutMs >= 200000)
        mStart.commTimeoutMs = 5000;
    mLoaded = true;
    return TSASModule::Load(startData);
}

int32_t Tps2SAS::Start()
{
    if (!mLoaded)
        return 0;
    wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication;
    const std::string oldGames = app != nullptr ? app->ReadTextParam("OldGamesDir") : std::string();
    // With OldGamesDir set to "/games" the status files go to "/games/VER"; without it they go to
    // "VER" below the working directory.
    mVerDir = oldGames.empty() ? std::string("VER") : oldGames + "/VER";
    SetStoreDirectory(oldGames.empty() ? std::string(".") : oldGames);
    std::string port = mStart.port;
    std::string error;
    // A path is taken as it stands, AUTO tries the candidates, and anything else leaves the port
    // empty with a reason in error.
    switch (MyUtils::ClassifyPortText(port)) {
    case MyUtils::PortTextKind::Path:
        break;
    case MyUtils::PortTextKind::Auto: {
        // The first candidate that opens is the line.
        std::string found;
        for (const std::string& candidate : MyUtils::SerialPorts().AutoPorts({"/dev/ttyS0", "/dev/ttyUSB1"})) {
            const int fd = MyUtils::SerialPorts().Open(candidate, static_cast<int>(mStart.portSpeed), &error);
            // The open is only a test: the descriptor is closed at once so that the channel can
            // open the port itself. A failed earlier candidate may leave text in error, which does
            // no harm because error is logged only when port is empty.
            if (fd >= 0) {
                ::close(fd);
                found = candidate;
                break;
            }
        }
        // An error from a failed open is kept, as it says more than this general text.
        if (found.empty() && error.empty())
            error = "no port to try";
        port = found;
        break;
    }
    default:
        error = "not AUTO or a path under /dev/";
        port.clear();
        break;
    }
    // The settings must be complete before TSASModule::Start below. A response time-out of 0 or
    // less leaves the channel's own maxAnswerMs in place.
    mChannelSettings.port = port;
    mChannelSettings.address = mStart.address;
    mChannelSettings.baud = static_cast<int>(mStart.portSpeed);
    mChannelSettings.linkDownMs = static_cast<uint32_t>(mStart.commTimeoutMs);
    if (mStart.responseTimeoutMs > 0)
        mChannelSettings.maxAnswerMs = static_cast<uint32_t>(mStart.responseTimeoutMs);
    if (port.empty())
        Logf(LOG_ERROR, 0, "SAS: port \"%s\" not opened: %s", mStart.port, error.c_str());
    const int32_t result = TSASModule::Start();
    WriteStatus("sas.version", "SAS 6.0.2");
    // Forgetting the last text makes the Poll below write "sas.status" even when a restart ends in
    // the same state as before.
    mStatus.clear();
    Poll();
    return result;
}

int32_t Tps2SAS::Poll()
{
    if (!mLoaded)
        return 0;
    TSASChannel* channel = GetChannel();
    const bool open = channel != nullptr && channel->Link().IsOpen();
    const bool up = open && channel->Link().IsUp();
    WriteStatus("sas.status", !open ? "COM Error" : up ? "Link up" : "Link down");
    // Only a change is logged and posted. mLinkUp begins as false, so a link that is down from the
    // start posts nothing, and a port that closes while the link was up counts as link down.
    if (up != mLinkUp) {
        mLinkUp = up;
        Logf(LOG_INFO, 0, "SAS: link %s", up ? "up" : "down");
        if (wsfwk_sdl2::TApplication* app = GetApplication() ? GetApplication() : gApplication)
            app->PostAction(up ? "SAS_LinkUp" : "SAS_LinkDown");
    }
    return 0;
}

void Tps2SAS::WriteStatus(const std::string& file, const std::string& text)
{
    // The poll runs every pass of the main loop: only a change is written.
    if (file == "sas.status") {
        if (text == mStatus)
            return;
        mStatus = text;
    }
    MyUtils::StatusFiles().Write(mVerDir, file, text);
}

int32_t Tps2SAS::Unload()
{
    TSASModule::Unload();
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    // Cleared so that the destructor does not remove the listeners a second time.
    mListening = false;
    return 0;
}

void Tps2SAS::OnCriticalParameterChanged(const std::string& /*name*/, void* data, void* /*user*/)
{
    // The action passes its subject as an untyped pointer, so this handler relies on
    // "DBParameterChanged" carrying a TAppParam. A null one is neither counted nor logged.
    auto* param = static_cast<wsfwk_sdl2::TAppParam*>(data);
    if (param == nullptr)
        return;
    ++mReportedChanges;
    Logf(LOG_INFO, 0, "SAS: critical parameter %s changed (no host link to report it to)", param->GetName().c_str());
}

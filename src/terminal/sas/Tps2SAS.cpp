#include "sas/Tps2SAS.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/SharedStatusText.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"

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
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
}

int32_t Tps2SAS::Load(void* startData)
{
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        mpMoneyAcceptor = app->FindModule("MoneyAcceptor1");
        mpGameClient = app->FindModule("GameClient1");
    }
    return TSASModule::Load(startData);
}

int32_t Tps2SAS::Unload()
{
    if (mListening && gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    mListening = false;
    return 0;
}

void Tps2SAS::OnCriticalParameterChanged(const std::string& /*name*/, void* data, void* /*user*/)
{
    auto* param = static_cast<wsfwk_sdl2::TAppParam*>(data);
    if (param == nullptr)
        return;
    ++mReportedChanges;
    Logf(LOG_INFO, 0, "SAS: critical parameter %s changed (no host link to report it to)", param->GetName().c_str());
}

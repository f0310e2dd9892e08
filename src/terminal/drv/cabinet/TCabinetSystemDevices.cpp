#include "drv/cabinet/TCabinetSystemDevices.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TAppParam.h"

namespace {
constexpr int kStation = 8;
}

int32_t TCabinetSystemDevices::Load(void* /*startData*/)
{
    Logf(LOG_INFO, 0, "SystemDevices: no I/O board in this build; doors read closed");
    mBoardType = "NONE";
    mBoardStatus = "NONE";
    // The money acceptor follows the board; the SAS module only when a host link is configured.
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        if (wsfwk_sdl2::TAppModule* acceptor = app->FindModule("MoneyAcceptor1"))
            acceptor->Load(nullptr);
        if (app->ReadTextParam("ONLINE_SYSTEM_TYPE").empty())
            Logf(LOG_INFO, 0, "SystemDevices: no casino host link configured");
        else if (wsfwk_sdl2::TAppModule* sas = app->FindModule("SAS1"))
            sas->Load(nullptr);
    }
    return 0;
}

int32_t TCabinetSystemDevices::Start() { return 0; }

int32_t TCabinetSystemDevices::Poll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDoors;
}

int32_t TCabinetSystemDevices::Ioctl(uint32_t /*code*/, uint64_t /*data*/) { return 0; }

int32_t TCabinetSystemDevices::ClearMechanicalCounters(int32_t counter)
{
    if (counter < 0 || counter >= kCounterCount)
        return -1;
    const std::string name = "MCNT_" + std::to_string(counter) + "_CTG";
    if (wsfwk_sdl2::TApplication* app = GetApplication()) {
        if (wsfwk_sdl2::TAppParam* param = app->CreateParam(name, "0", kStation, "", ""))
            param->Save(wsfwk_sdl2::TAppParam::SAVE_LOGGED);
    }
    Logf(LOG_INFO, 0, "Mechanical counter %d: counts to go cleared", counter);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mCounts[static_cast<size_t>(counter)] = 0;
    }
    return -3;
}

int32_t TCabinetSystemDevices::GetDoorStatus(bool /*onlyMonitored*/) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDoors;
}

int64_t TCabinetSystemDevices::GetCounterCount(int32_t counter) const
{
    if (counter < 0 || counter >= kCounterCount)
        return 0;
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounts[static_cast<size_t>(counter)];
}

int32_t TCabinetSystemDevices::IncrementMechanicalCounter(int32_t counter, int64_t pulses)
{
    if (counter < 1 || counter > kCounterCount || pulses < 0)
        return -1;
    std::lock_guard<std::mutex> lock(mMutex);
    mCounts[static_cast<size_t>(counter - 1)] += pulses;
    return 0;
}

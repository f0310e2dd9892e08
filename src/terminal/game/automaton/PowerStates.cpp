// Power and service states: entered between rounds when the master announces a shutdown, a
// restart, reduced power, its database service or the money collection. The shutdown and the two
// restarts end the station; the four waiting states go back to the new-game state once their code
// is gone. Every command runs through the command seam; the waits run on the time seam.
#include "fwk/app/TApplication.h"
#include "fwk/base/TimeUtils.h"
#include "fwk/platform/CommandRunner.h"
#include "fwk/platform/TimeSource.h"
#include "game/automaton/RoundStates.h"
#include "game/automaton/TGameSA.h"

namespace {
constexpr int32_t kPower = TGameSA::kRoundLog;
constexpr int32_t kEscapeKey = 27;
} // namespace

void TPowerState::RunPower(const std::vector<std::string>& argv, bool detached, unsigned delayMs)
{
    if (argv.empty())
        return;
    MyUtils::Commands().RunPowerCommand(argv, detached, delayMs);
}

void TPowerState::ScheduleReboot()
{
    const PowerCommands& commands = SA().GetPowerCommands();
    RunPower(commands.delayedReboot, true);
    RunPower(commands.interfaceDown, true, 1000);
}

bool TPowerState::Waiting()
{
    if (mWaitMs == 0)
        return false;
    uint32_t stamp = mWaitStart;
    if (!MyUtils::TimeElapsed(stamp, mWaitMs, false))
        return true;
    mWaitMs = 0;
    return false;
}

void TPowerState::WaitFor(uint32_t ms)
{
    mWaitStart = MyUtils::GetTicks();
    mWaitMs = ms;
}

// ---- Shutdown (106) ----------------------------------------------------------------------------

int32_t TStateShutdown::OnEnter()
{
    SetIdf(100, "ShutdownRaravize");
    TGameSA::Post("SAPowerShutdownRaravizeEnter");
    SA().RoundLog(kPower, SA().GetGameId(), "PowerShutdown on master. Powering off playboard now.");
    SA().StorePowerState("SHUTDOWN_RARAVIZE");
    return 0;
}

int32_t TStateShutdown::OnExecute()
{
    // At the third execution, about 0.9 s after entry; the state then stays, doing nothing, until
    // the machine is off.
    if (Executions() != 3)
        return 0;
    const PowerCommands& commands = SA().GetPowerCommands();
    RunPower(commands.shutdownScript, true);
    RunPower(commands.powerOff, true);
    RunPower(commands.interfaceDown, true, 1000);
    return 0;
}

// ---- Restart (100) -----------------------------------------------------------------------------

int32_t TStateRestart::OnEnter()
{
    SetIdf(101, "RestartRaravize");
    TGameSA::Post("SAPowerRestartRaravizeEnter");
    SA().RoundLog(kPower, SA().GetGameId(), "PowerRestart on master. Restarting playboard after about 60 secs...");
    SA().StorePowerState("RESTART_RARAVIZE");
    SA().DisconnectDatabase();
    return 0;
}

int32_t TStateRestart::OnExecute()
{
    if (Waiting())
        return 0;
    if (mRestartCheckPending) {
        // The rest of the third step, after its 5 s wait.
        mRestartCheckPending = false;
        if (SA().IsLinkConnected())
            RunPower(SA().GetPowerCommands().restartScript, true);
        return 0;
    }
    ++mSteps;
    ScheduleReboot();
    if (mSteps == 2) {
        WaitFor(60000);
    } else if (mSteps == 3) {
        WaitFor(5000);
        mRestartCheckPending = true;
    } else if (mSteps > 24) {
        RunPower(SA().GetPowerCommands().restartScript, true);
    }
    return 0;
}

// ---- RestartPlaystation (101) ------------------------------------------------------------------

int32_t TStateRestartPlaystation::OnEnter()
{
    SetIdf(102, "RestartStation");
    TGameSA::Post("SAPowerRestartPlaystationEnter");
    SA().RoundLog(kPower, SA().GetGameId(), "Restarting  playboard...");
    SA().StorePowerState("RESTART_STATION");
    return 0;
}

int32_t TStateRestartPlaystation::OnExecute()
{
    ScheduleReboot();
    // Escape makes the application quit at once.
    if (gApplication)
        gApplication->PushKeyEvent(true, kEscapeKey, 0);
    return 0;
}

// ---- PowerSave1 (102) --------------------------------------------------------------------------

int32_t TStatePowerSave1::OnEnter()
{
    SetIdf(103, "PowerSave1");
    SA().StorePowerState("POWER_SAVE1");
    return 0;
}

int32_t TStatePowerSave1::OnExecute()
{
    if (SA().MasterPhase() != 102)
        SA().Back();
    return 0;
}

// ---- PowerSave2 (103) --------------------------------------------------------------------------

int32_t TStatePowerSave2::OnEnter()
{
    SetIdf(104, "PowerSave2");
    SA().StorePowerState("POWER_LOST_RUNNING_ON_UPS");
    TGameSA::Post("SAPowerPowerSave2Enter");
    return 0;
}

int32_t TStatePowerSave2::OnExecute()
{
    if (SA().MasterPhase() != 103)
        SA().Back();
    return 0;
}

int32_t TStatePowerSave2::OnExit()
{
    TGameSA::Post("SAPowerPowerSave2Exit");
    return 0;
}

// ---- RegularDBService (110) --------------------------------------------------------------------

int32_t TStateRegularDBService::OnEnter()
{
    SetIdf(105, "RegularDBService");
    TGameSA::Post("SAEnterRegularDBService");
    SA().RoundLog(kPower, SA().GetGameId(), "Regular DBService on wheelhost. Waiting...");
    return 0;
}

int32_t TStateRegularDBService::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnRegularDBService");
    if (SA().MasterPhase() != 110)
        SA().Back();
    return 0;
}

int32_t TStateRegularDBService::OnExit()
{
    TGameSA::Post("SAExitRegularDBService");
    SA().RoundLog(kPower, SA().GetGameId(), "Regular DBService on wheelhost completed.");
    return 0;
}

// ---- MoneyCollect (120, 121) -------------------------------------------------------------------

int32_t TStateMoneyCollect::OnEnter()
{
    SetIdf(106, "MoneyCollect");
    TGameSA::Post("SAEnterMoneyCollect");
    SA().RoundLog(kPower, SA().GetGameId(), "Money Collect mode. Waiting...");
    return 0;
}

int32_t TStateMoneyCollect::OnExecute()
{
    if (ReminderDue())
        TGameSA::Post("SAOnMoneyCollect");
    // 40: the master is finishing a game; the collection goes on.
    if (SA().MasterPhase() != 120 && SA().MasterPhase() != 121 && SA().MasterPhase() != 40)
        SA().Back();
    return 0;
}

int32_t TStateMoneyCollect::OnExit()
{
    TGameSA::Post("SAExitMoneyCollect");
    SA().RoundLog(kPower, SA().GetGameId(), "Money Collect mode completed. Returning to game.");
    return 0;
}

// The wheel's service commands from the database's command queue: each is passed to the wheel
// master on the current wheel's link. The log says "sent" only when the link took the call.
#include "app/TRaravizeStandaloneApp.h"

#include "app/TSystemGUI.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"

#include <functional>

namespace {

// The station's service and command lines.
constexpr int32_t kCommandLogLevel = 2561;

struct WheelCommand {
    const char* name;
    std::function<int(MasterLinkClient*)> send;
};

const std::vector<WheelCommand>& WheelCommands()
{
    static const std::vector<WheelCommand> commands = {
        {"RAISE_DRUM", [](MasterLinkClient* link) { return whclient_RaiseDrum(link); }},
        {"BLOW", [](MasterLinkClient* link) { return whclient_StartBlow(link, 2000, 255); }},
        {"GAME_PAUSE", [](MasterLinkClient* link) { return whclient_PauseSA(link); }},
        {"GAME_RESUME", [](MasterLinkClient* link) { return whclient_ResumeSA(link); }},
        {"GAME_CONTINUE", [](MasterLinkClient* link) { return whclient_GameContinue(link, 2); }},
        {"GAME_RESET", [](MasterLinkClient* link) { return whclient_ResetSA(link); }},
        {"OPEN_COUPOLA", [](MasterLinkClient* link) { return whclient_OpenCylinder(link); }},
        {"CLOSE_COUPOLA", [](MasterLinkClient* link) { return whclient_CloseCylinder(link); }},
        {"STOP_COUPOLA", [](MasterLinkClient* link) { return whclient_StopCylinderDoor(link); }},
    };
    return commands;
}

void LogSent(const std::string& what, int result)
{
    // Queued calls answer 0; the awaited "GameContinue" answers the master's value, negative codes
    // are the link's refusals (no link, full queue, time-out).
    if (result >= 0)
        Logf(kCommandLogLevel, 0, "%s signal sent to wheelhost.", what.c_str());
    else
        Logf(LOG_WARN, 0, "%s signal not sent to wheelhost (code %d).", what.c_str(), result);
}

} // namespace

std::shared_ptr<MasterLinkClient> TRaravizeStandaloneApp::GetWheelLink()
{
    auto* wheels = dynamic_cast<TRNGManager*>(mpRNGManager);
    return wheels != nullptr ? wheels->GetCurrentLink() : nullptr;
}

IMenuPinOpener* TRaravizeStandaloneApp::GetMenuPinOpener() { return mpSystemGUI; }

int TRaravizeStandaloneApp::OnDBCommand(const DBCommand& command, const std::string& clientId)
{
    for (const WheelCommand& wheel : WheelCommands()) {
        if (command.name != wheel.name)
            continue;
        std::shared_ptr<MasterLinkClient> link = GetWheelLink();
        LogSent(wheel.name, wheel.send(link.get()));
        return 1;
    }
    if (command.name == "MOTOR_SPEED" && command.HasParamInt()) {
        const int64_t speed = command.GetParamInt();
        std::shared_ptr<MasterLinkClient> link = GetWheelLink();
        const int result = whclient_SetMotorSpeed(link.get(), static_cast<int>(speed & 0xFFFF), 255);
        LogSent("MOTOR_SPEED_" + std::to_string(speed), result);
        return 1;
    }
    return TStandaloneApplication::OnDBCommand(command, clientId);
}

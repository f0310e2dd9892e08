// The status text of a master phase code, shown by the player-screen layouts.
#include <string>

#include "db/ILangMessageSource.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "game/GameServices.h"
#include "game/automaton/TGameSA.h"

namespace {

constexpr int32_t kDoorOpen = 81;
constexpr int32_t kPowerLost = 103;
constexpr int32_t kContinueMessage = 607;
constexpr int32_t kTrevix = 1;
constexpr int32_t kQuendo = 8;

// The open doors of the phase detail's mask, each bit in order, separated while higher bits follow.
std::string DoorNames(int32_t mask)
{
    // Only the lowest bit has two names, chosen by the layout variant; the other four are the same
    // for all variants.
    const bool shockSensor = LayoutVariant == kTrevix || LayoutVariant == kQuendo;
    const char* names[] = {shockSensor ? "'shock sensor'" : "'cupola'", "'big door'", "'small door'", "'logic door'",
                           "'cupola guard'"};
    std::string text;
    for (int bit = 0; bit < 5; ++bit) {
        if ((mask & (1 << bit)) == 0)
            continue;
        text += names[bit];
        // True when a bit above this one is set. Mask 5 gives 5 > 1 at bit 0, so a comma follows,
        // and 5 > 7 fails at bit 2: "'cupola', 'small door'".
        if (mask > (1 << (bit + 1)) - 1)
            text += ", ";
    }
    return text;
}

} // namespace

std::string TGameSA::GetStatusText(int32_t code)
{
    // Without a message source the default text is returned as it stands, whatever language was
    // asked for.
    auto message = [this](int32_t id, const std::string& def, int32_t language = -1) {
        return mpLangMessages ? mpLangMessages->GetMessage(id, def, language) : def;
    };
    if (code == kDoorOpen) {
        std::string text = message(kDoorOpen, "GAME SUSPENDED: Door was opened.");
        const int32_t doors = MasterPhaseDetail();
        // The phase can outlast the open doors: with no bit left the text asks for the button
        // instead of listing names.
        if (doors <= 0) {
            // Only the button's label is fetched in the menu language; the message before it uses
            // the default, -1.
            const int32_t menuLanguage = static_cast<int32_t>(game::ParamInt("MENU_LANGUAGE", game::kReadAll, -1));
            text += " All doors are now closed. Press '" + message(kContinueMessage, "Continue", menuLanguage) +
                    "' button.";
        } else {
            text += " (" + DoorNames(doors) + ")";
        }
        return text;
    }
    if (code == kPowerLost)
        return message(kPowerLost, "ERROR: Power failure, shutting down") + " (remaining " +
               MyUtils::IntToStr(MasterPhaseDetail()) + "sec).";
    // Any other code serves directly as message id, with an empty text as default.
    return message(code, "");
}

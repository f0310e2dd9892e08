// The QUENDO panel's jackpot win show: at once the win text on the overlay and the message box,
// the master's jackpot sound after "JACKPOT_MASTER_AUDIO_DELAY", the overlay with the terminal's own
// sound 6000 ms after the win, and the end of the show 22500 ms later (the base's hide: the overlay
// fades, the sound stops, the jackpot client checks its automatic reset). While the show runs the
// round waits at its after-game step (IsAfterGameDone).
#include "layouts/quendo/TBottomPanelQUENDO.h"

#include "app/ParamMasks.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/base/TextUtils.h"
#include "fwk/base/Utf8.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TMessageBox.h"
#include "screen/panels/TJackpotFrame.h"

#include <cstdlib>

namespace {

constexpr uint32_t kShowAfterMs = 6000;
constexpr uint32_t kShowForMs = 22500;
constexpr int32_t kMessageMs = 6000;
const char* const kTerminalSound = "jackpot_win.wav";

} // namespace

int64_t TBottomPanelQUENDO::MasterAudioDelay() const
{
    // Read at each step, so a change between the steps counts from the next one; empty or not a
    // number counts as 0 (the master's sound at once, the terminal's too).
    wsfwk_sdl2::TAppParam* delay = mpApp != nullptr ? mpApp->GetParam("JACKPOT_MASTER_AUDIO_DELAY", station::kReadAll) : nullptr;
    return delay != nullptr ? delay->AsInt(0) : 0;
}

std::string TBottomPanelQUENDO::JackpotWinText(int64_t cents) const
{
    const double money = static_cast<double>(cents) / 100.0;
    if (mShowInCredits && mpGameClient != nullptr)
        return std::to_string(mpGameClient->MoneyToCredits(money)) + " " + MyUtils::ToLower(Message(1011, "Credit"));
    wsfwk_sdl2::TAppParam* places = mpApp != nullptr ? mpApp->GetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", station::kReadAll)
                                                     : nullptr;
    const int decimals = static_cast<int>(places != nullptr ? places->AsInt(2) : 2);
    return GetCurrency() + " " + MyUtils::FloatToStr(decimals, true, money);
}

void TBottomPanelQUENDO::OnJackpotWon(const std::string& /*name*/, void* value)
{
    const int64_t amount = static_cast<int64_t>(reinterpret_cast<intptr_t>(value));
    if (amount == 0)
        return;
    if (amount < 0) {
        Logf(LOG_WARN, 0, "Jackpot win of %lld hundredths ignored: not an amount", static_cast<long long>(amount));
        return;
    }
    const std::string text = JackpotWinText(amount);
    mJackpotShowRunning = true;
    if (mpJackpotFrameOwned)
        mpJackpotFrameOwned->SetWinValue(text);
    if (mpMessageBox != nullptr)
        mpMessageBox->ShowMessage("********* JACKPOT *********", "YOU WIN!", text, kMessageMs);
    if (mpApp == nullptr)
        return;
    const int64_t delay = MasterAudioDelay();
    if (delay >= -1)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotPlayAudio,
                                                                static_cast<uint32_t>(delay < 0 ? 0 : delay),
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                "TBottomPanelQUENDO::OnJackpotPlayAudio, 3000"),
                       0);
    // A second win during a show gets a show and a hide of its own; the first hide ends both.
    mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotWinShow, kShowAfterMs,
                                                            wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                            "TBottomPanel::OnJackpotWinShow, 6000"),
                   0);
}

void TBottomPanelQUENDO::OnJackpotWinShow()
{
    // The second screen's window steps aside for the show; the base's end of the show brings it back.
    if (mpApp != nullptr)
        mpApp->PostAction("HideLadyWindow", nullptr, wsfwk_sdl2::AHT_ANY);
    if (mpJackpotFrameOwned) {
        mpJackpotFrameOwned->Show();
        mpJackpotFrameOwned->requestMoveToTop();
    }
    const int64_t delay = MasterAudioDelay();
    if (mpApp != nullptr && (delay >= 0 || delay == -2) && mpApp->PlaySound(kTerminalSound, 0) == 1)
        mJackpotSoundChannel = 0;   // playing: the hide stops it
    mJackpotShowStart = static_cast<int32_t>(MyUtils::GetTicks());
    if (mpApp != nullptr)
        mpApp->AddTask(new wsfwk_sdl2::TtthMember<TBottomPanel>(this, &TBottomPanel::OnJackpotWinHide, kShowForMs,
                                                                wsfwk_sdl2::TTimedTaskHandler::MODE_COUNTED,
                                                                "TBottomPanel::OnJackpotWinHide, 22500"),
                       0);
}

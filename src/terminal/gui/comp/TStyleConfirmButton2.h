#pragma once
// A style button for actions that must not happen by a single touch: the first press arms it (the
// caption becomes a prompt and a second line counts five seconds down), a second press within
// them fires the plain action id once with a confirmation sound and shows a short acknowledgement;
// unconfirmed, the button rests again by itself. It works by changing its own action id: id +
// "_PRESS1" at rest, "_PRESS2" while armed, "_PRESS3" while acknowledging.
//
// Threads: as the style button; the countdown runs on queue 0 of the main loop.
#include "gui/comp/TStyleButton2.h"

namespace wsfwk_sdl2 {
class TTimedTaskHandler;
}

class TStyleConfirmButton2 : public TStyleButton2 {
public:
    static constexpr uint32_t kCountdownMs = 1000;
    static constexpr int kCountdownRuns = 6;

    TStyleConfirmButton2(const std::string& caption, const gcn::Color& captionColour, const std::string& clickSound);
    // Removes a countdown still queued.
    ~TStyleConfirmButton2() override;

    void action(const gcn::ActionEvent& event) override;
    virtual void SetActionId(const std::string& id);
    const std::string& GetBaseActionId() const { return mBaseActionId; }
    bool HasCountdown() const { return mpCountdown != nullptr; }
    // Armed or acknowledging: a press now confirms (or ends the acknowledgement).
    bool IsArmed() const { return GetOwnActionId() != mBaseActionId + "_PRESS1"; }
    // Back to rest at once, the count dropped: the next press only arms it again. An owner calls
    // it when the button may no longer act (hidden, inactive), so that an old first press never
    // counts towards a later confirmation.
    void Disarm();

    std::string mPromptCaption;
    std::string mConfirmedCaption;

private:
    void OnCancelTimer();
    void SetIds(const std::string& id);
    bool CountdownQueued() const;

    std::string mRestingCaption;
    std::string mBaseActionId;
    bool mRestingTwoLines = false;
    std::string mRestingLine2;
    wsfwk_sdl2::TTimedTaskHandler* mpCountdown = nullptr;
};

#include "gui/comp/TStyleConfirmButton2.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/StyleWidgets.h"

#include <guichan/actionevent.hpp>

using wsfwk_sdl2::TTimedTaskHandler;

TStyleConfirmButton2::TStyleConfirmButton2(const std::string& caption, const gcn::Color& captionColour,
                                           const std::string& clickSound)
    : TStyleButton2(caption, captionColour, clickSound)
{
}

TStyleConfirmButton2::~TStyleConfirmButton2()
{
    // The task calls back into this object, so it must leave the queue before the button is gone.
    if (CountdownQueued()) {
        mpCountdown->Pause();
        gApplication->RemoveTask(mpCountdown, true);
    }
    mpCountdown = nullptr;
}

bool TStyleConfirmButton2::CountdownQueued() const
{
    return mpCountdown != nullptr && gApplication != nullptr && mpCountdown->IsQueued() &&
           mpCountdown->GetState() != TTimedTaskHandler::STATE_DONE;
}

void TStyleConfirmButton2::SetActionId(const std::string& id)
{
    // The base id stays without a suffix; "OPEN" gives the event id "OPEN_PRESS1".
    mBaseActionId = id;
    setActionEventId(id + "_PRESS1");
}

void TStyleConfirmButton2::SetIds(const std::string& id)
{
    mSavedActionId = id;
    // An inactive button keeps "buttonDISABLED" until it is active again.
    if (mActive)
        setActionEventId(id);
}

void TStyleConfirmButton2::action(const gcn::ActionEvent& event)
{
    if (!IsActive())
        return;
    const std::string& id = event.getId();
    if (id.find("_PRESS1") != std::string::npos) {
        // Saved only while empty, so pressing again cannot overwrite the resting texts with the
        // prompt.
        if (mRestingCaption.empty()) {
            mRestingCaption = mCaption;
            mRestingLine2 = mShownLine2;
            mRestingTwoLines = mTwoLines;
        }
        stylecomp::PlaySound(mClickSound);
        SetIds(mBaseActionId + "_PRESS2");
        SetCaption(mPromptCaption, 0);
        if (gApplication != nullptr) {
            // A leftover countdown goes first, or two tasks would write to the same caption.
            if (CountdownQueued()) {
                mpCountdown->Pause();
                gApplication->RemoveTask(mpCountdown, true);
            }
            mpCountdown = new wsfwk_sdl2::TtthMember<TStyleConfirmButton2>(
                this, &TStyleConfirmButton2::OnCancelTimer, kCountdownMs, TTimedTaskHandler::MODE_COUNTED,
                "TStyleConfirmButton2::OnCancelTimer, 1000");
            // A null result leaves the task with the button, which deletes it here; otherwise the
            // task manager owns it.
            if (gApplication->AddTask(mpCountdown, 0) == nullptr) {
                delete mpCountdown;
                mpCountdown = nullptr;
            } else {
                mpCountdown->SetRepeatCount(kCountdownRuns);
                mpCountdown->Trigger();
            }
        }
    } else if (id.find("_PRESS2") != std::string::npos) {
        stylecomp::PlaySound("menu_validate.wav");
        // Listeners get the bare id, so it must be set before distributing and the suffix added
        // only afterwards.
        SetIds(mBaseActionId);
        distributeActionEvent();
        SetIds(mBaseActionId + "_PRESS3");
        SetCaption(mConfirmedCaption, 0);
        mTwoLines = false;
        if (CountdownQueued()) {
            mpCountdown->SetRepeatCount(1);
            mpCountdown->Restart();
        }
    } else if (id.find("_PRESS3") != std::string::npos) {
        if (CountdownQueued()) {
            mpCountdown->SetRepeatCount(1);
            mpCountdown->Trigger();
        }
    }
}

void TStyleConfirmButton2::Disarm()
{
    if (CountdownQueued()) {
        mpCountdown->Pause();
        gApplication->RemoveTask(mpCountdown, true);
    }
    // With the pointer null, a late OnCancelTimer() returns at once.
    mpCountdown = nullptr;
    if (!IsArmed())
        return;
    SetIds(mBaseActionId + "_PRESS1");
    SetCaption(mRestingCaption, 0);
    SetCaptionLine2(mRestingLine2);
    mTwoLines = mRestingTwoLines;
}

void TStyleConfirmButton2::OnCancelTimer()
{
    if (mpCountdown == nullptr)
        return;
    // Signed 64-bit keeps this from wrapping: repeat count 5 after 1 run gives 3, while a count
    // cut to 1 after 4 runs gives -4, which also ends the countdown.
    const int64_t remaining = static_cast<int64_t>(mpCountdown->GetRepeatCount()) -
                              static_cast<int64_t>(mpCountdown->GetRunCount()) - 1;
    SetCaptionLine2(std::to_string(remaining) + " sec");
    if (remaining <= 0) {
        SetIds(mBaseActionId + "_PRESS1");
        SetCaption(mRestingCaption, 0);
        SetCaptionLine2(mRestingLine2);
        mTwoLines = mRestingTwoLines;
        mpCountdown = nullptr;   // the finished task is the task manager's
    } else {
        mTwoLines = true;
    }
}

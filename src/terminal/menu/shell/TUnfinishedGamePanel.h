#pragma once
// The "Unfinished Game menu": restart the machine and retry the game, or void the game and return
// the bet. Both are confirmation buttons: the first touch arms, the second acts; a key of the key
// deck ("btn1" or "btn3" for the restart, "btn2" or "btn8" for the void) does what a touch on its
// button does, so keys too only arm first. The restart posts "ShutDown" and hands the
// application's command handler the record "RESTART" 100 ms later; the void posts
// "ResetGamesSaveData" and closes the panel, and is offered only while something handles that
// action. The panel's messages appear in its parent's box; its 24-point font is its own.
//
// Threads: built on the draw thread; logic and action in the main loop's GUI step, the restart
// task on queue 0.
#include "gui/comp/TMenuPanelBase.h"

#include <memory>

namespace gcn {
class Font;
}
class TStyleConfirmButton2;
class TStyleLabel;

class TUnfinishedGamePanel : public TMenuPanelBase {
public:
    TUnfinishedGamePanel(gcn::Container* parent, int x, int y, int width, int height);
    ~TUnfinishedGamePanel() override;

    void logic() override;
    void action(const gcn::ActionEvent& event) override;
    void SetCaptions() override;

    TStyleConfirmButton2* GetRestartButton() const { return mpBtnRestart; }
    TStyleConfirmButton2* GetVoidButton() const { return mpBtnVoid; }

private:
    // A key stands for a touch on the button: it goes to the button under its present id.
    void PressByKey(TStyleConfirmButton2* button);

    ButtonImageSet mHugeImages;
    std::unique_ptr<gcn::Font> mpFont;
    TStyleLabel* mpLblTitle = nullptr;
    TStyleConfirmButton2* mpBtnRestart = nullptr;
    TStyleConfirmButton2* mpBtnVoid = nullptr;
};

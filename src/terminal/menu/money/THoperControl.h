#pragma once
// The hopper control panel "Hopper Control Panel": a setup panel opened over the coins setup (its
// child) for a hopper test. While it shows, the money acceptor's hoppers and recycler are in their
// refill (test) mode; its own Exit button ("Back") hides it again and the mode goes off with it.
//
// This is the least the coins setup needs: the title, the test mode while shown and the way back.
// The hopper status lines, the payout, refill and stock commands come with the panel's own build.
//
// Threads: Show, Hide and the hooks as the panel base (OnShowBegin and OnHideBegin on the draw
// thread, under the GUI lock; the money acceptor's test mode is an atomic flag).
#include "menu/setup/TSetupBase.h"

class THoperControl : public TSetupBase {
public:
    THoperControl(gcn::Container* parent, int x, int y, int width, int height);

    void OnShowBegin() override;
    void OnHideBegin() override;
    void SetCaptions() override;
};

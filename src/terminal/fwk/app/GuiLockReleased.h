#pragma once
// Releases the GUI lock for a wait on another thread (the database) when this thread holds it (the
// main loop or the draw thread), and takes it again at the end of the scope: the draw thread keeps
// drawing meanwhile. Widgets are not touched while it is released.
#include "fwk/app/TApplication.h"

class GuiLockReleased {
public:
    GuiLockReleased()
        : mApp(gApplication),
          mHeld(mApp != nullptr && (mApp->IsMainThread() || mApp->IsDrawThread()))
    {
        if (mHeld)
            mApp->UnlockGui();
    }
    ~GuiLockReleased()
    {
        if (mHeld)
            mApp->LockGui();
    }
    GuiLockReleased(const GuiLockReleased&) = delete;
    GuiLockReleased& operator=(const GuiLockReleased&) = delete;

private:
    wsfwk_sdl2::TApplication* mApp;
    bool mHeld;
};

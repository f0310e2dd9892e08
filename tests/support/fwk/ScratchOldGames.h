#pragma once
// A temporary old-games folder ("OldGamesDir") for code that runs the station's drivers without an
// application. A driver writes its status files under "<OldGamesDir>/VER", read from the current
// parameter manager, and into "VER" of the working folder when there is none: the build folder under
// ctest, the checkout when a tool is started from there. While the object lives its own manager,
// naming the folder, is the current one; the folder goes, with what was written into it, at the end.
#include "fwk/core/TParamMan.h"
#include "fwk/platform/StatusFileWriter.h"
#include "support/fwk/TempDir.h"

#include <string>

namespace stationtest {

class ScratchOldGames {
public:
    ScratchOldGames() : mPrevious(wsfwk_sdl2::TParamMan::Current())
    {
        wsfwk_sdl2::TParamMan::SetCurrent(&mParams);
        mParams.CreateParam("OldGamesDir", mDir.path(), 1, "", "");
    }
    ~ScratchOldGames()
    {
        // The status writes still queued land before the folder is removed.
        MyUtils::StatusFiles().Flush();
        if (wsfwk_sdl2::TParamMan::Current() == &mParams)
            wsfwk_sdl2::TParamMan::SetCurrent(mPrevious);
    }
    ScratchOldGames(const ScratchOldGames&) = delete;
    ScratchOldGames& operator=(const ScratchOldGames&) = delete;

    const std::string& path() const { return mDir.path(); }

private:
    wsfwk_sdl2::TParamMan* mPrevious;
    TempDir mDir{"old-games"};
    wsfwk_sdl2::TParamMan mParams;
};

} // namespace stationtest

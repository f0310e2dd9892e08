#pragma once
// Where the panels' screen and track buttons are cut from: the full-screen skin pictures of the
// betting area, the board view and the racetrack view, each in its normal, hover and disabled
// look. The application loads the skins and fills this (app/SkinSurfaces); the panel base only
// reads it (TPanelBase::SetSkinSource). A look that was not loaded answers null.
//
// Threads: read on the draw thread, where the panels are built.
struct SDL_Surface;

class ISkinSource {
public:
    enum class View { Board, Track };
    enum class Look { Normal, Hover, Disabled };

    virtual ~ISkinSource() = default;
    virtual SDL_Surface* GetSkin(View view, Look look) const = 0;
};

#pragma once
// The full-screen skin pictures of the betting area: the board view and the racetrack view, each
// in its normal, hover, win and disabled look. The player-screen build loads them once; the board
// graphics module cuts its buttons and backgrounds out of them. A picture that was not loaded is
// null (the racetrack skins exist only in layouts with a racetrack, the disabled ones only where
// no combined win picture was found). Draw thread.
struct SDL_Surface;
class ISkinSource;

extern SDL_Surface* gScreenNormalSurface;
extern SDL_Surface* gScreenHoverSurface;
extern SDL_Surface* gScreenWinSurface;
extern SDL_Surface* gScreenDisableSurface;
extern SDL_Surface* gTrackNormalSurface;
extern SDL_Surface* gTrackHoverSurface;
extern SDL_Surface* gTrackWinSurface;
extern SDL_Surface* gTrackDisableSurface;

namespace station {

// Frees the eight pictures and sets them to null.
void FreeSkinSurfaces();
// The pictures as the panels' skin source (the panel base's screen and track buttons are cut out
// of them); a look not loaded answers null.
const ISkinSource& SkinSource();

} // namespace station

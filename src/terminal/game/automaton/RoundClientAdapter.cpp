// The station's game client as the automaton's round client.
#include <memory>

#include "fwk/app/TAppModule.h"
#include "game/automaton/IRoundClient.h"
#include "game/automaton/TGameSA.h"

std::unique_ptr<IRoundClient> RoundClientFor(wsfwk_sdl2::TAppModule& /*gameClient*/)
{
    // No other client kind offers the round operations yet.
    return nullptr;
}

/*
 * Reaches the application through gApplication and answers null or the caller's default, or does
 * nothing, when there is none, so callers check the result and not the application.
 */
#include "game/GameServices.h"

#include <cstdint>

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"

namespace game {

wsfwk_sdl2::TParamMan* Params()
{
    return gApplication;
}

void PostAction(const std::string& name, int64_t value)
{
    // The number travels in the pointer argument itself. A receiver must cast it back to an
    // integer and never dereference it; where pointers have 32 bits, the upper half of value is
    // lost.
    if (gApplication)
        gApplication->PostAction(name, reinterpret_cast<void*>(static_cast<intptr_t>(value)), wsfwk_sdl2::AHT_ANY);
}

wsfwk_sdl2::TAppModule* FindModule(const std::string& name)
{
    return gApplication ? gApplication->FindModule(name) : nullptr;
}

wsfwk_sdl2::TAppParam* GetOrSet(const std::string& key, const std::string& def, const std::string& caption,
                                const std::string& description, int mask, bool noChangeLog)
{
    if (!gApplication)
        return nullptr;
    wsfwk_sdl2::TAppParam* p = gApplication->GetOrSet(key, def, caption, description, mask, noChangeLog);
    // The manager answers a shared null parameter for a refused key; nobody may listen on it.
    return p == &wsfwk_sdl2::TAppParam::NullParam ? nullptr : p;
}

int64_t ParamInt(const std::string& key, int mask, int64_t def)
{
    if (!gApplication)
        return def;
    wsfwk_sdl2::TAppParam* p = gApplication->GetParam(key, mask);
    return p ? p->AsInt(def) : def;
}

} // namespace game

#pragma once
// The few framework services the game core reaches through the application object, in one
// place, so that every part of the game core posts, looks up and registers the same way and
// behaves sensibly where no application exists (tools, tests of pure logic).
#include <cstdint>
#include <string>

namespace wsfwk_sdl2 {
class TAppModule;
class TAppParam;
class TParamMan;
} // namespace wsfwk_sdl2

namespace game {

// The application's parameter manager, or null without an application.
wsfwk_sdl2::TParamMan* Params();
// Posts the action to every queue with an integer value; nothing without an application.
void PostAction(const std::string& name, int64_t value = 0);
// The module registered under name (exact name first, then a prefix), or null.
wsfwk_sdl2::TAppModule* FindModule(const std::string& name);
template <class T>
T* FindModuleAs(const std::string& name)
{
    return dynamic_cast<T*>(FindModule(name));
}
// The parameter of the own station from the domains of mask, created with the default, caption
// and description in the write domain of mask when missing; null without an application or
// when the manager refuses the key.
wsfwk_sdl2::TAppParam* GetOrSet(const std::string& key, const std::string& def, const std::string& caption,
                                const std::string& description, int mask, bool noChangeLog = false);
// The parameter's integer value, def when it is missing or empty.
int64_t ParamInt(const std::string& key, int mask, int64_t def = 0);

// Parameter domain masks: read domains in the low four bits (1 cache, 2 global, 4 group,
// 8 station), the write domain shifted left by 4.
constexpr int kReadAllStoreGlobal = 15 | (2 << 4);          // 47
constexpr int kReadGlobalStoreGlobal = 2 | (2 << 4);        // 34
constexpr int kReadAllStoreGroup = 15 | (4 << 4);           // 79
constexpr int kReadLocalStoreGroup = 13 | (4 << 4);         // 77: cache, group and station
constexpr int kReadAll = 15;
constexpr int kReadCache = 1;

} // namespace game

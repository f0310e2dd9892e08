#pragma once
// What the system devices module's files share: parameter masks and the parameter helpers.
#include <cstdint>
#include <functional>
#include <string>

namespace wsfwk_sdl2 {
class TAppModule;
}

namespace sysdev {

// Parameter masks: read domains in the low four bits (1 cache, 2 global, 4 group, 8 station), the
// write domain above them.
constexpr int kMaskGlobal = 0x2F;          // read everywhere, stored globally
constexpr int kMaskGroup = 0x4F;           // read everywhere, stored per group
constexpr int kMaskStationLogged = 0x89;   // cache and station, stored per station
constexpr int kMaskLockOption = 0x23;      // cache and global, stored globally
constexpr int kStationDomain = 8;

// Runs the parameter work as a database task (the caller waits); inline without a DB manager.
void RunParamTask(wsfwk_sdl2::TAppModule* dbManager, const std::function<void()>& task);
// A parameter registered with its default, caption and description: its integer (the default when
// the stored text holds no number), or its text.
int64_t RegisterInt(const std::string& key, const std::string& def, const std::string& caption,
                    const std::string& description, int mask, bool logged = false);
std::string RegisterText(const std::string& key, const std::string& def, const std::string& caption,
                         const std::string& description, int mask);
// A parameter read from all four domains ("" when missing).
std::string ReadText(const std::string& key);
// Stores the number in the station domain, without caption or description, with the change
// logged, or (logged false) out of the change log: the station's own bookkeeping.
void StoreStationInt(const std::string& key, int64_t value, bool logged = true);

} // namespace sysdev

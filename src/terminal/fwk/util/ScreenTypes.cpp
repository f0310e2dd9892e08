/*
 * Keeps the table of screens in one process-wide registry, guarded by a mutex. The descriptors lie
 * in slots indexed by id, and a name index points into them; the searches go through that index,
 * so a descriptor without an entry there is not found. InitScreenRegistry sets the fixed screens
 * and is meant to run before RegisterScreen, since it overwrites every slot. Results are copies,
 * so callers hold no reference into the registry.
 */
#include "fwk/util/ScreenTypes.h"

#include <array>
#include <map>
#include <mutex>
#include <vector>

namespace {

const std::map<std::string, int32_t>& TypeTable()
{
    static const std::map<std::string, int32_t> table{
        {"MENU", SCREEN_TYPE_MENU},
        {"TOPSCREEN", SCREEN_TYPE_TOPSCREEN},
        {"RARAVIZE", SCREEN_TYPE_RARAVIZE},
        {"TOLVANE_SLOTGAME", SCREEN_TYPE_TOLVANE_SLOTGAME},
    };
    return table;
}

struct Registry {
    std::mutex mutex;
    std::array<ScreenDescriptor, kMaxScreenId + 1> slots;
    // Name -> slot index; ordered by name.
    std::map<std::string, int32_t> byName;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

int32_t GetScreenTypeId(const std::string& typeName)
{
    // The match is exact, upper and lower case included.
    const auto& table = TypeTable();
    const auto it = table.find(typeName);
    return it == table.end() ? 0 : it->second;
}

std::string GetScreenTypeName(int32_t typeId)
{
    for (const auto& [name, id] : TypeTable())
        if (id == typeId)
            return name;
    return {};
}

void InitScreenRegistry()
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.slots.fill(kInvalidScreen);
    // The menu gets a slot but no entry in byName, so FindScreenById(0) answers with the invalid
    // descriptor.
    r.slots[0] = kMenuScreen;
    r.slots[1] = kTopScreen;
    r.byName.emplace(kTopScreen.name, 1);
}

bool RegisterScreen(int32_t id, const std::string& name, const std::string& typeName)
{
    if (id < 0 || id > kMaxScreenId)
        return false;
    const int32_t type = GetScreenTypeId(typeName);
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Type 0 marks a free slot, which is why an unknown type name must be refused: stored, it
    // would leave the slot looking free. After InitScreenRegistry ids 0 and 1 are taken.
    if (r.slots[id].type != 0 || type == 0)
        return false;
    r.slots[id] = ScreenDescriptor{id, name, type};
    r.byName.emplace(name, id);
    return true;
}

ScreenDescriptor FindScreenByName(const std::string& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.byName.find(name);
    return it == r.byName.end() ? kInvalidScreen : r.slots[it->second];
}

ScreenDescriptor FindScreenById(int32_t id)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const auto& [name, slot] : r.byName)
        if (r.slots[slot].id == id)
            return r.slots[slot];
    return kInvalidScreen;
}

void ForEachGameScreen(const std::function<bool(const ScreenDescriptor&)>& visitor)
{
    // Copies taken under the lock: a screen registered by a visitor is not visited in this round.
    std::vector<ScreenDescriptor> games;
    {
        Registry& r = TheRegistry();
        std::lock_guard<std::mutex> lock(r.mutex);
        for (const auto& [name, slot] : r.byName)
            if (r.slots[slot].type >= SCREEN_TYPE_RARAVIZE)
                games.push_back(r.slots[slot]);
    }
    // Visited outside the lock so a visitor may query the registry.
    for (const auto& d : games)
        if (!visitor(d))
            break;
}

#pragma once
// The screens a station can show: an id, a name and a screen type. The registry holds ids
// 0 to 1000; lookups that find nothing return the invalid descriptor.
#include <cstdint>
#include <functional>
#include <string>

struct ScreenDescriptor {
    int32_t id = -1;
    std::string name;
    int32_t type = 0;

    bool IsValid() const { return id >= 0; }
    friend bool operator==(const ScreenDescriptor& a, const ScreenDescriptor& b)
    {
        return a.type == b.type && a.id == b.id && a.name == b.name;
    }
};

// Screen type ids. 0 means no screen; 3 and up are game screens.
enum ScreenType : int32_t {
    SCREEN_TYPE_NONE = 0,
    SCREEN_TYPE_MENU = 1,
    SCREEN_TYPE_TOPSCREEN = 2,
    SCREEN_TYPE_RARAVIZE = 3,
    SCREEN_TYPE_TOLVANE_SLOTGAME = 4,
};

// Each unit that includes this header gets its own copies.
static const ScreenDescriptor kInvalidScreen{};
static const ScreenDescriptor kMenuScreen{0, "", SCREEN_TYPE_MENU};
static const ScreenDescriptor kTopScreen{1, "TopScreen", SCREEN_TYPE_TOPSCREEN};

constexpr int32_t kMaxScreenId = 1000;

// The id of a type name ("MENU", "TOPSCREEN", "RARAVIZE", "TOLVANE_SLOTGAME"); 0 for any other text.
int32_t GetScreenTypeId(const std::string& typeName);
// The name of a type id; empty when no type has it.
std::string GetScreenTypeName(int32_t typeId);

// Fills every slot with the invalid descriptor, then slots 0 and 1; indexes "TopScreen".
void InitScreenRegistry();
// False for an id outside 0..1000, a taken slot or an unknown type name. A name indexed already
// keeps its first descriptor.
bool RegisterScreen(int32_t id, const std::string& name, const std::string& typeName);
ScreenDescriptor FindScreenByName(const std::string& name);
// The first indexed descriptor, in name order, with that id.
ScreenDescriptor FindScreenById(int32_t id);
// Visits the indexed game screens (type 3 and up) in name order until the visitor answers false.
void ForEachGameScreen(const std::function<bool(const ScreenDescriptor&)>& visitor);

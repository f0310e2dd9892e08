#pragma once
// The on-screen keyboard's fixed tables: the SDL key code of a layout key name, the code it sends
// while Shift is latched, and the modifier mask of the modifier keys.
#include <cstdint>
#include <string>

namespace keyboard {

// The plain code of a key name of the layout file; 0 for a name the table does not know.
int32_t KeyCodeFromName(const std::string& name);
// The code a key with a shift glyph sends while Shift is latched; 0 when there is none.
int32_t ShiftCodeFromName(const std::string& name);
// The SDL modifier mask a modifier key's code latches; 0 for any other code.
uint16_t ModifierMaskOf(int32_t code);
inline bool IsModifierCode(int32_t code) { return ModifierMaskOf(code) != 0; }

} // namespace keyboard

#pragma once
// Helpers the style widgets share: their sounds, the cabinet-key lamp message and the visibility
// test through the parents.
#include <cstdint>
#include <functional>
#include <string>

namespace gcn {
class Widget;
}

namespace stylecomp {

// The action id an inactive button carries.
extern const char* const kDisabledActionId;

// Plays a widget sound on any free channel (nothing for an empty name): through the application's
// sound machine, or through the player a test installed.
void PlaySound(const std::string& name);
// Replaces the sound player (tests record the sounds); an empty function puts the real one back.
void SetSoundPlayer(std::function<void(const std::string&)> player);

// Posts "KeyLightSet" to every queue with (state << 16) | key.
void PostKeyLight(uint32_t state, uint32_t key);

// The widget and every parent are visible.
bool IsVisibleInAll(const gcn::Widget* widget);

} // namespace stylecomp

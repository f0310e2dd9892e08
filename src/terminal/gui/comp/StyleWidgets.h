#pragma once
// Helpers the style widgets share: their fonts, their sounds, the cabinet-key lamp message, the visibility
// test through the parents and the buttons' active test and caption fonts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gcn {
class Font;
class SDLTrueTypeFont;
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

// A button that is active (its own flag), visible with every parent, and whose parent (when it
// has one) is enabled.
bool IsActiveButton(const gcn::Widget* button, bool active);

// A TrueType font of the resource directory at the point size; null, with the failure printed,
// when the file cannot be opened.
std::unique_ptr<gcn::SDLTrueTypeFont> OpenFont(const std::string& file, int pointSize);

// The caption fonts of a button's two lines. The widget's font became font: a TrueType font
// becomes the first line's font, and the second line's too while that was the same as the first;
// false (nothing changed) for a font of another kind.
bool FollowCaptionFont(gcn::Font* font, gcn::SDLTrueTypeFont*& first, gcn::SDLTrueTypeFont*& second);
// The second line takes the widget's font when that is a TrueType font.
void TakeSecondCaptionFont(gcn::Font* font, gcn::SDLTrueTypeFont*& second);

} // namespace stylecomp

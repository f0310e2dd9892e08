/*
 * Small functions shared by the style widgets, mostly built on the application object and the
 * parent chain of a widget. Sounds go to an installed player when there is one and otherwise to
 * the application; sounds and key lights are dropped while neither can take them. IsActiveButton
 * builds on IsVisibleInAll, and the caption font functions change the caller's pointers without
 * owning the fonts.
 */
#include "gui/comp/StyleWidgets.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/comp/SDLTrueTypeFont.h"

#include <guichan/exception.hpp>
#include <guichan/widget.hpp>

#include <cstdint>
#include <cstdio>

namespace stylecomp {

const char* const kDisabledActionId = "buttonDISABLED";

namespace {

std::function<void(const std::string&)>& Player()
{
    // Being local to the function, the player exists from the first call on, whatever the start
    // order of other static objects.
    static std::function<void(const std::string&)> player;
    return player;
}

} // namespace

std::unique_ptr<gcn::SDLTrueTypeFont> OpenFont(const std::string& file, int pointSize)
{
    try {
        return std::make_unique<gcn::SDLTrueTypeFont>(MyUtils::GetResourcePath() + file, pointSize);
    } catch (const gcn::Exception& e) {
        std::printf("Can not load: %s (%s)\n", file.c_str(), e.getMessage().c_str());
        return nullptr;
    }
}

void PlaySound(const std::string& name)
{
    if (name.empty())
        return;
    if (Player()) {
        Player()(name);
        return;
    }
    if (gApplication != nullptr)
        gApplication->PlaySound(name, -1);
}

void SetSoundPlayer(std::function<void(const std::string&)> player) { Player() = std::move(player); }

void PostKeyLight(uint32_t state, uint32_t key)
{
    if (gApplication == nullptr)
        return;
    // The number itself travels in the pointer, so nothing is allocated or freed: state 1 and key
    // 5 give 0x10005.
    const intptr_t value = static_cast<intptr_t>((state << 16) | (key & 0xffffu));
    gApplication->PostAction("KeyLightSet", reinterpret_cast<void*>(value), wsfwk_sdl2::AHT_ANY);
}

bool IsVisibleInAll(const gcn::Widget* widget)
{
    for (const gcn::Widget* w = widget; w != nullptr; w = w->getParent()) {
        if (!w->isVisible())
            return false;
    }
    return true;
}

bool IsActiveButton(const gcn::Widget* button, bool active)
{
    if (!active || !IsVisibleInAll(button))
        return false;
    const gcn::Widget* parent = button->getParent();
    return parent == nullptr || parent->isEnabled();
}

bool FollowCaptionFont(gcn::Font* font, gcn::SDLTrueTypeFont*& first, gcn::SDLTrueTypeFont*& second)
{
    auto* trueType = dynamic_cast<gcn::SDLTrueTypeFont*>(font);
    if (trueType == nullptr)
        return false;
    // The comparison must come before first is overwritten, since afterwards a second line that
    // shared the old font would no longer be recognised.
    if (second == first)
        second = trueType;
    first = trueType;
    return true;
}

void TakeSecondCaptionFont(gcn::Font* font, gcn::SDLTrueTypeFont*& second)
{
    if (auto* trueType = dynamic_cast<gcn::SDLTrueTypeFont*>(font))
        second = trueType;
}

} // namespace stylecomp

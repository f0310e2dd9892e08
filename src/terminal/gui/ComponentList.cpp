/*
 * Keeps a vector of component pointers in drawing order, where the last entry is drawn on top. Add
 * and Remove change what is listed, the two Move functions only the order, and a change to the
 * list marks the screen as changed so that it is composed again. The functions hold no state of
 * their own and take no lock.
 */
#include "gui/ComponentList.h"

#include "gui/TGuiComponent.h"
#include "fwk/platform/ScreenChanges.h"

#include <algorithm>
#include <cstdio>

namespace componentlist {

TGuiComponent* Find(const List& list, const std::string& name)
{
    // Unnamed components may share a list, so an empty name must not match the first of them.
    if (name.empty())
        return nullptr;
    for (TGuiComponent* component : list) {
        if (component->GetName() == name)
            return component;
    }
    return nullptr;
}

bool Contains(const List& list, const TGuiComponent* component)
{
    return component != nullptr && std::find(list.begin(), list.end(), component) != list.end();
}

TGuiComponent* Add(List& list, TGuiComponent* component, TGuiComponent* parent, const std::string& ownerName)
{
    if (component == nullptr)
        return nullptr;
    const std::string name = component->GetName();
    if (!name.empty() && Find(list, name) != nullptr) {
        std::printf("application::Component \"%s\" already exists in module \"%s\".\n", name.c_str(),
                    ownerName.c_str());
        // A refused component is neither listed nor deleted; it stays with the caller.
        return nullptr;
    }
    // The parent is set and the component listed before Load runs, so Load can already rely on
    // both.
    component->SetParent(parent);
    list.push_back(component);
    wsfwk_sdl2::screenchanges::Mark();
    if (component->Load() != 0)
        std::printf("application::load() error for %s while adding on \"%s\".\n", name.c_str(), ownerName.c_str());
    return component;
}

int Remove(List& list, TGuiComponent* component, int deleteFlag, const std::string& ownerName)
{
    if (component == nullptr)
        return 0;
    auto it = std::find(list.begin(), list.end(), component);
    if (it == list.end())
        return 0;
    std::printf("application::Dropping component %s from %s\n", component->GetName().c_str(), ownerName.c_str());
    list.erase(it);
    wsfwk_sdl2::screenchanges::Mark();
    if (deleteFlag != 0)
        delete component;
    return 1;
}

int MoveToFront(List& list, TGuiComponent* component)
{
    auto it = std::find(list.begin(), list.end(), component);
    if (component == nullptr || it == list.end())
        return 0;
    // A component already on top changes nothing on screen. With A, B, C listed, moving A gives B,
    // C, A and a mark; moving C gives no mark.
    if (it + 1 != list.end())
        wsfwk_sdl2::screenchanges::Mark();
    list.erase(it);
    list.push_back(component);
    return 1;
}

int MoveToBack(List& list, TGuiComponent* component)
{
    auto it = std::find(list.begin(), list.end(), component);
    if (component == nullptr || it == list.end())
        return 0;
    if (it != list.begin())
        wsfwk_sdl2::screenchanges::Mark();
    list.erase(it);
    list.insert(list.begin(), component);
    return 1;
}

} // namespace componentlist

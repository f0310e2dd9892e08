#pragma once
// The owned, ordered component lists of the GUI module and of a component with children share
// these steps (drawing order: last on top). A named component is unique within its list.
#include <string>
#include <vector>

class TGuiComponent;

namespace componentlist {

using List = std::vector<TGuiComponent*>;

// The first component of that name; null for an empty name or none.
TGuiComponent* Find(const List& list, const std::string& name);
bool Contains(const List& list, const TGuiComponent* component);
// Appends the component with the given parent (null at the module's top level) and loads it; a
// failed load is logged, the component stays. Null when the name is already taken. ownerName
// names the module or component in the log lines.
TGuiComponent* Add(List& list, TGuiComponent* component, TGuiComponent* parent, const std::string& ownerName);
// Takes the component out (deleting it when deleteFlag is not 0): 1, or 0 when it is not in the list.
int Remove(List& list, TGuiComponent* component, int deleteFlag, const std::string& ownerName);
// Moves a listed component to the top or the bottom of the drawing order: 1, or 0 when not listed.
int MoveToFront(List& list, TGuiComponent* component);
int MoveToBack(List& list, TGuiComponent* component);

} // namespace componentlist

// The drawing order of a container's children, which the library keeps protected: what a test of
// "this widget is drawn over that one" reads.
#pragma once

#include <guichan/basiccontainer.hpp>
#include <guichan/widget.hpp>

namespace guitest {

// A container's children in drawing order (the last on top).
struct Children : gcn::BasicContainer {
    static const WidgetList& Of(const gcn::BasicContainer& container) { return container.*(&Children::mWidgets); }
};

// The index of the widget among its parent's children, -1 without a parent.
inline int StackIndex(gcn::Widget* widget)
{
    auto* parent = widget != nullptr ? dynamic_cast<gcn::BasicContainer*>(widget->getParent()) : nullptr;
    if (parent == nullptr)
        return -1;
    int i = 0;
    for (gcn::Widget* child : Children::Of(*parent)) {
        if (child == widget)
            return i;
        ++i;
    }
    return -1;
}

} // namespace guitest

#pragma once
// The data widgets' grey field: the widget's rectangle filled with a colour (0xRRGGBB) under its
// children, and a black frame one pixel wide drawn around it over them.
#include <guichan/color.hpp>
#include <guichan/graphics.hpp>
#include <guichan/rectangle.hpp>

namespace stylecomp {

inline void FillField(gcn::Graphics* graphics, int width, int height, unsigned colour)
{
    graphics->setColor(gcn::Color(static_cast<int>(colour)));
    graphics->fillRectangle(gcn::Rectangle(0, 0, width, height));
}

inline void DrawFieldFrame(gcn::Graphics* graphics, int width, int height)
{
    graphics->setColor(gcn::Color(0, 0, 0));
    graphics->drawLine(0, 0, 0, height);
    graphics->drawLine(0, 0, width, 0);
    graphics->drawLine(width - 1, 0, width - 1, height - 1);
    graphics->drawLine(0, height - 1, width - 1, height - 1);
}

} // namespace stylecomp

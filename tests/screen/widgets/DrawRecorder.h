/*
 * Replaces drawing by lists, so that a test can compare what a widget drew, where and in which
 * order. The graphics object appends pictures, texts and filled rectangles to one list in call
 * order; the fonts of the texts and the sizes of the rectangles also go to lists of their own.
 * Pictures are told apart by the name they were built with, and the fixed font makes text widths
 * predictable. Equality and stream output on the entries let gtest compare whole lists and print
 * them when they differ.
 */
#pragma once
// Geometry fixtures for the number widgets: pictures that only have a size and a name, a font of
// fixed metrics, and a graphics object that records what was drawn where instead of drawing it.
#include "gui/gcn/SDLTextureGraphics.h"

#include <guichan/color.hpp>
#include <guichan/font.hpp>
#include <guichan/image.hpp>
#include <guichan/rectangle.hpp>

#include <ostream>
#include <string>
#include <vector>

namespace drawrec {

class SizedImage : public gcn::Image {
public:
    SizedImage(int w, int h, std::string name) : mW(w), mH(h), mName(std::move(name)) {}
    void free() override {}
    int getWidth() const override { return mW; }
    int getHeight() const override { return mH; }
    gcn::Color getPixel(int, int) override { return gcn::Color(); }
    void putPixel(int, int, const gcn::Color&) override {}
    void convertToDisplayFormat() override {}
    const std::string& Name() const { return mName; }

private:
    int mW, mH;
    std::string mName;
};

class FixedFont : public gcn::Font {
public:
    explicit FixedFont(int height = 10) : mHeight(height) {}
    // Six per character whatever the character, so "00" is 12 wide.
    int getWidth(const std::string& text) const override { return 6 * static_cast<int>(text.size()); }
    int getHeight() const override { return mHeight; }
    void drawString(gcn::Graphics*, const std::string&, int, int) override {}

private:
    int mHeight;
};

struct Drawn {
    std::string what;   // image name, "text:<text>" or "fill:<r>,<g>,<b>"
    int x, y;
    bool operator==(const Drawn&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Drawn& d) { return os << d.what << "@" << d.x << "," << d.y; }

struct Fill {
    int x, y, w, h;
    bool operator==(const Fill&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Fill& f)
{
    return os << f.x << "," << f.y << " " << f.w << "x" << f.h;
}

class RecordingGraphics : public gcn::SDLTextureGraphics {
public:
    void drawImage(const gcn::Image* image, int x, int y) override
    {
        // The cast is not checked, so widgets drawn on this object must hold SizedImage pictures.
        drawn.push_back({static_cast<const SizedImage*>(image)->Name(), x, y});
    }
    void drawText(const std::string& text, int x, int y, Alignment) override
    {
        // x is kept as passed and the alignment is dropped, so for centred text it is not the left
        // edge.
        drawn.push_back({"text:" + text, x, y});
        // Kept in step with the texts alone: fonts[i] belongs to Texts()[i], not to drawn[i].
        fonts.push_back(getFont());
    }
    void fillRectangle(const gcn::Rectangle& r) override
    {
        const gcn::Color c = getColor();
        drawn.push_back({"fill:" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b), r.x, r.y});
        fills.push_back({r.x, r.y, r.width, r.height});
    }
    // The images only, in drawing order.
    std::vector<Drawn> Images() const
    {
        // A picture is what carries neither prefix, so no picture's name may begin with "text:" or
        // "fill:".
        std::vector<Drawn> v;
        for (const Drawn& d : drawn)
            if (d.what.rfind("text:", 0) != 0 && d.what.rfind("fill:", 0) != 0)
                v.push_back(d);
        return v;
    }
    std::vector<Drawn> Texts() const
    {
        std::vector<Drawn> v;
        for (const Drawn& d : drawn)
            if (d.what.rfind("text:", 0) == 0)
                v.push_back(d);
        return v;
    }
    std::vector<Drawn> drawn;
    std::vector<gcn::Font*> fonts;   // the font of each text
    std::vector<Fill> fills;
};

} // namespace drawrec

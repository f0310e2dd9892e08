#pragma once
// The station's TrueType font (AppFont.ttf of the resources) at a size, set as every widget's
// global font for the life of the object, as the station's GUI sets it; unset again at the end.
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/StyleWidgets.h"

#include <guichan/widget.hpp>

#include <memory>

namespace guitest {

class AppGlobalFont {
public:
    explicit AppGlobalFont(int pointSize) : mFont(stylecomp::OpenFont("AppFont.ttf", pointSize))
    {
        gcn::Widget::setGlobalFont(mFont.get());
    }
    ~AppGlobalFont() { gcn::Widget::setGlobalFont(nullptr); }
    AppGlobalFont(const AppGlobalFont&) = delete;
    AppGlobalFont& operator=(const AppGlobalFont&) = delete;

    bool Ok() const { return mFont != nullptr; }

private:
    std::unique_ptr<gcn::SDLTrueTypeFont> mFont;
};

} // namespace guitest

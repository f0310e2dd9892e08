/*
 * Puts a bitmap-font label into the widget tree and reports the place of its text to an observer
 * when there is one. Text set by message id is resolved to plain wording before it reaches the
 * label.
 */
#include "gui/comp/TStyleGlyphLabel.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/CaptionImageCache.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "lang/TLangMessages.h"

#include <cmath>

TStyleGlyphLabel::TStyleGlyphLabel(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                                   const std::string& text, const std::string& fontName, const std::string& name)
    : TGlyphLabel(renderer, x, y, width, height, text, MyUtils::GetResourcePath() + fontName, name),
      TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
}

TStyleGlyphLabel::~TStyleGlyphLabel() = default;

void TStyleGlyphLabel::draw(gcn::Graphics* graphics)
{
    if (!IsShown())
        return;
    TGlyphLabel::Draw();
    // The label draws at its own screen rectangle: a check sees where the text went.
    auto* textures = dynamic_cast<gcn::SDLTextureGraphics*>(graphics);
    if (textures == nullptr || gcn::SDLTextureGraphics::getDrawnTextObserver() == nullptr || !GetVisible() ||
        GetDrawnRect().w <= 0 || GetText().empty())
        return;
    SDL_Rect drawn = GetDrawnRect();
    // A turned label covers its rectangle turned about the centre: a quarter turn swaps the sides.
    const int quarter = static_cast<int>(std::lround(GetAngle() / 90.0)) % 2;
    // Angles 90 and 270 give an odd quarter and swap, 180 does not. A label at (100, 100) of 80 x
    // 20 has its centre at (140, 110) and becomes (130, 70) of 20 x 80.
    if (quarter != 0) {
        const int cx = drawn.x + drawn.w / 2, cy = drawn.y + drawn.h / 2;
        drawn = SDL_Rect{cx - drawn.h / 2, cy - drawn.w / 2, drawn.h, drawn.w};
    }
    // The scale uses the unturned width, since drawn.w may now hold the height: 150 drawn for a
    // text width of 100 gives 1.5.
    textures->noteTextOnScreen(GetText(), drawn, nullptr,
                               GetTextWidth() > 0 ? static_cast<double>(GetDrawnRect().w) / GetTextWidth() : 1.0);
}

void TStyleGlyphLabel::SetText(const std::string& text, int32_t messageId)
{
    std::string shown = text;
    // The lookup happens once, here; the label keeps the wording, not the id, so another language
    // needs a new call.
    if (messageId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages()) {
            shown = lang->GetMessage(messageId, text, mLanguage);
            if (shown.empty())
                shown = text;
        }
    }
    TGlyphLabel::SetText(shown);
}

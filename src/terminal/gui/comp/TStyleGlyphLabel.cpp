#include "gui/comp/TStyleGlyphLabel.h"

#include "fwk/util/ImageCache.h"
#include "gui/comp/CaptionImageCache.h"
#include "lang/TLangMessages.h"

TStyleGlyphLabel::TStyleGlyphLabel(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                                   const std::string& text, const std::string& fontName, const std::string& name)
    : TGlyphLabel(renderer, x, y, width, height, text, MyUtils::GetResourcePath() + fontName, name),
      TStyleContainer(parent, x, y, width, height, nullptr)
{
    setFocusable(false);
    setTabInEnabled(false);
}

TStyleGlyphLabel::~TStyleGlyphLabel() = default;

void TStyleGlyphLabel::draw(gcn::Graphics* /*graphics*/)
{
    if (IsShown())
        TGlyphLabel::Draw();
}

void TStyleGlyphLabel::SetText(const std::string& text, int32_t messageId)
{
    std::string shown = text;
    if (messageId > 0) {
        if (TLangMessages* lang = stylecomp::FindLangMessages()) {
            shown = lang->GetMessage(messageId, text, mLanguage);
            if (shown.empty())
                shown = text;
        }
    }
    TGlyphLabel::SetText(shown);
}

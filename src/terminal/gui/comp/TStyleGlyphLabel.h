#pragma once
// A glyph label (bitmap-font text) standing in a panel's widget tree: drawn in the panel's order,
// only while its widget and its component are both shown, and destroyed with its panel. Texts come
// from the message table by id. Draw thread (construction too); setters also in the main loop's
// GUI work under the application's GUI lock.
#include "gui/comp/TStyleContainer.h"
#include "gui/font/TGlyphLabel.h"

#include <cstdint>
#include <string>

class TLangMessages;

class TStyleGlyphLabel : public TGlyphLabel, public TStyleContainer {
public:
    // The font name without the resource path (it is put in front here).
    TStyleGlyphLabel(gcn::Container* parent, SDL_Renderer* renderer, int x, int y, int width, int height,
                     const std::string& text, const std::string& fontName, const std::string& name);
    ~TStyleGlyphLabel() override;

    void draw(gcn::Graphics* graphics) override;
    // Message id 0 or below: the text as it is; otherwise the message of the current language,
    // the text being its English default (and what is shown when the message is empty).
    void SetText(const std::string& text, int32_t messageId);
    using TGlyphLabel::SetText;

    // The component's position (the widget's is separate).
    using TGlyphLabel::SetX;
    using TGlyphLabel::SetY;

protected:
    int32_t mLanguage = -1;
};

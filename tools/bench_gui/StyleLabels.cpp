// Frame time of a screen of style widgets against bare SDL: 200 style labels (TrueType text, every
// fourth with a shadow) and 50 style containers showing a background image, on a 1920x1080 panel
// drawn by the station's GUI object; against it, the very textures those widgets hold, copied
// to the same places by SDL_RenderCopy. A third run marks every label for re-rendering before each
// frame, to show what rendering the text per frame would cost.
#include "StyleLabels.h"

#include "FilledTexture.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleContainer.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"

#include <guichan/exception.hpp>
#include <guichan/widgets/container.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace benchgui {

namespace {

constexpr int kLabels = 200;
constexpr int kPictures = 50;
constexpr int kDistinctPictures = 10;

} // namespace

// A label that tells which copies its frame makes (outside the anonymous namespace, as the screen's
// widgets hold it).
class BenchLabel : public TStyleLabel {
public:
    using TStyleLabel::TStyleLabel;
    void AppendCopies(std::vector<TextureCopy>& copies) const
    {
        for (const auto& [source, destination] : mLines) {
            const SDL_Rect from{source.x, source.y, source.width, source.height};
            const SDL_Rect to{getX() + destination.x, getY() + destination.y, destination.width, destination.height};
            if (mpShadowTexture)
                copies.push_back({mpShadowTexture->getTexture(), from,
                                  SDL_Rect{to.x + mShadowOffset, to.y + mShadowOffset, to.w, to.h}});
            if (mpTextTexture)
                copies.push_back({mpTextTexture->getTexture(), from, to});
        }
    }
};

struct StyleScreen::Widgets {
    gcn::SDLTextureGraphics graphics;
    gcn::TGui gui;
    gcn::Container top;
    std::unique_ptr<gcn::SDLTrueTypeFont> font;
    std::vector<gcn::TImage*> pictures;   // one reference each, the screen's
    std::vector<std::unique_ptr<TStyleContainer>> frames;
    std::vector<std::unique_ptr<BenchLabel>> labels;
};

StyleScreen::StyleScreen() = default;

StyleScreen::~StyleScreen() { Close(); }

bool StyleScreen::Open(SDL_Renderer* renderer, int width, int height, const std::string& fontFile)
{
    mRenderer = renderer;
    w = std::make_unique<Widgets>();
    try {
        w->font = std::make_unique<gcn::SDLTrueTypeFont>(fontFile, 18);
    } catch (const gcn::Exception& e) {
        std::fprintf(stderr, "%s\n", e.getMessage().c_str());
        return false;
    }
    w->graphics.setTarget(renderer, width, height);
    w->top.setDimension(gcn::Rectangle(0, 0, width, height));
    w->top.setOpaque(false);
    w->gui.setGraphics(&w->graphics);
    w->gui.setTop(&w->top);
    for (int i = 0; i < kDistinctPictures; ++i) {
        const SDL_Color c{static_cast<Uint8>(60 + 15 * i), 90, static_cast<Uint8>(200 - 12 * i), 255};
        auto* image = new gcn::SDLTexture(toolsupport::CreateFilledTexture(renderer, 150, 150, c), true);
        gcn::TImage::AddRef(image);
        w->pictures.push_back(image);
    }
    for (int i = 0; i < kPictures; ++i) {
        const int x = 20 + (i % 10) * 190;
        const int y = 20 + (i / 10) * 210;
        auto frame = std::make_unique<TStyleContainer>(&w->top, x, y, 150, 150, w->font.get());
        frame->SetBackgroundImage(w->pictures[static_cast<size_t>(i % kDistinctPictures)]);
        w->frames.push_back(std::move(frame));
    }
    for (int i = 0; i < kLabels; ++i) {
        auto label = std::make_unique<BenchLabel>("Label " + std::to_string(i + 1), gcn::Color(255, 255, 255));
        label->setFont(w->font.get());
        label->setDimension(gcn::Rectangle(10 + (i % 10) * 190, 10 + (i / 10) * 52, 180, 40));
        label->setAlignment(gcn::Graphics::CENTER);
        if (i % 4 == 0)
            label->SetShadow(true, 2, gcn::Color(0, 0, 0));
        w->top.add(label.get());
        w->labels.push_back(std::move(label));
    }
    // The first frame renders every text; the copies are those of the frames after it.
    DrawWidgets();
    for (const auto& frame : w->frames) {
        auto* texture = dynamic_cast<gcn::SDLTexture*>(frame->GetBackgroundImage());
        mCopies.push_back({texture->getTexture(), SDL_Rect{0, 0, 150, 150},
                           SDL_Rect{frame->getX(), frame->getY(), 150, 150}});
    }
    for (const auto& label : w->labels)
        label->AppendCopies(mCopies);
    return true;
}

void StyleScreen::DrawWidgets() { w->gui.draw(); }

void StyleScreen::DrawWidgetsRenderingText()
{
    for (const auto& label : w->labels)
        label->Invalidate();
    w->gui.draw();
}

void StyleScreen::DrawBare()
{
    for (const TextureCopy& c : mCopies)
        SDL_RenderCopy(mRenderer, c.texture, &c.source, &c.destination);
}

void StyleScreen::Close()
{
    if (!w)
        return;
    w->gui.setTop(nullptr);
    w->labels.clear();
    w->frames.clear();
    for (gcn::TImage* image : w->pictures)
        gcn::TImage::Release(image);
    w.reset();
    mCopies.clear();
}

} // namespace benchgui

// The panel base's widget factories: labels in a container, radio buttons placed by screen
// position, and the buttons cut out of the betting area's skins.
#include "gui/comp/ISkinSource.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "fwk/platform/TCanvas.h"
#include "gui/TAppGuiModule.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"

#include <guichan/font.hpp>

#include <SDL.h>

#include <algorithm>

namespace {

const ISkinSource* gSkinSource = nullptr;

// The renderer the images are made for: the image loader's, else the GUI module's.
SDL_Renderer* ImageRenderer()
{
    if (auto* loader = dynamic_cast<gcn::SDLTextureLoader*>(gcn::Image::getImageLoader()))
        if (loader->GetRenderer() != nullptr)
            return loader->GetRenderer();
    return GetGuiRenderer();
}

// The part of the rectangle inside a w x h picture, and where it lands in the crop.
bool ClipToPicture(int pictureW, int pictureH, const SDL_Rect& wanted, SDL_Rect& source, SDL_Rect& target)
{
    const SDL_Rect whole{0, 0, pictureW, pictureH};
    if (SDL_IntersectRect(&whole, &wanted, &source) == SDL_FALSE)
        return false;
    target = SDL_Rect{source.x - wanted.x, source.y - wanted.y, source.w, source.h};
    return true;
}

// A texture image of that rectangle of a skin; null when there is no skin or no renderer.
gcn::TImage* CropSurface(SDL_Surface* skin, int x, int y, int width, int height, int blendCode)
{
    SDL_Renderer* renderer = ImageRenderer();
    if (skin == nullptr || renderer == nullptr || width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (part == nullptr)
        return nullptr;
    SDL_FillRect(part, nullptr, SDL_MapRGBA(part->format, 0, 0, 0, 0));
    SDL_Rect source{}, target{};
    if (ClipToPicture(skin->w, skin->h, SDL_Rect{x, y, width, height}, source, target)) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(skin, &mode);
        SDL_SetSurfaceBlendMode(skin, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(skin, &source, part, &target);
        SDL_SetSurfaceBlendMode(skin, mode);
    }
    SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(renderer, part);
    SDL_FreeSurface(part);
    if (texture == nullptr)
        return nullptr;
    auto* image = new gcn::SDLTexture(texture, true);
    image->setBlendMode(blendCode);
    return image;
}

} // namespace

void TPanelBase::SetSkinSource(const ISkinSource* source) { gSkinSource = source; }

const ISkinSource* TPanelBase::GetSkinSource() { return gSkinSource; }

TStyleLabel* TPanelBase::AddLabel(gcn::Container* container, const std::string& text, int x, int y, int width,
                                  int height, const gcn::Color& colour, gcn::Font* font)
{
    auto label = std::make_unique<TStyleLabel>(text, colour);
    label->setDimension(gcn::Rectangle(x, y, width, height + 1));
    if (font != nullptr)
        label->setFont(font);
    label->setVisible(true);
    (container != nullptr ? container : this)->add(label.get());
    mLabels.push_back(std::move(label));
    return mLabels.back().get();
}

TStyleRadioButton* TPanelBase::AddRadioButtonAt(const std::string& id, const std::string& caption,
                                                const std::string& group, int screenX, int screenY, int width,
                                                int height, const ButtonImageSet* images, gcn::Font* font,
                                                int captionX, int captionY, const gcn::Color& colour)
{
    int panelX = 0, panelY = 0;
    getAbsolutePosition(panelX, panelY);
    auto button = std::make_unique<TStyleRadioButton>(caption, colour);
    button->setActionEventId(id);
    button->setGroup(group);
    button->setSize(width, height);
    if (font != nullptr)
        button->setFont(font);
    if (images != nullptr) {
        button->SetImageNormal(images->normal);
        button->SetImageHighlight(images->highlight);
        button->SetImagePressed(images->pressed);
        button->SetImageDisabled(images->disabled);
    }
    button->mCaptionOffsetX = captionX;
    button->mCaptionOffsetY = captionY;
    button->addActionListener(this);
    button->addKeyListener(this);
    add(button.get(), screenX - panelX, screenY - panelY);
    mRadioButtons.push_back(std::move(button));
    return mRadioButtons.back().get();
}

gcn::TImage* TPanelBase::CropTexture(gcn::Image* texture, int x, int y, int width, int height, int blendCode)
{
    auto* source = dynamic_cast<gcn::SDLTexture*>(texture);
    SDL_Renderer* renderer = ImageRenderer();
    if (source == nullptr || source->getTexture() == nullptr || renderer == nullptr || width <= 0 || height <= 0)
        return nullptr;
    SDL_Texture* copy =
        wsfwk_sdl2::TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr)
        return nullptr;
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    wsfwk_sdl2::TCanvas::SetTarget(renderer, copy);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    wsfwk_sdl2::TCanvas::Clear(renderer);
    SDL_Rect from{}, to{};
    if (ClipToPicture(source->getWidth(), source->getHeight(), SDL_Rect{x, y, width, height}, from, to)) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetTextureBlendMode(source->getTexture(), &mode);
        SDL_SetTextureBlendMode(source->getTexture(), SDL_BLENDMODE_NONE);
        wsfwk_sdl2::TCanvas::Copy(renderer, source->getTexture(), &from, &to);
        SDL_SetTextureBlendMode(source->getTexture(), mode);
    }
    wsfwk_sdl2::TCanvas::SetTarget(renderer, previousTarget);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    auto* image = new gcn::SDLTexture(copy, true);
    image->setBlendMode(blendCode);
    return image;
}

TPanelBase::ButtonImageSet TPanelBase::SkinCrops(bool track, int x, int y, int width, int height, int blendCode)
{
    using View = ISkinSource::View;
    using Look = ISkinSource::Look;
    const View view = track ? View::Track : View::Board;
    auto crop = [&](Look look) {
        return CropSurface(gSkinSource != nullptr ? gSkinSource->GetSkin(view, look) : nullptr, x, y, width, height,
                           blendCode);
    };
    ButtonImageSet images;
    images.normal = crop(Look::Normal);
    images.pressed = crop(Look::Hover);
    images.disabled = crop(Look::Disabled);
    return images;
}

TStyleButton2* TPanelBase::AddSkinButton(bool track, const std::string& id, const std::string& caption, int x, int y,
                                         int width, int height, const std::string& caption2, gcn::Font* font,
                                         int captionX, int captionY, const gcn::Color& colour, int blendCode)
{
    const ButtonImageSet images = SkinCrops(track, x, y, width, height, blendCode);
    int panelX = 0, panelY = 0;
    getAbsolutePosition(panelX, panelY);
    // The button holds the pictures from here on (each one's first reference).
    TStyleButton2* button = AddButton(id, caption, x - panelX, y - panelY, width, height, &images, caption2, colour);
    if (font != nullptr)
        button->setFont(font);
    button->SetCaptionOffset(captionX, captionY);
    return button;
}

TStyleRadioButton* TPanelBase::AddSkinRadioButton(bool track, const std::string& id, const std::string& caption,
                                                  const std::string& group, int x, int y, int width, int height,
                                                  gcn::Font* font, int captionX, int captionY,
                                                  const gcn::Color& colour, int blendCode)
{
    const ButtonImageSet images = SkinCrops(track, x, y, width, height, blendCode);
    return AddRadioButtonAt(id, caption, group, x, y, width, height, &images, font, captionX, captionY, colour);
}

TStyleButton2* TPanelBase::AddScreenButton(const std::string& id, const std::string& caption, int x, int y,
                                           int width, int height, const std::string& caption2, gcn::Font* font,
                                           int captionX, int captionY, const gcn::Color& colour, int blendCode)
{
    return AddSkinButton(false, id, caption, x, y, width, height, caption2, font, captionX, captionY, colour,
                         blendCode);
}

TStyleButton2* TPanelBase::AddTrackButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                          int height, const std::string& caption2, gcn::Font* font, int captionX,
                                          int captionY, const gcn::Color& colour, int blendCode)
{
    return AddSkinButton(true, id, caption, x, y, width, height, caption2, font, captionX, captionY, colour,
                         blendCode);
}

TStyleRadioButton* TPanelBase::AddScreenRadioButton(const std::string& id, const std::string& caption,
                                                    const std::string& group, int x, int y, int width, int height,
                                                    gcn::Font* font, int captionX, int captionY,
                                                    const gcn::Color& colour, int blendCode)
{
    return AddSkinRadioButton(false, id, caption, group, x, y, width, height, font, captionX, captionY, colour,
                              blendCode);
}

TStyleRadioButton* TPanelBase::AddTrackRadioButton(const std::string& id, const std::string& caption,
                                                   const std::string& group, int x, int y, int width, int height,
                                                   gcn::Font* font, int captionX, int captionY,
                                                   const gcn::Color& colour, int blendCode)
{
    return AddSkinRadioButton(true, id, caption, group, x, y, width, height, font, captionX, captionY, colour,
                              blendCode);
}

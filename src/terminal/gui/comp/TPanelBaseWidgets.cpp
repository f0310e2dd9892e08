// The panel base's widget factories: the basic ones, the "At" ones placed by the parent's
// coordinates, the buttons cut out of the betting area's skins, and labels in a container.
#include "fwk/app/TApplication.h"
#include "gui/IHumanInputDevices.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/StyleWidgets.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "fwk/platform/TCanvas.h"
#include "gui/comp/TStyleStateButton.h"
#include "lang/TLangMessages.h"
#include "gui/TAppGuiModule.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"

#include <guichan/deathlistener.hpp>
#include <guichan/event.hpp>
#include <guichan/font.hpp>

#include <SDL.h>

#include <algorithm>

namespace {

// One skin source serves all panels. It is a borrowed pointer: nothing here deletes it, so it must
// stay alive for as long as panels may still cut pictures from it. While it is null, SkinCrops
// returns null pictures and the buttons are made without them.
const ISkinSource* gSkinSource = nullptr;

// The renderer the images are made for: the image loader's, else the GUI module's.
SDL_Renderer* ImageRenderer()
{
    // An SDL texture can be used only with the renderer that created it, so the crops have to come
    // from the same renderer as the other images. A loader of another type, or one that has no
    // renderer yet, falls through to the GUI module's.
    if (auto* loader = dynamic_cast<gcn::SDLTextureLoader*>(gcn::Image::getImageLoader()))
        if (loader->GetRenderer() != nullptr)
            return loader->GetRenderer();
    return GetGuiRenderer();
}

// The part of the rectangle inside a w x h picture, and where it lands in the crop.
bool ClipToPicture(int pictureW, int pictureH, const SDL_Rect& wanted, SDL_Rect& source, SDL_Rect& target)
{
    // For a 100 x 50 picture and a wanted rectangle of 20 x 20 at (90, -5), the source becomes 10
    // x 15 at (90, 0) and the target 10 x 15 at (0, 5). What was cut off on the left or top
    // reappears as an offset in the crop, so the visible part keeps its place.
    const SDL_Rect whole{0, 0, pictureW, pictureH};
    // Without an overlap the target is not filled in. Both callers then skip the copy and still
    // hand out a crop of the full wanted size, fully transparent.
    if (SDL_IntersectRect(&whole, &wanted, &source) == SDL_FALSE)
        return false;
    target = SDL_Rect{source.x - wanted.x, source.y - wanted.y, source.w, source.h};
    return true;
}

// A texture image of that rectangle of a skin; null when there is no skin or no renderer.
gcn::TImage* CropSurface(SDL_Surface* skin, int x, int y, int width, int height, int blendCode)
{
    // The crop has the wanted size even where the rectangle hangs over the skin's edge, so a
    // button's picture matches the button's width and height. The caller gets a new image on each
    // call; nothing is cached here.
    SDL_Renderer* renderer = ImageRenderer();
    if (skin == nullptr || renderer == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // The part needs an alpha channel of its own whatever the skin's format is, because the area
    // outside the skin stays transparent.
    SDL_Surface* part = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (part == nullptr)
        return nullptr;
    SDL_FillRect(part, nullptr, SDL_MapRGBA(part->format, 0, 0, 0, 0));
    SDL_Rect source{}, target{};
    if (ClipToPicture(skin->w, skin->h, SDL_Rect{x, y, width, height}, source, target)) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetSurfaceBlendMode(skin, &mode);
        // With blending on, the blit would mix the skin's half-transparent pixels into the empty
        // part instead of copying their alpha as it stands. The skin is shared by further crops,
        // so its own mode is read first and put back after the blit.
        SDL_SetSurfaceBlendMode(skin, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(skin, &source, part, &target);
        SDL_SetSurfaceBlendMode(skin, mode);
    }
    SDL_Texture* texture = wsfwk_sdl2::TCanvas::CreateTextureFromSurface(renderer, part);
    // The texture has its own copy of the pixels, so the surface can go at once. Freeing it before
    // the null check covers the failure path as well.
    SDL_FreeSurface(part);
    if (texture == nullptr)
        return nullptr;
    auto* image = new gcn::SDLTexture(texture, true);
    image->setBlendMode(blendCode);
    return image;
}


// Deletes a widget once the container it was put in dies (the container has let go of it by then).
// A widget its panel takes down earlier (TPanelBase::DestroyWidget) dismisses its keeper as it goes.
class PanelWidgetKeeper : public gcn::DeathListener {
public:
    // The keeper registers with both widgets because either may die first, and it must hear of
    // that to drop its pointer to the dead one. It has to be made with new, since it ends by
    // deleting itself.
    PanelWidgetKeeper(gcn::Widget* container, gcn::Widget* widget) : mpContainer(container), mpWidget(widget)
    {
        mpContainer->addDeathListener(this);
        mpWidget->addDeathListener(this);
    }
    void death(const gcn::Event& event) override
    {
        // The label went first, through DestroyWidget or a plain delete. The container lives on
        // and would later call a deleted listener if the keeper stayed registered with it.
        if (event.getSource() == mpWidget) {
            mpContainer->removeDeathListener(this);
        } else {
            // The order matters: deleting the widget sends its own death event. If the keeper were
            // still registered there, it would enter this method a second time and be deleted
            // twice.
            mpWidget->removeDeathListener(this);
            delete mpWidget;
        }
        // Nothing may touch a member after this line.
        delete this;
    }

private:
    gcn::Widget* mpContainer;
    gcn::Widget* mpWidget;
};

// Opaque white is black in the QUENDO layout; any other colour stays.
gcn::Color PanelCaptionColour(const gcn::Color& colour)
{
    // The comparison includes alpha, so white with alpha 254 keeps its colour, as does white in
    // any other layout.
    if (LayoutVariant == 8 && colour == gcn::Color(255, 255, 255, 255))
        return gcn::Color(0, 0, 0, 255);
    return colour;
}

// The second caption line is drawn only with a player keyboard.
bool PanelTwoLines()
{
    // Without input devices the answer is false. The factories ask once, while making a button,
    // and store the answer in its mTwoLines; a keyboard that changes later does not reach buttons
    // already made.
    IHumanInputDevices* hid = FindHumanInputDevices();
    return hid != nullptr && hid->GetKeyboardType() != 0;
}

int PanelCurrentLanguage()
{
    // Without a language module the result is -1. TStyleButton2::SetCaptionImage takes that value
    // as a request to look up the current language itself.
    TLangMessages* lang = stylecomp::FindLangMessages();
    return lang != nullptr ? lang->GetCurrentLanguage() : -1;
}

// The caption offset, and the font when given; null stays null.
TStyleRadioButton* PanelRadioCaption(TStyleRadioButton* button, int dx, int dy, gcn::Font* font)
{
    // Letting null through allows the factory call to be written directly as the argument.
    if (button == nullptr)
        return nullptr;
    button->mCaptionOffsetX = dx;
    button->mCaptionOffsetY = dy;
    if (font != nullptr)
        button->setFont(font);
    return button;
}

// A template, because the button classes share these four setters by name and are passed as their
// own types. A null set leaves the widget's pictures alone, while a null member inside a set is
// passed on and clears that picture.
template <typename W>
void PanelSetPictures(W& widget, const TPanelBase::ButtonImageSet* images)
{
    if (images == nullptr)
        return;
    widget.SetImageHighlight(images->highlight);
    widget.SetImagePressed(images->pressed);
    widget.SetImageNormal(images->normal);
    widget.SetImageDisabled(images->disabled);
}

} // namespace

bool TPanelBase::HasPlayerKeyboard() { return PanelTwoLines(); }

void TPanelBase::SetSkinSource(const ISkinSource* source) { gSkinSource = source; }

const ISkinSource* TPanelBase::GetSkinSource() { return gSkinSource; }

// Takes a widget out of everything that points to it before destroying it: first the list of
// action elements, then the parent container, and last the owner. Null is ignored. The pointer is
// dead for the caller afterwards.
void TPanelBase::DestroyWidget(gcn::Widget* widget)
{
    if (widget == nullptr)
        return;
    // The list holds raw pointers of another base class, hence the cross cast to compare them. The
    // cast reads the live object, so this has to run before the widget is destroyed.
    mActionElements.erase(std::remove_if(mActionElements.begin(), mActionElements.end(),
                                         [widget](TActionElement* e) { return dynamic_cast<gcn::Widget*>(e) == widget; }),
                          mActionElements.end());
    // The widget may sit in another container than the panel, as labels do, so its actual parent
    // is asked. A widget that has no parent skips this step.
    auto* container = dynamic_cast<gcn::Container*>(widget->getParent());
    if (container != nullptr)
        container->remove(widget);
    // Widgets that went through Adopt are owned by mMadeWidgets, and erasing the entry destroys
    // them. Deleting such a widget directly would destroy it a second time when the vector goes.
    // Whatever is not found here is deleted as a plain heap object, so pass nothing that has
    // another owner.
    auto made = std::find_if(mMadeWidgets.begin(), mMadeWidgets.end(),
                             [widget](const std::unique_ptr<gcn::Widget>& w) { return w.get() == widget; });
    if (made != mMadeWidgets.end())
        mMadeWidgets.erase(made);
    else
        delete widget;   // a label of AddLabel: its keeper goes with it
}

// The last step of the button factories. The container's add stores just a pointer, so the panel
// keeps the widget alive through mMadeWidgets. Moving the unique_ptr does not move the widget,
// which is why the raw pointer stays valid to return. The position is relative to the panel.
template <typename W>
W* TPanelBase::Adopt(std::unique_ptr<W> widget, int x, int y)
{
    W* raw = widget.get();
    raw->setVisible(true);
    add(raw, x, y);
    mMadeWidgets.push_back(std::move(widget));
    return raw;
}

// A label's lifetime is tied to the container it is put in, not to the panel, so it does not enter
// mMadeWidgets. The caller may use the pointer until the container dies or the label is destroyed.
// The colour is used as given, without the layout's change from white to black.
TStyleLabel* TPanelBase::AddLabel(gcn::Container* container, const std::string& text, int x, int y, int width,
                                  int height, const gcn::Color& colour, gcn::Font* font)
{
    if (container == nullptr)
        return nullptr;
    auto* label = new TStyleLabel(text, colour);
    // The label is one pixel taller than asked: a height of 20 gives 21.
    label->setDimension(gcn::Rectangle(x, y, width, height + 1));
    if (font != nullptr)
        label->setFont(font);
    label->setVisible(true);
    container->add(label);
    new PanelWidgetKeeper(container, label);   // deletes itself with the label or the container
    return label;
}

// Makes a radio button placed relative to the panel and hands it to Adopt. Unlike AddButton, it
// does not enter the button in mActionElements, so code that walks that list does not meet radio
// buttons.
TStyleRadioButton* TPanelBase::AddRadioButton(const std::string& id, const std::string& caption,
                                              const std::string& group, int x, int y, int width, int height,
                                              const ButtonImageSet* images, const gcn::Color& colour)
{
    auto button = std::make_unique<TStyleRadioButton>(caption, PanelCaptionColour(colour));
    // A selected button shows the dark face: the caption keeps its light colour there.
    button->SetSelectedColour(colour);
    // The panel itself receives the keys and actions of its buttons. The action id set below is
    // what tells it which button an event came from.
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    button->SetImageBorder(10);
    PanelSetPictures(*button, images);
    button->mTwoLines = PanelTwoLines();
    button->setActionEventId(id);
    button->setGroup(group);
    return Adopt(std::move(button), x, y);
}

// The caption is drawn with a named glyph font instead of a coloured TrueType one, so neither a
// colour nor an image border is set. The constructor needs the panel and the position already,
// because the glyph labels are laid out from them; Adopt then adds the button at that same
// position.
TStyleRadioButton* TPanelBase::AddGlyphRadioButton(const std::string& id, const std::string& caption,
                                                   const std::string& group, int x, int y, int width, int height,
                                                   const ButtonImageSet* images, const std::string& glyphFont)
{
    auto button = std::make_unique<TStyleRadioButton>(caption, this, x, y, width, height, glyphFont);
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    PanelSetPictures(*button, images);
    button->mTwoLines = PanelTwoLines();
    button->setActionEventId(id);
    button->setGroup(group);
    return Adopt(std::move(button), x, y);
}

TStyleButton2* TPanelBase::AddButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                     int height, const ButtonImageSet* images, const std::string& caption2,
                                     const gcn::Color& colour)
{
    auto button = std::make_unique<TStyleButton2>(caption, PanelCaptionColour(colour), "");
    button->mClickSound = "button_press.wav";
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    button->SetImageBorder(10);
    PanelSetPictures(*button, images);
    button->SetCaptionLine2(caption2);
    button->mTwoLines = PanelTwoLines();
    button->setActionEventId(id);
    // The list keeps a plain pointer while Adopt takes the ownership. DestroyWidget removes this
    // entry, so a button of this kind should be taken down through it and not by a bare delete.
    mActionElements.push_back(button.get());
    return Adopt(std::move(button), x, y);
}

// The glyph font counterpart of AddButton. It registers the button in the same two places, so both
// kinds are taken down alike.
TStyleButton2* TPanelBase::AddGlyphButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                          int height, const ButtonImageSet* images, const std::string& caption2,
                                          const std::string& glyphFont)
{
    auto button = std::make_unique<TStyleButton2>(caption, this, x, y, width, height, glyphFont, "");
    button->mClickSound = "button_press.wav";
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    PanelSetPictures(*button, images);
    button->SetCaptionLine2(caption2);
    button->mTwoLines = PanelTwoLines();
    button->setActionEventId(id);
    mActionElements.push_back(button.get());
    return Adopt(std::move(button), x, y);
}

TStyleConfirmButton2* TPanelBase::AddConfirmButton(const std::string& id, const std::string& caption, int x, int y,
                                                   int width, int height, const ButtonImageSet* images,
                                                   const std::string& caption2, const gcn::Color& colour)
{
    auto button = std::make_unique<TStyleConfirmButton2>(caption, PanelCaptionColour(colour), "button_press.wav");
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    PanelSetPictures(*button, images);
    // These are the texts for the button's two further steps, the question and the
    // acknowledgement. They are fixed English strings here and do not pass through the language
    // module.
    button->mPromptCaption = "Confirm?";
    button->mConfirmedCaption = "OK!";
    button->SetCaptionLine2(caption2);
    button->mTwoLines = PanelTwoLines();
    button->SetActionId(id);
    mActionElements.push_back(button.get());
    return Adopt(std::move(button), x, y);
}

// The caption is a picture when there is a text id. With language 3 and id 12, SetCaptionImage
// looks for TextImages/3/12N.png under the resource path, and falls back to the translated text
// when that file is missing.
TStyleButton2* TPanelBase::AddTextImageButton(const std::string& id, const std::string& caption, int x, int y,
                                              int width, int height, int textId)
{
    auto button = std::make_unique<TStyleButton2>(caption, gcn::Color(255, 255, 255, 255), "");
    button->mClickSound = "button_press.wav";
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    // The language must be set before SetCaptionImage, which builds the picture's path from it.
    button->mLanguage = PanelCurrentLanguage();
    // An id of 0 or below shows the caption as plain text.
    if (textId >= 1)
        button->SetCaptionImage(caption, textId);
    else
        button->SetCaption(caption, 0);
    button->setActionEventId(id);
    mActionElements.push_back(button.get());
    return Adopt(std::move(button), x, y);
}

TStyleStateButton* TPanelBase::AddStateButton(const std::string& id, const std::string& name, int x, int y,
                                              int width, int height, int textId)
{
    auto button = std::make_unique<TStyleStateButton>(name, textId, "");
    button->mClickSound = "button_press.wav";
    button->addKeyListener(this);
    button->addActionListener(this);
    button->setSize(width, height);
    button->SetImageBorder(10);
    // Set before SetCaption, so that the caption is given to a button that already knows its
    // language.
    button->mLanguage = PanelCurrentLanguage();
    button->SetCaption(name, textId);
    button->setActionEventId(id);
    return Adopt(std::move(button), x, y);
}

// The "At" factories take coordinates in the panel's parent and subtract the panel's own position.
// For a panel at x 300, a button asked for at 340 lands at 40 inside the panel. Move the panel
// before calling them, not between calls.
TStyleRadioButton* TPanelBase::AddRadioButtonAt(const std::string& id, const std::string& caption,
                                                const std::string& group, int x, int y, int width, int height,
                                                const ButtonImageSet* images, gcn::Font* font, int dx, int dy,
                                                const gcn::Color& colour)
{
    return PanelRadioCaption(
        AddRadioButton(id, caption, group, x - getX(), y - getY(), width, height, images, PanelCaptionColour(colour)),
        dx, dy, font);
}

TStyleRadioButton* TPanelBase::AddGlyphRadioButtonAt(const std::string& id, const std::string& caption,
                                                     const std::string& group, int x, int y, int width, int height,
                                                     const ButtonImageSet* images, const std::string& glyphFont,
                                                     int dx, int dy)
{
    // Just the normal and pressed pictures are taken over; the other two stay as a fresh set has
    // them. This set is passed on even when images is null, so the button's pictures are set in
    // any case.
    ButtonImageSet twoLooks;
    if (images != nullptr) {
        twoLooks.normal = images->normal;
        twoLooks.pressed = images->pressed;
    }
    return PanelRadioCaption(
        AddGlyphRadioButton(id, caption, group, x - getX(), y - getY(), width, height, &twoLooks, glyphFont), dx, dy,
        nullptr);
}

// Cuts a piece out of a texture by drawing it into a new one, since a texture's pixels are not at
// hand for a surface blit as in CropSurface. It returns null for an image that is not an
// SDLTexture, for an empty size or without a renderer.
gcn::TImage* TPanelBase::CropTexture(gcn::Image* texture, int x, int y, int width, int height, int blendCode)
{
    auto* source = dynamic_cast<gcn::SDLTexture*>(texture);
    SDL_Renderer* renderer = ImageRenderer();
    if (source == nullptr || source->getTexture() == nullptr || renderer == nullptr || width <= 0 || height <= 0)
        return nullptr;
    // SDL lets a texture be drawn into only if it was created with target access.
    SDL_Texture* copy =
        wsfwk_sdl2::TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr)
        return nullptr;
    // The crop may be asked for while something else is being drawn, so the render target and the
    // draw colour are remembered and put back at the end.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    wsfwk_sdl2::TCanvas::SetTarget(renderer, copy);
    // A new target texture has undefined contents. Clearing it to transparent defines the parts
    // that lie outside the source picture.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
    wsfwk_sdl2::TCanvas::Clear(renderer);
    SDL_Rect from{}, to{};
    if (ClipToPicture(source->getWidth(), source->getHeight(), SDL_Rect{x, y, width, height}, from, to)) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetTextureBlendMode(source->getTexture(), &mode);
        // Copies the alpha unchanged instead of blending it into the cleared target; the source's
        // own mode is restored right after, since other widgets may draw the same texture.
        SDL_SetTextureBlendMode(source->getTexture(), SDL_BLENDMODE_NONE);
        wsfwk_sdl2::TCanvas::Copy(renderer, source->getTexture(), &from, &to);
        SDL_SetTextureBlendMode(source->getTexture(), mode);
    }
    // Without this, all later drawing would go into the crop instead of the screen or the earlier
    // target.
    wsfwk_sdl2::TCanvas::SetTarget(renderer, previousTarget);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    auto* image = new gcn::SDLTexture(copy, true);
    image->setBlendMode(blendCode);
    return image;
}

// Cuts the same rectangle out of three looks of one view. The highlight picture is not set here,
// and the Hover look serves as the pressed one. Each crop may be null on its own, for instance
// when the source lacks that look.
TPanelBase::ButtonImageSet TPanelBase::SkinCrops(bool track, int x, int y, int width, int height, int blendMode)
{
    using View = ISkinSource::View;
    using Look = ISkinSource::Look;
    const View view = track ? View::Track : View::Board;
    auto crop = [&](Look look) {
        return CropSurface(gSkinSource != nullptr ? gSkinSource->GetSkin(view, look) : nullptr, x, y, width, height,
                           blendMode);
    };
    ButtonImageSet images;
    images.disabled = crop(Look::Disabled);
    images.pressed = crop(Look::Hover);
    images.normal = crop(Look::Normal);
    return images;
}

// One pair of coordinates does two jobs: (x, y) is where the pictures are cut from the skin and
// also where the button sits in the panel's parent. The button thus covers exactly the piece of
// skin it shows, as long as the parent and the skin share an origin.
TStyleButton2* TPanelBase::AddSkinButton(bool track, const std::string& id, const std::string& caption, int x, int y,
                                         int width, int height, const std::string& caption2, gcn::Font* font, int dx,
                                         int dy, bool offsetAlways, const gcn::Color& colour, int blendMode)
{
    const ButtonImageSet images = SkinCrops(track, x, y, width, height, blendMode);
    // The button holds the pictures from here on (each one's first reference).
    TStyleButton2* button = AddButton(id, caption, x - getX(), y - getY(), width, height, &images, caption2, colour);
    if (button == nullptr)
        return nullptr;
    // With offsetAlways a zero offset is set too, replacing whatever offset the button starts
    // with. Otherwise (0, 0) means that the button's default is kept.
    if (offsetAlways || dx != 0 || dy != 0)
        button->SetCaptionOffset(dx, dy);
    if (font != nullptr)
        button->setFont(font);
    return button;
}

TStyleRadioButton* TPanelBase::AddSkinRadioButton(bool track, const std::string& id, const std::string& caption,
                                                  const std::string& group, int x, int y, int width, int height,
                                                  gcn::Font* font, int dx, int dy, const gcn::Color& colour,
                                                  int blendMode)
{
    const ButtonImageSet images = SkinCrops(track, x, y, width, height, blendMode);
    // The position goes on unshifted, because AddRadioButtonAt subtracts the panel's position
    // itself. Subtracting it here as well would shift the button twice.
    return AddRadioButtonAt(id, caption, group, x, y, width, height, &images, font, dx, dy, colour);
}

TStyleRadioButton* TPanelBase::AddScreenRadioButton(const std::string& id, const std::string& caption,
                                                    const std::string& group, int x, int y, int width, int height,
                                                    gcn::Font* font, int dx, int dy, const gcn::Color& colour,
                                                    int blendMode)
{
    return AddSkinRadioButton(false, id, caption, group, x, y, width, height, font, dx, dy, colour, blendMode);
}

TStyleRadioButton* TPanelBase::AddTrackRadioButton(const std::string& id, const std::string& caption,
                                                   const std::string& group, int x, int y, int width, int height,
                                                   gcn::Font* font, int dx, int dy, const gcn::Color& colour,
                                                   int blendMode)
{
    return AddSkinRadioButton(true, id, caption, group, x, y, width, height, font, dx, dy, colour, blendMode);
}

TStyleButton2* TPanelBase::AddScreenButton(const std::string& id, const std::string& caption, int x, int y,
                                           int width, int height, const std::string& caption2, gcn::Font* font,
                                           int dx, int dy, const gcn::Color& colour, int blendMode)
{
    // The board variant passes false for offsetAlways, while AddTrackButton passes true. That flag
    // and the view are all that sets the two apart.
    return AddSkinButton(false, id, caption, x, y, width, height, caption2, font, dx, dy, false, colour, blendMode);
}

TStyleButton2* TPanelBase::AddScreenGlyphButton(const std::string& id, const std::string& caption, int x, int y,
                                                int width, int height, const std::string& caption2,
                                                const std::string& glyphFont)
{
    // The glyph and confirm variants take no blend mode from the caller and use code 1 for their
    // crops.
    const ButtonImageSet images = SkinCrops(false, x, y, width, height, 1);
    return AddGlyphButton(id, caption, x - getX(), y - getY(), width, height, &images, caption2, glyphFont);
}

TStyleConfirmButton2* TPanelBase::AddScreenConfirmButton(const std::string& id, const std::string& caption, int x,
                                                         int y, int width, int height, const std::string& caption2,
                                                         gcn::Font* font, int dx, int dy, const gcn::Color& colour)
{
    const ButtonImageSet images = SkinCrops(false, x, y, width, height, 1);
    TStyleConfirmButton2* button =
        AddConfirmButton(id, caption, x - getX(), y - getY(), width, height, &images, caption2, colour);
    if (button == nullptr)
        return nullptr;
    // As with the board buttons, an offset of (0, 0) and a null font leave the button's defaults.
    if (dx != 0 || dy != 0)
        button->SetCaptionOffset(dx, dy);
    if (font != nullptr)
        button->setFont(font);
    return button;
}

TStyleButton2* TPanelBase::AddTrackButton(const std::string& id, const std::string& caption, int x, int y, int width,
                                          int height, const std::string& caption2, gcn::Font* font, int dx, int dy,
                                          const gcn::Color& colour, int blendMode)
{
    return AddSkinButton(true, id, caption, x, y, width, height, caption2, font, dx, dy, true, colour, blendMode);
}

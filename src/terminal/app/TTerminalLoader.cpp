/*
 * Puts a centred picture and one line of status text on the screen. Text set on the loader, or
 * taken from the log by Update while following is on, goes to a child label that only stores it.
 * The label turns it into a texture at its next Draw, where a renderer is at hand, and reuses that
 * texture until the text changes. Without a font the label stays blank, but the text can still be
 * read back.
 */
#include "app/TTerminalLoader.h"

#include "fwk/base/TLogManager.h"
#include "fwk/util/ImageCache.h"
#include "gui/TAppGuiModule.h"
#include "fwk/platform/TCanvas.h"

#include <SDL_render.h>
#include <SDL_ttf.h>

using wsfwk_sdl2::TCanvas;

// The status line: white text, centred in its rectangle, drawn again only when it changes.
class TTerminalLoader::StatusText : public TGuiComponent {
public:
    StatusText(TTF_Font* font, int x, int y, int w, int h)
        : TGuiComponent(nullptr, x, y, w, h, "statusLabelBRXLoader"), mpFont(font)
    {
    }
    ~StatusText() override { Release(); }

    void SetText(const std::string& text)
    {
        // Update may pass the same log line again and again; the early return keeps the finished
        // texture.
        if (text == mText)
            return;
        mText = text;
        mDirty = true;
    }
    const std::string& GetText() const { return mText; }

    void Draw() override
    {
        SDL_Renderer* renderer = GetGuiRenderer();
        if (renderer == nullptr || !IsShown())
            return;
        if (mDirty)
            Render(renderer);
        if (mpText == nullptr)
            return;
        const SDL_Rect area = GetRect();
        // Text wider than the window keeps its start in view.
        const int x = mTextW <= area.w ? area.x + (area.w - mTextW) / 2 : area.x;
        // The size is the text's own, so nothing is scaled: in an area with y 810 and height 270,
        // text 40 high starts at 925.
        const SDL_Rect target{x, area.y + (area.h - mTextH) / 2, mTextW, mTextH};
        TCanvas::Copy(renderer, mpText, nullptr, &target);
    }

private:
    void Render(SDL_Renderer* renderer)
    {
        // Cleared before the steps that can fail, so a failed text is not tried again until
        // another one is set.
        mDirty = false;
        // Comes before the empty check, so that setting an empty text also removes the old line.
        Release();
        if (mpFont == nullptr || mText.empty())
            return;
        SDL_Surface* surface = TTF_RenderUTF8_Blended(mpFont, mText.c_str(), SDL_Color{255, 255, 255, 255});
        if (surface == nullptr)
            return;
        mpText = TCanvas::CreateTextureFromSurface(renderer, surface);
        // The size must be read before the surface is freed.
        mTextW = surface->w;
        mTextH = surface->h;
        SDL_FreeSurface(surface);
    }
    void Release()
    {
        if (mpText != nullptr)
            TCanvas::DestroyTexture(mpText);
        mpText = nullptr;
    }

    TTF_Font* mpFont;
    std::string mText;
    bool mDirty = false;
    SDL_Texture* mpText = nullptr;
    int mTextW = 0;
    int mTextH = 0;
};

TTerminalLoader::TTerminalLoader(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name)
{
    // The texture cache owns the picture.
    mpTexture = MyUtils::GetTexture(renderer, "Loading.png");
    mFollowLog = 0;
    if (TTF_WasInit() != 0)
        mpFont = TTF_OpenFont((MyUtils::GetResourcePath() + "/AppFont.ttf").c_str(), 34);
    mpStatusLabel = new StatusText(mpFont, 0, h - h / 4, w, h / 4);
    AddChild(mpStatusLabel);
}

TTerminalLoader::~TTerminalLoader()
{
    // The children go first: the status text draws with the font.
    for (TGuiComponent* child : GetChildren())
        delete child;
    mChildren.clear();
    mpStatusLabel = nullptr;
    // SDL_ttf must still be running to close a font; after its shutdown the close is skipped.
    if (mpFont != nullptr && TTF_WasInit() != 0)
        TTF_CloseFont(mpFont);
    mpTexture = nullptr;
}

void TTerminalLoader::SetText(const std::string& text)
{
    if (mpStatusLabel != nullptr)
        mpStatusLabel->SetText(text);
}

std::string TTerminalLoader::GetText() const
{
    return mpStatusLabel != nullptr ? mpStatusLabel->GetText() : std::string();
}

void TTerminalLoader::Update()
{
    if (mFollowLog == 1)
        SetText(GetLastLogLine());
}

void TTerminalLoader::Draw()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer != nullptr && mpTexture != nullptr) {
        int tw = 0;
        int th = 0;
        SDL_QueryTexture(mpTexture, nullptr, nullptr, &tw, &th);
        // A picture larger than the component gets negative offsets, so its middle stays centred.
        const SDL_Rect target{(GetWidth() - tw) / 2, (GetHeight() - th) / 2, tw, th};
        TCanvas::Copy(renderer, mpTexture, nullptr, &target);
    }
    // The children only: the picture above is the loader's own drawing.
    SDL_Texture* own = mpTexture;
    mpTexture = nullptr;
    TGuiComponent::Draw();
    // Put back for the next frame and for HasPicture.
    mpTexture = own;
}

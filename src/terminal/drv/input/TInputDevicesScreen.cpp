// The touch calibration screen of "HID1": its textures, the frame, and the steps the events hand
// to the draw thread. Draw thread only.
#include "drv/input/TInputDevices.h"
#include "drv/input/calib/Calibrator.h"
#include "fwk/app/TApplication.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/util/ImageCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

using wsfwk_sdl2::TCanvas;

namespace {
constexpr int32_t kScreenHidLog = 0xD00;

SDL_Rect HidToSdl(const calibscreen::Rect& r) { return {r.x, r.y, r.w, r.h}; }

void HidUseColour(SDL_Renderer* renderer, const calibscreen::Colour& c)
{
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
}

// Draws into the canvas with the renderer's target and draw colour put back afterwards.
class HidCanvasScope {
public:
    HidCanvasScope(SDL_Renderer* renderer, SDL_Texture* canvas) : mRenderer(renderer)
    {
        // The old target and colour are read before the switch, because the destructor needs the
        // state as it was on entry. Scopes may therefore nest, provided the inner one ends first.
        mTarget = SDL_GetRenderTarget(renderer);
        SDL_GetRenderDrawColor(renderer, &mColour[0], &mColour[1], &mColour[2], &mColour[3]);
        TCanvas::SetTarget(renderer, canvas);
    }
    ~HidCanvasScope()
    {
        TCanvas::SetTarget(mRenderer, mTarget);
        SDL_SetRenderDrawColor(mRenderer, mColour[0], mColour[1], mColour[2], mColour[3]);
    }
    // A copy would run the destructor a second time and put back a stale target, so copying is
    // ruled out.
    HidCanvasScope(const HidCanvasScope&) = delete;
    HidCanvasScope& operator=(const HidCanvasScope&) = delete;

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mTarget = nullptr;
    Uint8 mColour[4] = {};
};
} // namespace

void TInputDevices::LoadScreen(SDL_Renderer* renderer)
{
    // A null renderer returns before the release, so textures that are already loaded survive such
    // a call.
    if (!renderer) return;
    // Releasing first makes a second load replace the old textures and font instead of leaking
    // them.
    ReleaseScreen();
    // With no size yet the canvas stays null. The trace, the release mark and the notice are then
    // skipped, while the rest of the screen still draws.
    if (GetWidth() > 0 && GetHeight() > 0)
        mpCanvas = TCanvas::CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, GetWidth(),
                                          GetHeight());
    const std::string resources = MyUtils::GetResourcePath();
    mpPointImage = MyUtils::LoadTexture(renderer, resources + "/TouchCalibPoint.png");
    mpConfirmImage = MyUtils::LoadTexture(renderer, resources + "/TouchCalibConfirmBtn.png");
    mpCancelImage = MyUtils::LoadTexture(renderer, resources + "/TouchCalibCancelBtn.png");
    // Without blending the images overwrite what lies beneath them, and their alpha has no effect.
    for (SDL_Texture* image : {mpPointImage, mpConfirmImage, mpCancelImage})
        if (image) SDL_SetTextureBlendMode(image, SDL_BLENDMODE_NONE);
    // A missing image only warns; DrawScreen tests each pointer before it copies.
    if (!mpPointImage || !mpConfirmImage || !mpCancelImage)
        std::printf("WARNING! Can not load touch screen calibration images!!\n");
    mpFont = TTF_OpenFont((resources + "/AppFont.ttf").c_str(), 16);
    if (!mpFont) std::printf("Can not open font: %s\n", SDL_GetError());
}

void TInputDevices::ReleaseScreen()
{
    // Every pointer is nulled after its texture is destroyed, so a repeated release does nothing.
    for (SDL_Texture** image : {&mpConfirmImage, &mpCancelImage, &mpPointImage, &mpMessageTexture, &mpCanvas}) {
        if (*image) TCanvas::DestroyTexture(*image);
        *image = nullptr;
    }
    // A font may not be closed once SDL_ttf has shut down, so in that case only the pointer is
    // dropped.
    if (mpFont && TTF_WasInit()) TTF_CloseFont(mpFont);
    mpFont = nullptr;
}

void TInputDevices::Draw()
{
    wsfwk_sdl2::TApplication* app = GetApplication();
    if (app && app->GetGui()) DrawScreen(app->GetGui()->GetRenderer());
}

// Paints from back to front: background, then the target of steps 1 to 4 or the canvas and buttons
// of step 5, then the message over everything. The other steps show only background and message.
void TInputDevices::DrawScreen(SDL_Renderer* renderer)
{
    if (!renderer) return;
    Uint8 saved[4];
    SDL_GetRenderDrawColor(renderer, &saved[0], &saved[1], &saved[2], &saved[3]);
    HidUseColour(renderer, calibscreen::kBackground);
    const SDL_Rect whole = GetRect();
    TCanvas::FillRect(renderer, &whole);
    SDL_SetRenderDrawColor(renderer, saved[0], saved[1], saved[2], saved[3]);
    if (mStep >= 1 && mStep <= 4 && mpTouch && mpPointImage) {
        // Steps count from 1 and targets from 0: step 3 shows target 2.
        const CalibTarget& target = mpTouch->get_target(mStep - 1);
        int w = 0, h = 0;
        SDL_QueryTexture(mpPointImage, nullptr, nullptr, &w, &h);
        // Centres the image on the target: a 40x40 image for a target at (100, 50) goes to (80,
        // 30).
        const SDL_Rect at{target.x - w / 2, target.y - h / 2, w, h};
        TCanvas::Copy(renderer, mpPointImage, nullptr, &at);
    }
    if (mStep == 5) {
        // The canvas covers the whole screen, so it has to be copied before the buttons or it
        // would hide them.
        if (mpCanvas) TCanvas::Copy(renderer, mpCanvas, nullptr, &whole);
        const SDL_Rect cancel = HidToSdl(mCancel), confirm = HidToSdl(mConfirm);
        if (mpCancelImage) TCanvas::Copy(renderer, mpCancelImage, nullptr, &cancel);
        if (mpConfirmImage) TCanvas::Copy(renderer, mpConfirmImage, nullptr, &confirm);
    }
    if (mpMessageTexture) {
        const SDL_Rect at = HidToSdl(mMessageRect);
        TCanvas::Copy(renderer, mpMessageTexture, nullptr, &at);
    }
}

void TInputDevices::SetMessage(SDL_Renderer* renderer, const std::string& text)
{
    // The text is kept even when there is no font or renderer to draw it with.
    mMessage = text;
    if (!mpFont || !renderer) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(mpFont, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) return;
    // The old texture goes only after the new surface exists, so a failed rendering leaves the
    // previous message showing.
    if (mpMessageTexture) TCanvas::DestroyTexture(mpMessageTexture);
    mpMessageTexture = TCanvas::CreateTextureFromSurface(renderer, surface);
    // The size comes from the surface, so this must precede the free.
    mMessageRect = {80, 80, surface->w, surface->h};
    SDL_FreeSurface(surface);
}

void TInputDevices::ShowStartMessage(SDL_Renderer* renderer)
{
    mStep = 0;
    SetMessage(renderer, calibscreen::StartMessage(mTouchPort));
}

void TInputDevices::ShowPointPrompt(SDL_Renderer* renderer, int32_t index)
{
    // Index 0 to 3 becomes step 1 to 4, which makes DrawScreen show the matching target.
    mStep = index + 1;
    const std::string label = calibscreen::PointLabel(mStep);
    // The prompt is stored apart from the message shown first. The first sample replaces that
    // message with the prompt plus one dot, and each later sample adds another.
    mPrompt = calibscreen::PointPrompt(mTouchType, label);
    Logf(kScreenHidLog, 0, "TOUCH: Calibrating device. Touch %s.", label.c_str());
    SetMessage(renderer, calibscreen::PointMessage(mTouchType, label));
}

void TInputDevices::AppendProgressDot(SDL_Renderer* renderer)
{
    mPrompt += ".";
    SetMessage(renderer, mPrompt);
}

void TInputDevices::ShowCalibrationOk(SDL_Renderer* renderer)
{
    // Set before the early returns, so the buttons appear even if the canvas or the font is
    // missing.
    mStep = 5;
    SetMessage(renderer, calibscreen::kCalibrationOk);
    if (!renderer || !mpCanvas) return;
    HidCanvasScope scope(renderer, mpCanvas);
    HidUseColour(renderer, calibscreen::kBackground);
    // Wipes traces collected during the earlier steps, which went into the canvas without being
    // shown.
    TCanvas::Clear(renderer);
    if (!mpFont) return;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(mpFont, calibscreen::kDiscardNotice, SDL_Color{255, 255, 255, 255});
    if (!surface) return;
    if (SDL_Texture* notice = TCanvas::CreateTextureFromSurface(renderer, surface)) {
        // Placed 20 pixels below the top of the message, which starts at y 80.
        const SDL_Rect at{80, 100, surface->w, surface->h};
        TCanvas::Copy(renderer, notice, nullptr, &at);
        // The notice's pixels are now in the canvas, so its own texture is no longer needed.
        TCanvas::DestroyTexture(notice);
    }
    SDL_FreeSurface(surface);
}

void TInputDevices::ShowCalibrationError(SDL_Renderer* renderer, intptr_t kind)
{
    // The step is left alone, so a target on show stays beneath the error text.
    SetMessage(renderer, calibscreen::ErrorMessage(kind));
}

void TInputDevices::ShowCommunicationError(SDL_Renderer* renderer)
{
    SetMessage(renderer, calibscreen::kCommunicationError);
}

void TInputDevices::DrawTouchTrace(SDL_Renderer* renderer, int32_t x, int32_t y)
{
    if (!renderer || !mpCanvas) return;
    // Points go into the canvas rather than the frame, so they outlast the next background fill.
    HidCanvasScope scope(renderer, mpCanvas);
    HidUseColour(renderer, calibscreen::PenColour(LayoutVariant));
    TCanvas::DrawPoint(renderer, x, y);
}

void TInputDevices::DrawReleaseMark(SDL_Renderer* renderer, int32_t x, int32_t y)
{
    if (!renderer || !mpCanvas) return;
    HidCanvasScope scope(renderer, mpCanvas);
    HidUseColour(renderer, calibscreen::kReleaseMark);
    // A 10x10 square around the release: x 100 gives columns 95 to 104.
    const SDL_Rect mark{x - 5, y - 5, 10, 10};
    TCanvas::FillRect(renderer, &mark);
}

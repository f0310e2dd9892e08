/*
 * Cuts one help picture into page textures and shows them as a horizontal strip that is turned by
 * page or dragged. LoadHelpImage decodes the file and counts the pages, RebuildPages makes the
 * textures, and SelectLanguage runs both when the language changes. mOffset is the view's left
 * edge in strip pixels, and mAnchor is the offset a drag is measured from. On release OnGesture
 * sets up an animation; Draw evaluates it through ScrollPosition and settles mOffset on a page
 * when it ends. Until then mOffset keeps the animation's starting point.
 */
#include "menu/overlays/THelpSystem2.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/platform/TCanvas.h"
#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "game/client/TAnyGameClient.h"
#include "gui/TAppGuiModule.h"
#include "gui/TouchGesture.h"
#include "lang/TLangMessages.h"
#include "menu/overlays/HelpTables.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using wsfwk_sdl2::TCanvas;

namespace {

constexpr int kHelpReadAll = 15;   // cache, global, group and station
constexpr int32_t kHelpLogNotShown = 515;
constexpr int32_t kHelpLogNoFile = 518;
constexpr int32_t kHelpKeyPressed = 0x20001;
constexpr char kHelpSelectSound[] = "menu_select.wav";
constexpr char kHelpBackSound[] = "menu_back.wav";

bool HelpHas(int32_t code, int32_t bits) { return (code & bits) == bits; }

// A missing application or parameter reads as 0. For the screen size this means no pages, since
// LoadHelpImage counts them only for sizes above 0.
int32_t HelpReadInt(wsfwk_sdl2::TApplication* app, const char* name)
{
    wsfwk_sdl2::TAppParam* p = app != nullptr ? app->GetParam(name, kHelpReadAll) : nullptr;
    return p != nullptr ? static_cast<int32_t>(p->AsInt(0)) : 0;
}

wsfwk_sdl2::TApplication* HelpApp(wsfwk_sdl2::TApplication* own) { return own != nullptr ? own : gApplication; }

} // namespace

THelpSystem2::THelpSystem2(SDL_Renderer* renderer, int x, int y, int w, int h, const std::string& name)
    : TGuiComponent(renderer, x, y, w, h, name), mpOwnRenderer(renderer)
{
}

THelpSystem2::~THelpSystem2() { FreePages(); }

SDL_Renderer* THelpSystem2::Renderer() const
{
    SDL_Renderer* gui = GetGuiRenderer();
    return gui != nullptr ? gui : mpOwnRenderer;
}

// Never below 1, because the page arithmetic divides by it.
int32_t THelpSystem2::Width() const { return std::max<int32_t>(1, GetWidth()); }

// The largest offset a drag or an animation may reach: 3 pages of 1920 pixels give 3840, and one
// page or none gives 0.
int32_t THelpSystem2::LastPageOffset() const { return std::max(0, mPageCount - 1) * Width(); }

void THelpSystem2::PlayEffect(const char* name)
{
    if (wsfwk_sdl2::TApplication* app = HelpApp(GetApplication()))
        app->PlaySound(name, -1);
}

void THelpSystem2::Post(const char* action)
{
    if (wsfwk_sdl2::TApplication* app = HelpApp(GetApplication()))
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
}

// ---- module ----------------------------------------------------------------------------------------

int32_t THelpSystem2::Load(void* /*startData*/)
{
    mLanguageId = -1;
    mpGameClient = nullptr;
    mOffset = 0;
    mAnimationStart = 0;
    mAnchor = 0;
    wsfwk_sdl2::TApplication* app = HelpApp(GetApplication());
    if (app != nullptr) {
        auto handler = [&](const char* name, void (THelpSystem2::*method)()) {
            app->AddActionListener(name, new wsfwk_sdl2::TahMember<THelpSystem2>(this, method), wsfwk_sdl2::AHT_DRAW);
        };
        handler("ShowHelp", &THelpSystem2::ShowHelp);
        handler("OnAdminKeyIn", &THelpSystem2::HideHelp);
        handler("SACloseBetsEnter", &THelpSystem2::OnRoundEvent);
        handler("SACalculateWinsCreate", &THelpSystem2::OnRoundEvent);
    }
    FreePages();
    mpLang = app != nullptr ? dynamic_cast<TLangMessages*>(app->FindModule("LangMessages1")) : nullptr;
    if (mpLang == nullptr)
        return -1;
    mScreenWidth = HelpReadInt(app, "ScreenW");
    mScreenHeight = HelpReadInt(app, "ScreenH");
    mAnchor = 0;
    mVelocity = 0.0;
    mAnimationTime = 0;
    mCurve = 0.0;
    const int32_t r = LoadHelpImage(mpLang->GetCurrentLanguage(), mScreenWidth, mScreenHeight);
    RebuildPages(r != 0);
    CloseHelp();
    return 0;
}

int32_t THelpSystem2::Unload()
{
    if (wsfwk_sdl2::TApplication* app = HelpApp(GetApplication()))
        app->RemoveOwnerListeners(this, true);
    FreePages();
    return 0;
}

void THelpSystem2::DestroyPageList()
{
    for (SDL_Texture* page : mPages)
        if (page != nullptr)
            TCanvas::DestroyTexture(page);
    mPages.clear();
}

void THelpSystem2::FreePages()
{
    DestroyPageList();
    if (mpImage != nullptr)
        SDL_FreeSurface(mpImage);
    mpImage = nullptr;
    mPageCount = 0;
    // Forgetting the language makes the next SelectLanguage with an id other than -1 load again
    // instead of only going back to the first page.
    mLanguageId = -1;
    mLoadedFile.clear();
}

// ---- pictures ----------------------------------------------------------------------------------------

std::vector<std::string> THelpSystem2::HelpFileNames(int32_t language) const
{
    return help::FileNames(HelpReadInt(HelpApp(GetApplication()), "IS_DOUBLE_ZERO") != 0, language);
}

int32_t THelpSystem2::LoadHelpImage(int32_t language, int32_t pageWidth, int32_t pageHeight)
{
    mPageWidth = pageWidth;
    mPageHeight = pageHeight;
    // The pages of a picture loaded before go with it.
    DestroyPageList();
    if (mpImage != nullptr)
        SDL_FreeSurface(mpImage);
    mpImage = nullptr;
    mLoadedFile.clear();
    // Names are made of the integer id and fixed texts only. A name that is not there is passed
    // over quietly; one that is there but does not decode is logged and passes the turn on.
    const std::string& dir = MyUtils::GetResourcePath();
    for (const std::string& name : HelpFileNames(language)) {
        SDL_RWops* file = SDL_RWFromFile((dir + name).c_str(), "rb");
        if (file == nullptr)
            continue;
        // The 1 hands the file to SDL_image, which closes it whether or not decoding succeeds.
        mpImage = IMG_Load_RW(file, 1);
        if (mpImage != nullptr) {
            mLoadedFile = name;
            break;
        }
        Logf(LOG_WARN, 0, "Help: %s%s does not load: %s", dir.c_str(), name.c_str(), IMG_GetError());
    }
    if (mpImage == nullptr) {
        Logf(kHelpLogNoFile, 0, "Can not load help file for lang_id=%d", language);
        mPageCount = 0;
        return -1;
    }
    // Set before the pages are counted: a picture of the wrong size still counts as this
    // language's, and SelectLanguage does not read it again at the next opening. After a missing
    // file the -1 from FreePages remains, and the next opening tries again.
    mLanguageId = language;
    mPageCount = 0;
    if (pageWidth > 0 && pageHeight > 0) {
        // One side must match the page exactly and the other is divided. With pages of 1920x1080,
        // a picture of 5760x1080 gives 3 pages side by side and one of 1920x2160 gives 2 stacked
        // ones. A remainder smaller than a page is dropped.
        if (mpImage->w == pageWidth)
            mPageCount = mpImage->h / pageHeight;
        else if (mpImage->h == pageHeight)
            mPageCount = mpImage->w / pageWidth;
    }
    if (mPageCount <= 0) {
        mPageCount = 0;
        return -1;
    }
    mPages.assign(static_cast<size_t>(mPageCount), nullptr);
    return 0;
}

int32_t THelpSystem2::RebuildPages(bool skipBuild)
{
    // Slots are set to null rather than removed, since their number tells the loop below how many
    // pages to make.
    for (SDL_Texture*& page : mPages) {
        if (page != nullptr)
            TCanvas::DestroyTexture(page);
        page = nullptr;
    }
    if (skipBuild)
        return 0;
    for (int32_t i = 0; i < static_cast<int32_t>(mPages.size()); ++i) {
        SDL_Texture* page = MakePageTexture(i);
        if (page != nullptr)
            SDL_SetTextureBlendMode(page, SDL_BLENDMODE_NONE);
        mPages[static_cast<size_t>(i)] = page;
    }
    mOffset = 0;
    mAnchor = 0;
    return 0;
}

SDL_Texture* THelpSystem2::MakePageTexture(int32_t index)
{
    if (mpImage == nullptr || index < 0 || index >= mPageCount)
        return nullptr;
    SDL_Surface* page = SDL_CreateRGBSurface(0, mPageWidth, mPageHeight, 32, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                             0xFF000000);
    if (page == nullptr)
        return nullptr;
    SDL_Rect source{0, 0, mPageWidth, mPageHeight};
    if (mpImage->w == mPageWidth)
        source.y = mPageHeight * index;
    else
        source.x = mPageWidth * index;
    // The picture's own alpha is copied, not blended onto the empty page.
    SDL_SetSurfaceBlendMode(mpImage, SDL_BLENDMODE_NONE);
    SDL_UpperBlit(mpImage, &source, page, nullptr);
    SDL_Texture* texture = TCanvas::CreateTextureFromSurface(Renderer(), page);
    SDL_FreeSurface(page);
    return texture;
}

int32_t THelpSystem2::SelectLanguage(int32_t language)
{
    // The pages are still there, so only the view goes back. Without a localisation module the id
    // -1 matches the empty state too: nothing is loaded, and ShowHelp then finds no pages.
    if (language == mLanguageId) {
        FirstPage();
        return 0;
    }
    FreePages();
    const int32_t r = LoadHelpImage(language, mScreenWidth, mScreenHeight);
    // A failed load is not reported through the result; ShowHelp looks at mPageCount instead.
    RebuildPages(r != 0);
    return 0;
}

// ---- opening and closing ------------------------------------------------------------------------------

void THelpSystem2::ShowHelp()
{
    // A repeated action while the help is open must not send the reader back to the first page.
    if (IsShown())
        return;
    Post("HideLadyWindow");
    Show();
    // A language without pages would leave an empty overlay eating every touch: it is reported and
    // closed at once, which also shows the lady window again.
    if (mPageCount <= 0) {
        Logf(kHelpLogNotShown, 0, "Unable to show Help with LangID=%d", mpLang != nullptr ? mpLang->GetCurrentLanguage() : -1);
        CloseHelp();
    }
}

void THelpSystem2::OnShow()
{
    mOffset = 0;
    // An animation cut off by closing would otherwise still hold back taps and keys in Ioctl.
    mAnimationStart = 0;
    SelectLanguage(mpLang != nullptr ? mpLang->GetCurrentLanguage() : -1);
}

void THelpSystem2::HideHelp()
{
    if (IsShown())
        Hide();
}

void THelpSystem2::CloseHelp()
{
    Hide();
    Post("ShowLadyWindow");
}

void THelpSystem2::OnHide() { PlayEffect(kHelpBackSound); }

void THelpSystem2::OnRoundEvent()
{
    // The client is looked up at a round event and kept once found; without it, round events leave
    // the help open.
    if (mpGameClient == nullptr)
        if (wsfwk_sdl2::TApplication* app = HelpApp(GetApplication()))
            mpGameClient = dynamic_cast<TAnyGameClient*>(app->FindModule("GameClient1"));
    if (mpGameClient != nullptr && mpGameClient->GetBetCredit() > 0)
        HideHelp();
}

// ---- pages ---------------------------------------------------------------------------------------------

int32_t THelpSystem2::FirstPage()
{
    mOffset = 0;
    mAnchor = 0;
    PlayEffect(kHelpSelectSound);
    return 0;
}

int32_t THelpSystem2::NextPage()
{
    // Integer division gives the page in view: with width 1920 and 3 pages, offset 3840 is page 2,
    // the last, and nothing moves. Without pages the limit is -1, so it stops here as well.
    if (mOffset / Width() >= mPageCount - 1)
        return 0;
    mOffset += Width();
    // The anchor follows, so that the next drag starts from the new page.
    mAnchor = mOffset;
    PlayEffect(kHelpSelectSound);
    return 1;
}

int32_t THelpSystem2::PrevPage()
{
    if (mOffset < Width())
        return 0;
    mOffset -= Width();
    mAnchor = mOffset;
    PlayEffect(kHelpSelectSound);
    return 1;
}

// Evaluates the animation set up by OnGesture, with x as the elapsed share of mAnimationTime and
// mOffset as the start of the path.
double THelpSystem2::ScrollPosition(double x) const
{
    const int32_t w = Width();
    const double o = mOffset;
    const double seconds = mAnimationTime / 1000.0;
    if (mVelocity == 0.0) {
        // Snaps to the nearer page along a half cosine, slow at both ends. With width 1000, offset
        // 1700 gives d = -700, which is beyond -500 and becomes 300: the view is at 1850 halfway
        // and at 2000 in the end. An exact half goes back.
        int32_t d = -(mOffset % w);
        if (d < -(w / 2))
            d += w;
        return o + std::roundf(static_cast<float>(d * (1.0 - std::cos(M_PI * x)) / 2.0));
    }
    // Both flick curves start at the finger's speed and come to rest at x = 1, the planned
    // distance away. The speed counts negatively because a finger moving right lowers the offset.
    // A negative k brakes a fast flick by a power of the remaining time; the cubic below serves
    // slower ones.
    const double k = mCurve;
    if (k < 0.0)
        return o - mVelocity * seconds * (1.0 - std::pow(1.0 - x, 1.0 - k)) / (1.0 - k);
    return o + mVelocity * k * seconds * x * ((1.0 / k - 1.0) * x / 2.0 + x * x / 3.0 - 1.0 / k);
}

// ---- input ---------------------------------------------------------------------------------------------

int32_t THelpSystem2::Ioctl(uint32_t code, uint64_t data)
{
    if (!IsShown())
        return 0;
    if (code != wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT || data == 0) {
        std::puts("not AIOCTL_HANDLE_SDL_EVENT");
        return 0;
    }
    const SDL_Event& event = *reinterpret_cast<const SDL_Event*>(static_cast<uintptr_t>(data));
    const bool device = event.type == SDL_USEREVENT;
    const int32_t deviceCode = device ? event.user.code : 0;
    // During an animation taps and keys turn no page, since mOffset is only its starting point.
    // Gestures are still handled below, because a press has to be able to stop the movement.
    if (mAnimationStart == 0) {
        if (event.type == SDL_MOUSEBUTTONUP) {
            OnRelease(event.button.x, event.button.y);
            return 1;
        }
        if (device && HelpHas(deviceCode, kHelpKeyPressed)) {
            OnKey(static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data1)),
                  static_cast<int32_t>(reinterpret_cast<intptr_t>(event.user.data2)));
            return 1;
        }
    }
    if (device && HelpHas(deviceCode, kTouchGestureEventBits)) {
        if (event.user.data1 != nullptr)
            OnGesture(*static_cast<const TouchGesture*>(event.user.data1));
        return 1;
    }
    return help::Swallowed(event) ? 1 : 0;
}

bool THelpSystem2::OnRelease(int x, int y)
{
    switch (help::ReleaseAction(LayoutVariant, x, y)) {
    case help::Action::NEXT: NextPage(); return true;
    case help::Action::PREVIOUS: PrevPage(); return true;
    case help::Action::FIRST: FirstPage(); return true;
    case help::Action::CLOSE: CloseHelp(); return true;
    case help::Action::NONE: break;
    }
    return false;
}

void THelpSystem2::OnKey(int32_t first, int32_t second)
{
    switch (help::KeyAction(first, second)) {
    case help::Action::NEXT: NextPage(); break;
    case help::Action::PREVIOUS: PrevPage(); break;
    case help::Action::CLOSE: CloseHelp(); break;
    case help::Action::FIRST:
    case help::Action::NONE: break;
    }
}

void THelpSystem2::OnGesture(const TouchGesture& gesture)
{
    const int32_t w = Width();
    switch (gesture.phase) {
    case TouchGesture::PRESSED:
        if (mAnimationStart != 0) {
            const double fraction = std::min(
                1.0, static_cast<double>(MyUtils::GetTicks() - mAnimationStart) / std::max<uint32_t>(1, mAnimationTime));
            // Stops the strip under the finger: the point reached becomes both the view and the
            // start of the next drag.
            mOffset = mAnchor = static_cast<int32_t>(ScrollPosition(fraction));
            mAnimationStart = 0;
        }
        break;
    case TouchGesture::MOVING_LEFT:
    case TouchGesture::MOVING_RIGHT: {
        const int32_t dx = gesture.totalX;
        // Keeps a shaky tap from moving the page. From 30 pixels on the full distance counts, so
        // the view first jumps by that much.
        if (std::abs(dx) <= 29)
            break;
        mOffset = std::min(std::max(0, mAnchor - dx), LastPageOffset());
        break;
    }
    case TouchGesture::RELEASED: {
        // Distances to the page positions on either side: offset 1300 with width 1000 gives -300
        // and 700. Exactly on a page, back is 0 and forward a whole width.
        const int32_t back = -(mOffset % w);
        const int32_t forward = w + back;
        mAnimationTime = 0;
        const double v = gesture.speedX;
        if (gesture.ticks - gesture.startTicks > 10U && std::fabs(v) > 100.0) {
            const int32_t distance = v > 0 ? back : forward;
            const int32_t target = mOffset + distance;
            // A flick beyond the last page has no target, so mAnimationTime stays 0 and no
            // animation starts.
            if (target >= 0 && target <= LastPageOffset()) {
                mVelocity = v;
                // Travel takes 1.5 s per page width. Width 1000, offset 1400 and speed -500 give
                // distance 600 and 900 ms; 450 / 1200 is below 1, so the curve is 6 * (600 / 450 -
                // 0.5) = 5. At speed -4000 the ratio is 3 and the curve is 1 - 3600 / 600 = -5.
                // Both end at offset 2000.
                const double b = 1.5 * std::abs(distance) / w;
                mAnimationTime = static_cast<uint32_t>(std::roundf(static_cast<float>(1000.0 * b)));
                // Nothing to travel (a flick towards the page already in view): no curve to shape.
                if (distance != 0) {
                    if (std::fabs(v * b / (2.0 * distance)) < 1.0)
                        mCurve = 6.0 * (std::fabs(distance / (v * b)) - 0.5);
                    else
                        mCurve = 1.0 - std::fabs(v * b / distance);
                }
            }
        } else {
            // Speed 0 selects the snap in ScrollPosition. Its time grows with the distance, from 0
            // exactly on a page to 750 ms at half a page.
            mVelocity = 0.0;
            mAnimationTime = static_cast<uint32_t>(
                std::roundf(1500.0f * static_cast<float>(std::min(std::abs(back), std::abs(forward))) / static_cast<float>(w)));
        }
        mAnimationStart = mAnimationTime != 0 ? MyUtils::GetTicks() : 0;
        // A start that falls on tick 0 would read as no animation.
        if (mAnimationTime != 0 && mAnimationStart == 0)
            mAnimationStart = 1;
        break;
    }
    default: break;
    }
}

// ---- drawing -------------------------------------------------------------------------------------------

void THelpSystem2::Draw()
{
    if (!IsShown() || mPages.empty())
        return;
    const int32_t w = Width();
    int32_t pos = mOffset;
    if (mAnimationStart != 0) {
        const double x = std::min(
            1.0, static_cast<double>(MyUtils::GetTicks() - mAnimationStart) / std::max<uint32_t>(1, mAnimationTime));
        pos = static_cast<int32_t>(std::roundf(static_cast<float>(ScrollPosition(x))));
        pos = std::min(std::max(0, pos), LastPageOffset());
        if (x >= 1.0) {
            mAnimationStart = 0;
            // Rounding to whole pages removes a pixel lost on the way: 1999 with width 1000
            // becomes 2000. The next drag or page turn thus starts from an exact page.
            mOffset = static_cast<int32_t>(std::lround(static_cast<double>(pos) / w)) * w;
            mAnchor = mOffset;
        }
    }
    SDL_Renderer* renderer = Renderer();
    size_t i = static_cast<size_t>(pos / w);
    // Starts with the page cut by the left edge and goes on until the width is filled. Position
    // 1300 with width 1000 draws page 1 at -300 and page 2 at 700; an exact page position needs
    // just one.
    for (int32_t left = -(pos % w); left < w; left += w, ++i) {
        // A missing page leaves its place empty; the loop still advances, so its neighbours keep
        // their positions.
        if (i >= mPages.size() || mPages[i] == nullptr)
            continue;
        const SDL_Rect to{GetX() + left, GetY(), w, GetHeight()};
        TCanvas::Copy(renderer, mPages[i], nullptr, &to);
    }
}

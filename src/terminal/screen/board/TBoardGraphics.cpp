// Loading and unloading of the board graphics module, the view switch and the round handlers.
#include "screen/board/TBoardGraphics.h"

#include "app/ParamMasks.h"
#include "app/SkinSurfaces.h"
#include "fwk/app/TApplication.h"
#include "fwk/base/TLogManager.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "fwk/util/ImageCache.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/IBoardClient.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"
#include "screen/board/TModuleBoardClient.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using wsfwk_sdl2::TCanvas;

using wsfwk_sdl2::TTimedTaskHandler;

namespace {

// Skin crop slots.
enum Crop { BOARD_NORMAL = 0, BOARD_HOVER, BOARD_WIN, BOARD_DISABLE, TRACK_NORMAL, TRACK_HOVER, TRACK_WIN, TRACK_DISABLE };

// Actions carry a small number in the pointer itself, such as intptr_t{2}. There is no memory
// behind it, so it must never be dereferenced.
int32_t IntValue(void* data) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(data)); }

// A board-sized texture holding the crop; null without a crop.
SDL_Texture* BackgroundOf(SDL_Surface* crop, const SDL_Rect& board, SDL_BlendMode mode)
{
    // The caller owns the texture; Unload destroys both backgrounds made this way.
    SDL_Renderer* renderer = GetGuiRenderer();
    if (crop == nullptr || renderer == nullptr)
        return nullptr;
    SDL_Texture* background = wsfwk_sdl2::TAppGuiModule::TargetTextureFromSurface(crop, board.w, board.h);
    if (background != nullptr)
        SDL_SetTextureBlendMode(background, mode);
    return background;
}

} // namespace

TBoardGraphics::TBoardGraphics() = default;

TBoardGraphics::~TBoardGraphics()
{
    // The qualified name makes plain that no override of a derived class runs from the destructor.
    // Unload clears mLoaded, so a module already unloaded is not torn down twice.
    if (mLoaded)
        TBoardGraphics::Unload();
}

THotSpot* TBoardGraphics::GetBoardSpot(int x, int y) const
{
    // Cells lie column by column: (0, 0) is index 0, (0, 1) is 1 and (1, 0) is kRows. A point
    // outside the grid gives null, so callers may pass unchecked coordinates but must test the
    // result.
    return x >= 0 && x < kColumns && y >= 0 && y < kRows ? mBoardSpots[x * kRows + y] : nullptr;
}

THotSpot* TBoardGraphics::GetTrackSpot(int x, int y) const
{
    return x >= 0 && x < kColumns && y >= 0 && y < kRows ? mTrackSpots[x * kRows + y] : nullptr;
}

void TBoardGraphics::SetBoardButton(int n, TBoardButton* button)
{
    // The module takes the button over in each case. One with a number out of range is deleted at
    // once, so the caller must not use it after the call.
    if (n < 0 || n >= kButtons) {
        delete button;
        return;
    }
    // A slot has one owner: the button that was there goes before the new one is stored. A null
    // button just empties the slot.
    delete mBoardButtons[n];
    mBoardButtons[n] = button;
}

void TBoardGraphics::SetTrackButton(int n, TBoardButton* button)
{
    // Same ownership as for the board buttons: out of range means deleted, and a taken slot frees
    // its old button.
    if (n < 0 || n >= kButtons) {
        delete button;
        return;
    }
    delete mTrackButtons[n];
    mTrackButtons[n] = button;
}

void TBoardGraphics::PlaceSpot(THotSpot* (&spots)[kCells], THotSpot* spot)
{
    if (spot == nullptr)
        return;
    // The spot names its own cell. One outside the grid is deleted, and a second spot for the same
    // cell replaces and deletes the first.
    const int x = spot->GetCellX();
    const int y = spot->GetCellY();
    if (x < 0 || x >= kColumns || y < 0 || y >= kRows) {
        delete spot;
        return;
    }
    delete spots[x * kRows + y];
    spots[x * kRows + y] = spot;
}

void TBoardGraphics::SetBoardSpot(THotSpot* spot) { PlaceSpot(mBoardSpots, spot); }

void TBoardGraphics::SetTrackSpot(THotSpot* spot) { PlaceSpot(mTrackSpots, spot); }

int32_t TBoardGraphics::Load(void* /*startData*/)
{
    // 1. The modules the board works with.
    wsfwk_sdl2::TApplication* app = gApplication;
    // The checks come before the old state is touched, so a load that fails here with -1 leaves a
    // module that is already loaded as it was.
    if (app == nullptr)
        return -1;
    wsfwk_sdl2::TAppModule* betsModule = app->FindModule("Bets1");
    wsfwk_sdl2::TAppModule* clientModule = app->FindModule("GameClient1");
    if (betsModule == nullptr || clientModule == nullptr || app->GetGui() == nullptr)
        return -1;
    // A second Load starts from nothing; otherwise the pointers reset below would lose the old
    // buttons, spots and textures.
    if (mLoaded)
        Unload();
    // An injected client takes precedence and is not owned. Otherwise an adapter over the two
    // modules is built, and it gets a null for a module that is not of the expected type.
    if (mpInjectedClient != nullptr) {
        mpClient = mpInjectedClient;
    } else {
        mpOwnClient = std::make_unique<TModuleBoardClient>(dynamic_cast<TAnyGameClient*>(clientModule),
                                                           dynamic_cast<TBets*>(betsModule));
        mpClient = mpOwnClient.get();
    }
    // Set before the first resource is made, so that the destructor or the next Load also frees a
    // load that got only part of the way.
    mLoaded = true;

    // 2. Initial state.
    mpChipCursor.reset();
    mpEraseCursor.reset();
    mpBoardChips.reset();
    mpTrackChips.reset();
    mTrackMode = false;
    mEraseMode = false;
    mWinsShown = true;
    mWinAnimationStart = 0;
    mWinAnimationRunning = false;
    mViewFade = 0;
    mpKioskFadeTask = nullptr;
    // Read once per load. It decides which listeners RegisterHandlers adds, and OnBetsClosed does
    // nothing when it is set.
    mKiosk = mpClient->IsKioskMode();

    // 3. Parameters, geometry, image directory.
    wsfwk_sdl2::TAppParam* dpi = app->GetParam("SCREEN_DPI", station::kReadAll);
    mScreenDpi = dpi != nullptr ? static_cast<float>(dpi->AsDouble(0.0)) : 0.0f;
    wsfwk_sdl2::TAppParam* doubleZero = app->GetParam("IS_DOUBLE_ZERO", station::kReadAll);
    // A missing parameter counts as a single zero table.
    mDoubleZero = doubleZero != nullptr && doubleZero->AsInt(0) != 0;
    mBoardRect = {gBoardLeft, gBoardTop, gBoardWidth, gBoardHeight};
    mEraseRect = mBoardRect;
    const std::string dir = MyUtils::GetResourcePath();

    // 4. Win display settings.
    mShowWinValues = app->ReadIntParam("SHOW_WIN_VALUES_AT_WIN", "2", "ShowWinValuesOnWinningChips",
                                       "Prikaz vrednosti na zmagovalnih zetonih: 0- ob dobitku prikazana stavljena "
                                       "vrednost, 1-prikaze se dobitna vrednost na zetonu, 2-prikaze se skupna dobitna "
                                       "vrednost na stevilki, 3-oboje",
                                       station::kReadAllWriteGroup);
    mWinChipAnimation = app->ReadIntParam("WIN_CHIP_ANIMATION", "1", "Win chip animation.",
                                          "Izbor animacije zmagoalnih chipov. 0-fadeOut, 1-fall+rotate, 2-fall+scale",
                                          station::kReadAllWriteGroup);
    mCurrencyDisplay = false;

    // 5. The board rectangle out of the eight skins.
    SDL_Surface* skins[8] = {gScreenNormalSurface, gScreenHoverSurface, gScreenWinSurface, gScreenDisableSurface,
                             gTrackNormalSurface,  gTrackHoverSurface,  gTrackWinSurface,  gTrackDisableSurface};
    for (int i = 0; i < 8; ++i)
        mSkinCrops[i] = CopySurfaceRect(skins[i], mBoardRect.x, mBoardRect.y, mBoardRect.w, mBoardRect.h);

    // 6. Backgrounds: the board's drawn opaque, the racetrack's blended over it.
    mpBoardBackground = BackgroundOf(mSkinCrops[BOARD_NORMAL], mBoardRect, SDL_BLENDMODE_NONE);
    mpTrackBackground = BackgroundOf(mSkinCrops[TRACK_NORMAL], mBoardRect, SDL_BLENDMODE_BLEND);

    // 7. The possible-win panel: the normal and the highlighted caption background.
    const std::string panelPath = dir + "IndicoPremioPanel.png";
    SDL_Texture* panel = MyUtils::LoadTexture(GetGuiRenderer(), panelPath);
    if (panel != nullptr) {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(panel, nullptr, nullptr, &w, &h);
        // The picture holds two halves side by side: with a width of 200, frame 0 is the left 100
        // pixels and frame 1 the right 100. The frames are textures of their own, so the whole
        // picture can be destroyed afterwards.
        mCaptionPanel[0] = GetSpriteFrame(panel, w / 2, h, 0);
        mCaptionPanel[1] = GetSpriteFrame(panel, w / 2, h, 1);
        TCanvas::DestroyTexture(panel);
    } else {
        std::printf("Can not load image file %s\n", panelPath.c_str());
    }

    // 8. Layers of the captions.
    mChipsAlpha = 255;
    mpBoardButtonLayer = CreateTargetTexture(nullptr, mBoardRect.w, mBoardRect.h, 0, 0, 0, 0, 0);
    mpTrackButtonLayer = CreateTargetTexture(nullptr, mBoardRect.w, mBoardRect.h, 0, 0, 0, 0, 0);

    // 9. Empty tables.
    for (int i = 0; i < kButtons; ++i)
        mBoardButtons[i] = mTrackButtons[i] = nullptr;
    for (int i = 0; i < kCells; ++i)
        mBoardSpots[i] = mTrackSpots[i] = nullptr;

    // 10. Buttons of both views, prepared with their view's pictures.
    // Their pictures cut into one picture per state and view (an atlas), not a texture each.
    CreateBoardButtons();
    // The atlas comes before Prepare, so that a button already has its state textures when it is
    // prepared. If no atlas could be made, atlas slots may stay null and the buttons cut their own
    // pictures.
    MakeButtonAtlas(mBoardButtons, &mSkinCrops[BOARD_NORMAL], mButtonAtlas[0]);
    for (TBoardButton* b : mBoardButtons) {
        if (b != nullptr)
            b->Prepare(mSkinCrops[BOARD_NORMAL], mSkinCrops[BOARD_HOVER], mSkinCrops[BOARD_WIN], mSkinCrops[BOARD_DISABLE],
                       mpBoardBackground, mCaptionPanel[0] != nullptr ? mCaptionPanel : nullptr, 2, mpBoardButtonLayer, 0);
    }
    CreateTrackButtons();
    MakeButtonAtlas(mTrackButtons, &mSkinCrops[TRACK_NORMAL], mButtonAtlas[1]);
    for (TBoardButton* b : mTrackButtons) {
        if (b != nullptr)
            b->Prepare(mSkinCrops[TRACK_NORMAL], mSkinCrops[TRACK_HOVER], mSkinCrops[TRACK_WIN], mSkinCrops[TRACK_DISABLE],
                       mpTrackBackground, mCaptionPanel[0] != nullptr ? mCaptionPanel : nullptr, 2, mpTrackButtonLayer, 1);
    }

    // 11. Hot spots.
    CreateBoardHotSpots();
    CreateTrackHotSpots();

    // 12. Chip pictures, layers and font.
    LoadChipImages();

    // 13. Cursors by layout.
    switch (LayoutVariant) {
    case 1:
        LoadCursorChipImage(50, 50, "");
        LoadEraseCursorImage(95, 95);
        break;
    case 3:
        LoadCursorChipImage(50, 50, "");
        LoadEraseCursorImage(96, 99);
        break;
    case 7:
    case 9:
        LoadCursorChipImage(50, 50, "");
        LoadEraseCursorImage(95, 100);
        break;
    case 8:
        // The only layout that passes a path: the sprite then gets the path instead of frames cut
        // from CurrentChips.png.
        LoadCursorChipImage(70, 70, dir + "CurrentChip");
        LoadEraseCursorImage(90, 90);
        break;
    default: LoadCursorChipImage(50, 50, ""); break;
    }

    // 14. The view follows the bets already on the table; every chip shows its bet.
    OnBetsClosed();

    // 15. Handlers and tasks.
    RegisterHandlers();
    // Pictures that could not be loaded do not fail the load. A message is printed and the module
    // runs without them.
    return 0;
}

TTimedTaskHandler* TBoardGraphics::AddPausedTask(void (TBoardGraphics::*method)(), uint32_t period, const char* label,
                                                 bool fixedRate)
{
    auto* task = new wsfwk_sdl2::TtthMember<TBoardGraphics>(this, method, period, TTimedTaskHandler::MODE_FOREVER, label);
    task->SetFixedRate(fixedRate);
    // Paused before it is added, so that it cannot run until some handler restarts it.
    task->Pause();
    // Null means that the application did not take the task, so it is still ours to delete. The
    // task pointers may therefore be null, and code using them has to check.
    if (gApplication->AddTask(task, 1) == nullptr) {
        delete task;
        return nullptr;
    }
    return task;
}

void TBoardGraphics::RegisterHandlers()
{
    using wsfwk_sdl2::AHT_DRAW;
    using wsfwk_sdl2::AHT_MAIN;
    using wsfwk_sdl2::TahMember;
    using wsfwk_sdl2::TahMemberLarge;
    wsfwk_sdl2::TApplication* app = gApplication;
    // Makes a handler for a method without arguments. The listeners name this module as owner,
    // which lets Unload remove them together.
    auto member = [this](void (TBoardGraphics::*m)()) { return new TahMember<TBoardGraphics>(this, m); };
    // For handlers that need the action's number. The plain function travels as the user pointer
    // and OnValuedAction calls it, so the lambdas passed in must not capture anything.
    auto valued = [this](void (*f)(TBoardGraphics*, int32_t)) {
        return new TahMemberLarge<TBoardGraphics>(
            this, &TBoardGraphics::OnValuedAction, reinterpret_cast<void*>(f));
    };

    // With AHT_DRAW the handler runs on the draw thread, where chips may be painted.
    app->AddActionListener("SAPrepareClientEnter", member(&TBoardGraphics::ResetButtonStates), AHT_DRAW);
    // A kiosk does not clear its chips when a client enters or a game exits. It has its own ticket
    // actions for that, added further down.
    if (!mKiosk) {
        app->AddActionListener("SAPrepareClientEnter", member(&TBoardGraphics::ClearAllChips), AHT_DRAW);
        app->AddActionListener("SAGameInitExit", member(&TBoardGraphics::ResetButtonStates), AHT_DRAW);
        app->AddActionListener("SAGameInitExit", member(&TBoardGraphics::ClearAllChips), AHT_DRAW);
    }
    app->AddActionListener("SAOpenBetsCreate", member(&TBoardGraphics::ShowIncompatibleBetsAsWinsOnNumbers), AHT_DRAW);
    app->AddActionListener("SAOpenBetsEnter", member(&TBoardGraphics::OnBetsOpen), AHT_DRAW);
    app->AddActionListener("SACloseBetsEnter", member(&TBoardGraphics::OnBetsClosed), AHT_DRAW);
    app->AddActionListener("SACalculateWinsExecute", valued([](TBoardGraphics* b, int32_t v) { b->ShowWins(v); }), AHT_DRAW);
    app->AddActionListener("ToggleTrackMode", valued([](TBoardGraphics* b, int32_t v) { b->ToggleTrackMode(v); }), AHT_DRAW);
    app->AddActionListener("ToggleChipsTransparent",
                           valued([](TBoardGraphics* b, int32_t v) { b->ToggleChipsTransparent(v); }), AHT_DRAW);
    app->AddActionListener("TogglePossibleWinsOnNumbers",
                           valued([](TBoardGraphics* b, int32_t v) { b->TogglePossibleWinsOnNumbers(v); }), AHT_DRAW);
    // Added paused; it waits 3000 ms per run once something restarts it.
    mpOpaqueTask = AddPausedTask(&TBoardGraphics::setChipsOpaque, 3000, "TBoardGraphics::setChipsOpaque, 3000", false);
    mpHidePossibleWinsTask = AddPausedTask(&TBoardGraphics::hidePossibleWinsOnButtons, 3000,
                                           "TBoardGraphics::hidePossibleWinsOnButtons, 3000", false);
    mCurrency = app->ReadTextParam("BILL_CURRENCY", station::kReadAll);
    // The two value refreshes use AHT_MAIN, unlike the handlers that paint, so they must not paint
    // chips directly but leave that to Invalidate.
    app->AddActionListener("OnBetsStakeChange", member(&TBoardGraphics::RefreshChipValues), AHT_MAIN);
    app->AddActionListener("OnSetVirtualCreditCoefficient", member(&TBoardGraphics::RefreshChipValues), AHT_MAIN);
    app->AddActionListener("OnChipsRefreshRequest", member(&TBoardGraphics::OnChipsRefreshRequest), AHT_DRAW);
    if (mKiosk) {
        // Outside a kiosk this pointer stays null, as Load set it.
        mpKioskFadeTask = AddPausedTask(&TBoardGraphics::FadeOutAllChips, kFadePeriodMs, "TBoardGraphics::FadeOutAllChips, 30",
                                        true);
        app->AddActionListener("OnKioskTicketClearChips", member(&TBoardGraphics::OnKioskTicketClearChips), AHT_DRAW);
        app->AddActionListener("OnKioskTicketClearAll", member(&TBoardGraphics::OnKioskTicketClearAll), AHT_DRAW);
    }
    // Runs at a fixed rate, because the fade works out its progress from the number of runs.
    mpFadeTask = AddPausedTask(&TBoardGraphics::FadePlayboardVisibility, kFadePeriodMs,
                               "TBoardGraphics::FadePlayboardVisibility, 30", true);
    mpIncompatibleTask = AddPausedTask(&TBoardGraphics::ShowIncompatibleBetsAsWinsOnNumbers, 500,
                                       "TBoardGraphics::ShowIncompatibleBetsAsWinsOnNumbers, 500", false);
}

void TBoardGraphics::OnValuedAction(const std::string& /*name*/, void* data, void* user)
{
    // Turns the user pointer back into the function that RegisterHandlers stored, and passes on
    // the number held in the data pointer.
    auto f = reinterpret_cast<void (*)(TBoardGraphics*, int32_t)>(user);
    if (f != nullptr)
        f(this, IntValue(data));
}

void TBoardGraphics::RemoveTasks()
{
    // The tasks call this module: none may run once it is unloaded.
    for (TTimedTaskHandler** task :
         {&mpHidePossibleWinsTask, &mpOpaqueTask, &mpKioskFadeTask, &mpFadeTask, &mpIncompatibleTask}) {
        // Null entries are normal here: the kiosk fade exists only in a kiosk, and AddPausedTask
        // may have failed.
        if (*task != nullptr && gApplication != nullptr)
            gApplication->RemoveTask(*task, true);
        *task = nullptr;
    }
}

// Packs the bounding boxes of a view's buttons into one sheet layout, draws one sheet per state
// with that layout, and hands the buttons the textures with their place in them. The place is the
// same in all four states, so one point per button is enough.
void TBoardGraphics::MakeButtonAtlas(TBoardButton* const* buttons, SDL_Surface* const* crops, SDL_Texture** atlas)
{
    SDL_Renderer* renderer = GetGuiRenderer();
    std::vector<TBoardButton*> placed;
    std::vector<SDL_Rect> sizes;
    for (int i = 0; i < kButtons; ++i) {
        // A missing button gets an empty box and drops out below. That keeps placed, sizes and
        // places in step, so index i means the same button in all three.
        const SDL_Rect box = buttons[i] != nullptr ? buttons[i]->GetBoundingBox() : SDL_Rect{0, 0, 0, 0};
        if (box.w > 0 && box.h > 0) {
            placed.push_back(buttons[i]);
            sizes.push_back(box);
        }
    }
    if (renderer == nullptr || placed.empty())
        return;
    std::vector<SDL_Point> places;
    // The sheet is packed to the width of the board, at least 1 so that the width is never zero.
    const SDL_Point whole = board::PackShelves(sizes, std::max(mBoardRect.w, 1), places);
    // Too big for one texture of the renderer: each button cuts its own.
    SDL_RendererInfo info{};
    // A maximum of 0 means that the renderer names no limit. If the query itself fails, the size
    // is not checked and the atlas is tried anyway.
    if (SDL_GetRendererInfo(renderer, &info) == 0 &&
        ((info.max_texture_width > 0 && whole.x > info.max_texture_width) ||
         (info.max_texture_height > 0 && whole.y > info.max_texture_height)))
        return;
    for (int state = 0; state < 4; ++state) {
        // A state without a skin is skipped and its texture stays null; the check after the loop
        // decides whether the rest is usable.
        if (crops[state] == nullptr)
            continue;
        // Outside the outlines the colour key, as in a button's own cut.
        SDL_Surface* sheet = CreateSurface(nullptr, whole.x, whole.y, 0, 255, 0, 255, 0);
        if (sheet == nullptr)
            continue;
        for (size_t i = 0; i < placed.size(); ++i) {
            SDL_Surface* cut = placed[i]->CutStateSurface(crops[state]);
            if (cut == nullptr)
                continue;
            // Colour key and blending are switched off so that the blit copies the pixels as they
            // are, the key colour included. Otherwise the keyed pixels would be left out.
            SDL_SetColorKey(cut, SDL_FALSE, 0);
            SDL_SetSurfaceBlendMode(cut, SDL_BLENDMODE_NONE);
            SDL_Rect to{places[i].x, places[i].y, sizes[i].w, sizes[i].h};
            SDL_BlitSurface(cut, nullptr, sheet, &to);
            SDL_FreeSurface(cut);
        }
        atlas[state] = TargetTextureFromSurface(sheet, whole.x, whole.y);
        SDL_FreeSurface(sheet);
    }
    // Normal, hover and win are required, while the disabled picture may be null. When one of the
    // three is missing the buttons are told nothing, and the textures already made stay in the
    // atlas until Unload frees them.
    if (atlas[0] == nullptr || atlas[1] == nullptr || atlas[2] == nullptr)
        return;
    for (size_t i = 0; i < placed.size(); ++i)
        placed[i]->SetStateTextures(atlas[0], atlas[1], atlas[2], atlas[3], places[i]);
}

int32_t TBoardGraphics::Unload()
{
    // Listeners and tasks go first, since both call into this module and would otherwise meet
    // half-freed buttons and spots.
    if (gApplication != nullptr)
        gApplication->RemoveOwnerListeners(this, true);
    RemoveTasks();
    mpChipCursor.reset();
    mpEraseCursor.reset();
    // Spots and buttons go before the textures and chip sets further down, because they hold plain
    // pointers to them.
    for (int i = 0; i < kCells; ++i) {
        delete mBoardSpots[i];
        mBoardSpots[i] = nullptr;
        delete mTrackSpots[i];
        mTrackSpots[i] = nullptr;
    }
    for (int i = 0; i < kButtons; ++i) {
        delete mBoardButtons[i];
        mBoardButtons[i] = nullptr;
        delete mTrackButtons[i];
        mTrackButtons[i] = nullptr;
    }
    for (SDL_Surface*& crop : mSkinCrops) {
        // Load leaves a slot null when a crop could not be made.
        if (crop != nullptr)
            SDL_FreeSurface(crop);
        crop = nullptr;
    }
    for (SDL_Texture** t : {&mpBoardBackground, &mpTrackBackground, &mpBoardButtonLayer, &mpTrackButtonLayer,
                            &mCaptionPanel[0], &mCaptionPanel[1], &mpPrepared}) {
        if (*t != nullptr)
            TCanvas::DestroyTexture(*t);
        *t = nullptr;
    }
    // Both views are walked with all their states. A null is normal, as a state may have had no
    // skin.
    for (auto& view : mButtonAtlas) {
        for (SDL_Texture*& t : view) {
            if (t != nullptr)
                TCanvas::DestroyTexture(t);
            t = nullptr;
        }
    }
    mPreparedFor.clear();
    mPreparedFresh = false;
    // Only now, with the spots deleted: a chip keeps a plain pointer to its set.
    FreeChipSets();
    TBoardButton::CloseCaptionFont();
    // mpClient may point into mpOwnClient, so both are dropped together. An injected client is not
    // touched and serves the next Load again.
    mpOwnClient.reset();
    mpClient = nullptr;
    mLoaded = false;
    return 0;
}

void TBoardGraphics::FreeChipSets()
{
    // Takes the pointer by reference and sets it to null, so that a second call for the same slot
    // does nothing.
    auto destroy = [](SDL_Texture*& t) {
        if (t != nullptr)
            TCanvas::DestroyTexture(t);
        t = nullptr;
    };
    // Only the three layers belong to the racetrack set. Its pictures, ring frames, font and
    // eraser are the board set's, and destroying them here would free them twice.
    if (mpTrackChips) {
        destroy(mpTrackChips->chipLayer);
        destroy(mpTrackChips->stakeLayer);
        destroy(mpTrackChips->movingLayer);
        mpTrackChips->texts.reset();
        mpTrackChips.reset();
    }
    if (mpBoardChips) {
        // The board set owns what the two sets share.
        for (int i = 0; i < TBoardChipSet::kChips; ++i) {
            destroy(mpBoardChips->boardImages[i]);
            destroy(mpBoardChips->scaledImages[i]);
            destroy(mpBoardChips->stakeImages[i]);
        }
        destroy(mpBoardChips->chipLayer);
        destroy(mpBoardChips->stakeLayer);
        destroy(mpBoardChips->movingLayer);
        destroy(mpBoardChips->clearTexture);
        for (SDL_Texture*& f : mpBoardChips->ringFrames)
            destroy(f);
        // The racetrack set has already let go of the cache, so this drops the last set's
        // reference and the text textures go before the font is closed.
        mpBoardChips->texts.reset();
        // A font must not be closed once the font library has shut down, hence the check.
        if (mpBoardChips->font != nullptr && TTF_WasInit() != 0)
            TTF_CloseFont(mpBoardChips->font);
        mpBoardChips.reset();
    }
}

int TBoardGraphics::LoadChipImages()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    const std::string dir = MyUtils::GetResourcePath();
    // Makes the function callable again: the old sets go before new ones are made. The spots keep
    // pointers to the old sets until the loop at the end attaches the new ones.
    FreeChipSets();
    mpBoardChips = std::make_unique<TBoardChipSet>();
    mpTrackChips = std::make_unique<TBoardChipSet>();
    TBoardChipSet& board = *mpBoardChips;
    TBoardChipSet& track = *mpTrackChips;

    // Pictures: frame 0 placed and stake, frame 1 a winning chip.
    for (int i = 0; i < TBoardChipSet::kChips; ++i) {
        const std::string first = LayoutVariant == 8 ? dir + "/Chips/small/chips" + std::to_string(i) + ".png"
                                                     : dir + "chips" + std::to_string(i) + ".png";
        std::string loadedName = first;
        SDL_Texture* strip = renderer != nullptr ? MyUtils::LoadTexture(renderer, first) : nullptr;
        // One common strip serves a denomination that has no file of its own.
        if (strip == nullptr && renderer != nullptr) {
            loadedName = dir + "chips.png";
            strip = MyUtils::LoadTexture(renderer, loadedName);
        }
        if (strip == nullptr) {
            std::printf("ERROR: Can not load: %s(tried also chips.png)\n", first.c_str());
            // The slot stays null in both sets, and painting falls back to picture 0 for it.
            continue;
        }
        board.boardImages[i] = GetSpriteFrame(strip, gChipWidth, gChipHeight, 0);
        if (board.boardImages[i] == nullptr) {
            std::printf("ERROR: Invalid image geometry: %s\n", loadedName.c_str());
        } else {
            board.scaledImages[i] = GetSpriteFrame(strip, gChipWidth, gChipHeight, 1);
            // Cut a second time instead of sharing the pointer from boardImages, because
            // FreeChipSets destroys both arrays.
            board.stakeImages[i] = GetSpriteFrame(strip, gChipWidth, gChipHeight, 0);
        }
        TCanvas::DestroyTexture(strip);
        // The racetrack set borrows the pointers; the board set stays the owner.
        track.boardImages[i] = board.boardImages[i];
        track.scaledImages[i] = board.scaledImages[i];
        track.stakeImages[i] = board.stakeImages[i];
    }

    // The stake ring.
    const std::string ringPath = LayoutVariant == 8 ? dir + "Chips/chips_countdown.png" : dir + "chips_countdown.png";
    SDL_Texture* ring = renderer != nullptr ? MyUtils::LoadTexture(renderer, ringPath) : nullptr;
    if (ring != nullptr) {
        // The number of frames is not given: cutting goes on until GetSpriteFrame returns null
        // past the end of the strip.
        for (int j = 0;; ++j) {
            SDL_Texture* frame = GetSpriteFrame(ring, gChipWidth, gChipHeight, j);
            if (frame == nullptr)
                break;
            board.ringFrames.push_back(frame);
        }
        TCanvas::DestroyTexture(ring);
        const size_t n = board.ringFrames.size();
        // Spreads the frames evenly over the circle: 12 frames lie 30 degrees apart, from 0 to
        // 330. There is no frame at 360, so a full stake shows the last one.
        for (size_t j = 0; j < n; ++j)
            board.ringAngles.push_back(static_cast<double>(j) * (360.0 / static_cast<double>(n)));
        board.ringWidth = gChipWidth;
        board.ringHeight = gChipHeight;
        // Copies the list of pointers, not the pictures, so the frames are still freed through the
        // board set only.
        track.ringFrames = board.ringFrames;
        track.ringAngles = board.ringAngles;
        track.ringWidth = board.ringWidth;
        track.ringHeight = board.ringHeight;
    }

    // Chip values of the current stake.
    if (mpClient != nullptr) {
        // Both sets need the same values, or a bet would show different chips in the two views.
        mpClient->GetChipValues(board.chipValues);
        mpClient->GetChipValues(track.chipValues);
    }

    // Layers are not shared between the sets, because each view composes its own chips.
    auto layers = [this](TBoardChipSet& set) {
        set.chipLayer = CreateTargetTexture(nullptr, mBoardRect.w, mBoardRect.h, 0, 0, 0, 0, 0);
        set.stakeLayer = CreateTargetTexture(nullptr, mBoardRect.w, mBoardRect.h, 0, 0, 0, 0, 0);
        set.movingLayer = CreateTargetTexture(nullptr, mBoardRect.w, mBoardRect.h, 0, 0, 0, 0, 0);
    };
    // Without the first picture no layers are made. Paint then returns early on the null chip
    // layer, and the view shows no chips.
    if (board.boardImages[0] != nullptr)
        layers(board);

    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        std::printf("TTF_Init: %s\n", SDL_GetError());
        return -1;
    }

    const int32_t size = gApplication->ReadIntParam("FONT_SZ_CHIP", "13", "ChipSelect FontSize", "Velikost pisave [5..100]",
                                                    station::kReadAllWriteGroup);
    // The font can be null when the file is missing. DrawText then returns -1 and the chips appear
    // without text.
    board.font = TTF_OpenFont((dir + "BoardChipsFont.ttf").c_str(), size);
    // Keeps the lower 24 bits, the 0xRRGGBB form that the chips split into red, green and blue.
    board.textColour = static_cast<uint32_t>(gChipTextColour) & 0xffffff;
    board.textOffsetX = board.textOffsetY = 0;
    board.clearTexture = CreateTargetTexture(nullptr, gChipWidth, gChipHeight, 0, 0, 0, 0, 0);
    // With blending on, copying transparent pixels would change nothing and no chip could be
    // erased.
    if (board.clearTexture != nullptr)
        SDL_SetTextureBlendMode(board.clearTexture, SDL_BLENDMODE_NONE);
    // One cache for both sets is possible because they share the font, which is not part of its
    // key.
    board.texts = std::make_shared<ChipTextCache>();
    track.texts = board.texts;
    track.font = board.font;
    track.textColour = board.textColour;
    track.textOffsetX = board.textOffsetX;
    track.textOffsetY = board.textOffsetY;
    track.clearTexture = board.clearTexture;
    if (board.boardImages[0] != nullptr)
        layers(track);

    // Comes last, since TBoardChip::Attach copies the text colour out of the set, and a colour
    // filled in later would not reach the chip.
    for (int i = 0; i < kCells; ++i) {
        if (mBoardSpots[i] != nullptr)
            mBoardSpots[i]->Attach(&board);
        if (mTrackSpots[i] != nullptr)
            mTrackSpots[i]->Attach(&track);
    }
    return 0;
}

void TBoardGraphics::LoadCursorChipImage(int32_t w, int32_t h, const std::string& spritePath)
{
    if (!spritePath.empty()) {
        mpChipCursor = std::make_unique<TCurrentChipSprite>(w, h, spritePath);
        // Starts at a negative point, off the board, until the cursor is first moved.
        mpChipCursor->MoveTo(-100, -100, -1, -1);
        return;
    }
    mpChipCursor = std::make_unique<TCurrentChipSprite>(w, h, 100);
    SDL_Renderer* renderer = GetGuiRenderer();
    SDL_Texture* strip = renderer != nullptr ? MyUtils::LoadTexture(renderer, MyUtils::GetResourcePath() + "CurrentChips.png")
                                             : nullptr;
    if (strip != nullptr) {
        for (int i = 0;; ++i) {
            // Frames are cut until the strip runs out, so a longer picture adds frames without a
            // change here.
            SDL_Texture* frame = GetSpriteFrame(strip, w, h, i);
            if (frame == nullptr)
                break;
            mpChipCursor->AddFrame(frame);
        }
        TCanvas::DestroyTexture(strip);
    }
    mpChipCursor->MoveTo(-100, -100, -1, -1);
}

void TBoardGraphics::LoadEraseCursorImage(int32_t w, int32_t h)
{
    mpEraseCursor = std::make_unique<TCurrentChipSprite>(w, h, 100);
    SDL_Renderer* renderer = GetGuiRenderer();
    const std::string path = LayoutVariant == 8 ? MyUtils::GetResourcePath() + "/Chips/chipX_N.png"
                                                : MyUtils::GetResourcePath() + "chipX_N.png";
    SDL_Texture* strip = renderer != nullptr ? MyUtils::LoadTexture(renderer, path) : nullptr;
    // Without the picture the cursor still exists, only without frames, so code that uses it need
    // not treat this as a null cursor.
    if (strip != nullptr) {
        for (int i = 0;; ++i) {
            SDL_Texture* frame = GetSpriteFrame(strip, w, h, i);
            if (frame == nullptr)
                break;
            mpEraseCursor->AddFrame(frame);
        }
        TCanvas::DestroyTexture(strip);
    }
    mpEraseCursor->MoveTo(-100, -100, -1, -1);
}

void TBoardGraphics::ToggleTrackMode(int32_t v)
{
    if (mpClient == nullptr)
        return;
    // Bit 1 means that the bets can be shown on the board, bit 2 on the racetrack; 3 allows both
    // views and 0 neither.
    const int c = mpClient->GetViewCompatibility();
    const bool boardOk = (c & 1) != 0;
    const bool trackOk = (c & 2) != 0;
    // A value of 0 asks for a switch only if the bets need it: with compatibility 2 the board
    // gives way to the racetrack, with 3 the current view stays.
    if (v == 0) {
        const bool boardActiveButWrong = !mTrackMode && trackOk && !boardOk;
        const bool trackActiveButWrong = mTrackMode && !trackOk && boardOk;
        if (!boardActiveButWrong && !trackActiveButWrong)
            return;
    }
    // 1 asks for the racetrack, 3 changes to the other view, and 0 does the same once it has
    // passed the check above. Another value, such as 2, asks for the board.
    const bool toTrack = v == 1 || ((v == 3 || v == 0) && !mTrackMode);
    bool switched = false;
    if (toTrack) {
        // A view that cannot show the bets, or is already on, is not switched to; switched then
        // stays false and nothing below runs.
        if (trackOk && !mTrackMode) {
            mTrackMode = true;
            // 0 is the board alone and 255 the racetrack alone, so the fade starts from the view
            // being left.
            mViewFade = 0;
            gApplication->PostAction("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
            switched = true;
        }
    } else if (boardOk && mTrackMode) {
        mTrackMode = false;
        mViewFade = 255;
        gApplication->PostAction("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{1}), wsfwk_sdl2::AHT_ANY);
        switched = true;
    }
    if (!switched)
        return;
    const int32_t cx = mpClient->GetCursorX();
    const int32_t cy = mpClient->GetCursorY();
    // The cursor keeps its cell if the new view has a spot there. mTrackMode has already changed,
    // so this looks in the table of the new view. Otherwise the cursor is taken off with (-1, -1).
    const bool carried = cx >= 0 && cx < kColumns && cy >= 0 && cy <= 8
                         && (mTrackMode ? GetTrackSpot(cx, cy) : GetBoardSpot(cx, cy)) != nullptr;
    if (carried)
        mpClient->SetCursor(cx, cy);
    else
        mpClient->SetCursor(-1, -1);
    if (mpFadeTask != nullptr) {
        // The fade works out its opacity from the run count, so an old count would make the new
        // fade start part of the way or already finished.
        mpFadeTask->ResetCount();
        mpFadeTask->Restart();
    }
    ShowIncompatibleBetsAsWinsOnNumbers();
}

void TBoardGraphics::FadePlayboardVisibility()
{
    const int k = mpFadeTask != nullptr ? static_cast<int>(mpFadeTask->GetRunCount()) : 0;
    if (mTrackMode) {
        // Opacity follows from the run count and not from the last value. If kFadeStep were 50,
        // run 3 would give 150 and run 6 would give 300, held at 255.
        mViewFade = kFadeStep * k;
        if (mViewFade > 254) {
            mViewFade = 255;
            // Paused before the finish action is posted, so that it is not posted again on later
            // runs.
            if (mpFadeTask != nullptr)
                mpFadeTask->Pause();
            gApplication->PostAction("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{2}), wsfwk_sdl2::AHT_ANY);
        }
    } else {
        // The same count runs downwards: with a step of 50, run 3 gives 105 and run 6 gives -45,
        // held at 0.
        mViewFade = 255 - kFadeStep * k;
        if (mViewFade <= 0) {
            mViewFade = 0;
            if (mpFadeTask != nullptr)
                mpFadeTask->Pause();
            gApplication->PostAction("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{1}), wsfwk_sdl2::AHT_ANY);
        }
    }
}

void TBoardGraphics::OnBetsOpen()
{
    // Ends the win display of the last round, so that new chips start opaque and standing still.
    mWinAnimationStart = 0;
    mChipsAlpha = 255;
    mWinAnimationRunning = false;
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            // A cell has the same maximum in both views, so it is asked for once. Without a client
            // it is 0, which keeps the stake ring from being drawn.
            const int32_t maximum = mpClient != nullptr ? mpClient->GetSpotMaxBet(x, y) : 0;
            // A cell may have a spot in one view, in both or in neither.
            for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
                if (spot == nullptr)
                    continue;
                spot->Reset();
                spot->SetMaximum(maximum);
            }
        }
    }
}

void TBoardGraphics::OnBetsClosed()
{
    // A kiosk keeps its chips when betting closes. Without a client there are no bets to read.
    if (mKiosk || mpClient == nullptr)
        return;
    const int c = mpClient->GetViewCompatibility();
    if (c != 0) {
        // Only asks for a switch when the current view cannot show the bets. As c is not 0, the
        // other view then can, and ToggleTrackMode(0) changes to it.
        if ((mTrackMode && (c & 2) == 0) || (!mTrackMode && (c & 1) == 0))
            ToggleTrackMode(0);
    } else {
        // Neither view fits the bets, so the current one stays and the mismatch is only logged.
        Logf(LOG_WARN, mpClient->GetGameId(), "Current bet position is not compatible with board nor track.");
    }
    mWinAnimationRunning = false;
    // Read again at each close, so a changed setting takes effect without reloading the module.
    mWinChipAnimation = gApplication->ReadIntParam("WIN_CHIP_ANIMATION", "1", "Win chip animation.",
                                                   "Izbor animacije zmagoalnih chipov. 0-fadeOut, 1-fall+rotate, 2-fall+scale",
                                                   station::kReadAllWriteGroup);
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            // One bet is drawn in both views, so the chips are already right when the player
            // switches.
            const int32_t bet = mpClient->GetBet(x, y);
            for (THotSpot* spot : {GetBoardSpot(x, y), GetTrackSpot(x, y)}) {
                if (spot == nullptr)
                    continue;
                // Before the paint, because a chip away from home would go to the moving layer
                // instead of the chip layer.
                spot->ResetPosition();
                spot->ResetButtons();
                if (bet > 0) {
                    // The picture is chosen from the bet in virtual credits, while the text is
                    // made from the bet itself.
                    spot->Draw(static_cast<int32_t>(mpClient->ToVirtualCredits(bet)), ChipText(bet));
                    // Becomes true with the first bet found, so an empty table leaves it false.
                    mWinAnimationRunning = true;
                } else {
                    // Removes a chip left over from an earlier bet on this cell.
                    spot->Erase();
                }
            }
        }
    }
}

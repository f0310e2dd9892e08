/*
 * Paints one board field and its caption into textures shared with the rest of the view. The
 * outline is fixed at construction, and Prepare then picks a picture for each state and stores the
 * targets. The state setters change only mState and, on request, queue a paint; the paint reads
 * the fields when it runs on the draw thread, so it shows the latest state. PaintState copies the
 * state picture and goes on to PaintCaption, which compares the wanted text with mDrawnCaption to
 * decide whether to erase, draw or do nothing. Since the caption layer keeps its pixels between
 * paints, the button also records where it last painted and whether something may remain there.
 */
#include "screen/board/TBoardButton.h"

#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "gui/TGuiComponent.h"
#include "screen/board/TargetScope.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

using wsfwk_sdl2::TCanvas;

namespace {

// Opened at the first caption paint that needs it; after CloseCaptionFont the next such paint
// opens it again.
_TTF_Font* gCaptionFont = nullptr;
bool gPerPixelCut = false;

// Indexed like the caption backgrounds, so text colour and panel change together.
const SDL_Color kCaptionColours[TBoardButton::kCaptionBackgrounds] = {
    {255, 255, 255, 255}, {25, 25, 25, 255}, {255, 0, 0, 255}};

_TTF_Font* CaptionFont()
{
    if (gCaptionFont != nullptr)
        return gCaptionFont;
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        return nullptr;
    // The size is chosen only when the font is opened; a later change of LayoutVariant has no
    // effect until the font is closed.
    const int size = LayoutVariant == 7 || LayoutVariant == 9 ? 14 : 12;
    const std::string& dir = MyUtils::GetResourcePath();
    gCaptionFont = TTF_OpenFont((dir + "/AppFontBold.ttf").c_str(), size);
    if (gCaptionFont == nullptr)
        gCaptionFont = TTF_OpenFont((dir + "/AppFont.ttf").c_str(), size);
    return gCaptionFont;
}

bool Inside(const SDL_Rect& inner, const SDL_Rect& outer)
{
    // Shared edges count as inside, so a rectangle lies inside itself.
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w
           && inner.y + inner.h <= outer.y + outer.h;
}

SDL_BlendMode BlendOfKind(int kind)
{
    switch (kind) {
    case 0: return SDL_BLENDMODE_NONE;
    case 2: return SDL_BLENDMODE_ADD;
    case 3: return SDL_BLENDMODE_MOD;
    default: return SDL_BLENDMODE_BLEND;
    }
}

} // namespace

TBoardButton::TBoardButton(int32_t x, int32_t y, int32_t w, int32_t h, const board::Point* points, int count)
    : mRect{x, y, w, h}
{
    // With points given, x, y, w and h do not shape the outline; they are only kept in mRect until
    // Prepare replaces it. Drawing and cutting use mBox, which comes from the outline.
    mPolygon = points != nullptr && count > 0 ? board::Polygon::FromPoints(points, count) : board::Polygon::Rectangle(x, y, w, h);
    mPolygon.BoundingBox(&mBox.x, &mBox.y, &mBox.w, &mBox.h);
}

TBoardButton::~TBoardButton()
{
    // Paints still queued hold a weak reference to mAlive; once it has expired they return without
    // touching the button.
    mAlive.reset();
    for (int i = 0; i < 4; ++i) {
        // Only pictures cut by Prepare are freed here. Atlas pictures belong to someone else, and
        // the button's own images are freed once, from mOwnImages below.
        if (mOwnsPicture[i] && mPictures[i] != nullptr)
            TCanvas::DestroyTexture(mPictures[i]);
    }
    if (mpCaptionEraser != nullptr)
        TCanvas::DestroyTexture(mpCaptionEraser);
    for (SDL_Texture* own : mOwnImages)
        if (own != nullptr)
            TCanvas::DestroyTexture(own);
}

void TBoardButton::SetPerPixelCut(bool perPixel) { gPerPixelCut = perPixel; }

void TBoardButton::CloseCaptionFont()
{
    // A font must not be closed after SDL_ttf has shut down; in that case only the pointer is
    // dropped.
    if (gCaptionFont != nullptr && TTF_WasInit() != 0)
        TTF_CloseFont(gCaptionFont);
    gCaptionFont = nullptr;
}

SDL_Surface* TBoardButton::CutPicture(SDL_Surface* board, const board::Polygon& outline, const SDL_Rect& box, bool perPixel)
{
    if (board == nullptr || box.w <= 0 || box.h <= 0)
        return nullptr;
    SDL_Surface* cut = wsfwk_sdl2::TAppGuiModule::CreateSurface(nullptr, box.w, box.h, 0, 255, 0, 255, 0);
    if (cut == nullptr)
        return nullptr;
    if (perPixel) {
        for (int y = box.y; y < box.y + box.h; ++y) {
            for (int x = box.x; x < box.x + box.w; ++x) {
                if (!outline.Contains(x, y))
                    continue;
                SDL_Rect from{x, y, 1, 1};
                // The source is in board coordinates, the cut starts at the box's corner. The
                // rectangles are made anew for each blit because SDL writes the clipped target
                // back into the one it is given.
                SDL_Rect to{x - box.x, y - box.y, 1, 1};
                SDL_BlitSurface(board, &from, cut, &to);
            }
        }
        return cut;
    }
    // The outline's runs per row, each copied in one go.
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int y = box.y; y < box.y + box.h; ++y) {
        outline.RowSpans(y, box.x, box.x + box.w, spans);
        for (const auto& run : spans) {
            SDL_Rect from{run.first, y, run.second - run.first, 1};
            // With box.x 100, a run from 103 to 110 copies 7 pixels to x 3 of the cut.
            SDL_Rect to{run.first - box.x, y - box.y, run.second - run.first, 1};
            SDL_BlitSurface(board, &from, cut, &to);
        }
    }
    return cut;
}

SDL_Texture* TBoardButton::CutState(SDL_Surface* surface)
{
    SDL_Surface* cut = CutPicture(surface, mPolygon, mBox, gPerPixelCut);
    if (cut == nullptr)
        return nullptr;
    SDL_Texture* picture = GetGuiRenderer() != nullptr ? TargetTextureFromSurface(cut, mBox.w, mBox.h) : nullptr;
    // The surface is only a step on the way to the texture and is freed whether or not a texture
    // was made.
    SDL_FreeSurface(cut);
    return picture;
}

void TBoardButton::SetStateTextures(SDL_Texture* normal, SDL_Texture* lit, SDL_Texture* win, SDL_Texture* special,
                                    SDL_Point place)
{
    // Only stored here; Prepare puts them to use and does not take ownership.
    mReady[0] = normal;
    mReady[1] = lit;
    mReady[2] = win;
    mReady[3] = special;
    mReadyPlace = place;
}

void TBoardButton::SetStateImages(SDL_Texture* normal, SDL_Texture* lit, SDL_Texture* win, SDL_Texture* special)
{
    SDL_Texture* given[4] = {normal, lit, win, special};
    for (int i = 0; i < 4; ++i) {
        // Giving the same texture again keeps it. A replaced one is freed, and mPictures must let
        // go of it first, or the next paint would use a destroyed texture; that state then has no
        // picture until Prepare runs. Each texture may stand for one state only, as every entry is
        // freed separately.
        if (mOwnImages[i] != nullptr && mOwnImages[i] != given[i]) {
            if (mPictures[i] == mOwnImages[i])
                mPictures[i] = nullptr;
            TCanvas::DestroyTexture(mOwnImages[i]);
        }
        mOwnImages[i] = given[i];
    }
}

SDL_Surface* TBoardButton::CutStateSurface(SDL_Surface* board) const { return CutPicture(board, mPolygon, mBox, gPerPixelCut); }

int TBoardButton::Prepare(SDL_Surface* normal, SDL_Surface* lit, SDL_Surface* win, SDL_Surface* special,
                          SDL_Texture* boardTarget, SDL_Texture* const* captionBackgrounds, int backgroundCount,
                          SDL_Texture* captionLayer, int blendKind)
{
    if (GetGuiRenderer() == nullptr)
        return -1;
    SDL_Surface* surfaces[4] = {normal, lit, win, special};
    for (int i = 0; i < 4; ++i) {
        // Prepare may run again on the same button: earlier cuts are freed, borrowed pictures are
        // just forgotten. For each state the button's own image comes first, then the ready-made
        // one, then a cut from the surface.
        if (mOwnsPicture[i] && mPictures[i] != nullptr)
            TCanvas::DestroyTexture(mPictures[i]);
        mPictures[i] = nullptr;
        mOwnsPicture[i] = false;
        mPlaces[i] = SDL_Point{0, 0};
        if (mOwnImages[i] != nullptr) {
            mPictures[i] = mOwnImages[i];   // the button's own picture, at its corner
            continue;
        }
        // The entry stays null, which makes ShownPicture use the lit picture for the special
        // state.
        if (i == SPECIAL && special == nullptr)
            continue;
        if (mReady[i] != nullptr) {
            mPictures[i] = mReady[i];
            mPlaces[i] = mReadyPlace;
        } else {
            mPictures[i] = CutState(surfaces[i]);
            mOwnsPicture[i] = mPictures[i] != nullptr;
        }
    }
    // From here on mRect is relative to the button, while mBox keeps the place on the board.
    mRect = {0, 0, mBox.w, mBox.h};
    // A caption painted into the layer given before stays there.
    if (!mDrawnCaption.empty() && captionLayer != mpCaptionLayer)
        mCaptionLeftover = true;
    mpBoardTarget = boardTarget;
    mpCaptionLayer = captionLayer;
    // Unused entries become null, and PaintCaption falls back to background 0 for them.
    for (int i = 0; i < kCaptionBackgrounds; ++i)
        mCaptionBackgrounds[i] = captionBackgrounds != nullptr && i < backgroundCount ? captionBackgrounds[i] : nullptr;
    mBackgroundW = mBackgroundH = 0;
    // The first background gives the panel size; the others are stretched to it when painted.
    if (mCaptionBackgrounds[0] != nullptr)
        SDL_QueryTexture(mCaptionBackgrounds[0], nullptr, nullptr, &mBackgroundW, &mBackgroundH);
    // A box at (100,200) of 60x80 puts the caption's centre at (130,267). This is worked out anew
    // each time, so shifts by MoveTextBy or SetTextCenter must follow Prepare.
    mCaptionPoint = {mBox.x + mBox.w / 2, mBox.y + mBox.h / 2 + kCaptionDrop};
    if (mpCaptionEraser != nullptr)
        TCanvas::DestroyTexture(mpCaptionEraser);
    mpCaptionEraser = nullptr;
    if (mBackgroundW > 0 && mBackgroundH > 0) {
        mpCaptionEraser = CreateTargetTexture(nullptr, mBackgroundW, mBackgroundH, 0, 0, 0, 0, 0);
        // Without blending, the copy replaces the pixels in the layer, which is what lets it
        // erase.
        if (mpCaptionEraser != nullptr)
            SDL_SetTextureBlendMode(mpCaptionEraser, SDL_BLENDMODE_NONE);
    }
    for (SDL_Texture* picture : mPictures) {
        // The blend mode belongs to the texture, so buttons sharing an atlas share the mode set
        // last.
        if (picture != nullptr)
            SDL_SetTextureBlendMode(picture, BlendOfKind(blendKind));
    }
    return 0;
}

int TBoardButton::SetLit(bool redraw)
{
    // A winning button keeps its state, but a requested redraw is still queued.
    if (mState != WIN)
        mState = LIT;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::ClearLit(bool redraw)
{
    // The state before is not checked, so this also ends marked and special.
    if (mState != WIN)
        mState = NORMAL;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::SetWin(bool redraw)
{
    // Overrides whatever state was set; a lit state from before is not remembered.
    mState = WIN;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::ClearWin(bool redraw)
{
    // Goes to normal from any state, and is the way back from a win.
    mState = NORMAL;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::SetMarked(bool redraw)
{
    // Shows the win picture without the protection of the win state, so the lit and marked setters
    // can still change it.
    if (mState != WIN)
        mState = MARKED;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::ClearMarked(bool redraw)
{
    if (mState != WIN)
        mState = NORMAL;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::SetSpecial(bool redraw)
{
    // Replaces even a win; the button is then no longer protected, and SetLit or Reset take effect
    // again.
    mState = SPECIAL;
    if (redraw)
        Repaint();
    return 1;
}

int TBoardButton::Reset(bool redraw)
{
    // Leaves a win standing; a new round has to call ClearWin for that.
    if (mState != WIN)
        mState = NORMAL;
    if (redraw)
        Repaint();
    return 1;
}

void TBoardButton::SetCaption(const std::string& text, bool redraw, uint8_t index)
{
    // Without redraw the text waits for the next caption paint, which a state repaint also brings.
    mCaption = text;
    mCaptionIndex = index;
    if (redraw)
        RepaintCaption();
}

// The animation held before is deleted; null just removes it.
void TBoardButton::SetWinAnimation(TGuiComponent* animation) { mpWinAnimation.reset(animation); }

namespace {

// The picture a state shows: special falls back to lit without a picture of its own; marked
// shows the win picture.
int ShownPicture(int32_t state, SDL_Texture* const* pictures)
{
    // The result stays within 0 to 3, so it can index the picture arrays; MARKED is 4 and must be
    // mapped before use.
    if (state == TBoardButton::SPECIAL && pictures[TBoardButton::SPECIAL] != nullptr)
        return TBoardButton::SPECIAL;
    if (state == TBoardButton::LIT || state == TBoardButton::SPECIAL)
        return TBoardButton::LIT;
    if (state == TBoardButton::WIN || state == TBoardButton::MARKED)
        return TBoardButton::WIN;
    return TBoardButton::NORMAL;
}

} // namespace

SDL_Texture* TBoardButton::GetStatePicture() const { return mPictures[ShownPicture(mState, mPictures)]; }
SDL_Point TBoardButton::GetStatePicturePlace() const { return mPlaces[ShownPicture(mState, mPictures)]; }

void TBoardButton::Deferred(void (TBoardButton::*paint)())
{
    if (gApplication == nullptr)
        return;
    // The queued call may outlive the button, so it carries a weak reference and checks it before
    // using this. That check is enough only because setters and paints do not overlap.
    std::weak_ptr<int> alive = mAlive;
    gApplication->DeferToDraw([this, alive, paint] {
        if (!alive.expired())
            (this->*paint)();
    });
}

void TBoardButton::Repaint() { Deferred(&TBoardButton::PaintStateVoid); }
void TBoardButton::RepaintCaption() { Deferred(&TBoardButton::PaintCaptionVoid); }

int TBoardButton::PaintState()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return -1;
    SDL_Texture* picture = GetStatePicture();
    if (picture != nullptr && mpBoardTarget != nullptr) {
        TargetScope scope(renderer, mpBoardTarget);
        const SDL_Point place = GetStatePicturePlace();
        // All states have the box's size, so only the corner in the source texture differs. The
        // scope ends with this block, before PaintCaption sets its own target.
        SDL_Rect from{place.x, place.y, mBox.w, mBox.h};
        TCanvas::Copy(renderer, picture, &from, &mBox);
    }
    PaintCaption();
    return 0;
}

int TBoardButton::PaintCaption()
{
    SDL_Renderer* renderer = GetGuiRenderer();
    if (renderer == nullptr)
        return -1;
    // Index 1 with the highlight gives background 2; index 2 with it gives 3, which is out of
    // range and falls back to 0.
    int i = mCaptionIndex + (mHighlight ? 1 : 0);
    if (i >= kCaptionBackgrounds || mCaptionBackgrounds[i] == nullptr)
        i = 0;
    if (mCaptionBackgrounds[0] == nullptr)
        return -1;
    // Built from the present caption point, so after a move it differs from
    // mCaptionBackgroundRect, the place last painted.
    const SDL_Rect backgroundRect{mCaptionPoint.x - mBackgroundW / 2, mCaptionPoint.y - mBackgroundH / 2, mBackgroundW,
                                  mBackgroundH};
    if (mCaption.empty()) {
        if (mDrawnCaption.empty())
            return 0;
        mDrawnCaption.clear();
        if (mpCaptionLayer != nullptr && mpCaptionEraser != nullptr) {
            TargetScope scope(renderer, mpCaptionLayer);
            TCanvas::Copy(renderer, mpCaptionEraser, nullptr, &backgroundRect);
        }
        // Only the present rectangle was erased. If the caption was moved 5 pixels right after
        // painting, 5 columns of the old panel remain, and the layer must count as used.
        if (mpCaptionLayer == nullptr || mpCaptionEraser == nullptr || !Inside(mCaptionBackgroundRect, backgroundRect))
            mCaptionLeftover = true;
        return 0;
    }
    // Unchanged text is not painted again, which spares rendering it at every state repaint; a new
    // index or highlight shows with the next text that differs.
    if (mCaption == mDrawnCaption || mpCaptionLayer == nullptr)
        return -1;
    _TTF_Font* font = CaptionFont();
    if (font == nullptr)
        return -1;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, mCaption.c_str(), kCaptionColours[i]);
    if (surface == nullptr)
        return -1;
    SDL_Texture* text = TCanvas::CreateTextureFromSurface(renderer, surface);
    // The text's size has to be read before the surface is freed. The text is centred on the same
    // point as the panel and may be larger than it.
    mCaptionRect = {mCaptionPoint.x - surface->w / 2, mCaptionPoint.y - surface->h / 2, surface->w, surface->h};
    SDL_FreeSurface(surface);
    // The eraser covers the background's rectangle: a text reaching outside it, or a caption
    // with nothing to erase it, stays in the layer for good.
    if (mpCaptionEraser == nullptr || !Inside(mCaptionRect, backgroundRect)
        || (!mDrawnCaption.empty() && !Inside(mCaptionBackgroundRect, backgroundRect)))
        mCaptionLeftover = true;
    {
        TargetScope scope(renderer, mpCaptionLayer);
        // A translucent background must not keep the previous text under it.
        if (mpCaptionEraser != nullptr)
            TCanvas::Copy(renderer, mpCaptionEraser, nullptr, &backgroundRect);
        TCanvas::Copy(renderer, mCaptionBackgrounds[i], nullptr, &backgroundRect);
        if (text != nullptr)
            TCanvas::Copy(renderer, text, nullptr, &mCaptionRect);
    }
    // Later paints compare this with their own rectangle to tell whether erasing covers the old
    // panel.
    mCaptionBackgroundRect = backgroundRect;
    if (text != nullptr)
        TCanvas::DestroyTexture(text);
    // Recorded only after painting, so a paint that failed earlier, for instance without a font,
    // is tried again next time.
    mDrawnCaption = mCaption;
    mHighlight = false;
    return 0;
}

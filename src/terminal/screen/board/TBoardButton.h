#pragma once
// One painted field of a board view (a number, a dozen, a column, an outside bet, a racetrack
// sector): a polygon outline, a picture per display state and an optional caption (the possible
// win written on a number). The state pictures are cut once, at board load, out of full-board
// pictures through the button's outline; the button paints its state picture into the view's
// background texture and its caption into the view's button layer, and only when the state or
// the caption changes. Setters run in the GUI logic or on the draw thread (which never overlap);
// paints run on the draw thread.
//
// States: 0 normal, 1 lit, 2 win, 3 special, 4 marked. The win state is protected: only SetWin,
// ClearWin and SetSpecial change a winning button.
#include "gui/TAppGuiModule.h"
#include "screen/board/BoardPolygon.h"

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;
struct SDL_Texture;
class TGuiComponent;

class TBoardButton : public wsfwk_sdl2::TAppGuiModule {
public:
    enum State : int32_t { NORMAL = 0, LIT = 1, WIN = 2, SPECIAL = 3, MARKED = 4 };
    static constexpr int kCaptionBackgrounds = 3;
    static constexpr int kCaptionDrop = 27;

    TBoardButton(int32_t x, int32_t y, int32_t w, int32_t h, const board::Point* points = nullptr, int count = 0);
    ~TBoardButton() override;
    int32_t Load(void* /*startData*/) override { return 0; }
    int32_t Unload() override { return 0; }

    // Cuts the state pictures (those not given ready-made) out of the surfaces through the
    // outline, stores the targets and caption backgrounds (up to three, null ends the list) and
    // sets the blend mode of the state pictures: kind 0 none, 2 additive, 3 modulate, else alpha
    // blending. -1 without GUI, else 0. Draw thread.
    int Prepare(SDL_Surface* normal, SDL_Surface* lit, SDL_Surface* win, SDL_Surface* special, SDL_Texture* boardTarget,
                SDL_Texture* const* captionBackgrounds, int backgroundCount, SDL_Texture* captionLayer, int blendKind);
    // Ready-made pictures (not owned) used instead of cutting them, each at place in its texture
    // (an atlas of the view's buttons); before Prepare.
    void SetStateTextures(SDL_Texture* normal, SDL_Texture* lit, SDL_Texture* win, SDL_Texture* special,
                          SDL_Point place = SDL_Point{0, 0});
    // Pictures of the button's own (owned, freed with the button), each standing in for its state's
    // cut or atlas picture; a null one leaves that state to the skin. Before Prepare.
    void SetStateImages(SDL_Texture* normal, SDL_Texture* lit, SDL_Texture* win, SDL_Texture* special);
    SDL_Texture* GetStateImage(int32_t state) const { return state >= 0 && state < 4 ? mOwnImages[state] : nullptr; }
    // The state's picture cut out of a full-board surface through the outline (as Prepare cuts it):
    // a new surface of the bounding box's size, freed by the caller.
    SDL_Surface* CutStateSurface(SDL_Surface* board) const;

    // State setters; redraw repaints the button. Each returns 1.
    int SetLit(bool redraw);
    int ClearLit(bool redraw);
    int SetWin(bool redraw);
    int ClearWin(bool redraw);
    int SetMarked(bool redraw);
    int ClearMarked(bool redraw);
    int SetSpecial(bool redraw);
    int Reset(bool redraw);
    int32_t GetState() const { return mState; }

    // Moves the caption's place (set when the button is prepared) by (dx, dy); layouts shift
    // their captions once the board has loaded.
    void MoveTextBy(int32_t dx, int32_t dy)
    {
        mCaptionPoint.x += dx;
        mCaptionPoint.y += dy;
    }
    // Places the caption's panel (the caption background the button was prepared with) with its
    // top left at (x, y): the caption's place becomes the panel's centre.
    void SetTextCenter(int32_t x, int32_t y)
    {
        mCaptionPoint.x = x + mBackgroundW / 2;
        mCaptionPoint.y = y + mBackgroundH / 2;
    }
    void SetCaption(const std::string& text, bool redraw, uint8_t index);
    const std::string& GetCaption() const { return mCaption; }
    const std::string& GetDrawnCaption() const { return mDrawnCaption; }
    uint8_t GetCaptionIndex() const { return mCaptionIndex; }
    // The next caption paint uses the caption index plus 1; that paint clears it.
    void SetCaptionHighlight() { mHighlight = true; }
    bool IsCaptionHighlighted() const { return mHighlight; }

    // A layout's win animation (owned), drawn by the board over a winning button.
    void SetWinAnimation(TGuiComponent* animation);
    TGuiComponent* GetWinAnimation() const { return mpWinAnimation.get(); }

    // Hand the state paint or the caption paint to the draw thread.
    void Repaint();
    void RepaintCaption();
    // Draw thread: the state picture onto the board target, then the caption. -1 without GUI.
    int PaintState();
    // Draw thread: the caption onto the caption layer. -1 when nothing could be painted.
    int PaintCaption();
    // Whether the caption layer may hold pixels of this button: a caption is shown, or one was
    // painted that its erasing did not fully cover (then for good).
    bool HoldsCaptionPixels() const { return !mDrawnCaption.empty() || mCaptionLeftover; }

    bool Contains(int32_t x, int32_t y) const { return mPolygon.Contains(x, y); }
    const board::Polygon& GetPolygon() const { return mPolygon; }
    SDL_Rect GetBoundingBox() const { return mBox; }
    SDL_Rect GetRect() const { return mRect; }
    SDL_Point GetCaptionPoint() const { return mCaptionPoint; }
    // The picture the current state shows (null before Prepare).
    SDL_Texture* GetStatePicture() const;
    // Its place (GetPicturePlace of the state shown).
    SDL_Point GetStatePicturePlace() const;
    SDL_Texture* GetPicture(int32_t state) const { return state >= 0 && state < 4 ? mPictures[state] : nullptr; }
    // Where the state's picture starts in its texture.
    SDL_Point GetPicturePlace(int32_t state) const { return state >= 0 && state < 4 ? mPlaces[state] : SDL_Point{0, 0}; }

    // The pixels of the outline cut from a full-board surface into a new 32-bit surface of the
    // bounding box's size; outside the outline the colour key magenta. perPixel copies pixel by
    // pixel with a test each; otherwise the outline's mask is made once and rows are copied
    // through it. The same pixels either way. The caller frees the surface.
    static SDL_Surface* CutPicture(SDL_Surface* board, const board::Polygon& outline, const SDL_Rect& box, bool perPixel);
    // The caption font all buttons share; closed when the board unloads.
    static void CloseCaptionFont();
    // Picture cutting for Prepare: the mask (default) or the pixel-by-pixel copy.
    static void SetPerPixelCut(bool perPixel);

private:
    SDL_Texture* CutState(SDL_Surface* surface);
    void Deferred(void (TBoardButton::*paint)());
    void PaintStateVoid() { PaintState(); }
    void PaintCaptionVoid() { PaintCaption(); }

    SDL_Rect mRect;
    board::Polygon mPolygon;
    SDL_Rect mBox{0, 0, 0, 0};
    int32_t mState = NORMAL;
    SDL_Texture* mPictures[4] = {};     // normal, lit, win, special
    bool mOwnsPicture[4] = {};
    SDL_Point mPlaces[4] = {};          // where each picture starts in its texture
    SDL_Texture* mReady[4] = {};        // ready-made pictures (not owned)
    SDL_Texture* mOwnImages[4] = {};    // the button's own pictures (owned)
    SDL_Point mReadyPlace{0, 0};
    SDL_Texture* mpBoardTarget = nullptr;
    SDL_Texture* mpCaptionLayer = nullptr;
    SDL_Texture* mCaptionBackgrounds[kCaptionBackgrounds] = {};
    int32_t mBackgroundW = 0, mBackgroundH = 0;
    SDL_Texture* mpCaptionEraser = nullptr;
    std::string mCaption;
    std::string mDrawnCaption;
    uint8_t mCaptionIndex = 0;
    bool mHighlight = false;
    SDL_Point mCaptionPoint{0, 0};
    SDL_Rect mCaptionRect{0, 0, 0, 0};
    SDL_Rect mCaptionBackgroundRect{0, 0, 0, 0};
    bool mCaptionLeftover = false;
    std::unique_ptr<TGuiComponent> mpWinAnimation;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

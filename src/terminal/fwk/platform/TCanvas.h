#pragma once
// The one door to the renderer: every drawing call and every texture the station makes, changes
// or frees goes through here, never straight to SDL (scripts/check-tree.sh keeps it so).
//
// Why: a frame is composed under the GUI lock but rasterized outside it, and only when it differs
// from the frame on screen. While a frame is being composed (BeginFrame to EndFrame), whatever is
// drawn into the window is recorded, not drawn: the record is the frame's snapshot, with the state
// each copy needs (clip, viewport, scale, the texture's alpha, colour and blend mode). Drawing into
// a texture is done at once, as before. Each texture carries a version that changes whenever its
// content changes (made, drawn into, cleared), so two records are the same picture exactly when
// they hold the same commands on the same texture versions. A texture freed while a record may
// still name it is freed once that record was drawn (FrameDone).
//
// Threads: the renderer's own thread (the draw thread; a test's render thread). The bookkeeping
// has a lock of its own, so a stray call from elsewhere cannot corrupt it; it never makes such a
// call safe for the renderer.
#include <SDL_blendmode.h>
#include <SDL_rect.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace wsfwk_sdl2 {

// How the composed picture maps to the window: its own size, the window's output size, and the
// half turn of a flipped screen.
struct CanvasTransform {
    int width = 0;
    int height = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    bool flipped = false;
    bool IsIdentity() const { return !flipped && width == outputWidth && height == outputHeight; }
};

// One recorded frame: what was drawn into the window, in order.
class TCanvasFrame {
public:
    struct Command {
        enum Kind : uint8_t { CLEAR, COPY, FILL, LINE, POINT };
        Kind kind = CLEAR;
        bool hasSource = false;
        bool hasDestination = false;
        bool hasCenter = false;
        bool clipOn = false;
        uint8_t flip = 0;   // SDL_RendererFlip bits
        uint8_t r = 255, g = 255, b = 255, a = 255;   // texture colour and alpha; the draw colour
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;     // the texture's; the draw blend mode
        SDL_Texture* texture = nullptr;
        uint64_t version = 0;
        SDL_Rect source{0, 0, 0, 0};
        SDL_Rect destination{0, 0, 0, 0};   // FILL: the rectangle; LINE: x, y to w, h; POINT: x, y
        SDL_Point center{0, 0};
        double angle = 0.0;
        SDL_Rect clip{0, 0, 0, 0};
        SDL_Rect viewport{0, 0, 0, 0};
        float scaleX = 1.0f, scaleY = 1.0f;
        bool operator==(const Command& other) const;
        bool operator!=(const Command& other) const { return !(*this == other); }
    };

    bool operator==(const TCanvasFrame& other) const { return mCommands == other.mCommands; }
    bool operator!=(const TCanvasFrame& other) const { return !(*this == other); }
    const std::vector<Command>& Commands() const { return mCommands; }
    bool Empty() const { return mCommands.empty(); }
    // Pixels the frame writes: the sum of its copies' and fills' destination areas, clipped to
    // their clip rectangles (a clear counts the viewport).
    uint64_t PixelArea() const;
    // Draws the commands into the window (the renderer's target must be the window), then puts back
    // the renderer's and the textures' state as the frame's composing left it. Untransformed, the
    // window pixels an opaque copy (no blending, pixel for pixel) covers are not drawn by the
    // commands under it: a command it covers whole is left out, a copy or fill it covers in part is
    // drawn in the pieces left visible, so each pixel of a full-window background is written once.
    void Replay(SDL_Renderer* renderer, const CanvasTransform& transform) const;

private:
    friend class TCanvas;
    // Notes the state to put back after a replay: the renderer's now, and each texture's.
    void NoteEndState(SDL_Renderer* renderer);
    std::vector<Command> mCommands;
    // The state the composing left behind, put back after a replay.
    struct TextureState {
        SDL_Texture* texture;
        uint8_t r, g, b, a;
        SDL_BlendMode blend;
    };
    std::vector<TextureState> mTextureStates;
    SDL_Rect mEndViewport{0, 0, 0, 0};
    SDL_Rect mEndClip{0, 0, 0, 0};
    bool mEndClipOn = false;
    float mEndScaleX = 1.0f, mEndScaleY = 1.0f;
    uint8_t mEndColour[4] = {0, 0, 0, 0};
    SDL_BlendMode mEndBlend = SDL_BLENDMODE_NONE;
};

class TCanvas {
public:
    // ---- drawing into the renderer's current target ---------------------------------------------
    static int Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination);
    // flip: SDL_RendererFlip bits.
    static int CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source,
                      const SDL_Rect* destination, double angle, const SDL_Point* center, int flip);
    static int FillRect(SDL_Renderer* renderer, const SDL_Rect* rect);
    static int DrawLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2);
    static int DrawPoint(SDL_Renderer* renderer, int x, int y);
    static int Clear(SDL_Renderer* renderer);
    static int SetTarget(SDL_Renderer* renderer, SDL_Texture* texture);
    // Shows what was drawn into the window.
    static void Present(SDL_Renderer* renderer);
    // Reads pixels of the current target; while a frame is being composed into the window, what was
    // recorded so far is drawn first, so that the read sees the frame as drawn up to here.
    static int ReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, uint32_t format, void* pixels, int pitch);

    // ---- textures ------------------------------------------------------------------------------------
    static SDL_Texture* CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h);
    static SDL_Texture* CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
    // An image file as a texture (SDL_image), null when it cannot be loaded.
    static SDL_Texture* LoadTexture(SDL_Renderer* renderer, const std::string& path);
    static void DestroyTexture(SDL_Texture* texture);
    // New pixels for a texture's rectangle (null: all of it), in the texture's format; a new version.
    static int UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    // New planes for a YUV streaming texture (a video picture); the texture gets a new version, so a
    // frame that shows it is drawn again.
    static int UpdateYUVTexture(SDL_Texture* texture, const SDL_Rect* rect, const uint8_t* y, int yPitch,
                                const uint8_t* u, int uPitch, const uint8_t* v, int vPitch);
    // The content version of a texture: unique to the texture, new after each change; 0 for a
    // texture not made here.
    static uint64_t VersionOf(const SDL_Texture* texture);
    // The part of a texture that changed after its content version `version`: true with the
    // bounding box of the changes (empty when none) in area, false when that is not known (the
    // version is not one of the texture's or older than the changes it keeps). A change is counted
    // where it may have touched pixels (the box of a rotated copy, all of the texture for a clear
    // or a scaled drawing), never less.
    static bool ChangedSince(const SDL_Texture* texture, uint64_t version, SDL_Rect* area);
    // A texture kept by key for the renderer (the rendered texts of the widgets): made from the
    // surface that make returns (and frees) the first time, then the same texture for as long as it
    // is used. The least recently used ones go beyond kCachedTextures. Null when make gives none.
    static constexpr size_t kCachedTextures = 512;
    static SDL_Texture* Cached(SDL_Renderer* renderer, const std::string& key, const std::function<SDL_Surface*()>& make);
    static size_t CachedCount(SDL_Renderer* renderer);
    // Forgets everything of a renderer and destroys it (its textures go with it).
    static void DestroyRenderer(SDL_Renderer* renderer);

    // What reached the windows since the program started: frames presented; recorded commands
    // replayed into a window, of them the ones not drawn at all (covered by an opaque copy above
    // them), and the pixels the replays wrote. Any thread.
    struct Counts {
        uint64_t presents = 0;
        uint64_t replayedCommands = 0;
        uint64_t skippedCommands = 0;
        uint64_t replayedPixels = 0;
        uint64_t nearestSampledCopies = 0;   // one-to-one copies of filtering textures, sampled nearest
    };
    static Counts GetCounts();

    // ---- frames --------------------------------------------------------------------------------------
    // Starts recording what is drawn into the renderer's window.
    static void BeginFrame(SDL_Renderer* renderer);
    // Ends the recording and hands the record over.
    static std::unique_ptr<TCanvasFrame> EndFrame(SDL_Renderer* renderer);
    // The record was drawn (or dropped): the textures freed meanwhile go now.
    static void FrameDone(SDL_Renderer* renderer);
    static bool IsRecording(SDL_Renderer* renderer);

private:
    // Records a fill, line, point or clear (kind: a TCanvasFrame::Command::Kind; rect: null for
    // the viewport) with the renderer's state and draw colour while it composes a frame into its
    // window; false when the call is to be made at once.
    static bool RecordShape(SDL_Renderer* renderer, int kind, const SDL_Rect* rect);
};

} // namespace wsfwk_sdl2

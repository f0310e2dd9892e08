#include "fwk/platform/TCanvas.h"

#include "fwk/platform/ScreenChanges.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace wsfwk_sdl2 {

namespace {

// A change of a texture's content: its new version and the area it touched (whole: all of it).
struct TextureChange {
    uint64_t version = 0;
    SDL_Rect area{0, 0, 0, 0};
    bool whole = false;
};

struct TextureInfo {
    uint64_t version = 0;
    SDL_Renderer* renderer = nullptr;
    // The last changes, oldest first; every change after version `known` is among them.
    std::deque<TextureChange> changes;
    uint64_t known = 0;
};

constexpr size_t kKeptChanges = 64;

// The keyed textures of one renderer, most recently used first.
struct KeyedTextures {
    std::list<std::pair<std::string, SDL_Texture*>> order;
    std::unordered_map<std::string, std::list<std::pair<std::string, SDL_Texture*>>::iterator> index;
};

struct RendererBook {
    bool recording = false;
    bool pending = false;   // a record of it may still be drawn
    std::unique_ptr<TCanvasFrame> frame;
    KeyedTextures keyed;
};

struct Book {
    std::mutex mutex;
    std::unordered_map<const SDL_Texture*, TextureInfo> textures;
    // The renderer's own copy of a texture it cannot draw into in the texture's format: the target
    // SDL_GetRenderTarget names while the texture is drawn into (a texture of ours).
    std::unordered_map<const SDL_Texture*, const SDL_Texture*> targetOf;
    uint64_t nextVersion = 1;
    std::unordered_map<SDL_Renderer*, RendererBook> renderers;
    int pendingFrames = 0;
    std::vector<SDL_Texture*> deferred;   // freed once no record may name them
};

Book& TheBook()
{
    // Left alive at exit: a texture may be freed by a static's destructor after main.
    static Book* book = new Book();
    return *book;
}

uint64_t NewVersion(Book& book) { return book.nextVersion++; }

std::atomic<uint64_t> gPresents{0};
std::atomic<uint64_t> gReplayedCommands{0};
std::atomic<uint64_t> gSkippedCommands{0};
std::atomic<uint64_t> gReplayedPixels{0};
std::atomic<uint64_t> gNearestSampledCopies{0};

void Register(Book& book, SDL_Texture* texture, SDL_Renderer* renderer)
{
    if (texture != nullptr) {
        const uint64_t version = NewVersion(book);
        book.textures[texture] = TextureInfo{version, renderer, {}, version};
        // Made to be shown, most likely in place of another.
        screenchanges::Mark();
    }
}

// Forgets a texture that is freed, and the renderer's copy standing for it.
void Forget(Book& book, const SDL_Texture* texture)
{
    book.textures.erase(texture);
    for (auto it = book.targetOf.begin(); it != book.targetOf.end();) {
        if (it->first == texture || it->second == texture)
            it = book.targetOf.erase(it);
        else
            ++it;
    }
}

// A new version of the texture, whose change touched area (null: all of it).
void Renew(Book& book, TextureInfo& info, const SDL_Rect* area)
{
    info.version = NewVersion(book);
    // Whatever shows the texture looks different now.
    screenchanges::Mark();
    TextureChange change;
    change.version = info.version;
    change.whole = area == nullptr;
    if (area != nullptr)
        change.area = *area;
    info.changes.push_back(change);
    if (info.changes.size() > kKeptChanges) {
        info.known = info.changes.front().version;
        info.changes.pop_front();
    }
}

// The pixels of the renderer's current target that a drawing call may touch, from the rectangle it
// draws to (null: the viewport): false when that is not known to be less than all of the target
// (a scaled renderer). Rotation about the centre (or the given point) stays within the circle
// through the rectangle's farthest corner.
bool TouchedArea(SDL_Renderer* renderer, const SDL_Rect* drawn, double angle, const SDL_Point* center, SDL_Rect& out)
{
    float scaleX = 1.0f, scaleY = 1.0f;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    if (scaleX != 1.0f || scaleY != 1.0f)
        return false;
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_Rect r = drawn != nullptr ? *drawn : SDL_Rect{0, 0, viewport.w, viewport.h};
    if (angle != 0.0) {
        const double cx = center != nullptr ? r.x + center->x : r.x + r.w / 2.0;
        const double cy = center != nullptr ? r.y + center->y : r.y + r.h / 2.0;
        double radius = 0;
        for (const double x : {double(r.x), double(r.x + r.w)})
            for (const double y : {double(r.y), double(r.y + r.h)})
                radius = std::max(radius, std::hypot(x - cx, y - cy));
        const int reach = static_cast<int>(std::ceil(radius)) + 1;
        r = SDL_Rect{static_cast<int>(std::floor(cx)) - reach, static_cast<int>(std::floor(cy)) - reach, 2 * reach + 1,
                     2 * reach + 1};
    }
    out = SDL_Rect{r.x + viewport.x, r.y + viewport.y, r.w, r.h};
    return true;
}

// Called before a drawing call with the book locked: true when the call is to be recorded (the
// renderer composes a frame and draws into its window); otherwise the target texture, if any,
// gets a new version, since the call changes its content (touched: the area it may change, null
// for all of it).
RendererBook* RecordingBook(Book& book, SDL_Renderer* renderer, const SDL_Rect* touched)
{
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    if (target != nullptr) {
        auto it = book.textures.find(target);
        if (it == book.textures.end()) {
            auto own = book.targetOf.find(target);
            if (own != book.targetOf.end())
                it = book.textures.find(own->second);
        }
        if (it != book.textures.end())
            Renew(book, it->second, touched);
        return nullptr;
    }
    auto it = book.renderers.find(renderer);
    if (it == book.renderers.end() || !it->second.recording)
        return nullptr;
    return &it->second;
}

void CaptureState(SDL_Renderer* renderer, TCanvasFrame::Command& c)
{
    SDL_RenderGetViewport(renderer, &c.viewport);
    c.clipOn = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (c.clipOn)
        SDL_RenderGetClipRect(renderer, &c.clip);
    SDL_RenderGetScale(renderer, &c.scaleX, &c.scaleY);
}

void CaptureDrawColour(SDL_Renderer* renderer, TCanvasFrame::Command& c)
{
    SDL_GetRenderDrawColor(renderer, &c.r, &c.g, &c.b, &c.a);
    SDL_GetRenderDrawBlendMode(renderer, &c.blend);
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

// ---- replay --------------------------------------------------------------------------------------------

// The renderer's clip, viewport and scale as the replay set them last.
struct AppliedState {
    bool known = false;
    SDL_Rect viewport{0, 0, 0, 0};
    float scaleX = 1.0f, scaleY = 1.0f;
    bool clipOn = false;
    SDL_Rect clip{0, 0, 0, 0};
};

void ApplyState(SDL_Renderer* renderer, AppliedState& applied, const SDL_Rect& viewport, float scaleX, float scaleY,
                bool clipOn, const SDL_Rect& clip)
{
    // Scale first: the viewport and the clip are taken in the scale in force.
    const bool scaleChanged = !applied.known || applied.scaleX != scaleX || applied.scaleY != scaleY;
    if (scaleChanged)
        SDL_RenderSetScale(renderer, scaleX, scaleY);
    if (scaleChanged || !SameRect(applied.viewport, viewport))
        SDL_RenderSetViewport(renderer, &viewport);
    if (scaleChanged || applied.clipOn != clipOn || (clipOn && !SameRect(applied.clip, clip)))
        SDL_RenderSetClipRect(renderer, clipOn ? &clip : nullptr);
    applied.known = true;
    applied.viewport = viewport;
    applied.scaleX = scaleX;
    applied.scaleY = scaleY;
    applied.clipOn = clipOn;
    applied.clip = clip;
}

// The composed picture's pixel coordinates to the window's, for a transformed replay.
struct Mapping {
    float kx = 1.0f, ky = 1.0f;
    float width = 0, height = 0;
    bool flipped = false;

    explicit Mapping(const CanvasTransform& t)
        : kx(t.width > 0 ? static_cast<float>(t.outputWidth) / static_cast<float>(t.width) : 1.0f),
          ky(t.height > 0 ? static_cast<float>(t.outputHeight) / static_cast<float>(t.height) : 1.0f),
          width(static_cast<float>(t.width)), height(static_cast<float>(t.height)), flipped(t.flipped)
    {
    }
    SDL_FRect Rect(const SDL_FRect& r) const
    {
        const float x = flipped ? width - (r.x + r.w) : r.x;
        const float y = flipped ? height - (r.y + r.h) : r.y;
        return SDL_FRect{x * kx, y * ky, r.w * kx, r.h * ky};
    }
    SDL_FPoint Point(float x, float y) const
    {
        // A pixel turned about the picture's centre lands on the mirrored pixel.
        if (flipped) {
            x = width - 1.0f - x;
            y = height - 1.0f - y;
        }
        return SDL_FPoint{x * kx, y * ky};
    }
};

// A command's rectangle in the composed picture's pixels: the viewport and the scale applied.
SDL_FRect Picture(const TCanvasFrame::Command& c, const SDL_Rect& r)
{
    return SDL_FRect{(static_cast<float>(c.viewport.x) + static_cast<float>(r.x)) * c.scaleX,
                     (static_cast<float>(c.viewport.y) + static_cast<float>(r.y)) * c.scaleY,
                     static_cast<float>(r.w) * c.scaleX, static_cast<float>(r.h) * c.scaleY};
}

SDL_Rect Outward(const SDL_FRect& r)
{
    const int x1 = static_cast<int>(std::floor(r.x));
    const int y1 = static_cast<int>(std::floor(r.y));
    const int x2 = static_cast<int>(std::ceil(r.x + r.w));
    const int y2 = static_cast<int>(std::ceil(r.y + r.h));
    return SDL_Rect{x1, y1, x2 - x1, y2 - y1};
}

void ReplayTransformed(SDL_Renderer* renderer, const TCanvasFrame::Command& c, const Mapping& map,
                       AppliedState& applied)
{
    SDL_Rect clip{0, 0, 0, 0};
    if (c.clipOn)
        clip = Outward(map.Rect(Picture(c, c.clip)));
    // Drawn in window pixels: the whole window as viewport, no scale.
    SDL_Rect whole{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer, &whole.w, &whole.h);
    ApplyState(renderer, applied, whole, 1.0f, 1.0f, c.clipOn, clip);
    switch (c.kind) {
    case TCanvasFrame::Command::CLEAR:
        break;
    case TCanvasFrame::Command::COPY: {
        const SDL_Rect logical = c.hasDestination ? c.destination : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
        const SDL_FRect to = map.Rect(Picture(c, logical));
        int flip = c.flip;
        if (map.flipped)
            flip ^= SDL_FLIP_HORIZONTAL | SDL_FLIP_VERTICAL;
        SDL_FPoint center{0, 0};
        if (c.hasCenter) {
            center = SDL_FPoint{static_cast<float>(c.center.x) * c.scaleX * map.kx,
                                static_cast<float>(c.center.y) * c.scaleY * map.ky};
            if (map.flipped)
                center = SDL_FPoint{to.w - center.x, to.h - center.y};
        }
        SDL_RenderCopyExF(renderer, c.texture, c.hasSource ? &c.source : nullptr, &to, c.angle,
                          c.hasCenter ? &center : nullptr, static_cast<SDL_RendererFlip>(flip));
        break;
    }
    case TCanvasFrame::Command::FILL: {
        const SDL_FRect to = map.Rect(Picture(c, c.destination));
        SDL_RenderFillRectF(renderer, &to);
        break;
    }
    case TCanvasFrame::Command::LINE: {
        const SDL_FRect a = Picture(c, SDL_Rect{c.destination.x, c.destination.y, 0, 0});
        const SDL_FRect b = Picture(c, SDL_Rect{c.destination.w, c.destination.h, 0, 0});
        const SDL_FPoint p = map.Point(a.x, a.y);
        const SDL_FPoint q = map.Point(b.x, b.y);
        SDL_RenderDrawLineF(renderer, p.x, p.y, q.x, q.y);
        break;
    }
    case TCanvasFrame::Command::POINT: {
        const SDL_FRect a = Picture(c, SDL_Rect{c.destination.x, c.destination.y, 0, 0});
        const SDL_FPoint p = map.Point(a.x, a.y);
        SDL_RenderDrawPointF(renderer, p.x, p.y);
        break;
    }
    }
}

// The pixels a copy, fill or clear writes: its destination (a clear: the viewport) within its clip.
uint64_t CommandArea(const TCanvasFrame::Command& c)
{
    using C = TCanvasFrame::Command;
    SDL_Rect r{0, 0, 0, 0};
    if (c.kind == C::CLEAR)
        r = SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
    else if (c.kind == C::COPY)
        r = c.hasDestination ? c.destination : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
    else if (c.kind == C::FILL)
        r = c.destination;
    else
        return 0;
    if (c.clipOn && c.kind != C::CLEAR) {
        SDL_Rect inside{0, 0, 0, 0};
        if (SDL_IntersectRect(&r, &c.clip, &inside) == SDL_FALSE)
            return 0;
        r = inside;
    }
    return static_cast<uint64_t>(std::max(0, r.w)) * static_cast<uint64_t>(std::max(0, r.h));
}

// ---- what lies under an opaque copy is not drawn ----------------------------------------------------

// How a command is drawn in an untransformed replay: skipped (every pixel it would write is covered
// by an opaque copy drawn after it), whole, or as the pieces of its destination that stay visible.
struct Drawing {
    enum Mode : uint8_t { WHOLE, SKIP, PIECES };
    Mode mode = WHOLE;
    std::vector<SDL_Rect> pieces;   // PIECES: window rectangles, each drawn with the command's clip
};

constexpr size_t kMaxOccluders = 8;
constexpr size_t kMaxPieces = 8;
constexpr int kMinOccluderArea = 32 * 32;   // smaller copies are not worth looking at

bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) { return SDL_IntersectRect(&a, &b, &out) == SDL_TRUE; }

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The window rectangle a copy, fill, line or point of the command can write, unscaled, with its
// viewport and clip; false when not known exactly (scaled, turned, or an empty clip, which the
// renderer may take as no clip).
bool WindowBounds(const TCanvasFrame::Command& c, SDL_Rect& bounds)
{
    using C = TCanvasFrame::Command;
    if (c.scaleX != 1.0f || c.scaleY != 1.0f || c.kind == C::CLEAR)
        return false;
    if (c.clipOn && (c.clip.w <= 0 || c.clip.h <= 0))
        return false;
    SDL_Rect r{0, 0, 0, 0};
    switch (c.kind) {
    case C::COPY:
        if (c.angle != 0.0)
            return false;
        r = c.hasDestination ? c.destination : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
        break;
    case C::FILL:
        r = c.destination;
        break;
    case C::LINE:
        r = SDL_Rect{std::min(c.destination.x, c.destination.w), std::min(c.destination.y, c.destination.h),
                     std::abs(c.destination.w - c.destination.x) + 1, std::abs(c.destination.h - c.destination.y) + 1};
        break;
    case C::POINT:
        r = SDL_Rect{c.destination.x, c.destination.y, 1, 1};
        break;
    default:
        return false;
    }
    r.x += c.viewport.x;
    r.y += c.viewport.y;
    SDL_Rect view{c.viewport.x, c.viewport.y, c.viewport.w, c.viewport.h};
    bounds = SDL_Rect{0, 0, 0, 0};
    if (!Intersect(r, view, bounds))
        return true;   // writes nothing
    if (c.clipOn) {
        const SDL_Rect clip{c.clip.x + c.viewport.x, c.clip.y + c.viewport.y, c.clip.w, c.clip.h};
        SDL_Rect inside{0, 0, 0, 0};
        if (!Intersect(bounds, clip, inside))
            inside = SDL_Rect{0, 0, 0, 0};
        bounds = inside;
    }
    return true;
}

// The source of an unturned copy drawn pixel for pixel (source and destination of one size, the
// source inside the texture); false otherwise.
bool OneToOneSource(const TCanvasFrame::Command& c, SDL_Rect& source)
{
    if (c.kind != TCanvasFrame::Command::COPY || c.angle != 0.0 || c.flip != 0 || c.hasCenter || c.scaleX != 1.0f ||
        c.scaleY != 1.0f)
        return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) != 0)
        return false;
    source = c.hasSource ? c.source : SDL_Rect{0, 0, tw, th};
    const SDL_Rect destination = c.hasDestination ? c.destination : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
    return source.w == destination.w && source.h == destination.h && Contains(SDL_Rect{0, 0, tw, th}, source);
}

// A copy that puts each texture pixel on one window pixel gives the same picture whatever the
// texture's scale mode, but the software renderer draws it several times faster sampling the
// nearest pixel than filtering linearly, which the window's scale quality ("best") gives every
// texture. So such a copy samples the nearest pixel, and the texture gets its own mode back after
// it (for its scaled copies).
class OneToOneSampling {
public:
    explicit OneToOneSampling(const TCanvasFrame::Command& c)
    {
        SDL_Rect source{0, 0, 0, 0};
        if (!OneToOneSource(c, source) || SDL_GetTextureScaleMode(c.texture, &mOwn) != 0 ||
            mOwn == SDL_ScaleModeNearest)
            return;
        if (SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest) == 0) {
            mTexture = c.texture;
            ++gNearestSampledCopies;
        }
    }
    ~OneToOneSampling()
    {
        if (mTexture != nullptr)
            SDL_SetTextureScaleMode(mTexture, mOwn);
    }
    OneToOneSampling(const OneToOneSampling&) = delete;
    OneToOneSampling& operator=(const OneToOneSampling&) = delete;

private:
    SDL_Texture* mTexture = nullptr;
    SDL_ScaleMode mOwn = SDL_ScaleModeNearest;
};

// The window rectangle every pixel of which an opaque copy writes, whatever was there.
bool Occludes(const TCanvasFrame::Command& c, SDL_Rect& covered)
{
    if (c.kind != TCanvasFrame::Command::COPY || c.blend != SDL_BLENDMODE_NONE)
        return false;
    SDL_Rect source{0, 0, 0, 0};
    if (!OneToOneSource(c, source) || !WindowBounds(c, covered))
        return false;
    return covered.w * covered.h >= kMinOccluderArea;
}

// The parts of r outside hole (up to four), appended to out.
void Subtract(const SDL_Rect& r, const SDL_Rect& hole, std::vector<SDL_Rect>& out)
{
    SDL_Rect h{0, 0, 0, 0};
    if (!Intersect(r, hole, h)) {
        out.push_back(r);
        return;
    }
    if (h.y > r.y)
        out.push_back(SDL_Rect{r.x, r.y, r.w, h.y - r.y});
    if (h.y + h.h < r.y + r.h)
        out.push_back(SDL_Rect{r.x, h.y + h.h, r.w, r.y + r.h - (h.y + h.h)});
    if (h.x > r.x)
        out.push_back(SDL_Rect{r.x, h.y, h.x - r.x, h.h});
    if (h.x + h.w < r.x + r.w)
        out.push_back(SDL_Rect{h.x + h.w, h.y, r.x + r.w - (h.x + h.w), h.h});
}

// Walks the frame from its top: each command is drawn only where no opaque copy above it covers it.
std::vector<Drawing> PlanDrawing(const std::vector<TCanvasFrame::Command>& commands, int outputWidth, int outputHeight)
{
    std::vector<Drawing> plan(commands.size());
    std::vector<SDL_Rect> occluders;
    const SDL_Rect output{0, 0, outputWidth, outputHeight};
    for (size_t i = commands.size(); i-- > 0;) {
        const TCanvasFrame::Command& c = commands[i];
        Drawing& d = plan[i];
        if (c.kind == TCanvasFrame::Command::CLEAR) {
            // A clear writes the whole window, whatever the viewport and the clip.
            if (std::any_of(occluders.begin(), occluders.end(), [&](const SDL_Rect& o) { return Contains(o, output); }))
                d.mode = Drawing::SKIP;
            continue;
        }
        SDL_Rect bounds{0, 0, 0, 0};
        if (!occluders.empty() && WindowBounds(c, bounds)) {
            if (bounds.w <= 0 || bounds.h <= 0 ||
                std::any_of(occluders.begin(), occluders.end(), [&](const SDL_Rect& o) { return Contains(o, bounds); })) {
                d.mode = Drawing::SKIP;
                continue;
            }
            SDL_Rect source{0, 0, 0, 0};
            const bool cuttable = (c.kind == TCanvasFrame::Command::COPY && OneToOneSource(c, source)) ||
                                  c.kind == TCanvasFrame::Command::FILL;
            if (cuttable) {
                std::vector<SDL_Rect> pieces{bounds};
                bool cut = false;
                for (const SDL_Rect& o : occluders) {
                    std::vector<SDL_Rect> next;
                    for (const SDL_Rect& p : pieces)
                        Subtract(p, o, next);
                    cut = cut || next.size() != 1 || !SameRect(next.front(), pieces.front());
                    pieces.swap(next);
                    if (pieces.size() > kMaxPieces)
                        break;
                }
                if (cut && !pieces.empty() && pieces.size() <= kMaxPieces) {
                    d.mode = Drawing::PIECES;
                    d.pieces = std::move(pieces);
                }
            }
        }
        SDL_Rect covered{0, 0, 0, 0};
        if (d.mode != Drawing::SKIP && Occludes(c, covered)) {
            // The largest ones are kept: the small copies at the top of a frame (buttons) must not
            // crowd out the background or a panel's picture under them.
            const auto area = [](const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; };
            if (occluders.size() < kMaxOccluders) {
                occluders.push_back(covered);
            } else {
                auto smallest = std::min_element(occluders.begin(), occluders.end(),
                                                 [&](const SDL_Rect& a, const SDL_Rect& b) { return area(a) < area(b); });
                if (area(covered) > area(*smallest))
                    *smallest = covered;
            }
        }
    }
    return plan;
}

// Draws the part of an untransformed copy or fill that falls in the window rectangle piece.
void DrawPiece(SDL_Renderer* renderer, const TCanvasFrame::Command& c, const SDL_Rect& piece)
{
    const SDL_Rect to{piece.x - c.viewport.x, piece.y - c.viewport.y, piece.w, piece.h};
    if (c.kind == TCanvasFrame::Command::FILL) {
        SDL_RenderFillRect(renderer, &to);
        return;
    }
    SDL_Rect source{0, 0, 0, 0};
    OneToOneSource(c, source);
    const SDL_Rect destination = c.hasDestination ? c.destination : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
    const SDL_Rect from{source.x + (to.x - destination.x), source.y + (to.y - destination.y), to.w, to.h};
    SDL_RenderCopy(renderer, c.texture, &from, &to);
}

// The pixels a command writes as planned.
uint64_t DrawnArea(const TCanvasFrame::Command& c, const Drawing& d)
{
    if (d.mode == Drawing::SKIP)
        return 0;
    if (d.mode == Drawing::WHOLE)
        return CommandArea(c);
    uint64_t area = 0;
    for (const SDL_Rect& piece : d.pieces)
        area += static_cast<uint64_t>(piece.w) * static_cast<uint64_t>(piece.h);
    return area;
}

} // namespace

// ---- the frame ------------------------------------------------------------------------------------

bool TCanvasFrame::Command::operator==(const Command& o) const
{
    // A texture not made through the canvas has no version: its content is never known to be the same.
    if (kind == COPY && version == 0)
        return false;
    if (kind != o.kind || hasSource != o.hasSource || hasDestination != o.hasDestination || hasCenter != o.hasCenter ||
        clipOn != o.clipOn || flip != o.flip || r != o.r || g != o.g || b != o.b || a != o.a || blend != o.blend ||
        texture != o.texture || version != o.version || angle != o.angle || scaleX != o.scaleX || scaleY != o.scaleY)
        return false;
    if (hasSource && !SameRect(source, o.source))
        return false;
    if ((hasDestination || kind != COPY) && !SameRect(destination, o.destination))
        return false;
    if (hasCenter && (center.x != o.center.x || center.y != o.center.y))
        return false;
    if (clipOn && !SameRect(clip, o.clip))
        return false;
    return SameRect(viewport, o.viewport);
}

uint64_t TCanvasFrame::PixelArea() const
{
    uint64_t area = 0;
    for (const Command& c : mCommands)
        area += CommandArea(c);
    return area;
}

void TCanvasFrame::Replay(SDL_Renderer* renderer, const CanvasTransform& transform) const
{
    if (renderer == nullptr)
        return;
    const bool identity = transform.IsIdentity();
    const Mapping map(transform);
    AppliedState applied;
    gReplayedCommands += mCommands.size();
    // Untransformed, what an opaque copy covers is not drawn under it.
    const std::vector<Drawing> plan =
        identity ? PlanDrawing(mCommands, transform.outputWidth, transform.outputHeight) : std::vector<Drawing>();
    uint64_t pixels = 0;
    for (size_t i = 0; i < mCommands.size(); ++i) {
        const Command& c = mCommands[i];
        const Drawing* drawing = identity ? &plan[i] : nullptr;
        if (drawing != nullptr && drawing->mode == Drawing::SKIP) {
            ++gSkippedCommands;
            continue;
        }
        pixels += drawing != nullptr ? DrawnArea(c, *drawing) : CommandArea(c);
        if (c.kind == Command::CLEAR) {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderClear(renderer);
            continue;
        }
        if (c.kind == Command::COPY) {
            SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b);
            SDL_SetTextureAlphaMod(c.texture, c.a);
            SDL_SetTextureBlendMode(c.texture, c.blend);
        } else {
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_SetRenderDrawBlendMode(renderer, c.blend);
        }
        if (!identity) {
            ReplayTransformed(renderer, c, map, applied);
            continue;
        }
        ApplyState(renderer, applied, c.viewport, c.scaleX, c.scaleY, c.clipOn, c.clip);
        const OneToOneSampling sampling(c);
        if (drawing->mode == Drawing::PIECES) {
            for (const SDL_Rect& piece : drawing->pieces)
                DrawPiece(renderer, c, piece);
            continue;
        }
        switch (c.kind) {
        case Command::COPY:
            if (c.angle != 0.0 || c.flip != 0 || c.hasCenter)
                SDL_RenderCopyEx(renderer, c.texture, c.hasSource ? &c.source : nullptr,
                                 c.hasDestination ? &c.destination : nullptr, c.angle, c.hasCenter ? &c.center : nullptr,
                                 static_cast<SDL_RendererFlip>(c.flip));
            else
                SDL_RenderCopy(renderer, c.texture, c.hasSource ? &c.source : nullptr,
                               c.hasDestination ? &c.destination : nullptr);
            break;
        case Command::FILL:
            SDL_RenderFillRect(renderer, &c.destination);
            break;
        case Command::LINE:
            SDL_RenderDrawLine(renderer, c.destination.x, c.destination.y, c.destination.w, c.destination.h);
            break;
        case Command::POINT:
            SDL_RenderDrawPoint(renderer, c.destination.x, c.destination.y);
            break;
        case Command::CLEAR:
            break;
        }
    }
    gReplayedPixels += pixels;
    // What the composing left behind, for the next frame's composing to start from.
    for (const TextureState& t : mTextureStates) {
        SDL_SetTextureColorMod(t.texture, t.r, t.g, t.b);
        SDL_SetTextureAlphaMod(t.texture, t.a);
        SDL_SetTextureBlendMode(t.texture, t.blend);
    }
    SDL_RenderSetScale(renderer, mEndScaleX, mEndScaleY);
    SDL_RenderSetViewport(renderer, &mEndViewport);
    SDL_RenderSetClipRect(renderer, mEndClipOn ? &mEndClip : nullptr);
    SDL_SetRenderDrawColor(renderer, mEndColour[0], mEndColour[1], mEndColour[2], mEndColour[3]);
    SDL_SetRenderDrawBlendMode(renderer, mEndBlend);
}

// ---- the canvas -----------------------------------------------------------------------------------

void TCanvasFrame::NoteEndState(SDL_Renderer* renderer)
{
    TCanvasFrame& frame = *this;
    SDL_RenderGetScale(renderer, &frame.mEndScaleX, &frame.mEndScaleY);
    SDL_RenderGetViewport(renderer, &frame.mEndViewport);
    frame.mEndClipOn = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
    if (frame.mEndClipOn)
        SDL_RenderGetClipRect(renderer, &frame.mEndClip);
    SDL_GetRenderDrawColor(renderer, &frame.mEndColour[0], &frame.mEndColour[1], &frame.mEndColour[2],
                           &frame.mEndColour[3]);
    SDL_GetRenderDrawBlendMode(renderer, &frame.mEndBlend);
    frame.mTextureStates.clear();
    for (const TCanvasFrame::Command& c : frame.mCommands) {
        if (c.kind != TCanvasFrame::Command::COPY)
            continue;
        const bool noted = std::any_of(frame.mTextureStates.begin(), frame.mTextureStates.end(),
                                       [&c](const TCanvasFrame::TextureState& t) { return t.texture == c.texture; });
        if (noted)
            continue;
        TCanvasFrame::TextureState t{c.texture, 255, 255, 255, 255, SDL_BLENDMODE_NONE};
        SDL_GetTextureColorMod(c.texture, &t.r, &t.g, &t.b);
        SDL_GetTextureAlphaMod(c.texture, &t.a);
        SDL_GetTextureBlendMode(c.texture, &t.blend);
        frame.mTextureStates.push_back(t);
    }
}

int TCanvas::Copy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination)
{
    return CopyEx(renderer, texture, source, destination, 0.0, nullptr, SDL_FLIP_NONE);
}

int TCanvas::CopyEx(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* destination,
                    double angle, const SDL_Point* center, int flip)
{
    if (renderer == nullptr || texture == nullptr)
        return -1;
    // A copy to an empty rectangle writes no pixel: left out of the frame, so a widget that draws a
    // picture made for this frame alone at no size does not make every frame a new picture.
    if (destination != nullptr && (destination->w <= 0 || destination->h <= 0))
        return 0;
    Book& book = TheBook();
    {
        SDL_Rect touched{0, 0, 0, 0};
        const bool known = SDL_GetRenderTarget(renderer) != nullptr &&
                           TouchedArea(renderer, destination, angle, center, touched);
        std::lock_guard<std::mutex> lock(book.mutex);
        if (RendererBook* rb = RecordingBook(book, renderer, known ? &touched : nullptr)) {
            TCanvasFrame::Command c;
            c.kind = TCanvasFrame::Command::COPY;
            c.texture = texture;
            auto it = book.textures.find(texture);
            c.version = it != book.textures.end() ? it->second.version : 0;
            c.hasSource = source != nullptr;
            if (source != nullptr)
                c.source = *source;
            c.hasDestination = destination != nullptr;
            if (destination != nullptr)
                c.destination = *destination;
            c.angle = angle;
            c.hasCenter = center != nullptr;
            if (center != nullptr)
                c.center = *center;
            c.flip = static_cast<uint8_t>(flip);
            SDL_GetTextureColorMod(texture, &c.r, &c.g, &c.b);
            SDL_GetTextureAlphaMod(texture, &c.a);
            SDL_GetTextureBlendMode(texture, &c.blend);
            CaptureState(renderer, c);
            rb->frame->mCommands.push_back(c);
            return 0;
        }
    }
    if (angle == 0.0 && flip == SDL_FLIP_NONE && center == nullptr)
        return SDL_RenderCopy(renderer, texture, source, destination);
    return SDL_RenderCopyEx(renderer, texture, source, destination, angle, center, static_cast<SDL_RendererFlip>(flip));
}

bool TCanvas::RecordShape(SDL_Renderer* renderer, int kind, const SDL_Rect* rect)
{
    // What a shape may change in a target texture: a clear all of it, a line or point the box
    // of its ends.
    SDL_Rect touched{0, 0, 0, 0};
    bool known = false;
    if (kind != TCanvasFrame::Command::CLEAR && SDL_GetRenderTarget(renderer) != nullptr) {
        SDL_Rect drawn{0, 0, 0, 0};
        const SDL_Rect* area = rect;
        if (kind == TCanvasFrame::Command::LINE) {
            drawn = SDL_Rect{std::min(rect->x, rect->w), std::min(rect->y, rect->h), std::abs(rect->w - rect->x) + 1,
                             std::abs(rect->h - rect->y) + 1};
            area = &drawn;
        } else if (kind == TCanvasFrame::Command::POINT) {
            drawn = SDL_Rect{rect->x, rect->y, 1, 1};
            area = &drawn;
        }
        known = TouchedArea(renderer, area, 0.0, nullptr, touched);
    }
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    RendererBook* rb = RecordingBook(book, renderer, known ? &touched : nullptr);
    if (rb == nullptr)
        return false;
    TCanvasFrame::Command c;
    c.kind = static_cast<TCanvasFrame::Command::Kind>(kind);
    CaptureState(renderer, c);
    CaptureDrawColour(renderer, c);
    c.destination = rect != nullptr ? *rect : SDL_Rect{0, 0, c.viewport.w, c.viewport.h};
    // A clear covers everything drawn before it in the frame.
    if (kind == TCanvasFrame::Command::CLEAR)
        rb->frame->mCommands.clear();
    rb->frame->mCommands.push_back(c);
    return true;
}

int TCanvas::FillRect(SDL_Renderer* renderer, const SDL_Rect* rect)
{
    if (renderer == nullptr)
        return -1;
    if (RecordShape(renderer, TCanvasFrame::Command::FILL, rect))
        return 0;
    return SDL_RenderFillRect(renderer, rect);
}

int TCanvas::DrawLine(SDL_Renderer* renderer, int x1, int y1, int x2, int y2)
{
    if (renderer == nullptr)
        return -1;
    const SDL_Rect line{x1, y1, x2, y2};
    if (RecordShape(renderer, TCanvasFrame::Command::LINE, &line))
        return 0;
    return SDL_RenderDrawLine(renderer, x1, y1, x2, y2);
}

int TCanvas::DrawPoint(SDL_Renderer* renderer, int x, int y)
{
    if (renderer == nullptr)
        return -1;
    const SDL_Rect point{x, y, 0, 0};
    if (RecordShape(renderer, TCanvasFrame::Command::POINT, &point))
        return 0;
    return SDL_RenderDrawPoint(renderer, x, y);
}

int TCanvas::Clear(SDL_Renderer* renderer)
{
    if (renderer == nullptr)
        return -1;
    if (RecordShape(renderer, TCanvasFrame::Command::CLEAR, nullptr))
        return 0;
    return SDL_RenderClear(renderer);
}

int TCanvas::SetTarget(SDL_Renderer* renderer, SDL_Texture* texture)
{
    if (renderer == nullptr)
        return -1;
    const int result = SDL_SetRenderTarget(renderer, texture);
    // A texture in a format the renderer cannot draw into is drawn into through a copy of the
    // renderer's own, which is what the renderer names as its target: changes to it are the
    // texture's.
    SDL_Texture* actual = result == 0 && texture != nullptr ? SDL_GetRenderTarget(renderer) : nullptr;
    if (actual != nullptr && actual != texture) {
        Book& book = TheBook();
        std::lock_guard<std::mutex> lock(book.mutex);
        if (book.textures.count(texture) != 0)
            book.targetOf[actual] = texture;
    }
    return result;
}

void TCanvas::Present(SDL_Renderer* renderer)
{
    if (renderer == nullptr)
        return;
    SDL_RenderPresent(renderer);
    ++gPresents;
}

TCanvas::Counts TCanvas::GetCounts()
{
    Counts counts;
    counts.presents = gPresents.load();
    counts.replayedCommands = gReplayedCommands.load();
    counts.skippedCommands = gSkippedCommands.load();
    counts.replayedPixels = gReplayedPixels.load();
    counts.nearestSampledCopies = gNearestSampledCopies.load();
    return counts;
}

int TCanvas::ReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect, uint32_t format, void* pixels, int pitch)
{
    if (renderer == nullptr)
        return -1;
    std::unique_ptr<TCanvasFrame> sofar;
    {
        Book& book = TheBook();
        std::lock_guard<std::mutex> lock(book.mutex);
        if (SDL_GetRenderTarget(renderer) == nullptr) {
            auto it = book.renderers.find(renderer);
            if (it != book.renderers.end() && it->second.recording && !it->second.frame->Empty()) {
                sofar = std::make_unique<TCanvasFrame>(*it->second.frame);
                sofar->NoteEndState(renderer);
            }
        }
    }
    if (sofar) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        sofar->Replay(renderer, CanvasTransform{w, h, w, h, false});
    }
    return SDL_RenderReadPixels(renderer, rect, format, pixels, pitch);
}

// ---- textures ----------------------------------------------------------------------------------------

SDL_Texture* TCanvas::CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h)
{
    if (renderer == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    Register(book, texture, renderer);
    return texture;
}

SDL_Texture* TCanvas::CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface)
{
    if (renderer == nullptr || surface == nullptr)
        return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    Register(book, texture, renderer);
    return texture;
}

SDL_Texture* TCanvas::LoadTexture(SDL_Renderer* renderer, const std::string& path)
{
    if (renderer == nullptr)
        return nullptr;
    SDL_Texture* texture = IMG_LoadTexture(renderer, path.c_str());
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    Register(book, texture, renderer);
    return texture;
}

void TCanvas::DestroyTexture(SDL_Texture* texture)
{
    if (texture == nullptr)
        return;
    Book& book = TheBook();
    {
        std::lock_guard<std::mutex> lock(book.mutex);
        if (book.pendingFrames > 0) {
            // A record may name it: it goes once the record was drawn.
            book.deferred.push_back(texture);
            return;
        }
        Forget(book, texture);
    }
    SDL_DestroyTexture(texture);
}

namespace {

// The texture's content changed in rect (null: all of it): a new version.
void Renew(const SDL_Texture* texture, const SDL_Rect* rect)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.textures.find(texture);
    if (it != book.textures.end())
        Renew(book, it->second, rect);
}

} // namespace

int TCanvas::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    if (texture == nullptr || pixels == nullptr)
        return -1;
    const int result = SDL_UpdateTexture(texture, rect, pixels, pitch);
    Renew(texture, rect);
    return result;
}

int TCanvas::UpdateYUVTexture(SDL_Texture* texture, const SDL_Rect* rect, const uint8_t* y, int yPitch,
                              const uint8_t* u, int uPitch, const uint8_t* v, int vPitch)
{
    if (texture == nullptr)
        return -1;
    const int result = SDL_UpdateYUVTexture(texture, rect, y, yPitch, u, uPitch, v, vPitch);
    Renew(texture, rect);
    return result;
}

uint64_t TCanvas::VersionOf(const SDL_Texture* texture)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.textures.find(texture);
    return it != book.textures.end() ? it->second.version : 0;
}

bool TCanvas::ChangedSince(const SDL_Texture* texture, uint64_t version, SDL_Rect* area)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.textures.find(texture);
    if (it == book.textures.end() || version < it->second.known || version > it->second.version)
        return false;
    SDL_Rect changed{0, 0, 0, 0};
    for (const TextureChange& change : it->second.changes) {
        if (change.version <= version)
            continue;
        SDL_Rect r = change.area;
        if (change.whole && SDL_QueryTexture(const_cast<SDL_Texture*>(texture), nullptr, nullptr, &r.w, &r.h) != 0)
            return false;
        if (SDL_RectEmpty(&changed))
            changed = r;
        else if (!SDL_RectEmpty(&r))
            SDL_UnionRect(&changed, &r, &changed);
    }
    if (area != nullptr)
        *area = changed;
    return true;
}

SDL_Texture* TCanvas::Cached(SDL_Renderer* renderer, const std::string& key, const std::function<SDL_Surface*()>& make)
{
    if (renderer == nullptr)
        return nullptr;
    Book& book = TheBook();
    {
        std::lock_guard<std::mutex> lock(book.mutex);
        KeyedTextures& keyed = book.renderers[renderer].keyed;
        auto it = keyed.index.find(key);
        if (it != keyed.index.end()) {
            keyed.order.splice(keyed.order.begin(), keyed.order, it->second);
            return it->second->second;
        }
    }
    SDL_Surface* surface = make ? make() : nullptr;
    if (surface == nullptr)
        return nullptr;
    SDL_Texture* texture = CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
        return nullptr;
    SDL_Texture* evicted = nullptr;
    {
        std::lock_guard<std::mutex> lock(book.mutex);
        KeyedTextures& keyed = book.renderers[renderer].keyed;
        keyed.order.emplace_front(key, texture);
        keyed.index[key] = keyed.order.begin();
        if (keyed.order.size() > kCachedTextures) {
            evicted = keyed.order.back().second;
            keyed.index.erase(keyed.order.back().first);
            keyed.order.pop_back();
        }
    }
    DestroyTexture(evicted);
    return texture;
}

size_t TCanvas::CachedCount(SDL_Renderer* renderer)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.renderers.find(renderer);
    return it != book.renderers.end() ? it->second.keyed.order.size() : 0;
}

void TCanvas::DestroyRenderer(SDL_Renderer* renderer)
{
    if (renderer == nullptr)
        return;
    {
        Book& book = TheBook();
        std::lock_guard<std::mutex> lock(book.mutex);
        auto rb = book.renderers.find(renderer);
        if (rb != book.renderers.end()) {
            if (rb->second.pending)
                --book.pendingFrames;
            book.renderers.erase(rb);
        }
        // Its textures go with it: nothing of them may be freed or named later.
        std::vector<SDL_Texture*> kept;
        for (SDL_Texture* t : book.deferred) {
            auto it = book.textures.find(t);
            if (it == book.textures.end() || it->second.renderer != renderer)
                kept.push_back(t);
        }
        book.deferred.swap(kept);
        for (auto it = book.textures.begin(); it != book.textures.end();) {
            if (it->second.renderer == renderer) {
                const SDL_Texture* texture = it->first;
                ++it;
                Forget(book, texture);
            } else {
                ++it;
            }
        }
    }
    SDL_DestroyRenderer(renderer);
}

// ---- frames --------------------------------------------------------------------------------------------

void TCanvas::BeginFrame(SDL_Renderer* renderer)
{
    if (renderer == nullptr)
        return;
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    RendererBook& rb = book.renderers[renderer];
    if (rb.recording)
        return;
    rb.recording = true;
    rb.frame = std::make_unique<TCanvasFrame>();
    if (!rb.pending)
        ++book.pendingFrames;
    rb.pending = true;
}

std::unique_ptr<TCanvasFrame> TCanvas::EndFrame(SDL_Renderer* renderer)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.renderers.find(renderer);
    if (it == book.renderers.end() || !it->second.recording)
        return std::make_unique<TCanvasFrame>();
    it->second.recording = false;
    std::unique_ptr<TCanvasFrame> frame = std::move(it->second.frame);
    frame->NoteEndState(renderer);
    return frame;
}

void TCanvas::FrameDone(SDL_Renderer* renderer)
{
    std::vector<SDL_Texture*> freeing;
    {
        Book& book = TheBook();
        std::lock_guard<std::mutex> lock(book.mutex);
        auto it = book.renderers.find(renderer);
        if (it == book.renderers.end() || it->second.recording || !it->second.pending)
            return;
        it->second.pending = false;
        if (--book.pendingFrames > 0)
            return;
        freeing.swap(book.deferred);
        for (SDL_Texture* t : freeing)
            Forget(book, t);
    }
    for (SDL_Texture* t : freeing)
        SDL_DestroyTexture(t);
}

bool TCanvas::IsRecording(SDL_Renderer* renderer)
{
    Book& book = TheBook();
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.renderers.find(renderer);
    return it != book.renderers.end() && it->second.recording;
}

} // namespace wsfwk_sdl2

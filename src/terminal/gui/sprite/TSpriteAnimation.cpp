/*
 * Loads the frames of an animation, plays them by elapsed time and draws them. The constructor
 * builds the whole frame list. For an atlas it then starts a loader thread that cuts one surface
 * per frame, while a strip gets its textures at once. Draw polls the loader's semaphore and stays
 * blank until the post, whereas the methods that touch pictures or reorder frames join the thread
 * first. A null mpLoaderThread therefore means that the frames may be used freely. MakeTexture
 * turns a surface into a texture at first use, and DrawAt places it.
 */
#include "gui/sprite/TSpriteAnimation.h"

#include "fwk/platform/TimeSource.h"
#include "fwk/util/ImageCache.h"
#include "fwk/util/SysUtils.h"
#include "gui/AssetFiles.h"
#include "gui/TAppGuiModule.h"
#include "gui/sprite/TSprite.h"
#include "fwk/platform/TCanvas.h"

#include <SDL.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

using wsfwk_sdl2::TCanvas;

// Runs when the last frame list or caller holding the frame lets go. Either picture may be null,
// since a frame usually holds only one of them.
TSprite::~TSprite()
{
    if (texture != nullptr)
        TCanvas::DestroyTexture(texture);
    if (surface != nullptr)
        SDL_FreeSurface(surface);
}

namespace {

// The returned text points into the parsed document and is valid only as long as that is; null
// means that the attribute is absent.
const char* Attribute(const rapidxml::xml_node<>* node, const char* name)
{
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    return attribute != nullptr ? attribute->value() : nullptr;
}

// The fallback applies only to an absent attribute; one that is present but empty still goes to
// ReadInt.
int32_t IntAttribute(const rapidxml::xml_node<>* node, const char* name, int32_t missing = 0)
{
    const char* value = Attribute(node, name);
    return value != nullptr ? assetfiles::ReadInt(value) : missing;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int Round(double v) { return static_cast<int>(std::lround(v)); }

} // namespace

TSpriteAnimation::TSpriteAnimation(SDL_Renderer* renderer, int x, int y, int width, int height,
                                   const std::string& atlasName, int32_t mode, const std::string& name)
    : TGuiComponent(renderer, x, y, width, height, name), mStripRect{x, y, width, height}, mMode(mode)
{
    // Must exist before LoadAtlas, because the loader posts it. It starts at 0, so Draw's try-wait
    // fails until that post.
    mpLoaderDone = SDL_CreateSemaphore(0);
    if (!atlasName.empty()) {
        if (atlasName.find(".png") != std::string::npos)
            LoadStrip(atlasName);
        else
            LoadAtlas(atlasName + ".xml");
    }
    // The loop range covers all frames. With no frames it is 0 to -1, an empty range.
    mLoopFirst = 0;
    mLoopLast = GetFrameCount() - 1;
    mTargetFrame = 0;
}

TSpriteAnimation::~TSpriteAnimation()
{
    // The thread works on this object's frame list and semaphore, so it must have ended before
    // either is released.
    WaitForLoader();
    if (mpLoaderDone != nullptr)
        SDL_DestroySemaphore(mpLoaderDone);
    mFrames.clear();
}

void TSpriteAnimation::LoadAtlas(const std::string& path)
{
    if (!MyUtils::FileExists(path, true, false))
        return;
    std::vector<char> text;
    if (!assetfiles::ReadWholeFile(path, text))
        return;
    rapidxml::xml_document<> document;
    // rapidxml parses in place: names and values point into text, which has to outlive document.
    document.parse<0>(text.data());   // a parse error leaves the constructor
    const rapidxml::xml_node<>* atlas = document.first_node("TextureAtlas");
    if (atlas == nullptr)
        return;

    if (const char* colour = Attribute(atlas, "backgroundColor")) {
        // Red, green, blue, alpha in this order; a shorter list leaves the rest as they were.
        const std::string value(colour);
        size_t start = 0;
        // "10,20,30" sets three entries; start is then 9, past the length of 8, so the loop ends
        // and alpha keeps its 255.
        for (int i = 0; i < 4 && start <= value.size(); ++i) {
            size_t comma = value.find(',', start);
            if (comma == std::string::npos)
                comma = value.size();
            mBackground[i] = static_cast<uint8_t>(assetfiles::ReadInt(value.substr(start, comma - start).c_str()));
            start = comma + 1;
        }
    }
    if (const char* image = Attribute(atlas, "imagePath")) {
        // Without a picture the path stays empty, and LoadFrames then cuts nothing although the
        // frame rectangles are still listed.
        if (auto picture = assetfiles::PictureBeside(path, image, "TSpriteAnimation"))
            mAtlasImagePath = *picture;
    }
    if (const char* blend = Attribute(atlas, "blendMode"))
        mBlendModeName = blend;

    for (const rapidxml::xml_node<>* s = atlas->first_node("sprite"); s != nullptr; s = s->next_sibling("sprite")) {
        auto frame = std::make_shared<TSprite>();
        frame->index = GetFrameCount();
        frame->x = IntAttribute(s, "x");
        frame->y = IntAttribute(s, "y");
        frame->w = IntAttribute(s, "w");
        frame->h = IntAttribute(s, "h");
        // Only the presence of the attribute counts, not its value.
        frame->rotated = s->first_attribute("r") != nullptr;
        frame->oX = IntAttribute(s, "oX");
        frame->oY = IntAttribute(s, "oY");
        const char* pX = Attribute(s, "pX");
        const char* pY = Attribute(s, "pY");
        frame->pX = pX != nullptr ? assetfiles::ReadDouble(pX) : 0.5;
        frame->pY = pY != nullptr ? assetfiles::ReadDouble(pY) : 0.5;
        // A sprite without an untrimmed size is taken as untrimmed, so its full size is its atlas
        // rectangle.
        frame->oW = IntAttribute(s, "oW", frame->w);
        frame->oH = IntAttribute(s, "oH", frame->h);
        // The first sprite with a nonzero size sets the animation's frame size; later ones do not
        // change it.
        if (mFrameWidth == 0)
            mFrameWidth = frame->oW;
        if (mFrameHeight == 0)
            mFrameHeight = frame->oH;
        mFrames.push_back(std::move(frame));
    }

    // The frame list is complete before the thread starts and does not change while it runs.
    mpLoaderThread = SDL_CreateThread(&TSpriteAnimation::LoaderThreadBody, "loadSpirtes", this);
    // Cutting here delays the constructor but leaves the same state as a finished loader: surfaces
    // filled and mpLoaderThread null.
    if (mpLoaderThread == nullptr) {
        std::printf("TSpriteAnimation: no loader thread for %s (%s); cutting the frames now\n", path.c_str(),
                    SDL_GetError());
        LoadFrames();
    }
}

int TSpriteAnimation::LoaderThreadBody(void* animation)
{
    static_cast<TSpriteAnimation*>(animation)->LoadFrames();
    return 0;
}

void TSpriteAnimation::LoadFrames()
{
    // A refused or missing image still ends with the post: the frames then keep no pictures.
    SDL_Surface* atlas = mAtlasImagePath.empty() ? nullptr : MyUtils::LoadSurface(mAtlasImagePath);
    if (atlas != nullptr) {
        // Without this the blit would blend the pixels onto the empty cut instead of copying them
        // with their alpha unchanged.
        SDL_SetSurfaceBlendMode(atlas, SDL_BLENDMODE_NONE);
        for (const auto& frame : mFrames) {
            SDL_Surface* cut = SDL_CreateRGBSurfaceWithFormat(0, std::max(0, frame->w), std::max(0, frame->h),
                                                              atlas->format->BitsPerPixel, atlas->format->format);
            // Only this frame goes without a picture; the others are still cut.
            if (cut == nullptr)
                continue;
            // In an indexed image the pixels are palette positions, so the cut needs the same
            // palette to keep its colours. SDL counts references to palettes, so it survives the
            // freeing of the atlas.
            if (atlas->format->palette != nullptr)
                SDL_SetSurfacePalette(cut, atlas->format->palette);
            SDL_Rect from{frame->x, frame->y, frame->w, frame->h};
            // SDL clips a rectangle that reaches past the atlas edge; the uncovered part of the
            // cut keeps its initial zero pixels.
            SDL_BlitSurface(atlas, &from, cut, nullptr);
            SDL_SetSurfaceBlendMode(cut, SDL_BLENDMODE_NONE);
            frame->surface = cut;
        }
        SDL_FreeSurface(atlas);
    }
    // Has to stay the last step, since Draw takes the post as proof that every surface is written.
    SDL_SemPost(mpLoaderDone);
}

// Works wholly on the calling thread and gives each frame a texture but no surface, so MakeTexture
// has nothing to do for strip frames.
void TSpriteAnimation::LoadStrip(const std::string& path)
{
    mBlendModeName = "BLEND";
    SDL_Texture* strip = MyUtils::LoadTexture(GetGuiRenderer(), path);
    if (strip == nullptr)
        return;
    // The number of frames is not known beforehand; the first null from GetSpriteFrame ends the
    // strip.
    for (int n = 0;; ++n) {
        SDL_Texture* cut = wsfwk_sdl2::TAppGuiModule::GetSpriteFrame(strip, mStripRect.w, mStripRect.h, n);
        if (cut == nullptr)
            break;
        auto frame = std::make_shared<TSprite>();
        frame->index = n + 1;
        frame->x = n * mStripRect.w;
        frame->w = frame->oW = mStripRect.w;
        frame->h = frame->oH = mStripRect.h;
        frame->texture = cut;
        mFrames.push_back(std::move(frame));
        mFrameWidth = mStripRect.w;
        mFrameHeight = mStripRect.h;
    }
    TCanvas::DestroyTexture(strip);
}

// Joins the thread and forgets it, so repeated calls cost nothing. The semaphore may keep its
// count of 1, which is harmless because Draw looks at it only while a thread is recorded.
void TSpriteAnimation::WaitForLoader()
{
    if (mpLoaderThread == nullptr)
        return;
    SDL_WaitThread(mpLoaderThread, nullptr);
    mpLoaderThread = nullptr;
}

// The loader must have ended before this is called. A frame shared by several animations gets the
// blend mode of whichever one makes its texture.
void TSpriteAnimation::MakeTexture(TSprite& frame, bool keepSurface) const
{
    if (frame.surface == nullptr || frame.texture != nullptr)
        return;
    frame.texture = TCanvas::CreateTextureFromSurface(GetGuiRenderer(), frame.surface);
    if (frame.texture != nullptr) {
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        // The comparison is exact; any other name, "NONE" included, leaves the texture unblended.
        if (mBlendModeName == "BLEND")
            mode = SDL_BLENDMODE_BLEND;
        else if (mBlendModeName == "ADD")
            mode = SDL_BLENDMODE_ADD;
        else if (mBlendModeName == "MOD")
            mode = SDL_BLENDMODE_MOD;
        SDL_SetTextureBlendMode(frame.texture, mode);
    }
    if (!keepSurface) {
        SDL_FreeSurface(frame.surface);
        frame.surface = nullptr;
    }
}

void TSpriteAnimation::DrawAt(TSprite& frame, int x, int y)
{
    // An untrimmed frame larger than the component is centred on it.
    if (mDstRect.w < frame.oW)
        x -= (frame.oW - mDstRect.w) / 2;
    // With a component height of 100 and an untrimmed height of 140, y moves up by 20. A frame
    // that fits is not moved.
    if (mDstRect.h < frame.oH)
        y -= (frame.oH - mDstRect.h) / 2;
    // With a parent, Draw has already scaled the position, so only the trim offset is scaled here.
    // At scale 0.5 with x 100 and oX 20, this gives 110 with a parent and 60 without.
    if (mpParent != nullptr) {
        x += Round(mScaleX * frame.oX);
        y += Round(mScaleY * frame.oY);
    } else {
        x = Round(mScaleX * (x + frame.oX));
        y = Round(mScaleY * (y + frame.oY));
    }
    SDL_Rect destination{x, y, Round(mScaleX * frame.w), Round(mScaleY * frame.h)};
    // Set at every draw because a shared texture may last have been drawn by an animation with
    // another alpha.
    if (mBlendModeName != "NONE")
        SDL_SetTextureAlphaMod(frame.texture, static_cast<Uint8>(mAlpha));
    SDL_Renderer* renderer = GetGuiRenderer();
    // SDL measures the angle in degrees, clockwise, and the pivot from the destination's corner:
    // for a 200 by 100 destination it is (100, 100).
    if (mAngle > 0.0) {
        // About the middle of the bottom edge.
        SDL_Point pivot{destination.w / 2, destination.h};
        TCanvas::CopyEx(renderer, frame.texture, nullptr, &destination, mAngle, &pivot, SDL_FLIP_NONE);
    } else {
        TCanvas::Copy(renderer, frame.texture, nullptr, &destination);
    }
}

void TSpriteAnimation::Draw()
{
    if (mpLoaderThread != nullptr) {
        if (SDL_SemTryWait(mpLoaderDone) != 0)
            return;   // still loading: nothing this frame, and no waiting
        WaitForLoader();
    }
    const uint32_t now = MyUtils::GetTicks();
    // Timing begins at the first draw after loading, or after Reset, with no time elapsed, so the
    // loading time skips no frames.
    if (mLastTick == 0)
        mLastTick = now;

    int x = mDstRect.x;
    int y = mDstRect.y;
    // Worked out anew at each draw, so the animation follows a parent that moves.
    if (mpParent != nullptr) {
        x = static_cast<int>(mRelX * mScaleX + mpParent->GetX());
        y = static_cast<int>(mRelY * mScaleY + mpParent->GetY());
    }
    const int32_t count = GetFrameCount();
    // A play-once animation that has ended draws nothing more until Reset clears mEndReached.
    if (IsFinished() || count == 0)
        return;

    // At the default rate a frame lasts 42 ms, so 100 ms gives about 2.38: two steps now, 0.38
    // carried to the next draw. The unsigned difference stays right when the tick counter wraps.
    mFrameFraction += static_cast<float>(static_cast<uint32_t>(now - mLastTick)) / 1000.0f * mFrameRate;
    if (!std::isfinite(mFrameFraction))
        mFrameFraction = 0.0f;
    const float whole = std::floor(mFrameFraction);
    // Wide enough for any pause between two draws at any rate.
    const int64_t steps = static_cast<int64_t>(whole);
    mFrameFraction -= whole;
    mLastTick = now;

    // A negative rate makes floor return a negative number, so the frame stays where it is.
    if (steps > 0) {
        int64_t current = mCurrentFrame;
        // Moves towards the target from either side without passing it: from frame 2 with target
        // 5, four steps stop at 5.
        if (mMode == MODE_FOLLOW) {
            if (current < mTargetFrame)
                current = std::min<int64_t>(mTargetFrame, current + steps);
            else if (current > mTargetFrame)
                current = std::max<int64_t>(mTargetFrame, current - steps);
        } else {
            current += steps;
            if (current >= count && !mEndReached) {
                // When looping this only marks the first pass as over, since IsFinished ignores it
                // in that mode; wrapping starts from here.
                mEndReached = true;
                if (mMode == MODE_LOOP)
                    current = current - count + mLoopLast;
            }
            if (mMode == MODE_LOOP && mEndReached) {
                const int64_t range = static_cast<int64_t>(mLoopLast) - mLoopFirst + 1;
                // With a range of 0 to 9, frame 12 becomes 2. Adding range before the second
                // remainder keeps the result inside the range when current lies below mLoopFirst,
                // where % gives a negative number.
                if (range > 0)
                    current = mLoopFirst + ((current - mLoopFirst) % range + range) % range;
                else
                    current = std::clamp(mLoopFirst, 0, count - 1);   // an empty loop range rests
            }
        }
        // Capped before narrowing, so a long pause cannot turn the number negative. A number past
        // the last frame simply draws nothing below.
        mCurrentFrame = static_cast<int32_t>(std::min<int64_t>(current, INT32_MAX));
    }

    if (mCurrentFrame >= 0 && mCurrentFrame < count) {
        TSprite& frame = *mFrames[static_cast<size_t>(mCurrentFrame)];
        const bool fullScreen = frame.w == kFullScreenWidth && frame.h == kFullScreenHeight;
        MakeTexture(frame, fullScreen);
        if (frame.texture != nullptr) {
            DrawAt(frame, x, y);
            // The texture may go only if a surface remains to make it again; a strip frame, or one
            // already drawn by DrawFrame, has none and keeps its texture.
            if (fullScreen && frame.surface != nullptr) {
                TCanvas::DestroyTexture(frame.texture);
                frame.texture = nullptr;
            }
        }
    }
    // Checked after drawing so that the last frame is shown before the animation counts as
    // finished; a single frame finishes at its first draw.
    if (mMode == MODE_ONCE && mCurrentFrame >= count - 1)
        mEndReached = true;
}

void TSpriteAnimation::DrawFrame(int32_t index, int x, int y, int /*width*/, int /*height*/)
{
    if (!mVisible)
        return;
    // Unlike Draw, this can block until the whole atlas is cut.
    WaitForLoader();
    if (index < 0 || index >= GetFrameCount())
        return;
    TSprite& frame = *mFrames[static_cast<size_t>(index)];
    MakeTexture(frame, false);
    if (frame.texture != nullptr)
        DrawAt(frame, x, y);
}

SDL_Texture* TSpriteAnimation::GetFrameTexture(int32_t index)
{
    WaitForLoader();
    if (index < 0 || index >= GetFrameCount() || !mFrames[static_cast<size_t>(index)])
        return nullptr;
    TSprite& frame = *mFrames[static_cast<size_t>(index)];
    SDL_Texture* texture = wsfwk_sdl2::TAppGuiModule::CreateTargetTexture(nullptr, frame.oW, frame.oH, 0,
                                                                          mBackground[0], mBackground[1], mBackground[2]);
    if (texture == nullptr)
        return nullptr;
    SDL_Renderer* renderer = GetGuiRenderer();
    // Restored at the end, so a call made while drawing into another target does not redirect what
    // follows.
    SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
    TCanvas::SetTarget(renderer, texture);
    TCanvas::Clear(renderer);
    MakeTexture(frame, false);
    if (frame.texture != nullptr) {
        SDL_Rect destination{frame.oX, frame.oY, frame.w, frame.h};
        // The null pivot turns the picture about the centre of its destination.
        TCanvas::CopyEx(renderer, frame.texture, nullptr, &destination, frame.rotated ? 90.0 : 0.0, nullptr,
                         SDL_FLIP_NONE);
    }
    TCanvas::SetTarget(renderer, previousTarget);
    return texture;
}

// With animate at 1 only the target changes, and the draws in MODE_FOLLOW walk to it; the other
// modes do not read the target. Without frames both settle at 0.
void TSpriteAnimation::GoToFrame(int32_t frame, int32_t animate)
{
    WaitForLoader();
    const int32_t count = GetFrameCount();
    frame = count > 0 ? std::clamp(frame, 0, count - 1) : 0;
    mTargetFrame = frame;
    if (animate != 1)
        mCurrentFrame = frame;
}

void TSpriteAnimation::GoToFraction(int32_t animate, double fraction)
{
    // With 11 frames, 0.25 gives 2.5 and so frame 3. Fractions outside 0 to 1 are clamped by
    // GoToFrame.
    GoToFrame(static_cast<int32_t>(std::lround((GetFrameCount() - 1) * fraction)), animate);
}

// Both loaders must end first: this one's walks the list being replaced, the other's still fills
// the shared frames. Position, mode and rate remain this animation's own.
void TSpriteAnimation::CopyFrom(TSpriteAnimation& other)
{
    WaitForLoader();
    other.WaitForLoader();
    mFrames = other.mFrames;
    mFrameWidth = other.mFrameWidth;
    mFrameHeight = other.mFrameHeight;
    mLoopFirst = other.mLoopFirst;
    mLoopLast = other.mLoopLast;
    mBlendModeName = other.mBlendModeName;
}

void TSpriteAnimation::ReverseFrames()
{
    WaitForLoader();
    // Only this list is turned round. The current number stays, so in a list of 10, frame 2 now
    // shows what was frame 7.
    std::reverse(mFrames.begin(), mFrames.end());
}

// The scale returns to 1 as well, while target, rate and frame order are kept.
void TSpriteAnimation::Reset()
{
    mCurrentFrame = 0;
    mLastTick = 0;
    mFrameFraction = 0.0f;
    mScaleX = 1.0;
    mScaleY = 1.0;
    mEndReached = false;
}

void TSpriteAnimation::SetScale(double x, double y)
{
    mScaleX = x;
    mScaleY = y;
}

uint32_t TSpriteAnimation::GetBackgroundColor() const
{
    // Widened before shifting because 255 << 24 does not fit an int. The default background gives
    // 0xFF000000.
    return static_cast<uint32_t>(mBackground[0]) | static_cast<uint32_t>(mBackground[1]) << 8 |
           static_cast<uint32_t>(mBackground[2]) << 16 | static_cast<uint32_t>(mBackground[3]) << 24;
}

// Does not wait for the loader: the rectangles are ready at once, but the surface may still be in
// the making while IsLoading is true.
std::shared_ptr<TSprite> TSpriteAnimation::GetFrame(int32_t index) const
{
    if (index < 0 || index >= GetFrameCount())
        return nullptr;
    return mFrames[static_cast<size_t>(index)];
}

// The counted image cache and the texture images: lifetimes, the failure messages, blend codes.
#include "support/fwk/FakePlatform.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"

#include "fwk/util/ImageCache.h"
#include "gui/gcn/SDLTexture.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TImage.h"
#include "support/fwk/Text.h"

#include <guichan/color.hpp>
#include <guichan/exception.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gcn::TImage;

namespace {

// Images the cache hands out in the lifetime tests: they tell when they are deleted.
struct Tracker {
    // Holds addresses only and never follows them, so a test can ask about an image after it has
    // been deleted.
    std::set<const TImage*> alive;
    // Matched against the end of the requested path, because the cache puts the resource path in
    // front: "gone.png" here also fails "res/gone.png".
    std::set<std::string> missing;   // names whose load fails
    // Counts attempts, including those that then throw.
    int loads = 0;
};

// Enters itself in the tracker when built and leaves it when destroyed, so the tracker must
// outlive every image. The pixel methods do nothing, since the lifetime tests look only at counts,
// deletion and the blend code.
class TrackedImage : public TImage {
public:
    explicit TrackedImage(Tracker& tracker) : mTracker(tracker) { mTracker.alive.insert(this); }
    ~TrackedImage() override { mTracker.alive.erase(this); }
    void free() override {}
    int getWidth() const override { return 1; }
    int getHeight() const override { return 1; }
    gcn::Color getPixel(int, int) override { return {}; }
    void putPixel(int, int, const gcn::Color&) override {}
    void convertToDisplayFormat() override {}
    void setBlendMode(int code) override { mBlend = code; }
    int getBlendMode() const override { return mBlend; }

private:
    Tracker& mTracker;
    int mBlend = -1;
};

// The texture loader's contract without a renderer: a new image per load, a throw for a failure.
class TrackingLoader : public gcn::TImageLoader {
public:
    explicit TrackingLoader(Tracker& tracker) : mTracker(tracker) {}
    using gcn::TImageLoader::load;
    // Returns a new image on each call, so a repeated pointer from LoadCached can only come from
    // the cache. The using line above keeps the base class's other load overloads visible, which
    // this override would otherwise hide.
    TImage* load(const std::string& filename, bool, int blendCode) override
    {
        // Counted before the failure check, so three failing requests give loads == 3.
        ++mTracker.loads;
        // The size test comes first because a path shorter than the name would make the unsigned
        // subtraction wrap, and compare would then throw std::out_of_range instead of the loader's
        // own exception.
        for (const std::string& name : mTracker.missing)
            if (filename.size() >= name.size() && filename.compare(filename.size() - name.size(), name.size(), name) == 0)
                throw gcn::Exception("Unable to load image file: " + filename, "load", __FILE__, __LINE__);
        // The image starts with a count of 0; LoadCached brings it to 1 for the first holder.
        auto* image = new TrackedImage(mTracker);
        // The blend code reaches the image only here, so a cache hit, which makes no loader call,
        // leaves the earlier code in place.
        image->setBlendMode(blendCode);
        return image;
    }

private:
    Tracker& mTracker;
};

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The prefix shows up in the names the loader receives and in the failure messages, as in
        // "res/a.png". No such directory is needed, as the tracking loader opens no file.
        MyUtils::SetResourcePath("res/");
        gcn::Image::setImageLoader(&loader);
    }
    void TearDown() override
    {
        // Each ClearCache takes one reference from every entry, so an image held twice needs two
        // rounds. The limit of 10 ends the loop even if an entry never goes. This has to happen
        // while the tracker still exists, because the image destructors write to it.
        for (int i = 0; i < 10 && !TImage::Cache().Elements().empty(); ++i)
            TImage::ClearCache();
        // The image loader is a static setting of gcn::Image and would otherwise point at a member
        // of a destroyed fixture.
        gcn::Image::setImageLoader(nullptr);
        MyUtils::SetResourcePath("");
    }
    bool Alive(const TImage* image) const { return tracker.alive.count(image) != 0; }

    // Declared before the loader, which keeps a reference to it: members are built in this order
    // and destroyed in the reverse one.
    Tracker tracker;
    TrackingLoader loader{tracker};
};

// One step of a lifetime scenario and what follows it.
struct Step {
    // CLEAR acts on the whole cache; the step's name then only chooses the image whose count is
    // checked.
    enum Op { LOAD, RELEASE, ADD_REF, CLEAR } op;
    const char* name;      // the image the step is about
    int count;             // its count afterwards; 0 when it must be gone
    size_t entries;        // cache entries afterwards
    // Counted from the start of the scenario, not of the step. A value that stays the same across
    // a LOAD means that the cache answered it.
    int loads;             // loader calls so far
};

struct Scenario {
    const char* title;
    std::vector<Step> steps;
};

TEST_F(ImageCacheTest, LifetimeScenarios)
{
    // In the first scenario the second LOAD raises the count to 2 with loads still 1; two releases
    // delete the image and its entry, so the last LOAD calls the loader again and loads becomes 2.
    // In the third, a.png is at 2 and b.png at 1: the first CLEAR deletes b.png and leaves a.png
    // at 1, the second empties the cache.
    const Scenario scenarios[] = {
        {"loaded once, released by each holder, loaded again",
         {{Step::LOAD, "a.png", 1, 1, 1},
          {Step::LOAD, "a.png", 2, 1, 1},
          {Step::RELEASE, "a.png", 1, 1, 1},
          {Step::RELEASE, "a.png", 0, 0, 1},
          {Step::LOAD, "a.png", 1, 1, 2}}},
        {"a second pointer taken with AddRef",
         {{Step::LOAD, "a.png", 1, 1, 1},
          {Step::ADD_REF, "a.png", 2, 1, 1},
          {Step::RELEASE, "a.png", 1, 1, 1},
          {Step::RELEASE, "a.png", 0, 0, 1}}},
        {"clearing the cache keeps what is held twice",
         {{Step::LOAD, "a.png", 1, 1, 1},
          {Step::LOAD, "a.png", 2, 1, 1},
          {Step::LOAD, "b.png", 1, 2, 2},
          {Step::CLEAR, "a.png", 1, 1, 2},
          {Step::CLEAR, "a.png", 0, 0, 2}}},
        {"two names are two entries",
         {{Step::LOAD, "a.png", 1, 1, 1},
          {Step::LOAD, "b.png", 1, 2, 2},
          {Step::RELEASE, "a.png", 0, 1, 2},
          {Step::RELEASE, "b.png", 0, 0, 2}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.title);
        // The first scenario ends with a.png still held. Left in the cache, it would turn the next
        // scenario's first LOAD into a hit, with a count of 2 and no loader call.
        for (int i = 0; i < 10 && !TImage::Cache().Elements().empty(); ++i)
            TImage::ClearCache();
        tracker.loads = 0;
        // Keeps the last pointer seen for each name, even after the image is deleted, so that
        // later steps can check that it is gone.
        std::map<std::string, TImage*> held;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& s = scenario.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // A reference into the map, so that LOAD can store its result for later steps. A name
            // seen for the first time starts as a null pointer.
            TImage*& image = held[s.name];
            switch (s.op) {
            case Step::LOAD: {
                TImage* got = TImage::LoadCached(s.name);
                ASSERT_NE(got, nullptr);
                // The same pointer is required only while the earlier image lives. After a
                // deletion the reload makes a new object, whose address may or may not be the old
                // one.
                if (image != nullptr && Alive(image)) {
                    EXPECT_EQ(got, image) << "a cached name must give the cached image";
                }
                image = got;
                break;
            }
            // Release gives -1 whether or not a reference remains, so the count has to be read
            // from the image below. AddRef, in contrast, returns the new count.
            case Step::RELEASE: EXPECT_EQ(TImage::Release(image), -1); break;
            case Step::ADD_REF: EXPECT_EQ(TImage::AddRef(image), s.count); break;
            case Step::CLEAR: TImage::ClearCache(); break;
            }
            // A deleted image may only be looked up by address; asking it for its count would read
            // freed memory.
            if (s.count == 0) {
                EXPECT_FALSE(Alive(image)) << "the last release must delete the image";
            } else {
                // Fatal on purpose: the next line follows the pointer.
                ASSERT_TRUE(Alive(image));
                EXPECT_EQ(image->getRefCount(), s.count);
            }
            EXPECT_EQ(TImage::Cache().Elements().size(), s.entries);
            EXPECT_EQ(tracker.loads, s.loads);
        }
    }
}

TEST_F(ImageCacheTest, ImagesMadeDirectlyAndNullPointers)
{
    // Built with new and never entered in the cache, so its count is 0, and a single Release from
    // there must delete it.
    auto* direct = new TrackedImage(tracker);
    EXPECT_EQ(direct->getRefCount(), 0);
    EXPECT_EQ(TImage::Release(direct), -1);
    EXPECT_FALSE(Alive(direct)) << "an image that never came from the cache goes with its first release";

    EXPECT_EQ(TImage::AddRef(nullptr), -1);
    EXPECT_EQ(TImage::Release(nullptr), -1);
}

TEST_F(ImageCacheTest, AFailedLoadIsRetriedAndLeavesNoEntry)
{
    tracker.missing = {"gone.png"};
    // The failure messages go to standard output, so the capture has to begin before the first
    // request.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(TImage::LoadCached("gone.png"), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(tracker.loads, 3) << "every request tries the file again";
    EXPECT_TRUE(TImage::Cache().Elements().empty()) << "failures must not pile up in the list every lookup walks";
    EXPECT_NE(out.find("IMAGE LOAD ERROR! File res/gone.png failed to load due to: Unable to load image file: "
                       "res/gone.png\n"),
              std::string::npos)
        << out;

    // The same name now loads, and a count of 1 shows that the three failures left no reference
    // behind.
    tracker.missing.clear();
    TImage* late = TImage::LoadCached("gone.png");
    ASSERT_NE(late, nullptr) << "a file that appeared later loads";
    EXPECT_EQ(late->getRefCount(), 1);
}

TEST_F(ImageCacheTest, TheBlendCodeAppliesOnlyWhenTheFileIsLoaded)
{
    TImage* blended = TImage::LoadCached("a.png", true, 1);
    // A hit: the image keeps code 1 from its load, while the cache's mBlendCode takes the 0 of
    // this request. The image is now held twice, which the loop in TearDown allows for.
    TImage* again = TImage::LoadCached("a.png", true, 0);
    EXPECT_EQ(again, blended);
    EXPECT_EQ(again->getBlendMode(), 1);
    EXPECT_EQ(TImage::Cache().mBlendCode, 0) << "the cache keeps the latest request's code";
}

TEST_F(ImageCacheTest, WithoutAnImageLoaderEveryLoadFailsWithItsReason)
{
    gcn::Image::setImageLoader(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TImage::LoadCached("a.png"), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "IMAGE LOAD ERROR! File res/a.png failed to load due to: Trying to load an image but no image "
                   "loader is set.\n");
    try {
        // Calling load directly lets the exception through, where LoadCached above printed its
        // message and returned null.
        TImage::load("a.png", true, 1);
        ADD_FAILURE() << "no exception";
    } catch (const gcn::Exception& e) {
        EXPECT_EQ(e.getFunction(), "load");
    }
}

TEST(SDLTextureTest, AnImageWithoutATextureThrowsForEachQuery)
{
    gcn::SDLTexture empty(nullptr, true);
    const struct {
        // One signature for all the queries: the lambdas drop the differing return values, as only
        // the exception matters.
        std::function<void()> call;
        const char* message;
    } rows[] = {
        {[&] { (void)empty.getWidth(); }, "Trying to get the width of a non loaded image."},
        {[&] { (void)empty.getHeight(); }, "Trying to get the height of a non loaded image."},
        {[&] { (void)empty.getPixel(0, 0); }, "Trying to get a pixel from a non loaded image."},
        {[&] { empty.putPixel(0, 0, gcn::Color(1, 2, 3)); }, "Trying to put a pixel in a non loaded image."},
    };
    for (const auto& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << "no exception for " << row.message;
        } catch (const gcn::Exception& e) {
            EXPECT_EQ(e.getMessage(), row.message);
        }
    }
    // The blend code is the exception among the queries: with no texture it answers -1 and does
    // not throw.
    EXPECT_EQ(empty.getBlendMode(), -1);
}

// The real loader on the station's renderer kind, with the generated artwork.
class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so it must
        // cope with a null canvas.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        canvas = std::make_unique<guitest::Canvas>(64, 64);
        ASSERT_TRUE(canvas->Ok()) << SDL_GetError();
        // The loader needs the renderer before the first load, because SDL textures are created
        // for one renderer.
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
        guitest::UseGeneratedResources();
    }
    void TearDown() override
    {
        // The cached textures go before the canvas: SDL destroys a renderer's textures along with
        // it, and releasing the images afterwards would touch dead textures.
        for (int i = 0; i < 10 && !TImage::Cache().Elements().empty(); ++i)
            TImage::ClearCache();
        gcn::Image::setImageLoader(nullptr);
        MyUtils::SetResourcePath("");
        canvas.reset();
    }

    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureLoader loader;
};

TEST_F(TextureLoaderTest, LoadsTexturesWithTheirSizeAndBlendCode)
{
    TImage* image = TImage::LoadCached("sliderButtonN.png", true, 0);
    ASSERT_NE(image, nullptr);
    auto* texture = dynamic_cast<gcn::SDLTexture*>(image);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 40);
    EXPECT_EQ(texture->getHeight(), 40);
    EXPECT_EQ(texture->getBlendMode(), 0);
    // The result is opaque white whatever the artwork holds at this point.
    const gcn::Color pixel = texture->getPixel(3, 7);
    EXPECT_EQ(pixel, gcn::Color(255, 255, 255, 255)) << "texture pixels are not read back";
    TImage::Release(image);
}

TEST_F(TextureLoaderTest, AMissingFilePrintsEachLayersMessage)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(TImage::LoadCached("no_such_image.png"), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string full = guitest::GeneratedResourceDir() + "/no_such_image.png";
    EXPECT_NE(out.find("*******************GUICHAN::SDLImageLoader: Unable to load image file: " + full), std::string::npos)
        << out;
    EXPECT_NE(out.find("IMAGE LOAD ERROR! File " + guitest::GeneratedResourceDir() +
                       "/no_such_image.png failed to load due to: Unable to load image file: " + full),
              std::string::npos)
        << out;
}

// A picture that is not there and is asked for at every frame (a message's caption picture while
// the message stays up) fills no log: each layer's line once, then one count every five minutes.
TEST_F(TextureLoaderTest, AMissingPictureAskedForAThousandTimesIsSaidOnceAndThenAsACount)
{
    MyUtils::InstalledClock clock(1000);
    const std::string name = "TextImages/11/no_such_caption_1515.png";
    const std::string full = guitest::GeneratedResourceDir() + "/" + name;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) {
        // Failures are not cached, so each pass goes through the loader again and only the
        // printing is held back.
        EXPECT_EQ(TImage::LoadCached(name), nullptr);
        clock.Advance(60);   // a frame: a minute in all
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(MyUtils::ImageMissCount(full), 1000u) << "every request looks for the file again: it may still come";
    EXPECT_EQ(stationtest::Occurrences(out, "IMAGE LOAD ERROR!"), 1u) << out;
    EXPECT_EQ(stationtest::Occurrences(out, "GUICHAN::SDLImageLoader: Unable to load image file: " + full), 1u) << out;
    // The space after "file" singles out one layer's line; the other two have a colon there.
    EXPECT_EQ(stationtest::Occurrences(out, "Unable to load image file "), 1u) << out;
    EXPECT_EQ(stationtest::Occurrences(out, "\n"), 7u) << "one block of the three layers' lines: " << out;

    // The loop took 1000 x 60 = 60000 ms, and 240000 more make the 300 s named in the expected
    // line.
    clock.Advance(240000);   // five minutes after the first miss
    testing::internal::CaptureStdout();
    EXPECT_EQ(TImage::LoadCached(name), nullptr);
    // Comes straight after the count was printed and must add nothing: the comparison below allows
    // a single line.
    EXPECT_EQ(TImage::LoadCached(name), nullptr);
    out = testing::internal::GetCapturedStdout();
    // This layer reports the path without its extension, so ".png" is cut off at the last dot.
    const std::string base = full.substr(0, full.rfind('.'));
    EXPECT_EQ(out, "******************* Unable to load image file " + base + "!!! (again 1000 times in the last 300 s)\n");
}


TEST_F(TextureLoaderTest, BlendCodesRoundTrip)
{
    TImage* image = TImage::LoadCached("sliderButtonP.png");
    ASSERT_NE(image, nullptr);
    const struct {
        int set;
        int expected;
    } rows[] = {{0, 0}, {2, 2}, {3, 3}, {1, 1}, {7, 1}, {-1, 1}};
    // Codes 0 to 3 come back as they were set, while 7 and -1, outside that range, read back as 1.
    for (const auto& row : rows) {
        image->setBlendMode(row.set);
        EXPECT_EQ(image->getBlendMode(), row.expected) << "set " << row.set;
    }
    auto* texture = dynamic_cast<gcn::SDLTexture*>(image);
    const SDL_BlendMode custom = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDOPERATION_SUBTRACT, SDL_BLENDFACTOR_ONE,
                                                            SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Set on the SDL texture behind the image's back, so the -1 shows that getBlendMode asks the
    // texture and does not return a remembered code. A renderer may refuse custom modes; the check
    // is then left out.
    if (SDL_SetTextureBlendMode(texture->getTexture(), custom) == 0) {
        EXPECT_EQ(image->getBlendMode(), -1) << "a mode without a code";
    }
    TImage::Release(image);
}

} // namespace

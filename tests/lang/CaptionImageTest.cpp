// Caption images of the localisation module, over a recording stand-in of the shared image cache:
// which requests reach the cache, what is tried again, what the module says when a load throws,
// one image per language, and a reference for every holder.
#include "fwk/util/ImageCache.h"
#include "lang/ICaptionImageCache.h"
#include "lang/TLangMessages.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The image cache as the module sees it. Images are tokens (the module never looks inside one);
// like the real cache, one name gives one image.
class RecordingCache : public ICaptionImageCache {
public:
    // LibraryRefusal throws the module's own TCaptionImageError, whose text is expected in
    // parentheses at the end of the printed line. Other throws a plain std::runtime_error, whose
    // text is not expected in the output.
    enum class Throw { Nothing, LibraryRefusal, Other };

    gcn::Image* Load(const std::string& name) override
    {
        // The name is noted before a throw or a missing file can end the call, so loads counts
        // attempts, not successes.
        loads.push_back(name);
        if (throws == Throw::LibraryRefusal)
            throw TCaptionImageError("not a PNG file");
        if (throws == Throw::Other)
            throw std::runtime_error("disk gone");
        if (files.count(name) == 0)
            return nullptr;
        // A successful load hands the image over with one reference already counted; further
        // holders are counted through AddRef.
        gcn::Image* image = TokenOf(name);
        ++refs[image];
        return image;
    }
    void AddRef(gcn::Image* image) override { ++refs[image]; }
    void Release(gcn::Image* image) override { --refs[image]; }

    // The address of a one-byte allocation stands for the image and must not be used as a real
    // one. The entry is made on first use, so a test can ask for the token of a name that was
    // never loaded, and the same name gives the same address afterwards.
    gcn::Image* TokenOf(const std::string& name)
    {
        auto& token = tokens[name];
        if (!token)
            token = std::make_unique<char>();
        return reinterpret_cast<gcn::Image*>(token.get());
    }
    int HeldReferences() const
    {
        int held = 0;
        for (const auto& [image, count] : refs)
            held += count;
        return held;
    }

    // The names that exist, written as the module passes them to Load, without the resource path.
    std::set<std::string> files;
    Throw throws = Throw::Nothing;
    std::vector<std::string> loads;
    // An entry stays at 0 once all references are back, so a test can still look it up after the
    // release.
    std::map<gcn::Image*, int> refs;
    std::map<std::string, std::unique_ptr<char>> tokens;
};

class CaptionImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The resource path shows up only in the printed message ("/res/TextImages/11/609.png");
        // the cache is asked for "/TextImages/11/609.png".
        MyUtils::SetResourcePath("/res");
        lang.AddLanguage(11, "English");
        lang.AddLanguage(41, "Other");
        lang.SetCaptionImageCache(&cache);
    }
    void TearDown() override { MyUtils::SetResourcePath(""); }

    // Declared before lang because members are destroyed in reverse order: the cache is still
    // alive while lang goes away.
    RecordingCache cache;
    TLangMessages lang;
};

struct RequestCase {
    const char* name;
    int32_t id;
    // -1 asks for the current language.
    int32_t language;
    RecordingCache::Throw throws;
    // True also in cases that expect no image, so that a null there comes from the module or the
    // throw and not from an absent file.
    bool fileThere;
    bool found;
    // 1 means the outcome of the first call was remembered, 3 that every call asked again, and 0
    // that the request was turned down before the cache.
    size_t loadsAfterThreeCalls;
    const char* printed;   // standard output over the three calls
};

void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.name; }

class RequestTable : public CaptionImages, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTable, ThreeRequestsOfOneCaption)
{
    const RequestCase& c = GetParam();
    cache.throws = c.throws;
    const int32_t language = c.language == -1 ? 11 : c.language;
    const std::string file = "/TextImages/" + std::to_string(language) + "/" + std::to_string(c.id) + ".png";
    if (c.fileThere)
        cache.files.insert(file);
    // The capture spans all three calls, so a message told on each of them would not match the
    // single expected line.
    testing::internal::CaptureStdout();
    std::vector<gcn::Image*> got;
    for (int i = 0; i < 3; ++i)
        got.push_back(lang.GetTextImage(c.id, c.language));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    for (gcn::Image* image : got)
        EXPECT_EQ(image, c.found ? cache.TokenOf(file) : nullptr);
    EXPECT_EQ(cache.loads.size(), c.loadsAfterThreeCalls);
    for (const std::string& name : cache.loads)
        EXPECT_EQ(name, file);
    // One reference is the module's, one each caller's.
    EXPECT_EQ(cache.HeldReferences(), c.found ? 4 : 0);
}

using T = RecordingCache::Throw;
// Ids 1999 and 2000 mark the upper edge: the first still reaches the cache, the second does not.
// In a refusal case, call one loads, throws and prints, while calls two and three return null
// without loading, which gives one load and one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTable,
    ::testing::Values(
        RequestCase{"LoadedOnceAndHandedOut", 609, 11, T::Nothing, true, true, 1, ""},
        RequestCase{"CurrentLanguageIsEnglishWhileNoneIsChosen", 609, -1, T::Nothing, true, true, 1, ""},
        RequestCase{"MissingFileIsTriedOnEveryCall", 609, 11, T::Nothing, false, false, 3, ""},
        RequestCase{"IdBeyondTheTableLoadsNothing", 2000, 11, T::Nothing, true, false, 0, ""},
        RequestCase{"NegativeIdLoadsNothing", -1, 11, T::Nothing, true, false, 0, ""},
        RequestCase{"NegativeLanguageLoadsNothing", 609, -30, T::Nothing, true, false, 0, ""},
        RequestCase{"LibraryRefusalIsMarkedAndToldOnce", 609, 11, T::LibraryRefusal, true, false, 1,
                    "Can not load: /res/TextImages/11/609.png (not a PNG file)\n"},
        RequestCase{"OtherExceptionIsMarkedAndToldOnce", 1999, 41, T::Other, true, false, 1,
                    "Can not load: /res/TextImages/41/1999.png\n"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

TEST_F(CaptionImages, LanguagesThirtyApartHaveImagesOfTheirOwn)
{
    // 11, 41 and 71 leave the same remainder when divided by 30, so a store keyed by that
    // remainder would mix them up. 71 was never added as a language and still gets its image.
    for (int32_t language : {11, 41, 71})
        cache.files.insert("/TextImages/" + std::to_string(language) + "/609.png");
    gcn::Image* english = lang.GetTextImage(609, 11);
    gcn::Image* other = lang.GetTextImage(609, 41);
    gcn::Image* unlisted = lang.GetTextImage(609, 71);
    EXPECT_EQ(english, cache.TokenOf("/TextImages/11/609.png"));
    EXPECT_EQ(other, cache.TokenOf("/TextImages/41/609.png"));
    EXPECT_EQ(unlisted, cache.TokenOf("/TextImages/71/609.png"));
    // The current language's image, once chosen.
    lang.SetCurrentLanguage(41);
    EXPECT_EQ(lang.GetTextImage(609), other);
    // Four requests, three loads: the one for the current language was answered with the image
    // already held for 41.
    EXPECT_EQ(cache.loads.size(), 3u);
}

TEST_F(CaptionImages, TheModuleGivesItsReferencesBackWhenItLoadsAgain)
{
    cache.files = {"/TextImages/11/609.png", "/TextImages/11/612.png"};
    gcn::Image* ok = lang.GetTextImage(609, 11);
    gcn::Image* cancel = lang.GetTextImage(612, 11);
    // 613 has to fail by a throw, because a merely missing file is tried again anyway and would
    // leave no mark for Load to clear.
    cache.throws = T::Other;
    testing::internal::CaptureStdout();
    EXPECT_EQ(lang.GetTextImage(613, 11), nullptr);
    testing::internal::GetCapturedStdout();
    cache.throws = T::Nothing;
    // One reference is the module's and one the caller's; the reload below must take away just the
    // first.
    ASSERT_EQ(cache.refs[ok], 2);
    // No database here: Load stops early, but the images of the last load are given back first.
    EXPECT_EQ(lang.Load(nullptr), -1);
    EXPECT_EQ(cache.refs[ok], 1) << "the caller's reference stays";
    EXPECT_EQ(cache.refs[cancel], 1);
    // Everything is tried afresh, the failed id too.
    cache.files.insert("/TextImages/11/613.png");
    // Emptied so that the count at the end covers only the requests made after the reload.
    cache.loads.clear();
    // The pointer is the same because the cache gives one image per name, yet the module had to
    // load it again: 609 and 613 make the two loads.
    EXPECT_EQ(lang.GetTextImage(609, 11), ok);
    EXPECT_NE(lang.GetTextImage(613, 11), nullptr);
    EXPECT_EQ(cache.loads.size(), 2u);
}

TEST_F(CaptionImages, ImagesGoBackToTheCacheTheyCameFrom)
{
    cache.files = {"/TextImages/11/609.png"};
    gcn::Image* first = lang.GetTextImage(609, 11);
    // This cache makes tokens of its own, so its image for 609 is a different pointer from first.
    RecordingCache second;
    second.files = cache.files;
    lang.SetCaptionImageCache(&second);
    // The count drops from 2 to 1 here only if the module releases to the old cache before it
    // turns to the new one.
    EXPECT_EQ(cache.refs[first], 1) << "only the caller's";
    EXPECT_NE(lang.GetTextImage(609, 11), nullptr);
    EXPECT_EQ(second.loads.size(), 1u);
    // second is a local and dies before the fixture's lang, so the module has to let go of it
    // within the test.
    lang.SetCaptionImageCache(nullptr);
    EXPECT_EQ(second.HeldReferences(), 1) << "only the caller's";
    EXPECT_EQ(lang.GetTextImage(609, 11), nullptr) << "no cache, no images";
}

} // namespace

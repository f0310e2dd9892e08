#pragma once
// The localisation module "LangMessages1": the languages the database lists, their message texts,
// and the current language. Callers ask for a text by message id and pass the English text they
// would show as the default; a text missing in the asked language comes from English, and one
// missing in English too is added there (and to the database) from the default.
//
// It also keeps the caption images: pictures that replace a message's text on labels and buttons,
// "TextImages/<language>/<id>.png" under the resource directory, loaded once per language and id
// through the shared image cache.
//
// Threads: Load runs on the main thread and waits for its queries on the DB thread. Lookups come
// from the main and the draw thread; English additions are guarded (see TLangDescriptor). Caption
// images are asked for on the draw thread, where textures are made.
#include "db/ILangMessageSource.h"
#include "db/ILangStore.h"
#include "fwk/app/TAppModule.h"
#include "lang/TLangDescriptor.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class ICaptionImageCache;
class TDBManager;

namespace gcn {
class Image;
}

class TLangMessages : public wsfwk_sdl2::TAppModule, public ILangStore, public ILangMessageSource {
public:
    static constexpr int32_t kCaptionMessage = 3;
    static constexpr int32_t kCurrencyMessage = 2;
    // Message ids from 0 up to this one (excluded) can have a caption image.
    static constexpr int32_t kTextImageIds = 2000;

    TLangMessages() = default;
    // Keeps the caption images' references: at exit the renderer their textures belong to may be
    // gone already, and the image cache keeps what nobody gave back.
    ~TLangMessages() override = default;

    // Gives the caption images back, finds "DBManager1", reads the languages and their texts and the
    // default language. 0; -1 without the database module.
    int32_t Load(void* startData) override;
    int32_t Unload() override { return 0; }

    // The text of the id in the language (-1: the current one); see the class comment.
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t language = -1) override;
    // As GetMessage, but never stores anything: "?" when neither the language nor English has it.
    std::string FindMessage(int32_t id, int32_t language = -1);
    // "SELECT LANGUAGE" while no language is chosen; the caption, or empty for an unlisted language.
    std::string GetLanguageCaption(int32_t language = -1);
    // The module's own descriptor of the language, or null; changes nothing.
    TLangDescriptor* GetDescriptor(int32_t language);
    // Id of the language after the current one (wrapping to the lowest); -1 while none is chosen.
    int32_t GetNextLanguageId();
    // Moves to the next language and posts "LanguageChanged"; -1 while none is chosen.
    int32_t SwitchToNextLanguage();
    // Adds a language without messages; an id already present keeps its descriptor. 0.
    int32_t AddLanguage(int32_t id, const std::string& caption) override;
    bool HasLanguage(int32_t id) override { return GetDescriptor(id) != nullptr; }
    void SetLanguageMessage(int32_t language, int32_t id, int32_t subId, const std::string& text) override;
    int32_t LoadLangDescriptions();
    int32_t LoadLangMessages();
    // Fills language 22, when it is listed, from the program's own Romanian table (before the
    // database's texts, which replace rows of the same id): 0, or -1 when 22 is not listed.
    int32_t LoadBuiltInMessages();

    // Draw thread. The caption image of the message id in the language (-1: the current one), or
    // null: an id outside 0..1999, a language below 0, no image cache connected, a file that does
    // not load (tried again on the next call), or one whose loading threw (not tried again until
    // the next Load). Each language has images of its own. The image comes with one reference for
    // the caller, who gives it back through the image cache's Release; the module keeps its own.
    gcn::Image* GetTextImage(int32_t id, int32_t language = -1);
    // The shared image cache the caption images come from (not owned; null: none load). Changing
    // it gives the images taken from the previous one back.
    void SetCaptionImageCache(ICaptionImageCache* cache);
    ICaptionImageCache* GetCaptionImageCache() const { return mpCaptionImages.load(); }
    // Gives the module's references to its caption images back and forgets them, failures too.
    void ClearTextImages();

    int32_t GetCurrentLanguage() const { return mCurrentLanguage.load(); }
    void SetCurrentLanguage(int32_t language) { mCurrentLanguage.store(language); }
    // Ids of the listed languages in ascending order.
    std::map<int32_t, TLangDescriptor>& Languages() { return mLanguages; }

    // Current language; -1 while none is chosen. Widgets read it as the language of their lookups.
    std::atomic<int32_t> mCurrentLanguage{-1};

private:
    // Chooses English when no language was chosen yet; the language asked for by -1.
    int32_t Resolve(int32_t language);

    TDBManager* mpDBManager = nullptr;
    std::map<int32_t, TLangDescriptor> mLanguages;
    // Guards the structure of mLanguages (descriptors are never removed outside Load).
    mutable std::recursive_mutex mLanguagesMutex;

    // One caption image slot: not tried yet (both empty), an image held by the module, or failed.
    struct TextImageEntry {
        gcn::Image* image = nullptr;
        bool failed = false;
    };
    using TextImageRow = std::array<TextImageEntry, kTextImageIds>;
    // One row per language asked for, made on its first request.
    std::map<int32_t, std::unique_ptr<TextImageRow>> mTextImages;
    std::mutex mTextImagesMutex;
    std::atomic<ICaptionImageCache*> mpCaptionImages{nullptr};
};

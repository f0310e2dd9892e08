#pragma once
// The localisation module "LangMessages1": the languages the database lists, their message texts,
// and the current language. Callers ask for a text by message id and pass the English text they
// would show as the default; a text missing in the asked language comes from English, and one
// missing in English too is added there (and to the database) from the default.
//
// Threads: Load runs on the main thread and waits for its queries on the DB thread. Lookups come
// from the main and the draw thread; English additions are guarded (see TLangDescriptor).
#include "db/ILangMessageSource.h"
#include "db/ILangStore.h"
#include "fwk/app/TAppModule.h"
#include "lang/TLangDescriptor.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class TDBManager;

class TLangMessages : public wsfwk_sdl2::TAppModule, public ILangStore, public ILangMessageSource {
public:
    static constexpr int32_t kCaptionMessage = 3;
    static constexpr int32_t kCurrencyMessage = 2;

    TLangMessages() = default;
    ~TLangMessages() override = default;

    // Finds "DBManager1", reads the languages and their texts and the default language. 0; -1
    // without the database module.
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
};

/*
 * Fills a table of language descriptors at load and answers text and caption image lookups from
 * it. Load sets the order: the language list first, then the built-in texts, then the database
 * texts, because each step needs the descriptors or overrides the rows of the one before. Lookups
 * turn -1 into the current language, try that descriptor and then fall back to English. The
 * language table and the image slots have separate locks, while message texts are guarded inside
 * TLangDescriptor.
 */
#include "lang/TLangMessages.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"
#include "fwk/util/ImageCache.h"
#include "lang/BuiltInMessages.h"
#include "lang/ICaptionImageCache.h"

#include <cstdio>
#include <vector>

int32_t TLangMessages::Load(void* /*startData*/)
{
    // Back to "none chosen" before the table is emptied; a Load that returns -1 below leaves it
    // so. Clearing destroys the descriptors, so a pointer from GetDescriptor must not be kept
    // across Load.
    mCurrentLanguage.store(-1);
    {
        std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
        mLanguages.clear();
    }
    // With the languages, so that a module without its database shows no images of the last load.
    ClearTextImages();
    mpDBManager = mpApplication ? dynamic_cast<TDBManager*>(mpApplication->FindModule("DBManager1")) : nullptr;
    if (!mpDBManager) return -1;
    LoadLangDescriptions();
    LoadBuiltInMessages();
    LoadLangMessages();
    wsfwk_sdl2::TAppParam* def =
        mpApplication->GetOrSet("DEF_LANGUAGE", "11", "Default language", "Default language for all captions", 0x23, true);
    // A missing parameter and a value of 0 or one that reads as 0 all end as English, 11. The
    // value is not checked against the listed languages.
    int32_t language = def ? static_cast<int32_t>(def->AsInt(0)) : 0;
    if (language == 0) language = TLangDescriptor::kEnglish;
    mCurrentLanguage.store(language);
    TLangDescriptor::SetDBManager(mpDBManager);
    return 0;
}

int32_t TLangMessages::LoadBuiltInMessages()
{
    TLangDescriptor* romanian = GetDescriptor(lang::kBuiltInLanguage);
    if (romanian == nullptr)
        return -1;
    const lang::BuiltInMessage* rows = lang::BuiltInMessages();
    for (size_t i = 0; i < lang::BuiltInMessageCount(); ++i)
        romanian->SetMessage(rows[i].id, 0, rows[i].text);
    return 0;
}

int32_t TLangMessages::LoadLangDescriptions()
{
    if (!mpDBManager) return -1;
    // The language lock is not held during this wait: AddLanguage takes it too, and a recursive
    // mutex lets only its own thread in again, so a call from the DB thread would block.
    mpDBManager->ExecuteAndWait(
        [this](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            provider->LoadLanguages(this);
        },
        mpDBManager->callerWaitMs.load(), false, true, false);
    std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
    // English must exist even with an empty list, since the text lookups fall back to its
    // descriptor.
    if (mLanguages.empty()) AddLanguage(TLangDescriptor::kEnglish, "English");
    return 0;
}

int32_t TLangMessages::LoadLangMessages()
{
    std::string currency;
    if (mpApplication) {
        wsfwk_sdl2::TAppParam* p = mpApplication->GetParam("BILL_CURRENCY", 15);
        if (p && !p->IsNull()) currency = p->GetValue();
    }
    if (!mpDBManager) return -1;
    // The ids are copied so that the lock is free while each language's query is waited for.
    std::vector<int32_t> ids;
    {
        std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
        for (const auto& [id, d] : mLanguages) ids.push_back(id);
    }
    for (int32_t id : ids) {
        mpDBManager->ExecuteAndWait(
            [this, id](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                provider->LoadLangMessages(id, this);
            },
            mpDBManager->callerWaitMs.load(), false, true, false);
        // Set after the query, so the currency replaces a database text with id 2 in each
        // language. Without the parameter the text is stored empty, and lookups then return empty
        // instead of the caller's default.
        if (TLangDescriptor* d = GetDescriptor(id)) d->SetMessage(kCurrencyMessage, 0, currency);
    }
    return 0;
}

int32_t TLangMessages::AddLanguage(int32_t id, const std::string& caption)
{
    std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
    // A map never moves its elements, so descriptor pointers already handed out stay valid when
    // languages are added.
    mLanguages.emplace(id, TLangDescriptor(id, caption));
    return 0;
}

TLangDescriptor* TLangMessages::GetDescriptor(int32_t language)
{
    std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
    auto it = mLanguages.find(language);
    return it == mLanguages.end() ? nullptr : &it->second;
}

int32_t TLangMessages::Resolve(int32_t language)
{
    int32_t expected = -1;
    // Changes the current language only if it is still -1, so a choice made meanwhile by another
    // thread is kept. This happens for an explicit language too: a lookup in 22 before any choice
    // returns 22 but makes 11 current.
    mCurrentLanguage.compare_exchange_strong(expected, TLangDescriptor::kEnglish);
    return language == -1 ? mCurrentLanguage.load() : language;
}

std::string TLangMessages::GetMessage(int32_t id, const std::string& defaultText, int32_t language)
{
    language = Resolve(language);
    TLangDescriptor* d = GetDescriptor(language);
    if (!d) return defaultText;
    if (id == kCaptionMessage) return GetLanguageCaption(language);
    // A negative id gives an empty text here, which differs from "?" and is returned as it is. A
    // stored text that is itself "?" counts as missing.
    std::string text = d->GetMessage(id);
    if (text != TLangDescriptor::kMissing) return text;
    TLangDescriptor* english = GetDescriptor(TLangDescriptor::kEnglish);
    if (!english) return defaultText;
    // For example, id 40 missing in both 22 and 11 is stored under 11 with the default, and the
    // next lookup in 22 finds it there.
    return english->GetMessage2(id, defaultText);
}

std::string TLangMessages::FindMessage(int32_t id, int32_t language)
{
    language = Resolve(language);
    TLangDescriptor* d = GetDescriptor(language);
    if (!d) return TLangDescriptor::kMissing;
    if (id == kCaptionMessage) return GetLanguageCaption(language);
    std::string text = d->GetMessage(id);
    if (text != TLangDescriptor::kMissing) return text;
    TLangDescriptor* english = GetDescriptor(TLangDescriptor::kEnglish);
    return english ? english->GetMessage(id) : std::string(TLangDescriptor::kMissing);
}

std::string TLangMessages::GetLanguageCaption(int32_t language)
{
    const int32_t current = mCurrentLanguage.load();
    // Tested before the argument, so even an explicitly named language gets the prompt while none
    // is chosen.
    if (current == -1) return "SELECT LANGUAGE";
    if (language == -1) language = current;
    TLangDescriptor* d = GetDescriptor(language);
    return d ? d->mCaption : std::string();
}

int32_t TLangMessages::GetNextLanguageId()
{
    const int32_t current = mCurrentLanguage.load();
    if (current == -1) return -1;
    std::lock_guard<std::recursive_mutex> lock(mLanguagesMutex);
    if (mLanguages.empty()) return -1;
    // With 11 and 22 listed, 11 leads to 22, and 22 reaches the end and wraps to 11. A current id
    // that is not listed also starts again at the lowest.
    auto it = mLanguages.find(current);
    if (it != mLanguages.end()) ++it;
    if (it == mLanguages.end()) it = mLanguages.begin();
    return it->first;
}

int32_t TLangMessages::SwitchToNextLanguage()
{
    if (mCurrentLanguage.load() == -1) return -1;
    mCurrentLanguage.store(GetNextLanguageId());
    if (mpApplication) mpApplication->PostAction("LanguageChanged", nullptr, wsfwk_sdl2::AHT_ANY);
    return 0;
}

void TLangMessages::SetLanguageMessage(int32_t language, int32_t id, int32_t subId, const std::string& text)
{
    // A text for a language that is not listed is dropped.
    if (TLangDescriptor* d = GetDescriptor(language)) d->SetMessage(id, subId, text);
}

gcn::Image* TLangMessages::GetTextImage(int32_t id, int32_t language)
{
    language = Resolve(language);
    // Only the ids of the table and real language ids have a slot; nothing else is looked at.
    if (id < 0 || id >= kTextImageIds || language < 0) return nullptr;
    ICaptionImageCache* cache = mpCaptionImages.load();
    if (cache == nullptr) return nullptr;
    // Held through the load as well, so two callers cannot load the same slot twice and leave one
    // reference without a holder.
    std::lock_guard<std::mutex> lock(mTextImagesMutex);
    std::unique_ptr<TextImageRow>& row = mTextImages[language];
    if (!row) row = std::make_unique<TextImageRow>();
    TextImageEntry& entry = (*row)[static_cast<size_t>(id)];
    if (entry.failed) return nullptr;
    if (entry.image == nullptr) {
        const std::string name = "/TextImages/" + std::to_string(language) + "/" + std::to_string(id) + ".png";
        try {
            // The reference that Load returns stays with the slot. Language 22 and id 40 ask for
            // "/TextImages/22/40.png".
            entry.image = cache->Load(name);
        } catch (const TCaptionImageError& e) {
            entry.failed = true;
            std::printf("Can not load: %s (%s)\n", (MyUtils::GetResourcePath() + name).c_str(), e.what());
        } catch (...) {
            entry.failed = true;
            std::printf("Can not load: %s\n", (MyUtils::GetResourcePath() + name).c_str());
        }
        // A file that did not load leaves the slot empty: it is tried again next time.
        if (entry.image == nullptr) return nullptr;
    }
    // A second reference, for the caller: releasing it leaves the slot's image alive for the next
    // request.
    cache->AddRef(entry.image);
    return entry.image;
}

void TLangMessages::SetCaptionImageCache(ICaptionImageCache* cache)
{
    if (cache == mpCaptionImages.load()) return;
    // Must come before the store, because ClearTextImages releases through the connected cache and
    // the images belong to the old one.
    ClearTextImages();
    mpCaptionImages.store(cache);
}

void TLangMessages::ClearTextImages()
{
    std::map<int32_t, std::unique_ptr<TextImageRow>> rows;
    {
        std::lock_guard<std::mutex> lock(mTextImagesMutex);
        // The rows are taken out under the lock and released after it, so the cache is not called
        // with the lock held and a new request starts with empty slots.
        rows.swap(mTextImages);
    }
    ICaptionImageCache* cache = mpCaptionImages.load();
    if (cache == nullptr) return;
    for (const auto& [language, row] : rows)
        for (const TextImageEntry& entry : *row)
            if (entry.image != nullptr) cache->Release(entry.image);
}

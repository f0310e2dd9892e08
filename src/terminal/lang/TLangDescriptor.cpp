#include "lang/TLangDescriptor.h"

#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "fwk/app/TApplication.h"

#include <atomic>
#include <mutex>

namespace {

// Lookups come from the main and the draw thread while English additions change the tables, so
// every message map is read and changed under this one lock (held only for a map operation).
std::mutex& MessagesMutex()
{
    static std::mutex m;
    return m;
}

std::atomic<TDBManager*> gLangDBManager{nullptr};

} // namespace

void TLangDescriptor::SetDBManager(TDBManager* manager) { gLangDBManager.store(manager); }
TDBManager* TLangDescriptor::GetDBManager() { return gLangDBManager.load(); }

int TLangDescriptor::SetMessage(int32_t id, int32_t subId, const std::string& text)
{
    std::lock_guard<std::mutex> lock(MessagesMutex());
    auto it = mMessages.find(id);
    if (it != mMessages.end())
        it->second.mText = text;
    else
        mMessages.emplace(id, TLangMessage{id, subId, text});
    return 0;
}

std::string TLangDescriptor::GetMessage(int32_t id) const
{
    if (id < 0) return std::string();
    std::lock_guard<std::mutex> lock(MessagesMutex());
    auto it = mMessages.find(id);
    return it == mMessages.end() ? std::string(kMissing) : it->second.mText;
}

bool TLangDescriptor::HasMessage(int32_t id) const
{
    std::lock_guard<std::mutex> lock(MessagesMutex());
    return mMessages.count(id) != 0;
}

size_t TLangDescriptor::MessageCount() const
{
    std::lock_guard<std::mutex> lock(MessagesMutex());
    return mMessages.size();
}

std::string TLangDescriptor::GetMessage2(int32_t id, const std::string& defaultText)
{
    if (id < 0) return std::string();
    {
        std::lock_guard<std::mutex> lock(MessagesMutex());
        auto it = mMessages.find(id);
        if (it != mMessages.end()) return it->second.mText;
        if (mId != kEnglish) return defaultText;
        // Stored before the insert is queued, so a missing text is inserted once per run.
        mMessages.emplace(id, TLangMessage{id, 0, defaultText});
    }
    TDBManager* manager = GetDBManager();
    // The database module is the first one the application unloads and deletes at the end; a text
    // looked up after that must not reach it.
    if (manager && gApplication && gApplication->FindModule("DBManager1") != manager) manager = nullptr;
    if (manager) {
        manager->Enqueue(
            [id, defaultText](TGameDBSrv* provider, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                provider->InsertLangMessage(id, defaultText);
            },
            true, true, false);
    }
    return defaultText;
}

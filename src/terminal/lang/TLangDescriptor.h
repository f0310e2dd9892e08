#pragma once
// One language of the localisation module: its id, its caption and its message texts by id.
// English (language 11) is the fallback: a text missing there is added from the caller's default,
// in memory at once and in the database through a queued insert.
#include <cstdint>
#include <map>
#include <string>

class TDBManager;

// One message text as the database holds it.
struct TLangMessage {
    int32_t mId = 0;
    int32_t mSubId = 0;     // kept from the database; no lookup uses it
    std::string mText;
};

class TLangDescriptor {
public:
    static constexpr int32_t kEnglish = 11;
    // What a lookup of an id that is not stored answers.
    static constexpr const char* kMissing = "?";

    TLangDescriptor() = default;
    TLangDescriptor(int32_t id, std::string caption) : mId(id), mCaption(std::move(caption)) {}

    // Replaces the text of a stored id (its sub id stays) or stores a new message. 0.
    int SetMessage(int32_t id, int32_t subId, const std::string& text);
    // The stored text; empty for a negative id; "?" when the id is not stored.
    std::string GetMessage(int32_t id) const;
    // The stored text; empty for a negative id; otherwise the default, which the English
    // language also stores (sub id 0) and queues for the database.
    std::string GetMessage2(int32_t id, const std::string& defaultText);
    bool HasMessage(int32_t id) const;
    size_t MessageCount() const;

    // The DB manager through which English additions are queued (not owned; null: none are).
    static void SetDBManager(TDBManager* manager);
    static TDBManager* GetDBManager();

    int32_t mId = 0;
    std::string mCaption;
    std::map<int32_t, TLangMessage> mMessages;
};

#pragma once
// What the language reads of the provider fill: the localisation module's language table. The
// database folder owns this interface so it need not know the localisation module itself.
#include <cstdint>
#include <string>

class ILangStore {
public:
    virtual ~ILangStore() = default;
    // Adds a language without messages; an id already present keeps what it has.
    virtual int32_t AddLanguage(int32_t id, const std::string& caption) = 0;
    // Whether the language is in the table.
    virtual bool HasLanguage(int32_t id) = 0;
    // Sets one message of a listed language (a stored id keeps its sub id).
    virtual void SetLanguageMessage(int32_t language, int32_t id, int32_t subId, const std::string& text) = 0;
};

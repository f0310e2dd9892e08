#pragma once
// Translated message texts by id, as the localisation module ("LangMessages1") offers them. The
// database folder owns this interface so that its widgets' mixins can look texts up without
// including the localisation subsystem, which is built on top of the database.
#include <cstdint>
#include <string>

class ILangMessageSource {
public:
    virtual ~ILangMessageSource() = default;
    // The text of the id in the language (-1: the current one); defaultText when there is none.
    virtual std::string GetMessage(int32_t id, const std::string& defaultText, int32_t language = -1) = 0;
};

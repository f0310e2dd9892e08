#pragma once
// The Romanian texts the program carries for language 22, by message id in ascending order.
#include <cstddef>
#include <cstdint>

namespace lang {

struct BuiltInMessage {
    int32_t id;
    const char* text;
};

constexpr int32_t kBuiltInLanguage = 22;

const BuiltInMessage* BuiltInMessages();
size_t BuiltInMessageCount();

} // namespace lang

#pragma once
// What the key system's source files share (TAdminKeySystem.cpp, TAdminKeySystemCommands.cpp):
// how programmed keys are read and named, and the null-parameter check.
#include <mutex>

#include "fwk/core/TAppParam.h"

namespace adminkeys {

// Programmed keys: read from the cache and the global domain, written and deleted globally.
inline constexpr int kKeyReadMask = ::CACHE | ::GLOBAL;

inline constexpr const char* kKeySuffixes[] = {"_CODE", "_RIGHTS", "_DESC", "_COUNTER_ID"};

using Guard = std::lock_guard<std::recursive_mutex>;

// The parameter, or nullptr for the parameter manager's null parameter.
inline wsfwk_sdl2::TAppParam* NonNull(wsfwk_sdl2::TAppParam* p)
{
    return p == &wsfwk_sdl2::TAppParam::NullParam ? nullptr : p;
}

} // namespace adminkeys

#pragma once
// The QUENDO panel's parameter reads, shared by its construction files (file-local helpers would
// meet in one unity unit).
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace quendo {

constexpr int kMask79 = 15 | (4 << 4);   // read cache, global, group, station; write group
constexpr int kMask47 = 15 | (2 << 4);   // the same reads; write global
constexpr int kMask35 = 3 | (2 << 4);    // read cache and global; write global

// Registers the parameter (its default only when it does not exist yet) and reads it as a number.
inline int64_t Param(const char* key, const char* def, const char* caption, const char* description, int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsInt(std::atol(def)) : std::atol(def);
}

// The same, as text.
inline std::string ParamText(const char* key, const char* def, const char* caption, const char* description,
                             int mask)
{
    wsfwk_sdl2::TAppParam* p =
        gApplication != nullptr ? gApplication->GetOrSet(key, def, caption, description, mask, true) : nullptr;
    return p != nullptr ? p->AsString() : std::string(def);
}

// A parameter read without registering it.
inline int64_t ReadParam(const char* key, int64_t def)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(key, 15) : nullptr;
    return p != nullptr ? p->AsInt(static_cast<long>(def)) : def;
}

inline std::string ReadParamText(const char* key, const std::string& def)
{
    wsfwk_sdl2::TAppParam* p = gApplication != nullptr ? gApplication->GetParam(key, 15) : nullptr;
    return p != nullptr ? p->AsString() : def;
}

} // namespace quendo

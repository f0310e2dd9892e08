/*
 * Keeps a state's id, name and owner readable and writable from several threads. The printf-style
 * setters format into a stack buffer before the mutex is taken, then pass the text to the plain
 * setters. Each name change thus ends in SetName, which runs the OnNameChanged hook.
 */
#include "fwk/locks/TSAState.h"

#include "fwk/platform/TimeSource.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace wsfwk_sdl2 {

namespace {
constexpr std::size_t kMaxFormat = 2000;
constexpr std::size_t kNameBuffer = 2048;

// A name formatted into a bounded buffer; false (and nothing to set) for a missing or overlong format.
bool FormatName(char (&buffer)[kNameBuffer], const char* format, va_list args)
{
    if (!format || std::strlen(format) > kMaxFormat)
        return false;
    // The limit above covers only the format; expanded text is cut at 2047 characters.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    return true;
}
} // namespace

TSAState::TSAState(void* owner) : mCreationTime(MyUtils::GetTicks()), mOwner(owner) {}

TSAState::~TSAState() = default;

int64_t TSAState::GetId() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mId;
}

std::string TSAState::GetName() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mName;
}

void* TSAState::GetOwner() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mOwner;
}

void TSAState::SetName(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const std::string oldName = mName;
    // GetName called from the hook still returns the old name, and a name the hook sets itself is
    // overwritten below.
    OnNameChanged(oldName, name);
    mName = name;
}

void TSAState::SetNamef(const char* format, ...)
{
    char buffer[kNameBuffer];
    va_list args;
    va_start(args, format);
    const bool formatted = FormatName(buffer, format, args);
    va_end(args);
    if (formatted)
        SetName(buffer);
}

void TSAState::SetId(int64_t id, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mId = id;
    // SetName locks again, hence the recursive mutex; its hook already sees the new id.
    if (!name.empty())
        SetName(name);
}

void TSAState::SetIdf(int64_t id, const char* format, ...)
{
    char buffer[kNameBuffer];
    va_list args;
    va_start(args, format);
    const bool formatted = FormatName(buffer, format, args);
    va_end(args);
    // Text that expands to nothing stores the id but keeps the old name, whereas SetNamef would
    // clear it.
    if (formatted)
        SetId(id, buffer);
}

} // namespace wsfwk_sdl2

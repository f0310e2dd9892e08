/*
 * Holds a text and a number behind one mutex; each call locks for itself and the getters return
 * copies, so a reader may see a new text with the old number.
 */
#include "fwk/base/SharedStatusText.h"

SharedStatusText::SharedStatusText(bool ownedByReceiver) : mOwnedByReceiver(ownedByReceiver) {}

SharedStatusText::~SharedStatusText() = default;

void SharedStatusText::SetText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mText = text;
}

std::string SharedStatusText::GetText() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mText;
}

void SharedStatusText::SetValue(int32_t ms)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mValue = ms;
}

int32_t SharedStatusText::GetValue() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mValue;
}

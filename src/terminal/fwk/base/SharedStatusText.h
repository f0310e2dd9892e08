#pragma once
// A message one module hands to another as the value of an action ("ShowBillMessage",
// "SystemMessage", ...): a text and how long to show it, read and written under a mutex.
#include <cstdint>
#include <mutex>
#include <string>

class SharedStatusText {
public:
    // ownedByReceiver: the receiver deletes the holder once it has shown the message.
    explicit SharedStatusText(bool ownedByReceiver = false);
    SharedStatusText(const SharedStatusText&) = delete;
    SharedStatusText& operator=(const SharedStatusText&) = delete;
    ~SharedStatusText();

    void SetText(const std::string& text);
    std::string GetText() const;
    // Display time in milliseconds (1000 until set).
    void SetValue(int32_t ms);
    int32_t GetValue() const;

    bool IsOwnedByReceiver() const { return mOwnedByReceiver; }

private:
    mutable std::mutex mMutex;
    std::string mText;
    int32_t mValue = 1000;
    const bool mOwnedByReceiver;
};

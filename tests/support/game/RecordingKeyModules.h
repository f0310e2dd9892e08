#pragma once
// Recording stand-ins around the attendant key system:
//  - RecordingHumanInputDevices: "HID1" as the key system needs it. Set the key the reader holds,
//    read back the keyboard lamp commands.
//  - RecordingAdminKeyAccess: "AdminKeySystem1" as the ledger needs it. Records every handpay
//    started; answers the "Unlock station" question with what the test sets.
//
//   auto* hid = new stationtest::RecordingHumanInputDevices();
//   hid->Register(&app, THumanInputDevices::ModuleName, hid);   // loads it; the app owns it
//   hid->SetKey({12, 0, 255, 7, 3, 9, 40});
//   ... push a key event to the key system ...
//   EXPECT_EQ(hid->Leds(), (std::vector<int32_t>{3}));
//
// Every method may be called from any thread.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "fwk/app/TAppModule.h"
#include "game/credit/IAdminKeyAccess.h"
#include "game/keys/THumanInputDevices.h"

namespace stationtest {

class RecordingHumanInputDevices : public THumanInputDevices {
public:
    int32_t Load(void*) override { return 0; }
    // Hands out the key set last (its bytes and their count as length), with `readResult`.
    int32_t ReadAdminKeyData(int32_t* length, uint8_t* data) override;
    int32_t SetKeyboardLed(int32_t command) override;

    void SetKey(const std::vector<uint8_t>& bytes);
    // What ReadAdminKeyData answers (0 read, 1 no key held, -1 unknown reader type).
    void SetReadResult(int32_t result);
    std::vector<int32_t> Leds() const;
    int Reads() const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<uint8_t> mKey;
    int32_t mReadResult = 0;
    std::vector<int32_t> mLeds;
    int mReads = 0;
};

class RecordingAdminKeyAccess : public wsfwk_sdl2::TAppModule, public IAdminKeyAccess {
public:
    // One StartHandpay call.
    struct Handpay {
        int64_t amount;
        int32_t kind;
        std::string text;
        bool operator==(const Handpay& o) const { return amount == o.amount && kind == o.kind && text == o.text; }
    };

    // One StartWinHandpay call.
    struct WinHandpay {
        int64_t credits;
        std::string name;
        int32_t creditType;
        int32_t jackpotLevel;
        int64_t shareCents;
        bool operator==(const WinHandpay& o) const
        {
            return credits == o.credits && name == o.name && creditType == o.creditType &&
                   jackpotLevel == o.jackpotLevel && shareCents == o.shareCents;
        }
    };

    int32_t Load(void*) override { return 0; }
    // Records the call and answers `handpayResult`.
    int StartHandpay(int64_t amount, int32_t kind, const std::string& text) override;
    // Records the call and answers `handpayResult`.
    int StartWinHandpay(const credit::WinByHand& win, int32_t jackpotLevel, int64_t shareCents) override;
    bool RemovedKeyMayUnlockStation() override;

    std::vector<Handpay> Handpays() const;
    std::vector<WinHandpay> WinHandpays() const;
    void SetHandpayResult(int result);
    void SetRemovedKeyMayUnlock(bool may);

private:
    mutable std::mutex mMutex;
    std::vector<Handpay> mHandpays;
    std::vector<WinHandpay> mWinHandpays;
    int mHandpayResult = 1;
    bool mMayUnlock = false;
};

} // namespace stationtest

#pragma once
// A ZRN1 family key deck as its host meets it, on the 0xFC frames with CRC-16/ARC: a poll (0x11)
// is answered with the status reply (0x12): the next key report waiting (flags bit 0 pressed, bit
// 1 released, the key number) and, while a 1-Wire key is plugged in, bit 2 and the key's ROM. The
// reset (0xC0) is answered 'P' (0x50); the settings (0xA0), lamp mode (0xB0), idle (0xD0) and
// active (0xE0) commands are answered with their own command and no data (the host does not look).
// Bytes outside a frame (the reconnection's 255 zero bytes) are dropped; a frame with a wrong CRC
// is not answered. Silent, it takes the frames and answers none.
#include "support/drv/peers/BytePeer.h"

#include "drv/keyboard/codec/KeyDeckFrame.h"

#include <array>
#include <deque>
#include <mutex>
#include <optional>

namespace drvpeers {

class KeyDeckPeer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // Key reports, one per poll, in order: pressed, released, or both in one report.
    void Press(uint8_t key);
    void Release(uint8_t key);
    void PressAndRelease(uint8_t key);
    // A press and release whose status reply comes ms late (a busy deck): after the host's wait.
    void PressAndReleaseLate(uint8_t key, unsigned ms);
    // A 1-Wire key plugged into the deck (ROM bytes 0 to 6, family code first), or none.
    void PlugKey(std::optional<std::array<uint8_t, 7>> rom);
    void SetSilent(bool silent);
    // A status reply with only this many data bytes (0: the whole reply).
    void ShortenStatus(size_t dataBytes);

    // The commands received, in order (polls included), and how many polls.
    std::vector<keydeck::Message> Received() const;
    int Polls() const;
    int BadFrames() const;
    // The last settings (0xA0) and lamp mode (0xB0) received, empty when none.
    std::vector<uint8_t> Settings() const;
    std::optional<uint8_t> LampMode() const;

private:
    // The replies to the frames in data; lateMs the longest hold-back of a report answered.
    std::vector<uint8_t> Answer(const uint8_t* data, size_t size, unsigned& lateMs);

    mutable std::mutex mMutex;
    keydeck::FrameReceiver mFrames{keydeck::kDeckLinkFlags};
    struct Report {
        uint8_t flags;
        uint8_t key;
        unsigned lateMs;
    };
    std::deque<Report> mReports;
    std::optional<std::array<uint8_t, 7>> mRom;
    std::vector<keydeck::Message> mReceived;
    std::vector<uint8_t> mSettings;
    std::optional<uint8_t> mLampMode;
    size_t mShortStatus = 0;
    bool mSilent = false;
    int mPolls = 0;
    int mBad = 0;
};

} // namespace drvpeers

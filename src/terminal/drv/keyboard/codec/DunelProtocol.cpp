/*
 * Builds the deck's output frames, maps its key bytes to board positions and parses a byte stream
 * back into frames. Lamp, door and brightness frames end in a checksum over the bytes before it,
 * cut to the bit range of that frame type. The reader checks a candidate by building the expected
 * frame, with the same builders where it can, and comparing the bytes, so a change to a builder
 * also changes what the reader accepts.
 */
#include "drv/keyboard/codec/DunelProtocol.h"

#include <algorithm>

namespace dunel {

namespace {
uint8_t Sum(const std::vector<uint8_t>& bytes, size_t count)
{
    unsigned sum = 0;
    for (size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}
std::vector<uint8_t> DoorFrame(uint8_t which)
{
    std::vector<uint8_t> f{0x4F, which};
    // Keeps six bits of the sum and sets bit 6. For the small door, 0x4F + 0x49 = 0x98, which
    // becomes 0x18 and then 0x58; the big door gives 0x59.
    f.push_back(static_cast<uint8_t>((Sum(f, f.size()) & 0x3F) | 0x40));
    return f;
}
// The start byte, the lamp bytes and the checksum.
constexpr size_t kLampsFrameSize = kLampBytes + 2;
} // namespace

std::vector<uint8_t> SmallDoorFrame() { return DoorFrame(0x49); }
std::vector<uint8_t> BigDoorFrame() { return DoorFrame(0x4A); }
std::vector<uint8_t> OutputLFrame() { return {0x4F, 0x4C}; }

std::vector<uint8_t> LampsFrame(const LampState& lamps)
{
    std::vector<uint8_t> f{0x0F};
    // Each byte holds two lamps of three bits, so only the low six bits are sent. With all lamps
    // dark the sum is just the start byte and the checksum is 0x0F.
    for (uint8_t b : lamps) f.push_back(b & 0x3F);
    f.push_back(Sum(f, f.size()) & 0x3F);
    return f;
}

std::vector<uint8_t> BrightnessFrame(int level)
{
    if (level < 0 || level > 100) return {};
    // Scales percent to 0..40 with integer division, so 0, 1 and 2 all give 0. Level 50 gives 20,
    // sent as 0x94; the checksum is 0x8F + 0x94 = 0x123, cut to 0x23 and sent as 0xA3.
    std::vector<uint8_t> f{0x8F, static_cast<uint8_t>((level * 40 / 100) | 0x80)};
    f.push_back(Sum(f, f.size()) | 0x80);
    return f;
}

bool SetLampBits(LampState& lamps, int lamp, int a, int b, int c)
{
    if (lamp < 1 || lamp > kLamps) return false;
    // Lamps 5 and 6 share byte 2: the odd one uses bits 0 to 2, the even one bits 3 to 5.
    uint8_t& byte = lamps[static_cast<size_t>((lamp - 1) / 2)];
    const int shift = lamp % 2 ? 0 : 3;
    const int values[3] = {a, b, c};
    for (int bit = 0; bit < 3; ++bit) {
        const uint8_t mask = static_cast<uint8_t>(1u << (shift + bit));
        if (values[bit] == 1) byte = static_cast<uint8_t>(byte | mask);
        else if (values[bit] == 0) byte = static_cast<uint8_t>(byte & ~mask);
    }
    return true;
}

int NumberLamp(int number)
{
    if (number == 0) return 1;
    if (number == 37) return 2;
    if (number >= 1 && number <= 36) return number + 2;
    return number;
}

const keydeck::KeyDeckKeyMap& KeyTable()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. Keys 168 to 254 are not set and keep the map's initial value.
    static const keydeck::KeyDeckKeyMap table = [] {
        keydeck::KeyDeckKeyMap t{};
        auto set = [&t](int key, int x, int y) { t[static_cast<size_t>(key)] = {static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
        struct Run {
            int first, last, x0, y;
        };
        static const Run kRuns[] = {
            {0, 11, 1, 2},    {12, 23, 1, 4},   {24, 34, 3, 6},   {35, 46, 2, 2},   {47, 58, 2, 4},   {59, 70, 2, 6},
            {71, 82, 1, 1},   {83, 94, 1, 3},   {95, 106, 1, 5},  {107, 118, 2, 1}, {119, 130, 2, 3}, {131, 142, 2, 5},
        };
        // Neighbouring keys lie two columns apart: key 12 gives x 1, key 13 x 3 and key 23 x 23,
        // all with y 4.
        for (const Run& r : kRuns)
            for (int key = r.first; key <= r.last; ++key) set(key, r.x0 + 2 * (key - r.first), r.y);
        set(143, 25, 1);
        set(144, 25, 3);
        set(145, 25, 5);
        set(146, 5, 8);
        set(147, 13, 8);
        set(148, 21, 8);
        // Not in ascending order: key 151 has x 15 and key 152 has x 11.
        const int sevens[6] = {3, 7, 15, 11, 19, 23};
        for (int i = 0; i < 6; ++i) set(149 + i, sevens[i], 7);
        set(155, 0, 3);
        const int codes[12] = {218, 220, 214, 212, 210, 226, 240, 234, 235, 236, 237, 224};
        // These entries carry the same code in x and y, so key 156 gives 218, 218.
        for (int i = 0; i < 12; ++i) set(156 + i, codes[i], codes[i]);
        set(255, 1, 6);
        return t;
    }();
    return table;
}

// Frames may arrive split over several calls: an incomplete tail stays in mPending and is parsed
// again, from its start byte, once more data is added.
std::vector<Frame> FrameReader::Feed(const uint8_t* data, size_t size)
{
    std::vector<Frame> out;
    mPending.insert(mPending.end(), data, data + size);
    size_t at = 0;
    while (at < mPending.size()) {
        const uint8_t first = mPending[at];
        const size_t left = mPending.size() - at;
        std::vector<uint8_t> expected;
        Frame f;
        if (first == 0x4F) {
            if (left < 2) break;
            const uint8_t which = mPending[at + 1];
            // This frame has no checksum, so its two bytes are accepted as they are.
            if (which == 0x4C) {
                f.kind = Frame::Kind::OutputL;
                out.push_back(f);
                at += 2;
                continue;
            }
            if (which == 0x49 || which == 0x4A) {
                if (left < 3) break;
                expected = which == 0x49 ? SmallDoorFrame() : BigDoorFrame();
                f.kind = which == 0x49 ? Frame::Kind::SmallDoor : Frame::Kind::BigDoor;
            }
        } else if (first == 0x0F) {
            if (left < kLampsFrameSize) break;
            for (size_t i = 0; i < kLampBytes; ++i) f.lamps[i] = mPending[at + 1 + i];
            // LampsFrame masks each byte to six bits, so a received byte with a higher bit set
            // fails the comparison below.
            expected = LampsFrame(f.lamps);
            f.kind = Frame::Kind::Lamps;
        } else if (first == 0x8F) {
            if (left < 3) break;
            const uint8_t value = mPending[at + 1];
            // The level on the deck's scale, not percent: a frame built for 50 reads back as 20.
            f.level = value & 0x7F;
            expected = {0x8F, value, static_cast<uint8_t>(((0x8F + value) & 0xFF) | 0x80)};
            f.kind = Frame::Kind::Brightness;
        }
        // expected is still empty when the start byte or door code is unknown. The length checks
        // above guarantee that the comparison stays within mPending.
        if (expected.empty() || !std::equal(expected.begin(), expected.end(), mPending.begin() + static_cast<long>(at))) {
            out.push_back(Frame{});   // Kind::Bad: one byte skipped
            // Skips one byte rather than a whole frame, so a good frame starting inside the
            // damaged bytes is still found: 4F 4F 4C gives one Bad and then OutputL.
            ++at;
            continue;
        }
        out.push_back(f);
        at += expected.size();
    }
    mPending.erase(mPending.begin(), mPending.begin() + static_cast<long>(at));
    return out;
}

} // namespace dunel

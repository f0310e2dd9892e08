// Polls cut out of the line, byte for byte: on the wake-up bit (as a port marking parity errors
// delivers the host's bytes) and by length and gap (a pseudo-terminal); and the CRC's zero run,
// which answers a ROM signature for any seed from one pass over the program.
#include "sas/protocol/SASCodec.h"
#include "sas/protocol/TSASFramer.h"
#include "support/sas/SasHostCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Messages as the host sends them, each with the wake-up bit on its first byte, turned into what
// a port set to SPACE parity with marking hands the reader.
Bytes Marked(const std::vector<Bytes>& frames)
{
    Bytes out;
    for (const Bytes& frame : frames)
        for (size_t i = 0; i < frame.size(); ++i) {
            if (i == 0)
                out.insert(out.end(), {0xFF, 0x00, frame[0]});
            else if (frame[i] == 0xFF)
                out.insert(out.end(), {0xFF, 0xFF});
            else
                out.push_back(frame[i]);
        }
    return out;
}

Bytes WithCrc(Bytes bytes)
{
    sashost::AppendCrc(bytes);
    return bytes;
}

struct Framed {
    std::vector<Bytes> messages;
    uint32_t broken = 0, stray = 0;
};

// Feeds the bytes at one tick (no gap inside), then closes by the gap.
Framed Frame(const Bytes& stream, sas::TSASFramer::Mode mode)
{
    Framed out;
    sas::TSASFramer framer(
        [&](sas::TSASMessage& m) { out.messages.emplace_back(m.Data(), m.Data() + m.Length()); }, mode);
    for (uint8_t b : stream)
        framer.Feed(b, 1000);
    framer.CheckGap(1000 + sas::TSASFramer::kGapMs + 1);
    out.broken = framer.DroppedPartials();
    out.stray = framer.StrayBytes();
    return out;
}

} // namespace

TEST(SasFraming, OnTheWakeUpBitAPollIsFoundWhateverCameBeforeIt)
{
    const Bytes credits{0x01, 0x1A};
    const Bytes realTime = WithCrc({0x01, 0x0E, 0xFF});   // a plain 0xFF inside, doubled on the way
    struct Row {
        const char* what;
        Bytes stream;
        std::vector<Bytes> messages;
        uint32_t broken, stray;
    };
    Bytes noise{0x55, 0x01, 0x1A, 0xAA};
    Bytes noiseThenPoll = noise;
    const Bytes poll = Marked({credits});
    noiseThenPoll.insert(noiseThenPoll.end(), poll.begin(), poll.end());
    const Row rows[] = {
        {"a read poll", Marked({credits}), {credits}, 0, 0},
        {"general polls back to back", Marked({{0x81}, {0x80}, {0x82}}), {{0x81}, {0x80}, {0x82}}, 0, 0},
        {"a fragment run into a poll", Marked({{0x01}, credits}), {credits}, 1, 0},
        {"an unknown code run into a poll", Marked({{0x01, 0xEE, 0x00}, credits}), {credits}, 1, 0},
        {"a poll cut short by a general poll", Marked({{0x01, 0x72, 0x10, 0x00}, {0x81}}), {{0x81}}, 1, 0},
        {"noise between polls is dropped, even when it looks like a poll", noiseThenPoll, {credits}, 0, 4},
        {"a plain 0xFF in a poll's data", Marked({realTime}), {realTime}, 0, 0},
        {"a fragment at the end is closed by the gap", Marked({credits, {0x01, 0x72}}), {credits, {0x01, 0x72}}, 0, 0},
    };
    for (const Row& r : rows) {
        const Framed f = Frame(r.stream, sas::TSASFramer::Mode::WakeUp);
        EXPECT_EQ(f.messages, r.messages) << r.what;
        EXPECT_EQ(f.broken, r.broken) << r.what;
        EXPECT_EQ(f.stray, r.stray) << r.what;
    }
}

// Without the ninth bit the same bytes run together: a fragment takes the poll after it with it.
TEST(SasFraming, ByLengthAndGapAFragmentTakesTheNextPollWithIt)
{
    const Framed fragment = Frame({0x01, 0x01, 0x1A}, sas::TSASFramer::Mode::Gap);
    EXPECT_EQ(fragment.messages, (std::vector<Bytes>{{0x01, 0x01, 0x1A}})) << "one message, the poll lost in it";
    const Framed apart = Frame({0x01, 0x1A, 0x81}, sas::TSASFramer::Mode::Gap);
    EXPECT_EQ(apart.messages, (std::vector<Bytes>{{0x01, 0x1A}, {0x81}})) << "polls by their length";
}

// The CRC from any seed is the CRC from 0 and the seed run through as many zero bytes: one pass
// over a program answers every seed. Checked against the host's own bit-by-bit CRC.
TEST(SasCodec, TheZeroRunGivesTheCrcFromAnySeed)
{
    Bytes data(70000);
    uint32_t state = 7;
    for (uint8_t& b : data) {
        state = state * 1103515245u + 12345u;
        b = static_cast<uint8_t>(state >> 16);
    }
    for (size_t n : {size_t{0}, size_t{1}, size_t{9}, size_t{4096}, data.size()}) {
        const uint16_t base = sas::SASCrc16(data.data(), n, 0);
        for (uint16_t seed : {uint16_t{0}, uint16_t{1}, uint16_t{0x5C45}, uint16_t{0xFFFF}}) {
            const uint16_t expected = sashost::Crc(data.data(), n, seed);
            EXPECT_EQ(sas::SASCrc16(data.data(), n, seed), expected) << n << " bytes, seed " << seed;
            EXPECT_EQ(static_cast<uint16_t>(base ^ sas::SASCrc16ZeroRun(seed, n)), expected)
                << n << " bytes, seed " << seed;
        }
    }
}

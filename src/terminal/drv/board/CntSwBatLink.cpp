/*
 * Carries board packets over the serial line as hexadecimal text, one request and one reply at a
 * time. Transact runs the exchange: Send writes the whole text, Wait gives the board time to
 * answer, and Receive reads the length digits, then the rest of the frame, and decodes it into the
 * same packet. A failed step leads to another attempt, while a set stop signal ends the exchange
 * at the next wait.
 */
#include "drv/board/CntSwBatLink.h"

#include "fwk/base/TLogManager.h"
#include "fwk/base/TimeUtils.h"

#include <termios.h>

namespace cntswbat {

namespace {
constexpr int kCalls = 51;   // write calls of a send; read calls for a frame's digits
constexpr int kBaud = 115200;
} // namespace

bool CntSwBatLink::Open(const std::string& path)
{
    if (!mLine.Open(path, kBaud, CS8 | CREAD | CLOCAL, "CntSwBat")) return false;
    ::tcflush(mLine.Fd(), TCIOFLUSH);
    return true;
}

int CntSwBatLink::Send(const BoardPacket& packet)
{
    if (!mLine.IsOpen()) return -1;
    const std::string text = EncodeText(packet);
    if (text.empty()) return -1;
    size_t done = 0;
    for (int call = 0; done < text.size(); ++call) {
        if (call == kCalls) return -2;
        const size_t n = mLine.Write(text.data() + done, text.size() - done);
        if (n == 0) return -2;
        done += n;
    }
    return static_cast<int>(text.size());
}

int CntSwBatLink::Receive(BoardPacket& packet)
{
    if (!mLine.IsOpen()) return -1;
    // Two characters for each byte of the largest length that two hexadecimal digits can state, so
    // want cannot pass the end.
    char text[2 * 255] = {};
    size_t have = 0, want = 2;
    int calls = 0;
    while (have < want) {
        if (calls++ == kCalls) return -2;
        have += mLine.Read(text + have, want - have);
        if (want == 2 && have == 2) {
            const int length = FrameLengthOf(text);
            if (length < 0) {
                Logf(LOG_WARN, 0, "CntSwBat: reply does not start with a length in hexadecimal: dropped");
                break;
            }
            if (static_cast<size_t>(length) > kMaxFrame) {
                Logf(LOG_WARN, 0, "CntSwBat: reply frame of %d bytes refused (at most %zu)", length, kMaxFrame);
                break;
            }
            // The length counts its own byte, whose two digits are already in text: 10 bytes make
            // want 20, with 18 characters still to come.
            want = 2 * static_cast<size_t>(length);
        }
    }
    // The carriage return and whatever follows it, up to an empty read.
    char drop = 0;
    while (mLine.Read(&drop, 1) == 1) {
    }
    // After either break above, have and want are both 2, so the result then comes from
    // DecodeText.
    if (have < want) return -2;
    return DecodeText(text, have, packet);
}

bool CntSwBatLink::Wait(unsigned ms)
{
    // Slices of at most 10 ms, so a stopping driver does not wait out a whole exchange.
    for (unsigned left = ms; left > 0;) {
        if (mAbort && mAbort->IsSet()) return false;
        // 25 ms are slept as 10, 10 and 5, with the signal tested before each slice and once after
        // the last.
        const unsigned slice = left < 10 ? left : 10;
        MyUtils::SleepMs(slice);
        left -= slice;
    }
    return !(mAbort && mAbort->IsSet());
}

int CntSwBatLink::Transact(BoardPacket& packet, int attempts, unsigned waitMs, int* used)
{
    if (used) *used = 0;
    if (!mLine.IsOpen()) return -1;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (used) *used = attempt;
        if (Send(packet) > 0) {
            if (!Wait(waitMs)) return -1;
            if (Receive(packet) > 0) return 0;
        }
        // The last failed attempt waits here too: 3 attempts of 50 ms with a silent board take
        // about 300 ms.
        if (!Wait(waitMs)) return -1;
    }
    return -1;
}

} // namespace cntswbat

#include "FuzzTargets.h"

#include "drv/bill/codec/Id003Protocol.h"
#include "drv/bill/codec/IctProtocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzztargets {

namespace {
void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz target: broken: %s\n", what);
    std::abort();
}
} // namespace

int Id003Frames(const uint8_t* data, size_t size)
{
    id003::FrameReceiver receiver;
    for (size_t i = 0; i < size; ++i) {
        const id003::FrameReceiver::Result r = receiver.Feed(data[i]);
        if (r == id003::FrameReceiver::Result::BadLength) Check(receiver.Length() < id003::kMinFrame, "length refused");
        if (r != id003::FrameReceiver::Result::Frame) continue;
        Check(receiver.DataSize() <= id003::kMaxData, "data fit a frame");
        // A frame taken in is the frame its command and data make.
        uint8_t again[id003::kMaxFrame];
        const size_t n = id003::EncodeFrame(receiver.Command(), receiver.Data(), receiver.DataSize(), again);
        Check(n == receiver.DataSize() + id003::kMinFrame, "frame length");
        Check(i + 1 >= n && std::memcmp(again, data + i + 1 - n, n) == 0, "frame bytes as received");
        Check(receiver.Hunting(), "hunting after a frame");
    }
    return 0;
}

int Id003Status(const uint8_t* data, size_t size)
{
    const id003::Escrow e = id003::DecodeEscrow(data, size, 18);
    switch (e.kind) {
    case id003::Escrow::Kind::Banknote: Check(e.channel >= 1 && e.channel <= 9, "banknote channel"); break;
    case id003::Escrow::Kind::Ticket:
        Check(e.channel == 100 && e.barcode.size() <= 18 && e.barcode.size() + 1 == size, "ticket");
        break;
    default: Check(e.channel == 0 && e.barcode.empty(), "no item named"); break;
    }
    if (size > 0) {
        const char* text = id003::RejectReasonText(data[0]);
        Check(!text || std::strncmp(text, "Rejecting ", 10) == 0, "reject text");
    }
    return 0;
}

int IctBytes(const uint8_t* data, size_t size)
{
    bool escrow = false;
    for (size_t i = 0; i < size; ++i) {
        const ict::ByteMeaning m = ict::Decode(data[i]);
        if (m.clearsEscrow) escrow = false;
        if (m.action == ict::Action::Bill) escrow = true;
        const int channel = ict::BillChannel(data[i]);
        Check(channel >= 0 && channel <= 8, "bill channel");
        Check((channel != 0) == (data[i] >= 0x40 && data[i] <= 0x47), "bill-type bytes");
        Check(!m.statusText || std::strlen(m.statusText) < 100, "status text");
    }
    (void)escrow;
    return 0;
}

} // namespace fuzztargets

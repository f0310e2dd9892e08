/*
 * Polls a serial card reader through three states and reports cards coming and going and the
 * reader falling silent. InitState leads straight into PollState, which sends the request,
 * collects a fixed-size reply and compares its status character with the held index. Complete
 * replies refresh lastGood; once that is too old, ErrorState reports the failure and leads back to
 * InitState. The index and ID change only in PollState under idMutex, which the getter takes as
 * well.
 */
#include "drv/idreader/PyritRfid.h"

#include "drv/common/DeviceStatusFiles.h"
#include "drv/common/DriverCore.h"
#include "drv/common/SerialLine.h"
#include "drv/idreader/codec/KnownKeys.h"
#include "drv/idreader/codec/PyritProtocol.h"
#include "fwk/base/TLogManager.h"
#include "fwk/platform/DeviceEventSink.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace rfiddrv {

namespace {
constexpr int kBaud = 9600;
constexpr uint32_t kPeriodMs = 100;
constexpr uint32_t kLostMs = 15000;
// The reader's answer is waited for in slices of this bound; it is the reader's bound, not a line
// window, and runs on the scaled clock so a test's silent reader costs milliseconds.
constexpr uint32_t kReadinessMs = 1000;
// Bounds the waits for the first byte and, separately, those for the rest. A silent reader thus
// takes up to 7 x 1000 ms per poll, and PollState tests kLostMs only after that.
constexpr int kTries = 7;
} // namespace

struct PyritContext : drvcommon::DriverCore<PyritContext> {
    PyritContext() : DriverCore("rfid_drv", kPeriodMs) {}
    ~PyritContext() override { Stop(); }

    int InitState();
    int PollState();
    int ErrorState();
    bool SendRequest();
    bool ReadReply(uint8_t* reply);
    bool WaitReadable();

    drvcommon::SerialLine line;
    drvcommon::DeviceStatusFiles files{"uid"};
    uint8_t known[idreader::kKnownKeys * pyrit::kIdSize] = {};
    bool haveKnown = false;
    std::mutex idMutex;
    int16_t index = -1;          // under idMutex
    pyrit::CardId id{};          // under idMutex
    int32_t insertedCode = 0, removedCode = 0, errorCode = 0;
    uint32_t lastGood = 0;
};

// Waits in steps of 20 ms so that a stop request is noticed quickly; false means either a timeout
// or a stop.
bool PyritContext::WaitReadable()
{
    const uint32_t start = drvcommon::Now();
    while (!StopFlag().IsSet()) {
        if (line.WaitReadable(20)) return true;
        if (drvcommon::Elapsed(start, kReadinessMs)) return false;
    }
    return false;
}

bool PyritContext::SendRequest()
{
    const std::vector<uint8_t>& request = pyrit::Request();
    size_t sent = 0;
    // A partial write continues from where it ended, for at most six calls; a write of nothing
    // gives up at once.
    for (int call = 0; call < 6 && sent < request.size(); ++call) {
        const size_t n = line.Write(request.data() + sent, request.size() - sent);
        if (n == 0) return false;
        sent += n;
    }
    return sent == request.size();
}

bool PyritContext::ReadReply(uint8_t* reply)
{
    reply[0] = 0;
    size_t have = 0;
    for (int i = 0; i < kTries && have == 0; ++i) {
        if (WaitReadable()) have = line.Read(reply, 1);
    }
    if (have == 0) return false;
    if (reply[0] != pyrit::kReplyStart) {
        Logf(LOG_SILENT, 0, "rfid_drv: reply starts with 0x%02X: dropped", reply[0]);
        // Drops the rest of the misaligned input, so the next poll does not begin in the middle of
        // it.
        line.DiscardInput();
        return false;
    }
    for (int pass = 0; pass < kTries; ++pass) {
        if (have >= pyrit::kReplySize) return true;
        if (WaitReadable()) have += line.Read(reply + have, pyrit::kReplySize - have);
    }
    // The loop tests the length before each read, so the bytes of its last read are judged here.
    if (have >= pyrit::kReplySize) return true;
    Logf(LOG_SILENT, 0, "rfid_drv: reply of %zu bytes: dropped", have);
    return false;
}

int PyritContext::InitState()
{
    files.Write("version", "");
    SetState(&PyritContext::PollState);
    return PollState();
}

int PyritContext::PollState()
{
    bool entered = false;
    Record(&entered);
    if (entered) {
        // Without this restart the old time would still be past kLostMs after an error, and the
        // first failed poll would raise the next error.
        lastGood = drvcommon::Now();
        files.Write("status", "OK");
    }
    uint8_t reply[pyrit::kReplySize];
    const bool sent = SendRequest();
    if (!Pause(100)) return 0;
    if (sent && ReadReply(reply)) {
        std::lock_guard<std::mutex> lock(idMutex);
        const int16_t before = index;
        // Only a change counts: '1' with nothing held, or '0' with a card held. Other combinations
        // raise no event but still refresh lastGood.
        if (reply[1] == '1' && before < 0) {
            const pyrit::CardId card = pyrit::DecodeCardId(reply);
            if (idreader::IsBlankId(card.data(), card.size())) {
                Logf(LOG_SILENT, 0, "rfid_drv: card with an empty ID: no card");
            } else {
                id = card;
                // The ID and index are stored before the event is pushed, and the lock is still
                // held, so a getter call sees both together. Without a table the index is 0, which
                // still means a held card.
                index = static_cast<int16_t>(idreader::KnownKeyIndex(haveKnown ? known : nullptr, card.data(), card.size()));
                MyUtils::DeviceEvents().Push(insertedCode, index, 0);
            }
        } else if (reply[1] == '0' && before >= 0) {
            MyUtils::DeviceEvents().Push(removedCode, before, 0);
            index = -1;
        }
        lastGood = drvcommon::Now();
    }
    if (drvcommon::Elapsed(lastGood, kLostMs)) SetState(&PyritContext::ErrorState);
    return 0;
}

// Leaves the held card alone: if the reader comes back with '1' nothing is raised, and with '0'
// the removal is reported then.
int PyritContext::ErrorState()
{
    MyUtils::DeviceEvents().Push(errorCode, 0, 0);
    files.Write("status", "ERROR");
    files.Write("version", "Connecting..");
    Pause(100);
    SetState(&PyritContext::InitState);
    return 0;
}

} // namespace rfiddrv

RfidDrvHandle rfid_drv_Create(const char* port, int32_t insertedCode, int32_t removedCode, int32_t errorCode,
                              const uint8_t* knownCards)
{
    auto c = std::make_unique<rfiddrv::PyritContext>();
    c->files.Write("version", "Connecting..");
    c->insertedCode = insertedCode;
    c->removedCode = removedCode;
    c->errorCode = errorCode;
    if (knownCards) {
        // Copies the full table, 10 x 8 = 80 bytes, whatever the number of entries in use, so the
        // caller must supply them all.
        std::memcpy(c->known, knownCards, sizeof c->known);
        c->haveKnown = true;
    }
    // A null port becomes an empty path and fails below; a longer path is cut to 100 characters.
    const std::string path = port ? std::string(port).substr(0, 100) : std::string();
    if (path.empty() || !c->line.Open(path, rfiddrv::kBaud, CS8 | CREAD | CLOCAL, "rfid_drv")) return nullptr;
    c->Start(&rfiddrv::PyritContext::InitState);
    drvcommon::PrintLine("rfid_drv: Thread started on " + path + ".");
    return c.release();
}

void rfid_drv_Destroy(RfidDrvHandle handle) { drvcommon::DestroyDriver(handle, "rfid_drv"); }

int rfid_drv_GetId(RfidDrvHandle handle, int16_t* index, uint8_t* id)
{
    return handle ? idreader::ReadHeldId(handle->idMutex, handle->index, handle->id, index, id) : -1;
}

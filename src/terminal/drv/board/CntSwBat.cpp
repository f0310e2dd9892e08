/*
 * Turns a board's text lines into event codes and the callers' requests into lines, on top of
 * drvlink::TLineDriver. OnLinkUp, OnLinkDown and OnLine push the codes given to create, and a
 * STATUS line also refreshes the switch byte that callers read under mStatusMutex. Requests go the
 * other way: the free functions check the handle and ranges, and Send hands the line to the base's
 * queue.
 */
#include "drv/board/CntSwBat.h"

#include "drv/link/TLineDriver.h"
#include "fwk/base/TLogManager.h"

#include <ctime>

namespace board {

class TCntSwBatDriver : public drvlink::TLineDriver {
public:
    TCntSwBatDriver(bool senseConnect, int halfPulseMs, const int32_t (&codes)[7])
        : TLineDriver("CntSwBat", "CNTSWBAT"), mSenseConnect(senseConnect), mHalfPulseMs(halfPulseMs)
    {
        for (int i = 0; i < 7; ++i) mCodes[i] = codes[i];
    }
    // Stops here and not in the base, whose destructor runs when these overrides and mCodes are
    // already gone.
    ~TCntSwBatDriver() override { Stop(); }

    int Switches() const
    {
        std::lock_guard<std::mutex> lock(mStatusMutex);
        return mSwitches;
    }
    int Send(const char* word, std::vector<std::string> args, bool always)
    {
        if (!IsRunning()) return -2;
        return Queue(devline::Line{word, std::move(args)}, always);
    }

protected:
    void OnLinkUp() override
    {
        Queue(devline::Line{"INIT", {mSenseConnect ? "1" : "0", std::to_string(mHalfPulseMs)}}, true);
        Push(mCodes[3]);
    }
    void OnLinkDown() override { Push(mCodes[4]); }
    void OnLine(const devline::Line& line) override
    {
        if (line.word == "STATUS") {
            std::lock_guard<std::mutex> lock(mStatusMutex);
            // Text that is not a number keeps the previous byte. A larger number keeps its low
            // eight bits, so 261 is stored as 5.
            mSwitches = static_cast<int>(devline::ParseInt(line.Arg(0)).value_or(mSwitches)) & 0xFF;
        } else if (line.word == "SWITCH") {
            const int64_t input = devline::ParseInt(line.Arg(0)).value_or(0);
            const bool on = devline::ParseInt(line.Arg(1)).value_or(0) != 0;
            // Input 9 switched on gives 0x20000 | 72 | 2 = 0x2004A, switched off 0x20049. The
            // event leaves mSwitches as it is: only a STATUS line changes that.
            Push(mCodes[0], static_cast<intptr_t>(0x20000 | (input << 3) | (on ? 2 : 1)),
                 static_cast<intptr_t>(std::time(nullptr)));
        } else if (line.word == "COUNTERS") {
            Push(devline::ParseInt(line.Arg(0)).value_or(0) != 0 ? mCodes[5] : mCodes[6]);
        } else {
            Logf(LOG_WARN, 0, "CntSwBat: unknown line %s dropped", line.word.c_str());
        }
    }

private:
    const bool mSenseConnect;
    const int mHalfPulseMs;
    int32_t mCodes[7];
    int mSwitches = 0;   // under mStatusMutex
};

TCntSwBatDriver* CntSwBatCreate(const std::string& port, bool senseConnect, int halfPulseMs, int32_t switchCode,
                                int32_t unused1, int32_t unused2, int32_t commOk, int32_t commLost,
                                int32_t countersConnected, int32_t countersDisconnected)
{
    // The order is fixed by the indexes the class uses: 0 switch change, 3 link up, 4 link down, 5
    // and 6 counters connected or not.
    const int32_t codes[7] = {switchCode, unused1, unused2, commOk, commLost, countersConnected, countersDisconnected};
    auto* driver = new TCntSwBatDriver(senseConnect, halfPulseMs, codes);
    if (driver->Start(port, 0, drvlink::SerialScanList())) return driver;
    delete driver;
    return nullptr;
}

void CntSwBatDestroy(TCntSwBatDriver* handle) { delete handle; }

int CntSwBat_GetSwitches(TCntSwBatDriver* handle) { return handle ? handle->Switches() : 0; }

int CntSwBatIncCounter(TCntSwBatDriver* handle, int index, int count)
{
    // The lower bounds matter because both arguments are signed; the texts built below carry the
    // checked values.
    if (!handle || index < 0 || index > 7 || count < 1 || count > 65535) return -1;
    return handle->Send("INC", {std::to_string(index), std::to_string(count)}, false);
}

int CntSwBatClearCounter(TCntSwBatDriver* handle, int index)
{
    if (!handle || index < 0 || index > 7) return -1;
    return handle->Send("CLR", {std::to_string(index)}, true);
}

int CntSwBatClearCounterError(TCntSwBatDriver* handle) { return handle ? handle->Send("CLR_ERR", {}, true) : -1; }
int CntSwBatEnableCounters(TCntSwBatDriver* handle) { return handle ? handle->Send("EN_CNT", {}, true) : -1; }

} // namespace board

#pragma once
// The ROM signature the host verifies the program with (long poll 0x21): the SAS CRC of the
// program's file with the host's seed as its initial value. The file's CRC from seed 0 is taken
// once, on a thread of its own at a lowered priority; every seed is then answered at once from it
// (the CRC is linear in its seed, sas::SASCrc16ZeroRun). Until that pass is over a poll gets no
// answer and the host asks again, as it does of a machine still computing.
//
// Threads: Start and Stop on the module's thread; Get from the channel thread.
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class TSASRomSignature {
public:
    TSASRomSignature() = default;
    ~TSASRomSignature() { Stop(); }
    TSASRomSignature(const TSASRomSignature&) = delete;
    TSASRomSignature& operator=(const TSASRomSignature&) = delete;

    // Starts the pass over the file (a pass already made or under way for the same file is kept).
    void Start(const std::string& path);
    void Stop();
    // The signature for the seed; false while the pass is not over or when the file could not
    // be read (logged once).
    bool Get(uint16_t seed, uint16_t* signature) const;
    bool IsReady() const { return mState.load() == kReady; }

private:
    enum State { kIdle, kRunning, kReady, kFailed };
    void Run(std::string path);

    std::thread mThread;
    std::string mPath;
    std::atomic<bool> mStop{false};
    std::atomic<int> mState{kIdle};
    std::atomic<uint16_t> mBase{0};    // the file's CRC from seed 0
    std::atomic<uint64_t> mLength{0};  // the file's length in bytes
};

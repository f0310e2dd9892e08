#pragma once
// A SAS host: polls a station over a pty pair it makes (the station opens the far end, Path(),
// as "ONLINE_SYSTEM_PORT"), or over a real line named by the caller (the first byte of each poll
// then goes with MARK parity, the wake-up bit; the rest with SPACE).
//
// Every poll waits for its answer (up to the answer wait) and reports it with its time. Bytes the
// station sends unasked are chirps (its address alone, sent while it hears no host) and are
// counted, and so is the station's address alone after a general poll (a chirp that crossed the
// poll: no exception has the code of an address). With keep-alive on, a sync poll goes out whenever the host has sent nothing for a few
// seconds, as a host must: the station's link comes up only after a sync poll or a poll for
// another address.
//
//   sashost::SasHost host;                 // a pty pair
//   station.port = host.Path();
//   host.Sync();                           // the link comes up
//   auto a = host.GeneralPoll();           // a.kind == Exception, a.code == 0x00 when none
//   host.Ack();                            // a different poll acknowledges it
#include "support/sas/SasHostCodec.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sashost {

class SasHost {
public:
    struct Options {
        uint8_t address = 1;
        std::string port;            // empty: a pty pair; else a real line (opened only when named)
        int baud = 19200;
        unsigned answerWaitMs = 100; // how long a poll waits for the first byte of its answer
        unsigned quietMs = 8;        // an answer ends after this long without a byte
        // On a pty: each poll's first byte is sent as a UART that marks parity errors delivers a
        // byte with the wake-up bit (0xFF 0x00 byte), and a plain 0xFF as 0xFF 0xFF, so a station
        // told to frame on the wake-up bit can be polled without a real line.
        bool marks = false;
    };

    SasHost();
    explicit SasHost(const Options& options);
    ~SasHost();
    SasHost(const SasHost&) = delete;
    SasHost& operator=(const SasHost&) = delete;

    bool IsOpen() const { return mFd >= 0; }
    const std::string& Error() const { return mError; }
    // The station's end of the pty pair (at most 19 characters), or the real line's name.
    const std::string& Path() const { return mPath; }
    uint8_t Address() const { return mOptions.address; }
    void SetAddress(uint8_t address) { mOptions.address = address; }
    void SetAnswerWait(unsigned ms) { mOptions.answerWaitMs = ms; }

    // ---- polls (each waits for the answer) --------------------------------------------------
    Answer Sync();
    Answer GeneralPoll();
    // A general poll for another address (the station must not answer; it proves the host polls).
    Answer OtherGeneralPoll();
    // A long poll: address, code, data; with a CRC when crc (S and M polls), without for R polls.
    Answer LongPoll(uint8_t code, const std::vector<uint8_t>& data = {}, bool crc = false);
    Answer Broadcast(uint8_t code, const std::vector<uint8_t>& data = {});
    // The last poll again: the negative acknowledge of its answer.
    Answer Repeat();
    // A different poll (a sync): the acknowledge of the last answer.
    Answer Ack() { return Sync(); }
    // Bytes as given (a fragment, a bad CRC, garbage); generalPoll tells how to read the answer.
    Answer Raw(const std::vector<uint8_t>& bytes, bool generalPoll = false);
    // Several messages in one go, each with the wake-up bit on its first byte (a fragment run
    // straight into a poll), after the bytes of `unmarked` sent as they are (line noise); the
    // answer is read as to the last.
    Answer Frames(const std::vector<std::vector<uint8_t>>& frames, bool generalPoll = false,
                  const std::vector<uint8_t>& unmarked = {});
    bool Marks() const { return mOptions.marks; }

    // ---- what came unasked ------------------------------------------------------------------
    int Chirps() const;
    // Waits up to ms for count chirps in all; true when they came.
    bool WaitChirps(int count, unsigned ms);
    // Milliseconds between the last two chirps (-1 before two).
    int LastChirpGap() const;
    // Sends nothing for ms; the chirps heard meanwhile.
    int Silence(unsigned ms);
    // Keep-alive sync polls every periodMs while the host is otherwise quiet (0: off).
    void SetKeepAlive(unsigned periodMs);
    // Sends nothing (no keep-alive) while set.
    void Hold(bool hold) { mHold = hold; }

private:
    using Clock = std::chrono::steady_clock;
    void Open();
    void Reader();
    void KeepAlive();
    static constexpr unsigned kSyncWaitMs = 10;
    Answer ExchangeFrames(const std::vector<std::vector<uint8_t>>& frames, bool generalPoll, unsigned waitMs,
                          const std::vector<uint8_t>& unmarked = {});
    Answer Exchange(const std::vector<uint8_t>& bytes, bool generalPoll, unsigned waitMs)
    {
        return ExchangeFrames(std::vector<std::vector<uint8_t>>{bytes}, generalPoll, waitMs);
    }
    bool WriteFrames(const std::vector<std::vector<uint8_t>>& frames, const std::vector<uint8_t>& unmarked);
    void SetMark(bool mark);
    void NoteChirp(Clock::time_point at);   // with mMutex held

    Options mOptions;
    std::string mPath;
    std::string mError;
    int mFd = -1;
    int mSlaveHold = -1;     // keeps the pty alive while the station reopens it
    std::mutex mExchangeMutex;
    std::vector<uint8_t> mLastPoll;
    bool mLastWasGeneral = false;
    Clock::time_point mLastSent;

    mutable std::mutex mMutex;
    std::condition_variable mCond;
    struct Byte {
        uint8_t value;
        Clock::time_point at;
    };
    std::deque<Byte> mIncoming;
    bool mCollecting = false;   // an exchange is waiting for its answer
    int mChirps = 0;
    Clock::time_point mLastChirp, mChirpBefore;
    std::atomic<bool> mHold{false};
    std::atomic<bool> mStop{false};
    std::atomic<unsigned> mKeepAliveMs{0};
    std::thread mReader;
    std::thread mKeepAlive;
};

} // namespace sashost

/*
 * Plays a ticket printer on a byte line: Feed splits the input into status requests and caret
 * commands, and StatusText renders the flag bytes for each request it answers. Time is counted in
 * status replies, not on a clock: a print command starts a job, the next status answered shows it
 * busy, and the finished flags follow. The setters and Feed share the flags and the job state
 * under one mutex.
 */
#include "support/drv/peers/Gen2Peer.h"

namespace drvpeers {

void Gen2Peer::SetFlag(int byte, uint8_t bits, bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (byte < 1 || byte > 5) return;
    uint8_t& f = mFlags[byte - 1];
    f = static_cast<uint8_t>(on ? f | bits : f & ~bits);
}

void Gen2Peer::Hold(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mHeld = on;
    // Releasing with no job in hand changes no flags, so a test sees finished flags only for a
    // ticket that was really printed.
    if (!on && mPrinting) {
        mPrinting = false;
        mFlags[4] |= 0x30;
    }
}

void Gen2Peer::Mute(bool on)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMuted = on;
}

// Call with mMutex held: it changes the job state, and locking again here would deadlock.
std::string Gen2Peer::StatusText()
{
    uint8_t flags[5];
    // The reply is built from a copy, so the busy bit is never stored and finished flags set below
    // first show in the next reply. After a print: busy, then finished.
    for (int i = 0; i < 5; ++i) flags[i] = mFlags[i];
    if (mBusyReplies > 0) {
        flags[2] |= 0x08;
        if (--mBusyReplies == 0 && mPrinting && !mHeld) {
            mPrinting = false;
            mFlags[4] |= 0x30;   // finished, shown until the host clears it
        }
    }
    std::string text = "*S|0000";
    for (uint8_t f : flags) {
        text += '|';
        // Finished flags 0x30 go out as 0x70, 'p'; a clear byte as '@'.
        text += static_cast<char>(0x40 | (f & 0x3F));
    }
    return text + "|P5|";
}

std::vector<uint8_t> Gen2Peer::Feed(const uint8_t* data, size_t size)
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::string reply;
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (mCommand.empty()) {
            if (data[i] == 0x05) {
                ++mStatusRequests;
                if (!mMuted) reply += StatusText();
            } else if (c == '^') {
                mCommand = c;
            }
            continue;
        }
        mCommand += c;
        // The minimum of four keeps "^|^" from passing as a whole command. Until the end mark
        // comes each byte belongs to the command, 0x05 included.
        if (mCommand.size() < 4 || mCommand.compare(mCommand.size() - 2, 2, "|^") != 0) continue;
        const std::string command = std::move(mCommand);
        mCommand.clear();
        mCommands.push_back(command);
        // Muted, a command is recorded but neither prints nor clears flags.
        if (mMuted) continue;
        const std::string kind = command.substr(0, 3);
        if (kind == "^C|") {
            mFlags[4] &= static_cast<uint8_t>(~0x30);
        } else if (kind == "^r|") {
            mFlags[4] &= static_cast<uint8_t>(~0x31);
        } else if (kind == "^R|" || kind == "^T|" || kind == "^z|") {
            ++mTemplates;
        } else if (kind == "^A|") {
            reply += "A|OK|";
        } else if (kind == "^P|") {
            mPrinted.push_back(command);
            mPrinting = true;
            mBusyReplies = 1;
        }
    }
    return std::vector<uint8_t>(reply.begin(), reply.end());
}

std::vector<std::string> Gen2Peer::Printed() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPrinted;
}

std::vector<std::string> Gen2Peer::Commands() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCommands;
}

int Gen2Peer::StatusRequests() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mStatusRequests;
}

int Gen2Peer::Templates() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mTemplates;
}

} // namespace drvpeers

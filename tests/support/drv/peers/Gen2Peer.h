#pragma once
// A FutureLogic GEN2 ticket printer as the GEN2 driver meets it: ENQ (0x05) answered with the
// status text "*S|0000|" and the five flag bytes separated by "|" (each 0x40 with its flag bits,
// so the reply never holds 0x11 or 0x13, XON and XOFF being live on the line), then "P5|"; the
// ASCII commands "^...|^" taken whole ("^C|^" clears the finished flags, "^r|^" resets, "^R|",
// "^T|" and "^z|" texts are kept as templates, "^A|" sets the line, "^P|" prints). A print shows
// busy for one status reply, then the finished flags until "^C|^". Scripts for paper out, head up,
// jam, chassis open, fault, held back, power-up; a printer that holds its tickets (never finishes)
// or does not answer at all.
#include "support/drv/peers/BytePeer.h"

#include <mutex>
#include <string>
#include <vector>

namespace drvpeers {

class Gen2Peer : public IBytePeer {
public:
    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // Flag byte n (1 to 5) bits set (on) or cleared.
    void SetFlag(int byte, uint8_t bits, bool on);
    void SetPaperOut(bool on) { SetFlag(1, 0x04, on); }
    void SetHeadUp(bool on) { SetFlag(1, 0x08, on); }
    void SetFault(bool on) { SetFlag(1, 0x10, on); }
    void SetJam(bool on) { SetFlag(4, 0x02, on); }
    void SetChassisOpen(bool on) { SetFlag(5, 0x04, on); }
    void SetPowerUp(bool on) { SetFlag(5, 0x01, on); }
    // The finished flags (ticket finished A and B) set as if a ticket had come out.
    void SetFinished(bool on) { SetFlag(5, 0x30, on); }
    // Prints never finish while held; releasing finishes the ticket in hand.
    void Hold(bool on);
    // No answer to anything while muted.
    void Mute(bool on);

    std::vector<std::string> Printed() const;     // every print command, whole
    std::vector<std::string> Commands() const;    // every "^" command, whole, in order
    int StatusRequests() const;
    int Templates() const;

private:
    std::string StatusText();

    mutable std::mutex mMutex;
    uint8_t mFlags[5] = {};
    bool mHeld = false;
    bool mMuted = false;
    int mBusyReplies = 0;
    bool mPrinting = false;
    std::string mCommand;   // a "^" command coming in
    std::vector<std::string> mCommands;
    std::vector<std::string> mPrinted;
    int mStatusRequests = 0;
    int mTemplates = 0;
};

} // namespace drvpeers

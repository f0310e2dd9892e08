#pragma once
// A validator that speaks EBDS frames as its host meets it, in two personalities:
//  - MEI: omnibus polls answered with six status bytes, or in extended form (type 7) while a note
//    (25 bytes, its note table entry) or a ticket (35 bytes, its number) is in view; accepting only
//    the notes whose bit is set in the host's note enables (type 7 sub-type 3); the note table
//    answered to the note queries (the end as 18 zero bytes); the variant query ("EUR_USD"); the
//    soft reset (no reply); the jam query with its status.
//  - BSCP: omnibus polls answered with six status bytes, the channel (1 to 14) in Data2 bits 3-6,
//    accepting only channels whose bit is set in enable byte A (1 to 7) or B (8 to 14).
// Either copies the host's ACK bit into its reply and repeats its last reply, without acting
// again, when a request comes with the same ACK bit as the one before (the host's retry). A note
// is shown in escrow until the host stacks or returns it, then stacking (returning) for one poll,
// then stacked (returned) with idling for one poll.
#include "support/drv/peers/BytePeer.h"

#include "drv/bill/codec/EbdsProtocol.h"

#include <mutex>
#include <string>
#include <vector>

namespace drvpeers {

class EbdsPeer : public IBytePeer {
public:
    enum class Personality { Mei, Bscp };
    explicit EbdsPeer(Personality personality = Personality::Mei);

    std::vector<uint8_t> Feed(const uint8_t* data, size_t size) override;

    // MEI: the note table (17-byte entries) the note queries list; EUR 5 to 500 at start.
    void SetNotes(std::vector<ebds::NoteEntry> notes);
    static ebds::NoteEntry Note(const char* currency, int base, char sign, int exponent);
    // MEI: a note (its table position) or a ticket in escrow; BSCP: a note of channel 1 to 14.
    // False while the validator is not idle and accepting, or the note is not enabled.
    bool InsertNote(int note);
    // The host does not accept the note (MEI: its table position; BSCP: its channel) now.
    bool NoteInhibited(int note) const;
    bool InsertTicket(const std::string& number);
    // One poll shows the rejection, then idle again.
    void Reject();
    void SetCassette(bool present);
    void SetJammed(bool jammed);
    void SetFull(bool full);
    void SetOutOfService(bool on);
    void SetCalibrating(bool on);
    // Data0 bits shown on top of the phase in the next status.
    void OrNextStatus(uint8_t data0);
    // No replies to these start messages (BSCP "1F 10 00") while set.
    void SetIgnoreStart(bool ignore);
    // The reply to the next order whose data begin with these bytes comes ms late (a busy
    // validator), after the host's window; the order is carried out at once.
    void AnswerLate(std::vector<uint8_t> order, unsigned ms);

    // The requests received: message type, data and whether it was the host's retry of the one
    // before (the same ACK bit again: a reply that came too late for the host's window).
    struct Request {
        uint8_t type;
        std::vector<uint8_t> data;
        bool retry = false;
    };
    std::vector<Request> Requests() const;
    // The orders of that type whose data begin with prefix, as the validator took them: a retry
    // is the same order again, answered and not carried out twice, so it is not counted.
    int Count(uint8_t type, std::vector<uint8_t> prefix) const;
    bool Accepting() const;
    // BSCP: the enable bytes of the last omnibus message.
    std::pair<uint8_t, uint8_t> EnableBytes() const;
    // "idle", "escrow", "stacking", "stacked", "returning", "returned".
    std::string Phase() const;
    int Retries() const;

private:
    // The replies to the frames in data; lateMs how long the reply is to be held back.
    std::vector<uint8_t> Take(const uint8_t* data, size_t size, unsigned& lateMs);
    enum class PhaseKind { Idle, Escrow, Stacking, Stacked, Returning, Returned };
    std::vector<uint8_t> Answer(uint8_t ack, uint8_t type, const std::vector<uint8_t>& data);
    std::vector<uint8_t> Status();   // the six status bytes, advancing the phase shown once
    std::vector<uint8_t> StatusReply(uint8_t ack);
    bool ChannelEnabled(int channel) const;
    bool NoteEnabled(int note) const;   // MEI: the note enable bit of the table position

    const Personality mPersonality;
    mutable std::mutex mMutex;
    ebds::FrameReceiver mReceiver;
    int mLastAck = -1;
    bool mForgetAck = false;   // the request answered starts the ACK count again
    std::vector<uint8_t> mLastReply;
    int mRetries = 0;
    std::vector<ebds::NoteEntry> mNotes;
    PhaseKind mPhase = PhaseKind::Idle;
    int mNote = -1;            // MEI: table position; BSCP: channel
    std::string mTicket;       // MEI: the ticket in view
    bool mRejected = false;
    bool mCassette = true, mJammed = false, mFull = false, mOutOfService = false, mCalibrating = false;
    bool mIgnoreStart = false;
    uint8_t mExtraData0 = 0;
    uint8_t mEnableA = 0, mEnableB = 0;
    bool mMeiEnabled = false;
    std::vector<uint8_t> mNoteEnables = std::vector<uint8_t>(19, 0x7F);   // MEI: seven notes a byte
    std::vector<Request> mRequests;
    std::vector<uint8_t> mLateOrder;
    unsigned mLateMs = 0;
};

} // namespace drvpeers

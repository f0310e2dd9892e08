#pragma once
// The command language of tools/sas-host (its prompt, its scripts and its control socket): one
// command a line, answered with one or more lines of text. "help" lists them.
#include "support/sas/SasHost.h"

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace sashost {

class HostShell {
public:
    explicit HostShell(SasHost& host) : mHost(host) {}
    // Runs one command line ("#" starts a comment; an empty line does nothing) and answers its
    // report, one line per event, each ended by a newline. "expect TEXT" and "expect-not TEXT"
    // check the report of the command before them.
    std::string Execute(const std::string& line);
    bool QuitAsked() const { return mQuit; }
    static std::string Help();
    // How one answer is reported: "exception 0x51 (3 ms)", "answer 01 1f ... (4 ms)", "no answer".
    static std::string Describe(const Answer& answer);

    // The data of a 0x72 transfer request (after address and code): transfer code, type, the three
    // amounts in cents, asset number 1, a zero key, the transaction ID.
    static std::vector<uint8_t> TransferData(uint8_t code, uint8_t type, long long c, long long r, long long n,
                                             const std::string& id);
    // What a script checked so far: "checks: 12 passed, 0 failed".
    std::string Summary() const;
    int FailedChecks() const { return mFailed; }

    // The answers of 0x57 and 0x58 as a host reads them.
    static std::string DescribeCashout(const Answer& answer);
    static std::string DescribeValidation(const Answer& answer);
    // The secure enhanced validation code (18 digits, system ID 00) of an ID and a sequence, as
    // the host computes it.
    static std::string PredictEnhanced(uint32_t machineId, uint32_t sequence);

    // System validation answered by the host itself: on the station's exception 0x57 the host
    // reads the pending cash-out (0x57) and sends the next of its own numbers (0x58) under the
    // validation system ID (1..99), the first being `first`; systemId 0 turns it off.
    void SetAutoValidation(int systemId, uint64_t first);
    // A first number no earlier run of the host gave (from the clock).
    static uint64_t DefaultFirstNumber();
    // The station's requests that a host answers by itself: its cash-out (0x6A, 0x6B, see
    // AnswerHostCashout), a transfer's completion (0x69, AnswerTransferComplete) and, with auto
    // validation on, the validation request 0x57 and the tickets offered. The lines
    // saying what was sent and answered; empty for any other answer.
    std::string AnswerStationRequests(const Answer& exception);
    // Exception 0x57 with auto validation on: "host validation: cash-out type 00 (cashable),
    // amount 12.50, code 01...: validation number taken (status 00)"; empty otherwise.
    std::string AnswerValidationRequest(const Answer& exception);
    // With auto validation on, the tickets the host knows (its own numbers, and cashable tickets
    // whose records it read) are redeemed when the station offers them: exception 0x67 reads the
    // ticket (0x70) and answers it (0x71: the known amount, or 0x84 already redeemed, 0x82 not
    // ours), exception 0x68 reads the final status (0x71 0xFF). "host redemption: ..." lines.
    std::string AnswerRedemptionRequest(const Answer& exception);
    // Exception 0x69 (a transfer complete): the host interrogates it (0x72, code 0xFF, index 0)
    // and acknowledges the answer, which tells the station the host has it, so it takes the next
    // transfer. "host interrogation: position 1, status 00, ..."; empty for any other answer and
    // while turned off.
    std::string AnswerTransferComplete(const Answer& exception);
    // Off: a completed transfer is left to the caller (aftquery), and the station raises 0x69
    // again every 15 s until it is interrogated.
    void SetCompletionInterrogation(bool on) { mInterrogate = on; }

private:
    std::string ExecuteCommand(const std::string& line);
    std::string PollLoop(int count, bool ownOnly);
    // The AFT commands (aftreg, aftstatus, aftlock, aftin, aftout, aftquery, aftwait).
    std::string Aft(const std::string& command, std::istream& in);
    // The ticket commands (valconfig, predict, valrecord, valmeters, ticketin, redeem,
    // redeemstatus, ticketstatus, ticketdata, ticketwait).
    std::string Tickets(const std::string& command, std::istream& in);
    // The station asks the host to take its credit (0x6A) or its win (0x6B): a transfer to the
    // host of what the status poll reports (0x80), or of the win (0x90, partial of at most all).
    // A line saying what was sent and answered; empty for any other answer.
    std::string AnswerHostCashout(const Answer& exception);
    // The main meters, one read poll each: "coin in             1234" a line.
    std::string MeterSweep();
    // A control long poll (with its CRC), acknowledged; "what: acknowledged" or what came.
    std::string Control(const char* what, uint8_t code, const std::vector<uint8_t>& data);
    // The checks of what a host trips on (bcastread, bcastbad, aftcancel, aftreconcile, romsig,
    // noise, fragment, games, watch, latency).
    std::string Checks(const std::string& command, std::istream& in);
    // 0x51, 0x55, 0x56, 0x1F and 0x53 for each game: the game identity and whether it agrees.
    std::string GameIdentity();
    // The cashable amount the host reads with 0x74 (cents, -1 with what came instead).
    std::string CashableCents(long long* cents);
    // expect / expect-not: the last report holds the text (or does not); an "ok" or "FAILED" line.
    std::string Expect(const std::string& text, bool present);
    // Runs a file of commands (no script within a script); their reports, then its count of checks.
    std::string RunScript(const std::string& path);

    SasHost& mHost;
    bool mQuit = false;
    std::string mLastReport;   // the report of the last command that was no check
    int mChecks = 0, mFailed = 0;
    bool mInScript = false;
    uint32_t mValidationId = 0, mValidationSequence = 0;   // the last 0x4C answer, moved on by the records read
    std::string mTicketInCode;                             // the last ticket the station reported (0x70)
    int mCashouts = 0;   // host cash-out transfers sent (their IDs "HC1", "HC2", ...)
    bool mInterrogate = true;              // completed transfers interrogated on 0x69
    int mAutoSystemId = 0;                 // auto validation's system ID, 0 off
    uint64_t mNextNumber = 0;              // its next number (16 digits)
    std::vector<std::string> mSentCodes;   // the codes (ID and number) this host sent, newest last
    struct KnownTicket {
        long long cents = 0;
        bool redeemed = false;
    };
    std::map<std::string, KnownTicket> mKnownTickets;   // by code: the tickets the host can redeem
};

} // namespace sashost

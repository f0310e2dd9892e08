#pragma once
// The station's answers to the host's read, control and multi-game long polls. Each builder
// clears the answer and returns 0 without building when the poll has no code byte; otherwise it
// builds the answer of the code and returns 1. An answer left empty is not sent (the host then
// gets no reply). Answers are framed address (the station's), code, fields, CRC low byte first,
// and never read the poll past its end.
//
// They run on the channel thread; the module's reads take its own locks.
#include <cstdint>

class TSASChannel;
class TSASModule;
namespace sas {
class TSASMessage;
}

namespace sas {

// The bill meter variable (of SASMeterIds) of a bill value in currency units; false (and meter
// number 0) for a value without one.
bool BillMeterForValue(uint64_t value, uint16_t* meter);
// The SAS bill denomination code of a bill value (1 → 0, 2 → 1, 5 → 2 ... 1000000 → 23); 0 for
// any other value.
unsigned SASBillDenominationCode(uint64_t value);

// One row of the SAS meter code table: the meter variable and its width in BCD bytes.
struct SASMeterCode {
    const uint16_t* meter = nullptr;
    int width = 4;
};
// The row of a SAS meter code (only its low byte counts); false for a code the station does not
// report.
bool FindSASMeterCode(unsigned code, SASMeterCode* out);

// Read polls (kind 'R'): meters, credits, handpay, identity, bills, date, denominations, reel stop.
int BuildMeterPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel);
// Control long polls (kind 'S'): lock and enable, sound, bill acceptor, real-time reporting, the
// clock, remote handpay reset, auto rebet. A broadcast clock set is carried out and not answered.
int BuildLongPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel);
// AFT registration (long poll 0x73), answered only while "AFT_SUPPORTED" is "1": initialise,
// register, ask the operator's acknowledgement, unregister or read the registration kept in
// "AFT_REGISTRATION_STATUS", "AFT_ASSET_NUMBER" and "AFT_REGISTRATION_KEY". A poll too short for
// the fields its code needs gets no answer (logged).
int BuildAFTRegistrationResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module,
                                 TSASChannel& channel);
// AFT transfer and interrogation (0x72) and lock and status (0x74), answered only while
// "AFT_SUPPORTED" is "1" and the AFT engine runs. A refused transfer still gets the full answer
// with its status; a transfer poll too short for its fields is answered 0x82.
int BuildAFTTransferResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel);
int BuildAFTLockResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel);
// Multi-game polls (kind 'M'): the per-game meters, configuration and features.
int BuildMultiGamePollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module,
                               TSASChannel& channel);

// The ticket and validation polls 0x3D, 0x4C, 0x4D, 0x50, 0x70, 0x71, 0x7B, 0x7C and 0x7D, answered
// while the ticketing engine runs and the poll's condition holds; 0x7B to 0x7D change nothing
// visible to the host when broadcast and are not answered then.
bool IsTicketPollCode(int code);
int BuildTicketPollResponse(TSASMessage& answer, const TSASMessage& poll, TSASModule& module, TSASChannel& channel);

} // namespace sas

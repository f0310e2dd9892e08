#pragma once
// The fuzz targets of the SAS module's answers and the AFT engine (listed in FuzzTargets.h's
// kTargets). They run one module with its AFT engine on an in-memory application, made once per
// process; each input starts from the same parameters and meters.
#include <cstddef>
#include <cstdint>

namespace fuzztargets {

// Any poll (the first byte picks its code's kind, the rest are its bytes after address and code)
// through the module's answer: an answer is empty, the station's one-byte ACK or NACK, or framed
// (address, code, CRC right), and within 256 bytes.
int SasResponders(const uint8_t* data, size_t size);
// A transfer request or interrogation (0x72) of any bytes, answered, sent and processed by the
// worker with a module that books into its credit meter: the answer is framed with its length byte,
// the transfer state stays 0, 1 or 2, and the credit moved is what the history says was booked.
int SasAftTransferPoll(const uint8_t* data, size_t size);
// Registration (0x73) and lock and status (0x74) of any bytes: fixed-size framed answers or none.
int SasAftRegistrationPoll(const uint8_t* data, size_t size);
int SasAftLockPoll(const uint8_t* data, size_t size);
// The transaction text: what parses formats to a text that parses back to the same text.
int SasAftTransactionText(const uint8_t* data, size_t size);

} // namespace fuzztargets

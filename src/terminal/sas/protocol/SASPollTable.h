#pragma once
// The long polls the station knows, indexed by the poll code (the second byte of a long poll):
// their kind, their full length on the wire and their name. The table is a constant: the link's
// reader and the channel read it from any thread.
#include <cstdint>

namespace sas {

struct TSASPollInfo {
    // 'S' sets or commands (data and CRC), 'R' reads (address and code only), 'M' multi-game
    // (data and CRC), ' ' a code the station does not know.
    char type = ' ';
    // Full length on the wire (address, code and CRC included); -1 variable (the third byte counts
    // the bytes between it and the CRC: length = that byte + 5); 0 for an unknown code.
    int32_t length = 0;
    const char* text = "";
};

const TSASPollInfo& SASPollInfo(uint8_t code);
// How many codes the table knows.
int SASPollTableSize();

} // namespace sas

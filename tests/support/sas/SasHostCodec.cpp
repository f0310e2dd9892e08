/*
 * Turns bytes into meaning and back for the host side: it computes and checks the CRC, sorts a
 * reply into one of the answer kinds, and converts hexadecimal text and packed BCD. ParseAnswer
 * goes from the shortest reply to the longest and checks the CRC before it trusts a code. The
 * functions keep no state, and malformed input comes back as a kind, -1 or false, not as an
 * exception.
 */
#include "support/sas/SasHostCodec.h"

#include <cctype>
#include <cstdio>

namespace sashost {

// There is no final inversion, so a result can be the seed of the next piece: two parts in turn
// give the same as both at once. With n 0 the seed comes back unchanged.
uint16_t Crc(const uint8_t* bytes, size_t n, uint16_t seed)
{
    uint16_t crc = seed;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

void AppendCrc(std::vector<uint8_t>& bytes)
{
    const uint16_t crc = Crc(bytes.data(), bytes.size());
    bytes.push_back(static_cast<uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
}

bool CrcHolds(const std::vector<uint8_t>& bytes)
{
    // One byte of content is the least that a CRC can cover; the check also keeps size - 2 from
    // wrapping.
    if (bytes.size() < 3)
        return false;
    const uint16_t crc = Crc(bytes.data(), bytes.size() - 2);
    return bytes[bytes.size() - 2] == (crc & 0xFF) && bytes.back() == (crc >> 8);
}

Answer ParseAnswer(const std::vector<uint8_t>& bytes, uint8_t address, bool generalPoll)
{
    Answer a;
    a.bytes = bytes;
    if (bytes.empty())
        return a;
    if (bytes.size() == 1) {
        // The kind of poll has to be asked first: a single byte equal to the address is an
        // exception code after a general poll, but an acknowledge after a long poll.
        if (generalPoll) {
            a.kind = Answer::Kind::Exception;
            a.code = bytes[0];
        } else if (bytes[0] == address) {
            a.kind = Answer::Kind::Ack;
        } else if (bytes[0] == (address | 0x80)) {
            a.kind = Answer::Kind::Nack;
        } else {
            a.kind = Answer::Kind::Garbled;
        }
        return a;
    }
    if (bytes[0] != address) {
        a.kind = Answer::Kind::Garbled;
        return a;
    }
    if (bytes.size() < 4) {
        // Address and code of a read whose answer carries no CRC are not sent by SAS machines.
        a.kind = Answer::Kind::Garbled;
        return a;
    }
    // After this check both code bytes can be relied on. The raw bytes stay in the answer even
    // when it fails, so that a report can show them.
    if (!CrcHolds(bytes)) {
        a.kind = Answer::Kind::BadCrc;
        return a;
    }
    if (generalPoll && bytes[1] == 0xFF) {
        a.kind = Answer::Kind::RealTime;
        a.code = bytes[2];
    } else {
        a.kind = Answer::Kind::Framed;
        a.code = bytes[1];
    }
    return a;
}

std::string KindName(Answer::Kind kind)
{
    switch (kind) {
    case Answer::Kind::None: return "no answer";
    case Answer::Kind::Ack: return "ack";
    case Answer::Kind::Nack: return "nack";
    case Answer::Kind::Exception: return "exception";
    case Answer::Kind::RealTime: return "real-time event";
    case Answer::Kind::Framed: return "answer";
    case Answer::Kind::BadCrc: return "answer with a bad CRC";
    case Answer::Kind::Garbled: return "garbled answer";
    }
    return "?";
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char item[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(item, sizeof item, i == 0 ? "%02x" : " %02x", bytes[i]);
        text += item;
    }
    return text;
}

long long BcdNumber(const std::vector<uint8_t>& bytes, size_t at, size_t n)
{
    if (at + n > bytes.size())
        return -1;
    long long value = 0;
    for (size_t i = at; i < at + n; ++i) {
        if ((bytes[i] >> 4) > 9 || (bytes[i] & 0x0F) > 9)
            return -1;
        // Each byte adds two decimal digits: 12 34 gives 12, then 12 * 100 + 34 = 1234.
        value = value * 100 + (bytes[i] >> 4) * 10 + (bytes[i] & 0x0F);
    }
    return value;
}

bool ParseHex(const std::string& text, std::vector<uint8_t>* bytes)
{
    bytes->clear();
    int high = -1;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            // A space may separate pairs but not split one: "01 1f" is valid, "0 11f" is not.
            if (high >= 0)
                return false;
            continue;
        }
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
        const int v = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            bytes->push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    // A digit left without its partner makes the text invalid. An empty text is valid and gives no
    // bytes.
    return high < 0;
}

} // namespace sashost

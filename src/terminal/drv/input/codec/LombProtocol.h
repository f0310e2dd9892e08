#pragma once
// The LOMB RFID reader's status frames: the key decks' 0xFC framing (drv/keyboard/codec/
// KeyDeckFrame.h: address, length of the whole frame, type, payload, CRC-16/ARC low byte first),
// sent by the reader on its own. A status frame has type 0 or 1 and eight payload bytes: all 0xFF
// is no card, none 0xFF is a card, any other mix tells nothing. The card's identity is p7, p6, p5,
// p3 XOR p4, p2, p1, p0 (the form stored attendant-card tables hold).
#include "drv/keyboard/codec/KeyDeckFrame.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lomb {

constexpr size_t kPayloadSize = 8;
constexpr size_t kIdSize = 7;
using CardId = std::array<uint8_t, kIdSize>;

enum class Status { NotStatus, NoCard, Card, NoInformation };
// What a received frame says; *id gets the card's identity for Status::Card.
Status ReadStatus(const keydeck::Message& frame, CardId* id);
CardId IdentityOf(const uint8_t (&payload)[kPayloadSize]);

// A status frame's bytes (the peers).
std::vector<uint8_t> StatusFrame(uint8_t type, const std::array<uint8_t, kPayloadSize>& payload);
// The payload of no card (all 0xFF).
std::array<uint8_t, kPayloadSize> NoCardPayload();

} // namespace lomb

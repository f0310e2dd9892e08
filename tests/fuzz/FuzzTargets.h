#pragma once
// The drivers' fuzz targets: bytes from a device in, every invariant checked (a broken one aborts
// with a line naming it). libFuzzer runs them (scripts/fuzz.sh, built with clang when STATION_FUZZ
// is on); the suite replays their seed corpus and a bounded set of its mutations (fuzz_replay_tests).
#include <cstddef>
#include <cstdint>

#include "SasAftFuzzTargets.h"
#include "SasFuzzTargets.h"
#include "SasLoadFuzzTargets.h"
#include "SasTicketFuzzTargets.h"

namespace fuzztargets {

// ID003: the frame receiver over any byte stream.
int Id003Frames(const uint8_t* data, size_t size);
// ID003: a status reply's data as the driver decodes them (escrow contents, reject reasons).
int Id003Status(const uint8_t* data, size_t size);
// ICT: every byte as the driver reads it, with a bill-type byte after each announce.
int IctBytes(const uint8_t* data, size_t size);
// Board link: the frame receiver over any byte stream, each frame taken as a reply.
int BoardLinkFrames(const uint8_t* data, size_t size);
// BrexaV6: status poll answers in a row (each a length byte, a code selector and data), decoded
// into one status record as the driver does.
int BrexaV6StatusAnswers(const uint8_t* data, size_t size);
// Velto: the same status answers in the Velto board's layout (one button, the reset bit).
int VeltoStatusAnswers(const uint8_t* data, size_t size);
// BrexaV6: one queued request (code picked by the first byte, data) and the board's answer to it.
int BrexaV6CommandAnswer(const uint8_t* data, size_t size);
// Counters/switches board: the hex-text frame parser over any text, frames ended by a carriage return.
int CntSwBatFrames(const uint8_t* data, size_t size);
// Counters/switches board: a switch event record reply (code, data) and its edges.
int CntSwBatSwitchRecord(const uint8_t* data, size_t size);
// EBDS (MEI, BSCP): the frame receiver over any byte stream.
int EbdsFrames(const uint8_t* data, size_t size);
// MEI: a note table of 17-byte entries (the input's first byte says how many) and the reply after
// it as the driver reads them (channel map, the note or ticket a reply names).
int MeiNotes(const uint8_t* data, size_t size);
// SSP: the frame receiver over any byte stream (address 0).
int SspFrames(const uint8_t* data, size_t size);
// SSP: a poll reply's data walked event by event.
int SspPoll(const uint8_t* data, size_t size);
// GEN2 and Ithaca 950: a status reply as the drivers parse it.
int Gen2Status(const uint8_t* data, size_t size);
int IthacaStatus(const uint8_t* data, size_t size);
// GEN2 and Ithaca 950: sixteen fields cut from the input (at each 0xFF) composed into a ticket.
int Gen2Compose(const uint8_t* data, size_t size);
int IthacaCompose(const uint8_t* data, size_t size);
// eGalax: the reply frame receiver over any byte stream.
int GalaxReplies(const uint8_t* data, size_t size);
// eGalax: touch packets found in any byte stream as the driver reads them.
int GalaxTouches(const uint8_t* data, size_t size);
// The X configuration of a calibration for device names cut from the input (at each 0xFF).
int XorgConfigNames(const uint8_t* data, size_t size);
// PYRIT: a reply (the first 17 bytes, padded) decoded into a card ID, then the known-card rules.
int PyritReply(const uint8_t* data, size_t size);
// 1-Wire: ROMs (8 bytes each) and reset echoes as the DS2401 driver checks them.
int OneWireRoms(const uint8_t* data, size_t size);
// Elo SmartSet: the packet receiver over any byte stream; only 'T' packets decode as touches.
int EloPackets(const uint8_t* data, size_t size);
// MicroTouch: the message receiver over any byte stream: reports and replies told apart.
int MicroTouchMessages(const uint8_t* data, size_t size);
// Key decks (ZRN1 family): the frame receiver over any byte stream, the link flags picked by the
// first byte; every frame taken is the bytes it came from.
int KeyDeckFrames(const uint8_t* data, size_t size);
// Key decks (ZRN1 family): a status reply's data decoded as the driver reads it.
int KeyDeckStatus(const uint8_t* data, size_t size);
// DUNEL: the deck-side frame reader over any byte stream (the peer's view of the driver's frames).
int DunelFrames(const uint8_t* data, size_t size);
// LOMB: status frames received from any byte stream and read as the driver reads them (card,
// no card, nothing), the card identity checked against the payload.
int LombFrames(const uint8_t* data, size_t size);

struct Target {
    const char* name;   // the corpus folder's name
    int (*run)(const uint8_t*, size_t);
};
inline constexpr Target kTargets[] = {
    {"id003_frame", Id003Frames},
    {"id003_status", Id003Status},
    {"ict_bytes", IctBytes},
    {"sas_framer", SasFramer},
    {"sas_classify", SasClassify},
    {"sas_exception_text", SasExceptionText},
    {"sas_codecs", SasCodecs},
    {"sas_host_answer", SasHostAnswer},
    {"board_link_frame", BoardLinkFrames},
    {"brexav6_status", BrexaV6StatusAnswers},
    {"velto_status", VeltoStatusAnswers},
    {"brexav6_answer", BrexaV6CommandAnswer},
    {"cntswbat_frame", CntSwBatFrames},
    {"cntswbat_switches", CntSwBatSwitchRecord},
    {"ebds_frame", EbdsFrames},
    {"mei_notes", MeiNotes},
    {"ssp_frame", SspFrames},
    {"ssp_poll", SspPoll},
    {"gen2_status", Gen2Status},
    {"ithaca_status", IthacaStatus},
    {"gen2_compose", Gen2Compose},
    {"ithaca_compose", IthacaCompose},
    {"galax_reply", GalaxReplies},
    {"galax_touch", GalaxTouches},
    {"xorg_config", XorgConfigNames},
    {"pyrit_reply", PyritReply},
    {"onewire_rom", OneWireRoms},
    {"elo_packet", EloPackets},
    {"microtouch_message", MicroTouchMessages},
    {"keydeck_frame", KeyDeckFrames},
    {"keydeck_status", KeyDeckStatus},
    {"dunel_frame", DunelFrames},
    {"lomb_frame", LombFrames},
    {"sas_ticket_parsers", SasTicketParsers},
    {"sas_responders", SasResponders},
    {"sas_aft_transfer", SasAftTransferPoll},
    {"sas_aft_registration", SasAftRegistrationPoll},
    {"sas_aft_lock", SasAftLockPoll},
    {"sas_aft_transaction_text", SasAftTransactionText},
    {"sas_load_texts", SasLoadTexts},
};

} // namespace fuzztargets

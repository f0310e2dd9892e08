#pragma once
// The link's copy of the master's last "GetGameState" answer and of its last "GetCylinderState"
// answer, and the pure copying of those replies into them. The link thread writes both under
// their mutexes; every other thread reads them through the whclient_ getters (MasterLink.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/master/MasterPhaseCode.h"

namespace XmlRpc {
class XmlRpcValue;
}

struct MasterGameState {
    static constexpr int kJackpotLevels = 4;
    static constexpr int kMaxItems = 45;

    MasterPhaseCode phase = MasterPhase::kNoReportYet;   // item 0
    int32_t phaseDetail = -1;                            // item 21; with 81 the open doors
    int16_t item1 = 0;                                   // item 1; some layouts keep their logo while >= 101
    int32_t item44 = 0;
    int64_t gameId = 0;                                  // item 2, sign-extended
    int16_t winNumber = -1;                              // item 3; 37 is the double zero
    int32_t item4 = 0;
    int32_t item5 = 0;
    int16_t timeBarPercent = 100;                        // item 6
    uint8_t doorBits = 0;                                // item 7: cupola, big, small, logic
    int32_t item8 = 0;
    int32_t item9 = 0;
    int32_t printScreenFlag = 0;                         // item 10
    int32_t luckyNumber = 0;                             // item 11
    std::array<uint64_t, kJackpotLevels> jackpotPots{};  // items 12/20, 27/28, 33/34, 38/39
    std::array<int64_t, kJackpotLevels> jackpotValues{}; // items 22/23, 30/31, 36/37, 41/42
    std::array<std::string, kJackpotLevels> jackpotTexts{"NO_DATA", "NO_DATA", "NO_DATA", "NO_DATA"};
    int32_t announcedJackpotLevel = -1;                  // item 14
    int32_t bonusSpinFlag = 0;                           // item 15
    int32_t bonusSpinPercent = 100;                      // item 16
    int32_t item17 = 0;
    int32_t item18 = 0;                                  // start button blinks while >= 1
    // Item 43, kept whole whatever its type (an array of integers when the master is sane);
    // replaced, never changed in place, so copies of the snapshot may share it.
    std::shared_ptr<const XmlRpc::XmlRpcValue> list;
    std::string text24;
    std::string text25;
    std::string text26;
    int32_t afterGameState = MasterPhase::kAfterGameNone;  // item 32
};

struct MasterCylinderState {
    // The bits of item 0, from the lowest (the last two have no meaning of their own).
    enum StatusBit { kBlowOn, kBallInEject, kBallRotating, kBallOnWheel, kCoverOpen, kDoorOpen, kBit6, kBit7 };
    bool Status(StatusBit bit) const { return ((statusBits >> bit) & 1) != 0; }

    uint8_t statusBits = 255;   // item 0: blow, ball in eject, rotating, on wheel, cover, door
    uint8_t winNumber = 255;    // item 1
    uint8_t slotRate = 0;       // item 2
    uint8_t motorRegister = 255;// item 3
    uint16_t spins = 0;         // item 4
    uint8_t error = 255;        // item 5
    uint8_t item6 = 255;        // item 6
    uint8_t motorSpeed = 255;   // item 8
    uint8_t slot = 255;         // item 7
    uint16_t serial = 0;        // item 9, its low 8 bits only
};

namespace masterlink {

// What a "GetGameState" reply is worth. The round reads the phase, the game id and the winning
// number (items 0, 2 and 3, item 1 between them): a reply that does not carry all four as
// integers is a bad answer. It is not copied at all (a missing item is never read as 0) and
// counts as no answer.
struct GameStateVerdict {
    enum Kind : uint8_t { Usable, NotArray, TooShort, WrongType };
    Kind kind = Usable;
    int items = 0;      // the reply's items (0 when it is no array)
    int badItem = -1;   // WrongType: the first of items 0 to 3 that is no integer
    bool IsUsable() const { return kind == Usable; }
    bool operator==(const GameStateVerdict&) const = default;
};
GameStateVerdict CheckGameStateReply(const XmlRpc::XmlRpcValue& reply);
// What is wrong with a reply, for the log: "3 items", "item 0 is a string", "no array but a
// string"; empty for a usable one.
std::string DescribeVerdict(const GameStateVerdict& verdict, const XmlRpc::XmlRpcValue& reply);

// Copies a usable "GetGameState" reply into the snapshot: items 0 to 6 are always read (items 4
// to 6 read 0 when the reply is shorter), from item 7 on an item is copied only when the reply has
// it, and an item of the wrong type stops the copy there (item 25 alone is lenient). A reply that
// CheckGameStateReply does not find usable is not copied at all. Returns the item at which the
// copy stopped: -1 when everything the reply holds was copied, 0 for a reply not copied.
int ParseGameState(MasterGameState& state, const XmlRpc::XmlRpcValue& reply);

// Copies a "GetCylinderState" reply (items 0 to 9, each cut to its field; a missing one reads
// 0); an item that is no integer stops the copy there.
void ParseCylinderState(MasterCylinderState& state, const XmlRpc::XmlRpcValue& reply);

} // namespace masterlink

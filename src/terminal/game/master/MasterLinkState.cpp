// The getters of the link's copies of the master's answers: each copies its value out under the
// lock; without a link (or on an exception) each gives its own answer for "no wheel".
#include <XmlRpcValue.h>

#include "game/master/MasterLinkClient.h"

using XmlRpc::XmlRpcValue;

namespace {

// Locks, null-checks and catches for the snapshot getters. R is both the fallback's type and the
// return type, so f's result is converted to R and built as the return value before the lock is
// released; a returned string is therefore a complete copy. f must not call another snapshot
// getter, because std::mutex is not recursive.
template <class R, class F>
R FromSnapshot(MasterLinkClient* c, R none, F f)
{
    if (!c)
        return none;
    try {
        std::lock_guard<std::mutex> lock(c->snapshotMutex);
        return f(c->snapshot);
    } catch (...) {
        return none;
    }
}

// The same for the cylinder state, under its own mutex. A snapshot getter and a cylinder getter
// called in a row may therefore show two different moments.
template <class R, class F>
R FromCylinder(MasterLinkClient* c, R none, F f)
{
    if (!c)
        return none;
    try {
        std::lock_guard<std::mutex> lock(c->cylinderMutex);
        return f(c->cylinder);
    } catch (...) {
        return none;
    }
}

// A field of the snapshot or of the cylinder state by its member.
template <class T>
T Field(MasterLinkClient* c, T MasterGameState::*field, T none)
{
    // T is deduced from the member and from none alike, so both must have exactly the same type.
    // That is why callers write int16_t(-1) or uint8_t(0xFF) instead of a bare -1.
    return FromSnapshot(c, none, [field](const MasterGameState& s) { return s.*field; });
}

template <class T>
T Field(MasterLinkClient* c, T MasterCylinderState::*field, T none)
{
    return FromCylinder(c, none, [field](const MasterCylinderState& s) { return s.*field; });
}

// Must be checked before a level is used as an index into the jackpot arrays; the lambdas do no
// check of their own.
bool ValidLevel(int level) { return level >= 0 && level < MasterGameState::kJackpotLevels; }

bool CylinderBit(MasterLinkClient* c, MasterCylinderState::StatusBit bit)
{
    // False means either that the bit is clear or that there is no link; a caller that must tell
    // them apart uses whclient_GetCylinderState.
    return FromCylinder(c, false, [bit](const MasterCylinderState& s) { return s.Status(bit); });
}

} // namespace

int whclient_ParseGameState(MasterLinkClient* c, const XmlRpcValue& reply)
{
    // Called by the link thread with the snapshot mutex held.
    return c ? masterlink::ParseGameState(c->snapshot, reply) : 0;
}

int16_t whclient_GetPhase(MasterLinkClient* c)
{
    // -1 is MasterPhase::kNoWheel. Being below 20, it reads as "Initializing" in
    // whclient_PhaseText.
    return Field(c, &MasterGameState::phase, int16_t(-1));
}

int16_t whclient_GetPhaseDetail(MasterLinkClient* c)
{
    // Keeps the low 16 bits and reads them as signed: 0x18001 becomes 0x8001, which is returned as
    // -32767. The open-door bits, 1 to 16, pass unchanged.
    return FromSnapshot<int16_t>(c, -1, [](const MasterGameState& s) { return int16_t(s.phaseDetail & 0xFFFF); });
}

int16_t whclient_GetStateItem1(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item1, int16_t(-1));
}

int64_t whclient_GetGameId(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::gameId, int64_t(-1));
}

int16_t whclient_GetWinNumber(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::winNumber, int16_t(-1));
}

int whclient_GetStateItem4(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item4, -1);
}

int whclient_GetStateItem5(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item5, -1);
}

int whclient_GetStateItem8(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item8, -1);
}

int whclient_GetStateItem9(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item9, -1);
}

int16_t whclient_GetTimeBarPercent(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::timeBarPercent, int16_t(-1));
}

bool whclient_GetPrintscreenFlag(MasterLinkClient* c)
{
    // Here the answer without a link is true, unlike the cylinder flags, which answer false.
    return FromSnapshot(c, true, [](const MasterGameState& s) { return s.printScreenFlag != 0; });
}

int whclient_GetLuckyNumber(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::luckyNumber, -1);
}

uint64_t whclient_GetJackpotPot(MasterLinkClient* c, int level)
{
    // A bad level gives the same answer as a missing link: all 64 bits set. Test for it before
    // doing sums, since adding 1 to it wraps to 0.
    if (!ValidLevel(level))
        return ~uint64_t{0};
    return FromSnapshot(c, ~uint64_t{0}, [level](const MasterGameState& s) { return s.jackpotPots[level]; });
}

int64_t whclient_GetJackpotLevelValue(MasterLinkClient* c, int level)
{
    if (!ValidLevel(level))
        return -1;
    // The explicit int64_t matters: from the plain -1, R would be deduced as int and the value
    // would pass through an int on its way out.
    return FromSnapshot<int64_t>(c, -1, [level](const MasterGameState& s) { return s.jackpotValues[level]; });
}

std::string whclient_GetJackpotLevelText(MasterLinkClient* c, int level)
{
    // Written out instead of using FromSnapshot, which has one fallback for both cases; here a
    // null link or bad level and an exception give different texts.
    if (!c || !ValidLevel(level))
        return "ERROR";
    try {
        std::lock_guard<std::mutex> lock(c->snapshotMutex);
        return c->snapshot.jackpotTexts[level];
    } catch (...) {
        return "EXCEPTION_OCOURED";
    }
}

int whclient_GetAnnouncedJackpotLevel(MasterLinkClient* c)
{
    // From here to item 18 the fallback is 0, so the result alone does not show whether a link
    // exists.
    return Field(c, &MasterGameState::announcedJackpotLevel, 0);
}

int whclient_GetBonusSpinFlag(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::bonusSpinFlag, 0);
}

int whclient_GetBonusSpinPercent(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::bonusSpinPercent, 0);
}

int whclient_GetStateItem17(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item17, 0);
}

int whclient_GetStateItem18(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item18, 0);
}

std::string whclient_GetStateText24(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::text24, std::string());
}

std::string whclient_GetStateText25(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::text25, std::string());
}

std::string whclient_GetStateText26(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::text26, std::string());
}

int whclient_GetStateItem32(MasterLinkClient* c)
{
    // -1 for a missing link stays distinct from kAfterGameNone (20), which is a real answer of the
    // master.
    return Field(c, &MasterGameState::afterGameState, -1);
}

// Returns 0 on success and -1 on failure. With a null link out is left as it was; past that point
// it is cleared first, so old entries never mix with new ones.
int whclient_GetStateList(MasterLinkClient* c, std::vector<int>& out, int count)
{
    if (!c)
        return -1;
    try {
        std::shared_ptr<const XmlRpcValue> list;
        {
            // Only the shared pointer is copied under the lock. It keeps this list alive even if
            // the snapshot is given another one meanwhile, so the loop below does not hold up the
            // link thread.
            std::lock_guard<std::mutex> lock(c->snapshotMutex);
            list = c->snapshot.list;
        }
        out.clear();
        if (!list)
            return 0;   // the default: an empty list
        if (list->getType() != XmlRpcValue::TypeArray)
            return -1;
        const int size = list->size();
        // Zero or a negative count means the whole list, and a larger count is cut to its size:
        // with 5 entries, 0 gives 5, 3 gives 3 and 9 gives 5.
        const int n = (count <= 0 || count > size) ? size : count;
        for (int i = 0; i < n; ++i) {
            const XmlRpcValue& v = (*list)[i];
            // The first entry that is not an int ends the copy, but those before it stay in out:
            // 4, 7, "x" returns -1 with 4 and 7 stored. Check the return value before using out.
            if (v.getType() != XmlRpcValue::TypeInt)
                return -1;
            out.push_back(static_cast<int>(v));
        }
        return 0;
    } catch (...) {
        return -1;
    }
}

int whclient_GetStateItem44(MasterLinkClient* c)
{
    return Field(c, &MasterGameState::item44, -1);
}

// Each of these calls takes the lock anew, so two bits read one after the other may come from
// different reports. For bits that must belong together, copy the whole state with
// whclient_GetCylinderState.
bool whclient_IsBlowOn(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBlowOn); }
bool whclient_IsBallInEject(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBallInEject); }
bool whclient_IsBallRotating(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBallRotating); }
bool whclient_IsBallOnWheel(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBallOnWheel); }
bool whclient_IsCoverOpen(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kCoverOpen); }
bool whclient_IsCylinderDoorOpen(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kDoorOpen); }
bool whclient_GetCylinderBit6(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBit6); }
bool whclient_GetCylinderBit7(MasterLinkClient* c) { return CylinderBit(c, MasterCylinderState::kBit7); }

uint8_t whclient_GetCylinderWinNumber(MasterLinkClient* c)
{
    // The unsigned getters below cannot answer -1; 255, or 65535 for the 16-bit ones, stands for
    // no link.
    return Field(c, &MasterCylinderState::winNumber, uint8_t(0xFF));
}

uint8_t whclient_GetCylinderSlotRate(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::slotRate, uint8_t(0xFF));
}

uint8_t whclient_GetCylinderMReg(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::motorRegister, uint8_t(0xFF));
}

uint16_t whclient_GetCylinderSpins(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::spins, uint16_t(0xFFFF));
}

uint8_t whclient_GetCylinderError(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::error, uint8_t(0xFF));
}

uint8_t whclient_GetCylinderSlot(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::slot, uint8_t(0xFF));
}

uint8_t whclient_GetCylinderMSpeed(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::motorSpeed, uint8_t(0xFF));
}

uint16_t whclient_GetCylinderSerial(MasterLinkClient* c)
{
    return Field(c, &MasterCylinderState::serial, uint16_t(0xFFFF));
}

// Copies all fields under a single lock, so they belong to the same moment. With a null link it
// returns false and does not touch out.
bool whclient_GetCylinderState(MasterLinkClient* c, MasterCylinderState& out)
{
    return FromCylinder(c, false, [&out](const MasterCylinderState& s) {
        out = s;
        return true;
    });
}

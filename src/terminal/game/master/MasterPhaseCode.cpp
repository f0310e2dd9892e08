/*
 * Turns a phase code into a fixed English text: codes up to 49 are sorted by range, higher ones
 * are looked up singly in a switch. The results are string literals, so they stay valid for the
 * whole run and must not be freed.
 */
#include "game/master/MasterPhaseCode.h"

const char* whclient_PhaseText(int code)
{
    using namespace MasterPhase;
    // Takes negative codes too: -1, 0 and 10 all end here.
    if (code < kStartingFirst)
        return "Initializing";
    // Each test checks only the upper bound because lower codes have already returned, so the
    // order must stay ascending: 25 fails this one and matches the next.
    if (code <= kStartingLast)
        return "Starting game";
    if (code <= kBetsOpenLast)
        return "Bets open";
    if (code <= kReadingLast)
        return "Reading win number";
    if (code <= kFinishingLast)
        return "Finishing game";
    // Only codes from 50 up get here. Gaps such as 50 or 74, and 100 to 121, fall to the default.
    switch (code) {
    case kCannotOpenGameDb: return "Can not open game DB";
    case kCannotAccessDb: return "Cannot access DB";
    case kUnknownDbError: return "Unknown DB error";
    case kCannotFindBall: return "Cannot find ball";
    case kWinNumberInBallOut: return "Got win number while in ball out phase";
    case kCouldNotReadWinNumber: return "Could not read win number";
    case kSameNumberTooOften: return "Same number fell too many times!";
    case kWinNumberCheckFailed: return "Win number check failed";
    case kLinkLost: return "Control board communication error";
    case kNoReportYet: return "Waiting for first status report of roulette";
    case kBoardConfigCrc: return "Control board config CRC failed";
    case kIntegrityCheck: return "Integrity check failed";
    case kInternetCheck: return "Internet check failed";
    case kDoorOpen: return "Door was opened";
    case kBadBlow: return "Ball out took too long - bad blow";
    case kTooFewLaps: return "Not enough laps performed by the ball";
    case kBallInBlower: return "Ball hasn't left the blower";
    case kRaiseFailed: return "Cylnder raise failed to swallow ball";
    case kBallTwice: return "Ball detected in two places at once!";
    case kTwoBalls: return "Two balls on the wheel";
    case kLostBall: return "Lost the ball";
    case kSpeedNotHeld: return "Wheel could not maintain given speed";
    case kErrorBeforePowerDown: return "Raravize was in error before powering down";
    case kPowerFailureInGame: return "Power failure while in-game";
    default: return "Undefined error state";
    }
}

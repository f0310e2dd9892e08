#pragma once
// The master's phase codes: what the master is doing with the wheel and the round (or which
// error or power state it is in), item 0 of its game state. The link itself sets 71 when it
// loses the master; 72 stands until the first report arrives.
#include <cstdint>

using MasterPhaseCode = int16_t;

namespace MasterPhase {

constexpr MasterPhaseCode kNoWheel = -1;            // what the getters answer without a link
constexpr MasterPhaseCode kPaused = 0;
constexpr MasterPhaseCode kInitializing = 10;       // below 20: initializing
constexpr MasterPhaseCode kStartingFirst = 20;      // 20, 21: starting a game
constexpr MasterPhaseCode kStartingLast = 21;
constexpr MasterPhaseCode kBetsOpenFirst = 22;      // 22 to 29: bets open
constexpr MasterPhaseCode kBetsOpenLast = 29;
constexpr MasterPhaseCode kReadingFirst = 30;       // 30 to 39: reading the winning number
constexpr MasterPhaseCode kReadingLast = 39;
constexpr MasterPhaseCode kFinishingFirst = 40;     // 40 to 49: finishing the game
constexpr MasterPhaseCode kFinishingLast = 49;
constexpr MasterPhaseCode kCannotOpenGameDb = 51;
constexpr MasterPhaseCode kCannotAccessDb = 52;
constexpr MasterPhaseCode kUnknownDbError = 53;
constexpr MasterPhaseCode kCannotFindBall = 61;
constexpr MasterPhaseCode kWinNumberInBallOut = 62;
constexpr MasterPhaseCode kCouldNotReadWinNumber = 66;
constexpr MasterPhaseCode kSameNumberTooOften = 67;
constexpr MasterPhaseCode kWinNumberCheckFailed = 68;
constexpr MasterPhaseCode kLinkLost = 71;           // "Control board communication error"
constexpr MasterPhaseCode kNoReportYet = 72;        // the snapshot's default
constexpr MasterPhaseCode kBoardConfigCrc = 73;
constexpr MasterPhaseCode kIntegrityCheck = 75;
constexpr MasterPhaseCode kInternetCheck = 76;
constexpr MasterPhaseCode kDoorOpen = 81;           // the phase detail holds the open doors
constexpr MasterPhaseCode kBadBlow = 82;
constexpr MasterPhaseCode kTooFewLaps = 83;
constexpr MasterPhaseCode kBallInBlower = 84;
constexpr MasterPhaseCode kRaiseFailed = 85;
constexpr MasterPhaseCode kBallTwice = 86;
constexpr MasterPhaseCode kTwoBalls = 87;
constexpr MasterPhaseCode kLostBall = 88;
constexpr MasterPhaseCode kSpeedNotHeld = 89;
constexpr MasterPhaseCode kErrorBeforePowerDown = 90;
constexpr MasterPhaseCode kPowerFailureInGame = 91;
constexpr MasterPhaseCode kPowerServiceFirst = 100;  // 100 to 121: power and service states
constexpr MasterPhaseCode kPowerServiceLast = 121;

// Item 32, the state the master enters after the current game: 20 none, else 100 to 121.
constexpr int32_t kAfterGameNone = 20;

// Open-door bits of the phase detail with phase 81.
constexpr int32_t kDoorCupola = 1, kDoorBig = 2, kDoorSmall = 4, kDoorLogic = 8, kDoorCupolaGuard = 16;

inline bool IsBetsOpen(int code) { return code >= kBetsOpenFirst && code <= kBetsOpenLast; }
inline bool IsReadingWinNumber(int code) { return code >= kReadingFirst && code <= kReadingLast; }
inline bool IsFinishing(int code) { return code >= kFinishingFirst && code <= kFinishingLast; }
inline bool IsDatabaseError(int code) { return code >= kCannotOpenGameDb && code <= kUnknownDbError; }
inline bool IsPowerOrService(int code) { return code >= kPowerServiceFirst && code <= kPowerServiceLast; }

} // namespace MasterPhase

// The text of a phase code ("Bets open", "Door was opened", ...); "Undefined error state" for
// every code without one of its own, the power and service codes included.
const char* whclient_PhaseText(int code);

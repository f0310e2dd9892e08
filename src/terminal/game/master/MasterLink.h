#pragma once
// The station's link to a master controller (the WheelHost that runs a wheel and its rounds):
// free functions with the prefix whclient_, the link first. One MasterLinkClient per master;
// its thread "whclient:Main" alone talks to the master: it polls the game state every 250 ms,
// sends the queued commands and reconnects when the master falls silent. Other threads queue
// commands (and return, or wait for the answer with a time-out) and read the copy of the last
// answer through the getters.
//
// Every function accepts a null link (no wheel selected) and then gives the answer documented
// for that case; nothing throws out of here. Integer results: 0 done, -1 no link or error, -2
// queue full, unless a function says otherwise. A caller keeps the link alive while it calls
// (the wheel registry hands links out shared, see TRNGManager).
//
// Time-outs and waits run on the time seam (MyUtils::GetTicks); synchronous operations block
// their caller and must not be called on the link's own thread (they then give their time-out
// answer at once).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MasterLinkClient;
struct MasterCylinderState;
struct TStakeLimits;
namespace XmlRpc {
class XmlRpcValue;
}

// A state of the link thread: runs once per state period; the result is ignored.
using MasterLinkState = int (*)(MasterLinkClient* link);

// ---- the link ---------------------------------------------------------------------------
// Null for a null host or a port of 1023 or less. Starts "whclient:Main" (and "whclient:Guard"
// when asked; no link of the station asks).
MasterLinkClient* whclient_Create(const char* host, int port, bool withGuard);
// Stops the threads and frees the link; commands still queued are dropped unsent.
void whclient_Destroy(MasterLinkClient* link);

int whclient_SetPollInterval(MasterLinkClient* link, int ms);          // 0 stops "GetGameState"
int whclient_SetCylinderPollInterval(MasterLinkClient* link, int ms);  // 0 stops "GetCylinderState"
int whclient_SetReplyDelay(MasterLinkClient* link, int ms);            // hold each reply back ms
int whclient_GetReplyItemCount(MasterLinkClient* link);                // -1 without a link
bool whclient_IsConnected(MasterLinkClient* link);
// One-shot flags sent with the next "GetGameState" (parameter 2 x credit + bet).
int whclient_SetBetChangedFlag(MasterLinkClient* link);
int whclient_SetCreditChangedFlag(MasterLinkClient* link);
// Pushes an SDL user event of type 0x8000; SDL_PushEvent's result.
int whclient_PushEvent(int32_t code, void* data1, void* data2);

// The states of the link thread, and switching between them.
int whclient_StateConnect(MasterLinkClient* link);
int whclient_StatePoll(MasterLinkClient* link);           // "stateWheelHostPoll"
int whclient_StateCommandQueue(MasterLinkClient* link);
int whclient_StateReconnect(MasterLinkClient* link);
void whclient_SetState(MasterLinkClient* link, MasterLinkState state);
int whclient_PreviousState(MasterLinkClient* link);
MasterLinkState whclient_GetState(MasterLinkClient* link);   // null without a link
const std::string& whclient_GetHost(MasterLinkClient* link); // empty without a link
int whclient_GetPort(MasterLinkClient* link);                // -1 without a link
int whclient_GetQueueLength(MasterLinkClient* link);         // -1 without a link

// The access code the master wants with "SetDateTime", "RunScriptDetach", "RunScript" and
// "RunScriptUbuntu" (the wheel registry sets it from its secret parameter). Calls carrying it
// are never logged with their parameters.
void whclient_SetAccessCode(const std::string& code);

// ---- the master's game state (copy of the last answer) -----------------------------------
// Copies a "GetGameState" reply into the link's copy (see masterlink::ParseGameState: the item at
// which the copy stopped, -1 when it copied everything, 0 when it copied nothing, also without a
// link); the link thread calls it under the lock.
int whclient_ParseGameState(MasterLinkClient* link, const XmlRpc::XmlRpcValue& reply);

int16_t whclient_GetPhase(MasterLinkClient* link);            // -1 without a link
int16_t whclient_GetPhaseDetail(MasterLinkClient* link);      // low 16 bits; -1
int16_t whclient_GetStateItem1(MasterLinkClient* link);       // -1
int64_t whclient_GetGameId(MasterLinkClient* link);           // -1
int16_t whclient_GetWinNumber(MasterLinkClient* link);        // -1 also until reported
int whclient_GetStateItem4(MasterLinkClient* link);           // -1
int whclient_GetStateItem5(MasterLinkClient* link);           // -1
int whclient_GetStateItem8(MasterLinkClient* link);           // -1
int whclient_GetStateItem9(MasterLinkClient* link);           // -1
int16_t whclient_GetTimeBarPercent(MasterLinkClient* link);   // -1
bool whclient_GetPrintscreenFlag(MasterLinkClient* link);     // true without a link
int whclient_GetLuckyNumber(MasterLinkClient* link);          // -1
uint64_t whclient_GetJackpotPot(MasterLinkClient* link, int level);         // all bits set
int64_t whclient_GetJackpotLevelValue(MasterLinkClient* link, int level);   // -1
std::string whclient_GetJackpotLevelText(MasterLinkClient* link, int level);// "ERROR"
int whclient_GetAnnouncedJackpotLevel(MasterLinkClient* link);  // 0
int whclient_GetBonusSpinFlag(MasterLinkClient* link);          // 0
int whclient_GetBonusSpinPercent(MasterLinkClient* link);       // 0
int whclient_GetStateItem17(MasterLinkClient* link);            // 0
int whclient_GetStateItem18(MasterLinkClient* link);            // 0
std::string whclient_GetStateText24(MasterLinkClient* link);    // ""
std::string whclient_GetStateText25(MasterLinkClient* link);    // ""
std::string whclient_GetStateText26(MasterLinkClient* link);    // ""
int whclient_GetStateItem32(MasterLinkClient* link);            // -1
// The first count items of the list (all for count 0 or beyond its end) into out, cleared first.
int whclient_GetStateList(MasterLinkClient* link, std::vector<int>& out, int count);  // -1
int whclient_GetStateItem44(MasterLinkClient* link);            // -1

bool whclient_IsBlowOn(MasterLinkClient* link);                 // false without a link
bool whclient_IsBallInEject(MasterLinkClient* link);
bool whclient_IsBallRotating(MasterLinkClient* link);
bool whclient_IsBallOnWheel(MasterLinkClient* link);
bool whclient_IsCoverOpen(MasterLinkClient* link);
bool whclient_IsCylinderDoorOpen(MasterLinkClient* link);
bool whclient_GetCylinderBit6(MasterLinkClient* link);
bool whclient_GetCylinderBit7(MasterLinkClient* link);
uint8_t whclient_GetCylinderWinNumber(MasterLinkClient* link);  // all bits set without a link
uint8_t whclient_GetCylinderSlotRate(MasterLinkClient* link);
uint8_t whclient_GetCylinderMReg(MasterLinkClient* link);
uint16_t whclient_GetCylinderSpins(MasterLinkClient* link);
uint8_t whclient_GetCylinderError(MasterLinkClient* link);
uint8_t whclient_GetCylinderSlot(MasterLinkClient* link);
uint8_t whclient_GetCylinderMSpeed(MasterLinkClient* link);
uint16_t whclient_GetCylinderSerial(MasterLinkClient* link);
// Every item of the cylinder as one answer of the master gave them, copied under one lock: the
// getters above each read on their own, so values read one after the other may come from two
// answers. False without a link (out is left as it was).
bool whclient_GetCylinderState(MasterLinkClient* link, MasterCylinderState& out);

// ---- commands: queued (0 queued, -2 queue full, -1 no link or exception) ------------------
int whclient_GameStart(MasterLinkClient* link);
int whclient_PauseSA(MasterLinkClient* link);
int whclient_ResumeSA(MasterLinkClient* link);
int whclient_RestartGame(MasterLinkClient* link);
int whclient_ResetSA(MasterLinkClient* link);
int whclient_OpenCylinder(MasterLinkClient* link);
int whclient_CloseCylinder(MasterLinkClient* link);
int whclient_StopCylinderDoor(MasterLinkClient* link);
int whclient_RaiseDrum(MasterLinkClient* link);
int whclient_StartBlow(MasterLinkClient* link, int a, int b);
int whclient_SetMotorSpeed(MasterLinkClient* link, int a, int b);
int whclient_SetMotorSpeedRaw(MasterLinkClient* link, int a, int b);
int whclient_SetNextPhase(MasterLinkClient* link, int n);
int whclient_SetAfterGameFinishState(MasterLinkClient* link, int state);
int whclient_FinishGame(MasterLinkClient* link, int n);
int whclient_ReverseSync(MasterLinkClient* link, int n);
int whclient_GenerateStationEvent(MasterLinkClient* link, int event, int value);
int whclient_SetBetCreditStatus(MasterLinkClient* link, int a, int b);
// The station's possible win in cents for each winning number 0 to 37 (37 the double zero),
// each cut to 32 bits.
using MasterWinValues = std::array<int64_t, 38>;
int whclient_RegisterWinValues(MasterLinkClient* link, const MasterWinValues& wins);
int whclient_RegisterMultipleWinValues(MasterLinkClient* link, const std::vector<MasterWinValues>& list);
int whclient_SendSMS(MasterLinkClient* link, const std::string& text);
int whclient_SendSMSInfo(MasterLinkClient* link, const std::string& text);
int whclient_SendSMSWarning(MasterLinkClient* link, const std::string& text);
// printf forms: the text is formatted into 1024 characters (longer text is cut) and queued.
int whclient_SendSMSf(MasterLinkClient* link, const char* format, ...) __attribute__((format(printf, 2, 3)));
int whclient_SendSMSInfof(MasterLinkClient* link, const char* format, ...) __attribute__((format(printf, 2, 3)));
int whclient_SendSMSWarningf(MasterLinkClient* link, const char* format, ...) __attribute__((format(printf, 2, 3)));
int whclient_SendSMSError(MasterLinkClient* link, const char* format, ...) __attribute__((format(printf, 2, 3)));
int whclient_SetDateTime(MasterLinkClient* link, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e);
int whclient_RunScriptDetach(MasterLinkClient* link, const std::string& command);   // -1 also for ""
// The same, waiting up to waitMs (time seam) for the master's answer, for a caller that is about to
// end the program (a queued command dies with the link): 0 answered, -6 no answer in time, -2 queue
// full, -1 no link, "" or failure.
int whclient_RunScriptDetachWait(MasterLinkClient* link, const std::string& command, unsigned waitMs);
// wait false: queued (0 at once for value 0; -3 when the link is not connected). wait true:
// reply[0]; 0 for value 0; -3 not connected; -4 time-out or failed; -5 no result.
int whclient_IncCounters(MasterLinkClient* link, int counter, int value, bool wait);

// Jackpot commands: 0 also when the link is not connected (nothing sent); -211 queue full;
// -212 exception; -1 no link. Once queued the text reads "Command sent to master".
int whclient_jBet(MasterLinkClient* link, const std::string& jackpot, const std::string& client, int amount,
                  std::string& text);
int whclient_jOnOff(MasterLinkClient* link, const std::string& jackpot, int on, std::string& text);
int whclient_jReset(MasterLinkClient* link, const std::string& jackpot, std::string& text);
int whclient_jSetToValue(MasterLinkClient* link, const std::string& jackpot, int value, std::string& text);

// ---- commands: synchronous --------------------------------------------------------------
// reply[0]; -6 time-out or failed; -5 no result; -2 queue full; -1 no link or exception.
int whclient_GameContinue(MasterLinkClient* link, int n);
// The master's clock, seconds since 1970 (reply[1]); 0 when not connected, on time-out, failure
// or no result; -2 queue full; -1 no link or exception.
int64_t whclient_GetTimestamp(MasterLinkClient* link);
// 1 double zero, 0 single; -2 not connected; -3 time-out or failed; -4 no result; -5 queue
// full; -6 exception; -1 no link.
int whclient_GetDoubleZero(MasterLinkClient* link);
// 0 with both texts copied; codes as whclient_GetDoubleZero.
int whclient_GetVideoStreamURL(MasterLinkClient* link, std::string& first, std::string& second);
// reply[0] when it is an integer; else 0 with reply[0] copied into text. -3 time-out or failed;
// -4 no result; -2 queue full; -1 no link or exception.
int whclient_GetParam(MasterLinkClient* link, const std::string& name, std::string& text);
// Appends one record per reply item (the list is not cleared). 0; -3 time-out or failed; -4 no
// result or no array; -2 queue full; -1 no link or exception.
int whclient_GetStakes(MasterLinkClient* link, std::vector<TStakeLimits>& list);
// reply[0], with reply[1] into text and reply[2] into out; 0 when not connected; -200 time-out
// or failed; -210 no result; -211 queue full; -212 exception; -1 no link.
int whclient_jGamble(MasterLinkClient* link, const std::string& jackpot, const std::string& client, int a, int64_t b,
                     int& out, std::string& text);
// The script's output (reply[2]); "!NoData!" without one; "!Error1!" exception or reply of the
// wrong type, "!Error2!" queue full, "!Error3!" the script failed, "!timeout!" no answer within
// waitMs; "" without a link or command. The master runs the command, the station never does.
std::string whclient_RunScript(MasterLinkClient* link, const std::string& command, unsigned waitMs);
std::string whclient_RunScriptUbuntu(MasterLinkClient* link, const std::string& command, unsigned waitMs);
// The master's log lines since the last call, joined; codes as the script calls.
std::string whclient_PopLogHistory(MasterLinkClient* link, unsigned waitMs);

// ---- configuration files on the master ------------------------------------------------
// Only files made known with whclient_AllowConfigFile (plain absolute paths), plain keys (letters,
// digits and '_', optionally led by one blank and ended by one of "=: ") and values without control characters; the
// value is escaped for sed and the shell. A line that would not fit 1024 bytes is refused.
void whclient_AllowConfigFile(const std::string& path);
// -1 without a link, with an empty or refused file, key or value; else 0 once the line was sent.
int whclient_SetConfigValue(MasterLinkClient* link, const std::string& file, const std::string& key,
                            const std::string& value, bool quoted, const std::string& before,
                            const std::string& after);
// The value read by the master, or "" (also when refused).
std::string whclient_GetConfigValue(MasterLinkClient* link, const std::string& file, const std::string& key,
                                    bool quoted, const std::string& field);
// The shell lines the two operations send ("" when refused; *problem says why). For tests and
// for the log of a refusal.
std::string whclient_BuildSetConfigLine(const std::string& file, const std::string& key, const std::string& value,
                                        bool quoted, const std::string& before, const std::string& after,
                                        std::string* problem = nullptr);
std::string whclient_BuildGetConfigLine(const std::string& file, const std::string& key, bool quoted,
                                        const std::string& field, std::string* problem = nullptr);
// Whole files. The content travels base64-encoded inside single quotes and is decoded by the
// master's shell, so none of it is ever read as shell text; line ends and tabs are kept, other
// control characters refused. The file receives the content and one line end (as "echo" writes
// it), through a scratch copy, so a failing step leaves it as it was. The read gives the file's
// content without its trailing line ends. Lines are refused past kConfigFileLineLimit bytes.
constexpr size_t kConfigFileLineLimit = 4096;
std::string whclient_BuildWriteConfigFileLine(const std::string& file, const std::string& content,
                                              std::string* problem = nullptr);
std::string whclient_BuildReadConfigFileLine(const std::string& file, std::string* problem = nullptr);
// True for the texts whclient_RunScript answers instead of a script's output when the call went
// wrong ("!timeout!", "!Error1!" to "!Error3!"); "!NoData!" (an empty output) is none of them.
bool whclient_IsScriptFailure(const std::string& answer);

#pragma once
// A command of the database's command queue (COMMAND_QUEUE): who posted it, whom it is for, its
// name and up to three parameters, each of which may be NULL.
#include <cstdint>
#include <string>

class DBCommandParameters {
public:
    DBCommandParameters() = default;

    int64_t GetParamInt() const { return paramInt; }
    const std::string& GetParamString1() const { return paramString1; }
    const std::string& GetParamString2() const { return paramString2; }
    void SetParamInt(int64_t value) { paramInt = value; paramIntNull = false; }
    void SetParamString1(const std::string& value) { paramString1 = value; paramString1Null = false; }
    void SetParamString2(const std::string& value) { paramString2 = value; paramString2Null = false; }
    bool HasParamInt() const { return !paramIntNull; }
    bool HasParamString1() const { return !paramString1Null; }
    bool HasParamString2() const { return !paramString2Null; }

    std::string from;
    std::string for_;     // the addressee: a station id, a group id or "GLOBAL"
    std::string name;
    int64_t paramInt = 0;
    std::string paramString1;
    std::string paramString2;
    bool paramIntNull = true;
    bool paramString1Null = true;
    bool paramString2Null = true;
};

class DBCommand : public DBCommandParameters {
public:
    // From and for are the station's own id.
    DBCommand();
    explicit DBCommand(const std::string& commandName);

    // The full text, parameters included (they may hold a PIN: see ToLogString for the log).
    std::string ToString() const;
    // Whether a fetched command is one for the client to run: not one the client posted itself,
    // not an unlogged write ("NOCHANGELOG"), and not a command for the client alone that already ran.
    bool IsRunnableFor(const std::string& clientId) const;
    // What the log may show of a command: its name, id, sender and addressee (control characters
    // escaped), never its parameters.
    std::string ToLogString() const;

    int64_t id = -1;             // row id in the queue; -1 for a command not read from it
    int32_t executeCount = 0;    // executions the queue reported
    // A money command the station took from the queue as an open one (its fetch is marked open in
    // the fetch's transaction): what books its money settles it in the same transaction, and a
    // start after a stop runs it again while it is open.
    bool settles = false;
};

// How the station settled a money command of the queue (COMMAND_EXECUTIONS.SETTLE_RESULT); the
// ledger's own refusals (-4 payments not allowed now, -2 above the credit limit, the money
// procedure's answer) are kept as they are.
namespace cmdsettle {
constexpr int32_t kBooked = 0;
constexpr int32_t kNothingToBook = 1;
constexpr int32_t kBadParameters = -10;
constexpr int32_t kRefusedSender = -11;
constexpr int32_t kAboveLimit = -13;
} // namespace cmdsettle

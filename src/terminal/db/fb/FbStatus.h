#pragma once
// Private to the Firebird layer: status vectors, parameter blocks and the handles shared between
// its objects. Includes the client library's header, so it is included only by this folder's .cpp.
#include <ibase.h>

#include <string>

#include "db/fb/IBPP.h"

namespace IBPP::detail {

// Throws SQLException with the engine's message when the status vector holds an error.
void Check(const ISC_STATUS* status, const char* context);
// Throws the lost-connection SQLException for a request on a handle without connection.
[[noreturn]] void ThrowNotConnected(const char* context);
// Milliseconds of the steady clock.
int64_t SteadyMs();
// The engine's message lines of a status vector, joined by "; ".
std::string StatusText(const ISC_STATUS* status);

// Builds a database, transaction or service parameter block.
class ParamBlock {
public:
    explicit ParamBlock(char version) { mBytes.push_back(version); }
    void AddTag(char tag) { mBytes.push_back(tag); }
    void AddString(char tag, const std::string& value);       // one-byte length
    void AddString2(char tag, const std::string& value);      // two-byte length (service starts)
    void AddInt(char tag, int32_t value);                      // one-byte length, 4 bytes
    void AddInt4(char tag, int32_t value);                     // no length, 4 bytes (service starts)
    void AddByte(char tag, char value);
    const char* Data() const { return mBytes.data(); }
    short Size() const { return static_cast<short>(mBytes.size()); }

private:
    std::string mBytes;
};

// The connection string for server and database name ("server:name", or the name alone).
std::string ConnectString(const std::string& server, const std::string& name);

void NotifyStatement(const std::string& sql);

} // namespace IBPP::detail

/*
 * Builds queue commands and decides which fetched ones may run.
 */
#include "db/DBCommand.h"

#include "db/LogText.h"
#include "fwk/app/TApplication.h"

namespace {
// Empty while no application object exists, so a command built that early has no sender or
// addressee.
std::string OwnId() { return gApplication ? gApplication->GetAppId() : std::string(); }
} // namespace

DBCommand::DBCommand()
{
    from = OwnId();
    for_ = from;
}

DBCommand::DBCommand(const std::string& commandName) : DBCommand() { name = commandName; }

std::string DBCommand::ToString() const
{
    return name + " | ID: " + std::to_string(id) + " | | from: " + from + " | to: " + for_ +
           " | paramInt: " + std::to_string(paramInt) + " | paramString1: " + paramString1 +
           " | paramString2: " + paramString2;
}

std::string DBCommand::ToLogString() const
{
    // Names come from other programs: written so that they cannot break or forge a log line.
    return dblog::Printable(name) + " | ID: " + std::to_string(id) + " | from: " + dblog::Printable(from) +
           " | to: " + dblog::Printable(for_);
}

bool DBCommand::IsRunnableFor(const std::string& clientId) const
{
    if (from == "NOCHANGELOG" || from == clientId) return false;
    // The run count blocks only commands addressed to this client: with executeCount 1, one for
    // "GLOBAL" still runs here, one for the client's own id does not.
    return !(for_ == clientId && executeCount > 0);
}

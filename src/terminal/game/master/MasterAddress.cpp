/*
 * Turns an optional override text into the master's endpoint. DefaultMaster reads the environment
 * at each call and hands the text to ParseMasterOverride, which starts from the built-in endpoint
 * and replaces port and host separately. Only the set of values already logged lives on between
 * calls, under its own mutex.
 */
#include "game/master/MasterAddress.h"

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <set>

#include "fwk/base/TLogManager.h"

namespace masterlink {

namespace {

bool PlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253)
        return false;
    for (unsigned char c : host)
        if (!(std::isalnum(c) || c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

MasterEndpoint ParseMasterOverride(const char* value, std::string* problem)
{
    MasterEndpoint ep;
    if (problem)
        problem->clear();
    if (!value || !*value)
        return ep;
    std::string text(value);
    std::string host = text;
    // The last colon splits host from port, so "box:7000" gives host "box" and 7000 for both
    // ports.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        host = text.substr(0, colon);
        const std::string portText = text.substr(colon + 1);
        char* end = nullptr;
        const long port = portText.empty() ? -1 : std::strtol(portText.c_str(), &end, 10);
        // The empty test must come first: strtol is skipped then and end is still null.
        if (portText.empty() || *end != '\0' || port < 1024 || port > 65535) {
            if (problem)
                *problem = "port '" + portText + "' is not a number from 1024 to 65535; keeping port " +
                           std::to_string(ep.gamePort);
        } else {
            ep.gamePort = ep.clockPort = static_cast<int>(port);
        }
    }
    if (!PlainHost(host)) {
        // An unusable host must never turn into the built-in address of the real installation.
        if (problem)
            *problem = "host '" + host + "' is not a plain host name or address; using 127.0.0.1";
        ep.host = "127.0.0.1";
    } else {
        ep.host = host;
    }
    return ep;
}

MasterEndpoint DefaultMaster()
{
    const char* value = std::getenv("STATION_MASTER_HOST");
    std::string problem;
    MasterEndpoint ep = ParseMasterOverride(value, &problem);
    if (!problem.empty()) {
        static std::mutex mutex;
        static std::set<std::string> reported;
        std::lock_guard<std::mutex> lock(mutex);
        // insert tells whether the value is new, so repeated calls do not log it again.
        if (reported.insert(value).second)
            Logf(4, 0, "STATION_MASTER_HOST='%s': %s", value, problem.c_str());
    }
    return ep;
}

} // namespace masterlink

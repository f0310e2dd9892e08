// The jackpot controller's ping: "GetTimestamp" over XML-RPC (xmlrpc-c, curl transport).
#include "jackpot/JackpotClientParts.h"

#include <mutex>

#include <xmlrpc-c/base.h>
#include <xmlrpc-c/client.h>

namespace jackpot_detail {

// Blocks until the answer, a fault or the timeout. An empty string means success; otherwise the
// text tells what failed.
std::string XmlRpcPing(const std::string& address, unsigned timeoutMs)
{
    static std::once_flag setup;
    static bool ready = false;
    // The library's global setup has to run once, before any client is made. Its outcome is kept,
    // so after a failure every later ping returns the same message without trying again.
    std::call_once(setup, [] {
        xmlrpc_env env;
        xmlrpc_env_init(&env);
        xmlrpc_client_setup_global_const(&env);
        ready = !env.fault_occurred;
        xmlrpc_env_clean(&env);
    });
    if (!ready)
        return "the XML-RPC client library could not be set up";

    xmlrpc_env env;
    xmlrpc_env_init(&env);
    struct xmlrpc_curl_xportparms curl {};
    curl.timeout = timeoutMs;
    struct xmlrpc_clientparms parms {};
    parms.transport = "curl";
    parms.transportparmsP = &curl;
    // Tells the library that the fields up to timeout are filled in.
    parms.transportparm_size = XMLRPC_CXPSIZE(timeout);
    xmlrpc_client* client = nullptr;
    xmlrpc_client_create(&env, XMLRPC_CLIENT_NO_FLAGS, "station", "1", &parms, XMLRPC_CPSIZE(transportparm_size),
                         &client);
    std::string error;
    if (!env.fault_occurred) {
        const std::string url = "http://" + address + "/RPC2";
        xmlrpc_value* result = nullptr;
        xmlrpc_client_call2f(&env, client, url.c_str(), "GetTimestamp", &result, "()");
        if (result != nullptr)
            xmlrpc_DECREF(result);
    }
    // Copied into error before the environment is cleaned, which frees the fault string.
    if (env.fault_occurred)
        error = env.fault_string != nullptr && *env.fault_string != '\0' ? env.fault_string : "XML-RPC fault";
    // Still null when the creation failed.
    if (client != nullptr)
        xmlrpc_client_destroy(client);
    xmlrpc_env_clean(&env);
    return error;
}

} // namespace jackpot_detail

/*
 * Creates XML-RPC clients that take turns connecting, by overriding the library's connect step.
 */
#include "game/master/MasterTransport.h"

#include <XmlRpc.h>

#include <mutex>

namespace masterlink {

namespace {

std::mutex& ConnectMutex()
{
    // Built on first use, which C++ makes thread-safe, and shared by all clients.
    static std::mutex mutex;
    return mutex;
}

class SerialConnectClient : public XmlRpc::XmlRpcClient {
public:
    SerialConnectClient(const std::string& host, int port) : XmlRpcClient(host.c_str(), port) {}

protected:
    bool doConnect() override
    {
        std::lock_guard<std::mutex> lock(ConnectMutex());
        // The lock spans the library's whole connect step, so a slow one delays other clients'
        // connects.
        return XmlRpcClient::doConnect();
    }
};

} // namespace

std::unique_ptr<XmlRpc::XmlRpcClient> NewXmlRpcClient(const std::string& host, int port)
{
    return std::make_unique<SerialConnectClient>(host, port);
}

} // namespace masterlink

#pragma once
// XML-RPC clients for talking to a master. The library resolves the host with gethostbyname while
// it connects, and that call is not thread-safe: every client made here sets its connection up
// under one process-wide lock (only the set-up; calls of different links still run side by side).
// Every XML-RPC client of the station and of its tools is made here.
#include <memory>
#include <string>

namespace XmlRpc {
class XmlRpcClient;
}

namespace masterlink {

std::unique_ptr<XmlRpc::XmlRpcClient> NewXmlRpcClient(const std::string& host, int port);

} // namespace masterlink

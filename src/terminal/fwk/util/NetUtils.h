#pragma once
// Network interface and address queries behind the station's reported MAC and IP address, and
// an ICMP echo test. Only interfaces that hold an IPv4 address are listed by the kernel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace MyUtils {

// macText: at least 18 bytes or null; macBytes: 6 bytes or null. 0 found and read, 1 no listed
// interface of that name, -1 bad arguments or a failed query.
int GetMacAddress(const char* name, char* macText, uint8_t* macBytes);
// The listed interface whose IPv4 address (dotted) equals address: its name into interfaceName
// (at least 16 bytes), its MAC as GetMacAddress. Same results.
int GetInterfaceByIP(const char* address, char* interfaceName, char* macText, uint8_t* macBytes);
// The station's interface: preferred when it exists, else the one holding the master's default
// address, else the first of a fixed list of usual names. Empty (macText unchanged) when none.
std::string GetNetworkInterface(const std::string& preferred, std::string& macText, uint8_t* macBytes = nullptr);
// The IPv4 address of interface name (found with GetNetworkInterface when name is empty).
// 0 success, 1 not listed, -1 failure.
int GetInterfaceIP(std::string& name, std::string& address);
// The IPv4 addresses of all listed interfaces, loopback included, in the kernel's order.
std::vector<std::string> GetIPAddresses();

// One ICMP echo to host, one second at most. 0 a reply came (milliseconds = round trip), 1 none
// in time, 2 unresolvable host or receive failure, 3 no socket, failed wait or short reply,
// 4 send failure.
int Ping(const std::string& host, int& milliseconds);
// The 16-bit Internet checksum (RFC 1071).
uint16_t InternetChecksum(const void* data, std::size_t length);

// The names tried, in order, when neither the preferred interface nor the address test finds one.
const std::vector<std::string>& FallbackInterfaceNames();

} // namespace MyUtils

/*
 * Answers questions about the machine's IPv4 interfaces and times an ICMP echo. Each look-up
 * builds its own InterfaceList, which opens a datagram socket and reads the kernel's list through
 * it; further ioctls on that socket then fetch the address or MAC of a chosen entry.
 * GetNetworkInterface chains the look-ups by name and by address into one order of preference, and
 * GetInterfaceIP falls back on it when no name is given. Nothing is cached between calls, so two
 * calls in a row can see different interfaces. Ping stands apart: it uses its own ICMP socket and
 * InternetChecksum.
 */
#include "fwk/util/NetUtils.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace MyUtils {

namespace {

constexpr int kMaxInterfaces = 64;
constexpr const char* kMasterDefaultAddress = "10.5.10.254";

// Closes the descriptor on every way out.
class Socket {
public:
    explicit Socket(int fd) : mFd(fd) {}
    ~Socket()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    // A copy would close the same descriptor twice, and by then the number may belong to another
    // file.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return mFd; }
    bool ok() const { return mFd >= 0; }

private:
    int mFd;
};

// The kernel's interface list (interfaces holding an IPv4 address); false when the query fails.
bool ListInterfaces(int fd, std::vector<ifreq>& out)
{
    std::array<ifreq, kMaxInterfaces> buffer{};
    ifconf ifc{};
    ifc.ifc_len = static_cast<int>(sizeof(buffer));
    ifc.ifc_req = buffer.data();
    if (::ioctl(fd, SIOCGIFCONF, &ifc) < 0)
        return false;
    const std::size_t count = static_cast<std::size_t>(ifc.ifc_len) / sizeof(ifreq);
    out.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(count));
    return true;
}

// Bounded by IFNAMSIZ because the kernel's names live in a fixed field of that size.
bool SameName(const char* a, const char* b)
{
    return std::strncmp(a, b, IFNAMSIZ) == 0;
}

// The dotted IPv4 address of an entry; false when it cannot be read.
bool ReadAddress(int fd, const ifreq& entry, std::string& address)
{
    // The ioctl writes its answer into the request itself, so it works on a copy and the listed
    // entry stays as it was.
    ifreq req = entry;
    if (::ioctl(fd, SIOCGIFADDR, &req) < 0)
        return false;
    sockaddr_in sin{};
    // Copied out rather than cast, since ifr_addr is a generic sockaddr and only its bytes are
    // known to hold an IPv4 one.
    std::memcpy(&sin, &req.ifr_addr, sizeof(sin));
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &sin.sin_addr, text, sizeof(text)))
        return false;
    address = text;
    return true;
}

// Fills whichever outputs are not null, from one query. On failure neither is touched.
bool ReadMac(int fd, const ifreq& entry, char* macText, uint8_t* macBytes)
{
    ifreq req = entry;
    if (::ioctl(fd, SIOCGIFHWADDR, &req) < 0)
        return false;
    const auto* mac = reinterpret_cast<const uint8_t*>(req.ifr_hwaddr.sa_data);
    // Six pairs of digits, five colons and the closing zero make 18 bytes, the least macText may
    // hold.
    if (macText)
        std::snprintf(macText, 18, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    if (macBytes)
        std::memcpy(macBytes, mac, 6);
    return true;
}

// A datagram socket and the interface list read through it, for the look-ups below.
struct InterfaceList {
    // The order of these members matters: they are initialised from top to bottom, and ok needs
    // the open socket and the constructed vector. Moving ok up would read both before they exist.
    Socket sock{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    std::vector<ifreq> entries;
    bool ok = sock.ok() && ListInterfaces(sock.fd(), entries);

    // The pointer leads into entries, so it is good only while this list lives.
    const ifreq* Find(const char* name) const
    {
        for (const auto& entry : entries) {
            if (SameName(entry.ifr_name, name))
                return &entry;
        }
        return nullptr;
    }
};

// Steady clock, so a change of the wall time during a ping bends neither the round trip nor the
// deadline.
int64_t NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The order is the order of preference: GetNetworkInterface takes the first name that is listed
// and gives up a MAC.
const std::vector<std::string>& FallbackInterfaceNames()
{
    static const std::vector<std::string> names{
        "eth0",   "eth1",   "enp3s0", "enp4s0",  "enp1s0",  "enp2s0",  "eno1", "eno0",
        "enp5s0", "enp6s0", "enp7s0", "enp8s0",  "enp9s0",  "enp10s0", "enp11s0",
        "enp12s0", "eth2",  "eth3",   "eth4",    "eth5",    "eth6",    "eth7",
    };
    return names;
}

int GetMacAddress(const char* name, char* macText, uint8_t* macBytes)
{
    if (!name || (!macText && !macBytes))
        return -1;
    InterfaceList list;
    if (!list.ok)
        return -1;
    const ifreq* entry = list.Find(name);
    if (!entry)
        return 1;
    return ReadMac(list.sock.fd(), *entry, macText, macBytes) ? 0 : -1;
}

// Walks the list and compares dotted text, so address must be in the plain form inet_ntop writes.
// An entry whose address cannot be read ends the search with -1, even if a later one would match.
// interfaceName is filled before the MAC is read and so may be set although the result is -1.
int GetInterfaceByIP(const char* address, char* interfaceName, char* macText, uint8_t* macBytes)
{
    if (!address || (!macText && !macBytes))
        return -1;
    InterfaceList list;
    if (!list.ok)
        return -1;
    for (const auto& entry : list.entries) {
        std::string dotted;
        if (!ReadAddress(list.sock.fd(), entry, dotted))
            return -1;
        if (dotted != address)
            continue;
        if (interfaceName) {
            std::memcpy(interfaceName, entry.ifr_name, IFNAMSIZ);
            interfaceName[IFNAMSIZ - 1] = '\0';
        }
        return ReadMac(list.sock.fd(), entry, macText, macBytes) ? 0 : -1;
    }
    return 1;
}

// Each step that gives anything but 0 leads to the next one, so "not listed" and "query failed"
// are treated alike here. The local mac buffer is always passed, which keeps the look-ups from
// refusing a null macBytes, and macText is written only on success.
std::string GetNetworkInterface(const std::string& preferred, std::string& macText, uint8_t* macBytes)
{
    char mac[18] = {};
    if (!preferred.empty() && GetMacAddress(preferred.c_str(), mac, macBytes) == 0) {
        macText = mac;
        return preferred;
    }
    char name[IFNAMSIZ] = {};
    if (GetInterfaceByIP(kMasterDefaultAddress, name, mac, macBytes) == 0) {
        macText = mac;
        return name;
    }
    for (const auto& candidate : FallbackInterfaceNames()) {
        if (GetMacAddress(candidate.c_str(), mac, macBytes) == 0) {
            macText = mac;
            return candidate;
        }
    }
    return {};
}

// name is also an output: when it came in empty it keeps the interface found, whatever the result.
// The list is read anew after that search, so an interface that went away in between gives 1.
int GetInterfaceIP(std::string& name, std::string& address)
{
    if (name.empty()) {
        std::string unusedMac;
        name = GetNetworkInterface({}, unusedMac);
        if (name.empty())
            return -1;
    }
    InterfaceList list;
    if (!list.ok)
        return -1;
    const ifreq* entry = list.Find(name.c_str());
    if (!entry)
        return 1;
    return ReadAddress(list.sock.fd(), *entry, address) ? 0 : -1;
}

// Unlike GetInterfaceByIP, this skips an entry whose address cannot be read and goes on. A failed
// list query gives an empty vector.
std::vector<std::string> GetIPAddresses()
{
    std::vector<std::string> out;
    InterfaceList list;
    if (!list.ok)
        return out;
    for (const auto& entry : list.entries) {
        std::string dotted;
        if (ReadAddress(list.sock.fd(), entry, dotted))
            out.push_back(dotted);
    }
    return out;
}

// Sends one 64-byte echo request, then reads messages until the matching reply comes or the second
// is over. milliseconds is written only with result 0. The name look-up for a host that is not a
// dotted address comes before the clock starts, so it counts neither in the round trip nor in the
// one-second limit.
int Ping(const std::string& host, int& milliseconds)
{
    constexpr uint16_t kSequence = 12345;
    constexpr std::size_t kPacket = 64;
    constexpr std::size_t kReceive = 192;

    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (::inet_pton(AF_INET, host.c_str(), &target.sin_addr) != 1) {
        addrinfo hints{};
        // Asking for IPv4 only is what makes the copy of a sockaddr_in from the first result below
        // correct.
        hints.ai_family = AF_INET;
        addrinfo* found = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
            return 2;
        std::memcpy(&target, found->ai_addr, sizeof(target));
        ::freeaddrinfo(found);
    }

    // An unprivileged ICMP datagram socket first (the kernel fills in the identifier and hands
    // back replies without the IP header); the raw socket only where that is not allowed.
    bool datagram = true;
    Socket sock(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
    // Given -1 when the first socket opened; the destructor then has nothing to close.
    Socket raw(sock.ok() ? -1 : ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!sock.ok())
        datagram = false;
    const int fd = datagram ? sock.fd() : raw.fd();
    if (fd < 0)
        return 3;

    const uint16_t identifier = static_cast<uint16_t>(::getpid() & 0xFFFF);
    // Layout: type in byte 0, code in 1, checksum in 2 and 3, identifier in 4 and 5, sequence in 6
    // and 7, then filler. Identifier and sequence go in by memcpy in the machine's byte order and
    // are read back the same way, so no conversion is needed.
    std::array<uint8_t, kPacket> packet{};
    packet[0] = ICMP_ECHO;
    packet[1] = 0;
    std::memcpy(&packet[4], &identifier, 2);
    std::memcpy(&packet[6], &kSequence, 2);
    for (std::size_t i = 8; i < kPacket; ++i)
        packet[i] = static_cast<uint8_t>(i);
    // Must come after all other bytes are set and while the checksum field is still zero, because
    // the field itself is part of the sum.
    const uint16_t checksum = InternetChecksum(packet.data(), packet.size());
    std::memcpy(&packet[2], &checksum, 2);

    const int64_t sent = NowMicros();
    const ssize_t n = ::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                               sizeof(target));
    if (n < static_cast<ssize_t>(kPacket))
        return 4;

    std::array<uint8_t, kReceive> reply{};
    // Fixed once from the sending time, so messages skipped in the loop do not lengthen the wait.
    const int64_t deadline = sent + 1000000;
    for (;;) {
        const int64_t left = deadline - NowMicros();
        if (left <= 0)
            return 1;
        pollfd pfd{fd, POLLIN, 0};
        // Rounded up to whole milliseconds: with 400 microseconds left, (400 + 999) / 1000 gives
        // 1, where plain division would give 0 and make poll return at once.
        const int ready = ::poll(&pfd, 1, static_cast<int>((left + 999) / 1000));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 3;
        }
        if (ready == 0)
            return 1;
        const ssize_t got = ::recv(fd, reply.data(), reply.size(), 0);
        if (got < 0)
            return 2;
        std::size_t offset = 0;
        if (!datagram) {
            // Take the header length from the packet rather than assuming a header without options.
            offset = got > 0 ? static_cast<std::size_t>(reply[0] & 0x0F) * 4 : 20;
            if (offset < 20)
                offset = 20;
        }
        // The fields read below lie in the 8-byte ICMP header, so a raw message with a 20-byte IP
        // header needs at least 28 bytes.
        if (static_cast<std::size_t>(got) < offset + 8)
            return 3;
        const uint8_t* icmp = reply.data() + offset;
        uint16_t seq = 0;
        uint16_t id = 0;
        std::memcpy(&id, icmp + 4, 2);
        std::memcpy(&seq, icmp + 6, 2);
        // A raw socket is also handed other ICMP traffic, such as the request itself when the host
        // is this machine; those are passed over and the wait goes on.
        if (icmp[0] != ICMP_ECHOREPLY || seq != kSequence)
            continue;
        // A datagram socket only ever receives the replies to its own identifier.
        if (!datagram && id != identifier)
            continue;
        int64_t rtt = NowMicros() - sent;
        if (rtt < 1)
            rtt = 1;
        // Rounded to the nearest millisecond: 1600 microseconds become 2, and 400 become 0, so 0
        // is a valid round trip.
        milliseconds = static_cast<int>(std::lround(static_cast<float>(rtt) / 1000.0f));
        return 0;
    }
}

// Adds the data as 16-bit words in the machine's byte order; the caller must store the result by
// memcpy in that same order, as Ping does, for the bytes to come out right on any machine.
uint16_t InternetChecksum(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < length; i += 2) {
        uint16_t word;
        std::memcpy(&word, bytes + i, 2);
        sum += word;
    }
    // An odd last byte counts as a word whose second byte in memory is zero.
    if (i < length) {
        uint16_t word = 0;
        std::memcpy(&word, bytes + i, 1);
        sum += word;
    }
    // Folds the carries back in. The second step is needed because the first can carry again:
    // 0x1FFFF becomes 0x10000, then 0x10001, whose low half 0x0001 is inverted to 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return static_cast<uint16_t>(~sum & 0xFFFF);
}

} // namespace MyUtils

#include "fwk/util/NetUtils.h"
#include "fwk/platform/CommandRunner.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs body in a forked child inside a network namespace of its own, so the interfaces it makes
// and any packet it sends stay on this machine. body returns the failures it saw, one per line.
// Exit code 77 from the child means namespaces are not permitted here.
std::string RunInOwnNetwork(std::string (*body)(), bool* skipped)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (unshare(CLONE_NEWNET) != 0)
            _exit(77);
        const std::string failures = body();
        ssize_t ignored = write(fds[1], failures.data(), failures.size());
        (void)ignored;
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *skipped = WIFEXITED(status) && WEXITSTATUS(status) == 77;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !*skipped))
        out += "child ended abnormally\n";
    return out;
}

bool Ip(std::vector<std::string> args)
{
    args.insert(args.begin(), "ip");
    return MyUtils::Commands().RunArgv(args) == 0;
}

// A network device with a fixed MAC; dummy where the kernel offers it, else a port-less bridge.
bool AddDevice(const std::string& name, const std::string& mac, const std::string& address)
{
    if (!Ip({"link", "add", name, "type", "dummy"}) && !Ip({"link", "add", name, "type", "bridge"}))
        return false;
    if (!Ip({"link", "set", name, "address", mac}))
        return false;
    if (!address.empty() && !Ip({"addr", "add", address, "dev", name}))
        return false;
    return Ip({"link", "set", name, "up"});
}

#define CHECK_EQ_OR_NOTE(got, want)                                                                  \
    do {                                                                                             \
        const auto g_ = (got);                                                                       \
        const auto w_ = (want);                                                                      \
        if (!(g_ == w_)) {                                                                           \
            std::ostringstream os_;                                                                  \
            os_ << __LINE__ << ": " #got " gave " << g_ << ", expected " << w_ << "\n";             \
            failures += os_.str();                                                                   \
        }                                                                                            \
    } while (0)

std::string InterfaceQueries()
{
    std::string failures;
    // Nothing listed yet: lo is down and holds no address.
    std::string mac = "unchanged";
    CHECK_EQ_OR_NOTE(MyUtils::GetNetworkInterface("", mac), std::string());
    CHECK_EQ_OR_NOTE(mac, std::string("unchanged"));
    std::string none;
    std::string addr;
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceIP(none, addr), -1);
    CHECK_EQ_OR_NOTE(MyUtils::GetIPAddresses().size(), 0u);

    if (!Ip({"link", "set", "lo", "up"}) || !AddDevice("eth1", "02:00:00:00:00:11", "10.77.0.5/24") ||
        !AddDevice("enp3s0", "02:00:00:00:00:22", "10.77.1.5/24") || !AddDevice("eth0", "02:00:00:00:00:33", ""))
        return "could not set up the test interfaces\n";

    char text[18] = {};
    uint8_t bytes[6] = {};
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress("eth1", text, bytes), 0);
    CHECK_EQ_OR_NOTE(std::string(text), std::string("02:00:00:00:00:11"));
    CHECK_EQ_OR_NOTE(static_cast<int>(bytes[5]), 0x11);
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress("eth1", nullptr, bytes), 0);
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress("eth0", text, nullptr), 1);   // no IPv4 address: not listed
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress("nosuch", text, bytes), 1);
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress(nullptr, text, bytes), -1);
    CHECK_EQ_OR_NOTE(MyUtils::GetMacAddress("eth1", nullptr, nullptr), -1);

    char name[16] = {};
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceByIP("10.77.1.5", name, text, nullptr), 0);
    CHECK_EQ_OR_NOTE(std::string(name), std::string("enp3s0"));
    CHECK_EQ_OR_NOTE(std::string(text), std::string("02:00:00:00:00:22"));
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceByIP("10.77.9.9", name, text, nullptr), 1);

    // Preferred name first; a missing one falls through to the list, where eth0 has no address
    // and eth1 comes next.
    mac.clear();
    CHECK_EQ_OR_NOTE(MyUtils::GetNetworkInterface("enp3s0", mac), std::string("enp3s0"));
    CHECK_EQ_OR_NOTE(mac, std::string("02:00:00:00:00:22"));
    CHECK_EQ_OR_NOTE(MyUtils::GetNetworkInterface("wlan9", mac), std::string("eth1"));
    CHECK_EQ_OR_NOTE(mac, std::string("02:00:00:00:00:11"));

    // The interface that holds the master's default address comes before the list.
    if (!AddDevice("wan0", "02:00:00:00:00:44", "10.5.10.254/24"))
        return failures + "could not add wan0\n";
    CHECK_EQ_OR_NOTE(MyUtils::GetNetworkInterface("wlan9", mac), std::string("wan0"));
    CHECK_EQ_OR_NOTE(mac, std::string("02:00:00:00:00:44"));

    std::string ifName = "eth1";
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceIP(ifName, addr), 0);
    CHECK_EQ_OR_NOTE(addr, std::string("10.77.0.5"));
    ifName.clear();
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceIP(ifName, addr), 0);
    CHECK_EQ_OR_NOTE(ifName, std::string("wan0"));
    CHECK_EQ_OR_NOTE(addr, std::string("10.5.10.254"));
    ifName = "nosuch";
    CHECK_EQ_OR_NOTE(MyUtils::GetInterfaceIP(ifName, addr), 1);

    const auto all = MyUtils::GetIPAddresses();
    const std::vector<std::string> expected{"127.0.0.1", "10.77.0.5", "10.77.1.5", "10.5.10.254"};
    if (all != expected) {
        failures += "GetIPAddresses gave";
        for (const auto& a : all)
            failures += " " + a;
        failures += "\n";
    }
    return failures;
}

TEST(NetUtils, InterfaceQueriesAndFallbackInsideOwnNamespace)
{
    bool skipped = false;
    const std::string failures = RunInOwnNetwork(&InterfaceQueries, &skipped);
    if (skipped)
        GTEST_SKIP() << "network namespaces are not permitted here; interface queries not exercised";
    EXPECT_EQ(failures, "");
}

std::string PingCases()
{
    std::string failures;
    int ms = -1;
    // lo down: nothing can be sent.
    CHECK_EQ_OR_NOTE(MyUtils::Ping("127.0.0.1", ms), 4);
    if (!Ip({"link", "set", "lo", "up"}) || !AddDevice("eth1", "02:00:00:00:00:11", "10.77.0.5/24"))
        return "could not set up the test interfaces\n";
    // The raw socket (the namespace allows no unprivileged ICMP sockets by default)...
    CHECK_EQ_OR_NOTE(MyUtils::Ping("127.0.0.1", ms), 0);
    CHECK_EQ_OR_NOTE(ms >= 0 && ms < 1000, true);
    // ...and the datagram socket once the group range lets us use it.
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "0 2147483647";
    CHECK_EQ_OR_NOTE(MyUtils::Ping("127.0.0.1", ms), 0);
    // Nobody answers on the test subnet: one second, then 1.
    const auto start = std::chrono::steady_clock::now();
    CHECK_EQ_OR_NOTE(MyUtils::Ping("10.77.0.9", ms), 1);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    CHECK_EQ_OR_NOTE(waited.count() >= 950 && waited.count() < 3000, true);
    // No resolver is reachable from the namespace.
    CHECK_EQ_OR_NOTE(MyUtils::Ping("no-such-station.invalid", ms), 2);
    return failures;
}

TEST(NetUtils, PingInsideOwnNamespace)
{
    bool skipped = false;
    const std::string failures = RunInOwnNetwork(&PingCases, &skipped);
    if (skipped)
        GTEST_SKIP() << "network namespaces are not permitted here; ping time-out not exercised";
    EXPECT_EQ(failures, "");
}

TEST(NetUtils, PingLoopback)
{
    int ms = -1;
    const int rc = MyUtils::Ping("127.0.0.1", ms);
    if (rc == 3)
        GTEST_SKIP() << "no ICMP socket may be opened by this user";
    EXPECT_EQ(rc, 0);
    EXPECT_GE(ms, 0);
}

TEST(NetUtils, InternetChecksumValidatesItsOwnPacket)
{
    // RFC 1071's example: the words 0001 f203 f4f5 f6f7 sum to ddf2, checksum 220d (network order).
    const uint8_t sample[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    const uint16_t sum = MyUtils::InternetChecksum(sample, sizeof(sample));
    uint8_t wire[2];
    std::memcpy(wire, &sum, 2);
    EXPECT_EQ(wire[0], 0x22);
    EXPECT_EQ(wire[1], 0x0d);

    struct Case {
        std::vector<uint8_t> data;
    } cases[] = {{{0x08, 0x00, 0x00, 0x00, 0x12, 0x34, 0x30, 0x39, 0xAA}}, {{0xFF, 0xFF, 0x00, 0x00}},
                 {{0x00, 0x00, 0x00, 0x00}}};
    for (auto c : cases) {
        // With its checksum in place (bytes 2 and 3 left 0 for it) a packet sums to 0.
        const uint16_t s = MyUtils::InternetChecksum(c.data.data(), c.data.size());
        std::memcpy(&c.data[2], &s, 2);
        EXPECT_EQ(MyUtils::InternetChecksum(c.data.data(), c.data.size()), 0) << c.data.size();
    }
    const uint8_t odd[] = {0x01};
    uint16_t oddSum = MyUtils::InternetChecksum(odd, 1);
    uint8_t oddWire[2];
    std::memcpy(oddWire, &oddSum, 2);
    EXPECT_EQ(oddWire[0], 0xFE);   // the odd byte is the high half of a word in network order
    EXPECT_EQ(oddWire[1], 0xFF);
}

} // namespace

// What a child program writes on a pipe up to its first line end, waited for within a bound (a
// simulator's ready line): the text read so far, which lacks the line end when the bound passed or
// the pipe ended.
#pragma once

#include <chrono>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace stationtest {

inline std::string ReadFirstLine(int fd, std::chrono::milliseconds bound)
{
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (out.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[512];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

} // namespace stationtest

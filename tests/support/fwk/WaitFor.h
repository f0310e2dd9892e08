#pragma once
// Waiting in real time for what another thread, a link or a simulator does on its own:
//   ASSERT_TRUE(stationtest::WaitFor([&] { return link->IsConnected(); })) << "never connected";
#include <chrono>
#include <functional>
#include <thread>

namespace stationtest {

// Looks at the condition every 5 ms until it holds; false when it did not within timeoutMs.
inline bool WaitFor(const std::function<bool()>& condition, unsigned timeoutMs = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace stationtest

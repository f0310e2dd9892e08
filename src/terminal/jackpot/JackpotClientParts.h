#pragma once
// What the jackpot client's files share (private to the folder).
#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace jackpot_detail {

// Log levels that double as the database log's types: a plain line not stored, INFO, WARN.
constexpr int kLogPlain = 0x900;
constexpr int kLogInfo = 0x903;
constexpr int kLogWarn = 0x904;

// "LEVEL1" for level 0.
inline std::string LevelName(int level) { return "LEVEL" + std::to_string(level + 1); }

// Made on the main thread when a task is handed over: its answer counts only while the client
// still exists and has not stopped (its epoch moved on) since.
// A guard made with anyEpoch only asks that the client still exists (a prize's answer is money
// and is never dropped for a reconnection).
struct AnswerGuard {
    std::weak_ptr<std::atomic<uint64_t>> epoch;
    uint64_t at = 0;
    bool anyEpoch = false;
    explicit AnswerGuard(const std::shared_ptr<std::atomic<uint64_t>>& e, bool any = false)
        : epoch(e), at(e->load()), anyEpoch(any)
    {
    }
    bool Holds() const
    {
        const auto alive = epoch.lock();
        return alive && (anyEpoch || alive->load() == at);
    }
};

// Runs call on the main thread later (never at once) when the guard still holds then.
void DeferToMain(const AnswerGuard& guard, std::function<void()> call);

// The default ping: "GetTimestamp" through xmlrpc-c's curl transport.
std::string XmlRpcPing(const std::string& address, unsigned timeoutMs);

} // namespace jackpot_detail

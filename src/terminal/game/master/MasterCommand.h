#pragma once
// One XML-RPC call queued for the link thread of a master link. Whoever queues it and the link
// thread share it (std::shared_ptr), so a command is freed exactly once, by whichever lets go of
// it last: a caller that stops waiting and a link thread that gives a command up can never both
// free it, nor free it under the other. The auto-delete flag still tells the link thread that no
// caller waits for the answer.
//
// Threads: any thread builds and reads a command; Execute runs on the link thread only. The
// command's mutex guards every field but is not held during the call itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace XmlRpc {
class XmlRpcClient;
class XmlRpcValue;
}

class MasterCommand {
public:
    // (client, method, parameters, result holder, time-out in seconds) → 0 answered without a
    // fault, -1 missing client, method or result holder, -2 no answer in time, transport error
    // or fault.
    using Executor = std::function<int(XmlRpc::XmlRpcClient* client, const std::string& method,
                                       const XmlRpc::XmlRpcValue& params, XmlRpc::XmlRpcValue* result,
                                       double timeoutSeconds)>;

    static constexpr int16_t kDefaultMaxTries = 5;
    static constexpr double kDefaultTimeoutSeconds = 2.0;

    explicit MasterCommand(std::string method = {});
    ~MasterCommand();
    MasterCommand(const MasterCommand&) = delete;
    MasterCommand& operator=(const MasterCommand&) = delete;

    // The executor every command starts with: the XML-RPC call through the client.
    static int StandardExecutor(XmlRpc::XmlRpcClient* client, const std::string& method,
                                const XmlRpc::XmlRpcValue& params, XmlRpc::XmlRpcValue* result,
                                double timeoutSeconds);

    void SetExecutor(Executor executor);
    void SetMethod(std::string method);
    std::string GetMethod() const;
    void SetParams(const XmlRpc::XmlRpcValue& params);
    void SetAutoDelete(bool on);
    bool IsAutoDelete() const;
    void SetMaxTries(int16_t tries);
    void SetTimeout(double seconds);
    double GetTimeout() const;
    int16_t GetTries() const;

    // -1 when the command failed, else copies the result (possibly still invalid) and gives 0.
    int GetResult(XmlRpc::XmlRpcValue& out) const;
    bool IsDone() const;
    bool IsFailed() const;

    // One try, on the link thread. 0 or more: finished (1 answered and auto-delete, 2 the last try
    // failed and auto-delete, else 0); negative: this try failed and tries remain.
    int Execute(XmlRpc::XmlRpcClient* client);

private:
    // Runs f under the command's mutex.
    template <class F>
    auto Locked(F f) const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return f();
    }

    mutable std::mutex mMutex;
    Executor mExecutor;
    std::string mMethod;
    bool mAutoDelete = false;
    int16_t mMaxTries = kDefaultMaxTries;
    double mTimeout = kDefaultTimeoutSeconds;
    std::unique_ptr<XmlRpc::XmlRpcValue> mParams;
    std::unique_ptr<XmlRpc::XmlRpcValue> mResult;
    int16_t mTries = 0;
    bool mDone = false;
    bool mFailed = false;
};

using MasterCommandPtr = std::shared_ptr<MasterCommand>;

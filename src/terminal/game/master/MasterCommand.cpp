/*
 * Runs one XML-RPC call and keeps its outcome for whoever queued it. The setters prepare the
 * command; Execute copies those fields under the mutex, runs the executor unlocked, then stores
 * the result and flags under the mutex again. IsDone, IsFailed and GetResult read that state from
 * the waiting side.
 */
#include "game/master/MasterCommand.h"

#include <XmlRpc.h>

using XmlRpc::XmlRpcClient;
using XmlRpc::XmlRpcValue;

MasterCommand::MasterCommand(std::string method)
    : mExecutor(&MasterCommand::StandardExecutor), mMethod(std::move(method)),
      mParams(std::make_unique<XmlRpcValue>()), mResult(std::make_unique<XmlRpcValue>())
{
}

MasterCommand::~MasterCommand() = default;

int MasterCommand::StandardExecutor(XmlRpcClient* client, const std::string& method, const XmlRpcValue& params,
                                    XmlRpcValue* result, double timeoutSeconds)
{
    if (!client || method.empty() || !result)
        return -1;
    bool ok = false;
    try {
        // execute also returns true when the master answers with a fault, so isFault has to be
        // asked as well.
        ok = client->execute(method.c_str(), params, *result, timeoutSeconds) && !client->isFault();
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // Start the next call on a fresh connection: an answer that arrives late must never be
        // taken for the answer to the next call.
        try {
            client->close();
        } catch (...) {
        }
        return -2;
    }
    return 0;
}

void MasterCommand::SetExecutor(Executor executor) { Locked([&] { mExecutor = std::move(executor); }); }
void MasterCommand::SetMethod(std::string method) { Locked([&] { mMethod = std::move(method); }); }
// The value is copied while the lock is held, so the caller never keeps a reference to a guarded
// field.
std::string MasterCommand::GetMethod() const { return Locked([&] { return mMethod; }); }
void MasterCommand::SetParams(const XmlRpcValue& params) { Locked([&] { *mParams = params; }); }
void MasterCommand::SetAutoDelete(bool on) { Locked([&] { mAutoDelete = on; }); }
bool MasterCommand::IsAutoDelete() const { return Locked([&] { return mAutoDelete; }); }
void MasterCommand::SetMaxTries(int16_t tries) { Locked([&] { mMaxTries = tries; }); }
void MasterCommand::SetTimeout(double seconds) { Locked([&] { mTimeout = seconds; }); }
double MasterCommand::GetTimeout() const { return Locked([&] { return mTimeout; }); }
int16_t MasterCommand::GetTries() const { return Locked([&] { return mTries; }); }
bool MasterCommand::IsDone() const { return Locked([&] { return mDone; }); }
bool MasterCommand::IsFailed() const { return Locked([&] { return mFailed; }); }

int MasterCommand::GetResult(XmlRpcValue& out) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFailed)
        return -1;
    out = *mResult;
    return 0;
}

int MasterCommand::Execute(XmlRpcClient* client)
{
    // Local copies let the setters run during the call; a change made meanwhile takes effect at
    // the next try.
    Executor executor;
    std::string method;
    XmlRpcValue params;
    double timeout;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        executor = mExecutor;
        method = mMethod;
        params = *mParams;
        timeout = mTimeout;
    }
    // The call itself runs without the command's mutex, so a waiting caller is never held up
    // for the length of a call.
    XmlRpcValue result;
    const int r = executor ? executor(client, method, params, &result, timeout) : -1;

    std::lock_guard<std::mutex> lock(mMutex);
    mDone = (r == 0);
    ++mTries;
    if (mDone) {
        *mResult = result;
        mFailed = false;
        return mAutoDelete ? 1 : 0;
    }
    // With 5 tries allowed, failures one to four return a negative code and the fifth marks the
    // command failed.
    if (mTries >= mMaxTries) {
        mFailed = true;
        return mAutoDelete ? 2 : 0;
    }
    // A positive executor code would read as finished, so 3, for example, is returned as -1.
    return r < 0 ? r : -1;
}
